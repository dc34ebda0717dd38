/*
 * Holds two settings dialogs of the daily reading: one picks when its window opens at start-up,
 * the other which devotional modules are chosen for it. Both change only their widgets until OK
 * writes the settings, so Cancel stores nothing. The start-up dialog needs a LoadSettings call
 * before it can save, while the chooser fills itself when first shown. Both fall back on the
 * program's configuration file when none is passed in, and fit their buttons to the translated
 * captions.
 */
#include "studytools/readingplans/uFrmDROptions.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/FormUtils.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"
#include "studytools/readingplans/DailyReadingRules.h"
#include "studytools/readingplans/ReadingPlansSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QVBoxLayout>

using namespace ReadingPlansSettings;

namespace {

// OK and Cancel as wide as their captions, Cancel at the right.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
    // The row has no parent yet; the dialog's addLayout takes it over.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->setContentsMargins(0, 0, 6, 0);
    return row;
}

// The width is the caption plus 24 pixels, but at least 75: a caption of 40 pixels gives 75, one
// of 60 gives 84. It is fixed, so it must be set again when the caption changes.
void FitButton(QPushButton* button) {
    const int width = button->fontMetrics().horizontalAdvance(button->text()) + 24;
    button->setFixedWidth(std::max(75, width));
}

} // namespace

// ---- Start-up options ---------------------------------------------------------------------------

TfrmDROptions::TfrmDROptions(QWidget* owner, TTntCustomIniFile* settings)
    : TOVForm(owner), FSettings(settings ? settings : GetConfigIni()) {
    setObjectName(QStringLiteral("TfrmDROptions"));
    setWindowTitle(QStringLiteral("Daily Reading startup options"));
    auto* layout = new QVBoxLayout(this);
    lblQuestion =
        new QLabel(QStringLiteral("When do you want the 'Daily Readings' dialog to display?"), this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    QFont bold = lblQuestion->font();
    bold.setBold(true);
    lblQuestion->setFont(bold);
    lblSubtitle =
        new QLabel(QStringLiteral("Choose how you prefer the dialog to popup on program startup in order "
                                  "to remind you of your scheduled readings."),
                   this);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    lblSubtitle->setWordWrap(true);
    layout->addWidget(lblQuestion);
    layout->addWidget(lblSubtitle);
    // Each call adds its button to the layout at once, so the order of calls is the order on
    // screen. The clicked signal does not come from setChecked, which is why LoadSettings calls
    // UpdateConsider itself.
    const auto radio = [this, layout](const char* name, const QString& text) {
        auto* button = new QRadioButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        layout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, [this] { UpdateConsider(); });
        return button;
    };
    rbOnceADay = radio("rbOnceADay", QStringLiteral("Show once a day"));
    rbScheduled = radio("rbScheduled", QStringLiteral("Show if there is an unread scheduled reading"));
    chkConsiderNoCalendar =
        new QCheckBox(QStringLiteral("Consider a single reading per day for plans with no calendar"), this);
    chkConsiderNoCalendar->setObjectName(QStringLiteral("chkConsiderNoCalendar"));
    auto* indent = new QHBoxLayout;
    indent->addSpacing(20);
    indent->addWidget(chkConsiderNoCalendar);
    layout->addLayout(indent);
    rbAlways = radio("rbAlways", QStringLiteral("Show every time the program starts"));
    rbNever = radio("rbNever", QStringLiteral("Never show on program startup"));
    chkOnTop = new QCheckBox(QStringLiteral("Keep the 'Daily Readings' dialog above other windows"), this);
    chkOnTop->setObjectName(QStringLiteral("chkOnTop"));
    layout->addSpacing(8);
    layout->addWidget(chkOnTop);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addStretch();
    layout->addLayout(ButtonRow(cmdOK, cmdCancel));
    // Saving comes before accept, so the new values are written when the caller sees the dialog
    // close.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        SaveSettings();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The hook is set before Translate runs, so the first translation can already use it.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { AfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    GlobalUtils::ScaleToScreenDPI(this);
}

void TfrmDROptions::AfterTranslate() {
    FitButton(cmdOK);
    FitButton(cmdCancel);
}

