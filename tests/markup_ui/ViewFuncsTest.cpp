#include "markup/document/RvBibleDoc.h"
#include "markup/ui/ovRvBibleView.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichView.h"
#include "tests/support/LargePng.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PictureWait.h"
#include "tests/support/TurnedPictures.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class ViewFuncs : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(400, 200);
        view.show();
        QApplication::processEvents();
    }
    // The client point inside the item, that many characters from its left.
    QPoint PointIn(int itemNo, int characters, TRVDocument* part = nullptr) {
        part = part ? part : &view.Document();
        const std::optional<QRect> rect = view.GetItemRect(*part, itemNo);
        EXPECT_TRUE(rect.has_value());
        const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 10));
        const QString text = part->GetItemText(itemNo);
        const int x = rect->left() + metrics.horizontalAdvance(text.left(characters)) + 2;
        return view.DocumentToClient(QPoint(x, rect->center().y()));
    }

    TRichView view;
};

TEST_F(ViewFuncs, WordAtAPointAcrossItems) {
    TRVStyle& sheet = view.Style();
    TRVTextStyle marked = sheet.TextStyle(0);
    marked.BackColor = 0x00FFFF;
    const int markedNo = sheet.AddTextStyle(marked);
    TRVDocument& doc = view.Document();
    doc.AddNL(QStringLiteral("In the begin"), markedNo, 0);
    doc.Add(QStringLiteral("ning God created"), 0);
    view.Format();
    QApplication::processEvents();

    const QPoint inSecondHalf = PointIn(1, 2);
    EXPECT_EQ(RvGetWordAt(view, inSecondHalf.x(), inSecondHalf.y()), QStringLiteral("beginning"));
    const QPoint inFirstHalf = PointIn(0, 8);
    EXPECT_EQ(RvGetWordAt(view, inFirstHalf.x(), inFirstHalf.y()), QStringLiteral("beginning"));
    const QPoint god = PointIn(1, 6);
    EXPECT_EQ(RvGetWordAt(view, god.x(), god.y()), QStringLiteral("God"));
    EXPECT_EQ(RvGetWordAt(view, 399, 190), QString()) << "below the text: no word";

    view.SelectAll();
    EXPECT_EQ(RvGetWordAt(view, god.x(), god.y()), QStringLiteral("In the beginning God created"))
        << "a selection is the word";
}

TEST_F(ViewFuncs, GoToCheckpointsByNameThenSubject) {
    TRVDocument& doc = view.Document();
    for (int i = 0; i < 80; ++i) {
        if (i == 10)
            doc.AddNamedCheckpoint(QStringLiteral("ten"), "subject=thirty");
        if (i == 30)
            doc.AddNamedCheckpoint(QStringLiteral("thirty"));
        if (i == 35)
            doc.AddNamedCheckpoint(QStringLiteral("other"), "subject=sub,x=1");
        doc.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
    }
    view.Format();
    QApplication::processEvents();

    ASSERT_TRUE(RvGoToCheckpoint(view, QStringLiteral("thirty"), false));
    const int y30 = view.GetItemRect(doc, 30)->top();
    EXPECT_EQ(view.ScrollY(), y30) << "the name wins over the subject of an earlier checkpoint";
    ASSERT_TRUE(RvGoToCheckpoint(view, QStringLiteral("sub"), false));
    EXPECT_FALSE(RvGoToCheckpoint(view, QStringLiteral("none"), false));

    ASSERT_TRUE(RvGoToCheckpoint(view, QStringLiteral("ten"), false));
    const int top = view.ScrollY();
    ASSERT_TRUE(RvGoToCheckpoint(view, QStringLiteral("ten"), true));
    EXPECT_LT(view.ScrollY(), top) << "centred: half the view higher";

    std::vector<std::pair<QString, int>> names;
    std::vector<std::pair<QString, TRVDocument*>> subjects;
    RvListCheckpoints(view, names, subjects);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], std::make_pair(QStringLiteral("ten"), 10));
    EXPECT_EQ(subjects[0].first, QStringLiteral("thirty"));
    EXPECT_EQ(subjects[2].first, QStringLiteral("sub"));
}

