// What the Bible view shows in the shared hover pop-up: a link at once,
// plain text after the delay. The decisions are in BibleViewHover; here the
// view fills the pop-up.

#include "bibleview/BibleViewHover.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/TextUtils.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/ovURLs.h"
#include "markup/render/PopupRenderer.h"
#include "markup/render/TopicRenderer.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/StoreSettings.h"
#include "store/TDictionary.h"
#include "store/TModule.h"
#include "store/TVolume.h"

#include <QApplication>
#include <QCursor>

using namespace BibleViewHover;

namespace {

// The point a link pop-up was last considered at; one for all views.
QPoint GLastLinkPoint(-1, -1);

// Read anew for each hover, so a changed setting takes effect without a restart. Without a
// configuration file the defaults of THoverSettings apply.
THoverSettings Settings(const QString& section) {
    TTntMemIniFileEx* ini = GetConfigIni();
    return ini ? ReadSettings(*ini, section) : THoverSettings();
}

// The note shown with a module topic: a message for a Strong's number of
// the original word or the same as the previous one, else the link's text.
QString TopicNote(const std::string& target, const IURLData& url) {
    // The link's own text is tested first, so it wins over both markers even when the target
    // contains one of them.
    if (url.HasText())
        return QString::fromStdString(url.GetText());
    if (target.find("_STRONG_SAME_AS_PREV_") != std::string::npos)
        return GetMessageText("rc_strong_same_as_prev");
    if (target.find("_STRONG_IN_ORIG_") != std::string::npos)
        return GetMessageText("rc_strong_in_orig");
    return {};
}

bool ShowsModuleTopic(const IURLDataPtr& url) {
    return url && url->IsValid() && url->ShowAsPopup() && url->IsModuleLink();
}

} // namespace

IHoverTimer& TfmBibleView::HoverTimer() {
    // The timer is made on first use and goes through SetHoverTimer, which connects it to
    // HoverTimerFired.
    if (!FHoverTimer)
        SetHoverTimer(MakeHoverTimer(this));
    return *FHoverTimer;
}

// Takes ownership of the timer. Null is allowed: the next call of HoverTimer then makes a new one.
void TfmBibleView::SetHoverTimer(std::unique_ptr<IHoverTimer> timer) {
    FHoverTimer = std::move(timer);
    if (FHoverTimer)
        FHoverTimer->OnTimeout = [this] { HoverTimerFired(); };
}

// Sorts a mouse move into three cases: off any item the pop-up is hidden, on a link LinkHover runs
// at once, and on anything else the delay starts afresh.
void TfmBibleView::readerMouseMove(int x, int y) {
    TRVDocument* part = nullptr;
    int itemNo = 0, offset = 0;
    if (!reader->GetItemAt(QPoint(x, y), part, itemNo, offset, true) || !part || itemNo < 0) {
        if (IHoverPopup* shown = Popup(false); shown && shown->PopupVisible())
            shown->HidePopup(0);
        return;
    }
    const int style = part->GetItemStyle(itemNo);
    // An item's style can lie outside the text styles, so it is checked before it is used as an
    // index. Such items take the timer path, where HoverTimerFired turns them away.
    if (style >= 0 && style < reader->Style().TextStyleCount() && reader->Style().TextStyle(style).Jump) {
        // Repeated move events at the same point do not evaluate the link again.
        if (QPoint(x, y) != GLastLinkPoint) {
            LinkHover(*part, itemNo);
            GLastLinkPoint = QPoint(x, y);
        }
        return;
    }
    if (x >= 0 && y >= 0) {
        IHoverTimer& timer = HoverTimer();
        // Each move restarts the delay, so the timer fires only once the mouse has rested for the
        // full time.
        timer.Stop();
        timer.Start(Settings(FIniSection).Delay);
    }
}

