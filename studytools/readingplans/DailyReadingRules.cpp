/*
 * Decides what the daily reading page lists and whether its window opens at start-up.
 * CollectSections and ShouldShowAtStartup walk the same modules and sort each into one of three
 * cases: a plan with a calendar, a plan without one, or a devotional book. Both rely on IsToday
 * and DevotionalDue, which compare stamps stored in the settings with the moment passed in.
 * Nothing here writes the settings, so a reading becomes read only when the caller stores a stamp
 * or the plan marks its session done. The link functions build the addresses that the page items
 * carry.
 */
#include "studytools/readingplans/DailyReadingRules.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/system/DebugLog.h"
#include "store/TCommentary.h"
#include "store/TReadingPlan.h"
#include "studytools/readingplans/ReadingPlanPage.h"
#include "studytools/readingplans/ReadingPlansSettings.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace DailyReading {

using namespace ReadingPlansSettings;

namespace {

// "yyyy-mm-dd" with an optional time; an invalid date without one.
QDateTime ReadStamp(TTntCustomIniFile& settings, const Config::TString& stamp) {
    // For "2024-03-05 07:30:00" the first ten characters give the date and the eight from position
    // 11 the time. A missing or unreadable time becomes midnight, which DevotionalDue counts as
    // the first half of the day.
    const QString text = Config::Read(settings, stamp).trimmed();
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return {};
    QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("hh:mm:ss"));
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

QDateTime ToQDateTime(TDateTime value) {
    return QDateTime(DateOf(value), TimeOf(value));
}

void SortByCaption(std::vector<TPageItem>& items) {
    // The stable sort keeps modules whose captions differ only in case in the order of the module
    // list.
    std::stable_sort(items.begin(), items.end(), [](const TPageItem& a, const TPageItem& b) {
        return a.Module->GetCaption().toLower() < b.Module->GetCaption().toLower();
    });
}

// Passages and PassageLinks run in parallel, so entry i of one belongs to entry i of the other.
// Read and BehindSchedule are left to the caller, and Module points at the plan without owning it.
TPageItem PlanItem(TReadingPlan& plan, const TReadingPlanSession& session, int topicId) {
    TPageItem item;
    item.Module = &plan;
    item.Link = PlanLink(plan.Id(), topicId, session.Sid);
    item.Passages = session.Urls;
    for (const QString& passage : session.Urls)
        item.PassageLinks.push_back(PassageLink(plan, passage, session.Sid));
    return item;
}

// The plan, or none for other modules and templates.
TReadingPlan* AsPlan(TModule* module) {
    auto* plan = dynamic_cast<TReadingPlan*>(module);
    return plan && !plan->IsTemplate() ? plan : nullptr;
}

} // namespace

QString Section() {
    return ReadingPlansSettings::DailyReadingSection;
}

bool IsToday(TTntCustomIniFile& settings, const Config::TString& day, TDateTime now) {
    // A missing or invalid stamp counts as not today.
    const QDateTime stamp = ReadStamp(settings, day);
    return stamp.isValid() && stamp.date() == DateOf(now);
}

TPageSections CollectSections(const TModules& modules, TTntCustomIniFile& settings, bool unreadOnly,
                              TDateTime now) {
    TPageSections sections;
    for (TModule* module : modules) {
        if (!module)
            continue;
        try {
            if (TReadingPlan* plan = AsPlan(module)) {
                if (plan->HasCalendar()) {
                    const TReadingPlanSession session = plan->GetTodaySessions();
                    // A session id of 0 means the plan has no session for today, so it gets no
                    // line even when read items are wanted.
                    if (session.Sid == 0 || (unreadOnly && session.Done))
                        continue;
                    TPageItem item = PlanItem(*plan, session, 1);
                    item.Read = session.Done;
                    item.BehindSchedule = plan->IsBehindSchedule();
                    sections.Today.push_back(std::move(item));
                } else {
                    const TReadingPlanSession session = plan->GetPendingSessions();
                    if (session.Sid == 0)
                        continue;
                    TPageItem item = PlanItem(*plan, session, 2);
                    // Without a calendar the pending session is always an unread one, so "read" is
                    // taken from the day the plan was last done.
                    item.Read = IsToday(settings, kPlanLastDone.For(plan->Id()), now);
                    sections.NoCalendar.push_back(std::move(item));
                }
                // A plan is finished with here and never reaches the devotional test below.
                continue;
            }
            // This setting says whether the book takes part in daily reading, not whether its
            // entry has been read; that is worked out by DevotionalDue.
            if (!module->HasDevotions() || !Config::Read(settings, kDevotionalRead.For(module->Id())))
                continue;
            int topicId = 0;
            const bool due = DevotionalDue(*module, settings, now, topicId);
            if (unreadOnly && !due)
                continue;
            TPageItem item;
            item.Module = module;
            item.Read = !due;
            item.Link = DevotionalLink(module->Id(), topicId);
            sections.Devotionals.push_back(std::move(item));
        } catch (const std::exception&) {
            // A damaged module file leaves its line out, never the page.
            DebugLogCaught(QStringLiteral("Daily reading: ") + module->Id());
        }
    }
    SortByCaption(sections.Today);
    SortByCaption(sections.NoCalendar);
    SortByCaption(sections.Devotionals);
    return sections;
}

