/*
 * Covers the helpers that attach extra state to menu items, and the special items that live in a
 * menu: a text editor, a label with a glow and a grid of cells. Plain actions get their tag,
 * object, boldness and radio group through free functions, and the tests read them back from the
 * same action. The editor and the grid are put in an open menu and driven with simulated keys and
 * mouse. Their handlers record what arrives, and the tests then check whether the menu stayed
 * open. A split button on a toolbar is checked last.
 */
#include "foundation/base/ovExceptions.h"
#include "platform/docking/MenuItems.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>
#include <memory>

namespace {

TEST(MenuItems, TagsObjectsAndBoldTravelWithTheItem) {
    QMenu menu;
    QAction* item = menu.addAction(QStringLiteral("Bible view"));
    // An item without a tag reads as 0, so a tag of 0 cannot be told from none.
    EXPECT_EQ(ItemTag(item), 0);
    SetItemTag(item, 31102);
    EXPECT_EQ(ItemTag(item), 31102);

    auto panel = std::make_unique<QObject>();
    SetItemObject(item, panel.get());
    EXPECT_EQ(ItemObject(item), panel.get());
    // The item does not own the object. Once the object is deleted, the link must read as null and
    // not as a dangling pointer.
    panel.reset();
    EXPECT_EQ(ItemObject(item), nullptr);

    SetItemBold(item, true);
    EXPECT_TRUE(ItemBold(item));
    EXPECT_TRUE(item->font().bold());
    SetItemBold(item, false);
    EXPECT_FALSE(ItemBold(item));
}

TEST(MenuItems, RadioGroupsAreNumberedPerParent) {
    QMenu menu;
    QAction* a1 = menu.addAction(QStringLiteral("a1"));
    QAction* a2 = menu.addAction(QStringLiteral("a2"));
    QAction* b1 = menu.addAction(QStringLiteral("b1"));
    // Joining a group must also make the item checkable: the test never calls setCheckable, and
    // setChecked does nothing on an action that is not checkable.
    for (QAction* item : {a1, a2})
        SetItemRadioGroup(item, 1);
    SetItemRadioGroup(b1, 2);

    a1->setChecked(true);
    b1->setChecked(true);
    a2->trigger();
    EXPECT_FALSE(a1->isChecked());
    EXPECT_TRUE(a2->isChecked());
    EXPECT_TRUE(b1->isChecked()); // another group
    EXPECT_EQ(ItemRadioGroup(a2), 1);

    // Group 0 takes the item out of its group. Still in group 1, checking a1 would have unchecked
    // a2.
    SetItemRadioGroup(a1, 0);
    a1->setChecked(true);
    EXPECT_TRUE(a2->isChecked());
}

TEST(MenuItems, PointingAtAnItemSelectsIt) {
    QMenu menu;
    QAction* item = menu.addAction(QStringLiteral("Dock to"));
    QList<QAction*> selected;
    ConnectItemSelect(item, [&](QAction& a) { selected << &a; });
    // hover() emits the same signal as pointing with the mouse, so the menu need not be shown.
    item->hover();
    EXPECT_EQ(selected, QList<QAction*>({item}));
}

// One row of the editor test. The item starts with "User layout 1" in every row, so that text
// coming back afterwards means the typed one was refused.
struct EditCase {
    const char* Name;
    const char* Typed;
    bool Accept;
    const char* Changed; // what the handler makes of the text, or nullptr
    const char* Text;    // the item's text afterwards
    bool MenuOpen;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.Name;
}

class EditItem : public testing::TestWithParam<EditCase> {};

TEST_P(EditItem, EnterAcceptsOrRefusesTheTypedText) {
    const EditCase& c = GetParam();
    QMenu menu;
    auto* edit = new TEditItem(&menu);
    edit->SetEditCaption(QStringLiteral("or as:"));
    edit->SetText(QStringLiteral("User layout 1"));
    edit->SetMaxLength(80);
    edit->SetEditWidth(128);
    menu.addAction(edit);
    QStringList heard;
    edit->OnAcceptText = [&](TEditItem& sender, QString& text) {
        EXPECT_EQ(&sender, edit);
        // Noted before the handler changes the text, so it holds exactly what was typed, spaces
        // included.
        heard << text;
        if (c.Changed)
            text = QLatin1String(c.Changed);
        // The changed text counts only together with true. " Study " changed to "Study" and
        // accepted is stored as "Study", while "y" with false is dropped and the old text returns.
        return c.Accept;
    };
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    // Typed into the editor widget and not set on the item, so the item's own text is still the
    // old one when Enter arrives.
    edit->Editor()->setText(QLatin1String(c.Typed));
    QTest::keyClick(edit->Editor(), Qt::Key_Return);

    EXPECT_EQ(heard, QStringList({QLatin1String(c.Typed)}));
    EXPECT_EQ(edit->Text(), QLatin1String(c.Text));
    // Accepting closes the menu. A refusal keeps it open, so the user can correct the text.
    EXPECT_EQ(menu.isVisible(), c.MenuOpen);
    EXPECT_EQ(edit->EditWidth(), 128);
    EXPECT_EQ(edit->MaxLength(), 80);
    EXPECT_EQ(edit->EditCaption(), QStringLiteral("or as:"));
}

INSTANTIATE_TEST_SUITE_P(
    MenuItems, EditItem,
    testing::Values(EditCase{"Accepted", "Study", true, nullptr, "Study", false},
                    EditCase{"Refused", "   ", false, nullptr, "User layout 1", true},
                    EditCase{"AcceptedAsChanged", " Study ", true, "Study", "Study", false},
                    EditCase{"RefusedChangeIsDropped", "x", false, "y", "User layout 1", true}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.Name; });

TEST(MenuItems, ALabelIsCentredWithItsGlow) {
    QMenu menu;
    auto* label = new TLabelItem(&menu);
    label->SetCaption(QStringLiteral("Left column"));
    label->SetGlowColor(TColor(0xF0CAA6));
    menu.addAction(label);
    EXPECT_EQ(label->Caption(), QStringLiteral("Left column"));
    EXPECT_EQ(label->Alignment(), Qt::AlignCenter);
    EXPECT_EQ(label->GlowColor(), TColor(0xF0CAA6));
}

TEST(MenuItems, ACellPaletteDrawsHotCellsAndReportsClicks) {
    QMenu menu;
    auto* palette = new TCellPalette(&menu);
    // Columns come first, then rows: 3 cells of 40 give a width of 120, and 1 row gives a height
    // of 40.
    palette->SetGrid(3, 1);
    palette->SetCellSize(QSize(40, 40));
    palette->SetTag(4);
    QList<std::pair<int, bool>> drawn;
    QList<int> clicked;
    palette->OnDrawCell = [&](TCellPalette&, QPainter& canvas, int index, bool hot, const QRect& cell) {
        drawn << std::pair(index, hot);
        canvas.fillRect(cell, hot ? Qt::yellow : Qt::white);
    };
    palette->OnCellClick = [&](TCellPalette& sender, int index) {
        EXPECT_EQ(sender.Tag(), 4);
        clicked << index;
    };
    menu.addAction(palette);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QWidget* cells = palette->defaultWidget();
    EXPECT_EQ(cells->sizeHint(), QSize(120, 40));
    EXPECT_EQ(palette->CellRect(2), QRect(80, 0, 40, 40));
    // 85 / 40 gives cell 2. At x = 125 the point is past the 120 pixels of the grid, which gives
    // -1 and not a cell 3.
    EXPECT_EQ(palette->CellAt(QPoint(85, 5)), 2);
    EXPECT_EQ(palette->CellAt(QPoint(125, 5)), -1);

    // x = 60 lies in the second cell, which covers 40 to 79, so its index is 1.
    QTest::mouseMove(cells, QPoint(60, 20));
    EXPECT_EQ(palette->HotCell(), 1);
    // Drops the paints made while opening and hovering. repaint() draws at once, so the list then
    // holds only cells drawn with cell 1 hot.
    drawn.clear();
    cells->repaint();
    EXPECT_TRUE(drawn.contains(std::pair(1, true)));
    EXPECT_TRUE(drawn.contains(std::pair(0, false)));

    QTest::mouseClick(cells, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_EQ(clicked, QList<int>({2}));
    // A click on a cell ends the menu, as triggering an ordinary item does.
    EXPECT_FALSE(menu.isVisible());

    // Zero columns and 101 rows must both be refused with an exception, not clamped.
    EXPECT_THROW(palette->SetGrid(0, 1), ERangeError);
    EXPECT_THROW(palette->SetGrid(1, 101), ERangeError);
}

TEST(MenuItems, ASplitButtonRunsItsActionAndOpensItsMenu) {
    QToolBar toolbar;
    QMenu menu;
    menu.addAction(QStringLiteral("Layout 1"));
    auto* action = new QAction(QStringLiteral("Layout"), &toolbar);
    int ran = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++ran; });

    QToolButton* button = AddSplitButton(&toolbar, action, &menu);

    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(button->defaultAction(), action);
    EXPECT_EQ(action->menu<QMenu*>(), &menu);
    // The click acts on the button as a whole and triggers the default action once. The menu side
    // is checked above only through the popup mode and the menu pointer.
    button->click();
    EXPECT_EQ(ran, 1);
}

} // namespace