// Tells three kinds of link apart: one without an ov address, whose text may be a verse reference
// or whose target is the text to show; a link to a module topic; and a link to verses. The
// pop-up's content record remembers what was shown last, so that most repeats can be dropped.
void TfmBibleView::LinkHover(const TRVDocument& part, int itemNo) {
    IHoverPopup* const hover = Popup(true);
    THoverContent* content = hover ? hover->Content() : nullptr;
    if (!content || !hover->CanShow())
        return;
    const std::string target = part.GetItemTag(itemNo);
    const TVolumePtr volume =
        FViewType == TViewType::vtParallel ? VolumeOfTag(target, FCurrentVolume) : FCurrentVolume;
    const Qt::KeyboardModifiers keys = KeyState ? KeyState() : Qt::NoModifier;
    // Records the volume and the range, which later hovers compare with. The key of -1 and the
    // null module remove the traces of a topic shown before. range is only recorded, while ranges
    // is what gets rendered.
    const auto showVerses = [&](const TVolumePtr& shownVolume, const TBCVR& range, const TBCVRs& ranges) {
        content->Volume = shownVolume;
        content->Range = range;
        content->Key = -1;
        content->Module = nullptr;
        TRichView* popup = hover->PrepareContent(THoverContentKind::Bible);
        if (!popup)
            return;
        RvBibleUtil::RenderPopup(popup->Document(), shownVolume, ranges, {}, true,
                                 RvBibleUtil::LoadViewOptions(FIniSection), RvBibleUtil::ReadPopupSettings(),
                                 true);
        popup->Format();
        // The pop-up is shared between views, so the handler is set at each showing; otherwise a
        // click in it could go to another view's readerJump.
        hover->SetLinkHandler([this](TRichView* sender, int id) { readerJump(sender, id); });
        hover->PopupAtCursor(reader);
    };

    if (target.find("ov://") == std::string::npos) {
        int16_t first = 0, last = 0;
        if (Utils::RefTextToVerseIndexes(part.GetItemText(itemNo), first, last) && first > 0) {
            // A single verse is passed with an end of 0: first 10 and last 10 give (10, 0), while
            // 10 and 14 give (10, 14).
            const TBCVR range = VerseIndexesToBCVR(first, last > first ? last : 0);
            const TVolumePtr shown =
                TVolume::ChooseVolumeForVerse(volume, FDefaultVolume, false, range.First, keys,
                                              Config::Read(StoreSettings::kReverseBibleSelectionLogic));
            if (shown == content->Volume && range.First == content->Range.First &&
                range.Last == content->Range.Last)
                return;
            showVerses(shown, range, {range});
            return;
        }
        // A link without a target has nothing to show.
        if (target.empty())
            return;
        const QString text = QString::fromUtf8(target);
        // The text has no topic number, so its hash serves as the key. The module must be null as
        // well for a match, since a topic's key could have the same value.
        const qint64 key = GlobalUtils::HashString(text);
        if ((key == content->Key && !content->Module) || target.rfind("cmd:", 0) == 0)
            return;
        content->Key = key;
        content->Module = nullptr;
        content->Volume.reset();
        TRichView* popup = hover->PrepareContent(THoverContentKind::Book);
        if (!popup)
            return;
        RvBookUtil::TTopicLoad load;
        load.Fonts = RvBibleUtil::ReadTopicFonts();
        load.Text = text;
        if (RvBookUtil::LoadTopic(popup->Document(), load)) {
            popup->Format();
            hover->PopupAtCursor(reader);
        }
        return;
    }

    try {
        const IURLsData urls = ParseURLList(target, {nullptr, FIniSection, false});
        // The first link decides whether anything is shown and of which kind. The others in the
        // list count only for module topics.
        const IURLDataPtr u = urls.empty() ? nullptr : urls.front();
        if (!u || !u->IsValid() || !u->ShowAsPopup())
            return;
        if (u->IsModuleLink()) {
            const qint64 textKey =
                u->HasText() ? qint64(GlobalUtils::HashString(QString::fromStdString(u->GetText()))) : -1;
            if (u->GetTopicId() == content->Key && u->GetModule() == content->Module &&
                (!u->HasText() || textKey == content->Key))
                return;
            // The marker in the target selects how the pop-up is prepared; the topics are loaded
            // the same way in both cases.
            TRichView* popup = hover->PrepareContent(target.find("_BIBLEVIEWPOPUP_") != std::string::npos
                                                              ? THoverContentKind::Bible
                                                              : THoverContentKind::Book);
            if (!popup)
                return;
            content->Key = u->HasText() ? textKey : u->GetTopicId();
            content->Module = u->GetModule();
            content->Volume.reset();
            // Each topic that loads is formatted and shown before the next is tried, so one that
            // fails to load does not hold back the rest.
            for (const IURLDataPtr& url : urls) {
                if (!url)
                    continue;
                RvBookUtil::TTopicLoad load;
                load.Fonts = RvBibleUtil::ReadTopicFonts();
                load.Module = url->GetModule();
                load.TopicId = url->GetTopicId();
                load.Text = TopicNote(target, *url);
                if (!RvBookUtil::LoadTopic(popup->Document(), load))
                    continue;
                if (TModule* module = url->GetModule())
                    content->Anchor = QString::fromStdString(module->GetTopicAnchor(url->GetTopicId()));
                const QString start = url->GetAnchorStart(), end = url->GetAnchorEnd();
                // With both checkpoints the topic is reduced to the part between them. The
                // document is formatted before that step and again after it, because its contents
                // have changed.
                if (!start.isEmpty() && !end.isEmpty()) {
                    popup->Format();
                    if (RvKeepCheckpointRange(*popup, start, end) && url->GetModule())
                        RvBookUtil::AddTopicTitle(popup->Document(), *url->GetModule(), url->GetTopicId(),
                                                  RvBibleUtil::ReadTopicFonts(), 0);
                }
                popup->Format();
                hover->SetLinkHandler([this](TRichView* sender, int id) { readerJump(sender, id); });
                hover->PopupAtCursor(reader);
                // A start without an end marks a place in the whole topic and replaces the anchor
                // taken from the module.
                if (!start.isEmpty() && end.isEmpty())
                    content->Anchor = start;
            }
            return;
        }
        const THoverSettings settings = Settings(FIniSection);
        TVolumePtr shown = u->GetVolume();
        // A volume named by the link itself wins. Otherwise the choice depends on the view's
        // volume, the default one, the settings and the keys held.
        if (!shown)
            shown =
                TVolume::ChooseVolumeForVerse(volume, FDefaultVolume, settings.XrefsCtrl, u->GetRange().First,
                                              keys, Config::Read(StoreSettings::kReverseBibleSelectionLogic));
        if (shown == content->Volume && u->GetRange().First == content->Range.First &&
            u->GetRange().Last == content->Range.Last)
            return;
        const bool blocked = VerseLinkBlocked(target, settings, keys & Qt::ControlModifier);
        // The copy is widened only for the validity test. The link's own range is what gets shown
        // and recorded, so the comparison above matches on the next hover.
        TBCVR range = u->GetRange();
        ExpandChapterBCVR(range);
        if (IsValidBCVR(range) && !blocked) {
            showVerses(shown, u->GetRange(), u->GetRanges());
        }
    } catch (const std::exception&) {
        // A link that cannot be shown shows nothing.
    }
}

