// The book view's topic display: switching modules by their tabs, showing
// one topic or the page in its place, following the Bible, showing topics
// asked for from elsewhere with their search words marked.

#include "bibleview/BibleViewSettings.h"
#include "bibleview/TVerseSelectEdit.h"
#include "bibleview/TdataModPopupVerses.h"
#include "bookview/BookSearchMarks.h"
#include "bookview/BookViewSettings.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFmBookView.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "markup/render/RenderSettings.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/TopicRenderer.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/docking/DockablePanel.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "search/BibleSearch.h"
#include "search/mark/ovMarkSearch.h"
#include "shell/api/ShellServices.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TReadingPlan.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <cmath>
#include <typeinfo>

namespace {


// Goes by the kind the module reports and takes null as no. It is a separate question from
// IsVerseBound, which other branches in these methods ask.
bool IsCommentary(const TModule* module) {
    return module && module->GetModuleKind() == TModuleKind::Commentary;
}

// Only the start counts. A range for a whole chapter or book, with verse 0 or chapter 0 in it,
// still has a start other than 0 and passes.
bool HasVerse(const TBCVR& range) {
    return range.First != 0;
}

// A verse lookup that fails (a damaged module) finds nothing; the log has it.
int TopicForVerse(const TModule& module, const TBCVR& range, TBCVR* found = nullptr) {
    try {
        // Receives the range the topic found really covers, which may be wider than the verse
        // asked for. After an exception the caller's variable is left as it was, so callers look
        // at the returned topic first.
        TBCVR own;
        const int topic = module.CommentExists(range, own);
        if (found)
            *found = own;
        return topic;
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: the topic of a verse"));
        return 0;
    }
}

int TopicForWord(const TModule& module, const QString& word, bool fuzzy) {
    if (word.isEmpty())
        return 0;
    try {
        // A local copy, because the search is handed the variable itself. Whatever becomes of it
        // there is not passed back, and callers learn only the topic.
        bool partial = fuzzy;
        return module.SearchWordIndex(word, partial);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: the topic of a word"));
        return 0;
    }
}

// Devotionals keep to their days unless they ask to follow words.
bool FollowsWords(TModule& module) {
    // A module without devotions follows words in any case. One with devotions does so only when
    // its own setting demands it.
    return !module.HasDevotions() || module.DevotionForceSync();
}

QString Dotted(const TBCVR& range) {
    return QString::fromStdString(BCVRToDottedStr(range));
}

QString Shown(const TBCVR& range) {
    return GlobalUtils::BCVRToDisplayText(range, 1).trimmed();
}

} // namespace

// ---- Modules ----------------------------------------------------------------------------------

void TFmBookView::UpdateModuleCommands(TModule* module) {
    // Takes null, which hides the edit and calendar buttons. The edit button also stays hidden for
    // a user's module when the view is read-only.
    cmdEditModule->setVisible(module && module->GetIsUserModule() && !FReadOnlyView);
    cmdEditModulePopup();
    UpdateFormatCommands(module);
    cmdCalendar->setVisible(module && module->HasDevotions());
}

void TFmBookView::PrepareModuleCommands(TModule* module) {
    if (!module)
        return;
    int order = StoredOrder(*module);
    // The topic list is read once and then kept. It is loaded in the stored order, before a
    // hierarchy overrides the order used for the tree.
    if (!module->TopicsLoaded())
        module->LoadTopicList(order);
    if (module->HasHierarchy())
        order = TopicHierarchyLevel;
    // The tree is rebuilt only for the module already current. ModuleTabClick and DisplayTopic
    // therefore set FCurrentModule before they call this.
    if (module == FCurrentModule) {
        RebuildTopicsTree(module);
        SetTopicsOrder(order, false);
    }
    UpdateModuleCommands(module);
}