bool DevotionalDue(TModule& module, TTntCustomIniFile& settings, TDateTime now, int& topicId) {
    topicId = 0;
    if (dynamic_cast<TCommentary*>(&module))
        return false;
    const TDevotionMatch match = module.FindDevotionTopicForDate(true, now);
    if (match.TopicId == 0)
        return false;
    // Set before the stamp is looked at, so that an entry already opened still gives
    // CollectSections a topic for its link.
    topicId = match.TopicId;
    const QDateTime opened = ReadStamp(settings, kDevotionalOpened.For(module.Id()));
    const QDateTime present = ToQDateTime(now);
    if (!opened.isValid() || opened.date() != present.date())
        return true;
    // A match without a time, or with Either, is for the whole day; other entries are for one
    // half.
    const bool wholeDay = !match.Time || *match.Time == TDevotionTime::Either;
    // Noon divides the day. An entry for one half opened at 07:30 is not due at 11:00, but at
    // 20:00 the halves differ and the evening's entry is due. A whole-day entry opened at 07:30
    // stays read until the date changes.
    const bool sameHalf = (opened.time().hour() < 12) == (present.time().hour() < 12);
    return !(wholeDay || sameHalf);
}

bool ShouldShowAtStartup(const TModules& modules, TTntCustomIniFile& settings, TDateTime now) {
    switch (Config::Read(settings, kStartupMode)) {
    case smNever:
        return false;
    case smAlways:
        return true;
    case smOnceADay:
        return !IsToday(settings, kLastDisplayed, now);
    // Only this mode looks at the modules; the others are answered at once, and an unknown stored
    // value keeps the window closed.
    case smScheduled:
        break;
    default:
        return false;
    }
    const bool considerNoCal = Config::Read(settings, kConsiderPlanNoCalendar);
    for (TModule* module : modules) {
        if (!module)
            continue;
        try {
            if (TReadingPlan* plan = AsPlan(module)) {
                if (plan->HasCalendar()) {
                    const TReadingPlanSession session = plan->GetTodaySessions();
                    // Stricter than the page: a session of today without passages is listed there,
                    // but does not open the window by itself.
                    if (session.Sid != 0 && !session.Urls.isEmpty() && !session.Done)
                        return true;
                } else if (considerNoCal && plan->GetPendingSessions().Sid != 0 &&
                           !IsToday(settings, kPlanLastDone.For(plan->Id()), now)) {
                    return true;
                }
                continue;
            }
            int topicId = 0;
            // The setting is asked first, so books that take no part are never searched for an
            // entry. The topic found is not needed here.
            if (Config::Read(settings, kDevotionalRead.For(module->Id())) && module->HasDevotions() &&
                DevotionalDue(*module, settings, now, topicId))
                return true;
        } catch (const std::exception&) {
            // One module that cannot be read must not stop the others from being checked.
            DebugLogCaught(QStringLiteral("Daily reading at start-up: ") + module->Id());
        }
    }
    return false;
}

std::string PlanLink(const QString& planId, int topicId, int sid) {
    return "ov://" + planId.toStdString() + "?tid=" + std::to_string(topicId) +
           "&popup=2&rpsid=" + std::to_string(sid);
}

std::string PassageLink(const TReadingPlan& plan, const QString& passage, int sid) {
    // The plan id goes in as it is, and PlanIdOfLink reads it up to the next "&", so an id must
    // not contain that character.
    return ReadingPlanUtils::PassageLink(plan, passage, sid) + "&rpmodid=" + std::string(plan.Id().toUtf8());
}

std::string DevotionalLink(const QString& moduleId, int topicId) {
    return "ov://" + moduleId.toStdString() + "?tid=" + std::to_string(topicId) + "&popup=2";
}

QString PlanIdOfLink(const std::string& link) {
    static const QRegularExpression expression(QStringLiteral("rpmodid=([^&]+)"));
    const QRegularExpressionMatch match = expression.match(QString::fromUtf8(link));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace DailyReading
