/*
 * Keeps the copy patterns and options in ini sections and converts between separate patterns and
 * the one-line form of the format list. One pair of functions reads and writes a section, and the
 * named sets go through the same pair, each in a numbered section of its own.
 * SplitCopyFormatPattern takes a format line apart at its "|" signs, and MatchCopyFormat joins the
 * pieces again to find the entry they came from.
 */
#include "markup/render/CopyVerseSettings.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "markup/render/RenderSettings.h"

#include <algorithm>

namespace {

// Section names built in WriteCopyVerseSets must begin with this, colon included, or the sets are
// neither found by the reader nor erased before the next write.
const QString SetSectionPrefix = QStringLiteral("CopyVerses:");

// The quotes enclose blanks at the ends of a pattern, such as the last one in "(%c:%v) ", and
// ReadPattern takes the quotes off again.
QString Quoted(const QString& text) { return u'"' + text + u'"'; }

QString ReadPattern(TTntCustomIniFile& ini, const Config::TStringPattern& setting, const QString& section) {
    return GlobalUtils::StripQuotesW(Config::Read(ini, setting.For(section)));
}

bool IsSetSection(const QString& section) { return section.startsWith(SetSectionPrefix, Qt::CaseInsensitive); }

} // namespace

TCopyVerseSettings ReadCopyVerseSettings(TTntCustomIniFile& ini, const QString& section, bool footerDefault) {
    using namespace RenderSettings;
    const auto in = [&section](const auto& pattern) { return pattern.For(section); };
    TCopyVerseSettings s;
    s.Style = Config::Read(ini, in(kCopyStyle));
    s.Header = Config::Read(ini, in(kCopyHeader));
    s.HeaderPattern = ReadPattern(ini, kCopyHeaderPattern, section);
    s.Footer = Config::Read(ini, in(kCopyFooter), footerDefault);
    s.FooterPattern = ReadPattern(ini, kCopyFooterPattern, section);
    s.Before = ReadPattern(ini, kCopyBefore, section);
    s.After = ReadPattern(ini, kCopyAfter, section);
    s.Chapter = ReadPattern(ini, kCopyChapter, section);
    s.ShortNames = Config::Read(ini, in(kCopyAlias)) == 3;
    s.FontSize = Config::Read(ini, in(kCopyFontSize));
    s.HeaderRelSize = Config::Read(ini, in(kCopyHeaderRelSize));
    s.FooterRelSize = Config::Read(ini, in(kCopyFooterRelSize));
    s.AsTextOnly = Config::Read(ini, in(kCopyAsTextOnly));
    s.RefsOnly = Config::Read(ini, in(kCopyRefsOnly));
    s.BoldNonVerse = Config::Read(ini, in(kCopyBoldNonVerse));
    s.NoStep4ForSingleVerse = Config::Read(ini, in(kCopyNoStep4ForSingleVerse));
    return s;
}

void WriteCopyVerseSettings(TTntCustomIniFile& ini, const QString& section, const TCopyVerseSettings& s) {
    using namespace RenderSettings;
    const auto in = [&section](const auto& pattern) { return pattern.For(section); };
    Config::Write(ini, in(kCopyStyle), s.Style);
    Config::Write(ini, in(kCopyHeader), s.Header);
    Config::Write(ini, in(kCopyFooter), s.Footer);
    Config::Write(ini, in(kCopyHeaderPattern), Quoted(s.HeaderPattern));
    Config::Write(ini, in(kCopyFooterPattern), Quoted(s.FooterPattern));
    Config::Write(ini, in(kCopyBefore), Quoted(s.Before));
    Config::Write(ini, in(kCopyAfter), Quoted(s.After));
    Config::Write(ini, in(kCopyChapter), Quoted(s.Chapter));
    // ReadCopyVerseSettings recognises only 3 as short names, so NameForm() has to give 3 for them
    // if the choice is to survive.
    Config::Write(ini, in(kCopyAlias), s.NameForm());
    Config::Write(ini, in(kCopyFontSize), s.FontSize);
    Config::Write(ini, in(kCopyHeaderRelSize), s.HeaderRelSize);
    Config::Write(ini, in(kCopyFooterRelSize), s.FooterRelSize);
    Config::Write(ini, in(kCopyAsTextOnly), s.AsTextOnly);
    Config::Write(ini, in(kCopyRefsOnly), s.RefsOnly);
    Config::Write(ini, in(kCopyBoldNonVerse), s.BoldNonVerse);
    Config::Write(ini, in(kCopyNoStep4ForSingleVerse), s.NoStep4ForSingleVerse);
}

// Missing pieces become empty patterns: "|%n%n" gives nothing before, "%n%n" after, no chapter
// pattern and RefsOnly false. The fourth piece only has to contain the flag, in upper or lower
// case; pieces after it are ignored.
TCopyFormatPattern SplitCopyFormatPattern(const QString& pattern) {
    TTntStringList pieces;
    GlobalUtils::SplitStringW(pattern, u'|', pieces);
    const auto piece = [&pieces](int i) { return i < pieces.Count() ? pieces[i] : QString(); };
    TCopyFormatPattern result{piece(0), piece(1), piece(2), false};
    result.RefsOnly = piece(3).contains(QLatin1String("refsonly=1"), Qt::CaseInsensitive);
    return result;
}

