/*
 * Checks the helpers that place windows, scale forms, measure text, look up controls and resolve
 * colours by calling them on real Qt widgets and comparing exact results. Placement tests pass
 * numbers through an in-memory settings object: a test saves a form or writes the entries itself,
 * and RestoreFormPlacement then applies them to a fresh dialog. Expected text sizes are computed
 * from QFontMetrics at run time, so they follow the machine's fonts, though several tests name
 * DejaVu faces that must be installed. The palette test changes state shared by the whole
 * application and puts it back at its end.
 */
#include "foundation/ui/FormUtils.h"

#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/UiSettings.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <climits>
#include <gtest/gtest.h>

using namespace GlobalUtils;

namespace {

// Save, Read and the functions under test must all use this one section, or a restore would find
// no entries and the tests would exercise the path for a new form instead.
const QString FormUtilsSection = QStringLiteral("TfrmTest");

// A saved placement in a settings object that is never written to disk.
class Placement : public ::testing::Test {
protected:
    // Writes the five entries directly, without a form, so a test can present a placement that
    // SaveFormPlacement would not produce from a window on this screen. The window state is 0 for
    // normal and 2 for maximised.
    void Save(int ws, const QRect& r) {
        Config::Write(ini, UiSettings::kFormWindowState.For(FormUtilsSection), ws);
        Config::Write(ini, UiSettings::kFormLeft.For(FormUtilsSection), r.x());
        Config::Write(ini, UiSettings::kFormTop.For(FormUtilsSection), r.y());
        Config::Write(ini, UiSettings::kFormWidth.For(FormUtilsSection), r.width());
        Config::Write(ini, UiSettings::kFormHeight.For(FormUtilsSection), r.height());
    }
    // The default of -1 marks a missing entry. It has to differ from 0, which is a genuine saved
    // window state.
    int Read(const Config::TIntPattern& setting) {
        return Config::Read(ini, setting.For(FormUtilsSection), -1);
    }

    // The full primary screen, including any part a taskbar takes; the new-form test uses
    // availableGeometry() instead. Tests that expect a rectangle to come back onto this screen
    // rely on it being the nearest one.
    static QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

    TTntMemIniFile ini{QString()};
};

} // namespace

