#pragma once
// Menu and toolbar items beyond what QAction has: a tag and an object per
// item, bold items, radio groups by number, the select event (the pointer
// rests on an item), and the item kinds the menus need: edit items with a
// caption and an accept event, centred labels with a glow, palettes of
// owner-drawn cells, and split buttons whose button runs an action and
// whose arrow opens a menu.

#include "foundation/base/ovColors.h"

#include <QWidgetAction>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QToolBar;
class QToolButton;

// --- Items -------------------------------------------------------------------

// An integer the item carries (0 when never set).
void SetItemTag(QAction* item, qint64 tag);
qint64 ItemTag(const QAction* item);
// An object the item stands for; none once that object is gone.
void SetItemObject(QAction* item, QObject* object);
QObject* ItemObject(const QAction* item);

void SetItemBold(QAction* item, bool bold);
bool ItemBold(const QAction* item);

// Makes the item a radio item of the numbered group among the items with
// the same parent object: checking one unchecks the others. Group 0 takes
// the item out of its group.
void SetItemRadioGroup(QAction* item, int groupIndex);
int ItemRadioGroup(const QAction* item);

// Calls the handler whenever the pointer (or the keyboard) selects the item
// in a menu, before any click.
void ConnectItemSelect(QAction* item, std::function<void(QAction& item)> handler);

// --- Edit item ------------------------------------------------------------------

// A caption and a text box in a menu. Enter asks OnAcceptText with the typed
// text (which the handler may change): accepted, the text becomes the
// item's text and the menus close; refused, the menu stays open with the
// typed text and the item's text stays as it was.
class TEditItem : public QWidgetAction {
    Q_OBJECT
public:
    explicit TEditItem(QObject* parent);
    ~TEditItem() override;

    QString EditCaption() const;
    void SetEditCaption(const QString& caption);
    // The accepted text; setting it fills the text box too.
    QString Text() const { return FText; }
    void SetText(const QString& text);
    int EditWidth() const;
    void SetEditWidth(int width);
    int MaxLength() const;
    void SetMaxLength(int length);
    QLineEdit* Editor() const { return FEditor; }

    // What Enter does; answers whether the text was accepted.
    bool AcceptText();

    std::function<bool(TEditItem& sender, QString& newText)> OnAcceptText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* FCaption;
    QLineEdit* FEditor;
    QString FText;
};

// --- Label item -------------------------------------------------------------------

// A caption that cannot be chosen, centred by default, with an optional glow
// towards the bottom-right (clNone: none).
class TLabelItem : public QWidgetAction {
    Q_OBJECT
public:
    explicit TLabelItem(QObject* parent);

    QString Caption() const;
    void SetCaption(const QString& caption);
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);
    TColor GlowColor() const;
    void SetGlowColor(TColor color);
};

// --- Cell palette -----------------------------------------------------------------

// A grid of cells of one size in a menu, drawn by the owner (a frame per
// cell when nobody draws them). The cell under the pointer is the hot one;
// a click closes the menus and reports the cell.
class TCellPalette : public QWidgetAction {
    Q_OBJECT
public:
    explicit TCellPalette(QObject* parent);
    ~TCellPalette() override;

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    // Throws ERangeError for a count outside 1..100.
    void SetGrid(int colCount, int rowCount);
    QSize CellSize() const { return FCellSize; }
    void SetCellSize(const QSize& size);
    int CellCount() const { return FColCount * FRowCount; }
    // Cells are numbered row by row.
    QRect CellRect(int index) const;
    int CellAt(const QPoint& pos) const;

    qint64 Tag() const { return FTag; }
    void SetTag(qint64 tag) { FTag = tag; }

    // The hot cell, -1 for none; setting it repaints the palette.
    int HotCell() const { return FHotCell; }
    void SetHotCell(int index);
    // What a click on the cell does.
    void ClickCell(int index);

    std::function<void(TCellPalette& sender, QPainter& canvas, int index, bool hot, const QRect& cellRect)>
        OnDrawCell;
    std::function<void(TCellPalette& sender, int index)> OnCellClick;

private:
    friend class TCellPaletteView;
    int FColCount = 1;
    int FRowCount = 1;
    QSize FCellSize{40, 40};
    qint64 FTag = 0;
    int FHotCell = -1;
};

// --- Split button ------------------------------------------------------------------

// Adds the action to the toolbar as a button whose main part runs the
// action and whose arrow opens the menu; answers the button.
QToolButton* AddSplitButton(QToolBar* toolbar, QAction* action, QMenu* menu);
