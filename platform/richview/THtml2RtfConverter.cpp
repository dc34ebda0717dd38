#include "platform/richview/THtml2RtfConverter.h"

#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/RVWaitingWork.h"

#include <QBuffer>
#include <QStringDecoder>

namespace {

constexpr std::string_view PageHead =
    "<html><head><meta HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=UTF-8\"></head>";
constexpr std::string_view PageTail = "</body></html>";

} // namespace

THtml2RtfConverter::THtml2RtfConverter()
    : FStyle(std::make_unique<TRVStyle>()), FDocument(std::make_unique<TRVDocument>(*FStyle)) {}

THtml2RtfConverter::~THtml2RtfConverter() = default;

std::string THtml2RtfConverter::Convert(const std::string& html) {
    std::string page = html;
    if (!QByteArray::fromStdString(html).toLower().contains("content="))
        page = std::string(PageHead) + html + std::string(PageTail);
    // The stream repairs the "&pi" that old notes wrote for "&amp;pi".
    const std::unique_ptr<QBuffer> stream = GlobalUtils::HtmlTextToStream(page);
    if (!stream)
        return {};
    const QByteArray bytes = stream->data();
    // The page's own charset where it names one this system can decode;
    // else UTF-8, or the system code page for bytes that are no UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    QString text;
    if (decoder.isValid())
        text = decoder.decode(bytes);
    else if (GlobalUtils::LooksLikeUTF8(bytes.toStdString()))
        text = QString::fromUtf8(bytes);
    else
        text = GlobalUtils::CodePageToWide(bytes.toStdString(), CP_ACP);

    FDocument->Clear();
    std::string rtf;
    // The document stays empty when the body holds nothing to show.
    if (ImportHtml(*FDocument, text, QString())) {
        if (!RVPictureOut::HasPicturesFromOutside(*FDocument)) {
            rtf = SaveRTF(*FDocument);
        } else if (!FPicturesGivenUp) {
            TWaitingWork waiting(nullptr);
            FPicturesGivenUp = !SaveRTFWaiting(waiting, *FDocument, rtf, RVPictureOut::TPurpose::Stored);
            if (FPicturesGivenUp)
                rtf.clear();
        }
    }
    FDocument->Clear();
    return rtf;
}
