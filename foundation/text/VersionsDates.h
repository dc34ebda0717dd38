#pragma once
// Version texts and their comparison, the two date texts the program
// stores, locale-dependent date and time formatting, and four numeric
// helpers.

#include "foundation/base/ovDateTime.h"

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Date-format flags of FormatDateLocale, in their Windows values.
constexpr int DATE_SHORTDATE = 0x01;
constexpr int DATE_LONGDATE = 0x02;
constexpr int DATE_YEARMONTH = 0x08;

// The system's multiply-divide: number x numerator / denominator computed in
// 64 bits and rounded to the nearest integer, halves away from zero; -1 when
// the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int numerator, int denominator);

namespace GlobalUtils {

// "major.minor.release.build" of the program's own executable;
// "X.X.X.X" for an empty path, a missing file or any other file (program
// files here carry no version block).
QString GetFileVersionText(const QString& path);
// True when the first version number in the text (up to four
// dot-separated numbers, missing ones 0) is above the program's version;
// false for a text without one. A value beyond 32 bits is newer.
bool IsNewerThanProgram(std::string_view versionText);
// The same against a given version value.
bool IsNewerThanVersion(std::string_view versionText, uint32_t versionValue);
// The program's version as major x 100000000 + minor x 1000000 + release x
// 10000 + build, in unsigned 32-bit arithmetic.
uint32_t ProgramVersionValue();

// Year, month and day separated by "-"; 0 unless the text has exactly three
// pieces that form a valid date.
TDateTime DashedStrToDate(std::string_view text);
// "yyyy-mm-dd" or "yyyymmdd", optionally followed by a blank and
// "h[:m[:s]]". 0 when the date part has the wrong length; EConvertError when
// it has the right length but is no valid date. A time part that does not
// convert leaves the date alone.
TDateTime StrToDateTimeYMD(std::string_view text);

// The user locale's first day of the week, 0 (Monday) .. 6 (Sunday).
int FirstDayOfWeek();
// The date in the user's locale: DATE_LONGDATE the long form,
// DATE_YEARMONTH month and year, otherwise the short form.
QString FormatDateLocale(int flags, TDateTime date);
// The date or time written with a Windows picture ("ddd, dd MMM yyyy",
// "h:mm tt") in the user's locale; empty when it cannot be formatted.
QString FormatDatePattern(const QString& pattern, TDateTime date);
QString FormatTimePattern(const QString& pattern, TDateTime time);

// n integers: each total div n, the first total mod n one more. Throws
// EDivByZero for n = 0 and ERangeError for a negative n.
std::vector<int> DistributeEvenly(int total, int n);
// Over values[0..last], sorted ascending: the index of an entry equal to
// the value, else of the first entry above it, at most last. Throws
// ERangeError when last lies outside the array.
int SearchIntArray(std::span<const int32_t> values, int last, int32_t value);
int SearchSmallIntArray(std::span<const int16_t> values, int last, int16_t value);

} // namespace GlobalUtils
