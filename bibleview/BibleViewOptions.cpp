#include "bibleview/BibleViewOptions.h"

#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/TTntCustomIniFile.h"

#include <QStringList>

namespace BibleViewOptions {

namespace {

const QString InlineKey = QStringLiteral("dbv.inline.cmts");
const QString InlineAfterKey = QStringLiteral("dbv.inline.cmts.after");

} // namespace

const std::vector<TSimpleOption>& SimpleOptions() {
    static const std::vector<TSimpleOption> options = {
        {"actChapterHeadings", "Passage headings", "dbv.chapter.headings", true, true},
        {"actFootnotes", "Footnotes (translator's)", "dbv.footnotes", true, true},
        {"actWOJ", "Highlight words of Jesus", "dbv.woj", true, false},
        {"actOTQuotes", "Display Old Testament quotes in bold", "dbv.ot.quotes", true, false},
        {"actParagraphMode", "Paragraph mode", "dbv.paragraph.mode", false, true},
        {"actXRefs", "Cross-references", "dbv.xrefs", true, true},
        {"actStrongs", "Strong's numbers", "dbv.strongs", false, true},
        {"actMorph", "Morphological codes (grammatical)", "dbv.morph", false, true},
        {"actHeaderFooter", "Header and footer (for viewer)", "dbv.show.header.footer", true, true},
        {"actCmtLinks", "Commentary links", "dbv.cmt.links", true, true},
    };
    return options;
}

TInlineCommentaries ReadInlineCommentaries(TTntCustomIniFile& ini, const QString& section) {
    if (!ini.ReadBool(section, InlineKey, false))
        return TInlineCommentaries::Off;
    return ini.ReadBool(section, InlineAfterKey, false) ? TInlineCommentaries::Below : TInlineCommentaries::Beside;
}

void WriteInlineCommentaries(TTntCustomIniFile& ini, const QString& section, TInlineCommentaries choice) {
    ini.WriteBool(section, InlineKey, choice != TInlineCommentaries::Off);
    ini.WriteBool(section, InlineAfterKey, choice == TInlineCommentaries::Below);
}

bool HasUsableLookupEntry(TTntCustomIniFile& ini, const QString& section, const QString& volumeName) {
    for (int i = 1;; ++i) {
        const QString entry =
            Config::Read(ini, BibleViewSettings::kViewLookupModules.For(section, QString::number(i)));
        if (entry.isEmpty())
            return false;
        QStringList pieces = entry.split(u'|');
        if (pieces.last().isEmpty())
            pieces.removeLast();
        if (pieces.size() < 2)
            continue;
        if (pieces.first() == QLatin1String("_all_volumes_")
            || (!volumeName.isEmpty() && pieces.first() == volumeName))
            return true;
    }
}

} // namespace BibleViewOptions
