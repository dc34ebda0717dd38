// Topic editing in the book view: the reader of a user module's topic is
// written back when it is left (the rich text in the program's own format
// with its plain text for the book search), and the "Edit" commands make,
// rename, move and delete topics and delete whole modules.

#include "bibleview/TVerseSelectEdit.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmNewComment.h"
#include "bookview/uFrmNewDctEntry.h"
#include "bookview/uFrmUpdateSubject.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "platform/docking/DockablePanel.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/ShellServices.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

// Handles the changes a user can make to a module from the book view. Commands work on the module
// and topic currently shown; deleting a module works on the one the menu was opened for. Before
// the reader's topic is replaced by a new one, LeaveTopic runs readerExit, which stores changed
// text and reports whether the view may move on. After a change to the topics, the list is
// reloaded, the reader is filled again through DisplayTopic, and listeners are told through
// FEvents. The reader's modified flag is the state shared by these paths: it decides whether there
// is anything to store.
bool IsCommentary(const TModule* module) {
    return module && module->GetModuleKind() == TModuleKind::Commentary;
}

// A null module gives false, since dynamic_cast of a null pointer yields null.
bool IsReadingPlan(const TModule* module) {
    return dynamic_cast<const TReadingPlan*>(module) != nullptr;
}

QString RangeText(const TBCVR& range) {
    return GlobalUtils::BCVRToDisplayText(range, 1).trimmed();
}

int Ask(const QString& text, int flags) {
    return ShowMessageBox(text, flags);
}

void Tell(const char* key) {
    ShowMessageBox(GetMessageText(key), MB_OK);
}

} // namespace

// ---- Commands -----------------------------------------------------------------------------------

void TFmBookView::CreateEditCommands() {
    // The dialogs of the edit commands run through this function object instead of calling exec()
    // themselves, so replacing it changes how they are run.
    ExecDialog = [](QDialog& dialog) { return dialog.exec(); };
    actNewTopic = Command("actNewTopic", QStringLiteral("New topic..."));
    actNewTopicCmt = Command("actNewTopicCmt", QStringLiteral("New topic on ..."));
    actUpdateTopicSubject = Command("actUpdateTopicSubject", QStringLiteral("Update topic's subject..."));
    actUpdateTopicVREF = Command("actUpdateTopicVREF", QStringLiteral("Update topic's verse reference..."));
    actDeleteSelTopics = Command("actDeleteSelTopics", QStringLiteral("Delete current topic..."));
    connect(actNewTopic, &QAction::triggered, this, [this] { actNewTopicExecute(); });
    connect(actNewTopicCmt, &QAction::triggered, this, [this] { actNewTopicCmtExecute(); });
    connect(actUpdateTopicSubject, &QAction::triggered, this, [this] { actUpdateTopicSubjectExecute(); });
    connect(actUpdateTopicVREF, &QAction::triggered, this, [this] { actUpdateTopicVREFExecute(); });
    connect(actDeleteSelTopics, &QAction::triggered, this, [this] { actDeleteSelTopicsExecute(); });
    const QList<QAction*> edits{actNewTopic, actNewTopicCmt, actUpdateTopicSubject, actUpdateTopicVREF,
                                actDeleteSelTopics};
    mnuEdit->addActions(edits);
    // The order matters: cmdEditModulePopup shows actNewTopicCmt for any writable user module, and
    // actNewTopicCmtUpdate then narrows that to a followed verse without a comment. Swapped, the
    // general rule would overwrite the narrower one.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] {
        cmdEditModulePopup();
        actNewTopicCmtUpdate();
    });
    // The tree's menu offers them too.
    mnuTree->addSeparator();
    // These are the same QAction objects as in the "Edit" menu, so a state set for one menu holds
    // in the other too.
    mnuTree->addActions(edits);

    cmdSave = Command("cmdSave", QStringLiteral("Save changes now"));
    connect(cmdSave, &QAction::triggered, this, [this] { cmdSaveClick(); });
    popupReader->insertAction(cmdBookmark, cmdSave);
    connect(popupReader, &QMenu::aboutToShow, this, [this] {
        cmdSave->setVisible(FCurrentModule && FCurrentModule->GetIsUserModule());
        // The same two conditions are tested again in readerExit, so triggering the action while
        // nothing has changed does nothing.
        cmdSave->setEnabled(reader->Modified() && !reader->ReadOnly());
    });
    // Ctrl+S reaches it whatever the menu last showed.
    connect(popupReader, &QMenu::aboutToHide, this, [this] { cmdSave->setEnabled(true); });

    cmdDeleteModule = Command("actDeleteModule", QStringLiteral("Delete module..."));
    cmdDeleteModule->setEnabled(false);
    connect(cmdDeleteModule, &QAction::triggered, this, [this] { actDeleteModuleExecute(); });
    popupModule->insertAction(actBookProperties, cmdDeleteModule);
    // Sets the starting state, so that the actions are right before a menu is opened for the first
    // time.
    cmdEditModulePopup();
}

