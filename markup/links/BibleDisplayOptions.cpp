/*
 * Turns the settings of one view, together with the properties of the open volume, into the
 * options that drive Bible text rendering. LoadDisplayOptions leads: it binds the settings source,
 * loads the volume's fields, then fills colours, sizes and switches and calls a loader for each
 * larger group. The order counts, because fonts, size step, dictionaries, font colour and
 * paragraph mode are read early and used by later steps. Some groups are loaded only when their
 * switch is on, so the switch has to be tested before the rest of the group is used.
 * ApplyCopyTextPreset overrides part of a finished load.
 */
#include "markup/links/BibleDisplayOptions.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "markup/links/LinksSettings.h"
#include "markup/links/MarkupModules.h"
#include "store/StoreSettings.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "store/TDictionary.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <algorithm>
#include <atomic>

namespace {

// "hide.verse.numbers" as read: -1 not yet, else 0 or 1. Options may be
// loaded on several threads.
std::atomic<int> HideVerseNumbers{-1};

// The setting is read at the first call and then served from the atomic. Two threads may both find
// -1 and both read the setting, which only repeats the work, so relaxed order is enough. Only the
// value 1 hides the numbers; any other counts as 0.
bool VerseNumbersHidden() {
    int hidden = HideVerseNumbers.load(std::memory_order_relaxed);
    if (hidden < 0) {
        hidden = Config::Read(LinksSettings::kHideVerseNumbers) == 1 ? 1 : 0;
        HideVerseNumbers.store(hidden, std::memory_order_relaxed);
    }
    return hidden == 1;
}

using namespace LinksSettings;

// Typed reads of a view's settings section.
class TSectionReader {
public:
    // Keeps references to both arguments, the section name included, so neither may be a temporary
    // or go away before the reader.
    TSectionReader(TTntCustomIniFile& settings, const QString& section) : FSettings(settings), FSection(section) {}

