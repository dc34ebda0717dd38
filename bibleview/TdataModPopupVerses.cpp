/*
 * Builds one menu for verses and refills it for each caller. A filling stores the ranges, their
 * single verses and the volumes, then writes the caption and rebuilds both submenus from the views
 * the host reports. The click handlers take no verses of their own but read that stored state, so
 * a filling has to come before a click. Highlighting an item that names a view asks the host for
 * its dock guide, and closing the submenu takes the guide away again.
 */
#include "bibleview/TdataModPopupVerses.h"

#include "bibleview/BibleViewShell.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/text/TextUtils.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/versification/BookNames.h"
#include "markup/render/VerseCopy.h"
#include "platform/docking/MenuItems.h"
#include "store/StoreSettings.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

namespace {

// Not owned: nothing here deletes the host, so it has to be set to none before it goes. Each use
// below checks for none.
IVerseMenuHost* GHost = nullptr;
// Turns null by itself when the object is destroyed, so Instance() and FreeInstance() never meet a
// dangling pointer.
QPointer<TdataModPopupVerses> GInstance;

// The view an item names; none when it has closed.
QWidget* ItemView(const QAction* item) {
    return qobject_cast<QWidget*>(ItemObject(item));
}

TVolumePtr DefaultVolumeOrNone() {
    const TVolumeManager* manager = VolumeManager();
    return manager ? manager->DefaultVolume() : TVolumePtr();
}

} // namespace

TdataModPopupVerses::TdataModPopupVerses() {
    setObjectName(QStringLiteral("dataModPopupVerses"));
    // QMenu takes only a widget as parent and this object is none, so the destructor has to delete
    // the menu.
    popupVerses = new QMenu;
    popupVerses->setObjectName(QStringLiteral("popupVerses"));
    lblVerses = new TLabelItem(popupVerses);
    lblVerses->setObjectName(QStringLiteral("lblVerses"));
    lblVerses->SetCaption(QStringLiteral("[Verse]"));
    SetItemBold(lblVerses, true);
    if (QWidget* label = lblVerses->defaultWidget()) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    popupVerses->addAction(lblVerses);

    mnuCopy = popupVerses->addAction(QStringLiteral("Copy"));
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    connect(mnuCopy, &QAction::triggered, this, [this] { mnuCopyClick(); });

    mnuSendToEditor = new QMenu(QStringLiteral("Copy and paste to editor"), popupVerses);
    mnuSendToEditor->setObjectName(QStringLiteral("mnuSendToEditor"));
    mnuSendToEditor->menuAction()->setObjectName(QStringLiteral("mnuSendToEditorItem"));
    auto* noUserModule = new TLabelItem(mnuSendToEditor);
    noUserModule->setObjectName(QStringLiteral("cmdNoUserMod"));
    noUserModule->SetCaption(QStringLiteral("No user module in any book view exists"));
    mnuSendToEditor->addAction(noUserModule);
    popupVerses->addMenu(mnuSendToEditor);
    // ViewItemSelect shows the guide while an item is highlighted; without this it would stay
    // after the menu has closed.
    connect(mnuSendToEditor, &QMenu::aboutToHide, this, [this] { mnuSendToEditorClosePopup(); });

    mnuPasteToList = popupVerses->addAction(QStringLiteral("Add to list"));
    mnuPasteToList->setObjectName(QStringLiteral("mnuPasteToList"));
    connect(mnuPasteToList, &QAction::triggered, this, [this] { mnuPasteToListClick(); });

    mnuPasteToListMulti = new QMenu(QStringLiteral("Add to list"), popupVerses);
    mnuPasteToListMulti->setObjectName(QStringLiteral("mnuPasteToListMulti"));
    popupVerses->addMenu(mnuPasteToListMulti);
    // Two forms of the same command exist side by side. The plain item is the one to start with,
    // and FillPopup decides at each filling which of them is visible.
    mnuPasteToListMulti->menuAction()->setVisible(false);
    connect(mnuPasteToListMulti, &QMenu::aboutToHide, this, [this] { mnuSendToEditorClosePopup(); });

    auto* polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    // The menu is a window of its own, not a child of this object: it is
    // translated from the section of this module on every change of
    // language too.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) {
        if (TbsCorePolyglot* core = GetCorePolyglot())
            core->TranslateComponent(popupVerses, "TDataModPopupVerses");
    };
    // Comes after the hook is set, so that the first translation can already reach the menu.
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TdataModPopupVerses::~TdataModPopupVerses() {
    // The label, the actions and the submenus are children of this menu and go with it.
    delete popupVerses;
}

