/*
 * Tests how a Bible view marks verses and colours its surroundings, from pure colour and rule
 * functions up to pixels read back from a shown view. The first tests call those functions with
 * tables of cases and need no window. The PaintedView tests write settings to the program's ini,
 * let the view apply them, grab the view as an image and look for the expected colours in chosen
 * rows. The VersePainter tests replace the view by a small fake host and feed events to the
 * painter directly. The last tests restore views from settings and count how often a background
 * picture is read, drawn and complained about. Throughout, a setting must be written before the
 * view applies its colours or loads its state, or the picture shows the old value.
 */
#include "bibleview/BibleViewPainting.h"

#include "bibleview/BibleViewHosts.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/TFlashHeader.h"
#include "bibleview/uFmBibleView.h"
#include "bibleview/uFmVerseList.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/SystemColors.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/TBibleFormatOptions.h"
#include "markup/rtf/uFilters.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TVolume.h"
#include "tests/bibleview/BibleViewFixture.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PictureWait.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestVerses.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace BibleViewPainting;

// ---- The colour of the mark ------------------------------------------------

TEST(CurrentVerseColor, IsDerivedFromTheBackgroundUnlessFixed) {
    // The window colour resolves to black here: a system colour counts by
    // what it shows.
    const TScopedHook<TSystemColorResolver> blackWindow(
        SetSystemColorResolver, [](int index) { return index == COLOR_WINDOW ? RGB(0, 0, 0) : RGB(255, 255, 255); });
    // The last two arguments of the call are the change for a light background and the change for
    // a dark one. (250, 10, 100) counts as dark although its red is high, so 40 is added to each
    // channel: 250 + 40 = 290 stops at 255, 10 gives 50 and 100 gives 140.
    struct Case {
        const char* name;
        TColor fixed, back, want;
    } const cases[] = {
        {"black lightened by 40", DerivedColorMarker, RGB(0, 0, 0), RGB(40, 40, 40)},
        {"white darkened by 20", DerivedColorMarker, RGB(255, 255, 255), RGB(235, 235, 235)},
        {"channels clamped", DerivedColorMarker, RGB(250, 10, 100), RGB(255, 50, 140)},
        {"a system colour resolved first", DerivedColorMarker, clWindow, RGB(40, 40, 40)},
        {"a fixed colour on black", RGB(1, 2, 3), RGB(0, 0, 0), RGB(1, 2, 3)},
        {"a fixed colour on white", RGB(1, 2, 3), RGB(255, 255, 255), RGB(1, 2, 3)},
    };
    // With DerivedColorMarker as the fixed colour the result comes from the background; any other
    // value in the table comes back untouched on black and on white alike.
    for (const Case& c : cases)
        EXPECT_EQ(CurrentVerseColor(c.fixed, c.back, -20, 40), c.want) << c.name;
}

// The third argument is the weight of the first colour out of 255. For black over white at 128 the
// white keeps 127 parts, so each channel is (0 x 128 + 255 x 127) / 255 = 127. The ends of the
// range must give back exactly one of the two colours, with no rounding loss. The Outline colour
// looked for in the painted views rests on the same sum.
TEST(MixColors, TakesTheForegroundsShareOf255) {
    EXPECT_EQ(MixColors(RGB(0, 0, 0), RGB(255, 255, 255), 128), RGB(127, 127, 127));
    EXPECT_EQ(MixColors(RGB(200, 100, 0), RGB(0, 100, 200), 255), RGB(200, 100, 0));
    EXPECT_EQ(MixColors(RGB(200, 100, 0), RGB(0, 100, 200), 0), RGB(0, 100, 200));
}

// A dark reader colour gains 70 in each channel: (20, 30, 100) becomes (90, 100, 170), and 200 +
// 70 = 270 stops at 255. Black is exempt and stays black. The picture flag outranks the colour and
// gives clNone.
TEST(LeftDockColor, IsTheReadersColourLightenedWhenDark) {
    // The window colour is made dark on purpose. Were the lightening applied to it as well, the
    // two window cases would give (80, 90, 100) instead of (10, 20, 30).
    const TScopedHook<TSystemColorResolver> darkWindow(
        SetSystemColorResolver, [](int index) { return index == COLOR_WINDOW ? RGB(10, 20, 30) : RGB(255, 255, 255); });
    struct Case {
        const char* name;
        TColor reader;
        bool picture;
        TColor want;
    } const cases[] = {
        {"a light colour as it is", RGB(250, 240, 200), false, RGB(250, 240, 200)},
        {"a dark colour lightened", RGB(20, 30, 100), false, RGB(90, 100, 170)},
        {"channels clamped", RGB(200, 0, 0), false, RGB(255, 70, 70)},
        {"black stays black", RGB(0, 0, 0), false, RGB(0, 0, 0)},
        {"the window colour as it shows", clWindow, false, RGB(10, 20, 30)},
        {"no colour: the window's", clNone, false, RGB(10, 20, 30)},
        {"over a picture the bars keep their look", RGB(250, 240, 200), true, clNone},
    };
    // A failing row is reported by its name and the loop goes on, so one run shows every row that
    // differs.
    for (const Case& c : cases)
        EXPECT_EQ(LeftDockColor(c.reader, c.picture), c.want) << c.name;
}

// ---- Which mark a paragraph and a run get ----------------------------------

