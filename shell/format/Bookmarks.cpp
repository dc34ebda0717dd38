// The ten Bible bookmarks: slot actions actBkm0..actBkm9 whose
// data is the slot's absolute verse index (0: empty), kept in [bookmarks]
// "Bookmark<n>" of the settings; the toolbar tlbxBkm with the commands to add,
// add to a slot, delete all and view them, and the slot buttons 1..9, 0.

#include "shell/format/Bookmarks.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/versification/BookNames.h"
#include "foundation/versification/ovConst.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/nav/ReaderNav.h"
#include "shell/rules/FormattingRules.h"

#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

using namespace ShellSettings;

using FormattingRules::TBookmarkSlots;

namespace {

// Each slot has a key of its own, made from its number: slot 3 asks for "3". The tenth slot is
// number 0, so its key ends in 0, not 10.
Config::TInt SlotSetting(int slot) {
    return kBookmark.For(QString::number(slot));
}

// A range of one verse gives the text of a single verse. The callers check that the index lies in
// 1..BibleVerseCount first.
QString VerseText(int verseIndex) {
    return GlobalUtils::VerseIndexRangeToDisplayText(verseIndex, 1);
}

// The second button is the default, so pressing Enter at once does not confirm. Without arguments
// the message is shown as it stands and skips the formatting.
bool Confirmed(const char* message, const QStringList& args, int icon) {
    const QString text = args.isEmpty() ? GetMessageText(message) : FormatMessage(GetMessageText(message), args);
    return AppMessageBox(text, MB_YESNO | icon | MB_DEFBUTTON2) != IDNO;
}

} // namespace

// Callers use the position in this list as the slot number, which holds as long as no action is
// missing. Before the actions are registered the list is empty, so callers that index by slot
// compare with its size.
QList<QAction*> TBookmarks::BookmarkSlots() const {
    QList<QAction*> slots;
    for (int slot = 0; slot < 10; ++slot)
        if (QAction* action = FActions.Find(QStringLiteral("actBkm%1").arg(slot)))
            slots << action;
    return slots;
}

TBookmarks::TBookmarks(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TReaderNav& nav)
    : FWindow(window), FSettings(settings), FActions(actions), FNav(nav) {}

// The range check comes first, so a bad number raises ERangeError here and no name such as
// "actBkm12" is ever looked up.
QAction* TBookmarks::GetBookmarkAction(int slot) const {
    if (slot < 0 || slot > 9)
        throw ERangeError(QStringLiteral("Invalid bookmark index"));
    return FActions.Action(QStringLiteral("actBkm%1").arg(slot));
}

// Run it once, after the slot actions are registered: it wires what it finds, and a second run
// would connect every command again, so that one click acted twice. It leaves the slots' verses
// alone; UpdateBookmarkActions fills those in.
void TBookmarks::Build(QToolBar& tlbxBkm) {
    TActionList& actions = FActions;
    const QList<QAction*> commands = {actions.Add("actAddBkm", QStringLiteral("Add bookmark")),
                                      actions.Add("actAddBkmTo", QStringLiteral("Add bookmark to index")),
                                      actions.Add("actDelAllBkm", QStringLiteral("Delete all bookmarks")),
                                      actions.Add("actGotoBkm", QStringLiteral("View bookmark"))};
    connect(commands[0], &QAction::triggered, this, [this] { AddBookmark(-1); });
    connect(commands[1], &QAction::triggered, this, [this] { actAddBkmToExecute(); });
    connect(commands[2], &QAction::triggered, this, [this] { actDelAllBkmExecute(); });
    connect(commands[3], &QAction::triggered, this, [this] { actGotoBkmExecute(); });
    const QList<QAction*> actBkm = BookmarkSlots();
    for (int slot = 0; slot < actBkm.size(); ++slot) {
        QAction* slotAction = actBkm[slot];
        slotAction->setText(QString::number(slot));
        // Set explicitly because UpdateBookmarkAction reads the slot number back from the icon
        // text. The ordinary text later gains the verse, while this stays the bare digit.
        slotAction->setIconText(QString::number(slot));
        connect(slotAction, &QAction::triggered, this, [this, slot] { GoToBookmark(slot); });
    }

    // The commands, then the slots 1..9, 0, in the left edge's own toolbar.
    tlbxBkm.clear();
    tlbxBkm.addActions(commands);
    tlbxBkm.addSeparator();
    for (int i = 1; i <= actBkm.size(); ++i) {
        // With ten slots, i = 1..9 gives slots 1..9 and i = 10 gives slot 0, the order of the
        // digit keys on a keyboard.
        const int slot = i % 10;
        tlbxBkm.addAction(actBkm[slot]);
        if (QWidget* button = tlbxBkm.widgetForAction(actBkm[slot])) {
            // The right click is caught on the slot's own button, so the handler knows the slot
            // without working it out from a position.
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(button, &QWidget::customContextMenuRequested, this, [this, slot] { BookmarkContextMenu(slot); });
        }
    }
    // For a toolbar the window already has, addToolBar only moves it to the left area.
    FWindow.addToolBar(Qt::LeftToolBarArea, &tlbxBkm);
    if (auto* menu = FWindow.findChild<QMenu*>(QStringLiteral("mnuBookmarks"))) {
        // In an empty menu this is null, and Qt then appends instead of inserting. The separator
        // goes in before the same action but after the commands, so it ends up between them and
        // the older entries.
        QAction* first = menu->actions().value(0);
        menu->insertActions(first, commands);
        menu->insertSeparator(first);
    }
    // A function set before Build is kept. The default uses popup(), which returns at once, so the
    // menu has to outlive the command that opened it.
    if (!PopupMenu)
        PopupMenu = [](QMenu* menu) { menu->popup(QCursor::pos() + QPoint(0, 5)); };
}

