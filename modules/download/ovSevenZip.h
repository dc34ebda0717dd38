#pragma once
// 7-Zip's command-line program ("7zz", else "7z", on the PATH; Debian's
// "7zip") for the archives libarchive cannot read: installers made with
// NSIS, encrypted 7z archives, and every other kind 7-Zip reads (WIM, ARJ,
// CHM, UDF, HFS, DMG, compound files, LZMA, split archives ...).
// ovZipUtils hands these to it and keeps its own checks (entry paths,
// destination, limits, cancel, progress): this unit only lists an archive
// and streams one entry's data out of it, through ovArchiveTool.
//
// 7-Zip finds the archive's kind itself, but never as a program (PE, ELF,
// Mach-O, TE, COFF and universal binaries, whose "entries" are a program's
// sections) nor as a list of checksums, which names files of the local
// disk; an entry's data is read with the same switches, so by the same
// reader. The data comes on its standard output (-so), never written to
// disk by 7-Zip itself. A password goes to it on its standard input, where
// it asks for one, never on its command line (which every user of the
// machine can read).

#include "modules/download/ovArchiveTool.h"
#include "modules/download/ovZipUtils.h"

namespace SevenZip {

// 7-Zip's program and its Debian package.
const ArchiveTool::TProgram& Program();

// Lists the archive. When 7-Zip needs a password to read the names, it is
// asked through the callback: a refusal gives Refused, the same answer twice
// or a third wrong answer WrongPassword.
ArchiveTool::TListing List(const QString& archivePath, const TArchivePasswordCallback& password,
                           const ArchiveTool::TWait& wait);

// The listing's text (7-Zip's "-slt" form) read into entries, and the kind
// the archive was read as (the outermost "Type": of a 7z in volumes "Split"),
// when
// asked; exposed for the tests and the fuzz target.
QList<ArchiveTool::TEntry> ParseListing(const QByteArray& text, QString* type = nullptr);

// One entry's data on 7-Zip's standard output; password: sent when 7-Zip
// asks (empty: none; 7-Zip then gives up).
std::unique_ptr<ArchiveTool::TStream> OpenEntry(const QString& archivePath, const QString& itemPath,
                                                const QString& password, int silenceMs);
// 7-Zip's messages say the password was wrong.
bool SaysWrongPassword(const QByteArray& messages);

} // namespace SevenZip
