#pragma once
// The properties of a Bible text: the block after its last verse line
// (TBibleModule::GetTrailingProperties) merged with the user's settings of
// section [bible:<name>], every property with its default, and the verse
// rules applied to verse text. A Bible volume holds one.
//
// Block syntax: physical lines end at CR, LF or CR LF; a line ending in "\"
// continues on the next non-empty lines (joined with CR LF, the "\"
// dropped) up to the first that does not end in "\"; empty lines are
// skipped. A line is key=value: the first line whose key equals the one
// asked for (case-insensitively, not trimmed) gives its value, trimmed of
// blanks and control characters. An absent key takes the default; a key
// with an empty value gives an empty value. The bytes are UTF-8 for a
// UTF-8 Bible, else text in the code page of its "charset" property.

#include "store/TParseRule.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TBibleProperties {
public:
    // The names of the installed fonts, by which the "font" list is
    // filtered; the program sets it at start-up from the font list (none: no
    // font known). Returns the previous one.
    using TFontNamesProvider = std::function<QStringList()>;
    static TFontNamesProvider SetFontNamesProvider(TFontNamesProvider provider);

    // Decides whether a verse rule with the given toggle name applies.
    using TRuleFilter = std::function<bool(const std::string& toggleName)>;

    // The logical lines of a property block, in file order.
    static std::vector<std::string> SplitPropertyLines(std::string_view block);

    // What reading the properties makes of a line: Read when it begins
    // with a key read here, or with a rule key that holds its family's whole
    // name ("tag.rule1"); Maybe when only the rule lookup's match over the
    // shorter length takes it ("t=...", "=..."); None when nothing would
    // read it.
    enum class TLineUse { None, Maybe, Read };
    static TLineUse LineUse(std::string_view line);

    // Reads the block of a Bible named name (its file name less extension),
    // merging the settings lines ("key=value"; an empty value removes the
    // file's line so that the default applies). EConvertError when
    // "charset", "visible", "order" or "color.index" is not an integer.
    void LoadProperties(std::string_view block, bool utf8, const QString& name, const QStringList& settingsValues);

    // The text after the verse rules in order: rule mode 2 only those marked
    // for search; a filter can switch rules off by their toggle name. A rule
    // replaces every match of its pattern by its replacement, then every
    // "[vref]" by the verse's reference "book.chapter.verse". The patterns
    // are compiled when the properties are read; one that does not compile
    // is skipped. Safe from several threads at once.
    std::string ApplyTextRules(std::string text, int verseIndex, const TRuleFilter& filter,
                               int ruleMode) const;

    // The merged property lines.
    const std::vector<std::string>& Lines() const { return FLines; }

    int Charset() const { return FCharset; }
    int CodePage() const { return FCodePage; } // 0 for a charset without one
    bool IsUtf8() const { return FUtf8; }
    // The dictionary ids the file names, and the ones in effect after the
    // settings (empty: none).
    const QString& ModuleStrongsDictionary() const { return FModuleStrongsDictionary; }
    const QString& ModuleMorphDictionary() const { return FModuleMorphDictionary; }
    const QString& StrongsDictionary() const { return FStrongsDictionary; }
    const QString& MorphDictionary() const { return FMorphDictionary; }
    void SetStrongsDictionary(const QString& id) { FStrongsDictionary = id; }
    void SetMorphDictionary(const QString& id) { FMorphDictionary = id; }
    bool NoTags() const { return FNoTags; }
    const std::string& Lang() const { return FLang; }
    const std::string& Patch() const { return FPatch; }
    int VersionMajor() const { return FVersionMajor; }
    int VersionMinor() const { return FVersionMinor; }
    const std::string& Requires() const { return FRequires; }
    bool RequiresNewer() const { return FRequiresNewer; }
    const QString& Id() const { return FId; }
    bool PreserveZwnbsp() const { return FPreserveZwnbsp; }
    const std::string& XrefsNumberingScheme() const { return FXrefsNumberingScheme; }
    int FontSize() const { return FFontSize; }
    // A step the user gave (kept by the caller in the settings).
    void SetFontSize(int step) { FFontSize = step; }
    bool Visible() const { return FVisible != 0; }
    void SetVisible(bool on) { FVisible = on ? 1 : 0; }
    int Order() const { return FOrder; }
    void SetOrder(int order) { FOrder = order; }
    int ColorIndex() const { return FColorIndex; }
    const QStringList& Fonts() const { return FFonts; }
    // Fonts the user gave (kept by the caller in the settings).
    void SetFonts(const QStringList& fonts) { FFonts = fonts; }
    bool R2L() const { return FR2L; }
    bool NbeFontStandard() const { return FNbeFontStandard; }
    bool MorphCaseSensitive() const { return FMorphCaseSensitive; }
    const QString& ShortTitle() const { return FShortTitle; }
    // A title the user gave (kept by the caller in the settings).
    void SetShortTitle(const QString& title) { FShortTitle = title; }
    const QString& Description() const { return FDescription; }
    const std::string& About() const { return FAbout; }
    const std::string& UntranslatedStrongFormat() const { return FUntranslatedStrongFormat; }
    const std::string& SameWordStrongFormat() const { return FSameWordStrongFormat; }
    const TParseRules& TagRules() const { return FTagRules; }
    const TParseRules& VerseRules() const { return FVerseRules; }

    static constexpr int NoOrder = 2147483647;

private:
    bool Find(std::string_view key, std::string& value) const;
    std::string Value(std::string_view key, std::string_view defaultValue) const;
    QString Decoded(std::string_view key, const QString& defaultValue) const;
    int StrictInt(std::string_view key, int defaultValue) const;
    int LenientInt(std::string_view key) const;
    bool Flag(std::string_view key) const;
    QString Decode(std::string_view bytes) const;
    std::string Encode(const QString& text) const;
    void MergeSettings(const QStringList& settingsValues);
    void ReadRules();

    std::vector<std::string> FLines;
    bool FUtf8 = false;
    int FCharset = 0;
    int FCodePage = 0;
    QString FModuleStrongsDictionary;
    QString FModuleMorphDictionary;
    QString FStrongsDictionary;
    QString FMorphDictionary;
    bool FNoTags = false;
    std::string FLang;
    std::string FPatch;
    int FVersionMajor = 0;
    int FVersionMinor = 0;
    std::string FRequires;
    bool FRequiresNewer = false;
    QString FId;
    bool FPreserveZwnbsp = false;
    std::string FXrefsNumberingScheme;
    int FFontSize = 0;
    int FVisible = 1;
    int FOrder = NoOrder;
    int FColorIndex = -1;
    QStringList FFonts;
    bool FR2L = false;
    bool FNbeFontStandard = false;
    bool FMorphCaseSensitive = false;
    QString FShortTitle;
    QString FDescription;
    std::string FAbout;
    std::string FUntranslatedStrongFormat;
    std::string FSameWordStrongFormat;
    TParseRules FTagRules;
    TParseRules FVerseRules;
};
