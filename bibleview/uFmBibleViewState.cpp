// The Bible view's saved state: the keys of its settings section that
// restore it (LoadState) and that it writes back (SaveState), and the views
// it is linked to by their ids.

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewPainting.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "markup/links/LinksSettings.h"
#include "platform/docking/DockablePanel.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QDir>
#include <QStringList>
#include <QToolBar>
#include <algorithm>

using namespace BibleViewSettings;

namespace {

// A display option of the renderers as well (markup/links).

// A picture below the program folder is kept relative to it, so that a
// portable installation can move.
QString StoredBackgroundPath(const QString& path) {
    if (path.isEmpty())
        return path;
    // Both paths are normalised first, because the prefix test compares text: a doubled slash or a
    // ".." would otherwise hide a match.
    const QString folder = QDir::cleanPath(GetProgramFolder());
    const QString clean = QDir::cleanPath(path);
    // The slash is part of the test so that a sibling folder with a longer name does not match.
    // With the folder /apps/view, /apps/view/img/sky.jpg is stored as img/sky.jpg, while
    // /apps/viewer/sky.jpg stays whole.
    if (!folder.isEmpty() && clean.startsWith(folder + u'/'))
        return clean.mid(folder.size() + 1);
    // A picture elsewhere is returned as it was given, not in its normalised form.
    return path;
}

} // namespace

// Works in a fixed order: the section is adopted, then the switches and bars are set, then the
// reader's zoom and the column widths, then the passage or list is shown, and the looks come last.
// The actions, the bars and the reader must already exist.
void TfmBibleView::LoadState(TTntCustomIniFile& ini, const QString& section) {
    FIniSection = section;
    // Raised while the settings are applied one after another, and lowered again before the
    // passage or the list is shown.
    FRefreshLocked = true;

    // An empty TDockableTo leaves the panel no side to dock to. That same value is what SaveState
    // tests for when it writes this key. A panel that is docked at the moment is left alone.
    if (Config::Read(ini, kViewAlwaysFloating.For(section)))
        if (TDockablePanel* panel = DockablePanelOf(this); panel && panel->Floating())
            panel->SetDockableTo(TDockableTo());

    FHighlightVersesWithNotes = Config::Read(ini, kViewHighlightVersesWithNotes.For(section));
    // Setting the mark from code does not emit triggered, so the mode has to be put into effect by
    // the explicit call that follows.
    actGrabMode->setChecked(Config::Read(ini, kViewGrabMode.For(section)));
    actGrabModeExecute();
    actVerseTarget->setChecked(Config::Read(ini, kViewVerseTarget.For(section)));
    // The direction must be set before the volume list is parsed below, as the parse picks its
    // text by actParHorizontal.
    const bool vertical = Config::Read(ini, LinksSettings::kViewParVertical.For(section));
    (vertical ? actParVertical : actParHorizontal)->setChecked(true);

    // Both pairs are restored, not just the one in use, so that a later change of direction finds
    // its Bibles. They come before the parse, which reads FHorSetText or FVerSetText.
    SetHorizontalSets(Config::Read(ini, kViewParallelVisibleHor.For(section)),
                      Config::Read(ini, kViewParallelOrderHor.For(section)));
    SetVerticalSets(Config::Read(ini, kViewParallelVisibleVer.For(section)),
                    Config::Read(ini, kViewParallelOrderVer.For(section)));
    TVolumeManager* manager = VolumeManager();
    // Emptied even without a volume manager, so no volumes from an earlier load remain.
    FParallelVolumes.clear();
    if (manager)
        manager->ParseVolumeList(actParHorizontal->isChecked() ? FHorSetText : FVerSetText, u',', FParallelVolumes);

    // clNone stands for no stored colour and leaves the bar's present colour alone.
    if (const TColor barColor = TColor(Config::Read(ini, kViewTabBarColor.For(section))); barColor != clNone)
        tlbxBibles->SetBarColor(barColor);

    SetToolbarShown(Config::Read(ini, kViewToolbar.For(section)));
    tlbxBibles->SetWrapping(Config::Read(ini, kViewTabMultiline.For(section)));
    tlbxBibles->SetChevronMoveItems(Config::Read(ini, kViewTabMoveItems.For(section)));
    tlbxBibles->SetVerticalPopup(Config::Read(ini, kViewTabVerticalPopup.For(section)));
    tlbxBibles->SetShowIcons(Config::Read(ini, kViewTabIcons.For(section)));
    FRefreshLocked = false;

    // A damaged zoom would make the text unreadable or the view enormous.
    const int ppi = Config::Read(ini, kViewPpi.For(section));
    // The limits themselves are accepted: 10 and 1000 pass, while 9 or 4000 gives the default.
    reader->SetPixelsPerInch(ppi >= 10 && ppi <= 1000 ? ppi : kViewPpi.Default());
    ColWidthsSingle = Config::Read(ini, kViewColWidths.For(section)).toStdString();
    ColWidthsParallelHor = Config::Read(ini, kViewColWidthsHor.For(section)).toStdString();
    ColWidthsParallelVer = Config::Read(ini, kViewColWidthsVer.For(section)).toStdString();
    FUniqueViewId = Config::Read(ini, kViewUniqueId.For(section));
    // A view without a stored id takes the tick count as text. SaveState writes it out, so the
    // next load finds the same id again.
    if (FUniqueViewId.isEmpty())
        FUniqueViewId = QString::number(GetTickCount());
    actSync->setChecked(Config::Read(ini, kViewLinkingOn.For(section)));

    // Held in 16 bits by the original settings; anything outside the Bible
    // is taken as its first verse.
    int verse = Config::Read(ini, kViewCurrentVerse.For(section));
    if (verse < 1 || verse > BibleVerseCount)
        verse = 1;
    const TVsRefArray refs = VerseIndexToVsRefArray(verse);
    // A starting value: the first volume stands as the current one until a case below chooses
    // another. The verse-list case assigns none itself.
    if (manager && manager->Count() > 0)
        FCurrentVolume = manager->Volumes().front();
    // The type is stored as a plain number; one that matches neither case is shown as a single
    // Bible.
    switch (Config::Read(ini, kViewType.For(section))) {
    case int(TViewType::vtParallel):
        ShowCompared(refs, FParallelVolumes, {}, false);
        break;
    case int(TViewType::vtVerseList):
        // The passage waits for the way back from the list.
        FVsRef = refs;
        // No passage is rendered in this case, so chapter and book are derived from the verse
        // here. EnsureVerseList has to come before LoadList, which goes through FVerseList.
        FChapterIndex = GlobalUtils::ChapterIndexOfVerseIndex(verse);
        FBook = GlobalUtils::BookOfVerseIndex(verse);
        EnsureVerseList(false);
        FVerseList->LoadList(Config::Read(ini, kViewListId.For(section)));
        break;
    default: {
        const QString name = Config::Read(ini, kViewCurrentVolume.For(section));
        // A missing manager, an empty name and a volume that is not found all give null, and the
        // default volume is shown instead.
        const TVolumePtr volume = manager && !name.isEmpty() ? manager->FindByName(name) : nullptr;
        ShowSingle(refs, volume ? volume : FDefaultVolume, false);
        break;
    }
    }

    // The colours and the background of the program's settings, then the
    // background of these settings when they are another object.
    ApplyColors();
    if (&ini != GetConfigIni())
        FPainter->ApplyBackground(Config::Read(ini, kViewBackgroundStyle.For(section)),
                                  Config::Read(ini, kViewBackgroundImage.For(section)));

    // The tabs' colours and icons live in the program's settings.
    if (TTntMemIniFileEx* config = GetConfigIni())
        FTabs->LoadLooks(*config, section);
    else
        FTabs->LoadLooks(ini, section);
}

