/*
 * Expands snippet text and keeps the list of recent snippets in the settings. ExpandSnippet
 * replaces the escapes and passes the inside of each "%...%" to FormatDateTime, which walks the
 * format once from left to right. The other functions read and write one settings section that
 * holds snippets and bookkeeping keys side by side, so IsReservedKey has to tell them apart. No
 * state is held here: the caller passes the settings, the moment and the locale.
 */
#include "bookview/Snippets.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/text/TTntStringList.h"

#include <QRegularExpression>
#include <algorithm>

namespace Snippets {

using BookViewSettings::kSnippet;
using BookViewSettings::kSnippetRecent;

namespace {

// The first character of the locale's format that is not a letter, a quote
// or a blank: the separator it puts between the fields.
QChar SeparatorOf(const QString& format, QChar fallback) {
    // "dd.MM.yyyy" gives ".", and a format with only letters, quotes and blanks gives the
    // fallback.
    for (const QChar c : format)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    return fallback;
}

QString LongTimeFormat(const QLocale& locale) {
    // The time zone ("t" of Qt's format) is no part of a time stamp here.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The blanks before the zone go with it: "HH:mm:ss t" becomes "HH:mm:ss".
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return format.trimmed();
}

// Near the end of the text mid() returns fewer characters, which then compare as different, so no
// length check is needed.
bool StartsWithAt(const QString& text, int at, QLatin1StringView what) {
    return QStringView(text).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Counts equal letters in any case, so "MMmm" is a run of 4. The position must lie inside the
// format.
int RunLength(const QString& format, int at) {
    const QChar c = format[at].toLower();
    int n = 1;
    while (at + n < format.size() && format[at + n].toLower() == c)
        ++n;
    return n;
}

QString TwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Each turn of the loop handles one marker, separator, run of letters or single character and
// moves the index past it. "m" is always the month, as minutes have "n": "dd.mm.yy" on 5 March
// 2024 gives "05.03.24".
QString FormatDateTime(const QString& format, const QDateTime& when, const QLocale& locale) {
    const QDate date = when.date();
    const QTime time = when.time();
    // Looked up before the walk, because the hour mostly stands ahead of its marker: at 14:05 the
    // "h" of "h:nn am/pm" must already give 2.
    const bool twelve = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                        format.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                        format.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QString out;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        const QChar lower = c.toLower();
        // The first letter sets the case of the whole marker, so "AM/PM" gives "PM", while "ampm"
        // takes the locale's own text. An "a" that starts none of the three is copied alone.
        if (lower == u'a') {
            const bool pm = time.hour() >= 12;
            if (StartsWithAt(format, i, QLatin1String("am/pm"))) {
                const QString marker = pm ? QStringLiteral("pm") : QStringLiteral("am");
                out += c.isUpper() ? marker.toUpper() : marker;
                i += 5;
                continue;
            }
            if (StartsWithAt(format, i, QLatin1String("a/p"))) {
                const QString marker = pm ? QStringLiteral("p") : QStringLiteral("a");
                out += c.isUpper() ? marker.toUpper() : marker;
                i += 3;
                continue;
            }
            if (StartsWithAt(format, i, QLatin1String("ampm"))) {
                out += pm ? locale.pmText() : locale.amText();
                i += 4;
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        if (c == u'/') {
            out += SeparatorOf(locale.dateFormat(QLocale::ShortFormat), u'/');
            ++i;
            continue;
        }
        if (c == u':') {
            out += SeparatorOf(locale.timeFormat(QLocale::ShortFormat), u':');
            ++i;
            continue;
        }
        // A character that is no field letter counts as a run of one and is copied by the default
        // case.
        const int n = QStringLiteral("ymdhnst").contains(lower) ? RunLength(format, i) : 1;
        switch (lower.unicode()) {
        case u'y':
            // One or two letters give two digits (2024 as "24"), three or more the whole year,
            // padded to four.
            out +=
                n <= 2 ? TwoDigits(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
            break;
        case u'm':
            if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += TwoDigits(date.month());
            else
                out += locale.monthName(date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        // One or two letters give the number, three or four the day's name, five the short date,
        // six or more the long date.
        case u'd':
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += TwoDigits(date.day());
            else if (n <= 4)
                out += locale.dayName(date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else
                out += locale.toString(date, n == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'h': {
            int hour = time.hour();
            if (twelve) {
                // Hours 0 and 12 both show as 12, and 13 as 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : TwoDigits(hour);
            break;
        }
        case u'n':
            out += n == 1 ? QString::number(time.minute()) : TwoDigits(time.minute());
            break;
        case u's':
            out += n == 1 ? QString::number(time.second()) : TwoDigits(time.second());
            break;
        case u't':
            out += n == 1 ? locale.toString(time, QLocale::ShortFormat)
                          : locale.toString(time, LongTimeFormat(locale));
            break;
        default:
            out += c;
            break;
        }
        // Runs longer than a field knows are taken whole ("yyyyy" is a year).
        i += n;
    }
    return out;
}

QString ExpandSnippet(const QString& value, const QDateTime& when, const QLocale& locale) {
    QString text = value;
    // The escapes go first. As the dot of the pattern below does not match a line feed, two "%" on
    // different lines form no placeholder.
    text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    text.replace(QLatin1String("\\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\\t"), QLatin1String("\t"));
    static const QRegularExpression placeholder(QStringLiteral("%(.*?)%"));
    // All matches are collected before the first replacement, so the search never runs over
    // inserted dates. Matches do not overlap: "%d%h%" yields "%d%" and leaves "h%".
    QStringList matches;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        matches.append(m.captured(0));
    }
    for (const QString& match : std::as_const(matches)) {
        // A placeholder that occurs twice is listed twice, but the first replace has already
        // changed both places.
        if (!text.contains(match))
            continue;
        // The format is the match without its two "%". An empty pair "%%" has an empty format and
        // disappears.
        text.replace(match, FormatDateTime(match.mid(1, match.size() - 2), when, locale));
    }
    return text;
}

bool IsReservedKey(const QString& key) {
    // The dot is part of the test, so "position" is an ordinary description.
    const QString start = key.left(4).toLower();
    return start == QLatin1String("pos.") || start == QLatin1String("mru.");
}

bool IsValidDescription(const QString& description) {
    if (description.isEmpty() || description != description.trimmed() || IsReservedKey(description))
        return false;
    // In an ini file "=" ends the key and brackets enclose a section name, so a key with them
    // could not be read back.
    return std::none_of(description.begin(), description.end(), [](QChar c) {
        return c == u'=' || c == u'[' || c == u']' || c.category() == QChar::Other_Control;
    });
}

std::vector<std::pair<QString, QString>> LoadSnippets(TTntCustomIniFile& ini) {
    TTntStringList keys;
    ini.ReadSection(Section, keys);
    std::vector<std::pair<QString, QString>> result;
    for (int i = 0; i < keys.Count(); ++i) {
        const QString& key = keys[i];
        if (!IsReservedKey(key))
            result.emplace_back(key, Config::Read(ini, kSnippet.For(key)));
    }
    // Stable, so descriptions that differ only in case keep the order in which ReadSection gave
    // them.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    return result;
}

// Reads all three slots before writing any. With A, B, C stored, inserting C gives C, A, B, and
// inserting D gives D, A, B.
void UpdateRecent(TTntCustomIniFile& ini, const QString& description) {
    QStringList list;
    if (!description.isEmpty())
        list.append(description);
    for (int i = 1; i <= 3; ++i) {
        const Config::TString recent = kSnippetRecent.For(QString::number(i));
        const QString name = Config::Read(ini, recent);
        // A snippet with an empty value counts as deleted here, since a missing one is recognised
        // by its empty value.
        if (name.isEmpty() || Config::Read(ini, kSnippet.For(name)).isEmpty()) {
            Config::Delete(ini, recent);
            continue;
        }
        if (!description.isEmpty() && !list.contains(name))
            list.append(name);
    }
    // Without a description the survivors keep their slots, so removing the second of three leaves
    // a gap. The rewrite below closes such gaps.
    if (description.isEmpty())
        return;
    // The list can hold four names, the new one and three old ones. The fourth is dropped, and
    // slots beyond a shorter list are deleted.
    for (int i = 0; i < 3; ++i) {
        const Config::TString recent = kSnippetRecent.For(QString::number(i + 1));
        if (i < list.size())
            Config::Write(ini, recent, list[i]);
        else
            Config::Delete(ini, recent);
    }
}

// Always returns three strings, so index 0 is slot 1 even when slots between are empty.
QStringList RecentSnippets(TTntCustomIniFile& ini) {
    QStringList list;
    for (int i = 1; i <= 3; ++i)
        list.append(Config::Read(ini, kSnippetRecent.For(QString::number(i))));
    return list;
}

QString RecentEntryText(TTntCustomIniFile& ini, const QString& name, const QDateTime& when,
                        const QLocale& locale) {
    // This test ignores case but the three below do not: "current_date" matches none of them and
    // comes back as it is.
    if (name.left(7).toLower() != QLatin1String("current"))
        return Config::Read(ini, kSnippet.For(name));
    if (name == QLatin1String("Current_Date"))
        return locale.toString(when.date(), QLocale::ShortFormat);
    if (name == QLatin1String("Current_Time"))
        return locale.toString(when.time(), QLocale::ShortFormat);
    if (name == QLatin1String("Current_DateTime"))
        return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
               locale.toString(when.time(), QLocale::ShortFormat);
    return name;
}

} // namespace Snippets
