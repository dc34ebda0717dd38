// The skin engine and the program's skin u"Office 2010 Blue"_s: the table
// against the skin's steps, the list's rules, and what the style paints.

#include "prefs/skins/Office2010BlueSkin.h"
#include "prefs/skins/SkinAppearance.h"
#include "prefs/skins/SkinManager.h"
#include "prefs/skins/SkinStyle.h"
#include "prefs/skins/ThemeStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using C = TSkinComponent;
using S = TSkinState;

QColor Rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// A sample of a gradient: within a few steps of the colour.
::testing::AssertionResult Near(const QColor& got, const QColor& want) {
    // The largest of the three channel differences decides, so a colour that is off in one channel
    // alone still fails. Alpha is not compared.
    const int d = std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
                            std::abs(got.blue() - want.blue())});
    // The margin is for rows inside a gradient, which need not hit an end colour exactly: (252,
    // 229, 117) against a wanted (255, 229, 117) gives d = 3 and passes, while a red of 248 gives
    // 7 and fails.
    if (d <= 6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got.name().toStdString() << " is not near " << want.name().toStdString();
}

// Colours left out stay default-constructed and so invalid. An invalid QColor does not equal
// black, so an unset slot cannot be mistaken for a black one.
TSkinEntry Entry(int type, QColor c1, QColor c2 = {}, QColor c3 = {}, QColor c4 = {}) {
    return TSkinEntry{type, c1, c2, c3, c4};
}

// Gives each test its own skin, with the table filled by Build() before the test body runs. The
// tests read that table through At and paint nothing.
class Office2010BlueTable : public ::testing::Test {
protected:
    void SetUp() override { Skin.Build(); }
    const TSkinOption& At(C c, S s = S::Normal) const { return Skin.Options(c, s); }
    TSpTBXOffice2010BlueSkin Skin;
};

TEST_F(Office2010BlueTable, CarriesItsOwnName) {
    EXPECT_EQ(Skin.SkinName(), u"Office 2010 Blue"_s);
}

TEST_F(Office2010BlueTable, WrittenEntries) {
    // One expected row of the table. Borders picks which of the option's two entries is compared,
    // so a component needs two rows, as Popup has, to pin both its fill and its frame.
    struct Case {
        C Component;
        S State;
        bool Borders;
        TSkinEntry Expected;
    };
    // Stands for a colour slot the skin leaves unset, as in the hot EditFrame, whose borders carry
    // only the third and fourth colours.
    const QColor none;
    const Case cases[] = {
        {C::Dock, S::Normal, false, Entry(1, Rgb(239, 246, 253), Rgb(216, 228, 242))},
        {C::DockablePanel, S::Normal, true,
         Entry(0, Rgb(165, 196, 237), Rgb(165, 196, 237), Rgb(237, 246, 254), Rgb(237, 246, 254))},
        {C::Panel, S::Normal, true,
         Entry(1, Rgb(165, 196, 237), Rgb(165, 196, 237), Rgb(237, 246, 254), Rgb(237, 246, 254))},
        {C::Popup, S::Normal, false, Entry(0, Rgb(255, 255, 255))},
        {C::Popup, S::Normal, true, Entry(0, Rgb(192, 192, 192), Rgb(192, 192, 192))},
        {C::Window, S::Normal, true,
         Entry(0, Rgb(86, 124, 167), Rgb(191, 210, 234), Rgb(216, 228, 242), Rgb(191, 210, 234))},
        {C::WindowTitleBar, S::Normal, false, Entry(1, Rgb(104, 156, 215), Rgb(86, 124, 167))},
        {C::Gutter, S::Normal, false, Entry(0, Rgb(239, 239, 239))},
        {C::Separator, S::Normal, false, Entry(0, Rgb(191, 210, 234))},
        {C::ToolbarItem, S::HotTrack, false,
         Entry(9, Rgb(249, 235, 178), Rgb(248, 224, 134), Rgb(248, 224, 134), Rgb(251, 249, 224))},
        {C::ToolbarItem, S::Pushed, true, Entry(1, Rgb(194, 118, 43), Rgb(206, 158, 71))},
        {C::ToolbarItem, S::Checked, false,
         Entry(9, Rgb(255, 229, 117), Rgb(255, 216, 107), Rgb(255, 216, 107), Rgb(255, 243, 127))},
        {C::Button, S::Normal, false, Entry(1, Rgb(239, 246, 255), Rgb(216, 228, 245))},
        {C::Button, S::Disabled, true,
         Entry(1, Rgb(165, 196, 237), Rgb(165, 196, 237), Rgb(237, 246, 254), Rgb(237, 246, 254))},
        {C::CheckBox, S::Normal, true, Entry(1, Rgb(165, 196, 237), Rgb(165, 196, 237))},
        {C::EditFrame, S::HotTrack, true, Entry(1, none, none, Rgb(191, 210, 234), Rgb(191, 210, 234))},
        {C::Tab, S::Checked, false, Entry(0, Rgb(239, 246, 255))},
        {C::ProgressBar, S::Normal, false, Entry(0, none, Rgb(255, 255, 255))},
        {C::Header, S::HotTrack, false,
         Entry(7, Rgb(255, 253, 219), Rgb(255, 231, 149), Rgb(255, 215, 76), Rgb(255, 231, 150))},
        {C::Header, S::HotTrack, true,
         Entry(0, Rgb(169, 153, 126), Rgb(169, 153, 126), Rgb(255, 251, 210), Rgb(255, 251, 210))},
    };
    for (const Case& c : cases) {
        const TSkinOption& option = At(c.Component, c.State);
        // The enum values are printed as numbers because the loop runs over many rows and the line
        // of the macro would not tell which one failed.
        EXPECT_EQ(c.Borders ? option.Borders : option.Body, c.Expected)
            << "component " << int(c.Component) << " state " << int(c.State)
            << (c.Borders ? " borders" : " body");
    }
    // Text colours lie outside the entries compared above. The window title has white text, while
    // the status bar leaves its colour invalid, so a reader of the table must check isValid()
    // before using it.
    EXPECT_EQ(At(C::WindowTitleBar).TextColor, Rgb(255, 255, 255));
    EXPECT_FALSE(At(C::StatusBar).TextColor.isValid());
}

