/*
 * Derives a save path from a download address, compares the arrived file with what its entry
 * states and words the progress labels. The name cut from the address goes into the target path;
 * size and SHA-256 sum are compared once the file is there. The speed class shares one byte count:
 * Progress records it, Tick turns its growth since the previous tick into a sample, and Text
 * averages the samples.
 */
#include "modules/download/DownloadFilesRules.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/MarkupEscapes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <numeric>

namespace DownloadFiles {

QString FileNameFromUrl(const QString& url) {
    // The first group of ".*/(.*?)$": the text after the last "/" of the
    // first line.
    const QString line = url.left(url.indexOf(u'\n') < 0 ? url.size() : url.indexOf(u'\n'));
    const qsizetype slash = line.lastIndexOf(u'/');
    const QString name = slash < 0 ? QString() : GlobalUtils::SanitizeFileName(line.mid(slash + 1), u'_');
    // "." and ".." would name a folder, not a file, so they get the fallback name too.
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("ovmod.exe");
    return name;
}

QString TargetPath(const QString& tempFolder, const QString& name, const std::function<uint32_t()>& draw) {
    const QString plain = tempFolder + name;
    if (!QFileInfo::exists(plain))
        return plain;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString folder = tempFolder + QString::number(draw() % 2000000000u);
        if (QFileInfo::exists(folder))
            continue;
        // mkdir also fails when another process has just made the same folder; the next attempt
        // then draws a new number. The limit ends the loop when the temporary folder cannot be
        // written to.
        if (QDir().mkdir(folder))
            return folder + u'/' + name;
    }
    throw EFCreateError(QStringLiteral("Cannot create a folder in %1").arg(tempFolder));
}

QString CheckArrivedFile(const QString& path, const TDownloadFileInfo& info) {
    // Comparing the size first spares hashing a file of the wrong length. A stated size of 0 is
    // still compared, because the test asks whether the optional holds a value.
    if (info.Size && QFileInfo(path).size() != *info.Size)
        return QStringLiteral("%1 has %2 bytes, not %3").arg(path).arg(QFileInfo(path).size()).arg(*info.Size);
    if (info.Sha256.isEmpty())
        return {};
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QStringLiteral("%1 cannot be read").arg(path);
    if (hash.result().toHex() != info.Sha256.trimmed().toLower())
        return QStringLiteral("%1 does not have the SHA-256 sum it should").arg(path);
    return {};
}

QString FileSizeText(int64_t total) {
    return QLocale().toString(double(total) / 1024 / 1024, 'f', 1) + QStringLiteral(" MB");
}

// 512000 bytes of 2048000 give "25% [500 KB]".
QString DownloadedText(int64_t readed, int64_t total) {
    const QLocale locale;
    return locale.toString(double(readed) * 100 / double(total), 'f', 0) + QStringLiteral("% [") +
           locale.toString(double(readed) / 1024, 'f', 0) + QStringLiteral(" KB]");
}

} // namespace DownloadFiles

void TDownloadSpeed::Reset() {
    FBytes = 0;
    FLastSample = 0;
    FSamples.clear();
}

void TDownloadSpeed::Progress(int64_t readed) {
    FBytes = readed;
    // The first report only sets the baseline, so bytes already there do not count as speed:
    // reports of 4096 and then 14336 before a tick give a sample of 10.
    if (FLastSample == 0)
        FLastSample = readed;
}

void TDownloadSpeed::Tick() {
    // Halves round to the even neighbour.
    FSamples.append(int(std::nearbyint(double(FBytes - FLastSample) / 1024)));
    if (FSamples.size() > MaxSamples)
        FSamples.removeFirst();
    FLastSample = FBytes;
}

QString TDownloadSpeed::Text() const {
    if (FSamples.isEmpty())
        return QStringLiteral("-");
    const double mean = double(std::accumulate(FSamples.begin(), FSamples.end(), int64_t(0))) / FSamples.size();
    return QLocale().toString(mean, 'f', 0) + QStringLiteral(" KB/s");
}
