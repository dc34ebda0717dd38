/*
 * Holds the table that ties view actions to their captions and settings, and translates between
 * stored settings and choices. The inline commentaries are one choice of three kept in two
 * switches, which the read and write functions must map the same way. A last function tells
 * whether the look-up list has an entry that applies to a volume.
 */
#include "bibleview/BibleViewOptions.h"

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "markup/links/LinksSettings.h"

#include <QStringList>

namespace BibleViewOptions {

// The rows hold addresses of settings, not values, so one shared table serves every view section.
const std::vector<TSimpleOption>& SimpleOptions() {
    static const std::vector<TSimpleOption> options = {
        {"actChapterHeadings", "Passage headings", &LinksSettings::kViewChapterHeadings, true},
        {"actFootnotes", "Footnotes (translator's)", &LinksSettings::kViewFootnotes, true},
        {"actWOJ", "Highlight words of Jesus", &LinksSettings::kViewWoj, false},
        {"actOTQuotes", "Display Old Testament quotes in bold", &LinksSettings::kViewOtQuotes, false},
        {"actParagraphMode", "Paragraph mode", &LinksSettings::kViewParagraphMode, true},
        {"actXRefs", "Cross-references", &LinksSettings::kViewXrefs, true},
        {"actStrongs", "Strong's numbers", &LinksSettings::kViewStrongs, true},
        {"actMorph", "Morphological codes (grammatical)", &LinksSettings::kViewMorph, true},
        {"actHeaderFooter", "Header and footer (for viewer)", &LinksSettings::kViewShowHeaderFooter, true},
        {"actCmtLinks", "Commentary links", &LinksSettings::kViewCmtLinks, true},
    };
    return options;
}

TInlineCommentaries ReadInlineCommentaries(TTntCustomIniFile& ini, const QString& section) {
    // The first switch decides alone: when it is off, the second is not read.
    if (!Config::Read(ini, LinksSettings::kViewInlineCmts.For(section)))
        return TInlineCommentaries::Off;
    return Config::Read(ini, LinksSettings::kViewInlineCmtsAfter.For(section)) ? TInlineCommentaries::Below
                                                                               : TInlineCommentaries::Beside;
}

void WriteInlineCommentaries(TTntCustomIniFile& ini, const QString& section, TInlineCommentaries choice) {
    Config::Write(ini, LinksSettings::kViewInlineCmts.For(section), choice != TInlineCommentaries::Off);
    // Off clears this switch too, so Below is not remembered: turning on only the first switch
    // later reads as Beside.
    Config::Write(ini, LinksSettings::kViewInlineCmtsAfter.For(section),
                  choice == TInlineCommentaries::Below);
}

bool HasUsableLookupEntry(TTntCustomIniFile& ini, const QString& section, const QString& volumeName) {
    for (int i = 1;; ++i) {
        const QString entry =
            Config::Read(ini, BibleViewSettings::kViewLookupModules.For(section, QString::number(i)));
        // Entries are numbered from 1 without gaps; the first empty one ends the list and hides
        // any after it.
        if (entry.isEmpty())
            return false;
        QStringList pieces = entry.split(u'|');
        // A closing pipe leaves an empty last piece. Dropping it makes "A|" one piece, which is
        // not usable, and "A|B|" two.
        if (pieces.last().isEmpty())
            pieces.removeLast();
        if (pieces.size() < 2)
            continue;
        // Without the test for an empty volume name, an entry that begins with a pipe would match
        // a view that has no volume.
        if (pieces.first() == QLatin1String("_all_volumes_")
            || (!volumeName.isEmpty() && pieces.first() == volumeName))
            return true;
    }
}

} // namespace BibleViewOptions