    bool Bool(const Config::TBoolPattern& setting) const {
        return Config::Read(FSettings, setting.For(FSection));
    }
    int Int(const Config::TIntPattern& setting) const {
        return Config::Read(FSettings, setting.For(FSection));
    }
    TColor Color(const Config::TIntPattern& setting) const { return Int(setting); }
    TColor Color(const Config::TIntPattern& setting, TColor defaultValue) const {
        return Config::Read(FSettings, setting.For(FSection), int(defaultValue));
    }
    // Positions and modes stored in a byte: a value beyond a byte is one of
    // the "other" values, never wrapped onto a meaningful one.
    uint8_t Byte(const Config::TIntPattern& setting) const {
        const int value = Int(setting);
        // A plain cast would turn 256 into 0, a meaningful position; here 256 and -1 both become
        // 255.
        return value >= 0 && value <= 255 ? uint8_t(value) : uint8_t(255);
    }
    QString Text(const Config::TStringPattern& setting) const {
        return Config::Read(FSettings, setting.For(FSection));
    }
    QString Text(const Config::TStringPattern& setting, const QString& defaultValue) const {
        return Config::Read(FSettings, setting.For(FSection), defaultValue);
    }

private:
    TTntCustomIniFile& FSettings;
    const QString& FSection;
};

// Strong's and morphology sizes: "0" is 10 points, n points more or less,
// plus the volume's size step, in RTF half-points; 13 points for a value
// that is no integer.
int RelativeFontSize(const QString& text, int fontSizeDelta) {
    bool ok = false;
    const int points = text.toInt(&ok);
    // Empty text ends here too. The volume's size step is not added to this fallback.
    if (!ok)
        return 26;
    // For "-2" and a step of 1 this is -4 + 20 + 2 = 18 half-points, which is 9 points.
    return 2 * points + 20 + 2 * fontSizeDelta;
}

TXrefsNumbering NumberingOfScheme(const std::string& scheme) {
    if (scheme == "alpha.verse")
        return TXrefsNumbering::AlphaVerse;
    if (scheme == "alpha.chapter")
        return TXrefsNumbering::AlphaChapter;
    if (scheme == "number.verse")
        return TXrefsNumbering::NumberVerse;
    if (scheme == "number.chapter")
        return TXrefsNumbering::NumberChapter;
    // An empty or unknown scheme, or one in different letter case, falls through to marks.
    return TXrefsNumbering::Marks;
}

// The pattern of a back-reference holds "%s" and fills; else "%s" alone.
QString BackReferencePattern(QString pattern) {
    // The parameter is taken by value so it can be extended: "see " becomes "see %s", and an empty
    // setting becomes "%s".
    if (!pattern.contains(QLatin1String("%s")))
        pattern += QLatin1String("%s");
    // A trial fill with a blank. A pattern that cannot be filled is replaced here, so the renderer
    // does not meet it later.
    if (!GlobalUtils::FormatPatternW(pattern, u" "))
        return QStringLiteral("%s");
    return pattern;
}

// A volume's own table, held together with its volume.
template <typename Table>
std::shared_ptr<Table> OwnTable(const TVolumePtr& volume, Table* table) {
    // The aliasing constructor: the pointer leads to the table while the count is the volume's, so
    // whoever holds the table keeps the volume alive and the table is never deleted by itself. A
    // null table gives an empty pointer that holds no volume.
    return table ? std::shared_ptr<Table>(volume, table) : nullptr;
}

void LoadVolumeFields(TParsingHelperFields& fields, const TVolume& volume) {
    const TBibleProperties& properties = volume.Properties();
    fields.BaseFontName = volume.GetFontName();
    // The base font is the first one found of three: the volume's own, the view font stored in the
    // program's configuration under the current section, and the platform default. OptionsSection
    // therefore has to be set before this function runs. The configuration is used here even when
    // the view reads its other options from different settings.
    if (fields.BaseFontName.isEmpty()) {
        fields.BaseFontName = PlatformDefaultFontName();
        if (TTntMemIniFileEx* config = GetConfigIni())
            fields.BaseFontName = Config::Read(
                *config, LinksSettings::kViewFontName.For(fields.OptionsSection), fields.BaseFontName);
    }
    fields.TagRules = properties.TagRules();
    fields.UntranslatedStrongFormat = properties.UntranslatedStrongFormat();
    fields.SameWordStrongFormat = properties.SameWordStrongFormat();
    fields.KeepUnknownTags = properties.NoTags();
    fields.VolumeStrongsDictionary = volume.GetStrongsDictionary();
    fields.VolumeMorphDictionary = volume.GetMorphDictionary();
    fields.MorphCaseSensitive = properties.MorphCaseSensitive();
    fields.FontSizeDelta = properties.FontSize();
    fields.RightToLeft = properties.R2L();
}

void LoadXrefOptions(TBibleFormatOptions& options, const TSectionReader& view, const TVolumePtr& volume) {
    // The options may still hold the tables of an earlier volume, so the overlay starts empty
    // before any of the early returns below.
    options.OverlayXrefs.clear();
    options.HideOriginalXrefs = false;
    options.XrefsColor = view.Color(kViewXrefsColor);
    options.XrefsPos = view.Byte(kViewXrefsPos);
    options.XrefsNumbering = volume ? NumberingOfScheme(volume->Properties().XrefsNumberingScheme())
                                    : TXrefsNumbering::Marks;
    options.XrefsBidi = view.Bool(kViewXrefsBidi);
    options.XrefsMerge = view.Bool(kViewXrefsMerge);
    options.XrefsBackPattern = BackReferencePattern(view.Text(kViewXrefsBackPattern));

    if (!view.Bool(kViewXrefsOverlay))
        return;
    const bool always = view.Bool(kViewXrefsOverlayAlways);
    // Without "always", an overlay only stands in for cross-references the volume lacks. With no
    // volume at all the overlay is loaded as well.
    if (!always && volume && volume->HasXrefs())
        return;
    // Hiding the volume's own references needs "always" too; otherwise the overlay is reached only
    // where there are none to hide.
    options.HideOriginalXrefs = always && view.Bool(kViewXrefsOverlayHideOriginal);
    if (const TVolumeManager* manager = VolumeManager()) {
        TVolumes volumes;
        manager->ParseVolumeList(view.Text(kViewXrefsOverlayList), u'|', volumes);
        // Overlay volumes come first, in the order of the list, then the user's own sets. Names
        // that lead to no table are skipped without notice.
        for (const TVolumePtr& overlay : volumes)
            if (overlay->HasXrefs())
                options.OverlayXrefs.push_back(OwnTable(overlay, overlay->GetXrefs()));
    }
    std::vector<std::string> names;
    GlobalUtils::SplitString(WideToUTF8(view.Text(StoreSettings::kViewXrefsOverlayUserList)), '|', names);
    for (const std::string& name : names)
        if (std::shared_ptr<TBXrefs> xrefs = MarkupModules().FindUserXrefs(UTF8ToWide(name)))
            options.OverlayXrefs.push_back(std::move(xrefs));
}

// A headings or paragraph table by name: the user's set of that name, else
// the side-index table of that display name ("<volume>-<table>").
std::shared_ptr<TBHeadings> NamedHeadings(const QString& name) {
    if (std::shared_ptr<TBHeadings> table = MarkupModules().FindUserHeadings(name))
        return table;
    const TVolumeManager* manager = VolumeManager();
    return manager ? manager->FindHeadingsTable(name) : nullptr;
}

std::shared_ptr<TBParas> NamedParagraphs(const QString& name) {
    if (std::shared_ptr<TBParas> table = MarkupModules().FindUserParagraphs(name))
        return table;
    const TVolumeManager* manager = VolumeManager();
    return manager ? manager->FindParagraphsTable(name) : nullptr;
}

void LoadHeadingOptions(TBibleFormatOptions& options, const TSectionReader& view, const TVolumePtr& volume) {
    options.ShowHeadings = view.Bool(kViewChapterHeadings);
    // With this setting on, headings appear only in paragraph mode, so options.ParagraphMode must
    // already hold the value of this load.
    if (view.Bool(kViewChapterHeadingsPara))
        options.ShowHeadings = options.ShowHeadings && options.ParagraphMode;
    const bool ownHeadings = volume && volume->HasHeadings();
    if (options.ShowHeadings) {
        // At -1 only the volume's own headings will do, and without them headings are switched
        // off. At 1 the named table is used even if the volume has its own. Any other value
        // prefers the volume's own and turns to the named table when there are none.
        const int alt = view.Int(kViewChapterHeadingsAlt);
        if (alt == -1) {
            if (ownHeadings)
                options.HeadingsTable = OwnTable(volume, volume->GetHeadings());
            else
                options.ShowHeadings = false;
        } else if (alt == 1 || !ownHeadings) {
            options.HeadingsTable = NamedHeadings(view.Text(kViewChapterHeadingsAltId));
            options.ShowHeadings = options.HeadingsTable != nullptr;
        } else {
            options.HeadingsTable = OwnTable(volume, volume->GetHeadings());
        }
    }
    // Compares addresses: a table other than the volume's own counts as an alternative, and with
    // no volume any table does.
    options.AltHeadingsInUse =
        options.HeadingsTable && (!volume || options.HeadingsTable.get() != volume->GetHeadings());
}

void LoadParagraphOptions(TBibleFormatOptions& options, const TSectionReader& view, const TVolumePtr& volume) {
    options.ParagraphsTable = nullptr;
    options.ShowParagraphs = view.Bool(kViewParas);
    if (view.Bool(kViewParasPara))
        options.ShowParagraphs = options.ShowParagraphs && options.ParagraphMode;
    if (!options.ShowParagraphs)
        return;
    // At -1 only the volume's own paragraphs count. At 0 they are preferred and the named table is
    // the substitute. Any other value takes the named table alone, even if the volume has its own.
    // In each case ShowParagraphs ends up false when no table was found.
    const int alt = view.Int(kViewParasAlt);
    if (alt == -1) {
        if (volume && volume->HasParagraphs())
            options.ParagraphsTable = OwnTable(volume, volume->GetParagraphs());
        else
            options.ShowParagraphs = false;
        return;
    }
    options.ParagraphsTable = NamedParagraphs(view.Text(kViewParasAltId));
    if (alt == 0 && volume && volume->GetParagraphs())
        options.ParagraphsTable = OwnTable(volume, volume->GetParagraphs());
    options.ShowParagraphs = options.ParagraphsTable != nullptr;
}

void LoadCommentaryOptions(TBibleFormatOptions& options, const TSectionReader& view) {
    options.ShowCmtLinks = view.Bool(kViewCmtLinks);
    options.CmtLinksPopup = view.Byte(kViewCmtLinksPopup);
    // The module list is filled only while the links are shown, either with all verse-synchronised
    // modules or with the stored list; an empty list gives no modules.
    if (options.ShowCmtLinks) {
        if (view.Bool(kViewCmtLinksAll)) {
            options.CmtLinkModules = MarkupModules().VerseSyncModules();
        } else {
            const QString ids = view.Text(kViewCmtLinksList);
            options.CmtLinkModules =
                ids.isEmpty() ? TModules() : MarkupModules().ModulesByIdList(ids, TModuleKind::Any);
        }
    }
    options.CmtLinksColor = view.Color(kViewCmtLinksColor);

    options.InlineCmtsUseBackColor = view.Bool(kViewInlineCmtsUseBackcolor);
    options.InlineCmtsBackColor = view.Color(kViewInlineCmtsBackcolor);
    options.ShowInlineCmts = view.Bool(kViewInlineCmts);
    options.InlineCmtsMerge = view.Bool(kViewInlineCmtsMerge);
    options.InlineCmts.clear();
    // The position, indent, title and lightening fields below are left untouched when inline
    // commentaries are off, so they mean something only together with ShowInlineCmts.
    if (!options.ShowInlineCmts)
        return;
    const QString ids = view.Text(kViewInlineCmtsList);
    if (!ids.isEmpty())
        options.InlineCmts = MarkupModules().ModulesByIdList(ids, TModuleKind::Commentary);
    options.InlineCmtsAfter = view.Bool(kViewInlineCmtsAfter);
    options.InlineCmtsIndent = view.Int(kViewInlineCmtsIndent);
    options.InlineCmtsTitle = view.Bool(kViewInlineCmtsTitle);
    options.InlineCmtsTitleBackColor = view.Color(kViewInlineCmtsBackcolorTitle);
    options.InlineCmtsTitleColor = view.Color(kViewInlineCmtsColorTitle);
    // -1 stands for no lightening, and InlineCmtsLuminance passes it on unchanged.
    options.InlineCmtsLighten = view.Bool(kViewInlineCmtsLighten) ? view.Int(kViewInlineCmtsLightenper) : -1;
}

} // namespace

