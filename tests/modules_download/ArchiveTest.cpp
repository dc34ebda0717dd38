/*
 * Tests the listing and extraction of archives, from small ones made in a temporary folder to the
 * bytes that land in the destination. ListArchiveItems tells the format by content and appends the
 * item names; a test hands that format and a name to ExtractArchiveItem, then checks the status,
 * the files left and what the callbacks were told. libarchive reads the common kinds, while NSIS
 * installers, encrypted 7z, RAR, WIM and split archives go through outside programs, which some
 * tests replace by shell scripts. A TArchiveSession passed to several calls carries bounds, a wait
 * callback, flags and listings already made.
 */
#include "ArchiveTestSupport.h"
#include "foundation/base/FileIO.h"
#include "modules/download/ovUnar.h"
#include "modules/download/ovZipUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Archives lie at the top of the temporary folder and extraction goes to "out" below it, so a file
// that leaves "out" by one step is still found by walking the folder. QTemporaryDir deletes it all
// with the fixture.
class Archives : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The slash at the end lets the tests append an item's name directly. The folder is not
    // created here: extraction has to make it.
    QString Destination() const { return dir.filePath(u"out"_s) + u'/'; }
    static std::string Read(const QString& path) { return ReadFileBytes(path); }

    QTemporaryDir dir;
};

