/*
 * Shows one picture, zoomed and scrollable, with a toolbar, a zoom box and a small miniature whose
 * marker can be dragged. The scroll view keeps up to two layers, the whole picture and a sharper
 * piece over it, and resamples only what shows. The frame works out from zoom, scroll position and
 * screen ratio which pixels are wanted, takes them from the kept drawings or asks for them, and
 * hands the answers to the view. Each scroll, resize or new scale starts a short timer that
 * repeats this check. Answers may come late, so each is compared with what is wanted now before it
 * is shown. Zoom changes meet in ApplyZoom, which refits the picture and refreshes the miniature.
 */
#include "studytools/pictures/uFmMapView.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVItems.h"
#include "studytools/pictures/PicturesSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>
#include <cmath>
#include <optional>

using namespace MapViewRules;
using namespace PicturesSettings;

namespace {

// Position of the first fit entry in the zoom box, after the seven percentages. ApplyZoomBox turns
// positions 7, 8 and 9 into modes 1, 2 and 3, so a percentage added to or taken from the box must
// change this number too.
constexpr int FitEntries = 7;

// A picture as the resamplers read it: as it came (shared with the
// program's pictures as shown, not copied), else converted.
QImage Readable(const QImage& image) {
    return ReadAsItIs(image.format()) ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// An empty or invalid size to compare with means that no refusal is recorded, and the answer is
// no. Both sides must reach it: with 4000 x 3000 refused, 5000 x 3000 counts as at least that,
// 5000 x 2000 does not.
bool AtLeast(QSize size, QSize than) {
    return than.isValid() && !than.isEmpty() && size.width() >= than.width() && size.height() >= than.height();
} // the box's positions 7, 8, 9

// Linear blend with t from 0 to 1. The colours' own alpha is ignored and the two alphas passed are
// blended instead: 50 and 150 at t = 0.5 give 100.
QColor Mix(const QColor& from, const QColor& to, double t, int alphaFrom, int alphaTo) {
    auto lerp = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()),
                  lerp(alphaFrom, alphaTo));
}

} // namespace

// --- The image view -------------------------------------------------------------------------------

TImgView32::TImgView32(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setCursor(Qt::PointingHandCursor);
    // Without tracking, moves arrive only while a button is held, and TfmMapView::ViewportEvent
    // could not tell that the pointer has come over the miniature.
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
}

// For a picture held complete: its own size is the image's size. The size is set before the scroll
// ranges, which are computed from it. A null image leaves the view empty.
void TImgView32::SetBitmap(const QImage& bitmap) {
    FNatural = bitmap.size();
    SetWhole(bitmap);
    UpdateScrollRanges();
}

// The view keeps a picture size but no pixels, so zoom, fit and scrolling already work as they
// will for the picture to come.
void TImgView32::SetPlaceholder(QSize size, const QString& text) {
    FWhole = TLayer();
    FPiece = TLayer();
    FNatural = size;
    FPlaceholderText = text;
    UpdateScrollRanges();
    viewport()->update();
}

// The layers held stay and are stretched to the new size, since PaintLayer relates their pixels to
// FNatural. The callers refit and ask for new pixels themselves; nothing is signalled here.
void TImgView32::SetPictureSize(QSize natural) {
    if (natural == FNatural)
        return;
    FNatural = natural;
    UpdateScrollRanges();
    viewport()->update();
}

// The image may have more or fewer pixels than the picture's own size, which is left alone here.
// The piece is dropped as well, so a caller that wants to keep it must put it back, as AskStandIn
// does.
void TImgView32::SetWhole(const QImage& image) {
    FWhole = TLayer();
    FWhole.Image = Readable(image);
    FWhole.Size = image.size();
    FPiece = TLayer();
    viewport()->update();
}

// The size is that of the whole picture in the pixels asked, and the part is the image's place
// within it. The whole layer stays beneath and fills what the piece does not reach.
void TImgView32::SetPiece(const QImage& image, QSize size, QRect part) {
    FPiece = TLayer();
    FPiece.Image = Readable(image);
    FPiece.Size = size;
    FPiece.Part = part;
    viewport()->update();
}

// Viewport pixels turned into picture coordinates: at scale 2 with the picture's left edge at
// -100, a viewport 300 wide shows 150 picture pixels from 50 on. The last intersection is needed
// because the displayed size is rounded: 3 pixels at scale 0.5 show as 2, which would read back as
// 4.
QRectF TImgView32::VisiblePicture() const {
    const QRect b = BitmapRect();
    const QRect shown = b.intersected(QRect(QPoint(), viewport()->size()));
    if (shown.isEmpty() || FScale <= 0)
        return {};
    return QRectF((shown.left() - b.left()) / FScale, (shown.top() - b.top()) / FScale, shown.width() / FScale,
                  shown.height() / FScale)
        .intersected(QRectF(QPointF(), QSizeF(FNatural)));
}

// Counts the layers' images, their resampled copies and the overlay. An image shared with another
// holder is counted in full.
qint64 TImgView32::HeldBytes() const {
    qint64 bytes = FOverlay.sizeInBytes();
    for (const TLayer* layer : {&FWhole, &FPiece})
        bytes += layer->Image.sizeInBytes() + layer->Scaled.sizeInBytes();
    return bytes;
}

void TImgView32::ShownChanged() {
    if (OnShownChanged)
        OnShownChanged();
}

void TImgView32::SetScale(double scale) {
    if (scale <= 0)
        return;
    // Keep the centre of what is shown.
    const QRect b = BitmapRect();
    // The centre is taken with the old scale, before FScale changes. In a viewport 400 wide with
    // the left edge at -100 and scale 1 it is picture point 300; at scale 2 ScrollToCenter then
    // scrolls to 300 x 2 - 200 = 400.
    const bool shown = !PictureSize().isEmpty();
    const QPointF centre = FScale > 0 && shown ? QPointF((viewport()->width() / 2.0 - b.left()) / FScale,
                                                         (viewport()->height() / 2.0 - b.top()) / FScale)
                                               : QPointF();
    const bool changed = scale != FScale;
    FScale = scale;
    // The ranges come before the scrolling: a scroll bar cuts its value to its range, and the old
    // range would cut the new position short.
    UpdateScrollRanges();
    if (shown)
        ScrollToCenter(centre);
    viewport()->update();
    if (changed)
        ShownChanged();
}

// Hidden bars keep their ranges and values, so dragging still scrolls. For the page fit they are
// switched off, because a bar that appears takes room from the viewport and would change the fit.
void TImgView32::SetScrollBarsAsNeeded(bool asNeeded) {
    const auto policy = asNeeded ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

// A repaint is enough: each layer notes the quality its resampled copy was made with, and
// PaintLayer makes a new one when it differs.
void TImgView32::SetQuality(TResampleQuality quality) {
    FQuality = quality;
    viewport()->update();
}

void TImgView32::SetPatternBackground(bool on) {
    FPattern = on;
    viewport()->update();
}

QSize TImgView32::DisplayedSize() const {
    const QSize picture = PictureSize();
    return {Rnd(picture.width() * FScale), Rnd(picture.height() * FScale)};
}

// Where the picture lies in the viewport, each axis on its own: centred when smaller, else moved
// by the scroll bar. In a viewport 400 wide, a picture 300 wide starts at 50, and one 1000 wide
// scrolled by 250 starts at -250. Painting, the marker and the zoom centre all start from this
// rectangle.
QRect TImgView32::BitmapRect() const {
    const QSize shown = DisplayedSize();
    const QSize port = viewport()->size();
    const int left = shown.width() < port.width() ? (port.width() - shown.width()) / 2 : -horizontalScrollBar()->value();
    const int top = shown.height() < port.height() ? (port.height() - shown.height()) / 2 : -verticalScrollBar()->value();
    return QRect(QPoint(left, top), shown);
}

// To be called after any change of scale, picture size or viewport size. The range is what
// overhangs the viewport, 0 when the picture fits; a value beyond the new range is pulled back by
// the bar itself.
void TImgView32::UpdateScrollRanges() {
    const QSize shown = DisplayedSize();
    const QSize port = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - port.width()));
    horizontalScrollBar()->setPageStep(port.width());
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - port.height()));
    verticalScrollBar()->setPageStep(port.height());
}

