/*
 * Turns version numbers, dates and times into text and numbers and back, and adds small integer
 * helpers for scaling, sharing out and searching. The program's version comes from one build-time
 * string, is packed into a single number for comparing, and is also written out as dotted text for
 * the running executable. Date parsing goes from text pieces through the encode functions to a
 * TDateTime, with 0 for most text that is refused. The pattern formatters share one scanner and
 * supply a callback that writes each run of letters, and names come from the default QLocale at
 * the time of the call.
 */
#include "foundation/text/VersionsDates.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/text/pcre5.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <array>
#include <charconv>

namespace {

// Pieces missing from the version string stay 0, pieces past the fourth are dropped, and a piece
// that is not a number counts as 0: "7.2" gives 7, 2, 0, 0.
std::array<int, 4> ProgramVersion() {
    std::array<int, 4> parts{};
    const QStringList pieces = QStringLiteral(ORVANTO_VERSION).split(u'.');
    for (int i = 0; i < 4 && i < pieces.size(); ++i)
        parts[size_t(i)] = pieces[i].toInt();
    return parts;
}

// The whole text must be a number; an empty one fails. On failure value is set to 0, so only the
// returned flag tells a real 0 from bad input.
bool ToInt(std::string_view text, int& value) {
    bool ok = false;
    value = QString::fromLatin1(text.data(), qsizetype(text.size())).toInt(&ok, 10);
    return ok;
}

// Writes a Windows date or time picture: runs of the letters a picture
// knows become the value's parts, text in single quotes ('' for a quote)
// and every other character stay as they are.
template <typename Part>
QString FormatPicture(const QString& pattern, const QString& letters, Part part) {
    QString out;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        // Quoted text is copied without its quotes, so 'o''clock' comes out as o'clock. Without a
        // closing quote the rest of the pattern is literal. The doubled quote has to be tested
        // before the closing one, or the literal would end at its first half.
        if (c == u'\'') {
            ++i;
            while (i < n) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < n && pattern[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern[i++];
            }
            continue;
        }
        if (!letters.contains(c)) {
            out += c;
            ++i;
            continue;
        }
        // Equal letters are taken as one run, since the length picks the form: "dd/MM" calls part
        // with (d, 2), copies the slash, then calls it with (M, 2).
        qsizetype run = 1;
        while (i + run < n && pattern[i + run] == c)
            ++run;
        out += part(c.unicode(), int(run));
        i += run;
    }
    return out;
}

QString TwoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The system gives up on results that do not fit its 1000-character buffer.
QString FitBuffer(const QString& text) {
    // At most 999 characters pass, which leaves room for a terminator; a longer result becomes
    // empty instead of being cut.
    return text.size() < 1000 ? text : QString();
}

// Binary search over values[0..last], which must be ascending. Without a match it gives the place
// of the first larger value, held down to last: in 10, 20, 30 with last 2, 25 gives 2 and so does
// 99. The index alone does not prove a match, so a caller that needs one must compare the element.
// A last of -1 gives -1; a last beyond the span throws.
template <typename T>
int SearchSorted(std::span<const T> values, int last, T value) {
    if (last >= int(values.size()))
        throw ERangeError();
    int lo = 0, hi = last;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (values[size_t(mid)] < value)
            lo = mid + 1;
        else if (values[size_t(mid)] > value)
            hi = mid - 1;
        else
            return mid;
    }
    return std::min(lo, last);
}

} // namespace

// Computes number * numerator / denominator with a 64-bit product, rounding halves away from zero:
// 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3. A zero denominator or a result out of range gives -1,
// which is also a possible ordinary result.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    int64_t product = int64_t(number) * numerator;
    int64_t divisor = denominator;
    // The sign moves to the product so that the divisor is positive and the rounding below need
    // only look at the product's sign.
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const int64_t result = (product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor;
    if (result > INT32_MAX || result < -INT32_MAX)
        return -1;
    return int(result);
}

