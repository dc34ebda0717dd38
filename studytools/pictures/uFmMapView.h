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
class TImgView32 : public QAbstractScrollArea {
public:
    explicit TImgView32(QWidget* parent = nullptr);

    void SetBitmap(const QImage& bitmap);
    const QImage& Bitmap() const { return FBitmap; }
    // In place of a picture still coming: a placeholder of its size that
    // says so (the text), zoomed and scrolled as the picture will be.
    void SetPlaceholder(QSize size, const QString& text);
    bool ShowsPlaceholder() const { return FBitmap.isNull() && !FPlaceholder.isEmpty(); }
    // The picture's size, or the placeholder's.
    QSize PictureSize() const { return FBitmap.isNull() ? FPlaceholder : FBitmap.size(); }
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

    // The view's mouse, wheel and resizes go to the frame.
    std::function<bool(QEvent*)> OnViewportEvent;
    std::function<void()> OnResize;

    // Paints the viewport into the painter (the widget's paint event; tests
    // and the tool's picture).
    void PaintTo(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRanges();

    QImage FBitmap;
    QSize FPlaceholder;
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
    // The last drawn piece, kept for repaints that change nothing of it.
    QImage FScaledPiece;
    QRect FScaledRect;
    qint64 FScaledKey = 0;
    double FScaledScale = 0;
    MapViewRules::TResampleQuality FScaledQuality = MapViewRules::TResampleQuality::Low;
};

class TfmMapView : public QWidget {
    Q_OBJECT
public:
    explicit TfmMapView(QWidget* parent = nullptr);
    ~TfmMapView() override;

    // Shows the picture (transparency as the reader decoded it); a null one
    // (a damaged picture) empties the view as SetUnsupportedPicture does,
    // leaving the status text to the caller.
    void SetPicture(const QImage& picture);
    // Shows a topic's picture: its image when it holds one, else the picture
    // of its bytes (a metafile drawn at its natural size, the rest decoded),
    // asked from the picture helper without waiting. Until it comes, a
    // placeholder of its size (a metafile's header gives it; else a small
    // square) says it is being drawn, and the picture takes its place by
    // itself; OnPictureCame then says how it went (a refusal empties the
    // view). Whatever is shown next gives up a picture still coming.
    void ShowPictureOf(const TRVPictureItem& picture);
    // A picture asked for has not come yet.
    bool PictureComing() const { return FComing != nullptr; }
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
    PictureHelper::TTicket FComing; // the picture asked for, wanted while held
};

// The thumbnail frame: the whole picture small, with a marker that shows
// where the view is and scrolls it when dragged.
class TfmMapViewThumb : public QWidget {
public:
    explicit TfmMapViewThumb(QWidget* parent = nullptr);

    void SetView(TImgView32* view);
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