// A rectangle wholly covered by the screens together stays put, even across their seam. Otherwise
// it is moved by the shortest way into one screen with its size kept, and a size beyond the whole
// desktop is cut first.
TEST(FitRectOntoScreens, MovesRectanglesOffEveryScreenOntoTheNearest) {
    // Two screens side by side, the second smaller and lower at the bottom.
    const std::vector<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    // The second screen covers x 1920 to 3200 and y 0 to 1024. The rectangle at (3000, 900) sized
    // 400 x 300 therefore moves to 3200 - 400 = 2800 and 1024 - 300 = 724, and the one from the
    // removed screen lands at 3200 - 800 = 2400 with its top unchanged.
    const struct {
        const char* what;
        QRect rect;
        QRect expected;
    } cases[] = {
        {"inside the first", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"across both", QRect(1500, 100, 800, 600), QRect(1500, 100, 800, 600)},
        {"half off the left", QRect(-400, 200, 800, 600), QRect(0, 200, 800, 600)},
        {"half off the top", QRect(300, -300, 800, 600), QRect(300, 0, 800, 600)},
        {"half off the second's right and bottom", QRect(3000, 900, 400, 300), QRect(2800, 724, 400, 300)},
        {"below the second only", QRect(2000, 1000, 400, 300), QRect(2000, 724, 400, 300)},
        {"on a removed third screen", QRect(3500, 100, 800, 600), QRect(2400, 100, 800, 600)},
        {"far above and left", QRect(-5000, -5000, 300, 200), QRect(0, 0, 300, 200)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitRectOntoScreens(c.rect, screens), c.expected) << c.what;
    // Larger than the desktop: first cut to its size.
    EXPECT_EQ(FitRectOntoScreens(QRect(-10, -10, 5000, 3000), {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}),
              QRect(0, 0, 3840, 1080));
    // With no screens there is nothing to fit into, so the rectangle comes back as given, even
    // with a negative left edge.
    EXPECT_EQ(FitRectOntoScreens(QRect(-400, 0, 10, 10), {}), QRect(-400, 0, 10, 10));
}

// The full round trip through the settings object. The form is never shown, so its geometry is
// exactly what was set, with no window manager to shift it.
TEST_F(Placement, SavesAndRestoresAResizableForm) {
    QDialog form;
    form.setGeometry(QRect(Screen().topLeft() + QPoint(40, 30), QSize(320, 240)));
    SaveFormPlacement(&form, &ini, FormUtilsSection);
    EXPECT_EQ(Read(UiSettings::kFormWindowState), 0);
    EXPECT_EQ(Read(UiSettings::kFormWidth), 320);

    QDialog other;
    // Starts at another size, so that 320 x 240 afterwards can come from nothing but the saved
    // entries.
    other.resize(100, 100);
    RestoreFormPlacement(&other, &ini, FormUtilsSection, false);
    EXPECT_EQ(other.pos(), form.pos());
    EXPECT_EQ(other.size(), QSize(320, 240));
}

TEST_F(Placement, RestoredRectangleHalfOffTheScreenComesBackOntoIt) {
    const QRect screen = Screen();
    // QRect::right() is left + width - 1. On a screen 1920 wide starting at 0 it is 1919, so the
    // saved left edge is 1819 and 100 of the 300 pixels would be visible. The restored left edge
    // is 1919 - 299 = 1620, whose last column is again 1919; the vertical numbers work the same
    // way.
    Save(0, QRect(screen.right() - 100, screen.bottom() - 50, 300, 200));
    QDialog form;
    RestoreFormPlacement(&form, &ini, FormUtilsSection, false);
    EXPECT_EQ(form.geometry(), QRect(screen.right() - 299, screen.bottom() - 199, 300, 200));
}

// Damaged numbers neither overflow nor make a window larger than the
// screens or without size.
TEST_F(Placement, ASavedSizeIsLimitedToTheScreens) {
    const QRect screen = Screen();
    const struct {
        const char* what;
        int left, top, width, height;
    } cases[] = {
        {"huge width", screen.left() + 10, screen.top() + 10, 99999999, 300},
        {"largest numbers", INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {"far corner", INT_MAX - 10, INT_MIN + 10, 300, 200},
        {"negative size", screen.left() + 10, screen.top() + 10, -500, -1},
    };
    // Writes the raw numbers instead of calling Save, because a QRect stores its corners: building
    // one from INT_MAX as both left and width would already overflow in the test itself.
    for (const auto& c : cases) {
        Config::Write(ini, UiSettings::kFormWindowState.For(FormUtilsSection), 0);
        Config::Write(ini, UiSettings::kFormLeft.For(FormUtilsSection), c.left);
        Config::Write(ini, UiSettings::kFormTop.For(FormUtilsSection), c.top);
        Config::Write(ini, UiSettings::kFormWidth.For(FormUtilsSection), c.width);
        Config::Write(ini, UiSettings::kFormHeight.For(FormUtilsSection), c.height);
        QDialog form;
        RestoreFormPlacement(&form, &ini, FormUtilsSection, false);
        // Checks containment rather than exact numbers, since the rule is just that the window
        // ends up wholly on the screen. QRect::contains() is false for a null rectangle, so a form
        // left at 0 x 0 fails too.
        EXPECT_TRUE(screen.contains(form.geometry())) << c.what;
    }
}

// A dialog whose minimum and maximum size are equal takes the saved position but not the saved 900
// x 700, which may stem from a time when its design was different or it could be resized.
TEST_F(Placement, AFixedSizeDialogKeepsItsSize) {
    Save(0, QRect(Screen().topLeft() + QPoint(20, 20), QSize(900, 700)));
    QDialog form;
    form.setFixedSize(250, 150);
    RestoreFormPlacement(&form, &ini, FormUtilsSection, false);
    EXPECT_EQ(form.size(), QSize(250, 150));
    EXPECT_EQ(form.pos(), Screen().topLeft() + QPoint(20, 20));
}

TEST_F(Placement, AMaximisedFormComesBackMaximisedAtItsPosition) {
    const QPoint at = Screen().topLeft() + QPoint(10, 10);
    // State 2 with a size larger than a usual screen: if the restore applied that size, leaving
    // the maximised state would give the user a window of 5000 x 5000.
    Save(2, QRect(at, QSize(5000, 5000)));
    QDialog form;
    form.resize(300, 200);
    RestoreFormPlacement(&form, &ini, FormUtilsSection, false);
    // The form is not shown, so this reads the requested state flag, and the geometry below is
    // still the normal one.
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.pos(), at);
    EXPECT_EQ(form.size(), QSize(300, 200)); // the normal size is not touched
}

// The fixture is built anew for this test, so the settings hold no placement and the last argument
// alone decides what happens to the form.
TEST_F(Placement, ANewFormIsPlacedInsideTheWorkAreaOnlyWhenAsked) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog form;
    form.setGeometry(QRect(work.topLeft() + QPoint(5, 5), QSize(200, 100)));
    RestoreFormPlacement(&form, &ini, FormUtilsSection, false);
    EXPECT_EQ(form.geometry(), QRect(work.topLeft() + QPoint(5, 5), QSize(200, 100)));

    RestoreFormPlacement(&form, &ini, FormUtilsSection, true);
    // A resizable form fills the work area less 50 pixels on every side: a work area of 1000 x 800
    // gives a form of 900 x 700.
    EXPECT_EQ(form.geometry(), work.adjusted(50, 50, -50, -50));

    QDialog fixed;
    fixed.setFixedSize(200, 100);
    RestoreFormPlacement(&fixed, &ini, FormUtilsSection, true);
    // A fixed-size dialog cannot fill that area, so it just moves to the corner 50 pixels in from
    // the top left.
    EXPECT_EQ(fixed.geometry(), QRect(work.topLeft() + QPoint(50, 50), QSize(200, 100)));
}

