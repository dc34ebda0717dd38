#include "shell/views/uFrmDockGuide.h"

#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "platform/docking/GlowLabel.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopedValueRollback>
#include <algorithm>

namespace {

constexpr TColor clActiveCaption = TColor(0x80000002u); // system colour "active caption"
constexpr TColor clSkyBlue = TColor(0xF0CAA6);
constexpr int DefaultAlpha = 100;
constexpr int CornerEllipse = 20;
constexpr int MsgPixelHeight = 13;

QPointer<TfrmDockGuide>& Shared() {
    static QPointer<TfrmDockGuide> guide;
    return guide;
}

// Whether FreeShared is among the application object's routines: they run
// once, when it goes, so a later application object needs it again.
bool FreeRegistered = false;

void FreeShared() {
    delete Shared().data();
    FreeRegistered = false;
}

} // namespace

TfrmDockGuide::TfrmDockGuide(QWidget* parent)
    // A tooltip-type window: no frame, no taskbar entry, on top, and the
    // window system never gives it the focus.
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      FColor(clActiveCaption) {
    setObjectName(QStringLiteral("frmDockGuide"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);

    Msg = new TGlowLabel(this);
    Msg->setObjectName(QStringLiteral("Msg"));
    Msg->setAlignment(Qt::AlignCenter);
    Msg->setWordWrap(true);
    Msg->SetGlowColor(clSkyBlue);
    QFont font = NamedFont(QStringLiteral("Default"), 8);
    font.setPixelSize(MsgPixelHeight);
    Msg->setFont(font);
    QPalette colors = Msg->palette();
    colors.setColor(QPalette::WindowText, Qt::white);
    Msg->setPalette(colors);
    setWindowOpacity(DefaultAlpha / 255.0);
}

TfrmDockGuide::~TfrmDockGuide() = default;

TfrmDockGuide* TfrmDockGuide::Instance() {
    QPointer<TfrmDockGuide>& guide = Shared();
    if (!guide) {
        guide = new TfrmDockGuide();
        if (!FreeRegistered) {
            qAddPostRoutine(FreeShared);
            FreeRegistered = true;
        }
    }
    return guide.data();
}

TfrmDockGuide* TfrmDockGuide::Existing() {
    return Shared().data();
}

void TfrmDockGuide::ShowAt(const QRect& screenRect) {
    if (screenRect.width() <= 0 || screenRect.height() <= 0) {
        if (isVisible())
            hide();
        return;
    }
    const bool wasShown = isVisible();
    setGeometry(screenRect);
    UpdateShape();
    show();
    // A new window comes up on top; one that is moved is raised again.
    if (wasShown)
        raise();
}

void TfrmDockGuide::HideGuide() {
    if (!isVisible())
        return;
    hide();
    Msg->update();
}

void TfrmDockGuide::ResetAppearance() {
    SetColor(clActiveCaption);
    Msg->clear();
    SetAlphaBlendValue(DefaultAlpha);
}

void TfrmDockGuide::SetColor(TColor color) {
    FColor = color;
    UpdateShape();
    update();
}

void TfrmDockGuide::SetAlphaBlendValue(int alpha) {
    FAlphaBlendValue = std::clamp(alpha, 0, 255);
    setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TfrmDockGuide::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(FColor));
}

void TfrmDockGuide::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateShape();
}

void TfrmDockGuide::UpdateShape() {
    // Drawing Msg below delivers the window's pending resize, which comes
    // back here.
    if (FShaping || width() <= 0 || height() <= 0)
        return;
    const QScopedValueRollback<bool> shaping(FShaping, true);
    Msg->setGeometry(rect()); // anchored to all four sides
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), CornerEllipse / 2.0, CornerEllipse / 2.0);
    QRegion shape(outline.toFillPolygon().toPolygon());
    // White pixels are not drawn: the window as it paints itself, less its
    // white ones.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(ToQColor(FColor));
    if (!Msg->text().isEmpty())
        Msg->render(&image, Msg->pos(), QRegion(), QWidget::DrawChildren);
    shape &= QRegion(QPixmap::fromImage(image).createMaskFromColor(Qt::white, Qt::MaskInColor));
    setMask(shape);
}
