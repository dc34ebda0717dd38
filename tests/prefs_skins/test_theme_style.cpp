// The style that paints real widgets with the current toolbar theme.

#include "platform/docking/DockablePanel.h"
#include "platform/docking/FloatingWindow.h"
#include "prefs/skins/MirandaOVTheme.h"
#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeStyle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QColor Colour(TColor color) {
    const TColor c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// MirandaOV current in a registry of its own, the system colours pinned
// (the classic desktop scheme), the style over the application's.
class ThemeStyle : public ::testing::Test {
protected:
    void SetUp() override {
        FPrevious = SetSystemColorResolver([](int index) {
            static const std::map<int, TColor> colors = {
                {5, RGB(255, 255, 255)},  {6, RGB(0, 0, 0)},        {7, RGB(0, 0, 0)},
                {8, RGB(0, 0, 0)},        {13, RGB(10, 36, 106)},   {14, RGB(255, 255, 255)},
                {15, RGB(212, 208, 200)}, {16, RGB(128, 128, 128)}, {17, RGB(128, 128, 128)},
                {18, RGB(0, 0, 0)},       {20, RGB(255, 255, 255)}, {21, RGB(64, 64, 64)}};
            const auto it = colors.find(index);
            return it == colors.end() ? RGB(1, 2, 3) : it->second;
        });
        Registry.RegisterTheme(TTBXMirandaOVTheme::RegisteredName, [](const QString& name) {
            return std::make_unique<TTBXMirandaOVTheme>(name);
        });
        // Over the platform's plain style.
        Style = new TThemeStyle(nullptr, Registry);
    }
    void TearDown() override {
        delete Style;
        SetSystemColorResolver(FPrevious);
    }

    // The widget painted with the style, as on screen.
    QImage Grab(QWidget& widget) {
        widget.setStyle(Style);
        for (QWidget* child : widget.findChildren<QWidget*>())
            child->setStyle(Style);
        widget.ensurePolished();
        return widget.grab().toImage();
    }

    TThemeRegistry Registry;
    TThemeStyle* Style = nullptr;

private:
    TSystemColorResolver FPrevious;
};

TEST_F(ThemeStyle, DefaultLeavesThePaintingToTheBaseStyle) {
    EXPECT_EQ(Style->Theme(), nullptr);
    ASSERT_TRUE(Registry.SetCurrentTheme(TTBXMirandaOVTheme::RegisteredName));
    ASSERT_NE(Style->Theme(), nullptr);
    EXPECT_EQ(Style->Theme()->Name(), TTBXMirandaOVTheme::RegisteredName);
    EXPECT_EQ(Style->pixelMetric(QStyle::PM_MenuPanelWidth), 2) << "the theme's popup border";
}

TEST_F(ThemeStyle, ToolButtonsInTheirStates) {
    Registry.SetCurrentTheme(TTBXMirandaOVTheme::RegisteredName);
    QToolBar bar;
    QAction* action = bar.addAction(u"Go"_s);
    action->setCheckable(true);
    action->setChecked(true);
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
    ASSERT_TRUE(button);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->resize(30, 22);
    const QImage checked = Grab(*button);
    // Checked, not hovered: the face-to-highlight gradient inside a shadow
    // frame with smoothed corners.
    EXPECT_EQ(checked.pixelColor(15, 0), Colour(clBtnShadow));
    const int last = checked.height() - 2;
    EXPECT_EQ(checked.pixelColor(15, last), Colour(clBtnHighlight));
    EXPECT_EQ(checked.pixelColor(15, 2).red(), 212 + (255 - 212) * 2 / (last));
    EXPECT_EQ(checked.pixelColor(15, 1), Colour(ThemeColors::Blend(clBtnShadow, clBtnFace, 25)))
        << "the inner line under the top edge";
    EXPECT_NE(checked.pixelColor(0, 0), Colour(clBtnShadow)) << "corner cut";
}

