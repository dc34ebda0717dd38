// The Bible view's right-click menu and the commands it runs: searches,
// copies, verse lists, cross references, dropped verses. The menu is built
// as data (bibleview/BibleViewContextMenu.h) and turned into a QMenu here.

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewHover.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/TDraggedVerses.h"
#include "bibleview/TdataModPopupVerses.h"
#include "bibleview/XrefDialogs.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ovColors.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/MyToolPalette.h"
#include "foundation/ui/uUtilsUI.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/VerseCopy.h"
#include "markup/rtf/uFilters.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/docking/MenuItems.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/StoreSettings.h"
#include "store/TBXrefs.h"
#include "store/TModuleManager.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

using namespace BibleViewMenu;

namespace {

using SettingsSections::General;
// Sky blue, the glow of a menu label's caption.
constexpr TColor LabelGlow = 0xF0CAA6;

// Picks the text that names a view in the menu: its tool tip, else its window title, else a number
// counted from one, so the view at index 0 becomes "Bible view 1".
QString ViewCaption(const TfmBibleView& view, int index) {
    if (!view.toolTip().isEmpty())
        return view.toolTip();
    if (!view.windowTitle().isEmpty())
        return view.windowTitle();
    return QStringLiteral("Bible view %1").arg(index + 1);
}

// The view may be null, because the menu item that calls this holds a guarded pointer that empties
// when its view is destroyed. Without a host or a view no guide appears.
void ShowGuideOver(QWidget* view) {
    if (IVerseMenuHost* host = TdataModPopupVerses::Host(); host && view)
        host->ShowDockGuide(ScreenRectOf(view));
}

void HideGuide() {
    if (IVerseMenuHost* host = TdataModPopupVerses::Host())
        host->HideDockGuide();
}

} // namespace

// ---------------------------------------------------------------------------
// Building the menu

TfmBibleViews TfmBibleView::AllBibleViews() {
    // With no OnGetAllBibleViews handler the list holds just this view. Null entries and views of
    // another class fail the cast and are left out.
    TfmBibleViews views;
    // The menus act on views of this kind only.
    if (FEvents.OnGetAllBibleViews)
        for (IBibleView* view : FEvents.OnGetAllBibleViews(this))
            if (auto* bibleView = dynamic_cast<TfmBibleView*>(view))
                views.push_back(bibleView);
    // This view goes to the front if the handler did not report it. The result is therefore not
    // empty, and BuildContextMenuModel finds an index for ThisView.
    if (std::find(views.begin(), views.end(), this) == views.end())
        views.insert(views.begin(), this);
    return views;
}

