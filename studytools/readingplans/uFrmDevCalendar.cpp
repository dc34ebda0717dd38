/*
 * Shows a month calendar with the days of a devotional's entries in bold and passes clicks on a
 * day to the host. SetDevotional loads the entry dates into FDates, and MarkMonth applies them to
 * the month in view, both after loading and on each change of page. Clicks travel from Qt's signal
 * through the control's OnDateClick to the form's own.
 */
#include "studytools/readingplans/uFrmDevCalendar.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/FormUtils.h"
#include "store/TModule.h"

#include <QLabel>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <algorithm>

TTntMonthCalendarEx::TTntMonthCalendarEx(QWidget* parent) : QCalendarWidget(parent) {
    setObjectName(QStringLiteral("calendar"));
    setContextMenuPolicy(Qt::NoContextMenu);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    connect(this, &QCalendarWidget::clicked, this, [this](const QDate& date) {
        if (OnDateClick)
            OnDateClick(*this, date);
    });
}

TfrmDevCalendar::TfrmDevCalendar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TfrmDevCalendar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    calendar = new TTntMonthCalendarEx(this);
    layout->addWidget(calendar);
    lblTip = new QLabel(QStringLiteral("Select the day's devotional reading"), this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setAlignment(Qt::AlignCenter);
    lblTip->setWordWrap(true);
    layout->addWidget(lblTip);
    calendar->OnDateClick = [this](TTntMonthCalendarEx&, const QDate& date) {
        if (OnDateClick)
            OnDateClick(date);
    };
    connect(calendar, &QCalendarWidget::currentPageChanged, this,
            [this](int year, int month) { MarkMonth(year, month); });
    auto* translator = new TbsPolyglotTranslator(this);
    // The tip gets a fixed height of two text lines plus 4, whatever the length of the
    // translation. The resize below relies on that height, so it comes after Translate.
    translator->AfterTranslate = [this](TbsPolyglotTranslator&) {
        lblTip->setFixedHeight(2 * lblTip->fontMetrics().height() + 4);
    };
    translator->SetManager(GetPolyglotManager());
    translator->Translate();
    GlobalUtils::ScaleToScreenDPI(this);
    resize(calendar->sizeHint().width(), calendar->sizeHint().height() + lblTip->height());
}

// Takes null to clear the calendar. If the dates cannot be read, the error is logged and the
// calendar stays usable without marks. The month is marked here directly because
// currentPageChanged comes only when another month is shown.
void TfrmDevCalendar::SetDevotional(TModule* module) {
    FModule = module;
    FDates.clear();
    if (module) {
        try {
            for (const TDateTime date : module->GetDevotionDates())
                FDates.push_back(DateOf(date));
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Devotional calendar"));
        }
    }
    MarkMonth(calendar->yearShown(), calendar->monthShown());
}

// The year of an entry is ignored, and a day missing from the given year is dropped: 29 February
// counts in 2024 but not in 2023. Several entries on one day give a single number, in ascending
// order.
std::vector<int> TfrmDevCalendar::BoldDays(int year, int month) const {
    std::vector<int> days;
    for (const QDate& entry : FDates)
        if (entry.month() == month && QDate(year, month, entry.day()).isValid())
            days.push_back(entry.day());
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

void TfrmDevCalendar::MarkMonth(int year, int month) {
    calendar->setDateTextFormat(QDate(), QTextCharFormat()); // the previous month's marks go
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const int day : BoldDays(year, month))
        calendar->setDateTextFormat(QDate(year, month, day), bold);
}