int TBibleFormatOptions::InlineCmtsLuminance() const {
    if (InlineCmtsLighten == -1)
        return -1;
    // A step is worth 15: 0 gives 95 and 5 gives 170. From 10 upward the result would pass the
    // top, 245 for 10, and is held at 240; -7 gives -10 and is held at 0. Limiting the input first
    // and computing in long long keeps extreme settings from overflowing.
    const long long luminance = (std::clamp<long long>(InlineCmtsLighten, -100, 100) + 1) * 15 + 80;
    return int(std::clamp<long long>(luminance, 0, 240));
}

QString PlatformDefaultFontName() {
    const QString face = DefaultFontName();
    // Callers can count on a name that is not empty.
    return face.isEmpty() ? QStringLiteral("Default") : face;
}

// Expects fields to be loaded for this volume already, since the volume's dictionaries and
// BaseFontName are taken from there. Most values come from the view's section, but the letter case
// of morphology and the Greek and Hebrew fonts are read from the settings without a section.
void LoadStrongMorphOptions(TBibleFormatOptions& options, const TParsingHelperFields& fields,
                            TTntCustomIniFile& settings, const QString& section, const TVolumePtr& volume) {
    const TSectionReader view(settings, section);
    IMarkupModules& modules = MarkupModules();

    options.ShowStrongs = view.Bool(kViewStrongs);
    // With this setting on, numbers are not shown in the text of a volume that has Strong's tags;
    // a volume without them, or no volume, leaves the switch as it was.
    if (options.ShowStrongs && view.Bool(kViewStrongsInsteadPopup) && volume && volume->HasStrongTags())
        options.ShowStrongs = false;
    // The volume's own dictionary takes precedence only if such a module can be found; otherwise
    // the view's choice is used, without checking here that it exists.
    if (!fields.VolumeStrongsDictionary.isEmpty() &&
        modules.FindModule(fields.VolumeStrongsDictionary, TModuleKind::Any))
        options.StrongsDictionary = fields.VolumeStrongsDictionary;
    else
        options.StrongsDictionary = view.Text(StoreSettings::kViewStrongsDictionary);
    options.StrongsCtrlOnly = view.Bool(kViewStrongsCtrl);
    options.OriginalWordDictionary = nullptr;
    options.StrongsUseOrigFont = view.Bool(kViewStrongsUseOrigFont);
    if (view.Bool(kViewStrongsInstead)) {
        if (view.Bool(kViewStrongsInsteadOrig)) {
            TModule* dictionary = modules.FindModule(options.StrongsDictionary, TModuleKind::Any);
            // The cast also fails for a null pointer, so a name that finds nothing and a module of
            // another type both leave OriginalWordDictionary null.
            if (dynamic_cast<TStrongDictionary*>(dictionary))
                options.OriginalWordDictionary = dictionary;
        } else {
            options.StrongsInsteadText = view.Text(kViewStrongsInsteadText);
        }
    } else {
        options.StrongsInsteadText.clear();
    }

    options.ShowMorph = view.Bool(kViewMorph);
    if (options.ShowMorph && view.Bool(kViewMorphInsteadPopup) && volume && volume->HasMorphTags())
        options.ShowMorph = false;
    options.MorphCtrlOnly = view.Bool(kViewMorphCtrl);
    options.MorphInsteadText = view.Bool(kViewMorphInstead) ? view.Text(kViewMorphInsteadText) : QString();
    if (!fields.VolumeMorphDictionary.isEmpty() && modules.FindModule(fields.VolumeMorphDictionary, TModuleKind::Any))
        options.MorphDictionary = fields.VolumeMorphDictionary;
    else
        options.MorphDictionary = view.Text(StoreSettings::kViewMorphDictionary);
    // Keeps the name from being empty when neither the volume nor the view gives one.
    if (options.MorphDictionary.isEmpty())
        options.MorphDictionary = QStringLiteral("[morph]");

    options.MorphCase = Config::Read(settings, LinksSettings::kMorphCase);
    options.GreekFontName = Config::Read(settings, StoreSettings::kFontGreekName, fields.BaseFontName);
    options.HebrewFontName = Config::Read(settings, StoreSettings::kFontHebrewName, fields.BaseFontName);
}

