#include "markup/links/ovURLs.h"

#include "foundation/system/DebugLog.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/MarkupModules.h"
#include "store/TModule.h"
#include "store/TVolumeManager.h"

#include <QGuiApplication>

#include <optional>

namespace {

constexpr std::string_view UrlPrefix = "ov://";

const char* const GrammarPattern =
    "ov://((bible|cmt|dct|bk|book|map|media|\\*)\\.)?([^#\\?]+)(\\?)?([^#]*)(#)?"
    "(?P<anchor>(\\p{L}|\\w|\\d|#|\\-|:)*)";
// Positions of opening parentheses in the pattern; a new group put in before one of them shifts
// these numbers.
constexpr int KindGroup = 2;
constexpr int TargetGroup = 3;
constexpr int QueryGroup = 5;

// Returned by reference so that SetCtrlKeyTest can replace the stored function; empty means that
// the desktop is asked.
TCtrlKeyTest& CtrlKeyTest() {
    static TCtrlKeyTest test;
    return test;
}

bool CtrlKeyDown() {
    if (const TCtrlKeyTest& test = CtrlKeyTest())
        return test();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// The grammar compiled once for each of the two option words it is used
// with: UTF-8 mode for URLs that look like UTF-8, none otherwise.
const IRegexPtr& Grammar(bool utf8) {
    static const IRegexPtr plain = RegexCreate(GrammarPattern);
    // NoUTF8Check makes the matcher take the text as valid UTF-8 without looking, so the caller
    // must choose this pattern only after LooksLikeUTF8 has agreed.
    static const IRegexPtr unicode =
        RegexCreateWithOptions(GrammarPattern, RegexOptions::UTF8 | RegexOptions::NoUTF8Check);
    return utf8 ? unicode : plain;
}

// The first decimal group after the key, searched anywhere in the text:
// "popup=" takes one digit, "rpsid=" all the digits that follow.
std::optional<int> NumberAfter(std::string_view text, std::string_view key, bool oneDigit) {
    for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        size_t end = at + key.size();
        const size_t first = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9' && (!oneDigit || end == first))
            ++end;
        // A key without a digit behind it does not end the search: "popup=x&popup=2" gives 2. With
        // oneDigit, "popup=12" gives 1.
        if (end == first)
            continue;
        int value = 0;
        if (TryStrToInt(text.substr(first, end - first), value))
            return value;
        return std::nullopt; // too many digits for a number
    }
    return std::nullopt;
}

// "t" values and whole-query topics: UTF-8, with "=" and "&" escaped.
QString DecodeTopic(std::string_view value) {
    return GlobalUtils::UnescapeQueryChars(UTF8ToWide(value));
}

// "txt" values: form encoding ("+" a blank, "%hh" a byte), kept as UTF-8.
std::string DecodeInlineText(std::string_view value) {
    std::string text(value);
    // Plus signs are replaced before the percent codes are decoded, so that an encoded plus
    // survives: "a+b%2Bc" becomes "a b+c".
    for (char& c : text)
        if (c == '+')
            c = ' ';
    return GlobalUtils::URLDecode(text);
}

class TURLData final : public IURLData {
public:
    TURLData(std::string_view target, const TLinkContext& context);

    bool IsModuleLink() const override { return FModuleLink; }
    bool IsSelfLink() const override { return FSelfLink; }
    TModule* GetModule() const override { return FModule; }
    const QString& GetTopic() const override { return FTopic; }
    int GetTopicId() const override { return FTopicId; }
    bool HasText() const override { return !FText.empty(); }
    bool IsValid() const override { return FValid; }
    const TVolumePtr& GetVolume() const override { return FVolume; }
    const TBCVR& GetRange() const override { return FRange; }
    const TBCVRs& GetRanges() const override { return FRanges; }
    bool ShowAsPopup() const override { return FShowAsPopup; }
    TPopupMode GetPopupMode() const override { return FPopupMode; }
    const std::string& GetCmd() const override { return FCmd; }
    std::string GetText() const override { return GlobalUtils::WideToRtfText(UTF8ToWide(FText)); }
    QString GetAnchorStart() const override { return UTF8ToWide(FAnchorStart); }
    QString GetAnchorEnd() const override { return UTF8ToWide(FAnchorEnd); }
    const std::string& GetNextURL() const override { return FNextURL; }
    int GetReadingPlanSessionId() const override { return FReadingPlanSessionId; }

private:
    std::string TakeURL(std::string_view target);
    void SplitAnchor(const std::string& anchor);
    void ParseBibleLink(const QString& target, const std::string& query);
    bool ResolveModule(const std::string& kind, const QString& target, const TLinkContext& context);
    void ReadModuleQuery(const std::string& query);
    void ResolveTopic();
    void SetPopupMode(int mode);

