/*
 * Builds the page setup dialog and moves its values between the widgets, the print object, the
 * printer and the ini file. The constructor only creates the widgets; Init must fill them before
 * the dialog is shown, and Apply carries them back. Paper sizes and sources travel as Windows
 * numbers kept as item data of the combo boxes, so the visible names play no part in what is
 * stored.
 */
#include "prefs/print/uFrmPageSetup.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ui/uUtilsUI.h"
#include "platform/richview/RVPrint.h"
#include "prefs/print/PrintSettings.h"
#include "prefs/print/Printers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Millimetres: whole values shown without decimals, fractions kept.
class TMarginEdit : public QDoubleSpinBox {
public:
    explicit TMarginEdit(QWidget* parent) : QDoubleSpinBox(parent) {
        setDecimals(2);
        // setValue clamps to this range and rounds to the two decimals set above, so a margin of
        // 600 shows as 500, and Apply then hands on 500.
        setRange(0, 500);
    }
    // The shortest form drops trailing zeros: 20 shows as "20" and 12.5 as "12.5", where the base
    // class would show "20.00" and "12.50".
    QString textFromValue(double value) const override {
        return locale().toString(value, 'g', QLocale::FloatingPointShortest);
    }
};

// The number goes in as item data, where SelectNumber looks it up and Apply reads it back.
void Fill(QComboBox* box, const QList<TPaperEntry>& entries) {
    box->clear();
    for (const TPaperEntry& entry : entries)
        box->addItem(entry.Name, entry.Number);
}

// A number the box doesn't hold leaves the selection alone, which lets Init try the printer's
// value first and the stored one later.
void SelectNumber(QComboBox* box, int number) {
    if (const int index = box->findData(number); index >= 0)
        box->setCurrentIndex(index);
}

// Any position other than 0 and 1 checks the right button, in line with
// PrintSettings::HorizontalAlignment.
void SetPosition(int position, QRadioButton* left, QRadioButton* center, QRadioButton* right) {
    (position == 0 ? left : position == 1 ? center : right)->setChecked(true);
}

// The inverse of SetPosition. The right button needs no test of its own: 2 is what remains when
// neither of the others is checked.
int Position(const QRadioButton* left, const QRadioButton* center) {
    return left->isChecked() ? 0 : center->isChecked() ? 1 : 2;
}

// The stored paper number when the printer offers it, else the first entry
// for 0, else the selection taken from the printer.
void SelectStored(QComboBox* box, int stored) {
    // A negative number matches neither branch and keeps the current selection.
    if (stored > 0)
        SelectNumber(box, stored);
    else if (stored == 0 && box->count() > 0)
        box->setCurrentIndex(0);
}

} // namespace

