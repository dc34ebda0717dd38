/*
 * Lists an archive with the 7-Zip program and streams single entries out of it. List runs the
 * listing, repeats it with the caller's password while 7-Zip asks for one or rejects it, and hands
 * the output to ParseListing once a run succeeds. OpenEntry then takes a path from that listing
 * and the password that fits, and starts a separate run for the data. Both runs share the excluded
 * kinds and the way a password is sent, so an entry is read as it was listed.
 */
#include "modules/download/ovSevenZip.h"

#include "foundation/system/DebugLog.h"

namespace SevenZip {

namespace {

// A listing larger than this is no archive of modules.
constexpr qint64 MaxSevenZipListing = 64 * 1024 * 1024;
// Exit codes of success: 1 is warnings only (data after the archive's end).
constexpr std::initializer_list<int> SuccessCodes = {0, 1};

// The kinds 7-Zip must not read an archive as.
const QStringList& ExcludedKinds() {
    static const QStringList kinds = {QStringLiteral("-stxPE"),    QStringLiteral("-stxELF"),
                                      QStringLiteral("-stxMachO"), QStringLiteral("-stxTE"),
                                      QStringLiteral("-stxCOFF"),  QStringLiteral("-stxMub"),
                                      QStringLiteral("-stxHash")};
    return kinds;
}

// The password answers 7-Zip's question on its standard input; a line
// break would end it early, so such a password is never sent.
QByteArray PasswordInput(const QString& password) {
    if (password.isEmpty() || password.contains(u'\n') || password.contains(u'\r'))
        return {};
    return password.toUtf8() + '\n';
}

// Finds the prompt because RunSevenZipListing adds the tail of the output to the messages. That
// tail can also hold names from the archive, so the answer means something only for a run that
// failed.
bool AsksForPassword(const QByteArray& messages) {
    return messages.contains("Enter password");
}

ArchiveTool::TRun RunSevenZipListing(const QString& archivePath, const QString& password,
                                     const ArchiveTool::TWait& wait) {
    QStringList arguments{QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-sccUTF-8"),
                          QStringLiteral("-bd")};
    arguments += ExcludedKinds();
    // After "--" 7-Zip reads no more switches, so an archive whose name begins with "-" is still
    // taken as a file.
    arguments += {QStringLiteral("--"), archivePath};
    ArchiveTool::TRun run =
        ArchiveTool::Run(Program().Path(), arguments, PasswordInput(password), wait, MaxSevenZipListing);
    // Questions and some errors come on the standard output.
    run.Messages += run.Output.right(4096);
    return run;
}

// The attributes 7-Zip shows: the DOS letters, then the Unix mode when the
// archive records one ("A -rw-r--r--", "D drwxr-xr-x", "A lrwxrwxrwx").
bool PlainFileAttributes(const QString& attributes) {
    // "A lrwxrwxrwx" splits into "A" and "lrwxrwxrwx": no D, but the mode starts with "l", so it
    // is not plain. With "A" alone there is no mode and the DOS letters decide.
    const QString dos = attributes.section(u' ', 0, 0);
    const QString unix = attributes.section(u' ', 1, 1);
    if (dos.contains(u'D'))
        return false;
    return unix.isEmpty() || unix.startsWith(u'-');
}

} // namespace

const ArchiveTool::TProgram& Program() {
    static const ArchiveTool::TProgram program{{QStringLiteral("7zz"), QStringLiteral("7z")},
                                               QStringLiteral("7zip")};
    return program;
}

bool SaysWrongPassword(const QByteArray& messages) {
    return messages.contains("Wrong password");
}

QList<ArchiveTool::TEntry> ParseListing(const QByteArray& text, QString* type) {
    QList<ArchiveTool::TEntry> entries;
    // The archive's own blocks come first (a split archive's, then the
    // archive's inside it), the entries after the rule.
    const qsizetype rule = text.indexOf("\n----------\n");
    // Without the rule there are no entries to read, and the caller's type is left as it was.
    if (rule < 0)
        return entries;
    if (type) {
        type->clear();
        for (const QByteArray& line : text.left(rule).split('\n'))
            if (line.startsWith("Type = ")) {
                *type = QString::fromUtf8(line.mid(7)).trimmed();
                break;
            }
    }
    // The 12 skipped bytes are the rule itself: ten dashes and the line break on either side.
    const QList<QByteArray> lines = text.mid(rule + 12).split('\n');
    ArchiveTool::TEntry entry;
    bool open = false;
    bool special = false;
    // Ends the entry being read. It runs at a blank line, at the next Path and at the end of the
    // text; the open flag makes a repeated call add nothing. The special mark is applied only
    // here, so the order of the keys within a block does not matter.
    const auto close = [&] {
        if (open && !entry.Path.isEmpty()) {
            entry.PlainFile = entry.PlainFile && !special;
            entries.append(entry);
        }
        entry = ArchiveTool::TEntry();
        open = special = false;
    };
    for (QByteArray line : lines) {
        // Done before the test for an empty line, or a blank line ending in CR LF would not close
        // its entry.
        if (line.endsWith('\r'))
            line.chop(1);
        // Splits at the first " = " only, so "Path = a = b" keeps the whole name "a = b".
        const qsizetype equals = line.indexOf(" = ");
        if (equals < 0) {
            if (line.isEmpty())
                close();
            continue;
        }
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 3));
        // A new Path starts an entry even when no blank line came before it. The entry counts as a
        // plain file until a later key says otherwise.
        if (key == "Path") {
            close();
            open = true;
            entry.Path = value;
            entry.PlainFile = true;
        } else if (!open) {
            continue;
        } else if (key == "Folder") {
            // Once set, the mark stays for the entry: a later key with a harmless value does not
            // clear it.
            special = special || value == u"+";
        } else if (key == "Size") {
            // "Size = 120" gives a sized entry of 120. An empty or negative value leaves the entry
            // unsized with Size 0, so a reader must look at Sized before trusting a 0.
            bool ok = false;
            const qlonglong size = value.toLongLong(&ok);
            entry.Sized = ok && size >= 0;
            entry.Size = entry.Sized ? size : 0;
        } else if (key == "Modified") {
            ArchiveTool::ReadTime(value, entry);
        } else if (key == "Attributes") {
            special = special || !PlainFileAttributes(value);
        } else if (key == "Encrypted") {
            entry.Encrypted = value == u"+";
        } else if (key == "Symbolic Link" || key == "Hard Link") {
            special = special || !value.isEmpty();
        }
    }
    // The last entry may have no blank line after it.
    close();
    return entries;
}