TEST(VerseMarks, FollowTheModeAndTheVerses) {
    // The settings below each change one thing against the defaults, apart from grabbing, which
    // needs both of its flags: the row with the hand tool alone still expects the box.
    const QString verseStyle = QStringLiteral("Bible Text_12");
    TMarkSettings verseMode;
    TMarkSettings paragraphMode;
    paragraphMode.ParagraphMode = true;
    TMarkSettings parallel;
    parallel.Parallel = true;
    TMarkSettings marksInVerseMode; // paragraph marks shown in verse mode
    marksInVerseMode.ParagraphsOnlyInParagraphMode = false;
    TMarkSettings grabbing;
    grabbing.HandTool = true;
    grabbing.NoHighlightInGrabMode = true;
    TMarkSettings handOnly;
    handOnly.HandTool = true;

    // Each row is put to two functions. The verse and hover columns matter for the paragraph mark
    // alone; the last column depends on nothing but the settings, because the run is asked about
    // as one of the current verse in every row. That is why the reading-plan foot, which belongs
    // to no verse, still expects a tint: its settings are those of the parallel view.
    struct Case {
        const char* name;
        TMarkSettings settings;
        QString style, item;
        int verse, hover;
        TParagraphMark paragraph;
        bool tintsCurrentRun;
    } const cases[] = {
        // The current verse is 5.
        {"current verse boxed", verseMode, verseStyle, {}, 5, 0, TParagraphMark::CurrentVerse, false},
        {"box wins over the hover", verseMode, verseStyle, {}, 5, 5, TParagraphMark::CurrentVerse, false},
        {"hovered verse framed", verseMode, verseStyle, {}, 6, 6, TParagraphMark::HoverFrame, false},
        {"another verse", verseMode, verseStyle, {}, 6, 7, TParagraphMark::None, false},
        {"not a verse paragraph", verseMode, QStringLiteral("Heading"), {}, 5, 5, TParagraphMark::None, false},
        {"hand tool alone keeps the box", handOnly, verseStyle, {}, 5, 0, TParagraphMark::CurrentVerse, false},
        {"paragraph mode tints runs", paragraphMode, verseStyle, {}, 5, 5, TParagraphMark::None, true},
        {"parallel view tints runs", parallel, verseStyle, {}, 5, 5, TParagraphMark::None, true},
        {"paragraph marks in verse mode tint runs", marksInVerseMode, verseStyle, {}, 5, 0, TParagraphMark::None,
         true},
        {"grab mode hides the mark, not the hover", grabbing, verseStyle, {}, 5, 5, TParagraphMark::HoverFrame,
         false},
        {"reading-plan head", verseMode, QString(), QStringLiteral("reading_plan_tbl_start"), 0, 0,
         TParagraphMark::PlanStart, false},
        {"reading-plan foot", parallel, QString(), QStringLiteral("reading_plan_tbl_stop"), 0, 0,
         TParagraphMark::PlanStop, true},
    };
    // The run test compares whole verse references, while the paragraph test compares plain verse
    // numbers with 5. The two kinds of current verse are unrelated here, and index 100 is just a
    // reference to compare with itself and with its neighbour.
    const TBCV current = VerseIndexToBCV(100);
    for (const Case& c : cases) {
        // The order of precedence the rows pin down is: the current verse's box first, then the
        // hover frame, then nothing. When grab mode hides the box the hover frame of the same
        // verse comes through, but in paragraph mode and parallel view neither appears.
        EXPECT_EQ(ParagraphMark(c.settings, c.style, c.item, c.verse, 5, c.hover), c.paragraph) << c.name;
        EXPECT_EQ(TintsTextRun(c.settings, false, current, current), c.tintsCurrentRun) << c.name;
    }
    // Runs of other verses, verse numbers and notes stay as they are.
    EXPECT_FALSE(TintsTextRun(paragraphMode, false, VerseIndexToBCV(101), current));
    // The second argument being true stands for a verse number or a note, which keeps its look
    // even inside the current verse. In the next check a run with reference 0 is not taken for the
    // current verse either.
    EXPECT_FALSE(TintsTextRun(paragraphMode, true, current, current));
    EXPECT_FALSE(TintsTextRun(paragraphMode, false, 0, current));
}

// ---- The flash header's rules ------------------------------------------------

