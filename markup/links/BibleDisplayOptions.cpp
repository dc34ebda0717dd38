#include "markup/links/BibleDisplayOptions.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "markup/links/MarkupModules.h"
#include "store/TBHeadings.h"
#include "store/TDictionary.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <algorithm>

namespace {

using SettingsSections::General;

// Typed reads of one settings section, keys given as Latin-1 literals.
class TSectionReader {
public:
    TSectionReader(TTntCustomIniFile& settings, const QString& section) : FSettings(settings), FSection(section) {}

    bool Bool(const char* key, bool defaultValue) const {
        return FSettings.ReadBool(FSection, QLatin1String(key), defaultValue);
    }
    int Int(const char* key, int defaultValue) const {
        return FSettings.ReadInteger(FSection, QLatin1String(key), defaultValue);
    }
    TColor Color(const char* key, TColor defaultValue) const { return Int(key, defaultValue); }
    // Positions and modes stored in a byte: a value beyond a byte is one of
    // the "other" values, never wrapped onto a meaningful one.
    uint8_t Byte(const char* key, int defaultValue) const {
        const int value = Int(key, defaultValue);
        return value >= 0 && value <= 255 ? uint8_t(value) : uint8_t(255);
    }
    QString Text(const char* key, const QString& defaultValue = QString()) const {
        return FSettings.ReadString(FSection, QLatin1String(key), defaultValue);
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
    if (!ok)
        return 26;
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
    return TXrefsNumbering::Marks;
}

// The pattern of a back-reference holds "%s" and fills; else "%s" alone.
QString BackReferencePattern(QString pattern) {
    if (!pattern.contains(QLatin1String("%s")))
        pattern += QLatin1String("%s");
    if (!GlobalUtils::FormatPatternW(pattern, u" "))
        return QStringLiteral("%s");
    return pattern;
}

// A volume's own table, held together with its volume.
template <typename Table>
std::shared_ptr<Table> OwnTable(const TVolumePtr& volume, Table* table) {
    return table ? std::shared_ptr<Table>(volume, table) : nullptr;
}

void LoadVolumeFields(TParsingHelperFields& fields, const TVolume& volume) {
    const TBibleProperties& properties = volume.Properties();
    fields.BaseFontName = volume.GetFontName();
    if (fields.BaseFontName.isEmpty()) {
        fields.BaseFontName = PlatformDefaultFontName();
        if (TTntMemIniFileEx* config = GetConfigIni())
            fields.BaseFontName =
                config->ReadString(fields.OptionsSection, QStringLiteral("font.name"), fields.BaseFontName);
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
    options.OverlayXrefs.clear();
    options.HideOriginalXrefs = false;
    options.XrefsColor = view.Color("dbv.xrefs.color", 0x00FF8000);
    options.XrefsPos = view.Byte("dbv.xrefs.pos", 0);
    options.XrefsNumbering = volume ? NumberingOfScheme(volume->Properties().XrefsNumberingScheme())
                                    : TXrefsNumbering::Marks;
    options.XrefsBidi = view.Bool("dbv.xrefs.bidi", true);
    options.XrefsMerge = view.Bool("dbv.xrefs.merge", true);
    options.XrefsBackPattern = BackReferencePattern(view.Text("dbv.xrefs.back.pattern", QStringLiteral("[%s]")));

    if (!view.Bool("dbv.xrefs.overlay", true))
        return;
    const bool always = view.Bool("dbv.xrefs.overlay.always", true);
    if (!always && volume && volume->HasXrefs())
        return;
    options.HideOriginalXrefs = always && view.Bool("dbv.xrefs.overlay.hide.original", false);
    if (const TVolumeManager* manager = VolumeManager()) {
        TVolumes volumes;
        manager->ParseVolumeList(view.Text("dbv.xrefs.overlay.list"), u'|', volumes);
        for (const TVolumePtr& overlay : volumes)
            if (overlay->HasXrefs())
                options.OverlayXrefs.push_back(OwnTable(overlay, overlay->GetXrefs()));
    }
    std::vector<std::string> names;
    GlobalUtils::SplitString(WideToUTF8(view.Text("dbv.xrefs.overlay.userlist")), '|', names);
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
    options.ShowHeadings = view.Bool("dbv.chapter.headings", true);
    if (view.Bool("dbv.chapter.headings.para", false))
        options.ShowHeadings = options.ShowHeadings && options.ParagraphMode;
    const bool ownHeadings = volume && volume->HasHeadings();
    if (options.ShowHeadings) {
        const int alt = view.Int("dbv.chapter.headings.alt", 0);
        if (alt == -1) {
            if (ownHeadings)
                options.HeadingsTable = OwnTable(volume, volume->GetHeadings());
            else
                options.ShowHeadings = false;
        } else if (alt == 1 || !ownHeadings) {
            options.HeadingsTable = NamedHeadings(view.Text("dbv.chapter.headings.alt.id"));
            options.ShowHeadings = options.HeadingsTable != nullptr;
        } else {
            options.HeadingsTable = OwnTable(volume, volume->GetHeadings());
        }
    }
    options.AltHeadingsInUse =
        options.HeadingsTable && (!volume || options.HeadingsTable.get() != volume->GetHeadings());
}

void LoadParagraphOptions(TBibleFormatOptions& options, const TSectionReader& view, const TVolumePtr& volume) {
    options.ParagraphsTable = nullptr;
    options.ShowParagraphs = view.Bool("dbv.paras", true);
    if (view.Bool("dbv.paras.para", true))
        options.ShowParagraphs = options.ShowParagraphs && options.ParagraphMode;
    if (!options.ShowParagraphs)
        return;
    const int alt = view.Int("dbv.paras.alt", 0);
    if (alt == -1) {
        if (volume && volume->HasParagraphs())
            options.ParagraphsTable = OwnTable(volume, volume->GetParagraphs());
        else
            options.ShowParagraphs = false;
        return;
    }
    options.ParagraphsTable = NamedParagraphs(view.Text("dbv.paras.alt.id"));
    if (alt == 0 && volume && volume->GetParagraphs())
        options.ParagraphsTable = OwnTable(volume, volume->GetParagraphs());
    options.ShowParagraphs = options.ParagraphsTable != nullptr;
}

void LoadCommentaryOptions(TBibleFormatOptions& options, const TSectionReader& view) {
    options.ShowCmtLinks = view.Bool("dbv.cmt.links", true);
    options.CmtLinksPopup = view.Byte("dbv.cmt.links.popup", 2);
    if (options.ShowCmtLinks) {
        if (view.Bool("dbv.cmt.links.all", true)) {
            options.CmtLinkModules = MarkupModules().VerseSyncModules();
        } else {
            const QString ids = view.Text("dbv.cmt.links.list");
            options.CmtLinkModules =
                ids.isEmpty() ? TModules() : MarkupModules().ModulesByIdList(ids, TModuleKind::Any);
        }
    }
    options.CmtLinksColor = view.Color("dbv.cmt.links.color", 0x00008080);

    options.InlineCmtsUseBackColor = view.Bool("dbv.inline.cmts.use.backcolor", true);
    options.InlineCmtsBackColor = view.Color("dbv.inline.cmts.backcolor", 0x00FFFCF2);
    options.ShowInlineCmts = view.Bool("dbv.inline.cmts", false);
    options.InlineCmtsMerge = view.Bool("dbv.inline.cmts.merge", false);
    options.InlineCmts.clear();
    if (!options.ShowInlineCmts)
        return;
    const QString ids = view.Text("dbv.inline.cmts.list");
    if (!ids.isEmpty())
        options.InlineCmts = MarkupModules().ModulesByIdList(ids, TModuleKind::Commentary);
    options.InlineCmtsAfter = view.Bool("dbv.inline.cmts.after", false);
    options.InlineCmtsIndent = view.Int("dbv.inline.cmts.indent", 25);
    options.InlineCmtsTitle = view.Bool("dbv.inline.cmts.title", true);
    options.InlineCmtsTitleBackColor = view.Color("dbv.inline.cmts.backcolor.title", 0x00FFFCF2);
    options.InlineCmtsTitleColor = view.Color("dbv.inline.cmts.color.title", 0x00008000);
    options.InlineCmtsLighten =
        view.Bool("dbv.inline.cmts.lighten", true) ? view.Int("dbv.inline.cmts.lightenper", 2) : -1;
}

} // namespace

int TBibleFormatOptions::InlineCmtsLuminance() const {
    if (InlineCmtsLighten == -1)
        return -1;
    const long long luminance = (std::clamp<long long>(InlineCmtsLighten, -100, 100) + 1) * 15 + 80;
    return int(std::clamp<long long>(luminance, 0, 240));
}

QString PlatformDefaultFontName() {
    const QString face = DefaultFontName();
    return face.isEmpty() ? QStringLiteral("Default") : face;
}

void LoadStrongMorphOptions(TBibleFormatOptions& options, const TParsingHelperFields& fields,
                            TTntCustomIniFile& settings, const QString& section, const TVolumePtr& volume) {
    const TSectionReader view(settings, section);
    IMarkupModules& modules = MarkupModules();

    options.ShowStrongs = view.Bool("dbv.strongs", false);
    if (options.ShowStrongs && view.Bool("dbv.strongs.instead.popup", false) && volume && volume->HasStrongTags())
        options.ShowStrongs = false;
    if (!fields.VolumeStrongsDictionary.isEmpty() &&
        modules.FindModule(fields.VolumeStrongsDictionary, TModuleKind::Any))
        options.StrongsDictionary = fields.VolumeStrongsDictionary;
    else
        options.StrongsDictionary = view.Text("dbv.strongs.dct", QStringLiteral("[strong]"));
    options.StrongsCtrlOnly = view.Bool("dbv.strongs.ctrl", false);
    options.OriginalWordDictionary = nullptr;
    options.StrongsUseOrigFont = view.Bool("dbv.strongs.use.orig.font", true);
    if (view.Bool("dbv.strongs.instead", false)) {
        if (view.Bool("dbv.strongs.instead.orig", false)) {
            TModule* dictionary = modules.FindModule(options.StrongsDictionary, TModuleKind::Any);
            if (dynamic_cast<TStrongDictionary*>(dictionary))
                options.OriginalWordDictionary = dictionary;
        } else {
            options.StrongsInsteadText = view.Text("dbv.strongs.instead.text", QStringLiteral("s"));
        }
    } else {
        options.StrongsInsteadText.clear();
    }

    options.ShowMorph = view.Bool("dbv.morph", false);
    if (options.ShowMorph && view.Bool("dbv.morph.instead.popup", false) && volume && volume->HasMorphTags())
        options.ShowMorph = false;
    options.MorphCtrlOnly = view.Bool("dbv.morph.ctrl", false);
    options.MorphInsteadText =
        view.Bool("dbv.morph.instead", false) ? view.Text("dbv.morph.instead.text", QStringLiteral("m")) : QString();
    if (!fields.VolumeMorphDictionary.isEmpty() && modules.FindModule(fields.VolumeMorphDictionary, TModuleKind::Any))
        options.MorphDictionary = fields.VolumeMorphDictionary;
    else
        options.MorphDictionary = view.Text("dbv.morph.dct");
    if (options.MorphDictionary.isEmpty())
        options.MorphDictionary = QStringLiteral("[morph]");

    const TSectionReader general(settings, General);
    options.MorphCase = general.Int("morph.case", 0);
    options.GreekFontName = general.Text("font.greek.name", fields.BaseFontName);
    options.HebrewFontName = general.Text("font.hebrew.name", fields.BaseFontName);
}

void RvBibleUtil::LoadDisplayOptions(TBibleFormatOptions& options, TParsingHelperFields& fields,
                                     const TVolumePtr& volume, const QString& section,
                                     TTntCustomIniFile* settings) {
    if (settings) {
        fields.OptionsIni = settings;
        fields.OptionsSection = section;
        fields.ColorList.clear();
    }
    if (volume)
        LoadVolumeFields(fields, *volume);
    fields.InFootnote = false;
    if (!fields.OptionsIni)
        return;
    TTntCustomIniFile& ini = *fields.OptionsIni;
    const TSectionReader view(ini, fields.OptionsSection);

    options.FontName = view.Text("font.name", PlatformDefaultFontName());
    options.OthersFontName = view.Bool("font.name.others.user", true)
                                 ? view.Text("font.name.others", PlatformDefaultFontName())
                                 : fields.BaseFontName;
    if (volume)
        options.NbeFontStandard = volume->Properties().NbeFontStandard();

    options.ShowUserFormatting = view.Bool("dbv.show.fmt", true);
    fields.BackColor = view.Color("dbv.def.back.color", DefaultWindowColor());

    LoadStrongMorphOptions(options, fields, ini, fields.OptionsSection, volume);

    options.ShowFootnotes = view.Bool("dbv.footnotes", true);
    options.ShowXrefs = view.Bool("dbv.xrefs", true);
    options.LinkColor = view.Color("dbv.def.link.color", 0x002CBA7D);
    options.HeaderColor = view.Color("dbv.def.header.color", 0x00BE7C41);
    options.HoverColor = view.Color("dbv.def.hover.color", 0x00BA5F91);
    options.FontColor = view.Color("dbv.def.font.color", StoredWindowTextColor);
    options.StrongsColor = view.Color("dbv.strongs.color", 0x003E8E49);
    options.MorphColor = view.Color("dbv.morph.color", 0x00AF8001);
    options.FootnotesColor = view.Color("dbv.footnotes.color", 0x004080FF);

    options.StrongsFontSize = RelativeFontSize(view.Text("dbv.strongs.font.size", QStringLiteral("0")),
                                               fields.FontSizeDelta);
    options.MorphFontSize = RelativeFontSize(view.Text("dbv.morph.font.size", QStringLiteral("0")),
                                             fields.FontSizeDelta);

    // The RTF patterns are the program's, whichever settings the view uses.
    options.StrongFormat = ConfigReadString(QStringLiteral("strong.format"), General, QString());
    options.MorphFormat = ConfigReadString(QStringLiteral("morph.format"), General, QString());
    options.NoVerseHighlightInGrabMode = view.Bool("dbv.no.verse.highlight.in.grab.mode", false);
    options.SwitchableKeys = WideToUTF8(view.Text("dbv.switchable.keys"));

    if (options.ShowXrefs)
        LoadXrefOptions(options, view, volume);

    options.ThickUnderline = view.Bool("dbv.thick.underline", true);
    options.ShowWordsOfChrist = view.Bool("dbv.woj", true);
    options.WordsOfChristColor =
        options.ShowWordsOfChrist ? view.Color("dbv.woj.color", 0x000000DF) : options.FontColor;
    const bool added = view.Bool("dbv.added", true);
    options.AddedColor = added ? view.Color("dbv.added.color", 0x00808080) : options.FontColor;
    options.AddedItalic = added && view.Bool("dbv.added.italic", true);
    options.AddedBrackets = added && view.Bool("dbv.added.brackets", false);
    options.OTQuotesBold = view.Bool("dbv.ot.quotes", true);
    options.OTQuotesColor = options.OTQuotesBold ? view.Color("dbv.ot.quotes.color", 0) : options.FontColor;
    options.ShowHeaderFooter = view.Bool("dbv.show.header.footer", true);
    options.FootnotesPos = view.Byte("dbv.footnotes.pos", 0);
    options.ParagraphMode = view.Bool("dbv.paragraph.mode", false);
    options.HeadingsColor = view.Color("dbv.chapter.headings.color", 0x00464646);

    LoadHeadingOptions(options, view, volume);
    LoadParagraphOptions(options, view, volume);
    LoadCommentaryOptions(options, view);

    fields.InlineCmtsHeader = view.Bool("dbv.inline.cmts.header", true);
    fields.HideVolumesWithoutChapter = view.Bool("dbv.par.hide.vols", false);
    options.UseAltRowColor = view.Bool("dbv.par.alt.clr.use", true);
    if (options.UseAltRowColor)
        options.AltRowColor = view.Color("dbv.par.alt.clr", 0x00DAFCFA);
    fields.ParallelHeader = view.Bool("dbv.par.header", true);
    fields.ParallelVertical = view.Bool("dbv.par.vertical", false);
}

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
