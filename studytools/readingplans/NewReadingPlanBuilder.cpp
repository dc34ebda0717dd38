/*
 * Turns the choices for a new reading plan into sessions and dates, and writes them out as a plan
 * file. Passages come from typed text or from a predefined plan, the schedule from the start date,
 * the weekdays and the way of finishing. SessionsAndDates joins the two and feeds QuickInfo,
 * Preview and Create alike, so what is previewed is what gets written. All three work everything
 * out afresh from the current fields, so passages and schedule must be set before they are called.
 * The path helpers suggest and check file names without creating anything.
 */
#include "studytools/readingplans/NewReadingPlanBuilder.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/versification/BookNames.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"
#include "store/TTypedReferences.h"
#include "store/TVolume.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// The day of the week as the day list counts it: Sunday 0 to Saturday 6.
int DayIndex(TDateTime date) {
    // Qt counts Monday 1 to Sunday 7, so the remainder turns Sunday into 0 and leaves the other
    // days as they are.
    return DateOf(date).dayOfWeek() % 7;
}

TDateTime AddDays(TDateTime date, int days) {
    return FromQDate(DateOf(date).addDays(days));
}

// The closing slash makes prefix tests stop at whole folder names: "/x/Plans/" is no prefix of
// "/x/Plans2/".
QString WithSlash(const QString& folder) {
    QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!clean.endsWith(u'/'))
        clean += u'/';
    return clean;
}

QString QuickInfoDate(TDateTime date) {
    return GlobalUtils::FormatDatePattern(QStringLiteral("ddd, dd MMM yyyy"), date);
}

} // namespace

// Each item is a caption followed by its passage lines, divided by "|". An item with two lines,
// such as Gen-Mal and Mat-Rev, is read from both every day. "Custom" has no lines, and
// DefaultTitle relies on that.
QStringList DefaultPassageChoiceItems() {
    return {
        QStringLiteral("The Entire Bible, from Genesis to Revelation|Gen-Rev"),
        QStringLiteral("The Entire Bible, mixed OT & NT passages daily|Gen-Mal|Mat-Rev"),
        QStringLiteral("Old Testament only|Gen-Mal"),
        QStringLiteral("New Testament only|Mat-Rev"),
        QStringLiteral("The Law (Pentateuch)|Gen-Deu"),
        QStringLiteral("Historical Literature|Josh-Neh"),
        QStringLiteral("Poetry and Wisdom Literature|Job-Song"),
        QStringLiteral("Major Prophets|Isa-Dan"),
        QStringLiteral("Minor Prophets|Hos-Mal"),
        QStringLiteral("Gospel & Acts|Mat-Acts"),
        QStringLiteral("General Epistles|Heb-Rev"),
        QStringLiteral("Paul's Epistles|Rom-Heb"),
        QStringLiteral("Custom"),
    };
}

std::vector<TPassageChoice> SplitPassageChoices(const QStringList& items) {
    std::vector<TPassageChoice> choices;
    for (const QString& item : items) {
        QStringList parts = item.split(u'|');
        TPassageChoice choice;
        // Splitting always gives at least one part, so there is a caption to take even for an
        // empty item.
        choice.Caption = parts.takeFirst();
        choice.Lines = parts;
        choices.push_back(std::move(choice));
    }
    return choices;
}

// ---- Passages ---------------------------------------------------------------------------------

void TNewReadingPlanBuilder::SetPassageText(const QString& text) {
    // Each call replaces the passages and the error flag. Lines are separate passages, and ";"
    // divides the ranges within a line.
    FPassages.clear();
    FParseError = false;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        TBCVRs ranges;
        for (const QString& piece : line.split(u';')) {
            TBCVR range;
            // A first verse of 0 means that the piece was not understood. It is dropped and the
            // flag raised, while the other pieces of the line are kept.
            TTypedReferences::ParseTypedRange(piece.trimmed(), range);
            if (range.First == 0)
                FParseError = true;
            else
                ranges.push_back(range);
        }
        // Lines that are sessions in themselves are not split later, so their open ranges are
        // completed here, as long as no piece has failed so far.
        if (ActualSessions && !FParseError)
            for (TBCVR& range : ranges)
                range = ReadingPlanUtils::CompletedRange(range);
        // Stored even when none of its pieces was understood, so FPassages keeps one entry for
        // each line that is not blank. PerPassage is matched to it by position.
        FPassages.push_back(std::move(ranges));
    }
}

