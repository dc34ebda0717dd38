// Which Bibles the Bible search view searches: the choice, its menu at the
// button inside the query box, the "This Bible" and saved-set submenus and
// the pop-up in which the user ticks Bibles.

#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/ParallelSetChooser.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/TTntStringList.h"
#include "platform/docking/FormPopup.h"
#include "platform/docking/MenuItems.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"
#include "search/views/SearchViewsSettings.h"
#include "search/views/uFmBibleSearch.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>

using namespace SearchViewsSettings;

namespace {

// Group number that cmdSearchSinglePopup gives to each Bible item of the "This Bible" submenu, so
// that those items belong together as one radio group.
constexpr int SingleGroup = 2;


} // namespace

// Keeps a Bible together with its tab icon for one item of the "This Bible" submenu. The owner is
// that submenu, so the record outlives the item's actions until cmdSearchSinglePopup deletes it at
// the next filling. The icon may arrive after the constructor has returned; until then, and when
// none is stored, FIcon is null.
TTransInfoRec::TTransInfoRec(QObject* owner, TVolumePtr volume, TTntCustomIniFile* ini,
                             const QString& section, QAction* item)
    : QObject(owner), FVolume(std::move(volume)) {
    // The parameter volume was moved from in the initialiser list, so only the member FVolume may
    // be tested and used from here on.
    if (!ini || !FVolume)
        return;
    QBuffer data;
    data.open(QIODevice::ReadWrite);
    // Stored as binary, read over the declared section and key.
    const auto stored = BibleViewSettings::kViewTabIcon.For(section, FVolume->Name());
    // A count of zero or less means that this view section holds no icon for the Bible; the item
    // then simply shows its text.
    if (ini->ReadBinaryStream(stored.Section(), stored.Key(), data) <= 0)
        return;
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    ask.Data = data.data();
    ask.Format = "PNG";
    // Last step of the loading: the request is over, so its ticket is dropped, and the picture
    // goes to the item. The item is held through a QPointer because the menu may have been cleared
    // while the picture was on its way.
    const auto came = [this, shown = QPointer<QAction>(item)](const PictureHelper::TAnswer& answer) {
        FComing.reset();
        FIcon = answer.Image; // a picture that does not load leaves no icon
        if (shown && !FIcon.isNull())
            shown->setIcon(QPixmap::fromImage(FIcon));
    };
    // As the tab shows it: its own size alone first, then made smaller to
    // fit the icon's box (a stored picture may be any size). Each kept
    // among the program's pictures (the menu opened before), at once.
    const PictureHelper::TAsk own = PictureHelper::OwnSizeAsk(ask);
    // Second step, run with the picture's natural size known. A picture that failed to load, or
    // one whose fitted size is empty, ends in came with an empty answer, so the ticket is still
    // released. Both ask and came are captured by value, as the constructor's locals may be gone
    // by then.
    const auto sized = [this, ask, came](const PictureHelper::TAnswer& answer) {
        PictureHelper::TAsk shown = ask;
        shown.Size = PictureHelper::FittedSize(answer.Natural, BibleViewTabs::IconBox);
        if (answer.Image.isNull() || shown.Size.isEmpty()) {
            came(PictureHelper::TAnswer{});
            return;
        }
        FComing = Metafile::Drawings().FindOrAskFor(shown, this, came);
    };
    // With the picture already kept, sized has run inside this call and may have stored the second
    // request's ticket in FComing. Assigning an empty ticket without the test would overwrite that
    // one, and the request would be lost.
    if (PictureHelper::TTicket ticket = Metafile::Drawings().FindOrAskFor(own, this, sized))
        FComing = std::move(ticket);
}