TEST_F(ThemeStyle, MenusAndTheStatusBar) {
    Registry.SetCurrentTheme(TTBXMirandaOVTheme::RegisteredName);
    QMenu menu;
    QAction* first = menu.addAction(u"First"_s);
    menu.addSeparator();
    menu.addAction(u"Second"_s);
    menu.resize(menu.sizeHint());
    menu.setActiveAction(first);
    const QImage popup = Grab(menu);
    // Framed in the shadow colour, filled with the window colour, the hot
    // item in the highlight colour.
    EXPECT_EQ(popup.pixelColor(popup.width() / 2, 0), Colour(clBtnShadow));
    EXPECT_EQ(popup.pixelColor(popup.width() / 2, popup.height() - 3), Colour(clWindow));
    const QRect hot = menu.actionGeometry(first);
    EXPECT_EQ(popup.pixelColor(hot.left() + 3, hot.center().y()), Colour(ThemeColors::clHighlight));

    QStatusBar status;
    status.resize(200, 24);
    status.setSizeGripEnabled(false);
    const QImage bar = Grab(status);
    EXPECT_EQ(bar.pixelColor(100, 0),
              Colour(ThemeColors::Blend(clBtnShadow, ThemeColors::SystemColor(21), 70)));
    EXPECT_EQ(bar.pixelColor(100, 1), Colour(ThemeColors::Mix(clBtnShadow, clBtnFace, 128)));
    EXPECT_EQ(bar.pixelColor(100, 12), Colour(clBtnFace));

    // The size grip keeps the bar's bottom lines under it.
    QStatusBar gripped;
    gripped.resize(200, 24);
    gripped.setSizeGripEnabled(true);
    gripped.setStyle(Style);
    for (QWidget* child : gripped.findChildren<QWidget*>())
        child->setStyle(Style);
    // The grip shows only in a window on screen, laid out.
    gripped.show();
    QApplication::processEvents();
    const QImage withGrip = Grab(gripped);
    const int bottom = withGrip.height() - 1;
    const QColor line = Colour(ThemeColors::Mix(clBtnShadow, clBtnFace, 24));
    EXPECT_EQ(withGrip.pixelColor(100, bottom), line);
    EXPECT_EQ(withGrip.pixelColor(withGrip.width() - 2, bottom), line);
}

TEST_F(ThemeStyle, DockPanelCaptions) {
    TDockablePanel panel;
    panel.SetCaption(u"Bookmarks"_s);
    panel.resize(200, 120);
    panel.setStyle(Style);
    QWidget* bar = panel.CaptionBar();
    ASSERT_TRUE(bar);
    panel.ensurePolished();
    const QImage plain = bar->grab().toImage();
    Registry.SetCurrentTheme(TTBXMirandaOVTheme::RegisteredName);
    const QImage themed = bar->grab().toImage();
    const int h = themed.height();
    ASSERT_GT(h, 4);
    // The raised inner edge around the caption, the toolbar colour inside.
    EXPECT_EQ(themed.pixelColor(0, h / 2), Colour(clBtnHighlight));
    EXPECT_EQ(themed.pixelColor(themed.width() - 1, h / 2), Colour(clBtnShadow));
    EXPECT_EQ(themed.pixelColor(1, h / 2), Colour(clBtnFace));
    EXPECT_NE(plain.pixelColor(0, h / 2), Colour(clBtnHighlight)) << "the plain bar while Default is current";

    // A panel's own colour is the caption's; black is no colour of its own.
    struct TColouredPanel : TDockablePanel {
        QColor Own;
        QColor OwnColor() const override { return Own; }
    };
    for (const QColor& own : {QColor(200, 100, 50), QColor(0, 0, 0)}) {
        TColouredPanel coloured;
        coloured.Own = own;
        coloured.resize(200, 120);
        coloured.setStyle(Style);
        const QImage image = coloured.CaptionBar()->grab().toImage();
        EXPECT_EQ(image.pixelColor(1, image.height() / 2), own == Qt::black ? Colour(clBtnFace) : own)
            << qPrintable(own.name());
    }
}

TEST_F(ThemeStyle, FloatingWindowBorders) {
    TFloatingWindowParent window(nullptr);
    window.resize(120, 80);
    window.setStyle(Style);
    Registry.SetCurrentTheme(TTBXMirandaOVTheme::RegisteredName);
    const QImage image = window.grab().toImage();
    // The raised edge (highlight inside the outer line), its middle in the
    // face colour out to the resize border.
    EXPECT_EQ(image.pixelColor(1, 40), Colour(clBtnHighlight));
    EXPECT_EQ(image.pixelColor(118, 40), Colour(clBtnShadow));
    EXPECT_EQ(image.pixelColor(3, 40), Colour(clBtnFace));
}