TEST_F(ViewFuncs, CheckpointRangeKeptInTheView) {
    TRVDocument& doc = view.Document();
    doc.AddNL(QStringLiteral("intro"), 0, 0);
    doc.AddNamedCheckpoint(QStringLiteral("_OV_VLIDX:1"));
    doc.AddNL(QStringLiteral("first verse"), 0, 0);
    doc.AddNamedCheckpoint(QStringLiteral("_OV_VLIDX:2"));
    doc.AddNL(QStringLiteral("second verse"), 0, 0);
    view.Format();
    ASSERT_TRUE(RvKeepCheckpointRange(view, QStringLiteral("_OV_VLIDX:1"), QStringLiteral("_NEXT_")));
    ASSERT_EQ(view.Document().ItemCount(), 1);
    EXPECT_EQ(view.Document().GetItemText(0), QStringLiteral("first verse"));
}

TEST_F(ViewFuncs, ShowTextsAndScrollToACellCheckpoint) {
    RvBibleUtil::ShowPlainText(view, QStringLiteral("plain"));
    ASSERT_EQ(view.Document().ItemCount(), 1);
    EXPECT_EQ(view.Document().GetItemText(0), QStringLiteral("plain"));
    EXPECT_TRUE(RvBibleUtil::ShowRtfText(view, "{\\rtf1 rich}"));
    EXPECT_EQ(view.Document().GetItemText(0), QStringLiteral("rich"));
    EXPECT_FALSE(RvBibleUtil::ShowRtfText(view, "not rtf"));

    view.Clear();
    TRVDocument& doc = view.Document();
    for (int i = 0; i < 30; ++i)
        doc.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
    auto table = std::make_unique<TRVTableItem>(2, 2, view.Style());
    table->Cells(1, 1)->Data().SetCheckpointInfo(0, QStringLiteral("_OV_VLIDX:3"), {}, false);
    doc.AddItem({}, std::move(table));
    for (int i = 0; i < 30; ++i)
        doc.AddNL(QStringLiteral("after %1").arg(i), 0, 0);
    view.Format();
    QApplication::processEvents();
    TRVDocument* part = &view.Document();
    const TRVCheckpoint* checkpoint = RvBibleUtil::FindCheckpoint("_OV_VLIDX:3", part);
    ASSERT_NE(checkpoint, nullptr);
    ASSERT_TRUE(RvBibleUtil::ScrollToCheckpoint(view, checkpoint));
    EXPECT_EQ(view.ScrollY(), view.GetItemRect(*part, 0)->top()) << "the cell's origin counts";
    EXPECT_GT(view.ScrollY(), view.GetItemRect(view.Document(), 29)->top());
    EXPECT_FALSE(RvBibleUtil::ScrollToCheckpoint(view, nullptr));
}

