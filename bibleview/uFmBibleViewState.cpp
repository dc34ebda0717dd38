// The Bible view's saved state: the keys of its settings section that
// restore it (LoadState) and that it writes back (SaveState), and the views
// it is linked to by their ids.

#include "bibleview/BibleViewPainting.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "platform/docking/DockablePanel.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QDir>
#include <QStringList>
#include <QToolBar>

#include <algorithm>

namespace {

const QString KeyAlwaysFloating = QStringLiteral("dbv.always.floating");
const QString KeyViewType = QStringLiteral("dbv.view.type");
const QString KeyCurrentVolume = QStringLiteral("dbv.current.volume");
const QString KeyCurrentVerse = QStringLiteral("dbv.current.verse");
const QString KeyHighlightNotes = QStringLiteral("dbv.hl.vs.notes");
const QString KeyParVisHor = QStringLiteral("dbv.par.vols.vis.hor");
const QString KeyParOrderHor = QStringLiteral("dbv.par.vols.order.hor");
const QString KeyParVisVer = QStringLiteral("dbv.par.vols.vis.ver");
const QString KeyParOrderVer = QStringLiteral("dbv.par.vols.order.ver");
const QString KeyBarColor = QStringLiteral("dbv.bibles.tlb.backcolor");
const QString KeyListId = QStringLiteral("dbv.vlid");
const QString KeyListGrabMode = QStringLiteral("dbv.vl.grab.mode");
const QString KeyTabMultiline = QStringLiteral("dbv.tab.multiline");
const QString KeyTabMoveItems = QStringLiteral("dbv.tab.moveitems");
const QString KeyTabVerticalPopup = QStringLiteral("dbv.tab.vertical.popup");
const QString KeyTabParallelSticky = QStringLiteral("dbv.tab.parallel.sticky");
const QString KeyTabListSticky = QStringLiteral("dbv.tab.list.sticky");
const QString KeyTabIcons = QStringLiteral("dbv.tab.icons");
const QString KeyToolbar = QStringLiteral("dbv.tlb");
const QString KeyParVertical = QStringLiteral("dbv.par.vertical");
const QString KeyUniqueId = QStringLiteral("dbv.unique.view.id");
const QString KeyGrabMode = QStringLiteral("dbv.grab.mode");
const QString KeyVerseTarget = QStringLiteral("dbv.verse.target");
const QString KeyLinkedIds = QStringLiteral("dbv.linked.views.ids");
const QString KeyLinkingOn = QStringLiteral("dbv.linked.views.active");
const QString KeyPpi = QStringLiteral("dbv.ppi");
const QString KeyColWidths = QStringLiteral("dbv.col.widths");
const QString KeyColWidthsHor = QStringLiteral("dbv.col.widths.parallel.hor");
const QString KeyColWidthsVer = QStringLiteral("dbv.col.widths.parallel.ver");
const QString KeyBackgroundImage = QStringLiteral("dbv.background.image");
const QString KeyBackgroundStyle = QStringLiteral("dbv.background.style");

constexpr int DefaultPpi = 96;

// A picture below the program folder is kept relative to it, so that a
// portable installation can move.
QString StoredBackgroundPath(const QString& path) {
    if (path.isEmpty())
        return path;
    const QString folder = QDir::cleanPath(GetProgramFolder());
    const QString clean = QDir::cleanPath(path);
    if (!folder.isEmpty() && clean.startsWith(folder + u'/'))
        return clean.mid(folder.size() + 1);
    return path;
}

} // namespace

