/*
 * Turns a paragraph's properties into dialog fields and carries what the user changed back to the
 * selected paragraphs. The action copies the style at the caret, opens the dialog of its kind on
 * that copy and, on OK, takes the dialog's Props(), which lays the fields' values over the
 * properties the dialog started from. That pair, before and after, goes to ApplyParaPropsChange,
 * which hands on only the fields that differ between the two. Combo box indexes are cast straight
 * to and from enum values, so the order of the entries is part of the contract.
 */
#include "platform/richview/RVParaDialogs.h"

#include "foundation/ui/SystemColors.h"
#include "platform/richview/TRichViewEdit.h"
#include "platform/richview/ovRVALocalize2.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Works on differences, not on whole styles. With a left indent of 0 before and 20 after, a
// centred paragraph indented by 5 gets 20 and stays centred, because the alignment is equal in
// before and after. Equal properties or a read-only editor leave the document untouched.
void ApplyParaPropsChange(TRichViewEdit& editor, const TRVParaProps& before, const TRVParaProps& after) {
    if (before == after || editor.ReadOnly())
        return;
    // The test is between the dialog's two states and never looks at the paragraph's own value, so
    // a field the user left alone keeps whatever each paragraph has.
    const auto take = [](auto& target, const auto& was, const auto& now) {
        if (!(was == now))
            target = now;
    };
    editor.ApplyParaConversion([&](int paraNo) {
        // A copy is edited, because other paragraphs may share this style number; the changed copy
        // gets its number from AddParaStyleIfNeeded.
        TRVParaStyle style = editor.Style().ParaStyle(paraNo);
        take(style.Alignment, before.Alignment, after.Alignment);
        take(style.LeftIndent, before.LeftIndent, after.LeftIndent);
        take(style.RightIndent, before.RightIndent, after.RightIndent);
        take(style.FirstIndent, before.FirstIndent, after.FirstIndent);
        take(style.SpaceBefore, before.SpaceBefore, after.SpaceBefore);
        take(style.SpaceAfter, before.SpaceAfter, after.SpaceAfter);
        // The number means percent or pixels depending on the type, so the two travel together. If
        // only the type were taken when the user goes from percent to exactly, a paragraph at 150
        // percent would end up 150 pixels high per line.
        if (before.LineSpacing != after.LineSpacing || before.LineSpacingType != after.LineSpacingType) {
            style.LineSpacing = after.LineSpacing;
            style.LineSpacingType = after.LineSpacingType;
        }
        take(style.Border.Style, before.Border.Style, after.Border.Style);
        take(style.Border.Width, before.Border.Width, after.Border.Width);
        take(style.Border.Color, before.Border.Color, after.Border.Color);
        take(style.Border.VisibleBorders, before.Border.VisibleBorders, after.Border.VisibleBorders);
        // The four offsets are compared and replaced as one value: a difference on one side brings
        // all four.
        take(style.Border.BorderOffsets, before.Border.BorderOffsets, after.Border.BorderOffsets);
        take(style.Background.Color, before.Background.Color, after.Background.Color);
        take(style.Background.BorderOffsets, before.Background.BorderOffsets, after.Background.BorderOffsets);
        return editor.Style().AddParaStyleIfNeeded(style);
    });
}

namespace {

// The range has to be set before the value: a new spin box accepts 0 to 99 and would cut a
// negative indent or a length of 200 to fit.
QSpinBox* LengthBox(QWidget* parent, int value, int min, int max) {
    auto* box = new QSpinBox(parent);
    box->setRange(min, max);
    box->setSuffix(RVAMsg(rvam_par_Pixels));
    box->setValue(value);
    return box;
}

// The buttons take their captions from the message table, and their roles decide which of the
// box's two signals they raise. The box is a child of the dialog and is deleted with it.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(RVAMsg(rvam_btn_OK), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(RVAMsg(rvam_btn_Cancel), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// one expression.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The lengths the dialogs offer: indents may be negative (a hanging first
// line), spacing not.
constexpr int MaxDialogLength = 10000;

} // namespace