// A popup opened from a menu-bar item is joined to it: its top frame line
// takes the toolbar colour under the item, and only there.
TEST_F(ThemeStyle, PopupJoinsTheItemThatOpenedIt) {
    Registry.SetCurrentTheme(TTBXMirandaOVTheme::RegisteredName);
    QWidget window;
    window.setStyle(Style);
    auto* bar = new QMenuBar(&window);
    bar->setStyle(Style);
    QMenu* file = bar->addMenu(u"File"_s);
    file->setStyle(Style);
    file->addAction(u"Open a very long name"_s);
    bar->resize(300, bar->sizeHint().height());
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();

    // Closed: the whole top line is the frame.
    file->resize(file->sizeHint());
    const QImage alone = file->grab().toImage();
    EXPECT_EQ(alone.pixelColor(3, 0), Colour(clBtnShadow));

    bar->setActiveAction(file->menuAction());
    QApplication::processEvents();
    ASSERT_TRUE(file->isVisible());
    const QRect item = bar->actionGeometry(file->menuAction());
    const int itemLeft = bar->mapToGlobal(item.topLeft()).x() - file->mapToGlobal(QPoint(0, 0)).x();
    ASSERT_EQ(bar->mapToGlobal(item.bottomLeft()).y() + 1, file->mapToGlobal(QPoint(0, 0)).y())
        << "the popup starts under the item";
    const QImage joined = file->grab().toImage();
    EXPECT_EQ(joined.pixelColor(itemLeft + item.width() / 2, 0), Colour(clBtnFace)) << "under the item";
    EXPECT_EQ(joined.pixelColor(itemLeft + item.width() + 2, 0), Colour(clBtnShadow)) << "beside it";
    EXPECT_EQ(joined.pixelColor(itemLeft + item.width() / 2, joined.height() - 1), Colour(clBtnShadow));
    file->close();
}

// The keys reach a disabled item too, which the theme then paints hot; under
// the mouse it stays plain.
TEST_F(ThemeStyle, DisabledMenuItemHotOnlyWithTheKeys) {
    Registry.SetCurrentTheme(TTBXMirandaOVTheme::RegisteredName);
    QMenu menu;
    menu.setStyle(Style);
    QAction* one = menu.addAction(u"One"_s);
    QAction* two = menu.addAction(u"Two"_s);
    two->setEnabled(false);
    menu.popup(QPoint(100, 100));
    QApplication::processEvents();
    menu.setActiveAction(one);
    QCursor::setPos(QPoint(600, 600));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&menu, &down);
    ASSERT_EQ(menu.activeAction(), two) << "the keys stop on the disabled item";

    const QRect geometry = menu.actionGeometry(two);
    const struct {
        QPoint Cursor;
        const char* Name;
        QColor Fill;
    } cases[] = {{QPoint(600, 600), "keys", Colour(ThemeColors::clHighlight)},
                 {menu.mapToGlobal(geometry.center()), "mouse", Colour(clWindow)}};
    for (const auto& c : cases) {
        QCursor::setPos(c.Cursor);
        const QImage image = menu.grab().toImage();
        EXPECT_EQ(image.pixelColor(geometry.right() - 3, geometry.center().y()), c.Fill) << c.Name;
    }
    menu.close();
}