// Collects the facts of the click in a TMenuClick, lets BuildContextMenu decide the entries and
// keeps the resulting context in FMenuContext. The commands read that member when an item is
// chosen, so it must describe the latest click.
BibleViewMenu::TContextMenuModel TfmBibleView::BuildContextMenuModel(const QPoint& point) {
    TMenuClick click;
    click.ViewType = FViewType;
    const bool parallel = FViewType == TViewType::vtParallel;
    // A single view counts as showing verses if its volume holds the current verse, a parallel
    // view if it has at least one column. Any other view type gives false.
    click.VersesShown = FViewType == TViewType::vtSingle
                            ? FCurrentVolume && FCurrentVolume->HasVerse(VerseAbsolute())
                        : parallel ? !FShownParallelVolumes.empty()
                                   : false;
    click.ChapterIndex = FChapterIndex;
    click.ClickedVerse = VerseAtPoint(point.x(), point.y());
    // Read before FMenuContext is replaced further down; after that the previous click's verse
    // would be lost.
    click.PreviousContextVerse = FMenuContext.ContextVerse;
    TRVDocument* part = nullptr;
    int itemNo = 0, offset = 0;
    // If no item lies under the point, HasItem keeps its default, and so do the tag and the text.
    if (reader->GetItemAt(point, part, itemNo, offset, false) && part && itemNo >= 0) {
        click.HasItem = true;
        click.ItemTag = part->GetItemTag(itemNo);
        click.ItemText = part->GetItemText(itemNo);
    }
    click.PartHasSelection = reader->SelectionExists();
    // A selection wins over the word under the mouse, even when the click was outside the selected
    // text.
    click.SelectionOrWord =
        click.PartHasSelection ? reader->GetSelText() : RvGetWordAt(*reader, point.x(), point.y());
    click.SelectedRange = GetSelectedRange();
    click.VolumeUnderMouse = parallel && click.HasItem ? VolumeOfTag(click.ItemTag, nullptr) : nullptr;
    click.CurrentVolume = FCurrentVolume;
    click.DefaultVolume = FDefaultVolume;
    if (FEvents.OnSearchInfo)
        FEvents.OnSearchInfo(this, click.SearchDescription, click.SearchVolume);
    click.ViewFontName =
        Config::Read(LinksSettings::kViewFontName.For(BibleViewSettings::ViewSectionOrGeneral(FIniSection)),
                     QApplication::font().family());
    // The entries refer to views by their index in this list, so it is kept in a member for
    // FillContextMenu. The captions are pushed in the same order and must stay that way.
    FMenuViews = AllBibleViews();
    for (int i = 0; i < int(FMenuViews.size()); ++i) {
        click.BibleViews.push_back(ViewCaption(*FMenuViews[size_t(i)], i));
        if (FMenuViews[size_t(i)] == this)
            click.ThisView = i;
    }
    click.UserXrefHeld = [this](const TBCVR& pair) { return UserSetHoldsXref(pair); };
    // isHidden tells whether the tool bar itself was hidden. isVisible would also be false while a
    // parent window is not on screen.
    click.ViewerIconsShown = !tlbxBible->isHidden();

    TContextMenuModel model = BuildContextMenu(click);
    // Stored even when the model says not to show a menu, since ShowContextMenu tests Show only
    // afterwards.
    FMenuContext = model.Context;
    // Other view types leave the old value in place, which is why the readers of FVolumeUnderMouse
    // test for a parallel view as well.
    if (parallel)
        FVolumeUnderMouse = click.VolumeUnderMouse;
    return model;
}

bool TfmBibleView::UserSetHoldsXref(const TBCVR& pair) const {
    // Any of them, not only the first user set.
    const auto& sets = FHelper->FormatOptions.OverlayXrefs;
    // Null sets and sets that are not the user's are passed over before the pair is looked up.
    return std::any_of(sets.begin(), sets.end(), [&pair](const std::shared_ptr<TBXrefs>& set) {
        return set && set->IsUserSet() && set->XrefExists(pair);
    });
}

void TfmBibleView::ShowContextMenu(const QPoint& point) {
    const TContextMenuModel model = BuildContextMenuModel(point);
    if (!model.Show)
        return;
    // The old menu is destroyed later, from the event loop, so a handler of one of its actions
    // that is still running does not lose its sender.
    if (FContextMenu)
        FContextMenu->deleteLater();
    FContextMenu = new QMenu(this);
    FContextMenu->setObjectName(QStringLiteral("mnuContext"));
    FillContextMenu(FContextMenu, model.Entries);
    // A visible hover pop-up is closed and a pending one cancelled, so that neither competes with
    // the menu.
    if (IHoverPopup* popup = Popup(false))
        popup->HidePopup(0);
    HoverTimer().Stop();
    FGrabbing = false;
    // popup returns at once, unlike exec. The model is gone when the user picks an item, so the
    // handlers work on copies and on the view's members.
    FContextMenu->popup(QCursor::pos() + QPoint(2, 2));
}