namespace {

void FreeInstance() {
    delete GInstance.data();
}

} // namespace

TdataModPopupVerses& TdataModPopupVerses::Instance() {
    if (!GInstance) {
        GInstance = new TdataModPopupVerses;
        // Goes while the application still stands, after the windows that
        // used it.
        qAddPostRoutine(FreeInstance);
    }
    return *GInstance;
}

void TdataModPopupVerses::SetHost(IVerseMenuHost* host) {
    GHost = host;
}

IVerseMenuHost* TdataModPopupVerses::Host() {
    return GHost;
}

void TdataModPopupVerses::FillPopup(const TBCVRs& ranges, QMenu* parent, const TVolumes& volumes) {
    FRanges = ranges;
    // Copying works on single verses and adding to a list on whole ranges, so both forms are kept.
    // A range of three verses gives three entries here, each with 0 as its end.
    FVerses.clear();
    for (const TBCVR& range : ranges)
        for (const TBCV verse : BCVRToBCVs(range))
            FVerses.push_back({verse, 0});

    FVolumes = volumes;
    // No verses need no Bible: an empty filling lets the last volumes go.
    if (FVolumes.empty() && !ranges.empty()) {
        const TVolumePtr current = GHost ? GHost->CurrentBibleVolume() : TVolumePtr();
        const TBCV first = ranges.empty() ? 0 : ranges.front().First;
        // The choice may come back empty. FVolumes then stays empty and the caption names no
        // Bible.
        if (TVolumePtr chosen = TVolume::ChooseVolumeForVerse(
                current, DefaultVolumeOrNone(), false, first, QApplication::queryKeyboardModifiers(),
                Config::Read(StoreSettings::kReverseBibleSelectionLogic)))
            FVolumes.push_back(chosen);
    }

    // Only the first range is named. The Bible's title is added after the text has been shortened
    // to 50, so a long reference cannot cut it off.
    QString caption = ranges.empty()
                          ? QString()
                          : GlobalUtils::Ellipsize(GlobalUtils::BCVRToDisplayText(ranges.front(), 1), 50);
    if (!FVolumes.empty() && FVolumes.front())
        caption += QStringLiteral(" [") + FVolumes.front()->ShortTitle() + QLatin1Char(']');
    lblVerses->SetCaption(caption);
    if (QWidget* label = lblVerses->defaultWidget())
        label->setMinimumHeight(GlobalUtils::TextHeightInControl(label, label->font(), caption) + 6);

    FillViewItems(mnuSendToEditor, true);
    FillViewItems(mnuPasteToListMulti, false);
    // Counted after the filling above. With no or one Bible view the plain item is shown, and with
    // two or more the submenu, where the user picks the view.
    const bool single = mnuPasteToListMulti->actions().size() < 2;
    mnuPasteToList->setVisible(single);
    mnuPasteToListMulti->menuAction()->setVisible(!single);

    // The parent gets the same actions, not copies, so a later filling changes them there too.
    // Clearing it first does not destroy them, because QMenu::clear() deletes only actions the
    // menu owns itself.
    if (parent) {
        parent->clear();
        parent->addActions(popupVerses->actions());
    }
}