namespace GlobalUtils {

uint32_t ProgramVersionValue() {
    static const uint32_t value = [] {
        const auto v = ProgramVersion();
        return uint32_t(v[0]) * 100000000u + uint32_t(v[1]) * 1000000u + uint32_t(v[2]) * 10000u + uint32_t(v[3]);
    }();
    return value;
}

// Packs the version found in the text and compares it strictly, so an equal version is not newer.
// Parts left out count as 0: "7.12" packs to 712000000 and is not newer than 712030004. Text
// without digits gives false.
bool IsNewerThanVersion(std::string_view versionText, uint32_t versionValue) {
    try {
        static const IRegexPtr pattern =
            RegexCreate(R"((?P<v1>\d+)(\.(?P<v2>\d+))?(\.(?P<v3>\d+))?(\.(?P<v4>\d+))?)");
        const IMatchPtr match = pattern->Match(std::string(versionText));
        if (!match->Success())
            return false;
        const auto groups = match->Groups();
        // In 64 bits: a version beyond the 32-bit value (99.0 and up) is
        // newer than any program, never "not newer" through an overflow.
        // Digits too many even for 64 bits count as the largest value.
        auto field = [&](const char* name) {
            const std::string digits = groups->ItemByName(name)->Value();
            uint64_t value = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (error == std::errc::result_out_of_range)
                return UINT64_MAX;
            // An empty group makes from_chars report an error and so yields 0, which is how
            // optional parts get their default.
            return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
        };
        uint64_t total = 0;
        const std::pair<const char*, uint64_t> parts[] = {
            {"v1", 100000000}, {"v2", 1000000}, {"v3", 10000}, {"v4", 1}};
        for (const auto& [name, weight] : parts) {
            uint64_t scaled;
            // An overflow already means a number larger than any 32-bit version value, so the
            // answer is known without the remaining parts.
            if (__builtin_mul_overflow(field(name), weight, &scaled) || __builtin_add_overflow(total, scaled, &total))
                return true;
        }
        return total > versionValue;
    } catch (const ERegexException&) {
        // A version text that is not UTF-8 names no version.
        return false;
    }
}

bool IsNewerThanProgram(std::string_view versionText) {
    return IsNewerThanVersion(versionText, ProgramVersionValue());
}

// Only the running executable's version is known here, so any other path gets the placeholder.
// Canonical paths are compared so that a symbolic link to the program still matches.
QString GetFileVersionText(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.canonicalFilePath() != QFileInfo(RunningExecutable()).canonicalFilePath())
        return QStringLiteral("X.X.X.X");
    const auto v = ProgramVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

// Takes year, month and day in that order, without fixed widths: "2024-3-5" is accepted. Any other
// number of dashes, a part that is not a number or an impossible date gives 0.
TDateTime DashedStrToDate(std::string_view text) {
    int parts[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t dash = text.find('-', start);
        const bool last = i == 2;
        // The first two parts must end at a dash and the last must not have one after it; this
        // enforces exactly two dashes.
        if ((dash == std::string_view::npos) != last)
            return 0;
        if (!ToInt(text.substr(start, last ? std::string_view::npos : dash - start), parts[i]))
            return 0;
        start = dash + 1;
    }
    TDateTime date;
    return TryEncodeDate(parts[0], parts[1], parts[2], date) ? date : 0;
}

// Reads "20240305" or "2024-03-05", optionally followed by a blank and a time. Failure has two
// forms: a date part of the wrong length gives 0, while one of the right length whose fields are
// not numbers throws EConvertError.
TDateTime StrToDateTimeYMD(std::string_view text) {
    const QString trimmed = QString::fromLatin1(text.data(), qsizetype(text.size())).trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    QString datePart = blank < 0 ? trimmed : trimmed.left(blank);
    const QString timePart = blank < 0 ? QString() : trimmed.mid(blank + 1);
    const bool dashed = datePart.contains(u'-');
    if (datePart.size() != (dashed ? 10 : 8))
        return 0;
    datePart.remove(u'-');
    bool okYear = false, okMonth = false, okDay = false;
    const int year = datePart.mid(0, 4).toInt(&okYear);
    const int month = datePart.mid(4, 2).toInt(&okMonth);
    const int day = datePart.mid(6, 2).toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(trimmed));
    TDateTime result = EncodeDate(year, month, day);
    if (blank >= 0) {
        // Hours, minutes and seconds may be left out from the right: "14:30" is read as 14:30:00.
        // A time that cannot be read is dropped and the date alone is returned.
        const QStringList pieces = timePart.split(u':');
        int hms[3] = {0, 0, 0};
        bool ok = pieces.size() <= 3;
        for (int i = 0; ok && i < pieces.size(); ++i)
            hms[i] = pieces[i].toInt(&ok);
        TDateTime time;
        if (ok && TryEncodeTime(hms[0], hms[1], hms[2], 0, time))
            result += time;
    }
    return result;
}