// Copies of all six states take each state of the source as it stood at the
// copy; later writes to the source or the copy stay apart.
TEST_F(Office2010BlueTable, StateByStateCopies) {
    struct Case {
        C From, To;
    };
    // The inner loop casts its counter to the state, so it relies on the states being numbered
    // from 0 to SkinStateCount - 1. The whole option is compared, not just its body.
    for (const Case c : {Case{C::Dock, C::Splitter}, Case{C::StatusBarGrip, C::ToolbarGrip},
                         Case{C::ToolbarItem, C::MenuBarItem}, Case{C::ToolbarItem, C::MenuItem},
                         Case{C::ToolbarItem, C::ListItem}, Case{C::ToolbarItem, C::EditButton},
                         Case{C::CheckBox, C::RadioButton}, Case{C::ProgressBar, C::TrackBar}})
        for (int s = 0; s < SkinStateCount; ++s)
            EXPECT_EQ(At(c.To, S(s)), At(c.From, S(s)))
                << int(c.From) << " -> " << int(c.To) << " state " << s;

    // Button: the tool bar item's hot and pushed states, its own normal and disabled ones.
    for (const S s : {S::HotTrack, S::Pushed, S::Checked, S::CheckedAndHotTrack})
        EXPECT_EQ(At(C::Button, s), At(C::ToolbarItem, s));
    // The loop above would also pass if the button had taken over the tool bar item completely.
    // This line shows that its Normal state is its own.
    EXPECT_NE(At(C::Button, S::Normal).Body, At(C::ToolbarItem, S::Normal).Body);
    // Check boxes took the tool bar item's states before their own borders.
    EXPECT_EQ(At(C::CheckBox, S::HotTrack), At(C::ToolbarItem, S::HotTrack));
    // The text colour belongs to the check box's own Normal state, which is written apart from the
    // copied hot state.
    EXPECT_EQ(At(C::CheckBox, S::Normal).TextColor, Rgb(30, 57, 91));

    // A hot tab looks like a hot button, and so does a checked tab under the pointer. A tab that
    // is only checked has its own flat body, pinned in WrittenEntries.
    EXPECT_EQ(At(C::Tab, S::HotTrack), At(C::Button, S::HotTrack));
    EXPECT_EQ(At(C::Tab, S::CheckedAndHotTrack), At(C::Button, S::HotTrack));
    EXPECT_EQ(At(C::TabBackground), At(C::Button, S::Normal));
    // At rest this component shows the tool bar item's checked look, not its normal one. Its hot
    // state is left empty, so a painter finds nothing to draw for it there.
    EXPECT_EQ(At(C::TrackBarButton, S::Normal), At(C::ToolbarItem, S::Checked));
    EXPECT_EQ(At(C::TrackBarButton, S::Pushed), At(C::ToolbarItem, S::Pushed));
    EXPECT_TRUE(At(C::TrackBarButton, S::HotTrack).IsEmpty());
}