void TfmBibleView::HoverTimerFired() {
    // Stopped first, so that one rest of the mouse leads to one lookup; the next move starts the
    // timer again.
    HoverTimer().Stop();
    IHoverPopup* const hover = Popup(true);
    THoverContent* content = hover ? hover->Content() : nullptr;
    if (!content || !hover->CanShow())
        return;
    // The position is read now, not taken from the move that started the timer, so the lookup fits
    // what is under the mouse at this moment.
    const QPoint at = CursorPos ? CursorPos() : reader->viewport()->mapFromGlobal(QCursor::pos());
    TRVDocument* part = nullptr;
    int itemNo = 0, offset = 0;
    if (!reader->GetItemAt(at, part, itemNo, offset, true) || !part || itemNo < 0)
        return;
    const int style = part->GetItemStyle(itemNo);
    if (style < 0 || style >= reader->Style().TextStyleCount())
        return;
    const TRVTextStyle& textStyle = reader->Style().TextStyle(style);
    // Links have been dealt with by LinkHover. This test also covers a timer started over plain
    // text that fires after the mouse has moved onto a link.
    if (textStyle.Jump || !textStyle.Unicode)
        return;

    const std::string tag = part->GetItemTag(itemNo);
    const THoverSettings settings = Settings(FIniSection);
    const bool ctrl = (KeyState ? KeyState() : Qt::NoModifier) & Qt::ControlModifier;
    const bool parallel = FViewType == TViewType::vtParallel;
    const TVolumePtr volume = parallel ? VolumeOfTag(tag, nullptr) : FCurrentVolume;
    // The word is passed as a callback, so the text is read only if the plan needs it. A selection
    // takes precedence over the word under the mouse.
    const TLookupPlan plan = PlanLookup(tag, settings, ctrl, FViewType, volume, [&] {
        return reader->SelectionExists() ? reader->GetSelText() : RvGetWordAt(*reader, at.x(), at.y());
    });

    // The plan wants the dictionaries of a column, but the tag led to no volume to take them from.
    if (plan.ColumnModules && !plan.ColumnVolume)
        return;
    // entries, keys and anchors are matched by position, so whatever adds to one must add to all
    // three.
    std::vector<RvBookUtil::TLookupEntry> entries;
    std::vector<TKeyEntry> keys;
    // The checkpoints an entry is cut between (none for a whole topic).
    std::vector<std::pair<QString, QString>> anchors;
    const TLinkContext context{nullptr, FIniSection, false};
    const auto addUrl = [&](const IURLDataPtr& url, const std::string& text) {
        if (!ShowsModuleTopic(url))
            return;
        RvBookUtil::TLookupEntry entry{url->GetModule(), url->GetTopicId(), TopicNote(text, *url)};
        TKeyEntry key{entry.Module, entry.TopicId, entry.Text};
        QString start = url->GetAnchorStart(), end = url->GetAnchorEnd();
        // The checkpoints become part of the key's note, so that two excerpts of one topic count
        // as different content: "a" and "b" add "#a#b". Unless both checkpoints and a module are
        // present, start is cleared, which later marks the entry as a whole topic.
        if (entry.Module && !start.isEmpty() && !end.isEmpty())
            key.Note += QLatin1Char('#') + start + QLatin1Char('#') + end;
        else
            start.clear();
        anchors.emplace_back(start, end);
        entries.push_back(entry);
        keys.push_back(key);
    };
    try {
        if (tag.find("ov://") != std::string::npos) {
            const IURLsData urls = ParseURLList(tag, context);
            // If the first link shows no module topic, the whole list is passed over. Otherwise
            // addUrl still tests each link by itself.
            if (!urls.empty() && ShowsModuleTopic(urls.front()))
                for (const IURLDataPtr& url : urls)
                    addUrl(url, tag);
        }
        for (const std::string& text : plan.Urls)
            addUrl(ParseURL(text, context), text);
    } catch (const std::exception&) {
        // A link that cannot be read adds no entry.
    }
    if (plan.SearchDictionaries) {
        // The column's own dictionaries stay the view's until the next
        // rendering.
        if (plan.ColumnModules)
            FLookupModules = GetLookupModules(plan.ColumnVolume);
        for (const TLookupTopic& found :
             SearchLookupModules(FLookupModules, plan.Word, plan.Approximate, settings.LookupAll)) {
            entries.push_back({found.Module, found.TopicId, {}});
            keys.push_back({found.Module, found.TopicId, {}});
            // The empty pair keeps the positions in step and means that the whole topic is shown.
            anchors.emplace_back();
        }
    }
    if (entries.empty())
        return;
    const qint64 key = LookupContentKey(keys);
    // CanShow is asked again after the lookups. A negative stored key does not count as a match,
    // and equal content is not built a second time.
    if (!hover->CanShow() || (content->Key >= 0 && content->Key == key))
        return;
    // Entries between two checkpoints become excerpts, made only now that
    // they are to be shown; their dictionaries go when the pop-up has taken
    // their text.
    std::vector<TExcerpt> excerpts;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [start, end] = anchors[i];
        RvBookUtil::TLookupEntry& entry = entries[i];
        if (start.isEmpty())
            continue;
        // The module can be dereferenced because addUrl keeps a start checkpoint only for entries
        // that have one.
        TExcerpt excerpt = MakeExcerpt(reader->Style(), *entry.Module, entry.TopicId, start, end);
        if (!excerpt.Dictionary)
            continue;
        // The title must be read before the module is replaced, since the excerpt's dictionary
        // takes the original's place in the next line.
        entry.Title = entry.Module->Title();
        entry.Module = excerpt.Dictionary.get();
        entry.TopicId = excerpt.TopicId;
        // Moving the excerpt hands over its dictionary without changing the address that
        // entry.Module points to. The vector must outlive AddLookupEntries, which still reads from
        // it.
        excerpts.push_back(std::move(excerpt));
    }
    TRichView* popup = hover->PrepareContent(THoverContentKind::Book);
    if (!popup)
        return;
    RvBookUtil::AddLookupEntries(popup->Document(), entries, RvBibleUtil::ReadTopicFonts());
    popup->Format();
    // Recorded only after the pop-up was prepared and filled. If PrepareContent returns null, the
    // old key stays and the same content can be tried again.
    content->Key = key;
    content->Module = nullptr;
    content->Volume.reset();
    hover->SetLinkHandler([this](TRichView* sender, int id) { readerJump(sender, id); });
    hover->PopupAtCursor(reader);
}
