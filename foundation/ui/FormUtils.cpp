/*
 * Places, scales and measures windows and answers questions about widgets and input state. Saved
 * placement runs from SaveFormPlacementAs through the settings keys to RestoreFormPlacement, which
 * hands the numbers to FitSavedRectOntoScreens; that one bounds them and leaves the moving to
 * FitRectOntoScreens. The fitting works on plain rectangles and a list of screens, so it needs no
 * live window. The text helpers take their fonts from NamedFont or the caller and measure them for
 * a given control.
 */
#include "foundation/ui/FormUtils.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/ui/PolyglotWidgetAdapters.h"
#include "foundation/ui/UiSettings.h"
#include "foundation/ui/ovForms.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QListWidget>
#include <QScreen>
#include <QStringList>
#include <algorithm>

namespace {

using namespace UiSettings;

constexpr int DesignPixelsPerInch = 96;

// Zero for a point inside. For the rectangle at 0,0 of 1920 x 1080, whose right edge is 1919, the
// point 2000,500 gives dx 81 and dy 0, so 6561. The squares need long long, as int overflows from
// a distance of 46341.
long long DistanceSquared(const QRect& rect, const QPoint& p) {
    const long long dx = p.x() < rect.left() ? rect.left() - p.x() : p.x() > rect.right() ? p.x() - rect.right() : 0;
    const long long dy = p.y() < rect.top() ? rect.top() - p.y() : p.y() > rect.bottom() ? p.y() - rect.bottom() : 0;
    return dx * dx + dy * dy;
}

// The list must not be empty, as the result of min_element is dereferenced. On a tie the earlier
// screen wins; the reference points into the caller's list.
const QRect& NearestScreen(const std::vector<QRect>& screens, const QPoint& p) {
    return *std::min_element(screens.begin(), screens.end(), [&p](const QRect& a, const QRect& b) {
        return DistanceSquared(a, p) < DistanceSquared(b, p);
    });
}

bool OnSomeScreen(const std::vector<QRect>& screens, const QPoint& p) {
    return std::any_of(screens.begin(), screens.end(), [&p](const QRect& s) { return s.contains(p); });
}

// The face names of the installed fixed-pitch families, sorted without
// regard to case.
const QStringList& FixedPitchFamilies() {
    static const QStringList families = [] {
        QStringList list;
        for (const QString& family : QFontDatabase::families())
            if (QFontDatabase::isFixedPitch(family))
                list.append(family);
        // IsFixedPitchFontInstalled searches this list by halves, so both must use the same
        // case-insensitive order.
        list.sort(Qt::CaseInsensitive);
        list.removeDuplicates();
        return list;
    }();
    return families;
}

bool IsPlacedByLayout(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return parent && parent->layout();
}

} // namespace

void SaveFormPlacement(QWidget* form, TTntCustomIniFile* ini, const QString& section) {
    if (!form || form->isMinimized())
        return;
    SaveFormPlacementAs(form, ini, section, form->isMaximized());
}

void SaveFormPlacementAs(QWidget* form, TTntCustomIniFile* ini, const QString& section, bool maximized) {
    if (!form || !ini)
        return;
    Config::Write(*ini, kFormWindowState.For(section), maximized ? 2 : 0);
    Config::Write(*ini, kFormLeft.For(section), form->x());
    Config::Write(*ini, kFormTop.For(section), form->y());
    Config::Write(*ini, kFormWidth.For(section), form->width());
    Config::Write(*ini, kFormHeight.For(section), form->height());
}