// The settings are the source and the action's data is a copy of them. The other methods read only
// that copy, so it must be refreshed after each change to the settings.
void TBookmarks::UpdateBookmarkAction(QAction* slotAction) {
    // The slot's digit is the button's caption; the Bookmarks menu shows
    // the verse after it.
    const QString digit = slotAction->iconText();
    const int slot = digit.toInt();
    const int verse = Config::Read(FSettings, SlotSetting(slot));
    slotAction->setData(verse);
    slotAction->setEnabled(verse > 0);
    QString hint;
    if (verse > 0 && verse <= BibleVerseCount) {
        hint = VerseText(verse) + QStringLiteral(" (Ctrl+") + QString::number(slot) + u')';
        // The ampersand makes the digit the menu's access key: slot 3 reads "&3", two spaces, then
        // the verse.
        slotAction->setText(u'&' + digit + QStringLiteral("  ") + VerseText(verse));
    } else {
        hint = FormatMessage(GetMessageText("rc_bm_none_hint"), {digit});
        slotAction->setText(digit);
    }
    slotAction->setToolTip(hint);
    slotAction->setStatusTip(hint);
}

void TBookmarks::UpdateBookmarkActions() {
    for (QAction* slotAction : BookmarkSlots())
        UpdateBookmarkAction(slotAction);
}

namespace {

// The array starts zeroed, so a slot whose action is missing from the list counts as empty.
TBookmarkSlots SlotsOf(const QList<QAction*>& actions) {
    TBookmarkSlots slots{};
    for (int slot = 0; slot < 10 && slot < actions.size(); ++slot)
        slots[slot] = actions[slot]->data().toInt();
    return slots;
}

} // namespace

// Up to two questions are asked: one if any slot already holds the verse, then one if the chosen
// slot is filled. Nothing is written until both are passed, so a refusal leaves every slot as it
// was. Without a usable current verse it does nothing.
void TBookmarks::AddBookmark(int slot) {
    const int verse = FNav.GetCurrentVerse().VerseIndex;
    if (verse <= 0 || verse > BibleVerseCount)
        return;
    const TBookmarkSlots slots = SlotsOf(BookmarkSlots());
    if (FormattingRules::SlotHolding(slots, verse) >= 0 &&
        !Confirmed("rc_msg_bm_exists", {VerseText(verse)}, MB_ICONQUESTION))
        return;
    if (slot >= 0) {
        if (slot > 9)
            return;
        if (slots[slot] > 0 && !Confirmed("rc_msg_bm_confirm_overwrite", {}, MB_ICONQUESTION))
            return;
    } else {
        // A negative result means that all ten slots are filled. The user is told so, and no slot
        // is overwritten.
        slot = FormattingRules::FirstEmptySlot(slots);
        if (slot < 0) {
            AppMessageBox(GetMessageText("rc_msg_bm_no_more_vacancies"));
            return;
        }
    }
    // The write comes before the refresh, because the refresh reads the verse back from the
    // settings.
    Config::Write(FSettings, SlotSetting(slot), verse);
    UpdateBookmarkActions();
}

QMenu* TBookmarks::BookmarkMenu() const {
    return FBookmarkMenu;
}

