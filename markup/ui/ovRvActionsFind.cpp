/*
 * Runs the find and replace commands: Execute builds a dialog on first use and hands it callbacks,
 * and FindNext, Replace and ReplaceAll read the text and options back from that dialog when
 * called. The working view is looked up again on each call, so without a set control the target
 * follows the focus. LastFindText is shared by all these actions, so a text searched through one
 * is offered by the next.
 */
#include "markup/ui/ovRvActionsFind.h"

#include "foundation/system/MessageBoxService.h"
#include "markup/ui/frmFindDialogEx.h"
#include "platform/richview/TRichViewEdit.h"
#include "platform/richview/ovRVALocalize2.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// The text searched last by any find or replace command.
QString LastFindText;

// A selection offered as the text to find: one line of it.
QString OfferedText(TRichView& view) {
    if (!view.SelectionExists())
        return LastFindText;
    const QString selected = view.GetSelText();
    // A selection such as "ab\ncd" spans a line end, so the previous search text is offered
    // instead.
    if (selected.isEmpty() || selected.contains(u'\r') || selected.contains(u'\n'))
        return LastFindText;
    return selected;
}

} // namespace

TrvActionFindEx::TrvActionFindEx(TKind kind, QObject* parent) : QAction(parent), FKind(kind) {
    setObjectName(kind == TKind::Find ? QStringLiteral("rvActionFind") : QStringLiteral("rvActionReplace"));
    setText(RVAMsg(kind == TKind::Find ? rvam_act_Find : rvam_act_Replace));
    setStatusTip(RVAMsg(kind == TKind::Find ? rvam_act_FindH : rvam_act_ReplaceH));
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

TrvActionFindEx::~TrvActionFindEx() {
    // The callbacks capture this action, so the dialog must not outlive it. If its owning window
    // has already destroyed it, the QPointer is null and the delete does nothing.
    delete FDialog.data();
}

TRichView* TrvActionFindEx::View() const {
    if (FControl)
        return FControl;
    return TRichView::FocusedView();
}

QString TrvActionFindEx::LastSearchText() {
    return LastFindText;
}

void TrvActionFindEx::Execute() {
    TRichView* view = View();
    if (!view)
        return;
    // The QPointer turns null when the window takes the dialog with it, and the next call then
    // builds a new one in the current view's window.
    if (!FDialog) {
        if (FKind == TKind::Find) {
            FDialog = new TFindDialogEx(view->window());
            FDialog->SetOptions(frDown);
        } else {
            FDialog = new TReplaceDialogEx(view->window());
            FDialog->SetOptions(frDown | frReplace | frReplaceAll);
        }
        FDialog->OnFind = [this](TFindDialogEx*) { FindNext(); };
        // One callback serves both kinds of replacing; the frReplaceAll flag at the moment of the
        // call decides which runs.
        FDialog->OnReplace = [this](TFindDialogEx* dialog) {
            if (dialog->Options().testFlag(frReplaceAll))
                ReplaceAll();
            else
                Replace();
        };
    }
    FDialog->SetFindText(OfferedText(*view));
    FDialog->txtFind->selectAll();
    FDialog->Execute();
}

TRVSearchOptions TrvActionFindEx::SearchOptions() const {
    TRVSearchOptions options;
    if (FDialog) {
        const TFindOptions chosen = FDialog->Options();
        options.Down = chosen.testFlag(frDown);
        options.MatchCase = chosen.testFlag(frMatchCase);
        options.WholeWord = chosen.testFlag(frWholeWord);
    }
    return options;
}

bool TrvActionFindEx::FindNext() {
    TRichView* view = View();
    const QString text = FDialog ? FDialog->FindText() : QString();
    if (!view || text.isEmpty())
        return false;
    LastFindText = text;
    const TRVSearchOptions options = SearchOptions();
    if (view->SearchText(text, options))
        return true;
    // A failed search alone doesn't tell a missing text from one lying behind the caret. If the
    // only match is above the caret while searching down, HasText is true and the user is asked
    // about going on.
    if (!view->HasText(text, options)) {
        RVAMessageBox(RVAMsg(rvam_msg_NotFound).replace(QLatin1String("%s"), text),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const TRVAMessageID question = options.Down ? rvam_msg_SearchEnd : rvam_msg_SearchStart;
    if (RVAMessageBox(RVAMsg(question), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return view->SearchText(text, options, true);
}

void TrvActionFindEx::Replace() {
    // The cast gives null for a view that is no editor, so nothing is replaced there.
    auto* editor = qobject_cast<TRichViewEdit*>(View());
    if (!editor || !FDialog || editor->ReadOnly())
        return;
    LastFindText = FDialog->FindText();
    editor->ReplaceSelection(FDialog->FindText(), FDialog->ReplaceText(), SearchOptions());
    // Runs whether or not the selection was replaced, so a first press with no match selected
    // simply finds one.
    FindNext();
}

int TrvActionFindEx::ReplaceAll() {
    auto* editor = qobject_cast<TRichViewEdit*>(View());
    if (!editor || !FDialog || editor->ReadOnly() || FDialog->FindText().isEmpty())
        return 0;
    const QString text = FDialog->FindText();
    LastFindText = text;
    const int count = editor->ReplaceAll(text, FDialog->ReplaceText(), SearchOptions());
    if (count > 0)
        RVAMessageBox(RVAMsg(rvam_msg_Replaced).replace(QLatin1String("%d"), QString::number(count)),
                      MB_OK | MB_ICONINFORMATION);
    else
        RVAMessageBox(RVAMsg(rvam_msg_NotFound).replace(QLatin1String("%s"), text),
                      MB_OK | MB_ICONINFORMATION);
    return count;
}
