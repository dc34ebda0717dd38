#pragma once
// The read-only information window: a rich-text reader above a bottom panel.
// It shows the new-version features after an update, the description page
// of a module and other texts that arrive as HTML, RTF or plain text.
// ShowText, which also fills any other rich-text view, decides the kind of
// text and converts it. A click on a web address in the text opens it in the
// desktop's browser or mail program; nothing else is ever opened (see
// foundation/ui/WebLinks.h).
//
// Which labels of the bottom panel, the path field and its button show is
// up to the window's users; all are hidden until then.

#include "foundation/ui/ovForms.h"

#include <memory>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSizeGrip;
class TRichView;
class TRVStyle;

class TfrmHtmlViewer : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmHtmlViewer(QWidget* owner = nullptr);
    ~TfrmHtmlViewer() override;

    // Shows the text (8-bit) in the view, or, without one, in the window's
    // reader after clearing it:
    // - HTML (a tag named like an HTML tag): a meta tag whose charset is
    //   "win" and a code page number makes the text that code page's, turned
    //   into UTF-8, and the meta tags naming a charset are dropped;
    // - RTF (otherwise, with "\par", "\b" or "\rtf"): without a "\rtf"
    //   header it is put into a document of 10-point Arial;
    // - plain text (otherwise, UTF-8): every line end becomes a blank, runs
    //   of blanks one blank, all of it one paragraph.
    // The view is formatted, and clicks on its links go to this window's
    // handler (OpenLinkAt).
    void ShowText(const std::string& text, TRichView* view = nullptr);
    // A text that refers to a file: not shown.
    void ShowFile(const std::string& text);

    // The mouse-up handler ShowText gives a view: the link under the point
    // (the item's tag, else its text) is opened when it holds a web address
    // (a scheme and "://", or "www"), or when it is link text whose whole
    // text is one. Errors are ignored.
    static void OpenLinkAt(TRichView& view, const QPoint& client);

    QFrame* Panel1;
    TRichView* reader;
    QFrame* pnlBottom;
    QLabel* lblVerInfo;
    QLabel* lblVer;
    QLabel* lblModuleVersion;
    QLabel* lblFilePath;
    QLabel* lblIdentifier;
    QLabel* lblID;
    QLineEdit* txtPath;
    QPushButton* cmdFileOpen;
    QPushButton* cmdClose;
    QSizeGrip* SizeGrip1;
    std::unique_ptr<TRVStyle> RvStyle;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdCloseClick();
    void cmdFileOpenClick();
    void pnlBottomResize();
    void polTrAfterTranslate();
    void readerKeyDown(TRichView* sender, int& key, Qt::KeyboardModifiers modifiers);
};
