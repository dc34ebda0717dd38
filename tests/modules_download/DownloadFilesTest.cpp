// The download-files window and its rules.

#include "DownloadTestSupport.h"
#include "foundation/lang/ovMessages.h"
#include "modules/download/uFrmDownloadFiles.h"
#include "platform/http/HTTPGet.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/RecordedBoxes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// --- Rules -------------------------------------------------------------------------------------------

TEST(DownloadFileRules, NameFromTheAddress) {
    // The name is whatever follows the last slash, with characters that a Windows file name can't
    // hold turned into underscores, so "get.php?id=5" becomes "get.php_id=5". The query is kept
    // rather than cut off. When nothing usable remains (a trailing slash, "..", or no slash at
    // all) the fixed name ovmod.exe is used.
    struct Case {
        QString url, name;
    } cases[] = {
        {u"https://example.org/files/module.zip"_s, u"module.zip"_s},
        {u"https://example.org/files/"_s, u"ovmod.exe"_s},
        {u"https://example.org/get.php?id=5"_s, u"get.php_id=5"_s},
        {u"https://example.org/a:b*c<d>e|f\"g"_s, u"a_b_c_d_e_f_g"_s},
        {u"https://example.org/.."_s, u"ovmod.exe"_s},
        {u"no-slash"_s, u"ovmod.exe"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadFiles::FileNameFromUrl(c.url), c.name) << c.url.toStdString();
}

// TargetPath returns the plain path while no file of that name is there, and otherwise makes a
// folder named after a drawn number. The call itself creates that folder, which is why the second
// 7 is already taken although no file was written into it.
TEST(DownloadFileRules, ExistingNameGoesIntoNewNumberedFolder) {
    QTemporaryDir dir;
    const QString temp = dir.path() + u'/';
    // Consumed in order: the first 7 is free, the second 7 is taken, and 2000000009 modulo
    // 2000000000 gives 9.
    QList<uint32_t> draws = {7, 7, 2000000009u};
    auto draw = [&] { return draws.takeFirst(); };
    EXPECT_EQ(DownloadFiles::TargetPath(temp, u"m.zip"_s, draw), temp + u"m.zip"_s);
    // The unnamed QFile closes at the end of the statement and leaves an empty file behind, which
    // is enough to make the name count as taken.
    QFile(temp + u"m.zip"_s).open(QIODevice::WriteOnly);
    EXPECT_EQ(DownloadFiles::TargetPath(temp, u"m.zip"_s, draw), temp + u"7/m.zip"_s);
    // 7 exists now: drawn again (and the draw is cut to 0..1,999,999,999).
    EXPECT_EQ(DownloadFiles::TargetPath(temp, u"m.zip"_s, draw), temp + u"9/m.zip"_s);
    // An empty list proves that each number was used, so the taken folder 7 did cause a second
    // draw.
    EXPECT_TRUE(draws.isEmpty());
}

TEST(DownloadFileRules, ArrivedFileIsCheckedAgainstSizeAndHash) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    // QFile buffers its writes; without closing, the check could read the path before the three
    // bytes are on disk.
    file.close();
    const QByteArray sum = QCryptographicHash::hash("abc", QCryptographicHash::Sha256).toHex();
    struct Case {
        const char* name;
        // An unset size or an empty hash switches off that check, so each row can fail for one
        // reason only.
        std::optional<int64_t> size;
        QByteArray sha;
        bool ok;
    } cases[] = {
        {"nothing to check", std::nullopt, {}, true},
        {"size", 3, {}, true},
        {"wrong size", 4, {}, false},
        {"hash any case", 3, sum.toUpper(), true},
        {"wrong hash", std::nullopt, QByteArray(64, '0'), false},
    };
    for (const Case& c : cases) {
        TDownloadFileInfo info;
        info.Size = c.size;
        info.Sha256 = c.sha;
        // The result is an error text, and an empty one means that the file passed.
        EXPECT_EQ(DownloadFiles::CheckArrivedFile(path, info).isEmpty(), c.ok) << c.name;
    }
}

