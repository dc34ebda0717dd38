#pragma once
// The paper sources (trays) of a CUPS printer: the choices of the "InputSlot"
// option of its PPD, each with the Windows bin number that "paper.source"
// stores for it, and the CUPS option that prints from it.

#include "prefs/print/Printers.h"

#include <QList>
#include <QString>

class QPrinter;

namespace PrinterTrays {

// The PPD option that chooses the tray.
inline constexpr const char* TrayOption = "InputSlot";

// The Windows bin number of a tray: the standard bins by their usual
// choice names ("Auto" 7, "Manual" 4, "Upper" 1, "Lower" 2, ...), others
// 256 + their place in the PPD's list, as Windows drivers number their own.
int TrayNumber(const QString& choice, int place);

// The trays the PPD file lists, in its order, with their text and choice;
// empty when it has none or cannot be read.
QList<TPaperEntry> FromPpd(const QString& ppdFile);

// The trays of the CUPS queue (its PPD as the CUPS server hands it out);
// empty without CUPS, without such a queue, or without trays.
QList<TPaperEntry> OfPrinter(const QString& printerName);

// The CUPS options the printer prints with (name and value in turn) and
// setting one of them; nothing for a printer that is no CUPS queue (a PDF
// file).
QStringList CupsOptions(const QPrinter& printer);
void SetCupsOption(QPrinter& printer, const QString& name, const QString& value);

} // namespace PrinterTrays