// Hot wins over checked when both apply. The two checks on Checked alone are needed as well: if it
// had the hot body too, the first comparison would not show which look had won.
TEST_F(Office2010BlueTable, CheckedAndHotLooksHot) {
    EXPECT_EQ(At(C::ToolbarItem, S::CheckedAndHotTrack), At(C::ToolbarItem, S::HotTrack));
    EXPECT_EQ(At(C::ToolbarItem, S::Checked).Body.Color1, Rgb(255, 229, 117));
    EXPECT_NE(At(C::ToolbarItem, S::Checked).Body, At(C::ToolbarItem, S::HotTrack).Body);
}

// The title bar shares the status bar's borders but has a body of its own. The last check makes
// sure that writing this body did not reach back into the status bar's option.
TEST_F(Office2010BlueTable, PanelTitleBarKeepsStatusBarBorders) {
    const TSkinOption& title = At(C::DockablePanelTitleBar);
    EXPECT_EQ(title.Borders, At(C::StatusBar).Borders);
    EXPECT_EQ(title.Body, Entry(1, Rgb(183, 205, 232), Rgb(239, 246, 253)));
    EXPECT_EQ(title.TextColor, Rgb(30, 57, 91));
    EXPECT_NE(At(C::StatusBar).Body, title.Body);
}

// Dock has a single option, so a question about Pushed is answered with Normal. Header does have
// states, and one that was never written answers empty instead of falling back to Normal.
TEST(SkinOptions, StatelessComponentsAnswerTheirNormalOption) {
    TSpTBXOffice2010BlueSkin skin;
    skin.Build();
    // Reading through a const reference to the base class limits the test to the const members of
    // TSkinOptions.
    const TSkinOptions& table = skin;
    EXPECT_EQ(table.Options(C::Dock, S::Pushed), table.Options(C::Dock, S::Normal));
    EXPECT_TRUE(table.Options(C::Header, S::Pushed).IsEmpty());
    // Reset has to drop what Build wrote: the Dock option that was filled above is empty
    // afterwards.
    skin.Reset();
    EXPECT_TRUE(table.Options(C::Dock).IsEmpty());
}

TEST(SkinManager, ListsDefaultFirstAndRefusesBadSkins) {
    TSkinManager skins;
    EXPECT_EQ(skins.SkinNames(), QStringList({u"Default"_s, u"Office 2010 Blue"_s}));
    EXPECT_EQ(skins.CurrentSkin(), u"Default"_s);
    // Makes a bare table without Build(). That is enough here, because the test lists the skin but
    // does not select it.
    const auto factory = [] { return std::make_unique<TSkinOptions>(); };
    EXPECT_FALSE(skins.AddSkin(QString(), factory));
    EXPECT_FALSE(skins.AddSkin(u"Other"_s, nullptr));
    EXPECT_FALSE(skins.AddSkin(u"Default"_s, factory));
    // The name was offered just before with a null factory. Had that refused call left an entry
    // behind, the rule against duplicates would turn this one down.
    EXPECT_TRUE(skins.AddSkin(u"Other"_s, factory));
    // An accepted skin goes to the end of the list, so Default keeps its first place.
    EXPECT_EQ(skins.SkinNames().last(), u"Other"_s);
    EXPECT_EQ(skins.LoadSkinFile(u"/tmp/some.skn"_s), -1);
}