// Switches to the module of a tab and picks what to show: the entry for the verse in a verse-bound
// module, otherwise the topic of the followed word or the last one shown. With none of these it
// shows a page in place of a topic.
void TFmBookView::ModuleTabClick(QAction* item) {
    const TTabItem* tab = FindTabItem(item);
    if (!tab || !tab->Module)
        return;
    // Asked before anything changes, so if the user stays with unsaved edits the view still has
    // its old module and topic.
    if (!LeaveTopic())
        return;
    Utils::TWaitCursor wait;
    TModule* module = tab->Module;
    // Set before the test for the same module below. A module with two tabs can thus move its
    // check mark from one to the other without its topic being loaded again.
    FCurrentTabItem = item;
    UpdateModuleCommands(module);
    CheckModuleTab(module, item);
    if (!FForceReselect && module == FCurrentModule)
        return;

    TModule* old = FCurrentModule;
    // The old module's topics may go with the switch.
    fmTopics->Model()->SetModule(nullptr);
    // Listeners are told while FCurrentModule is still the old module, and they get that one as
    // the argument.
    if (FEvents.OnModuleSwitched)
        FEvents.OnModuleSwitched(this, old);
    // Tabs of one class have the same marks for the verse or the word.
    const QScopedValueRollback suppress(FMarksSuppressed, old && typeid(*old) == typeid(*module));
    FCurrentModule = module;
    // The id belonged to the old module and would mean something else, or nothing, in the new one.
    FCurrentTopic = 0;
    FBCVStart = TBCVR();
    PrepareModuleCommands(module);
    ShowBCVButtons(IsCommentary(module));

    // Verse-bound modules ignore the followed word and look up the current verse. Without a verse,
    // or without an entry for it, a page takes the topic's place and the box is emptied.
    if (module->IsVerseBound()) {
        if (!HasVerse(FCurrentVerse)) {
            ShowNoTopicPage(0, true);
            return;
        }
        const int topic = TopicForVerse(*module, FCurrentVerse);
        if (topic == 0) {
            ShowNoTopicPage(FFollowedVerse, true);
            return;
        }
        edtTopics->SetTextEx(module->GetTopicCaption(topic).trimmed());
        // An entry for the verse was found, so marks are suppressed for this display whatever the
        // class of the old module. The rollback above restores the earlier value on leaving.
        FMarksSuppressed = true;
        // DisplayTopic replaces FCurrentVerse with the whole range of the topic. If verse 17 is
        // followed and the note covers 16 to 18, the copy lets the view scroll to 17 and stay on
        // 17 for the next tab.
        const TBCVR verse = FCurrentVerse;
        DisplayTopic(topic, module, dtSetWord | dtForce);
        ScrollToVerse(topic, verse);
        // The verse followed stays the current one, not the topic's range.
        FCurrentVerse = verse;
        return;
    }
    // A topic found for the word is shown without dtSetWord, so the followed word survives even if
    // the match was a different headword. A later switch to another dictionary then searches for
    // the original word again.
    int topic = FollowsWords(*module) ? TopicForWord(*module, FCurrentWord, cmdFuzzyMatching->isChecked()) : 0;
    int flags = dtForce;
    if (topic != 0) {
        FMarksSuppressed = true;
    } else {
        // The last topic it showed, which becomes the word followed.
        topic = FLastTopics.value(module, 0);
        flags |= dtSetWord;
    }
    // No match for the word and no topic shown earlier from this module.
    if (topic == 0) {
        ShowNoTopicPage(0, true);
        return;
    }
    edtTopics->SetTextEx(module->GetTopicCaption(topic));
    DisplayTopic(topic, module, flags);
}

// ---- One topic -------------------------------------------------------------------------------

