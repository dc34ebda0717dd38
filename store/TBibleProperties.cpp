#include "store/TBibleProperties.h"

#include "foundation/system/DebugLog.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/versification/ovConst.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/text/pcre5.h"

#include <algorithm>
#include <utility>

namespace {

TBibleProperties::TFontNamesProvider& FontNamesProvider() {
    static TBibleProperties::TFontNamesProvider provider;
    return provider;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string_view KeyOf(std::string_view line) {
    return line.substr(0, line.find('='));
}

// A decimal integer; a leading "+" is allowed as well.
bool ToInt(std::string_view text, int& value) {
    return TryStrToInt(text.substr(!text.empty() && text.front() == '+' ? 1 : 0), value);
}

// The items of a rule's value: separated by "," or by runs of blanks and
// control characters; an item in double quotes runs to the matching quote
// ("" for one quote); a "," at the very end adds an empty item.
std::vector<std::string> RuleItems(std::string_view value) {
    TTntStringList list;
    // One UTF-16 unit per byte, so the bytes come back unchanged.
    list.SetCommaText(QString::fromLatin1(value.data(), qsizetype(value.size())));
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(list.Strings(i).toLatin1().toStdString());
    return items;
}

// Equal over the length of the shorter of the two.
bool IsRuleKey(std::string_view key, std::string_view ruleKey) {
    const size_t n = std::min(key.size(), ruleKey.size());
    return key.substr(0, n) == ruleKey.substr(0, n);
}

// Every key LoadProperties reads.
constexpr std::string_view PropertyKeys[] = {
    "about", "charset", "color.index", "description", "font", "font.size", "id", "lang",
    "morph.case.sensitive", "morph.dct", "nbe.font.standard", "notags", "order", "patch", "preserve.zwnbsp",
    "requires", "sameword.strong.format", "short.title", "strongs.dct", "untranslated.strong.format",
    "version.major", "version.minor", "visible", "xrefs.numbering.scheme"};

} // namespace

TBibleProperties::TLineUse TBibleProperties::LineUse(std::string_view line) {
    if (line.find('=') == std::string_view::npos)
        return TLineUse::None;
    const std::string_view key = KeyOf(line);
    for (const std::string_view known : PropertyKeys)
        if (SameTextAscii(key, known))
            return TLineUse::Read;
    std::string ruleKey(TrimBlanks(key));
    std::transform(ruleKey.begin(), ruleKey.end(), ruleKey.begin(), LowerAscii);
    for (const std::string_view family : {std::string_view("tag.rule"), std::string_view("verse.rule")}) {
        if (ruleKey.starts_with(family))
            return TLineUse::Read;
        if (IsRuleKey(ruleKey, family))
            return TLineUse::Maybe;
    }
    return TLineUse::None;
}

TBibleProperties::TFontNamesProvider TBibleProperties::SetFontNamesProvider(TFontNamesProvider provider) {
    return std::exchange(FontNamesProvider(), std::move(provider));
}

std::vector<std::string> TBibleProperties::SplitPropertyLines(std::string_view block) {
    std::vector<std::string> lines;
    std::string current;
    bool continued = false;
    size_t i = 0;
    while (i < block.size()) {
        size_t end = block.find_first_of("\r\n", i);
        if (end == std::string_view::npos)
            end = block.size();
        std::string_view line = block.substr(i, end - i);
        i = end + (block.substr(end, 2) == "\r\n" ? 2 : 1);
        if (line.empty())
            continue;
        const bool continues = line.back() == '\\';
        if (continues)
            line.remove_suffix(1);
        if (continued)
            current += "\r\n";
        current += line;
        continued = continues;
        if (!continued) {
            lines.push_back(std::move(current));
            current.clear();
        }
    }
    if (continued)
        lines.push_back(std::move(current));
    return lines;
}

bool TBibleProperties::Find(std::string_view key, std::string& value) const {
    for (const std::string& line : FLines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && SameTextAscii(std::string_view(line).substr(0, eq), key)) {
            value = TrimBlanks(std::string_view(line).substr(eq + 1));
            return true;
        }
    }
    return false;
}

std::string TBibleProperties::Value(std::string_view key, std::string_view defaultValue) const {
    std::string value;
    return Find(key, value) ? value : std::string(defaultValue);
}

