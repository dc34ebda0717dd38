// Printing into PDF files in a temporary folder, read back with
// poppler-utils (pdfinfo, pdftotext, pdftoppm), and the preview's and page
// setup's rules over a program folder of their own.

#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/TextUtils.h"
#include "foundation/ui/PolyglotWidgetAdapters.h"
#include "foundation/ui/ovLabelCheckBox.h"
#include "markup/links/DocumentMarkers.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/TRichView.h"
#include "prefs/print/PrintSettings.h"
#include "prefs/print/Printers.h"
#include "prefs/print/uFrmPageSetup.h"
#include "prefs/print/uFrmPrintPreview.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PdfFiles.h"
#include "tests/support/PictureHelperProcesses.h"
#include "tests/support/PictureWait.h"
#include "tests/support/SlowPictures.h"
#include "tests/support/ProgramFixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace PrintSettings;

namespace {

class PrintFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
        style.TextStyles().at(0).SetSize(12);
        view.SetStyle(&style);
    }

    TTntMemIniFileEx& Ini() { return *GetConfigIni(); }

    // Paragraphs "Line N" in a 12-point style: a few pages of A4.
    void FillLines(int count) {
        TRVDocument& document = view.Document();
        for (int i = 1; i <= count; ++i)
            document.AddNL(QStringLiteral("Line%1").arg(i), 0, 0);
        view.Format();
    }

    QString PdfFile(const QString& name) const { return root.filePath(name + QStringLiteral(".pdf")); }

    TRVStyle style;
    TRichView view;
};

// ---------------------------------------------------------------------------
// The [print] texts

TEST(PrintSettings, PlaceholdersAndOldStoredTexts) {
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString expanded =
        PrintSettings::ExpandPlaceholders(QStringLiteral("Page %p of %P, %d %t"), 2, 7, now);
    EXPECT_EQ(expanded, QStringLiteral("Page 2 of 7, ") +
                            QLocale().toString(now.date(), QLocale::ShortFormat) + u' ' +
                            QLocale().toString(now.time(), QLocale::LongFormat));

    const QString greek = QStringLiteral("Σελίδα %p");
    // Old settings: the UTF-8 bytes read as system-code-page text.
    const QString old = GlobalUtils::CodePageToWide(greek.toUtf8().toStdString(), CP_ACP);
    ASSERT_NE(old, greek);
    EXPECT_EQ(PrintSettings::DecodeStoredText(old), greek);
    EXPECT_EQ(PrintSettings::DecodeStoredText(greek), greek);
    EXPECT_EQ(PrintSettings::DecodeStoredText(QStringLiteral("café")), QStringLiteral("café"));
    EXPECT_EQ(PrintSettings::DecodeStoredText(QStringLiteral("- %p -")), QStringLiteral("- %p -"));
}

// ---------------------------------------------------------------------------
// The preview window

class TNoPrinters : public TSystemPrinters {
public:
    QStringList Names() const override { return {}; }
};

class PreviewFixture : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        window = std::make_unique<TfrmPrintPreview>();
        window->Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        PdfFiles::ToPdf(window->Printer(), PdfFile(QStringLiteral("unused")));
    }
    void TearDown() override {
        window.reset();
        PrintFixture::TearDown();
    }

    // A chapter as the Bible view renders it: header, text, footer, each
    // section beginning at a named checkpoint.
    void FillChapter() {
        TRVDocument& document = view.Document();
        document.AddNamedCheckpoint(QString::fromLatin1(DocumentMarkers::HeaderSection.data()));
        document.AddNL(QStringLiteral("HEADERTEXT"), 0, 0);
        document.AddNamedCheckpoint(QStringLiteral("v1"));
        document.AddNL(QStringLiteral("VERSETEXT"), 0, 0);
        document.AddNamedCheckpoint(QString::fromLatin1(DocumentMarkers::FooterSection.data()));
        document.AddNL(QStringLiteral("FOOTERTEXT"), 0, 0);
        view.Format();
    }

    QString Printed(const QString& name, int first = 0, int last = 0) {
        QPrinter printer(QPrinter::HighResolution);
        const QString file = PdfFile(name);
        PdfFiles::ToPdf(printer, file);
        EXPECT_TRUE(window->PrintTo(printer, 1, true, first, last));
        return PdfFiles::PdfPageTexts(file).join(QChar(u'\f'));
    }

    std::unique_ptr<TfrmPrintPreview> window;
};