TEST_F(Archives, EveryKindListsItsPlainFilesInOrderAndExtracts) {
    // The folder entry "Bibles/" must not be listed, whereas "empty.ovm", a plain file of size 0,
    // must be.
    const std::vector<TTestArchiveItem> items = {
        {"Bibles/kjv.ont", "In the beginning"}, {"Bibles/", "", AE_IFDIR}, {"empty.ovm", ""}, {"notes.ovm", "notes"}};
    const struct {
        const char* name;
        TTestArchiveKind kind;
        TArchiveFormat expected;
    } cases[] = {
        {"a.zip", {"zip"}, TArchiveFormat::Zip},
        {"a.7z", {"7zip"}, TArchiveFormat::SevenZip},
        {"a.tar.gz", {"pax", "gzip"}, TArchiveFormat::Tar},
        {"a.tar", {"pax"}, TArchiveFormat::Tar},
        // The content decides, not the name.
        {"seven.zip", {"7zip"}, TArchiveFormat::SevenZip},
        {"a.ovzip", {"zip"}, TArchiveFormat::Zip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = Path(QString::fromLatin1(c.name));
        WriteTestArchive(archive, c.kind, items);
        // A name already in the list shows that listing appends and does not clear.
        QStringList listed{u"kept"_s};
        EXPECT_EQ(ListArchiveItems(archive, listed), c.expected);
        // 7z stores empty files after the others.
        const QStringList expected = c.expected == TArchiveFormat::SevenZip
                                         ? QStringList{u"kept"_s, u"Bibles/kjv.ont"_s, u"notes.ovm"_s, u"empty.ovm"_s}
                                         : QStringList{u"kept"_s, u"Bibles/kjv.ont"_s, u"empty.ovm"_s, u"notes.ovm"_s};
        EXPECT_EQ(listed, expected);
        // Without this a file from the case before could satisfy the checks. It also makes the
        // extraction create the destination anew.
        QDir(Destination()).removeRecursively();
        // The flag before the destination keeps the item's folders: true gives
        // "out/Bibles/kjv.ont", false below gives "out/kjv.ont".
        EXPECT_TRUE(ExtractArchiveItem(archive, c.expected, u"Bibles/kjv.ont"_s, {}, {}, true, Destination()));
        EXPECT_EQ(Read(Destination() + u"Bibles/kjv.ont"_s), "In the beginning");
        EXPECT_TRUE(ExtractArchiveItem(archive, c.expected, u"Bibles/kjv.ont"_s, {}, {}, false, Destination()));
        EXPECT_EQ(Read(Destination() + u"kjv.ont"_s), "In the beginning");
        // Size 0: no size check.
        EXPECT_TRUE(ExtractArchiveItem(archive, c.expected, u"empty.ovm"_s, {}, {}, false, Destination()));
        EXPECT_TRUE(QFileInfo(Destination() + u"empty.ovm"_s).isFile());
        // An item the archive does not have gives a false result, not an exception.
        EXPECT_FALSE(ExtractArchiveItem(archive, c.expected, u"missing.ovm"_s, {}, {}, false, Destination()));
    }
}

TEST_F(Archives, WhatNoKindReadsListsNothing) {
    WriteFileAtomically(Path(u"module.exe"_s), std::string(4096, 'M'));
    WriteFileAtomically(Path(u"empty.zip"_s), "");
    WriteTestArchive(Path(u"folders.zip"_s), {"zip"}, {{"a/", "", AE_IFDIR}});
    // The local header of a zip entry takes at least 30 bytes, so the first 20 hold no complete
    // entry.
    WriteFileAtomically(Path(u"broken.zip"_s), HandMadeZip({{"a.ovm", "data"}}).substr(0, 20));
    const struct {
        QString name;
        TArchiveFormat expected;
    } cases[] = {
        {u"module.exe"_s, TArchiveFormat::None},
        {u"empty.zip"_s, TArchiveFormat::None},
        {u"broken.zip"_s, TArchiveFormat::None},
        {u"absent.zip"_s, TArchiveFormat::None},
        // Only folders: nothing listed, yet an archive.
        {u"folders.zip"_s, TArchiveFormat::Zip},
    };
    for (const auto& c : cases) {
        QStringList listed;
        EXPECT_EQ(ListArchiveItems(Path(c.name), listed), c.expected) << c.name.toStdString();
        EXPECT_TRUE(listed.isEmpty()) << c.name.toStdString();
    }
    // An absent archive gives a false result; a file that is there but is not of the stated format
    // throws.
    EXPECT_FALSE(ExtractArchiveItem(Path(u"absent.zip"_s), TArchiveFormat::Zip, u"a"_s, {}, {}, true, Destination()));
    EXPECT_THROW(ExtractArchiveItem(Path(u"module.exe"_s), TArchiveFormat::Zip, u"a"_s, {}, {}, true, Destination()),
                 EArchiveError);
}

TEST_F(Archives, SingleCompressedFileIsNamedAfterTheArchive) {
    // The raw format keeps no entry name, so "data" is lost and the listing has to make a name by
    // dropping ".gz" from the archive's.
    WriteTestArchive(Path(u"kjv.ont.gz"_s), {"raw", "gzip"}, {{"data", "verses"}});
    QStringList listed;
    ASSERT_EQ(ListArchiveItems(Path(u"kjv.ont.gz"_s), listed), TArchiveFormat::GZip);
    EXPECT_EQ(listed, QStringList{u"kjv.ont"_s});
    EXPECT_TRUE(ExtractArchiveItem(Path(u"kjv.ont.gz"_s), TArchiveFormat::GZip, u"kjv.ont"_s, {}, {}, true, Destination()));
    EXPECT_EQ(Read(Destination() + u"kjv.ont"_s), "verses");
}

TEST_F(Archives, ModificationTimeAndProgressOfTheEntry) {
    const time_t stamp = 1262304000; // 2010-01-01
    WriteTestArchive(Path(u"a.zip"_s), {"zip"}, {{"a.ovm", std::string(5000, 'a'), AE_IFREG, "", stamp}});
    std::vector<std::pair<bool, int64_t>> reports;
    // Two kinds of report share one callback: with total true the number is the entry's full size,
    // otherwise the bytes done so far.
    const TArchiveProgressCallback progress = [&](bool total, int64_t bytes) {
        reports.emplace_back(total, bytes);
        return ARCHIVE_S_OK;
    };
    ASSERT_TRUE(ExtractArchiveItem(Path(u"a.zip"_s), TArchiveFormat::Zip, u"a.ovm"_s, {}, progress, true, Destination()));
    EXPECT_EQ(QFileInfo(Destination() + u"a.ovm"_s).lastModified().toSecsSinceEpoch(), stamp);
    ASSERT_FALSE(reports.empty());
    // The size comes first, before any progress, so a caller can set up its range; the last report
    // reaches the same 5000.
    EXPECT_EQ(reports.front(), std::make_pair(true, int64_t(5000)));
    EXPECT_EQ(reports.back(), std::make_pair(false, int64_t(5000)));
    // A progress callback that gives up fails the extraction.
    EXPECT_FALSE(ExtractArchiveItem(Path(u"a.zip"_s), TArchiveFormat::Zip, u"a.ovm"_s, {},
                                    [](bool, int64_t) { return ARCHIVE_E_ABORT; }, true, Destination()));
}

TEST_F(Archives, RecordedSizeThatDiffersFailsAlthoughTheFileIsWritten) {
    // The size 3 is recorded for "a.ovm", whose data has 5 bytes; "b.ovm" is still extracted
    // below, so its own size matches.
    WriteFileAtomically(Path(u"lying.zip"_s), HandMadeZip({{"a.ovm", "12345"}, {"b.ovm", "ok"}}, 3));
    QStringList listed;
    ASSERT_EQ(ListArchiveItems(Path(u"lying.zip"_s), listed), TArchiveFormat::Zip);
    EXPECT_FALSE(ExtractArchiveItem(Path(u"lying.zip"_s), TArchiveFormat::Zip, u"a.ovm"_s, {}, {}, true, Destination()));
    // The sizes are compared after the writing, so here the file exists although the result is
    // false. A caller must go by the result, not by the file.
    EXPECT_TRUE(QFileInfo::exists(Destination() + u"a.ovm"_s));
    EXPECT_TRUE(ExtractArchiveItem(Path(u"lying.zip"_s), TArchiveFormat::Zip, u"b.ovm"_s, {}, {}, true, Destination()));
}

TEST_F(Archives, EntriesPastTheirLimitsLeaveNothingBehind) {
    constexpr int64_t MB = 1024 * 1024;
    // 8 MB of zeros shrink to some kilobytes, far beyond the ratio of 4 used below.
    const std::string zeros(8 * MB, '\0');
    // A bomb that says its size, one that does not (a single compressed
    // file), a size that lies about being huge, and a plain module.
    WriteTestArchive(Path(u"bomb.zip"_s), {"zip"}, {{"bomb.ovm", zeros}});
    // A gzip read as raw data declares no entry size, so the limits can act only while the data is
    // being written.
    WriteTestArchive(Path(u"bomb.ovm.gz"_s), {"raw", "gzip"}, {{"data", zeros}});
    // 0xC0000000 is 3072 MB, above the limit of 2048 MB, while the data has 4 bytes. The entry is
    // refused for its recorded size alone.
    WriteFileAtomically(Path(u"huge.zip"_s), HandMadeZip({{"huge.ovm", "tiny"}}, 0xC0000000u));
    WriteTestArchive(Path(u"plain.zip"_s), {"zip"}, {{"plain.ovm", std::string(2 * MB, 'p')}});
    // Lets the report of the total pass and aborts at the first one with written bytes, so the
    // entry has been begun when it is cancelled.
    const TArchiveProgressCallback giveUp = [](bool total, int64_t bytes) {
        return !total && bytes > 0 ? ARCHIVE_E_ABORT : ARCHIVE_S_OK;
    };
    const struct {
        const char* name;
        QString archive, item;
        TArchiveFormat format;
        // Filled by position: MaxSize, MaxRatio, Unpacked (the bytes this archive gave before) and
        // the free space asked for. A MaxSize or MaxRatio of 0 sets no bound.
        TArchiveLimits limits;
        TArchiveProgressCallback progress;
        TExtractStatus status;
        // The bound that stopped the entry: the ratio, or the bytes of the size or space limit. It
        // is 0 when the entry was cancelled or extracted.
        int64_t limit;
    } cases[] = {
        {"declared ratio",
         u"bomb.zip"_s,
         u"bomb.ovm"_s,
         TArchiveFormat::Zip,
         {0, 4},
         {},
         TExtractStatus::TooCompressed,
         4},
        {"ratio while written",
         u"bomb.ovm.gz"_s,
         u"bomb.ovm"_s,
         TArchiveFormat::GZip,
         {0, 4},
         {},
         TExtractStatus::TooCompressed,
         4},
        {"ratio with what the archive gave already",
         u"plain.zip"_s,
         u"plain.ovm"_s,
         TArchiveFormat::Zip,
         {0, 4, 3 * MB},
         {},
         TExtractStatus::TooCompressed,
         4},
        {"declared size",
         u"huge.zip"_s,
         u"huge.ovm"_s,
         TArchiveFormat::Zip,
         {2048 * MB},
         {},
         TExtractStatus::TooLarge,
         2048 * MB},
        {"size while written",
         u"bomb.ovm.gz"_s,
         u"bomb.ovm"_s,
         TArchiveFormat::GZip,
         {MB},
         {},
         TExtractStatus::TooLarge,
         MB},
        {"size while written, the bound inside a block",
         u"bomb.ovm.gz"_s,
         u"bomb.ovm"_s,
         TArchiveFormat::GZip,
         {MB + 1000},
         {},
         TExtractStatus::TooLarge,
         MB + 1000},
        {"free space",
         u"plain.zip"_s,
         u"plain.ovm"_s,
         TArchiveFormat::Zip,
         {0, 0, 0, int64_t(1) << 60},
         {},
         TExtractStatus::NoSpace,
         int64_t(1) << 60},
        {"cancelled",
         u"plain.zip"_s,
         u"plain.ovm"_s,
         TArchiveFormat::Zip,
         {},
         giveUp,
         TExtractStatus::Cancelled,
         0},
        {"within every limit",
         u"plain.zip"_s,
         u"plain.ovm"_s,
         TArchiveFormat::Zip,
         {4 * MB, 4, 0, MB},
         {},
         TExtractStatus::Extracted,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of the case before would spoil the checks for an empty destination.
        QDir(Destination()).removeRecursively();
        const TExtractResult result = ExtractArchiveItem(Path(c.archive), c.format, c.item, {}, c.progress,
                                                         true, Destination(), c.limits);
        EXPECT_EQ(result.Status, c.status);
        EXPECT_EQ(result.Limit, c.limit);
        // A stopped entry reports what it wrote, never a size past its bound.
        if (c.limits.MaxSize > 0) {
            // With the bound MB + 1000 this catches a writer that stops only after a whole block
            // and so goes past the limit.
            EXPECT_LE(result.Size, c.limits.MaxSize);
        }
        if (c.limits.MaxRatio > 0) {
            // The archive's size, counted as at least RatioFloor, times MaxRatio is what the whole
            // archive may give; Unpacked is taken off. So the 2 MB of "plain.ovm" fail once 3 MB
            // were unpacked before, and pass in the last case, where nothing was.
            EXPECT_LE(result.Size,
                      c.limits.MaxRatio * std::max<int64_t>(QFileInfo(Path(c.archive)).size(), RatioFloor) -
                          c.limits.Unpacked);
        }
        if (result) {
            EXPECT_EQ(FilesBelow(Destination()), QStringList{c.item});
            // The one case that succeeds extracts "plain.ovm", which has 2 MB.
            EXPECT_EQ(result.Size, 2 * MB);
        } else {
            EXPECT_TRUE(FilesBelow(Destination()).isEmpty())
                << FilesBelow(Destination()).join(u' ').toStdString();
        }
    }
}

TEST_F(Archives, EncryptedZipAsksForThePassword) {
    WriteTestArchive(Path(u"secret.zip"_s), {"zip", nullptr, "open sesame"}, {{"a.ovm", "hidden module"}});
    QStringList listed;
    // Zip encryption covers the data and not the names, so the listing works without a password
    // callback.
    ASSERT_EQ(ListArchiveItems(Path(u"secret.zip"_s), listed), TArchiveFormat::Zip);
    EXPECT_EQ(listed, QStringList{u"a.ovm"_s});

    const struct {
        const char* name;
        std::vector<QString> answers; // empty text: cancel
        bool extracted;
        // How often the callback must be called, which can be fewer times than there are answers.
        size_t asked;
    } cases[] = {
        {"right", {u"open sesame"_s}, true, 1},
        {"cancelled", {QString()}, false, 1},
        {"wrong, then right", {u"nope"_s, u"open sesame"_s}, true, 2},
        // The same wrong answer again ends the asking.
        {"wrong twice", {u"nope"_s, u"nope"_s, u"nope"_s}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t asked = 0;
        QStringList senders;
        // Gives the case's answers in turn, and cancels on an empty one or when they are used up.
        const TArchivePasswordCallback password = [&](const QString& sender, QString& pw) {
            senders.append(sender);
            const QString answer = asked < c.answers.size() ? c.answers[asked] : QString();
            ++asked;
            if (answer.isEmpty())
                return ARCHIVE_E_ABORT;
            pw = answer;
            return ARCHIVE_S_OK;
        };
        QDir(Destination()).removeRecursively();
        const TExtractResult result = ExtractArchiveItem(Path(u"secret.zip"_s), TArchiveFormat::Zip,
                                                         u"a.ovm"_s, password, {}, true, Destination());
        // The last answer decides the status expected of a failure: an empty one means no password
        // was given, a text means it was wrong. Successful cases do not use this value.
        const TExtractStatus failed = c.answers.back().isEmpty() ? TExtractStatus::NoPassword
                                                                 : TExtractStatus::WrongPassword;
        EXPECT_EQ(result.Status, c.extracted ? TExtractStatus::Extracted : failed);
        EXPECT_EQ(asked, c.asked);
        // The callback is told the archive's full path. value(0) gives an empty string if nothing
        // was asked, so the check fails without reading past the end.
        EXPECT_EQ(senders.value(0), Path(u"secret.zip"_s));
        if (c.extracted) {
            EXPECT_EQ(Read(Destination() + u"a.ovm"_s), "hidden module");
        } else {
            // Not even an empty file of the entry is left.
            EXPECT_TRUE(FilesBelow(Destination()).isEmpty())
                << FilesBelow(Destination()).join(u' ').toStdString();
        }
    }
}

// What libarchive cannot read goes to 7-Zip: an installer made with NSIS and
// a 7z archive whose data, or names too, are encrypted; a RAR 5 archive
// written here byte by byte (stored, or its data or its names encrypted) to
// lsar and unar. A wrong password, or none, leaves nothing.
TEST_F(Archives, OutsideProgramsReadNsisInstallersEncrypted7zAndRar) {
    // 300 KB, so that the limit of 100 KB further down stops this entry part of the way.
    const std::string big(300 * 1024, 'b');
    const std::vector<std::pair<std::string, std::string>> files = {{"Bibles/kjv.ont", "In the beginning"},
                                                                      {"big.ovm", big}};
    // The skip ends the whole test, so without makensis the 7z and rar cases are not run either.
    if (!MakeNsisInstaller(Path(u"setup.exe"_s), files))
        GTEST_SKIP() << "makensis (Debian's nsis) is not installed: no installer to read";
    MakeEncrypted7z(Path(u"data.7z"_s), files, u"open sesame"_s, false);
    MakeEncrypted7z(Path(u"names.7z"_s), files, u"open sesame"_s, true);
    WriteFileAtomically(Path(u"plain.rar"_s), MakeRar5(files));
    WriteFileAtomically(Path(u"data.rar"_s), MakeRar5(files, "open sesame"));
    WriteFileAtomically(Path(u"names.rar"_s), MakeRar5(files, "open sesame", true));
    const struct {
        const char* name;
        QString archive;
        TArchiveFormat format;
        // "names" means that the names are encrypted as well, so that even the listing needs the
        // password.
        bool encrypted, names;
    } cases[] = {
        {"NSIS installer", u"setup.exe"_s, TArchiveFormat::Nsis, false, false},
        {"7z, encrypted data", u"data.7z"_s, TArchiveFormat::SevenZip, true, false},
        {"7z, encrypted names", u"names.7z"_s, TArchiveFormat::SevenZip, true, true},
        {"stored rar", u"plain.rar"_s, TArchiveFormat::Rar, false, false},
        {"rar, encrypted data", u"data.rar"_s, TArchiveFormat::Rar, true, false},
        {"rar, encrypted names", u"names.rar"_s, TArchiveFormat::Rar, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        // The callback captures this by reference; the loop over wrong passwords changes it, and
        // the same callback then gives the new answer.
        QString answer = u"open sesame"_s;
        const TArchivePasswordCallback password = [&](const QString& sender, QString& pw) {
            EXPECT_EQ(sender, Path(c.archive));
            ++asked;
            pw = answer;
            return answer.isEmpty() ? ARCHIVE_E_ABORT : ARCHIVE_S_OK;
        };
        QStringList listed;
        // The listing gets the callback too, since encrypted names cannot be read without it.
        ASSERT_EQ(ListArchiveItems(Path(c.archive), listed, password), c.format);
        EXPECT_EQ(listed, (QStringList{u"Bibles/kjv.ont"_s, u"big.ovm"_s}));
        std::vector<std::pair<bool, int64_t>> reports;
        const TArchiveProgressCallback progress = [&](bool total, int64_t bytes) {
            reports.emplace_back(total, bytes);
            return ARCHIVE_S_OK;
        };
        QDir(Destination()).removeRecursively();
        EXPECT_TRUE(ExtractArchiveItem(Path(c.archive), c.format, u"Bibles/kjv.ont"_s, password, {}, true,
                                       Destination()));
        EXPECT_EQ(Read(Destination() + u"Bibles/kjv.ont"_s), "In the beginning");
        const TExtractResult result =
            ExtractArchiveItem(Path(c.archive), c.format, u"big.ovm"_s, password, progress, false, Destination());
        EXPECT_TRUE(result);
        // The size is also compared with the full 300 KB, so an output cut short by the outside
        // program would not pass.
        EXPECT_EQ(result.Size, int64_t(big.size()));
        EXPECT_TRUE(Read(Destination() + u"big.ovm"_s) == big);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), std::make_pair(false, int64_t(big.size())));
        // An encrypted archive must ask at least once and a plain one not at all. The number of
        // questions is left open, as listing and both extractions may ask.
        EXPECT_EQ(asked > 0, c.encrypted);
        EXPECT_FALSE(ExtractArchiveItem(Path(c.archive), c.format, u"missing.ovm"_s, password, {}, true,
                                        Destination()));

        // The same limits and cancel as every archive: nothing is left.
        QDir(Destination()).removeRecursively();
        // 100 KB against an entry of 300 KB.
        EXPECT_EQ(ExtractArchiveItem(Path(c.archive), c.format, u"big.ovm"_s, password, {}, true, Destination(),
                                     {100 * 1024})
                      .Status,
                  TExtractStatus::TooLarge);
        // The total is let through and the first report of progress aborts.
        EXPECT_EQ(ExtractArchiveItem(Path(c.archive), c.format, u"big.ovm"_s, password,
                                     [](bool total, int64_t) { return total ? ARCHIVE_S_OK : ARCHIVE_E_ABORT; },
                                     true, Destination())
                      .Status,
                  TExtractStatus::Cancelled);
        EXPECT_TRUE(FilesBelow(Destination()).isEmpty());
        // The rest of the loop is about passwords and means nothing for a plain archive.
        if (!c.encrypted)
            continue;
        // A wrong password says so (names encrypted: the listing too); none
        // is told apart from it; neither writes anything of the entry.
        const struct {
            QString password;
            TExtractStatus status;
        } wrongs[] = {
            {u"nope"_s, TExtractStatus::WrongPassword},
            {QString(), TExtractStatus::NoPassword},
        };
        for (const auto& wrong : wrongs) {
            // An empty answer makes the callback abort, which has to end as NoPassword.
            answer = wrong.password;
            QDir(Destination()).removeRecursively();
            EXPECT_EQ(
                ExtractArchiveItem(Path(c.archive), c.format, u"big.ovm"_s, password, {}, true, Destination())
                    .Status,
                wrong.status)
                << wrong.password.toStdString();
            EXPECT_TRUE(FilesBelow(Destination()).isEmpty()) << wrong.password.toStdString();
            QStringList none;
            TArchiveSession session;
            // With encrypted names a bad password leaves nothing to list, so the format is None.
            // When only the data is encrypted the listing succeeds whatever the answer is.
            EXPECT_EQ(ListArchiveItems(Path(c.archive), none, password, &session),
                      c.names ? TArchiveFormat::None : c.format);
            // None alone does not say why a listing failed. The session's flag does: it is set
            // when a password was given and did not open the names, and stays unset when the
            // question was cancelled.
            EXPECT_EQ(session.WrongPassword, c.names && !wrong.password.isEmpty()) << wrong.password.toStdString();
        }
    }
}

// What libarchive cannot read goes to 7-Zip whatever its kind: a WIM image
// and a 7z archive in volumes (".001"), with the limits and cancel of every
// archive; a session lists each archive once.
TEST_F(Archives, SevenZipReadsTheKindsLibarchiveLacks) {
    const std::string big(300 * 1024, 'b');
    const std::vector<std::pair<std::string, std::string>> files = {{"Bibles/kjv.ont", "In the beginning"},
                                                                    {"big.ovm", big}};
    MakeWim(Path(u"a.wim"_s), files);
    WriteTestFiles(Path(u"volumes"_s), files);
    // -mx0 stores without compression; otherwise 300 KB of a single letter would fit into one
    // volume and -v100k would have nothing to split. The program runs inside "volumes", so the
    // item names are relative to it.
    ASSERT_EQ(RunTestTool(QStandardPaths::findExecutable(u"7zz"_s),
                          {u"a"_s, u"-t7z"_s, u"-mx0"_s, u"-v100k"_s, u"-bd"_s, Path(u"v.7z"_s), u"Bibles"_s,
                           u"big.ovm"_s},
                          Path(u"volumes"_s)),
              0);
    const struct {
        const char* name;
        // For the split archive the first volume is named; the others are found beside it.
        QString archive;
        TArchiveFormat format;
    } cases[] = {
        {"WIM", u"a.wim"_s, TArchiveFormat::Wim},
        {"volumes", u"v.7z.001"_s, TArchiveFormat::Split},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList listed;
        ASSERT_EQ(ListArchiveItems(Path(c.archive), listed), c.format);
        // Sorted before the comparison, so the test does not depend on the order in which these
        // kinds list their entries.
        listed.sort();
        EXPECT_EQ(listed, (QStringList{u"Bibles/kjv.ont"_s, u"big.ovm"_s}));
        QDir(Destination()).removeRecursively();
        EXPECT_TRUE(
            ExtractArchiveItem(Path(c.archive), c.format, u"Bibles/kjv.ont"_s, {}, {}, true, Destination()));
        EXPECT_EQ(Read(Destination() + u"Bibles/kjv.ont"_s), "In the beginning");
        const TExtractResult result =
            ExtractArchiveItem(Path(c.archive), c.format, u"big.ovm"_s, {}, {}, false, Destination());
        EXPECT_TRUE(result);
        EXPECT_TRUE(Read(Destination() + u"big.ovm"_s) == big);
        // Both files were extracted above, and the check after the two stopped extractions expects
        // an empty destination.
        QDir(Destination()).removeRecursively();
        EXPECT_EQ(ExtractArchiveItem(Path(c.archive), c.format, u"big.ovm"_s, {}, {}, true, Destination(),
                                     {100 * 1024})
                      .Status,
                  TExtractStatus::TooLarge);
        EXPECT_EQ(ExtractArchiveItem(
                      Path(c.archive), c.format, u"big.ovm"_s, {},
                      [](bool total, int64_t) { return total ? ARCHIVE_S_OK : ARCHIVE_E_ABORT; }, true,
                      Destination())
                      .Status,
                  TExtractStatus::Cancelled);
        EXPECT_TRUE(FilesBelow(Destination()).isEmpty());
    }

    // 7-Zip counting its listings: one per session, one per call without.
    const QString count = Path(u"listings"_s);
    // This script takes the place of 7zz, notes an "l" for a listing and then runs the real
    // program. The real path is looked up while the arguments are evaluated, before the object
    // exists; found later, it would be the script itself, which would then start itself without
    // end.
    const TProgramOnPath counting(Path(u"bin"_s), u"7zz"_s,
                                  "[ \"$1\" = l ] && echo l >> '" + count.toStdString() + "'\nexec " +
                                      QStandardPaths::findExecutable(u"7zz"_s).toStdString() + " \"$@\"\n");
    TArchiveSession session;
    // nullptr alone has a type of its own, so the cast is needed for the list to have one element
    // type.
    for (TArchiveSession* run : {&session, static_cast<TArchiveSession*>(nullptr)}) {
        // The script appends to the file, so the count has to start anew for each round.
        QFile::remove(count);
        for (const QString& item : {u"Bibles/kjv.ont"_s, u"big.ovm"_s})
            EXPECT_TRUE(ExtractArchiveItem(Path(u"a.wim"_s), TArchiveFormat::Wim, item, {}, {}, true,
                                           Destination(), {}, run));
        // Two items are extracted: with a session the second uses the listing of the first, giving
        // one "l"; without one each call lists again, giving two.
        EXPECT_EQ(Read(count), run ? "l\n" : "l\nl\n");
    }
}

// An encrypted rar entry whose data does not match its checksum, though
// the password is right, leaves nothing (unar does not check it; lsar's
// test does).
TEST_F(Archives, DamagedEncryptedRarLeavesNothing) {
    std::string damaged = MakeRar5({{"big.ovm", std::string(300 * 1024, 'r')}}, "open sesame");
    // The xor flips a single bit 100 bytes before the end and leaves the length as it was.
    damaged[damaged.size() - 100] = char(damaged[damaged.size() - 100] ^ 1);
    WriteFileAtomically(Path(u"damaged.rar"_s), damaged);
    // Data that does not match its checksum, though the password is right.
    const TArchivePasswordCallback right = [](const QString&, QString& pw) {
        pw = u"open sesame"_s;
        return ARCHIVE_S_OK;
    };
    // The status must be Damaged and not WrongPassword, or the user would be asked to doubt a
    // password that is right.
    EXPECT_EQ(ExtractArchiveItem(Path(u"damaged.rar"_s), TArchiveFormat::Rar, u"big.ovm"_s, right, {}, true,
                                 Destination())
                  .Status,
              TExtractStatus::Damaged);
    EXPECT_TRUE(FilesBelow(Destination()).isEmpty());
}

// A program that does not answer is ended after the session's bound, or at
// once when the wait is given up, and leaves nothing; a missing one is named
// with its Debian package.
TEST_F(Archives, SilentCancelledOrMissingProgram) {
    // No kind libarchive knows, so the listing has to turn to 7zz.
    WriteFileAtomically(Path(u"unknown.bin"_s), std::string(4096, 'u'));
    WriteFileAtomically(Path(u"data.rar"_s), MakeRar5({{"a.ovm", "module"}}, "pw"));
    MakeWim(Path(u"a.wim"_s), {{"a.ovm", std::string(100000, 'a')}});
    // The script writes its own process number here and then execs sleep, which keeps that number.
    // So ProcessEnded looks at the very process that hangs, not at a shell that has already gone.
    const QString pidFile = Path(u"pid"_s);
    const auto pid = [&] { return QString::fromStdString(Read(pidFile)).trimmed().toLongLong(); };
    // Hands back the tool's error as a value so that its fields can be checked, or nullopt if the
    // call threw nothing. Exceptions of other types pass through and fail the test.
    const auto thrown = [](const std::function<void()>& call) -> std::optional<EArchiveToolError> {
        try {
            call();
        } catch (const EArchiveToolError& e) {
            return e;
        }
        return std::nullopt;
    };
    {
        // Silent when it lists, and when it gives an entry's data.
        const TProgramOnPath hanging(
            Path(u"bin"_s), u"7zz"_s,
            "[ \"$1\" = l ] && [ -e '" + Path(u"list"_s).toStdString() + "' ] && exec " +
                QStandardPaths::findExecutable(u"7zz"_s).toStdString() + " \"$@\"\necho $$ > '" +
                pidFile.toStdString() + "'\nexec /bin/sleep 30\n");
        TArchiveSession session;
        // The script sleeps for 30 seconds, so ending within the 5 seconds checked below shows
        // that this bound of 300 ms was at work.
        session.SilenceMs = 300;
        QElapsedTimer clock;
        clock.start();
        QStringList listed;
        const std::optional<EArchiveToolError> silent =
            thrown([&] { ListArchiveItems(Path(u"unknown.bin"_s), listed, {}, &session); });
        ASSERT_TRUE(silent);
        EXPECT_EQ(silent->Reason, EArchiveToolError::TReason::Silent);
        EXPECT_EQ(silent->Program, u"7zz"_s);
        // The error names the archive by its absolute path, whatever form the caller used.
        EXPECT_EQ(silent->Archive, QFileInfo(Path(u"unknown.bin"_s)).absoluteFilePath());
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(ProcessEnded(pid()));

        // Given up: ended at once, no error.
        TArchiveSession cancelled;
        int waits = 0;
        // Returns true for the first two calls and false at the third, which gives up the wait.
        cancelled.Waiting = [&] { return ++waits < 3; };
        clock.restart();
        EXPECT_EQ(ListArchiveItems(Path(u"unknown.bin"_s), listed, {}, &cancelled), TArchiveFormat::None);
        // None is also what an unreadable file gives; this flag tells the two apart.
        EXPECT_TRUE(cancelled.Cancelled);
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_TRUE(ProcessEnded(pid()));

        // Once this file exists the script passes listings on to the real 7zz and hangs only when
        // asked for an entry's data.
        WriteFileAtomically(Path(u"list"_s), "");
        const std::optional<EArchiveToolError> data = thrown([&] {
            ExtractArchiveItem(Path(u"a.wim"_s), TArchiveFormat::Wim, u"a.ovm"_s, {}, {}, true, Destination(),
                               {}, &session);
        });
        ASSERT_TRUE(data);
        EXPECT_EQ(data->Reason, EArchiveToolError::TReason::Silent);
        EXPECT_TRUE(ProcessEnded(pid()));
        // Cancel after half a second (the listing is over by then).
        int calls = 0;
        // Reports of the total are not counted, because || stops before ++calls. Calls 1 to 4 go
        // on and the fifth aborts. The sleeping program gives no data, so the callback has to be
        // called during the wait as well, or the cancel would go unnoticed.
        EXPECT_EQ(
            ExtractArchiveItem(
                Path(u"a.wim"_s), TArchiveFormat::Wim, u"a.ovm"_s, {},
                [&](bool total, int64_t) { return total || ++calls < 5 ? ARCHIVE_S_OK : ARCHIVE_E_ABORT; },
                true, Destination())
                .Status,
            TExtractStatus::Cancelled);
        EXPECT_TRUE(ProcessEnded(pid()));
        EXPECT_TRUE(FilesBelow(Destination()).isEmpty());
    }
    // The script above went away with its block. From here on neither 7zz nor lsar can be found.
    const TProgramOnPath none(Path(u"empty"_s), QString(), {}, true);
    const struct {
        QString archive;
        // The two differ: the program 7zz belongs to the package "7zip", and lsar to "unar".
        QString program, package;
    } cases[] = {
        {u"unknown.bin"_s, u"7zz"_s, u"7zip"_s},
        {u"data.rar"_s, u"lsar"_s, u"unar"_s},
    };
    for (const auto& c : cases) {
        QStringList listed;
        const std::optional<EArchiveToolError> missing =
            thrown([&] { ListArchiveItems(Path(c.archive), listed); });
        ASSERT_TRUE(missing) << c.archive.toStdString();
        EXPECT_EQ(missing->Reason, EArchiveToolError::TReason::Missing);
        EXPECT_EQ(missing->Program, c.program);
        EXPECT_EQ(missing->Package, c.package);
        EXPECT_TRUE(listed.isEmpty());
    }
}

// lsar's entries that are no plain files are never offered; its times are
// read with their zone.
TEST_F(Archives, LsarListingsKeepOnlyPlainFiles) {
    // 4516 is octal 10644: the type bits 010000 mark a fifo and 0644 are its permissions. That
    // entry has no other sign that it is not a plain file.
    const QByteArray json = R"({"lsarFormatName": "RAR 5", "lsarContents": [
        {"XADFileName": "a.ovm", "XADIndex": 0, "XADFileSize": 3,
         "XADLastModificationDate": "2010-01-01 01:00:00 +0100"},
        {"XADFileName": "folder", "XADIndex": 1, "XADIsDirectory": 1},
        {"XADFileName": "link.ovm", "XADIndex": 2, "XADIsLink": 1},
        {"XADFileName": "fifo.ovm", "XADIndex": 3, "XADPosixPermissions": 4516},
        {"XADFileName": "no index"}, {"XADIndex": 5}]})";
    QString type;
    const QList<ArchiveTool::TEntry> entries = Unar::ParseListing(json, &type);
    EXPECT_EQ(type, u"RAR 5"_s);
    // Six entries go in: the one without an index and the one without a name are dropped, while
    // the folder, the link and the fifo stay, marked as not plain.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries[0].PlainFile);
    // 01:00 at +0100 is midnight UTC. Read without its zone the time would come out an hour later,
    // as 1262307600.
    EXPECT_EQ(entries[0].Seconds, 1262304000);
    EXPECT_EQ(entries[0].Size, 3);
    for (qsizetype i = 1; i < entries.size(); ++i)
        EXPECT_FALSE(entries[i].PlainFile) << entries[i].Path.toStdString();
    // Half of the JSON cannot be parsed, which gives an empty list and not the entries up to the
    // break.
    EXPECT_TRUE(Unar::ParseListing(json.left(json.size() / 2)).isEmpty());
}