TEST(FlashHeaderHeight, ScalesTheMeasureAndKeepsAMinimum) {
    // The division drops the fraction: (13 + 2) x 120 / 96 is 18.75 and gives 18, and (8 + 2) x
    // 120 / 96 is 12.5, so 12, which the minimum lifts to 14. A measure of 0 or -1 goes through
    // the same sum, gives 2 or 1, and is lifted likewise.
    struct Case {
        int measured, ppi, want;
    } const cases[] = {
        {13, 120, 18}, // (13 + 2) x 120 / 96
        {8, 120, 14},  // 12, raised
        {16, 96, 18},
        {0, 96, 14}, // measuring failed
        {-1, 144, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFlashHeader::StripHeight(c.measured, c.ppi), c.want) << c.measured << " at " << c.ppi;
}

// ---- On the view -------------------------------------------------------------

const QString PaintingSection = QStringLiteral("tlbx._bible_view_paint");

// Gives each test one shown view with two sample Bibles, a white background and its own ini
// section. Tests write a setting, call ShowJohn3 to have it applied, then grab the text area and
// read pixels relative to its top left corner.
class PaintedView : public BibleViewFixture {
protected:
    // If the Bibles did not open, the function returns early and view stays null, so nothing in
    // this class may be used in that case. The settings are written before the view is made, so
    // that it starts with them.
    void SetUp() override {
        BibleViewFixture::SetUp();
        OpenSampleBibles();
        if (!Opened())
            return;
        Set(QStringLiteral("dbv.def.back.color"), QString::number(RGB(255, 255, 255)));
        Config::Write(BibleViewSettings::kViewVerseInView.For(PaintingSection), 2); // the verse at the top

        view = NewView(PaintingSection);
        Show(*view);
    }
    // The view goes first, while what the base fixture set up still exists. Left to the member's
    // own destructor it would outlive the base's TearDown.
    void TearDown() override {
        view.reset();
        BibleViewFixture::TearDown();
    }

    // Only the ini changes here; the view shows the new value once its colours are applied or it
    // is refreshed.
    void Set(const QString& key, const QString& value) { GetConfigIni()->WriteString(PaintingSection, key, value); }
    // The colours are applied before the chapter is shown, and the events are processed last so
    // that layout and painting queued by either step are done before a test grabs the image. John
    // 3:16 becomes the current verse, which is why the tests look for the mark at verse 16.
    void ShowJohn3() {
        view->ApplyColors();
        view->ShowChapter(VerseIndexToVsRefArray(John3v16), kjv);
        QApplication::processEvents();
    }
    // The viewport is the widget that receives the mouse and holds the drawn text, so its corner
    // is the origin for both the events sent and the pixels read.
    QWidget& Area() const { return *view->Reader().viewport(); }
    // The view as drawn, cut to the reader's text area.
    QImage Grab() const {
        // The whole view is grabbed rather than the text area alone, so anything lying over the
        // text is in the picture too. The cut uses widget coordinates as pixel positions, which
        // agree when the device pixel ratio is 1.
        return view->grab().toImage().copy(QRect(Area().mapTo(view.get(), QPoint(0, 0)), Area().size()));
    }
    // The middle of the verse's lines in the text area.
    int VerseMiddle(int verse) {
        // Takes the halfway point between the top of this verse and the top of the next: with tops
        // at 100 and 140 the answer is 120, then moved from document to client coordinates. The
        // next verse must therefore exist as well.
        const auto name = [](int v) { return QString::fromStdString(DocumentMarkers::VerseCheckpointName(v)); };
        const auto top = view->Reader().GetCheckpointY(name(verse));
        const auto next = view->Reader().GetCheckpointY(name(verse + 1));
        // An EXPECT is used because a fatal assertion cannot leave a function that returns a
        // value. If a checkpoint is missing the test is marked failed, and value_or keeps the sum
        // below from reading an empty optional.
        EXPECT_TRUE(top && next);
        return view->Reader().DocumentToClient(QPoint(0, (top.value_or(0) + next.value_or(0)) / 2)).y();
    }
    // Whether any pixel of the row between the two x values passes.
    static bool RowHas(const QImage& image, int y, int x0, int x1, const std::function<bool(QColor)>& test) {
        // The range is half open, so x1 itself is not read. A row outside the image yields invalid
        // colours, which match no wanted colour; a check that something is absent therefore means
        // something only for a row that is in view.
        for (int x = x0; x < x1; ++x)
            if (test(image.pixelColor(x, y)))
                return true;
        return false;
    }
    // The match is exact, with no tolerance, so smoothed letter edges count only when they happen
    // to hit the very same colour.
    static std::function<bool(QColor)> Is(QColor wanted) {
        return [wanted](QColor c) { return c == wanted; };
    }
    // The left margin, where the box and the brackets show beside the text.
    static constexpr int MarginEnd = 9;

    std::unique_ptr<TfmBibleView> view;
};

// These two hold for the white background written in SetUp, with black text and no fixed mark
// colour. A test that changes the background or the mark colour needs other values: 255 - 20 = 235
// no longer applies then.
const QColor Mark(235, 235, 235);    // white darkened by 20
const QColor Outline(127, 127, 127); // black text over white at 128/255

// Only the margin beside the text is searched, since letters inside the box could give the same
// grey. Both the fill and the outline must be there for verse 16, and the fill must be missing
// beside verse 17, which shows that the box ends with its verse.
TEST_F(PaintedView, TheCurrentVerseIsBoxedInTheDerivedColour) {
    ShowJohn3();
    const QImage image = Grab();
    EXPECT_TRUE(RowHas(image, VerseMiddle(16), 0, MarginEnd, Is(Mark)));
    EXPECT_TRUE(RowHas(image, VerseMiddle(16), 0, MarginEnd, Is(Outline)));
    EXPECT_FALSE(RowHas(image, VerseMiddle(17), 0, MarginEnd, Is(Mark)));

    // On black the mark is lighter; a fixed colour is taken as it is.
    Set(QStringLiteral("dbv.def.back.color"), QStringLiteral("0"));
    // Black plus 40 in each channel gives (40, 40, 40). The background stays black for the fixed
    // colour tried next, so finding (200, 30, 30) there shows that the fixed colour replaces the
    // derived one.
    ShowJohn3();
    EXPECT_TRUE(RowHas(Grab(), VerseMiddle(16), 0, MarginEnd, Is(QColor(40, 40, 40))));
    Config::Write(BibleViewSettings::kViewActiveVerseColor.For(PaintingSection), int(RGB(200, 30, 30)));
    ShowJohn3();
    EXPECT_TRUE(RowHas(Grab(), VerseMiddle(16), 0, MarginEnd, Is(QColor(200, 30, 30))));
}

// The background (20, 30, 100) is dark, so the bar shows it with 70 added to each channel, as the
// dock colour rule demands. The bottom left pixel is read as a piece of the bar's own ground.
TEST_F(PaintedView, TheViewToolbarStandsOnTheReadersColour) {
    Set(QStringLiteral("dbv.def.back.color"), QString::number(RGB(20, 30, 100)));
    ShowJohn3();
    QToolBar* bar = view->ViewToolbar();
    ASSERT_TRUE(bar->isVisible());
    const QImage image = bar->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, image.height() - 1), QColor(90, 100, 170));
}