void TdataModPopupVerses::FillViewItems(QMenu* menu, bool editors) {
    // Removes the placeholder label too, at the first filling.
    for (QAction* item : menu->actions()) {
        // actions() returned a list of its own, so items can be deleted while the loop runs.
        menu->removeAction(item);
        delete item;
    }
    const TViewInfos views = !GHost    ? TViewInfos()
                             : editors ? GHost->EditableBookViewInfos()
                                       : GHost->BibleViewInfos();
    for (const TViewInfo& info : views) {
        if (!info.View)
            continue;
        QAction* item = menu->addAction(info.Caption);
        SetItemObject(item, info.View);
        item->setEnabled(true);
        item->setChecked(false);
        // The connection belongs to the item and ends when the next filling deletes it, so the
        // captured pointer does not outlive its item.
        connect(item, &QAction::triggered, this,
                [this, item, editors] { editors ? SendToEditorClick(item) : AddToViewListClick(item); });
        ConnectItemSelect(item, [this](QAction& selected) { ViewItemSelect(&selected); });
    }
    menu->menuAction()->setEnabled(!menu->actions().isEmpty());
}

void TdataModPopupVerses::mnuCopyClick() {
    CopyVerses::CopyVerseRanges(FVolumes, FVerses);
}

void TdataModPopupVerses::SendToEditorClick(QAction* item) {
    // The copy has to come first, since the posted event makes the view paste what is on the
    // clipboard then. If the view has closed, the verses are still copied.
    mnuCopyClick();
    if (QWidget* view = ItemView(item))
        QCoreApplication::postEvent(view, new QEvent(PasteToEditorEvent));
}

// A range from verse index 5 to 8 has 3 following verses and packs to 3 * 65536 + 5 = 196613. An
// end of 0 means a single verse, and an end before the start counts as 0 following verses.
std::vector<std::uint32_t> PackedVerseValues(const TBCVRs& ranges) {
    std::vector<std::uint32_t> values;
    for (const TBCVR& range : ranges) {
        const int first = BCVToVerseIndex(range.First);
        if (first < 1)
            continue;
        const int last = range.Last == 0 ? first : BCVToVerseIndex(range.Last);
        const int following = std::max(0, last - first);
        values.push_back(std::uint32_t(following) << 16 | std::uint32_t(first));
    }
    return values;
}

void TdataModPopupVerses::mnuPasteToListClick() {
    // The host may make a view for this, so the plain item also works when no Bible view is open.
    IBibleView* view = GHost ? GHost->GetOrCreateActiveBibleView() : nullptr;
    if (view)
        view->AddVersesToList(PackedVerseValues(FRanges), FVolumes);
}

// Every range goes in with the first volume of the filling. sendEvent returns only after the view
// has handled the event, so the event can live on the stack.
void TdataModPopupVerses::AddToViewListClick(QAction* item) {
    const TVolumePtr volume = FVolumes.empty() ? TVolumePtr() : FVolumes.front();
    for (const TBCVR& range : FRanges) {
        // A view closed by an earlier range is not asked again.
        QWidget* view = ItemView(item);
        if (!view)
            return;
        TAddVersesToListEvent add(range, volume);
        QCoreApplication::sendEvent(view, &add);
    }
}

void TdataModPopupVerses::ViewItemSelect(QAction* item) {
    QWidget* view = ItemView(item);
    if (GHost && view)
        GHost->ShowDockGuide(ScreenRectOf(view));
}

void TdataModPopupVerses::mnuSendToEditorClosePopup() {
    if (GHost)
        GHost->HideDockGuide();
}

void TdataModPopupVerses::CopyItemsTo(const TBCVRs& ranges, QMenu* target, const TVolumes& volumes) {
    // Runs even without a target, so the stored verses are those of this call in either case.
    FillPopup(ranges, nullptr, volumes);
    if (!target)
        return;
    for (QAction* source : mnuSendToEditor->actions()) {
        QAction* item = target->addAction(source->text());
        item->setFont(QApplication::font());
        // The copy holds the view itself and stays usable after a later filling has deleted the
        // source item.
        SetItemObject(item, ItemObject(source));
        connect(item, &QAction::triggered, this, [this, item] { SendToEditorClick(item); });
        ConnectItemSelect(item, [this](QAction& selected) { ViewItemSelect(&selected); });
    }
    // A target filled several times is still connected once. Qt can recognise a repeated
    // connection only for a member function, so a lambda would not do here.
    connect(target, &QMenu::aboutToHide, this, &TdataModPopupVerses::mnuSendToEditorClosePopup,
            Qt::UniqueConnection);
}