// Turns entries into actions and calls itself for ordinary submenus. The handlers connected here
// must copy what they need from an entry, because the entries live only as long as the caller's
// model.
void TfmBibleView::FillContextMenu(QMenu* menu, const std::vector<TMenuEntry>& entries) {
    const auto applyLook = [](QAction* item, const TMenuEntry& entry) {
        item->setObjectName(entry.Name);
        item->setVisible(entry.Visible);
        item->setEnabled(entry.Enabled);
        // An entry with no font name and 100 percent keeps the menu's own font.
        if (!entry.FontName.isEmpty() || entry.FontPercent != 100) {
            QFont font = QApplication::font("QMenu");
            if (!entry.FontName.isEmpty())
                font.setFamily(entry.FontName);
            // A font set in pixels reports a point size of -1, so its pixel size is scaled instead
            // and cut to a whole number: 13 pixels at 150 percent give 19.
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * entry.FontPercent / 100.0);
            else
                font.setPixelSize(font.pixelSize() * entry.FontPercent / 100);
            item->setFont(font);
        }
        SetItemBold(item, entry.Bold);
        SetItemTag(item, entry.Tag);
        if (const QImage image = EntryImage(entry.Image); !image.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(image)));
        if (!entry.Shortcut.isEmpty()) {
            // Shown only: the view's own keys run the commands.
            item->setShortcut(QKeySequence(entry.Shortcut));
            // This context ties the shortcut to focus on the menu that holds the action, so it
            // does not clash with the same key in the view.
            item->setShortcutContext(Qt::WidgetShortcut);
        }
    };
    std::vector<QAction*> options = OptionActions ? OptionActions() : std::vector<QAction*>();
    // Null actions are removed here because the code below dereferences the rest without a test.
    options.erase(std::remove(options.begin(), options.end(), nullptr), options.end());
    for (const TMenuEntry& entry : entries) {
        switch (entry.Kind) {
        case TEntryKind::Separator:
            menu->addSeparator();
            break;
        case TEntryKind::ParallelActions:
            // The view's own actions, as its tool bar shows them.
            menu->addAction(actParallelSelect);
            menu->addAction(actParHorizontal);
            menu->addAction(actParVertical);
            break;
        case TEntryKind::Options:
            for (QAction* action : options)
                menu->addAction(action);
            break;
        case TEntryKind::ViewerIcons: {
            // If the option actions already include the one with this object name, a second switch
            // for the tool bar would be a duplicate.
            if (std::any_of(options.begin(), options.end(), [](const QAction* action) {
                    return action->objectName() == QLatin1String("actShowHideViewerIcons");
                }))
                break;
            QAction* icons = menu->addAction(QStringLiteral("Viewer icons"));
            icons->setObjectName(QStringLiteral("actShowHideViewerIcons"));
            icons->setCheckable(true);
            // For this entry Enabled carries the check mark, not whether the item can be used. The
            // signal is connected afterwards, so setting the first state does not call
            // SetToolbarShown.
            icons->setChecked(entry.Enabled);
            connect(icons, &QAction::toggled, this, [this](bool on) { SetToolbarShown(on); });
            break;
        }
        case TEntryKind::Label: {
            auto* label = new TLabelItem(menu);
            label->SetCaption(entry.Caption);
            menu->addAction(label);
            break;
        }
        case TEntryKind::CopyUntilPalette: {
            QMenu* sub = menu->addMenu(entry.Caption);
            sub->setObjectName(entry.Name);
            sub->menuAction()->setObjectName(entry.Name + QStringLiteral("Item"));
            sub->menuAction()->setEnabled(entry.Enabled);
            // Without verses the submenu item stays in the menu but gets no palette.
            if (entry.PaletteVerses.empty())
                break;
            auto* palette = new TMyToolPalette(sub);
            palette->setObjectName(QStringLiteral("palCopyUntil"));
            palette->SetAlignment(Qt::AlignCenter);
            // The cells show verse numbers while the click handler gets a cell index. Cell i
            // stands for PaletteVerses[i], so the cells must be added in the order of that list.
            for (const int verse : entry.PaletteVerses)
                palette->AddItem(QString::number(GlobalUtils::VerseNumberOfVerseIndex(verse)));
            palette->ArrangeRows(15);
            const std::vector<int> verses = entry.PaletteVerses;
            const TVolumePtr volume = entry.Volume;
            palette->OnItemClick = [this, verses, volume](TMyToolPalette&, const QString&, TObject*,
                                                          int index) {
                if (index >= 0 && index < int(verses.size()))
                    CopyUntilVerseClick(verses[size_t(index)], volume);
            };
            sub->addAction(palette);
            break;
        }
        case TEntryKind::Submenu: {
            QMenu* sub = menu->addMenu(entry.Caption);
            sub->setObjectName(entry.Name);
            sub->menuAction()->setObjectName(entry.Name + QStringLiteral("Item"));
            applyLook(sub->menuAction(), entry);
            // applyLook gave the action the entry's plain name, which the submenu itself carries.
            // The suffix is set again to keep the two names apart.
            sub->menuAction()->setObjectName(entry.Name + QStringLiteral("Item"));
            if (entry.Role == TEntryRole::Lookup) {
                const QString term = entry.Term;
                const bool approximate = entry.Approximate;
                // The topics are looked up each time the submenu opens, so a menu that is opened
                // without using it costs no search.
                connect(sub, &QMenu::aboutToShow, this,
                        [this, sub, term, approximate] { FillLookupMenu(sub, term, approximate); });
            } else if (entry.Role == TEntryRole::PasteToEditor) {
                const TBCVR range = entry.Range;
                // Worked out on each call, so the keys held and the setting count as they are when
                // the submenu opens, not as they were when the menu was built. In a parallel view
                // the column under the mouse comes first.
                const auto volumes = [this, range] {
                    const TVolumePtr volume =
                        FViewType == TViewType::vtParallel && FVolumeUnderMouse
                            ? FVolumeUnderMouse
                            : TVolume::ChooseVolumeForVerse(
                                  FCurrentVolume, FDefaultVolume, false, range.First,
                                  KeyState ? KeyState() : Qt::NoModifier,
                                  Config::Read(StoreSettings::kReverseBibleSelectionLogic));
                    return TVolumeManager::MakeVolumes(volume);
                };
                TdataModPopupVerses::Instance().CopyItemsTo({range}, sub, volumes());
                // The items are made at once, not on opening, because an empty submenu has to be
                // disabled before the user can reach it.
                sub->menuAction()->setEnabled(!sub->actions().isEmpty());
                connect(sub, &QMenu::aboutToShow, this, [range, volumes] {
                    TdataModPopupVerses::Instance().FillPopup({range}, nullptr, volumes());
                });
            } else {
                FillContextMenu(sub, entry.Children);
                // Lists of views point at the view an item names.
                connect(sub, &QMenu::aboutToHide, this, [] { HideGuide(); });
            }
            break;
        }
        case TEntryKind::Command: {
            QAction* item = menu->addAction(entry.Caption);
            applyLook(item, entry);
            // The pointer empties if the view is destroyed while the menu is open. An entry that
            // names no view, or an index outside the list, gives null as well, and the handlers
            // below then do nothing.
            const QPointer<TfmBibleView> target =
                entry.ViewIndex >= 0 && entry.ViewIndex < int(FMenuViews.size())
                    ? FMenuViews[size_t(entry.ViewIndex)]
                    : nullptr;
            const TMenuEntry copy = entry;
            // Moving over an item of these roles marks the view it would act on; the enclosing
            // submenu takes the mark away when it hides.
            if (copy.Role == TEntryRole::AddToView || copy.Role == TEntryRole::AddRangeToView ||
                copy.Role == TEntryRole::ShowInView)
                ConnectItemSelect(item, [target](QAction&) { ShowGuideOver(target); });
            // With this view as the context object, Qt drops the connection when the view is
            // destroyed, so the captured pointer is not used afterwards.
            connect(item, &QAction::triggered, this, [this, copy, target] {
                switch (copy.Role) {
                case TEntryRole::Command:
                    VerseCommandClick(copy.Tag, copy.Volume);
                    break;
                case TEntryRole::AddToView:
                    if (target)
                        AddSelectionToViewList(target);
                    break;
                case TEntryRole::AddRangeToView:
                    if (target)
                        AddRangeToViewList(target);
                    break;
                case TEntryRole::ShowInView:
                    if (target)
                        target->ShowVerseAbsolute(copy.Verse);
                    break;
                case TEntryRole::DeleteXref:
                    DeleteXrefClick();
                    break;
                case TEntryRole::Close:
                    VerseCommandClick(cmdCloseView);
                    break;
                default:
                    break;
                }
            });
            break;
        }
        }
    }
}