TEST_F(PreviewFixture, WholeOrSelectionWithAndWithoutTheBibleHeaderAndFooter) {
    FillChapter();
    struct Case {
        const char* name;
        bool select, headerFooter;
        bool header, verse, footer;
    };
    const Case cases[] = {
        {"whole", false, true, true, true, true},
        {"no header", false, false, false, true, false},
        {"selection", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.select)
            view.SetSelectionBounds(view.Document(), 1, 1, 1, 10);
        else
            view.SetSelectionBounds(view.Document(), 0, 1, 0, 1);
        window->chkHeaderFooter->setChecked(c.headerFooter);
        ASSERT_TRUE(window->LoadDocument(&view, false, true));
        EXPECT_EQ(window->chkSelection->isChecked(), c.select);
        EXPECT_EQ(window->chkSelection->isEnabled(), c.select);
        EXPECT_EQ(window->chkHeaderFooter->isEnabled(), !c.select);
        const QString text = Printed(QString::fromLatin1(c.name).replace(u' ', u'_'));
        EXPECT_EQ(text.contains(QStringLiteral("HEADERTEXT")), c.header);
        EXPECT_EQ(text.contains(QStringLiteral("VERSETEXT")), c.verse);
        EXPECT_EQ(text.contains(QStringLiteral("FOOTERTEXT")), c.footer);
    }
}

// A document with two pictures that do not come (text-heavy metafiles the
// helper is still drawing): the preview waits for them with the window
// answering. Before the preview shows, its Cancel or the close of the
// caller's window ends the wait and nothing is shown (the preview is not
// opened). Once it shows (its pages laid out anew), a Cancel leaves it
// showing the pages with the pictures' places, and it does not ask for them
// again while it shows. Printing asks again: its Cancel prints nothing.
TEST_F(PreviewFixture, SlowPicturesShowProgressAndCancelOrACloseGivesThePreviewUp) {
    // The copy the preview makes of the document asks for its pictures
    // without waiting, as a view does.
    const SlowPictures::TStillBeingDrawn onTheirWay;
    enum class THow { Cancel, Close, End };
    const struct {
        const char* Name;
        bool Shown; // the preview shows when the wait begins
        THow How;
    } cases[] = {
        {"Cancel before the preview shows", false, THow::Cancel},
        {"the caller's window closed before the preview shows", false, THow::Close},
        {"the program's end (its SIGTERM) before the preview shows", false, THow::End},
        {"Cancel while the preview shows", true, THow::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        view.Clear();
        view.Document().AddNL(QStringLiteral("MAPS"), 0, 0);
        for (int i = 0; i < 2; ++i) {
            auto picture = std::make_unique<TRVPictureItem>();
            picture->Data = SlowPictures::Marked(MetafileBytes::Wmf(400, 300, 100, 0x000000), "hang");
            picture->Format = QStringLiteral("wmf");
            view.Document().AddItem({}, std::move(picture));
        }
        view.Format();
        view.show();
        if (c.Shown)
            window->show();
        int shown = 0;
        TModalAnswer answer(
            TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& progress) {
                ++shown;
                if (c.How == THow::Close)
                    view.close();
                else if (c.How == THow::End)
                    QCoreApplication::exit(0); // every loop ends, as the SIGTERM handler's exit
                else if (auto* button = progress.findChild<QPushButton*>())
                    button->click();
            }),
            0);
        EXPECT_EQ(window->LoadDocument(&view, false, false), c.Shown);
        if (c.How == THow::End) { // the loops let run again
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        EXPECT_GT(shown, 0) << "the progress showed";
        if (!c.Shown) {
            EXPECT_EQ(window->PageCount(), 0) << "nothing laid out to show";
            continue;
        }
        EXPECT_EQ(window->PageCount(), 1);
        EXPECT_EQ(window->RVpp->pageCount(), 1) << "the preview's pages";
        // Laid out again (a larger font), the preview asks no more for what
        // was given up.
        shown = 0;
        window->trackBar->setValue(2);
        EXPECT_EQ(shown, 0);
        QPrinter printer(QPrinter::HighResolution);
        const QString file = PdfFile(QStringLiteral("cancelled"));
        PdfFiles::ToPdf(printer, file);
        shown = 0;
        EXPECT_FALSE(window->PrintTo(printer, 1, true));
        EXPECT_GT(shown, 0);
        EXPECT_FALSE(QFile::exists(file));
        window->reject(); // closed: the next caller's pictures are asked anew
    }
}