bool TFmBookView::DisplayTopic(int topicId, TModule* module, int flags) {
    // A topic whose changes could not be saved is left only when the user
    // lets them go.
    if (!(flags & dtKeepEdits) && !LeaveTopic())
        return false;
    // A null module means the current one. From here false covers having nothing to show and being
    // asked for the topic already shown without dtForce, so it is not a sign of failure by itself.
    TModule* shown = module ? module : FCurrentModule;
    if (!shown || topicId == 0 || (!(flags & dtForce) && shown == FCurrentModule && topicId == FCurrentTopic))
        return false;
    Utils::TWaitCursor wait;
    HidePictureButton();
    // A topic shown otherwise than by B or C ends their navigation.
    if (!FBCVNavigating)
        FBCVStart = TBCVR();
    // The scroll position of the topic left stays for its history entry.
    const QScopedValueRollback displaying(FDisplaying, true);
    // Painting stays off while the document is cleared and rebuilt, which would flicker. Both
    // exits below must turn it on again, or the reader would stay frozen.
    reader->setUpdatesEnabled(false);
    // Editable again once the topic (of a user module) is shown.
    reader->SetReadOnly(true);

    if (shown != FCurrentModule) {
        // The topic tree lets go of the old module before listeners hear of the switch, as they
        // may unload its topics.
        fmTopics->Model()->SetModule(nullptr);
        if (FEvents.OnModuleSwitched)
            FEvents.OnModuleSwitched(this, FCurrentModule);
        FCurrentModule = shown;
        // Needs FCurrentModule already set to the new module, since it fills the tree for the
        // current module alone.
        PrepareModuleCommands(shown);
    }
    FCurrentTopic = topicId;

    // Several topics may lead to the same content. If topics 12 and 40 both resolve to 40, going
    // from one to the other keeps the document and its formatting, while the box, tree and history
    // still change.
    const int resolved = shown->ResolveLinkTopic(topicId);
    const bool reload = (flags & dtForce) || resolved != FDisplayedTopic || shown != FDisplayedModule;
    bool content = true;
    if (reload) {
        // A starting value, so that a direction set for the last topic does not carry over. The
        // direction reported by the loader replaces it further down.
        reader->SetBiDiMode(TRVBiDiMode::LeftToRight);
        reader->SetStyle(rvsDyna.get());
        reader->Clear();
        // ShowPlaceholder changed the first paragraph style to suit its module. The saved original
        // goes back before a real topic is loaded, and the copy is dropped so that the next
        // placeholder saves afresh.
        if (FFirstPara) {
            rvsDyna->ParaStyles()[0] = *FFirstPara;
            FFirstPara.reset();
        }
        RvBookUtil::TTopicLoad load;
        load.Fonts = RvBibleUtil::ReadTopicFonts();
        load.Module = shown;
        load.TopicId = topicId;
        TRVBiDiMode direction = TRVBiDiMode::Unspecified;
        try {
            load.View = reader;
            // Returns whether there was content. An exception is treated like an empty topic, so
            // the reader ends with one of the pages below instead of half a document.
            content = RvBookUtil::LoadTopic(reader->Document(), load, &direction);
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: loading a topic"));
            content = false;
        }
        UpdateAutoResizeCommand();
        AutoResizeImages(false);
        if (direction != TRVBiDiMode::Unspecified)
            reader->SetBiDiMode(direction);
    }
    const QString caption = shown->GetTopicCaption(topicId);
    // For verse-bound modules the current verse becomes the range of the topic shown. The word
    // changes only in a dictionary and only with dtSetWord, which keeps a search by word from
    // being overwritten.
    if (shown->IsVerseBound()) {
        FCurrentVerse = shown->GetTopicVerseRange(topicId);
    } else if ((flags & dtSetWord) && dynamic_cast<TDictionary*>(shown)) {
        FCurrentWord = caption;
        if (FEvents.OnWordChanged)
            FEvents.OnWordChanged(this, FCurrentWord);
    }
    edtTopics->SetTextEx(IsCommentary(shown) ? caption.trimmed() : caption);
    // The tree may be showing another module or none, and this id would select a wrong entry
    // there.
    if (fmTopics->Module() == shown)
        fmTopics->SelectTopic(topicId);
    ShowBCVButtons(IsCommentary(shown));
    UpdateBCVButtons(topicId);

    if (!content) {
        // With nothing noted as displayed, the next request for this topic loads it again instead
        // of taking the page for its content.
        FDisplayedModule = nullptr;
        FDisplayedTopic = 0;
        // A new entry that may be edited gets the text to type over. Another empty topic of a
        // user's module gets the page offering to add comments, and the rest get the general page,
        // with the box and current topic kept.
        if (shown->GetIsUserModule() && (flags & dtNewEntry) && TopicEditable()) {
            // A new entry: the placeholder to type over.
            TopicChanged(shown, 0);
            ShowPlaceholder(shown);
        } else if (shown->GetIsUserModule())
            ShowNoCommentPage(topicId, TBCVR());
        else
            ShowNoTopicPage(0, false);
        TopicChanged(shown, 0);
        reader->setUpdatesEnabled(true);
        return false;
    }
    // Reached only by topics with content. ModuleTabClick returns to this topic when the module is
    // chosen again and the followed word finds nothing.
    FLastTopics.insert(shown, topicId);
    if (reload) {
        const QScopedValueRollback formatting(FFormatting, true);
        reader->Format();
        reader->ScrollTo(0);
        // Loading and formatting are not edits. Without this the topic could count as changed as
        // soon as it is shown.
        reader->SetModified(false);
        UpdateWheelStep();
    }
    reader->SetReadOnly(!TopicEditable());
    UpdateFormatCommands(shown);
    FDisplayedModule = shown;
    // The resolved id is stored, not the requested one, because the reload test above compares
    // resolved ids.
    FDisplayedTopic = resolved;
    // A topic may name a place within its content to start from. If it names none, or the place is
    // not found, the view starts at the top.
    const QString anchor = QString::fromStdString(shown->GetTopicAnchor(topicId));
    if (anchor.isEmpty() || !RvGoToCheckpoint(*reader, anchor, false))
        reader->ScrollTo(0);
    // Skipped while moving through the history, while ShowTopic switches tabs, and when the caller
    // forbids it. Otherwise such steps would add entries of their own.
    if (!FNavigating && !FNoHistory && !(flags & dtNoHistory)) {
        PushHistory();
        FHistoryPushed = true;
    }
    FLastScrollPos = reader->ScrollY();
    FScrollRange = TBCVR();
    RestartLiveSpelling();
    TopicChanged(shown, topicId);
    // Marks are asked for by verse range or by caption, with the other argument left empty.
    if (shown->IsVerseBound())
        RequestModuleMarks(QString(), FCurrentVerse);
    else
        RequestModuleMarks(caption, TBCVR());
    reader->setUpdatesEnabled(true);
    return true;
}

void TFmBookView::TopicChanged(TModule* module, int topicId) {
    cmdEditModulePopup();
    // Listeners get an empty caption for topic 0 or a null module. The page methods use this to
    // say that no topic is shown.
    if (FEvents.OnTopicChanged)
        FEvents.OnTopicChanged(this, module, topicId != 0 && module ? module->GetTopicCaption(topicId) : QString());
}

// Looks up the place in the current module, so it must follow DisplayTopic. False means the scroll
// position was left alone: no place for the verse, a failed lookup, or a checkpoint missing from
// the document.
bool TFmBookView::ScrollToVerse(int topicId, const TBCVR& range) {
    if (!FCurrentModule)
        return false;
    QString name;
    try {
        name = QString::fromStdString(FCurrentModule->GetRelRefPosition(topicId, range));
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: the place of a verse"));
    }
    // The checkpoint in the document has the bare name, so "bkm:v16" is looked up as "v16".
    if (name.startsWith(QLatin1String("bkm:")))
        name.remove(0, 4);
    return !name.isEmpty() && RvGoToCheckpoint(*reader, name, false);
}