void TfmBibleView::FillLookupMenu(QMenu* menu, const QString& term, bool approximate) {
    // The submenu is filled again on every opening, so the items of the last one must go first.
    // actions() returns a copy of the list, which allows removing while looping.
    for (QAction* item : menu->actions()) {
        menu->removeAction(item);
        delete item;
    }
    std::vector<TModule*> modules;
    if (TModuleManager* manager = ModuleManager())
        for (int i = 0; i < manager->GetCount(); ++i)
            modules.push_back(manager->GetModule(i));
    std::vector<TLookupHit> hits;
    {
        // The inner block limits the wait cursor to the search itself.
        Utils::TWaitCursor wait;
        hits = LookupTopics(term, approximate, modules);
    }
    for (const TLookupHit& hit : hits) {
        QAction* item = menu->addAction(hit.Caption);
        TModule* module = hit.Module;
        const int topic = hit.TopicId;
        connect(item, &QAction::triggered, this, [this, module, topic] {
            if (FEvents.OnBookTopic)
                FEvents.OnBookTopic(this, module, topic, {});
        });
    }
    // A search without hits leaves a label in the submenu, which would otherwise open empty.
    if (hits.empty()) {
        auto* label = new TLabelItem(menu);
        label->setObjectName(QStringLiteral("lblNoMatch"));
        label->SetCaption(GetMessageText("rc_nomatch"));
        label->SetAlignment(Qt::AlignRight | Qt::AlignBottom);
        label->SetGlowColor(LabelGlow);
        if (QWidget* widget = label->defaultWidget())
            widget->setMinimumHeight(23);
        menu->addAction(label);
    }
}

