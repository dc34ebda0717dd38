#pragma once
// The flash header: a thin strip over the top of the Bible view's reader
// that keeps the caption of each column of a parallel or commentary table
// in view, drawn over a faint copy of the text beneath it.

#include "bibleview/BibleViewTypes.h"
#include "store/TModule.h"

#include <QImage>
#include <QWidget>

class IFlashHeaderHost;
class TRichView;

class TFlashHeader : public QWidget {
public:
    // The snapshot of the reader is blended onto the background at this
    // weight (of 256) and then lightened by the bias.
    static constexpr int SnapshotAlpha = 55;
    static constexpr int SnapshotBias = 20;
    static constexpr int MinimumHeight = 14;

    // A child of the view's frame over the reader, empty until placed.
    TFlashHeader(IFlashHeaderHost& view, TRichView& reader);

    // Places the strip over the top of the reader's text area, the height
    // from the strip's font, and repaints it.
    void UpdateBounds();

    // The strip's height for the measured height of "Wpy" (0 or less: the
    // measuring failed) at the screen's pixels per inch.
    static int StripHeight(int measured, int ppi);
    // The caption of table column i: in parallel view the shown Bibles'
    // short titles with a blank on either side, then the inline
    // commentaries' abbreviations with a blank after; in single view the
    // current Bible's short title, then the commentaries. Empty for a column
    // without a volume or commentary.
    static QString ColumnCaption(TViewType viewType, int column, const TVolumes& shownParallel,
                                 const TVolumePtr& current, const TModules& inlineCmts);

    // The strip as it is painted: the background with the captions and the
    // blended snapshot of the reader.
    QImage Render();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void PaintCaptions(QPainter& painter);

    IFlashHeaderHost& FBV;
    TRichView& FReader;
};
