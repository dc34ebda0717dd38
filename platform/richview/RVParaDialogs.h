#pragma once
// The editor's paragraph commands: "Paragraph..." (alignment, indents,
// spacing before and after, line spacing) and "Paragraph Borders and
// Background..." (border style, sides, width, colour, padding and the
// background colour). Each dialog starts from the paragraph at the caret;
// what the user changes in it goes to every paragraph the selection touches
// (in table cells too), in one undo step, and what the user left as it was
// stays as each paragraph has it. Lengths are pixels, as in the style sheet.

#include "platform/richtext/RVStyle.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class TRichViewEdit;

// Every property in which after differs from before given to each paragraph
// the selection touches (the caret's one without a selection), in one undo
// step; the paragraphs' other properties stay. The border's padding is its
// offsets.
void ApplyParaPropsChange(TRichViewEdit& editor, const TRVParaProps& before, const TRVParaProps& after);

class TrvaParagraphDialog : public QDialog {
    Q_OBJECT
public:
    TrvaParagraphDialog(const TRVParaProps& props, QWidget* parent = nullptr);
    // The dialog's values over the properties it was made with.
    TRVParaProps Props() const;

    QComboBox* cmbAlignment;
    QSpinBox* spnLeftIndent;
    QSpinBox* spnRightIndent;
    QSpinBox* spnFirstIndent;
    QSpinBox* spnSpaceBefore;
    QSpinBox* spnSpaceAfter;
    QComboBox* cmbLineSpacing; // TRVLineSpacingType by index
    QSpinBox* spnLineSpacing;

private:
    TRVParaProps FProps;
};

class TrvaParaBorderDialog : public QDialog {
    Q_OBJECT
public:
    TrvaParaBorderDialog(const TRVParaProps& props, QWidget* parent = nullptr);
    TRVParaProps Props() const;

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor color);
    // clNone: no background.
    TColor BackColor() const;
    void SetBackColor(TColor color);
    // Asks for a colour (a colour dialog unless replaced); invalid: cancelled.
    std::function<QColor(const QColor& initial)> ChooseColor;

    QComboBox* cmbStyle; // TRVBorderStyle by index
    QSpinBox* spnWidth;
    QPushButton* btnBorderColor;
    QCheckBox* chkLeft;
    QCheckBox* chkTop;
    QCheckBox* chkRight;
    QCheckBox* chkBottom;
    QSpinBox* spnPadding;
    QCheckBox* chkBackground;
    QPushButton* btnBackColor;

private:
    void ShowColors();
    TRVParaProps FProps;
    TColor FBorderColor;
    TColor FBackColor;
};

// The editor actions that show the dialogs for their editor (set by
// SetControl, else the focused editor) and apply what they answer; nothing
// for a read-only editor.
class TrvActionParaDialog : public QAction {
    Q_OBJECT
public:
    enum class TKind { Paragraph, Borders };
    TrvActionParaDialog(TKind kind, QObject* parent);

    void SetControl(TRichViewEdit* editor) { FControl = editor; }
    TRichViewEdit* Control() const { return FControl; }
    TRichViewEdit* Editor() const;
    TKind Kind() const { return FKind; }
    // Runs the dialog modally (tests answer for the user); true for OK.
    std::function<bool(QDialog& dialog)> ExecDialog;
    // Shows the dialog and applies it; true when something was applied.
    bool Execute();

private:
    TKind FKind;
    QPointer<TRichViewEdit> FControl;
};