// A background picture of any kind the program reads, a metafile too, drawn
// at its size on the view's colour; a missing or unreadable file draws none.
TEST_F(ViewFuncs, BackgroundPicture) {
    RvSetBackgroundImage(view, QStringLiteral("/no/such/file.png"));
    EXPECT_TRUE(view.BackgroundBitmap().isNull());
    EXPECT_EQ(view.BackgroundStyle(), TBackgroundStyle::bsNoBitmap);

    QTemporaryDir dir;
    QImage png(96, 48, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    QPainter(&png).fillRect(0, 0, 48, 48, Qt::red);
    ASSERT_TRUE(png.save(dir.filePath(QStringLiteral("half.png"))));
    // The left half of 1 x 0.5 inch filled red; the rest left undrawn (but
    // for a rectangle without pen or brush that gives the drawing its size).
    QByteArray left = MetafileBytes::WmfStart(1440, 720, 0x0000FF);
    MetafileBytes::WmfRecord(left, 0x02FC, {1, 0, 0, 0});    // CREATEBRUSHINDIRECT, no brush
    MetafileBytes::WmfRecord(left, 0x02FA, {5, 0, 0, 0, 0}); // CREATEPENINDIRECT, no pen
    for (int object : {1, 2, -1, 0}) {
        if (object < 0)
            MetafileBytes::WmfRecord(left, 0x041B, {720, 1440, 0, 0}); // RECTANGLE
        else
            MetafileBytes::WmfRecord(left, 0x012D, {object}); // SELECTOBJECT
    }
    MetafileBytes::WmfRecord(left, 0x041B, {720, 720, 0, 0});
    const QByteArray wmf = MetafileBytes::WmfOf(left, 1440, 720, 1440, 3);
    QByteArray emfRecords = MetafileBytes::EmfStart(0x0000FF);
    MetafileBytes::PutAll32(emfRecords, {43, 24, 0, 0, 48, 48});
    const QByteArray emf = MetafileBytes::EmfOf(emfRecords, 2540, 1270);
    const QByteArray beyond = MetafileBytes::WmfBeyondTheBudget(); // asks more work than is drawn
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Drawn;
    } cases[] = {{"half.png", {}, true},
                 {"left.wmf", wmf, true},
                 {"left.emf", emf, true},
                 {"beyond.wmf", beyond, false}};
    const QColor window(0, 0, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        if (!c.Bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Bytes);
        }
        view.SetBackgroundBitmap({});
        view.SetBackgroundStyle(TBackgroundStyle::bsNoBitmap);
        view.SetColor(0xFF0000); // blue
        RvSetBackgroundImage(view, path);
        ASSERT_TRUE(WaitUntil([this] { return !RvBackgroundWaiting(view); }));
        const QImage bitmap = view.BackgroundBitmap();
        if (!c.Drawn) {
            EXPECT_TRUE(bitmap.isNull());
            EXPECT_EQ(view.BackgroundStyle(), TBackgroundStyle::bsNoBitmap);
            continue;
        }
        ASSERT_EQ(bitmap.size(), QSize(96, 48));
        EXPECT_EQ(bitmap.pixelColor(24, 24), QColor(Qt::red));
        EXPECT_EQ(bitmap.pixelColor(72, 24), window) << "the view's colour where nothing is drawn";
        EXPECT_EQ(view.BackgroundStyle(), TBackgroundStyle::bsTiled);
    }
    // A picture of a pixel, tiled: drawn at that pixel in its colour (it
    // was taken for the ask of its own size alone, a transparent pixel).
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    ASSERT_TRUE(pixel.save(dir.filePath(QStringLiteral("pixel.png"))));
    RvSetBackgroundImage(view, dir.filePath(QStringLiteral("pixel.png")));
    ASSERT_TRUE(WaitUntil([this] { return !RvBackgroundWaiting(view); }));
    ASSERT_EQ(view.BackgroundBitmap().size(), QSize(1, 1));
    EXPECT_EQ(view.BackgroundBitmap().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(view.BackgroundStyle(), TBackgroundStyle::bsTiled);
}

// A photo stored turned (its Exif orientation) is a view's background
// upright, at its upright size.
TEST_F(ViewFuncs, ABackgroundPhotoStoredTurnedShowsUpright) {
    namespace TP = TurnedPictures;
    QTemporaryDir dir;
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"turned90.jpg", TP::TurnedJpeg(TP::FormOf(PictureHelper::TOrientation::Turned90), 16)},
        {"flipped.jpg", TP::TurnedJpeg(TP::FormOf(PictureHelper::TOrientation::Flipped), 16)},
        {"transversed.png", TP::TurnedPng(TP::FormOf(PictureHelper::TOrientation::Transversed), 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        view.SetBackgroundBitmap({});
        view.SetBackgroundStyle(TBackgroundStyle::bsNoBitmap);
        RvSetBackgroundImage(view, path);
        ASSERT_TRUE(WaitUntil([this] { return !RvBackgroundWaiting(view); }));
        const QImage bitmap = view.BackgroundBitmap();
        EXPECT_EQ(bitmap.size(), QSize(32, 48));
        EXPECT_EQ(TP::Letters(bitmap), TP::UprightLetters);
    }
}

