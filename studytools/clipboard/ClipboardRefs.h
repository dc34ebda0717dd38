#pragma once
// The clipboard monitor's rules without widgets: the clipboard text made
// ready for the search (trimmed, cut to the size limit, lines joined), the
// repeat suppression, the search for references in copied text (entries
// with their ranges), the entries' display texts and verse-list items, and
// the window's arithmetic (placement, auto close, close on mouse, zoom).
//
// The search: every numeric run of the text (the numeric-run expression of
// the reference detection) ends a candidate; the reference expression,
// anchored at the end, finds the book word before the run, and
// Utils::ParseVerseRefs reads it. A run that names no book leaves the next
// candidate to start where this one did, so that "1" in "and 1 John 4:8" is
// read together with what follows.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

struct TClipRange {
    int Chapter = 0;
    int VerseFrom = 0;
    int VerseTo = 0;
    int FirstIndex = 0; // absolute verse indexes
    int LastIndex = 0;
    bool operator==(const TClipRange&) const = default;
};

// A reference found in the clipboard's text.
struct TClipRef {
    QString Text; // as found, trailing separators removed
    int Book = 0;
    std::vector<TClipRange> Ranges;
};
using TClipRefs = std::vector<TClipRef>;

namespace ClipboardRefs {

// The most one copy shows: the window renders every verse of every
// reference, so a long list of references (a book's cross-references, a
// whole book pasted) is cut, and the search ends there.
constexpr int MaxShownRefs = 100;
constexpr int MaxShownVerses = 1000;

// The references of the text in order; none for a text without any. Any
// text is taken (nothing throws for a text of any content). At most
// maxRefs references with at most maxVerses verses in all: the reference
// that reaches past the verses keeps the verses up to there (none: it is
// left out), and cut (when given) says whether anything was left out.
TClipRefs FindClipboardRefs(const QString& text, bool* cut = nullptr, int maxRefs = MaxShownRefs,
                            int maxVerses = MaxShownVerses);

// "John 3:16-18; 4:1": the book's name, then the ranges, a chapter only
// where it changes.
QString EntryDisplayText(const TClipRef& ref);

// The verse-list items of an entry: the absolute index of a one-verse range,
// else the first index in the low 16 bits and the count of further verses
// in the high 16 bits.
std::vector<uint32_t> VerseListItems(const TClipRef& ref);

// The clipboard's text as the search takes it: spaces and control
// characters trimmed at both ends, cut to maxSizeK x 1024 characters
// (truncated then says so), every CR LF a space.
struct TClipboardText {
    QString Text;
    bool Truncated = false;
};
TClipboardText PrepareClipboardText(const QString& raw, int maxSizeK);

// A second notice of the same text within 150 ms is dropped.
class TRepeatFilter {
public:
    void Reset(uint32_t now) {
        FLastTime = now;
        FLastText.clear();
    }
    // True when the text is to be shown; the time is remembered either way.
    bool Accept(const QString& text, uint32_t now);

private:
    QString FLastText;
    uint32_t FLastTime = 0;
};

// Where the window goes for "placement": 0 bottom right, 1 bottom left, 2
// top right, 3 top left of the work area, 4 at the pointer, 5 where it is,
// each kept inside the work area on every edge; any other value: where it
// is.
QPoint PlaceViewer(int placement, const QRect& workArea, const QSize& size, const QPoint& pointer,
                   const QPoint& current);

// The auto-close count: "seconds" when "autoclose" is on, else 0; negative
// when moving the mouse over the window cancels it.
int AutoCloseSeconds(bool autoClose, int seconds, bool cancelOnMouse);

// Whether the pointer has left: more than 20 pixels from where it was when
// the window appeared and more than 10 pixels outside the window.
bool PointerLeft(const QPoint& pointer, const QPoint& remembered, const QRect& window);

// Zoom steps of the pixels per inch (0 taken as 96): in by 4 up to 1000,
// out by 4 down to 8.
int ZoomInPpi(int ppi);
int ZoomOutPpi(int ppi);

// The colour under a hovered entry: 60 added to each channel of a dark
// background, 60 taken from a light one (0x00BBGGRR colours).
uint32_t HoverColor(uint32_t background, bool dark);

} // namespace ClipboardRefs
