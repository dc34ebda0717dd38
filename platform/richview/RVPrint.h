#pragma once
// Printing a view's document as the user chose: a copy of the document,
// without the sections the user left out and with tables on white when the
// caller asks, printed from a preview window. The copy lives in a hidden
// view of its own, so the shown document is never touched.

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;
namespace RVPaper {
struct TPaperPixels;
}
class TRVDocument;
class TRVStyle;
class TRichView;

struct TPrintOptions {
    // Sections of the document (each begins at an item that carries a
    // checkpoint of one of these names and ends before the next item that
    // carries a named checkpoint, or at the end) that a check box of the
    // preview lets the user leave out.
    QStringList Sections;
    // The check box's caption; empty: no check box, the sections printed.
    QString SectionsCaption;
    // Whether the sections are printed (the check box's state, in and out).
    bool PrintSections = true;
    // Tables and their cells printed on white.
    bool WhiteTables = false;
};

// Takes the first section of each name out of the part (top-level items
// only; its end, marked by a checkpoint of the same name, stays); a name
// that is not there is no error.
void RemoveSections(TRVDocument& part, const QStringList& names);
// Every table of the part, and each of its cells, on white.
void WhitenTables(TRVDocument& part);

// A copy of the view's document as it would be printed, with its own sheet,
// formatted in a hidden view.
class TPrintCopy {
public:
    TPrintCopy(TRichView& source, const TPrintOptions& options);
    ~TPrintCopy();
    TPrintCopy(const TPrintCopy&) = delete;
    TPrintCopy& operator=(const TPrintCopy&) = delete;

    TRichView& View() const { return *FView; }
    void Print(QPrinter& printer) const;

private:
    std::unique_ptr<TRVStyle> FStyle;
    std::unique_ptr<TRichView> FView;
};

// The preview window over the print copy, modal over the parent; the
// check box (when there is one) makes the copy again. Answers the options
// with the state the user left the check box in.
TPrintOptions ShowPrintPreview(TRichView& source, const TPrintOptions& options, QWidget* parent);

class QPainter;
class QTextDocument;
class QRectF;
class QWidget;

// The print component: a document laid out on the printer's pages within
// margins given in millimetres (mirrored on even pages when asked), a hook
// that paints before the content of every page (headers and footers), and
// printing of a page range with copies, collated or not (by hand where the
// printer cannot make copies itself).
class TRVPrint {
public:
    TRVPrint();
    ~TRVPrint();
    TRVPrint(const TRVPrint&) = delete;
    TRVPrint& operator=(const TRVPrint&) = delete;

    double LeftMarginMM = 20, TopMarginMM = 20, RightMarginMM = 20, BottomMarginMM = 20;
    // Left and right margins swap on even pages.
    bool MirrorMargins = false;
    // The window over which the wait for the pictures shows its progress
    // (none: the active one).
    QPointer<QWidget> Window;
    // Called on every page before its content: the page's number (from 1),
    // the whole page and the print area within it, in the painter's units.
    std::function<void(QPainter& painter, int page, const QRectF& pageRect, const QRectF& printArea)>
        OnPagePrepaint;

    // Takes a printable copy of the view's document.
    void AssignSource(const TRichView& view);
    bool HasSource() const { return FDocument != nullptr; }
    // Lays the document out on the printer's pages; answers the page count.
    int FormatPages(QPrinter& printer);
    // Asks what the printer needs of the pictures on the pages first to last
    // (0: from the first, to the last), waiting with the window answering
    // (RVPaper::AskPictures behind TWaitingWork); the document laid out
    // anew where a picture's own size changed it. What came is kept for the
    // documents assigned later; what the user gave up is asked again only
    // with askGivenUp (or after Clear). False when the user gave it up: the
    // pictures not there print as placeholders.
    bool AskPictures(QPrinter& printer, int first = 0, int last = 0, bool askGivenUp = true);
    int PagesCount() const { return FPages; }
    // The print area of a page (1-based) in device pixels of the printer.
    QRectF PrintArea(const QPrinter& printer, int page) const;
    // Prints pages first to last (limited to the existing pages; 0 or less
    // for first means page 1, for last the last page) with the copies and
    // collation given; the printer's own copy count is used when it makes
    // copies itself. Their pictures are asked first (AskPictures), in runs
    // of pages that fit RVPaper::PaperBytes together at the printer's
    // resolution, each run before its first page is painted (where there
    // are several, a file is printed under another name and renamed once
    // whole). False when nothing could be printed, or the user gave the
    // pictures up: then nothing is printed (no file made; a printer's job
    // aborted).
    bool Print(QPrinter& printer, const QString& title, int copies, bool collate, int first = 0,
               int last = 0);
    // Prints every page once.
    bool PrintAll(QPrinter& printer) { return Print(printer, QString(), 1, true); }
    // Paints every page once with the pictures asked so far, asking none
    // (the preview, which asks them when it lays the pages out).
    bool PaintPreview(QPrinter& printer);
    // Releases the document, its pages and what came for its pictures (the
    // documents assigned in between share it, within RVPaper::PaperBytes);
    // what the user gave up is asked again.
    void Clear();
    // The bytes of the pictures' pixels held.
    qint64 PictureBytes() const;

private:
    void DrawPage(QPainter& painter, QPrinter& printer, int page);
    // Paints the pages, asking each page's pictures first (false: given
    // up, the printer's job aborted).
    bool PaintPages(QPrinter& printer, const std::vector<int>& pages, const std::function<bool(int page)>& ask);

    std::unique_ptr<QTextDocument> FDocument;
    std::shared_ptr<RVPaper::TPaperPixels> FPixels;
    int FPages = 0;
};
