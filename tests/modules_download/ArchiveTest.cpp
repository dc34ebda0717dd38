#include "ArchiveTestSupport.h"

#include "foundation/base/FileIO.h"
#include "modules/download/ovZipUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class Archives : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Destination() const { return dir.filePath(u"out"_s) + u'/'; }
    static std::string Read(const QString& path) { return ReadFileBytes(path); }

    QTemporaryDir dir;
};

TEST_F(Archives, EveryKindListsItsPlainFilesInOrderAndExtracts) {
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
        QStringList listed{u"kept"_s};
        EXPECT_EQ(ListArchiveItems(archive, listed), c.expected);
        // 7z stores empty files after the others.
        const QStringList expected = c.expected == TArchiveFormat::SevenZip
                                         ? QStringList{u"kept"_s, u"Bibles/kjv.ont"_s, u"notes.ovm"_s, u"empty.ovm"_s}
                                         : QStringList{u"kept"_s, u"Bibles/kjv.ont"_s, u"empty.ovm"_s, u"notes.ovm"_s};
        EXPECT_EQ(listed, expected);
        QDir(Destination()).removeRecursively();
        EXPECT_TRUE(ExtractArchiveItem(archive, c.expected, u"Bibles/kjv.ont"_s, {}, {}, true, Destination()));
        EXPECT_EQ(Read(Destination() + u"Bibles/kjv.ont"_s), "In the beginning");
        EXPECT_TRUE(ExtractArchiveItem(archive, c.expected, u"Bibles/kjv.ont"_s, {}, {}, false, Destination()));
        EXPECT_EQ(Read(Destination() + u"kjv.ont"_s), "In the beginning");
        // Size 0: no size check.
        EXPECT_TRUE(ExtractArchiveItem(archive, c.expected, u"empty.ovm"_s, {}, {}, false, Destination()));
        EXPECT_TRUE(QFileInfo(Destination() + u"empty.ovm"_s).isFile());
        EXPECT_FALSE(ExtractArchiveItem(archive, c.expected, u"missing.ovm"_s, {}, {}, false, Destination()));
    }
}

TEST_F(Archives, WhatNoKindReadsListsNothing) {
    WriteFileAtomically(Path(u"module.exe"_s), std::string(4096, 'M'));
    WriteFileAtomically(Path(u"empty.zip"_s), "");
    WriteTestArchive(Path(u"folders.zip"_s), {"zip"}, {{"a/", "", AE_IFDIR}});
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
    EXPECT_FALSE(ExtractArchiveItem(Path(u"absent.zip"_s), TArchiveFormat::Zip, u"a"_s, {}, {}, true, Destination()));
    EXPECT_THROW(ExtractArchiveItem(Path(u"module.exe"_s), TArchiveFormat::Zip, u"a"_s, {}, {}, true, Destination()),
                 EArchiveError);
}

TEST_F(Archives, SingleCompressedFileIsNamedAfterTheArchive) {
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
    const TArchiveProgressCallback progress = [&](bool total, int64_t bytes) {
        reports.emplace_back(total, bytes);
        return ARCHIVE_S_OK;
    };
    ASSERT_TRUE(ExtractArchiveItem(Path(u"a.zip"_s), TArchiveFormat::Zip, u"a.ovm"_s, {}, progress, true, Destination()));
    EXPECT_EQ(QFileInfo(Destination() + u"a.ovm"_s).lastModified().toSecsSinceEpoch(), stamp);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), std::make_pair(true, int64_t(5000)));
    EXPECT_EQ(reports.back(), std::make_pair(false, int64_t(5000)));
    // A progress callback that gives up fails the extraction.
    EXPECT_FALSE(ExtractArchiveItem(Path(u"a.zip"_s), TArchiveFormat::Zip, u"a.ovm"_s, {},
                                    [](bool, int64_t) { return ARCHIVE_E_ABORT; }, true, Destination()));
}

TEST_F(Archives, RecordedSizeThatDiffersFailsAlthoughTheFileIsWritten) {
    WriteFileAtomically(Path(u"lying.zip"_s), HandMadeZip({{"a.ovm", "12345"}, {"b.ovm", "ok"}}, 3));
    QStringList listed;
    ASSERT_EQ(ListArchiveItems(Path(u"lying.zip"_s), listed), TArchiveFormat::Zip);
    EXPECT_FALSE(ExtractArchiveItem(Path(u"lying.zip"_s), TArchiveFormat::Zip, u"a.ovm"_s, {}, {}, true, Destination()));
    EXPECT_TRUE(QFileInfo::exists(Destination() + u"a.ovm"_s));
    EXPECT_TRUE(ExtractArchiveItem(Path(u"lying.zip"_s), TArchiveFormat::Zip, u"b.ovm"_s, {}, {}, true, Destination()));
}