// Progress takes the running total of bytes, not an increment, and Tick closes one second by
// storing the KB gained since the previous Tick. Only the last ten samples are kept, and the text
// shows their mean.
TEST(DownloadSpeed, MeanOfTheLastTenSeconds) {
    TDownloadSpeed speed;
    EXPECT_EQ(speed.Text(), u"-"_s);
    // Second n brings n KB (the first report starts the first second).
    int64_t bytes = 100;
    // This first total is only the baseline: its 100 bytes appear in no sample.
    speed.Progress(bytes);
    for (int second = 1; second <= 12; ++second) {
        bytes += second * 1024;
        speed.Progress(bytes);
        speed.Tick();
    }
    // Twelve ticks gave 1 to 12, and the two oldest dropped out. The rest add up to 75, so the
    // mean is 7.5.
    EXPECT_EQ(speed.Samples(), (QList<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(speed.Text(), u"8 KB/s"_s); // 7.5 shown without decimals
    // Halves go to the even neighbour.
    TDownloadSpeed halves;
    halves.Progress(1);
    int64_t at = 1;
    // These steps are 0.5, 1.5 and 2.5 KB. Rounding halves upwards would give 1, 2, 3 instead of
    // 0, 2, 2.
    for (const int64_t step : {512, 1536, 2560}) {
        at += step;
        halves.Progress(at);
        halves.Tick();
    }
    EXPECT_EQ(halves.Samples(), (QList<int>{0, 2, 2}));
}

TEST(DownloadFileRules, ProgressTexts) {
    // The expected text is built with QLocale because the decimal separator depends on the
    // machine's settings.
    EXPECT_EQ(DownloadFiles::FileSizeText(3 * 1024 * 1024 / 2), QLocale().toString(1.5, 'f', 1) + u" MB"_s);
    EXPECT_EQ(DownloadFiles::DownloadedText(512 * 1024, 1024 * 1024), u"50% [512 KB]"_s);
}

// --- The window --------------------------------------------------------------------------------------

class ManualTicker final : public TDownloadTicker {
public:
    // No timer is started: the callback is only stored, and a second passes when a test calls Tick
    // itself. Stop leaves the callback in place, so running is the only sign that the window has
    // stopped its ticker.
    void Start(std::function<void()> tick) override {
        Tick = std::move(tick);
        running = true;
    }
    void Stop() override { running = false; }
    bool Running() const override { return running; }
    std::function<void()> Tick;
    bool running = false;
};

// Shared set-up for the window tests. Members are destroyed in reverse order, so the form goes
// before the message box recorder, the server and the temporary folder declared above it; keep the
// form below them.
class DownloadWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash is needed because file names are appended directly to this text.
        form.SetTempFolder(dir.path() + u'/');
        auto owned = std::make_unique<ManualTicker>();
        // The pointer is taken before ownership moves to the form. It must not be deleted here.
        ticker = owned.get();
        form.SetTicker(std::move(owned));
        // Counts up from 100, so the first numbered folder in a test is always 101.
        form.SetDraw([this] { return ++draws; });
    }
    // Size and hash are left alone, so an arriving file isn't checked against them unless the test
    // fills them in.
    TDownloadFileInfo File(const QString& title, const std::string& path) {
        TDownloadFileInfo info;
        info.Title = title;
        info.Url = QString::fromStdString(server.URL(path));
        return info;
    }
    // Every file below the temporary folder, relative to it.
    QStringList Files() const {
        QStringList files;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(dir.path()).relativeFilePath(it.next());
        // QDirIterator promises no order; sorting makes the list comparable with a fixed one.
        files.sort();
        return files;
    }
    static std::string Read(const QString& path) {
        QFile file(path);
        // The marker keeps a missing file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
    }
    // Clicks Cancel, as often as asked, once the file of the index has
    // started arriving.
    void CancelWhenArriving(int index, int times) {
        auto* poll = new QTimer(&form);
        QObject::connect(poll, &QTimer::timeout, &form, [this, poll, index, times]() mutable {
            // The index counts from zero. The decrement stands last so that a click is used up
            // only when the other conditions hold, and the visibility test keeps a late timeout
            // from clicking in a closed window.
            if (form.CurrentIndex() == index && form.prg->value() > 0 && form.isVisible() && times-- > 0) {
                form.cmdCancel->click();
                if (times == 0)
                    poll->stop();
            }
        });
        poll->start(10);
    }

    QTemporaryDir dir;
    TableServer server;
    RecordedBoxes boxes;
    TfrmDownloadFiles form;
    ManualTicker* ticker = nullptr;
    uint32_t draws = 100;
};

