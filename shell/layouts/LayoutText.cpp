/*
 * Keeps a window layout as INI text and does the work on it that needs no widgets. FromIni and
 * ToIni carry the lines between a memory INI and one string, and HoldsViews searches the section
 * names for a view's panel, so text that arranges nothing can be told apart. PredefinedLayouts
 * goes from short lists of panel places through Arrangement to finished text with the section
 * names a saved layout has. The remaining functions give the menus their order, free names and
 * message keys. Apart from the constant prefixes the functions share no state.
 */
#include "shell/layouts/LayoutText.h"

#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/UiSettings.h"
#include "platform/docking/DockingSettings.h"
#include "shell/ShellSettings.h"

#include <algorithm>

using namespace ShellSettings;

namespace LayoutText {

// No prefix is the beginning of another, so a panel section counts for one kind of view. The
// view's number follows the last underscore, as in "tlbx._bible_view_dock_2".
const QString BibleViewPanels = QStringLiteral("tlbx._bible_view_dock_");
const QString SearchViewPanels = QStringLiteral("tlbx._search_view_dock_");
const QString BookSearchViewPanels = QStringLiteral("tlbx._book_search_view_dock_");
const QString BookViewPanels = QStringLiteral("tlbx._book_view_dock_");

QString FromIni(const TTntMemIniFile& ini) {
    TTntStringList lines;
    ini.GetStrings(lines);
    return lines.Text();
}

void ToIni(const QString& text, TTntMemIniFile& ini) {
    TTntStringList lines;
    lines.SetText(text);
    ini.SetStrings(lines);
}

QStringList SectionsStartingWith(TTntCustomIniFile& ini, const QString& start) {
    TTntStringList sections;
    ini.ReadSections(sections);
    QStringList out;
    for (int i = 0; i < sections.Count(); ++i)
        if (sections[i].startsWith(start))
            out << sections[i];
    return out;
}

bool HoldsViews(TTntCustomIniFile& ini) {
    // The first kind that has a section settles the answer. A view's own section, such as
    // "tlbx._bible_view_1", does not count, because the prefixes ask for the "_dock_" part.
    for (const QString* prefix : {&BibleViewPanels, &SearchViewPanels, &BookSearchViewPanels, &BookViewPanels})
        if (!SectionsStartingWith(ini, *prefix).isEmpty())
            return true;
    return false;
}

TNamedIds MenuOrder(TNamedIds layouts) {
    // The sort has to be stable: "Psalms" and "psalms" compare as equal here, and only a stable
    // sort leaves them in the order they came in.
    std::stable_sort(layouts.begin(), layouts.end(), [](const TNamedId& a, const TNamedId& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return layouts;
}

QString DefaultLayoutName(const QString& pattern, const QStringList& captions) {
    // A pattern without a place for the number (a language file's) takes
    // it after a blank, so that a free name is always found.
    const bool numbered = pattern.contains(QStringLiteral("%d"));
    // Each number gives a different text, so the loop ends after at most one try more than there
    // are captions. With "User layout 1" and "User layout 3" taken, the second try returns "User
    // layout 2". The comparison is case-sensitive, so "user layout 1" does not block "User layout
    // 1".
    for (int j = 1;; ++j) {
        QString name = pattern;
        if (numbered)
            name.replace(QStringLiteral("%d"), QString::number(j));
        else if (j > 1)
            name += u' ' + QString::number(j);
        if (!captions.contains(name))
            return name;
    }
}

std::string PredefinedCaptionKey(int position) {
    return "rc_prefefined_layouts_" + std::to_string(position);
}

// --- The predefined arrangements ------------------------------------------------------------

namespace {

// One panel of an arrangement: where it docks and how large it is there.
struct TPlace {
    // Held without the leading "tlbx.", which Arrangement adds to form the section name.
    QString Panel;  // "_bible_view_dock_1"
    QString Dock;   // "mdckMain"
    // The place among the panels of the same dock; Arrangement puts them all in row 0, so panels
    // that share a dock need different values.
    int Pos = 0;
    int Width = 150;
    int Height = 150;
};

// A view's own section is left out: the view starts from its defaults.
QString Arrangement(const QList<TPlace>& places, bool bibleTree, const QString& activeBible) {
    TTntMemIniFile ini{QString()};
    Config::Write(ini, kDockCaptions, true);
    Config::Write(ini, kActiveBibleView, activeBible);
    Config::Write(ini, kBibleTreeIcons, false);
    Config::Write(ini, kBibleTreeFullBookNames, false);
    Config::Write(ini, kBibleTreeNumberingActive, false);
    Config::Write(ini, kBibleTreeNumberingFormat, kBibleTreeNumberingFormat.Default());
    // Writes one panel's section under the name that HoldsViews and the applying code search for.
    // Bible(2, 1) becomes "tlbx._bible_view_dock_2" with dock "mdckMain", row 0 and position 1.
    const auto place = [&ini](const TPlace& p, bool visible) {
        const QString section = QStringLiteral("tlbx.") + p.Panel;
        Config::Write(ini, kPanelFloatingOnly.For(section), false);
        Config::Write(ini, UiSettings::kPositionVisible.Own.For(section), visible ? 1 : 0);
        Config::Write(ini, UiSettings::kPositionDockedTo.Own.For(section), p.Dock);
        Config::Write(ini, UiSettings::kPositionDockRow.Own.For(section), 0);
        Config::Write(ini, UiSettings::kPositionDockPos.Own.For(section), p.Pos);
        Config::Write(ini, UiSettings::kPositionFloating.Own.For(section), 0);
        Config::Write(ini, DockingSettings::kPositionDockedWidth.Own.For(section), p.Width);
        Config::Write(ini, DockingSettings::kPositionDockedHeight.Own.For(section), p.Height);
    };
    for (const TPlace& p : places)
        place(p, true);
    // The tree's panel gets a section even when it is not to be seen: the flag is then 0, while
    // dock, position and size are still stated.
    place({QStringLiteral("_dck_panel_bible_tree"), QStringLiteral("mdckLeft"), 0, 180, 400}, bibleTree);
    return FromIni(ini);
}

// Bible panels sit in the main dock and keep the width of 150; only their position and height
// vary.
TPlace Bible(int n, int pos, int height = 300) {
    return {QStringLiteral("_bible_view_dock_%1").arg(n), QStringLiteral("mdckMain"), pos, 150, height};
}
// A book view beside the Bible is wide enough to read a commentary in, its
// topics panel beside the text.
TPlace Book(int n, const char* dock, int pos, int width = 480, int height = 220) {
    return {QStringLiteral("_book_view_dock_%1").arg(n), QLatin1String(dock), pos, width, height};
}
TPlace Search(int n, const char* dock, int pos, int width = 260, int height = 300) {
    return {QStringLiteral("_search_view_dock_%1").arg(n), QLatin1String(dock), pos, width, height};
}
TPlace BookSearch(int n, const char* dock, int pos, int width = 260, int height = 300) {
    return {QStringLiteral("_book_search_view_dock_%1").arg(n), QLatin1String(dock), pos, width, height};
}

} // namespace

// The order matters, since the menu captions go by position in the list. The tree takes position 0
// of the left dock, so a search panel beside a visible tree stands at 1 ("Default"), and at 0
// where the tree is hidden ("Common 2").
QList<TPredefinedLayout> PredefinedLayouts() {
    // This is the name of the view's frame, not of its panel "_bible_view_dock_1": the active view
    // is stored and looked up by its frame.
    const QString first = QStringLiteral("_bible_view_1");
    return {
        {QStringLiteral("Beginner"), Arrangement({Bible(1, 0)}, true, first)},
        {QStringLiteral("Novice"), Arrangement({Bible(1, 0), Search(1, "mdckRight", 0)}, true, first)},
        {QStringLiteral("Basic"),
         Arrangement({Bible(1, 0), Book(1, "mdckBottom", 0), Search(1, "mdckRight", 0), BookSearch(1, "mdckRight", 1)},
                     true, first)},
        {QStringLiteral("Default"),
         Arrangement({Bible(1, 0), Book(1, "mdckRight", 0), Book(2, "mdckRight", 1), Search(1, "mdckLeft", 1)}, true,
                     first)},
        {QStringLiteral("Common 1"),
         Arrangement({Bible(1, 0), Book(1, "mdckRight", 0), Book(2, "mdckBottom", 0)}, true, first)},
        {QStringLiteral("Common 2"),
         Arrangement({Bible(1, 0), Book(1, "mdckRight", 0), Book(2, "mdckRight", 1), Search(1, "mdckLeft", 0)}, false,
                     first)},
        {QStringLiteral("Advanced 1"),
         Arrangement({Bible(1, 0), Bible(2, 1), Book(1, "mdckRight", 0), Book(2, "mdckRight", 1)}, false, first)},
        {QStringLiteral("Advanced 2"),
         Arrangement({Bible(1, 0), Bible(2, 1), Book(1, "mdckRight", 0), Book(2, "mdckRight", 1),
                      Search(1, "mdckLeft", 0), BookSearch(1, "mdckLeft", 1)},
                     false, first)},
    };
}

} // namespace LayoutText
