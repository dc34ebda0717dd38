/*
 * Writes the toolbar layout of a main window to an INI file and rebuilds it from there. Both
 * directions start from CurrentStates, which lists the live toolbars with line and place numbers:
 * saving writes that list out, loading uses it as the defaults, overwrites it with the saved
 * values, sorts it and docks the toolbars again in that order. Each read, write and existence test
 * goes through Place, which turns mode, prefix and toolbar name into section and key.
 * DockAcceptsWindow stands apart from the INI code and compares the views that hold two widgets.
 */
#include "foundation/ui/ToolbarPositions.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ui/FormUtils.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using namespace UiSettings;

namespace {

struct TAreaName {
    Qt::ToolBarArea Area;
    const char* Name;
};
constexpr TAreaName AreaNames[] = {
    {Qt::TopToolBarArea, "Top"},
    {Qt::BottomToolBarArea, "Bottom"},
    {Qt::LeftToolBarArea, "Left"},
    {Qt::RightToolBarArea, "Right"},
};

QString AreaName(Qt::ToolBarArea area) {
    for (const auto& a : AreaNames)
        if (a.Area == area)
            return QLatin1String(a.Name);
    // An area outside the table is written as "Top", so the file gets one of the four names in any
    // case.
    return QStringLiteral("Top");
}

// Case does not matter; an empty or unknown name gives the fallback, so on loading such a toolbar
// stays in its present area.
Qt::ToolBarArea AreaFromName(const QString& name, Qt::ToolBarArea fallback) {
    for (const auto& a : AreaNames)
        if (name.compare(QLatin1String(a.Name), Qt::CaseInsensitive) == 0)
            return a.Area;
    return fallback;
}

// One toolbar's place. Bar is borrowed from the window; Row counts the lines within Area and Pos
// the places within Row, both from 0.
struct TToolbarState {
    QToolBar* Bar = nullptr;
    Qt::ToolBarArea Area = Qt::TopToolBarArea;
    int Row = 0;
    int Pos = 0;
    bool Visible = true;
    bool Floating = false;
    // Kept as numbers: saved ones may be too large for a QRect.
    int FloatLeft = 0, FloatTop = 0, FloatWidth = 0, FloatHeight = 0;
};

// The toolbars in the main window's own order (area, line, place in the
// line), hidden and floating ones included.
std::vector<TToolbarState> CurrentStates(QMainWindow* window) {
    std::vector<TToolbarState> states;
    QLayout* layout = window->layout();
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        auto* bar = item ? qobject_cast<QToolBar*>(item->widget()) : nullptr;
        // The object name is part of the section or key, so a toolbar without one cannot be kept.
        // Toolbars with another parent are not this window's own.
        if (!bar || bar->parentWidget() != window || bar->objectName().isEmpty())
            continue;
        TToolbarState s;
        s.Bar = bar;
        s.Area = window->toolBarArea(bar);
        // Searching from the back finds the last toolbar listed in the same area, which is the
        // neighbour to count on from. Toolbars A, B and C at the top with a break before C get row
        // and place 0/0, 0/1 and 1/0; the first toolbar of an area keeps 0/0.
        auto previous = std::find_if(states.rbegin(), states.rend(),
                                     [&](const TToolbarState& p) { return p.Area == s.Area; });
        if (previous != states.rend()) {
            const bool lineBreak = window->toolBarBreak(bar);
            s.Row = previous->Row + (lineBreak ? 1 : 0);
            s.Pos = lineBreak ? 0 : previous->Pos + 1;
        }
        // isHidden tells the toolbar's own state: one that is off the screen only because its
        // window is not shown still counts as visible.
        s.Visible = !bar->isHidden();
        s.Floating = bar->isFloating();
        const QRect geometry = bar->geometry();
        s.FloatLeft = geometry.left();
        s.FloatTop = geometry.top();
        s.FloatWidth = geometry.width();
        s.FloatHeight = geometry.height();
        states.push_back(s);
    }
    return states;
}