void TfmBibleView::LoadState(TTntCustomIniFile& ini, const QString& section) {
    FIniSection = section;
    FRefreshLocked = true;

    if (ini.ReadBool(section, KeyAlwaysFloating, false))
        if (TDockablePanel* panel = DockablePanelOf(this); panel && panel->Floating())
            panel->SetDockableTo(TDockableTo());

    FHighlightVersesWithNotes = ini.ReadBool(section, KeyHighlightNotes, true);
    actGrabMode->setChecked(ini.ReadBool(section, KeyGrabMode, false));
    actGrabModeExecute();
    actVerseTarget->setChecked(ini.ReadBool(section, KeyVerseTarget, false));
    const bool vertical = ini.ReadBool(section, KeyParVertical, false);
    (vertical ? actParVertical : actParHorizontal)->setChecked(true);

    SetHorizontalSets(ini.ReadString(section, KeyParVisHor, QString()), ini.ReadString(section, KeyParOrderHor, QString()));
    SetVerticalSets(ini.ReadString(section, KeyParVisVer, QString()), ini.ReadString(section, KeyParOrderVer, QString()));
    TVolumeManager* manager = VolumeManager();
    FParallelVolumes.clear();
    if (manager)
        manager->ParseVolumeList(actParHorizontal->isChecked() ? FHorSetText : FVerSetText, u',', FParallelVolumes);

    if (const TColor barColor = TColor(ini.ReadInteger(section, KeyBarColor, int(clNone))); barColor != clNone)
        tlbxBibles->SetBarColor(barColor);

    SetToolbarShown(ini.ReadBool(section, KeyToolbar, true));
    tlbxBibles->SetWrapping(ini.ReadBool(section, KeyTabMultiline, true));
    tlbxBibles->SetChevronMoveItems(ini.ReadBool(section, KeyTabMoveItems, true));
    tlbxBibles->SetVerticalPopup(ini.ReadBool(section, KeyTabVerticalPopup, true));
    tlbxBibles->SetShowIcons(ini.ReadBool(section, KeyTabIcons, true));
    FRefreshLocked = false;

    // A damaged zoom would make the text unreadable or the view enormous.
    const int ppi = ini.ReadInteger(section, KeyPpi, DefaultPpi);
    reader->SetPixelsPerInch(ppi >= 10 && ppi <= 1000 ? ppi : DefaultPpi);
    ColWidthsSingle = ini.ReadString(section, KeyColWidths, QString()).toStdString();
    ColWidthsParallelHor = ini.ReadString(section, KeyColWidthsHor, QString()).toStdString();
    ColWidthsParallelVer = ini.ReadString(section, KeyColWidthsVer, QString()).toStdString();
    FUniqueViewId = ini.ReadString(section, KeyUniqueId, QString());
    if (FUniqueViewId.isEmpty())
        FUniqueViewId = QString::number(GetTickCount());
    actSync->setChecked(ini.ReadBool(section, KeyLinkingOn, false));

    // Held in 16 bits by the original settings; anything outside the Bible
    // is taken as its first verse.
    int verse = ini.ReadInteger(section, KeyCurrentVerse, 1);
    if (verse < 1 || verse > BibleVerseCount)
        verse = 1;
    const TVsRefArray refs = VerseIndexToVsRefArray(verse);
    if (manager && manager->Count() > 0)
        FCurrentVolume = manager->Volumes().front();
    switch (ini.ReadInteger(section, KeyViewType, int(TViewType::vtSingle))) {
    case int(TViewType::vtParallel):
        ShowCompared(refs, FParallelVolumes, {}, false);
        break;
    case int(TViewType::vtVerseList):
        // The passage waits for the way back from the list.
        FVsRef = refs;
        FChapterIndex = GlobalUtils::ChapterIndexOfVerseIndex(verse);
        FBook = GlobalUtils::BookOfVerseIndex(verse);
        EnsureVerseList(false);
        FVerseList->LoadList(ini.ReadInteger(section, KeyListId, -1));
        break;
    default: {
        const QString name = ini.ReadString(section, KeyCurrentVolume, QString());
        const TVolumePtr volume = manager && !name.isEmpty() ? manager->FindByName(name) : nullptr;
        ShowSingle(refs, volume ? volume : FDefaultVolume, false);
        break;
    }
    }

    // The colours and the background of the program's settings, then the
    // background of these settings when they are another object.
    ApplyColors();
    if (&ini != GetConfigIni())
        FPainter->ApplyBackground(ini.ReadInteger(section, KeyBackgroundStyle, 0),
                                  ini.ReadString(section, KeyBackgroundImage, QString()));

    // The tabs' colours and icons live in the program's settings.
    if (TTntMemIniFileEx* config = GetConfigIni())
        FTabs->LoadLooks(*config, section);
    else
        FTabs->LoadLooks(ini, section);
}

