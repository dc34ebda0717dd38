#pragma once
// Pictures from outside on paper. A print copy lays each picture with bytes
// (a metafile, a PNG, JPEG, GIF, BMP or ICO picture) out as an object of its
// own, made smaller to fit the page's printable area where it is wider or
// taller (keeping its proportions), and paints it from what was asked for
// the device before painting: a metafile drawn at the device's resolution
// (at most PaperDpi) for the size it takes on the page, in parts each within
// the bounds of a drawing (Metafile::PaperParts); a raster picture decoded
// (at most at that size). The asking waits behind a progress dialog
// (TWaitingWork); painting never waits: a picture not there (the asking
// given up) or that cannot be drawn prints as a placeholder, and a metafile
// the paper's resolution cannot draw prints as drawn at the size it takes
// on screen.

#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

class QTextDocument;
class TRVItemStore;
class TWaitingWork;

namespace RVPaper {

struct TPaperPixels;

// The finest a picture is drawn on paper: beyond it the eye sees no more
// on paper, and the pixels (the preview holds them, a PDF file keeps them)
// grow fourfold with each doubling.
constexpr double PaperDpi = 600;

// The most a print component holds of its pictures' pixels, all of them
// together (a page-sized metafile on A4 at PaperDpi takes about as much):
// pictures that would take more on the pages asked are all asked at one
// resolution that fits it (below the layout's own where they must, at any
// count of pictures); what other pages and earlier layouts wanted is let
// go of first. A print asks its pages in runs that fit it (PageRuns).
constexpr qint64 PaperBytes = 96LL * 1024 * 1024;

// The pictures with bytes of a print copy (written from the view's items,
// as CreatePrintDocument makes it) become objects drawn for the paper.
void PutPaperPictures(QTextDocument& doc, const TRVItemStore& store);

// What came for a copy's pictures, by their bytes, and which the user gave
// up. A copy keeps its own; a print component hands the copies it lays out
// one after the other (the preview prepares its copy anew for each change)
// the same, so that what came is not asked again.
std::shared_ptr<TPaperPixels> MakePaperPixels();
void KeepPixelsIn(QTextDocument& doc, const std::shared_ptr<TPaperPixels>& pixels);
// The bytes of pixels held (at most about PaperBytes).
qint64 HeldBytes(const TPaperPixels& pixels);

// Asks, behind the waiting work, the own size of every raster picture of
// the copy whose size is not set (the layout takes it: the copy is laid
// out anew where one changed). What came is not asked again, nor what the
// user gave up unless askGivenUp. False when given up.
bool AskSizes(QTextDocument& doc, TWaitingWork& waiting, bool askGivenUp);

// Asks, behind the waiting work, what the copy laid out on its pages
// (its page size set) needs of its pictures, first the size of every
// raster picture whose size is not set (the layout takes it, so the copy
// is laid out anew when one changed), then each picture on the pages first
// to last (0: from the first, to the last) for a device of dotsPerUnit
// device pixels for each of the layout's units, all asked at once (as many
// picture helpers draw them together as may run). What came for the size
// is not asked again, nor what the user gave up unless askGivenUp. False
// when given up: what came is kept, what did not is given up.
bool AskPictures(QTextDocument& doc, double dotsPerUnit, int first, int last, TWaitingWork& waiting,
                 bool askGivenUp);

// The pages first to last (0: from the first, to the last) of the laid-out
// copy in runs, each as many pages as follow one another whose pictures
// fit PaperBytes together at the device's resolution (at most PaperDpi);
// a page whose pictures alone take more is a run of its own. One run where
// all of them fit; none when there are no such pages.
std::vector<std::pair<int, int>> PageRuns(QTextDocument& doc, double dotsPerUnit, int first, int last);

// Where a picture begins a line after text of its paragraph (it did not
// fit beside it), the break before it is made explicit in the laid-out
// copy: left to itself, the line breaking gives the text's line the
// picture's height (blank above and below the text, and a line so tall
// that it may cross a page). Answers whether a break was put.
bool BreakBeforeWrappedPictures(QTextDocument& doc);

} // namespace RVPaper
