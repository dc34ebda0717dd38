#pragma once
// Metafile pictures on paper. A view shows a metafile picture as the image
// drawn once at its natural size (96 dpi); a print copy draws it anew for
// the device it is painted on (a printer, a PDF file, the print preview):
// at the device's resolution (at most PaperDpi) for the size it takes on
// the page, in parts each within the bounds of a drawing
// (Metafile::PaperParts), through PictureHelper::Render. A picture wider or taller than the page's
// printable area is made smaller to fit it, keeping its proportions. Where
// the paper's drawing is refused, the view's image is printed, as it was
// before; a picture the view could not draw keeps its placeholder.

class QTextDocument;
class TRVItemStore;

namespace RVPaper {

// The finest a picture is drawn on paper: beyond it the eye sees no more
// on paper, and the pixels (the preview holds them, a PDF file keeps them)
// grow fourfold with each doubling.
constexpr double PaperDpi = 600;

// The metafile pictures of a print copy (written from the view's items, as
// CreatePrintDocument makes it) become objects drawn for the paper: their
// bytes go with the copy, and the copy draws them when it is painted.
void PutPaperPictures(QTextDocument& doc, const TRVItemStore& store);

} // namespace RVPaper
