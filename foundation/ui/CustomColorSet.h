#pragma once
// A grid of colour cells for menus: the user picks a cell, the set takes its
// colour and tells its owner. Each kind of set says which colour and name a
// cell has; the standard palette of the colour button is one of them.

#include "foundation/base/ovColors.h"

#include <QString>
#include <QWidgetAction>
#include <functional>
#include <string_view>

class TCustomColorSet : public QWidgetAction {
    Q_OBJECT
public:
    explicit TCustomColorSet(QObject* parent, int colCount, int rowCount);

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }

    // The colour and name of a cell; clNone for a cell without colour, which
    // is blank and cannot be picked.
    virtual void GetCellInfo(int col, int row, TColor& color, QString& name) const = 0;

    // The picked colour; a cell of this colour shows as selected.
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    // The user picked a cell (the menu has closed).
    std::function<void(TCustomColorSet&)> OnChange;

    // The user's pick of a cell, as a click does it.
    void PickCell(int col, int row);

protected:
    void SetGridSize(int colCount, int rowCount);

private:
    int FColCount;
    int FRowCount;
    TColor FColor = clNone;
};

// The colour button's palette: 40 common colours in 8 columns.
class TColorPalette : public TCustomColorSet {
    Q_OBJECT
public:
    explicit TColorPalette(QObject* parent);
    void GetCellInfo(int col, int row, TColor& color, QString& name) const override;
};

// The colour of that English name among the palette's and the highlight
// colours ("Rose", "Light gray"); clNone for another name.
TColor NamedColor(std::string_view name);

// Hides every menu that holds the widget, up to the menu bar or window.
void CloseEnclosingMenus(QWidget* widget);