// The preview's window lives for the run (the program's preview service
// keeps it): closed, it gives back what it laid out and drew for the paper
// (its pictures' pixels, the pages it showed), and opened again it draws
// them anew. Within a showing, a new layout asks nothing again.
TEST_F(PreviewFixture, AClosedPreviewGivesItsPicturesBack) {
    view.Document().AddNL(QStringLiteral("MAPS"), 0, 0);
    for (const int colour : {0x0000FF, 0x00FF00}) {
        auto picture = std::make_unique<TRVPictureItem>();
        picture->Data = MetafileBytes::Wmf(400, 300, 100, colour);
        picture->Format = QStringLiteral("wmf");
        picture->Width = 600; // a page each
        picture->Height = 800;
        view.Document().AddItem({}, std::move(picture));
    }
    view.Format();
    struct TShowing {
        qint64 Drawn = 0;      // pictures drawn for it
        qint64 Held = 0;       // their pixels held while it shows
        int Pages = 0;         // the pages it shows
        qint64 DrawnAgain = 0; // pictures drawn for a new layout
    };
    std::vector<TShowing> showings;
    QPointer<TfrmPrintPreview> preview;
    qint64 drawn = PicturesDrawn();
    TModalAnswer answer(TModalAnswer::Of<TfrmPrintPreview>([&](TfrmPrintPreview& shown) {
        preview = &shown;
        TShowing showing;
        showing.Drawn = PicturesDrawn() - drawn;
        showing.Held = shown.Print().PictureBytes();
        showing.Pages = shown.RVpp->pageCount();
        const qint64 before = PicturesDrawn();
        shown.trackBar->setValue(shown.trackBar->value() + 1);
        showing.DrawnAgain = PicturesDrawn() - before;
        showings.push_back(showing);
        shown.reject();
    }),
                        2);
    TPrintPreviewService service;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        drawn = PicturesDrawn();
        service.ShowPreview(view, TPrintPreviewRequest(), nullptr);
        ASSERT_EQ(showings.size(), size_t(k + 1));
        ASSERT_TRUE(preview);
        EXPECT_GE(showings.back().Drawn, 2) << "drawn for the paper";
        EXPECT_GT(showings.back().Held, 0);
        EXPECT_GE(showings.back().Pages, 2);
        EXPECT_EQ(showings.back().DrawnAgain, 0);
        EXPECT_EQ(preview->Print().PictureBytes(), 0) << "given back";
        EXPECT_FALSE(preview->Print().HasSource());
        EXPECT_EQ(preview->RVpp->pageCount(), 1) << "the pages shown let go of";
    }
}

// The preview asks its pictures all at once, as many helpers drawing them
// as may run: the helpers a showing started retire when it closes, those
// that ran before it go on. Left idle, they stayed for the run (after a
// preview of six page-wide PNGs of 8000 x 8000, four held some 120 MB).
TEST_F(PreviewFixture, AClosedPreviewRetiresTheHelpersItStarted) {
    // The helpers alive (an ended one waits as a zombie until it is reaped).
    const auto alive = [] {
        std::set<pid_t> pids;
        for (const TPictureHelperProcess& helper : PictureHelperProcesses())
            if (helper.State != 'Z')
                pids.insert(helper.Pid);
        return pids;
    };
    // One that ran before: a view's picture.
    {
        const PictureHelper::TWaitingFully waiting;
        ASSERT_FALSE(PictureHelper::Decode(SlowPictures::Raster(8, 8, Qt::red, "PNG")).isNull());
    }
    const std::set<pid_t> before = alive();
    ASSERT_FALSE(before.empty());
    const int runningBefore = PictureHelper::Counts().Running;
    // Six pictures a page each, slow enough that they are drawn together.
    for (int k = 0; k < 6; ++k) {
        auto picture = std::make_unique<TRVPictureItem>();
        picture->Data = SlowPictures::Marked(
            SlowPictures::Raster(60, 80, QColor::fromHsv(k * 60, 200, 230), "PNG"), "slow 500");
        picture->Format = QStringLiteral("png");
        picture->Width = 600;
        picture->Height = 800;
        view.Document().AddItem({}, std::move(picture));
    }
    view.Format();
    // The program's preview, as it is installed: one window for the run.
    TPrintPreviewService service;
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        const qint64 startedBefore = PictureHelper::Counts().Started;
        qint64 started = 0;
        std::set<pid_t> shownAlive;
        TModalAnswer answer(TModalAnswer::Of<TfrmPrintPreview>([&](TfrmPrintPreview& shown) {
            started = PictureHelper::Counts().Started - startedBefore;
            shownAlive = alive();
            shown.reject();
        }));
        service.ShowPreview(view, TPrintPreviewRequest(), nullptr);
        ASSERT_GE(started, 1) << "helpers started for the preview's pictures";
        EXPECT_GT(shownAlive.size(), before.size());
        EXPECT_EQ(PictureHelper::Counts().Running, runningBefore) << "the helpers it started retired";
        EXPECT_TRUE(WaitUntil([&] { return alive() == before; })) << "the helpers it started ended";
    }
}