// Builds the fixed part of the menu once. The two submenus stay empty here and are filled each
// time they are about to be shown. The button cmdSearchWhat has to exist before this runs, since
// the menu is attached to it.
void TfmBibleSearch::BuildSearchWhat() {
    popupSearchWhat = new QMenu(this);
    popupSearchWhat->setObjectName(QStringLiteral("popupSearchWhat"));
    auto* title = new TLabelItem(popupSearchWhat);
    title->setObjectName(QStringLiteral("lblSearchWhat"));
    title->SetCaption(QStringLiteral("Which Bibles do you want to search?"));
    if (QWidget* label = title->defaultWidget()) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    popupSearchWhat->addAction(title);
    // The items are checkable only to show the present choice; the choice itself lives in
    // FSearchBibles, and popupSearchWhatPopup sets the check marks from it at each opening.
    const auto item = [this](const char* name, const QString& caption) {
        QAction* action = popupSearchWhat->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        return action;
    };
    const auto submenu = [this](const char* name, const QString& caption) {
        auto* menu = new QMenu(caption, popupSearchWhat);
        menu->setObjectName(QLatin1String(name));
        // The submenu and its entry in the parent menu are two objects with separate names, for
        // example cmdSearchSingle and cmdSearchSingleItem. The entry is checkable so that the
        // parent menu can show a choice made inside the submenu.
        menu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
        menu->menuAction()->setCheckable(true);
        popupSearchWhat->addMenu(menu);
        return menu;
    };
    cmdSearchCurrent = item("cmdSearchCurrent", QStringLiteral("Current Bible"));
    cmdSearchDefault = item("cmdSearchDefault", QStringLiteral("Default Bible"));
    cmdSearchSingle = submenu("cmdSearchSingle", QStringLiteral("This Bible"));
    // QMenu does not show the tooltips of its actions by default; without this the Bible
    // descriptions set in cmdSearchSinglePopup would not appear.
    cmdSearchSingle->setToolTipsVisible(true);
    cmdSearchSelect = item("cmdSearchSelect", QStringLiteral("Select the Bibles to search..."));
    popupSearchWhat->addSeparator();
    cmdSearchAll = item("cmdSearchAll", QStringLiteral("All Bibles"));
    cmdSearchSavedSet = submenu("cmdSearchSavedSet", QStringLiteral("Previously saved set"));
    cmdSearchWhat->setMenu(popupSearchWhat);

    connect(popupSearchWhat, &QMenu::aboutToShow, this, [this] { popupSearchWhatPopup(); });
    connect(cmdSearchSingle, &QMenu::aboutToShow, this, [this] { cmdSearchSinglePopup(); });
    connect(cmdSearchCurrent, &QAction::triggered, this, [this] { SetChoiceAndRefresh(TSearchBiblesChoice::Current); });
    connect(cmdSearchDefault, &QAction::triggered, this, [this] { SetChoiceAndRefresh(TSearchBiblesChoice::Default); });
    connect(cmdSearchAll, &QAction::triggered, this, [this] { SetChoiceAndRefresh(TSearchBiblesChoice::All); });
    connect(cmdSearchSelect, &QAction::triggered, this, [this] { cmdSearchSelectClick(); });

    fpBibles = new TFormPopup(this);
    fpBibles->setObjectName(QStringLiteral("fpBibles"));
    // The pop-up opens in the size that fpBiblesClosePopup stored last; the size offered by the
    // pop-up itself serves as the default when nothing is stored.
    fpBibles->OnBeforePopup = [](TFormPopup&, QSize& size) {
        size = QSize(Config::Read(kBiblesPopupWidth, size.width()),
                     Config::Read(kBiblesPopupHeight, size.height()));
    };
    fpBibles->OnClosePopup = [this](TFormPopup&) { fpBiblesClosePopup(); };
}

// --- The choice -----------------------------------------------------------------------------------

void TfmBibleSearch::SetSearchBiblesChoice(TSearchBiblesChoice choice) { FSearchBibles = choice; }

// Unlike SetSearchBiblesChoice, which only stores the choice, this also runs rvInputChange, so
// that the preview and the query font follow the new Bibles.
void TfmBibleSearch::SetChoiceAndRefresh(TSearchBiblesChoice choice) {
    FSearchBibles = choice;
    rvInputChange();
}

// The pattern is completed with this view's own section, so views with different sections keep
// separate choices.
QString TfmBibleSearch::ReadViewKey(const Config::TStringPattern& key) const {
    return Config::Read(key.For(FIniSection));
}

void TfmBibleSearch::WriteViewKey(const Config::TStringPattern& key, const QString& value) {
    Config::Write(key.For(FIniSection), value);
}

// Asks the owner of the view for its current Bible, book and section. Some callers ignore the
// result and call it for its effects: FCurrentBook and FActiveViewSection are replaced, and the
// display options are loaded again for the Bible. Without a handler the result is null, the book 0
// and the section empty.
TVolumePtr TfmBibleSearch::AskSearchVolume() {
    TVolumePtr volume;
    int book = 0;
    QString section;
    if (FEvents.OnGetSearchVolume)
        FEvents.OnGetSearchVolume(this, volume, book, section);
    FCurrentBook = book;
    FActiveViewSection = section;
    // The event names the Bible view's section; its display options are
    // loaded here, where the search needs them.
    if (volume)
        RvBibleUtil::LoadDisplayOptions(FDisplayOptions, FDisplayFields, volume, section, GetConfigIni());
    return volume;
}

