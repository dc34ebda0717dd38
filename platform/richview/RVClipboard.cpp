#include "platform/richview/RVClipboard.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVPictureText.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/RVTextDocMap.h"
#include "platform/richview/RVWaitingWork.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
        // Nothing made (a wait for pictures given up) is made again at the
        // next ask.
        if (!entry.Data || entry.Data->isEmpty())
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
    // The text kept as the bytes the native format's entry gives (shared,
    // not copied at each ask).
    explicit TSnapshot(std::string rvf) : FRvf(QByteArray::fromStdString(rvf)) {}
    const QByteArray& Rvf() const { return FRvf; }
    // The document read back lets its pictures go (read again if asked).
    void ReleaseDoc() { FDoc.reset(); }
    TRVDocument& Doc() {
        if (!FDoc) {
            FDoc = std::make_unique<TRVDocument>(FStyle);
            LoadRVF(*FDoc, std::string_view(FRvf.constData(), size_t(FRvf.size())));
        }
        return *FDoc;
    }
    // Asked on the GUI thread (a drop, another program's ask for the X11
    // selection), which cannot wait for a picture: pictures from outside
    // are waited for behind the waiting work, or a GIF or BMP not yet drawn
    // would go as a note. Given up: no RTF (asked again, tried again).
    // Html() likewise, each picture in it a data address.
    const QByteArray& Html();
    const QByteArray& Rtf() {
        if (!FRtf) {
            std::string rtf;
            TWaitingWork waiting(nullptr);
            if (!SaveRTFWaiting(waiting, Doc(), rtf, RVPictureOut::TPurpose::WrittenOut)) {
                static const QByteArray none;
                return none;
            }
            FRtf = QByteArray::fromStdString(rtf);
        }
        return *FRtf;
    }

private:
    QByteArray FRvf;
    TRVStyle FStyle;
    std::unique_ptr<TRVDocument> FDoc;
    std::optional<QByteArray> FRtf;
    std::optional<QByteArray> FHtml;
};

// Qt's HTML says only a plain underline: a dashed or dotted one (a reader's
// marks in a Bible view) would be left out of it altogether. Such runs go
// in as plain underlines whose colour carries the style in an alpha nothing
// else writes, and the HTML then says the colour and the style.
constexpr int DashedUnderlineAlpha = 254;
constexpr int DottedUnderlineAlpha = 253;

void CodeUnderlineStyles(QTextDocument& doc) {
    struct TRun {
        int Position, Length;
        QTextCharFormat Format;
    };
    std::vector<TRun> runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            const QTextCharFormat::UnderlineStyle style = format.underlineStyle();
            if (style != QTextCharFormat::DashUnderline && style != QTextCharFormat::DotLine)
                continue;
            QColor color = format.underlineColor();
            if (!color.isValid())
                color = format.foreground().style() != Qt::NoBrush ? format.foreground().color() : QColor(Qt::black);
            color.setAlpha(style == QTextCharFormat::DashUnderline ? DashedUnderlineAlpha : DottedUnderlineAlpha);
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            format.setUnderlineColor(color);
            runs.push_back({fragment.position(), fragment.length(), format});
        }
    for (const TRun& run : runs) {
        QTextCursor cursor(&doc);
        cursor.setPosition(run.Position);
        cursor.setPosition(run.Position + run.Length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.Format);
    }
}