// Saving a minimised form must write nothing, or the form would come back minimised or at a
// meaningless place. Null forms and null settings have to be accepted by both functions.
TEST_F(Placement, MinimisedOrMissingObjectsAreLeftAlone) {
    QDialog form;
    form.showMinimized();
    SaveFormPlacement(&form, &ini, FormUtilsSection);
    SaveFormPlacement(nullptr, &ini, FormUtilsSection);
    SaveFormPlacement(&form, nullptr, FormUtilsSection);
    // One check covers the three saves above: -1 means the entry was never written.
    EXPECT_EQ(Read(UiSettings::kFormWindowState), -1);
    // These two calls have no result to compare; the test passes if they return.
    RestoreFormPlacement(nullptr, &ini, FormUtilsSection, true);
    RestoreFormPlacement(&form, nullptr, FormUtilsSection, true);
}

// Since the program's pixel density is fixed at 96, both conversions return their input and
// scaling a form to the screen changes nothing.
TEST(Dpi, ProgramPixelsAreAlways96ToTheInch) {
    EXPECT_EQ(ScreenPixelsPerInch(), 96);
    EXPECT_EQ(ScaleValueToDPI(17), 17);
    EXPECT_EQ(ScaleFrom96DPI(17), 17);
    QDialog form;
    form.resize(400, 300);
    ScaleToScreenDPI(&form);
    EXPECT_EQ(form.size(), QSize(400, 300));
}