// The preview's copy of the document, whole or the selection, holds each
// picture's bytes as the view's document does (in its text, a table's cell,
// a note), not a copy of them: copied through the native format, a JPEG of
// 23 MB raised the program's peak by some 250 MB. The copy is still its
// own: its tables are whitened, the view's keep their colour and bytes.
TEST_F(PreviewFixture, TheCopysPicturesShareTheirBytesWithTheView) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const auto picture = [&png] {
        auto item = std::make_unique<TRVPictureItem>();
        item->Data = QByteArray(png.constData(), png.size()); // bytes of its own
        item->Format = QStringLiteral("png");
        return item;
    };
    TRVDocument& document = view.Document();
    document.AddNL(QStringLiteral("BEFORE"), 0, 0);
    document.AddItem({}, picture());
    auto table = std::make_unique<TRVTableItem>(1, 1, style);
    table->Color = RGB(200, 220, 240);
    table->Cells(0, 0)->Data().AddItem({}, picture());
    document.AddItem({}, std::move(table));
    auto note = std::make_unique<TRVNoteItem>(TRVNoteKind::Footnote, 0, style);
    note->Document().AddNL(QStringLiteral("NOTE"), 0, 0);
    note->Document().AddItem({}, picture());
    document.AddItem({}, std::move(note));
    document.AddNL(QStringLiteral("AFTER"), 0, 0);
    view.Format();

    const std::function<void(const TRVDocument&, std::vector<const char*>&)> bytes =
        [&bytes](const TRVDocument& part, std::vector<const char*>& into) {
            for (int i = 0; i < part.ItemCount(); ++i) {
                const TRVItem& item = part.GetItem(i);
                if (auto* pic = dynamic_cast<const TRVPictureItem*>(&item))
                    into.push_back(pic->Data.constData());
                else if (const TRVTableItem* t = part.GetTable(i))
                    t->ForEachCell([&](int, int, TRVTableCell& cell) { bytes(cell.Data(), into); });
                else if (const TRVNoteItem* n = NoteOf(item))
                    bytes(n->Document(), into);
            }
        };
    std::vector<const char*> source;
    bytes(view.Document(), source);
    ASSERT_EQ(source.size(), 3u);
    const int last = view.Document().ItemCount() - 1;
    const struct {
        const char* Name;
        bool Select;
        QString First; // the copy's first text
    } cases[] = {
        {"whole", false, QStringLiteral("BEFORE")},
        {"selection", true, QStringLiteral("FORE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Select)
            view.SetSelectionBounds(view.Document(), 0, 3, last, 3);
        else
            view.SetSelectionBounds(view.Document(), 0, 1, 0, 1);
        ASSERT_TRUE(window->LoadDocument(&view, false, true));
        ASSERT_EQ(window->chkSelection->isChecked(), c.Select);
        const TRVDocument& copy = window->Reader().Document();
        EXPECT_EQ(copy.GetItemText(0), c.First);
        std::vector<const char*> copied;
        bytes(copy, copied);
        EXPECT_EQ(copied, source) << "the bytes copied";
        std::vector<const char*> after;
        bytes(view.Document(), after);
        EXPECT_EQ(after, source) << "the view's bytes changed";
        for (int i = 0; i < copy.ItemCount(); ++i)
            if (const TRVTableItem* t = copy.GetTable(i)) {
                EXPECT_EQ(t->Color, RGB(255, 255, 255));
            }
        EXPECT_EQ(view.Document().GetTable(2)->Color, RGB(200, 220, 240));
        EXPECT_GT(window->PageCount(), 0);
        window->reject();
    }
}

TEST_F(PreviewFixture, PageHeadersAndFootersWithTheirPlaceholders) {
    FillLines(150);
    Config::Write(Ini(), kHeader, QStringLiteral("Page %p of %P"));
    Config::Write(Ini(), kFooter, QStringLiteral("On %d"));
    ASSERT_TRUE(window->LoadDocument(&view, false, false));
    const int pages = window->PageCount();
    ASSERT_GE(pages, 2);
    ASSERT_EQ(window->cbPages->count(), pages);
    EXPECT_EQ(window->cbPages->itemText(1), QStringLiteral("Page 2"));
    const QStringList printed = Printed(QStringLiteral("placeholders")).split(QChar(u'\f'));
    ASSERT_EQ(printed.size(), pages);
    const QString date = QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat);
    EXPECT_TRUE(printed[1].contains(QStringLiteral("Page 2 of %1").arg(pages))) << printed[1].toStdString();
    EXPECT_TRUE(printed[1].contains(QStringLiteral("On ") + date));
    // A page range of the dialog prints those pages only.
    EXPECT_EQ(Printed(QStringLiteral("range"), 2, 2).split(QChar(u'\f')).size(), 1);
}

