#pragma once
// The editors' command that inserts a hyperlink: the program's own dialog
// (reached through OnHyperlinkForm, which the main window answers with the
// hyperlink dialog) supplies the link target, an "ov://" link or any other
// address, and the text. With a new text for a selection that holds no link
// the selection is replaced by the linked text; otherwise the selection
// becomes the link.
//
// Link text is not underlined unless UnderlineLinks is set (the program does
// not set it).
//
// Text items of a link style act as links under the mouse in every view and
// editor, read-only or not: the view itself shows the link cursor over them.

#include "platform/richview/RVActionInsertHyperlink.h"

#include <QString>
#include <functional>

// insertNew: the selection holds no link yet, or only text; text: the
// selected text (empty when it runs over a line end), which the dialog may
// change; target: the link at the selection, which the dialog sets;
// proceed: false when the dialog was cancelled.
using TRVHyperlinkFormEvent = std::function<void(QObject* sender, bool insertNew, QString& text, QString& target,
                                                 bool& proceed)>;

class TrvActionInsertHyperlinkEx : public TrvActionInsertHyperlink {
    Q_OBJECT
public:
    explicit TrvActionInsertHyperlinkEx(QObject* parent = nullptr);
    ~TrvActionInsertHyperlinkEx() override;

    void ExecuteTarget(TRichViewEdit* editor) override;

    bool UnderlineLinks() const { return FUnderlineLinks; }
    void SetUnderlineLinks(bool on) { FUnderlineLinks = on; }

    TRVHyperlinkFormEvent OnHyperlinkForm;

protected:
    void PrepareLinkStyle(TRVTextStyle& style) const override;
    bool UnderlinesLinks() const override { return FUnderlineLinks; }

private:
    bool FUnderlineLinks = false;
};
