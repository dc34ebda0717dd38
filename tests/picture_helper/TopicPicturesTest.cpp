// A topic's pictures come to the view that shows it: its text shows at
// once, each picture is a placeholder of its size until it comes and then
// is painted in its place by the view itself, the window answering all the
// while; a topic left gives its pictures up, so that the next one's are
// drawn at once. The tests' helper (beside this program) is made slow by a
// mark at the end of a picture's bytes.

#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richview/TRichView.h"
#include "tests/picture_helper/PictureHelperFixture.h"
#include "tests/support/MetafileBytes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Metafile::TRefusal;

namespace {

// 96 x 48, red inside its black outline.
const QByteArray RedWmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
constexpr int RedInside = 94 * 46;

QByteArray GreenPng(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A topic as a module stores it: a line of text before each picture, each
// picture at a set size (twips) unless the size is empty.
std::string Topic(const std::vector<std::pair<QByteArray, const char*>>& pictures, QSize goal) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    int k = 0;
    for (const auto& [bytes, blip] : pictures) {
        rtf += "Picture " + std::to_string(++k) + "\\par {\\pict\\" + blip;
        // A metafile's size, in hundredths of a millimetre, as RTF gives it.
        if (const QSize size = Metafile::NaturalSize(bytes); size.isValid())
            rtf += "\\picw" + std::to_string(size.width() * 2540 / 96) + "\\pich" +
                   std::to_string(size.height() * 2540 / 96);
        if (!goal.isEmpty())
            rtf += "\\picwgoal" + std::to_string(goal.width() * 15) + "\\pichgoal" + std::to_string(goal.height() * 15);
        rtf += " " + bytes.toHex().toStdString() + "}\\par ";
    }
    return rtf + "}";
}

// The pixels of the colour in and around the rectangle, in a picture of the
// view (grab paints it as it paints).
int Pixels(TRichView& view, const QRect& rect, QRgb colour) {
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect around = rect.adjusted(-2, -2, 2, 2) & shot.rect();
    int count = 0;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            count += shot.pixel(x, y) == colour;
    return count;
}

// The rectangles the viewport painted of its own accord.
class TPaints : public QObject {
public:
    explicit TPaints(QWidget* viewport) { viewport->installEventFilter(this); }
    QRegion Painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Waits for the condition without serving the GUI thread's events (what is
// queued to a view stays queued), for at most a minute.
bool WaitWithoutEvents(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The item rectangles of the view's pictures, in client coordinates.
std::vector<QRect> PictureRects(TRichView& view) {
    std::vector<QRect> rects;
    TRVDocument& doc = view.Document();
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItemStyle(i) == rvsPicture)
            if (const std::optional<QRect> rect = view.GetItemRect(doc, i))
                rects.push_back(QRect(view.DocumentToClient(rect->topLeft()), rect->size()));
    return rects;
}

} // namespace

// The text is painted before any picture came, every picture asked for at
// once; each is painted in its place by the view as it comes, and the GUI
// thread never waits for one (how long the window takes to answer meanwhile
// is the benchmark's, bench/bookview "TopicPicturesSlowAgainstPlain").
TEST(TopicPictures, TextAtOnceEachPictureAsItComes) {
    ASSERT_TRUE(RunUntil(NothingOnItsWay));
    constexpr int Count = 12;
    std::vector<std::pair<QByteArray, const char*>> pictures;
    for (int k = 0; k < Count; ++k)
        pictures.emplace_back(Misbehaving(Misbehaving(RedWmf, QByteArray::number(k) + " of the topic"), "slow 400"),
                              "wmetafile8");
    TRichView view;
    view.resize(500, 1400);
    view.show();
    const qint64 requests = PictureHelper::Counts().Requests;
    ASSERT_TRUE(LoadRTF(view.Document(), Topic(pictures, QSize(96, 48))));
    EXPECT_EQ(PictureHelper::Counts().OnTheirWay, 0) << "reading the topic asks for nothing";
    view.Format();
    const std::vector<QRect> rects = PictureRects(view);
    ASSERT_EQ(rects.size(), size_t(Count));
    for (const QRect& rect : rects)
        EXPECT_EQ(rect.size(), QSize(96, 48)) << "the placeholder takes the picture's size";
    const qint64 asked = Metafile::Drawings().Counts().Misses;
    TPaints paints(view.viewport());
    ASSERT_TRUE(RunUntil([&paints] { return !paints.Painted.isEmpty(); }));
    EXPECT_EQ(Metafile::Drawings().Counts().Misses, asked + Count) << "the first paint asked for every picture";
    paints.Painted = QRegion();
    // From here on the window waits for nothing but the pictures' answers.
    const qint64 guiWaits = PictureHelper::Counts().GuiWaits;

    ASSERT_TRUE(RunUntil(NothingOnItsWay)) << "they came";
    // The view painted each picture's place by itself once it came.
    ASSERT_TRUE(RunUntil([&] {
        for (const QRect& rect : rects)
            if (!paints.Painted.contains(rect))
                return false;
        return true;
    }));
    for (const QRect& rect : rects)
        EXPECT_EQ(Pixels(view, rect, qRgb(255, 0, 0)), RedInside);
    EXPECT_EQ(PictureHelper::Counts().Requests, requests + Count);
    EXPECT_EQ(PictureHelper::Counts().GuiWaits, guiWaits) << "the GUI thread waited for no picture";
}

// A topic whose pictures the view no longer shows (another topic, the view
// closed) gives them up: the ones waiting for a helper leave the queue, the
// ones a helper draws end it, and a picture asked for next is drawn at once.
TEST(TopicPictures, LeavingATopicFreesTheHelpers) {
    const struct {
        const char* Name;
        std::function<void(std::unique_ptr<TRichView>&)> Leave;
    } cases[] = {
        {"another topic", [](std::unique_ptr<TRichView>& view) {
             view->Clear();
             view->Document().AddNL(QStringLiteral("Another topic"), 0, 0);
             view->Format();
         }},
        {"the view closed", [](std::unique_ptr<TRichView>& view) { view.reset(); }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(RunUntil(NothingOnItsWay));
        std::vector<std::pair<QByteArray, const char*>> pictures;
        for (int k = 0; k < 10; ++k)
            pictures.emplace_back(
                Misbehaving(Misbehaving(RedWmf, QByteArray::number(round) + "." + QByteArray::number(k)), "hang"),
                "wmetafile8");
        ++round;
        auto view = std::make_unique<TRichView>();
        view->resize(500, 1200);
        view->show();
        ASSERT_TRUE(LoadRTF(view->Document(), Topic(pictures, QSize(96, 48))));
        view->Format();
        ASSERT_TRUE(RunUntil([] {
            const PictureHelper::TCounts counts = PictureHelper::Counts();
            return counts.OnTheirWay == 10 && counts.Queued == 10 - PictureHelper::Limits().MaxHelpers;
        }));
        const PictureHelper::TCounts before = PictureHelper::Counts();
        c.Leave(view);
        EXPECT_EQ(PictureHelper::Counts().Queued, 0) << "out of the queue at once";
        ASSERT_TRUE(RunUntil(NothingOnItsWay)) << "the helpers drawing them ended";
        const PictureHelper::TCounts after = PictureHelper::Counts();
        EXPECT_EQ(after.GivenUp, before.GivenUp + 10);
        EXPECT_EQ(after.Ended, before.Ended) << "not the pictures' end";

        // Nothing left in the way of the next picture.
        TRichView next;
        next.resize(300, 200);
        next.show();
        ASSERT_TRUE(LoadRTF(next.Document(), Topic({{Misbehaving(RedWmf, "next " + QByteArray::number(round)), "wmetafile8"}},
                                                    QSize(96, 48))));
        next.Format();
        const std::vector<QRect> rects = PictureRects(next);
        ASSERT_EQ(rects.size(), 1u);
        ASSERT_TRUE(RunUntil([&] { return Pixels(next, rects[0], qRgb(255, 0, 0)) == RedInside; }));
        EXPECT_EQ(PictureHelper::Counts().Requests, after.Requests + 1);
    }
}

// A picture on its way shows that it is being drawn, in its place and at
// its size, for as long as it takes; the view closed, it is given up.
TEST(TopicPictures, APictureOnItsWayShowsItIsBeingDrawn) {
    ASSERT_TRUE(RunUntil(NothingOnItsWay));
    auto view = std::make_unique<TRichView>();
    view->resize(300, 200);
    view->show();
    ASSERT_TRUE(LoadRTF(view->Document(), Topic({{Misbehaving(RedWmf, "hang"), "wmetafile8"}}, {})));
    view->Format();
    ASSERT_TRUE(RunUntil([] { return PictureHelper::Counts().OnTheirWay == 1; })) << "asked when painted";
    const std::vector<QRect> rects = PictureRects(*view);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].size(), QSize(96, 48)) << "its header's size";
    const QImage shot = view->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(rects[0].topLeft() + QPoint(3, 3)), qRgb(244, 244, 244)) << "being drawn";
    EXPECT_NE(shot.pixel(rects[0].center()), qRgb(244, 244, 244)) << "its sign in the middle";
    const qint64 givenUp = PictureHelper::Counts().GivenUp;
    view.reset();
    EXPECT_EQ(PictureHelper::Counts().GivenUp, givenUp + 1);
    EXPECT_TRUE(RunUntil(NothingOnItsWay));
}