// Counts from 0 for Monday to 6 for Sunday, one less than Qt; a value outside Qt's range falls
// back to Sunday.
int FirstDayOfWeek() {
    const int day = QLocale().firstDayOfWeek(); // Qt: 1 Monday .. 7 Sunday
    return day >= 1 && day <= 7 ? day - 1 : 6;
}

QString FormatDateLocale(int flags, TDateTime date) {
    const QDate d = DateOf(date);
    if (!d.isValid())
        return {};
    const QLocale locale = QLocale();
    // DATE_YEARMONTH is tested first and so wins over DATE_LONGDATE when both are set.
    if (flags & DATE_YEARMONTH)
        return FitBuffer(locale.toString(d, QStringLiteral("MMMM yyyy")));
    return FitBuffer(locale.toString(d, (flags & DATE_LONGDATE) ? QLocale::LongFormat : QLocale::ShortFormat));
}

QString FormatDatePattern(const QString& pattern, TDateTime date) {
    const QDate d = DateOf(date);
    if (!d.isValid())
        return {};
    const QLocale locale = QLocale();
    // The letters listed here must match the cases of the switch, as any letter not listed is
    // copied to the output unchanged.
    return FitBuffer(FormatPicture(pattern, QStringLiteral("dMyg"), [&](char16_t letter, int run) -> QString {
        switch (letter) {
        case u'd':
            if (run >= 4)
                return locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
            if (run == 3)
                return locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            return run == 2 ? TwoDigits(d.day()) : QString::number(d.day());
        case u'M':
            if (run >= 4)
                return locale.monthName(d.month(), QLocale::LongFormat);
            if (run == 3)
                return locale.monthName(d.month(), QLocale::ShortFormat);
            return run == 2 ? TwoDigits(d.month()) : QString::number(d.month());
        case u'y':
            // For 2024, "yyy" or longer gives 2024, "yy" gives 24 and "y" gives 4.
            if (run >= 3)
                return QString::number(d.year());
            return run == 2 ? TwoDigits(d.year() % 100) : QString::number(d.year() % 10);
        default: // the era of the Gregorian calendar is not written
            return {};
        }
    }));
}

QString FormatTimePattern(const QString& pattern, TDateTime time) {
    const QTime t = TimeOf(time);
    const QLocale locale = QLocale();
    return FitBuffer(FormatPicture(pattern, QStringLiteral("hHmst"), [&](char16_t letter, int run) -> QString {
        int value = 0;
        switch (letter) {
        case u'h':
            // On the 12-hour clock both midnight and noon are 12, and 13 becomes 1.
            value = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
            break;
        case u'H':
            value = t.hour();
            break;
        case u'm':
            value = t.minute();
            break;
        case u's':
            value = t.second();
            break;
        // Only t gets here: a single t writes the first character of the locale's morning or
        // afternoon text, a longer run all of it.
        default: {
            const QString designator = t.hour() < 12 ? locale.amText() : locale.pmText();
            return run >= 2 ? designator : designator.left(1);
        }
        }
        return run >= 2 ? TwoDigits(value) : QString::number(value);
    }));
}

// The remainder goes one each to the first parts: 10 over 3 gives 4, 3, 3. A count of zero and a
// negative count throw different exceptions, both before the vector is sized.
std::vector<int> DistributeEvenly(int total, int n) {
    if (n == 0)
        throw EDivByZero();
    if (n < 0)
        throw ERangeError();
    std::vector<int> parts(size_t(n), total / n);
    for (int i = 0; i < total % n; ++i)
        ++parts[size_t(i)];
    return parts;
}

int SearchIntArray(std::span<const int32_t> values, int last, int32_t value) {
    return SearchSorted(values, last, value);
}

int SearchSmallIntArray(std::span<const int16_t> values, int last, int16_t value) {
    return SearchSorted(values, last, value);
}

} // namespace GlobalUtils
