#include "foundation/ui/uWait.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/ui/FormUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<TfrmWait>& Shared() {
    static QPointer<TfrmWait> form;
    return form;
}

// Whether FreeShared is among the application object's routines: they run
// once, when it goes, so a later application object needs it again.
bool FreeRegistered = false;

void FreeShared() {
    delete Shared().data();
    FreeRegistered = false;
}

} // namespace

TfrmWait::TfrmWait(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("Work in progress"));

    pnl1 = new QFrame(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFrameShape(QFrame::NoFrame);
    pnl1->setBackgroundRole(QPalette::Window);
    pnl1->setAutoFillBackground(true);

    lblWait = new QLabel(QStringLiteral("Please, wait..."), pnl1);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setAlignment(Qt::AlignCenter);
    lblWait->setWordWrap(true);
    // The window has the default face and size; the message is one point
    // larger, as the designed 12 pixels are beside the window's 11.
    QFont messageFont = NamedFont(QStringLiteral("Default"), 0);
    if (messageFont.pointSize() > 0)
        messageFont.setPointSize(messageFont.pointSize() + 1);
    lblWait->setFont(messageFont);

    auto* panelLayout = new QVBoxLayout(pnl1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(lblWait);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnl1);

    polTr = new TbsPolyglotTranslator(this);

    setFixedSize(307, 68);
    GlobalUtils::ScaleToScreenDPI(this);
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmWait::~TfrmWait() = default;

void TfrmWait::SetMessage(const QString& text) {
    lblWait->setText(text);
    lblWait->repaint();
}

void TfrmWait::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    CenterOverMainForm(this);
    lblWait->repaint();
}

void TfrmWait::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Another window of the program took the activation: the wait window
    // stays in front of it.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        raise();
}

TfrmWait* SharedWaitForm() {
    QPointer<TfrmWait>& form = Shared();
    if (!form) {
        form = new TfrmWait();
        if (!FreeRegistered) {
            qAddPostRoutine(FreeShared);
            FreeRegistered = true;
        }
    }
    return form.data();
}