TEST_F(PaintedView, InParagraphModeOnlyTheVersesRunsAreTinted) {
    Set(QStringLiteral("dbv.paragraph.mode"), QStringLiteral("1"));
    ShowJohn3();
    const QImage image = Grab();
    // No box beside the text; the tint lies behind the verse's own words,
    // from the line where verse 16 begins to the line where 17 begins.
    const auto lineTop = [&](int verse) {
        const auto y = view->Reader().GetCheckpointY(QString::fromStdString(DocumentMarkers::VerseCheckpointName(verse)));
        EXPECT_TRUE(y);
        return view->Reader().DocumentToClient(QPoint(0, y.value_or(0))).y();
    };
    // A checkpoint gives the top of the line in which its verse begins, and verse 17 may begin in
    // the middle of a line that still holds words of 16. Two line heights are added below so that
    // this shared line counts as part of the allowed band.
    const int first = lineTop(16), last = lineTop(17) + view->Reader().fontMetrics().height() * 2;
    int tinted = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The three leftmost columns must be free of the mark in every row of the image, which
        // rules out a box around the paragraph.
        ASSERT_FALSE(RowHas(image, y, 0, 3, Is(Mark))) << y;
        int marked = 0; // a tinted row has many; the edges of letters a few
        for (int x = 0; x < image.width(); ++x)
            marked += image.pixelColor(x, y) == Mark;
        // More than 40 pixels of exactly the mark's colour make a row count as tinted. Each such
        // row has to lie from the first line of the verse up to, but not including, the lower
        // limit.
        if (marked > 40) {
            ++tinted;
            EXPECT_GE(y, first);
            EXPECT_LT(y, last);
        }
    }
    // Without this the test would pass on an image with no tint at all, since the limits above are
    // checked for tinted rows alone.
    EXPECT_GT(tinted, 0);
}

// Verse 18 is used because the current verse, 16, would show its box instead of the hover frame.
TEST_F(PaintedView, HoverBracketsFollowTheMouseAndGoWithTheFocus) {
    ShowJohn3();
    const int y = VerseMiddle(18);
    QMouseEvent move(QEvent::MouseMove, QPointF(100, y), Area().mapToGlobal(QPointF(100, y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The event is delivered straight to the viewport and handled before the call returns, so the
    // hover verse can be read at once without moving the real pointer.
    QApplication::sendEvent(&Area(), &move);
    EXPECT_EQ(view->HoverVerse(), 18);
    QImage image = Grab();
    EXPECT_TRUE(RowHas(image, y, 0, MarginEnd, Is(Outline)));
    EXPECT_FALSE(RowHas(image, y, 0, MarginEnd, Is(Mark))); // brackets, not a box
    // Only the rounded ends: the top edge is open in the middle.
    const int top = view->Reader().DocumentToClient(
        QPoint(0, *view->Reader().GetCheckpointY(QString::fromStdString(DocumentMarkers::VerseCheckpointName(18)))))
                        .y();
    // Five rows around the top edge are counted, leaving out 40 columns at each side where the
    // rounded ends lie. A closed box would add at least one full line of width - 80 pixels. The
    // limit is a quarter of that, which leaves room for letter edges of the same grey: with a
    // width of 480 a line has 400 pixels and fewer than 100 are allowed.
    int edge = 0; // outline pixels along the top, where a box would have a whole line
    for (int row = top - 3; row <= top + 1; ++row)
        for (int x = 40; x < image.width() - 40; ++x)
            edge += image.pixelColor(x, row) == Outline;
    EXPECT_LT(edge, (image.width() - 80) / 4);

    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    // The focus is taken from the reader's focus proxy, the widget that receives keyboard focus on
    // the reader's behalf. The hover verse must drop to 0 and the brackets must be gone from the
    // next grab.
    QApplication::sendEvent(view->Reader().focusProxy(), &focusOut);
    EXPECT_EQ(view->HoverVerse(), 0);
    EXPECT_FALSE(RowHas(Grab(), y, 0, MarginEnd, Is(Outline)));
}

TEST_F(PaintedView, ABackgroundPictureShowsThroughTheBox) {
    // Rows of changing colour, so that a misplaced read of what lies
    // beneath shows.
    QTemporaryDir dir;
    // Red stays at 250 while green rises and blue falls by 4 with each row, from (250, 0, 255) to
    // (250, 252, 3). One row of error therefore changes the blended green or blue by about 3,
    // enough for the exact comparison below to miss.
    QImage picture(8, 64, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(250, y * 4, 255 - y * 4));
    const QString file = dir.filePath(QStringLiteral("back.png"));
    ASSERT_TRUE(picture.save(file));
    Config::Write(BibleViewSettings::kViewBackgroundImage.For(PaintingSection), file);
    Config::Write(BibleViewSettings::kViewBackgroundStyle.For(PaintingSection),
                  int(TBackgroundStyle::bsTiled));
    ShowJohn3();
    // The picture may still be on its way when the chapter has been shown; a grab made too early
    // would hold the plain background.
    ASSERT_TRUE(WaitUntil([this] { return !RvBackgroundWaiting(view->Reader()); })) << "read";
    const QImage image = Grab();
    const int lightness = 221; // of (235, 235, 235)
    // The picture keeps 221 parts of 256 and the fill gets the remaining 35. For the red channel,
    // 250 beneath and 235 as the fill: (221 x 15 + 256 x 235) / 256 = 63475 / 256, which gives
    // 247.
    const auto blend = [&](int beneath, int fill) { return (lightness * (beneath - fill) + 256 * fill) / 256; };
    int matched = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        const int y = VerseMiddle(16) + dy;
        // The tiles start at the top of the text area, so row y of the image lies over row y
        // modulo 64 of the picture. Column 0 stands for them all because a row of the picture has
        // a single colour.
        const QRgb under = picture.pixel(0, y % picture.height());
        const QColor want(blend(qRed(under), 235), blend(qGreen(under), 235), blend(qBlue(under), 235));
        matched += RowHas(image, y, 0, MarginEnd, Is(want));
        EXPECT_FALSE(RowHas(image, y, 0, MarginEnd, Is(Mark))) << "an opaque box at " << y;
    }
    // Seven rows, from 3 above the middle to 3 below, must each contain their own blended colour.
    // A single colour smeared over the box would match one of them at most.
    EXPECT_EQ(matched, 7);
    // The same on screen, where the view paints into the window's store.
    view->repaint();
    // The repaint before this is immediate, so the window already holds the new drawing when the
    // screen is read. Column 5 lies in the margin, inside the box, and is compared with the grab
    // that passed the checks above.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage().copy(
        QRect(Area().mapTo(view.get(), QPoint(0, 0)), Area().size()));
    for (int dy = -3; dy <= 3; ++dy) {
        const int y = VerseMiddle(16) + dy;
        EXPECT_EQ(screen.pixel(5, y), image.pixel(5, y)) << y;
    }
    // Outside the box the picture itself.
    const int y = VerseMiddle(17);
    // Beside verse 17 there is no box, so the pixel must equal the picture exactly, with no
    // blending.
    EXPECT_EQ(image.pixel(1, y), picture.pixel(1, y % picture.height()));

    // Taken out of the settings, the picture goes.
    Config::Write(BibleViewSettings::kViewBackgroundImage.For(PaintingSection), QString());
    ShowJohn3();
    // The opaque mark appears again once no picture lies beneath, so finding the plain (235, 235,
    // 235) shows both that the picture is gone and that the box went back to a solid fill.
    EXPECT_TRUE(RowHas(Grab(), VerseMiddle(16), 0, MarginEnd, Is(Mark)));
}

TEST_F(PaintedView, TheReadingsHeadAndFootRowsAreShadedWithALineOutside) {
    // The plan's passage has to be set before the chapter is shown, as the head and foot rows are
    // items of the document built for it. The verse placement is changed from the fixture's 2 to
    // 1, and the loop below insists that both rows lie wholly in the image.
    view->ReadingPlanSession.Urls = {QStringLiteral("43.3.16-43.3.17")};
    Config::Write(BibleViewSettings::kViewVerseInView.For(PaintingSection), 1);
    ShowJohn3();
    const QImage image = Grab();
    TRVDocument& doc = view->Reader().Document();
    const QColor line = ToQColor(GlobalUtils::ColorWithLuminance(DerivedColorMarker, 150));
    const QColor tint = ToQColor(GlobalUtils::ColorWithLuminance(DerivedColorMarker, 200));
    int banners = 0;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        // The two rows are found by item name, and start tells them apart. The foot mirrors the
        // head: its line is at the bottom instead of the top, and its tint fades upwards.
        const bool start = doc.GetItemName(i) == u"reading_plan_tbl_start";
        if (!start && doc.GetItemName(i) != u"reading_plan_tbl_stop")
            continue;
        ++banners;
        const QRect docRect = *view->Reader().GetItemRect(doc, i);
        const QRect rect(view->Reader().DocumentToClient(docRect.topLeft()), docRect.size());
        // This has to stop the test before any pixel is read, since the row function takes its
        // columns from this rectangle.
        ASSERT_TRUE(image.rect().contains(rect)) << "the passage is in view";
        // Each row by its commonest colour: the picture and the words cover
        // only some of it.
        const auto row = [&](int y) {
            // Counts each colour of the row and takes the one with the highest count. On a tie the
            // lowest colour value wins, because the map is in ascending order and max_element
            // keeps the first of equals.
            std::map<QRgb, int> counts;
            for (int x = rect.left(); x <= rect.right(); ++x)
                ++counts[image.pixel(x, y)];
            return QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first);
        };
        EXPECT_EQ(row(start ? rect.top() : rect.bottom()), line) << start;
        // The tint on the outer edge fades to the background inside (the
        // rows next to each edge hold the cells' own borders).
        const QColor outer = row(start ? rect.top() + 2 : rect.bottom() - 2);
        const QColor inner = row(start ? rect.bottom() - 5 : rect.top() + 5);
        // The shade is compared in the red channel alone and may be off by 4, because two rows in
        // from the edge the fade has already begun. The inner row has only to be lighter than the
        // outer one; no exact value is asked of it.
        EXPECT_LE(std::abs(outer.red() - tint.red()), 4) << start;
        EXPECT_GT(inner.red(), outer.red()) << start;
    }
    // A document without the rows would otherwise pass, as the loop would have nothing to check.
    EXPECT_EQ(banners, 2);
}