// Shows the next or previous topic. At either end the step gives 0 and the view stays where it is.
void TFmBookView::StepEntry(bool forward) {
    TModule* module = FCurrentModule;
    if (!module || FCurrentTopic == 0)
        return;
    const auto step = [&](int id) { return forward ? module->GetNextTopicId(id, true) : module->GetPrevTopicId(id, true); };
    int id = step(FCurrentTopic);
    // Outside commentaries, headings that merely group topics are stepped over: if 6 is a group,
    // going forward from 5 shows 7. A commentary stops at them.
    if (!IsCommentary(module))
        while (id != 0 && module->IsGroupTopic(id))
            id = step(id);
    if (id != 0)
        DisplayTopic(id, module, dtSetWord);
}

void TFmBookView::cmdToggleEntriesClick(bool on) {
    // Touches the panel only if its state differs, as the button may be following a change the
    // panel has already made.
    if (dckPnlBookContents->Shown() != on)
        dckPnlBookContents->setVisible(on);
    if (on && FCurrentModule) {
        SetTopicsOrder(FCurrentModule->AlphaTreeLevel(), false);
        fmTopics->SelectTopic(FCurrentTopic);
    }
}

void TFmBookView::UpdateReadingPlanDay(const TReadingPlanSession& session) {
    // The plan is tested for null first, because a session without a plan would otherwise equal a
    // view without a module.
    if (session.Plan && session.Plan == FCurrentModule)
        StudyTools().UpdateSessionCheckbox(*reader, session);
}

void TFmBookView::RestartLiveSpelling() {
    // The worker of the reader checks; the options it reads are copied now.
    UpdateSpellingOptions();
    UpdateWantTabs();
    IStudyTools& tools = StudyTools();
    // Both checkers are stopped before the conditions are tested. A topic that may not be checked,
    // or a setting just turned off, therefore ends the checking of the topic before it.
    reader->StopLiveSpelling();
    tools.StopLiveSpelling(*reader);
    // Checking runs only for an editable topic of a user's module with the setting on, so
    // DisplayTopic must set the read-only state before it calls this method.
    if (tools.SpellCheckerReady() && FCurrentModule && FCurrentModule->GetIsUserModule() &&
        !reader->ReadOnly() && Config::Read(BookViewSettings::kSpellLive)) {
        const std::int32_t color = Config::Read(BookViewSettings::kSpellUnderlineColor);
        reader->StartLiveSpelling(ToQColor(TColor(color)));
        tools.StartLiveSpelling(*reader, color);
    }
}

void TFmBookView::UpdateWheelStep() {
    // The style may not know its resolution yet and then reports 0 or less. The reader's own value
    // stands in, so the step does not shrink to nothing.
    const int ppi = rvsDyna->PixelsPerInch() > 0 ? rvsDyna->PixelsPerInch() : reader->PixelsPerInch();
    // At 96 pixels per inch this is 10 / 3, rounded to 3. At 192 it is 20 / 3, rounded to 7.
    const int size = int(std::lround(ppi * 10.0 / 96 / 3));
    const QString font = Config::Read(RenderSettings::kFontStudyName);
    // One wheel step is one and a half text heights: a height of 14 gives 21.
    reader->SetWheelStep(int(std::lround(1.5 * GlobalUtils::FontTextHeight(reader, font, size, QStringLiteral("W")))));
}

// ---- Pages in place of a topic ------------------------------------------------------------------

void TFmBookView::BeginPage() {
    // Forgetting the displayed topic makes DisplayTopic load it again after the page, even if the
    // same id is asked for. Content is added next, and EndPage must follow to lay it out.
    FDisplayedModule = nullptr;
    FDisplayedTopic = 0;
    reader->SetStyle(rvsDefault.get());
    reader->Clear();
}

void TFmBookView::EndPage() {
    // Items added to the document are not laid out until Format runs, so this comes after the last
    // of them.
    reader->Format();
    reader->SetReadOnly(true);
}

// The target travels as the item's tag, which is what tells a link from plain text in the same
// style. Without a new paragraph the link continues the current line.
void TFmBookView::AddPageLink(const QString& text, const QString& target, bool newParagraph) {
    TRVDocument& page = reader->Document();
    const std::string tag = target.toStdString();
    if (newParagraph)
        page.AddNL(text, 1, 0, tag);
    else
        page.Add(text, 1, tag);
}

