/*
 * Lists printers with their paper sizes and sources, and translates between Windows numbers, Qt's
 * values and CUPS tray choices. Callers reach the list through Printers(), which prefers an
 * installed one over the system's. ApplyPaperToPrinter and CurrentPaperSource are counterparts:
 * both try the trays of that list first and fall back to Qt's paper source.
 */
#include "prefs/print/Printers.h"

#include "prefs/print/PrinterTrays.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <array>
#include <utility>

namespace {

TSystemPrinters SystemPrinters;
// Not owned: nothing here deletes it, so an installed list must outlive its use.
IPrinters* Installed = nullptr;

// QPrinter::PaperSource by value, with the Windows bin number of each.
constexpr std::array<std::pair<int, int>, 13> SourceNumbers = {{
    {QPrinter::OnlyOne, 1},
    {QPrinter::Lower, 2},
    {QPrinter::Middle, 3},
    {QPrinter::Manual, 4},
    {QPrinter::Envelope, 5},
    {QPrinter::EnvelopeManual, 6},
    {QPrinter::Auto, 7},
    {QPrinter::Tractor, 8},
    {QPrinter::SmallFormat, 9},
    {QPrinter::LargeFormat, 10},
    {QPrinter::LargeCapacity, 11},
    {QPrinter::Cassette, 14},
    {QPrinter::FormSource, 15},
}};

bool IsPdf(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat;
}

} // namespace

QString PdfFilePrinterName() {
    return QStringLiteral("PDF file");
}

QStringList TSystemPrinters::Names() const {
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.append(PdfFilePrinterName());
    return names;
}

bool TSystemPrinters::HasDeviceMode(const QPrinter& printer) const {
    return IsPdf(printer) || !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

QList<TPaperEntry> TSystemPrinters::PaperSizes(const QPrinter& printer) const {
    QList<QPageSize> sizes;
    if (IsPdf(printer)) {
        for (const QPageSize::PageSizeId id :
             {QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3, QPageSize::A5, QPageSize::B5,
              QPageSize::Executive, QPageSize::Tabloid})
            sizes.append(QPageSize(id));
    } else {
        sizes = QPrinterInfo::printerInfo(printer.printerName()).supportedPageSizes();
    }
    QList<TPaperEntry> entries;
    // Sizes without a Windows number are left out, because the number is what gets stored and 0
    // there means no choice.
    for (const QPageSize& size : sizes)
        if (size.windowsId() > 0)
            entries.append({size.name(), size.windowsId(), QString()});
    return entries;
}

QList<TPaperEntry> TSystemPrinters::PaperSources(const QPrinter& printer) const {
    QList<TPaperEntry> entries;
    if (IsPdf(printer))
        return entries;
#if defined(Q_OS_WIN)
    for (const QPrinter::PaperSource source : printer.supportedPaperSources())
        if (const int number = PaperSourceNumber(source))
            entries.append({QStringLiteral("Source %1").arg(number), number, QString()});
#else
    // Qt lists a printer's paper trays only on Windows: CUPS gives them here.
    entries = PrinterTrays::OfPrinter(printer.printerName());
#endif
    return entries;
}

IPrinters& Printers() {
    return Installed ? *Installed : SystemPrinters;
}

IPrinters* SetPrinters(IPrinters* printers) {
    return std::exchange(Installed, printers);
}

int PaperSourceNumber(int qtPaperSource) {
    for (const auto& [source, number] : SourceNumbers)
        if (source == qtPaperSource)
            return number;
    return 0;
}

int QtPaperSource(int number) {
    for (const auto& [source, n] : SourceNumbers)
        if (n == number)
            return source;
    // Not 0, which is itself a Qt value (QPrinter::OnlyOne); hence the caller's test for >= 0.
    return -1;
}

void ApplyPaperToPrinter(QPrinter& printer, int paperSize, int paperSource) {
    if (paperSize > 0) {
        const QPageSize::PageSizeId id = QPageSize::id(paperSize);
        // QPageSize::id gives Custom for a number it doesn't know, and the printer then keeps its
        // size. Number 9 gives A4.
        if (id != QPageSize::Custom)
            printer.setPageSize(QPageSize(id));
    }
    if (paperSource <= 0)
        return;
    // Only entries with a Choice are CUPS trays. A match returns at once, so Qt's paper source is
    // not set as well; entries without a Choice go on to the lookup below.
    for (const TPaperEntry& tray : Printers().PaperSources(printer))
        if (tray.Number == paperSource && !tray.Choice.isEmpty()) {
            PrinterTrays::SetCupsOption(printer, QLatin1String(PrinterTrays::TrayOption), tray.Choice);
            return;
        }
    if (const int source = QtPaperSource(paperSource); source >= 0)
        printer.setPaperSource(QPrinter::PaperSource(source));
}

int CurrentPaperSource(const QPrinter& printer) {
    const QStringList options = PrinterTrays::CupsOptions(printer);
    const qsizetype at = options.indexOf(QLatin1String(PrinterTrays::TrayOption));
    // Names stand at even indexes, each followed by its value. With {"InputSlot", "Tray3"} at is 0
    // and the value "Tray3"; if that is the third choice in the PPD, the result is 256 + 2 = 258.
    if (at >= 0 && at % 2 == 0 && at + 1 < options.size())
        for (const TPaperEntry& tray : Printers().PaperSources(printer))
            if (tray.Choice == options[at + 1])
                return tray.Number;
    return PaperSourceNumber(printer.paperSource());
}