TEST_F(DownloadWindow, FilesArriveOneAfterAnotherWithoutOverwriting) {
    server.Set("/a/module.zip", TableServer::Reply("first"));
    server.Set("/b/module.zip", TableServer::Reply("second"));
    const TDownloadFileInfos result =
        form.Run({File(u"One"_s, "/a/module.zip"), File(u"Two"_s, "/b/module.zip")}, false);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].ResultPath, dir.filePath(u"module.zip"_s));
    // Both addresses end in module.zip. The first file has taken the plain name, so the second
    // goes into the first drawn folder.
    EXPECT_EQ(result[1].ResultPath, dir.filePath(u"101/module.zip"_s));
    EXPECT_EQ(Read(result[0].ResultPath), "first");
    EXPECT_EQ(Read(result[1].ResultPath), "second");
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_FALSE(ticker->running);
}

TEST_F(DownloadWindow, ProgressAndSpeedWhileAFileArrives) {
    // Sent slowly, so that the 10 ms poll can catch the file partly arrived.
    server.Set("/slow.zip", TableServer::Trickle(100 * 1024));
    QStringList seen;
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, &form, [&] {
        if (form.prg->value() > 0 && seen.isEmpty()) {
            EXPECT_TRUE(ticker->running);
            // Run is blocking at this point, so the tick has to come from the poll. It must
            // precede the reading of the labels, because the speed stays at "-" until a second has
            // been closed.
            ticker->Tick();
            seen << form.lblDownloading->text() << form.lblFileSize2->text() << form.lblDownloaded2->text()
                 << form.lblSpeed2->text();
        }
    });
    poll->start(10);
    const TDownloadFileInfos result = form.Run({File(u"Slow"_s, "/slow.zip")}, false);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0], FormatMessage(GetMessageText("rc_dlf_downloading"), {u"1"_s, u"1"_s}));
    EXPECT_EQ(seen[1], DownloadFiles::FileSizeText(100 * 1024));
    // How much has arrived depends on timing, so only the endings of these two texts are fixed.
    EXPECT_TRUE(seen[2].endsWith(u" KB]"_s)) << seen[2].toStdString();
    EXPECT_TRUE(seen[3].endsWith(u" KB/s"_s)) << seen[3].toStdString();
    EXPECT_EQ(Read(result[0].ResultPath).size(), 100u * 1024);
    // Reset after the file.
    EXPECT_EQ(form.lblSpeed2->text(), u"-"_s);
    EXPECT_FALSE(ticker->running);
}

