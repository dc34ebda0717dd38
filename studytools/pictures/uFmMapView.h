#pragma once
// The picture and map viewer frame (TfmMapView): one picture on an image
// view that zooms by steps, by a typed percentage, by Ctrl with the wheel or
// by fitting the picture to the view; pans by dragging; draws with a chosen
// resampling quality over a patterned background; and, for a picture larger
// than the view, shows a translucent miniature whose thumbnail frame
// (TfmMapViewThumb) has a marker that scrolls the view. Its state lives in
// one settings section, "graphics.viewer" (PicturesSettings).

#include "platform/metafile/PictureHelper.h"
#include "studytools/pictures/MapViewRules.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPainter;
class QSpinBox;
class QTimer;
class QToolBar;
class QToolButton;
class TbsPolyglotTranslator;
class TfmMapViewThumb;
class TRVPictureItem;
class TTntCustomIniFile;

// The image view: the picture at a scale, centred when smaller than the
// viewport, scrolled otherwise; paint stages before (the background) and
// after (the frame) the picture, and one overlay bitmap with an opacity.
// The picture is held as it was asked: the whole at a size, and a piece of
// it at a larger size (zoomed in beyond what a whole may be); each is
// resampled to the screen, the piece over the whole where it lies, so that
// either stands in (scaled) while the other is asked at the size shown.
// Coordinates are the picture's own (PictureSize).
class TImgView32 : public QAbstractScrollArea {
public:
    explicit TImgView32(QWidget* parent = nullptr);

    // A picture as it is: its own size, held whole.
    void SetBitmap(const QImage& bitmap);
    // The whole picture as held (at the size it was asked at), or null.
    const QImage& Bitmap() const { return FWhole.Image; }
    // In place of a picture still coming: a placeholder of its size that
    // says so (the text), zoomed and scrolled as the picture will be.
    void SetPlaceholder(QSize size, const QString& text);
    bool ShowsPlaceholder() const { return !HasPicture() && !FNatural.isEmpty(); }
    // The picture's own size, learned after the placeholder was put up (what
    // is held is kept: it is the same picture).
    void SetPictureSize(QSize natural);
    // The whole picture at the image's size (the piece goes), and a piece:
    // the part of the picture at size.
    void SetWhole(const QImage& image);
    void SetPiece(const QImage& image, QSize size, QRect part);
    const QImage& Piece() const { return FPiece.Image; }
    MapViewRules::TDetail WholeDetail() const { return {FWhole.Image.size(), {}}; }
    MapViewRules::TDetail PieceDetail() const { return {FPiece.Size, FPiece.Part}; }
    bool HasPicture() const { return !FWhole.Image.isNull() || !FPiece.Image.isNull(); }
    // The picture's own size, or the placeholder's.
    QSize PictureSize() const { return FNatural; }
    // The part of the picture the viewport shows, in its own coordinates.
    QRectF VisiblePicture() const;
    // The pixels the view holds: the whole, the piece, what was resampled
    // of them and the overlay miniature.
    qint64 HeldBytes() const;
    double Scale() const { return FScale; }
    void SetScale(double scale);
    // Scroll bars appear as needed, or never.
    void SetScrollBarsAsNeeded(bool asNeeded);
    void SetQuality(MapViewRules::TResampleQuality quality);
    MapViewRules::TResampleQuality Quality() const { return FQuality; }
    void SetPatternBackground(bool on);
    // The displayed picture in viewport coordinates.
    QRect BitmapRect() const;
    QSize DisplayedSize() const;
    void ScrollBy(int dx, int dy);
    // Scrolls so that the picture point is at the viewport's centre.
    void ScrollToCenter(QPointF picturePoint);

    // The overlay layer: the miniature, where it lies, its opacity, and
    // whether it shows (and, hidden thumbnail frame, its grey frame).
    bool HasOverlay() const { return FHasOverlay; }
    void CreateOverlay() { FHasOverlay = true; }
    void SetOverlay(const QImage& image, const QRect& bounds, int opacity);
    void SetOverlayOpacity(int opacity);
    void SetOverlayVisible(bool visible);
    bool OverlayVisible() const { return FOverlayVisible; }
    QRect OverlayBounds() const { return FOverlayBounds; }
    void SetThumbFrameShown(bool shown);

