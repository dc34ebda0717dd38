#pragma once
// Dates and times as the program stores and computes them: a double holding
// the days since 30 December 1899, the time of day as its fraction (so 0 is
// "no date" to the routines that answer 0 on failure). Conversions to Qt's
// types, and the regional text forms that INI values use.

#include <QString>

class QDate;
class QDateTime;
class QTime;

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

// Throw EConvertError for values outside years 1..9999 or the clock.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);

// The whole days and the time of day of a value (a negative value counts
// its days back from the epoch and its fraction forward into that day).
// A value that is not a number, infinite or beyond any date gives an
// invalid date (and time).
QDate DateOf(TDateTime value);
QTime TimeOf(TDateTime value);
TDateTime FromQDate(const QDate& date);

// Regional text forms (the user's locale is QLocale(): the system's unless
// the program sets another default): the user's short date format (always with a
// four-digit year, so a value reads back whole) and time with seconds.
// DateTimeToStr leaves the time out at midnight. The readers throw
// EConvertError for text that does not convert.
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value);
TDateTime StrToDate(const QString& text);
TDateTime StrToTime(const QString& text);
TDateTime StrToDateTime(const QString& text);

// Numbers in the general format with 15 significant digits and the
// regional decimal separator, no group separators.
QString FloatToStr(double value);
double StrToFloat(const QString& text);
