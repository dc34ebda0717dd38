#pragma once
// The editors' find and replace commands over the program's own find and
// replace dialogs (frmFindDialogEx.h). Executing one shows its dialog (made
// on first use, owned by the view's window) with the selected text, or else
// the text searched last in any of them; "Find Next" selects the next
// occurrence (whole words, the case, the direction as the dialog says,
// through table cells too) and scrolls it into view. At the end (or the
// beginning, going up) the user is asked whether to go on from the other
// end; a text that the document does not hold is told. "Replace" replaces
// the selection when it is an occurrence and finds the next one; "Replace
// All" replaces every occurrence in one undo step and tells how many.

#include "markup/ui/frmFindDialogEx.h"
#include "platform/richview/TRichView.h"

#include <QAction>
#include <QPointer>
#include <QString>

class TRichViewEdit;

class TrvActionFindEx : public QAction {
    Q_OBJECT
public:
    enum class TKind { Find, Replace };
    TrvActionFindEx(TKind kind, QObject* parent);
    ~TrvActionFindEx() override;

    TKind Kind() const { return FKind; }
    // The view the command works in; without one, the focused view.
    void SetControl(TRichView* view) { FControl = view; }
    TRichView* Control() const { return FControl; }
    TRichView* View() const;

    // Shows the dialog.
    void Execute();
    // The dialog, once made.
    TFindDialogEx* Dialog() const { return FDialog; }

    // What the dialog's buttons do, with its text and options.
    bool FindNext();
    void Replace();
    int ReplaceAll();

    // The text searched last by any find or replace command of the run.
    static QString LastSearchText();

private:
    TRVSearchOptions SearchOptions() const;
    TKind FKind;
    QPointer<TRichView> FControl;
    QPointer<TFindDialogEx> FDialog;
};
