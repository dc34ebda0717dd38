/*
 * Puts the HTML document and the plain text of a fragment into one mime object and hands that over
 * in a single clipboard write.
 */
#include "markup/ui/HtmlClipboard.h"

#include "markup/tags/uUtils2.h"
#include "platform/richview/RVClipboard.h"

#include <QMimeData>

#include <memory>

namespace Utils2 {

void CopyHtmlToClipboard(std::string_view fragment, int /*charset*/, bool tellMonitor) {
    const TClipboardMonitorBracket bracket(tellMonitor);
    // Frees the data if a conversion below throws.
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(RVClipboard::MimeHtml), QByteArray::fromStdString(HtmlClipboardDocument(fragment)));
    data->setText(HtmlFragmentToText(fragment));
    RVClipboard::PutOnClipboard(data.release());
}

} // namespace Utils2
