#pragma once
// The "Page setup" dialog: margins (millimetres) and mirror margins of the
// print component, the printer's orientation, paper size and source, and
// the page header and footer texts with their positions; all stored in
// section "print".

#include "foundation/ui/ovForms.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPrinter;
class QRadioButton;
class QTabWidget;
class TRVPrint;
class TTntCustomIniFile;

class TfrmPageSetup : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmPageSetup(QWidget* owner = nullptr);
    ~TfrmPageSetup() override;

    // Fills the dialog from the printer, the print component and the
    // settings; false when the printer's settings cannot be read (the paper
    // lists then stay empty).
    bool Init(const TRVPrint& print, const QPrinter& printer, TTntCustomIniFile& ini);
    // Gives the choices to the print component and the printer, and stores
    // them.
    void Apply(TRVPrint& print, QPrinter& printer, TTntCustomIniFile& ini) const;

    QTabWidget* tabs = nullptr;
    QDoubleSpinBox *edTop = nullptr, *edBottom = nullptr, *edLeft = nullptr, *edRight = nullptr;
    QCheckBox* chkMirror = nullptr;
    QRadioButton *rbPortrait = nullptr, *rbLandscape = nullptr;
    QComboBox *cbSize = nullptr, *cbSource = nullptr;
    QLineEdit *edHeader = nullptr, *edFooter = nullptr;
    QRadioButton *rbHeaderLeft = nullptr, *rbHeaderCenter = nullptr, *rbHeaderRight = nullptr;
    QRadioButton *rbFooterLeft = nullptr, *rbFooterCenter = nullptr, *rbFooterRight = nullptr;
};
