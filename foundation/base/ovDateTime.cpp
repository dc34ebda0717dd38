/*
 * Converts between day counts held in a double, calendar and clock parts, and regional text. The
 * throwing encoders wrap the Try forms. Writers and readers of dates and times build their
 * patterns with the same two format helpers, so a change to a helper must suit both directions.
 * The default locale is fetched on each call, so a new one takes effect at once.
 */
#include "foundation/base/ovDateTime.h"

#include "foundation/base/ovExceptions.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

// Day 0; 1 January 1900 is therefore 2.
const QDate Epoch(1899, 12, 30);

QLocale RegionalLocale() {
    QLocale locale = QLocale();
    // Set on a copy, so the program's default locale keeps its own number options.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The short date format with its year widened to four digits.
QString ShortDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "dd/MM/yy" becomes "dd/MM/yyyy". Without the test, a format that already has four letters
    // would grow to eight.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The short time format with seconds added after the minutes.
QString LongTimeFormat() {
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    if (!format.contains(u's')) {
        // Lower-case "mm" is the minutes: "h:mm AP" becomes "h:mm:ss AP". A format without it
        // stays as it is.
        const qsizetype at = format.indexOf(QLatin1String("mm"));
        if (at >= 0)
            format.insert(at + 2, QLatin1String(":ss"));
    }
    return format;
}

[[noreturn]] void ThrowConvert(const QString& text, const char* what) {
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    result = double(Epoch.daysTo(QDate(year, month, day)));
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 ||
        msec >= 1000)
        return false;
    // The fraction of a day: 18:00 is 64,800,000 ms of 86,400,000, or 0.75.
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("Invalid argument to date encode");
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError("Invalid argument to time encode");
    return result;
}

// Days beyond this lie past any date QDate holds, and converting a value
// past the range of qint64 (or not a number) to an integer is undefined.
constexpr double MaxDays = 1e15;

QDate DateOf(TDateTime value) {
    if (!std::isfinite(value) || std::fabs(value) > MaxDays)
        return {};
    // Truncation goes towards zero, so -1.25 is day -1, 29 December 1899, and TimeOf reads its
    // fraction as 06:00.
    return Epoch.addDays(qint64(std::trunc(value)));
}

QTime TimeOf(TDateTime value) {
    if (!std::isfinite(value))
        return {};
    double fraction = std::fabs(value - std::trunc(value));
    const int msecs = int(std::llround(fraction * MSecsPerDay));
    // A fraction just below 1 can round up to 86,400,000 ms, which addMSecs would wrap to midnight
    // while DateOf still gives the same day. The limit holds it at 23:59:59.999.
    return QTime(0, 0).addMSecs(std::min(msecs, int(MSecsPerDay) - 1));
}

TDateTime FromQDate(const QDate& date) {
    return double(Epoch.daysTo(date));
}

QString DateToStr(TDateTime value) {
    return QLocale().toString(DateOf(value), ShortDateFormat());
}

QString TimeToStr(TDateTime value) {
    return QLocale().toString(TimeOf(value), LongTimeFormat());
}

QString DateTimeToStr(TDateTime value) {
    // Compared after rounding to milliseconds, so a tiny remainder from arithmetic still counts as
    // midnight.
    if (TimeOf(value).msecsSinceStartOfDay() == 0)
        return DateToStr(value);
    return DateToStr(value) + u' ' + TimeToStr(value);
}

TDateTime StrToDate(const QString& text) {
    const QDate date = QLocale().toDate(text.trimmed(), ShortDateFormat());
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        ThrowConvert(text, "date");
    return FromQDate(date);
}

TDateTime StrToTime(const QString& text) {
    const QLocale locale = QLocale();
    QTime time = locale.toTime(text.trimmed(), LongTimeFormat());
    // Text without seconds, such as "14:30", fails the long format and gets a second try with the
    // short one.
    if (!time.isValid())
        time = locale.toTime(text.trimmed(), locale.timeFormat(QLocale::ShortFormat));
    if (!time.isValid())
        ThrowConvert(text, "time");
    return time.msecsSinceStartOfDay() / MSecsPerDay;
}

TDateTime StrToDateTime(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    // The date format itself may hold blanks: try every split from the right.
    for (qsizetype at = trimmed.lastIndexOf(u' '); at >= 0 && blank >= 0; at = trimmed.lastIndexOf(u' ', at - 1)) {
        // With the format M/d/yyyy, "1/2/2024 3:04:05 PM" first splits before "PM", whose left
        // part is no date; the exception moves on to the next blank, which gives "1/2/2024" and
        // "3:04:05 PM".
        try {
            const TDateTime date = StrToDate(trimmed.left(at));
            const TDateTime time = StrToTime(trimmed.mid(at + 1));
            // Before the epoch the fraction points away from zero, as DateOf and TimeOf expect:
            // day -1 at 06:00 is -1.25, not -0.75.
            return date < 0 ? date - time : date + time;
        } catch (const EConvertError&) {
        }
        // A search from -1 would start at the last character again and never end.
        if (at == 0)
            break;
    }
    try {
        // No split worked, so the whole text may be a date alone, meaning midnight.
        return StrToDate(trimmed);
    } catch (const EConvertError&) {
        ThrowConvert(text, "date and time");
    }
}

QString FloatToStr(double value) {
    return RegionalLocale().toString(value, 'g', 15);
}

double StrToFloat(const QString& text) {
    bool ok = false;
    const double value = RegionalLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        ThrowConvert(text, "floating point value");
    return value;
}