    // The view's mouse, wheel and resizes go to the frame, and so does any
    // change of what it shows (the scale, a scroll, the viewport's size).
    std::function<bool(QEvent*)> OnViewportEvent;
    std::function<void()> OnResize;
    std::function<void()> OnShownChanged;

    // Paints the viewport into the painter (the widget's paint event; tests
    // and the tool's picture).
    void PaintTo(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A picture held: its image, the size of the whole picture in its
    // pixels, and where it lies in it (empty: the whole); and the last
    // piece of it resampled, kept for repaints that change nothing of it.
    struct TLayer {
        QImage Image;
        QSize Size;
        QRect Part;
        QImage Scaled;
        QRect ScaledRect; // in the displayed picture
        QSize ScaledShown;
        double ScaledRatio = 0;
        MapViewRules::TResampleQuality ScaledQuality = MapViewRules::TResampleQuality::Low;
    };
    // The viewport pixels a layer covers within those of the picture that
    // show (all of them for the whole, those wholly within a piece), and
    // the layer drawn on them.
    QRect Covered(const TLayer& layer, const QRect& shown) const;
    void PaintLayer(QPainter& painter, TLayer& layer, const QRect& covered);
    void UpdateScrollRanges();
    void ShownChanged();

    TLayer FWhole;
    TLayer FPiece;
    QSize FNatural;
    QString FPlaceholderText;
    double FScale = 1.0;
    MapViewRules::TResampleQuality FQuality = MapViewRules::TResampleQuality::Low; // nearest before the first picture
    bool FPattern = true;
    bool FHasOverlay = false;
    bool FOverlayVisible = false;
    bool FThumbFrameShown = false;
    QImage FOverlay;
    QRect FOverlayBounds;
    int FOverlayOpacity = 150;
};

class TfmMapView : public QWidget {
    Q_OBJECT
public:
    // After a change of what shows, the next ask waits so long (a scroll or
    // zoom that goes on asks once a pause, not at every step).
    static constexpr int DetailPauseMs = 100;

    explicit TfmMapView(QWidget* parent = nullptr);
    ~TfmMapView() override;

    // Shows the picture (transparency as the reader decoded it); a null one
    // (a damaged picture) empties the view as SetUnsupportedPicture does,
    // leaving the status text to the caller.
    void SetPicture(const QImage& picture);
    // Shows a topic's picture: its image when it holds one, else the picture
    // of its bytes, asked from the picture helper without waiting at the size
    // it is shown (DetailFor: the zoom times the device pixel ratio, the
    // piece shown when the whole would pass a drawing's bounds), asked again
    // as the zoom or the piece shown changes, what was there before standing
    // in (scaled) meanwhile. Its own size comes first (a metafile's header,
    // an answer before, else asked alone: OwnSizeAsk); until the picture
    // comes, a placeholder of its size (a small square while that is not
    // known) says it is being drawn, and the picture takes its place by
    // itself; OnPictureCame then says how it went (a refusal empties the
    // view). Whatever is shown next gives up what is still coming.
    void ShowPictureOf(const TRVPictureItem& picture);
    // A picture asked for has not come yet (its placeholder stands).
    bool PictureComing() const { return FComing; }
    // Something of the picture shown is on its way: its own size, the
    // whole or piece at the zoom (also one to be asked after the pause), the
    // whole standing in for pieces, the overlay miniature.
    bool AsksOnTheirWay() const;
    // The overlay miniature, asked at its own size.
    const QImage& Miniature() const { return FMiniature; }
    // The pixels the viewer holds: the view's and the miniature.
    qint64 HeldBytes() const { return FViewer->HeldBytes() + FMiniature.sizeInBytes(); }
    std::function<void(Metafile::TRefusal)> OnPictureCame;
    // A picture that cannot be drawn (a damaged metafile): the view is
    // emptied and the status text says why.
    void SetUnsupportedPicture(const QString& what);
    void SetStatusText(const QString& text);
    QString StatusText() const { return FStatusText; }
    void LoadSettings(TTntCustomIniFile& ini);
    void SaveSettings(TTntCustomIniFile& ini);

    MapViewRules::TZoomMode ZoomMode() const { return FZoomMode; }
    TImgView32* Viewer() const { return FViewer; }
    TfmMapViewThumb* Thumb() const { return FThumb; }
    QComboBox* ZoomBox() const { return cmbZoom; }
    // The zoom box's entry or typed text (Enter in the box).
    void ApplyZoomBox(int index);
    void ApplyZoomText(const QString& text);
    // The view-resize step (message 1025's handler).
    void ApplyZoom();
    // The thumbnail state: the fit buttons, the overlay and the frame.
    void UpdateThumbnailState();
    void SetThumbnailSize(int size);
    void SetThumbnailAlpha(int alpha);

