#pragma once
// "Select verse reference for comment": asks the verse range of a topic of
// the user's own commentary (a new comment, or the new place of one). The
// user types a reference into a verse-select edit and picks one of its
// candidates; only a picked candidate counts, and OK waits for one. Enter
// picks the highlighted candidate while the list is open, and closes the
// dialog with OK once a range is recognised. The dialog only collects the
// range: the caller changes the module.

#include "foundation/ui/ovForms.h"
#include "foundation/versification/ovConst.h"
#include "store/TTypedReferences.h"

class QLabel;
class QPushButton;
class TRichView;
class TVerseSelectEdit;

class TfrmNewComment : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmNewComment(QWidget* owner = nullptr);
    ~TfrmNewComment() override;

    // Made on first use and kept for the rest of the run.
    static TfrmNewComment& Instance();

    // The text the reference box shows at the next show (selected), then
    // forgotten; empty for a new comment.
    void SetInitialReference(const QString& text) { FInitialReference = text; }
    // The range picked; empty (First 0) until one is.
    const TBCVR& Range() const { return FRange; }

    // The handlers (public for the tests).
    void TntFormShow();
    void txtRefPopulate(const QString& text, TTypedProposals& items);
    void txtRefSelectedItem(const TTypedProposals& items, int index);
    void polTrAfterTranslate();

    TVerseSelectEdit* txtRef;
    QLabel* lblRef;
    QLabel* lblHelp;
    TRichView* reader;
    QLabel* lblTIP;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString FInitialReference;
    TBCVR FRange;
};