// Any of the actions may be null and is then skipped. Calling this again replaces the earlier set,
// because what was inserted is recognised by its marker property.
void TFmBookView::SetEditActions(QAction* cut, QAction* copy, QAction* paste, QAction* selectAll,
                                 QAction* hyperlink) {
    // The previous window's actions go; the new ones head the reader's menu.
    static const char* const Marker = "bookViewEditAction";
    // actions() returns a copy of the list, so removing entries while walking through it is fine.
    for (QAction* item : popupReader->actions())
        if (item->property(Marker).toBool())
            popupReader->removeAction(item);
    // Taken after the old actions are gone, so it is an entry that stays. It is null for an empty
    // menu, in which case insertAction appends.
    QAction* first = popupReader->actions().value(0);
    for (QAction* action : {cut, copy, paste, selectAll, hyperlink}) {
        if (!action)
            continue;
        action->setProperty(Marker, true);
        // Inserting each action before the same entry keeps their order: a menu of Save, Bookmark
        // given cut and copy becomes cut, copy, separator, Save, Bookmark.
        popupReader->insertAction(first, action);
    }
    if (first && (cut || copy || paste || selectAll || hyperlink)) {
        QAction* separator = popupReader->insertSeparator(first);
        // The separator carries the marker as well, otherwise one more would be left behind with
        // each new set of actions.
        separator->setProperty(Marker, true);
    }
}

// Visibility follows the kind of module and whether it may be written; enabling follows whether a
// real topic is current. A group topic does not count as real, so it can't be deleted, renamed or
// moved from here.
void TFmBookView::cmdEditModulePopup() {
    TModule* module = FCurrentModule;
    const bool user = module && module->GetIsUserModule() && !FReadOnlyView;
    const bool real = module && FCurrentTopic != 0 && !module->IsGroupTopic(FCurrentTopic);
    const bool dictionary = dynamic_cast<TDictionary*>(module) != nullptr;
    actNewTopic->setEnabled(module != nullptr);
    actDeleteSelTopics->setEnabled(real);
    actUpdateTopicSubject->setEnabled(real && dictionary);
    actUpdateTopicVREF->setEnabled(real && IsCommentary(module));
    actNewTopic->setVisible(user);
    actNewTopicCmt->setVisible(user);
    actDeleteSelTopics->setVisible(user);
    actUpdateTopicSubject->setVisible(user && dictionary);
    actUpdateTopicVREF->setVisible(user && IsCommentary(module));
}

// Offers a comment on the followed verse when the commentary has none for it yet. The range tested
// here is built exactly as in actNewTopicCmtExecute, so the verse offered is the verse added.
void TFmBookView::actNewTopicCmtUpdate() {
    auto* commentary = dynamic_cast<TCommentary*>(FCurrentModule);
    bool show = false;
    if (commentary && FFollowedVerse != 0 && !FReadOnlyView) {
        try {
            // If the lookup throws, show stays false and the command remains hidden.
            show = commentary->FindTopicByRange(TBCVR{FFollowedVerse, 0}) == 0;
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: the comment of the followed verse"));
        }
    }
    // show can be true only when the cast succeeded, so commentary is not null where it is used
    // here.
    actNewTopicCmt->setVisible(show && commentary->GetIsUserModule());
    actNewTopicCmt->setEnabled(show);
    if (show)
        actNewTopicCmt->setText(
            FormatMessage(GetMessageText("rc_bookview_newtopic"), {RangeText(TBCVR{FFollowedVerse, 0})}));
}

// ---- Saving -------------------------------------------------------------------------------------