    QAction *cmdPrevImage, *cmdNextImage, *cmdZoomOut, *cmdZoomIn, *cmdZoom100, *cmdZoomWidth, *cmdZoomHeight,
        *cmdZoomPage, *cmdThumb, *cmdQualityLow, *cmdQualityGood, *cmdQualityExcellent, *cmdPatternBackground,
        *cmdOnTop, *cmdClose;
    QSpinBox* spinThumbSize;
    QSpinBox* spinAlpha;
    // "Close": the host closes the form that holds the frame.
    std::function<void()> OnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PostApplyZoom();
    void ZoomButton(QAction* button);
    void SetQuality(MapViewRules::TResampleQuality quality);
    void UpdateOverlay();
    bool ViewportEvent(QEvent* event);
    void AfterTranslate();
    // The picture of bytes: what is asked at a detail, asked after a change
    // of what shows (at most one ask every DetailPauseMs while it goes on),
    // what came of it, the whole that stands in for pieces, the miniature.
    PictureHelper::TAsk AskOf(QSize size, QRect part = QRect()) const;
    void PostUpdateDetail();
    // The part of the picture shown (of a view not laid out yet, its top
    // left), and what shows it now (DetailFor; where a piece was refused,
    // the whole within the bounds; nothing at a size refused whole).
    QRectF Visible() const;
    MapViewRules::TDetail Wanted(const QRectF& visible) const;
    void UpdateDetail();
    void DetailCame(const MapViewRules::TDetail& asked, const PictureHelper::TAnswer& answer);
    void OwnSizeCame(const PictureHelper::TAnswer& answer);
    void AskStandIn();
    void UpdateMiniature();
    // The first of the picture shown, or why it cannot be: once nothing of
    // it is held or coming.
    void Came(Metafile::TRefusal refusal);
    void RefusedIfNothingComes(Metafile::TRefusal why);
    void DropAsks();

    TImgView32* FViewer;
    TfmMapViewThumb* FThumb;
    QToolBar* tlb;
    QComboBox* cmbZoom;
    QLabel* lblMain;
    TbsPolyglotTranslator* polTr;
    MapViewRules::TZoomMode FZoomMode = MapViewRules::TZoomMode::Fixed;
    bool FDragging = false;
    QPoint FLastPoint;
    QString FStatusText;
    bool FApplyPending = false;
    // The picture's bytes as asked (no data: a picture shown as it is).
    PictureHelper::TAsk FSource;
    bool FRaster = false;
    bool FComing = false;
    // What is on its way, wanted while held.
    PictureHelper::TTicket FOwnSizeComing, FDetailComing, FStandInComing, FMiniatureComing;
    MapViewRules::TDetail FDetailAsked;
    QSize FMiniatureAsked;
    // Sizes at which the picture was refused as too complex: a piece at
    // them or larger, a whole at them or larger, is not asked again.
    QSize FPieceRefusedAt, FWholeRefusedAt;
    QImage FMiniature;
    QTimer* FDetailTimer;
};

// The thumbnail frame: the whole picture small, with a marker that shows
// where the view is and scrolls it when dragged.
class TfmMapViewThumb : public QWidget {
public:
    explicit TfmMapViewThumb(QWidget* parent = nullptr);

    // A picture shown in the view: its miniature comes after (SetMiniature).
    void SetView(TImgView32* view);
    void SetMiniature(const QImage& miniature);
    void UpdateMarker();
    void SetThumbnailSize(int size);
    int ThumbnailSize() const { return FThumbnailSize; }
    QRect Marker() const { return FMarker; }
    QSize HalfSize() const { return FHalf; }
    // The marker's rectangle in this widget's coordinates.
    QRect MarkerInControl() const;
    // The displayed miniature's rectangle in this widget.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointF ToPicture(QPointF control) const;

    TImgView32* FView = nullptr;
    QImage FThumb;
    QRect FMarker; // picture coordinates
    QSize FHalf;
    int FThumbnailSize = 150;
    bool FDragging = false;
    QPoint FGrabOffset;
    bool FMouseOver = false;
    int FCounter = 0;
    QTimer* FTimer;
};
