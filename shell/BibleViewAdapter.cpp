#include "shell/BibleViewAdapter.h"

#include "bibleview/uFmBibleView.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>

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

TBibleViewAdapter::TBibleViewAdapter(TfmBibleView& view)
    : QObject(&view), FView(view), FSync(new QAction(QStringLiteral("Synchronize with"), &view)) {
    setObjectName(QStringLiteral("BibleViewAdapter"));
    FSync->setObjectName(QStringLiteral("actSync"));
    FSync->setCheckable(true);
    FSync->setEnabled(false);
}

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

void TBibleViewAdapter::SetOnViewChanged(std::function<void()> handler) {
    if (!handler) {
        FView.OnViewChanged = nullptr;
        return;
    }
    FView.OnViewChanged = [handler = std::move(handler)](TfmBibleView*, const TVsRef&, const TVolumePtr&,
                                                         TViewType) { handler(); };
}

int TBibleViewAdapter::CurrentVerse() const {
    return FView.VerseAbsolute();
}

void TBibleViewAdapter::ShowVerseInVolume(int verseIndex, const std::shared_ptr<TVolume>& volume) {
    if (verseIndex < 1 || verseIndex > BibleVerseCount || !volume)
        return;
    FView.ShowVerseInVolume(verseIndex, volume);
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