void TfmBibleView::SaveState(TTntCustomIniFile& ini, const QString& section) {
    const QString target = section.isEmpty() ? FIniSection : section;
    if (target.isEmpty())
        return;
    if (TDockablePanel* panel = DockablePanelOf(this))
        ini.WriteBool(target, KeyAlwaysFloating, panel->DockableTo() == TDockableTo());
    ini.WriteInteger(target, KeyViewType, int(FViewType));
    ini.WriteString(target, KeyCurrentVolume, FCurrentVolume ? FCurrentVolume->Name() : QString());
    ini.WriteInteger(target, KeyCurrentVerse, VerseAbsolute());
    ini.WriteBool(target, KeyHighlightNotes, FHighlightVersesWithNotes);
    ini.WriteString(target, KeyParVisHor, FHorSetText);
    ini.WriteString(target, KeyParOrderHor, FHorOrderText);
    ini.WriteString(target, KeyParVisVer, FVerSetText);
    ini.WriteString(target, KeyParOrderVer, FVerOrderText);
    ini.WriteInteger(target, KeyBarColor, int(tlbxBibles->BarColor()));
    if (FVerseList) {
        ini.WriteInteger(target, KeyListId, FVerseList->GetListId());
        ini.WriteBool(target, KeyListGrabMode, FVerseList->GrabMode());
    }
    ini.WriteBool(target, KeyTabMultiline, tlbxBibles->Wrapping());
    ini.WriteBool(target, KeyTabMoveItems, tlbxBibles->ChevronMoveItems());
    ini.WriteBool(target, KeyTabVerticalPopup, tlbxBibles->VerticalPopup());
    ini.WriteBool(target, KeyTabParallelSticky, FTabs->Sticky(BibleViewTabs::tkCompare));
    ini.WriteBool(target, KeyTabListSticky, FTabs->Sticky(BibleViewTabs::tkList));
    ini.WriteBool(target, KeyTabIcons, tlbxBibles->ShowIcons());
    ini.WriteBool(target, KeyToolbar, FToolbarShown);
    ini.WriteBool(target, KeyParVertical, actParVertical->isChecked());
    ini.WriteString(target, KeyUniqueId, FUniqueViewId);
    ini.WriteBool(target, KeyGrabMode, actGrabMode->isChecked());
    ini.WriteBool(target, KeyVerseTarget, actVerseTarget->isChecked());
    QStringList ids;
    for (const IBibleView* linked : LinkedViews())
        ids << linked->Id();
    ini.WriteString(target, KeyLinkedIds, ids.join(u','));
    ini.WriteBool(target, KeyLinkingOn, actSync->isChecked());
    const int ppi = reader->PixelsPerInch();
    ini.WriteInteger(target, KeyPpi, ppi > 0 ? ppi : DefaultPpi);
    ini.WriteString(target, KeyColWidths, QString::fromStdString(ColWidthsSingle));
    ini.WriteString(target, KeyColWidthsHor, QString::fromStdString(ColWidthsParallelHor));
    ini.WriteString(target, KeyColWidthsVer, QString::fromStdString(ColWidthsParallelVer));
    ini.WriteString(target, KeyBackgroundImage, StoredBackgroundPath(FPainter->BackgroundImage()));
    ini.WriteInteger(target, KeyBackgroundStyle, int(reader->BackgroundStyle()));
}

// ---------------------------------------------------------------------------
// Linked views

QList<IBibleView*> TfmBibleView::LinkedViews() const {
    QList<IBibleView*> views;
    for (const QPointer<TfmBibleView>& view : FLinkedViews)
        if (view)
            views << view.data();
    return views;
}

// A view of this kind drops out of the links by itself when it closes.
void TfmBibleView::AddLinkedView(IBibleView* other) {
    auto* view = dynamic_cast<TfmBibleView*>(other);
    if (!view || view == this)
        return;
    const auto same = [view](const QPointer<TfmBibleView>& linked) { return linked == view; };
    if (std::none_of(FLinkedViews.begin(), FLinkedViews.end(), same))
        FLinkedViews.emplace_back(view);
}

void TfmBibleView::RemoveLinkedView(IBibleView* other) {
    auto* view = dynamic_cast<TfmBibleView*>(other);
    if (!view)
        return;
    std::erase_if(FLinkedViews, [view](const QPointer<TfmBibleView>& linked) { return !linked || linked == view; });
}

bool TfmBibleView::LinkingOn() const { return actSync->isChecked(); }

void TfmBibleView::SetSyncEnabled(bool enabled) { actSync->setEnabled(enabled); }

void TfmBibleView::SetSyncChecked(bool checked) { actSync->setChecked(checked); }