// Entry i belongs to pattern i of DefaultCopyFormatPatterns, so both lists keep one order. The
// sixteenth name, the custom one, has no pattern and must stay last, because MatchCopyFormat
// answers the last entry when nothing matches.
QStringList DefaultCopyFormatNames() {
    return {
        QStringLiteral("1. Verse reference before each verse"),
        QStringLiteral("2. Verse reference and translation before each verse with paragraph"),
        QStringLiteral("3. Verse reference after each verse"),
        QStringLiteral("4. Verse reference after each verse with paragraph"),
        QStringLiteral("5. Only chapter:verse before each verse"),
        QStringLiteral("6. Only chapter:verse before each verse with paragraphs"),
        QStringLiteral("7. Single block of text"),
        QStringLiteral("8. Single block of text with new lines"),
        QStringLiteral("9. Single block of text with paragraphs"),
        QStringLiteral("10. Single block of text with verse reference before each verse"),
        QStringLiteral("11. Verses on a new line with verse reference before each verse"),
        QStringLiteral("12. Verses as paragraphs with verse reference before each verse"),
        QStringLiteral("13. Verses on a new line with chapter/verse reference before each verse"),
        QStringLiteral("14. Verses as paragraphs with chapter/verse reference before each verse"),
        QStringLiteral("15. References only (check the \"Advanced->References only\" option)"),
        QStringLiteral("16. Custom (user defined)"),
    };
}

// An entry without a chapter pattern must not end in a second "|", since MatchCopyFormat leaves
// that sign out of its key when the chapter pattern is empty.
QStringList DefaultCopyFormatPatterns() {
    return {
        QStringLiteral("(%b %c:%v) |%n%n"),
        QStringLiteral("(%b %c:%v [%t])%n|%n%n"),
        QStringLiteral("| (%b %c:%v)%n"),
        QStringLiteral("| (%b %c:%v)%n%n"),
        QStringLiteral("(%c:%v) | "),
        QStringLiteral("(%c:%v) |%n%n"),
        QStringLiteral("| "),
        QStringLiteral("|%n"),
        QStringLiteral("|%n%n"),
        QStringLiteral("%v | |%n%b %c%n"),
        QStringLiteral("%v) |%n|%n%b %c%n"),
        QStringLiteral("%v. |%n%n|%n%b %c%n"),
        QStringLiteral("%c:%v |%n"),
        QStringLiteral("%c:%v |%n%n"),
        QStringLiteral("%b %c:%v; |"),
    };
}

int MatchCopyFormat(const QStringList& patterns, int entryCount, const QString& before, const QString& after,
                    const QString& chapter) {
    // An empty before and "%n" after give the key "|%n", which is entry 7 of the default patterns,
    // counted from 0.
    QString key = before + u'|' + after;
    if (!chapter.isEmpty())
        key += u'|' + chapter;
    for (qsizetype i = 0; i < patterns.size() && i < entryCount; ++i)
        if (patterns[i].compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return entryCount - 1;
}

// Sorts its own copy; names that differ only in case keep their order from the input.
TCopyVerseSetsArray SortCopyVerseSets(TCopyVerseSetsArray sets) {
    std::stable_sort(sets.begin(), sets.end(), [](const TCopyVerseSets& a, const TCopyVerseSets& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return sets;
}

void DeleteCopyVerseSet(TCopyVerseSetsArray& sets, int index) {
    if (index < 0 || size_t(index) >= sets.size())
        throw ERangeError();
    sets.erase(sets.begin() + index);
}

int FindCopyVerseSet(const TCopyVerseSetsArray& sets, const QString& name) {
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int StepCopyVerseSet(int count, int current, bool right) {
    if (count <= 0)
        return -1;
    // With three sets and current -1 the step starts from 0: right gives 1, left gives 2.
    if (current < 0 || current >= count)
        current = 0;
    // Adding count before taking 1 away keeps the left operand from going negative: (0 + 3 - 1) %
    // 3 is 2.
    return right ? (current + 1) % count : (current + count - 1) % count;
}

TCopyVerseSetsArray ReadCopyVerseSets(TTntCustomIniFile& ini) {
    TTntStringList sections;
    ini.ReadSections(sections);
    TCopyVerseSetsArray sets;
    for (int i = 0; i < sections.Count(); ++i) {
        if (!IsSetSection(sections[i]))
            continue;
        TCopyVerseSets set;
        set.Name = Config::Read(ini, RenderSettings::kCopySetName.For(sections[i]));
        set.Settings = ReadCopyVerseSettings(ini, sections[i]);
        sets.push_back(std::move(set));
    }
    // After sorting, a set's place in the array need no longer match the number in its section
    // name.
    return SortCopyVerseSets(std::move(sets));
}

void WriteCopyVerseSets(TTntCustomIniFile& ini, const TCopyVerseSetsArray& sets) {
    TTntStringList sections;
    ini.ReadSections(sections);
    // All old sets go first; otherwise, with three stored and two to write, the third would come
    // back at the next reading. The names were collected beforehand, so erasing does not disturb
    // the loop.
    for (int i = 0; i < sections.Count(); ++i)
        if (IsSetSection(sections[i]))
            ini.EraseSection(sections[i]);
    for (size_t i = 0; i < sets.size(); ++i) {
        // Numbers start from 0 at each write, so the same set may land in another section next
        // time; its name, not the number, identifies it.
        const QString section = QStringLiteral("%1:%2").arg(QLatin1String(CopyVersesSection)).arg(i);
        Config::Write(ini, RenderSettings::kCopySetName.For(section), sets[i].Name);
        WriteCopyVerseSettings(ini, section, sets[i].Settings);
    }
}