// The window is the menu's parent, but it would free it only at its own end, so the previous menu
// is deleted here. The QPointer turns null by itself if the menu is destroyed elsewhere.
void TBookmarks::ShowBookmarkMenu(QMenu* menu) {
    // One shared menu: the previous one goes first.
    if (FBookmarkMenu)
        delete FBookmarkMenu.data();
    FBookmarkMenu = menu;
    // The menu stays alive after it closes, so BookmarkMenu can still return it until the next one
    // replaces it.
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    PopupMenu(menu);
}

void TBookmarks::actAddBkmToExecute() {
    auto* menu = new QMenu(&FWindow);
    menu->setObjectName(QStringLiteral("mnuAddBkmTo"));
    for (int i = 1; i <= 10; ++i) {
        const int slot = i % 10;
        QAction* item = menu->addAction(QStringLiteral(" [%1] ").arg(slot));
        item->setData(slot);
        // Each item carries its own slot, so AddBookmark gets 0..9 and never the -1 that asks for
        // the first empty slot.
        connect(item, &QAction::triggered, this, [this, slot] { AddBookmark(slot); });
    }
    ShowBookmarkMenu(menu);
}

// A disabled action means an empty slot. The range is checked again because a stored number above
// BibleVerseCount still leaves the action enabled.
void TBookmarks::GoToBookmark(int slot) {
    const QList<QAction*> actBkm = BookmarkSlots();
    if (slot < 0 || slot >= actBkm.size() || !actBkm[slot]->isEnabled())
        return;
    const int verse = actBkm[slot]->data().toInt();
    if (verse >= 1 && verse <= BibleVerseCount)
        FNav.GoToReference(VerseIndexToVsRefArray(verse), false, nullptr, nullptr);
}

void TBookmarks::actGotoBkmExecute() {
    const TBookmarkSlots slots = SlotsOf(BookmarkSlots());
    auto* menu = new QMenu(&FWindow);
    menu->setObjectName(QStringLiteral("mnuGotoBkm"));
    for (int slot = 0; slot < 10; ++slot) {
        const int verse = slots[slot];
        if (verse <= 0 || verse > BibleVerseCount)
            continue;
        QAction* item = menu->addAction(QStringLiteral("[%1]: ").arg(GetBookmarkAction(slot)->iconText()) + VerseText(verse));
        item->setData(verse);
        // The item keeps the verse it was made with, so it goes where its caption says even if the
        // slot has changed since.
        connect(item, &QAction::triggered, this,
                [this, verse] { FNav.GoToReference(VerseIndexToVsRefArray(verse), false, nullptr, nullptr); });
    }
    // With no filled slot the new menu is dropped before it is shared, and the menu opened earlier
    // stays as it was.
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    ShowBookmarkMenu(menu);
}

void TBookmarks::actDelAllBkmExecute() {
    const TBookmarkSlots slots = SlotsOf(BookmarkSlots());
    // With nothing to delete, the user is not asked at all.
    if (std::none_of(slots.begin(), slots.end(), [](int verse) { return verse > 0; }))
        return;
    if (!Confirmed("rc_msg_bm_confirm_deleteall", {}, MB_ICONWARNING))
        return;
    // The whole section goes, not ten single keys, so anything else kept in it would be lost too.
    FSettings.EraseSection(BookmarksSection);
    UpdateBookmarkActions();
}

void TBookmarks::BookmarkContextMenu(int slot) {
    const QList<QAction*> actBkm = BookmarkSlots();
    if (slot < 0 || slot >= actBkm.size())
        return;
    const int verse = actBkm[slot]->data().toInt();
    if (verse <= 0 || verse > BibleVerseCount)
        return;
    auto* menu = new QMenu(&FWindow);
    menu->setObjectName(QStringLiteral("mnuDeleteBkm"));
    QAction* item = menu->addAction(FormatMessage(GetMessageText("rc_bm_mnu_bm_delete"), {VerseText(verse)}));
    // The item remembers the slot, not the verse, so it deletes whatever the slot holds when it is
    // chosen.
    connect(item, &QAction::triggered, this, [this, slot] { DeleteBookmark(slot); });
    ShowBookmarkMenu(menu);
}

// The key is removed rather than set to 0. There is no question here, as the menu item has already
// named the verse.
void TBookmarks::DeleteBookmark(int slot) {
    Config::Delete(FSettings, SlotSetting(slot));
    UpdateBookmarkActions();
}
