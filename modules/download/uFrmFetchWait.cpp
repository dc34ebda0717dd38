/*
 * Reads the size, time and entry limits for text downloads from the settings, and runs one such
 * download behind a modal wait window. Fetch sets up the HTTP component, starts it and then sits
 * in the dialog's own event loop; the component's handlers fill the result and end that loop, or
 * the user ends it first. Bounds, address and handlers are all set before the transfer starts.
 */
#include "modules/download/uFrmFetchWait.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/program/Settings.h"
#include "foundation/ui/FormUtils.h"
#include "modules/download/DownloadSettings.h"
#include "platform/http/HTTPGet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace DownloadSettings;

namespace DownloadModules {

namespace {

// A wrong value (0 or less) must not lift the bound.
int PositiveOrDefault(TTntCustomIniFile& settings, const Config::TInt& setting) {
    const int value = Config::Read(settings, setting);
    return value > 0 ? value : setting.Default();
}

} // namespace

TFetchBounds FetchBounds(TTntCustomIniFile& settings, TFetchKind kind) {
    // Any kind other than Catalogue takes the description settings.
    const bool catalogue = kind == TFetchKind::Catalogue;
    TFetchBounds bounds;
    // Widened before the multiplication: 3,000,000 KB makes 3,072,000,000 bytes, more than a
    // 32-bit int holds.
    bounds.MaxBytes =
        int64_t(PositiveOrDefault(settings, catalogue ? kCatalogueMaxKB : kDescriptionMaxKB)) * 1024;
    bounds.TotalTimeout = std::chrono::seconds(
        PositiveOrDefault(settings, catalogue ? kCatalogueTimeout : kDescriptionTimeout));
    return bounds;
}

void ApplyFetchBounds(THTTPGet& http, const TFetchBounds& bounds) {
    http.SetMaxSize(bounds.MaxBytes);
    http.SetTotalTimeout(bounds.TotalTimeout);
}

int CatalogueMaxEntries(TTntCustomIniFile& settings) {
    return PositiveOrDefault(settings, kCatalogueMaxModules);
}

} // namespace DownloadModules

TfrmFetchWait::TfrmFetchWait(QWidget* owner, const QString& message)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmFetchWait"));
    setWindowTitle(QStringLiteral("Work in progress"));
    setWindowModality(Qt::ApplicationModal);
    lblWait = Named(new QLabel(message, this), "lblWait");
    lblWait->setAlignment(Qt::AlignCenter);
    lblWait->setWordWrap(true);
    // Busy: the bar moves while the transfer runs.
    auto* bar = Named(new QProgressBar(this), "prg");
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(lblWait->fontMetrics().height() / 2 + 4);
    cmdCancel = Named(new QPushButton(GetMessageText("rc_SMsgDlgCancel"), this), "cmdCancel");
    // Without this, Return would press the button and cancel the transfer.
    cmdCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addWidget(lblWait);
    layout->addWidget(bar);
    layout->addLayout(buttons);
    // Comes after the layout is filled, because the height is taken from its size hint.
    resize(GlobalUtils::ScaleValueToDPI(340), sizeHint().height());
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFetchWait::~TfrmFetchWait() = default;

TFetchResult TfrmFetchWait::Fetch(const std::string& address, const TFetchBounds& bounds,
                                  const QString& certificateAuthorities) {
    TFetchResult result;
    // Owned by the owner window, not by this one: after a cancel it ends
    // on its own and goes, without the wait for its thread.
    QPointer<THTTPGet> http = new THTTPGet(parentWidget());
    http->SetCertificateAuthorities(certificateAuthorities);
    http->SetURL(address);
    DownloadModules::ApplyFetchBounds(*http, bounds);
    bool ended = false;
    // Both handlers hold references to locals of Fetch, so they may run only until it returns.
    http->OnDoneString = [this, &result, &ended](THTTPGet* sender, const std::string& body) {
        result.Body = body;
        ended = true;
        // The component is still inside its own callback here, so its deletion waits for the event
        // loop.
        sender->deleteLater();
        accept();
    };
    http->OnError = [this, &result, &ended](THTTPGet* sender) {
        result.Error = sender->ErrorText();
        result.TooLarge = sender->RefusedAsTooLarge();
        ended = true;
        sender->deleteLater();
        accept();
    };
    http->DownloadToString();
    exec();
    // The flag, not the dialog's return code, tells an ended transfer from a window closed early.
    if (!ended) {
        result = {};
        result.Cancelled = true;
        // Null when the component was destroyed while the loop ran, for instance together with its
        // owner.
        if (http) {
            // The handlers are replaced before Cancel: the old ones would write to locals that are
            // gone and close a window that may be too. An error reported later now only deletes
            // the component.
            http->OnDoneString = nullptr;
            http->OnError = [](THTTPGet* sender) { sender->deleteLater(); };
            http->Cancel();
        }
    }
    return result;
}

// Reached through exec() in Fetch, once the constructor has set the size.
void TfrmFetchWait::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOverMainForm(this, parentWidget());
}