// ---------------------------------------------------------------------------
// The commands

TVolumePtr TfmBibleView::CopyVolume(const TVolumePtr& itemVolume) const {
    // The volume of a menu entry counts only in a parallel view, where each column has its own.
    // Otherwise the current volume is used, or the default one if there is none.
    if (FViewType == TViewType::vtParallel && itemVolume)
        return itemVolume;
    return FCurrentVolume ? FCurrentVolume : FDefaultVolume;
}

TVolumePtr TfmBibleView::ListVolume() const {
    // The view type is tested too, because FVolumeUnderMouse can still hold a column from the time
    // the view was parallel.
    if (FVolumeUnderMouse && FViewType == TViewType::vtParallel)
        return FVolumeUnderMouse;
    return FCurrentVolume ? FCurrentVolume : FDefaultVolume;
}

// The settings say what to add while CopyVerseRange takes what to leave out, hence the negations.
// headerDefault is the header setting's default: true for a chapter or a run of verses, false for
// one verse.
void TfmBibleView::CopyRange(const TVolumePtr& volume, const TBCVR& range, bool headerDefault) {
    const bool omitHeader = !Config::Read(BibleViewSettings::kAddHeaderWhenCopyingSingleVerse, headerDefault);
    const bool omitFooter = !Config::Read(BibleViewSettings::kAddFooterWhenCopyingSingleVerse);
    CopyVerses::CopyVerseRange(TVolumeManager::MakeVolumes(volume), range, omitHeader, omitFooter);
}

