#pragma once
// Window, form and control helpers: the saved placement of forms, scaling
// from the 96 pixels per inch the forms are designed at, text measuring,
// word wrapping at a pixel width, parent lookups, and the keyboard and mouse
// state.
//
// Qt lays windows out in device-independent pixels and scales them to the
// screen itself, so the program's pixels are 96 to the inch on every screen:
// ScreenPixelsPerInch() answers 96 and ScaleToScreenDPI / ScaleValueToDPI
// change nothing (scaling again would make everything too large). ScaleToDPI
// does the scaling for an explicit density. Anchors have no Qt counterpart
// (dialogs use layouts), so scaling has none to keep.

#include <QRect>
#include <QString>
#include <vector>

class QFont;
class QListWidget;
class QWidget;
class TTntCustomIniFile;

// The object with the name the language file and the settings know it by,
// for forms built in code.
template <typename T>
T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// --- Form placement ---------------------------------------------------------
//
// Integer keys in the caller's section: "pos.ws" (2 maximised, else 0;
// absent when never saved), "pos.Left", "pos.Top" (the window's position,
// frame included, as QWidget::pos), "pos.Width", "pos.Height" (its size
// without the frame, as QWidget::size; read back only for resizable forms).

// Writes the five keys; nothing when the form or the settings object is
// missing or the form is minimised.
void SaveFormPlacement(QWidget* form, TTntCustomIniFile* ini, const QString& section);
// The same for a form that is being minimised: its position and size as
// they are, the state given.
void SaveFormPlacementAs(QWidget* form, TTntCustomIniFile* ini, const QString& section, bool maximized);
// Restores what SaveFormPlacement wrote: a maximised form goes back to its
// position and is maximised there (its normal size untouched); any other
// form gets its position (and, when resizable, its size) back, moved onto
// the screens when a corner lies off every screen (FitSavedRectOntoScreens,
// so a damaged size is limited to the screens first). With placeNew and no
// saved placement the form is placed 50 pixels inside the top-left corner
// of the primary screen's work area, and a resizable one sized to end 50
// pixels short of its right and bottom edges. Errors are ignored.
void RestoreFormPlacement(QWidget* form, TTntCustomIniFile* ini, const QString& section, bool placeNew);

// The rectangle as the restore places it on screens with the given full
// rectangles: unchanged while its top-left and bottom-right pixels each lie
// on some screen; otherwise its size is limited to the bounding rectangle of
// all screens, it is moved right and down until its top-left lies within the
// screen nearest to that corner, then left and up until its bottom-right lies
// within the screen nearest to that corner.
QRect FitRectOntoScreens(const QRect& rect, const std::vector<QRect>& screens);

// A saved rectangle placed as FitRectOntoScreens does, whatever the saved
// numbers: its width and height are first limited to 1 .. the size of the
// bounding rectangle of the screens (or QWIDGETSIZE_MAX without screens), its
// corner to +-QWIDGETSIZE_MAX.
QRect FitSavedRectOntoScreens(int left, int top, int width, int height, const std::vector<QRect>& screens);

// Where a widget lies on the screen: its top-left corner in global
// coordinates and its size.
QRect ScreenRectOf(const QWidget* widget);

// Moves the window so that its frame is centred on the window of `over`
// when that shows, else on the main form when it shows, else on the
// primary screen's work area.
void CenterOverMainForm(QWidget* window, const QWidget* over = nullptr);

// The full rectangles of the screens, and their work areas (without the
// desktop's panels).
std::vector<QRect> ScreenRects();
std::vector<QRect> ScreenWorkAreas();
// The work area of the screen nearest to the point (the one holding it when
// there is one); an empty rectangle without screens.
QRect WorkAreaNearestTo(const QPoint& p);

// A form that the user may resize: one whose minimum and maximum sizes
// differ (a fixed-size dialog is not).
bool IsResizableForm(const QWidget* form);

// The font of that face at that point size; the face "Default" is the
// application font's family.
QFont NamedFont(const QString& faceName, int pointSize);

// True when an installed fixed-pitch font family has that name (without
// regard to case). The list is read once, on first use.
bool IsFixedPitchFontInstalled(const QString& faceName);

namespace GlobalUtils {

// --- Pixel density ------------------------------------------------------------

// The pixels per inch of the program's coordinates: always 96 (see above).
int ScreenPixelsPerInch();
// Scales a form or frame designed at 96 pixels per inch to the screen's
// density: nothing here, where that density is 96.
void ScaleToScreenDPI(QWidget* formOrFrame);
// Scales a form or frame from 96 to the given pixels per inch: a resizable
// window's size by integer multiply-divide first, then the geometry of every
// child widget that no layout places and every font given in pixels
// (MulDiv). Nothing at 96.
void ScaleToDPI(QWidget* formOrFrame, int pixelsPerInch);
// The value at 96 pixels per inch unchanged, else value x ppi / 96 (MulDiv).
int ScaleValueToDPI(int value);
// value x ppi / 96 (MulDiv), always computed.
int ScaleFrom96DPI(int value);

// --- Text measuring -----------------------------------------------------------

// The width of the text in the font on the control, plus 20.
int TextWidthInControl(QWidget* control, const QFont& font, const QString& text);
// The height of the text (one line) in the font on the control.
int TextHeightInControl(QWidget* control, const QFont& font, const QString& text);
// The height of the text in that face (NamedFont) and point size on the screen.
int FontTextHeightOnDisplay(const QString& fontName, int size, const QString& text);
// The same measured on the control (on the screen without one); an empty
// text stands for the 200 characters with the codes 21..220.
int FontTextHeight(QWidget* control, const QString& fontName, int size, const QString& text);
// The text as a memo of that width in the default font shows it: split at
// carriage returns into lines (each losing one pair of surrounding quotes,
// as SplitStringW does; a line feed after the carriage return belongs to
// it), each wrapped at the width, all joined by carriage returns.
QString WordWrapText(const QString& text, int width);
// Lays a check list box out in columns: the box's width div (widest item
// text + 20); 0 or 1 gives the single column. Answers the column count.
int FitCheckListBoxColumns(QListWidget* box);

// --- Controls -------------------------------------------------------------------

// The control itself or its nearest parent whose class name (its
// metaObject's) equals the name without regard to ASCII case; none when
// there is none.
QWidget* FindParentByClassName(QWidget* control, const QString& className);
// The nearest parent (not the control itself) that is a window; none when
// there is none.
QWidget* ParentFormOf(QWidget* control);
// True when the mouse cursor lies inside the control.
bool IsMouseOverControl(QWidget* control);

// The keyboard and mouse state at this moment. The secondary button is the
// one the system reports as right (it has already swapped buttons for
// left-handed users).
bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();
bool IsRightButtonDown();

} // namespace GlobalUtils
