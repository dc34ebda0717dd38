#pragma once
// The month calendar of a devotional book, hosted by the book view in a
// drop-down: the days that have an entry are bold in every month shown
// (an entry of every month counts in each month that has its day), and a
// click on a day of the month view is told to the host.

#include <QCalendarWidget>
#include <QDate>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class TModule;

// The calendar control: tells a click on a date (Qt's own clicked signal
// comes only from the days of the month view; the month and year menus
// change the view alone).
class TTntMonthCalendarEx : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TTntMonthCalendarEx(QWidget* parent = nullptr);
    std::function<void(TTntMonthCalendarEx& sender, const QDate& date)> OnDateClick;
};

class TfrmDevCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDevCalendar(QWidget* parent = nullptr);

    // Keeps the module and loads its entry dates; the shown month is marked.
    void SetDevotional(TModule* module);
    TModule* Devotional() const { return FModule; }
    // The days of the month (1..12) that have an entry, as the calendar
    // marks them in that month of the year.
    std::vector<int> BoldDays(int year, int month) const;

    std::function<void(const QDate& date)> OnDateClick;

    TTntMonthCalendarEx* calendar;
    QLabel* lblTip;

private:
    void MarkMonth(int year, int month);

    TModule* FModule = nullptr;
    std::vector<QDate> FDates; // month and day of each entry (in 2012)
};
