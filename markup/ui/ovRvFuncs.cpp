#include "markup/ui/ovRvFuncs.h"

#include "foundation/system/DebugLog.h"
#include "foundation/text/MarkupEscapes.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/TRichView.h"

#include <QBuffer>
#include <exception>
#include <memory>

void RvAddHtmlUtf8(TRichView& view, const std::string& html, const QString& serverRoot) {
    const std::string page =
        "<html><head><meta HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=UTF-8\"></head><body>" + html
        + "</body></html>";
    QString text;
    try {
        const std::unique_ptr<QBuffer> stream = GlobalUtils::HtmlTextToStream(page);
        text = QString::fromUtf8(stream->data());
    } catch (const std::exception&) {
        // Text that is not UTF-8 throughout: shown as far as it decodes.
        DebugLogCaught(QStringLiteral("RvAddHtmlUtf8"));
        text = QString::fromUtf8(page);
    }
    view.Clear();
    ImportHtml(view.Document(), text, serverRoot, view.OnReadHyperlink());
}
