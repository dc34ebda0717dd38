#pragma once
// The download-files window's rules without widgets: where a file goes, its
// check after arrival, the texts of the progress labels and the speed,
// which is the mean of the last ten one-second samples.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// One file to download.
struct TDownloadFileInfo {
    QString Title;
    QString Url;
    // Checked after arrival when known: a file of another size or SHA-256
    // (hexadecimal, any case) is deleted and the download fails.
    std::optional<int64_t> Size;
    QByteArray Sha256;
    // Where the file arrived; empty until then, and again once the window
    // deleted the file (after Abort or a cancel).
    QString ResultPath;
};
using TDownloadFileInfos = QList<TDownloadFileInfo>;

namespace DownloadFiles {

// Everything after the last "/" of the address, with \ / : * ? " < > |
// replaced by "_"; "ovmod.exe" when that is empty or names no file.
QString FileNameFromUrl(const QString& url);

// tempFolder (with its separator) + name, unless a file or folder of that
// name exists: then the name inside a new folder of the temporary folder
// named by a number the draw gives (0 .. 1,999,999,999), drawn again while
// that name exists. Throws EFCreateError when no folder can be made.
QString TargetPath(const QString& tempFolder, const QString& name, const std::function<uint32_t()>& draw);

// Empty when the file matches what the entry says of it; else what differs.
QString CheckArrivedFile(const QString& path, const TDownloadFileInfo& info);

// "%.1n MB" of the total; "%.0n%% [%.0n KB]" of the bytes read.
QString FileSizeText(int64_t total);
QString DownloadedText(int64_t readed, int64_t total);

} // namespace DownloadFiles

// The speed: one sample a second of the kilobytes received during that
// second, the last ten kept.
class TDownloadSpeed {
public:
    static constexpr int MaxSamples = 10;

    void Reset();
    // The bytes received so far; the first report starts the first second.
    void Progress(int64_t readed);
    // One second has passed: takes a sample.
    void Tick();
    // "%.0n KB/s" of the mean; "-" before the first sample.
    QString Text() const;
    const QList<int>& Samples() const { return FSamples; }

private:
    int64_t FBytes = 0;
    int64_t FLastSample = 0;
    QList<int> FSamples;
};