void TFmBookView::ShowNoTopicPage(TBCV verse, bool resetTopic) {
    reader->SetBiDiMode(TRVBiDiMode::Unspecified);
    BeginPage();
    TopicChanged(FCurrentModule, 0);
    // No topic: the box names none (it kept the caption of the topic shown
    // before, another verse's note beside the page of this one).
    if (resetTopic) {
        // Callers that keep the topic, such as DisplayTopic for an empty one, pass false so that
        // the tree, the box and the current id go on naming it.
        FCurrentTopic = 0;
        edtTopics->SetTextEx(QString());
    }
    TModule* module = FCurrentModule;
    if (IsCommentary(module) && HasVerse(FCurrentVerse)) {
        if (module->GetIsUserModule()) {
            // This method builds its own page from the start and finishes it, so EndPage is not
            // called here again.
            ShowNoCommentPage(0, TBCVR{verse, 0});
            return;
        }
        // A commentary that is not the user's cannot be added to, so the page points to other
        // commentaries instead.
        OtherCommentariesPage(module, verse);
    } else {
        // The general page: choose a topic or open the list. The offer to add a topic appears only
        // for a user's module.
        TRVDocument& page = reader->Document();
        page.AddNL(GetMessageText("rc_bookview_selecttopic"), 0, 0);
        AddPageLink(FormatMessage(GetMessageText("rc_bookview_topicslist"), {module ? module->Title() : QString()}),
                    QStringLiteral("ov://[cmd]?cmd=ListTopics"), true);
        if (module && module->GetIsUserModule()) {
            page.AddNL(GetMessageText("rc_bookview_addtopic_or"), 0, 0);
            AddPageLink(GetMessageText("rc_bookview_addtopic"), QStringLiteral("ov://[cmd]?cmd=AddNewTopic"), true);
        }
    }
    EndPage();
}

// Adds to a page that ShowNoTopicPage has begun and also ends. It neither clears nor formats.
void TFmBookView::OtherCommentariesPage(TModule* module, TBCV verse) {
    TRVDocument& page = reader->Document();
    const TBCVR range{verse, 0};
    page.AddNL(module->GetCaption() + u':', 1, 0);
    page.AddNL(GetMessageText("rc_bookview_nocmtentry"), 0, 0);
    page.Add(Shown(range), 1);
    page.AddNL(GetMessageText("rc_bookview_seeothercmts"), 0, 0);
    // Tab order, a module twice when it has two tabs.
    for (const TTabItem* tab : ListTabItems(true)) {
        TModule* other = tab->Module;
        if (!other->IsVerseBound())
            continue;
        // The lookup logs its own failures and returns 0, so one damaged commentary drops out of
        // the list without spoiling the rest of the page.
        const int topic = TopicForVerse(*other, range);
        if (topic == 0)
            continue;
        page.AddNL(QStringLiteral("  - "), 0, 0);
        AddPageLink(other->Title(),
                    QStringLiteral("ov://cmt.") + other->Id() + QStringLiteral("?tid=") + QString::number(topic),
                    false);
    }
}

// Shows what stands in for a missing comment. With a topic id, the range comes from that topic and
// the argument is not used. With id 0, the range passed in is the one offered for a new comment.
void TFmBookView::ShowNoCommentPage(int topicId, const TBCVR& range) {
    FDisplayedModule = nullptr;
    FDisplayedTopic = 0;
    reader->SetStyle(rvsDefault.get());
    reader->Clear();
    TModule* module = FCurrentModule;
    if (!module) {
        reader->Format();
        return;
    }
    TopicChanged(module, 0);
    // A group heading counts as empty, whatever content it has. Id 0 is tested first, so the
    // module is not asked about a topic that does not exist.
    const bool empty = topicId == 0 || module->IsGroupTopic(topicId) || !module->TopicHasContent(topicId);
    const auto* commentary = dynamic_cast<const TCommentary*>(module);
    // Reached by a topic that has content and by modules other than commentaries. They get the
    // text to type over, except a heading, which is left as a blank reader.
    if (!empty || !commentary) {
        if (topicId == 0 || !module->IsGroupTopic(topicId))
            ShowPlaceholder(module);
        else
            reader->Format();
        return;
    }

    TBCVR shown = range;
    QString addLink;
    if (topicId != 0) {
        shown = module->GetTopicVerseRange(topicId);
        // An existing topic without a verse has no range to name or to offer chapter and book
        // comments for, so the page stays empty.
        if (!HasVerse(shown)) {
            EndPage();
            return;
        }
        // An existing empty topic is addressed by its id, so the comment goes into it. Without
        // one, the verse range tells where the new comment belongs.
        addLink = QStringLiteral("ov://[cmd]?tid=%1&cmd=AddNewComment").arg(topicId);
    } else {
        addLink = QStringLiteral("ov://[cmd]?t=%1&cmd=AddNewComment").arg(Dotted(shown));
    }
    TRVDocument& page = reader->Document();
    page.AddNL(GetMessageText("rc_bookview_nocommentsfor"), 0, 0);
    AddPageLink(Shown(shown), QStringLiteral("ov://bible?") + Dotted(shown), false);
    AddPageLink(FormatMessage(GetMessageText("rc_bookview_addcomments"), {Shown(shown)}), addLink, true);
    page.AddNL(QString(), 0, 0);

    // The wider ranges come from setting parts to zero. For chapter 3 verse 16, the chapter is 3:0
    // and the book 0:0, each with its end left at 0.
    const TBCVR chapter{WithVerse(shown.First, 0), 0};
    const TBCVR book{MakeBCV(BCVBook(shown.First), 0, 0), 0};
    // The introducing line is written before the first offer only. The flag is passed by reference
    // so that the second offer knows of it.
    const auto addOffer = [&](const char* key, const QString& name, const TBCVR& whole, bool& alternatively) {
        if (!alternatively)
            page.AddNL(GetMessageText("rc_bookview_alternatively"), 0, 0);
        alternatively = true;
        AddPageLink(FormatMessage(GetMessageText(key), {name}),
                    QStringLiteral("ov://[cmd]?t=%1&cmd=AddNewComment").arg(Dotted(whole)), true);
    };
    bool chapterOffer = false, bookOffer = false, alternatively = false;
    // Offered only when the page is about a single verse and the chapter has no comment of its
    // own. On the page of a whole chapter the offer would repeat the main link.
    if (BCVVerse(shown.First) != 0 && commentary->FindTopicByRange(chapter) == 0) {
        addOffer("rc_bookview_addchaptercomments", Shown(chapter), chapter, alternatively);
        chapterOffer = true;
    }
    if (BCVChapter(shown.First) != 0 && commentary->FindTopicByRange(book) == 0) {
        addOffer("rc_bookview_addbookcomments", Shown(book), book, alternatively);
        bookOffer = true;
    }
    // What was not offered may exist already, and then gets a link to it. For 3:16 with a chapter
    // comment but no book comment, the page offers to add the one for the book and links to the
    // one for the chapter. The tests on verse and chapter keep a chapter or book from linking to
    // itself.
    if (!chapterOffer || !bookOffer) {
        page.AddNL(QString(), 0, 0);
        if (!chapterOffer && BCVVerse(shown.First) != 0)
            AddPageLink(FormatMessage(GetMessageText("rc_bookview_existingchapter"), {Shown(chapter)}),
                        QStringLiteral("ov://[self]?t=") + Dotted(chapter), true);
        if (!bookOffer && BCVChapter(shown.First) != 0)
            AddPageLink(FormatMessage(GetMessageText("rc_bookview_existingbook"), {Shown(book)}),
                        QStringLiteral("ov://[self]?t=") + Dotted(book), true);
    }
    EndPage();
}