TEST_F(PreviewFixture, HeaderAlignments) {
    FillLines(3);
    for (const int position : {0, 1, 2}) {
        SCOPED_TRACE(position);
        Config::Write(Ini(), kHeader, QStringLiteral("IIIIIIIIII"));
        Config::Write(Ini(), kHeaderPos, position);
        ASSERT_TRUE(window->LoadDocument(&view, false, false));
        QPrinter printer(QPrinter::HighResolution);
        const QString file = PdfFile(QStringLiteral("align%1").arg(position));
        PdfFiles::ToPdf(printer, file);
        ASSERT_TRUE(window->PrintTo(printer, 1, true));
        constexpr int dpi = 100;
        // Only the header's ink lies above the print area (20 mm).
        QImage picture = PdfFiles::PdfPicture(file, 1, dpi);
        picture = picture.copy(0, 0, picture.width(), int(20 / 25.4 * dpi));
        const auto [left, right] = PdfFiles::InkColumnsMM(picture, dpi);
        const double middle = (left + right) / 2;
        if (position == 0)
            EXPECT_NEAR(left, 20, 1.5);
        else if (position == 1)
            EXPECT_NEAR(middle, 105, 1.5);
        else
            EXPECT_NEAR(right, 190, 1.5);
    }
}

TEST_F(PreviewFixture, SizeOffsetWithHalfPointStyles) {
    style.TextStyles().at(0).SizeDouble = 21; // 10.5 points
    FillLines(5);
    Config::Write(Ini(), kZoom, 3);
    ASSERT_TRUE(window->LoadDocument(&view, false, false));
    TRVStyle& copy = window->Reader().Style();
    EXPECT_EQ(window->trackBar->value(), 3);
    EXPECT_EQ(copy.TextStyle(0).SizeDouble, 26); // the half point dropped, then 3 more
    EXPECT_EQ(window->HeaderFooterFont.pointSize(), 13);
    window->trackBar->setValue(0);
    EXPECT_EQ(copy.TextStyle(0).SizeDouble, 20);
    EXPECT_EQ(window->HeaderFooterFont.pointSize(), 10);
    EXPECT_EQ(style.TextStyle(0).SizeDouble, 21); // the source keeps its sizes
}

TEST_F(PreviewFixture, KeysAtClose) {
    FillLines(5);
    ASSERT_TRUE(window->LoadDocument(&view, false, false));
    window->show();
    EXPECT_TRUE(window->actFitWidth->isChecked()); // nothing stored
    window->trackBar->setValue(4);
    window->actActualSize->trigger();
    window->chkHeaderFooter->setChecked(false);
    window->close();
    EXPECT_EQ(Config::Read(Ini(), kZoom, -99), 4);
    EXPECT_EQ(Config::Read(Ini(), kView, -99), 0);
    EXPECT_FALSE(Config::Read(Ini(), BibleViewSettings::kPrintBibleHeaderFooter, true));
    // The next showing takes them back.
    Config::Write(Ini(), kView, 2);
    ASSERT_TRUE(window->LoadDocument(&view, false, false));
    window->show();
    EXPECT_TRUE(window->actFitPage->isChecked());
    EXPECT_EQ(window->trackBar->value(), 4);
    window->close();
}