TEST(SkinManager, SelectsAnnouncesAndKeepsTheCurrentOnUnknownNames) {
    TSkinManager skins;
    int changes = 0;
    // Without a receiver object the lambda runs at once when the signal is emitted, so the counter
    // is up to date as soon as SetSkin returns.
    QObject::connect(&skins, &TSkinManager::Changed, [&] { ++changes; });
    EXPECT_TRUE(skins.SetSkin(u"Office 2010 Blue"_s));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(skins.CurrentOptions().Options(C::Dock).Body.Color1, Rgb(239, 246, 253));
    // Choosing the skin that is already current succeeds but announces nothing, so the count stays
    // at 1 and listeners are spared a needless repaint.
    EXPECT_TRUE(skins.SetSkin(u"Office 2010 Blue"_s));
    EXPECT_EQ(changes, 1);
    // An unknown name answers false and changes nothing: the skin chosen before stays in force.
    EXPECT_FALSE(skins.SetSkin(u"Nothing"_s));
    EXPECT_EQ(skins.CurrentSkin(), u"Office 2010 Blue"_s);
    // Going back to Default is a real change and is announced, which makes the count 2. Its table
    // is empty again, so the Dock option of the other skin must not linger.
    EXPECT_TRUE(skins.SetSkin(u"Default"_s));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(skins.CurrentOptions().Options(C::Dock).IsEmpty());
}

TEST(SkinManager, PaletteFollowsTheTable) {
    TSkinManager skins;
    QPalette base;
    // Red and green occur nowhere in the expected skin colours, so a colour passed through from
    // the base palette can be told from one the skin has set.
    base.setColor(QPalette::Window, Qt::red);
    base.setColor(QPalette::Text, Qt::green);
    // With the empty Default table the base colour comes through untouched.
    EXPECT_EQ(skins.Palette(base).color(QPalette::Window), QColor(Qt::red));
    skins.SetSkin(u"Office 2010 Blue"_s);
    const QPalette palette = skins.Palette(base);
    EXPECT_EQ(palette.color(QPalette::Window), Rgb(239, 246, 253));
    EXPECT_EQ(palette.color(QPalette::Base), Rgb(255, 255, 255));
    EXPECT_EQ(palette.color(QPalette::WindowText), Rgb(30, 57, 91));
    // Text is a role the skin does not replace, unlike WindowText, so the caller's green survives.
    EXPECT_EQ(palette.color(QPalette::Text), QColor(Qt::green));
}

// --- Painting ----------------------------------------------------------------------------

QImage Canvas(int w, int h) {
    // A new QImage holds undefined pixels, so it has to be filled. Black then serves the paint
    // tests as the sign of a pixel that nothing has touched.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Each painter sits in a block of its own, because it must end before its image is read and then
// replaced by a new canvas.
TEST(SkinPaint, BodyTypes) {
    QImage image = Canvas(10, 20);
    {
        QPainter painter(&image);
        // Type 0 is a flat fill with the first colour.
        SkinPaint::PaintBody(painter, image.rect(), Entry(0, Rgb(10, 20, 30)));
    }
    EXPECT_EQ(image.pixelColor(5, 10), Rgb(10, 20, 30));
    image = Canvas(10, 20);
    {
        QPainter painter(&image);
        // Type 9 splits the height in half: rows 0 to 9 run from colour 1 to colour 2, rows 10 to
        // 19 from colour 3 to colour 4. Equal colours within each pair make the seam sharp enough
        // to test.
        SkinPaint::PaintBody(painter, image.rect(),
                             Entry(9, Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(0, 0, 255)));
    }
    EXPECT_EQ(image.pixelColor(5, 9), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(5, 10), Rgb(0, 0, 255));
    image = Canvas(10, 20);
    {
        QPainter painter(&image);
        // Type 7 puts the seam higher. Of 20 rows the first 8 belong to the upper pair, so row 7
        // is still red and row 8 is blue.
        SkinPaint::PaintBody(painter, image.rect(),
                             Entry(7, Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(0, 0, 255)));
    }
    EXPECT_EQ(image.pixelColor(5, 7), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(5, 8), Rgb(0, 0, 255));
    image = Canvas(10, 20);
    {
        QPainter painter(&image);
        // Type 1 is one gradient from top to bottom. Over 20 rows red climbs by about 10 a row, so
        // the bounds leave room for end rows that are not exactly 0 and 200.
        SkinPaint::PaintBody(painter, image.rect(), Entry(1, Rgb(0, 0, 0), Rgb(200, 200, 200)));
    }
    EXPECT_LT(image.pixelColor(5, 0).red(), 20);
    EXPECT_GT(image.pixelColor(5, 19).red(), 180);
    image = Canvas(10, 20);
    {
        QPainter painter(&image);
        // An empty entry must paint nothing, so that what lies beneath stays visible.
        SkinPaint::PaintBody(painter, image.rect(), TSkinEntry{});
    }
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::black));
}

