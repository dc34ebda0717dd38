#pragma once
// The printers the print preview and the page setup offer: the installed
// ones (QPrinterInfo) and the PDF file, so that previews and PDF files
// need no printer. Replaceable (tests install their own list).

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

// A paper size (its Windows paper number, QPageSize::windowsId) or a paper
// source (its Windows bin number) with its name; a CUPS printer's source
// also with its choice of the PPD's tray option.
struct TPaperEntry {
    QString Name;
    int Number = 0;
    QString Choice;
};

class IPrinters {
public:
    virtual ~IPrinters() = default;
    // The printers to print on; empty: none installed.
    virtual QStringList Names() const = 0;
    // False when the printer's settings cannot be read (no such printer).
    virtual bool HasDeviceMode(const QPrinter& printer) const = 0;
    virtual QList<TPaperEntry> PaperSizes(const QPrinter& printer) const = 0;
    virtual QList<TPaperEntry> PaperSources(const QPrinter& printer) const = 0;
};

// The name under which the PDF file printer is listed.
QString PdfFilePrinterName();

// The installed printers and the PDF file.
class TSystemPrinters : public IPrinters {
public:
    QStringList Names() const override;
    bool HasDeviceMode(const QPrinter& printer) const override;
    QList<TPaperEntry> PaperSizes(const QPrinter& printer) const override;
    QList<TPaperEntry> PaperSources(const QPrinter& printer) const override;
};

// The list in use (the system's unless one was installed).
IPrinters& Printers();
// Installs a list (nullptr: the system's again); answers the previous one.
IPrinters* SetPrinters(IPrinters* printers);

// The Windows bin number of the source the printer is set to (a CUPS tray
// among the printer's sources, else Qt's paper source); 0 when none.
int CurrentPaperSource(const QPrinter& printer);

// Windows bin numbers <-> the printer's paper sources; 0 when there is none.
int PaperSourceNumber(int qtPaperSource);
int QtPaperSource(int number);

// Puts a paper size (Windows paper number) and a paper source (Windows bin
// number) into the printer, a CUPS printer's tray as its CUPS option; 0 or
// an unknown number leaves the printer's own.
void ApplyPaperToPrinter(QPrinter& printer, int paperSize, int paperSource);