// A picture file whose bytes come only when the test lets them go: a named
// pipe, whose reader waits until they are written. They go at the latest
// after 30 s (or when the file goes), so that a reader on the test's own
// thread fails the test rather than holding it.
class TSlowFile {
public:
    TSlowFile(const QString& path, const QByteArray& bytes) : FPath(path) {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        FWriter = std::thread([this, name = QFile::encodeName(path), bytes] {
            {
                std::unique_lock lock(FLock);
                FLet.wait_for(lock, std::chrono::seconds(30), [this] { return FLetGo; });
            }
            // Written once a reader has opened the pipe (waited for 10 s).
            for (int i = 0; i < 1000; ++i) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    continue;
                }
                ::fcntl(fd, F_SETFL, 0);
                for (qsizetype at = 0; at < bytes.size();) {
                    const ssize_t written = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
                    if (written <= 0)
                        break;
                    at += written;
                }
                ::close(fd);
                return;
            }
        });
    }
    ~TSlowFile() { LetGo(); }
    TSlowFile(const TSlowFile&) = delete;
    TSlowFile& operator=(const TSlowFile&) = delete;

    const QString& Path() const { return FPath; }
    void LetGo() {
        if (!FWriter.joinable())
            return;
        {
            const std::lock_guard lock(FLock);
            FLetGo = true;
        }
        FLet.notify_all();
        FWriter.join();
    }

private:
    QString FPath;
    std::mutex FLock;
    std::condition_variable FLet;
    bool FLetGo = false;
    std::thread FWriter;
};

QByteArray PngOf(const QColor& colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The file of that name in the folder, made with the bytes; its path.
QString FileOf(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A picture that cannot be drawn after one that was: the view shows none
// (not the old one), and the caller is told why once, after the call has
// returned; a file that is missing shows none and tells nothing. Read again
// (held), it is told again to the call that asks.
TEST_F(ViewFuncs, BackgroundPictureThatCannotBeDrawnShowsNone) {
    QTemporaryDir dir;
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        return FileOf(dir, QString::fromLatin1(name), bytes);
    };
    const QString good = write("good.png", PngOf(Qt::red));
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    const struct {
        const char* Name;
        QString Path;
        std::optional<Metafile::TRefusal> Told;
    } cases[] = {
        {"a WMF cut in its header", write("cut.wmf", wmf.left(30)), Metafile::TRefusal::Damaged},
        {"an EMF cut in its records", write("cut.emf", MetafileBytes::Emf(5292, 2646, 0).left(100)),
         Metafile::TRefusal::Damaged},
        {"too complex to draw", write("beyond.wmf", MetafileBytes::WmfBeyondTheBudget()),
         Metafile::TRefusal::TooComplex},
        {"a PNG cut short", write("cut.png", PngOf(Qt::blue).left(40)), Metafile::TRefusal::Damaged},
        {"a file gone", dir.filePath(QStringLiteral("gone.wmf")), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time == 0 ? "read" : "held");
            RvSetBackgroundImage(view, good);
            ASSERT_TRUE(WaitUntil([this] { return !RvBackgroundWaiting(view); }));
            ASSERT_FALSE(view.BackgroundBitmap().isNull());

            std::vector<Metafile::TRefusal> told;
            RvSetBackgroundImage(view, c.Path, TBackgroundTime::Now,
                                 [&told](Metafile::TRefusal why) { told.push_back(why); });
            EXPECT_TRUE(told.empty()) << "not within the call";
            ASSERT_TRUE(WaitUntil([this] { return !RvBackgroundWaiting(view); }));
            EXPECT_TRUE(view.BackgroundBitmap().isNull());
            for (int i = 0; i < 3; ++i) {
                view.viewport()->repaint();
                QApplication::processEvents();
            }
            if (c.Told) {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_EQ(told[0], *c.Told);
            } else {
                EXPECT_TRUE(told.empty());
            }
        }
    }
    // Asked again before it is told: the call before is not told.
    std::vector<Metafile::TRefusal> told;
    RvSetBackgroundImage(view, cases[0].Path, TBackgroundTime::Now,
                         [&told](Metafile::TRefusal why) { told.push_back(why); });
    RvSetBackgroundImage(view, good);
    ASSERT_TRUE(WaitUntil([this] { return !RvBackgroundWaiting(view); }));
    QApplication::processEvents();
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(view.BackgroundBitmap().isNull());
}