TEST_F(PreviewFixture, TheToolBarsStandWhereTheyWereLeft) {
    FillLines(5);
    ASSERT_TRUE(window->LoadDocument(&view, false, false));
    window->show();
    EXPECT_TRUE(window->tbMain->isVisible());
    EXPECT_TRUE(window->RVpp->isVisible());
    EXPECT_FALSE(window->dckBars->isWindow()) << "inside the window";
    EXPECT_EQ(window->dckBars->toolBarArea(window->tbOptions), Qt::TopToolBarArea);
    window->dckBars->addToolBar(Qt::BottomToolBarArea, window->tbOptions);
    window->close();
    EXPECT_EQ(Ini().ReadString(QStringLiteral("print.tbOptions"), QStringLiteral("DockedTo"), QString()),
              QStringLiteral("Bottom"));
    EXPECT_EQ(Ini().ReadString(QStringLiteral("print.tbMain"), QStringLiteral("DockedTo"), QString()),
              QStringLiteral("Top"));

    TfrmPrintPreview again;
    ASSERT_TRUE(again.LoadDocument(&view, false, false));
    again.show();
    EXPECT_EQ(again.dckBars->toolBarArea(again.tbOptions), Qt::BottomToolBarArea);
    EXPECT_EQ(again.dckBars->toolBarArea(again.tbMain), Qt::TopToolBarArea);
    again.close();
}

TEST_F(PreviewFixture, TheWheelScrollsFifteenPixelsANotch) {
    FillLines(150);
    ASSERT_TRUE(window->LoadDocument(&view, false, false));
    window->resize(700, 500);
    window->show();
    auto* pages = window->RVpp->findChild<QGraphicsView*>();
    ASSERT_NE(pages, nullptr);
    QScrollBar* bar = pages->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    const auto turn = [&](int delta) {
        QWheelEvent wheel(QPointF(10, 10), pages->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pages->viewport(), &wheel);
    };
    const int start = bar->value();
    turn(-120);
    EXPECT_EQ(bar->value(), start + 15);
    // Parts of a notch add up.
    turn(-60);
    turn(-60);
    EXPECT_EQ(bar->value(), start + 30);
    turn(120);
    EXPECT_EQ(bar->value(), start + 15);
    window->close();
}