    // For a Bible link this is the first of FRanges. For a module link it comes from "vid" or from
    // a commentary topic, and FRanges stays empty.
    TBCVR FRange;
    TBCVRs FRanges;
    TVolumePtr FVolume;
    TModule* FModule = nullptr;
    bool FValid = false;
    QString FTopic;
    // 0 means that no topic was found, which makes an ordinary module link invalid.
    int FTopicId = 0;
    std::string FCmd;
    std::string FText;
    bool FModuleLink = false;
    // Agrees with the default of FPopupMode; SetPopupMode changes the two together.
    bool FShowAsPopup = true;
    TPopupMode FPopupMode = TPopupMode::Always;
    std::string FAnchorStart;
    std::string FAnchorEnd;
    bool FSelfLink = false;
    std::string FNextURL;
    int FReadingPlanSessionId = 0;
    // Set while parsing: a module link of any module ("ov://*.") and a
    // command link ("[cmd]") are valid without a topic.
    bool FAnyModule = false;
    bool FCommand = false;
};

TURLData::TURLData(std::string_view target, const TLinkContext& context) {
    // Also fills FNextURL, before anything can fail, so a list goes on past a URL that does not
    // match.
    const std::string url = TakeURL(target);
    IMatchPtr match;
    try {
        match = Grammar(GlobalUtils::LooksLikeUTF8(url))->Match(url);
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Link not read"));
        return; // a URL the pattern cannot read is no link
    }
    if (!match->Success())
        return;
    const auto groups = match->Groups();
    const std::string kind = groups->Item(KindGroup)->Value();
    const QString linkTarget = UTF8ToWide(groups->Item(TargetGroup)->Value());
    const std::string query = groups->Item(QueryGroup)->Value();
    SplitAnchor(groups->ItemByName("anchor")->Value());

    if (kind == "bible" || (kind.empty() && linkTarget == u"*")) {
        ParseBibleLink(linkTarget, query);
        return;
    }
    // A command link is valid even when no module holds it; FModule is then null.
    if (linkTarget == u"[cmd]") {
        FCommand = true;
        FValid = true;
        FModule = context.HoldingModule;
    } else {
        FModuleLink = true;
        if (!ResolveModule(kind, linkTarget, context)) {
            // The query is not read on this path: topic, command and pop-up mode keep their
            // defaults even when the link counts as valid.
            FValid = context.DefaultValid;
            return;
        }
    }
    if (!query.empty()) {
        ReadModuleQuery(query);
        if (!FAnyModule)
            ResolveTopic();
    }
    // An id given by "tid" is accepted as it stands; without a query the id is still 0 and the
    // link invalid.
    if (!FAnyModule && !FCommand)
        FValid = FTopicId != 0;
}

// The first URL part; the later ones become the next URLs. A tag without a
// URL part is read whole.
std::string TURLData::TakeURL(std::string_view target) {
    std::vector<std::string> parts;
    GlobalUtils::SplitString(target, '|', parts);
    std::optional<std::string> url;
    for (std::string& part : parts) {
        if (!part.starts_with(UrlPrefix))
            continue;
        if (!url)
            url = std::move(part);
        else
            FNextURL += part + '|';
    }
    if (!FNextURL.empty())
        FNextURL.pop_back();
    return url ? *url : std::string(target);
}

void TURLData::SplitAnchor(const std::string& anchor) {
    // The separators are tried by rank, not by position, so that names may contain the lower ones:
    // "a-1#b-2" splits into "a-1" and "b-2", and "a:1-b" into "a:1" and "b".
    size_t at = anchor.find('#');
    if (at == std::string::npos)
        at = anchor.find('-');
    if (at == std::string::npos)
        at = anchor.find(':');
    if (at == std::string::npos) {
        FAnchorStart = anchor;
        return;
    }
    FAnchorStart = anchor.substr(0, at);
    FAnchorEnd = anchor.substr(at + 1);
    if (FAnchorEnd.empty())
        FAnchorEnd = DocumentMarkers::NextCheckpointAnchor;
}

void TURLData::ParseBibleLink(const QString& target, const std::string& query) {
    // The name is tried before the id. A volume that is not found leaves FVolume empty but does
    // not make the link invalid, since only the references decide that.
    if (target != u"*") {
        if (const TVolumeManager* volumes = VolumeManager()) {
            FVolume = volumes->FindByName(target);
            if (!FVolume)
                FVolume = volumes->FindById(target);
        }
    }
    // One separator serves the whole query: once a comma occurs, a semicolon no longer splits.
    const char separator = query.find(',') != std::string::npos   ? ','
                           : query.find(';') != std::string::npos ? ';'
                                                                  : '|';
    std::vector<std::string> pieces;
    GlobalUtils::SplitString(query, separator, pieces);
    for (const std::string& piece : pieces) {
        const TBCVR range = DottedStrToBCVR(piece);
        // A First of 0 stands for no reference; such pieces are dropped, so the front of FRanges
        // is the first usable one.
        if (range.First != 0)
            FRanges.push_back(range);
    }
    if (!FRanges.empty())
        FRange = FRanges.front();
    FValid = FRange.First != 0;
    if (const std::optional<int> mode = NumberAfter(query, "popup=", true))
        SetPopupMode(*mode);
    if (const std::optional<int> session = NumberAfter(query, "rpsid=", false))
        FReadingPlanSessionId = *session;
}

bool TURLData::ResolveModule(const std::string& kind, const QString& target, const TLinkContext& context) {
    // The target is ignored and FModule stays null, which is why the constructor skips
    // ResolveTopic for such links.
    if (kind == "*") {
        FAnyModule = true;
        FValid = true;
        return true;
    }
    const TModuleKind moduleKind = kind == "cmt"                   ? TModuleKind::Commentary
                                   : kind == "dct"                 ? TModuleKind::Dictionary
                                   : kind == "bk" || kind == "book" ? TModuleKind::Book
                                   : kind == "map" || kind == "media" ? TModuleKind::Media
                                                                      : TModuleKind::Any;
    IMarkupModules& modules = MarkupModules();
    FModule = modules.FindModule(target, moduleKind);
    // The bracketed names are tried only after the id lookup, so a module that really has such an
    // id wins.
    if (!FModule) {
        if (target == u"[strong]")
            FModule = modules.DefaultStrongDictionary(context.Section);
        else if (target == u"[morph]")
            FModule = modules.DefaultMorphDictionary(context.Section);
        else if (target == u"[self]")
            FModule = context.HoldingModule;
        // Set even when there is no holding module; the link then reports itself as a self link
        // and takes the default validity.
        FSelfLink = target == u"[self]";
    }
    return FModule != nullptr;
}

void TURLData::ReadModuleQuery(const std::string& query) {
    // "grace" is a topic as a whole, "t=grace" a pair. A bare topic containing "&" or "=" must
    // therefore have them escaped.
    if (query.find('&') == std::string::npos && query.find('=') == std::string::npos) {
        FTopic = DecodeTopic(query);
        return;
    }
    std::vector<std::string> pairs;
    GlobalUtils::SplitString(query, '&', pairs);
    std::vector<std::string> seen;
    for (const std::string& pair : pairs) {
        const size_t equals = pair.find('=');
        const std::string name = pair.substr(0, equals);
        // Without the test, npos + 1 would wrap to 0 and the name would be taken as its own value.
        // Only the first "=" divides: "cmd=a=b" has the value "a=b".
        const std::string_view value =
            equals == std::string::npos ? std::string_view() : std::string_view(pair).substr(equals + 1);
        bool known = false;
        for (const std::string& earlier : seen)
            known = known || SameTextAscii(earlier, name);
        // This holds even if the first value was unusable: "tid=x&tid=5" leaves the id at 0.
        if (known)
            continue; // the first pair of a name wins
        seen.push_back(name);
        if (SameTextAscii(name, "t")) {
            FTopic = DecodeTopic(value);
        } else if (SameTextAscii(name, "tid")) {
            if (!TryStrToInt(value, FTopicId))
                FTopicId = 0;
        } else if (SameTextAscii(name, "cmd")) {
            FCmd = value;
        } else if (SameTextAscii(name, "txt")) {
            FText = DecodeInlineText(value);
        } else if (SameTextAscii(name, "vid")) {
            FRange = DottedStrToBCVR(value);
        } else if (SameTextAscii(name, "popup")) {
            int mode = 0;
            // The value is read whole, unlike in Bible links: "popup=12" is out of range here and
            // changes nothing.
            if (TryStrToInt(value, mode))
                SetPopupMode(mode);
        }
    }
}

// A topic named by its text is looked up in the dictionary's word index, or
// as a verse range in the commentary; a topic named by its id gets the
// dictionary's caption.
void TURLData::ResolveTopic() {
    // Reached by a command link that has a query but no holding module.
    if (!FModule)
        return;
    const TModuleKind kind = FModule->GetModuleKind();
    try {
        // With both a topic text and an id given, neither is looked up and both stay as written.
        if (!FTopic.isEmpty() && FTopicId == 0) {
            if (kind == TModuleKind::Dictionary) {
                bool partial = false;
                FTopicId = FModule->SearchWordIndex(FTopic, partial);
            } else if (kind == TModuleKind::Commentary) {
                // Replaces a range that "vid" may have set.
                FRange = DottedStrToBCVR(WideToUTF8(FTopic));
                if (FRange.First != 0)
                    FTopicId = MarkupModules().CommentaryTopicByRange(*FModule, FRange);
            }
        } else if (FTopic.isEmpty() && FTopicId != 0 && kind == TModuleKind::Dictionary) {
            FTopic = FModule->GetTopicCaption(FTopicId);
        }
    } catch (const Exception&) {
        // A word index that cannot be read leaves the topic unresolved, and
        // the link invalid.
        DebugLogCaught(QStringLiteral("Link topic not resolved in ") + FModule->Id());
    }
}

void TURLData::SetPopupMode(int mode) {
    // Checked before the cast, so FPopupMode holds only declared values; other numbers leave the
    // earlier mode in place.
    if (mode < 0 || mode > 2)
        return;
    FPopupMode = TPopupMode(mode);
    // The key is queried only for WithCtrl, and the answer is kept: releasing Ctrl later does not
    // change this link.
    FShowAsPopup = FPopupMode == TPopupMode::Always || (FPopupMode == TPopupMode::WithCtrl && CtrlKeyDown());
}

} // namespace

IURLDataPtr ParseURL(std::string_view target, const TLinkContext& context) {
    return std::make_shared<const TURLData>(target, context);
}

IURLsData ParseURLList(std::string_view target, const TLinkContext& context) {
    // The list has at least one element, an invalid link if need be, so back() can be called. Each
    // remainder holds one URL fewer than the text before it, which ends the loop.
    IURLsData list{ParseURL(target, context)};
    while (!list.back()->GetNextURL().empty())
        list.push_back(ParseURL(list.back()->GetNextURL(), context));
    return list;
}

bool HasInternalURL(std::string_view text) {
    // Looser than TakeURL, which wants the prefix at the start of a part.
    return text.find(UrlPrefix) != std::string_view::npos;
}

TCtrlKeyTest SetCtrlKeyTest(TCtrlKeyTest test) {
    TCtrlKeyTest previous = std::move(CtrlKeyTest());
    // An empty function stored here sends CtrlKeyDown back to the desktop query.
    CtrlKeyTest() = std::move(test);
    return previous;
}
