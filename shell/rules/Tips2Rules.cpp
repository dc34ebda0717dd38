/*
 * Works out where a hover pop-up goes, when it appears and disappears, and its sizes and colours,
 * without touching a window. Placement, sizes and colours are computed from arguments, while
 * TTiming holds the state and reads the time from an injected tick source. Hiding leaves behind
 * FHiddenAt and FNotBefore, from which ShowDelay and MaySchedule answer the next request;
 * Scheduled records the control and position that MaySchedule compares with.
 */
#include "shell/rules/Tips2Rules.h"

#include "foundation/text/MarkupEscapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tips2Rules {

using GlobalUtils::ColorWithLuminance;
using GlobalUtils::IsDarkColor;

namespace {

constexpr TColor White = RGB(255, 255, 255);

bool WhiteOrNone(TColor color) { return color == clNone || ColorToRGB(color) == White; }

// Halves to the even neighbour.
int RoundEven(double value) { return int(std::nearbyint(value)); }

} // namespace

int WidthLimit(int setting) { return setting < 150 ? 200 : setting; }

int ReaderWidth(int setting, const TEdges& workArea) { return std::min(WidthLimit(setting), workArea.Width()); }

// The order of the steps matters: the pop-up starts 10 pixels right of and below the cursor, flips
// to the other side where it does not fit, is pushed into the area, snapped, and last moved off
// the cursor. Snapping before the last step would be undone if the two were swapped.
TPlacement Place(const TPlaceInput& in) {
    const TEdges& wa = in.WorkArea;
    const QPoint c = in.Cursor;
    const int w = std::min(in.ContentWidth, WidthLimit(in.WidthSetting));
    int h = std::min(in.DocumentHeight + in.LabelHeight, wa.Height());
    int x = c.x() + 10;
    int y = c.y() + 10;
    // These two compare screen coordinates with the work area's width and
    // height, as the placement always has; on a monitor left of or above
    // the first the later steps bring the pop-up back into the area.
    if (x + w > wa.Width())
        x = std::max(0, x - w - 40);
    // Since y is already 10 below the cursor, the flipped pop-up ends 30 pixels above it. The x
    // step above works the same way.
    if (y + h > wa.Height())
        y = y - h - 40;
    if (y < 0)
        y = 0;
    if (in.RestrictToApp && y < wa.Top)
        y = wa.Top;
    // A pop-up about as tall as the area shrinks to the larger of the two spans above and below
    // the cursor. With an area from 0 to 1000, h 998 and the cursor at 300, h becomes 700 and y
    // 295.
    if (wa.Height() - 5 < h) {
        h = std::max(c.y(), wa.Height() - c.y());
        y = wa.Height() - h - 5;
    }
    if (x < wa.Left && x + w > wa.Left && x + w < wa.Right)
        x = wa.Left;
    if (x < wa.Left || x + w > wa.Right)
        x = std::abs(c.x() - wa.Left) < std::abs(c.x() + w - wa.Right) ? wa.Left : wa.Right - w;
    // Snapped to multiples of 5 (a fifth of an integer never ends in a half).
    x = 5 * RoundEven((x + 5) / 5.0);
    y = 5 * RoundEven((y + 5) / 5.0);

    TPlacement result;
    result.ScrollBar = in.DocumentHeight > h;
    y -= 15;
    // As y was just lowered by 15, adding 15 here keeps the bottom edge in place and the pop-up
    // grows at its top. Cursor (100, 100), width 300 and h 200 in a roomy area at the origin give
    // 110, snapped to 115, and bounds from (115, 100) to (415, 315).
    result.Bounds = {x, y, x + w, y + h + 15};
    TEdges r{x, y, x + w, y + h};
    // CursorOnControl fails once a visible pop-up lies under the cursor, so an overlap is removed
    // here.
    if (r.Contains(c)) {
        // The nearest edge moves 15 pixels past the cursor.
        const int distances[] = {c.x() - r.Left, r.Right - c.x(), c.y() - r.Top, r.Bottom - c.y()};
        // The first of equal distances wins: left, right, top, then bottom.
        const int nearest = int(std::min_element(std::begin(distances), std::end(distances)) - std::begin(distances));
        switch (nearest) {
        case 0:
            r.Left = c.x() + 15;
            break;
        case 1:
            r.Right = c.x() - 15;
            break;
        case 2:
            r.Top = c.y() + 15;
            r.Bottom += 15;
            break;
        default:
            r.Bottom = c.y() - 15;
            r.Top -= 15;
            break;
        }
        result.Bounds = r;
    }
    // The 15 pixels above y must not take the top edge (the pop-up's first
    // lines) off the work area when y was held at its top: the pop-up moves
    // down, no lower than the area's bottom.
    if (result.Bounds.Top < wa.Top) {
        const int height = std::min(result.Bounds.Height(), wa.Height());
        result.Bounds.Top = wa.Top;
        result.Bounds.Bottom = wa.Top + height;
    }
    return result;
}

