#pragma once
// The base of the program's dialogs, and the small layout helpers that the
// dialogs use to re-arrange their controls after translated captions have
// changed their widths.
//
// When its native window is created, a TOVForm is owned by the application's
// main form (when flagged: it stays above the main window and is centred on
// it) and its font takes the application's default face, whatever face the
// dialog set for itself. Qt does not scale forms on its own, so there is no
// platform scaling to switch off.

#include <QDialog>
#include <QString>

#include <functional>

class QAbstractButton;
class TTntCustomIniFile;
class TbsPolyglotTranslator;

// The application's main form: the start-up sets the main window as soon as
// it exists and clears it when the window goes; none before (and none once
// the window is destroyed, whoever destroys it).
void SetApplicationMainForm(QWidget* form);
QWidget* ApplicationMainForm();

class TOVForm : public QDialog {
public:
    // Owned by the main form. The owner is the dialog's parent (none: the
    // caller keeps it).
    explicit TOVForm(QWidget* owner = nullptr);
    // The same with the ownership by the main form as the caller says.
    TOVForm(QWidget* owner, bool ownedByMainForm);
    ~TOVForm() override;

    bool OwnedByMainForm() const { return FOwnedByMainForm; }

    // The one end of the form, whichever way it ends (OK, Cancel, Esc, its
    // close box, the program's accept or reject; Qt sends no close event
    // for the first four): the placement it keeps is written while it still
    // shows, the clean-up it owes runs (FormEnding), then it ends.
    void done(int result) override;

    // The dialog's translator. Each dialog, in its constructor, gives it the
    // program's manager (GetPolyglotManager) and has it translate the
    // dialog, then re-arranges its controls after translation.
    TbsPolyglotTranslator* polTr;

protected:
    // Runs each time the native window has been created: the owner window
    // (the main form when OwnedByMainForm), then the default font face.
    // A dialog that needs another owner overrides it, calls it and then
    // SetOwnerWindow.
    virtual void CreateParams();
    // The window that owns this one (none: the platform's default).
    void SetOwnerWindow(QWidget* owner);

    // The settings a form keeps its placement in, asked each time (none:
    // not kept this time).
    using TPlacementSettings = std::function<TTntCustomIniFile*()>;
    // The form keeps its placement (position, size, maximised) in the
    // section: put back each time it is shown (RestoreFormPlacement, not
    // placed anew) and written each time it ends while shown.
    void KeepPlacement(TPlacementSettings settings, const QString& section);
    // What the form owes each time it ends, whichever way (what it listed,
    // passwords it was given): run by done() before the form hides.
    virtual void FormEnding(int result);

    bool event(QEvent* e) override;
    void showEvent(QShowEvent* event) override;

private:
    bool FOwnedByMainForm;
    TPlacementSettings FPlacementSettings;
    QString FPlacementSection;
};

// Layout helpers. Positions and sizes are the widgets' geometry within their
// parent; each changes one position or width of one control and never moves
// the anchor.

// control.left := anchor.left + anchor.width + 10
void PlaceRightOf(const QWidget* anchor, QWidget* control);
// control.left := x + 10
void PlaceAfterX(int x, QWidget* control);
// control.left := anchor.left - control.width - 6 (the control comes first)
void PlaceLeftOf(QWidget* control, const QWidget* anchor);
// control.top := anchor.top + anchor.height + 6
void PlaceBelow(const QWidget* anchor, QWidget* control);
// control.left := anchor.left + anchor.width - control.width
void AlignRightEdges(const QWidget* anchor, QWidget* control);
// control.width := minWidth when it is narrower
void EnsureMinWidth(QWidget* control, int minWidth);
// When the control ends beyond its parent's width: control.width :=
// parent.width - control.left - 10. Nothing for a control without parent.
void FitWidthToParent(QWidget* control);
// W := the width of the caption text and icon (with the gap between them)
// in the button's font + 20; the button becomes W wide, with growOnly only
// when it is narrower.
void AutoSizeButton(QAbstractButton* button, bool growOnly);
// The width of the button's caption text and icon as AutoSizeButton measures
// it (without the 20).
int ButtonContentWidth(const QAbstractButton* button);
