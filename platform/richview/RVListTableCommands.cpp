/*
 * Runs three modal dialogs and a colour picker over the editor and applies their answers to the
 * cells, the table or the selected paragraphs. A command first reads the values at the caret into
 * a plain settings struct or colour, hands that to a replaceable Ask function, and goes on only
 * when the answer is true. The change itself goes through ChangeCells, ChangeTable or
 * ApplyListFormat, whose result the command returns. For cells and tables, the callback given to
 * the editor writes the new values and reports whether anything differed. The dialogs hold only
 * widget state and a colour, so SetSettings or SetProps has to run before exec, and Settings or
 * Props after it.
 */
#include "platform/richview/RVListTableCommands.h"

#include "foundation/ui/SystemColors.h"
#include "platform/richview/TRichViewEdit.h"
#include "platform/richview/ovRVALocalize2.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// The box belongs to the dialog, which deletes it. Its two signals end exec() with Accepted or
// Rejected, the result the Ask functions test.
QDialogButtonBox* OkCancel(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // Replaces Qt's own captions, so that the buttons follow the action messages like the rest of
    // the dialog.
    buttons->button(QDialogButtonBox::Ok)->setText(RVAMsg(rvam_btn_OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(RVAMsg(rvam_btn_Cancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

// The range must be set before a caller's setValue: a new QSpinBox runs from 0 to 99 and would
// clip a larger value.
QSpinBox* SpinBox(QWidget* parent, int lo, int hi, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setRange(lo, hi);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A button that chooses a colour into color, showing it.
QPushButton* ColorButton(QWidget* parent, const QString& text, TColor& color, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // The lambda keeps a reference to color, so the variable must live as long as the button can
    // be clicked. Both dialogs pass their own FColor member and themselves as parent, which
    // satisfies this.
    QObject::connect(button, &QPushButton::clicked, parent, [parent, &color, text] {
        // clNone is not a colour the picker can show, so it opens on white. The title is the
        // button's text without the mnemonic mark and dots: "&Color..." would give "Color".
        const QColor chosen = QColorDialog::getColor(ToQColor(color == clNone ? RGB(255, 255, 255) : color), parent,
                                                     QString(text).remove(u'&').remove(QLatin1String("...")));
        // A cancelled picker returns an invalid colour; the old one, clNone included, then stays.
        if (chosen.isValid())
            color = FromQColor(chosen);
    });
    return button;
}

} // namespace

// --- Bullets and Numbering ---------------------------------------------------------------------

TRVBulletsNumberingDialog::TRVBulletsNumberingDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(RVAMsg(rvam_ln_Title));
    setObjectName(QStringLiteral("frmBulletsNumbering"));
    auto* form = new QFormLayout;
    FKind = new QComboBox(this);
    FKind->setObjectName(QStringLiteral("cmbListKind"));
    // The combo index is cast straight to TRVListKind and back, so a new kind needs its entry at
    // the matching place here: Decimal, third in the list, is index 2.
    for (const TRVAMessageID id : {rvam_ln_None, rvam_ln_Bullet, rvam_ln_Decimal, rvam_ln_LowerAlpha, rvam_ln_UpperAlpha,
                                   rvam_ln_LowerRoman, rvam_ln_UpperRoman})
        FKind->addItem(RVAMsg(id)); // in the order of TRVListKind
    FLevel = SpinBox(this, 1, TRVParaProps::MaxListLevel + 1, "spnListLevel");
    FStart = SpinBox(this, 1, TRVParaProps::MaxListStart, "spnListStart");
    form->addRow(RVAMsg(rvam_ln_Kind), FKind);
    form->addRow(RVAMsg(rvam_ln_Level), FLevel);
    form->addRow(RVAMsg(rvam_ln_Start), FStart);
    // A start number means something only for numbered kinds, so the box is greyed for None and
    // Bullet. Its value is kept and still returned by Settings.
    const auto numbered = [this] { FStart->setEnabled(IsNumberedList(TRVListKind(FKind->currentIndex()))); };
    connect(FKind, &QComboBox::currentIndexChanged, this, numbered);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(*this));
    // Comes last because it writes to all three widgets; it gives the dialog the defaults of
    // TRVListSettings.
    SetSettings({});
}

void TRVBulletsNumberingDialog::SetSettings(const TRVListSettings& settings) {
    FKind->setCurrentIndex(int(settings.Kind));
    FLevel->setValue(settings.Level + 1); // shown from 1
    FStart->setValue(settings.Start);
    // Set directly as well, since currentIndexChanged is not sent when the index stays the same.
    FStart->setEnabled(IsNumberedList(settings.Kind));
}

TRVListSettings TRVBulletsNumberingDialog::Settings() const {
    // A combo without a selection has index -1, which the clamp turns into 0, the None entry. The
    // level goes back to counting from 0: a shown 3 is returned as 2.
    return {TRVListKind(std::clamp(FKind->currentIndex(), 0, int(LastListKind))), FLevel->value() - 1, FStart->value()};
}

// --- Cell borders ----------------------------------------------------------------------------------

TRVCellBordersDialog::TRVCellBordersDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(RVAMsg(rvam_cb_Title));
    setObjectName(QStringLiteral("frmCellBorders"));
    auto* sides = new QHBoxLayout;
    // The order left, top, right, bottom must match DialogSides, since check box i stands for bit
    // i of that array.
    const std::pair<TRVAMessageID, const char*> boxes[] = {
        {rvam_cb_Left, "chkLeft"}, {rvam_cb_Top, "chkTop"}, {rvam_cb_Right, "chkRight"}, {rvam_cb_Bottom, "chkBottom"}};
    for (size_t i = 0; i < 4; ++i) {
        FSides[i] = new QCheckBox(RVAMsg(boxes[i].first), this);
        FSides[i]->setObjectName(QLatin1String(boxes[i].second));
        sides->addWidget(FSides[i]);
    }
    FWidth = SpinBox(this, -1, RVLimits::MaxLineWidth, "spnBorderWidth");
    // Qt shows the special text only at the minimum of the range, so -1 has to remain the lowest
    // value of this box.
    FWidth->setSpecialValueText(RVAMsg(rvam_cb_TableColor)); // -1: as the table
    auto* form = new QFormLayout;
    form->addRow(RVAMsg(rvam_cb_Width), FWidth);
    form->addRow(ColorButton(this, RVAMsg(rvam_cb_Color), FColor, "btnBorderColor"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addLayout(form);
    layout->addWidget(OkCancel(*this));
}

namespace {
// The border bit behind each check box, used in both directions by SetSettings and Settings.
constexpr std::uint8_t DialogSides[4] = {rvbLeft, rvbTop, rvbRight, rvbBottom};
}

void TRVCellBordersDialog::SetSettings(const TRVCellBorderSettings& settings) {
    for (size_t i = 0; i < 4; ++i)
        FSides[i]->setChecked(settings.Sides & DialogSides[i]);
    FWidth->setValue(settings.Width);
    // The colour has no widget of its own: it waits in FColor until the button changes it, so an
    // untouched clNone comes back as clNone.
    FColor = settings.Color;
}

TRVCellBorderSettings TRVCellBordersDialog::Settings() const {
    TRVCellBorderSettings settings;
    // The struct starts with rvbAll; without this reset, OR-ing in the checked sides could never
    // leave one out.
    settings.Sides = 0;
    for (size_t i = 0; i < 4; ++i)
        if (FSides[i]->isChecked())
            settings.Sides |= DialogSides[i];
    settings.Width = FWidth->value();
    settings.Color = FColor;
    return settings;
}

// --- Table properties ------------------------------------------------------------------------------

TRVTablePropertiesDialog::TRVTablePropertiesDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(RVAMsg(rvam_tp_Title));
    setObjectName(QStringLiteral("frmTableProperties"));
    FWidth = SpinBox(this, 0, RVLimits::MaxTableLength, "spnTableWidth");
    FBorder = SpinBox(this, 0, RVLimits::MaxLineWidth, "spnTableBorder");
    FCellBorder = SpinBox(this, 0, RVLimits::MaxLineWidth, "spnCellBorder");
    FSpacing = SpinBox(this, 0, RVLimits::MaxLineWidth, "spnCellSpacing");
    FPadding = SpinBox(this, 0, RVLimits::MaxLineWidth, "spnCellPadding");
    auto* form = new QFormLayout;
    form->addRow(RVAMsg(rvam_tp_Width), FWidth);
    form->addRow(RVAMsg(rvam_tp_Border), FBorder);
    form->addRow(RVAMsg(rvam_tp_CellBorder), FCellBorder);
    form->addRow(RVAMsg(rvam_tp_Spacing), FSpacing);
    form->addRow(RVAMsg(rvam_tp_Padding), FPadding);
    form->addRow(ColorButton(this, RVAMsg(rvam_tp_Color), FColor, "btnTableColor"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(*this));
}

void TRVTablePropertiesDialog::SetProps(const TRVTableProps& props) {
    // A width in percent shows as automatic; it stays unless changed.
    FWidth->setValue(std::max(props.BestWidth, 0));
    FBorder->setValue(props.BorderWidth);
    FCellBorder->setValue(props.CellBorderWidth);
    FSpacing->setValue(props.CellHSpacing);
    FPadding->setValue(props.CellPadding);
    FColor = props.Color;
}

// Takes the table's current props by value and overwrites only what the dialog edits, so that the
// other fields pass through unchanged.
TRVTableProps TRVTablePropertiesDialog::Props(TRVTableProps props) const {
    // Compares with what SetProps displayed, not with the stored width. A BestWidth of -50 is
    // shown as 0: leaving 0 keeps -50, while entering 300 stores 300.
    if (FWidth->value() != std::max(props.BestWidth, 0))
        props.BestWidth = FWidth->value();
    props.BorderWidth = FBorder->value();
    props.CellBorderWidth = FCellBorder->value();
    props.CellHSpacing = props.CellVSpacing = FSpacing->value();
    props.CellPadding = FPadding->value();
    props.Color = FColor;
    return props;
}

// --- Commands ----------------------------------------------------------------------------------------

namespace RVCommands {

// The settings are written only after OK, so a cancelled dialog leaves the caller's struct as it
// was. The same holds for the other Ask functions.
std::function<bool(QWidget*, TRVListSettings&)> AskListSettings = [](QWidget* parent, TRVListSettings& settings) {
    TRVBulletsNumberingDialog dialog(parent);
    dialog.SetSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Settings();
    return true;
};

std::function<bool(QWidget*, TRVCellBorderSettings&)> AskCellBorders = [](QWidget* parent,
                                                                           TRVCellBorderSettings& settings) {
    TRVCellBordersDialog dialog(parent);
    dialog.SetSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Settings();
    return true;
};

std::function<bool(QWidget*, TColor&)> AskCellColor = [](QWidget* parent, TColor& color) {
    const QColor chosen = QColorDialog::getColor(ToQColor(color == clNone ? RGB(255, 255, 255) : color), parent,
                                                 RVAMsg(rvam_act_TableCellBackground).remove(u'&').remove(QLatin1String("...")));
    if (!chosen.isValid())
        return false;
    color = FromQColor(chosen);
    return true;
};

std::function<bool(QWidget*, TRVTableProps&)> AskTableProps = [](QWidget* parent, TRVTableProps& props) {
    TRVTablePropertiesDialog dialog(parent);
    dialog.SetProps(props);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The current props go in as the base, which carries the fields without a widget over to the
    // result.
    props = dialog.Props(props);
    return true;
};

// An empty AskListSettings counts as a cancelled dialog, as do the other Ask functions in their
// commands.
bool BulletsAndNumbering(TRichViewEdit& editor) {
    if (editor.ReadOnly() || !AskListSettings)
        return false;
    TRVListSettings settings;
    const TRVParaStyle& para = std::as_const(editor.Style()).ParaStyle(editor.CurParaStyleNo());
    settings.Kind = editor.CurListKind();
    // Outside a list the dialog proposes decimal numbering instead of None, so that pressing OK at
    // once makes a list. None can still be chosen there.
    if (settings.Kind == TRVListKind::None)
        settings.Kind = TRVListKind::Decimal;
    settings.Level = editor.CurListLevel();
    // A paragraph already in a list offers its own start number; otherwise numbering begins at 1.
    settings.Start = para.ListKind != TRVListKind::None ? para.ListStart : 1;
    if (!AskListSettings(&editor, settings))
        return false;
    return editor.ApplyListFormat(settings.Kind, settings.Start, settings.Level);
}

bool SetCellBorderSides(TRichViewEdit& editor, std::uint8_t sides) {
    return editor.ChangeCells([sides](TRVTableCell& cell, TRVStyle&) {
        // Compared before the assignment, because afterwards the two are equal and no change could
        // be reported.
        const bool changed = cell.VisibleBorders != sides;
        cell.VisibleBorders = sides;
        return changed;
    });
}

bool ToggleCellBorder(TRichViewEdit& editor, std::uint8_t side) {
    TRVTableSpot spot;
    if (!editor.TableAtCaret(spot))
        return false;
    // Looks at the whole block before anything is changed, since one decision must hold for all
    // cells. With one cell showing left and top and another only left, toggling top finds it
    // missing and turns it on for both; toggling again finds it on both and clears it.
    bool all = true;
    for (int r = spot.Row; r < spot.Row + spot.RowCount; ++r)
        for (int c = spot.Col; c < spot.Col + spot.ColCount; ++c) {
            // A position covered by a merged cell is answered by the cell that owns it; a position
            // without an owner has no say.
            int ownerRow = 0, ownerCol = 0;
            if (const TRVTableCell* cell = spot.Table->CellOwner(r, c, ownerRow, ownerCol))
                all = all && (cell->VisibleBorders & side);
        }
    return editor.ChangeCells([&](TRVTableCell& cell, TRVStyle&) {
        // Only the bit of this side is touched. The operators work on int, hence the cast back to
        // the byte.
        cell.VisibleBorders = std::uint8_t(all ? cell.VisibleBorders & ~side : cell.VisibleBorders | side);
        return true;
    });
}

bool SetCellRotation(TRichViewEdit& editor, int degrees) {
    // Only upright and the two quarter turns are accepted; 180 or -90 returns false before any
    // cell is touched.
    if (degrees != 0 && degrees != 90 && degrees != 270)
        return false;
    return editor.ChangeCells([degrees](TRVTableCell& cell, TRVStyle&) {
        const bool changed = cell.Rotation != degrees;
        cell.Rotation = degrees;
        return changed;
    });
}

bool SetCellColor(TRichViewEdit& editor, TColor color) {
    return editor.ChangeCells([color](TRVTableCell& cell, TRVStyle&) {
        const bool changed = cell.Color != color;
        cell.Color = color;
        return changed;
    });
}

namespace {

// The caret's cell (the first of the selection), or nullptr.
const TRVTableCell* SpotCell(TRichViewEdit& editor) {
    TRVTableSpot spot;
    if (!editor.TableAtCaret(spot))
        return nullptr;
    int ownerRow = 0, ownerCol = 0;
    // Asks for the owner, so a caret position covered by a merged cell yields that merged cell.
    return spot.Table->CellOwner(spot.Row, spot.Col, ownerRow, ownerCol);
}

} // namespace

bool CellBorders(TRichViewEdit& editor) {
    const TRVTableCell* cell = SpotCell(editor);
    if (!cell || editor.ReadOnly() || !AskCellBorders)
        return false;
    // The values are copied before the dialog opens, and the cell pointer is not used after it.
    // The first cell's borders are the starting point for all the cells changed below.
    TRVCellBorderSettings settings{cell->VisibleBorders, cell->BorderWidth, cell->BorderColor};
    if (!AskCellBorders(&editor, settings))
        return false;
    return editor.ChangeCells([&](TRVTableCell& target, TRVStyle&) {
        const bool changed = target.VisibleBorders != settings.Sides || target.BorderWidth != settings.Width
                             || target.BorderColor != settings.Color;
        target.VisibleBorders = settings.Sides;
        // The spin box already keeps to this range, but AskCellBorders can be replaced by a
        // function that does not.
        target.BorderWidth = std::clamp(settings.Width, -1, RVLimits::MaxLineWidth);
        target.BorderColor = settings.Color;
        return changed;
    });
}

bool CellBackground(TRichViewEdit& editor) {
    const TRVTableCell* cell = SpotCell(editor);
    if (!cell || editor.ReadOnly() || !AskCellColor)
        return false;
    TColor color = cell->Color;
    // A cancelled picker stops the expression here, so SetCellColor runs only with a chosen
    // colour.
    return AskCellColor(&editor, color) && SetCellColor(editor, color);
}

bool TableProperties(TRichViewEdit& editor) {
    TRVTableSpot spot;
    // TableAtCaret is tested last and fills spot, so spot.Table is read below only after it has
    // succeeded.
    if (editor.ReadOnly() || !AskTableProps || !editor.TableAtCaret(spot))
        return false;
    TRVTableProps props = spot.Table->Props();
    if (!AskTableProps(&editor, props))
        return false;
    return editor.ChangeTable([&](TRVTableItem& table) {
        // A copy taken before SetProps, so that pressing OK without an edit compares equal and
        // reports no change.
        const TRVTableProps old = table.Props();
        table.SetProps(props);
        return !(old == props);
    });
}

} // namespace RVCommands
