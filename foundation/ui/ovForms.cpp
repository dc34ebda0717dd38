/*
 * Ties a dialog's life to the main form, the application's font face and its stored placement, and
 * holds arithmetic helpers for laying out controls. The creation of the native window reaches
 * CreateParams through event(), showing the dialog restores its placement, and done() saves it
 * before the dialog hides. The helpers read current geometry, so widths have to be settled before
 * neighbours are placed by them.
 */
#include "foundation/ui/ovForms.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/ui/FormUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QShowEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>

namespace {

// A QPointer turns null by itself when the form is destroyed, so ApplicationMainForm never returns
// a dangling pointer.
QPointer<QWidget>& MainForm() {
    static QPointer<QWidget> form;
    return form;
}

} // namespace

void SetApplicationMainForm(QWidget* form) {
    MainForm() = form;
}

QWidget* ApplicationMainForm() {
    return MainForm().data();
}

TOVForm::TOVForm(QWidget* owner) : TOVForm(owner, true) {}

TOVForm::TOVForm(QWidget* owner, bool ownedByMainForm)
    : QDialog(owner), polTr(new TbsPolyglotTranslator(this)), FOwnedByMainForm(ownedByMainForm) {}

TOVForm::~TOVForm() = default;

void TOVForm::CreateParams() {
    if (FOwnedByMainForm)
        SetOwnerWindow(ApplicationMainForm());
    // Only the family is replaced; the size, weight and style the dialog set for itself stay.
    QFont f = font();
    f.setFamily(QApplication::font().family());
    setFont(f);
}

void TOVForm::SetOwnerWindow(QWidget* owner) {
    QWindow* window = windowHandle();
    if (!window || !owner)
        return;
    // The owner may be a control inside a window, but only a top-level window can be a transient
    // parent. A window must not become its own owner, hence the test that follows.
    QWidget* ownerWindow = owner->window();
    if (ownerWindow == this)
        return;
    // The owner's native window is made when it has none yet, as asking a
    // window for its handle does.
    ownerWindow->winId();
    window->setTransientParent(ownerWindow->windowHandle());
}

void TOVForm::KeepPlacement(TPlacementSettings settings, const QString& section) {
    FPlacementSettings = std::move(settings);
    FPlacementSection = section;
}

void TOVForm::FormEnding(int /*result*/) {}

// The order matters: the placement is read while the form still shows, and FormEnding runs before
// QDialog::done hides the form and emits its signals. A form that is not visible leaves the stored
// placement as it was.
void TOVForm::done(int result) {
    if (FPlacementSettings && isVisible())
        SaveFormPlacement(this, FPlacementSettings(), FPlacementSection);
    FormEnding(result);
    QDialog::done(result);
}

// The placement is restored before the base class runs, since QDialog::showEvent positions a
// dialog that has not been moved yet.
void TOVForm::showEvent(QShowEvent* event) {
    // Not when the window system shows it again (restored from minimised).
    if (FPlacementSettings && !event->spontaneous())
        RestoreFormPlacement(this, FPlacementSettings(), FPlacementSection, false);
    QDialog::showEvent(event);
}

bool TOVForm::event(QEvent* e) {
    const bool result = QDialog::event(e);
    // WinIdChange also arrives when the native window goes away; the id is then 0 and there is
    // nothing to set up.
    if (e->type() == QEvent::WinIdChange && internalWinId())
        CreateParams();
    return result;
}

// Both positions are relative to the parent, so the anchor and the control need the same one. An
// anchor at 20 that is 80 wide puts the control at 110.
void PlaceRightOf(const QWidget* anchor, QWidget* control) {
    control->move(anchor->x() + anchor->width() + 10, control->y());
}

void PlaceAfterX(int x, QWidget* control) {
    control->move(x + 10, control->y());
}

void PlaceLeftOf(QWidget* control, const QWidget* anchor) {
    control->move(anchor->x() - control->width() - 6, control->y());
}

void PlaceBelow(const QWidget* anchor, QWidget* control) {
    control->move(control->x(), anchor->y() + anchor->height() + 6);
}

void AlignRightEdges(const QWidget* anchor, QWidget* control) {
    control->move(anchor->x() + anchor->width() - control->width(), control->y());
}

void EnsureMinWidth(QWidget* control, int minWidth) {
    if (control->width() < minWidth)
        control->resize(minWidth, control->height());
}

// In a parent 300 wide, a control at 200 that is 120 wide ends at 320 and shrinks to 90, leaving a
// margin of 10. One that ends at 295 is left alone, although its margin is smaller.
void FitWidthToParent(QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (parent && control->x() + control->width() > parent->width())
        control->resize(parent->width() - control->x() - 10, control->height());
}

// TextShowMnemonic keeps the "&" of a shortcut out of the measured width. A 16-pixel icon beside
// 40 pixels of text gives 16 + 4 + 40 = 60, which AutoSizeButton makes 80.
int ButtonContentWidth(const QAbstractButton* button) {
    const QString text = button->text();
    const int textWidth = text.isEmpty() ? 0 : button->fontMetrics().size(Qt::TextShowMnemonic, text).width();
    const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width();
    // The gap that the styles leave between an icon and its caption.
    const int gap = textWidth > 0 && iconWidth > 0 ? 4 : 0;
    return iconWidth + gap + textWidth;
}

void AutoSizeButton(QAbstractButton* button, bool growOnly) {
    const int w = ButtonContentWidth(button) + 20;
    if (!growOnly || button->width() < w)
        button->resize(w, button->height());
}