// ---- The flash header on the view ------------------------------------------

TEST_F(PaintedView, TheFlashHeaderCaptionsTheColumns) {
    TFakeMarkupModules modules;
    TPlainModule& commentary = modules.AddCommentary(QStringLiteral("notes"));
    commentary.SetAbbreviation(QStringLiteral("Notes"));
    const TModules cmts{&commentary};
    const QString k = kjv->ShortTitle(), s = second->ShortTitle();
    ASSERT_FALSE(k.isEmpty());
    // In the parallel view the columns run through the Bibles first and then the commentaries:
    // with two Bibles, column 2 is the first commentary and column 3 is past the end, hence empty.
    // The single view has one Bible column whatever the list holds, so the commentary moves to
    // column 1. Only the parallel Bible captions have a space in front; every other caption that
    // is not empty has one behind.
    struct Case {
        TViewType type;
        int column;
        QString want;
    } const cases[] = {
        {TViewType::vtParallel, 0, u' ' + k + u' '},
        {TViewType::vtParallel, 1, u' ' + s + u' '},
        {TViewType::vtParallel, 2, QStringLiteral("Notes ")},
        {TViewType::vtParallel, 3, QString()},
        {TViewType::vtSingle, 0, k + u' '},
        {TViewType::vtSingle, 1, QStringLiteral("Notes ")},
        {TViewType::vtSingle, 2, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFlashHeader::ColumnCaption(c.type, c.column, {kjv, second}, kjv, cmts), c.want)
            << int(c.type) << " " << c.column;
}

TEST_F(PaintedView, TheFlashHeaderShowsOverTwoBiblesWithBlackCaptionsForASystemColour) {
    // Window text resolves to blue here; the captions must not follow it.
    const TScopedHook<TSystemColorResolver> blueText(SetSystemColorResolver, [](int index) {
        return index == COLOR_WINDOWTEXT ? RGB(0, 0, 255) : RGB(255, 255, 255);
    });
    // The setting stores the number of the system colour, not the blue it resolves to, so the
    // header can tell a system colour from a chosen one.
    Set(QStringLiteral("dbv.def.font.color"), QString::number(clWindowText));
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {kjv, second}, {});
    QApplication::processEvents();
    ASSERT_TRUE(view->FlashHeaderShown());
    TFlashHeader& header = view->FlashHeader();
    EXPECT_TRUE(header.isVisible());
    // The strip must start at the text area's corner and span its full width, measured in the
    // view's coordinates because the header's geometry is relative to its parent.
    EXPECT_EQ(header.geometry().topLeft(), Area().mapTo(view.get(), QPoint(0, 0)));
    EXPECT_EQ(header.width(), Area().width());
    EXPECT_GE(header.height(), TFlashHeader::MinimumHeight);
    EXPECT_EQ(view->FlashHeaderHeight(), header.height());

    const QImage strip = header.Render();
    // A caption over each column: dark pixels in both halves, none blue.
    const auto darkIn = [&](int x0, int x1) {
        // QColor's value is the largest of the three channels, so a pixel is dark only if all are
        // below 110. Pure blue has a value of 255 and would not count, so captions drawn in the
        // resolved system colour would fail here as well.
        for (int y = 0; y < strip.height(); ++y)
            if (RowHas(strip, y, x0, x1, [](QColor c) { return c.value() < 110; }))
                return true;
        return false;
    };
    EXPECT_TRUE(darkIn(0, strip.width() / 2));
    EXPECT_TRUE(darkIn(strip.width() / 2, strip.width()));
    // Blue must exceed red by more than 40 to count as coloured, which lets the slight colour
    // fringes of smoothed letters pass.
    for (int y = 0; y < strip.height(); ++y)
        ASSERT_FALSE(RowHas(strip, y, 0, strip.width(), [](QColor c) { return c.blue() > c.red() + 40; })) << y;
    // The background (white) is lightened by the bias and stays white.
    int white = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            white += strip.pixelColor(x, y) == QColor(255, 255, 255);
    // More than half of the strip has to be pure white; the captions cover the smaller part.
    EXPECT_GT(white, strip.width() * strip.height() / 2);

    // A coloured text colour draws as it is.
    Set(QStringLiteral("dbv.def.font.color"), QString::number(RGB(0, 0, 200)));
    // The refresh makes the view take up the new text colour. The header reference taken earlier
    // is used again after it and after the later change of chapter, so the view has to keep the
    // same header object through both.
    view->RefreshView();
    const QImage blue = header.Render();
    bool found = false;
    for (int y = 0; y < blue.height() && !found; ++y)
        found = RowHas(blue, y, 0, blue.width(), [](QColor c) { return c.blue() > c.red() + 40; });
    EXPECT_TRUE(found);

    // One Bible without commentaries: no header.
    view->ShowChapter(VerseIndexToVsRefArray(John3v16), kjv);
    EXPECT_FALSE(header.isVisible());
}