TEST_F(Archives, EntriesPastTheirLimitsLeaveNothingBehind) {
    constexpr int64_t MB = 1024 * 1024;
    const std::string zeros(8 * MB, '\0');
    // A bomb that says its size, one that does not (a single compressed
    // file), a size that lies about being huge, and a plain module.
    WriteTestArchive(Path(u"bomb.zip"_s), {"zip"}, {{"bomb.ovm", zeros}});
    WriteTestArchive(Path(u"bomb.ovm.gz"_s), {"raw", "gzip"}, {{"data", zeros}});
    WriteFileAtomically(Path(u"huge.zip"_s), HandMadeZip({{"huge.ovm", "tiny"}}, 0xC0000000u));
    WriteTestArchive(Path(u"plain.zip"_s), {"zip"}, {{"plain.ovm", std::string(2 * MB, 'p')}});
    const TArchiveProgressCallback giveUp = [](bool total, int64_t bytes) {
        return !total && bytes > 0 ? ARCHIVE_E_ABORT : ARCHIVE_S_OK;
    };
    const struct {
        const char* name;
        QString archive, item;
        TArchiveFormat format;
        TArchiveLimits limits;
        TArchiveProgressCallback progress;
        TExtractStatus status;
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
        QDir(Destination()).removeRecursively();
        const TExtractResult result = ExtractArchiveItem(Path(c.archive), c.format, c.item, {}, c.progress,
                                                         true, Destination(), c.limits);
        EXPECT_EQ(result.Status, c.status);
        EXPECT_EQ(result.Limit, c.limit);
        // A stopped entry reports what it wrote, never a size past its bound.
        if (c.limits.MaxSize > 0) {
            EXPECT_LE(result.Size, c.limits.MaxSize);
        }
        if (c.limits.MaxRatio > 0) {
            EXPECT_LE(result.Size,
                      c.limits.MaxRatio * std::max<int64_t>(QFileInfo(Path(c.archive)).size(), RatioFloor) -
                          c.limits.Unpacked);
        }
        if (result) {
            EXPECT_EQ(FilesBelow(Destination()), QStringList{c.item});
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
    ASSERT_EQ(ListArchiveItems(Path(u"secret.zip"_s), listed), TArchiveFormat::Zip);
    EXPECT_EQ(listed, QStringList{u"a.ovm"_s});

    const struct {
        const char* name;
        std::vector<QString> answers; // empty text: cancel
        bool extracted;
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
        EXPECT_EQ(result.Status, c.extracted ? TExtractStatus::Extracted : TExtractStatus::WrongPassword);
        EXPECT_EQ(asked, c.asked);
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
// a 7z archive whose data, or names too, are encrypted.
TEST_F(Archives, SevenZipReadsNsisInstallersAndEncrypted7z) {
    const std::string big(300 * 1024, 'b');
    const std::vector<std::pair<std::string, std::string>> files = {{"Bibles/kjv.ont", "In the beginning"},
                                                                      {"big.ovm", big}};
    if (!MakeNsisInstaller(Path(u"setup.exe"_s), files))
        GTEST_SKIP() << "makensis (Debian's nsis) is not installed: no installer to read";
    MakeEncrypted7z(Path(u"data.7z"_s), files, u"open sesame"_s, false);
    MakeEncrypted7z(Path(u"names.7z"_s), files, u"open sesame"_s, true);
    const struct {
        const char* name;
        QString archive;
        TArchiveFormat format;
        bool encrypted;
    } cases[] = {
        {"NSIS installer", u"setup.exe"_s, TArchiveFormat::Nsis, false},
        {"encrypted data", u"data.7z"_s, TArchiveFormat::SevenZip, true},
        {"encrypted names", u"names.7z"_s, TArchiveFormat::SevenZip, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        QString answer = u"open sesame"_s;
        const TArchivePasswordCallback password = [&](const QString& sender, QString& pw) {
            EXPECT_EQ(sender, Path(c.archive));
            ++asked;
            pw = answer;
            return answer.isEmpty() ? ARCHIVE_E_ABORT : ARCHIVE_S_OK;
        };
        QStringList listed;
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
        EXPECT_EQ(result.Size, int64_t(big.size()));
        EXPECT_TRUE(Read(Destination() + u"big.ovm"_s) == big);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), std::make_pair(false, int64_t(big.size())));
        EXPECT_EQ(asked > 0, c.encrypted);
        EXPECT_FALSE(ExtractArchiveItem(Path(c.archive), c.format, u"missing.ovm"_s, password, {}, true,
                                        Destination()));

        // The same limits and cancel as every archive: nothing is left.
        QDir(Destination()).removeRecursively();
        EXPECT_EQ(ExtractArchiveItem(Path(c.archive), c.format, u"big.ovm"_s, password, {}, true, Destination(),
                                     {100 * 1024})
                      .Status,
                  TExtractStatus::TooLarge);
        EXPECT_EQ(ExtractArchiveItem(Path(c.archive), c.format, u"big.ovm"_s, password,
                                     [](bool total, int64_t) { return total ? ARCHIVE_S_OK : ARCHIVE_E_ABORT; },
                                     true, Destination())
                      .Status,
                  TExtractStatus::Cancelled);
        EXPECT_TRUE(FilesBelow(Destination()).isEmpty());
        if (!c.encrypted)
            continue;
        // A wrong password, or none, writes nothing of the entry.
        for (const QString& wrong : {u"nope"_s, QString()}) {
            answer = wrong;
            QDir(Destination()).removeRecursively();
            EXPECT_FALSE(ExtractArchiveItem(Path(c.archive), c.format, u"big.ovm"_s, password, {}, true,
                                            Destination()));
            EXPECT_EQ(QFileInfo(Destination() + u"big.ovm"_s).size(), 0) << wrong.toStdString();
            QStringList none;
            EXPECT_EQ(ListArchiveItems(Path(c.archive), none, password),
                      c.archive == u"names.7z"_s ? TArchiveFormat::None : c.format);
        }
    }
}

TEST_F(Archives, EntriesThatWouldLeaveTheirFolderAreRefused) {
    const QString outside = Path(u"outside"_s);
    QDir().mkpath(outside);
    QDir().mkpath(Destination());
    // A link already in the destination must not carry a file out.
    ASSERT_TRUE(QFile::link(outside, Destination() + u"linked"_s));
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
    EXPECT_FALSE(listed.contains(u"hard.ovm"_s));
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
    EXPECT_FALSE(QFileInfo::exists(u"/tmp/orvanto-absolute.ovm"_s));
    EXPECT_EQ(FilesBelow(dir.path()), (QStringList{u"evil.tar"_s, u"out/fine/ok.ovm"_s}));
}

TEST_F(Archives, SafePaths) {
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
