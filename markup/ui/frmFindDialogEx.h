#pragma once
// The program's own modeless find and replace dialogs, used by the editors'
// find and replace actions in place of the desktop's dialogs. The actions
// make a dialog on first use (owned by the editor's owner), set FindText
// from the selection, set OnFind, OnReplace and OnClose, and call Execute;
// the dialogs only collect the text and the options and tell the events.
//
// Translated from the language file's section named after the class when
// made. The replace dialog is the find dialog with its replace field and
// buttons shown; the find dialog, without them, is that much shorter.

#include "foundation/ui/ovForms.h"

#include <QFlags>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

enum TFindOption : unsigned {
    frDown = 0x0001,
    frFindNext = 0x0002,
    frHideMatchCase = 0x0004,
    frHideWholeWord = 0x0008,
    frHideUpDown = 0x0010,
    frMatchCase = 0x0020,
    frDisableMatchCase = 0x0040,
    frDisableUpDown = 0x0080,
    frDisableWholeWord = 0x0100,
    frReplace = 0x0200,
    frReplaceAll = 0x0400,
    frWholeWord = 0x0800,
    frShowHelp = 0x1000,
};
Q_DECLARE_FLAGS(TFindOptions, TFindOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFindOptions)

class TFindDialogEx : public TOVForm {
    Q_OBJECT
public:
    explicit TFindDialogEx(QWidget* owner = nullptr);
    ~TFindDialogEx() override;

    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    void SetReplaceText(const QString& text);

    // frWholeWord, frMatchCase and frDown as the controls are set.
    virtual TFindOptions Options() const;
    // Sets the check boxes and the direction; the direction box is hidden
    // with frDisableUpDown, the replace buttons shown as frReplace and
    // frReplaceAll say.
    void SetOptions(TFindOptions options);

    // Shows the dialog without waiting, owned by the application's main
    // form; true.
    bool Execute();
    // Hides the dialog (without telling OnClose).
    void CloseDialog();
    // Escape and the window's close are Cancel.
    void reject() override;

    std::function<void(TFindDialogEx* sender)> OnFind;
    std::function<void(TFindDialogEx* sender)> OnReplace;
    // Told by Cancel (and Escape or the window's close) before the dialog
    // closes.
    std::function<void(TFindDialogEx* sender)> OnClose;

    QLabel* lblFindWhat;
    QLineEdit* txtFind;
    QLabel* lblReplace;
    QLineEdit* txtReplace;
    QPushButton* cmdFind;
    QPushButton* cmdCancel;
    QPushButton* cmdReplace;
    QPushButton* cmdReplaceAll;
    QWidget* pnlOptions;
    QCheckBox* chkWholeWord;
    QCheckBox* chkMatchCase;
    QGroupBox* grpDirection;
    QRadioButton* optUp;
    QRadioButton* optDown;

protected:
    // Builds the dialog; the caller translates it.
    TFindDialogEx(QWidget* owner, bool translate);

    void showEvent(QShowEvent* event) override;

private:
    void cmdFindClick();
    void cmdCancelClick();
    void cmdReplaceClick(QPushButton* sender);
};

class TReplaceDialogEx : public TFindDialogEx {
    Q_OBJECT
public:
    explicit TReplaceDialogEx(QWidget* owner = nullptr);
    ~TReplaceDialogEx() override;

    // Also the replace button pressed last in any replace dialog of the run
    // (frReplace or frReplaceAll), once one has been pressed.
    TFindOptions Options() const override;
};