// At the top of a parallel chapter the header table (the chapter's title
// and its links) begins below the strip; without the strip the text begins
// at the usual margin again.
TEST_F(PaintedView, NothingOfTheChapterLiesUnderTheFlashHeader) {
    const QString header = QStringLiteral("_HEADER_SECTION_");
    // The first verse of a chapter is chosen so that the document stands at its very top. The
    // scroll position of 0 checked below matters: in a scrolled document the header table could
    // lie under the strip for a reason that has nothing to do with the margin.
    view->ShowParallel(VerseIndexToVsRefArray(GlobalUtils::BookChapterVerseToVerseIndex(23, 53, 1)), {kjv, second},
                       {});
    QApplication::processEvents();
    ASSERT_TRUE(view->FlashHeaderShown());
    EXPECT_EQ(view->Reader().ScrollY(), 0);
    const std::optional<int> top = view->Reader().GetCheckpointY(header);
    ASSERT_TRUE(top);
    EXPECT_GE(view->Reader().DocumentToClient(QPoint(0, *top)).y(), view->FlashHeader().height());

    view->ShowChapter(VerseIndexToVsRefArray(GlobalUtils::BookChapterVerseToVerseIndex(23, 53, 1)), kjv);
    QApplication::processEvents();
    const std::optional<int> single = view->Reader().GetCheckpointY(header);
    ASSERT_TRUE(single);
    // The limit is the smallest height a strip can have, so a top margin still reserved for the
    // strip would fail here.
    EXPECT_LT(view->Reader().DocumentToClient(QPoint(0, *single)).y(), TFlashHeader::MinimumHeight);
}

// ---- Through a fake host ---------------------------------------------------

// Nothing but what the painter asks of its view.
class TFakePainterHost final : public IVersePainterHost {
public:
    QWidget* Frame() override { return &frame; }
    const QString& IniSection() const override { return section; }
    TViewType ViewType() const override { return TViewType::vtSingle; }
    int VerseAbsolute() const override { return 1; }
    int VerseAtPoint(int, int) override { return underMouse; }
    bool HandToolOn() const override { return handTool; }
    const TParsingHelper& ParsingHelper() const override { return helper; }
    void RepaintBars() override { ++repaints; }

    QWidget frame;
    QString section = QStringLiteral("tlbx._bible_view_painter");
    int underMouse = 0;
    bool handTool = false;
    int repaints = 0;
    TParsingHelper helper;
};