// Pictures are read and drawn on threads of their own: while one is read
// the call has returned, the view paints and the loop answers; the picture
// is laid on when it arrives, unless the view has asked for another since
// (a blank name too) or is gone. A view that asks again for the picture
// being read waits for that reading, and so does a second view.
TEST_F(ViewFuncs, BackgroundPictureReadOnAThreadOfItsOwn) {
    QTemporaryDir dir;
    const QString blue = FileOf(dir, QStringLiteral("blue.png"), PngOf(Qt::blue));
    using TViews = std::vector<std::unique_ptr<TRichView>>;
    const struct {
        const char* Name;
        std::function<void(TViews& views, const QString& slow)> Meanwhile;
        QColor Shown; // invalid: no picture
        qint64 Reads;
    } cases[] = {
        {"nothing else", {}, Qt::red, 1},
        {"the same picture asked for again",
         [](TViews& v, const QString& slow) { RvSetBackgroundImage(*v[0], slow); }, Qt::red, 1},
        {"another picture asked for",
         [&blue](TViews& v, const QString&) { RvSetBackgroundImage(*v[0], blue); }, Qt::blue, 2},
        {"a blank name", [](TViews& v, const QString&) { RvSetBackgroundImage(*v[0], QString()); }, QColor(),
         1},
        {"the view gone", [](TViews& v, const QString&) { v.clear(); }, QColor(), 1},
        {"a second view asks for it",
         [](TViews& v, const QString& slow) {
             v.push_back(std::make_unique<TRichView>());
             RvSetBackgroundImage(*v[1], slow);
         },
         Qt::red, 1},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A file of its own each time: one read already would be held.
        TSlowFile slow(dir.filePath(QStringLiteral("slow%1.png").arg(++number)), PngOf(Qt::red));
        QFile::remove(blue); // read anew each time
        QFile file(blue);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PngOf(Qt::blue));
        file.close();
        TViews views;
        views.push_back(std::make_unique<TRichView>());
        views[0]->show();
        const qint64 reads = RvBackgroundFileReads();

        RvSetBackgroundImage(*views[0], slow.Path());
        EXPECT_TRUE(RvBackgroundWaiting(*views[0]));
        bool answered = false;
        QTimer::singleShot(0, [&answered] { answered = true; });
        EXPECT_TRUE(WaitUntil([&answered] { return answered; })) << "the loop answers";
        views[0]->viewport()->repaint();
        EXPECT_TRUE(views[0]->BackgroundBitmap().isNull()) << "not there before it is read";
        if (c.Meanwhile)
            c.Meanwhile(views, slow.Path());
        slow.LetGo();
        ASSERT_TRUE(WaitUntil([] { return RvBackgroundDrawingsEnded(0); }));
        for (const auto& view : views)
            ASSERT_TRUE(WaitUntil([&view] { return !RvBackgroundWaiting(*view); }));
        QApplication::processEvents();

        EXPECT_EQ(RvBackgroundFileReads(), reads + c.Reads);
        for (const auto& view : views) {
            const QImage bitmap = view->BackgroundBitmap();
            EXPECT_EQ(bitmap.isNull() ? QColor() : bitmap.pixelColor(4, 4), c.Shown);
        }
    }
}

