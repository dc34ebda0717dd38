/*
 * Runs a wizard dialog that gathers the passages, schedule and names of a reading plan and has
 * FBuilder create it. Execute resets the widgets, shows the dialog and returns the module that
 * CreatePlan got from the builder, or null after a cancel. GoNext and GoPrevious move through the
 * stacked pages, by way of either the passages or the list of existing plans. Changes to the
 * schedule widgets end in RefreshQuickInfo, which copies them into FBuilder with SyncSchedule
 * before asking it for a summary. FUpdating holds that refresh back while code sets several
 * widgets at once.
 */
#include "studytools/readingplans/uFrmNewReadingPlan.h"

#include "foundation/base/ovColors.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/GradientFill.h"
#include "markup/ui/uHtmlViewer.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichView.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "studytools/readingplans/ReadingPlansSettings.h"
#include "studytools/readingplans/uFrmMultiPassages.h"
#include "studytools/readingplans/uFrmRPPreview.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// TColor keeps blue in the high byte and red in the low one, so B3 4A 04 reads as blue 179, green
// 74, red 4.
constexpr TColor PlanHeadingColor = 0x00B34A04; // RGB 4, 74, 179

// The name serves both as object name and as link target. The caption is escaped because the label
// shows rich text, and the two-argument arg fills both marks in one pass, so a %1 inside a caption
// would stay as it is.
QLabel* LinkLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(name, caption.toHtmlEscaped()), parent);
    label->setObjectName(name);
    return label;
}

// Names a widget within the expression that creates it. Returning T* rather than QWidget* lets the
// result go straight into a typed member.
template <class T>
T* WithName(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QDate QDateOf(TDateTime value) {
    return DateOf(value);
}

// Runs the handler after each event of the type reaches the watched object.
class TEventHook : public QObject {
public:
    // The hook is a child of the watched object and is deleted with it, so callers need not keep
    // the pointer. What the handler captures must live as long as the watched object can receive
    // events.
    TEventHook(QObject* watched, QEvent::Type type, std::function<void()> handler)
        : QObject(watched), FType(type), FHandler(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    // An event filter sees the event before the watched object handles it. The base filter returns
    // false, so the event then goes on to the object as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == FType)
            FHandler();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type FType;
    std::function<void()> FHandler;
};

// The band at the top of the plan's information: the panel colour at
// luminance 230 down to white.
class TGradientBand : public QWidget {
public:
    explicit TGradientBand(QWidget* parent) : QWidget(parent) {
        // The band lies on top of the plan view's viewport, so mouse events have to pass through
        // it to the view below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("pnlGradientBand"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FillGradientRect(painter, Utils::SetColorLuminance(clBtnFace, 230), 0x00FFFFFF, rect(), 5);
    }
};

} // namespace

TfrmNewReadingPlan::TfrmNewReadingPlan(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("TfrmNewReadingPlan"));
    setWindowTitle(QStringLiteral("Create a new Bible reading plan"));
    FHtml = new TfrmHtmlViewer(this);
    FHtml->hide();
    BuildPages();
    // The handler is in place before Translate so that the first translation can use it. It reads
    // cmbPassages and cmdCreate, so BuildPages has to come earlier still.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { polTrAfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    resize(640, 480);
}

// The style is owned by a member, and members are destroyed before the QWidget base deletes the
// child widgets. Without detaching it here, rvPlanInfo would still point at a freed style during
// its own destruction.
TfrmNewReadingPlan::~TfrmNewReadingPlan() {
    if (rvPlanInfo)
        rvPlanInfo->SetStyle(nullptr);
}

// ---- Building ---------------------------------------------------------------------------------