// The rows share one painter and build on each other, so their order counts. After 7 the move over
// no verse leaves 7; a selecting drag moves on to 9; the hand's drag over 12 leaves 9; and the
// same hand without a button reaches 12, which the focus checks then start from.
TEST(VersePainter, TheHoverMarkFollowsTheMouseButNotAHandDragAndGoesWithTheReadersFocus) {
    TFakePainterHost host;
    // The order of these locals matters. The reader is a child of the host's frame and stands on
    // the stack, so it must be destroyed before the frame, which would otherwise try to delete it;
    // the painter refers to both and goes first of all.
    TRichViewEdit reader(&host.frame);
    TVersePainter painter(host, reader);
    QWidget& area = *reader.viewport();
    struct Case {
        const char* what;
        bool handTool;
        Qt::MouseButtons buttons;
        int underMouse;
        int hover;
    };
    const Case cases[] = {
        {"a move over a verse", false, Qt::NoButton, 7, 7},
        {"a move over no verse keeps it", false, Qt::NoButton, 0, 7},
        {"a drag to select", false, Qt::LeftButton, 9, 9},
        {"the hand dragging the text", true, Qt::LeftButton, 12, 9},
        {"the hand only moving", true, Qt::NoButton, 12, 12},
    };
    for (const Case& c : cases) {
        host.handTool = c.handTool;
        host.underMouse = c.underMouse;
        // For a move the button argument is always none; what is held down is told by the set of
        // buttons, which is what separates a drag from a plain move.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), area.mapToGlobal(QPointF(5, 5)), Qt::NoButton, c.buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(&area, &move);
        EXPECT_EQ(painter.HoverVerse(), c.hover) << c.what;
    }

    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&host.frame, &focusOut);
    EXPECT_EQ(painter.HoverVerse(), 12) << "the frame's focus is not the reader's";
    QApplication::sendEvent(&area, &focusOut);
    EXPECT_EQ(painter.HoverVerse(), 0);
}

// The same event is sent to the reader's viewport and then to the frame. The count of bar repaints
// must stay at 0 after the first and be exactly 1 after the second.
TEST(VersePainter, OnlyAPaletteChangeOfTheFrameAppliesTheColoursAgain) {
    TFakePainterHost host;
    TRichViewEdit reader(&host.frame);
    TVersePainter painter(host, reader);
    QEvent change(QEvent::PaletteChange);
    QApplication::sendEvent(reader.viewport(), &change);
    EXPECT_EQ(host.repaints, 0);
    QApplication::sendEvent(&host.frame, &change);
    EXPECT_EQ(host.repaints, 1) << "the bars show the new colours";
}

// ---- The background picture of a restored view ------------------------------

// A Bible view restored as the program restores it (its settings read before
// the window shows, the palette the frame is given when the window takes it
// in, then shown) draws its background picture once, after its first paint;
// colours applied again lay the same picture on them.
class BibleViewBackground : public BibleViewFixture {
protected:
    // The tests below restore their views from settings and hand them no Bible, so a default one
    // is set for the program beforehand.
    void SetUp() override {
        BibleViewFixture::SetUp();
        OpenSampleBibles();
        if (!Opened())
            return;
        MakeKjvDefault();
    }

    TFakeMarkupModules modules;
};

