#include "prefs/print/PrinterTrays.h"

#include <QPrintEngine>
#include <QPrinter>
#include <QFile>
#include <array>
#include <utility>

#include <cups/cups.h>
#include <cups/ppd.h>

namespace PrinterTrays {

namespace {

// Qt's CUPS print engine keeps the options it hands to CUPS under this key
// (name and value in turn), the one Qt's own print dialog sets.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

constexpr int FirstDriverBin = 256;

constexpr std::array<std::pair<const char*, int>, 17> StandardBins = {{
    {"Upper", 1},         {"OnlyOne", 1},        {"Lower", 2},      {"Middle", 3},
    {"Manual", 4},        {"ManualFeed", 4},     {"Envelope", 5},   {"EnvManual", 6},
    {"EnvelopeManual", 6}, {"Auto", 7},          {"AutoSelect", 7}, {"Tractor", 8},
    {"SmallFormat", 9},   {"LargeFormat", 10},   {"LargeCapacity", 11}, {"Cassette", 14},
    {"FormSource", 15},
}};

// The libcups PPD calls are marked deprecated (for driverless printing);
// they are still what reads a queue's trays.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

QList<TPaperEntry> ReadPpd(const QByteArray& file) {
    QList<TPaperEntry> trays;
    ppd_file_t* ppd = ppdOpenFile(file.constData());
    if (!ppd)
        return trays;
    if (const ppd_option_t* option = ppdFindOption(ppd, TrayOption)) {
        QList<int> taken;
        for (int i = 0; i < option->num_choices; ++i) {
            const ppd_choice_t& choice = option->choices[i];
            const QString keyword = QString::fromUtf8(choice.choice).trimmed();
            if (keyword.isEmpty()) // nothing CUPS could be told
                continue;
            int number = TrayNumber(keyword, i);
            if (taken.contains(number)) // two names of one standard bin
                number = FirstDriverBin + i;
            taken.append(number);
            const QString text = QString::fromUtf8(choice.text).trimmed();
            trays.append({text.isEmpty() ? keyword : text, number, keyword});
        }
    }
    ppdClose(ppd);
    return trays;
}

QList<TPaperEntry> ReadQueue(const QByteArray& printer) {
    // A copy of the queue's PPD in a temporary file of CUPS's, removed here.
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, printer.constData());
    if (!file)
        return {};
    const QByteArray path(file);
    QList<TPaperEntry> trays = ReadPpd(path);
    QFile::remove(QString::fromLocal8Bit(path));
    return trays;
}

#pragma GCC diagnostic pop

} // namespace

int TrayNumber(const QString& choice, int place) {
    for (const auto& [name, number] : StandardBins)
        if (choice.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return number;
    return FirstDriverBin + place;
}

QList<TPaperEntry> FromPpd(const QString& ppdFile) {
    if (ppdFile.isEmpty())
        return {};
    return ReadPpd(QFile::encodeName(ppdFile));
}

QList<TPaperEntry> OfPrinter(const QString& printerName) {
    if (printerName.isEmpty())
        return {};
    return ReadQueue(printerName.toUtf8());
}

QStringList CupsOptions(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.printEngine())
        return {};
    return printer.printEngine()->property(CupsOptionsKey).toStringList();
}

void SetCupsOption(QPrinter& printer, const QString& name, const QString& value) {
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.printEngine())
        return;
    QStringList options = CupsOptions(printer);
    qsizetype at = 0;
    while (at + 1 < options.size() && options[at] != name)
        at += 2;
    if (at + 1 < options.size())
        options[at + 1] = value;
    else
        options << name << value;
    printer.printEngine()->setProperty(CupsOptionsKey, options);
}

} // namespace PrinterTrays
