#include "markup/ui/HtmlClipboard.h"

#include "markup/tags/uUtils2.h"
#include "platform/richview/RVClipboard.h"

#include <QCoreApplication>
#include <QMimeData>

#include <memory>
#include <utility>

namespace Utils2 {

namespace {

TClipboardMonitorHooks& MonitorHooks() {
    static TClipboardMonitorHooks hooks;
    return hooks;
}

// Resumes the monitor however the write ends.
class TMonitorBracket {
public:
    explicit TMonitorBracket(bool active) : FActive(active) {
        if (FActive && MonitorHooks().Suspend)
            MonitorHooks().Suspend();
    }
    ~TMonitorBracket() {
        if (!FActive)
            return;
        // The clipboard's change notice is delivered before the monitor
        // listens again.
        QCoreApplication::processEvents();
        if (MonitorHooks().ResumeLater)
            MonitorHooks().ResumeLater();
    }
    TMonitorBracket(const TMonitorBracket&) = delete;
    TMonitorBracket& operator=(const TMonitorBracket&) = delete;

private:
    bool FActive;
};

} // namespace

TClipboardMonitorHooks SetClipboardMonitorHooks(TClipboardMonitorHooks hooks) {
    return std::exchange(MonitorHooks(), std::move(hooks));
}

void CopyHtmlToClipboard(std::string_view fragment, int /*charset*/, bool tellMonitor) {
    const TMonitorBracket bracket(tellMonitor);
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(RVClipboard::MimeHtml), QByteArray::fromStdString(HtmlClipboardDocument(fragment)));
    data->setText(HtmlFragmentToText(fragment));
    RVClipboard::PutOnClipboard(data.release());
}

} // namespace Utils2
