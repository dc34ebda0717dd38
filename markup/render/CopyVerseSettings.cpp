#include "markup/render/CopyVerseSettings.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"

#include <algorithm>

namespace {

const QString SetSectionPrefix = QStringLiteral("CopyVerses:");

QString Quoted(const QString& text) { return u'"' + text + u'"'; }

QString ReadPattern(TTntCustomIniFile& ini, const QString& section, const char* key, const QString& defaultValue) {
    return GlobalUtils::StripQuotesW(ini.ReadString(section, QLatin1String(key), defaultValue));
}

bool IsSetSection(const QString& section) { return section.startsWith(SetSectionPrefix, Qt::CaseInsensitive); }

} // namespace

TCopyVerseSettings ReadCopyVerseSettings(TTntCustomIniFile& ini, const QString& section, bool footerDefault) {
    const TCopyVerseSettings d;
    TCopyVerseSettings s;
    const auto key = [](const char* name) { return QLatin1String(name); };
    s.Style = ini.ReadInteger(section, key("style"), d.Style);
    s.Header = ini.ReadBool(section, key("header"), d.Header);
    s.HeaderPattern = ReadPattern(ini, section, "header.pat", d.HeaderPattern);
    s.Footer = ini.ReadBool(section, key("footer"), footerDefault);
    s.FooterPattern = ReadPattern(ini, section, "footer.pat", d.FooterPattern);
    s.Before = ReadPattern(ini, section, "before", d.Before);
    s.After = ReadPattern(ini, section, "after", d.After);
    s.Chapter = ReadPattern(ini, section, "chapter", d.Chapter);
    s.ShortNames = ini.ReadInteger(section, key("alias"), 3) == 3;
    s.FontSize = ini.ReadInteger(section, key("font.size"), d.FontSize);
    s.HeaderRelSize = ini.ReadInteger(section, key("header.rel.font.size"), d.HeaderRelSize);
    s.FooterRelSize = ini.ReadInteger(section, key("footer.rel.font.size"), d.FooterRelSize);
    s.AsTextOnly = ini.ReadBool(section, key("astext.only"), d.AsTextOnly);
    s.RefsOnly = ini.ReadBool(section, key("refs.only"), d.RefsOnly);
    s.BoldNonVerse = ini.ReadBool(section, key("bold.non.verse"), d.BoldNonVerse);
    s.NoStep4ForSingleVerse = ini.ReadBool(section, key("no.step4.for.single.verse"), d.NoStep4ForSingleVerse);
    return s;
}

void WriteCopyVerseSettings(TTntCustomIniFile& ini, const QString& section, const TCopyVerseSettings& s) {
    const auto key = [](const char* name) { return QLatin1String(name); };
    ini.WriteInteger(section, key("style"), s.Style);
    ini.WriteBool(section, key("header"), s.Header);
    ini.WriteBool(section, key("footer"), s.Footer);
    ini.WriteString(section, key("header.pat"), Quoted(s.HeaderPattern));
    ini.WriteString(section, key("footer.pat"), Quoted(s.FooterPattern));
    ini.WriteString(section, key("before"), Quoted(s.Before));
    ini.WriteString(section, key("after"), Quoted(s.After));
    ini.WriteString(section, key("chapter"), Quoted(s.Chapter));
    ini.WriteInteger(section, key("alias"), s.NameForm());
    ini.WriteInteger(section, key("font.size"), s.FontSize);
    ini.WriteInteger(section, key("header.rel.font.size"), s.HeaderRelSize);
    ini.WriteInteger(section, key("footer.rel.font.size"), s.FooterRelSize);
    ini.WriteBool(section, key("astext.only"), s.AsTextOnly);
    ini.WriteBool(section, key("refs.only"), s.RefsOnly);
    ini.WriteBool(section, key("bold.non.verse"), s.BoldNonVerse);
    ini.WriteBool(section, key("no.step4.for.single.verse"), s.NoStep4ForSingleVerse);
}

TCopyFormatPattern SplitCopyFormatPattern(const QString& pattern) {
    TTntStringList pieces;
    GlobalUtils::SplitStringW(pattern, u'|', pieces);
    const auto piece = [&pieces](int i) { return i < pieces.Count() ? pieces[i] : QString(); };
    TCopyFormatPattern result{piece(0), piece(1), piece(2), false};
    result.RefsOnly = piece(3).contains(QLatin1String("refsonly=1"), Qt::CaseInsensitive);
    return result;
}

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
    QString key = before + u'|' + after;
    if (!chapter.isEmpty())
        key += u'|' + chapter;
    for (qsizetype i = 0; i < patterns.size() && i < entryCount; ++i)
        if (patterns[i].compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return entryCount - 1;
}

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
    if (current < 0 || current >= count)
        current = 0;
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
        set.Name = ini.ReadString(sections[i], QStringLiteral("name"), QString());
        set.Settings = ReadCopyVerseSettings(ini, sections[i]);
        sets.push_back(std::move(set));
    }
    return SortCopyVerseSets(std::move(sets));
}

void WriteCopyVerseSets(TTntCustomIniFile& ini, const TCopyVerseSetsArray& sets) {
    TTntStringList sections;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i)
        if (IsSetSection(sections[i]))
            ini.EraseSection(sections[i]);
    for (size_t i = 0; i < sets.size(); ++i) {
        const QString section = QStringLiteral("%1:%2").arg(QLatin1String(CopyVersesSection)).arg(i);
        ini.WriteString(section, QStringLiteral("name"), sets[i].Name);
        WriteCopyVerseSettings(ini, section, sets[i].Settings);
    }
}
