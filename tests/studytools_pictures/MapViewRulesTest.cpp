#include "studytools/pictures/MapViewRules.h"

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
}

} // namespace
