// The book view's history of the topics it showed and the links inside
// topics: anchors, the command links of the view's own pages, module topics
// and Bible verses. A link target that is none of these opens only as a web
// or mail address: the text of a module decides it, not the user, so no
// file or program is ever started from it.

#include "bibleview/TVerseSelectEdit.h"
#include "bookview/BookViewSettings.h"
#include "bookview/TModuleTabBar.h"
#include "bookview/uFmBookView.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/WebLinks.h"
#include "markup/links/ovURLs.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "store/TCommentary.h"
#include "store/TReadingPlan.h"

#include <QAction>
#include <QScopedValueRollback>

using BookViewRules::THistoryRec;

namespace {

bool CentreLinkTargets() {
    return Config::Read(BookViewSettings::kCenterLinkTarget);
}

// One entry per verse of the range, the first verse first; the Bible views
// show the first and mark the others.
TVsRefArray VerseRangeRefs(int first, int last) {
    TVsRefArray refs;
    // A first verse outside the Bible gives an empty list, which ShowVerseRange takes as nothing
    // to show.
    if (first < 1 || first > BibleVerseCount)
        return refs;
    // A last verse before the first, 0 included, is raised to the first: 100 and 0 give the one
    // entry 100, while 100 and 103 give four entries.
    last = std::clamp(last, first, BibleVerseCount);
    for (int index = first; index <= last; ++index) {
        TVsRef ref;
        ref.VerseIndex = int16_t(index);
        refs.push_back(ref);
    }
    return refs;
}

bool IsLinkItem(const TRVDocument& part, int itemNo) {
    // The item number is tested first because the later calls need an existing item, and the style
    // number because it may be negative or beyond the style sheet.
    if (itemNo < 0 || itemNo >= part.ItemCount() || !part.GetItem(itemNo).IsText())
        return false;
    const int style = part.GetItemStyle(itemNo);
    return style >= 0 && style < part.Style().TextStyleCount() && part.Style().TextStyle(style).Jump;
}

} // namespace

// ---- History ------------------------------------------------------------------------------------

void TFmBookView::PushHistory() {
    THistoryRec entry;
    entry.Module = FCurrentModule;
    entry.TopicId = FCurrentTopic;
    entry.TabItem = FCurrentTabItem;
    // The position is the last one recorded outside a display, so it belongs to the topic in the
    // entry even if the reader has scrolled since for another reason.
    FHistory.Push(std::move(entry), FLastScrollPos);
    UpdateHistoryButtons();
}

void TFmBookView::UpdateHistoryButtons() {
    cmdHistoryNext->setEnabled(FHistory.CanGoForward());
    cmdHistoryPrev->setEnabled(FHistory.CanGoBack());
}

void TFmBookView::GoBack() {
    // Going back hands over the position being left. A null entry means that there is nothing
    // further in that direction.
    if (const THistoryRec* entry = FHistory.Back(reader->ScrollY()))
        ShowHistoryEntry(*entry);
}

void TFmBookView::GoForward() {
    if (const THistoryRec* entry = FHistory.Forward())
        ShowHistoryEntry(*entry);
}

void TFmBookView::ShowHistoryEntry(const THistoryRec& entry) {
    // A copy: showing the topic may change the list.
    const THistoryRec shown = entry;
    if (!shown.Module)
        return;
    QAction* tab = nullptr;
    // The remembered tab counts only if it is still in the list as a top-level tab; otherwise tab
    // stays null and the module is shown without it.
    for (const TTabItem& item : FTabItems)
        if (item.Parent == -1 && item.Action == shown.TabItem.data())
            tab = item.Action;
    CheckModuleTab(shown.Module, tab);
    if (tab)
        FCurrentTabItem = tab;
    PrepareModuleCommands(shown.Module);
    // dtNoHistory keeps a walk through the history from adding to it.
    DisplayTopic(shown.TopicId, shown.Module, dtSetWord | dtNoHistory | dtForce);
    // A negative position means that none was stored, and the topic stays where DisplayTopic put
    // it.
    if (shown.ScrollPos >= 0)
        reader->ScrollTo(shown.ScrollPos);
    // The scroll callback records nothing while FDisplaying is set, so the position is brought up
    // to date here for the next history entry.
    FLastScrollPos = reader->ScrollY();
    UpdateHistoryButtons();
}

// ---- Links --------------------------------------------------------------------------------------

