/*
 * Shows a colour as a swatch on a tool button and lets the user change it from the button's menu:
 * the default colour, the palette, or a colour dialog. The colour itself is held by the palette,
 * which Color and SetColor go through. The dialog and its list of custom colours are shared by all
 * buttons and made at first need. Custom colours go from the list to the dialog before it opens
 * and back after it is accepted.
 */
#include "foundation/ui/ovColorButton.h"

#include "foundation/text/TTntStringList.h"
#include "foundation/ui/CustomColorSet.h"
#include "foundation/ui/SystemColors.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

constexpr int CustomColorCount = 16;

struct TSharedColorDialog {
    QColorDialog* Dialog = nullptr;
    TTntStringList* CustomColors = nullptr;
};

TSharedColorDialog& Shared() {
    static TSharedColorDialog shared;
    return shared;
}

// Freed with the application object, while widgets may still be deleted.
void FreeSharedColorDialog() {
    TSharedColorDialog& shared = Shared();
    delete shared.Dialog;
    delete shared.CustomColors;
    // Cleared so that ColorDialog and CustomColorsAccess give null from now on, not freed objects.
    shared = {};
}

TSharedColorDialog& EnsureSharedColorDialog() {
    TSharedColorDialog& shared = Shared();
    // Dialog and list are made together, so testing one is enough. The dialog has no parent; the
    // post routine frees both.
    if (!shared.Dialog) {
        shared.Dialog = new QColorDialog;
        // The desktop's own colour dialogs have no custom colours.
        shared.Dialog->setOption(QColorDialog::DontUseNativeDialog);
        shared.CustomColors = new TTntStringList;
        qAddPostRoutine(FreeSharedColorDialog);
    }
    return shared;
}

// Indexes 0 to 15 give "ColorA" to "ColorP".
QString CustomColorKey(int index) {
    return QStringLiteral("Color") + QChar(u'A' + index);
}

// The list's colours into the dialog; a missing or unreadable one is white.
void ApplyCustomColors(const TTntStringList& list) {
    for (int i = 0; i < CustomColorCount; ++i) {
        bool ok = false;
        // Read as hexadecimal. Text that does not fit an int, such as "FF000000", fails here and
        // becomes white; of the rest the low 24 bits count.
        const int value = list.Values(CustomColorKey(i)).toInt(&ok, 16);
        QColorDialog::setCustomColor(i, ToQColor(ok ? TColor(value & 0xFFFFFF) : RGB(255, 255, 255)));
    }
}

void ReadCustomColors(TTntStringList& list) {
    for (int i = 0; i < CustomColorCount; ++i) {
        const TColor color = FromQColor(QColorDialog::customColor(i));
        // Six upper-case digits with leading zeros, so the same colour always gives the same text,
        // which the comparison in OtherClick needs.
        list.SetValues(CustomColorKey(i), QStringLiteral("%1").arg(color, 6, 16, QChar(u'0')).toUpper());
    }
}

} // namespace

TOvColorButton::TOvColorButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setText(QStringLiteral(".....")); // only sizes the swatch, in every form
    auto* menu = new QMenu(this);
    FDefaultItem = menu->addAction(QStringLiteral("Default"));
    menu->addSeparator();
    FPalette = new TColorPalette(menu);
    menu->addAction(FPalette);
    menu->addSeparator();
    FOtherItem = menu->addAction(QStringLiteral("Other..."));
    setMenu(menu);

    QObject::connect(FDefaultItem, &QAction::triggered, this, [this] { DefaultClick(); });
    QObject::connect(FOtherItem, &QAction::triggered, this, [this] { OtherClick(); });
    FPalette->OnChange = [this](TCustomColorSet&) {
        update();
        if (OnChange)
            OnChange(*this);
    };
}

TOvColorButton::~TOvColorButton() {
    // The menu is a child of the button and is deleted only by the base class, when this class's
    // members are already gone; the callback must not reach them then.
    FPalette->OnChange = nullptr;
}

QString TOvColorButton::CaptionDefault() const {
    return FDefaultItem->text();
}

