#include "shell/BibleViewAdapter.h"

#include "bibleview/BibleViewShell.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

const QString KeyViewType = QStringLiteral("dbv.view.type");
const QString KeyCurrentVolume = QStringLiteral("dbv.current.volume");
const QString KeyCurrentVerse = QStringLiteral("dbv.current.verse");
const QString KeyHighlightNotes = QStringLiteral("dbv.hl.vs.notes");
const QString KeyParallelHor = QStringLiteral("dbv.par.vols.vis.hor");
const QString KeyParallelVer = QStringLiteral("dbv.par.vols.vis.ver");
const QString KeyParallelVertical = QStringLiteral("dbv.par.vertical");
const QString KeyUniqueId = QStringLiteral("dbv.unique.view.id");
const QString KeyGrabMode = QStringLiteral("dbv.grab.mode");
const QString KeyLinkedIds = QStringLiteral("dbv.linked.views.ids");
const QString KeyLinkingOn = QStringLiteral("dbv.linked.views.active");
const QString KeyVerseTarget = QStringLiteral("dbv.verse.target");
const QString KeyListId = QStringLiteral("dbv.vlid");
const QString KeyPpi = QStringLiteral("dbv.ppi");
const QString KeyColWidths = QStringLiteral("dbv.col.widths");
const QString KeyColWidthsHor = QStringLiteral("dbv.col.widths.parallel.hor");
const QString KeyColWidthsVer = QStringLiteral("dbv.col.widths.parallel.ver");

constexpr int DefaultPpi = 96;

std::string ReadText(TTntCustomIniFile& ini, const QString& section, const QString& key) {
    return ini.ReadString(section, key, QString()).toStdString();
}

} // namespace

// The view's calls to its host, passed on as the adapter's events.
class TBibleViewAdapter::TShellBridge final : public IBibleViewShell {
public:
    explicit TShellBridge(TBibleViewAdapter& adapter) : FAdapter(adapter) {}
    void ReadingDone(const TReadingPlanSession& session, TfmBibleView*) override {
        if (FAdapter.FEvents.OnReadingDone)
            FAdapter.FEvents.OnReadingDone(&FAdapter, session);
    }

private:
    TBibleViewAdapter& FAdapter;
};

TBibleViewAdapter::TBibleViewAdapter(TfmBibleView& view)
    : QObject(&view), FView(view), FSync(new QAction(QStringLiteral("Synchronize with"), &view)),
      FSyncMenu(new QMenu(&view)), FVerseTarget(new QAction(QStringLiteral("Verse target"), &view)),
      FShell(std::make_unique<TShellBridge>(*this)) {
    setObjectName(QStringLiteral("BibleViewAdapter"));
    FSync->setObjectName(QStringLiteral("actSync"));
    FSync->setCheckable(true);
    FSync->setEnabled(false);
    FSyncMenu->setObjectName(QStringLiteral("cmdSync"));
    FSync->setMenu(FSyncMenu);
    FVerseTarget->setObjectName(QStringLiteral("actVerseTarget"));
    FVerseTarget->setCheckable(true);
    FVerseTarget->setToolTip(QStringLiteral("Show verse links and passages of other views here"));
    if (QToolBar* bar = FView.ViewToolbar()) {
        bar->addAction(FVerseTarget);
        bar->addAction(FSync);
    }
    FView.Shell = FShell.get();
}

// Dies with the view (its child), which calls its host no more then.
TBibleViewAdapter::~TBibleViewAdapter() = default;