QString TBibleProperties::Decode(std::string_view bytes) const {
    return FUtf8 ? UTF8ToWide(bytes) : GlobalUtils::CodePageToWide(bytes, FCodePage);
}

std::string TBibleProperties::Encode(const QString& text) const {
    return FUtf8 ? WideToUTF8(text) : GlobalUtils::WideToCodePage(text, FCodePage);
}

QString TBibleProperties::Decoded(std::string_view key, const QString& defaultValue) const {
    std::string value;
    return Find(key, value) ? TrimBlanksW(Decode(value)) : defaultValue;
}

int TBibleProperties::StrictInt(std::string_view key, int defaultValue) const {
    std::string value;
    if (!Find(key, value))
        return defaultValue;
    int number = 0;
    if (!ToInt(value, number))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Decode(value)));
    return number;
}

int TBibleProperties::LenientInt(std::string_view key) const {
    int number = 0;
    return ToInt(Value(key, "0"), number) ? number : 0;
}

bool TBibleProperties::Flag(std::string_view key) const {
    return Value(key, "") == "1";
}

void TBibleProperties::MergeSettings(const QStringList& settingsValues) {
    for (const QString& setting : settingsValues) {
        const qsizetype eq = setting.indexOf(u'=');
        const std::string key = Encode(eq < 0 ? setting : setting.left(eq));
        const std::string value = eq < 0 ? std::string() : Encode(setting.mid(eq + 1));
        auto line = std::find_if(FLines.begin(), FLines.end(), [&key](const std::string& l) {
            return l.find('=') != std::string::npos && SameTextAscii(KeyOf(l), key);
        });
        if (line == FLines.end()) {
            if (!value.empty())
                FLines.push_back(key + "=" + value);
        } else if (value.empty()) {
            FLines.erase(line);
        } else {
            *line = std::string(KeyOf(*line)) + "=" + value;
        }
    }
}

void TBibleProperties::LoadProperties(std::string_view block, bool utf8, const QString& name,
                                      const QStringList& settingsValues) {
    FLines = SplitPropertyLines(block);
    FUtf8 = utf8;
    FCharset = 0;
    FCodePage = CP_ACP; // decodes the charset value itself
    FCharset = StrictInt("charset", GlobalUtils::CodePageToCharset(SystemCodePage()));
    FCodePage = GlobalUtils::CharsetToCodePage(FCharset);
    FModuleStrongsDictionary = Decoded("strongs.dct", QString());
    FModuleMorphDictionary = Decoded("morph.dct", QString());

    MergeSettings(settingsValues);

    auto effective = [this](std::string_view key, const QString& own) {
        const QString id = Decoded(key, QString());
        if (id.isEmpty() || id == QLatin1String("_module_default_"))
            return own;
        return id == QLatin1String("_view_default_") ? QString() : id;
    };
    FStrongsDictionary = effective("strongs.dct", FModuleStrongsDictionary);
    FMorphDictionary = effective("morph.dct", FModuleMorphDictionary);
    FNoTags = Flag("notags");
    FLang = Value("lang", "");
    FPatch = Value("patch", "1");
    FVersionMajor = LenientInt("version.major");
    FVersionMinor = LenientInt("version.minor");
    FRequires = Value("requires", "3.0.0.702");
    FRequiresNewer = GlobalUtils::IsNewerThanProgram(FRequires);
    FId = Decode(Value("id", ""));
    FPreserveZwnbsp = Flag("preserve.zwnbsp");
    FXrefsNumberingScheme = Value("xrefs.numbering.scheme", "");
    FFontSize = LenientInt("font.size");
    FVisible = StrictInt("visible", 1);
    FOrder = StrictInt("order", NoOrder);
    FColorIndex = StrictInt("color.index", -1);

    FFonts.clear();
    const std::string fonts = Value("font", "");
    if (!fonts.empty()) {
        const QStringList installed = FontNamesProvider() ? FontNamesProvider()() : QStringList();
        for (const QString& font : Decode(fonts).split(u','))
            if (installed.contains(font, Qt::CaseInsensitive))
                FFonts.append(font);
    }
    FR2L = !Value("r2l", "").empty();
    FNbeFontStandard = Flag("nbe.font.standard");
    FMorphCaseSensitive = Flag("morph.case.sensitive");
    QString defaultTitle = name;
    if (!defaultTitle.isEmpty())
        defaultTitle[0] = defaultTitle[0].toUpper();
    FShortTitle = Decoded("short.title", QString());
    if (FShortTitle.isEmpty())
        FShortTitle = defaultTitle;
    FDescription = Decoded("description", FShortTitle);
    FAbout = Value("about", "");
    FUntranslatedStrongFormat = Value("untranslated.strong.format", "(%s)");
    FSameWordStrongFormat = Value("sameword.strong.format", "[%s]");
    ReadRules();
}

