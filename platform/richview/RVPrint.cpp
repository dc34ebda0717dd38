#include "platform/richview/RVPrint.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVPaperPictures.h"
#include "platform/richview/RVWaitingWork.h"
#include "platform/richview/TRichView.h"

#include <QCheckBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryFile>
#include <QFile>
#include <QTextDocument>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr TColor White = RGB(255, 255, 255);

bool HasNamedCheckpoint(const TRVDocument& part, int item) {
    const TRVCheckpoint* checkpoint = part.GetCheckpoint(item);
    return checkpoint && !checkpoint->Name.isEmpty();
}

} // namespace

void RemoveSections(TRVDocument& part, const QStringList& names) {
    for (const QString& name : names) {
        // The section's end is marked by a checkpoint of the same name,
        // which stays: only the first section of a name goes.
        const int first = part.FindCheckpoint(name);
        if (first < 0 || first >= part.ItemCount())
            continue;
        int end = first + 1;
        while (end < part.ItemCount() && !HasNamedCheckpoint(part, end))
            ++end;
        part.DeleteItems(first, end - first);
    }
    part.Normalize();
}

void WhitenTables(TRVDocument& part) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        TRVTableItem* table = part.GetTable(i);
        if (!table)
            continue;
        table->Color = White;
        for (int row = 0; row < table->RowCount(); ++row)
            for (int col = 0; col < table->ColCount(); ++col)
                if (TRVTableCell* cell = table->Cells(row, col)) {
                    cell->Color = White;
                    WhitenTables(cell->Data());
                }
    }
}

TPrintCopy::TPrintCopy(TRichView& source, const TPrintOptions& options)
    : FStyle(std::make_unique<TRVStyle>(source.Style())), FView(std::make_unique<TRichView>()) {
    FView->SetStyle(FStyle.get());
    FView->SetColor(White);
    TRVDocument& copy = FView->Document();
    copy.AppendCopy(source.Document(), TRVItemRange::Whole(source.Document()));
    if (!options.PrintSections)
        RemoveSections(copy, options.Sections);
    if (options.WhiteTables)
        WhitenTables(copy);
    FView->Format();
}

TPrintCopy::~TPrintCopy() = default;

void TPrintCopy::Print(QPrinter& printer) const {
    FView->Print(printer);
}

TPrintOptions ShowPrintPreview(TRichView& source, const TPrintOptions& options, QWidget* parent) {
    TPrintOptions chosen = options;
    QPrintPreviewDialog dialog(parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* printer) { TPrintCopy(source, chosen).Print(*printer); });
    if (!options.SectionsCaption.isEmpty())
        if (auto* bar = dialog.findChild<QToolBar*>()) {
            auto* box = new QCheckBox(options.SectionsCaption, bar);
            box->setObjectName(QStringLiteral("chkSections"));
            box->setChecked(chosen.PrintSections);
            bar->addSeparator();
            bar->addWidget(box);
            QObject::connect(box, &QCheckBox::toggled, &dialog, [&](bool on) {
                chosen.PrintSections = on;
                if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
                    preview->updatePreview();
            });
        }
    dialog.exec();
    return chosen;
}

// ---------------------------------------------------------------------------
// The print component

namespace {

// The document is laid out in screen units (as on screen) and scaled to the
// printer's resolution when painted, as QTextDocument::print does.
constexpr double LayoutDpi = 96.0;

double MMToPixels(double mm, int resolution) {
    return mm * resolution / 25.4;
}

} // namespace

TRVPrint::TRVPrint() : FPixels(RVPaper::MakePaperPixels()) {}
TRVPrint::~TRVPrint() = default;

void TRVPrint::AssignSource(const TRichView& view) {
    FDocument = view.CreatePrintDocument();
    FDocument->setDocumentMargin(0);
    RVPaper::KeepPixelsIn(*FDocument, FPixels);
    FPages = 0;
}

void TRVPrint::Clear() {
    FDocument.reset();
    FPixels = RVPaper::MakePaperPixels();
    FPages = 0;
}

qint64 TRVPrint::PictureBytes() const {
    return RVPaper::HeldBytes(*FPixels);
}

QRectF TRVPrint::PrintArea(const QPrinter& printer, int page) const {
    const int res = printer.resolution();
    const QRectF paper = printer.pageLayout().fullRectPixels(res);
    double left = MMToPixels(LeftMarginMM, res), right = MMToPixels(RightMarginMM, res);
    if (MirrorMargins && page % 2 == 0)
        std::swap(left, right);
    const double top = MMToPixels(TopMarginMM, res), bottom = MMToPixels(BottomMarginMM, res);
    QRectF area(paper.left() + left, paper.top() + top, paper.width() - left - right,
                paper.height() - top - bottom);
    // Margins wider than the paper leave a sliver, never a negative area.
    if (area.width() < 1)
        area.setWidth(1);
    if (area.height() < 1)
        area.setHeight(1);
    return area;
}

int TRVPrint::FormatPages(QPrinter& printer) {
    FPages = 0;
    if (!FDocument)
        return 0;
    printer.setFullPage(true);
    const QRectF area = PrintArea(printer, 1);
    const double scale = printer.resolution() / LayoutDpi;
    FDocument->setPageSize(QSizeF(area.width() / scale, area.height() / scale));
    RVPaper::BreakBeforeWrappedPictures(*FDocument);
    FPages = FDocument->pageCount();
    return FPages;
}

