#include "platform/richview/RVClipboard.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/RVTextDocMap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace RVClipboard {

void TDelayedMimeData::AddFormat(const QString& mime, TRender render) {
    FEntries.push_back(Entry{mime, std::move(render), std::nullopt});
}

void TDelayedMimeData::RemoveFormat(const QString& mime) {
    FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(), [&mime](const Entry& entry) { return entry.Mime == mime; }),
                   FEntries.end());
}

QStringList TDelayedMimeData::formats() const {
    QStringList list;
    for (const Entry& entry : FEntries)
        list.append(entry.Mime);
    return list;
}

bool TDelayedMimeData::hasFormat(const QString& mime) const { return formats().contains(mime); }

QVariant TDelayedMimeData::retrieveData(const QString& mime, QMetaType type) const {
    for (const Entry& entry : FEntries) {
        if (entry.Mime != mime)
            continue;
        if (!entry.Data)
            entry.Data = entry.Render ? entry.Render() : QByteArray();
        if (type.id() == QMetaType::QString)
            return QString::fromUtf8(*entry.Data);
        return *entry.Data;
    }
    return {};
}

QMimeData* MakeMimeData(const std::string& rtf, const QString& html, const QString& text) {
    auto* data = new QMimeData;
    const QByteArray rtfBytes = QByteArray::fromStdString(rtf);
    data->setData(QLatin1String(MimeRtf), rtfBytes);
    data->setData(QLatin1String(MimeRtfAlt), rtfBytes);
    data->setHtml(html);
    data->setText(text);
    return data;
}

namespace {

// A snapshot, read back into a document of its own once for whichever
// format is asked first; both RTF types share one RTF text.
class TSnapshot {
public:
    explicit TSnapshot(std::string rvf) : FRvf(std::move(rvf)) {}
    const std::string& Rvf() const { return FRvf; }
    TRVDocument& Doc() {
        if (!FDoc) {
            FDoc = std::make_unique<TRVDocument>(FStyle);
            LoadRVF(*FDoc, FRvf);
        }
        return *FDoc;
    }
    const QByteArray& Rtf() {
        if (!FRtf)
            FRtf = QByteArray::fromStdString(SaveRTF(Doc()));
        return *FRtf;
    }

private:
    std::string FRvf;
    TRVStyle FStyle;
    std::unique_ptr<TRVDocument> FDoc;
    std::optional<QByteArray> FRtf;
};

} // namespace

QMimeData* MakeDocumentMimeData(std::string rvf) {
    auto* data = new TDelayedMimeData;
    auto snapshot = std::make_shared<TSnapshot>(std::move(rvf));
    data->AddFormat(QLatin1String(MimeRtf), [snapshot] { return snapshot->Rtf(); });
    data->AddFormat(QLatin1String(MimeRtfAlt), [snapshot] { return snapshot->Rtf(); });
    data->AddFormat(QLatin1String(MimeHtml), [snapshot] {
        QTextDocument doc;
        TRVItemStore store;
        TRVTextDocWriter(doc, store, nullptr).WriteDocument(snapshot->Doc());
        PutCellColorsInFormats(doc);
        PutNotesInText(doc, store, snapshot->Doc().Style());
        return doc.toHtml().toUtf8();
    });
    data->AddFormat(QLatin1String(MimeText), [snapshot] { return SaveText(snapshot->Doc()).toUtf8(); });
    data->AddFormat(QLatin1String(MimeRvf), [snapshot] { return QByteArray::fromStdString(snapshot->Rvf()); });
    return data;
}

void PutOnClipboard(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

QMetaObject::Connection WatchClipboard(QObject* context, std::function<void()> handler) {
    return QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, context,
                            [handler = std::move(handler)] { handler(); });
}

} // namespace RVClipboard
