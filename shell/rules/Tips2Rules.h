#pragma once
// The hover pop-up's rules without a window: where it goes (a pure function
// of the cursor, the measured content, the work area and the settings), when
// it is shown and hidden (a small state over an injected tick count), its
// resize zones, zoom and wheel step, and its colours. uTips2 carries them out
// with timers, the cursor and the mouse buttons of the desktop.

#include "foundation/base/ovColors.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

namespace Tips2Rules {

// Screen rectangles by their edges: Right and Bottom lie just outside, so
// Width() is Right - Left.
struct TEdges {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // Left and top inside, right and bottom outside.
    bool Contains(const QPoint& p) const { return p.x() >= Left && p.x() < Right && p.y() >= Top && p.y() < Bottom; }
    bool operator==(const TEdges&) const = default;
};

inline constexpr int DefaultWidth = 450;
inline constexpr int DefaultPpi = 96;

// "tips2.width" as a limit: a value below 150 counts as 200.
int WidthLimit(int setting);
// The width the hidden reader is laid out at before it is measured.
int ReaderWidth(int setting, const TEdges& workArea);

struct TPlaceInput {
    QPoint Cursor;
    // The widest formatted line's right edge with both margins and 20.
    int ContentWidth = 0;
    int DocumentHeight = 0;
    int LabelHeight = 0;
    // The monitor's work area, or the main window's bounds when restricted.
    TEdges WorkArea;
    int WidthSetting = DefaultWidth;
    bool RestrictToApp = false;
};

struct TPlacement {
    TEdges Bounds;
    // The content is taller than the room the pop-up got.
    bool ScrollBar = false;
};

TPlacement Place(const TPlaceInput& in);

// The tick-count clock (milliseconds, wrapping at 32 bits).
using TTickSource = std::function<std::uint32_t()>;

inline constexpr int FirstShowDelay = 450;
inline constexpr int NextShowDelay = 150;
// A pop-up hidden less than this long ago is followed quickly.
inline constexpr int FollowWindow = 500;
inline constexpr int ContentKeyLife = 500;
inline constexpr int HideCheckInterval = 250;

// What the hide check does on one tick.
enum class THideStep { Nothing, Entered, Hide };

struct THideCheckInput {
    bool LeftButtonDown = false;
    bool Held = false;
    bool Visible = false;
    QPoint Cursor;
    TEdges Window;
    // For a pop-up that is not activated: the cursor still rests on the
    // item the pop-up was asked for.
    bool OnControl = false;
};

// The cursor still rests where the pop-up was asked for: near where it was
// placed, over the control, and not over the (visible) pop-up.
bool CursorOnControl(const QPoint& cursor, const QPoint& showPos, const TEdges& control, bool visible,
                     const TEdges& popup);

// The timing state of the pop-up: when it may be scheduled, how long the
// show waits, what a failed show and a hide leave behind, and the hide
// check. Ticks are compared as the unsigned tick count wraps.
class TTiming {
public:
    explicit TTiming(TTickSource ticks) : FTicks(std::move(ticks)) {}

    // False when the request is ignored: before NotBefore, or the same
    // control with the cursor less than 3 pixels from where the last show
    // timer was started.
    bool MaySchedule(const void* control, const QPoint& cursor) const;
    // The show timer's wait for a pop-up scheduled now; a visible one is
    // hidden first and followed after the short wait.
    int ShowDelay(bool visible) const;
    // The show timer was started for the control with the cursor there.
    void Scheduled(const void* control, const QPoint& cursor);
    // The show timer found the cursor gone or the content blank: the next
    // schedule waits the long delay, unless a real hide was very recent.
    void ShowFailed();
    // A hide is asked for: false when the window stays (not visible, or
    // held). A positive delay keeps new pop-ups away that long.
    bool Hiding(int delay, bool visible, bool held);

    void Activate() {
        FActivated = true;
        FEnteredOnce = false;
    }
    void Deactivated() { FActivated = false; }
    bool Activated() const { return FActivated; }
    bool EnteredOnce() const { return FEnteredOnce; }
    void SetEnteredOnce(bool on) { FEnteredOnce = on; }
    bool MenuOpen() const { return FMenuOpen; }
    void SetMenuOpen(bool open) { FMenuOpen = open; }
    // Closing the menu starts the stay-open rule anew.
    void MenuClosed() {
        FMenuOpen = false;
        FEnteredOnce = false;
    }

    THideStep HideCheck(const THideCheckInput& in);

    const void* LastControl() const { return FLastControl; }
    void ForgetControl(const void* control) {
        if (FLastControl == control)
            FLastControl = nullptr;
    }
    QPoint ShowPos() const { return FShowPos; }
    void SetShowPos(const QPoint& pos) { FShowPos = pos; }
    std::uint32_t NotBefore() const { return FNotBefore; }
    std::uint32_t HiddenAt() const { return FHiddenAt; }

private:
    std::uint32_t Now() const { return FTicks(); }

    TTickSource FTicks;
    bool FActivated = false;
    bool FEnteredOnce = false;
    bool FMenuOpen = false;
    std::uint32_t FNotBefore = 0;
    std::uint32_t FHiddenAt = 0;
    const void* FLastControl = nullptr;
    QPoint FShowPos, FTimerPos;
};

// The resize zone under a point of the window (window coordinates): one of
// the Edge values or'ed as Qt::Edges, 0 for none.
enum TEdge : unsigned { EdgeLeft = 1, EdgeTop = 2, EdgeRight = 4, EdgeBottom = 8 };
unsigned ResizeZone(int width, int height, const QPoint& local);
// The largest and smallest sizes the user may give the window.
QPoint MaxTrackSize(const TEdges& workArea);
inline constexpr int MinTrackWidth = 100;
inline constexpr int MinTrackHeight = 70;

// One zoom step of the visible reader's pixels per inch (0 counts as 96
// going up); the value stays where a step would pass the limits.
int ZoomStep(int ppi, bool up);
// The stored "tips.ppi" as the readers take it: a value no zoom step can
// reach (a damaged setting) counts as 96.
int StoredPpi(int stored);
// The font size the wheel step is measured at, and the wheel step from the
// pixel height of "W" at that size.
int WheelFontSize(int ppi);
int WheelStep(int letterHeight);

// The gradient of a background: top and bottom colours. colour is the
// reader's (clNone: none); activeCaption and toolbar are the desktop's.
struct TGradient {
    TColor Top, Bottom;
};
TGradient BackgroundGradient(TColor color, bool active, TColor activeCaption, TColor toolbar);
// The cache key of a background bitmap.
QString BackgroundKey(int width, int height, bool active, TColor color);
// The band behind a module's heading: fill from luminance 235 to 200 of the
// base, frame at 190.
struct THeaderBand {
    TColor Top, Bottom, Frame;
};
THeaderBand HeaderBand(TColor base);

// The bottom labels' colours.
struct TLabelColors {
    TColor Back, Text;
};
TLabelColors DragLabelColors(TColor activeCaption);
TLabelColors HintLabelColors(TColor readerColor, TColor toolbar);

} // namespace Tips2Rules
