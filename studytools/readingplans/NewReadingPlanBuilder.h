#pragma once
// The arithmetic of the new-reading-plan wizard without widgets: the
// passage lines parsed, the reading days, the sessions of the plan, the
// quick information, the names and the path of the file, and the making of
// the plan file. The wizard's pages set the members and ask; tests do the
// same with a day of their own for "today".

#include "foundation/base/ovDateTime.h"
#include "foundation/versification/ovConst.h"
#include "studytools/readingplans/uReadingPlanUtils.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TModule;
class TModuleManager;
class TReadingPlan;
class TVolume;

// How much to read each time of one passage line.
struct TPassageReadParam {
    int Size = 3;          // 1..9999
    bool ByVerses = false; // else chapters
    bool Cycle = true;
    bool operator==(const TPassageReadParam&) const = default;
};
using TPassageReadParams = std::vector<TPassageReadParam>;

// One item of the passage choices: its caption and the lines it puts into
// the passage box (none for "Custom").
struct TPassageChoice {
    QString Caption;
    QStringList Lines;
};
// The built-in items, "Caption|line|line", in English.
QStringList DefaultPassageChoiceItems();
// Each item split at "|": the caption, then one line per further part.
std::vector<TPassageChoice> SplitPassageChoices(const QStringList& items);

enum class TPlanFinish { FinishOn, FinishIn, ReadEachTime };
enum class TFinishInUnit { Years = 0, Months = 1, Weeks = 2 };

// Sunday is day 0 (bit 0) to Saturday day 6 (bit 6).
constexpr uint8_t EveryDay = 127;
constexpr uint8_t EveryWeekday = 62;

class TNewReadingPlanBuilder {
public:
    // ---- Passages (custom plans) --------------------------------------------------------------
    // Parses the passage box: one range list per non-empty line, its pieces
    // separated by ";". A piece that gives no range sets ParseError.
    void SetPassageText(const QString& text);
    const TBCVRsArray& Passages() const { return FPassages; }
    bool ParseError() const { return FParseError; }
    // The parsed-passages box: the header "Parsed passages: (n)", then a
    // bulleted line of each line's ranges.
    QStringList ParsedLines() const;
    // Page 2 may be left: a line parsed and no piece failed.
    bool PassagesValid() const { return !FPassages.empty() && !FParseError; }
    // Every range (completed) begins and ends at a verse the Bible holds.
    bool PassagesInBible(const TVolume& bible) const;
    // More than 20 lines: likely the readings of the sessions themselves.
    bool TooManyLines() const { return FPassages.size() > 20; }

    bool Custom = true;
    // The lines are the sessions ("Passages are the actual readings per
    // session").
    bool ActualSessions = false;
    // The plan copied when not Custom; its sessions are read again.
    TReadingPlan* Predefined = nullptr;

    // ---- Schedule ----------------------------------------------------------------------------
    TDateTime StartDate = 0;
    TDateTime FinishDate = 0;
    int FinishInCount = 1;
    TFinishInUnit FinishInUnit = TFinishInUnit::Years;
    TPlanFinish Finish = TPlanFinish::FinishIn;
    bool BreakOnChapters = true;
    bool NoCalendar = false;
    uint8_t Days = EveryDay;
    // Read each time with one line.
    int ReadAmount = 3;
    TReadingUnit ReadUnit = ruChapters;
    // Read each time with several lines: one entry per line.
    TPassageReadParams PerPassage;

    // Start today, finish a year later, every day.
    void ResetSchedule(TDateTime today);
    // The count is limited to 5 years, 60 months or 260 weeks (and at least 1).
    static int CapFinishInCount(int count, TFinishInUnit unit);
    // The set after a click in the day list: an empty set becomes Sunday.
    static uint8_t NormalizeDays(uint8_t days) { return days & EveryDay ? days & EveryDay : 1; }
    // Page 3 may be left: a day checked and the finish after the start.
    bool ScheduleValid() const { return (Days & EveryDay) && FinishDate > StartDate; }
    // The day's bit is set (day of the date: Sunday 0).
    bool IsReadingDay(TDateTime date) const;
    // "1" Sunday to "7" Saturday, for every checked day in order.
    std::string DaysOfWeekDigits() const;

    // The reading days: with ReadEachTime the first wanted checked days from
    // the start; otherwise the checked days from the start to the finish
    // date or to the end of the finish period, both included.
    std::vector<TDateTime> Dates(int wanted) const;
    // The last day of the finish period (the start plus the count, less a day).
    TDateTime FinishInEndDate() const;
    // The sessions for the reading days.
    TBCVRsArray Sessions(const std::vector<TDateTime>& dates) const;
    // Both together: read each time, the sessions and then (unless no
    // calendar) one date for each; otherwise the dates and then the sessions.
    void SessionsAndDates(TBCVRsArray& sessions, std::vector<TDateTime>& dates) const;
    // The quick information: sessions, verses and chapters a day, start and
    // finish; empty when there is no session.
    QString QuickInfo() const;
    // The preview's columns and rows.
    struct TPreview {
        QStringList Columns;
        std::vector<QStringList> Rows;
    };
    TPreview Preview() const;

    // ---- Names and file ----------------------------------------------------------------------
    // The default title of a custom plan for the passage choice (its caption,
    // or for a choice without lines the lines' ranges).
    QString DefaultTitle(const TPassageChoice& choice) const;
    // The title made fit for a file name: each of \ / : * ? " < > | and each
    // two blanks become one blank, twice over.
    static QString CleanTitle(const QString& title);
    // "<user folder>[Reading Plans/]<clean title>[n].rdp.ovm", the first name
    // no file has; empty for an empty title.
    static QString AutomaticPath(const QString& title);
    // The path lies in or below the folder (whole folder names compared).
    static bool IsInFolder(const QString& path, const QString& folder);
    // One of the two folders lies in or is the other.
    static bool FoldersNest(const QString& a, const QString& b);
    // "name.ovm" becomes "name.rdp.ovm"; other names stay as they are.
    static QString WithPlanExtension(const QString& path);

    // What Create found wrong, in the order it checks; None when it made
    // the plan.
    enum class TCreateError { None, NoAbbreviation, NoTitle, NoPath, FileExists, NoSessions, WriteFailed };
    struct TCreateRequest {
        QString Abbreviation;
        QString Title;
        QString Description;
        QString Path;
        // The Bible the plan opens in (its file name without extension); empty: none.
        QString DefaultModuleId;
    };
    // Checks the names, makes the sessions and dates and writes the plan
    // file (nothing is written when a check fails). The plan is added to the
    // module manager, when given, which then holds it; the file is made
    // known to the file registry. WriteFailed leaves the error in error.
    TCreateError Create(const TCreateRequest& request, TModuleManager* manager, TModule*& created,
                        QString& error) const;

private:
    TBCVRsArray FPassages;
    bool FParseError = false;
};