TBibleViewAdapter* TBibleViewAdapter::Of(const TfmBibleView* view) {
    return view ? view->findChild<TBibleViewAdapter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* TBibleViewAdapter::Frame() {
    return &FView;
}

void TBibleViewAdapter::LoadState(TTntCustomIniFile& ini, const QString& section) {
    FView.SetIniSection(section);
    FView.SetRefreshLocked(true);
    FView.SetHighlightVersesWithNotes(ini.ReadBool(section, KeyHighlightNotes, true));
    FView.GrabModeAction()->setChecked(ini.ReadBool(section, KeyGrabMode, false));
    const bool vertical = ini.ReadBool(section, KeyParallelVertical, false);
    (vertical ? FView.ParVerticalAction() : FView.ParHorizontalAction())->setChecked(true);
    FParallelHor = ini.ReadString(section, KeyParallelHor, QString());
    FParallelVer = ini.ReadString(section, KeyParallelVer, QString());
    TVolumes parallel;
    TVolumeManager* manager = VolumeManager();
    if (manager)
        manager->ParseVolumeList(vertical ? FParallelVer : FParallelHor, u',', parallel);

    // A damaged zoom would make the text unreadable or the view enormous.
    const int ppi = ini.ReadInteger(section, KeyPpi, DefaultPpi);
    FView.Reader().SetPixelsPerInch(ppi >= 10 && ppi <= 1000 ? ppi : DefaultPpi);
    FView.ColWidthsSingle = ReadText(ini, section, KeyColWidths);
    FView.ColWidthsParallelHor = ReadText(ini, section, KeyColWidthsHor);
    FView.ColWidthsParallelVer = ReadText(ini, section, KeyColWidthsVer);
    FId = ini.ReadString(section, KeyUniqueId, QString());
    if (FId.isEmpty())
        FId = QString::number(GetTickCount());
    FSync->setChecked(ini.ReadBool(section, KeyLinkingOn, false));
    FVerseTarget->setChecked(ini.ReadBool(section, KeyVerseTarget, false));
    FView.SetRefreshLocked(false);

    int verse = ini.ReadInteger(section, KeyCurrentVerse, 1);
    if (verse < 1 || verse > BibleVerseCount)
        verse = 1;
    const TVsRefArray refs = VerseIndexToVsRefArray(verse);
    switch (ini.ReadInteger(section, KeyViewType, int(TViewType::vtSingle))) {
    case int(TViewType::vtParallel):
        FView.ShowParallel(refs, parallel, {}, false);
        break;
    case int(TViewType::vtVerseList):
        FView.EnsureVerseList(false);
        FView.VerseList()->LoadList(ini.ReadInteger(section, KeyListId, -1));
        break;
    default: {
        const QString name = ini.ReadString(section, KeyCurrentVolume, QString());
        TVolumePtr volume = manager && !name.isEmpty() ? manager->FindByName(name) : nullptr;
        FView.ShowChapter(refs, volume ? volume : FView.DefaultVolume(), false);
        break;
    }
    }
}

void TBibleViewAdapter::SaveState(TTntCustomIniFile& ini, const QString& section) {
    const QString target = section.isEmpty() ? FView.IniSection() : section;
    if (target.isEmpty())
        return;
    ini.WriteInteger(target, KeyViewType, int(FView.ViewType()));
    ini.WriteString(target, KeyCurrentVolume, FView.CurrentVolume() ? FView.CurrentVolume()->Name() : QString());
    ini.WriteInteger(target, KeyCurrentVerse, FView.VerseAbsolute());
    ini.WriteBool(target, KeyHighlightNotes, FView.HighlightVersesWithNotes());
    // The view knows a set once it has shown it in that arrangement.
    const QString hor = FView.HorizontalSetText();
    const QString ver = FView.VerticalSetText();
    ini.WriteString(target, KeyParallelHor, hor.isEmpty() ? FParallelHor : hor);
    ini.WriteString(target, KeyParallelVer, ver.isEmpty() ? FParallelVer : ver);
    ini.WriteBool(target, KeyParallelVertical, FView.ParVerticalAction()->isChecked());
    ini.WriteString(target, KeyUniqueId, FId);
    ini.WriteBool(target, KeyGrabMode, FView.GrabModeAction()->isChecked());
    QStringList ids;
    for (IBibleView* linked : FLinked)
        ids << linked->Id();
    ini.WriteString(target, KeyLinkedIds, ids.join(u','));
    ini.WriteBool(target, KeyLinkingOn, FSync->isChecked());
    ini.WriteBool(target, KeyVerseTarget, FVerseTarget->isChecked());
    const int ppi = FView.Reader().PixelsPerInch();
    ini.WriteInteger(target, KeyPpi, ppi > 0 ? ppi : DefaultPpi);
    ini.WriteString(target, KeyColWidths, QString::fromStdString(FView.ColWidthsSingle));
    ini.WriteString(target, KeyColWidthsHor, QString::fromStdString(FView.ColWidthsParallelHor));
    ini.WriteString(target, KeyColWidthsVer, QString::fromStdString(FView.ColWidthsParallelVer));
}

void TBibleViewAdapter::AddLinkedView(IBibleView* view) {
    if (view && view != this && !FLinked.contains(view))
        FLinked << view;
}

bool TBibleViewAdapter::LinkingOn() const {
    return FSync->isChecked();
}

void TBibleViewAdapter::SetSyncEnabled(bool enabled) {
    FSync->setEnabled(enabled);
}

void TBibleViewAdapter::SetSyncChecked(bool checked) {
    FSync->setChecked(checked);
}

void TBibleViewAdapter::SetActive(bool active) {
    FView.SetActive(active);
    if (!active)
        return;
    // Becoming active: the reader takes the focus and the host learns of it
    // and of the passage shown.
    FView.Reader().setFocus(Qt::OtherFocusReason);
    if (FEvents.OnActivate)
        FEvents.OnActivate(this);
    if (FView.OnViewChanged && !FView.VsRef().empty())
        FView.OnViewChanged(&FView, FView.VsRef().front(), FView.CurrentVolume(), FView.ViewType());
}

bool TBibleViewAdapter::Active() const {
    return FView.Active();
}

bool TBibleViewAdapter::AskToSave() {
    IVerseListFrame* list = FView.VerseList();
    return !list || list->AskToSave();
}

void TBibleViewAdapter::GoToVerse(int verseIndex) {
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        return;
    if (FView.ViewType() == TViewType::vtSingle && !FView.CurrentVolume()) {
        if (TVolumePtr volume = FView.DefaultVolume())
            FView.ShowChapter(VerseIndexToVsRefArray(verseIndex), volume, false);
        return;
    }
    FView.ShowVerseAbsolute(verseIndex);
}

std::shared_ptr<TVolume> TBibleViewAdapter::Volume() const {
    return FView.CurrentVolume() ? FView.CurrentVolume() : FView.DefaultVolume();
}

template <class ViewEvent, class Handler>
void TBibleViewAdapter::Relay(ViewEvent& event, const Handler& handler) {
    // The view's event reaches the handler with the adapter as sender; a
    // handler the host leaves empty leaves the event unset.
    if (!handler) {
        event = nullptr;
        return;
    }
    event = [this, handler](TfmBibleView*, auto&&... args) { handler(this, std::forward<decltype(args)>(args)...); };
}

void TBibleViewAdapter::SetEvents(const TBibleViewEvents& events) {
    FEvents = events;
    TfmBibleView& v = FView;
    Relay(v.OnViewChanged, FEvents.OnViewChanged);
    Relay(v.OnWordClick, FEvents.OnWordClick);
    Relay(v.OnActivate, FEvents.OnActivate);
    Relay(v.OnSetDefaultVolume, FEvents.OnSetDefaultVolume);
    Relay(v.OnVolumeRenamed, FEvents.OnVolumeRenamed);
    Relay(v.OnCopyVerse, FEvents.OnCopyVerse);
    Relay(v.OnVolumeInfo, FEvents.OnVolumeInfo);
    Relay(v.OnReorderVolumes, FEvents.OnReorderVolumes);
    Relay(v.OnSelectionChanged, FEvents.OnSelectionChanged);
    Relay(v.OnChapterContentChanged, FEvents.OnChapterContentChanged);
    Relay(v.OnBookTopic, FEvents.OnBookTopic);
    Relay(v.OnNewWindow, FEvents.OnNewWindow);
    Relay(v.OnCloseView, FEvents.OnCloseView);
    Relay(v.OnSearch, FEvents.OnSearch);
    Relay(v.OnSearchInfo, FEvents.OnSearchInfo);
    Relay(v.OnVerseLink, FEvents.OnVerseLink);
    Relay(v.OnListChanged, FEvents.OnListChanged);
    v.OnGetAllBibleViews = nullptr;
    if (FEvents.OnGetAllBibleViews)
        v.OnGetAllBibleViews = [this](TfmBibleView*, TfmBibleViews& views) {
            views.clear();
            for (IBibleView* view : FEvents.OnGetAllBibleViews(this))
                if (auto* frame = qobject_cast<TfmBibleView*>(view->Frame()))
                    views.push_back(frame);
        };
}

bool TBibleViewAdapter::IsVerseTarget() const {
    return FVerseTarget->isChecked();
}

TViewType TBibleViewAdapter::ViewType() const {
    return FView.ViewType();
}

int TBibleViewAdapter::VerseAbsolute() const {
    return FView.VerseAbsolute();
}

void TBibleViewAdapter::SetVerseAbsolute(int verseIndex) {
    FView.SetVerseAbsolute(verseIndex);
}

void TBibleViewAdapter::ShowReference(const TVsRefArray& refs) {
    if (refs.empty())
        return;
    if (FView.ViewType() == TViewType::vtSingle && !FView.CurrentVolume()) {
        if (TVolumePtr volume = FView.DefaultVolume())
            FView.ShowChapter(refs, volume, false);
        return;
    }
    FView.ShowReference(refs);
}

void TBibleViewAdapter::ShowChapter(const TVsRefArray& refs, const TVolumePtr& volume) {
    if (!refs.empty() && volume)
        FView.ShowChapter(refs, volume, false);
}

void TBibleViewAdapter::ShowParallel(const TVsRefArray& refs, const TVolumes& volumes, const QString& text) {
    if (!refs.empty())
        FView.ShowParallel(refs, volumes, text, false);
}

void TBibleViewAdapter::ShowVerseAbsolute(int verseIndex) {
    GoToVerse(verseIndex);
}

void TBibleViewAdapter::ShowVerseInVolume(int verseIndex, const TVolumePtr& volume) {
    if (verseIndex >= 1 && verseIndex <= BibleVerseCount && volume)
        FView.ShowVerseInVolume(verseIndex, volume);
}

void TBibleViewAdapter::GetVolumes(TVolumes& tabs, TVolumes& parallel, TVolumePtr& current,
                                   TVolumePtr& defaultVolume) const {
    GetBibleViewVolumes(FView, tabs, parallel, current, defaultVolume);
}

void TBibleViewAdapter::SetReadingPlanSession(const TReadingPlanSession& session) {
    FView.ReadingPlanSession = session;
}

void TBibleViewAdapter::SetDefaultVolume(const TVolumePtr& volume) {
    FView.SetDefaultVolume(volume);
}

void TBibleViewAdapter::BuildTabBar(const TVolumes& volumes, const TVolumePtr& defaultVolume) {
    FView.BuildTabBar(volumes, defaultVolume);
}

void TBibleViewAdapter::DropMissingVolumes() {
    FView.DropMissingVolumes();
}

void TBibleViewAdapter::RefreshIfSamePassage(IBibleView* other) {
    if (auto* frame = other ? qobject_cast<TfmBibleView*>(other->Frame()) : nullptr)
        FView.RefreshIfSamePassage(*frame);
}

void TBibleViewAdapter::RefreshIfShowsVolume(const TVolumePtr& volume) {
    FView.RefreshIfShowsVolume(volume);
}

void TBibleViewAdapter::RefreshView() {
    FView.RefreshView();
}

void TBibleViewAdapter::ApplyColors() {
    FView.ApplyColors();
}

void TBibleViewAdapter::RefreshIfUserLayerChanged(TModule* module, const TBCVR& range) {
    FView.RefreshIfCommentaryChanged(module, range);
}

void TBibleViewAdapter::UpdateVolumeTabCaption(const TVolumePtr& volume) {
    FView.UpdateVolumeTabCaption(volume);
}

void TBibleViewAdapter::ApplyListChange(TVerseListAction action, int listId, const QString& title) {
    FView.ApplyListChange(action, listId, title);
}

void TBibleViewAdapter::AddVersesToList(const std::vector<std::uint32_t>& verses, const TVolumes& volumes) {
    FView.AddVersesToList(verses, volumes);
}

void TBibleViewAdapter::Print() {
    if (QAction* print = FView.findChild<QAction*>(QStringLiteral("actBiblePrintText")))
        print->trigger();
}

void TBibleViewAdapter::ScrollToCurrentVerse() {
    FView.ScrollToCurrentVerse();
}

IBibleView* MakeBibleView(QWidget* owner) {
    auto* view = new TfmBibleView(owner);
    if (TVolumeManager* manager = VolumeManager())
        view->BuildTabBar(manager->Volumes(), manager->DefaultVolume());
    return new TBibleViewAdapter(*view);
}

void RegisterBibleViewFactory() {
    TViewFactories factories = ViewFactories();
    factories.BibleView = MakeBibleView;
    RegisterViewFactories(factories);
}

TBCVR TBibleViewAdapter::SelectedRange() const { return FView.GetSelectedRange(); }