QStringList TNewReadingPlanBuilder::ParsedLines() const {
    QStringList lines;
    lines << GetMessageText("rc_rdp_parsed") + QStringLiteral(" (%1)").arg(FPassages.size());
    for (const TBCVRs& line : FPassages)
        lines << QStringLiteral(" %1 %2").arg(QChar(0x2022), GlobalUtils::BCVRsToDisplayText(line, 3));
    return lines;
}

bool TNewReadingPlanBuilder::PassagesInBible(const TVolume& bible) const {
    for (const TBCVRs& line : FPassages)
        for (const TBCVR& typed : line) {
            // A typed range may lack its end, so it is completed before both ends are looked up.
            // Only the two ends are tested, not the verses between, and with no passages the
            // answer is true.
            const TBCVR range = ReadingPlanUtils::CompletedRange(typed);
            if (!bible.HasVerse(BCVToVerseIndex(range.First)) || !bible.HasVerse(BCVToVerseIndex(range.Last)))
                return false;
        }
    return true;
}

// ---- Schedule ---------------------------------------------------------------------------------

void TNewReadingPlanBuilder::ResetSchedule(TDateTime today) {
    // Drops the time of day, so that the schedule counts in whole days. Finish, FinishInCount and
    // NoCalendar are not reset.
    StartDate = std::floor(today);
    FinishDate = FromQDate(DateOf(StartDate).addYears(1));
    Days = EveryDay;
}

int TNewReadingPlanBuilder::CapFinishInCount(int count, TFinishInUnit unit) {
    // Each cap comes to about five years: 5 years, 5 x 12 = 60 months, 5 x 52 = 260 weeks. Zero
    // and negative counts become 1.
    const int cap = unit == TFinishInUnit::Years ? 5 : unit == TFinishInUnit::Months ? 60 : 260;
    return std::clamp(count, 1, cap);
}

bool TNewReadingPlanBuilder::IsReadingDay(TDateTime date) const {
    // Days holds one bit for each weekday, with Sunday lowest. A Wednesday has index 3 and so
    // tests bit value 8.
    return Days & (1u << DayIndex(date));
}

// Digits run from 1 for Sunday to 7 for Saturday, so Monday to Friday gives "23456".
std::string TNewReadingPlanBuilder::DaysOfWeekDigits() const {
    std::string digits;
    for (int day = 0; day < 7; ++day)
        if (Days & (1u << day))
            digits += char('1' + day);
    return digits;
}

TDateTime TNewReadingPlanBuilder::FinishInEndDate() const {
    QDate end = DateOf(StartDate);
    const int count = CapFinishInCount(FinishInCount, FinishInUnit);
    switch (FinishInUnit) {
    case TFinishInUnit::Years:
        end = end.addYears(count);
        break;
    case TFinishInUnit::Months:
        end = end.addMonths(count);
        break;
    case TFinishInUnit::Weeks:
        end = end.addDays(7 * qint64(count));
        break;
    }
    // The end date is itself a possible reading day, so one day is taken off. One week from 1
    // January reaches 8 January and gives 7 January, which is seven days in all.
    return FromQDate(end.addDays(-1));
}

// The argument counts only for ReadEachTime, where dates are gathered until there are that many;
// the other ways of finishing take every reading day up to the end date.
std::vector<TDateTime> TNewReadingPlanBuilder::Dates(int wanted) const {
    std::vector<TDateTime> dates;
    // Without a single reading day the loop below, which runs until enough dates are found, would
    // never end.
    if (!(Days & EveryDay))
        return dates;
    if (Finish == TPlanFinish::ReadEachTime) {
        for (TDateTime day = StartDate; int(dates.size()) < wanted; day = AddDays(day, 1))
            if (IsReadingDay(day))
                dates.push_back(day);
        return dates;
    }
    // The end day is included. A finish date before the start gives no dates.
    const TDateTime end = Finish == TPlanFinish::FinishOn ? std::floor(FinishDate) : FinishInEndDate();
    for (TDateTime day = StartDate; day <= end; day = AddDays(day, 1))
        if (IsReadingDay(day))
            dates.push_back(day);
    return dates;
}