// The pop-up's rectangle counts while it is visible, so old bounds of a hidden one do no harm.
bool CursorOnControl(const QPoint& cursor, const QPoint& showPos, const TEdges& control, bool visible,
                     const TEdges& popup) {
    return std::abs(cursor.x() - showPos.x()) <= 24 && std::abs(cursor.y() - showPos.y()) <= 10
           && control.Contains(cursor) && !(visible && popup.Contains(cursor));
}

// Moving 3 pixels in either direction is enough to pass. The control is compared by address and
// not dereferenced; ForgetControl keeps a new control at a reused address from being taken for the
// old one.
bool TTiming::MaySchedule(const void* control, const QPoint& cursor) const {
    if (Now() < FNotBefore)
        return false;
    return !(control == FLastControl && std::abs(cursor.x() - FTimerPos.x()) < 3
             && std::abs(cursor.y() - FTimerPos.y()) < 3);
}

// The unsigned subtraction stays right across the 32-bit wrap. Hidden at 1000, a request at 1200
// waits 150 ms and one at 1500 waits 450.
int TTiming::ShowDelay(bool visible) const {
    return !visible && Now() - FHiddenAt >= std::uint32_t(FollowWindow) ? FirstShowDelay : NextShowDelay;
}

// Both positions start equal, but SetShowPos may move FShowPos later while FTimerPos stays for
// MaySchedule.
void TTiming::Scheduled(const void* control, const QPoint& cursor) {
    FLastControl = control;
    FShowPos = cursor;
    FTimerPos = cursor;
}

// Ages the last hide by 451 ms, stopping at 0 to avoid unsigned underflow. A hide 20 ms old then
// counts as 471 and still gets the short wait; from 49 ms on it reaches 500 and gets the long one.
void TTiming::ShowFailed() { FHiddenAt = FHiddenAt <= 451 ? 0 : FHiddenAt - 451; }

// A refused hide changes nothing, and a delay of 0 leaves an earlier FNotBefore in force.
bool TTiming::Hiding(int delay, bool visible, bool held) {
    if (!visible || held)
        return false;
    if (delay > 0)
        FNotBefore = Now() + std::uint32_t(delay);
    FHiddenAt = Now();
    return true;
}

// An activated pop-up stays until the cursor has been inside once, which is answered as Entered on
// that tick; after that it hides when the cursor is more than about 20 pixels outside and no menu
// is open.
THideStep TTiming::HideCheck(const THideCheckInput& in) {
    if (in.LeftButtonDown || in.Held)
        return THideStep::Nothing;
    if (FActivated) {
        if (!FEnteredOnce) {
            if (in.Window.Contains(in.Cursor)) {
                FEnteredOnce = true;
                return THideStep::Entered;
            }
            return THideStep::Nothing;
        }
        if (FMenuOpen)
            return THideStep::Nothing;
        const TEdges grown{in.Window.Left - 20, in.Window.Top - 20, in.Window.Right + 20, in.Window.Bottom + 20};
        return grown.Contains(in.Cursor) ? THideStep::Nothing : THideStep::Hide;
    }
    return in.Visible && !in.OnControl ? THideStep::Hide : THideStep::Nothing;
}

