// Showing one topic in a book view (DisplayTopic, forced, so that the
// content is read and laid out every time): the longest entry of the sample
// commentary and an entry of the sample Strong's dictionary. Goal: 30 ms.
// And a topic of an EMF of 650,000 ellipses (some 15.6 MB, beyond what is
// drawn: the placeholder shows), as a picture topic and inside a topic's
// text: its time, and the memory it takes at its peak beyond what the
// process held before ("peak_mb").
// And topics of pictures that come to the view as they are drawn: 50 that
// the helper takes 500 ms each to draw against 50 plain ones, and six PNGs
// of 8000 x 8000 shown at 400 x 400 (TopicPictures...).
// And the same pictures on paper against on screen (Paper...): a PNG of
// 10000 x 10000 shown at 400 x 400 printed into a PDF file, and a print
// preview of six PNGs of 8000 x 8000 at their own size (each made to fit
// the page): the process's resident memory at its highest beyond what it
// held before, showing and on paper. Goals: printing within 50 MB of
// showing, the preview within 200 MB.

#include "bench/support/ProgramFolder.h"
#include "bench/support/ResidentMemory.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookView.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/sql/ovSQLite3.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/support/LargePng.h"
#include "store/TDictionary.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "tests/support/MetafileBytes.h"

#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <optional>
#include <utility>