// The constructor does not call this. Until it has run, FLoaded is false and SaveSettings writes
// nothing, so buttons that were never set cannot overwrite stored settings.
void TfrmDROptions::LoadSettings() {
    FLoaded = true;
    const int mode = Config::Read(*FSettings, kStartupMode);
    // Only the mode's button checked: none for another value.
    for (QRadioButton* button : {rbOnceADay, rbScheduled, rbAlways, rbNever}) {
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is off
        // while the buttons are cleared and set.
        button->setAutoExclusive(false);
        button->setChecked(false);
    }
    rbOnceADay->setChecked(mode == DailyReading::smOnceADay);
    rbScheduled->setChecked(mode == DailyReading::smScheduled);
    rbAlways->setChecked(mode == DailyReading::smAlways);
    rbNever->setChecked(mode == DailyReading::smNever);
    for (QRadioButton* button : {rbOnceADay, rbScheduled, rbAlways, rbNever})
        button->setAutoExclusive(true);
    chkConsiderNoCalendar->setChecked(Config::Read(*FSettings, kConsiderPlanNoCalendar));
    chkOnTop->setChecked(Config::Read(*FSettings, kOnTop));
    UpdateConsider();
}

// Disabling leaves the tick alone, so it survives a change of mode and is saved even while greyed
// out.
void TfrmDROptions::UpdateConsider() {
    chkConsiderNoCalendar->setEnabled(rbScheduled->isChecked());
}

void TfrmDROptions::SaveSettings() {
    if (!FLoaded)
        return;
    // smOnceADay ends the chain as the fallback: when the stored value matched no mode and the
    // user picked none, OK stores it.
    const int mode = rbNever->isChecked()       ? DailyReading::smNever
                     : rbAlways->isChecked()    ? DailyReading::smAlways
                     : rbScheduled->isChecked() ? DailyReading::smScheduled
                                                : DailyReading::smOnceADay;
    Config::Write(*FSettings, kStartupMode, mode);
    Config::Write(*FSettings, kConsiderPlanNoCalendar, chkConsiderNoCalendar->isChecked());
    Config::Write(*FSettings, kOnTop, chkOnTop->isChecked());
}

// ---- Devotional chooser -------------------------------------------------------------------------

TfrmChooseDevotionals::TfrmChooseDevotionals(QWidget* owner, TTntCustomIniFile* settings)
    : TOVForm(owner), FSettings(settings ? settings : GetConfigIni()) {
    setObjectName(QStringLiteral("TfrmChooseDevotionals"));
    setWindowTitle(QStringLiteral("Choose Devotionals"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    lstDevotionals = new QListWidget(this);
    lstDevotionals->setObjectName(QStringLiteral("lstDevotionals"));
    layout->addWidget(lstDevotionals);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addLayout(ButtonRow(cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        SaveChoice();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { AfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    GlobalUtils::ScaleToScreenDPI(this);
    resize(360, 320);
}

void TfrmChooseDevotionals::AfterTranslate() {
    FitButton(cmdOK);
    FitButton(cmdCancel);
    // Rows get at least the font's line height plus 4 pixels, for example 20 for a height of 16.
    const int height = QFontMetrics(lstDevotionals->font()).height() + 4;
    lstDevotionals->setStyleSheet(QStringLiteral("QListWidget::item { min-height: %1px; }").arg(height));
}

// The list is filled on the first show, before the base class handles the event. Later shows keep
// the rows and ticks as they were.
void TfrmChooseDevotionals::showEvent(QShowEvent* event) {
    if (!FFilled)
        FillList();
    TOVForm::showEvent(event);
}

// The flag is set first, so filling is not tried again from showEvent even when there was no
// module manager and the list stayed empty.
void TfrmChooseDevotionals::FillList() {
    FFilled = true;
    lstDevotionals->clear();
    TModuleManager* modules = ModuleManager();
    if (!modules)
        return;
    for (TModule* module : modules->Modules()) {
        if (!module || !module->HasDevotions())
            continue;
        auto* item = new QListWidgetItem(modules->DistinctCaption(*module, module->GetCaptionWithAuthor()),
                                         lstDevotionals);
        // SaveChoice builds the settings key from this id; the caption is for display only.
        item->setData(Qt::UserRole, module->Id());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // For a module id of abc this reads the key abc.dev.read; a module without an entry counts
        // as not chosen.
        const bool read = Config::Read(*FSettings, kDevotionalRead.For(module->Id()));
        // A row shows a check box only once it has a check state, so unticked modules need one
        // too.
        item->setCheckState(read ? Qt::Checked : Qt::Unchecked);
    }
}

// Rows are written ticked or not, so clearing a tick replaces a stored true. Modules that are not
// in the list keep their entries, and an empty list writes nothing.
void TfrmChooseDevotionals::SaveChoice() {
    for (int i = 0; i < lstDevotionals->count(); ++i) {
        const QListWidgetItem* item = lstDevotionals->item(i);
        Config::Write(*FSettings, kDevotionalRead.For(item->data(Qt::UserRole).toString()),
                      item->checkState() == Qt::Checked);
    }
}