std::string TFmBookView::GetReaderRVF() const {
    return SaveRVF(reader->Document());
}

QString TFmBookView::GetReaderText() const {
    return SaveText(reader->Document());
}

// Reading plans are left out even when they are user modules, in keeping with readerExit, which
// stores nothing for them.
bool TFmBookView::TopicEditable() const {
    return FCurrentModule && FCurrentModule->GetIsUserModule() && FCurrentTopic != 0 && !FReadOnlyView &&
           !IsReadingPlan(FCurrentModule);
}

// Returns true when the caller may go on, either because there was nothing to store or because it
// was stored. False means the text could not be written and is still in the reader, marked as
// modified. reportError decides whether the user is told here or the caller deals with it.
bool TFmBookView::readerExit(bool reportError) {
    TModule* module = FCurrentModule;
    if (!module || !reader->Modified() || reader->ReadOnly())
        return true;
    // Cleared before the attempt and set again only at the end if it fails, so the early returns
    // below leave the flag clear.
    reader->SetModified(false);
    const int topic = FCurrentTopic;
    if (IsReadingPlan(module) || topic == 0)
        return true;
    bool saved = false;
    try {
        // A module that isn't the user's own has its original text backed up first, because the
        // save below replaces it.
        if (!module->GetIsUserModule())
            module->BackupOriginalContent(topic);
        TRVDocument& document = reader->Document();
        // Three states count as empty: no items, a single text item without text, and a single
        // text item still holding the prompt to enter comments. Empty strings are then stored, so
        // the prompt doesn't end up as the topic's text or in the search text.
        const bool empty = document.ItemCount() == 0 ||
                           (document.ItemCount() == 1 && document.GetItem(0).IsText() &&
                            (document.GetItemText(0).isEmpty() ||
                             document.GetItemText(0) == GetMessageText("rc_bookview_entercomments")));
        // Must come before the document is turned into strings below, so that the marks of a
        // search are not stored with the topic.
        ClearSearchMarks();
        const std::string content = empty ? std::string() : GetReaderRVF();
        const QString search = empty ? QString() : GetReaderText();
        if (auto* commentary = dynamic_cast<TCommentary*>(module)) {
            saved = commentary->SaveTopicContent(topic, content, search);
            if (saved && FEvents.OnCommentaryEntryChanged)
                FEvents.OnCommentaryEntryChanged(this, module, module->GetTopicVerseRange(topic));
        } else if (auto* dictionary = dynamic_cast<TDictionary*>(module)) {
            if (module->IsGroupTopic(topic))
                return true;
            // The last two arguments select what is written: here the content and not the subject,
            // so the empty subject passed does not erase the title. actUpdateTopicSubjectExecute
            // passes them the other way round.
            saved = dictionary->UpdateTopic(topic, QString(), content, search, false, true);
            if (saved)
                TopicChanged(module, topic);
        } else {
            return true;
        }
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: saving a topic"));
        saved = false;
    }
    fmTopics->vt->viewport()->update();
    if (saved) {
        if (FEvents.OnTopicSaved)
            FEvents.OnTopicSaved(this, module, topic);
        return true;
    }
    // Kept for the next commit.
    reader->SetModified(true);
    if (reportError)
        Tell("rc_bookview_errupdatecontent");
    return false;
}

// Brings the reader up to date after the same topic was saved elsewhere. Any other module or topic
// is ignored.
void TFmBookView::ShowSavedTopic(TModule* module, int topicId) {
    // Shown as it was read, its next save would write the other view's
    // changes over; changed here, its own changes stay to be saved.
    if (!module || module != FCurrentModule || topicId != FCurrentTopic || reader->Modified())
        return;
    // Read before DisplayTopic fills the reader again and restored afterwards, so the user keeps
    // their place in the text.
    const int scroll = reader->ScrollY();
    DisplayTopic(topicId, module, dtNoHistory | dtForce | dtKeepEdits);
    reader->ScrollTo(scroll);
}

