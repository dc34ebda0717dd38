#include "shell/rules/InstanceRequests.h"

#include "foundation/versification/ovConst.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

namespace {

// UTF-16 code units from little-endian bytes: the whole units of the first
// byteCount bytes, up to the first null when stopAtNull is set.
QString Utf16LE(const char* bytes, qsizetype byteCount, bool stopAtNull) {
    QString text;
    text.reserve(byteCount / 2);
    for (qsizetype i = 0; i + 1 < byteCount; i += 2) {
        const char16_t unit = qFromLittleEndian<quint16>(bytes + i);
        if (stopAtNull && unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

QByteArray Utf16LEBytes(const QString& text) {
    QByteArray bytes(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

} // namespace

QByteArray EncodeInstallFileRequest(const QString& path) {
    return Utf16LEBytes(path) + QByteArray(1, '\0');
}

QByteArray EncodeGotoVerseRequest(uint32_t bcv) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(bcv, bytes.data());
    return bytes;
}

QByteArray EncodeLookupWordRequest(const QString& word) {
    QByteArray block = Utf16LEBytes(word.left(LookupWordBlockSize / 2 - 1));
    block.append(QByteArray(LookupWordBlockSize - block.size(), '\0'));
    return block;
}

TInstanceRequest DecodeInstanceRequest(uint32_t kind, const QByteArray& data) {
    TInstanceRequest request;
    switch (kind) {
    case OV_CD_INSTALLFILE: {
        // (cbData - 1) / 2 code units: the byte after the path is not read.
        const QString path = Utf16LE(data.constData(), data.size() < 3 ? 0 : data.size() - 1, false);
        // The sender resolves a relative name against its own folder; one
        // that comes relative would be resolved against this program's. A
        // file that is not there is taken too: the window says so.
        if (!path.isEmpty() && QFileInfo(path).isAbsolute()) {
            request.Kind = TInstanceRequest::InstallFile;
            request.Text = path;
        }
        break;
    }
    case OV_CD_GOTOVERSE: {
        if (data.size() < 4)
            break;
        const TBCV bcv = qFromLittleEndian<quint32>(data.constData());
        if (!IsValidBCV(bcv))
            break;
        request.Kind = TInstanceRequest::GotoVerse;
        request.VerseIndex = BCVToVerseIndex(MakeBCV(BCVBook(bcv), BCVChapter(bcv), std::max(1, BCVVerse(bcv))));
        break;
    }
    case OV_CD_LOOKUPWORD:
        request.Kind = TInstanceRequest::LookupWord;
        request.Text = Utf16LE(data.constData(), std::min<qsizetype>(data.size(), LookupWordBlockSize), true);
        break;
    case OV_CD_SHOWWINDOW:
        request.Kind = TInstanceRequest::ShowWindow;
        break;
    default:
        break;
    }
    return request;
}