void RestoreFormPlacement(QWidget* form, TTntCustomIniFile* ini, const QString& section, bool placeNew) {
    if (!form || !ini)
        return;
    try {
        const bool resizable = IsResizableForm(form);
        int ws = Config::Read(*ini, kFormWindowState.For(section));
        // -1 is taken as never saved. Without placeNew it goes to the normal branch, where each
        // key's default is the form's present value.
        if (placeNew && ws == -1) {
            if (const QScreen* primary = QGuiApplication::primaryScreen()) {
                const QRect work = primary->availableGeometry();
                form->move(work.left() + 50, work.top() + 50);
                if (resizable)
                    form->resize(work.width() - 100, work.height() - 100);
            }
            // Goes on as a normal form: absent keys fall back on the position and size just set.
            ws = 0;
        }
        if (ws == 2) {
            // Moved first, so that the window maximises on the screen that
            // holds its saved position.
            form->move(Config::Read(*ini, kFormLeft.For(section), form->x()),
                       Config::Read(*ini, kFormTop.For(section), form->y()));
            form->setWindowState((form->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                                 Qt::WindowMaximized);
            return;
        }
        form->setWindowState(form->windowState() &
                             ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        int width = form->width();
        int height = form->height();
        if (resizable) {
            height = Config::Read(*ini, kFormHeight.For(section), height);
            width = Config::Read(*ini, kFormWidth.For(section), width);
        }
        const int top = Config::Read(*ini, kFormTop.For(section), form->y());
        const int left = Config::Read(*ini, kFormLeft.For(section), form->x());
        const QRect rect = FitSavedRectOntoScreens(left, top, width, height, ScreenRects());
        form->move(rect.topLeft());
        if (resizable)
            form->resize(rect.size());
    } catch (...) {
        // A damaged value leaves the form where it was.
        DebugLogCaught(section + QStringLiteral(": form position not restored"));
    }
}

// A window may span several screens, so only its two corners are tested. On one screen of 1920 x
// 1080, a 400 x 300 rectangle at 1800,100 ends at 2199,399: the top-left needs no move, then
// moveRight(1919) brings the left edge to 1520.
QRect FitRectOntoScreens(const QRect& rect, const std::vector<QRect>& screens) {
    if (screens.empty() || (OnSomeScreen(screens, rect.topLeft()) && OnSomeScreen(screens, rect.bottomRight())))
        return rect;
    QRect desktop;
    for (const QRect& s : screens)
        desktop |= s;
    QRect r(rect.topLeft(), QSize(std::min(rect.width(), desktop.width()), std::min(rect.height(), desktop.height())));
    const QRect& first = NearestScreen(screens, r.topLeft());
    if (r.left() < first.left())
        r.moveLeft(first.left());
    if (r.top() < first.top())
        r.moveTop(first.top());
    // Chosen anew from the moved rectangle, so this may be another screen than the first.
    const QRect& second = NearestScreen(screens, r.bottomRight());
    if (r.right() > second.right())
        r.moveRight(second.right());
    if (r.bottom() > second.bottom())
        r.moveBottom(second.bottom());
    return r;
}

QRect FitSavedRectOntoScreens(int left, int top, int width, int height, const std::vector<QRect>& screens) {
    QRect desktop(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!screens.empty()) {
        desktop = QRect();
        for (const QRect& s : screens)
            desktop |= s;
    }
    // No window is larger than QWIDGETSIZE_MAX, so neither the size nor the
    // far corner can overflow.
    const auto limit = [](int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); };
    // On a 1920 x 1080 screen a saved width of 5000 becomes 1920, and one of 0 or below becomes 1.
    // The limit helper raises the upper bound to the lower where they cross, because std::clamp is
    // undefined then.
    width = limit(width, 1, std::min(desktop.width(), QWIDGETSIZE_MAX));
    height = limit(height, 1, std::min(desktop.height(), QWIDGETSIZE_MAX));
    left = limit(left, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    top = limit(top, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return FitRectOntoScreens(QRect(left, top, width, height), screens);
}

QRect ScreenRectOf(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

void CenterOverMainForm(QWidget* window, const QWidget* over) {
    QRect area;
    if (over && over->window()->isVisible())
        area = over->window()->frameGeometry();
    else if (const QWidget* main = ApplicationMainForm(); main && main->isVisible())
        area = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        // A window's move() places the corner of its frame, so the frame is what gets centred. A
        // 400 x 300 frame over an area of 1000 x 800 at 0,0 lands at 300,250. Without a valid area
        // the window stays where it is.
        QRect frame = window->frameGeometry();
        frame.moveCenter(area.center());
        window->move(frame.topLeft());
    }
}

std::vector<QRect> ScreenRects() {
    std::vector<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens())
        rects.push_back(screen->geometry());
    return rects;
}

std::vector<QRect> ScreenWorkAreas() {
    std::vector<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens())
        rects.push_back(screen->availableGeometry());
    return rects;
}

QRect WorkAreaNearestTo(const QPoint& p) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return {};
    // Nearness goes by the full screen, so a point on a desktop panel still belongs to its screen,
    // though the work area returned leaves the panel out.
    const QScreen* nearest = *std::min_element(screens.begin(), screens.end(), [&p](const QScreen* a, const QScreen* b) {
        return DistanceSquared(a->geometry(), p) < DistanceSquared(b->geometry(), p);
    });
    return nearest->availableGeometry();
}