// Dates matter only for custom passages that must finish by a given day, where their number is the
// number of sessions. In the other cases they are ignored.
TBCVRsArray TNewReadingPlanBuilder::Sessions(const std::vector<TDateTime>& dates) const {
    if (!Custom) {
        TBCVRsArray sessions;
        if (!Predefined)
            return sessions;
        // Passages that name no verse of the versification are left out.
        for (const TReadingPlanSession& session : Predefined->LoadSessions(true)) {
            TBCVRs ranges;
            // A last verse of 0 marks a range without an end, which is allowed; any other value
            // must be a valid verse.
            for (const TBCVR& range : DottedStrsToBCVRs(session.Urls))
                if (IsValidBCV(range.First) && (range.Last == 0 || IsValidBCV(range.Last)))
                    ranges.push_back(range);
            // Added even when all its ranges were left out, so that the plan keeps its number of
            // sessions and later ones do not move to an earlier date.
            sessions.push_back(std::move(ranges));
        }
        return sessions;
    }
    if (ActualSessions)
        return FPassages;
    TBCVRsArray sessions;
    if (Finish != TPlanFinish::ReadEachTime) {
        // Avoids splitting the passages into zero sessions.
        if (dates.empty())
            return sessions;
        // Each line is spread over all the dates by itself and then joined to the others. With 300
        // dates, Gen-Mal and Mat-Rev are each cut for 300 sessions, so a day holds a part of both.
        for (const TBCVRs& line : FPassages)
            sessions = ConcatBCVRsArrays(
                sessions,
                ReadingPlanUtils::SplitIntoSessions(line, int(dates.size()), ruVerses, BreakOnChapters),
                false);
        return sessions;
    }
    // A single passage uses the general reading amount; several passages each use their own entry
    // in PerPassage.
    if (FPassages.size() == 1)
        return ReadingPlanUtils::SplitBySessionSize(FPassages[0], ReadAmount, ReadUnit);
    // The loop below reads both lists at the same position, so differing lengths give no sessions
    // rather than a read past the end.
    if (PerPassage.size() != FPassages.size())
        return sessions;
    for (size_t i = 0; i < FPassages.size(); ++i) {
        const TPassageReadParam& param = PerPassage[i];
        sessions = ConcatBCVRsArrays(sessions,
                                     ReadingPlanUtils::SplitBySessionSize(
                                         FPassages[i], param.Size, param.ByVerses ? ruVerses : ruChapters),
                                     param.Cycle);
    }
    return sessions;
}

void TNewReadingPlanBuilder::SessionsAndDates(TBCVRsArray& sessions, std::vector<TDateTime>& dates) const {
    // The order depends on the way of finishing. With a fixed amount each time, the sessions come
    // first and their number says how many dates are needed; otherwise the dates come first and
    // set the number of sessions.
    if (Finish == TPlanFinish::ReadEachTime) {
        sessions = Sessions({});
        dates.clear();
        if (!NoCalendar)
            dates = Dates(int(sessions.size()));
    } else {
        // The count is not used for these ways of finishing, hence the 0.
        dates = Dates(0);
        sessions = Sessions(dates);
    }
}

