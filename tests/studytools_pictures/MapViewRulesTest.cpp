#include "studytools/pictures/MapViewRules.h"

#include "platform/metafile/Metafile.h"

#include <gtest/gtest.h>

using namespace MapViewRules;
using namespace Qt::StringLiterals;

namespace {

TEST(MapViewRules, ZoomBoxText) {
    const struct {
        const char* text;
        std::optional<int> percent;
    } cases[] = {
        {"150%", 150}, {"150", 150}, {" 75% ", 75}, {"abc", std::nullopt}, {"12.5%", std::nullopt},
        {"%", std::nullopt}, {"150%%", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseZoomText(QString::fromUtf8(c.text)), c.percent) << c.text;
}

TEST(MapViewRules, ZoomSteps) {
    EXPECT_EQ(ZoomInText(1.0), u"125%"_s);
    EXPECT_EQ(ZoomInText(1.25), u"156%"_s); // 156.25
    EXPECT_EQ(ZoomOutText(1.0), u"80%"_s);
    EXPECT_EQ(ZoomInText(9.0), std::nullopt);
    EXPECT_EQ(ZoomOutText(0.05), std::nullopt);
    EXPECT_EQ(ZoomOutText(0.06), u"5%"_s);
    // Ctrl with the wheel: 20 points a notch, 10 to 900.
    EXPECT_EQ(WheelZoomPercent(1.0, 120), 120);
    EXPECT_EQ(WheelZoomPercent(1.0, -120), 80);
    EXPECT_EQ(WheelZoomPercent(0.15, -120), 10);
    EXPECT_EQ(WheelZoomPercent(8.9, 120), 900);
    EXPECT_EQ(WheelScrollPixels(2.0, 120), -40);
    EXPECT_EQ(WheelScrollPixels(0.5, -120), 10);
}

TEST(MapViewRules, Fits) {
    const QSize picture(1000, 500);
    EXPECT_DOUBLE_EQ(FitScale(TZoomMode::FitWidth, 1, {520, 300}, picture), 0.5);
    EXPECT_DOUBLE_EQ(FitScale(TZoomMode::FitHeight, 1, {520, 300}, picture), 0.56);
    EXPECT_DOUBLE_EQ(FitScale(TZoomMode::FitPage, 1, {520, 300}, picture), 0.5);
    EXPECT_DOUBLE_EQ(FitScale(TZoomMode::Fixed, 1.5, {520, 300}, picture), 1.5);
    // A tiny viewport never goes below 2 %.
    EXPECT_DOUBLE_EQ(FitScale(TZoomMode::FitPage, 1, {25, 25}, picture), 0.02);
    EXPECT_DOUBLE_EQ(FitScale(TZoomMode::FitPage, 1, {520, 300}, QSize()), 1) << "no picture";
}

TEST(MapViewRules, ThumbnailAndMarker) {
    EXPECT_EQ(ThumbnailSize(150, {1000, 500}), QSize(150, 75));
    EXPECT_EQ(ThumbnailSize(150, {500, 1000}), QSize(75, 150));
    EXPECT_EQ(ThumbnailSize(150, {300, 300}), QSize(150, 150));
    EXPECT_EQ(ThumbnailSize(150, {}), QSize());
    // Half-size from the frame's size before the resize.
    const QSize half = MarkerHalfSize({1000, 500}, {150, 150});
    EXPECT_EQ(half, QSize(67, 33));
    const QRect viewport(0, 0, 400, 300);
    // Scrolled to the start, the middle and the end of a picture at scale 1.
    EXPECT_EQ(MarkerRect({1000, 500}, half, 1, QRect(0, 0, 1000, 500), viewport), QRect(0, 0, 134, 66));
    EXPECT_EQ(MarkerRect({1000, 500}, half, 1, QRect(-300, -100, 1000, 500), viewport).topLeft(), QPoint(433, 217));
    EXPECT_EQ(MarkerRect({1000, 500}, half, 1, QRect(-600, -200, 1000, 500), viewport).topLeft(), QPoint(866, 434));
    // A picture that fits one way: no range, the fraction 0.
    EXPECT_EQ(MarkerRect({400, 500}, half, 1, QRect(0, -200, 400, 500), viewport).topLeft(), QPoint(0, 434));
}

TEST(MapViewRules, OverlayOnlyForPicturesLargerThanTheView) {
    EXPECT_FALSE(OverlayVisible(true, {300, 200}, {400, 300}));
    EXPECT_TRUE(OverlayVisible(true, {500, 200}, {400, 300}));
    EXPECT_TRUE(OverlayVisible(true, {300, 301}, {400, 300}));
    EXPECT_FALSE(OverlayVisible(false, {500, 500}, {400, 300}));
}

TEST(MapViewRules, Resamplers) {
    QImage source(2, 1, QImage::Format_ARGB32_Premultiplied);
    source.setPixel(0, 0, qRgb(0, 0, 0));
    source.setPixel(1, 0, qRgb(200, 200, 200));
    const QRectF all(0, 0, 2, 1);
    const QImage low = Resample(source, all, {4, 1}, TResampleQuality::Low);
    EXPECT_EQ(qRed(low.pixel(1, 0)), 0);
    EXPECT_EQ(qRed(low.pixel(2, 0)), 200) << "nearest";
    const QImage good = Resample(source, all, {4, 1}, TResampleQuality::Good);
    EXPECT_EQ(qRed(good.pixel(1, 0)), 50) << "a quarter of the way";
    const QImage excellent = Resample(source, all, {4, 1}, TResampleQuality::Excellent);
    EXPECT_LT(qRed(excellent.pixel(1, 0)), 50) << "the cubic kernel keeps the edge steeper";
    EXPECT_GT(qRed(excellent.pixel(2, 0)), 150);
    // Scaling a flat picture changes nothing, the alpha included.
    QImage flat(3, 3, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgba(40, 20, 10, 128));
    for (auto quality : {TResampleQuality::Low, TResampleQuality::Good, TResampleQuality::Excellent})
        EXPECT_EQ(Resample(flat, QRectF(0, 0, 3, 3), {7, 5}, quality).pixel(3, 2), qRgba(40, 20, 10, 128));
    // A picture read as it came (opaque, or not premultiplied) or converted
    // first resamples as its premultiplied form.
    QImage straight(3, 2, QImage::Format_ARGB32);
    straight.fill(qRgba(200, 100, 50, 128));
    straight.setPixel(1, 1, qRgba(10, 250, 90, 255));
    for (const QImage& picture : {straight, straight.convertToFormat(QImage::Format_RGB32),
                                  straight.convertToFormat(QImage::Format_RGB888)}) {
        const QImage expected = Resample(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                         QRectF(0, 0, 3, 2), {5, 4}, TResampleQuality::Excellent);
        EXPECT_EQ(Resample(picture, QRectF(0, 0, 3, 2), {5, 4}, TResampleQuality::Excellent), expected)
            << picture.format();
    }
}

// What the viewer asks: the whole at the size shown while a drawing may be
// that large, else the piece shown with a margin, on a grid of 64; a raster
// picture never beyond its own size, a metafile up to the paper's bounds.
TEST(MapViewRules, WhatIsAskedAtAZoom) {
    const QSize huge(10000, 10000);
    const struct {
        const char* Name;
        QSize Natural;
        bool Raster;
        double Scale, Ratio;
        QRectF Visible;
        TDetail Expected;
    } cases[] = {
        {"fitted", huge, true, 0.03, 1, {0, 0, 10000, 10000}, {{300, 300}, {}}},
        {"at 100 %, within the bounds", {3000, 2000}, true, 1, 1, {0, 0, 400, 300}, {{3000, 2000}, {}}},
        {"at 100 %, beyond them", huge, true, 1, 1, {4000, 4000, 400, 300}, {huge, {3840, 3904, 704, 512}}},
        {"at 400 %: a raster picture at its own size", huge, true, 4, 1, {4000, 4000, 100, 75},
         {huge, {3968, 3968, 192, 128}}},
        {"at the picture's edge", huge, true, 1, 1, {9700, 0, 300, 300}, {huge, {9600, 0, 400, 384}}},
        {"twice the pixels, at most a raster picture's own", {3000, 2000}, true, 0.5, 2, {0, 0, 3000, 2000},
         {{3000, 2000}, {}}},
        {"a metafile at 300 %, twice the pixels", {1000, 800}, false, 3, 2, {100, 100, 200, 150},
         {{6000, 4800}, {256, 320, 1856, 1408}}},
        {"a view larger than a part may be", {20000, 20000}, true, 1, 1, {0, 0, 5000, 3000}, {{4096, 4096}, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetailFor(c.Natural, c.Raster, c.Scale, c.Ratio, c.Visible), c.Expected) << c.Name;

    // A metafile beyond the paper's bounds: the piece of the largest size a
    // part is drawn at.
    const QRectF visible(500, 400, 50, 40);
    const TDetail far = DetailFor({1000, 800}, false, 9, 1, visible);
    EXPECT_EQ(far.Size, Metafile::BoundedPaperSize({9000, 7200}));
    EXPECT_LT(far.Size.width(), 9000);
    EXPECT_TRUE(far.Part.contains(VisibleIn(far.Size, {1000, 800}, visible)));
}

// A piece is kept while it holds what shows: a scroll within its margin
// asks nothing, one beyond it, or another zoom, asks anew.
TEST(MapViewRules, APieceCoversWhatShowsWithinItsMargin) {
    const QSize huge(10000, 10000);
    const QRectF shown(4000, 4000, 400, 300);
    const TDetail held = DetailFor(huge, true, 1, 1, shown);
    const auto wanted = [&huge](const QRectF& visible) {
        return std::pair{DetailFor(huge, true, 1, 1, visible), visible};
    };
    for (const auto& [detail, visible] : {wanted(shown.translated(50, 40)), wanted(shown.translated(-100, -70))})
        EXPECT_TRUE(Covers(held, detail, huge, visible)) << "within the margin";
    for (const auto& [detail, visible] : {wanted(shown.translated(400, 0)), wanted(shown.translated(0, -300))})
        EXPECT_FALSE(Covers(held, detail, huge, visible)) << "beyond it";
    const QRectF whole(0, 0, 10000, 10000);
    const TDetail fitted = DetailFor(huge, true, 0.03, 1, whole);
    EXPECT_FALSE(Covers(fitted, held, huge, shown)) << "a whole of another size";
    EXPECT_TRUE(Covers(fitted, fitted, huge, whole));
    EXPECT_FALSE(Covers(held, fitted, huge, whole)) << "a piece for the whole";
    EXPECT_FALSE(Covers({}, fitted, huge, whole)) << "nothing held";
}

} // namespace