// Runs a command on the verse, words and search volume that the last right click left in
// FMenuContext. The volume argument matters only to the copy commands; the others ignore it.
void TfmBibleView::VerseCommandClick(int tag, const TVolumePtr& volume) {
    const TMenuContext& c = FMenuContext;
    const auto search = [this](const QString& text) {
        if (FEvents.OnSearch)
            FEvents.OnSearch(this, text, FMenuContext.SearchVolume);
    };
    switch (tag) {
    case cmdFind:
        search(c.SearchWord);
        break;
    case cmdFindMorph:
        search(c.MorphTerm);
        break;
    case cmdFindLemma:
        search(c.LemmaTerm);
        break;
    case cmdCopyVerse: {
        if (c.ContextVerse < 1)
            break;
        // Declared before the copy so that its scope covers the whole of CopyRange.
        const CopyVerses::TKeyboardCopyScope keyboard;
        CopyRange(CopyVolume(volume), VerseIndexToBCVR(c.ContextVerse), false);
        break;
    }
    case cmdCopyChapter: {
        const int first = FirstVerseOfChapter(FChapterIndex);
        // Both ends belong to the range, hence the minus one: a chapter of 25 verses that starts
        // at index 32 runs from 32 to 56.
        CopyRange(CopyVolume(volume), VerseIndexesToBCVR(first, first + VersesPerChapter(FChapterIndex) - 1),
                  true);
        break;
    }
    case cmdCloseView:
        CloseView();
        break;
    case cmdAddToList: {
        const TVolumePtr target = ListVolume();
        // Must come before FVerseList is used, which the lines below do without a null test.
        EnsureVerseList(!Config::Read(BibleViewSettings::kJumpToVerseListOnAdd));
        const TBCVR selected = GetSelectedRange();
        // A selection is added as one range and takes precedence; a First of 0 means that there is
        // none, and then the clicked verse is added if there is one.
        if (selected.First != 0)
            FVerseList->AddEntry(selected, target, true);
        else if (c.ContextVerse > 0)
            FVerseList->AddVerse(c.ContextVerse, target);
        break;
    }
    case cmdCopyVerses:
        if (FEvents.OnCopyVerse)
            FEvents.OnCopyVerse(this, c.ContextVerse);
        break;
    case cmdCopySelection:
        reader->CopyDef();
        break;
    case cmdSelectAll:
        reader->SelectAll();
        reader->viewport()->update();
        break;
    case cmdAddXref:
        AddXref();
        break;
    default:
        // The Strong's searches use six consecutive tags, one for each term: cmdFindStrong + 2
        // searches for StrongTerms[2]. The bounds keep the index between 0 and 5, and any other
        // unknown tag does nothing.
        if (tag >= cmdFindStrong && tag < cmdFindStrong + 6)
            search(c.StrongTerms[size_t(tag - cmdFindStrong)]);
        break;
    }
}

void TfmBibleView::CopyUntilVerseClick(int verseIndex, const TVolumePtr& volume) {
    const int from = FMenuContext.ContextVerse;
    // A verse before the clicked one is ignored; the clicked verse itself copies just that verse.
    if (from < 1 || verseIndex < from)
        return;
    CopyRange(CopyVolume(volume), VerseIndexesToBCVR(from, verseIndex), true);
}

void TfmBibleView::AddSelectionToViewList(TfmBibleView* target) {
    if (!target)
        return;
    // The live selection decides which source is used, but the range itself is the one stored when
    // the menu was built. Without a selection the clicked verse is sent.
    const TBCVR range = GetSelectedRange().First == 0 ? VerseIndexToBCVR(FMenuContext.ContextVerse)
                                                      : FMenuContext.SelectedRange;
    // The volume comes from this view, where the click was made, not from the view that receives
    // the verses.
    if (range.First != 0)
        target->AddRangeToList(range, ListVolume());
}