TrvaParagraphDialog::TrvaParagraphDialog(const TRVParaProps& props, QWidget* parent)
    : QDialog(parent), FProps(props) {
    setObjectName(QStringLiteral("rvaParagraphDialog"));
    setWindowTitle(RVAMsg(rvam_par_Title));
    cmbAlignment = Named(new QComboBox(this), "cmbAlignment");
    // The entries must stand in the order of TRVAlignment's values: the index is set from the enum
    // here and cast back to it in Props().
    cmbAlignment->addItems({RVAMsg(rvam_par_AlLeft), RVAMsg(rvam_par_AlRight), RVAMsg(rvam_par_AlCenter),
                            RVAMsg(rvam_par_AlJustify)});
    cmbAlignment->setCurrentIndex(int(props.Alignment));
    spnLeftIndent =
        Named(LengthBox(this, props.LeftIndent, -MaxDialogLength, MaxDialogLength), "spnLeftIndent");
    spnRightIndent =
        Named(LengthBox(this, props.RightIndent, -MaxDialogLength, MaxDialogLength), "spnRightIndent");
    spnFirstIndent =
        Named(LengthBox(this, props.FirstIndent, -MaxDialogLength, MaxDialogLength), "spnFirstIndent");
    spnSpaceBefore = Named(LengthBox(this, props.SpaceBefore, 0, MaxDialogLength), "spnSpaceBefore");
    spnSpaceAfter = Named(LengthBox(this, props.SpaceAfter, 0, MaxDialogLength), "spnSpaceAfter");
    cmbLineSpacing = Named(new QComboBox(this), "cmbLineSpacing");
    // Same rule as for the alignment: the order is that of TRVLineSpacingType.
    cmbLineSpacing->addItems({RVAMsg(rvam_par_LSPercent), RVAMsg(rvam_par_LSBetween),
                              RVAMsg(rvam_par_LSAtLeast), RVAMsg(rvam_par_LSExactly)});
    cmbLineSpacing->setCurrentIndex(int(props.LineSpacingType));
    // Not made by LengthBox, since its suffix is not fixed but follows the type chosen beside it.
    spnLineSpacing = Named(new QSpinBox(this), "spnLineSpacing");
    spnLineSpacing->setRange(0, MaxDialogLength);
    spnLineSpacing->setValue(props.LineSpacing);
    // Only the suffix follows the type; the number stays as it is, so 100 % turns into 100 pixels
    // until the user edits it.
    const auto lineUnit = [this] {
        spnLineSpacing->setSuffix(cmbLineSpacing->currentIndex() == int(TRVLineSpacingType::Percent)
                                      ? QStringLiteral(" %")
                                      : RVAMsg(rvam_par_Pixels));
    };
    // The index was set before the connection below exists, so the first suffix has to be put by
    // hand.
    lineUnit();
    connect(cmbLineSpacing, &QComboBox::currentIndexChanged, this, lineUnit);

    auto* form = new QFormLayout;
    form->addRow(RVAMsg(rvam_par_Alignment), cmbAlignment);
    form->addRow(RVAMsg(rvam_par_LeftIndent), spnLeftIndent);
    form->addRow(RVAMsg(rvam_par_RightIndent), spnRightIndent);
    form->addRow(RVAMsg(rvam_par_FirstIndent), spnFirstIndent);
    form->addRow(RVAMsg(rvam_par_SpaceBefore), spnSpaceBefore);
    form->addRow(RVAMsg(rvam_par_SpaceAfter), spnSpaceAfter);
    auto* spacing = new QHBoxLayout;
    spacing->addWidget(cmbLineSpacing);
    spacing->addWidget(spnLineSpacing);
    form->addRow(RVAMsg(rvam_par_LineSpacing), spacing);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

// Starts from the properties the dialog was given, so what it has no field for, such as the border
// and the background, comes back unchanged and is not seen as a difference later.
TRVParaProps TrvaParagraphDialog::Props() const {
    TRVParaProps props = FProps;
    props.Alignment = TRVAlignment(cmbAlignment->currentIndex());
    props.LeftIndent = spnLeftIndent->value();
    props.RightIndent = spnRightIndent->value();
    props.FirstIndent = spnFirstIndent->value();
    props.SpaceBefore = spnSpaceBefore->value();
    props.SpaceAfter = spnSpaceAfter->value();
    props.LineSpacingType = TRVLineSpacingType(cmbLineSpacing->currentIndex());
    props.LineSpacing = spnLineSpacing->value();
    return props;
}

// The two colours live in members, as a button cannot hold one; the buttons only show them as
// icons. The background is split in two: the check box says whether there is one, FBackColor which
// colour it has.
TrvaParaBorderDialog::TrvaParaBorderDialog(const TRVParaProps& props, QWidget* parent)
    : QDialog(parent), FProps(props), FBorderColor(props.Border.Color), FBackColor(props.Background.Color) {
    setObjectName(QStringLiteral("rvaParaBorderDialog"));
    setWindowTitle(RVAMsg(rvam_brd_Title));
    ChooseColor = [this](const QColor& initial) { return QColorDialog::getColor(initial, this); };

    auto* border = new QGroupBox(RVAMsg(rvam_brd_Border), this);
    cmbStyle = Named(new QComboBox(border), "cmbStyle");
    // The order is that of TRVBorderStyle, as the index is cast both ways.
    cmbStyle->addItems({RVAMsg(rvam_brd_None), RVAMsg(rvam_brd_Single), RVAMsg(rvam_brd_Double),
                        RVAMsg(rvam_brd_Dotted), RVAMsg(rvam_brd_Dashed)});
    cmbStyle->setCurrentIndex(int(props.Border.Style));
    spnWidth = Named(LengthBox(border, props.Border.Width, 1, RVLimits::MaxLineWidth), "spnWidth");
    btnBorderColor = Named(new QPushButton(RVAMsg(rvam_brd_Color), border), "btnBorderColor");
    chkLeft = Named(new QCheckBox(RVAMsg(rvam_brd_Left), border), "chkLeft");
    chkTop = Named(new QCheckBox(RVAMsg(rvam_brd_Top), border), "chkTop");
    chkRight = Named(new QCheckBox(RVAMsg(rvam_brd_Right), border), "chkRight");
    chkBottom = Named(new QCheckBox(RVAMsg(rvam_brd_Bottom), border), "chkBottom");
    chkLeft->setChecked(props.Border.VisibleBorders & rvbLeft);
    chkTop->setChecked(props.Border.VisibleBorders & rvbTop);
    chkRight->setChecked(props.Border.VisibleBorders & rvbRight);
    chkBottom->setChecked(props.Border.VisibleBorders & rvbBottom);
    // One box stands for four offsets and shows the left one; Props() compares with that same left
    // offset to tell whether the user changed it.
    spnPadding = Named(LengthBox(border, props.Border.BorderOffsets.Left, 0, MaxDialogLength), "spnPadding");
    auto* sides = new QHBoxLayout;
    for (QCheckBox* side : {chkLeft, chkTop, chkRight, chkBottom})
        sides->addWidget(side);
    auto* borderForm = new QFormLayout(border);
    borderForm->addRow(RVAMsg(rvam_brd_Style), cmbStyle);
    borderForm->addRow(RVAMsg(rvam_brd_Width), spnWidth);
    borderForm->addRow(QString(), btnBorderColor);
    borderForm->addRow(sides);
    borderForm->addRow(RVAMsg(rvam_brd_Padding), spnPadding);

    auto* back = new QGroupBox(RVAMsg(rvam_brd_Background), this);
    chkBackground = Named(new QCheckBox(RVAMsg(rvam_brd_BackUse), back), "chkBackground");
    // Set before the toggled signal is connected: ShowColors() uses btnBackColor, which is only
    // created on the next line.
    chkBackground->setChecked(props.Background.Color != clNone);
    btnBackColor = Named(new QPushButton(RVAMsg(rvam_brd_BackColor), back), "btnBackColor");
    auto* backLayout = new QHBoxLayout(back);
    backLayout->addWidget(chkBackground);
    backLayout->addWidget(btnBackColor);

    connect(btnBorderColor, &QPushButton::clicked, this, [this] {
        // An empty ChooseColor counts as a cancelled choice: the invalid colour leaves the present
        // one in place.
        const QColor chosen = ChooseColor ? ChooseColor(ToQColor(FBorderColor)) : QColor();
        if (chosen.isValid())
            SetBorderColor(FromQColor(chosen));
    });
    connect(btnBackColor, &QPushButton::clicked, this, [this] {
        // Without a background there is no colour to start from, so the choice opens on white.
        const QColor initial = FBackColor != clNone ? ToQColor(FBackColor) : QColor(Qt::white);
        const QColor chosen = ChooseColor ? ChooseColor(initial) : QColor();
        if (chosen.isValid())
            SetBackColor(FromQColor(chosen));
    });
    connect(chkBackground, &QCheckBox::toggled, this, [this] { ShowColors(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(border);
    layout->addWidget(back);
    layout->addWidget(OkCancel(this));
    // Nothing has called ShowColors() so far, so the first swatches and the enabled state of the
    // background button are set here.
    ShowColors();
}

void TrvaParaBorderDialog::SetBorderColor(TColor color) {
    FBorderColor = color;
    ShowColors();
}

// Unticking hides the colour without forgetting it: with red chosen, unticking answers clNone and
// ticking again answers red.
TColor TrvaParaBorderDialog::BackColor() const {
    return chkBackground->isChecked() ? FBackColor : clNone;
}

// Passing clNone unticks the box and also drops the remembered colour, so a later tick begins with
// white. The call to ShowColors() is needed although toggled is connected to it: that signal does
// not come when the box already has the wanted state, as when one colour replaces another.
void TrvaParaBorderDialog::SetBackColor(TColor color) {
    FBackColor = color;
    chkBackground->setChecked(color != clNone);
    ShowColors();
}

// Brings the buttons in line with the members and the check box. It can also change FBackColor, so
// it is more than a repaint.
void TrvaParaBorderDialog::ShowColors() {
    // A swatch of the colour beside each button's caption.
    const auto swatch = [](TColor color) {
        QPixmap pixmap(16, 16);
        const QColor shown = ToQColor(color);
        // A new pixmap's contents are undefined, so it is filled even where there is no valid
        // colour to show.
        pixmap.fill(shown.isValid() ? shown : QColor(Qt::transparent));
        return QIcon(pixmap);
    };
    // A ticked box always has a colour, so BackColor() cannot answer clNone while it is ticked.
    // This comes before the swatches, which would otherwise show the missing colour.
    if (chkBackground->isChecked() && FBackColor == clNone)
        FBackColor = FromQColor(QColor(Qt::white));
    btnBorderColor->setIcon(swatch(FBorderColor));
    btnBackColor->setIcon(swatch(BackColor()));
    btnBackColor->setEnabled(chkBackground->isChecked());
}

TRVParaProps TrvaParaBorderDialog::Props() const {
    TRVParaProps props = FProps;
    props.Border.Style = TRVBorderStyle(cmbStyle->currentIndex());
    props.Border.Width = spnWidth->value();
    props.Border.Color = FBorderColor;
    // Built up from zero, so that a side the user unticked loses its bit.
    std::uint8_t sides = 0;
    if (chkLeft->isChecked())
        sides |= rvbLeft;
    if (chkTop->isChecked())
        sides |= rvbTop;
    if (chkRight->isChecked())
        sides |= rvbRight;
    if (chkBottom->isChecked())
        sides |= rvbBottom;
    props.Border.VisibleBorders = sides;
    // The padding, unless the user left it, is the same on every side (the
    // one value RTF and Word keep); the background keeps its own offsets.
    const int padding = spnPadding->value();
    // With a left offset of 2 and a top one of 5 the box shows 2: left at 2, both stay as they
    // were; set to 4, all four sides become 4.
    if (padding != FProps.Border.BorderOffsets.Left)
        props.Border.BorderOffsets = {padding, padding, padding, padding};
    props.Background.Color = BackColor();
    return props;
}

// The kind fixes the name, the texts and the dialog that Execute() opens. ExecDialog can be
// replaced after construction, which lets Execute() run without a modal loop.
TrvActionParaDialog::TrvActionParaDialog(TKind kind, QObject* parent) : QAction(parent), FKind(kind) {
    setObjectName(kind == TKind::Paragraph ? QStringLiteral("rvActionParagraph")
                                           : QStringLiteral("rvActionParaBorder"));
    setText(RVAMsg(kind == TKind::Paragraph ? rvam_act_Paragraph : rvam_act_ParaBorder));
    setStatusTip(RVAMsg(kind == TKind::Paragraph ? rvam_act_ParagraphH : rvam_act_ParaBorderH));
    ExecDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

// FControl empties itself when its editor is destroyed, and the focused view is then used. The
// cast gives null where that view is not an editor.
TRichViewEdit* TrvActionParaDialog::Editor() const {
    if (FControl)
        return FControl;
    return qobject_cast<TRichViewEdit*>(TRichView::FocusedView());
}

bool TrvActionParaDialog::Execute() {
    TRichViewEdit* editor = Editor();
    if (!editor || editor->ReadOnly() || !ExecDialog)
        return false;
    // Held by value: applying the change can add styles to the sheet, while before is still being
    // compared for each paragraph.
    const TRVParaProps before = editor->Style().ParaStyle(editor->CurParaStyleNo());
    TRVParaProps after;
    if (FKind == TKind::Paragraph) {
        TrvaParagraphDialog dialog(before, editor->window());
        if (!ExecDialog(dialog))
            return false;
        // Read while the dialog is still in scope, as its fields are destroyed with it.
        after = dialog.Props();
    } else {
        TrvaParaBorderDialog dialog(before, editor->window());
        if (!ExecDialog(dialog))
            return false;
        after = dialog.Props();
    }
    // OK without a change answers false, just like Cancel, so true means that a difference was
    // handed on.
    if (after == before)
        return false;
    ApplyParaPropsChange(*editor, before, after);
    return true;
}