void TBibleProperties::ReadRules() {
    // Each rule line's items, when its key is a rule key of that family.
    auto rulesOf = [this](std::string_view ruleKey, const std::function<void(std::vector<std::string>)>& add) {
        for (const std::string& line : FLines) {
            std::string key(TrimBlanks(KeyOf(line)));
            std::transform(key.begin(), key.end(), key.begin(), LowerAscii);
            if (IsRuleKey(key, ruleKey)) {
                const size_t eq = line.find('=');
                add(RuleItems(eq == std::string::npos ? std::string_view() : std::string_view(line).substr(eq + 1)));
            }
        }
    };
    FTagRules.clear();
    rulesOf("tag.rule", [this](std::vector<std::string> items) {
        if (items.size() == 3)
        {
            TParseRule rule;
            rule.Name = items[0];
            rule.Pattern = items[1];
            rule.Replacement = items[2];
            FTagRules.push_back(std::move(rule));
        }
    });
    FVerseRules.clear();
    rulesOf("verse.rule", [this](std::vector<std::string> items) {
        if (items.size() < 2)
            return;
        TParseRule rule;
        rule.Pattern = items[0];
        rule.Replacement = items[1];
        if (items.size() > 2) {
            rule.ToggleName = GlobalUtils::ExtractAttrValue(items[2], "toggle", true);
            rule.OnSearch = GlobalUtils::ExtractAttrValue(items[2], "onsearch", true) == "1" ? 1 : 0;
        }
        // Compiled here, once, so that verse reads on several threads only
        // read the rules.
        rule.Compiled = 1;
        try {
            rule.Regex = RegexCreateWithOptions(rule.Pattern, FUtf8 ? RegexOptions::UTF8 : 0);
        } catch (const ERegexException&) {
            // Skipped by every verse read.
        }
        FVerseRules.push_back(std::move(rule));
    });
}

std::string TBibleProperties::ApplyTextRules(std::string text, int verseIndex, const TRuleFilter& filter,
                                             int ruleMode) const {
    // Real rules reshape a verse's markup; rules that each multiply the
    // text (a damaged module) would otherwise grow it without bound.
    const size_t maxSize = 64 * 1024 + 16 * text.size();
    for (const TParseRule& rule : FVerseRules) {
        if ((ruleMode == 2 && !rule.OnSearch) || (filter && !filter(rule.ToggleName)))
            continue;
        if (!rule.Regex || (rule.Damage->load() & TParseRule::TemplateBroken))
            continue;
        // Damaged module data costs the verse or the rule, never the Bible;
        // the debug log tells once per rule.
        const auto reportOnce = [&] {
            if (!(rule.Damage->fetch_or(TParseRule::DamageReported) & TParseRule::DamageReported))
                DebugLogCaught(QStringLiteral("Verse rule \"%1\" at verse %2")
                                   .arg(UTF8ToWide(rule.Pattern), QString::number(verseIndex)));
        };
        try {
            text = rule.Regex->ReplaceWithin(text, rule.Replacement, maxSize);
        } catch (const ERangeError&) {
            // A rule that would make the verse too long is passed over for
            // it: the verse keeps what the rules before made of it.
            reportOnce();
            continue;
        } catch (const ERegexException&) {
            // Text that is not UTF-8 in a UTF-8 Bible costs the verse; a
            // template naming a group the pattern lacks costs the rule.
            reportOnce();
            if (!FUtf8 || GlobalUtils::LooksLikeUTF8(text))
                rule.Damage->fetch_or(TParseRule::TemplateBroken);
            continue;
        }
        size_t at = text.find("[vref]");
        if (at != std::string::npos) {
            const std::string ref = BCVToDottedStr(VerseIndexToBCV(verseIndex));
            for (; at != std::string::npos; at = text.find("[vref]", at + ref.size()))
                text.replace(at, 6, ref);
        }
    }
    return text;
}