// Going from 96 to 144 multiplies by 1.5: the form grows from 400 x 300 to 600 x 450, and a font
// of 11 pixels becomes 16.5, rounded to 17.
TEST(Dpi, ScalingToAnotherDensityScalesTheFormThenItsFreeChildren) {
    QDialog form;
    form.resize(400, 300);
    auto* free = new QLabel(&form);
    free->setGeometry(10, 10, 101, 20);
    QFont font = free->font();
    font.setPixelSize(11);
    free->setFont(font);
    // Has no font of its own and takes the label's by Qt's inheritance. Scaling it again after its
    // parent would give 17 * 1.5 = 25.5, so 26 instead of 17.
    auto* inherits = new QLabel(free);
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, 200, 100, 50);
    // Sits in a layout, which owns its geometry; that makes it a child that is not free, and the
    // test states no size for it.
    auto* placed = new QPushButton(panel);
    (new QVBoxLayout(panel))->addWidget(placed);

    ScaleToDPI(&form, 144);
    EXPECT_EQ(form.size(), QSize(600, 450));
    EXPECT_EQ(free->geometry(), QRect(15, 15, 152, 30)); // 151.5 rounds away from zero
    EXPECT_EQ(free->font().pixelSize(), 17);
    EXPECT_EQ(inherits->font().pixelSize(), 17); // inherited, not scaled twice
    EXPECT_EQ(panel->geometry(), QRect(0, 300, 150, 75));

    // A fixed size holds against scaling as well, just as it does against a restored placement.
    QDialog fixed;
    fixed.setFixedSize(400, 300);
    ScaleToDPI(&fixed, 144);
    EXPECT_EQ(fixed.size(), QSize(400, 300));
}

TEST(TextMeasuring, WidthsAndHeightsInTheGivenFont) {
    QWidget control;
    const QFont font = NamedFont(QStringLiteral("DejaVu Sans"), 12);
    const QFontMetrics metrics(font, &control);
    // The width includes 20 pixels of allowance on top of the bare text, while the heights below
    // are the font's plain line height.
    EXPECT_EQ(TextWidthInControl(&control, font, QStringLiteral("Genesis")),
              metrics.horizontalAdvance(QStringLiteral("Genesis")) + 20);
    EXPECT_EQ(TextHeightInControl(&control, font, QStringLiteral("Wq")), metrics.height());
    // The empty text still yields a full line height, so the height depends on the font and not on
    // the characters.
    EXPECT_EQ(FontTextHeight(&control, QStringLiteral("DejaVu Sans"), 12, QString()), metrics.height());
    EXPECT_GT(FontTextHeightOnDisplay(QStringLiteral("DejaVu Sans"), 24, QStringLiteral("W")), metrics.height());
    // The name "Default" stands for the application's font family, and the size of 0 given with it
    // does no harm to that lookup.
    EXPECT_EQ(NamedFont(QStringLiteral("Default"), 0).family(), QApplication::font().family());
}

// The result separates lines with a bare CR. A CR LF pair and a lone CR in the input both count as
// one break, and quotes around a line are dropped.
TEST(TextMeasuring, WordWrapTextBreaksLinesAtThePixelWidth) {
    const QString words = QStringLiteral("In the beginning God created the heaven and the earth");
    const QString wrapped = WordWrapText(QStringLiteral("'Genesis'\r\n") + words + QStringLiteral("\r\"Amen\""), 120);
    const QStringList lines = wrapped.split(u'\r');
    const QFontMetrics metrics(QApplication::font());
    // An assertion that stops the test: without at least three lines from the long sentence, the
    // checks below would say little about wrapping.
    ASSERT_GT(lines.size(), 4);
    EXPECT_EQ(lines.first(), QStringLiteral("Genesis")); // quotes and the CR LF pair gone
    EXPECT_EQ(lines.last(), QStringLiteral("Amen"));
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 120) << line.toStdString();
    // Joining the middle lines with spaces must rebuild the sentence, which proves that breaks
    // replace spaces and that no word is split, lost or repeated.
    EXPECT_EQ(lines.mid(1, lines.size() - 2).join(u' '), words);
    EXPECT_FALSE(wrapped.contains(u'\n'));
}

// The column width is the widest item's text plus 20 pixels, and the column count is how many of
// those fit into the box: an item width of 170 in 400 pixels gives 2. Wrapping is on just when
// there is more than one column.
TEST(TextMeasuring, CheckListBoxColumnsFollowTheWidestItem) {
    QListWidget box;
    box.resize(400, 200);
    const QString widest = QStringLiteral("Jamieson-Fausset-Brown");
    box.addItems({QStringLiteral("KJV"), widest, QStringLiteral("ASV")});
    const int itemWidth = QFontMetrics(box.font(), &box).horizontalAdvance(widest) + 20;
    EXPECT_EQ(FitCheckListBoxColumns(&box), 400 / itemWidth);
    EXPECT_EQ(box.isWrapping(), 400 / itemWidth > 1);
    // Room for one item and 5 pixels more: a single column, and the wrapping set by the earlier
    // call has to be switched off again.
    box.resize(itemWidth + 5, 200);
    EXPECT_EQ(FitCheckListBoxColumns(&box), 1);
    EXPECT_FALSE(box.isWrapping());
}

