#pragma once
// Archives the tests write with libarchive's writer, a zip made byte by
// byte where a test needs headers that no writer makes (sizes that lie), and
// what only other programs make: NSIS installers (makensis) and encrypted 7z
// archives (7-Zip).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <archive.h>
#include <archive_entry.h>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

struct TTestArchiveItem {
    TTestArchiveItem(std::string path, std::string data, unsigned type = AE_IFREG, std::string link = {},
                     time_t mtime = 0)
        : Path(std::move(path)), Data(std::move(data)), Type(type), Link(std::move(link)), Mtime(mtime) {}
    std::string Path{};
    std::string Data{};
    unsigned Type = AE_IFREG;
    std::string Link{}; // symlink target, or hard link's path
    time_t Mtime = 0;
};

struct TTestArchiveKind {
    TTestArchiveKind(const char* format, const char* filter = nullptr, const char* passphrase = nullptr)
        : Format(format), Filter(filter), Passphrase(passphrase) {}
    const char* Format = nullptr;                // "zip", "7zip", "pax"
    const char* Filter = nullptr;        // "gzip", ...
    const char* Passphrase = nullptr;    // encrypted zip (AES: a wrong password passes its check 1 time in 65536)
};

inline void WriteTestArchive(const QString& file, TTestArchiveKind kind, const std::vector<TTestArchiveItem>& items) {
    archive* a = archive_write_new();
    ASSERT_EQ(archive_write_set_format_by_name(a, kind.Format), ARCHIVE_OK) << archive_error_string(a);
    if (kind.Filter) {
        ASSERT_EQ(archive_write_add_filter_by_name(a, kind.Filter), ARCHIVE_OK) << archive_error_string(a);
    }
    if (kind.Passphrase) {
        ASSERT_EQ(archive_write_set_options(a, "zip:encryption=aes256"), ARCHIVE_OK) << archive_error_string(a);
        ASSERT_EQ(archive_write_set_passphrase(a, kind.Passphrase), ARCHIVE_OK);
    }
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(file).constData()), ARCHIVE_OK)
        << archive_error_string(a);
    for (const TTestArchiveItem& item : items) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.Path.c_str());
        archive_entry_set_filetype(entry, item.Type);
        archive_entry_set_perm(entry, 0644);
        if (item.Mtime)
            archive_entry_set_mtime(entry, item.Mtime, 0);
        if (item.Type == AE_IFLNK)
            archive_entry_set_symlink(entry, item.Link.c_str());
        else if (!item.Link.empty())
            archive_entry_set_hardlink(entry, item.Link.c_str());
        if (item.Type == AE_IFCHR)
            archive_entry_set_rdev(entry, 0x0101);
        archive_entry_set_size(entry, item.Type == AE_IFREG && item.Link.empty() ? la_int64_t(item.Data.size()) : 0);
        EXPECT_GE(archive_write_header(a, entry), ARCHIVE_WARN) << archive_error_string(a);
        if (item.Type == AE_IFREG && !item.Data.empty())
            archive_write_data(a, item.Data.data(), item.Data.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// A zip of stored entries; sizeDelta is added to the uncompressed size the
// headers record for the first entry.
inline std::string HandMadeZip(const std::vector<std::pair<std::string, std::string>>& entries, uint32_t sizeDelta = 0) {
    std::string out;
    std::string central;
    const auto u16 = [](std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); };
    const auto u32 = [&](std::string& s, uint32_t v) { u16(s, uint16_t(v & 0xFFFF)), u16(s, uint16_t(v >> 16)); };
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [name, data] = entries[i];
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        const uint32_t size = uint32_t(data.size());
        const uint32_t recorded = size + (i == 0 ? sizeDelta : 0);
        const uint32_t offset = uint32_t(out.size());
        u32(out, 0x04034b50), u16(out, 20), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
        u32(out, crc), u32(out, size), u32(out, recorded), u16(out, uint16_t(name.size())), u16(out, 0);
        out += name + data;
        u32(central, 0x02014b50), u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0);
        u16(central, 0), u16(central, 0x21), u32(central, crc), u32(central, size), u32(central, recorded);
        u16(central, uint16_t(name.size())), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
        u32(central, 0), u32(central, offset);
        central += name;
    }
    const uint32_t centralOffset = uint32_t(out.size());
    out += central;
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, uint16_t(entries.size()));
    u16(out, uint16_t(entries.size())), u32(out, uint32_t(central.size())), u32(out, centralOffset), u16(out, 0);
    return out;
}

// Every file below the folder, relative to it, sorted.
inline QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The files written below the folder (their paths relative to it).
inline void WriteTestFiles(const QString& folder, const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [path, data] : files) {
        const QString file = folder + u'/' + QString::fromStdString(path);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data.data(), qint64(data.size()));
    }
}

// The program's exit code; -1 when it did not start or end.
inline int RunTestTool(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return -1;
    if (process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << ": " << process.readAll().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// An installer made with makensis that puts the files (paths below the
// installation folder) in place; false when makensis is not installed.
inline bool MakeNsisInstaller(const QString& installer,
                              const std::vector<std::pair<std::string, std::string>>& files) {
    const QString makensis = QStandardPaths::findExecutable(QStringLiteral("makensis"));
    if (makensis.isEmpty())
        return false;
    const QString folder = installer + QStringLiteral(".files");
    WriteTestFiles(folder, files);
    std::string script = "Unicode true\nSetCompressor /SOLID lzma\nRequestExecutionLevel user\nOutFile \"" +
                         installer.toStdString() + "\"\nInstallDir \"$TEMP\\orvanto\"\nSection\n";
    for (const auto& [path, data] : files) {
        const QString inside = QString::fromStdString(path);
        script += "  SetOutPath \"$INSTDIR\\" + QString(inside.section(u'/', 0, -2)).replace(u'/', u'\\').toStdString() +
                  "\"\n  File \"" + QString(folder + u'/' + inside).toStdString() + "\"\n";
    }
    script += "SectionEnd\n";
    WriteTestFiles(folder, {{"setup.nsi", script}});
    EXPECT_EQ(RunTestTool(makensis, {QStringLiteral("-V1"), folder + QStringLiteral("/setup.nsi")}, folder), 0);
    return QFileInfo(installer).isFile();
}

// A 7z archive made by 7-Zip, its data encrypted with the password, and its
// names too when asked.
inline void MakeEncrypted7z(const QString& archive, const std::vector<std::pair<std::string, std::string>>& files,
                            const QString& password, bool encryptNames) {
    const QString folder = archive + QStringLiteral(".files");
    WriteTestFiles(folder, files);
    QStringList arguments{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-bd"),
                          QStringLiteral("-p") + password,
                          encryptNames ? QStringLiteral("-mhe=on") : QStringLiteral("-mhe=off"), archive};
    for (const auto& file : files)
        arguments.append(QString::fromStdString(file.first));
    const QString sevenZip = QStandardPaths::findExecutable(QStringLiteral("7zz"));
    ASSERT_FALSE(sevenZip.isEmpty()) << "7-Zip (Debian's 7zip) is not installed";
    ASSERT_EQ(RunTestTool(sevenZip, arguments, folder), 0);
}