// Fills the reader with a prompt the user types over. It works in the style of real topics, so
// that what is typed looks like an entry.
void TFmBookView::ShowPlaceholder(TModule* module) {
    reader->SetStyle(rvsDyna.get());
    reader->Clear();
    const bool rightToLeft = module->IsRightToLeft();
    if (!rvsDyna->ParaStyles().empty()) {
        TRVParaStyle& first = rvsDyna->ParaStyles()[0];
        // Only the first placeholder since the last loaded topic saves the style. A second one
        // would otherwise save the already changed style as the original, and DisplayTopic would
        // put back the wrong one.
        if (!FFirstPara)
            FFirstPara = std::make_unique<TRVParaStyle>(first);
        first.BiDiMode = rightToLeft ? TRVBiDiMode::RightToLeft : TRVBiDiMode::LeftToRight;
        first.Alignment = rightToLeft ? TRVAlignment::Right : TRVAlignment::Left;
    }
    reader->Document().AddNL(GetMessageText("rc_bookview_entercomments"), 0, 0);
    reader->Format();
    reader->SetReadOnly(!TopicEditable());
    // With everything selected, the first key typed replaces the prompt.
    reader->SelectAll();
    // The prompt is not an edit, and must not be taken for one when the topic is left.
    reader->SetModified(false);
}

void TFmBookView::readerEnter() {
    UpdateWantTabs();
    TRVDocument& document = reader->Document();
    // The prompt is recognised by its text: a single text item equal to the message. A document
    // with anything more in it is left alone.
    if (document.ItemCount() == 1 && document.GetItem(0).IsText() &&
        document.GetItemText(0) == GetMessageText("rc_bookview_entercomments")) {
        reader->Clear();
        reader->Format();
        // Emptying the prompt is no change by the user either, so leaving again without typing has
        // nothing to save.
        reader->SetModified(false);
    }
}

// ---- Following the Bible -------------------------------------------------------------------------