// No bounds are checked here, since setValue keeps to the range: what passes the edge is dropped.
void TImgView32::ScrollBy(int dx, int dy) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

// Scrolls so that a point in picture coordinates lies in the middle of the viewport, as far as the
// ranges allow. Where the picture fits the viewport the range is 0 and nothing moves.
void TImgView32::ScrollToCenter(QPointF picturePoint) {
    horizontalScrollBar()->setValue(Rnd(picturePoint.x() * FScale - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(Rnd(picturePoint.y() * FScale - viewport()->height() / 2.0));
}

// The bounds are viewport coordinates, so the miniature stays in place while the picture scrolls.
// The opacity runs from 0 to 255. Whether it shows is set apart, by SetOverlayVisible.
void TImgView32::SetOverlay(const QImage& image, const QRect& bounds, int opacity) {
    FOverlay = image;
    FOverlayBounds = bounds;
    FOverlayOpacity = opacity;
    viewport()->update();
}

void TImgView32::SetOverlayOpacity(int opacity) {
    FOverlayOpacity = opacity;
    viewport()->update();
}

void TImgView32::SetOverlayVisible(bool visible) {
    FOverlayVisible = visible;
    viewport()->update();
}

// Only decides whether the overlay gets its grey edge: the live thumbnail frame lies over the same
// place and draws an edge of its own.
void TImgView32::SetThumbFrameShown(bool shown) {
    FThumbFrameShown = shown;
    viewport()->update();
}

// Paints from back to front: background, picture or placeholder, miniature, edge of the viewport.
// The order matters, as the later parts lie over the earlier ones.
void TImgView32::PaintTo(QPainter& painter) {
    const QSize port = viewport()->size();
    // Before the picture: the pattern with its gradient, or white.
    if (FPattern) {
        for (int y = 0; y < port.height(); y += 8)
            for (int x = 0; x < port.width(); x += 8)
                painter.fillRect(QRect(x, y, 8, 8), QColor(PatternColor(x, y)));
        const QColor top = palette().color(QPalette::Button);
        const QColor bottom = palette().color(QPalette::Mid);
        // At least 1, so that a viewport one pixel high does not divide by zero below.
        const int last = std::max(1, port.height() - 1);
        // One line at a time over the squares, the alpha going from 50 at the top to 150 at the
        // bottom, so the pattern fades downwards.
        for (int y = 0; y < port.height(); ++y)
            painter.fillRect(QRect(0, y, port.width(), 1), Mix(top, bottom, double(y) / last, 50, 150));
    } else {
        painter.fillRect(QRect(QPoint(), port), Qt::white);
    }
    // The picture: only what shows is resampled, the whole first and the
    // piece over it (the whole not at all where the piece covers all).
    if (HasPicture()) {
        const QRect b = BitmapRect();
        const QRect shown = b.intersected(QRect(QPoint(), port));
        if (!shown.isEmpty()) {
            // Beside the piece alone: a translucent picture is not drawn twice.
            const QRect piece = Covered(FPiece, shown);
            if (piece != shown) {
                painter.save();
                // The whole is drawn only outside the piece. Drawn under it as well, the
                // translucent pixels of both layers would add up and look denser there.
                painter.setClipRegion(QRegion(shown).subtracted(QRegion(piece)));
                PaintLayer(painter, FWhole, Covered(FWhole, shown));
                painter.restore();
            }
            PaintLayer(painter, FPiece, piece);
        }
    } else if (ShowsPlaceholder()) {
        // Pale over the background, a dashed edge, and what it waits for in
        // the part of it that shows.
        const QRect b = BitmapRect();
        painter.fillRect(b, QColor(255, 255, 255, 170));
        painter.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // An outline one pixel wide reaches one pixel past the rectangle's width and height; the
        // -1 keeps the right and bottom edges inside.
        painter.drawRect(b.adjusted(0, 0, -1, -1));
        painter.setPen(QColor(60, 60, 60));
        painter.drawText(b.intersected(QRect(QPoint(), port)).adjusted(4, 4, -4, -4),
                         Qt::AlignCenter | Qt::TextWordWrap, FPlaceholderText);
    }
    // The overlay miniature; its grey frame while the thumbnail frame is hidden.
    if (FHasOverlay && FOverlayVisible) {
        painter.setOpacity(FOverlayOpacity / 255.0);
        painter.drawImage(FOverlayBounds, FOverlay);
        if (!FThumbFrameShown) {
            painter.setPen(QColor(170, 170, 170));
            painter.drawRect(FOverlayBounds.adjusted(-1, -1, 0, 0));
        }
        // Put back to full, or the viewport's edge drawn next would be as translucent as the
        // miniature.
        painter.setOpacity(1);
    }
    // After the picture: the viewport's frame.
    painter.setPen(QColor(170, 170, 170));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, port.width() - 1, port.height() - 1));
}

// The viewport pixels a layer can fill: all that show for the whole, none for a layer without an
// image, and for a piece the pixels it covers entirely.
QRect TImgView32::Covered(const TLayer& layer, const QRect& shown) const {
    if (layer.Image.isNull() || layer.Size.isEmpty() || FNatural.isEmpty())
        return {};
    if (layer.Part.isEmpty())
        return shown;
    // A piece: the viewport pixels wholly within it.
    const QRect b = BitmapRect();
    const double kx = FScale * FNatural.width() / layer.Size.width();
    const double ky = FScale * FNatural.height() / layer.Size.height();
    // Rounded inwards, so that a pixel the piece covers only partly is left to the whole. A
    // picture 1000 wide at scale 2.5, held at 2000, has kx = 1.25: a part from 64 to 127 covers
    // displayed pixels 80 to 159.
    const QPoint from(int(std::ceil(b.left() + layer.Part.left() * kx)), int(std::ceil(b.top() + layer.Part.top() * ky)));
    const QPoint to(int(std::floor(b.left() + (layer.Part.right() + 1) * kx)),
                    int(std::floor(b.top() + (layer.Part.bottom() + 1) * ky)));
    // The corners of a QRect are both inside it, hence one pixel less at the lower right.
    return QRect(from, to - QPoint(1, 1)).intersected(shown);
}