// Turns the choice into a list of Bibles. The list is empty only if the choice yields nothing and
// there is no current Bible either, so callers must be ready for an empty list.
TVolumes TfmBibleSearch::GetSearchVolumes() {
    const TVolumePtr current = AskSearchVolume();
    TVolumes volumes;
    TVolumeManager* manager = VolumeManager();
    TTntMemIniFileEx* ini = GetConfigIni();
    if (manager && ini)
        volumes = BibleSearchRules::ChosenVolumes(FSearchBibles, current, *manager, *ini, FIniSection);
    if (volumes.empty() || !volumes.front()) {
        // A choice that yields no Bible is given up for good, not just for this call: if a saved
        // set comes out empty, FSearchBibles is Current from here on, and the next opening of the
        // menu shows it so.
        FSearchBibles = TSearchBiblesChoice::Current;
        volumes.clear();
        if (const TVolumePtr again = AskSearchVolume())
            volumes.push_back(again);
    }
    return volumes;
}

// With noneForCurrent set and the choice on Current, the answer is null at once, without asking
// the view's owner. Otherwise the first of the chosen Bibles stands for them all.
TVolumePtr TfmBibleSearch::GetSearchVolume(bool noneForCurrent) {
    if (noneForCurrent && FSearchBibles == TSearchBiblesChoice::Current)
        return nullptr;
    const TVolumes volumes = GetSearchVolumes();
    return volumes.empty() ? nullptr : volumes.front();
}

QString TfmBibleSearch::GetSearchVolumesDescription() {
    // For all Bibles the menu caption, freed of its mnemonic mark, replaces a list of names that
    // could be very long.
    if (FSearchBibles == TSearchBiblesChoice::All)
        return QString(cmdSearchAll->text()).remove(u'&');
    return BibleSearchRules::JoinVolumeNames(GetSearchVolumes());
}

// --- The menus ------------------------------------------------------------------------------------

void TfmBibleSearch::popupSearchWhatPopup() {
    // Cleared before the ini file is asked for, so that without one the submenu is empty and gets
    // disabled below instead of offering old sets.
    cmdSearchSavedSet->clear();
    if (TTntMemIniFileEx* ini = GetConfigIni()) {
        TTntStringList keys;
        ini->ReadSection(BibleSearchRules::SetsSection, keys);
        keys.Sort();
        const QString chosen = ReadViewKey(kSearchBiblesSetName);
        for (int i = 0; i < keys.Count(); ++i) {
            const QString name = keys[i];
            if (!ISelectBibles::IsSetName(name))
                continue;
            // MenuText serves the caption only. The comparison above the click handler and the
            // handler itself use the plain key, which is what gets stored.
            QAction* set = cmdSearchSavedSet->addAction(BibleSearchRules::MenuText(name));
            set->setCheckable(true);
            set->setChecked(FSearchBibles == TSearchBiblesChoice::SavedSet && name == chosen);
            // The name has to be written before the refresh, because the refresh reads it back to
            // describe the chosen set.
            connect(set, &QAction::triggered, this, [this, name] {
                WriteViewKey(kSearchBiblesSetName, name);
                SetChoiceAndRefresh(TSearchBiblesChoice::SavedSet);
            });
        }
    }
    cmdSearchSavedSet->menuAction()->setChecked(FSearchBibles == TSearchBiblesChoice::SavedSet);
    cmdSearchSavedSet->menuAction()->setEnabled(!cmdSearchSavedSet->isEmpty());
    // Clicking a checkable item toggles it, so choosing "All Bibles" twice would leave it
    // unchecked. Setting every mark from FSearchBibles at each opening puts this right.
    cmdSearchCurrent->setChecked(FSearchBibles == TSearchBiblesChoice::Current);
    cmdSearchDefault->setChecked(FSearchBibles == TSearchBiblesChoice::Default);
    cmdSearchSingle->menuAction()->setChecked(FSearchBibles == TSearchBiblesChoice::Single);
    cmdSearchAll->setChecked(FSearchBibles == TSearchBiblesChoice::All);
    cmdSearchSelect->setChecked(FSearchBibles == TSearchBiblesChoice::Selected);
}