namespace {

class TSampleModules {
public:
    TSampleModules() : FFolder({"Modules/strongs.ovm", "Modules/mhcc.ovm"}) {
        if (!FFolder.Ready())
            return;
        InitGlobals(FFolder.Program(QStringLiteral("orvanto")), {FFolder.Program(QStringLiteral("orvanto"))});
        TFileManager::Initialize();
        CreateModuleManager();
    }
    ~TSampleModules() {
        FreeModuleManager();
        TFileManager::Finalize();
        ResetGlobals();
    }
    // The commentary, or the Strong's dictionary.
    static TModule* Find(bool commentary) {
        if (ModuleManager())
            for (TModule* module : ModuleManager()->Modules())
                if (commentary ? module->GetModuleKind() == TModuleKind::Commentary : module->IsStrongDictionary())
                    return module;
        return nullptr;
    }

private:
    TProgramFolder FFolder;
};

// The topic whose stored content is the longest.
int LongestTopic(TModule& module) {
    TSqlStatement stmt = sql_prepare(module.Connection(), "select topic_id from content order by length(data) desc limit 1");
    return sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : 0;
}

void ShowTopic(benchmark::State& state, bool commentary) {
    TModule* module = TSampleModules::Find(commentary);
    if (!module) {
        state.SkipWithError("no sample module");
        return;
    }
    TFmBookView view;
    view.resize(700, 600);
    view.show();
    view.SetTabsLayout(nullptr);
    view.SelectTab(module);
    bool partial = false;
    const int topic = commentary ? LongestTopic(*module) : module->SearchWordIndex(QStringLiteral("G26"), partial);
    if (topic == 0) {
        state.SkipWithError("no topic");
        return;
    }
    for (auto _ : state)
        view.DisplayTopic(topic, module, TFmBookView::dtForce);
    state.counters["items"] = view.Editor()->Document().ItemCount();
}

void LongestCommentaryEntry(benchmark::State& state) {
    ShowTopic(state, true);
}
BENCHMARK(LongestCommentaryEntry)->Unit(benchmark::kMillisecond);

void StrongsEntry(benchmark::State& state) {
    ShowTopic(state, false);
}
BENCHMARK(StrongsEntry)->Unit(benchmark::kMillisecond);

void LargeMetafileTopic(benchmark::State& state) {
    using namespace MetafileBytes;
    const QByteArray emf = EmfOf(EmfStart(0x0000FF) + EmfEllipses(650'000), 5080, 2540);
    const bool inText = state.range(0) != 0;
    std::string content(emf.constData(), size_t(emf.size()));
    if (inText) {
        TRVStyle sheet;
        TRVDocument doc(sheet);
        doc.AddNL(QStringLiteral("A large EMF:"), 0, 0);
        auto picture = std::make_unique<TRVPictureItem>();
        picture->Data = emf;
        picture->Format = QStringLiteral("emf");
        doc.AddItem(QString(), std::move(picture));
        content = SaveRTF(doc);
    }
    QTemporaryDir dir;
    TNewModuleInfo info;
    info.Title = QStringLiteral("Pictures");
    info.ContentType = "rtf";
    const std::unique_ptr<TBook> book = TBook::CreateNew(dir.filePath(QStringLiteral("pictures.ovm")), info);
    const int topic = book->AddTopic(QStringLiteral("EMF"), content, QString(), 0, false, false, {});
    if (!inText)
        book->SetTopicContentType(topic, "emf");
    content = std::string();
    TFmBookView view;
    view.resize(700, 600);
    view.show();
    view.SetTabsLayout(nullptr);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.Editor()->Clear();
        const TResidentRise rise;
        state.ResumeTiming();
        view.DisplayTopic(topic, book.get(), TFmBookView::dtForce);
        peak = std::max(peak, double(rise.Peak()) / (1024 * 1024));
    }
    state.counters["bytes"] = double(emf.size());
    state.counters["peak_mb"] = peak;
    state.counters["items"] = view.Editor()->Document().ItemCount();
}
BENCHMARK(LargeMetafileTopic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A book of topics made for a benchmark, shown in a book view.
class TPictureBook {
public:
    TPictureBook() {
        TNewModuleInfo info;
        info.Title = QStringLiteral("Pictures");
        info.ContentType = "rtf";
        FBook = TBook::CreateNew(FDir.filePath(QStringLiteral("pictures.ovm")), info);
        FView.resize(700, 600);
        FView.show();
        FView.SetTabsLayout(nullptr);
    }
    // A topic of a line of text before each picture, each at its set size.
    int Topic(const std::vector<std::pair<QByteArray, const char*>>& pictures, QSize shown) {
        std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
        int k = 0;
        for (const auto& [bytes, blip] : pictures)
            rtf += "Picture " + std::to_string(++k) + "\\par {\\pict\\" + blip + "\\picwgoal" +
                   std::to_string(shown.width() * 15) + "\\pichgoal" + std::to_string(shown.height() * 15) + " " +
                   bytes.toHex().toStdString() + "}\\par ";
        rtf += "}";
        return FBook->AddTopic(QStringLiteral("Topic %1").arg(++FTopics), rtf, QString(), 0, false, false, {});
    }
    // The time (ms) from the topic asked for to its text painted.
    double Show(int topic) {
        QElapsedTimer timer;
        timer.start();
        FView.DisplayTopic(topic, FBook.get(), TFmBookView::dtForce);
        FView.Editor()->viewport()->repaint();
        return double(timer.nsecsElapsed()) / 1e6;
    }
    TRichView& Editor() { return *FView.Editor(); }
    QString FilePath(const QString& name) const { return FDir.filePath(name); }
    void Leave() {
        FView.Editor()->Clear();
        FView.Editor()->Format();
    }

private:
    QTemporaryDir FDir;
    std::unique_ptr<TBook> FBook;
    TFmBookView FView;
    int FTopics = 0;
};

void RunUntilNothingOnItsWay() {
    while (PictureHelper::Counts().OnTheirWay > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

// This thread's time waiting for a processor (ms), as the system counts it.
qint64 QueuedMs() {
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().split(' ').value(1).toLongLong() / 1'000'000;
}

// The longest the GUI thread took to come back to a timer of 10 ms, and
// that less the time it waited for a processor meanwhile.
class TLatency : public QObject {
public:
    TLatency() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(10);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            const qint64 gap = FSince.restart(), queued = QueuedMs();
            Longest = std::max(Longest, gap);
            Own = std::max(Own, gap - (queued - FQueued));
            FQueued = queued;
        });
        FQueued = QueuedMs();
        FSince.start();
        FTimer.start();
    }
    qint64 Longest = 0, Own = 0;

private:
    QTimer FTimer;
    QElapsedTimer FSince;
    qint64 FQueued = 0;
};

// 50 pictures the helper takes 500 ms each to draw (the tests' helper
// beside this program, slowed by the mark at the end of their bytes)
// against 50 plain ones, shown in turn in the same run, each with bytes of
// its own (nothing drawn before): the time to the text on screen of each,
// their ratio, and the window's latency while the slow ones came, each
// painted in its place as it came.
void TopicPicturesSlowAgainstPlain(benchmark::State& state) {
    TPictureBook book;
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    // Bytes of their own each, the helper's mark (its last) at the end.
    const auto pictures = [&wmf](const QByteArray& own, const QByteArray& mark) {
        std::vector<std::pair<QByteArray, const char*>> list;
        for (int k = 0; k < 50; ++k)
            list.emplace_back(wmf + "\n" + own + QByteArray::number(k) + "\n" + mark, "wmetafile8");
        return list;
    };
    double slowMs = 0, plainMs = 0, drawnMs = 0;
    qint64 latency = 0, own = 0;
    int round = 0;
    for (auto _ : state) {
        const QByteArray run = QByteArray::number(++round);
        const int plain = book.Topic(pictures("plain " + run + ".", QByteArray()), QSize(96, 48));
        const int slow = book.Topic(pictures("slow " + run + ".", "ORVANTO-HELPER-TEST:slow 500\n"), QSize(96, 48));
        const double plainTime = book.Show(plain);
        RunUntilNothingOnItsWay();
        book.Leave();
        const double slowTime = book.Show(slow);
        {
            QElapsedTimer drawn;
            drawn.start();
            const TLatency window;
            RunUntilNothingOnItsWay();
            drawnMs += double(drawn.elapsed());
            latency = std::max(latency, window.Longest);
            own = std::max(own, window.Own);
        }
        book.Leave();
        state.SetIterationTime(slowTime / 1000);
        slowMs += slowTime;
        plainMs += plainTime;
    }
    const double runs = double(round);
    state.counters["text_slow_ms"] = slowMs / runs;
    state.counters["text_plain_ms"] = plainMs / runs;
    state.counters["ratio"] = slowMs / plainMs;
    state.counters["all_drawn_ms"] = drawnMs / runs;
    state.counters["latency_ms"] = double(latency);
    state.counters["latency_own_ms"] = double(own);
}
BENCHMARK(TopicPicturesSlowAgainstPlain)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Six PNGs of 8000 x 8000 (each some hundred KB), shown at 400 x 400: how
// far the program's resident memory rose at its highest and how much more
// it holds once they are all shown, and what the program's pictures hold.
void TopicPicturesSixLargePngs(benchmark::State& state) {
    static const std::vector<QByteArray> pngs = [] {
        std::vector<QByteArray> made;
        for (int k = 0; k < 6; ++k) {
            QImage image(8000, 8000, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(k * 60, 200, 230));
            QPainter(&image).fillRect(1000 + k * 500, 1000, 3000, 3000, Qt::black);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            made.push_back(bytes);
        }
        return made;
    }();
    TPictureBook book;
    double peak = 0, grown = 0, held = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::pair<QByteArray, const char*>> pictures;
        ++round;
        for (const QByteArray& png : pngs)
            pictures.emplace_back(png + "\n" + QByteArray::number(round), "pngblip");
        const int topic = book.Topic(pictures, QSize(400, 400));
        Metafile::Drawings().Clear();
        const qint64 before = TResidentRise::Field("VmRSS:");
        const TResidentRise rise;
        state.ResumeTiming();
        book.Show(topic);
        RunUntilNothingOnItsWay();
        state.PauseTiming();
        peak = std::max(peak, double(rise.Peak()) / (1024 * 1024));
        grown = std::max(grown, double(TResidentRise::Field("VmRSS:") - before) / (1024 * 1024));
        held = std::max(held, double(Metafile::Drawings().Counts().Bytes) / (1024 * 1024));
        book.Leave();
        state.ResumeTiming();
    }
    state.counters["png_kb"] = double(pngs.front().size()) / 1024;
    state.counters["peak_mb"] = peak;
    state.counters["grown_mb"] = grown;
    state.counters["drawings_mb"] = held;
}
BENCHMARK(TopicPicturesSixLargePngs)->Iterations(2)->Unit(benchmark::kMillisecond);

// A topic's pictures shown (the view's drawings let go of first): the
// resident memory's highest rise, in MB.
double ShowingPeak(TPictureBook& book, int topic) {
    book.Leave();
    RunUntilNothingOnItsWay();
    Metafile::Drawings().Clear();
    const TResidentRise rise;
    book.Show(topic);
    RunUntilNothingOnItsWay();
    return double(rise.Peak()) / (1024 * 1024);
}

// A PNG of 10000 x 10000 shown at 400 x 400, then printed into a PDF file
// (A4, 20 mm margins, the PDF printer's resolution): the highest rise of
// each, and whether it printed.
void PaperOneHugePng(benchmark::State& state) {
    static const QByteArray png = LargePng::Make(10000, 10000, QColor(40, 200, 60));
    TPictureBook book;
    double shown = 0, printed = 0;
    bool ok = true;
    int round = 0;
    for (auto _ : state) {
        const int topic = book.Topic({{png + "\n" + QByteArray::number(++round), "pngblip"}}, QSize(400, 400));
        shown = std::max(shown, ShowingPeak(book, topic));
        TRVPrint print;
        print.AssignSource(book.Editor());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(book.FilePath(QStringLiteral("huge.pdf")));
        const TResidentRise rise;
        ok = print.PrintAll(printer) && ok;
        printed = std::max(printed, double(rise.Peak()) / (1024 * 1024));
        book.Leave();
    }
    state.counters["show_peak_mb"] = shown;
    state.counters["print_peak_mb"] = printed;
    state.counters["more_mb"] = printed - shown;
    state.counters["printed"] = ok ? 1 : 0;
}
BENCHMARK(PaperOneHugePng)->Iterations(2)->Unit(benchmark::kMillisecond);

// Six PNGs of 8000 x 8000 at their own size shown, then in a print preview
// as the program's (its pages laid out for the PDF printer, the pictures
// asked, the pages painted into the preview widget and shown): the highest
// rise of each, what the preview holds while it shows, and what paper's
// store holds.
void PaperPreviewSixLargePngs(benchmark::State& state) {
    static const std::vector<QByteArray> pngs = [] {
        std::vector<QByteArray> made;
        for (int k = 0; k < 6; ++k)
            made.push_back(LargePng::Make(8000, 8000, QColor::fromHsv(k * 60, 200, 230)));
        return made;
    }();
    TPictureBook book;
    double shown = 0, previewed = 0, held = 0, store = 0;
    int round = 0;
    for (auto _ : state) {
        std::vector<std::pair<QByteArray, const char*>> pictures;
        ++round;
        for (const QByteArray& png : pngs)
            pictures.emplace_back(png + "\n" + QByteArray::number(round), "pngblip");
        const int topic = book.Topic(pictures, QSize());
        shown = std::max(shown, ShowingPeak(book, topic));
        const qint64 before = TResidentRise::Field("VmRSS:");
        const TResidentRise rise;
        {
            TRVPrint print;
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            QPrintPreviewWidget preview(&printer);
            QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                             [&print](QPrinter* device) { print.PaintPreview(*device); });
            preview.resize(800, 900);
            print.AssignSource(book.Editor());
            print.FormatPages(printer);
            print.AskPictures(printer, 0, 0, false);
            preview.updatePreview();
            preview.show();
            QCoreApplication::processEvents();
            preview.grab();
            previewed = std::max(previewed, double(rise.Peak()) / (1024 * 1024));
            held = std::max(held, double(TResidentRise::Field("VmRSS:") - before) / (1024 * 1024));
            store = std::max(store, double(print.PictureBytes()) / (1024 * 1024));
            state.counters["pages"] = print.PagesCount();
        }
        book.Leave();
    }
    state.counters["show_peak_mb"] = shown;
    state.counters["preview_peak_mb"] = previewed;
    state.counters["more_mb"] = previewed - shown;
    state.counters["preview_held_mb"] = held;
    state.counters["paper_store_mb"] = store;
}
BENCHMARK(PaperPreviewSixLargePngs)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSampleModules sample;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