// Resamples the covered part of a layer once and keeps the result in the layer, so that repaints
// with nothing moved only copy it.
void TImgView32::PaintLayer(QPainter& painter, TLayer& layer, const QRect& covered) {
    if (covered.isEmpty())
        return;
    const QRect b = BitmapRect();
    const QRect part = layer.Part.isEmpty() ? QRect(QPoint(), layer.Size) : layer.Part;
    // Viewport pixels a pixel of the layer takes.
    const double kx = FScale * FNatural.width() / layer.Size.width();
    const double ky = FScale * FNatural.height() / layer.Size.height();
    const double ratio = devicePixelRatioF();
    // Measured from the picture's corner, not the viewport's, so a copy stays good when the
    // picture merely lies elsewhere in the viewport.
    const QRect at = covered.translated(-b.topLeft());
    // The copy is good only for the same place, displayed size, screen ratio and quality. A new
    // image needs no test, because SetWhole and SetPiece replace the layer together with its copy.
    if (layer.Scaled.isNull() || layer.ScaledRect != at || layer.ScaledShown != b.size() ||
        layer.ScaledRatio != ratio || layer.ScaledQuality != FQuality) {
        // From displayed pixels back to the image's own: with kx = 1.25 and a part starting at 64,
        // displayed pixel 80 is 80 / 1.25 - 64 = 0, the image's first column.
        const QRectF from(at.left() / kx - part.left(), at.top() / ky - part.top(), at.width() / kx,
                          at.height() / ky);
        // Resampled in device pixels, so the picture is sharp on a scaled screen: 100 pixels wide
        // at ratio 1.5 become 150. The ratio set on the result makes it draw at 100 again.
        const QSize device(std::max(1, Rnd(at.width() * ratio)), std::max(1, Rnd(at.height() * ratio)));
        layer.Scaled = Resample(layer.Image, from, device, FQuality);
        layer.Scaled.setDevicePixelRatio(ratio);
        layer.ScaledRect = at;
        layer.ScaledShown = b.size();
        layer.ScaledRatio = ratio;
        layer.ScaledQuality = FQuality;
    }
    painter.drawImage(covered.topLeft(), layer.Scaled);
}

void TImgView32::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    PaintTo(painter);
}

void TImgView32::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Done here because OnResize leads to ApplyZoom, which changes no scale in the fixed mode and
    // so would leave the old ranges in place.
    UpdateScrollRanges();
    if (OnResize)
        OnResize();
    ShownChanged();
}

// The frame's handler is asked first. When it answers true, the scroll area does not see the
// event, and its own wheel scrolling does not run as well.
bool TImgView32::viewportEvent(QEvent* event) {
    if (OnViewportEvent && OnViewportEvent(event))
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

// The whole viewport is repainted rather than its pixels moved, because the pattern and the
// miniature stay still while the picture moves.
void TImgView32::scrollContentsBy(int, int) {
    viewport()->update();
    ShownChanged();
}

// --- The thumbnail frame --------------------------------------------------------------------------

TfmMapViewThumb::TfmMapViewThumb(QWidget* parent) : QWidget(parent), FTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("FThumb"));
    setMouseTracking(true);
    FTimer->setInterval(100);
    // The tick only asks for a repaint; the moving dashes are advanced in paintEvent. The timer
    // runs while the pointer is over the frame.
    connect(FTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    resize(FThumbnailSize, FThumbnailSize);
}

// Called for each new picture. The image is cleared, so the miniature must be set afterwards, and
// the marker is placed with the half-size just computed.
void TfmMapViewThumb::SetView(TImgView32* view) {
    FView = view;
    const QSize picture = view->PictureSize();
    // The half-size from the frame's size before the resize below.
    FHalf = MarkerHalfSize(picture, size());
    FThumb = QImage();
    UpdateMarker();
    SetThumbnailSize(FThumbnailSize);
}

void TfmMapViewThumb::SetMiniature(const QImage& miniature) {
    FThumb = miniature;
    update();
}

// The size is remembered even without a picture and used when SetView next brings one.
void TfmMapViewThumb::SetThumbnailSize(int size) {
    FThumbnailSize = size;
    if (!FView || FView->PictureSize().isEmpty())
        return;
    resize(MapViewRules::ThumbnailSize(size, FView->PictureSize()));
}

// Moves the marker to what the view shows now. Its size stays as SetView fixed it, whatever the
// zoom.
void TfmMapViewThumb::UpdateMarker() {
    if (!FView || FView->PictureSize().isEmpty())
        return;
    FMarker = MarkerRect(FView->PictureSize(), FHalf, FView->Scale(), FView->BitmapRect(),
                         QRect(QPoint(), FView->viewport()->size()));
    update();
}

// The frame may have other proportions than the picture: 1000 x 500 in a frame of 150 x 150 takes
// 150 x 75 at the top left. Empty without a view or a picture, which the other methods use as
// their test.
QRect TfmMapViewThumb::PictureRect() const {
    if (!FView || FView->PictureSize().isEmpty())
        return {};
    // Scaled to fit with the aspect kept, top-left.
    const QSize fitted = FView->PictureSize().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint(), fitted);
}

QRect TfmMapViewThumb::MarkerInControl() const {
    const QRect shown = PictureRect();
    if (shown.isEmpty())
        return {};
    // One factor serves both axes, as the proportions are kept. A picture 1000 wide shown at 150
    // gives 0.15, so a marker at 200 is drawn at 30.
    const double k = double(shown.width()) / FView->PictureSize().width();
    return QRect(Rnd(FMarker.left() * k), Rnd(FMarker.top() * k), Rnd(FMarker.width() * k), Rnd(FMarker.height() * k));
}

QPointF TfmMapViewThumb::ToPicture(QPointF control) const {
    const QRect shown = PictureRect();
    // The inverse of the factor in MarkerInControl. Without a picture it is 1, which avoids the
    // division by zero and the use of a missing view.
    const double k = shown.isEmpty() ? 1 : double(FView->PictureSize().width()) / shown.width();
    return control * k;
}

void TfmMapViewThumb::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect shown = PictureRect();
    if (shown.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, FThumb);
    const QRect marker = MarkerInControl();
    painter.fillRect(marker, QColor(255, 0, 0, FMouseOver ? 70 : 40));
    painter.setPen(QColor(255, 0, 0));
    painter.drawRect(marker.adjusted(0, 0, -1, -1));
    if (FMouseOver) {
        // Two red and two clear pixels, moving one step per tick.
        FCounter = FCounter >= 2000000000 ? 0 : FCounter + 1;
        QPen stipple(QColor(255, 0, 0));
        stipple.setDashPattern({2, 2});
        stipple.setDashOffset(FCounter % 4);
        painter.setPen(stipple);
        painter.drawRect(marker.adjusted(-1, -1, 0, 0));
    }
    painter.setPen(QColor(127, 127, 127));
    painter.drawRect(shown.adjusted(0, 0, -1, -1));
}

void TfmMapViewThumb::mousePressEvent(QMouseEvent* event) {
    const QRect marker = MarkerInControl();
    if (event->button() == Qt::LeftButton && marker.contains(event->position().toPoint())) {
        FDragging = true;
        // Where in the marker it was grabbed; mouseMoveEvent subtracts this, so the marker does
        // not jump its corner to the pointer.
        FGrabOffset = event->position().toPoint() - marker.topLeft();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A click elsewhere fits the frame to its picture.
        const QRect shown = PictureRect();
        if (!shown.isEmpty())
            resize(shown.size());
    }
}

void TfmMapViewThumb::mouseMoveEvent(QMouseEvent* event) {
    setCursor(MarkerInControl().contains(event->position().toPoint()) || FDragging ? Qt::SizeAllCursor
                                                                                    : Qt::ArrowCursor);
    if (!FDragging || !FView)
        return;
    const QSize picture = FView->PictureSize();
    QPointF topLeft = ToPicture(event->position() - QPointF(FGrabOffset));
    // Keeps the whole marker within the picture: 1000 wide with a half-size of 100 allows a left
    // edge from 0 to 800. The max with 0 is for a marker larger than the picture, as clamp must
    // not get an upper bound below the lower one.
    topLeft.setX(std::clamp(topLeft.x(), 0.0, double(std::max(0, picture.width() - 2 * FHalf.width()))));
    topLeft.setY(std::clamp(topLeft.y(), 0.0, double(std::max(0, picture.height() - 2 * FHalf.height()))));
    FMarker.moveTopLeft(QPoint(Rnd(topLeft.x()), Rnd(topLeft.y())));
    // The view is scrolled to the marker's centre, its corner plus the half-size, in picture
    // coordinates.
    FView->ScrollToCenter(QPointF(FMarker.left() + FHalf.width(), FMarker.top() + FHalf.height()));
    update();
}