void TFmBookView::SyncToVerse(int verseIndex) {
    // Indexes start at 1, so 0 or less means no verse and is ignored. Unsaved edits the user wants
    // to keep also stop the move, and then the verse is not even remembered.
    if (verseIndex < 1 || !LeaveTopic())
        return;
    // Noted before the link buttons are looked at, so that cmdLinkClick can catch up with the
    // latest verse when following is turned on later.
    FFollowedVerseIndex = verseIndex;
    if (!cmdLink->isChecked() || !cmdLinkCmt->isChecked())
        return;
    FCurrentVerse = VerseIndexToBCVR(verseIndex);
    FFollowedVerse = VerseIndexToBCV(verseIndex);
    if (FEvents.OnVerseChanged)
        FEvents.OnVerseChanged(this, FCurrentVerse);
    // The marks of the tabs follow the verse even if the module shown is not verse-bound and keeps
    // its topic. They are asked for here once, and suppressed further down while the entry is
    // displayed.
    RequestModuleMarks(QString(), FCurrentVerse);
    TModule* module = FCurrentModule;
    if (!module) {
        // A view that shows no module yet (a new one, or each one of a
        // layout the user just chose) takes the tab the verse marks: its
        // entry is shown at once, as after a click on that tab.
        if (TModule* marked = ModuleMarkedForVerse(FCurrentVerse))
            SelectTab(marked);
        return;
    }
    if (!module->IsVerseBound())
        return;
    const TBCVR verse = FCurrentVerse;
    TBCVR own;
    // Besides the topic, this gives the range it covers, which tells a comment on the verse from
    // one on its chapter or book by the verse being 0.
    const int topic = TopicForVerse(*module, verse, &own);
    const QScopedValueRollback suppress(FMarksSuppressed, true);
    // A user's chapter or book comment is not the verse's: the page offers
    // to add one.
    if (topic == 0 || (module->GetIsUserModule() && BCVVerse(own.First) == 0)) {
        ShowNoTopicPage(FFollowedVerse, true);
        return;
    }
    // If the same note covers the next verse too, this call returns early without loading, and the
    // scrolling below alone moves the view.
    DisplayTopic(topic, module, dtSetWord);
    ScrollToVerse(topic, verse);
}

// The first exact match in tab order wins. Failing that, the first fuzzy one is returned, and null
// if no tab is marked: with fuzzy, fuzzy, exact, the third module is chosen.
TModule* TFmBookView::ModuleMarkedForVerse(const TBCVR& range) const {
    TModule* fuzzy = nullptr;
    for (const TTabItem* tab : ListTabItems(true)) {
        TModule* module = tab->Module;
        // The modules the marks are asked for.
        if (module->HasDevotions() && !module->DevotionForceSync())
            continue;
        // Stays empty if the marking fails, so a module that throws counts as unmarked and the
        // search goes on.
        std::optional<TMarkedStyle> mark;
        try {
            mark = MarkModule(*module, {QString(), range, false});
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: the mark of a module"));
        }
        if (mark == TMarkedStyle::msExact)
            return module;
        if (mark == TMarkedStyle::msFuzzy && !fuzzy)
            fuzzy = module;
    }
    return fuzzy;
}

void TFmBookView::SyncToWord(const QString& word, bool doNotFollow) {
    // Kept even when the word is not to be followed now, for cmdLinkClick to use once following is
    // turned on.
    FFollowedWord = word;
    if (doNotFollow || !cmdLink->isChecked() || !cmdLinkDct->isChecked())
        return;
    FCurrentWord = word;
    RequestModuleMarks(word, TBCVR());
    TModule* module = FCurrentModule;
    // A devotional keeps its day unless it is set to follow, and verse-bound modules go by the
    // verse.
    if (module && dynamic_cast<TDictionary*>(module) && !module->IsVerseBound() && FollowsWords(*module)) {
        const int topic = TopicForWord(*module, word, cmdFuzzyMatching->isChecked());
        if (topic != 0) {
            const QScopedValueRollback suppress(FMarksSuppressed, true);
            DisplayTopic(topic, module, dtSetWord);
        }
    }
    // Sent whether or not a topic was found. After a fuzzy match, FCurrentWord may by now be the
    // caption of the topic shown instead of the word passed in.
    if (FEvents.OnWordChanged)
        FEvents.OnWordChanged(this, FCurrentWord);
}

void TFmBookView::cmdLinkClick() {
    // Turning the link off changes nothing on display. Turning it on repeats the last verse and
    // word received, each if its own kind of link is on.
    if (!cmdLink->isChecked())
        return;
    if (cmdLinkCmt->isChecked() && FFollowedVerseIndex > 0)
        SyncToVerse(FFollowedVerseIndex);
    if (cmdLinkDct->isChecked() && !FFollowedWord.isEmpty())
        SyncToWord(FFollowedWord, false);
}

bool TFmBookView::LinksEvenIfInactive() const {
    return cmdLinkEvenIfInactive->isChecked();
}

bool TFmBookView::IsLinkedModule(TModule* module, bool asActive) const {
    if (!module || !cmdLink->isChecked())
        return false;
    // Commentaries go by the verse link and all other modules by the word link. A view that is not
    // active must also be set to follow while inactive.
    const bool kind = IsCommentary(module) ? cmdLinkCmt->isChecked() : cmdLinkDct->isChecked();
    return kind && (asActive || cmdLinkEvenIfInactive->isChecked());
}

// ---- Topics asked for from elsewhere, search marks ----------------------------------------------