TTopicFonts RvBibleUtil::ReadTopicFonts(TTntCustomIniFile* settings) {
    TTopicFonts fonts;
    // Null settings mean the program's configuration; if there is none either, the fonts come back
    // as a new TTopicFonts holds them.
    TTntCustomIniFile* ini = settings ? settings : GetConfigIni();
    if (!ini)
        return fonts;
    const auto optional = [ini](const Config::TString& setting) -> std::optional<QString> {
        // Tells a font that was never set, which gives nullopt, from one stored with an empty
        // name.
        if (!Config::Exists(*ini, setting))
            return std::nullopt;
        return Config::Read(*ini, setting);
    };
    using namespace LinksSettings;
    fonts.Study = optional(kFontStudyName);
    fonts.Greek = Config::Read(*ini, StoreSettings::kFontGreekName);
    fonts.Hebrew = Config::Read(*ini, StoreSettings::kFontHebrewName);
    // Filled by position, so the order of these eleven settings must not change on its own.
    fonts.Scripts = {optional(kFontLatinName),   optional(kFontTChineseName), optional(kFontCyrillicName),
                     optional(kFontEastEurName), optional(kFontSChineseName), optional(kFontThaiName),
                     optional(kFontKoreanName),  optional(kFontArabicName),   optional(kFontTurkishName),
                     optional(kFontVietName),    optional(kFontJapaneseName)};
    return fonts;
}

