#pragma once
// Word documents in tests: the entries of one held in memory, by name, and
// its text as docx2txt reads it.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

inline std::map<std::string, std::string> Unzip(const std::string& bytes) {
    std::map<std::string, std::string> out;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    EXPECT_EQ(archive_read_open_memory(a, bytes.data(), bytes.size()), ARCHIVE_OK);
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        std::string data(size_t(archive_entry_size(entry)), '\0');
        if (!data.empty())
            archive_read_data(a, data.data(), data.size());
        out[archive_entry_pathname(entry)] = data;
    }
    archive_read_free(a);
    return out;
}

// What docx2txt prints for the document; nothing when it is not installed
// (scripts/setup installs it).
inline std::optional<QString> Docx2txt(const std::string& docx) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("docx2txt"));
    if (tool.isEmpty())
        return std::nullopt;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.docx"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(docx.data(), qint64(docx.size()));
    file.close();
    QProcess run;
    run.start(tool, {path, QStringLiteral("-")});
    EXPECT_TRUE(run.waitForFinished(30000));
    return QString::fromUtf8(run.readAllStandardOutput());
}