// An empty section means the one the view was loaded from. If that is empty too, nothing is
// written.
void TfmBibleView::SaveState(TTntCustomIniFile& ini, const QString& section) {
    const QString target = section.isEmpty() ? FIniSection : section;
    if (target.isEmpty())
        return;
    // For a view outside a dockable panel the key is not written, so a value already stored stays.
    if (TDockablePanel* panel = DockablePanelOf(this))
        Config::Write(ini, kViewAlwaysFloating.For(target), panel->DockableTo() == TDockableTo());
    Config::Write(ini, kViewType.For(target), int(FViewType));
    Config::Write(ini, kViewCurrentVolume.For(target), FCurrentVolume ? FCurrentVolume->Name() : QString());
    Config::Write(ini, kViewCurrentVerse.For(target), VerseAbsolute());
    Config::Write(ini, kViewHighlightVersesWithNotes.For(target), FHighlightVersesWithNotes);
    Config::Write(ini, kViewParallelVisibleHor.For(target), FHorSetText);
    Config::Write(ini, kViewParallelOrderHor.For(target), FHorOrderText);
    Config::Write(ini, kViewParallelVisibleVer.For(target), FVerSetText);
    Config::Write(ini, kViewParallelOrderVer.For(target), FVerOrderText);
    Config::Write(ini, kViewTabBarColor.For(target), int(tlbxBibles->BarColor()));
    // The list's keys are written only if a list was created; otherwise the stored list id is left
    // untouched for a later load.
    if (FVerseList) {
        Config::Write(ini, kViewListId.For(target), FVerseList->GetListId());
        Config::Write(ini, kViewListGrabMode.For(target), FVerseList->GrabMode());
    }
    Config::Write(ini, kViewTabMultiline.For(target), tlbxBibles->Wrapping());
    Config::Write(ini, kViewTabMoveItems.For(target), tlbxBibles->ChevronMoveItems());
    Config::Write(ini, kViewTabVerticalPopup.For(target), tlbxBibles->VerticalPopup());
    Config::Write(ini, kViewTabParallelSticky.For(target), FTabs->Sticky(BibleViewTabs::tkCompare));
    Config::Write(ini, kViewTabListSticky.For(target), FTabs->Sticky(BibleViewTabs::tkList));
    Config::Write(ini, kViewTabIcons.For(target), tlbxBibles->ShowIcons());
    Config::Write(ini, kViewToolbar.For(target), FToolbarShown);
    Config::Write(ini, LinksSettings::kViewParVertical.For(target), actParVertical->isChecked());
    Config::Write(ini, kViewUniqueId.For(target), FUniqueViewId);
    Config::Write(ini, kViewGrabMode.For(target), actGrabMode->isChecked());
    Config::Write(ini, kViewVerseTarget.For(target), actVerseTarget->isChecked());
    // The ids come from LinkedViews, which passes over views that have closed. With no links an
    // empty text is written, which replaces older ids.
    QStringList ids;
    for (const IBibleView* linked : LinkedViews())
        ids << linked->Id();
    Config::Write(ini, kViewLinkedIds.For(target), ids.join(u','));
    Config::Write(ini, kViewLinkingOn.For(target), actSync->isChecked());
    const int ppi = reader->PixelsPerInch();
    // Zero or a negative resolution is stored as the default, so that it never reaches the
    // settings.
    Config::Write(ini, kViewPpi.For(target), ppi > 0 ? ppi : kViewPpi.Default());
    Config::Write(ini, kViewColWidths.For(target), QString::fromStdString(ColWidthsSingle));
    Config::Write(ini, kViewColWidthsHor.For(target), QString::fromStdString(ColWidthsParallelHor));
    Config::Write(ini, kViewColWidthsVer.For(target), QString::fromStdString(ColWidthsParallelVer));
    // The painter holds the path in use; below the program folder just the relative part is
    // stored.
    Config::Write(ini, kViewBackgroundImage.For(target), StoredBackgroundPath(FPainter->BackgroundImage()));
    Config::Write(ini, kViewBackgroundStyle.For(target), int(reader->BackgroundStyle()));
}

