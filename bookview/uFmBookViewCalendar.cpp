// The book view's devotional readings: the calendar drop-down of the
// toolbar, the module menu's "Follow devotional readings on a calendar
// basis" and "Today's Reading" (for devotional modules and reading plans).

#include "bookview/BookViewSettings.h"
#include "bookview/Snippets.h"
#include "bookview/uFmBookView.h"
#include "foundation/base/ovDateTime.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/docking/FormPopup.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/ShellServices.h"
#include "store/ModuleClock.h"
#include "store/TReadingPlan.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

namespace S = BookViewSettings;

// Today's reading of a devotional module: the current half of the day's or
// the whole day's; 0 when there is none.
int TodaysDevotion(TModule& module) {
    return module.FindDevotionTopicForDate(true, ModuleClockNow()).TopicId;
}

} // namespace

void TFmBookView::CreateCalendarCommands() {
    connect(cmdCalendar, &QAction::triggered, this, [this] { cmdCalendarClick(); });
    popupCalendar = new TFormPopup(this);
    popupCalendar->setObjectName(QStringLiteral("popupCalendar"));
    // The pop-up takes the calendar's own size.
    popupCalendar->OnBeforePopup = [this](TFormPopup&, QSize& size) {
        if (QWidget* form = popupCalendar->PopupForm()) {
            form->adjustSize();
            size = form->sizeHint().expandedTo(form->minimumSizeHint());
        }
    };

    cmdDevotionalChoose = new QAction(QStringLiteral("Follow devotional readings on a calendar basis"), this);
    cmdDevotionalChoose->setObjectName(QStringLiteral("cmdDevotionalChoose"));
    cmdDevotionalChoose->setCheckable(true);
    connect(cmdDevotionalChoose, &QAction::triggered, this,
            [this](bool on) { cmdDevotionalChooseClick(on); });
    cmdTodayReadings = new QAction(QStringLiteral("Today's Reading"), this);
    cmdTodayReadings->setObjectName(QStringLiteral("cmdTodayReadings"));
    connect(cmdTodayReadings, &QAction::triggered, this, [this] { cmdTodayReadingsClick(); });
    sepTodayReadings = new QAction(this);
    sepTodayReadings->setSeparator(true);
    popupModule->insertActions(actBookProperties, {cmdDevotionalChoose, cmdTodayReadings, sepTodayReadings});
    PrepareDevotionalItems(nullptr);
}

void TFmBookView::cmdCalendarClick() {
    if (!FCurrentModule || !FCurrentModule->HasDevotions())
        return;
    // Made anew for the module: its days with readings are bold.
    QWidget* calendar = StudyTools().MakeDevotionalCalendar(
        popupCalendar, FCurrentModule, [this](const QDate& date) { CalendarDateClick(date); });
    if (!calendar)
        return;
    if (QWidget* old = popupCalendar->PopupForm())
        old->deleteLater();
    popupCalendar->SetPopupForm(calendar);
    // Just below the button: its left edge, 2 pixels under it.
    QPoint at = mapToGlobal(QPoint(0, 0));
    if (QWidget* button = tlbxMain->widgetForAction(cmdCalendar))
        at = button->mapToGlobal(QPoint(0, button->height() + 2));
    popupCalendar->Popup(at);
}

void TFmBookView::CalendarDateClick(const QDate& date) {
    popupCalendar->ClosePopup();
    TModule* module = FCurrentModule;
    if (!module)
        return;
    const int topic = module->FindDevotionTopicForDate(false, FromQDate(date)).TopicId;
    if (topic > 0) {
        DisplayTopic(topic, module, 0);
        return;
    }
    const QString day = Snippets::FormatDateTime(QStringLiteral("mmm d"), QDateTime(date, QTime(12, 0)));
    AppMessageBox(FormatMessage(GetMessageText("rc_bookview_dev_noexist"), {day}), MB_ICONINFORMATION, this);
}

void TFmBookView::PrepareDevotionalItems(TModule* module) {
    const bool devotions = module && module->HasDevotions();
    auto* plan = dynamic_cast<TReadingPlan*>(module);
    cmdDevotionalChoose->setVisible(devotions);
    if (devotions)
        cmdDevotionalChoose->setChecked(Config::Read(S::kFollowDevotions.For(module->Id())));
    const bool today = devotions || plan;
    cmdTodayReadings->setVisible(today);
    sepTodayReadings->setVisible(today);
    if (plan)
        cmdTodayReadings->setEnabled(plan->GetTodaySessions().Sid != 0);
    else if (devotions)
        cmdTodayReadings->setEnabled(TodaysDevotion(*module) > 0);
}

void TFmBookView::cmdDevotionalChooseClick(bool checked) {
    if (TModule* module = MenuModule())
        Config::Write(S::kFollowDevotions.For(module->Id()), checked);
}

void TFmBookView::cmdTodayReadingsClick() {
    TModule* module = MenuModule();
    if (!module)
        return;
    if (dynamic_cast<TReadingPlan*>(module)) {
        // The plan's pages (topics 1 and 2, and what hangs under them) show
        // today's session at the checkpoint: shown already, the reader just
        // scrolls there.
        const auto isPage = [](int id) { return id == 1 || id == 2; };
        if (module == FCurrentModule &&
            (isPage(FCurrentTopic) || isPage(module->GetParentTopicId(FCurrentTopic))) &&
            RvGoToCheckpoint(*reader, QStringLiteral("bkm-today"), false))
            return;
        ShowTopic(module, 1, false, true, nullptr, QStringLiteral("bkm-today"));
        return;
    }
    ShowTopic(module, TodaysDevotion(*module), false, true, nullptr, QString());
}