void RvBibleUtil::ResetVerseLabelSettings() {
    // Only makes the next read go to the settings again; options loaded before keep the value they
    // have.
    HideVerseNumbers.store(-1, std::memory_order_relaxed);
}

void RvBibleUtil::LoadDisplayOptions(TBibleFormatOptions& options, TParsingHelperFields& fields,
                                     const TVolumePtr& volume, const QString& section,
                                     TTntCustomIniFile* settings) {
    // Passing settings binds the view to them: source and section are stored in fields. A later
    // call with null settings, for another volume, reads from the stored source and ignores its
    // section argument. The settings object therefore has to outlive the fields that point to it.
    if (settings) {
        fields.OptionsIni = settings;
        fields.OptionsSection = section;
        fields.ColorList.clear();
    }
    // Runs after the section is stored and before any option is read, because the font, dictionary
    // and size options below build on these fields. Without a volume the fields keep their earlier
    // values.
    if (volume)
        LoadVolumeFields(fields, *volume);
    fields.InFootnote = false;
    // With no settings bound yet, only the volume's fields are loaded and options stays as it was.
    if (!fields.OptionsIni)
        return;
    TTntCustomIniFile& ini = *fields.OptionsIni;
    // The reader refers to the stored section rather than the argument, which is what makes a
    // reload with null settings work.
    const TSectionReader view(ini, fields.OptionsSection);

    options.FontName = view.Text(kViewFontName, PlatformDefaultFontName());
    options.OthersFontName = view.Bool(kViewFontNameOthersUser)
                                 ? view.Text(kViewFontNameOthers, PlatformDefaultFontName())
                                 : fields.BaseFontName;
    if (volume)
        options.NbeFontStandard = volume->Properties().NbeFontStandard();

    options.ShowUserFormatting = view.Bool(kViewShowFmt);
    fields.BackColor = view.Color(kViewDefBackColor, DefaultWindowColor());

    LoadStrongMorphOptions(options, fields, ini, fields.OptionsSection, volume);

    options.ShowFootnotes = view.Bool(kViewFootnotes);
    options.ShowXrefs = view.Bool(kViewXrefs);
    options.LinkColor = view.Color(kViewDefLinkColor);
    options.HeaderColor = view.Color(kViewDefHeaderColor);
    options.HoverColor = view.Color(kViewDefHoverColor);
    options.FontColor = view.Color(kViewDefFontColor);
    options.StrongsColor = view.Color(kViewStrongsColor);
    options.MorphColor = view.Color(kViewMorphColor);
    options.FootnotesColor = view.Color(kViewFootnotesColor);

    options.StrongsFontSize = RelativeFontSize(view.Text(kViewStrongsFontSize), fields.FontSizeDelta);
    options.MorphFontSize = RelativeFontSize(view.Text(kViewMorphFontSize), fields.FontSizeDelta);

    // The program's own values, whichever settings the view uses: read when
    // settings are passed, kept by a load for another volume.
    if (settings) {
        // The RTF patterns of Strong's numbers and morphology.
        options.StrongFormat = Config::Read(LinksSettings::kStrongFormat);
        options.MorphFormat = Config::Read(LinksSettings::kMorphFormat);
        // What the chapter renderer and the tag converter mark of search hits.
        options.SuppressSearchUnderline = Config::Read(LinksSettings::kSuppressSearchUnderline);
        options.SuppressSearchHighlight = Config::Read(LinksSettings::kSuppressSearchHighlight);
        // The style sheet's verse numbers and first-line indent.
        options.VerseNumbersFontSize = Config::Read(LinksSettings::kVerseNumbersFontSize);
        options.BibleFirstIndent = Config::Read(LinksSettings::kBibleFirstIndent);
        options.HideVerseNumbers = VerseNumbersHidden();
        options.TopicFonts = ReadTopicFonts();
    }
    options.NoVerseHighlightInGrabMode = view.Bool(kViewNoVerseHighlightInGrabMode);
    options.SwitchableKeys = WideToUTF8(view.Text(kViewSwitchableKeys));

    // When cross-references are off, their options keep the values they had, so they should be
    // read only under ShowXrefs.
    if (options.ShowXrefs)
        LoadXrefOptions(options, view, volume);

    options.ThickUnderline = view.Bool(kViewThickUnderline);
    options.ShowWordsOfChrist = view.Bool(kViewWoj);
    // Falls back to the font colour, as the added words and quotations below do, so text whose
    // marking is off looks like its surroundings. FontColor has to be read before this.
    options.WordsOfChristColor = options.ShowWordsOfChrist ? view.Color(kViewWojColor) : options.FontColor;
    const bool added = view.Bool(kViewAdded);
    options.AddedColor = added ? view.Color(kViewAddedColor) : options.FontColor;
    // Italics and brackets count only while added words are marked at all.
    options.AddedItalic = added && view.Bool(kViewAddedItalic);
    options.AddedBrackets = added && view.Bool(kViewAddedBrackets);
    options.OTQuotesBold = view.Bool(kViewOtQuotes);
    options.OTQuotesColor = options.OTQuotesBold ? view.Color(kViewOtQuotesColor) : options.FontColor;
    options.ShowHeaderFooter = view.Bool(kViewShowHeaderFooter);
    options.FootnotesPos = view.Byte(kViewFootnotesPos);
    // Must come before the heading and paragraph loaders, both of which can depend on it.
    options.ParagraphMode = view.Bool(kViewParagraphMode);
    options.HeadingsColor = view.Color(kViewChapterHeadingsColor);

    LoadHeadingOptions(options, view, volume);
    LoadParagraphOptions(options, view, volume);
    LoadCommentaryOptions(options, view);

    fields.InlineCmtsHeader = view.Bool(kViewInlineCmtsHeader);
    fields.HideVolumesWithoutChapter = view.Bool(kViewParHideVols);
    options.UseAltRowColor = view.Bool(kViewParAltClrUse);
    // The colour keeps its earlier value when alternating rows are off.
    if (options.UseAltRowColor)
        options.AltRowColor = view.Color(kViewParAltClr);
    fields.ParallelHeader = view.Bool(kViewParHeader);
    fields.ParallelVertical = view.Bool(kViewParVertical);
}

// Meant for options that are already loaded, since a later load would overwrite these values. It
// sets only switches, colours and the footnote position; tables and module lists stay as they
// were, so ShowHeadings being true here does not promise a headings table. Colours again have blue
// in the high byte: 0x00FF0000 for morphology is blue.
void ApplyCopyTextPreset(TBibleFormatOptions& options) {
    options.ShowStrongs = true;
    options.ShowMorph = true;
    options.ShowFootnotes = true;
    options.ShowHeadings = true;
    options.ShowXrefs = true;
    options.ShowCmtLinks = true;
    options.StrongsColor = 0x00339933;
    options.MorphColor = 0x00FF0000;
    options.FootnotesColor = 0x006699FF;
    options.XrefsColor = 0x00FF0044;
    options.WordsOfChristColor = 0x003333FF;
    options.AddedColor = 0x00999999;
    options.OTQuotesColor = 0;
    options.FontColor = 0;
    options.FootnotesPos = 0;
    options.InlineCmtsBackColor = 0x00F9F9F9;
}