void TfmBibleSearch::cmdSearchSinglePopup() {
    cmdSearchSingle->clear();
    // Clearing the menu removes its actions, but the records are children of the menu itself and
    // would pile up with each opening if they were not deleted here.
    qDeleteAll(cmdSearchSingle->findChildren<TTransInfoRec*>(Qt::FindDirectChildrenOnly));
    TVolumeManager* manager = VolumeManager();
    if (!manager)
        return;
    // The icons are kept in the active Bible view's section.
    if (FEvents.OnGetSearchVolume) {
        // Only the section is wanted; the Bible and the book are thrown away. Going to the event
        // directly avoids loading the display options, which AskSearchVolume would do.
        TVolumePtr volume;
        int book = 0;
        FEvents.OnGetSearchVolume(this, volume, book, FActiveViewSection);
    }
    const TVolumePtr chosen = manager->FindByName(ReadViewKey(kSearchBiblesSingle));
    for (const TVolumePtr& volume : manager->VisibleVolumes()) {
        QAction* item = cmdSearchSingle->addAction(BibleSearchRules::MenuText(volume->ShortTitle()));
        item->setObjectName(QStringLiteral("cmdSearchSingle_") + volume->Name());
        auto* info = new TTransInfoRec(cmdSearchSingle, volume, GetConfigIni(), FActiveViewSection, item);
        item->setToolTip(volume->Properties().Description());
        item->setCheckable(true);
        SetItemRadioGroup(item, SingleGroup);
        SetItemObject(item, info);
        // If the stored name matches no Bible, chosen is null and no item gets checked.
        item->setChecked(FSearchBibles == TSearchBiblesChoice::Single && volume == chosen);
        // The marks are set by hand because a click toggles a checkable item, and a second click
        // on the chosen Bible could otherwise uncheck it. The name is stored before the refresh,
        // which works out the Bibles from the stored choice.
        connect(item, &QAction::triggered, this, [this, item, volume] {
            cmdSearchSingle->menuAction()->setChecked(true);
            item->setChecked(true);
            WriteViewKey(kSearchBiblesSingle, volume->Name());
            SetChoiceAndRefresh(TSearchBiblesChoice::Single);
        });
    }
}

// --- The selection pop-up ---------------------------------------------------------------------

ISelectBibles& TfmBibleSearch::SelectBiblesForm() {
    // The form is made at the first use and kept, so fpBibles is given its content once. Closing
    // the form closes the pop-up around it.
    if (!FSelectBibles) {
        FSelectBibles = CreateSelectBibles();
        FSelectBibles->SetOrderEditable(false);
        FSelectBibles->OnClose = [this] { fpBibles->ClosePopup(); };
        fpBibles->SetPopupForm(FSelectBibles->Widget());
    }
    return *FSelectBibles;
}

QPoint TfmBibleSearch::BelowSearchWhat() const { return cmdSearchWhat->mapToGlobal(cmdSearchWhat->rect().bottomLeft()); }

// Opens the pop-up with the stored Bibles ticked. The choice becomes Selected already here, but
// the refresh waits for fpBiblesClosePopup, when the ticks are final. Without a volume manager the
// form opens with nothing ticked.
void TfmBibleSearch::cmdSearchSelectClick() {
    ISelectBibles& form = SelectBiblesForm();
    TVolumes checked;
    if (TVolumeManager* manager = VolumeManager())
        manager->ParseVolumeList(ReadViewKey(kSearchBiblesSet), u',', checked);
    form.LoadOrdered(checked, QString());
    FSearchBibles = TSearchBiblesChoice::Selected;
    fpBibles->Popup(BelowSearchWhat(), 15);
}

// However the pop-up was closed, its size and ticks are kept; there is no way back to the earlier
// ticks. They are written before the refresh, which takes the chosen Bibles from the stored
// settings.
void TfmBibleSearch::fpBiblesClosePopup() {
    Config::Write(kBiblesPopupWidth, fpBibles->width());
    Config::Write(kBiblesPopupHeight, fpBibles->height());
    if (FSelectBibles)
        WriteViewKey(kSearchBiblesSet, FSelectBibles->GetCheckedText());
    rvInputChange();
}

void TfmBibleSearch::lblSelectBiblesClick() {
    // The menu opens where the button's own would.
    popupSearchWhat->popup(BelowSearchWhat() + QPoint(0, 1));
}