bool TFmBookView::HandleLink(TRVDocument& part, int itemNo) {
    // True means that the link was dealt with. False lets ReaderLinkClick go on to read the link's
    // text as a verse reference and then to try the target as a web address.
    if (itemNo < 0 || itemNo >= part.ItemCount())
        return false;
    const std::string target = part.GetItemTag(itemNo);
    if (!target.empty() && target.front() == '#') {
        const QString anchor = QString::fromUtf8(target.substr(1));
        // Before the jump, so that the entry holds the place being left.
        PushHistory();
        // A missing anchor leaves the link unhandled (it holds no "ov://").
        return RvGoToCheckpoint(*reader, anchor, CentreLinkTargets());
    }
    if (!HasInternalURL(target))
        return false;
    IURLDataPtr link;
    try {
        link = ParseURL(target, {FCurrentModule, QString(), false});
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: reading a link"));
        return false;
    }
    if (!link || !link->IsValid())
        return false;

    // The order matters: a command link is run before the module and verse cases get to see it.
    if (!link->GetCmd().empty()) {
        RunCommandLink(*link);
        return true;
    }
    if (link->IsModuleLink()) {
        TModule* module = link->GetModule();
        if (!module)
            return false;
        {
            // FNavigating is set only while the tab changes and is put back at the end of this
            // block, even after an exception.
            const QScopedValueRollback navigating(FNavigating, true);
            if (module != FCurrentModule)
                SelectTab(module);
        }
        if (module != FCurrentModule) {
            // No tab here: the main window shows it in another view.
            if (FEvents.OnOpenTopicElsewhere)
                FEvents.OnOpenTopicElsewhere(this, module, QString::number(link->GetTopicId()),
                                             link->GetAnchorStart());
            return true;
        }
        // Cleared first, so that after DisplayTopic it tells whether this link already has its
        // history entry. An anchor jump adds one only if not, for example when the topic was shown
        // already.
        FHistoryPushed = false;
        DisplayTopic(link->GetTopicId(), FCurrentModule, dtSetWord);
        const QString anchor = link->GetAnchorStart();
        if (!anchor.isEmpty()) {
            if (!FHistoryPushed)
                PushHistory();
            RvGoToCheckpoint(*reader, anchor, CentreLinkTargets());
        }
        return true;
    }

    // Bible verses; a whole chapter from its first verse to its last.
    TBCVR range = link->GetRange();
    ExpandChapterBCVR(range);
    TReadingPlanSession session;
    auto* plan = dynamic_cast<TReadingPlan*>(FCurrentModule);
    // If the session cannot be read, its Plan stays unset and the verses are shown without a
    // session.
    if (plan && link->GetReadingPlanSessionId() != 0) {
        try {
            session = plan->GetSession(link->GetReadingPlanSessionId());
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: the session of a reading plan"));
        }
    }
    ShowVerseRange(range, link->GetVolume(), session.Plan ? &session : nullptr);
    return true;
}

void TFmBookView::ShowVerseRange(const TBCVR& range, const TVolumePtr& volume, const TReadingPlanSession* session) {
    if (!FEvents.OnShowVerses)
        return;
    const int first = BCVToVerseIndex(range.First);
    // A Last of 0 stands for a single verse.
    const int last = range.Last != 0 ? BCVToVerseIndex(range.Last) : first;
    const TVsRefArray refs = VerseRangeRefs(first, last);
    if (!refs.empty())
        FEvents.OnShowVerses(this, refs, session, volume);
}

void TFmBookView::RunCommandLink(const IURLData& link) {
    const std::string& command = link.GetCmd();
    if (command == "AddNewComment") {
        // The module named in the link goes before the one on show; anything but a commentary ends
        // the command.
        auto* commentary = dynamic_cast<TCommentary*>(link.GetModule() ? link.GetModule() : FCurrentModule);
        if (!commentary)
            return;
        try {
            TBCVR range;
            // The range of an existing topic comes first and the link's own range is the fallback.
            // Without either there is no verse to attach the comment to.
            if (link.GetTopicId() > 0)
                range = commentary->GetTopicVerseRange(link.GetTopicId());
            if (range.First == 0)
                range = link.GetRange();
            if (range.First == 0)
                return;
            const int topic = commentary->AddTopicForRange(range);
            // The topic list is rebuilt before the new entry is displayed, and only if this
            // commentary is the one on show.
            if (commentary == FCurrentModule)
                SetTopicsOrder(commentary->AlphaTreeLevel(), true);
            if (FEvents.OnCommentaryEntryChanged)
                FEvents.OnCommentaryEntryChanged(this, commentary, range);
            DisplayTopic(topic, commentary, dtSetWord | dtNewEntry | dtForce);
            reader->setFocus();
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: adding a comment"));
        }
    } else if (command == "AddNewTopic") {
        if (auto* action = findChild<QAction*>(QStringLiteral("actNewTopic")))
            action->trigger();
    } else if (command == "ListTopics") {
        edtTopics->SetTextEx(QString());
        edtTopics->setFocus();
        ShowTopicsPopup(true);
    }
}

void TFmBookView::readerJump(TRichView* sender, int jumpId) {
    // The reader's own clicks act through ReaderLinkClick.
    if (!sender || sender == reader)
        return;
    TRVDocument* part = nullptr;
    int itemNo = -1;
    // The senders that remain are the hover pop-ups, which get this method as their link handler.
    // A link that HandleLink refuses does nothing here; no web address is opened from a pop-up.
    if (sender->GetJumpPointItem(jumpId, part, itemNo) && part)
        HandleLink(*part, itemNo);
}

void TFmBookView::ReaderLinkClick(TRVDocument& part, int itemNo) {
    // OnShowVerses is required for every kind of link, so the call below needs no test of its own.
    if (!FCurrentModule || !FEvents.OnShowVerses || !IsLinkItem(part, itemNo))
        return;
    if (HandleLink(part, itemNo))
        return;
    const QString text = part.GetItemText(itemNo);
    int16_t first = 0, last = 0;
    if (Utils::RefTextToVerseIndexes(text, first, last) && first > 0) {
        FEvents.OnShowVerses(this, VerseRangeRefs(first, last > first ? last : first), nullptr, nullptr);
        return;
    }
    const std::string& target = part.GetItemTag(itemNo);
    // An internal link that could not be followed is not offered to the web browser.
    if (!HasInternalURL(target))
        GlobalUtils::OpenWebLink(QString::fromUtf8(target));
}