TEST_F(PreviewFixture, CaptionsComeFromTheLanguageFile) {
    RegisterPolyglotWidgetAdapters(); // as the program does at start
    QTemporaryDir languages;
    ASSERT_TRUE(languages.isValid());
    QFile file(languages.filePath(QStringLiteral("deutsch.lng")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[TfrmPrintPreview]\n"
               "Caption='Druckvorschau'\n"
               "actPrint.Caption='&Drucken...'\n"
               "actFitPage.Caption='Ganze Seite'\n"
               "lblFontSize.Caption='&Schriftgr\xc3\xb6\xc3\x9f"
               "e:'\n"
               "chkHeaderFooter.Caption='Bibel-&Kopf/Fu\xc3\x9fzeile'\n");
    file.close();
    TbsPolyglotManager* manager = GetPolyglotManager();
    ASSERT_NE(manager, nullptr);
    const QString folder = GetCorePolyglot()->LangsDir();
    const QString language = GetCorePolyglot()->CurrentLang();
    manager->SetLangsDir(languages.path());
    manager->SetCurrentLang(QStringLiteral("deutsch"));
    {
        TfrmPrintPreview german;
        EXPECT_EQ(german.windowTitle(), QStringLiteral("Druckvorschau"));
        EXPECT_EQ(german.actPrint->text(), QStringLiteral("&Drucken..."));
        EXPECT_EQ(german.actFitPage->text(), QStringLiteral("Ganze Seite"));
        EXPECT_EQ(german.lblFontSize->text(), QStringLiteral("&Schriftgröße:"));
        EXPECT_EQ(german.chkHeaderFooter->text(), QStringLiteral("Bibel-&Kopf/Fußzeile"));
        EXPECT_EQ(german.actClose->text(), QStringLiteral("&Close"))
            << "the English text where none is given";
    }
    manager->SetLangsDir(folder);
    manager->SetCurrentLang(language);
    TfrmPrintPreview english;
    EXPECT_EQ(english.actPrint->text(), QStringLiteral("&Print..."));
    EXPECT_EQ(english.tbOptions->windowTitle(), QStringLiteral("Print options"));
}

TEST_F(PreviewFixture, NoPrinterInstalled) {
    FillLines(5);
    TNoPrinters none;
    IPrinters* previous = SetPrinters(&none);
    EXPECT_FALSE(window->LoadDocument(&view, false, false));
    SetPrinters(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No installed printers found on the system"));
}

TEST_F(PreviewFixture, ThePrintDialogsChoices) {
    FillLines(150);
    ASSERT_TRUE(window->LoadDocument(&view, false, false));
    const QString file = PdfFile(QStringLiteral("dialog"));
    window->ExecPrintDialog = [&](QPrintDialog& dialog) {
        EXPECT_EQ(dialog.minPage(), 1);
        EXPECT_EQ(dialog.maxPage(), window->PageCount());
        EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
        QPrinter* printer = dialog.printer();
        printer->setOutputFileName(file);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        printer->setCopyCount(2);
        printer->setCollateCopies(false);
        return true;
    };
    window->PrintClick();
    EXPECT_EQ(PdfFiles::PdfPages(file), 4);
    EXPECT_NE(PdfFiles::RunTool(QStringLiteral("pdfinfo"), {file}).indexOf(QStringLiteral("Orvanto")), -1);
}

// ---------------------------------------------------------------------------
// Page setup

TEST_F(PreviewFixture, PageSetupDefaultsAndTheKeysItStores) {
    TfrmPageSetup setup;
    TRVPrint print;
    print.LeftMarginMM = 12;
    QPrinter& printer = window->Printer();
    EXPECT_TRUE(setup.Init(print, printer, Ini()));
    EXPECT_EQ(setup.edFooter->text(), QStringLiteral("- %p -"));
    EXPECT_TRUE(setup.edHeader->text().isEmpty());
    EXPECT_TRUE(setup.rbHeaderLeft->isChecked());
    EXPECT_TRUE(setup.rbFooterLeft->isChecked());
    EXPECT_EQ(setup.edLeft->value(), 12);
    EXPECT_TRUE(setup.rbPortrait->isChecked());
    ASSERT_GT(setup.cbSize->count(), 1);
    EXPECT_EQ(setup.cbSize->currentIndex(), 0);
    EXPECT_EQ(setup.cbSource->count(), 0); // the PDF file has no trays

    const QString greek = QStringLiteral("Σελίδα %p");
    setup.edFooter->setText(greek);
    setup.rbHeaderCenter->setChecked(true);
    setup.edTop->setValue(15.5);
    setup.chkMirror->setChecked(true);
    setup.rbLandscape->setChecked(true);
    setup.cbSize->setCurrentIndex(setup.cbSize->findData(1)); // Letter
    setup.Apply(print, printer, Ini());
    EXPECT_DOUBLE_EQ(print.TopMarginMM, 15.5);
    EXPECT_TRUE(print.MirrorMargins);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().pageSize().windowsId(), 1);
    EXPECT_DOUBLE_EQ(Config::Read(Ini(), kMarginTop, 0), 15.5);
    EXPECT_EQ(Config::Read(Ini(), kHeaderPos, -1), 1);
    EXPECT_EQ(Config::Read(Ini(), kPaperSize, -1), 1);
    EXPECT_EQ(Config::Read(Ini(), kPaperSource, -1), -1); // none offered
    EXPECT_FALSE(Config::Read(Ini(), kOrientation));
    EXPECT_TRUE(Config::Read(Ini(), kMarginMirror));

    TfrmPageSetup again;
    TRVPrint other;
    again.Init(other, printer, Ini());
    EXPECT_EQ(again.edFooter->text(), greek);
    EXPECT_TRUE(again.rbHeaderCenter->isChecked());
    EXPECT_EQ(again.cbSize->currentData().toInt(), 1);
}

TEST(Printers, PaperNumbers) {
    QPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::Letter));
    ApplyPaperToPrinter(printer, 0, 0); // the printer's own stays
    EXPECT_EQ(printer.pageLayout().pageSize().windowsId(), 1);
    ApplyPaperToPrinter(printer, 9, 0);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    ApplyPaperToPrinter(printer, 99999, 0); // unknown: unchanged
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(PaperSourceNumber(QPrinter::Cassette), 14);
    EXPECT_EQ(QtPaperSource(14), int(QPrinter::Cassette));
    EXPECT_EQ(QtPaperSource(0), -1);
}

} // namespace