TEST_F(DownloadWindow, RetryIgnoreAndAbort) {
    server.Set("/flaky.ovm", TableServer::Reply("flaky"), 1);
    server.Set("/good.ovm", TableServer::Reply("good"));
    struct Case {
        const char* name;
        // One answer per expected box: the flaky file fails first, then the missing one. Retry
        // makes the flaky file arrive, so the second answer goes to the missing file. After Abort
        // the missing file is not tried, and one answer is enough.
        QList<int> answers;
        QStringList resultNames; // file names of the result paths, "" for none
        QStringList left;
    } cases[] = {
        {"retry", {IDRETRY, IDIGNORE}, {u"good.ovm"_s, u"flaky.ovm"_s, u""_s}, {u"flaky.ovm"_s, u"good.ovm"_s}},
        {"ignore", {IDIGNORE, IDIGNORE}, {u"good.ovm"_s, u""_s, u""_s}, {u"good.ovm"_s}},
        // Abort deletes what arrived and clears its path.
        {"abort", {IDABORT}, {u""_s, u""_s, u""_s}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 1 makes a single request fail. The retry case uses that failure up, so it is set
        // again for every case.
        server.Set("/flaky.ovm", TableServer::Reply("flaky"), 1);
        // A good.ovm left by the previous case would push the new one into a numbered folder and
        // change the list of files.
        for (const QString& file : Files())
            QFile::remove(dir.filePath(file));
        boxes.Texts.clear();
        boxes.Answers = c.answers;
        TfrmDownloadFiles window;
        window.SetTempFolder(dir.path() + u'/');
        const TDownloadFileInfos result = window.Run(
            {File(u"Good"_s, "/good.ovm"), File(u"Flaky"_s, "/flaky.ovm"), File(u"Missing"_s, "/missing.ovm")},
            false);
        QStringList names;
        for (const TDownloadFileInfo& info : result)
            names << (info.ResultPath.isEmpty() ? QString() : QFileInfo(info.ResultPath).fileName());
        EXPECT_EQ(names, c.resultNames);
        EXPECT_EQ(Files(), c.left);
        ASSERT_FALSE(boxes.Texts.isEmpty());
        EXPECT_EQ(boxes.Texts[0], FormatMessage(GetMessageText("rc_dlf_err"), {u"Flaky"_s}));
        // The low four bits of the flags hold the button set. Among Abort, Retry and Ignore the
        // second button is Retry.
        EXPECT_EQ(boxes.Flags[0] & 0xF, MB_ABORTRETRYIGNORE);
        EXPECT_TRUE(boxes.Flags[0] & MB_DEFBUTTON2) << "Retry is the default";
    }
}

TEST_F(DownloadWindow, FileOfWrongSizeOrHashIsDeletedAndFails) {
    server.Set("/m.ovm", TableServer::Reply("module bytes"));
    // One check at a time: first a size of 5 against the 12 bytes served, then the hash of other
    // content with no size given.
    for (const bool bySize : {true, false}) {
        SCOPED_TRACE(bySize ? "size" : "hash");
        boxes.Texts.clear();
        boxes.Answers = {IDIGNORE};
        TDownloadFileInfo file = File(u"M"_s, "/m.ovm");
        if (bySize)
            file.Size = 5;
        else
            file.Sha256 = QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex();
        TfrmDownloadFiles window;
        window.SetTempFolder(dir.path() + u'/');
        const TDownloadFileInfos result = window.Run({file}, false);
        EXPECT_EQ(result[0].ResultPath, QString());
        EXPECT_EQ(boxes.Texts.size(), 1);
        EXPECT_EQ(Files(), QStringList{});
    }
}

TEST_F(DownloadWindow, CancelAsksHoldsAndDeletes) {
    server.Set("/first.ovm", TableServer::Reply("first"));
    server.Set("/slow.ovm", TableServer::Trickle(200 * 1024));
    // No first: the transfer goes on; then Yes.
    boxes.Answers = {IDNO, IDYES};
    // Index 1 is the slow file, so the first one has already arrived when Cancel is clicked. The
    // No answer leaves the window open for the second click.
    CancelWhenArriving(1, 2);
    const TDownloadFileInfos result =
        form.Run({File(u"First"_s, "/first.ovm"), File(u"Slow"_s, "/slow.ovm"), File(u"Never"_s, "/first.ovm")},
                 false);
    EXPECT_EQ(boxes.Texts, QStringList(2, GetMessageText("rc_dlf_cancel")));
    ASSERT_EQ(result.size(), 3);
    // Cancelling also clears the path of the first file, although it had arrived completely.
    for (const TDownloadFileInfo& info : result)
        EXPECT_EQ(info.ResultPath, QString());
    // Run may return while the transfer is still ending, so the folder is looked at only once it
    // is idle.
    RunUntil([&] { return !form.Transfer()->Busy(); });
    EXPECT_EQ(Files(), QStringList{});
    // The third file was never asked for.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(DownloadWindow, EmptyListWaitsForConfirmedCancel) {
    boxes.Answers = {IDNO, IDYES};
    bool openAfterNo = false;
    // Must be set up before Run, which blocks until the window closes. With nothing to download
    // the window doesn't close by itself, and a refused Cancel keeps it open.
    const TModalAnswer cancel(TModalAnswer::Of<TfrmDownloadFiles>([&](TfrmDownloadFiles& shown) {
        shown.cmdCancel->click();
        openAfterNo = shown.isVisible();
        shown.cmdCancel->click();
    }));
    EXPECT_TRUE(form.Run({}, false).isEmpty());
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(boxes.Texts.size(), 2);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DownloadWindow, EscapeIsCancel) {
    boxes.Answers = {IDYES};
    // QDialog turns the Escape key into a call of reject, so calling it directly takes the same
    // path, and the question is asked there too.
    const TModalAnswer escape(
        TModalAnswer::Of<TfrmDownloadFiles>([](TfrmDownloadFiles& shown) { shown.reject(); }));
    form.Run({}, false);
    EXPECT_EQ(boxes.Texts, QStringList{GetMessageText("rc_dlf_cancel")});
}

} // namespace