// ---------------------------------------------------------------------------
// Linked views

QList<IBibleView*> TfmBibleView::LinkedViews() const {
    // Returns plain pointers for immediate use. A QPointer turns null when its view is destroyed,
    // so closed views are left out though their entries may still be in FLinkedViews.
    QList<IBibleView*> views;
    for (const QPointer<TfmBibleView>& view : FLinkedViews)
        if (view)
            views << view.data();
    return views;
}

// A view of this kind drops out of the links by itself when it closes.
void TfmBibleView::AddLinkedView(IBibleView* other) {
    // Null and views of another class both give null here and are ignored, as is linking a view to
    // itself.
    auto* view = dynamic_cast<TfmBibleView*>(other);
    if (!view || view == this)
        return;
    const auto same = [view](const QPointer<TfmBibleView>& linked) { return linked == view; };
    // A view is entered once, however often it is added. The other view's own list is not touched,
    // so a link in both directions takes a call on each side.
    if (std::none_of(FLinkedViews.begin(), FLinkedViews.end(), same))
        FLinkedViews.emplace_back(view);
}

void TfmBibleView::RemoveLinkedView(IBibleView* other) {
    auto* view = dynamic_cast<TfmBibleView*>(other);
    if (!view)
        return;
    // Also clears out entries whose view has been destroyed, whichever view is being removed.
    std::erase_if(FLinkedViews, [view](const QPointer<TfmBibleView>& linked) { return !linked || linked == view; });
}

// The check mark is itself the linking state; there is no separate field that could disagree with
// it.
bool TfmBibleView::LinkingOn() const { return actSync->isChecked(); }

void TfmBibleView::SetSyncEnabled(bool enabled) { actSync->setEnabled(enabled); }

// Does not emit triggered, so actSyncExecute and its message are not run by a change from code.
void TfmBibleView::SetSyncChecked(bool checked) { actSync->setChecked(checked); }
