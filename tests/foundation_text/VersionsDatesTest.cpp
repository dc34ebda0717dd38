/*
 * Checks the conversions between texts, dates and version numbers, and a few integer helpers,
 * mostly by running tables of inputs through a function. Each loop prints its input on a failure,
 * so the broken row can be found. Expected dates are built by one helper and compared exactly,
 * without a tolerance. The formatting and week tests replace Qt's process-wide default locale
 * while they run.
 */
#include "foundation/text/VersionsDates.h"
#include "foundation/base/ovDateTime.h"
#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QTemporaryFile>
#include <limits>

using namespace GlobalUtils;

namespace {

// Pins the user's locale for the formatting tests.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    // This sets the system locale, not the default that was there before, so scopes must not be
    // nested: once an inner one ended, the outer one would no longer hold.
    ~LocaleScope() { QLocale::setDefault(QLocale::system()); }
};

// Adds a day number and a fraction of a day: 12:05 adds 725/1440. The plain sum fits dates from
// 1899-12-30 on, where the day number is not negative.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

TEST(DateTexts, StrToDateTimeYMD) {
    // A text without the date's shape gives 0, such as a one-digit month or nine digits. A good
    // date followed by an unreadable time, such as 25:00 or four time parts, keeps the date at
    // midnight.
    const struct {
        const char* text;
        TDateTime expected;
    } cases[] = {
        {"2012-06-30 12:05", At(2012, 6, 30, 12, 5)},
        {"20120630", At(2012, 6, 30)},
        {"  2012-06-30 23:59:58  ", At(2012, 6, 30, 23, 59, 58)},
        {"2012-06-30 7", At(2012, 6, 30, 7)},
        {"2012-6-30", 0},
        {"201206300", 0},
        {"", 0},
        {"2012-06-30 25:00", At(2012, 6, 30)},
        {"2012-06-30 12:xx", At(2012, 6, 30)},
        {"2012-06-30 1:2:3:4", At(2012, 6, 30)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToDateTimeYMD(c.text), c.expected) << c.text;
    // The shape is right here but there is no such day, so these throw instead of giving 0.
    for (const char* bad : {"2012-02-30", "2012-ab-30", "0000-01-01", "abcdefgh"})
        EXPECT_THROW(StrToDateTimeYMD(bad), EConvertError) << bad;
}

TEST(DateTexts, DaysAndTimeOfAValue) {
    EXPECT_EQ(DateOf(At(2012, 6, 30, 12, 5)), QDate(2012, 6, 30));
    EXPECT_EQ(TimeOf(At(2012, 6, 30, 12, 5)), QTime(12, 5));
    // Day 0 is 1899-12-30, so -1 is the day before. The fraction counts forward from midnight
    // whatever the sign: 0.25 of a day is 6:00.
    EXPECT_EQ(DateOf(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(TimeOf(-1.25), QTime(6, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // 1e300 and -1e19 are finite but exceed 64 bits. Converting such a double to an integer is
    // undefined in C++, so they need a range check first.
    for (const double bad : {nan, inf, -inf, 1e300, -1e19}) {
        EXPECT_FALSE(DateOf(bad).isValid()) << bad;
        EXPECT_TRUE(DateToStr(bad).isEmpty()) << bad;
    }
    for (const double bad : {nan, inf, -inf})
        EXPECT_FALSE(TimeOf(bad).isValid()) << bad;
}

TEST(DateTexts, DashedStrToDate) {
    const struct {
        const char* text;
        TDateTime expected;
    } cases[] = {
        {"2012-06-30", At(2012, 6, 30)}, {"2012-6-3", At(2012, 6, 3)}, {"2012-02-30", 0}, {"2012-06", 0},
        {"2012-06-30-1", 0},             {"a-b-c", 0},                 {"", 0},           {"2012--30", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DashedStrToDate(c.text), c.expected) << c.text;
}

TEST(DateTexts, FormatWithWindowsPictures) {
    LocaleScope scope(QLocale::c());
    const TDateTime date = At(2012, 6, 3, 13, 5, 9);
    // A single y leaves the last digit of 2012, while yy gives 12. A doubled quote inside quotes
    // stands for one quote. The era gg yields nothing, but the blank before it stays.
    const struct {
        const char* pattern;
        const char* expected;
    } dates[] = {
        {"ddd, dd MMM yyyy", "Sun, 03 Jun 2012"},
        {"dddd d MMMM yy", "Sunday 3 June 12"},
        {"M/d/y", "6/3/2"},
        {"'Day' d 'o''clock' gg", "Day 3 o'clock "},
    };
    for (const auto& c : dates)
        EXPECT_EQ(FormatDatePattern(QString::fromLatin1(c.pattern), date), QString::fromLatin1(c.expected))
            << c.pattern;
    const struct {
        const char* pattern;
        const char* expected;
    } times[] = {
        {"hh:mm:ss tt", "01:05:09 PM"}, {"H:m:s", "13:5:9"}, {"h t", "1 P"}, {"'at' HH", "at 13"},
    };
    for (const auto& c : times)
        EXPECT_EQ(FormatTimePattern(QString::fromLatin1(c.pattern), date), QString::fromLatin1(c.expected))
            << c.pattern;
    EXPECT_EQ(FormatTimePattern(QStringLiteral("h tt"), At(2012, 6, 3)), QStringLiteral("12 AM"));
    EXPECT_EQ(FormatDatePattern(QString(1000, u'x'), date), QString());
    EXPECT_EQ(FormatDateLocale(DATE_YEARMONTH, date), QStringLiteral("June 2012"));
    EXPECT_TRUE(FormatDateLocale(DATE_LONGDATE, date).contains(QStringLiteral("June")));
    EXPECT_NE(FormatDateLocale(DATE_SHORTDATE, date), FormatDateLocale(DATE_LONGDATE, date));
}

TEST(DateTexts, FirstDayOfWeekFollowsTheLocale) {
    {
        LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(FirstDayOfWeek(), 6);
    }
    LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FirstDayOfWeek(), 0);
}

TEST(Versions, FileVersionText) {
    EXPECT_EQ(GetFileVersionText(QString()), QStringLiteral("X.X.X.X"));
    EXPECT_EQ(GetFileVersionText(QStringLiteral("/no/such/file")), QStringLiteral("X.X.X.X"));
    QTemporaryFile other;
    // Opening gives the file its name; before that fileName() is empty and the check would only
    // repeat the one for an empty path.
    ASSERT_TRUE(other.open());
    EXPECT_EQ(GetFileVersionText(other.fileName()), QStringLiteral("X.X.X.X"));
    const QString own = GetFileVersionText(QCoreApplication::applicationFilePath());
    EXPECT_TRUE(own.startsWith(QStringLiteral(ORVANTO_VERSION))) << own.toStdString();
    EXPECT_EQ(own.count(u'.'), 3);
}

TEST(Versions, NewerThanCarriesAndLargeVersionsAreNewer) {
    // The parts weigh 100,000,000, 1,000,000, 10,000 and 1, and missing parts count as 0, so 3.1
    // is 301,000,000 and not newer. 3.0.101 is 300,000,000 + 1,010,000 = 301,010,000, which beats
    // the program. 99.0 needs 9,900,000,000, more than uint32_t holds, and must compare as larger
    // rather than wrap.
    const uint32_t program = 301000701; // 3.1.0.701
    const struct {
        const char* text;
        uint32_t version;
        bool newer;
    } cases[] = {
        {"3.1.0.702", program, true},
        {"3.1.0.701", program, false},
        {"3.1", program, false},
        {"4", program, true},
        {"version 3.2 beta", program, true},
        {"3.0.101", program, true}, // a release above 99 carries into the minor number
        {"2.102", program, true},
        {"", program, false},
        {"no digits", program, false},
        // beyond 32 bits: newer than any program
        {"30.0", program, true},
        {"21.47", program, true},
        {"21.48", program, true},
        {"99.0", program, true},
        {"99.0", UINT32_MAX, true},
        {"42.9.4294967296", program, true},
        {"99999999999.9", UINT32_MAX, true},
        {"99999999999999999999999.1", program, true},
        {"0.0.0.4294967295", UINT32_MAX, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerThanVersion(c.text, c.version), c.newer) << c.text;
    EXPECT_FALSE(IsNewerThanProgram(""));
    EXPECT_TRUE(IsNewerThanProgram("9"));
    EXPECT_FALSE(IsNewerThanProgram("0.0.0.1"));
}

TEST(Numbers, DistributeEvenly) {
    // 10 / 3 leaves 1 over, and the leftover goes to the front parts, one unit each, so the sum is
    // kept.
    EXPECT_EQ(DistributeEvenly(10, 3), (std::vector<int>{4, 3, 3}));
    EXPECT_EQ(DistributeEvenly(2, 5), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(DistributeEvenly(9, 3), (std::vector<int>{3, 3, 3}));
    EXPECT_THROW(DistributeEvenly(10, 0), EDivByZero);
    EXPECT_THROW(DistributeEvenly(10, -1), ERangeError);
}

TEST(Numbers, SearchSortedArrays) {
    const int32_t ints[] = {10, 20, 30};
    const int16_t smalls[] = {10, 20, 30};
    // last is an index, not a count. The answer is the first element not below the value, or last
    // if there is none: 25 and 99 both give 2, so the result alone does not tell whether the value
    // was found.
    const struct {
        int last, value, expected;
    } cases[] = {
        {2, 20, 1}, {2, 25, 2}, {2, 99, 2}, {2, 5, 0}, {2, 10, 0}, {1, 99, 1}, {0, 30, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchIntArray(ints, c.last, c.value), c.expected) << c.last << " " << c.value;
        EXPECT_EQ(SearchSmallIntArray(smalls, c.last, int16_t(c.value)), c.expected) << c.last << " " << c.value;
    }
    EXPECT_THROW(SearchIntArray(ints, 3, 1), ERangeError);
    EXPECT_THROW(SearchSmallIntArray({}, 0, 1), ERangeError);
}

} // namespace

TEST(Numbers, MulDivRoundsHalvesAwayFromZero) {
    // 11 x 144 / 96 is 16.5 and goes to 17. The answer -1 reports a zero denominator or a quotient
    // too large for an int, such as 3,000,000,000; a true quotient of -1 looks the same.
    const struct {
        int number, numerator, denominator, expected;
    } cases[] = {
        {11, 144, 96, 17},         // 16.5
        {-11, 144, 96, -17},       // -16.5
        {11, -144, -96, 17},       // signs of numerator and denominator cancel
        {10, 144, 96, 15},         // exact
        {1, 254, 255, 1},          // 0.996
        {1, 127, 254, 1},          // 0.5
        {1, 126, 254, 0},          // below a half
        {2000000000, 3, 2, -1},    // beyond 32 bits
        {5, 5, 0, -1},             // no denominator
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, // 64-bit product
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}