QString SayUnderlineStyles(QString html) {
    static const QRegularExpression coded(
        QStringLiteral(R"(text-decoration-color:rgba\((\d+),(\d+),(\d+),(0\.99\d*)\);)"));
    QString out;
    qsizetype done = 0;
    for (auto it = coded.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int alpha = qRound(m.captured(4).toDouble() * 255);
        if (alpha != DashedUnderlineAlpha && alpha != DottedUnderlineAlpha)
            continue;
        const QColor color(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        out += QStringView(html).mid(done, m.capturedStart() - done);
        out += QStringLiteral("text-decoration-color:%1; text-decoration-style:%2;")
                   .arg(color.name(), alpha == DashedUnderlineAlpha ? QStringLiteral("dashed") : QStringLiteral("dotted"));
        done = m.capturedEnd();
    }
    out += QStringView(html).mid(done);
    return out;
}

// The document as the clipboard's HTML writes it: through a QTextDocument
// (lists as lists), cell colours, underline styles and notes in the text.
class THtmlCopy {
public:
    explicit THtmlCopy(TRVDocument& part) {
        TRVTextDocWriter(FDoc, FStore, nullptr).WriteDocument(part);
        PutCellColorsInFormats(FDoc);
        PutNotesInText(FDoc, FStore, part.Style());
        CodeUnderlineStyles(FDoc);
    }
    // The HTML as UTF-8, each picture's data address written straight into
    // it in place of its mark.
    QByteArray Html() const {
        const QString html = SayUnderlineStyles(FDoc.toHtml());
        if (FOuts.empty())
            return html.toUtf8();
        static const QRegularExpression mark(QStringLiteral("src=\"%1(\\d+)\"").arg(PictureMark));
        QString text;
        text.reserve(html.size());
        RVPictureText::TPictures pictures;
        qsizetype done = 0;
        for (auto it = mark.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const size_t i = m.captured(1).toULongLong();
            if (i >= FOuts.size())
                continue;
            text += QStringView(html).mid(done, m.capturedStart() - done);
            text += QStringLiteral("src=\"data:image/%1;base64,").arg(FOuts[i].Format);
            pictures.Add(size_t(text.size()), FOuts[i].Data, RVPictureText::TForm::Base64);
            text += u'"';
            done = m.capturedEnd();
        }
        text += QStringView(html).mid(done);
        return pictures.FinishUtf8<QByteArray>(text);
    }

    // The pictures from outside, by their place in the text.
    std::vector<std::pair<int, const TRVPictureItem*>> Pictures() const {
        std::vector<std::pair<int, const TRVPictureItem*>> found;
        for (QTextBlock block = FDoc.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.hasProperty(RVQt::PropItemId))
                    continue;
                const auto* picture =
                    dynamic_cast<const TRVPictureItem*>(FStore.Prototype(format.intProperty(RVQt::PropItemId)));
                if (picture && !picture->Data.isEmpty())
                    for (int k = 0; k < it.fragment().length(); ++k)
                        found.emplace_back(it.fragment().position() + k, picture);
            }
        return found;
    }

    // Each picture inside the page as a data address, or what is said in
    // its place; places as Pictures() gave them.
    void PutPictures(const std::vector<std::pair<int, const TRVPictureItem*>>& places,
                     const std::vector<RVPictureOut::TOut>& outs) {
        for (size_t i = places.size(); i-- > 0;) {
            const RVPictureOut::TOut& out = outs[i];
            QTextCursor cursor(&FDoc);
            cursor.setPosition(places[i].first);
            cursor.setPosition(places[i].first + 1, QTextCursor::KeepAnchor);
            if (out.Data.isEmpty()) {
                cursor.insertText(out.Note, QTextCharFormat());
                continue;
            }
            // A mark, its data address put in as the HTML is made: the
            // picture's base64 in the document's name, and again in its
            // HTML, held it several times over in UTF-16.
            QTextImageFormat image;
            image.setName(PictureMark + QString::number(FOuts.size()));
            FOuts.push_back(out);
            if (out.Size.isValid() && !out.Size.isEmpty()) {
                image.setWidth(out.Size.width());
                image.setHeight(out.Size.height());
            }
            cursor.insertImage(image);
        }
    }

private:
    // What a picture's mark stands for in the document's image names.
    static inline const QString PictureMark = QStringLiteral("ovpicture:");

    QTextDocument FDoc;
    TRVItemStore FStore;
    // The pictures written, by the number of their mark.
    std::vector<RVPictureOut::TOut> FOuts;
};

// What the HTML writer writes of each picture from outside of the copy,
// within a waiting work's writing.
std::vector<RVPictureOut::TOut> HtmlPictures(const std::vector<std::pair<int, const TRVPictureItem*>>& places,
                                             TWaitingWork::TProgress& progress) {
    std::vector<RVPictureOut::TOut> outs(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        outs[i] = RVPictureOut::Out(*places[i].second, RVPictureOut::TTarget::Html);
        ++progress.Done;
    }
    return outs;
}