QString TNewReadingPlanBuilder::QuickInfo() const {
    TBCVRsArray sessions;
    std::vector<TDateTime> dates;
    SessionsAndDates(sessions, dates);
    if (sessions.empty())
        return {};
    long long verses = 0;
    long long chapters = 0;
    for (const TBCVRs& session : sessions)
        for (const TBCVR& stored : session) {
            // The book numbers are checked before the range is completed and turned into verse
            // indexes. An end of 0 passes, since CompletedRange supplies it.
            if (BCVBook(stored.First) < 1 || BCVBook(stored.First) > BibleBookCount ||
                BCVBook(stored.Last) > BibleBookCount)
                continue;
            const TBCVR range = ReadingPlanUtils::CompletedRange(stored);
            const int firstVerse = BCVToVerseIndex(range.First);
            const int lastVerse = BCVToVerseIndex(range.Last);
            if (firstVerse < 1 || lastVerse < firstVerse)
                continue;
            // Both ends count, hence the + 1. A chapter read only in part counts as a whole one,
            // so a chapter split over two sessions is counted twice.
            verses += lastVerse - firstVerse + 1;
            chapters += GlobalUtils::ChapterIndexOfVerseIndex(lastVerse) -
                        GlobalUtils::ChapterIndexOfVerseIndex(firstVerse) + 1;
        }
    const double count = double(sessions.size());
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString crlf = QStringLiteral("\r\n");
    QString info = GetMessageText("rc_rdp_prev_sessions") + QString::number(sessions.size()) + crlf;
    // nearbyint rounds halves to the even number in the default rounding mode: 31 verses over 2
    // sessions are 15.5 and show as 16, while 29 are 14.5 and show as 14.
    info += GetMessageText("rc_rdp_prev_verseperday") +
            QString::number(std::llrint(std::nearbyint(verses / count))) + QStringLiteral(" ") + crlf;
    info += GetMessageText("rc_rdp_prev_chapperday") + locale.toString(chapters / count, 'f', 2) +
            QStringLiteral(" ") + crlf;
    if (!NoCalendar) {
        info += GetMessageText("rc_rdp_prev_starton") + QuickInfoDate(StartDate) + crlf;
        // 0 stands for no date. With FinishOn the chosen date is shown even if the last reading
        // day falls before it; otherwise the last date of the schedule is shown.
        TDateTime finish = 0;
        if (Finish == TPlanFinish::FinishOn)
            finish = FinishDate;
        else if (!dates.empty())
            finish = dates.back();
        if (finish != 0)
            info += GetMessageText("rc_rdp_finishon") + QuickInfoDate(finish) + crlf;
    }
    return info;
}

TNewReadingPlanBuilder::TPreview TNewReadingPlanBuilder::Preview() const {
    TBCVRsArray sessions;
    std::vector<TDateTime> dates;
    SessionsAndDates(sessions, dates);
    TPreview preview;
    // Dates label the rows only when there is exactly one for each session; otherwise the sessions
    // are numbered from 1.
    const bool withDates = !dates.empty() && dates.size() == sessions.size();
    preview.Columns << GetMessageText(withDates ? "rc_rdpc_list_date" : "rc_rdpc_list_sessions");
    size_t longest = 0;
    // The longest session sets the number of passage columns, so shorter sessions give rows with
    // fewer cells than there are headings.
    for (const TBCVRs& session : sessions)
        longest = std::max(longest, session.size());
    for (size_t i = 0; i < longest; ++i)
        preview.Columns
            << GetMessageText("rc_rdpc_list_passage").replace(QStringLiteral("%d"), QString::number(i + 1));
    for (size_t i = 0; i < sessions.size(); ++i) {
        QStringList row;
        row << (withDates ? DateToStr(dates[i])
                          : GetMessageText("rc_rdpc_list_session")
                                .replace(QStringLiteral("%d"), QString::number(i + 1)));
        for (TBCVR range : sessions[i]) {
            // Changes the loop's own copy, for display only.
            CollapseBCVRToChapters(range);
            row << GlobalUtils::BCVRToDisplayText(range, 3);
        }
        preview.Rows.push_back(row);
    }
    return preview;
}

// ---- Names and file ---------------------------------------------------------------------------

QString TNewReadingPlanBuilder::DefaultTitle(const TPassageChoice& choice) const {
    const QString prefix = GetMessageText("rc_rdp_deftitle_prefix");
    if (ActualSessions)
        return prefix;
    // A choice with lines is named by its caption. One without lines, such as "Custom", is
    // described by the passages entered.
    if (!choice.Lines.isEmpty())
        return prefix + QStringLiteral(" - ") + choice.Caption;
    QString ranges;
    for (const TBCVRs& line : FPassages)
        ranges += GlobalUtils::BCVRsToDisplayText(line, 1) + QStringLiteral("; ");
    if (ranges.endsWith(QStringLiteral("; ")))
        ranges.chop(2);
    return prefix + QStringLiteral(" - ") + ranges;
}

QString TNewReadingPlanBuilder::CleanTitle(const QString& title) {
    static const QRegularExpression forbidden(QStringLiteral(R"([\\/:*?"<>|]|  )"));
    QString name = title;
    // The second pass closes gaps made by the first: "a: b" becomes "a" and "b" with two spaces
    // between, then with one.
    for (int pass = 0; pass < 2; ++pass)
        name.replace(forbidden, QStringLiteral(" "));
    return name;
}