// Fixed means that both width and height are fixed; a form free in one direction counts as
// resizable.
bool IsResizableForm(const QWidget* form) {
    return form->minimumSize() != form->maximumSize();
}

// Starts from the application font, so weight and style come from it, and so does the size when
// pointSize is 0 or less.
QFont NamedFont(const QString& faceName, int pointSize) {
    QFont font = QApplication::font();
    if (faceName.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0)
        font.setFamilies({faceName});
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

bool IsFixedPitchFontInstalled(const QString& faceName) {
    const QStringList& families = FixedPitchFamilies();
    // Finds the first family not ordered before the name. For an absent name that is merely the
    // next family in order, hence the test for equality afterwards.
    const auto at = std::lower_bound(families.begin(), families.end(), faceName, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return at != families.end() && at->compare(faceName, Qt::CaseInsensitive) == 0;
}

namespace GlobalUtils {

int ScreenPixelsPerInch() {
    return DesignPixelsPerInch;
}

void ScaleToScreenDPI(QWidget* formOrFrame) {
    ScaleToDPI(formOrFrame, ScreenPixelsPerInch());
}

void ScaleToDPI(QWidget* formOrFrame, int pixelsPerInch) {
    if (!formOrFrame || pixelsPerInch == DesignPixelsPerInch || pixelsPerInch <= 0)
        return;
    const int n = pixelsPerInch;
    const int m = DesignPixelsPerInch;
    // Integer division drops the fraction: at 144 a 400 x 301 window becomes 600 x 451.
    if (formOrFrame->isWindow() && IsResizableForm(formOrFrame))
        formOrFrame->resize(formOrFrame->width() * n / m, formOrFrame->height() * n / m);
    // Fonts set on a widget in pixels, read before any of them changes (a
    // child that inherits its font follows its parent by itself).
    QList<QWidget*> widgets = formOrFrame->findChildren<QWidget*>();
    widgets.prepend(formOrFrame);
    std::vector<std::pair<QWidget*, int>> pixelFonts;
    // Fonts set in points report a pixel size of -1 and are passed over; WA_SetFont marks a widget
    // with a font of its own.
    for (QWidget* w : widgets)
        if ((w == formOrFrame || !w->isWindow()) && w->testAttribute(Qt::WA_SetFont) && w->font().pixelSize() > 0)
            pixelFonts.emplace_back(w, w->font().pixelSize());
    // Positions are relative to the parent, so one pass with the same factor keeps nested children
    // in proportion. Children under a layout get their geometry from it, so a value set here would
    // not last.
    for (QWidget* child : widgets) {
        if (child == formOrFrame || child->isWindow() || IsPlacedByLayout(child))
            continue;
        const QRect g = child->geometry();
        child->setGeometry(MulDiv(g.x(), n, m), MulDiv(g.y(), n, m), MulDiv(g.width(), n, m), MulDiv(g.height(), n, m));
    }
    // The stored size is scaled, so a font changed by its parent's update is not scaled twice: 12
    // pixels become 18 at 144.
    for (const auto& [w, pixels] : pixelFonts) {
        QFont font = w->font();
        font.setPixelSize(MulDiv(pixels, n, m));
        w->setFont(font);
    }
}

int ScaleValueToDPI(int value) {
    const int ppi = ScreenPixelsPerInch();
    return ppi == DesignPixelsPerInch ? value : MulDiv(value, ppi, DesignPixelsPerInch);
}

int ScaleFrom96DPI(int value) {
    return MulDiv(value, ScreenPixelsPerInch(), DesignPixelsPerInch);
}

int TextWidthInControl(QWidget* control, const QFont& font, const QString& text) {
    return QFontMetrics(font, control).horizontalAdvance(text) + 20;
}

int TextHeightInControl(QWidget* control, const QFont& font, const QString& text) {
    return QFontMetrics(font, control).size(Qt::TextSingleLine, text).height();
}

int FontTextHeightOnDisplay(const QString& fontName, int size, const QString& text) {
    return TextHeightInControl(nullptr, NamedFont(fontName, size), text);
}

int FontTextHeight(QWidget* control, const QString& fontName, int size, const QString& text) {
    QString measured = text;
    if (measured.isEmpty())
        for (char16_t code = 21; code <= 220; ++code)
            measured.append(QChar(code));
    return TextHeightInControl(control, NamedFont(fontName, size), measured);
}

QString WordWrapText(const QString& text, int width) {
    TTntStringList lines;
    SplitStringW(text, u'\r', lines);
    const QFont font = NamedFont(QStringLiteral("Default"), 0);
    QStringList shown;
    for (int i = 0; i < lines.Count(); ++i) {
        // After a carriage return and line feed the piece starts with the line feed, which hides
        // its quotes from SplitStringW, so they are stripped here. Two short lines parted by such
        // a pair come out joined by a bare carriage return.
        QString line = lines[i];
        if (line.startsWith(u'\n'))
            line = StripQuotesW(line.mid(1));
        shown.append(WrapTextToWidth(line, font, width).split(u'\n'));
    }
    return shown.join(u'\r');
}

int FitCheckListBoxColumns(QListWidget* box) {
    // Empty text measures 20, so the column is at least 20 wide and the division below cannot be
    // by zero. A box 300 wide whose widest text is 75 has columns of 95, so 3 fit.
    int column = TextWidthInControl(box, box->font(), QString());
    for (int i = 0; i < box->count(); ++i)
        column = std::max(column, TextWidthInControl(box, box->font(), box->item(i)->text()));
    const int columns = box->width() / column;
    if (columns > 1) {
        // Items run down the first column and on into the next ones, each
        // column an equal share of the width.
        box->setFlow(QListView::TopToBottom);
        box->setWrapping(true);
        box->setResizeMode(QListView::Adjust);
        box->setGridSize(QSize(box->viewport()->width() / columns, QFontMetrics(box->font(), box).height() + 4));
    } else {
        // Undoes an earlier layout in columns; an empty grid size turns the grid off.
        box->setWrapping(false);
        box->setGridSize(QSize());
    }
    return columns;
}

// Tests each widget's own class only, so a subclass is not found by its base's name.
QWidget* FindParentByClassName(QWidget* control, const QString& className) {
    for (QWidget* w = control; w; w = w->parentWidget())
        if (QString::fromLatin1(w->metaObject()->className()).compare(className, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// Starts at the parent, so a control that is a window itself gives the window above it.
QWidget* ParentFormOf(QWidget* control) {
    if (!control)
        return nullptr;
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (w->isWindow())
            return w;
    return nullptr;
}

bool IsMouseOverControl(QWidget* control) {
    return control && control->rect().contains(control->mapFromGlobal(QCursor::pos()));
}

// Asks the window system for the keys now, rather than taking Qt's state from the last event.
bool IsShiftDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool IsCtrlDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool IsAltDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

// Reads Qt's record of the buttons, which follows the events it has received.
bool IsRightButtonDown() {
    return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
}

} // namespace GlobalUtils