// DejaVu Sans tests the pitch and "No Such Font" the presence, so a font must be both installed
// and monospaced to count.
TEST(FixedPitchFonts, FoundByNameWithoutRegardToCase) {
    EXPECT_TRUE(IsFixedPitchFontInstalled(QStringLiteral("DejaVu Sans Mono")));
    EXPECT_TRUE(IsFixedPitchFontInstalled(QStringLiteral("dejavu sans mono")));
    EXPECT_FALSE(IsFixedPitchFontInstalled(QStringLiteral("DejaVu Sans")));
    EXPECT_FALSE(IsFixedPitchFontInstalled(QStringLiteral("No Such Font")));
}

// The class search begins at the control itself and ignores case, giving null when nothing up the
// chain matches. ParentFormOf begins one level higher, so a form without a parent has no parent
// form.
TEST(ControlLookups, ParentsByClassNameAndForm) {
    QDialog form;
    auto* panel = new QWidget(&form);
    auto* button = new QPushButton(panel);
    EXPECT_EQ(FindParentByClassName(button, QStringLiteral("qpushbutton")), button);
    EXPECT_EQ(FindParentByClassName(button, QStringLiteral("QDIALOG")), &form);
    EXPECT_EQ(FindParentByClassName(button, QStringLiteral("QLabel")), nullptr);
    EXPECT_EQ(ParentFormOf(button), &form);
    EXPECT_EQ(ParentFormOf(&form), nullptr);
    EXPECT_EQ(ParentFormOf(nullptr), nullptr);
}

TEST(SystemColors, ResolvedThroughTheApplicationPalette) {
    InstallPaletteColorResolver();
    // The palette belongs to the whole application. The checks below are non-fatal, so the
    // restoring line at the end is reached even if one fails and later tests see the usual
    // colours.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Dark, QColor(4, 5, 6));
    QApplication::setPalette(palette);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
    EXPECT_EQ(ToQColor(clBtnShadow), QColor(4, 5, 6));
    EXPECT_EQ(ColorToRGB(TColor(0x80000000u | 25)), RGB(192, 192, 192)); // no role: the classic answer
    EXPECT_EQ(ColorToRGB(RGB(9, 8, 7)), RGB(9, 8, 7));
    // "No colour" maps to an invalid QColor, which callers can tell apart from black.
    EXPECT_FALSE(ToQColor(clNone).isValid());
    QApplication::setPalette(saved);
}

// Text in a highlight colour stays readable: a skin's pale highlight on a
// light window gives way to the fallback.
TEST(SystemColors, ReadableTextColorFallsBackWhenTooPale) {
    // The two ends of the scale: (1.0 + 0.05) / (0.0 + 0.05) = 21 for black on white, and 1 for
    // equal colours.
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, Qt::white), 1.0);
    const QColor fallback(Qt::darkBlue);
    // The same yellow appears on three backgrounds, because readability belongs to the pair and
    // not to the colour. By the usual luminance formula it reaches about 1.2 on white but about
    // 11.9 on the dark window.
    const struct {
        QColor wanted, background;
        bool readable;
    } cases[] = {
        {QColor(0x30, 0x8c, 0xc6), QColor(0xef, 0xef, 0xef), true}, // a plain style's highlight
        {QColor(255, 231, 118), QColor(227, 239, 255), false},      // a pale hot-track yellow on light blue
        {QColor(255, 231, 118), Qt::white, false},
        {QColor(255, 231, 118), QColor(40, 40, 40), true}, // on a dark window
        {QColor(0, 120, 215), Qt::white, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadableTextColor(c.wanted, c.background, fallback), c.readable ? c.wanted : fallback)
            << c.wanted.name().toStdString() << " on " << c.background.name().toStdString();
}