// A picture the views no longer wait for is given up while it is drawn:
// its helper ends, so that what is asked next is drawn (here, with one
// helper, it could not be drawn otherwise). The picture that hangs is the
// helper's own doing (its test mark), never ended by a limit meanwhile;
// one view of two moving on leaves it to the other.
TEST_F(ViewFuncs, ABackgroundNoLongerWaitedForIsGivenUpWhileDrawn) {
    QTemporaryDir dir;
    const QString blue = FileOf(dir, QStringLiteral("blue.png"), PngOf(Qt::blue));
    const TOneHelper one;

    using TViews = std::vector<std::unique_ptr<TRichView>>;
    const struct {
        const char* Name;
        std::function<void(TViews& views)> MoveOn;
    } cases[] = {
        {"another picture asked for",
         [&blue](TViews& v) {
             for (const auto& view : v)
                 RvSetBackgroundImage(*view, blue);
         }},
        {"a blank name",
         [](TViews& v) {
             for (const auto& view : v)
                 RvSetBackgroundImage(*view, QString());
         }},
        {"the views gone", [](TViews& v) { v.clear(); }},
        {"one view moves on, then the other",
         [&blue](TViews& v) {
             RvSetBackgroundImage(*v[1], blue);
             EXPECT_TRUE(RvBackgroundWaiting(*v[0])) << "still waited for by the other";
             v.erase(v.begin());
         }},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ++number;
        const QString hangs =
            FileOf(dir, QStringLiteral("hangs%1.png").arg(number), WithHelperMark(PngOf(Qt::red), "hang"));
        TViews views;
        for (int i = 0; i < 2; ++i) {
            views.push_back(std::make_unique<TRichView>());
            views.back()->show();
            RvSetBackgroundImage(*views.back(), hangs);
        }
        const PictureHelper::TCounts asked = PictureHelper::Counts();
        ASSERT_TRUE(WaitUntil([&asked] { return PictureHelper::Counts().Requests > asked.Requests; }))
            << "the helper draws it";
        c.MoveOn(views);

        // A picture asked for next needs the one helper.
        TRichView next;
        next.show();
        RvSetBackgroundImage(next, FileOf(dir, QStringLiteral("next%1.png").arg(number), PngOf(Qt::blue)));
        ASSERT_TRUE(WaitUntil([&next] { return !RvBackgroundWaiting(next); }));
        ASSERT_FALSE(next.BackgroundBitmap().isNull());
        EXPECT_EQ(next.BackgroundBitmap().pixelColor(4, 4), QColor(Qt::blue));
        EXPECT_EQ(PictureHelper::Counts().Ended, asked.Ended) << "given up, not ended by a limit";
        for (const auto& view : views)
            EXPECT_TRUE(WaitUntil([&view] { return !RvBackgroundWaiting(*view); }));
    }
}

