/*
 * Ties the Bible display options to their dialog controls, stored types and defaults, and reads
 * and writes them in an ini file. One table, built on first use, serves it all: the lookups search
 * it by setting, key text or control name and return pointers to its rows, and Read and Write take
 * such a row. A row points to a setting pattern, which yields the ini section and key once given a
 * section and a name, while the row's type picks the conversion. A default comes from the row or,
 * where the row leaves it open, from the setting itself or the platform. Rows must be passed on by
 * reference, not copied, because some defaults are recognised by the row's address.
 */
#include "bibleview/BibleOptionKeys.h"

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "markup/links/BibleDisplayOptions.h"

namespace BibleOptionKeys {

namespace {

using namespace BibleDisplaySettings;
using namespace BibleViewSettings;
using K = TKeyType;

// Run-time defaults are an invalid QVariant in the table.
const QVariant RunTime;
// Where the dialog once offered other defaults than the view reads: it
// shows what the view shows, so that OK without a change changes nothing.
const QVariant AsTheView;

// The fields are filled by position: setting, type, page, control, default, then an optional
// second control and a flag. The two dictionary rows pass nullptr for the second control only to
// reach the flag behind it. A default must have the form that its type is read in, so Digits rows
// hold text ("25") and list rows a QStringList. The lookups return the first match, so a second
// row with the same setting, key or control would not be found.
std::vector<TOptionKey> MakeKeys() {
    return {
        // Fonts colors and styles
        {&kViewDefHeaderColor, K::Color, pgBible, "clrHeader", 12483649},
        {&kViewDefLinkColor, K::Color, pgBible, "clrLink", 2931325},
        {&kViewDefHoverColor, K::Color, pgBible, "clrHover", 12214161},
        {&kViewDefFontColor, K::Color, pgBible, "clrDefFont", -16777208},
        {&kViewDefBackColor, K::Color, pgBible, "clrDefBack", RunTime},
        {&kViewFontName, K::Text, pgBible, "cmbBDefFont", RunTime},
        {&kViewFontNameOthers, K::Text, pgBible, "cmbBOthersFont", RunTime},
        {&kViewFontNameOthersUser, K::Bool, pgBible, "chkBOthersFont", true},
        {&kViewShowHeaderFooter, K::Bool, pgBible, "chkBHeaderFooter", true},
        {&kViewThickUnderline, K::Bool, pgBible, "chkThickUnderline", true},
        {&kViewActiveVerseColor, K::Color, pgBible, "clrActiveVerse", 8882567},
        {&kViewBackgroundImage, K::Text, pgBible, "lblBackgroundImagePath", QString()},
        {&kViewBackgroundStyle, K::Integer, pgBible, "mnuBackgroundStyle", 0},
        {&kViewWoj, K::Bool, pgBible, "chkBWOJ", true},
        {&kViewWojColor, K::Color, pgBible, "clrBWOJ", 223},
        {&kViewAdded, K::Bool, pgBible, "chkBAdded", true},
        {&kViewAddedItalic, K::Bool, pgBible, "chkBAddedItalic", true},
        {&kViewAddedBrackets, K::Bool, pgBible, "chkBAddedBrackets", false},
        {&kViewAddedColor, K::Color, pgBible, "clrBAdded", 8421504},
        {&kViewOtQuotes, K::Bool, pgBible, "chkBOTQuotes", true},
        {&kViewOtQuotesColor, K::Color, pgBible, "clrBOTQuotes", 0},
        // General behavior and Compare view options
        {&kViewShowFmt, K::Bool, pgBibleParallel, "chkBUserHighlighting", true},
        {&kViewWheelMovesVerse, K::Bool, pgBibleParallel, "chkBMWheelMovesVerse", false},
        {&kViewVerseInView, K::Integer, pgBibleParallel, "chkBVerseInView", 1},
        {&kViewNoVerseHighlightInGrabMode, K::Bool, pgBibleParallel, "chkGrabNoHighlight", false},
        {&kViewParVertical, K::Bool, pgBibleParallel, "optBParVer", false, "optBParHor"},
        {&kViewParHeader, K::Bool, pgBibleParallel, "chkBParHeader", true},
        {&kViewParAltClrUse, K::Bool, pgBibleParallel, "chkBParAltClr", true},
        {&kViewParAltClr, K::Color, pgBibleParallel, "clrBParAlt", 14351610},
        {&kViewParHideVols, K::Bool, pgBibleParallel, "chkBParHideVol", false},
        // Paragraphs and headings
        {&kViewParagraphMode, K::Bool, pgBibleHeadings, "optBParagraphMode", AsTheView, "optBNormalMode"},
        {&kViewChapterHeadings, K::Bool, pgBibleHeadings, "chkBHeadings", true},
        {&kViewChapterHeadingsAlt, K::Integer, pgBibleHeadings, "optBHeadings", 0},
        {&kViewChapterHeadingsPara, K::Bool, pgBibleHeadings, "chkBHeadingsPara", false},
        {&kViewChapterHeadingsColor, K::Color, pgBibleHeadings, "clrBHeadings", 4605510},
        {&kViewChapterHeadingsAltId, K::Text, pgBibleHeadings, "cmbBHeadingsFrom", QString()},
        {&kViewParas, K::Bool, pgBibleHeadings, "chkBParas", true},
        {&kViewParasAlt, K::Integer, pgBibleHeadings, "optBParas", 0},
        {&kViewParasPara, K::Bool, pgBibleHeadings, "chkBParasPara", true},
        {&kViewParasAltId, K::Text, pgBibleHeadings, "cmbBParasFrom", QString()},
        // Strong's numbers.
        {&kViewStrongs, K::Bool, pgBibleStrongMorph, "chkBStrongs", AsTheView},
        {&kViewStrongsCtrl, K::Bool, pgBibleStrongMorph, "chkBStrongsCTRL", false},
        {&kViewStrongsInstead, K::Bool, pgBibleStrongMorph, "chkBStrongsInstead", false},
        {&kViewStrongsInsteadText, K::Text, pgBibleStrongMorph, "txtBStrongsInstead", AsTheView},
        {&kViewStrongsInsteadOrig, K::Bool, pgBibleStrongMorph, "optBStrongsInsteadOrig", false,
         "optBStrongsInsteadText"},
        {&kViewStrongsInsteadPopup, K::Bool, pgBibleStrongMorph, "chkBStrongWordPopup", false},
        {&kViewStrongsUseOrigFont, K::Bool, pgBibleStrongMorph, "chkUseOrigFont", true},
        {&kViewStrongsDictionary, K::Text, pgBibleStrongMorph, "cmbBStrongsDct", QStringLiteral("/=/"),
         nullptr, true},
        {&kViewStrongsColor, K::Color, pgBibleStrongMorph, "clrBStrongs", 4099657},
        {&kViewStrongsFontSize, K::Text, pgBibleStrongMorph, "cmbBStrongsFontSize", QStringLiteral("0")},
        // Morphology codes
        {&kViewMorph, K::Bool, pgBibleMorph, "chkBMorph", AsTheView},
        {&kViewMorphCtrl, K::Bool, pgBibleMorph, "chkBMorphCTRL", false},
        {&kViewMorphInstead, K::Bool, pgBibleMorph, "chkBMorphInstead", false},
        {&kViewMorphInsteadPopup, K::Bool, pgBibleMorph, "chkBMorphWordPopup", false},
        {&kViewMorphInsteadText, K::Text, pgBibleMorph, "txtBMorphInstead", AsTheView},
        {&kViewMorphDictionary, K::Text, pgBibleMorph, "cmbBMorphDct", QStringLiteral("/=/"), nullptr, true},
        {&kViewMorphColor, K::Color, pgBibleMorph, "clrBMorph", 11501569},
        {&kViewMorphFontSize, K::Text, pgBibleMorph, "cmbBMorphFontSize", QStringLiteral("0")},
        // Footnotes and Cross-references
        {&kViewFootnotes, K::Bool, pgBibleXRefsFootnotes, "chkBFootnotes", true},
        {&kViewFootnotesPos, K::Integer, pgBibleXRefsFootnotes, "cmbBFootnotes", 0},
        {&kViewFootnotesColor, K::Color, pgBibleXRefsFootnotes, "clrBFootnotes", 4227327},
        {&kViewXrefs, K::Bool, pgBibleXRefsFootnotes, "chkBXrefs", true},
        {&kViewXrefsPos, K::Integer, pgBibleXRefsFootnotes, "cmbBXRefs", 0},
        {&kViewXrefsMerge, K::Bool, pgBibleXRefsFootnotes, "chkBXRefsMerge", true},
        {&kViewXrefsBidi, K::Bool, pgBibleXRefsFootnotes, "chkBXRefsBidi", true},
        {&kViewXrefsCtrl, K::Bool, pgBibleXRefsFootnotes, "chkBXrefsCTRL", false},
        {&kViewXrefsOverlay, K::Bool, pgBibleXRefsFootnotes, "chkBXrefsOverlay", true},
        {&kViewXrefsOverlayAlways, K::Bool, pgBibleXRefsFootnotes, "optBXrefsOverlayAlways", true,
         "optBXrefsOverlayOnly"},
        {&kViewXrefsOverlayHideOriginal, K::Bool, pgBibleXRefsFootnotes, "chkBXrefsHideOriginal", false},
        {&kViewXrefsColor, K::Color, pgBibleXRefsFootnotes, "clrBXrefs", 16744448},
        {&kViewXrefsBackPattern, K::Text, pgBibleXRefsFootnotes, "txtBXrefsBackChar", QStringLiteral("[%s]")},
        {&kViewXrefsOverlayList, K::BarList, pgBibleXRefsFootnotes, "lstBXrefs", QStringList()},
        {&kViewXrefsOverlayUserList, K::BarList, pgBibleXRefsFootnotes, "lstBXrefsUser", QStringList()},
        // Commentary links
        {&kViewCmtLinks, K::Bool, pgCmtLinks, "chkBCmtLinks", true},
        {&kViewCmtLinksPopup, K::Integer, pgCmtLinks, "cmbBCmtLinksPopup", 2},
        {&kViewCmtLinksColor, K::Color, pgCmtLinks, "clrBCmtLinks", 32896},
        {&kViewCmtLinksAll, K::Bool, pgCmtLinks, "optBAllCmtLinks", true, "optBGivenCmtLinks"},
        {&kViewCmtLinksList, K::CommaList, pgCmtLinks, "lstBCmtLinks", QStringList()},
        // Inline commentaries
        {&kViewInlineCmts, K::Bool, pgBibleCmts, "chkBCmts", false},
        {&kViewInlineCmtsAfter, K::Bool, pgBibleCmts, "optBCmtsAfter", false, "optBCmtsBeside"},
        {&kViewInlineCmtsMerge, K::Bool, pgBibleCmts, "chkBCmtMerge", false},
        {&kViewInlineCmtsIndent, K::Digits, pgBibleCmts, "edtBCmtIdent", QStringLiteral("25")},
        {&kViewInlineCmtsUseBackcolor, K::Bool, pgBibleCmts, "chkBCmtBackcolor", true},
        {&kViewInlineCmtsBackcolor, K::Color, pgBibleCmts, "clrBCmtBack", 16776434},
        {&kViewInlineCmtsTitle, K::Bool, pgBibleCmts, "chkBCmtsTitle", true},
        {&kViewInlineCmtsBackcolorTitle, K::Color, pgBibleCmts, "clrBCmtBackTitle", AsTheView},
        {&kViewInlineCmtsColorTitle, K::Color, pgBibleCmts, "clrBCmtTitle", 32768},
        {&kViewInlineCmtsLighten, K::Bool, pgBibleCmts, "chkBCmtLighten", AsTheView},
        {&kViewInlineCmtsLightenper, K::Integer, pgBibleCmts, "cmbBCmtLighten", AsTheView},
        {&kViewInlineCmtsHeader, K::Bool, pgBibleCmts, "chkBCmtsHeader", true},
        {&kViewInlineCmtsList, K::CommaList, pgBibleCmts, "lstBInlineCmts", QStringList()},
        // Word lookup dictionaries
        {&kViewLookup, K::Bool, pgBibleDcts, "chkBDcts", false},
        {&kViewLookupSame, K::Bool, pgBibleDcts, "optBDctsSame", true, "optBDctsSeparate"},
        {&kViewLookupLemma, K::Bool, pgBibleDcts, "chkBDctsUseLemma", true},
        {&kViewLookupCtrl, K::Bool, pgBibleDcts, "chkBDctsCtrl", false},
        {&kViewLookupAll, K::Bool, pgBibleDcts, "chkBDctsAll", false},
        {&kViewNonDictionariesAlso, K::Bool, pgBibleDcts, "chkBDctsBooksAlso", true},
        {&kViewLookupModulesIndex, K::Integer, pgBibleDcts, "cmbBDcts", 0},
        {&kViewLookupModules, K::Text, pgBibleDcts, "lstBDcts", QString()},
        // Word click options
        {&kViewLookupOrder, K::Text, pgLookupOptions, "lstLU", QStringLiteral("1234")},
        {&kViewLookupOptionChecked, K::Bool, pgLookupOptions, "lstLUChecked", true},
        {&kViewLookupOptionsAll, K::Bool, pgLookupOptions, "chkLUAll", true},
        // General options
        {&kViewLookupDelay, K::Digits, pgGeneral, "editBDctsDelay", QStringLiteral("300")},
    };
}

// Compares addresses, not contents: a copy of a pattern finds nothing, even if its key is the
// same. It is a template because a row's setting is a variant of pointers to different pattern
// types, and get_if passes over the rows that hold another type than the one asked for.
template <typename Pattern>
const TOptionKey* FindPattern(const Pattern& setting) {
    for (const TOptionKey& key : Keys())
        if (const auto* held = std::get_if<const Pattern*>(&key.Setting); held && *held == &setting)
            return &key;
    // A pattern outside the table is no error here; the caller has to test for null.
    return nullptr;
}

} // namespace

// The rows never change or move after the first call, so pointers to them stay valid and can be
// compared as identities until the program's statics are destroyed.
const std::vector<TOptionKey>& Keys() {
    static const std::vector<TOptionKey> keys = MakeKeys();
    return keys;
}

// Asks the pattern itself for its key, with no section or name applied, unlike Read and Write,
// which take the key from For().
QString KeyOf(const TOptionKey& key) {
    return std::visit([](const auto* setting) { return setting->Key(); }, key.Setting);
}

// Matches the key text exactly, including case, and gives null for an unknown key. The key of a
// row is fetched anew for the comparison, so a search costs a pass over the table.
const TOptionKey* FindKey(const QString& text) {
    for (const TOptionKey& key : Keys())
        if (KeyOf(key) == text)
            return &key;
    return nullptr;
}

// Both controls of a two-way choice lead to the same row: "optBParVer" and "optBParHor" both give
// the row of kViewParVertical. A caller that needs to know which of the two it asked for must
// compare with ControlFalse itself.
const TOptionKey* FindControl(const QString& control) {
    // The null test on ControlFalse matters: QLatin1String makes an empty string of a null
    // pointer, so without it an empty control name would match the first row that has no second
    // control.
    for (const TOptionKey& key : Keys())
        if (QLatin1String(key.Control) == control ||
            (key.ControlFalse && QLatin1String(key.ControlFalse) == control))
            return &key;
    return nullptr;
}

// One overload for each pattern type, so that callers can pass a setting without naming the
// template's argument.
const TOptionKey* FindSetting(const Config::TBoolPattern& setting) {
    return FindPattern(setting);
}
const TOptionKey* FindSetting(const Config::TIntPattern& setting) {
    return FindPattern(setting);
}
const TOptionKey* FindSetting(const Config::TStringPattern& setting) {
    return FindPattern(setting);
}

// Read and Write both go through this, so an option written with an empty section is read back
// from the same place.
QString SectionOrGeneral(const QString& section) {
    return section.isEmpty() ? SettingsSections::General : section;
}

// The value in effect when the ini file has no entry, in the same form as Read returns for the
// row's type. The platform's values are handled first, since they are known only at run time and
// would otherwise be replaced by the pattern's fixed default.
QVariant RendererDefault(const TOptionKey& key) {
    // Row addresses are compared, so this holds only for a reference into Keys(); a copied row
    // would fall through to the pattern's default. The colour is cast to int because colours are
    // stored and read as integers.
    if (&key == FindSetting(kViewDefBackColor))
        return int(DefaultWindowColor());
    // Both font names, for the main text and for the others, start from the same platform font.
    if (&key == FindSetting(kViewFontName) || &key == FindSetting(kViewFontNameOthers))
        return PlatformDefaultFontName();
    // The patterns' defaults differ in type, so each is wrapped in a QVariant to give the visitor
    // a single return type.
    QVariant value =
        std::visit([](const auto* setting) { return QVariant::fromValue(setting->Default()); }, key.Setting);
    // A list setting keeps its default as one joined text; it is split here so that callers get a
    // QStringList, as they do from Read.
    if (key.Type == TKeyType::BarList)
        return SplitBarList(value.toString());
    if (key.Type == TKeyType::CommaList)
        return SplitCommaList(value.toString());
    // Digits are a number handled as text, so a numeric default of 300 becomes "300".
    if (key.Type == TKeyType::Digits)
        return value.toString();
    return value;
}

// The row's own default wins; RunTime and AsTheView rows fall back to the renderer's. So kViewWoj
// gives the table's true, while kViewStrongs gives whatever its pattern holds.
QVariant DialogDefault(const TOptionKey& key) {
    // Tests for validity, not for emptiness: false, 0, an empty QString and an empty QStringList
    // are valid variants and count as defaults of their own.
    if (key.Default.isValid())
        return key.Default;
    return RendererDefault(key);
}

// Returns a bool, int, QString or QStringList according to the row's type. The fallback is the
// dialog's default, so a missing entry reads as the value the dialog would show.
QVariant Read(TTntCustomIniFile& ini, const QString& section, const TOptionKey& key, const QString& name) {
    const QString sectionName = SectionOrGeneral(section);
    const QVariant fallback = DialogDefault(key);
    return std::visit(
        [&](const auto* pattern) -> QVariant {
            // The section and key used below both come from this resolved setting, not from the
            // arguments, so Write must resolve it in the same way to reach the same entry.
            const auto setting = pattern->For(sectionName, name);
            switch (key.Type) {
            case TKeyType::Bool:
                return ini.ReadBool(setting.Section(), setting.Key(), fallback.toBool());
            case TKeyType::Integer:
            case TKeyType::Color:
                return ini.ReadInteger(setting.Section(), setting.Key(), fallback.toInt());
            case TKeyType::Text:
            case TKeyType::Digits:
                return ini.ReadString(setting.Section(), setting.Key(), fallback.toString());
            // The list types read with an empty text instead of the fallback. This agrees with the
            // table, where the list rows all have an empty list as their default; a row with a
            // filled one would need it passed on here.
            case TKeyType::BarList:
                return SplitBarList(ini.ReadString(setting.Section(), setting.Key(), QString()));
            case TKeyType::CommaList:
                return SplitCommaList(ini.ReadString(setting.Section(), setting.Key(), QString()));
            }
            // Reached only by a type without a case above; the result is then an invalid QVariant.
            return {};
        },
        key.Setting);
}

// The counterpart of Read: a type's conversion must match in both, or a value will not survive
// being saved and loaded. The value is written even when it equals the default, so from then on
// the entry in the file decides, not the table. An invalid QVariant is stored as false, 0 or empty
// text.
void Write(TTntCustomIniFile& ini, const QString& section, const TOptionKey& key, const QVariant& value,
           const QString& name) {
    const QString sectionName = SectionOrGeneral(section);
    std::visit(
        [&](const auto* pattern) {
            const auto setting = pattern->For(sectionName, name);
            switch (key.Type) {
            case TKeyType::Bool:
                ini.WriteBool(setting.Section(), setting.Key(), value.toBool());
                break;
            case TKeyType::Integer:
            case TKeyType::Color:
                ini.WriteInteger(setting.Section(), setting.Key(), value.toInt());
                break;
            case TKeyType::Text:
            case TKeyType::Digits:
                ini.WriteString(setting.Section(), setting.Key(), value.toString());
                break;
            // Expects a QStringList; a plain QString would be converted to a list of one item.
            case TKeyType::BarList:
                ini.WriteString(setting.Section(), setting.Key(), JoinBarList(value.toStringList()));
                break;
            case TKeyType::CommaList:
                ini.WriteString(setting.Section(), setting.Key(), JoinCommaList(value.toStringList()));
                break;
            }
        },
        key.Setting);
}

QStringList SplitBarList(const QString& text) {
    QStringList items;
    // Splitting an empty text would give one empty item, so without this test an empty setting
    // would turn into a list with one nameless entry.
    if (text.isEmpty())
        return items;
    // The text is cut at the bars before quotes are stripped, so quotes do not protect a bar
    // inside an item. Empty parts are kept: "a||b" gives three items.
    for (const QString& item : text.split(u'|'))
        items << GlobalUtils::StripQuotesW(item);
    return items;
}

// Nothing is quoted or escaped, so items must not contain a bar: "a|b" and "c" are written as
// "a|b|c" and come back as three items.
QString JoinBarList(const QStringList& items) {
    return items.join(u'|');
}

// TTntStringList does the parsing, and JoinCommaList writes through the same class, so both follow
// one set of rules for separators and quotes. Change them only together.
QStringList SplitCommaList(const QString& text) {
    TTntStringList list;
    list.SetCommaText(text);
    QStringList items;
    for (int i = 0; i < list.Count(); ++i)
        items << list[i];
    return items;
}

// Unlike the bar form, this leaves the joining to the list class instead of simply putting commas
// between the items.
QString JoinCommaList(const QStringList& items) {
    TTntStringList list;
    for (const QString& item : items)
        list.Add(item);
    return list.CommaText();
}

} // namespace BibleOptionKeys