void TfmMapViewThumb::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FDragging = false;
}

void TfmMapViewThumb::enterEvent(QEnterEvent*) {
    FMouseOver = true;
    FTimer->start();
    update();
}

void TfmMapViewThumb::leaveEvent(QEvent*) {
    // During a drag the pointer may leave the frame; the highlight and the ticking go on
    // meanwhile.
    if (FDragging)
        return;
    FMouseOver = false;
    FTimer->stop();
    update();
}

// --- The frame ------------------------------------------------------------------------------------

TfmMapView::TfmMapView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fmMapView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tlb = new QToolBar(this);
    tlb->setObjectName(QStringLiteral("tlb"));
    layout->addWidget(tlb);
    FViewer = new TImgView32(this);
    FViewer->setObjectName(QStringLiteral("Viewer"));
    layout->addWidget(FViewer, 1);
    lblMain = new QLabel(this);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    lblMain->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(lblMain);

    auto action = [this](const char* name, const char* caption, bool checkable = false) {
        auto* a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        return a;
    };
    cmdPrevImage = action("cmdPrevImage", "Previous Image");
    cmdNextImage = action("cmdNextImage", "Next Image");
    cmdZoomOut = action("cmdZoomOut", "Zoom out");
    cmdZoomOut->setToolTip(
        QStringLiteral("Zoom out - Hold down the CTRL key and use the mouse wheel to quickly zoom in/out"));
    cmdZoomIn = action("cmdZoomIn", "Zoom in");
    cmdZoomIn->setToolTip(
        QStringLiteral("Zoom in - Hold down the CTRL key and use the mouse wheel to quickly zoom in/out"));
    cmdZoom100 = action("cmdZoom100", "Actual view");
    cmdZoomWidth = action("cmdZoomWidth", "Fit width", true);
    cmdZoomHeight = action("cmdZoomHeight", "Fit height", true);
    cmdZoomPage = action("cmdZoomPage", "Fit to page", true);
    cmdThumb = action("cmdThumb", "Show/hide thumbnail", true);
    cmdThumb->setChecked(true);
    cmdQualityLow = action("cmdQualityLow", "Low quality (fast redraw)", true);
    cmdQualityGood = action("cmdQualityGood", "Good quality (normal redraw)", true);
    cmdQualityExcellent = action("cmdQualityExcellent", "Excellent quality (slow redraw)", true);
    cmdQualityGood->setChecked(true);
    // The group lets one of the three be checked at a time, so checking one, from the menu or from
    // LoadSettings, unchecks the others.
    auto* quality = new QActionGroup(this);
    for (QAction* a : {cmdQualityLow, cmdQualityGood, cmdQualityExcellent})
        quality->addAction(a);
    cmdPatternBackground = action("cmdPatternBackground", "Pattern background", true);
    cmdPatternBackground->setChecked(true);
    cmdOnTop = action("cmdOnTop", "Always on top", true);
    cmdClose = action("cmdClose", "Close");

    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setEditable(true);
    // Typed text is not added as an entry, which would change the list whose last three positions
    // are fits. Without a completer, a typed number is not filled up to one of the entries.
    cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    cmbZoom->setCompleter(nullptr);
    cmbZoom->setMaxVisibleItems(15);
    cmbZoom->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("150%"),
                       QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("500%"), cmdZoomWidth->text(),
                       cmdZoomHeight->text(), cmdZoomPage->text()});
    cmbZoom->setCurrentIndex(-1);
    // The frame sees Enter in the edit field before the combo box does; see eventFilter.
    cmbZoom->lineEdit()->installEventFilter(this);

    auto* thumbMenu = new QMenu(this);
    auto* thumbTitle = new QAction(QStringLiteral("Thumbnail options"), thumbMenu);
    thumbTitle->setObjectName(QStringLiteral("lblThumbOptions"));
    thumbTitle->setEnabled(false);
    thumbMenu->addAction(thumbTitle);
    // One captioned number box as a menu entry. The value is set before anything is connected, so
    // building the menu does not touch the thumbnail.
    auto spin = [thumbMenu](const char* name, const char* caption, int min, int max, int step, int value) {
        auto* holder = new QWidget(thumbMenu);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(6, 2, 6, 2);
        auto* label = new QLabel(QString::fromLatin1(caption), holder);
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
        auto* box = new QSpinBox(holder);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(min, max);
        box->setSingleStep(step);
        box->setValue(value);
        row->addWidget(label);
        row->addWidget(box);
        auto* widgetAction = new QWidgetAction(thumbMenu);
        widgetAction->setDefaultWidget(holder);
        thumbMenu->addAction(widgetAction);
        return box;
    };
    // The ranges also guard stored settings: a spin box pulls a value outside them to the nearest
    // end.
    spinThumbSize = spin("spinThumbSize", "Size:", 40, 500, 10, 150);
    spinAlpha = spin("spinAlpha", "Transparency:", 0, 255, 5, 150);
    cmdThumb->setMenu(thumbMenu);

    auto* options = new QMenu(this);
    auto* qualityMenu = options->addMenu(QStringLiteral("Image resize quality/speed"));
    qualityMenu->setObjectName(QStringLiteral("mnuQuality"));
    qualityMenu->addActions({cmdQualityLow, cmdQualityGood, cmdQualityExcellent});
    options->addAction(cmdPatternBackground);
    options->addAction(cmdOnTop);
    auto* cmdOptions = action("cmdOptions", "Options");
    cmdOptions->setMenu(options);

    tlb->addActions({cmdPrevImage, cmdNextImage});
    tlb->addSeparator();
    tlb->addActions({cmdZoomOut, cmdZoomIn, cmdZoom100, cmdZoomWidth, cmdZoomHeight, cmdZoomPage});
    tlb->addWidget(cmbZoom);
    tlb->addSeparator();
    tlb->addAction(cmdThumb);
    // A click on the button ticks or unticks the thumbnail and the arrow beside it opens the menu;
    // the options button has no action of its own and opens its menu at once.
    if (auto* button = qobject_cast<QToolButton*>(tlb->widgetForAction(cmdThumb)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    tlb->addAction(cmdOptions);
    if (auto* button = qobject_cast<QToolButton*>(tlb->widgetForAction(cmdOptions)))
        button->setPopupMode(QToolButton::InstantPopup);
    tlb->addAction(cmdClose);

    // A child of the viewport, so its geometry is in the same coordinates as the overlay's bounds
    // and UpdateOverlay can pass it on unchanged.
    FThumb = new TfmMapViewThumb(FViewer->viewport());
    FThumb->move(8, 8);
    FThumb->hide();

    // Sent when the user picks an entry, not when the code sets the index or the text, so the zoom
    // code can update the box without calling itself.
    connect(cmbZoom, qOverload<int>(&QComboBox::activated), this, [this](int index) { ApplyZoomBox(index); });
    for (QAction* a : {cmdZoomOut, cmdZoomIn, cmdZoom100, cmdZoomWidth, cmdZoomHeight, cmdZoomPage})
        connect(a, &QAction::triggered, this, [this, a] { ZoomButton(a); });
    // Sent on a click but not by setChecked, so code that ticks the thumbnail itself must call
    // UpdateThumbnailState too. The pattern uses toggled instead, which setChecked does send.
    connect(cmdThumb, &QAction::triggered, this, [this] { UpdateThumbnailState(); });
    connect(cmdQualityLow, &QAction::triggered, this, [this] { SetQuality(TResampleQuality::Low); });
    connect(cmdQualityGood, &QAction::triggered, this, [this] { SetQuality(TResampleQuality::Good); });
    connect(cmdQualityExcellent, &QAction::triggered, this, [this] { SetQuality(TResampleQuality::Excellent); });
    connect(cmdPatternBackground, &QAction::toggled, FViewer, &TImgView32::SetPatternBackground);
    connect(spinThumbSize, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { SetThumbnailSize(v); });
    connect(spinAlpha, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { SetThumbnailAlpha(v); });
    connect(cmdClose, &QAction::triggered, this, [this] {
        if (OnClose)
            OnClose();
    });
    FViewer->OnViewportEvent = [this](QEvent* event) { return ViewportEvent(event); };
    // A changed viewport needs a new scale in the fit modes and may change whether the miniature
    // shows.
    FViewer->OnResize = [this] { ApplyZoom(); };
    FDetailTimer = new QTimer(this);
    FDetailTimer->setSingleShot(true);
    FDetailTimer->setInterval(DetailPauseMs);
    connect(FDetailTimer, &QTimer::timeout, this, [this] { UpdateDetail(); });
    FViewer->OnShownChanged = [this] { PostUpdateDetail(); };

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { AfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfmMapView::~TfmMapView() {
    // The children outlive this part of the frame: their events stop here.
    FViewer->OnViewportEvent = nullptr;
    FViewer->OnResize = nullptr;
    FViewer->OnShownChanged = nullptr;
    cmbZoom->lineEdit()->removeEventFilter(this);
}

// The entries are renamed in place, so their positions, on which ApplyZoomBox relies, hold in any
// language.
void TfmMapView::AfterTranslate() {
    // The last three entries are the fit buttons' captions.
    cmbZoom->setItemText(FitEntries, cmdZoomWidth->text());
    cmbZoom->setItemText(FitEntries + 1, cmdZoomHeight->text());
    cmbZoom->setItemText(FitEntries + 2, cmdZoomPage->text());
    InstallToolbarChevron(tlb);
}

// Forgets the asks and also what they were for: DetailCame and the miniature's handler compare
// their answer with these fields and ignore one that no longer matches.
void TfmMapView::DropAsks() {
    FOwnSizeComing.reset();
    FDetailComing.reset();
    FStandInComing.reset();
    FMiniatureComing.reset();
    FDetailAsked = {};
    FMiniatureAsked = {};
    FDetailTimer->stop();
}

// Shows an image held in memory. With the source left empty, Wanted and UpdateMiniature have
// nothing to ask for, so such a picture is never drawn anew at another size.
void TfmMapView::SetPicture(const QImage& picture) {
    DropAsks(); // what is still coming is given up
    FSource = {};
    FComing = false;
    if (picture.isNull()) {
        SetUnsupportedPicture(FStatusText);
        return;
    }
    FViewer->SetBitmap(picture);
    // Held whole already: its miniature is made here.
    const QSize small = MapViewRules::ThumbnailSize(spinThumbSize->value(), picture.size());
    FMiniature = small.isEmpty() ? QImage()
                                 : picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Came(Metafile::TRefusal::None);
}

// The common end of waiting, with a picture or without one. The view must hold its image before
// this is called with no refusal, since the overlay may be made from it.
void TfmMapView::Came(Metafile::TRefusal refusal) {
    FComing = false;
    if (refusal != Metafile::TRefusal::None) {
        SetUnsupportedPicture(FStatusText);
        return;
    }
    SetQuality(cmdQualityLow->isChecked()       ? TResampleQuality::Low
               : cmdQualityGood->isChecked()    ? TResampleQuality::Good
                                                : TResampleQuality::Excellent);
    // SetView clears the miniature and sizes the frame, so it comes before SetMiniature, and both
    // before UpdateOverlay, which paints at the frame's size.
    FThumb->SetView(FViewer);
    FThumb->SetMiniature(FMiniature);
    FThumb->hide();
    FViewer->SetThumbFrameShown(false);
    if (!FViewer->HasOverlay())
        FViewer->CreateOverlay();
    UpdateOverlay();
    PostApplyZoom();
}

// Starts showing a picture that may still have to be drawn: a placeholder of its size first, then
// the pixels as they come. OnPictureCame tells the outcome, and may do so before this returns when
// a drawing is already kept.
void TfmMapView::ShowPictureOf(const TRVPictureItem& picture) {
    // A picture made from an image alone, or one known not to be drawn at
    // any size (damaged; too complex at every size), shows as it is.
    if (picture.Data.isEmpty() || !TRVPictureItem::IsKnownFormat(picture.Format) ||
        picture.CannotBeDrawnAt(QSize(1, 1))) {
        SetPicture(picture.Image);
        if (OnPictureCame)
            OnPictureCame(picture.Image.isNull() ? picture.Refusal : Metafile::TRefusal::None);
        return;
    }
    SetUnsupportedPicture(FStatusText); // the picture before goes, and what is still coming
    // After the reset above, which empties the source.
    FSource = picture.Ask();
    FSource.DataKey = PictureHelper::BytesKey(FSource.Data); // hashed once, not at every ask
    FRaster = FSource.Kind == PictureHelper::TPictureKind::Raster;
    // Refusals belong to one picture; carried over, they would keep the next one from being asked
    // for.
    FPieceRefusedAt = FWholeRefusedAt = QSize();
    FMiniature = QImage();
    // Set before the zoom and the asks below: a kept drawing is delivered within this call, and
    // DetailCame announces the picture only while this is set.
    FComing = true;
    // Its size where known (a metafile's header, an answer before); a small
    // square for the rest until its own size comes.
    const QSize natural = picture.NaturalSize();
    const bool known = natural.isValid() && !natural.isEmpty();
    FViewer->SetPlaceholder(known ? natural : QSize(128, 128), GetMessageText("rc_picture_being_drawn"));
    if (known && isVisible()) {
        // Fitted now, so that a picture the program keeps at that size shows
        // at once.
        ApplyZoom();
        UpdateDetail();
    } else if (known) {
        // A window shown after it is given its picture (the first time) is
        // laid out by then.
        QTimer::singleShot(0, FDetailTimer, [this] {
            ApplyZoom();
            UpdateDetail();
        });
    } else {
        const PictureHelper::TAsk ask = picture.OwnSizeAsk();
        if (const std::optional<PictureHelper::TAnswer> kept = Metafile::Drawings().Find(ask))
            OwnSizeCame(*kept);
        else
            FOwnSizeComing = Metafile::Drawings().AskFor(
                ask, this, [this](const PictureHelper::TAnswer& answer) { OwnSizeCame(answer); });
    }
    // Still waiting. If a kept answer was delivered above, Came has already posted the zoom or put
    // up the refusal.
    if (FComing)
        PostApplyZoom();
}

void TfmMapView::OwnSizeCame(const PictureHelper::TAnswer& answer) {
    // Reset first, because Wanted asks for nothing as long as this is set.
    FOwnSizeComing.reset();
    if (!answer.Natural.isValid() || answer.Natural.isEmpty()) {
        // No usable size means that the picture cannot be shown. An answer without a reason is
        // taken as damaged, since Came would take None for success.
        const Metafile::TRefusal why =
            answer.Refusal == Metafile::TRefusal::None ? Metafile::TRefusal::Damaged : answer.Refusal;
        if (why == Metafile::TRefusal::Pending)
            return; // the drawings stopped: the program ends
        Came(why);
        if (OnPictureCame)
            OnPictureCame(why);
        return;
    }
    FViewer->SetPictureSize(answer.Natural);
    ApplyZoom();
    UpdateDetail();
}

// The source with its key already computed, for one size and part; an empty part is the whole
// picture.
PictureHelper::TAsk TfmMapView::AskOf(QSize size, QRect part) const {
    PictureHelper::TAsk ask = FSource;
    ask.Size = size;
    ask.Part = part;
    return ask;
}

// The pause timer counts too: while it runs, a check that may start an ask is still to come.
bool TfmMapView::AsksOnTheirWay() const {
    return FOwnSizeComing || FDetailComing || FStandInComing || FMiniatureComing || FDetailTimer->isActive();
}

// A running timer is not started again, so during a long scroll the check still comes once per
// pause instead of waiting until the scrolling ends.
void TfmMapView::PostUpdateDetail() {
    if (!FSource.Data.isEmpty() && !FDetailTimer->isActive())
        FDetailTimer->start();
}

// The part shown in picture coordinates. For a view without a size yet a window of 640 x 480 is
// assumed: at scale 0.5 that is 1280 x 960 picture pixels, cut to the picture.
QRectF TfmMapView::Visible() const {
    const QRectF visible = FViewer->VisiblePicture();
    if (!visible.isEmpty() || FViewer->Scale() <= 0)
        return visible;
    // A view not laid out yet: its top left as a window would show it.
    return QRectF(0, 0, 640 / FViewer->Scale(), 480 / FViewer->Scale())
        .intersected(QRectF(QPointF(), QSizeF(FViewer->PictureSize())));
}

// What should be on screen now, or an empty detail when there is nothing to ask: no source, its
// own size still unknown, or the size already refused.
TDetail TfmMapView::Wanted(const QRectF& visible) const {
    if (FSource.Data.isEmpty() || FOwnSizeComing)
        return {};
    const QSize natural = FViewer->PictureSize();
    TDetail wanted = DetailFor(natural, FRaster, FViewer->Scale(), FViewer->devicePixelRatioF(), visible);
    // Where a piece was refused, the whole within the bounds stands in; at
    // a size the whole was refused at, nothing more.
    if (!wanted.Part.isEmpty() && AtLeast(wanted.Size, FPieceRefusedAt))
        wanted = {PictureHelper::BoundedSize(wanted.Size), {}};
    if (wanted.Part.isEmpty() && AtLeast(wanted.Size, FWholeRefusedAt))
        return {};
    return wanted;
}

// Compares what is wanted with what is held and what is coming, and asks only when neither will
// do. Safe to call again at any time; it is the one place that starts an ask for the main picture.
void TfmMapView::UpdateDetail() {
    FDetailTimer->stop();
    const QSize natural = FViewer->PictureSize();
    const QRectF visible = Visible();
    const TDetail wanted = Wanted(visible);
    if (wanted.Size.isEmpty() || Covers(FViewer->WholeDetail(), wanted, natural, visible) ||
        Covers(FViewer->PieceDetail(), wanted, natural, visible)) {
        FDetailComing.reset(); // an ask for a zoom no longer shown is given up
        FDetailAsked = {};
    } else if (!FDetailComing || !Covers(FDetailAsked, wanted, natural, visible)) {
        // Noted before the kept drawings are searched, because DetailCame drops an answer that
        // does not match this field.
        FDetailAsked = wanted;
        const PictureHelper::TAsk ask = AskOf(wanted.Size, wanted.Part);
        if (const std::optional<PictureHelper::TAnswer> kept = Metafile::Drawings().Find(ask)) {
            FDetailComing.reset();
            DetailCame(wanted, *kept);
            return;
        }
        FDetailComing = Metafile::Drawings().AskFor(
            ask, this, [this, wanted](const PictureHelper::TAnswer& answer) { DetailCame(wanted, answer); });
    }
    // A piece leaves the rest of the picture bare when scrolled, so a small whole is fetched to
    // lie under it, unless one is held.
    if (!wanted.Part.isEmpty() && FViewer->Bitmap().isNull())
        AskStandIn();
    UpdateMiniature();
}

// Takes an answer for the main picture, whether kept or drawn later. It is shown only if it still
// fits the view, and every path but the stopped one ends in a new check.
void TfmMapView::DetailCame(const TDetail& asked, const PictureHelper::TAnswer& answer) {
    if (!(asked == FDetailAsked))
        return; // given up
    FDetailComing.reset();
    FDetailAsked = {};
    // Asked for a zoom or a piece no longer shown (the view changed since,
    // and the ask after the pause is still to come): not shown, the right
    // one asked now.
    const QRectF visible = Visible();
    if (answer.Refusal != Metafile::TRefusal::Pending &&
        !Covers(asked, Wanted(visible), FViewer->PictureSize(), visible)) {
        UpdateDetail();
        return;
    }
    if (!answer.Image.isNull()) {
        if (asked.Part.isEmpty())
            FViewer->SetWhole(answer.Image);
        else
            FViewer->SetPiece(answer.Image, asked.Size, asked.Part);
        if (asked.Part.isEmpty())
            FStandInComing.reset(); // the whole is there
        // The first pixels end the waiting. Later answers, for another zoom or piece, only replace
        // a layer.
        if (FComing) {
            Came(Metafile::TRefusal::None);
            if (OnPictureCame)
                OnPictureCame(Metafile::TRefusal::None);
        }
        // Its own size other than its header said (a WMF measured): fitted
        // again, and asked at that.
        if (answer.Natural.isValid() && !answer.Natural.isEmpty() && answer.Natural != FViewer->PictureSize()) {
            FViewer->SetPictureSize(answer.Natural);
            ApplyZoom();
        }
        // Asks for what is still lacking: the miniature, the whole under a piece, or the pixels at
        // the corrected size.
        UpdateDetail();
        return;
    }
    if (answer.Refusal == Metafile::TRefusal::Pending)
        return; // the drawings stopped: the program ends
    // A drawing that failed (its helper ended) may have failed for its
    // size, as one too complex is refused at it.
    if (answer.Refusal == Metafile::TRefusal::TooComplex || answer.Refusal == Metafile::TRefusal::Failed)
        (asked.Part.isEmpty() ? FWholeRefusedAt : FPieceRefusedAt) = asked.Size; // no larger one asked
    else
        FPieceRefusedAt = FWholeRefusedAt = QSize(1, 1); // damaged at every size
    // What may still be asked is (for a piece the whole within the bounds).
    UpdateDetail();
    // After UpdateDetail, which may have started another ask; only if none is on its way is the
    // picture given up.
    RefusedIfNothingComes(answer.Refusal);
}

void TfmMapView::RefusedIfNothingComes(Metafile::TRefusal why) {
    if (!FComing || FViewer->HasPicture() || FDetailComing || FStandInComing)
        return;
    if (why == Metafile::TRefusal::None || why == Metafile::TRefusal::Pending)
        why = Metafile::TRefusal::Damaged;
    Came(why);
    if (OnPictureCame)
        OnPictureCame(why);
}

// Asks for the whole picture at the size that fits the page, within the bounds. It lies under the
// piece while the view is zoomed in, and may be the first thing shown if it comes before the
// piece.
void TfmMapView::AskStandIn() {
    if (FStandInComing)
        return;
    const QSize natural = FViewer->PictureSize();
    const double fit = FitScale(TZoomMode::FitPage, FViewer->Scale(), FViewer->viewport()->size(), natural);
    const QSize size =
        PictureHelper::BoundedSize(ShownSize(natural, FRaster, fit, FViewer->devicePixelRatioF()));
    if (size.isEmpty() || AtLeast(size, FWholeRefusedAt))
        return;
    // One handler for both ways, a drawing already kept and one that comes later.
    const auto came = [this, size](const PictureHelper::TAnswer& answer) {
        FStandInComing.reset();
        if (answer.Image.isNull()) {
            if (answer.Refusal == Metafile::TRefusal::TooComplex ||
                answer.Refusal == Metafile::TRefusal::Failed)
                FWholeRefusedAt = size;
            RefusedIfNothingComes(answer.Refusal);
            return;
        }
        // A whole may have arrived by the main ask in the meantime; it is not replaced.
        if (!FViewer->Bitmap().isNull())
            return;
        // Beneath the piece: the piece stays.
        const QImage piece = FViewer->Piece();
        const TDetail at = FViewer->PieceDetail();
        FViewer->SetWhole(answer.Image);
        if (!piece.isNull())
            FViewer->SetPiece(piece, at.Size, at.Part);
        if (FComing) {
            Came(Metafile::TRefusal::None);
            if (OnPictureCame)
                OnPictureCame(Metafile::TRefusal::None);
        }
    };
    const PictureHelper::TAsk ask = AskOf(size);
    if (const std::optional<PictureHelper::TAnswer> kept = Metafile::Drawings().Find(ask)) {
        came(*kept);
        return;
    }
    FStandInComing = Metafile::Drawings().AskFor(ask, this, came);
}

// Asks for the miniature only when it would be seen, and only when its size is neither held nor
// already asked.
void TfmMapView::UpdateMiniature() {
    if (FSource.Data.isEmpty() || !FViewer->HasPicture() || !cmdThumb->isChecked() ||
        !OverlayVisible(true, FViewer->DisplayedSize(), FViewer->viewport()->size()))
        return;
    const QSize natural = FViewer->PictureSize();
    const QSize small = MapViewRules::ThumbnailSize(spinThumbSize->value(), natural);
    const double ratio = FViewer->devicePixelRatioF();
    // The frame's width as a scale of the picture, then in device pixels: 150 of 3000 is 0.05, and
    // at a screen ratio of 2 the ask is for 300 pixels.
    const QSize size = small.isEmpty() ? QSize()
                                       : PictureHelper::BoundedSize(ShownSize(
                                             natural, FRaster, double(small.width()) / natural.width(), ratio));
    if (size.isEmpty() || FMiniature.size() == size || (FMiniatureComing && FMiniatureAsked == size))
        return;
    FMiniatureAsked = size;
    const auto came = [this, size](const PictureHelper::TAnswer& answer) {
        // The size was changed after this was asked; the answer to the later ask is the one to
        // use.
        if (size != FMiniatureAsked)
            return;
        FMiniatureComing.reset();
        FMiniatureAsked = {};
        if (answer.Image.isNull())
            return;
        FMiniature = answer.Image;
        FThumb->SetMiniature(FMiniature);
        UpdateOverlay();
    };
    const PictureHelper::TAsk ask = AskOf(size);
    if (const std::optional<PictureHelper::TAnswer> kept = Metafile::Drawings().Find(ask)) {
        FMiniatureComing.reset();
        came(*kept);
        return;
    }
    FMiniatureComing = Metafile::Drawings().AskFor(ask, this, came);
}

// Empties the view and shows the text in the status line. ShowPictureOf also uses it to clear the
// picture before. With no picture size left, ApplyZoom does nothing.
void TfmMapView::SetUnsupportedPicture(const QString& what) {
    DropAsks();
    FSource = {};
    FComing = false;
    FMiniature = QImage();
    FViewer->SetBitmap(QImage());
    FThumb->hide();
    FViewer->SetOverlayVisible(false);
    SetStatusText(what);
}

// Kept besides the label, so that a later refusal can put the same text up again.
void TfmMapView::SetStatusText(const QString& text) {
    FStatusText = text;
    lblMain->setText(text);
}

void TfmMapView::PostApplyZoom() {
    // Message 1025: after the current event.
    if (FApplyPending)
        return;
    FApplyPending = true;
    QTimer::singleShot(0, this, [this] {
        FApplyPending = false;
        ApplyZoom();
    });
}

// A fit entry sets its mode: position 8 gives 8 - 7 + 1 = 2, the height fit. Any other position is
// read as a percentage from its text, and -1 stands for the text typed in the box.
void TfmMapView::ApplyZoomBox(int index) {
    if (index >= FitEntries && index <= FitEntries + 2) {
        FZoomMode = TZoomMode(index - FitEntries + 1);
        PostApplyZoom();
        return;
    }
    ApplyZoomText(index >= 0 ? cmbZoom->itemText(index) : cmbZoom->currentText());
}

void TfmMapView::ApplyZoomText(const QString& text) {
    FZoomMode = TZoomMode::Fixed;
    FViewer->SetScrollBarsAsNeeded(true);
    // The text 150% sets scale 1.5. A text that is no integer leaves scale and box as they are,
    // and a percentage of 0 or less changes no scale.
    if (const auto percent = ParseZoomText(text)) {
        if (*percent > 0)
            FViewer->SetScale(*percent / 100.0);
        cmbZoom->setEditText(PercentText(*percent));
    }
    PostApplyZoom();
}

void TfmMapView::ZoomButton(QAction* button) {
    if (button == cmdZoomWidth || button == cmdZoomHeight || button == cmdZoomPage) {
        const int index = button == cmdZoomWidth ? FitEntries : button == cmdZoomHeight ? FitEntries + 1 : FitEntries + 2;
        // Setting the index from code does not send activated, so the entry is applied by hand on
        // the next line.
        cmbZoom->setCurrentIndex(index);
        ApplyZoomBox(index);
        return;
    }
    // Changing the index rewrites the edit field, so the selection is cleared before the new text
    // is put in.
    cmbZoom->setCurrentIndex(-1);
    FZoomMode = TZoomMode::Fixed;
    std::optional<QString> text;
    if (button == cmdZoom100)
        text = PercentText(100);
    else if (button == cmdZoomIn)
        text = ZoomInText(FViewer->Scale());
    else if (button == cmdZoomOut)
        text = ZoomOutText(FViewer->Scale());
    if (text)
        cmbZoom->setEditText(*text);
    ApplyZoomText(cmbZoom->currentText());
}

// Refits the picture in the fit modes and shows the percentage reached. In the fixed mode the
// scale stays, and only the buttons and the miniature are brought up to date.
void TfmMapView::ApplyZoom() {
    // A placeholder is fitted as its picture will be.
    const QSize picture = FViewer->PictureSize();
    if (picture.width() == 0)
        return;
    if (FZoomMode != TZoomMode::Fixed) {
        FViewer->SetScale(FitScale(FZoomMode, FViewer->Scale(), FViewer->viewport()->size(), picture));
        FViewer->SetScrollBarsAsNeeded(FZoomMode != TZoomMode::FitPage);
        cmbZoom->setEditText(PercentText(Rnd(FViewer->Scale() * 100)));
    }
    UpdateThumbnailState();
}

void TfmMapView::UpdateThumbnailState() {
    // A checkable button flips itself when clicked, so a click on the active fit would uncheck it;
    // the buttons are set from the mode each time.
    cmdZoomWidth->setChecked(FZoomMode == TZoomMode::FitWidth);
    cmdZoomHeight->setChecked(FZoomMode == TZoomMode::FitHeight);
    cmdZoomPage->setChecked(FZoomMode == TZoomMode::FitPage);
    // There is no overlay until the first picture has come.
    if (!FViewer->HasOverlay())
        return;
    // Not over a placeholder: the miniature is of the picture before.
    const bool visible = FViewer->HasPicture() &&
                         OverlayVisible(cmdThumb->isChecked(), FViewer->DisplayedSize(), FViewer->viewport()->size());
    FViewer->SetOverlayVisible(visible);
    if (!visible) {
        FThumb->hide();
        FViewer->SetThumbFrameShown(false);
    }
    FThumb->UpdateMarker();
    UpdateMiniature();
}

// Paints the miniature as a fixed image at the thumbnail frame's size and place, so that the live
// frame appears exactly over it when the pointer gets there.
void TfmMapView::UpdateOverlay() {
    // The miniature, or the whole held standing in until it comes.
    const QImage& picture = FMiniature.isNull() ? FViewer->Bitmap() : FMiniature;
    if (picture.isNull())
        return;
    // On black: what is transparent shows black.
    const double ratio = FViewer->devicePixelRatioF();
    QImage miniature(FThumb->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (miniature.isNull())
        return; // a line of a picture: no miniature
    // The ratio is set before painting, so PictureRect can be used in the frame's own units while
    // the image holds device pixels.
    miniature.setDevicePixelRatio(ratio);
    miniature.fill(Qt::black);
    {
        QPainter painter(&miniature);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(FThumb->PictureRect(), picture);
    }
    FViewer->SetOverlay(miniature, FThumb->geometry(), spinAlpha->value());
}

// Changing the size also switches the thumbnail on. The miniature at hand is stretched to the new
// frame at once, and one of the right size is asked for last.
void TfmMapView::SetThumbnailSize(int size) {
    if (!cmdThumb->isChecked()) {
        cmdThumb->setChecked(true);
        UpdateThumbnailState();
    }
    FThumb->SetThumbnailSize(size);
    UpdateOverlay();
    UpdateMiniature();
}

void TfmMapView::SetThumbnailAlpha(int alpha) {
    if (!cmdThumb->isChecked()) {
        cmdThumb->setChecked(true);
        UpdateThumbnailState();
    }
    // Only the opacity changes; the miniature's image is used as it is.
    FViewer->SetOverlayOpacity(alpha);
}

void TfmMapView::SetQuality(TResampleQuality quality) {
    FViewer->SetQuality(quality);
}

// Mouse and wheel for the picture. True means handled, and the scroll area does not see the event;
// all other events, painting and resizing among them, go on to it.
bool TfmMapView::ViewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            FLastPoint = mouse->position().toPoint();
            FDragging = true;
            FViewer->viewport()->setCursor(Qt::SizeAllCursor);
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        if (FDragging) {
            // Last point minus new one, so the picture follows the pointer: a drag from 100 to 90
            // scrolls by +10, which moves the picture 10 pixels to the left.
            const QPoint delta = FLastPoint - point;
            FViewer->ScrollBy(delta.x(), delta.y());
            FLastPoint = point;
        }
        // The frame takes the overlay's place while the pointer is over it. It then gets the mouse
        // itself, and its marker can be dragged.
        const bool over = FViewer->OverlayVisible() && FViewer->OverlayBounds().contains(point);
        FThumb->setVisible(over);
        FViewer->SetThumbFrameShown(over);
        if (over)
            FThumb->UpdateMarker();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        FViewer->viewport()->setCursor(Qt::PointingHandCursor);
        if (mouse->button() == Qt::LeftButton)
            FDragging = false;
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A wheel turn that reports no vertical movement is taken from the horizontal one.
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        if (wheel->modifiers() & Qt::ControlModifier) {
            FZoomMode = TZoomMode::Fixed;
            FViewer->SetScrollBarsAsNeeded(true);
            // From scale 1 one step up gives 120 percent, scale 1.2; from 0.2 one step down would
            // be 0 and is kept at 10, so the scale never reaches zero.
            const int percent = WheelZoomPercent(FViewer->Scale(), delta);
            cmbZoom->setCurrentIndex(-1);
            cmbZoom->setEditText(PercentText(percent));
            FViewer->SetScale(percent / 100.0);
        } else {
            // Turning up gives a negative distance and scrolls towards the top; a step is 20
            // picture pixels, 40 on screen at scale 2.
            const int pixels = WheelScrollPixels(FViewer->Scale(), delta);
            // Fitted to its height, a picture can only overhang sideways, so there the wheel
            // scrolls across without Shift.
            if ((wheel->modifiers() & Qt::ShiftModifier) || FZoomMode == TZoomMode::FitHeight)
                FViewer->ScrollBy(pixels, 0);
            else
                FViewer->ScrollBy(0, pixels);
        }
        UpdateThumbnailState();
        return true;
    }
    default:
        return false;
    }
}

bool TfmMapView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmbZoom->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QString text = cmbZoom->currentText();
            const int index = cmbZoom->findText(text);
            // A typed fit caption counts as that entry. Everything else, also a text found among
            // the percentages, goes on as typed text with -1.
            ApplyZoomBox(index >= FitEntries ? index : -1);
            return true; // consumed
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Puts the stored values into the controls; the handlers of those that send a signal pass them on
// to the view.
void TfmMapView::LoadSettings(TTntCustomIniFile& ini) {
    try {
        spinThumbSize->setValue(Config::Read(ini, kThumbSize));
        cmdThumb->setChecked(Config::Read(ini, kThumb));
        spinAlpha->setValue(Config::Read(ini, kThumbAlpha));
        // Checking a quality does not reach the viewer by itself, as only a click sends triggered;
        // Came reads the buttons when a picture is shown. A number other than 0 and 2 means good.
        const int quality = Config::Read(ini, kQuality);
        (quality == 0 ? cmdQualityLow : quality == 2 ? cmdQualityExcellent : cmdQualityGood)->setChecked(true);
        cmdPatternBackground->setChecked(Config::Read(ini, kPattern));
        cmdOnTop->setChecked(Config::Read(ini, kOnTop));
        const int mode = Config::Read(ini, kZoomMode);
        // Tested before the cast: a stored number outside 0 to 3 would give a mode that none of
        // the branches knows.
        FZoomMode = mode >= 0 && mode <= 3 ? TZoomMode(mode) : TZoomMode::Fixed;
        const QString percent = Config::Read(ini, kZoomPercent);
        cmbZoom->setEditText(percent);
        // A fit needs the viewport's size, so it is posted until after the current event; a fixed
        // percentage can be applied at once.
        if (FZoomMode != TZoomMode::Fixed)
            PostApplyZoom();
        else
            ApplyZoomText(percent);
    } catch (const std::exception&) {
        // Settings that cannot be read leave the defaults.
    }
}

void TfmMapView::SaveSettings(TTntCustomIniFile& ini) {
    Config::Write(ini, kThumbSize, spinThumbSize->value());
    Config::Write(ini, kThumb, cmdThumb->isChecked());
    Config::Write(ini, kThumbAlpha, spinAlpha->value());
    // The same numbers as LoadSettings reads: 0 low, 1 good, 2 excellent. The two must be changed
    // together.
    Config::Write(ini, kQuality, cmdQualityLow->isChecked() ? 0 : cmdQualityGood->isChecked() ? 1 : 2);
    Config::Write(ini, kPattern, cmdPatternBackground->isChecked());
    Config::Write(ini, kOnTop, cmdOnTop->isChecked());
    Config::Write(ini, kZoomMode, int(FZoomMode));
    // A box whose text is no integer writes nothing, and the percentage stored before stays.
    if (const auto percent = ParseZoomText(cmbZoom->currentText()))
        Config::Write(ini, kZoomPercent, QString::number(*percent));
}