bool TFmBookView::ShowTopic(TModule* module, int topicId, bool ask, bool force, const TSearchParams* params,
                            const QString& anchor) {
    // Returns true once the module is the one shown, even if the topic itself was already there or
    // turned out empty. False means the request was refused and the caller may try elsewhere.
    if (!module || topicId == 0)
        return false;
    const bool commentary = IsCommentary(module);
    QAction* linkKind = commentary ? cmdLinkCmt : cmdLinkDct;
    const bool linked = cmdLink->isChecked() && linkKind->isChecked();
    // A view that does not follow this kind of module takes the request only when forced.
    if (!linked && !force)
        return false;
    {
        // The tab switch below does not push the topic being left.
        const QScopedValueRollback noHistory(FNoHistory, true);
        if (!linked && ask) {
            const TModules tabs = GetTabModules();
            const auto at = std::find(tabs.begin(), tabs.end(), module);
            // The question is asked only if the module has a tab here that is not the first.
            if (at != tabs.end() && at != tabs.begin()) {
                ShadeWindow(parentWidget() ? parentWidget() : this);
                TMessageBoxRequest request;
                request.text = FormatMessage(GetMessageText("rc_bookview_changemodule"), {module->GetCaption()});
                request.flags = MB_YESNO | MB_ICONWARNING;
                request.owner = this;
                const int answer = ShowMessageBox(request);
                // Taken off before the answer is looked at, so a refusal does not leave the window
                // shaded.
                UnshadeWindow();
                if (answer != IDYES)
                    return false;
                // Agreeing also turns following on for this kind of module, so the next request
                // comes through without the question.
                linkKind->setChecked(true);
                cmdLink->setChecked(true);
            }
        }
        if (force)
            SelectTab(module);
    }
    // Without force the module must have been current already. With force, the tab switch may
    // still have failed, for instance because the user stayed with unsaved edits.
    if (FCurrentModule != module)
        return false;
    FCurrentWord = module->GetTopicCaption(topicId);
    const bool marking = params && !params->Words.isEmpty();
    // Marks go into a document read afresh, never over those of another search.
    DisplayTopic(topicId, module, marking ? dtForce : 0);
    // Runs even if DisplayTopic had nothing to do, so a link to another place in the topic already
    // shown still scrolls there.
    if (!anchor.isEmpty())
        RvGoToCheckpoint(*reader, anchor, Config::Read(BookViewSettings::kCenterLinkTarget));
    if (marking) {
        TRVDocument& document = reader->Document();
        for (const QString& word : params->Words)
            MarkSearchMatches(word, params->WholeWords, params->IgnoreCase, document, FWordDelimiters);
        // Marking changes the items of the document, so it is laid out again before the view
        // scrolls to a match.
        reader->Format();
        cmdNavSearchMatch->setEnabled(true);
        // From the start: a mark in the first item is the first match.
        if (document.ItemCount() > 0)
            BookSearchMarks::GoToMatch(*reader, false, true);
    }
    return true;
}

void TFmBookView::NavSearchMatch(bool backwards) {
    BookSearchMarks::GoToMatch(*reader, backwards);
}

void TFmBookView::ClearSearchMarks() {
    // The layout is redone only if a mark was really removed, which spares a long topic the work.
    if (BookSearchMarks::ClearMarks(reader->Document()) > 0)
        reader->Reformat();
    reader->update();
}

// Handles the messages this view or others post to it. The number of the event decides the cast,
// so each number must be posted with its own event class. A handled message returns true, the rest
// go on to QWidget.
bool TFmBookView::event(QEvent* event) {
    if (event->type() == QEvent::Type(QEvent::User + TNavSearchMatchEvent::Message)) {
        // Key 38 goes to the previous match, any other key to the next.
        NavSearchMatch(static_cast<TNavSearchMatchEvent*>(event)->Key == 38);
        return true;
    }
    if (event->type() == QEvent::Type(QEvent::User + TSelectTabEvent::Message)) {
        TModule* module = static_cast<TSelectTabEvent*>(event)->Module;
        // The module may have left the bar since the choice.
        if (HasTabForModule(module)) {
            SelectTab(module);
            // After a choice in the search box the focus goes to the text, unless the user set it
            // to stay in the input box.
            if (!Config::Read(BibleViewSettings::kKeepFocusOnInputBox))
                FocusReader();
        }
        return true;
    }
    if (event->type() == QEvent::Type(QEvent::User + WM_OV_BKV_REFORMAT)) {
        ReformatAfterFit();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // The mouse's back and forward buttons anywhere over the view.
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        // Acts on the release of the button, so one click gives one step. Other buttons fall
        // through to the usual handling.
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            button == Qt::BackButton ? GoBack() : GoForward();
            return true;
        }
    }
    if (event->type() == QEvent::Type(QEvent::User + WM_OV_BKV_AFTERDROP)) {
        const auto* drop = static_cast<TAfterDropEvent*>(event);
        AfterDropCleanup(drop->First, drop->CountBefore);
        return true;
    }
    if (event->type() == QEvent::Type(QEvent::User + WM_OV_BKV_DETECTREFATCARET)) {
        DetectRefAtCaret();
        return true;
    }
    if (event->type() == QEvent::Type(QEvent::User + WM_OV_CLIPBOARDCOPIED)) {
        StudyTools().ResumeClipboardMonitoringLater();
        return true;
    }
    if (event->type() == PasteToEditorEvent) {
        // A read-only topic ignores the paste, but the event still counts as handled.
        if (!reader->ReadOnly())
            reader->Paste();
        return true;
    }
    // Everything not answered above, painting and layout included, depends on this call.
    return QWidget::event(event);
}