TfrmPageSetup::TfrmPageSetup(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmPageSetup"));
    setWindowTitle(QStringLiteral("Page setup"));
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto* page = new QWidget(tabs);
    auto* pageLayout = new QVBoxLayout(page);
    auto* margins = new QGroupBox(QStringLiteral(" &Margins (millimeters) "), page);
    auto* marginsForm = new QFormLayout(margins);
    // Takes the member pointer by reference, so each call both creates the edit and assigns it to
    // its field.
    const auto margin = [&](QDoubleSpinBox*& edit, const char* name, const QString& caption) {
        edit = new TMarginEdit(margins);
        edit->setObjectName(QString::fromLatin1(name));
        marginsForm->addRow(caption, edit);
    };
    margin(edTop, "edTop", QStringLiteral("&Top:"));
    margin(edBottom, "edBottom", QStringLiteral("&Bottom:"));
    margin(edLeft, "edLeft", QStringLiteral("&Left:"));
    margin(edRight, "edRight", QStringLiteral("&Right:"));
    chkMirror = new QCheckBox(QStringLiteral("Mirror mar&gins"), margins);
    marginsForm->addRow(chkMirror);
    pageLayout->addWidget(margins);

    auto* orientation = new QGroupBox(QStringLiteral("Orientation"), page);
    auto* orientationLayout = new QHBoxLayout(orientation);
    rbPortrait = new QRadioButton(QStringLiteral("&Portrait"), orientation);
    rbLandscape = new QRadioButton(QStringLiteral("Lan&dscape"), orientation);
    rbPortrait->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    rbLandscape->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    orientationLayout->addWidget(rbPortrait);
    orientationLayout->addWidget(rbLandscape);
    pageLayout->addWidget(orientation);

    auto* paper = new QGroupBox(QStringLiteral("Paper"), page);
    auto* paperForm = new QFormLayout(paper);
    cbSize = new QComboBox(paper);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    cbSource = new QComboBox(paper);
    cbSource->setObjectName(QStringLiteral("cbSource"));
    paperForm->addRow(QStringLiteral("Si&ze:"), cbSize);
    paperForm->addRow(QStringLiteral("&Source:"), cbSource);
    pageLayout->addWidget(paper);
    tabs->addTab(page, QStringLiteral("Page la&yout"));

    auto* texts = new QWidget(tabs);
    auto* textsLayout = new QVBoxLayout(texts);
    // Builds one group, used for the header and again for the footer. The edit and buttons come in
    // as references to the member pointers, which are assigned here.
    const auto part = [&](const QString& title, QLineEdit*& edit, QRadioButton*& left, QRadioButton*& center,
                          QRadioButton*& right, const QStringList& captions) {
        auto* group = new QGroupBox(title, texts);
        auto* groupLayout = new QVBoxLayout(group);
        edit = new QLineEdit(group);
        edit->setToolTip(
            QStringLiteral("%p: page number; %P: count of pages; %d: current date; %t: current time"));
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Text:"), group);
        label->setToolTip(edit->toolTip());
        row->addWidget(label);
        row->addWidget(edit);
        groupLayout->addLayout(row);
        auto* positions = new QHBoxLayout;
        auto* buttons = new QButtonGroup(group);
        // The number of buttons already in the group serves as the caption index: 0 for left, 1
        // for centre, 2 for right. Each button must therefore be added to the group before the
        // next one is created.
        for (QRadioButton** button : {&left, &center, &right}) {
            *button = new QRadioButton(captions.at(buttons->buttons().size()), group);
            buttons->addButton(*button);
            positions->addWidget(*button);
        }
        groupLayout->addLayout(positions);
        textsLayout->addWidget(group);
    };
    part(QStringLiteral("Header"), edHeader, rbHeaderLeft, rbHeaderCenter, rbHeaderRight,
         {QStringLiteral("&Left"), QStringLiteral("&Center"), QStringLiteral("&Right")});
    // Both groups share one tab, so these mnemonics (E, N, G) differ from the header's (L, C, R).
    part(QStringLiteral("Footer"), edFooter, rbFooterLeft, rbFooterCenter, rbFooterRight,
         {QStringLiteral("L&eft"), QStringLiteral("Ce&nter"), QStringLiteral("Ri&ght")});
    edHeader->setObjectName(QStringLiteral("edHeader"));
    edFooter->setObjectName(QStringLiteral("edFooter"));
    textsLayout->addStretch();
    tabs->addTab(texts, QStringLiteral("&Header and Footer"));

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The buttons only end the dialog; the entered values reach the printer and the ini file
    // through Apply.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

TfrmPageSetup::~TfrmPageSetup() = default;

// Margins come from print, orientation from the printer, texts and positions from ini. The result
// is false when the printer's settings cannot be read; both paper boxes then stay empty, but the
// rest is still filled.
bool TfrmPageSetup::Init(const TRVPrint& print, const QPrinter& printer, TTntCustomIniFile& ini) {
    Utils::TWaitCursor wait;
    cbSize->clear();
    cbSource->clear();
    const bool deviceMode = Printers().HasDeviceMode(printer);
    if (deviceMode) {
        Fill(cbSource, Printers().PaperSources(printer));
        Fill(cbSize, Printers().PaperSizes(printer));
        SelectNumber(cbSize, printer.pageLayout().pageSize().windowsId());
        // 0 means the printer has no source with a Windows number, so there is nothing to select.
        if (const int number = CurrentPaperSource(printer))
            SelectNumber(cbSource, number);
    }
    (printer.pageLayout().orientation() == QPageLayout::Portrait ? rbPortrait : rbLandscape)
        ->setChecked(true);
    edTop->setValue(print.TopMarginMM);
    edBottom->setValue(print.BottomMarginMM);
    edLeft->setValue(print.LeftMarginMM);
    edRight->setValue(print.RightMarginMM);
    chkMirror->setChecked(print.MirrorMargins);

    using namespace PrintSettings;
    edHeader->setText(ReadText(ini, kHeader));
    // The page setup's own defaults are passed explicitly here and for the positions below, in
    // place of those built into the settings, which apply to printing.
    edFooter->setText(ReadText(ini, kFooter, PageSetupFooter));
    SetPosition(Config::Read(ini, kHeaderPos, PageSetupPosition), rbHeaderLeft, rbHeaderCenter,
                rbHeaderRight);
    SetPosition(Config::Read(ini, kFooterPos, PageSetupPosition), rbFooterLeft, rbFooterCenter,
                rbFooterRight);
    // Comes after the selection taken from the printer, so that a stored number the printer offers
    // wins over it. A stored number it doesn't offer leaves the printer's own selected.
    SelectStored(cbSize, Config::Read(ini, kPaperSize));
    SelectStored(cbSource, Config::Read(ini, kPaperSource));
    return deviceMode;
}

// Expects widgets filled by Init, since every value is taken from them. The margins go both to
// print, for the current output, and to ini, for later.
void TfrmPageSetup::Apply(TRVPrint& print, QPrinter& printer, TTntCustomIniFile& ini) const {
    print.TopMarginMM = edTop->value();
    print.RightMarginMM = edRight->value();
    print.BottomMarginMM = edBottom->value();
    print.LeftMarginMM = edLeft->value();
    print.MirrorMargins = chkMirror->isChecked();
    printer.setPageOrientation(rbPortrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    // With nothing selected the number is 0, which ApplyPaperToPrinter takes as leaving the
    // printer's own paper.
    const int size = cbSize->currentIndex() >= 0 ? cbSize->currentData().toInt() : 0;
    const int source = cbSource->currentIndex() >= 0 ? cbSource->currentData().toInt() : 0;
    ApplyPaperToPrinter(printer, size, source);

    using namespace PrintSettings;
    WriteText(ini, kHeader, edHeader->text());
    WriteText(ini, kFooter, edFooter->text());
    Config::Write(ini, kHeaderPos, Position(rbHeaderLeft, rbHeaderCenter));
    Config::Write(ini, kFooterPos, Position(rbFooterLeft, rbFooterCenter));
    Config::Write(ini, kMarginTop, edTop->value());
    Config::Write(ini, kMarginBottom, edBottom->value());
    Config::Write(ini, kMarginLeft, edLeft->value());
    Config::Write(ini, kMarginRight, edRight->value());
    Config::Write(ini, kMarginMirror, chkMirror->isChecked());
    Config::Write(ini, kOrientation, rbPortrait->isChecked());
    // An empty box, as for a printer whose settings or trays cannot be read, must not overwrite
    // the stored number with 0; the earlier choice stays for a printer that offers it.
    if (cbSize->currentIndex() >= 0)
        Config::Write(ini, kPaperSize, size);
    if (cbSource->currentIndex() >= 0)
        Config::Write(ini, kPaperSource, source);
}