// To be called before the reader moves to another topic; on false the caller must stay where it
// is.
bool TFmBookView::LeaveTopic() {
    // No error message from readerExit here, because the question below already tells the user
    // that the text was not saved.
    if (readerExit(false))
        return true;
    // The second button, No, is the default, so pressing Enter by habit keeps the edits.
    if (Ask(GetMessageText("rc_bookview_editunsaved"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    reader->SetModified(false);
    return true;
}

void TFmBookView::cmdSaveClick() {
    readerExit(true);
}

// ---- New topics ---------------------------------------------------------------------------------

void TFmBookView::ReloadTopicList(TModule* module) {
    module->LoadTopicList(module->AlphaTreeLevel());
    RebuildTopicsTree(module);
}

void TFmBookView::actNewTopicExecute() {
    TModule* module = FCurrentModule;
    if (!module) {
        Tell("rc_bookview_newtopicchoose");
        return;
    }
    // LeaveTopic stands last because it can save or ask the user; it runs only once the command is
    // known to be allowed.
    if (!module->GetIsUserModule() || FReadOnlyView || !LeaveTopic())
        return;
    if (auto* commentary = dynamic_cast<TCommentary*>(module)) {
        TfrmNewComment& dialog = TfrmNewComment::Instance();
        // The dialog is a shared instance, so the reference from its previous use has to be
        // cleared.
        dialog.SetInitialReference(QString());
        // A first verse of 0 means that no reference was given, and is treated like cancelling.
        if (ExecDialog(dialog) != QDialog::Accepted || dialog.Range().First == 0)
            return;
        const TBCVR range = dialog.Range();
        const Utils::TWaitCursor wait;
        try {
            // A range that already has a comment opens that comment instead of getting a second
            // one.
            if (const int existing = commentary->FindTopicByRange(range); existing != 0) {
                DisplayTopic(existing, module, dtSetWord | dtNewEntry | dtForce);
                reader->setFocus();
            } else {
                const int topic = commentary->AddTopicForRange(range);
                SetTopicsOrder(commentary->AlphaTreeLevel(), true);
                if (FEvents.OnCommentaryEntryChanged)
                    FEvents.OnCommentaryEntryChanged(this, module, range);
                DisplayTopic(topic, module, dtSetWord | dtNewEntry | dtForce);
                // Marks the new comment as changed although nothing has been typed, so leaving it
                // runs the save in readerExit. If only the prompt is there, empty content is
                // written.
                reader->SetModified(true);
                reader->setFocus();
            }
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: a new comment"));
            Tell("rc_bookview_addtopicerr");
        }
    } else if (auto* dictionary = dynamic_cast<TDictionary*>(module)) {
        TfrmNewDctEntry& dialog = TfrmNewDctEntry::Instance();
        const bool current = FCurrentTopic != 0;
        const bool book = module->GetModuleKind() == TModuleKind::Book;
        // Before, after and child are all relative to the current topic, so without one they can't
        // be chosen. Child also needs a module of kind Book.
        dialog.optBefore->setEnabled(current);
        dialog.optAfter->setEnabled(current);
        dialog.lblCurTopic->setEnabled(current);
        dialog.lblCurTopicDescr->setEnabled(current);
        dialog.optChild->setEnabled(current && book);
        // The shared dialog may still have "child" checked from an earlier use with a book. Where
        // it isn't available, the choice falls back to "after".
        if (!dialog.optChild->isEnabled() && dialog.optChild->isChecked())
            dialog.optAfter->setChecked(true);
        dialog.lblCurTopicDescr->setText(current ? module->GetTopicCaption(FCurrentTopic)
                                                 : QStringLiteral("[ - ]"));
        if (ExecDialog(dialog) != QDialog::Accepted || dialog.Subject().trimmed().isEmpty())
            return;
        const Utils::TWaitCursor wait;
        // The options are combined with current and book again, because a disabled button can
        // still be checked.
        const bool before = current && dialog.optBefore->isChecked();
        const bool child = current && book && dialog.optChild->isChecked();
        // 0 stands for failure, whether AddTopic returned it or threw, so both cases share the
        // message below.
        int topic = 0;
        try {
            topic = dictionary->AddTopic(dialog.Subject(), {}, QString(), FCurrentTopic, before, child, {});
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: a new topic"));
        }
        if (topic == 0) {
            Tell("rc_bookview_addtopicerr");
            return;
        }
        // The new topic has to be in the list and the tree before it is shown.
        ReloadTopicList(module);
        DisplayTopic(topic, module, dtSetWord | dtForce);
        reader->setFocus();
    }
    if (FEvents.OnTopicsChanged)
        FEvents.OnTopicsChanged(this, {module}, {this});
}

void TFmBookView::actNewTopicCmtExecute() {
    auto* commentary = dynamic_cast<TCommentary*>(FCurrentModule);
    if (!commentary || FFollowedVerse == 0 || !commentary->GetIsUserModule() || FReadOnlyView ||
        !LeaveTopic())
        return;
    // No dialog is needed, since the verse the view follows supplies the range.
    const TBCVR range{FFollowedVerse, 0};
    try {
        const int topic = commentary->AddTopicForRange(range);
        SetTopicsOrder(commentary->AlphaTreeLevel(), true);
        if (FEvents.OnCommentaryEntryChanged)
            FEvents.OnCommentaryEntryChanged(this, commentary, range);
        DisplayTopic(topic, commentary, dtSetWord | dtNewEntry | dtForce);
        reader->SetModified(true);
        reader->setFocus();
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: a comment on the followed verse"));
        Tell("rc_bookview_addtopicerr");
    }
}

// ---- Subjects and verse references ---------------------------------------------------------------

void TFmBookView::actUpdateTopicSubjectExecute() {
    TModule* module = FCurrentModule;
    if (!module) {
        Tell("rc_bookview_updtopicchoose");
        return;
    }
    auto* dictionary = dynamic_cast<TDictionary*>(module);
    if (!dictionary || FCurrentTopic == 0 || !module->GetIsUserModule())
        return;
    // Pending text is saved before the dialog opens, since the subject update below does not write
    // content.
    readerExit(true);
    const int topic = FCurrentTopic;
    TfrmUpdateSubject& dialog = TfrmUpdateSubject::Instance();
    dialog.txtSubject->setText(module->GetTopicCaption(topic));
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.Subject().trimmed().isEmpty())
        return;
    // Writes the subject and leaves the content alone: the flags are true for the subject and
    // false for the content, so the empty content passed is not stored.
    if (!dictionary->UpdateTopic(topic, dialog.Subject(), {}, QString(), true, false)) {
        Tell("rc_bookview_updtopicerr");
        return;
    }
    // The caption is read back from the module, so the box shows what was stored rather than what
    // was typed.
    edtTopics->SetTextEx(module->GetTopicCaption(topic));
    if (dckPnlBookContents->Shown())
        fmTopics->vt->viewport()->update();
    TopicChanged(module, topic);
}

void TFmBookView::actUpdateTopicVREFExecute() {
    auto* commentary = dynamic_cast<TCommentary*>(FCurrentModule);
    if (!commentary || FCurrentTopic == 0 || !commentary->GetIsUserModule())
        return;
    readerExit(true);
    const int topic = FCurrentTopic;
    TfrmNewComment& dialog = TfrmNewComment::Instance();
    // Starts from the comment's present reference, so that the user can correct it instead of
    // typing it anew.
    dialog.SetInitialReference(RangeText(commentary->GetTopicVerseRange(topic)));
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.Range().First == 0)
        return;
    const TBCVR range = dialog.Range();
    try {
        // The topic itself counts: its own range changes nothing either.
        if (commentary->FindTopicByRange(range) != 0) {
            ShowMessageBox(FormatMessage(GetMessageText("rc_bookview_updvref"), {RangeText(range)}), MB_OK);
            return;
        }
        // Reports failure by returning false as well as by throwing; both lead to the same
        // message.
        if (!commentary->SetTopicRange(topic, range)) {
            Tell("rc_bookview_updvreferr");
            return;
        }
        // A changed range can move the comment to another place among the topics, so the list is
        // loaded again before the topic is shown.
        ReloadTopicList(commentary);
        DisplayTopic(topic, commentary, dtSetWord | dtForce | dtKeepEdits);
        reader->setFocus();
        if (FEvents.OnCommentaryEntryChanged)
            FEvents.OnCommentaryEntryChanged(this, commentary, range);
        TopicChanged(commentary, topic);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: the range of a comment"));
        Tell("rc_bookview_updvreferr");
    }
}

// Picks the edit that fits the module: the subject for dictionaries and what derives from them,
// the verse reference for a commentary. Other kinds fall through to actUpdateTopicVREFExecute,
// which returns for anything but a commentary.
void TFmBookView::EditTopicTitle() {
    TModule* module = FCurrentModule;
    if (!module || FCurrentTopic == 0)
        return;
    if (dynamic_cast<TDictionary*>(module)) {
        actUpdateTopicSubjectExecute();
        return;
    }
    // The state is worked out here because this can be called without the menu, whose opening
    // normally sets it.
    actUpdateTopicVREF->setEnabled(!module->IsGroupTopic(FCurrentTopic));
    if (actUpdateTopicVREF->isEnabled())
        actUpdateTopicVREFExecute();
}

// Reads the topics of the current dictionary again and shows the current topic anew; for other
// modules just the notification is sent.
void TFmBookView::ReloadDictionaryTopics() {
    TModule* module = FCurrentModule;
    if (dynamic_cast<TDictionary*>(module)) {
        ReloadTopicList(module);
        if (FCurrentTopic != 0)
            DisplayTopic(FCurrentTopic, module, dtForce | dtKeepEdits | dtNoHistory);
        reader->setFocus();
    }
    if (FEvents.OnTopicsChanged)
        FEvents.OnTopicsChanged(this, {module}, {this});
}

// ---- Deleting -----------------------------------------------------------------------------------

void TFmBookView::actDeleteSelTopicsExecute() {
    TModule* module = FCurrentModule;
    if (!module) {
        Tell("rc_bookview_deltopicselmod");
        return;
    }
    if (!module->GetIsUserModule() || FReadOnlyView)
        return;
    if (FCurrentTopic == 0) {
        Tell("rc_bookview_deltopicchoose");
        return;
    }
    const Qt::KeyboardModifiers held = HeldKeys();
    // Only Ctrl, Shift and Alt held together count. They skip the final confirmation, but not the
    // question about subtopics.
    const bool silent = (held & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
                        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QList<int> ids;
    // The selection in the list is used only while the list is visible and belongs to this module;
    // otherwise the user could delete topics they can't see selected. Group topics are left out,
    // and an empty result falls back to the current topic.
    if (dckPnlBookContents->Shown() && fmTopics->Module() == module)
        for (int id : fmTopics->SelectedTopics())
            if (id > 0 && !module->IsGroupTopic(id))
                ids << id;
    if (ids.isEmpty())
        ids << FCurrentTopic;
    if (ids.size() == 1 && ids.first() == 0)
        return;

    auto* book = dynamic_cast<TBook*>(module);
    // Stays true when no chosen topic has children, so the user is asked about them only if it
    // makes a difference.
    bool withChildren = true;
    if (book && module->GetModuleKind() == TModuleKind::Book) {
        bool anyChildren = false;
        for (int id : ids)
            anyChildren = anyChildren || module->GetChildTopicCount(id) > 0;
        if (anyChildren) {
            // Three answers: Cancel deletes nothing, Yes takes the subtopics along, and No passes
            // false to DeleteTopicBranch. The answer holds for all chosen topics.
            const int answer = Ask(GetMessageText("rc_bookview_deltopic_subtopic"),
                                   MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
            if (answer == IDCANCEL)
                return;
            withChildren = answer == IDYES;
        }
    }
    if (!silent) {
        QString question =
            FormatMessage(GetMessageText("rc_bookview_deltopic_ask"), {QString::number(ids.size())});
        // A single topic is named in brackets above the question; for several, the count in the
        // question has to do.
        if (ids.size() == 1)
            question = u'[' + module->GetTopicCaption(ids.first()).trimmed() + QStringLiteral("]\r\n\r\n") +
                       question;
        if (Ask(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    // The edits of a topic about to go are not saved.
    reader->SetModified(false);
    const Utils::TWaitCursor wait;
    // Finds the topic to show afterwards, while the doomed ones still have a place in the order.
    // With topics A, B, C, D, deleting B gives A; deleting A finds nothing before it and gives B.
    int neighbour = module->GetPrevTopicId(ids.first(), true);
    if (neighbour == 0)
        neighbour = module->GetNextTopicId(ids.last(), true);
    // Steps forward past topics that are being deleted too. If the ids are C, B, the one before C
    // is B, which goes, then C, which also goes, so D is taken. 0 means nothing is left in that
    // direction.
    while (neighbour != 0 && ids.contains(neighbour))
        neighbour = module->GetNextTopicId(neighbour, true);

    const bool commentary = IsCommentary(module);
    std::vector<TBCVR> ranges;
    bool deleted = true;
    try {
        // All the topics go in one transaction: the first one that fails ends the loop and the
        // earlier deletions are rolled back with it.
        module->BeginTransaction();
        for (int id : ids) {
            if (commentary) {
                // Read before the deletion, as the range can't be asked for afterwards; the
                // listeners need it once the commit has succeeded.
                ranges.push_back(module->GetTopicVerseRange(id));
                deleted = module->DeleteTopic(id);
            } else if (book) {
                deleted = book->DeleteTopicBranch(id, withChildren);
            } else {
                deleted = module->DeleteTopic(id);
            }
            if (!deleted)
                break;
        }
        if (deleted)
            module->CommitTransaction();
        else
            module->RollbackTransaction();
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: deleting topics"));
        deleted = false;
    }
    // Also reached after an exception, where the rollback above was skipped, so that no
    // transaction is left open.
    module->RollbackQuietly();
    if (!deleted) {
        Tell(commentary ? "rc_bookview_deltopicerr" : "rc_bookview_deltopicerr2");
    } else {
        if (commentary && FEvents.OnCommentaryEntryChanged)
            for (const TBCVR& range : ranges)
                FEvents.OnCommentaryEntryChanged(this, module, range);
        const TBCVR neighbourRange = neighbour != 0 ? module->GetTopicVerseRange(neighbour) : TBCVR();
        ReloadTopicList(module);
        reader->Clear();
        reader->Format();
        // The reader was emptied, so the record of what it displays is reset too; the deleted
        // topic must not pass for one still on screen.
        FDisplayedModule = nullptr;
        FDisplayedTopic = 0;
        if (commentary)
            edtTopics->SetTextEx(QString());
        // Three outcomes: a usable neighbour is displayed, a commentary neighbour without a verse
        // leads to the page for no comment, and no neighbour at all leaves a blank reader.
        if (neighbour != 0 && (!commentary || neighbourRange.First != 0)) {
            DisplayTopic(neighbour, module, dtSetWord | dtForce | dtKeepEdits);
            reader->setFocus();
        } else if (commentary && neighbour != 0) {
            FCurrentTopic = 0;
            ShowNoCommentPage(0, TBCVR());
        } else {
            FCurrentTopic = 0;
            if (commentary)
                FCurrentVerse = TBCVR();
            reader->Clear();
            reader->Format();
            // With no topic left there is nowhere to store text. A read-only reader also makes
            // readerExit return at once.
            reader->SetReadOnly(true);
            TopicChanged(module, 0);
        }
    }
    if (FEvents.OnTopicsChanged)
        FEvents.OnTopicsChanged(this, {module}, {this});
}

void TFmBookView::actDeleteModuleExecute() {
    // The module the menu was opened for, which need not be the one in the reader; hence the
    // comparison before the modified flag is touched.
    TModule* module = MenuModule();
    TModuleManager* manager = ModuleManager();
    if (!module || !manager)
        return;
    const QString text = FormatMessage(GetMessageText("rc_bookview_deletemod_confirm"),
                                       {manager->DistinctCaption(*module, module->GetCaption(), true)});
    if (Ask(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Edits of a topic of the module go with it.
    if (module == FCurrentModule)
        reader->SetModified(false);
    // Copied now because the module object is gone by the time the failure message needs its path.
    const QString path = module->Path();
    // The views let go of it (and their marking threads forget it) before
    // the manager hands it over to be freed.
    RemoveModuleTab(module);
    if (FEvents.OnModuleRemoved)
        FEvents.OnModuleRemoved(this, module);
    // Ownership passes from the manager to this function. Null means the manager gave nothing
    // back, so no file is deleted.
    std::unique_ptr<TModule> removed = manager->RemoveModule(module);
    if (!removed)
        return;
    // Takes over the module along with its file; neither removed nor module may be used after this
    // call.
    if (!TModuleManager::DeleteModuleFile(std::move(removed)))
        ShowMessageBox(FormatMessage(GetMessageText("rc_bookview_deletemod_failed"), {path}),
                       MB_OK | MB_ICONWARNING);
    // The daily reading may have listed it.
    if (IStudyTools& tools = StudyTools(); tools.DailyReadingVisible())
        tools.RebuildDailyReadingPage();
}
