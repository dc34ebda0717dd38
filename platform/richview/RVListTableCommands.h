#pragma once
// The editor commands for lists and tables that the editing actions run:
// the "Bullets and Numbering" dialog, the cell borders, rotation and
// background, and the table's properties. Each changes the editor in one
// undo step and answers whether it changed anything; the dialogs change
// nothing when cancelled. Texts come from the action messages
// (ovRVALocalize2.h).

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <QDialog>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;
class TRichViewEdit;

// The list settings the "Bullets and Numbering" dialog shows and gives.
struct TRVListSettings {
    TRVListKind Kind = TRVListKind::Decimal;
    int Level = 0;
    int Start = 1;
};

class TRVBulletsNumberingDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRVBulletsNumberingDialog(QWidget* parent = nullptr);
    void SetSettings(const TRVListSettings& settings);
    TRVListSettings Settings() const;

private:
    QComboBox* FKind;
    QSpinBox* FLevel;
    QSpinBox* FStart;
};

// The borders the "Cell Borders" dialog shows and gives (TRVTableCell).
struct TRVCellBorderSettings {
    std::uint8_t Sides = rvbAll;
    int Width = -1;        // -1: the table's
    TColor Color = clNone; // clNone: the table's
};

class TRVCellBordersDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRVCellBordersDialog(QWidget* parent = nullptr);
    void SetSettings(const TRVCellBorderSettings& settings);
    TRVCellBorderSettings Settings() const;

private:
    QCheckBox* FSides[4];
    QSpinBox* FWidth;
    TColor FColor = clNone;
};

class TRVTablePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRVTablePropertiesDialog(QWidget* parent = nullptr);
    void SetProps(const TRVTableProps& props);
    // The props with what the dialog changes.
    TRVTableProps Props(TRVTableProps props) const;

private:
    QSpinBox* FWidth;
    QSpinBox* FBorder;
    QSpinBox* FCellBorder;
    QSpinBox* FSpacing;
    QSpinBox* FPadding;
    TColor FColor = clNone;
};

namespace RVCommands {

// The dialogs run modally over the editor (tests replace them). Each gets
// the current settings and answers false when cancelled.
extern std::function<bool(QWidget* parent, TRVListSettings& settings)> AskListSettings;
extern std::function<bool(QWidget* parent, TRVCellBorderSettings& settings)> AskCellBorders;
extern std::function<bool(QWidget* parent, TColor& color)> AskCellColor;
extern std::function<bool(QWidget* parent, TRVTableProps& props)> AskTableProps;

// "Bullets and Numbering...": the dialog with the caret paragraph's list,
// then ApplyListFormat on the selection.
bool BulletsAndNumbering(TRichViewEdit& editor);

// A side of the cells' border on or off: on for all when any selected cell
// lacks it, else off for all. SetCellBorderSides gives all of them the
// sides.
bool ToggleCellBorder(TRichViewEdit& editor, std::uint8_t side);
bool SetCellBorderSides(TRichViewEdit& editor, std::uint8_t sides);
bool SetCellRotation(TRichViewEdit& editor, int degrees);
bool SetCellColor(TRichViewEdit& editor, TColor color);
// The dialogs for the cell borders, the cell background and the table.
bool CellBorders(TRichViewEdit& editor);
bool CellBackground(TRichViewEdit& editor);
bool TableProperties(TRichViewEdit& editor);

} // namespace RVCommands
