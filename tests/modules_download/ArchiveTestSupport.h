#pragma once
// Archives the tests write with libarchive's writer, a zip made byte by
// byte where a test needs headers that no writer makes (sizes that lie), a
// RAR 5 archive made byte by byte (encrypted or not), and what only other
// programs make: NSIS installers (makensis), encrypted 7z archives and WIM
// images (7-Zip); a stand-in program first on the PATH.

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
#include <openssl/evp.h>
#include <openssl/sha.h>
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

// A WIM image made by 7-Zip (7zz a -twim) of the files.
inline void MakeWim(const QString& archive, const std::vector<std::pair<std::string, std::string>>& files) {
    const QString folder = archive + QStringLiteral(".files");
    WriteTestFiles(folder, files);
    QStringList arguments{QStringLiteral("a"), QStringLiteral("-twim"), QStringLiteral("-bd"), archive};
    for (const auto& file : files)
        arguments.append(QString::fromStdString(file.first));
    const QString sevenZip = QStandardPaths::findExecutable(QStringLiteral("7zz"));
    ASSERT_FALSE(sevenZip.isEmpty()) << "7-Zip (Debian's 7zip) is not installed";
    ASSERT_EQ(RunTestTool(sevenZip, arguments, folder), 0);
}

// A RAR 5 archive of stored (not compressed) files, written as the format's
// published description has it, since no free program writes RAR. With a
// password each file's data is encrypted with AES-256 in CBC mode, its key
// made by PBKDF2-HMAC-SHA256 from the password and the file's salt
// (2^kdfLog2 rounds), with the password check value (the same function,
// 32 rounds more, folded to 8 bytes, and 4 bytes of their SHA-256); with
// encryptNames the headers after the signature are encrypted too (an
// archive encryption header first). Salts and vectors are fixed: the
// archive is the same at every run.
inline std::string MakeRar5(const std::vector<std::pair<std::string, std::string>>& files,
                            const std::string& password = {}, bool encryptNames = false, int kdfLog2 = 15) {
    const auto vint = [](uint64_t n) {
        std::string out;
        do {
            const uint8_t low = uint8_t(n & 0x7F);
            n >>= 7;
            out += char(n ? low | 0x80 : low);
        } while (n);
        return out;
    };
    const auto u32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    const auto crc = [](const std::string& bytes) {
        return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    };
    // A header: its CRC32, its size, then the fields from its type on.
    const auto block = [&](const std::string& body) {
        const std::string sized = vint(body.size()) + body;
        return u32(crc(sized)) + sized;
    };
    const auto pbkdf2 = [&](const std::string& salt, int rounds) {
        std::string key(32, '\0');
        PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()), rounds,
                          EVP_sha256(), 32, reinterpret_cast<unsigned char*>(key.data()));
        return key;
    };
    // The key, and the check value that tells a wrong password.
    const auto keys = [&](const std::string& salt) {
        const int rounds = 1 << kdfLog2;
        std::string check(8, '\0');
        const std::string value = pbkdf2(salt, rounds + 32);
        for (int i = 0; i < 32; ++i)
            check[size_t(i % 8)] = char(check[size_t(i % 8)] ^ value[size_t(i)]);
        unsigned char digest[32];
        SHA256(reinterpret_cast<const unsigned char*>(check.data()), check.size(), digest);
        return std::make_pair(pbkdf2(salt, rounds), check + std::string(reinterpret_cast<char*>(digest), 4));
    };
    // AES-256-CBC over the bytes padded with zeros to whole blocks.
    const auto encrypt = [](const std::string& key, const std::string& iv, std::string bytes) {
        bytes.resize((bytes.size() + 15) / 16 * 16, '\0');
        std::string out(bytes.size(), '\0');
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int length = 0;
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data()));
        EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                          reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
        EVP_CIPHER_CTX_free(context);
        return out;
    };
    char seed = 1;
    const auto fixedBytes = [&seed] {
        std::string bytes(16, '\0');
        for (char& byte : bytes)
            byte = seed++;
        return bytes;
    };
    std::string out("Rar!\x1A\x07\x01\x00", 8);
    std::string headerKey;
    // A header after the encryption header: its vector, then itself
    // encrypted.
    const auto header = [&](const std::string& body) {
        if (headerKey.empty())
            return block(body);
        const std::string iv = fixedBytes();
        return iv + encrypt(headerKey, iv, block(body));
    };
    if (encryptNames) {
        const std::string salt = fixedBytes();
        const auto [key, check] = keys(salt);
        headerKey = key;
        // Type 4, no flags; version 0 (AES-256), password check present.
        out += block(vint(4) + vint(0) + vint(0) + vint(1) + char(kdfLog2) + salt + check);
    }
    // The main archive header: type 1, no flags, no archive flags.
    out += header(vint(1) + vint(0) + vint(0));
    for (const auto& [name, data] : files) {
        std::string extra;
        std::string payload = data;
        if (!password.empty()) {
            const std::string salt = fixedBytes();
            const std::string iv = fixedBytes();
            const auto [key, check] = keys(salt);
            // The file encryption record: type 1, version 0, password
            // check present (plain checksums, not tweaked).
            const std::string record = vint(1) + vint(0) + vint(1) + char(kdfLog2) + salt + iv + check;
            extra = vint(record.size()) + record;
            payload = encrypt(key, iv, data);
        }
        // File flags: time and CRC32 present; attributes 0100644 of a Unix
        // host; compression: version 0, stored.
        const std::string fields = vint(0x02 | 0x04) + vint(data.size()) + vint(0100644) + u32(1262304000) +
                                   u32(crc(data)) + vint(0) + vint(1) + vint(name.size()) + name;
        const std::string body = vint(2) + vint(extra.empty() ? 0x02 : 0x03) +
                                 (extra.empty() ? std::string() : vint(extra.size())) + vint(payload.size()) +
                                 fields + extra;
        out += header(body) + payload;
    }
    // The end of the archive.
    out += header(vint(5) + vint(0) + vint(0));
    return out;
}

// A program of that name first on the PATH for the life of the object, a
// shell script of the body (it names the programs it runs by their paths);
// only: the PATH holds that folder alone (no name: no program at all).
class TProgramOnPath {
public:
    TProgramOnPath(const QString& folder, const QString& name, const std::string& body, bool only = false)
        : FOld(qgetenv("PATH")) {
        QDir().mkpath(folder);
        if (!name.isEmpty()) {
            const QString program = folder + u'/' + name;
            WriteTestFiles(folder, {{name.toStdString(), "#!/bin/sh\n" + body}});
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QByteArray path = QFile::encodeName(folder);
        if (!only)
            path += ':' + FOld;
        qputenv("PATH", path);
    }
    ~TProgramOnPath() { qputenv("PATH", FOld); }
    TProgramOnPath(const TProgramOnPath&) = delete;
    TProgramOnPath& operator=(const TProgramOnPath&) = delete;

private:
    QByteArray FOld;
};

// The process is gone (or a zombie no one waits for).
inline bool ProcessEnded(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = status.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}