// Each picture takes its final size from the start where it is known (set,
// a metafile's header), else a small square until its answer gives it, and
// that picture alone is laid out anew; one that cannot be drawn shows so,
// one on its way shows it is being drawn. Off screen a picture costs the
// view nothing: let go by the program's pictures, it is asked again when
// painted again.
TEST(TopicPictures, PlaceholdersOfTheirSizeAndWhatCame) {
    const QByteArray png = GreenPng(QSize(30, 20));
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), refused = qRgb(224, 224, 224);
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Blip;
        QSize Goal;           // empty: none set
        QSize Before, After;  // laid out before and after its answer
        QRgb Shown;           // its middle once the answer came
        QSize Natural;        // what the document's item knows of its size then
    } cases[] = {
        {"a metafile at its header's size", Misbehaving(RedWmf, "slow 300"), "wmetafile8", {}, {96, 48}, {96, 48}, red,
         {96, 48}},
        {"a raster picture at its set size", Misbehaving(png, "slow 300"), "pngblip", {60, 40}, {60, 40}, {60, 40}, green,
         {30, 20}},
        {"a raster picture at its own size", Misbehaving(png, "slow 300"), "pngblip", {}, {8, 8}, {30, 20}, green,
         {30, 20}},
        {"a damaged metafile", Misbehaving(RedWmf.left(40) + QByteArray(60, '\0'), "slow 300"), "wmetafile8", {64, 32},
         {64, 32}, {64, 32}, refused, {96, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(RunUntil(NothingOnItsWay));
        TRichView view;
        view.resize(300, 200);
        view.show();
        int sized = 0;
        view.SetOnPictureSized([&sized](TRichView*) { ++sized; });
        const qint64 asked = Metafile::Drawings().Counts().Misses;
        ASSERT_TRUE(LoadRTF(view.Document(), Topic({{c.Bytes, c.Blip}}, c.Goal)));
        view.Format();
        ASSERT_EQ(PictureRects(view).size(), 1u);
        EXPECT_EQ(PictureRects(view)[0].size(), c.Before);
        ASSERT_TRUE(RunUntil([asked] { return Metafile::Drawings().Counts().Misses == asked + 1; }))
            << "asked when painted";
        TPaints paints(view.viewport());
        ASSERT_TRUE(RunUntil(NothingOnItsWay));
        // Painted in its place by the view once it came.
        ASSERT_TRUE(RunUntil([&] { return paints.Painted.contains(PictureRects(view)[0]); }));
        ASSERT_TRUE(RunUntil([&] { return PictureRects(view)[0].size() == c.After; })) << "laid out at its size";
        EXPECT_EQ(sized, c.Before == c.After ? 0 : 1);
        const QRect after = PictureRects(view)[0];
        // A picture laid out anew at its own size is asked at it when
        // painted: it shows once that answer came too.
        EXPECT_TRUE(RunUntil([&] {
            return NothingOnItsWay() && view.viewport()->grab().toImage().pixel(after.center()) == c.Shown;
        })) << std::hex << view.viewport()->grab().toImage().pixel(after.center());
        const auto* item = dynamic_cast<const TRVPictureItem*>(&view.Document().GetItem(1));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->NaturalSize(), c.Natural) << "the document learned its size";
        EXPECT_EQ(item->Refusal, c.Shown == refused ? TRefusal::Damaged : TRefusal::None);

        // Let go by the program's pictures: asked again once painted again.
        if (c.Shown == refused)
            continue;
        // Asked of a helper, or drawn here where none could be had (a
        // loaded machine).
        const auto asks = [] { return PictureHelper::Counts().Requests + PictureHelper::Counts().DrawnHere; };
        const qint64 requests = asks();
        Metafile::Drawings().Clear();
        view.viewport()->update();
        ASSERT_TRUE(RunUntil([&] { return asks() >= requests + 1; }));
        EXPECT_TRUE(RunUntil(NothingOnItsWay));
        EXPECT_EQ(asks(), requests + 1) << "asked more than once";
        ASSERT_TRUE(RunUntil(NothingOnItsWay));
        ASSERT_TRUE(RunUntil([&] { return view.viewport()->grab().toImage().pixel(after.center()) == c.Shown; }));
    }
}