QString TNewReadingPlanBuilder::AutomaticPath(const QString& title) {
    if (title.trimmed().isEmpty())
        return {};
    const QString name = CleanTitle(title);
    QString folder = GetUserDataFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // The subfolder is used only if it is already there; it is not created.
    if (QFileInfo(folder + QStringLiteral("Reading Plans")).isDir())
        folder += QStringLiteral("Reading Plans/");
    const QString extension = QStringLiteral(".rdp.ovm");
    QString path = folder + name + extension;
    // If "Plan.rdp.ovm" exists, "Plan1.rdp.ovm" is tried next, then "Plan2.rdp.ovm". The name is
    // not reserved, so Create tests again before writing.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + name + QString::number(n) + extension;
    return path;
}

bool TNewReadingPlanBuilder::IsInFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // Compares cleaned absolute paths as text, so neither the file nor the folder has to exist.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(WithSlash(folder));
}

bool TNewReadingPlanBuilder::FoldersNest(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString first = WithSlash(a);
    const QString second = WithSlash(b);
    // Equal folders count as nested too.
    return first.startsWith(second) || second.startsWith(first);
}

QString TNewReadingPlanBuilder::WithPlanExtension(const QString& path) {
    const QFileInfo info(path);
    // Only a bare ".ovm" is changed: "a.ovm" becomes "a.rdp.ovm", while "a.rdp.ovm" and "a.b.ovm"
    // have a longer complete suffix and stay as they are.
    if (info.suffix() == QStringLiteral("ovm") && info.completeSuffix() == QStringLiteral("ovm"))
        return path.left(path.size() - 4) + QStringLiteral(".rdp.ovm");
    return path;
}

TNewReadingPlanBuilder::TCreateError TNewReadingPlanBuilder::Create(const TCreateRequest& request,
                                                                    TModuleManager* manager,
                                                                    TModule*& created, QString& error) const {
    created = nullptr;
    error.clear();
    if (request.Abbreviation.trimmed().isEmpty())
        return TCreateError::NoAbbreviation;
    if (request.Title.trimmed().isEmpty())
        return TCreateError::NoTitle;
    if (request.Path.trimmed().isEmpty())
        return TCreateError::NoPath;
    TBCVRsArray sessions;
    std::vector<TDateTime> dates;
    SessionsAndDates(sessions, dates);
    const bool anything =
        std::any_of(sessions.begin(), sessions.end(), [](const TBCVRs& s) { return !s.empty(); });
    // NoCalendar counts only for ReadEachTime; a plan with a finishing date always has a calendar.
    const bool calendar = !(Finish == TPlanFinish::ReadEachTime && NoCalendar);
    // A calendar needs one date for each session. A predefined plan of 365 sessions with only 300
    // reading days is therefore refused, as its sessions are not split anew.
    if (!anything || (calendar && dates.size() != sessions.size()))
        return TCreateError::NoSessions;
    // A file of that name is never written over.
    if (QFileInfo::exists(request.Path))
        return TCreateError::FileExists;
    bool written = false;
    try {
        {
            // The inner block destroys the plan object before the file is registered and, when
            // something throws, before the handler removes the file.
            std::unique_ptr<TReadingPlan> plan = TReadingPlan::CreateNew(
                request.Path, request.Abbreviation, request.Title, request.Description, "rvf");
            written = true;
            // Only a copied predefined plan brings its own "about" text along.
            if (!Custom && Predefined)
                plan->SetAbout(Predefined->About());
            plan->BuildSchedule(sessions, calendar ? dates : std::vector<TDateTime>{});
            // The writer rolls back a failed schedule without raising: a plan
            // without sessions is no plan.
            if (plan->LoadSessions(true).empty())
                throw EFileError(GetMessageTextUtf8("rc_rdp_nosessions"));
            if (!request.DefaultModuleId.isEmpty())
                plan->SetDefaultModuleId(request.DefaultModuleId);
            plan->SetDaysOfWeek(DaysOfWeekDigits());
        }
        TFileManager::AddKnownFile(request.Path);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        // No half-made plan is left behind.
        if (written)
            QFile::remove(request.Path);
        return TCreateError::WriteFailed;
    }
    if (manager) {
        // A failure here does not undo the plan: the result is still None, with created null and
        // the reason in error, so callers must test created before using it.
        try {
            created = manager->AddModuleFile(request.Path);
        } catch (const std::exception& e) {
            // The file is whole; the next start finds it.
            error = QString::fromUtf8(e.what());
        }
    }
    return TCreateError::None;
}