TEST_F(BibleViewBackground, ARestoredViewDrawsItsPictureOnceAfterItsFirstPaint) {
    const struct {
        const char* Name;
        TViewType Type;
    } cases[] = {{"a passage", TViewType::vtSingle}, {"a verse list", TViewType::vtVerseList}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A file and a picture of its own (the program keeps a picture by
        // its bytes), as good as read for the first time.
        const QString file = Root(QStringLiteral("back%1.wmf").arg(++number));
        {
            // The inner block closes the file before the view reads it; until then part of the
            // bytes could still sit in the write buffer. The height differs with the number, 735
            // and then 750, so the second file cannot be answered from the picture kept for the
            // first.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(MetafileBytes::Wmf(1440, 720 + 15 * number, 1440, 0x0000FF));
        }
        const QString section = QStringLiteral("tlbx._bible_view_%1").arg(number);
        Config::Write(BibleViewSettings::kViewType.For(section), int(c.Type));
        Config::Write(BibleViewSettings::kViewBackgroundImage.For(section), file);
        Config::Write(BibleViewSettings::kViewBackgroundStyle.For(section), int(TBackgroundStyle::bsTiled));
        // Both counters run on for the whole program, so the starting values are remembered and
        // later compared by difference.
        const qint64 drawings = PicturesDrawn();
        const qint64 reads = RvBackgroundFileReads();

        auto view = NewView(section);
        view->LoadState(*GetConfigIni(), section);
        // Setting the palette sends the view a palette change while it is still hidden. Neither
        // counter may move for it, nor for the settings loaded just before.
        view->setPalette(QPalette(Qt::darkCyan));
        EXPECT_EQ(PicturesDrawn(), drawings) << "nothing drawn before the window shows";
        EXPECT_EQ(RvBackgroundFileReads(), reads);

        Show(*view);
        auto* list = dynamic_cast<TfmVerseList*>(view->VerseList());
        // A verse list shows its text in a reader of its own, so in that case the picture is
        // awaited there. If the cast finds no list, the view's own reader is taken instead.
        TRichView& shown = c.Type == TViewType::vtVerseList && list ? list->Reader() : view->Reader();
        ASSERT_TRUE(WaitUntil([&shown] { return !shown.BackgroundBitmap().isNull(); }));
        EXPECT_EQ(shown.BackgroundBitmap().pixelColor(48, 24), QColor(Qt::red));
        // Waiting for the bitmap shows only that a drawing happened; these two checks show that it
        // happened once, from a single read of the file.
        EXPECT_EQ(PicturesDrawn(), drawings + 1);
        EXPECT_EQ(RvBackgroundFileReads(), reads + 1);

        view->ApplyColors();
        // Each of the two steps makes the view apply its colours anew: the first by a direct call,
        // the second by a palette change. The counters are read after pending events have run, so
        // work put off until later would be noticed too.
        view->setPalette(QPalette(Qt::darkGreen));
        QApplication::processEvents();
        EXPECT_EQ(PicturesDrawn(), drawings + 1) << "the colours applied again";
        EXPECT_EQ(RvBackgroundFileReads(), reads + 1);
        // In the verse list's case this is the other reader, not the one awaited above. It has the
        // picture as well, although the counters show no second drawing and no second read.
        EXPECT_FALSE(view->Reader().BackgroundBitmap().isNull());
    }
}

// The options set to a picture the view cannot draw after a good one: the
// views show none (not the old picture) and the program says why once,
// however many views apply the choice and however often the colours are
// applied again; the setting keeps the user's choice, and a view restored
// from it shows none and says nothing.
TEST_F(BibleViewBackground, APictureChosenThatCannotBeDrawnShowsNoneAndIsSaidOnce) {
    const QString good = Root(QStringLiteral("good.wmf"));
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    // Each case names the words its message must contain. The damaged picture is the good one cut
    // to its first 30 bytes, so that the two failures come from different stages: one from reading
    // the file, the other from drawing it.
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Said;
    } cases[] = {
        {"damaged", wmf.left(30), "the picture is damaged"},
        {"too complex to draw", MetafileBytes::WmfBeyondTheBudget(), "the picture is too complex to draw"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            QFile out(good);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(wmf);
        }
        const QString bad = Root(QStringLiteral("bad%1.wmf").arg(++number));
        {
            QFile out(bad);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.Bytes);
        }
        const QString section = QStringLiteral("tlbx._bible_view_bad%1").arg(number);
        Config::Write(BibleViewSettings::kViewBackgroundImage.For(section), good);
        Config::Write(BibleViewSettings::kViewBackgroundStyle.For(section), int(TBackgroundStyle::bsTiled));
        // Made anew for each case, so the count of messages starts at 0. It is declared before the
        // views and so is destroyed after them, which means a message raised while a view closes
        // would still be recorded.
        RecordedBoxes boxes;
        std::vector<std::unique_ptr<TfmBibleView>> views;
        for (int i = 0; i < 2; ++i) {
            views.push_back(NewView(section));
            views.back()->LoadState(*GetConfigIni(), section);
            Show(*views.back());
        }
        // Both views must show the good picture before the bad one is chosen; only then does an
        // empty bitmap later on prove that the old picture was taken away.
        for (const auto& view : views)
            ASSERT_TRUE(WaitUntil([&view] { return !view->Reader().BackgroundBitmap().isNull(); }));

        // The options applied with the bad picture.
        Config::Write(BibleViewSettings::kViewBackgroundImage.For(section), bad);
        // Both views apply the choice before either is waited for, so they meet the same failure
        // side by side. This is the situation in which two messages could appear.
        for (const auto& view : views)
            view->ApplyColors();
        for (const auto& view : views)
            ASSERT_TRUE(WaitUntil([&view] { return !RvBackgroundWaiting(view->Reader()); }));
        QApplication::processEvents();
        for (const auto& view : views) {
            // Applying the colours and repainting once more gives each view a second chance to
            // read the picture or to complain, and the events processed afterwards let any message
            // put off until later arrive before the count is checked.
            view->ApplyColors(); // the colours again, a palette change
            view->Reader().viewport()->repaint();
        }
        QApplication::processEvents();
        for (const auto& view : views)
            EXPECT_TRUE(view->Reader().BackgroundBitmap().isNull());
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_TRUE(boxes.Texts[0].contains(QLatin1String(c.Said))) << boxes.Texts[0].toStdString();
        // The message shows the path with the platform's own separators, so the expected path is
        // converted in the same way before the comparison.
        EXPECT_TRUE(boxes.Texts[0].contains(QDir::toNativeSeparators(bad)));

        // The setting and the view's saved state keep the choice.
        EXPECT_EQ(Config::Read(BibleViewSettings::kViewBackgroundImage.For(section)), bad);
        TTntMemIniFileEx saved(QString{});
        views[0]->SaveState(saved, section);
        // The saved path may be relative to the program's folder. absoluteFilePath completes a
        // relative path from there and returns an absolute one unchanged, so either form compares
        // equal to the full path.
        EXPECT_EQ(
            QDir(GetProgramFolder())
                .absoluteFilePath(Config::Read(saved, BibleViewSettings::kViewBackgroundImage.For(section))),
            bad);

        // Restored from it: none shown, nothing said.
        views.clear();
        // The earlier views are closed by now, so what this one shows comes from the settings
        // alone, which still name the bad picture.
        auto restored = NewView(section);
        restored->LoadState(*GetConfigIni(), section);
        Show(*restored);
        ASSERT_TRUE(WaitUntil([&restored] { return !RvBackgroundWaiting(restored->Reader()); }));
        QApplication::processEvents();
        EXPECT_TRUE(restored->Reader().BackgroundBitmap().isNull());
        // The message count must stay at 1: a picture that fails while a view is restored is
        // passed over in silence, unlike one the user has just chosen.
        EXPECT_EQ(boxes.Texts.size(), 1);

        // Chosen again after a good one, it is said again.
        Config::Write(BibleViewSettings::kViewBackgroundImage.For(section), good);
        // The good picture has to be applied in between. It makes the bad one a new choice, so the
        // same file with the same fault brings a second message instead of being taken for one
        // already reported.
        restored->ApplyColors();
        Config::Write(BibleViewSettings::kViewBackgroundImage.For(section), bad);
        restored->ApplyColors();
        ASSERT_TRUE(WaitUntil([&boxes] { return boxes.Texts.size() == 2; }));
        Config::Write(BibleViewSettings::kViewBackgroundImage.For(section), QString());
    }
}

} // namespace