void TfmBibleView::AddRangeToViewList(TfmBibleView* target) {
    if (target && FMenuContext.ClickedRange.First != 0)
        target->AddRangeToList(FMenuContext.ClickedRange, ListVolume());
}

void TfmBibleView::AddXref() {
    const int verse = FMenuContext.ContextVerse;
    TUserDataManager* userData = UserDataManager();
    if (verse < 1)
        return;
    try {
        // The default set is opened only when no set is loaded. If that fails, the user sees the
        // error's text and the dialog is not opened.
        if (userData && userData->GetXrefsCount() == 0)
            userData->OpenDefaultXrefs();
    } catch (const std::exception& e) {
        if (AskUser)
            AskUser(QString::fromUtf8(e.what()), false);
        return;
    }
    if (!XrefDialogs)
        return;
    const TBCV source = VerseIndexToBCV(verse);
    const TAddXrefResult result =
        XrefDialogs->AddXref(FCurrentVolume ? FCurrentVolume : FDefaultVolume, source, FIniSection);
    if (result.Accepted) {
        try {
            // An accepted dialog without a set is sent to the handler below, so the user gets the
            // same message as for a failed addition.
            if (!result.Set)
                throw Exception("no set chosen");
            result.Set->AddXref(source, result.Target);
            TUserDataManager::AddToOverlayList(*result.Set, FIniSection);
            // If this view does not show cross references, the setting is switched on and the view
            // redrawn; otherwise the new one would stay invisible.
            if (TTntMemIniFileEx* ini = GetConfigIni();
                ini && !Config::Read(*ini, LinksSettings::kViewXrefs.For(FIniSection))) {
                Config::Write(*ini, LinksSettings::kViewXrefs.For(FIniSection), true);
                RefreshView();
            }
        } catch (const std::exception&) {
            if (AskUser)
                AskUser(QStringLiteral("Unexpected error adding cross reference."), false);
        }
    }
    // Tested outside the Accepted block: the dialog can report a change without being accepted,
    // and a failed addition does not suppress the event.
    if (result.Changed && FEvents.OnChapterContentChanged)
        FEvents.OnChapterContentChanged(this);
}

void TfmBibleView::DeleteXrefClick() {
    const TBCVR pair = TBXrefs::ParseXrefLink(QString::fromUtf8(FMenuContext.XrefText));
    // A sum of 0 means the stored text gave no pair of verses, so there is nothing to delete.
    if (pair.First + pair.Last == 0 || !XrefDialogs)
        return;
    if (XrefDialogs->DeleteXref(pair, FHelper->FormatOptions.OverlayXrefs) && FEvents.OnChapterContentChanged)
        FEvents.OnChapterContentChanged(this);
}

void TfmBibleView::actEditFootnotesExecute() {
    if (VerseAbsolute() > 0 && OnEditFootNotes)
        OnEditFootNotes(VerseAbsolute());
}

bool TfmBibleView::AcceptsDrop(const QMimeData* data) {
    // Only the kind of data is tested here. An empty set of verses is accepted while dragging and
    // then ignored by DropVerses.
    return TDraggedVerses::FromMimeData(data) != nullptr;
}

void TfmBibleView::DropVerses(const QMimeData* data) {
    const TDraggedVerses* verses = TDraggedVerses::FromMimeData(data);
    if (!verses || verses->Items().empty())
        return;
    EnsureVerseList(false);
    std::vector<std::uint32_t> values;
    TVolumes volumes;
    for (const TDraggedVerse& item : verses->Items()) {
        // Skipped before either list grows, because the two lists are matched by position:
        // volumes[i] belongs to values[i]. An item without a volume gets this view's list volume.
        if (item.VerseIndex < 1)
            continue;
        values.push_back(std::uint32_t(item.VerseIndex));
        volumes.push_back(item.Volume ? item.Volume : ListVolume());
    }
    if (!values.empty())
        FVerseList->AddVerseIndexes(values, volumes);
}