// A document written anew (a zoom, pictures fitted to the view) keeps the
// requests its next paint asks again: nothing is given up or asked twice.
TEST(TopicPictures, WrittenAnewItKeepsWhatItStillShows) {
    ASSERT_TRUE(RunUntil(NothingOnItsWay));
    TRichView view;
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(LoadRTF(view.Document(), Topic({{Misbehaving(Misbehaving(RedWmf, "anew"), "slow 1500"), "wmetafile8"}}, {})));
    const PictureHelper::TCounts before = PictureHelper::Counts();
    view.Format();
    ASSERT_TRUE(RunUntil([] { return PictureHelper::Counts().OnTheirWay == 1; }));
    view.Reformat();
    view.SetPixelsPerInch(120);
    ASSERT_TRUE(RunUntil(NothingOnItsWay));
    const std::vector<QRect> rects = PictureRects(view);
    ASSERT_EQ(rects.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Pixels(view, rects[0], qRgb(255, 0, 0)) == RedInside; }));
    const PictureHelper::TCounts after = PictureHelper::Counts();
    EXPECT_EQ(after.GivenUp, before.GivenUp);
    EXPECT_EQ(after.Requests, before.Requests + 1) << "the one request";
}

// A paint that finds a picture's answer in the program's pictures while
// that answer is still queued to the view shows it and holds nothing: once
// the program's pictures let it go, the next paint asks again (the late
// answer held the pixels for one more paint, which asked nothing).
TEST(TopicPictures, AnAnswerFoundBeforeItReachedTheViewIsNotHeld) {
    ASSERT_TRUE(RunUntil(NothingOnItsWay));
    TRichView view;
    view.resize(300, 200);
    view.show();
    {
        TPaints shown(view.viewport());
        ASSERT_TRUE(RunUntil([&shown] { return !shown.Painted.isEmpty(); }));
    }
    ASSERT_TRUE(LoadRTF(view.Document(), Topic({{Misbehaving(RedWmf, "found before it came"), "wmetafile8"}}, {})));
    view.Format();
    const std::vector<QRect> rects = PictureRects(view);
    ASSERT_EQ(rects.size(), 1u);
    const qint64 misses = Metafile::Drawings().Counts().Misses;
    // Painted as the window paints (what is marked to be painted, at once):
    // asked for.
    view.viewport()->repaint();
    ASSERT_EQ(Metafile::Drawings().Counts().Misses, misses + 1);
    // Answered and kept; its answer to the view waits in the queue.
    ASSERT_TRUE(WaitWithoutEvents(NothingOnItsWay));
    view.viewport()->repaint();
    EXPECT_EQ(Pixels(view, rects[0], qRgb(255, 0, 0)), RedInside) << "shown from the program's pictures";

    Metafile::Drawings().Clear();
    // The answer queued to the view comes (nothing painted meanwhile).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(Metafile::Drawings().Counts().Misses, 1) << "asked again when painted again";
    EXPECT_EQ(shot.pixel(rects[0].topLeft() + QPoint(3, 3)), qRgb(244, 244, 244)) << "being drawn";
    ASSERT_TRUE(RunUntil(NothingOnItsWay));
    ASSERT_TRUE(RunUntil([&] { return Pixels(view, rects[0], qRgb(255, 0, 0)) == RedInside; }));
}
