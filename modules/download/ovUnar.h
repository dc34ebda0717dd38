#pragma once
// lsar and unar (Debian's "unar") for the rar archives libarchive cannot
// read: encrypted ones (data, or names too) and any other it refuses.
// ovZipUtils hands these to them and keeps its own checks (entry paths,
// destination, limits, cancel, progress): this unit lists an archive
// (lsar's JSON), streams one entry's data out of it (unar to its standard
// output, the entry chosen by its index, never by a name that unar would
// read as a pattern) and tests that entry afterwards (lsar -t: unar does
// not check the data it writes to its output, nor say that a password was
// wrong there). Archives inside the archive are never opened (-nr).
//
// Neither program reads a password from anything but its command line
// (-p) when it writes JSON or data to its output: the password is on it,
// for the few seconds they run, where the machine's other users can read
// it (/proc). The programs are started only for rar archives, with an
// argument list, "--" before the archive.

#include "modules/download/ovArchiveTool.h"
#include "modules/download/ovZipUtils.h"

namespace Unar {

// lsar (lists and tests) and unar (extracts), both of Debian's "unar".
const ArchiveTool::TProgram& Lister();
const ArchiveTool::TProgram& Extractor();

// Lists the archive; a password is asked through the callback when lsar
// needs one for the names (a refusal gives Refused, the same answer twice or
// a third wrong answer WrongPassword).
ArchiveTool::TListing List(const QString& archivePath, const TArchivePasswordCallback& password,
                           const ArchiveTool::TWait& wait);

// lsar's JSON read into entries (Index set); the format's name ("RAR 5")
// and lsar's error number (15: a password is needed or wrong), when asked.
// Entries without a name or an index are left out. Exposed for the tests
// and the fuzz target.
QList<ArchiveTool::TEntry> ParseListing(const QByteArray& json, QString* type = nullptr,
                                        int* error = nullptr);

// One entry's data on unar's standard output.
std::unique_ptr<ArchiveTool::TStream> OpenEntry(const QString& archivePath, int64_t index,
                                                const QString& password, int silenceMs);

enum class TCheck { Ok, WrongPassword, Damaged, Missing, Cancelled, Silent };
// lsar's test of the entry: its data unpacks with the password and matches
// its checksum (or it has none).
TCheck Test(const QString& archivePath, int64_t index, const QString& password,
            const ArchiveTool::TWait& wait);
// lsar's answer to a test read (exposed for the tests).
TCheck ParseTest(const QByteArray& json);

} // namespace Unar