void TfrmNewReadingPlan::BuildPages() {
    auto* layout = new QVBoxLayout(this);
    // The order of these addWidget calls must match the values of TPage, because SetPage and
    // CurrentPage go between page and stack index by a plain conversion. The pre-defined page sits
    // last in the stack although the wizard shows it before the schedule.
    pgPages = WithName(new QStackedWidget(this), "pgPages");
    pgPages->addWidget(BuildChoicePage());
    pgPages->addWidget(BuildPassagesPage());
    pgPages->addWidget(BuildSchedulePage());
    pgPages->addWidget(BuildNamesPage());
    pgPages->addWidget(BuildPredefinedPage());
    layout->addWidget(pgPages, 1);

    auto* bottom = new QHBoxLayout;
    cmdPrevious = WithName(new QPushButton(QStringLiteral("< &Previous"), this), "cmdPrevious");
    cmdNext = WithName(new QPushButton(QStringLiteral("&Next >"), this), "cmdNext");
    cmdCreate = WithName(new QPushButton(QStringLiteral("&Create my Reading Plan"), this), "cmdCreate");
    cmdCancel = WithName(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in an edit field
    // would then press one of them.
    for (QPushButton* b : {cmdPrevious, cmdNext, cmdCreate, cmdCancel})
        b->setAutoDefault(false);
    bottom->addWidget(cmdCreate);
    bottom->addStretch();
    bottom->addWidget(cmdPrevious);
    bottom->addSpacing(6);
    bottom->addWidget(cmdNext);
    bottom->addSpacing(12);
    bottom->addWidget(cmdCancel);
    layout->addLayout(bottom);
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { GoPrevious(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { GoNext(); });
    connect(cmdCreate, &QPushButton::clicked, this, [this] { CreatePlan(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

QWidget* TfrmNewReadingPlan::BuildChoicePage() {
    // The page and its widgets are made without a parent. The layout gives the widgets the page as
    // parent when it adds them, and the stack then takes the page, so a widget left out of the
    // layout would belong to nobody.
    auto* page = WithName(new QWidget, "tsChoice");
    auto* layout = new QVBoxLayout(page);
    auto* intro = WithName(new QLabel(QStringLiteral("This wizard makes a new Bible reading plan for you.\n\n"
                                                     "What kind of reading plan do you want?")),
                           "lblChoice");
    intro->setWordWrap(true);
    rbPredefined = WithName(new QRadioButton(QStringLiteral("A pre-defined reading plan")), "rbPredefined");
    rbCustom =
        WithName(new QRadioButton(QStringLiteral("A custom reading plan: I choose what to read and when")),
                 "rbCustom");
    rbPredefined->setChecked(true);
    layout->addWidget(intro);
    layout->addWidget(rbPredefined);
    layout->addWidget(rbCustom);
    layout->addStretch();
    return page;
}

QWidget* TfrmNewReadingPlan::BuildPassagesPage() {
    auto* page = WithName(new QWidget, "tsPassages");
    auto* grid = new QGridLayout(page);
    rbNoBible = WithName(new QRadioButton(QStringLiteral("I don't want to define a specific translation")),
                         "rbNoBible");
    rbUseBible = WithName(new QRadioButton(QStringLiteral("Use this one:")), "rbUseBible");
    // No button group is needed for these two: radio buttons with the same parent exclude each
    // other, and the grid gives both the page as parent.
    rbNoBible->setChecked(true);
    cmbBibles = WithName(new QComboBox, "cmbBibles");
    cmbBibles->setEnabled(false);
    lblRead = WithName(new QLabel(QStringLiteral("I want to read:")), "lblRead");
    cmbPassages = WithName(new QComboBox, "cmbPassages");
    cmbPassages->setMinimumWidth(330);
    lblPassages = WithName(new QLabel(QStringLiteral("Passages included:")), "lblPassages");
    txtPassages = WithName(new QPlainTextEdit, "txtPassages");
    txtPassages->setMinimumWidth(330);
    lstParsed = WithName(new QListWidget, "lstParsed");
    lblSeparateLines =
        WithName(new QLabel(QStringLiteral("Put passages you want to read side by side each day on "
                                           "separate lines; separate passages read one after another "
                                           "by \";\".")),
                 "lblSeparateLines");
    lblSeparateLines->setWordWrap(true);
    chkActualSessions =
        WithName(new QCheckBox(QStringLiteral("Passages are the actual readings per session (advanced)")),
                 "chkActualSessions");
    grid->addWidget(rbNoBible, 0, 0, 1, 3);
    grid->addWidget(rbUseBible, 1, 0);
    grid->addWidget(cmbBibles, 1, 1, 1, 2);
    grid->addWidget(lblRead, 2, 0);
    grid->addWidget(cmbPassages, 2, 1, 1, 2);
    grid->addWidget(lblPassages, 3, 1);
    grid->addWidget(txtPassages, 4, 1);
    grid->addWidget(lstParsed, 4, 2);
    grid->addWidget(lblSeparateLines, 5, 1, 1, 2);
    grid->addWidget(chkActualSessions, 6, 0, 1, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    grid->setRowStretch(4, 1);

    // FChoices and the items of cmbPassages run in parallel: LoadPassageChoice, ShowNamesPage and
    // polTrAfterTranslate use a row of the box directly as an index into FChoices. An entry added
    // to one needs its partner at the same place in the other.
    FChoices = SplitPassageChoices(DefaultPassageChoiceItems());
    for (const TPassageChoice& choice : FChoices)
        cmbPassages->addItem(choice.Caption);

    connect(rbUseBible, &QRadioButton::toggled, this, [this](bool on) { cmbBibles->setEnabled(on); });
    // activated is sent when the user picks an entry and not for setCurrentIndex, so code can move
    // the selection without replacing the typed text.
    connect(cmbPassages, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { LoadPassageChoice(index); });
    connect(txtPassages, &QPlainTextEdit::textChanged, this, [this] { PassagesChanged(true); });
    // Cursor keys count here as well as typing: the release of a key in the text box moves the
    // choice to the last entry.
    new TEventHook(txtPassages, QEvent::KeyRelease, [this] {
        // The choice follows silently: the box keeps what was typed.
        if (!FUpdating && cmbPassages->currentIndex() != cmbPassages->count() - 1) {
            FUpdating = true;
            cmbPassages->setCurrentIndex(cmbPassages->count() - 1);
            FUpdating = false;
        }
    });
    // PassagesChanged repeats these three widget settings itself when it checks the box with
    // signals blocked, so the two places have to change together.
    connect(chkActualSessions, &QCheckBox::toggled, this, [this](bool on) {
        lblRead->setEnabled(!on);
        cmbPassages->setEnabled(!on);
        lblSeparateLines->setVisible(!on);
        PassagesChanged(false);
    });
    return page;
}

QWidget* TfrmNewReadingPlan::BuildPredefinedPage() {
    auto* page = WithName(new QWidget, "tsPredefined");
    auto* grid = new QGridLayout(page);
    auto* label = WithName(new QLabel(QStringLiteral("Choose the reading plan to start:")), "lblPlans");
    lstPlans = WithName(new QListWidget, "lstPlans");
    chkTemplatesOnly = WithName(new QCheckBox(QStringLiteral("Show templates only")), "chkTemplatesOnly");
    chkTemplatesOnly->setChecked(true);
    rvPlanInfo = WithName(new TRichView, "rvPlanInfo");
    FPlanInfoStyle = std::make_unique<TRVStyle>();
    {
        // ShowPlanInfo picks text styles by number, 1 for the title and 2 for the description, so
        // the order in which they are added here matters. The first style is copied before
        // anything is added, so the list may grow without affecting the copy.
        auto& texts = FPlanInfoStyle->TextStyles();
        TRVTextStyle heading = texts[0];
        heading.StyleName = QStringLiteral("Heading");
        heading.SetSize(12);
        heading.Color = PlanHeadingColor;
        heading.Style = 1; // bold
        TRVTextStyle subheading = heading;
        subheading.StyleName = QStringLiteral("Subheading");
        subheading.SetSize(10);
        subheading.Style = 0;
        FPlanInfoStyle->AddTextStyle(heading);
        FPlanInfoStyle->AddTextStyle(subheading);
    }
    rvPlanInfo->SetStyle(FPlanInfoStyle.get());
    rvPlanInfo->SetReadOnly(true);
    FBand = new TGradientBand(rvPlanInfo->viewport());
    FBand->hide();
    // Keeps the band as wide as the viewport. Qt has already set the new size when it sends the
    // resize event, so width() is current in the handler.
    new TEventHook(rvPlanInfo->viewport(), QEvent::Resize,
                   [this] { FBand->setGeometry(0, 0, rvPlanInfo->viewport()->width(), 6); });
    grid->addWidget(label, 0, 0);
    grid->addWidget(lstPlans, 1, 0);
    grid->addWidget(chkTemplatesOnly, 2, 0);
    grid->addWidget(rvPlanInfo, 0, 1, 3, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    connect(lstPlans, &QListWidget::currentRowChanged, this, [this] {
        ShowPlanInfo();
        UpdateButtons();
    });
    connect(chkTemplatesOnly, &QCheckBox::toggled, this, [this] { FillPlans(); });
    return page;
}

QWidget* TfrmNewReadingPlan::BuildSchedulePage() {
    auto* page = WithName(new QWidget, "tsSchedule");
    auto* grid = new QGridLayout(page);
    lblStart = WithName(new QLabel(QStringLiteral("Start on:")), "lblStart");
    dtStart = WithName(new QDateEdit, "dtStart");
    dtStart->setCalendarPopup(true);
    auto* lblDays = WithName(new QLabel(QStringLiteral("Read on:")), "lblDays");
    rbEveryDay = WithName(new QRadioButton(QStringLiteral("Every day")), "rbEveryDay");
    rbEveryWeekday = WithName(new QRadioButton(QStringLiteral("Every weekday")), "rbEveryWeekday");
    rbChooseDays = WithName(new QRadioButton(QStringLiteral("Let me choose:")), "rbChooseDays");
    auto* dayGroup = new QButtonGroup(page);
    for (QRadioButton* b : {rbEveryDay, rbEveryWeekday, rbChooseDays})
        dayGroup->addButton(b);
    rbEveryDay->setChecked(true);
    lstDays = WithName(new QListWidget, "lstDays");
    const QLocale locale;
    // Row 0 is Sunday, and the row number is also the bit number used by CheckedDays and
    // SetCheckedDays. QLocale counts from Monday as 1 to Sunday as 7, so row 0 asks for day 7 and
    // rows 1 to 6 pass their own number.
    for (int day = 0; day < 7; ++day) {
        auto* item = new QListWidgetItem(locale.dayName(day == 0 ? 7 : day, QLocale::LongFormat), lstDays);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Checked);
    }
    lstDays->setMaximumHeight(7 * 20);

    grpHowMuch = WithName(new QWidget, "grpHowMuch");
    auto* how = new QGridLayout(grpHowMuch);
    how->setContentsMargins(0, 0, 0, 0);
    lblHowMuch = WithName(new QLabel(QStringLiteral("How much do you want to read?")), "lblHowMuch");
    rbFinishOn = WithName(new QRadioButton(QStringLiteral("I want to finish on:")), "rbFinishOn");
    dtFinish = WithName(new QDateEdit, "dtFinish");
    dtFinish->setCalendarPopup(true);
    rbFinishIn = WithName(new QRadioButton(QStringLiteral("I want to finish in:")), "rbFinishIn");
    spnFinishIn = WithName(new QSpinBox, "spnFinishIn");
    // This upper limit is a starting value; FinishUnitChanged sets a new one when the unit
    // changes.
    spnFinishIn->setRange(1, 5);
    cmbFinishInUnit = WithName(new QComboBox, "cmbFinishInUnit");
    cmbFinishInUnit->addItems(
        {QStringLiteral("year(s)"), QStringLiteral("month(s)"), QStringLiteral("week(s)")});
    rbReadEach = WithName(new QRadioButton(QStringLiteral("I prefer to read each time:")), "rbReadEach");
    spnAmount = WithName(new QSpinBox, "spnAmount");
    spnAmount->setRange(1, 9999);
    spnAmount->setValue(3);
    cmbAmountUnit = WithName(new QComboBox, "cmbAmountUnit");
    cmbAmountUnit->addItems({QStringLiteral("chapter(s)"), QStringLiteral("verse(s)")});
    lblMultiPassages = LinkLabel(QStringLiteral("lblMultiPassages"),
                                 QStringLiteral("Select ranges for each passage..."), grpHowMuch);
    chkBreakOnChapters = WithName(new QCheckBox(QStringLiteral("Break on chapters")), "chkBreakOnChapters");
    chkBreakOnChapters->setChecked(true);
    auto* finishGroup = new QButtonGroup(page);
    for (QRadioButton* b : {rbFinishOn, rbFinishIn, rbReadEach})
        finishGroup->addButton(b);
    rbFinishIn->setChecked(true);
    how->addWidget(lblHowMuch, 0, 0, 1, 4);
    how->addWidget(rbFinishOn, 1, 0);
    how->addWidget(dtFinish, 1, 1, 1, 2);
    how->addWidget(rbFinishIn, 2, 0);
    how->addWidget(spnFinishIn, 2, 1);
    how->addWidget(cmbFinishInUnit, 2, 2);
    how->addWidget(chkBreakOnChapters, 2, 3);
    how->addWidget(rbReadEach, 3, 0);
    how->addWidget(spnAmount, 3, 1);
    how->addWidget(cmbAmountUnit, 3, 2);
    // The link shares its grid cells with spnAmount and cmbAmountUnit. GoNext shows the two boxes
    // for one passage line and the link for several, so they must not be made visible together.
    how->addWidget(lblMultiPassages, 3, 1, 1, 3);
    how->setColumnStretch(4, 1);

    chkNoCalendar = WithName(new QCheckBox(QStringLiteral("I don't want to bind this plan to calendar days")),
                             "chkNoCalendar");
    lblQuickInfo = WithName(new QLabel, "lblQuickInfo");
    lblQuickInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblQuickInfo->setMinimumWidth(200);
    lblPreviewSchedule =
        LinkLabel(QStringLiteral("lblPreviewSchedule"), QStringLiteral("Preview plan"), page);

    grid->addWidget(lblStart, 0, 0);
    grid->addWidget(dtStart, 0, 1);
    grid->addWidget(lblDays, 1, 0);
    grid->addWidget(rbEveryDay, 1, 1);
    grid->addWidget(rbEveryWeekday, 2, 1);
    grid->addWidget(rbChooseDays, 3, 1);
    grid->addWidget(lstDays, 1, 2, 4, 1);
    grid->addWidget(lblQuickInfo, 0, 3, 4, 1);
    grid->addWidget(lblPreviewSchedule, 4, 3);
    grid->addWidget(grpHowMuch, 5, 0, 1, 4);
    grid->addWidget(chkNoCalendar, 6, 0, 1, 4);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(3, 1);

    // The signals are connected after the starting values are set. Their handlers end in
    // UpdateButtons, which needs cmdNext and the other buttons, and BuildPages makes those after
    // the pages.
    connect(rbEveryDay, &QRadioButton::clicked, this, [this] { ApplyDayOption(); });
    connect(rbEveryWeekday, &QRadioButton::clicked, this, [this] { ApplyDayOption(); });
    connect(rbChooseDays, &QRadioButton::clicked, this, [this] { RefreshQuickInfo(); });
    connect(lstDays, &QListWidget::itemChanged, this, [this] { DaysClicked(); });
    // A change within the group sends toggled twice, once from the button switched off and once
    // from the one switched on. Reacting to the second alone avoids a run in which no option is
    // checked.
    for (QRadioButton* b : {rbFinishOn, rbFinishIn, rbReadEach})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ScheduleOptionChanged();
        });
    // setChecked does not send clicked, so GoNext can check this button without opening the pop-up
    // from here. A click on the button when it is already checked does send it and opens the
    // pop-up again.
    connect(rbReadEach, &QRadioButton::clicked, this, [this] {
        if (lblMultiPassages->isVisible() && !FUpdating)
            ShowMultiPassages();
    });
    connect(dtStart, &QDateEdit::dateChanged, this, [this] { RefreshQuickInfo(); });
    // The check against the start date waits until editing has finished, because a date typed
    // piece by piece can pass through values before the start. The summary follows each change of
    // the date.
    connect(dtFinish, &QDateEdit::editingFinished, this, [this] { FinishDateChanged(); });
    connect(dtFinish, &QDateEdit::dateChanged, this, [this] { RefreshQuickInfo(); });
    connect(spnFinishIn, qOverload<int>(&QSpinBox::valueChanged), this, [this] { RefreshQuickInfo(); });
    connect(cmbFinishInUnit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { FinishUnitChanged(); });
    connect(spnAmount, qOverload<int>(&QSpinBox::valueChanged), this, [this] { RefreshQuickInfo(); });
    connect(cmbAmountUnit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { RefreshQuickInfo(); });
    connect(chkBreakOnChapters, &QCheckBox::toggled, this, [this] { RefreshQuickInfo(); });
    connect(chkNoCalendar, &QCheckBox::toggled, this, [this] { NoCalendarChanged(); });
    connect(lblMultiPassages, &QLabel::linkActivated, this, [this] { ShowMultiPassages(); });
    connect(lblPreviewSchedule, &QLabel::linkActivated, this, [this] { ShowPreview(lblPreviewSchedule); });
    return page;
}

QWidget* TfrmNewReadingPlan::BuildNamesPage() {
    auto* page = WithName(new QWidget, "tsNames");
    auto* grid = new QGridLayout(page);
    auto* intro = WithName(
        new QLabel(QStringLiteral("Name your new reading plan and choose where to keep it.")), "lblNames");
    txtAbbrev = WithName(new QLineEdit, "txtAbbrev");
    txtTitle = WithName(new QLineEdit, "txtTitle");
    txtDescription = WithName(new QLineEdit, "txtDescription");
    cmdPathLabel = WithName(new QPushButton(QStringLiteral("Path:")), "cmdPathLabel");
    cmdPathLabel->setFlat(true);
    cmdPathLabel->setAutoDefault(false);
    cmdPathLabel->setToolTip(QStringLiteral("Name the file after the title again"));
    txtPath = WithName(new QLineEdit, "txtPath");
    txtPath->setReadOnly(true);
    cmdPath = WithName(new QPushButton(QStringLiteral("...")), "cmdPath");
    cmdPath->setAutoDefault(false);
    lblPreviewNames = LinkLabel(QStringLiteral("lblPreviewNames"), QStringLiteral("Preview plan"), page);
    grid->addWidget(intro, 0, 0, 1, 3);
    grid->addWidget(WithName(new QLabel(QStringLiteral("Abbreviation:")), "lblAbbrev"), 1, 0);
    grid->addWidget(txtAbbrev, 1, 1, 1, 2);
    grid->addWidget(WithName(new QLabel(QStringLiteral("Title:")), "lblTitle"), 2, 0);
    grid->addWidget(txtTitle, 2, 1, 1, 2);
    grid->addWidget(WithName(new QLabel(QStringLiteral("Description:")), "lblDescription"), 3, 0);
    grid->addWidget(txtDescription, 3, 1, 1, 2);
    grid->addWidget(cmdPathLabel, 4, 0, Qt::AlignLeft);
    grid->addWidget(txtPath, 4, 1);
    grid->addWidget(cmdPath, 4, 2);
    grid->addWidget(lblPreviewNames, 5, 1);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);
    connect(txtTitle, &QLineEdit::textChanged, this, [this] { TitleChanged(); });
    connect(cmdPathLabel, &QPushButton::clicked, this, [this] {
        FPathChosen = false;
        TitleChanged();
    });
    connect(cmdPath, &QPushButton::clicked, this, [this] { ChoosePath(); });
    connect(lblPreviewNames, &QLabel::linkActivated, this, [this] { ShowPreview(lblPreviewNames); });
    return page;
}

void TfrmNewReadingPlan::polTrAfterTranslate() {
    // The passage items are translated as one list and split again.
    QStringList items;
    // A choice with caption X and lines A and B is handed over as X|A|B, where X is the item text
    // now in the box. That way the captions in FChoices follow the translated ones.
    for (int i = 0; i < int(FChoices.size()); ++i) {
        QStringList parts{cmbPassages->itemText(i)};
        parts += FChoices[size_t(i)].Lines;
        items << parts.join(u'|');
    }
    FChoices = SplitPassageChoices(items);
    AutoSizeButton(cmdCreate, true);
}

// ---- Showing ----------------------------------------------------------------------------------

TModule* TfrmNewReadingPlan::Execute() {
    // The user's folder for plans, which an installer would have made; the
    // user's folder itself serves when it cannot be made.
    QDir().mkpath(GetUserDataFolder() + QStringLiteral("/Reading Plans"));
    // The window is not visible yet, so the refreshes in here fill FBuilder and set the buttons
    // but leave out the summary.
    ResetForShow(FromQDate(QDate::currentDate()));
    FCreated = nullptr;
    if (exec() != QDialog::Accepted)
        return nullptr;
    return FCreated;
}

// Prepares the form for one showing; it may have been shown before. FUpdating stays on while the
// widgets take their values from FBuilder, since a refresh in between would copy half-set widgets
// back into it. The passage text is left as it was, and so is the choice between a pre-defined and
// a custom plan unless the list of plans is empty.
void TfrmNewReadingPlan::ResetForShow(TDateTime today) {
    FUpdating = true;
    FCreated = nullptr;
    txtAbbrev->clear();
    txtTitle->clear();
    txtDescription->clear();
    // Clearing the title can put an automatic path here through TitleChanged, so the path has to
    // be cleared after the title.
    txtPath->clear();
    FDefaultTitle.clear();
    FillBibles();
    FBuilder.ResetSchedule(today);
    dtStart->setDate(QDateOf(FBuilder.StartDate));
    dtFinish->setDate(QDateOf(FBuilder.FinishDate));
    // The day list is set directly because setChecked on rbEveryDay does not send clicked, and so
    // does not reach ApplyDayOption.
    SetCheckedDays(EveryDay);
    rbEveryDay->setChecked(true);
    FPathChosen = false;
    FillPlans();
    const bool havePlans = lstPlans->count() > 0;
    rbPredefined->setEnabled(havePlans);
    if (!havePlans)
        rbCustom->setChecked(true);
    FUpdating = false;
    // With FUpdating off again, these calls bring the enabled states into line with the options
    // and copy the new values into FBuilder.
    ScheduleOptionChanged();
    NoCalendarChanged();
    SetPage(pgChoice);
}

void TfrmNewReadingPlan::FillBibles() {
    cmbBibles->clear();
    TVolumeManager* volumes = VolumeManager();
    if (!volumes)
        return;
    int current = 0;
    for (const TVolumePtr& volume : volumes->Volumes()) {
        // The count before addItem is the index this volume is about to get. If the default volume
        // is not in the list, the first entry is chosen.
        if (volume == volumes->DefaultVolume())
            current = cmbBibles->count();
        // The item carries a bare pointer that ChosenBible casts back. It does not keep the volume
        // alive, so it is good only while the volume itself exists; the box is filled anew for
        // each showing.
        cmbBibles->addItem(volume->ShortTitle(), QVariant::fromValue(static_cast<void*>(volume.get())));
    }
    cmbBibles->setCurrentIndex(current);
}

// Null means that the plan is not tied to a translation: GoNext then skips its check of the
// passages against a Bible, and CreatePlan does not set DefaultModuleId.
TVolume* TfrmNewReadingPlan::ChosenBible() const {
    if (!rbUseBible->isChecked() || cmbBibles->currentIndex() < 0)
        return nullptr;
    return static_cast<TVolume*>(cmbBibles->currentData().value<void*>());
}

void TfrmNewReadingPlan::FillPlans() {
    // The former selection is remembered as a pointer that is compared with the new entries but
    // not followed, so a plan that no longer exists is just not found.
    TReadingPlan* selected = SelectedPlan();
    // FPlans is emptied before the list. If clearing the list reports a change of row,
    // SelectedPlan then finds no plan for it instead of an old pointer.
    FPlans.clear();
    lstPlans->clear();
    TModuleManager* modules = ModuleManager();
    if (!modules) {
        chkTemplatesOnly->setEnabled(false);
        return;
    }
    // Adds to the list and to FPlans together, because SelectedPlan uses the row as an index into
    // FPlans. A module that is not a TReadingPlan must stay out of both. Templates appear in bold,
    // other plans in italics.
    auto add = [this](TModule* module, bool isTemplate) {
        auto* plan = dynamic_cast<TReadingPlan*>(module);
        if (!plan)
            return;
        auto* item = new QListWidgetItem(plan->GetCaption(), lstPlans);
        QFont font = item->font();
        font.setBold(isTemplate);
        font.setItalic(!isTemplate);
        item->setFont(font);
        FPlans.push_back(plan);
    };
    const TModules templates = modules->Templates();
    {
        // toggled on this box calls FillPlans, so unchecking it here with signals on would start
        // the filling again inside itself. With no templates the box is unchecked and disabled,
        // and the loop over the modules below supplies the list.
        const QSignalBlocker block(chkTemplatesOnly);
        if (templates.empty())
            chkTemplatesOnly->setChecked(false);
        chkTemplatesOnly->setEnabled(!templates.empty());
    }
    for (TModule* module : templates)
        add(module, true);
    if (!chkTemplatesOnly->isChecked())
        for (TModule* module : modules->Modules())
            if (module->GetModuleKind() == TModuleKind::ReadingPlan)
                add(module, false);
    // Selecting the row shows the plan through currentRowChanged. When there is nothing to select
    // again, no such signal follows, so the pane is refreshed directly.
    const auto kept = std::find(FPlans.begin(), FPlans.end(), selected);
    if (selected && kept != FPlans.end())
        lstPlans->setCurrentRow(int(kept - FPlans.begin()));
    else
        ShowPlanInfo();
}

TReadingPlan* TfrmNewReadingPlan::SelectedPlan() const {
    const int row = lstPlans ? lstPlans->currentRow() : -1;
    return row >= 0 && row < int(FPlans.size()) ? FPlans[size_t(row)] : nullptr;
}

void TfrmNewReadingPlan::ShowPlanInfo() {
    rvPlanInfo->Clear();
    TReadingPlan* plan = SelectedPlan();
    if (plan) {
        TRVDocument& doc = rvPlanInfo->Document();
        doc.AddNL(plan->Title(), 1, 0);
        if (!plan->Description().isEmpty())
            doc.AddNL(plan->Description(), 2, 0);
        auto rule = std::make_unique<TRVBreakItem>();
        rule->Color = PlanHeadingColor;
        rule->Width = 1;
        doc.AddItem(QString(), std::move(rule));
        if (const std::string about = plan->About(); !about.empty())
            FHtml->ShowText(about, rvPlanInfo);
    }
    // Format lays out what the document holds, so it has to come after the last item is added. It
    // also runs without a plan, which leaves an empty pane and a hidden band.
    rvPlanInfo->Format();
    FBand->setGeometry(0, 0, rvPlanInfo->viewport()->width(), 6);
    FBand->setVisible(plan != nullptr);
    FBand->raise();
}

// ---- Pages and buttons ------------------------------------------------------------------------

TfrmNewReadingPlan::TPage TfrmNewReadingPlan::CurrentPage() const {
    return TPage(pgPages->currentIndex());
}

// Decides whether Next is enabled, and GoNext asks again before it leaves a page. The schedule
// needs at least one checked day and a finish date later than the start; equal dates do not pass.
bool TfrmNewReadingPlan::PageValid(TPage page) const {
    switch (page) {
    case pgChoice:
        return true;
    case pgPassages:
        return FBuilder.PassagesValid();
    case pgPredefined:
        return SelectedPlan() != nullptr;
    case pgSchedule:
        return CheckedDays() != 0 && dtFinish->date() > dtStart->date();
    case pgNames:
        return true;
    }
    return false;
}

// The stack changes first because UpdateButtons reads the current page from it. The names page
// gets its fields filled on the way in, before the buttons are set.
void TfrmNewReadingPlan::SetPage(TPage page) {
    pgPages->setCurrentIndex(page);
    if (page == pgPassages || page == pgPredefined)
        grpHowMuch->setVisible(rbCustom->isChecked() && !chkActualSessions->isChecked());
    if (page == pgNames)
        ShowNamesPage();
    UpdateButtons();
}

void TfrmNewReadingPlan::UpdateButtons() {
    const TPage page = CurrentPage();
    cmdNext->setEnabled(page != pgNames && PageValid(page));
    cmdNext->setVisible(page != pgNames);
    cmdCreate->setVisible(page == pgNames);
    cmdPrevious->setEnabled(page != pgChoice);
    // The abbreviation gets the focus only while no widget of the page has had it, so a later call
    // does not pull the cursor out of another field.
    if (page == pgNames && !pgPages->currentWidget()->focusWidget())
        txtAbbrev->setFocus();
}

void TfrmNewReadingPlan::GoNext() {
    const TPage page = CurrentPage();
    if (!PageValid(page))
        return;
    switch (page) {
    case pgChoice:
        if (rbCustom->isChecked()) {
            FBuilder.Custom = true;
            SetPage(pgPassages);
            // The text is loaded after the page has been shown, because an entry without lines
            // makes LoadPassageChoice open a message and put the focus into the text box on that
            // page.
            LoadPassageChoice(cmbPassages->currentIndex());
        } else {
            FBuilder.Custom = false;
            SetPage(pgPredefined);
            lstPlans->setFocus();
        }
        return;
    case pgPassages: {
        // Both refusals leave the wizard on the passages page after their message. The number of
        // lines counts only for passages read side by side; as actual sessions they may be many.
        if (TVolume* bible = ChosenBible(); bible && !FBuilder.PassagesInBible(*bible)) {
            AppMessageBox(GetMessageText("rc_rdp_nopassages"), MB_ICONINFORMATION, this);
            return;
        }
        const bool actual = chkActualSessions->isChecked();
        if (FBuilder.TooManyLines() && !actual) {
            AppMessageBox(GetMessageText("rc_rdp_toomanypassages"), MB_ICONINFORMATION, this);
            return;
        }
        // Checking rbReadEach still runs ScheduleOptionChanged, which sets the enabled states.
        // FUpdating stops the refresh at the end of it, so the summary is made once, after the
        // page has changed.
        FUpdating = true;
        if (actual)
            rbReadEach->setChecked(true);
        const bool oneLine = FBuilder.Passages().size() == 1;
        spnAmount->setVisible(oneLine);
        cmbAmountUnit->setVisible(oneLine);
        lblMultiPassages->setVisible(!oneLine && !actual);
        grpHowMuch->setVisible(!actual);
        FUpdating = false;
        ApplyDayOption();
        SetPage(pgSchedule);
        RefreshQuickInfo();
        // Asks for the amounts when the stored ones do not fit in number: three lines with two
        // stored entries open the pop-up, three with three do not. This comes after SetPage
        // because the pop-up is placed below lblMultiPassages, which is on the schedule page.
        if (!oneLine && FBuilder.Passages().size() != FBuilder.PerPassage.size() && rbReadEach->isChecked() &&
            !actual)
            ShowMultiPassages();
        return;
    }
    case pgPredefined:
        FUpdating = true;
        // With rbReadEach checked, SyncSchedule passes ReadEachTime to the builder instead of a
        // finish date or period, whose widgets are hidden for a pre-defined plan.
        rbReadEach->setChecked(true);
        spnAmount->setVisible(false);
        cmbAmountUnit->setVisible(false);
        lblMultiPassages->setVisible(false);
        grpHowMuch->setVisible(false);
        FUpdating = false;
        SetPage(pgSchedule);
        RefreshQuickInfo();
        return;
    case pgSchedule:
        SetPage(pgNames);
        return;
    case pgNames:
        return;
    }
}

void TfrmNewReadingPlan::GoPrevious() {
    switch (CurrentPage()) {
    case pgNames:
        // A title that still equals the default is dropped, so that ShowNamesPage makes a new one
        // if the passages are changed meanwhile. A title the user has edited differs from
        // FDefaultTitle and is kept.
        if (!FDefaultTitle.isEmpty() && txtTitle->text() == FDefaultTitle)
            txtTitle->clear();
        SetPage(pgSchedule);
        return;
    case pgPredefined:
        SetPage(pgChoice);
        return;
    case pgSchedule:
        SetPage(rbCustom->isChecked() ? pgPassages : pgPredefined);
        return;
    case pgPassages:
        SetPage(pgChoice);
        return;
    case pgChoice:
        return;
    }
}

// Esc arrives here as well as the Cancel button, since a dialog answers that key with reject.
void TfrmNewReadingPlan::reject() {
    if (CurrentPage() == pgNames && !FDefaultTitle.isEmpty() && txtTitle->text() == FDefaultTitle)
        txtTitle->clear();
    TOVForm::reject();
}

// ---- Passages ---------------------------------------------------------------------------------

void TfrmNewReadingPlan::LoadPassageChoice(int index) {
    if (FUpdating || index < 0 || index >= int(FChoices.size()))
        return;
    const TPassageChoice& choice = FChoices[size_t(index)];
    // setPlainText sends textChanged when the text is replaced, so PassagesChanged parses the
    // lines and updates the buttons from within this call.
    txtPassages->setPlainText(choice.Lines.join(u'\n'));
    if (choice.Lines.isEmpty())
        AskForPassages();
}

void TfrmNewReadingPlan::AskForPassages() {
    // The drop-down list may still be open when the choice is reported, and the message has to
    // wait for it to close. The method therefore calls itself again every 20 ms until the list is
    // gone; with this form as context, the timer has no effect once the form is deleted.
    if (cmbPassages->view()->isVisible()) {
        QTimer::singleShot(20, this, [this] { AskForPassages(); });
        return;
    }
    // The box hands the focus back to the window's focus widget.
    txtPassages->setFocus(Qt::OtherFocusReason);
    AppMessageBox(GetMessageText("rc_rdp_enterpassages"), MB_OK, this);
    activateWindow();
    txtPassages->setFocus(Qt::OtherFocusReason);
}

void TfrmNewReadingPlan::PassagesChanged(bool textChanged) {
    FBuilder.ActualSessions = chkActualSessions->isChecked();
    FBuilder.SetPassageText(txtPassages->toPlainText());
    lstParsed->clear();
    lstParsed->addItems(FBuilder.ParsedLines());
    // A change of the text checks the box for many lines; the user may
    // uncheck it again.
    if (textChanged && FBuilder.TooManyLines() && !chkActualSessions->isChecked()) {
        // With its signals blocked the box does not start PassagesChanged again, so the work of
        // its handler is done here: the three widgets are set, and the text is handed to the
        // builder a second time after the mode has changed.
        const QSignalBlocker block(chkActualSessions);
        chkActualSessions->setChecked(true);
        lblRead->setEnabled(false);
        cmbPassages->setEnabled(false);
        lblSeparateLines->setVisible(false);
        FBuilder.ActualSessions = true;
        FBuilder.SetPassageText(txtPassages->toPlainText());
    }
    txtPassages->setStyleSheet(
        FBuilder.ParseError() ? QStringLiteral("QPlainTextEdit { background: #ff8080; }") : QString());
    UpdateButtons();
}

// ---- Schedule ---------------------------------------------------------------------------------

uint8_t TfrmNewReadingPlan::CheckedDays() const {
    uint8_t days = 0;
    for (int day = 0; day < 7; ++day)
        if (lstDays->item(day)->checkState() == Qt::Checked)
            days |= uint8_t(1u << day);
    return days;
}

// The signals are blocked because itemChanged would call DaysClicked, which calls this method
// again while only some of the rows are set.
void TfrmNewReadingPlan::SetCheckedDays(uint8_t days) {
    const QSignalBlocker block(lstDays);
    for (int day = 0; day < 7; ++day)
        lstDays->item(day)->setCheckState(days & (1u << day) ? Qt::Checked : Qt::Unchecked);
}

// With rbChooseDays checked neither branch applies, and the check marks stay as the user left
// them.
void TfrmNewReadingPlan::ApplyDayOption() {
    if (rbEveryDay->isChecked())
        SetCheckedDays(EveryDay);
    else if (rbEveryWeekday->isChecked())
        SetCheckedDays(EveryWeekday);
    RefreshQuickInfo();
}

// Here the list leads and the radio buttons follow. NormalizeDays may return other days than were
// checked, so its result is written back before it is compared. setChecked does not send clicked,
// so the buttons do not start ApplyDayOption in turn.
void TfrmNewReadingPlan::DaysClicked() {
    const uint8_t days = TNewReadingPlanBuilder::NormalizeDays(CheckedDays());
    SetCheckedDays(days);
    if (days == EveryDay)
        rbEveryDay->setChecked(true);
    else if (days == EveryWeekday)
        rbEveryWeekday->setChecked(true);
    else
        rbChooseDays->setChecked(true);
    RefreshQuickInfo();
}

void TfrmNewReadingPlan::ScheduleOptionChanged() {
    const bool calendar = !chkNoCalendar->isChecked();
    dtFinish->setEnabled(rbFinishOn->isChecked() && calendar);
    spnFinishIn->setEnabled(rbFinishIn->isChecked() && calendar);
    cmbFinishInUnit->setEnabled(rbFinishIn->isChecked() && calendar);
    spnAmount->setEnabled(rbReadEach->isChecked());
    cmbAmountUnit->setEnabled(rbReadEach->isChecked());
    lblMultiPassages->setEnabled(rbReadEach->isChecked());
    chkBreakOnChapters->setVisible(!rbReadEach->isChecked());
    // Beside the chosen finish option.
    if (auto* how = qobject_cast<QGridLayout*>(grpHowMuch->layout()))
        how->addWidget(chkBreakOnChapters, rbFinishOn->isChecked() ? 1 : 2, 3);
    RefreshQuickInfo();
}

// A finish before the start is replaced by the same day one year after the start. For a start on
// 29 February, addYears gives 28 February, the last valid day of that month.
void TfrmNewReadingPlan::FinishDateChanged() {
    if (dtFinish->date() < dtStart->date()) {
        AppMessageBox(GetMessageText("rc_rdp_invaliddate"), MB_OK, this);
        dtFinish->setDate(dtStart->date().addYears(1));
    }
    RefreshQuickInfo();
}

void TfrmNewReadingPlan::FinishUnitChanged() {
    const auto unit = TFinishInUnit(std::max(0, cmbFinishInUnit->currentIndex()));
    // Given INT_MAX, the cap yields the largest count allowed for the unit. setMaximum also lowers
    // a higher value to the new limit, so the number in the box can change here.
    spnFinishIn->setMaximum(TNewReadingPlanBuilder::CapFinishInCount(INT_MAX, unit));
    RefreshQuickInfo();
}

// Without calendar days there is no date to finish on, so both finish options are disabled and
// rbReadEach takes over. The boxes that belong to those options are left to ScheduleOptionChanged,
// which is called last and also does the refresh that FUpdating held back.
void TfrmNewReadingPlan::NoCalendarChanged() {
    const bool calendar = !chkNoCalendar->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblStart, dtStart, rbEveryDay, rbEveryWeekday,
                                                      rbChooseDays, lstDays, rbFinishOn, rbFinishIn})
        w->setEnabled(calendar);
    if (!calendar && !rbReadEach->isChecked()) {
        FUpdating = true;
        rbReadEach->setChecked(true);
        FUpdating = false;
    }
    ScheduleOptionChanged();
}

// Copies from the widgets to FBuilder and not the other way. ShowPreview and CreatePlan call it
// themselves rather than rely on an earlier refresh. The passage text and the amounts per passage
// are not part of it; PassagesChanged and MultiPassagesClosed hand those over.
void TfrmNewReadingPlan::SyncSchedule() {
    FBuilder.Custom = rbCustom->isChecked();
    FBuilder.Predefined = FBuilder.Custom ? nullptr : SelectedPlan();
    FBuilder.ActualSessions = chkActualSessions->isChecked();
    FBuilder.StartDate = FromQDate(dtStart->date());
    FBuilder.FinishDate = FromQDate(dtFinish->date());
    FBuilder.FinishInCount = spnFinishIn->value();
    FBuilder.FinishInUnit = TFinishInUnit(std::max(0, cmbFinishInUnit->currentIndex()));
    FBuilder.Finish = rbFinishOn->isChecked()   ? TPlanFinish::FinishOn
                      : rbFinishIn->isChecked() ? TPlanFinish::FinishIn
                                                : TPlanFinish::ReadEachTime;
    FBuilder.BreakOnChapters = chkBreakOnChapters->isChecked();
    FBuilder.NoCalendar = chkNoCalendar->isChecked();
    FBuilder.Days = CheckedDays();
    FBuilder.ReadAmount = spnAmount->value();
    FBuilder.ReadUnit = cmbAmountUnit->currentIndex() == 1 ? ruVerses : ruChapters;
}

void TfrmNewReadingPlan::RefreshQuickInfo() {
    if (FUpdating)
        return;
    SyncSchedule();
    UpdateButtons();
    // The builder and the buttons are kept up to date for a hidden window too; only the summary is
    // left out, since nobody could see it.
    if (!isVisible())
        return;
    try {
        const QString info = FBuilder.QuickInfo();
        // An empty summary leaves the previous text standing.
        if (!info.isEmpty())
            lblQuickInfo->setText(QString(info).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } catch (const std::exception& e) {
        lblQuickInfo->setText(QString::fromUtf8(e.what()));
    }
}

// ---- Pop-ups ----------------------------------------------------------------------------------

TfrmMultiPassages* TfrmNewReadingPlan::MultiPassagesPopup() const {
    return FMulti;
}

TfrmRPPreview* TfrmNewReadingPlan::PreviewPopup() const {
    return FPreview;
}

void TfrmNewReadingPlan::ShowMultiPassages() {
    // FMulti doubles as the sign that a pop-up is open. It becomes null when MultiPassagesClosed
    // deletes the pop-up, and until then another request does nothing.
    if (FMulti || chkActualSessions->isChecked())
        return;
    FMulti = new TfrmMultiPassages(this);
    FMulti->SetPassages(FBuilder.Passages(), FBuilder.PerPassage);
    // Message 1025: the pop-up has closed.
    FMulti->OnClosed = [this] {
        // OnClosed is called from the pop-up's own hideEvent, and deleting the pop-up there would
        // destroy it while its code is still running. The queued call runs from the event loop
        // later, and Qt drops it if this form is deleted first.
        QMetaObject::invokeMethod(
            this, [this] { MultiPassagesClosed(); }, Qt::QueuedConnection);
    };
    FMulti->PopupBelow(lblMultiPassages);
}

void TfrmNewReadingPlan::MultiPassagesClosed() {
    // If hiding is reported twice, two calls are queued; the second finds FMulti null after the
    // delete and must not read from it.
    if (!FMulti)
        return;
    // Params reads the row widgets, so it has to come before the delete. The pop-up has no cancel,
    // so its values are taken over however it was closed.
    FBuilder.PerPassage = FMulti->Params();
    delete FMulti.data();
    RefreshQuickInfo();
}

void TfrmNewReadingPlan::ShowPreview(const QWidget* anchor) {
    if (FPreview)
        return;
    SyncSchedule();
    FPreview = new TfrmRPPreview(this);
    try {
        FPreview->Fill(FBuilder.Preview());
    } catch (const std::exception& e) {
        // After a failure the pop-up is still shown below, because its closing is what frees it;
        // left hidden, it would keep FPreview set and block later previews.
        AppMessageBox(QString::fromUtf8(e.what()), MB_ICONWARNING, this);
    }
    // Message 1026: the pop-up has closed.
    FPreview->OnClosed = [this] {
        QMetaObject::invokeMethod(
            this, [this] { PreviewClosed(); }, Qt::QueuedConnection);
    };
    FPreview->PopupBelow(anchor);
}

void TfrmNewReadingPlan::PreviewClosed() {
    if (FPreview)
        delete FPreview.data();
}

// ---- Names and file ---------------------------------------------------------------------------

void TfrmNewReadingPlan::ShowNamesPage() {
    TModuleManager* modules = ModuleManager();
    // Runs on each arrival at the names page. For a pre-defined plan the fields take the plan's
    // own names again; for a custom plan the title is filled only when empty, so one typed earlier
    // outlasts a step back to the schedule.
    if (!rbCustom->isChecked()) {
        if (TReadingPlan* plan = SelectedPlan()) {
            txtAbbrev->setText(plan->Abbreviation());
            txtTitle->setText(plan->Title());
            txtDescription->setText(plan->Description());
        }
    } else {
        txtAbbrev->setText(GetMessageText("rc_rdp_defabbrev"));
        if (txtTitle->text().isEmpty()) {
            const int index = cmbPassages->currentIndex();
            const TPassageChoice choice =
                index >= 0 && index < int(FChoices.size()) ? FChoices[size_t(index)] : TPassageChoice{};
            FDefaultTitle = FBuilder.DefaultTitle(choice);
            txtTitle->setText(FDefaultTitle);
        }
    }
    // Comes last so that the abbreviation from either branch goes through it.
    if (modules && !txtAbbrev->text().isEmpty())
        txtAbbrev->setText(modules->MakeUniqueAbbreviation(txtAbbrev->text()));
}

// The path follows the title as long as FPathChosen is false. ChoosePath sets that flag, and the
// path button and ResetForShow clear it.
void TfrmNewReadingPlan::TitleChanged() {
    if (!FPathChosen)
        txtPath->setText(TNewReadingPlanBuilder::AutomaticPath(txtTitle->text()));
}

void TfrmNewReadingPlan::ChoosePath() {
    const QString user = GetUserDataFolder();
    QString folder = user;
    {
        const QString stored = Config::Read(ReadingPlansSettings::kNewModuleFolder);
        // The stored folder is offered only if FoldersNest accepts it together with the user's
        // folder; otherwise the search starts in the user's folder.
        if (!stored.isEmpty() &&
            TNewReadingPlanBuilder::FoldersNest(QFileInfo(stored).absoluteFilePath(), user))
            folder = stored;
    }
    QString proposed = QFileInfo(txtPath->text()).fileName();
    // A function that is already set is kept, so a caller can supply the file name without this
    // dialog. It has to return an empty string for a cancel, as this one does.
    if (!ChooseFile)
        ChooseFile = [](QWidget* owner, const QString& dir, const QString& name) {
            QFileDialog dialog(owner);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilter(QStringLiteral("Orvanto (*.ovm)"));
            dialog.setDefaultSuffix(QStringLiteral("ovm"));
            // The dialog need not ask about overwriting, because the loop below refuses an
            // existing file with its own message.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            dialog.setDirectory(dir);
            dialog.selectFile(name);
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().constFirst()
                       : QString();
        };
    // Asks again until the user cancels, which leaves the path as it was, or picks a name that is
    // not taken yet and lies below one of the search roots.
    for (;;) {
        const QString chosen = ChooseFile(this, folder, proposed);
        if (chosen.isEmpty())
            return;
        if (QFileInfo::exists(chosen)) {
            AppMessageBox(GetMessageText("rc_newmod_fileexists"), MB_ICONWARNING, this);
            folder = QFileInfo(chosen).absolutePath();
            proposed = QFileInfo(chosen).fileName();
            continue;
        }
        const TTntStringList& roots = TFileManager::GetSearchRoots();
        bool below = false;
        QString list;
        // The loop goes through the roots without stopping at a match, since the message for a
        // wrong folder needs the full list.
        for (int i = 0; i < roots.Count(); ++i) {
            below = below || TNewReadingPlanBuilder::IsInFolder(chosen, roots[i]);
            list += QStringLiteral("  - ") + roots[i] + QStringLiteral("\r");
        }
        if (!below) {
            AppMessageBox(GetMessageText("rc_newmod_wrongdir").replace(QStringLiteral("%s"), list),
                          MB_ICONWARNING, this);
            // The next round starts in the user's folder and proposes the chosen file name, or
            // else the title, or else a default name.
            folder = user;
            proposed = QFileInfo(chosen).fileName();
            if (proposed.isEmpty())
                proposed = txtTitle->text();
            if (proposed.isEmpty())
                proposed = GetMessageText("rc_rdp_deffilename");
            continue;
        }
        const QString path = TNewReadingPlanBuilder::WithPlanExtension(chosen);
        FPathChosen = true;
        txtPath->setText(path);
        txtPath->setToolTip(path);
        QString dir = QFileInfo(path).absolutePath();
        // absolutePath ends in a slash only for a root folder, so /a/b/plan.ovm is stored as /a/b/
        // while / is not doubled.
        if (!dir.endsWith(u'/'))
            dir += u'/';
        Config::Write(ReadingPlansSettings::kNewModuleFolder, dir);
        return;
    }
}

void TfrmNewReadingPlan::CreatePlan() {
    using E = TNewReadingPlanBuilder::TCreateError;
    SyncSchedule();
    TNewReadingPlanBuilder::TCreateRequest request;
    request.Abbreviation = txtAbbrev->text().trimmed();
    request.Title = txtTitle->text().trimmed();
    request.Description = txtDescription->text().trimmed();
    request.Path = txtPath->text().trimmed();
    if (TVolume* bible = ChosenBible())
        request.DefaultModuleId = QFileInfo(bible->GetFileName()).completeBaseName();
    TModule* created = nullptr;
    QString error;
    // An exception leaves this starting value in place, so it is reported through the WriteFailed
    // case with the text of the exception.
    E result = E::WriteFailed;
    try {
        result = FBuilder.Create(request, ModuleManager(), created, error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // FCreated is set before accept because Execute returns it once exec ends. In the other cases
    // the dialog stays open with its input, and where one field is to blame it gets the focus, so
    // the user can correct it and try again.
    switch (result) {
    case E::None:
        FCreated = created;
        accept();
        return;
    case E::NoAbbreviation:
        AppMessageBox(GetMessageText("rc_rdp_noabbrev"), MB_ICONWARNING, this);
        txtAbbrev->setFocus();
        return;
    case E::NoTitle:
        AppMessageBox(GetMessageText("rc_rdp_notitle"), MB_ICONWARNING, this);
        txtTitle->setFocus();
        return;
    case E::NoPath:
        AppMessageBox(GetMessageText("rc_rdp_nopath"), MB_ICONWARNING, this);
        txtPath->setFocus();
        return;
    case E::FileExists:
        AppMessageBox(GetMessageText("rc_newmod_fileexists"), MB_ICONWARNING, this);
        txtPath->setFocus();
        return;
    case E::NoSessions:
        AppMessageBox(GetMessageText("rc_rdp_nosessions"), MB_ICONWARNING, this);
        return;
    case E::WriteFailed:
        AppMessageBox(error, MB_ICONWARNING, this);
        return;
    }
}