bool TRVPrint::AskPictures(QPrinter& printer, int first, int last, bool askGivenUp) {
    if (!FDocument)
        return true;
    TWaitingWork waiting(Window.data());
    const bool asked =
        RVPaper::AskPictures(*FDocument, printer.resolution() / LayoutDpi, first, last, waiting, askGivenUp);
    FPages = FDocument->pageCount();
    return asked;
}

void TRVPrint::DrawPage(QPainter& painter, QPrinter& printer, int page) {
    const int res = printer.resolution();
    const QRectF paper = printer.pageLayout().fullRectPixels(res);
    const QRectF area = PrintArea(printer, page);
    if (OnPagePrepaint) {
        painter.save();
        OnPagePrepaint(painter, page, paper, area);
        painter.restore();
    }
    const double scale = res / LayoutDpi;
    const QSizeF pageSize = FDocument->pageSize();
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    painter.translate(0, -(page - 1) * pageSize.height());
    // A line that begins where the page ends, or ends where it begins,
    // belongs to the other page: drawn here too (a clip keeps it from the
    // eye), its text would be in a PDF file twice.
    constexpr double Edge = 1.0 / 16;
    const QRectF clip(0, (page - 1) * pageSize.height() + Edge, pageSize.width(), pageSize.height() - 2 * Edge);
    FDocument->drawContents(&painter, clip);
    painter.restore();
}

bool TRVPrint::Print(QPrinter& printer, const QString& title, int copies, bool collate, int first, int last) {
    if (!FDocument)
        return false;
    if (!title.isEmpty())
        printer.setDocName(title);
    FormatPages(printer);
    if (first < 1)
        first = 1;
    // The pictures' own sizes first: they may lay the pages out anew.
    TWaitingWork waiting(Window.data());
    const bool sized = RVPaper::AskSizes(*FDocument, waiting, true);
    FPages = FDocument->pageCount();
    if (!sized)
        return false;
    if (last < 1 || last > FPages)
        last = FPages;
    if (first > last)
        return false;
    copies = std::max(copies, 1);
    const bool byHand = copies > 1 && !printer.supportsMultipleCopies();
    if (byHand) {
        printer.setCopyCount(1);
    } else {
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        copies = 1;
    }
    std::vector<int> sequence;
    if (collate)
        for (int c = 0; c < copies; ++c)
            for (int p = first; p <= last; ++p)
                sequence.push_back(p);
    else
        for (int p = first; p <= last; ++p)
            for (int c = 0; c < copies; ++c)
                sequence.push_back(p);
    // The pictures of a run of pages are asked before its first page is
    // painted, each run's at the device's resolution: a Cancel of the first
    // run's wait leaves nothing printed. Where the pages take more than one
    // run, a file is written under another name and takes its own only once
    // every page is in it, so that a Cancel of a later run's wait makes no
    // file either.
    const std::vector<std::pair<int, int>> runs =
        RVPaper::PageRuns(*FDocument, printer.resolution() / LayoutDpi, first, last);
    size_t asked = runs.size();
    const auto ask = [&](int page) {
        const auto run = std::find_if(runs.begin(), runs.end(),
                                      [page](const auto& r) { return r.first <= page && page <= r.second; });
        if (run == runs.end() || size_t(run - runs.begin()) == asked)
            return true;
        asked = size_t(run - runs.begin());
        return RVPaper::AskPictures(*FDocument, printer.resolution() / LayoutDpi, run->first, run->second, waiting,
                                    true);
    };
    if (!ask(sequence.front()))
        return false;
    const QString file = printer.outputFileName();
    if (runs.size() < 2 || file.isEmpty())
        return PaintPages(printer, sequence, ask);
    QString partial;
    {
        QTemporaryFile name(file + QStringLiteral(".XXXXXX.pdf"));
        name.setAutoRemove(false);
        if (!name.open())
            return false;
        partial = name.fileName();
    }
    printer.setOutputFileName(partial);
    const bool printed = PaintPages(printer, sequence, ask);
    printer.setOutputFileName(file);
    // It takes an older file's place in one step (the older file removed
    // first was lost where the rename then failed).
    if (printed && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(file).constData()) == 0)
        return true;
    QFile::remove(partial);
    return false;
}

bool TRVPrint::PaintPreview(QPrinter& printer) {
    if (!FDocument)
        return false;
    FormatPages(printer);
    std::vector<int> pages;
    for (int p = 1; p <= FPages; ++p)
        pages.push_back(p);
    return !pages.empty() && PaintPages(printer, pages, [](int) { return true; });
}

bool TRVPrint::PaintPages(QPrinter& printer, const std::vector<int>& pages, const std::function<bool(int page)>& ask) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!ask(pages[i])) {
            // Given up: what was printed is not to be used.
            printer.abort();
            painter.end();
            return false;
        }
        if (i > 0 && !printer.newPage())
            return false;
        DrawPage(painter, printer, pages[i]);
    }
    return painter.end();
}