// A file's picture is read once while the program's pictures keep it: a
// second view lays it on at once; once they have let it go, the file is read
// and its picture asked for again.
TEST_F(ViewFuncs, ABackgroundLetGoByTheProgramsPicturesIsReadAgain) {
    QTemporaryDir dir;
    const QString path = FileOf(dir, QStringLiteral("kept.png"), PngOf(Qt::red));
    const qint64 reads = RvBackgroundFileReads();
    RvSetBackgroundImage(view, path);
    ASSERT_TRUE(WaitUntil([this] { return !RvBackgroundWaiting(view); }));
    ASSERT_FALSE(view.BackgroundBitmap().isNull());
    EXPECT_EQ(RvBackgroundFileReads(), reads + 1);

    TRichView second;
    RvSetBackgroundImage(second, path);
    EXPECT_FALSE(RvBackgroundWaiting(second)) << "kept: laid on at once";
    EXPECT_EQ(second.BackgroundBitmap().pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(RvBackgroundFileReads(), reads + 1);

    Metafile::Drawings().Clear();
    TRichView third;
    RvSetBackgroundImage(third, path);
    ASSERT_TRUE(WaitUntil([&third] { return !RvBackgroundWaiting(third); }));
    EXPECT_EQ(RvBackgroundFileReads(), reads + 2);
    ASSERT_FALSE(third.BackgroundBitmap().isNull());
    EXPECT_EQ(third.BackgroundBitmap().pixelColor(4, 4), QColor(Qt::red));
}

// A background picture larger than the screen is asked at the screen's
// size, its proportions kept: no view shows more of it. One of 10000 x
// 10000, whose own pixels are more than may come into the program, shows;
// one of 8000 x 4000 shows without its 128 MB coming.
TEST_F(ViewFuncs, ABackgroundLargerThanTheScreenIsAskedAtTheScreensSize) {
    QTemporaryDir dir;
    const QSize screen = (QSizeF(view.screen()->size()) * view.screen()->devicePixelRatio()).toSize();
    for (const QSize own : {QSize(10000, 10000), QSize(8000, 4000)}) {
        SCOPED_TRACE(own.width());
        PictureHelper::TAsk whole;
        whole.Kind = PictureHelper::TPictureKind::Raster;
        whole.Data = LargePng::Make(own.width(), own.height(), Qt::red);
        whole.Format = "png";
        const QString path = FileOf(dir, QStringLiteral("large%1.png").arg(own.width()), whole.Data);
        Metafile::Drawings().Clear();
        view.SetBackgroundBitmap({});
        view.SetBackgroundStyle(TBackgroundStyle::bsNoBitmap);
        RvSetBackgroundImage(view, path);
        ASSERT_TRUE(WaitUntil([this] { return !RvBackgroundWaiting(view); }));
        const QImage bitmap = view.BackgroundBitmap();
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.size(), own.scaled(screen, Qt::KeepAspectRatio));
        EXPECT_EQ(bitmap.pixelColor(bitmap.width() / 2, bitmap.height() / 2), QColor(Qt::red));
        EXPECT_FALSE(Metafile::Drawings().Find(whole)) << "its own pixels never asked";
    }
}

// A page shown in a view with a background picture keeps the picture and
// its style, whatever the page says of its own background.
TEST_F(ViewFuncs, HtmlKeepsTheBackgroundPicture) {
    QImage tile(8, 8, QImage::Format_ARGB32);
    tile.fill(QColor(10, 120, 30));
    view.SetBackgroundBitmap(tile);
    view.SetBackgroundStyle(TBackgroundStyle::bsCentered);
    RvAddHtmlUtf8(view, "<div style=\"background: white\">A <b>page</b></div>");
    view.Format();
    EXPECT_EQ(view.Document().GetItemText(0).trimmed(), QStringLiteral("A"));
    EXPECT_EQ(view.BackgroundBitmap(), tile);
    EXPECT_EQ(view.BackgroundStyle(), TBackgroundStyle::bsCentered);
}

TEST_F(ViewFuncs, SearchMarks) {
    TRVDocument& doc = view.Document();
    doc.AddNL(QStringLiteral("hit"), 0, 0, "_MARKSEARCH_");
    doc.AddNL(QStringLiteral("plain"), 0, 0);
    QImage canvas(40, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    bool doDefault = false;
    RVEHelper().DrawSearchMark(&view, painter, doc, 0, 0, QRect(0, 0, 30, 10), false, doDefault);
    EXPECT_TRUE(doDefault);
    doDefault = false;
    RVEHelper().DrawSearchMark(&view, painter, doc, 1, 0, QRect(0, 0, 30, 10), false, doDefault);
    EXPECT_FALSE(doDefault) << "not a search hit: left alone";
    painter.end();
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(255, 255, 0));
    EXPECT_EQ(canvas.pixelColor(35, 5), QColor(Qt::white));
}

} // namespace