void TOvColorButton::SetCaptionDefault(const QString& caption) {
    FDefaultItem->setText(caption);
}

QString TOvColorButton::CaptionOther() const {
    return FOtherItem->text();
}

void TOvColorButton::SetCaptionOther(const QString& caption) {
    FOtherItem->setText(caption);
}

TColor TOvColorButton::Color() const {
    return FPalette->Color();
}

void TOvColorButton::SetColor(TColor color) {
    FPalette->SetColor(color);
    update();
}

// Null until a button has opened the dialog or the custom colours were set or read.
QColorDialog* TOvColorButton::ColorDialog() {
    return Shared().Dialog;
}

TTntStringList* TOvColorButton::CustomColorsAccess() {
    return Shared().CustomColors;
}

void TOvColorButton::SetDialogCustomColors(const QString& commaText) {
    TSharedColorDialog& shared = EnsureSharedColorDialog();
    shared.CustomColors->SetCommaText(commaText);
    ApplyCustomColors(*shared.CustomColors);
}

QString TOvColorButton::DialogCustomColors() {
    TSharedColorDialog& shared = EnsureSharedColorDialog();
    ReadCustomColors(*shared.CustomColors);
    return shared.CustomColors->CommaText();
}

void TOvColorButton::DefaultClick() {
    SetColor(FColorDefault);
    if (OnChange)
        OnChange(*this);
}

void TOvColorButton::OtherClick() {
    TSharedColorDialog& shared = EnsureSharedColorDialog();
    const TColor current = Color();
    // clNone has no valid QColor, so the dialog starts at white.
    shared.Dialog->setCurrentColor(current == clNone ? QColor(Qt::white) : ToQColor(current));
    if (OnPopuplateCustomColors)
        OnPopuplateCustomColors(*this);
    // Taken after the callback has had its chance to fill the list, so what the callback changes
    // does not count as a change made in the dialog.
    const QString before = shared.CustomColors->Text();
    ApplyCustomColors(*shared.CustomColors);
    // Cancelling leaves colour and list as they were; the next OtherClick sets the dialog's custom
    // colours from the list again.
    if (shared.Dialog->exec() != QDialog::Accepted)
        return;
    SetColor(FromQColor(shared.Dialog->currentColor()));
    // Read back before OnChange, so that handler already finds the new custom colours in the list.
    ReadCustomColors(*shared.CustomColors);
    if (OnChange)
        OnChange(*this);
    if (OnCustomColorsChanged && shared.CustomColors->Text() != before)
        OnCustomColorsChanged(*this);
}

QSize TOvColorButton::sizeHint() const {
    return {33, 19};
}

void TOvColorButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    const QPalette& colors = palette();
    p.fillRect(rect(), colors.color(QPalette::Button)); // whatever the style paints around it
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Without text and icon the style draws only the button and its menu mark, leaving the middle
    // for the swatch.
    option.text.clear();
    option.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, option);

    // The swatch takes the place the caption would have; the caption only
    // gives it its width.
    QRect client = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    client.adjust(2, 2, -2, -2);
    client.setRight(client.right() - style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this));
    const QFontMetrics metrics(font());
    QRect caption(0, 0, metrics.horizontalAdvance(text()), metrics.height());
    caption.moveCenter(client.center());
    // On a button smaller than the caption the swatch is cut to the space there is.
    caption &= client;

    const TColor color = Color();
    // No colour is shown as a cross-hatched swatch, to tell it from a plain one.
    if (color == clNone) {
        const QColor shadow = colors.color(QPalette::Dark);
        p.fillRect(caption, colors.color(QPalette::Button));
        p.fillRect(caption, QBrush(shadow, Qt::DiagCrossPattern));
        p.setPen(shadow);
    } else {
        p.fillRect(caption, ToQColor(color));
        p.setPen(ToQColor(color));
    }
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws drawRect's right and bottom lines one pixel outside the rectangle,
    // hence the smaller one. The outline follows the whole client area, not the swatch.
    p.drawRect(client.adjusted(0, 0, -1, -1));
}