TEST(SkinPaint, RoundedBordersLeaveCornersOut) {
    const QColor outer1 = Rgb(200, 0, 0), outer2 = Rgb(0, 200, 0), inner = Rgb(0, 0, 200);
    // Both types draw two rings one pixel wide: outer1 on the left and top, outer2 on the right
    // and bottom, and inner one pixel further in. Only type 1 skips the corner pixel, and neither
    // fills the middle.
    for (const int type : {0, 1}) {
        QImage image = Canvas(10, 10);
        {
            QPainter painter(&image);
            SkinPaint::PaintBorders(painter, image.rect(), Entry(type, outer1, outer2, inner, inner));
        }
        EXPECT_EQ(image.pixelColor(0, 0), type == 1 ? QColor(Qt::black) : outer1) << type;
        EXPECT_EQ(image.pixelColor(5, 0), outer1);
        EXPECT_EQ(image.pixelColor(0, 5), outer1);
        EXPECT_EQ(image.pixelColor(5, 9), outer2);
        EXPECT_EQ(image.pixelColor(9, 5), outer2);
        EXPECT_EQ(image.pixelColor(1, 1), inner);
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    }
}

TEST(SkinPaint, StateOfAnItem) {
    struct Case {
        bool Enabled, Pushed, Checked, Hot;
        S Expected;
    };
    // The rows go down the order of precedence: disabled beats everything, then pushed, then
    // checked with or without hot, then hot alone. An item with all four flags set is therefore
    // Pushed.
    for (const Case c :
         {Case{false, true, true, true, S::Disabled}, Case{true, true, true, true, S::Pushed},
          Case{true, false, true, true, S::CheckedAndHotTrack}, Case{true, false, true, false, S::Checked},
          Case{true, false, false, true, S::HotTrack}, Case{true, false, false, false, S::Normal}})
        EXPECT_EQ(SkinPaint::StateOf(c.Enabled, c.Pushed, c.Checked, c.Hot), c.Expected);
}

// Grabs of tool buttons in the style: hot, pushed and checked items show the
// skin's amber; a normal one is left to the plain style.
TEST(SkinStyle, ToolButtonsInTheirStates) {
    TSkinManager skins;
    skins.SetSkin(u"Office 2010 Blue"_s);
    TSkinStyle style(skins);
    struct Case {
        QStyle::State State;
        QColor Top, Bottom, Frame;
    };
    const QStyle::State on = QStyle::State_Enabled;
    // The last row expects the same three colours as the first, since a checked item under the
    // pointer looks hot.
    const Case cases[] = {
        {on | QStyle::State_MouseOver, Rgb(249, 235, 178), Rgb(251, 249, 224), Rgb(241, 212, 73)},
        {on | QStyle::State_Sunken, Rgb(246, 200, 103), Rgb(250, 215, 122), Rgb(194, 118, 43)},
        {on | QStyle::State_On, Rgb(255, 229, 117), Rgb(255, 243, 127), Rgb(194, 138, 48)},
        {on | QStyle::State_On | QStyle::State_MouseOver, Rgb(249, 235, 178), Rgb(251, 249, 224),
         Rgb(241, 212, 73)},
    };
    for (const Case& c : cases) {
        QImage image = Canvas(24, 40);
        QStyleOptionToolButton option;
        option.rect = image.rect();
        option.state = c.State;
        {
            QPainter painter(&image);
            style.drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter);
        }
        // Body just inside the borders (two lines), top and bottom; the frame's top line.
        EXPECT_TRUE(Near(image.pixelColor(12, 2), c.Top)) << int(c.State);
        // With 40 rows the body ends at row 37, because rows 38 and 39 hold the lower borders.
        EXPECT_TRUE(Near(image.pixelColor(12, 37), c.Bottom)) << int(c.State);
        // The frame line is one solid colour, so it is compared exactly, unlike the gradient rows.
        EXPECT_EQ(image.pixelColor(12, 0), c.Frame) << int(c.State);
    }
}