const QByteArray& TSnapshot::Html() {
    if (!FHtml) {
        THtmlCopy html(Doc());
        if (RVPictureOut::HasPicturesFromOutside(Doc())) {
            const auto places = html.Pictures();
            std::vector<RVPictureOut::TOut> outs;
            TWaitingWork waiting(nullptr);
            if (!waiting.Run([&](TWaitingWork::TProgress& progress) {
                    progress.Total = int(places.size());
                    const RVPictureOut::TWritingPictures pictures(Doc(), {RVPictureOut::TTarget::Html});
                    outs = HtmlPictures(places, progress);
                })) {
                static const QByteArray none;
                return none;
            }
            html.PutPictures(places, outs);
        }
        FHtml = html.Html();
    }
    return *FHtml;
}

void AddDocumentFormats(TDelayedMimeData& data, const std::shared_ptr<TSnapshot>& snapshot) {
    data.AddFormat(QLatin1String(MimeText), [snapshot] { return SaveText(snapshot->Doc()).toUtf8(); });
    data.AddFormat(QLatin1String(MimeRvf), [snapshot] { return snapshot->Rvf(); });
}

QMimeData* MakeDelayed(const std::shared_ptr<TSnapshot>& snapshot) {
    auto* data = new TDelayedMimeData;
    data->AddFormat(QLatin1String(MimeRtf), [snapshot] { return snapshot->Rtf(); });
    data->AddFormat(QLatin1String(MimeRtfAlt), [snapshot] { return snapshot->Rtf(); });
    data->AddFormat(QLatin1String(MimeHtml), [snapshot] { return snapshot->Html(); });
    AddDocumentFormats(*data, snapshot);
    return data;
}

} // namespace

QMimeData* MakeDocumentMimeData(std::string rvf) {
    return MakeDelayed(std::make_shared<TSnapshot>(std::move(rvf)));
}

QMimeData* MakeCopyMimeData(std::string rvf, QWidget* window) {
    auto snapshot = std::make_shared<TSnapshot>(std::move(rvf));
    if (!RVPictureOut::HasPicturesFromOutside(snapshot->Doc()))
        return MakeDelayed(snapshot);
    THtmlCopy html(snapshot->Doc());
    const auto places = html.Pictures();
    std::vector<RVPictureOut::TOut> outs;
    QByteArray rtf;
    // The snapshot and the pictures' items are the work's alone while it
    // runs.
    TWaitingWork waiting(window);
    const bool made = waiting.Run([&](TWaitingWork::TProgress& progress) {
        progress.Total = int(places.size()) + 1;
        // One drawing of a picture for both formats, all drawn at once.
        const RVPictureOut::TWritingPictures pictures(snapshot->Doc(),
                                                      {RVPictureOut::TTarget::Rtf, RVPictureOut::TTarget::Html});
        rtf = SaveRTFBytes(snapshot->Doc());
        ++progress.Done;
        outs = HtmlPictures(places, progress);
    });
    if (!made)
        return nullptr;
    html.PutPictures(places, outs);
    auto* data = new TDelayedMimeData;
    data->AddFormat(QLatin1String(MimeRtf), [rtf] { return rtf; });
    data->AddFormat(QLatin1String(MimeRtfAlt), [rtf] { return rtf; });
    data->AddFormat(QLatin1String(MimeHtml), [made = html.Html()] { return made; });
    // Every format made but the text, made now too: the copy keeps no
    // document read back, whose pictures' bytes were held beside its forms.
    data->AddFormat(QLatin1String(MimeText), [text = SaveText(snapshot->Doc()).toUtf8()] { return text; });
    data->AddFormat(QLatin1String(MimeRvf), [snapshot] { return snapshot->Rvf(); });
    snapshot->ReleaseDoc();
    return data;
}

void PutOnClipboard(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

QMetaObject::Connection WatchClipboard(QObject* context, std::function<void()> handler) {
    return QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, context,
                            [handler = std::move(handler)] { handler(); });
}

} // namespace RVClipboard