TEST_F(ThemeStyle, CheckBoxesAndRadioButtons) {
    Registry.SetCurrentTheme(TTBXMirandaOVTheme::RegisteredName);
    QCheckBox plain(u"Plain"_s);
    QCheckBox checked(u"Checked"_s);
    checked.setChecked(true);
    QRadioButton radio(u"Radio"_s);
    radio.setChecked(true);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{&plain, &checked, &radio}) {
        const QImage image = Grab(*button);
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect box = Style->subElementRect(button == &radio ? QStyle::SE_RadioButtonIndicator
                                                                 : QStyle::SE_CheckBoxIndicator,
                                                &option, button);
        const QString name = button->text();
        ASSERT_EQ(box.size(), QSize(13, 13)) << qPrintable(name);
        const int cx = box.left() + 6, cy = box.top() + 6;
        if (button == &radio) {
            // The outline at the box's left edge, a filled dot in the middle.
            EXPECT_EQ(image.pixelColor(box.left(), box.top() + 6), Colour(clBtnShadow));
            EXPECT_EQ(image.pixelColor(cx, cy), Colour(ThemeColors::clBtnText));
            continue;
        }
        EXPECT_EQ(image.pixelColor(box.left(), cy), Colour(clBtnShadow)) << qPrintable(name);
        EXPECT_EQ(image.pixelColor(box.right(), box.top()), Colour(clBtnShadow)) << "square corners";
        // The tick's middle (one below the centre, one to the left).
        const QColor tick =
            image.pixelColor((box.left() + box.right() + 1) / 2 - 1, (box.top() + box.bottom() + 1) / 2 + 2);
        if (button == &checked) {
            EXPECT_EQ(tick, Colour(ThemeColors::clBtnText));
            EXPECT_EQ(image.pixelColor(box.left() + 1, box.top() + 1),
                      Colour(ThemeColors::Blend(clBtnShadow, clBtnFace, 25)))
                << "the line under the top edge";
        } else
            EXPECT_NE(tick, Colour(ThemeColors::clBtnText)) << "no tick";
    }
}

// Line edits, combo and spin boxes: the theme's edit frame around a field in
// the window colour, a disabled one framed in the disabled button frame.
TEST_F(ThemeStyle, EditFields) {
    Registry.SetCurrentTheme(TTBXMirandaOVTheme::RegisteredName);
    QLineEdit edit;
    QLineEdit disabled;
    disabled.setEnabled(false);
    QComboBox combo;
    combo.addItem(u"Genesis"_s);
    QSpinBox spin;
    const QColor frame = Colour(clBtnShadow), field = Colour(clWindow);
    const struct {
        QWidget* Widget;
        const char* Name;
        QColor Frame;
    } cases[] = {{&edit, "line edit", frame},
                 {&disabled, "disabled", Colour(ThemeColors::Blend(clBtnFace, clWindow, 50))},
                 {&combo, "combo box", frame},
                 {&spin, "spin box", frame}};
    for (const auto& c : cases) {
        c.Widget->resize(120, 24);
        const QImage image = Grab(*c.Widget);
        const int y = image.height() / 2;
        EXPECT_EQ(image.pixelColor(1, y), c.Frame) << c.Name;
        EXPECT_EQ(image.pixelColor(c.Widget->width() / 3, 1), c.Frame) << c.Name << " top";
        if (c.Widget != &disabled) {
            EXPECT_EQ(image.pixelColor(2, 2), field) << c.Name;
        }
    }
    // The button part of a combo box has its separator line in the frame
    // colour, from top to bottom, right of the field.
    const QImage image = Grab(combo);
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.frame = true;
    const QRect arrow = Style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo);
    bool separator = false;
    for (int x = arrow.left(); x < arrow.right() && !separator; ++x)
        separator = image.pixelColor(x, 4) == frame && image.pixelColor(x, image.height() - 5) == frame &&
                    image.pixelColor(x - 1, image.height() / 2) != frame;
    EXPECT_TRUE(separator);
}

TEST(ShowToolbarTheme, InstallsTheStyleOnceAndRefusesUnknownNames) {
    EXPECT_FALSE(ShowToolbarTheme(u"Nothing"_s));
    ASSERT_TRUE(ShowToolbarTheme(TTBXMirandaOVTheme::RegisteredName));
    auto* style = qobject_cast<TThemeStyle*>(QApplication::style());
    ASSERT_TRUE(style);
    EXPECT_EQ(ThemeRegistry().CurrentTheme().Name(), TTBXMirandaOVTheme::RegisteredName);
    ASSERT_TRUE(ShowToolbarTheme(u"Default"_s));
    EXPECT_EQ(QApplication::style(), style) << "not wrapped twice";
    EXPECT_EQ(style->Theme(), nullptr);
}

} // namespace