TEST(SkinStyle, DefaultLeavesThePlainStyle) {
    TSkinManager skins;
    TSkinStyle style(skins);
    QImage image = Canvas(24, 24);
    QStyleOptionToolButton option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    option.palette = QApplication::palette();
    {
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter);
    }
    // Only the skin's hot amber is ruled out. What the plain style paints depends on the platform
    // and is not pinned.
    EXPECT_NE(image.pixelColor(12, 2), Rgb(249, 235, 178));
}

TEST(SkinStyle, HotMenuItemAndStatusBar) {
    TSkinManager skins;
    skins.SetSkin(u"Office 2010 Blue"_s);
    TSkinStyle style(skins);
    QImage image = Canvas(120, 24);
    QStyleOptionMenuItem item;
    item.rect = image.rect();
    // Qt marks the menu item under the pointer with State_Selected, not State_MouseOver, so the
    // style has to map it to the hot look.
    item.state = QStyle::State_Enabled | QStyle::State_Selected;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = u"Item"_s;
    item.palette = skins.Palette(QApplication::palette());
    {
        QPainter painter(&image);
        style.drawControl(QStyle::CE_MenuItem, &item, &painter);
    }
    // Column 110 lies well to the right of the short text, so no glyph covers the frame line in
    // row 0 or the body in row 2.
    EXPECT_EQ(image.pixelColor(110, 0), Rgb(241, 212, 73));
    EXPECT_TRUE(Near(image.pixelColor(110, 2), Rgb(249, 235, 178)));

    image = Canvas(100, 20);
    QStyleOption bar;
    bar.rect = image.rect();
    {
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_PanelStatusBar, &bar, &painter);
    }
    // The body starts in the very first row: the status bar shows no border line above it.
    EXPECT_EQ(image.pixelColor(50, 0), Rgb(239, 246, 253));
    EXPECT_TRUE(Near(image.pixelColor(50, 19), Rgb(216, 228, 242)));
}

// A real tool button under the style: checked shows the deeper amber, a
// checked one under the pointer the hot amber.
TEST(SkinStyle, GrabOfACheckedToolButton) {
    TSkinManager skins;
    skins.SetSkin(u"Office 2010 Blue"_s);
    // Declared before the button so that it outlives it, because QWidget::setStyle does not take
    // ownership.
    TSkinStyle style(skins);
    QToolButton button;
    button.setStyle(&style);
    button.setAutoRaise(true);
    button.setCheckable(true);
    button.setChecked(true);
    // The height of 40 puts the body in rows 2 to 37 again. With no icon or text, the middle
    // column shows only the panel.
    button.resize(32, 40);
    const QImage checked = button.grab().toImage();
    EXPECT_TRUE(Near(checked.pixelColor(16, 2), Rgb(255, 229, 117)));
    EXPECT_EQ(checked.pixelColor(16, 0), Rgb(194, 138, 48));
    // Sets the flag from which Qt derives State_MouseOver, so the hot look can be grabbed without
    // moving a real pointer.
    button.setAttribute(Qt::WA_UnderMouse, true);
    const QImage hot = button.grab().toImage();
    EXPECT_TRUE(Near(hot.pixelColor(16, 2), Rgb(249, 235, 178)));
    EXPECT_EQ(hot.pixelColor(16, 0), Rgb(241, 212, 73));
}

// The program starts without a "skin" setting on the program's skin; the
// appearance applies it to the running application.
TEST(SkinAppearance, SelectsAndAppliesThePalette) {
    TSkinManager skins;
    TSkinAppearance appearance(skins);
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette before = QApplication::palette();
    // A name that is not listed, with a file that gives no skin, is no error: the answer is the
    // skin in force.
    EXPECT_EQ(appearance.SelectSkin(u"Nothing"_s, u"/tmp/none.skn"_s), u"Default"_s);
    EXPECT_EQ(appearance.SelectSkin(u"Office 2010 Blue"_s, QString()), u"Office 2010 Blue"_s);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Rgb(239, 246, 253));
    // The theme style over the skin style.
    const auto* style = qobject_cast<TThemeStyle*>(QApplication::style());
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_TRUE(style);
    EXPECT_TRUE(qobject_cast<TSkinStyle*>(style->baseStyle()));
    EXPECT_EQ(appearance.SelectSkin(u"Default"_s, QString()), u"Default"_s);
    // Under Default the colour comes from the standard palette of the installed style, so no
    // colour of the earlier skin may be left over.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              QApplication::style()->standardPalette().color(QPalette::Window));
    QApplication::setPalette(before);
}

} // namespace