// Left and right are tested before top and bottom: (9, 5) is just outside the corner and near both
// edges, and answers EdgeLeft.
unsigned ResizeZone(int width, int height, const QPoint& p) {
    const bool nearLeft = p.x() < 10, nearRight = p.x() >= width - 10;
    const bool nearTop = p.y() < 10, nearBottom = p.y() >= height - 10;
    // Corners first, within 9 pixels of both edges.
    const bool cornerLeft = p.x() < 9, cornerRight = p.x() >= width - 9;
    const bool cornerTop = p.y() < 9, cornerBottom = p.y() >= height - 9;
    if (cornerLeft && cornerTop)
        return EdgeLeft | EdgeTop;
    if (cornerRight && cornerTop)
        return EdgeRight | EdgeTop;
    if (cornerLeft && cornerBottom)
        return EdgeLeft | EdgeBottom;
    if (cornerRight && cornerBottom)
        return EdgeRight | EdgeBottom;
    if (nearLeft)
        return EdgeLeft;
    if (nearRight)
        return EdgeRight;
    if (nearTop)
        return EdgeTop;
    if (nearBottom)
        return EdgeBottom;
    return 0;
}

QPoint MaxTrackSize(const TEdges& workArea) { return {workArea.Width() / 3 * 2, workArea.Height()}; }

// Going down stops at 10 or less, so 12 becomes 6 and stays there; going up, 999 still becomes
// 1005, the highest value StoredPpi accepts.
int ZoomStep(int ppi, bool up) {
    if (!up)
        return ppi > 10 ? ppi - 6 : ppi;
    if (ppi == 0)
        ppi = DefaultPpi;
    return ppi < 1000 ? ppi + 6 : ppi;
}

int StoredPpi(int stored) { return stored >= 4 && stored <= 1005 ? stored : DefaultPpi; }

int WheelFontSize(int ppi) { return RoundEven(ppi * 10 / 96.0 / 3.0); }

// Halves go to the even neighbour: a height of 3 gives 4 and a height of 5 gives 8.
int WheelStep(int letterHeight) { return RoundEven(1.5 * letterHeight); }

namespace {

// Moves the three channels by 30, up for a dark colour and down for a light one, held within 0 to
// 255: a dark 10, 20, 30 becomes 40, 50, 60.
TColor Shifted(TColor color) {
    const TColor c = ColorToRGB(color);
    const int d = IsDarkColor(c) ? 30 : -30;
    const auto ch = [d](int v) { return std::clamp(v + d, 0, 255); };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

} // namespace

TGradient BackgroundGradient(TColor color, bool active, TColor activeCaption, TColor toolbar) {
    if (WhiteOrNone(color)) {
        const TColor base = active ? activeCaption : toolbar;
        return {ColorWithLuminance(base, 245), ColorWithLuminance(base, 215)};
    }
    // The active gradient starts at the colour where the inactive one ends.
    const TColor base = active ? Shifted(color) : ColorToRGB(color);
    return {base, Shifted(base)};
}

QString BackgroundKey(int width, int height, bool active, TColor color) {
    return QStringLiteral("%1X%2X%3X%4").arg(width).arg(height).arg(active ? 1 : 0).arg(color);
}

THeaderBand HeaderBand(TColor base) {
    return {ColorWithLuminance(base, 235), ColorWithLuminance(base, 200), ColorWithLuminance(base, 190)};
}

TLabelColors DragLabelColors(TColor activeCaption) {
    return {ColorWithLuminance(activeCaption, 215), ColorWithLuminance(activeCaption, 90)};
}

TLabelColors HintLabelColors(TColor readerColor, TColor toolbar) {
    const TColor back = WhiteOrNone(readerColor) ? ColorWithLuminance(toolbar, 215) : ColorToRGB(readerColor);
    return {back, ColorWithLuminance(back, IsDarkColor(back) ? 150 : 30)};
}

} // namespace Tips2Rules