ArchiveTool::TListing List(const QString& archivePath, const TArchivePasswordCallback& password,
                           const ArchiveTool::TWait& wait) {
    ArchiveTool::TListing listing;
    listing.Program = Program().Name();
    if (Program().Path().isEmpty()) {
        listing.Status = ArchiveTool::TListStatus::Missing;
        return listing;
    }
    // Records a cancelled or silent run in the status and says whether the run was one. The loop
    // asks this first, so no password question follows a cancel.
    const auto ended = [&](const ArchiveTool::TRun& run) {
        if (run.End == ArchiveTool::TRunEnd::Cancelled)
            listing.Status = ArchiveTool::TListStatus::Cancelled;
        else if (run.End == ArchiveTool::TRunEnd::Silent)
            listing.Status = ArchiveTool::TListStatus::Silent;
        else
            return false;
        return true;
    };
    ArchiveTool::TRun run = RunSevenZipListing(archivePath, QString(), wait);
    ArchiveTool::TPasswordQuestions questions(password, archivePath);
    // Success is tested before the messages: an archive holding a file named "Enter password.txt"
    // would otherwise look like a prompt. A wrong first answer leads to another turn, and a right
    // one ends the loop with that answer kept in the listing.
    while (!ended(run) && !run.Succeeded(SuccessCodes) &&
           (AsksForPassword(run.Messages) || SaysWrongPassword(run.Messages))) {
        // The names are encrypted: the password first.
        listing.NeedsPassword = true;
        QString answer;
        if (!questions.Next(answer)) {
            listing.Status = questions.Ended();
            return listing;
        }
        run = RunSevenZipListing(archivePath, answer, wait);
        if (run.Succeeded(SuccessCodes))
            listing.Password = answer;
    }
    // Any other failure, such as a damaged archive, returns with the status the listing was
    // created with and no entries.
    if (ended(run) || !run.Succeeded(SuccessCodes))
        return listing;
    listing.Entries = ParseListing(run.Output, &listing.Type);
    listing.Status = ArchiveTool::TListStatus::Listed;
    return listing;
}

std::unique_ptr<ArchiveTool::TStream> OpenEntry(const QString& archivePath, const QString& itemPath,
                                                const QString& password, int silenceMs) {
    // -spd turns off wildcards and -ssc makes names case-sensitive: an entry called "a*.ovm"
    // selects itself and not "ab.ovm", and "A.ovm" is told apart from "a.ovm".
    QStringList arguments{QStringLiteral("e"),    QStringLiteral("-so"),       QStringLiteral("-spd"),
                          QStringLiteral("-ssc"), QStringLiteral("-sccUTF-8"), QStringLiteral("-bd")};
    arguments += ExcludedKinds();
    arguments += {QStringLiteral("--"), archivePath, itemPath};
    return std::make_unique<ArchiveTool::TStream>(Program().Path(), arguments, PasswordInput(password),
                                                  silenceMs);
}

} // namespace SevenZip