void Float(const TToolbarState& s) {
    // What the toolbar itself does when it is dragged off its line.
    s.Bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    const QSize size =
        s.FloatWidth > 0 && s.FloatHeight > 0 ? QSize(s.FloatWidth, s.FloatHeight) : s.Bar->sizeHint();
    s.Bar->setGeometry(FitSavedRectOntoScreens(s.FloatLeft, s.FloatTop, size.width(), size.height(), ScreenWorkAreas()));
}

// Where a value is kept; nowhere in an unknown mode.
template <typename T>
std::optional<Config::TSetting<T>> Place(const TIniReadWriteData& data, const QString& toolbar,
                                         const TPositionValue<T>& value) {
    // Own has a placeholder in the section only, Shared has a second one in the key, hence one
    // argument or two. With prefix "print." and toolbar "Main", Visible is section "print.Main",
    // key "Visible" in mode 0, and section "print.", key "Main.Visible" in mode 1.
    switch (data.Mode) {
    case 0:
        return value.Own.For(data.Prefix + toolbar);
    case 1:
        return value.Shared.For(data.Prefix, toolbar);
    default:
        return std::nullopt;
    }
}

// The nearest view (a main window, inner or outer) or window holding the
// widget; none for a floating toolbar or panel.
QWidget* ContainerOf(QWidget* widget) {
    // A floating toolbar or panel is a window itself, so the loop below would return the widget as
    // its own container.
    if (widget && widget->isWindow() && (qobject_cast<QToolBar*>(widget) || qobject_cast<QDockWidget*>(widget)))
        return nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<QMainWindow*>(w) || w->isWindow())
            return w;
    return nullptr;
}

} // namespace

int IniReadInteger(const TIniReadWriteData& data, const QString& toolbar, const TPositionValue<int>& value,
                   int defaultValue) {
    const auto place = Place(data, toolbar, value);
    // In an unknown mode the result is 0, not defaultValue.
    return place ? Config::Read(*data.Ini, *place, defaultValue) : 0;
}

QString IniReadString(const TIniReadWriteData& data, const QString& toolbar,
                      const TPositionValue<QString>& value, const QString& defaultValue) {
    const auto place = Place(data, toolbar, value);
    return place ? Config::Read(*data.Ini, *place, defaultValue) : QString();
}

void IniWriteInteger(const TIniReadWriteData& data, const QString& toolbar, const TPositionValue<int>& value,
                     int number) {
    if (const auto place = Place(data, toolbar, value))
        Config::Write(*data.Ini, *place, number);
}

void IniWriteString(const TIniReadWriteData& data, const QString& toolbar,
                    const TPositionValue<QString>& value, const QString& text) {
    if (const auto place = Place(data, toolbar, value))
        Config::Write(*data.Ini, *place, text);
}

bool IniValueExists(const TIniReadWriteData& data, const QString& toolbar, const TPositionValue<int>& value) {
    const auto place = Place(data, toolbar, value);
    return place && Config::Exists(*data.Ini, *place);
}

bool IniValueExists(const TIniReadWriteData& data, const QString& toolbar,
                    const TPositionValue<QString>& value) {
    const auto place = Place(data, toolbar, value);
    return place && Config::Exists(*data.Ini, *place);
}

void SaveToolbarPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode) {
    auto* window = qobject_cast<QMainWindow*>(form);
    if (!window)
        return;
    const TIniReadWriteData data{&ini, prefix, mode};
    for (const TToolbarState& s : CurrentStates(window)) {
        const QString name = s.Bar->objectName();
        IniWriteInteger(data, name, kPositionVisible, s.Visible ? 1 : 0);
        IniWriteString(data, name, kPositionDockedTo, AreaName(s.Area));
        IniWriteInteger(data, name, kPositionDockRow, s.Row);
        IniWriteInteger(data, name, kPositionDockPos, s.Pos);
        IniWriteInteger(data, name, kPositionFloating, s.Floating ? 1 : 0);
        // The floating geometry is written only while it applies; for a docked toolbar, values
        // from an earlier save stay in the file.
        if (s.Floating) {
            IniWriteInteger(data, name, kPositionFloatLeft, s.FloatLeft);
            IniWriteInteger(data, name, kPositionFloatTop, s.FloatTop);
            IniWriteInteger(data, name, kPositionFloatWidth, s.FloatWidth);
            IniWriteInteger(data, name, kPositionFloatHeight, s.FloatHeight);
        }
    }
}

void LoadToolbarPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode) {
    auto* window = qobject_cast<QMainWindow*>(form);
    if (!window)
        return;
    const TIniReadWriteData data{&ini, prefix, mode};
    // The current state serves as the default of each read below, so a toolbar the file does not
    // know keeps its area, line and place.
    std::vector<TToolbarState> states = CurrentStates(window);
    for (TToolbarState& s : states) {
        const QString name = s.Bar->objectName();
        s.Visible = IniReadInteger(data, name, kPositionVisible, s.Visible ? 1 : 0) != 0;
        s.Area = AreaFromName(IniReadString(data, name, kPositionDockedTo, AreaName(s.Area)), s.Area);
        s.Row = IniReadInteger(data, name, kPositionDockRow, s.Row);
        s.Pos = IniReadInteger(data, name, kPositionDockPos, s.Pos);
        s.Floating = IniReadInteger(data, name, kPositionFloating, s.Floating ? 1 : 0) != 0;
        s.FloatLeft = IniReadInteger(data, name, kPositionFloatLeft, s.FloatLeft);
        s.FloatTop = IniReadInteger(data, name, kPositionFloatTop, s.FloatTop);
        s.FloatWidth = IniReadInteger(data, name, kPositionFloatWidth, s.FloatWidth);
        s.FloatHeight = IniReadInteger(data, name, kPositionFloatHeight, s.FloatHeight);
    }
    // Sorting by area only brings an area's toolbars together. The sort is stable, so toolbars
    // with the same saved row and place keep their present order.
    std::stable_sort(states.begin(), states.end(), [](const TToolbarState& a, const TToolbarState& b) {
        if (a.Area != b.Area)
            return a.Area < b.Area;
        return a.Row != b.Row ? a.Row < b.Row : a.Pos < b.Pos;
    });

    // Lines are rebuilt from scratch: every toolbar leaves, then each area
    // gets its toolbars back line by line.
    for (const TToolbarState& s : states) {
        // A floating toolbar has window flags; it must become a plain child widget again before it
        // can be docked.
        if (s.Bar->isWindow())
            s.Bar->setWindowFlags(Qt::Widget);
        window->removeToolBar(s.Bar);
    }
    for (size_t i = 0; i < states.size(); ++i) {
        const TToolbarState& s = states[i];
        // A break goes in before the first toolbar of each further line. Only a difference in row
        // counts, not its size: saved rows 0, 0 and 3 give two lines, with the break before the
        // third toolbar.
        if (i > 0 && states[i - 1].Area == s.Area && states[i - 1].Row != s.Row)
            window->addToolBarBreak(s.Area);
        window->addToolBar(s.Area, s.Bar);
    }
    // Floating comes after docking, so a floating toolbar also has its place in the layout.
    // Visibility must come last, since both removeToolBar and the setWindowFlags call in Float
    // hide the toolbar.
    for (const TToolbarState& s : states) {
        if (s.Floating)
            Float(s);
        s.Bar->setVisible(s.Visible);
    }
}

bool DockAcceptsWindow(QWidget* window, QWidget* dock) {
    QWidget* dockContainer = ContainerOf(dock);
    QWidget* windowContainer = ContainerOf(window);
    // A floating toolbar has no container of its own, so its parent's counts: one that belongs to
    // an inner view may dock in that view, but not in the outer main window. A null window or dock
    // gives false.
    QWidget* defaultContainer = window ? ContainerOf(window->parentWidget()) : nullptr;
    if (dockContainer && windowContainer && dockContainer == windowContainer)
        return true;
    return defaultContainer && defaultContainer == dockContainer;
}