TEST_F(Archives, EntriesThatWouldLeaveTheirFolderAreRefused) {
    // A neighbour of "out", which the link planted below and the link entries in the archive point
    // to.
    const QString outside = Path(u"outside"_s);
    QDir().mkpath(outside);
    // Made beforehand, as the link has to be in place before anything is extracted.
    QDir().mkpath(Destination());
    // A link already in the destination must not carry a file out.
    ASSERT_TRUE(QFile::link(outside, Destination() + u"linked"_s));
    // Tar can hold links and devices as well as odd names. The names try parent folders, an
    // absolute path, backslashes, a drive letter and the planted link; the last item is harmless
    // and must still come out.
    const std::vector<TTestArchiveItem> items = {
        {"../up.ovm", "x"},
        {"a/../../up2.ovm", "x"},
        {"/tmp/orvanto-absolute.ovm", "x"},
        {"..\\back.ovm", "x"},
        {"C:\\drive.ovm", "x"},
        {"linked/through.ovm", "x"},
        {"link", "", AE_IFLNK, "../outside"},
        {"hard.ovm", "", AE_IFREG, "../outside/target.ovm"},
        {"device", "", AE_IFCHR},
        {"fine/ok.ovm", "ok"},
    };
    WriteTestArchive(Path(u"evil.tar"_s), {"pax"}, items);
    QStringList listed;
    ASSERT_EQ(ListArchiveItems(Path(u"evil.tar"_s), listed), TArchiveFormat::Tar);
    EXPECT_FALSE(listed.contains(u"link"_s));
    EXPECT_FALSE(listed.contains(u"device"_s));
    // Its type says regular file; the link target alone makes it a hard link, so a look at the
    // type is not enough.
    EXPECT_FALSE(listed.contains(u"hard.ovm"_s));
    // The listing may or may not offer the bad names. Whatever it offers, extraction itself has to
    // refuse all but "fine/ok.ovm".
    for (const QString& item : listed) {
        const bool expected = item == u"fine/ok.ovm"_s;
        EXPECT_EQ(bool(ExtractArchiveItem(Path(u"evil.tar"_s), TArchiveFormat::Tar, item, {}, {}, true,
                                          Destination())),
                  expected)
            << item.toStdString();
    }
    // Names the listing does not give are refused too.
    for (const QString& item : {u"link"_s, u"hard.ovm"_s, u"device"_s})
        EXPECT_FALSE(ExtractArchiveItem(Path(u"evil.tar"_s), TArchiveFormat::Tar, item, {}, {}, true, Destination()));
    EXPECT_TRUE(FilesBelow(outside).isEmpty());
    // The absolute path lies outside the temporary folder, so the walk below would miss it.
    EXPECT_FALSE(QFileInfo::exists(u"/tmp/orvanto-absolute.ovm"_s));
    // The whole temporary folder is compared, so a file written under a changed name, or one step
    // above "out", would show up here too.
    EXPECT_EQ(FilesBelow(dir.path()), (QStringList{u"evil.tar"_s, u"out/fine/ok.ovm"_s}));
}

TEST_F(Archives, SafePaths) {
    // Two dots count only as a whole part of the path, so "a..b.ovm" is accepted and "a/../b" is
    // not, even though it would stay inside. A backslash separates parts like a slash, a drive
    // letter is refused even without one, and "a/" and "a/." are refused because they name a
    // folder and no file.
    const struct {
        QString path;
        bool safe;
    } cases[] = {
        {u"a.ovm"_s, true},      {u"Bibles/kjv.ont"_s, true}, {u"./a.ovm"_s, true},   {u"a..b.ovm"_s, true},
        {u""_s, false},          {u"../a.ovm"_s, false},      {u"a/../b"_s, false},   {u"/a.ovm"_s, false},
        {u"\\a.ovm"_s, false},   {u"C:a.ovm"_s, false},       {u"a\\..\\b"_s, false}, {u"a/"_s, false},
        {u"a/."_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeArchivePath(c.path), c.safe) << c.path.toStdString();
}

} // namespace
