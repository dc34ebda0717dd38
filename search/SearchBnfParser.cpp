// Reading a query: the tokenizer, the grammar that writes the reverse-Polish
// chain, the tree over it, and the parsed query as RTF.

#include "search/SearchBnfParser.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/sql/ovSQLite3F.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"

#include <QChar>
#include <algorithm>

namespace {

// Each error's fixed text and the message the reader is shown.
struct TQueryErrorText {
    TQueryError Error;
    const char* Text;
    const char* MessageKey;
};
constexpr TQueryErrorText QueryErrorTexts[] = {
    {TQueryError::MissingCloseParenthesis, "TaaSearchParser: missing close parenthesis in phrase",
     "rc_searchview_query_noclose"},
    {TQueryError::MissingFinalWord, "TaaSearchParser: missing final search word",
     "rc_searchview_query_noword"},
    {TQueryError::OperatorAsWord, "TaaSearchParser: operator used as search word",
     "rc_searchview_query_operator"},
    {TQueryError::NestedTooDeeply, "TaaSearchParser: query nested too deeply", "rc_searchview_query_toodeep"},
    {TQueryError::UnsearchableNumber, "TaaSearchParser: ", "rc_searchview_query_number"},
    {TQueryError::MissingNearCallback,
     "TaaSearchParser: missing callback function to evaluate NEAR operatand",
     "rc_searchview_query_unreadable"},
};

const TQueryErrorText& TextOf(TQueryError error) {
    for (const TQueryErrorText& text : QueryErrorTexts)
        if (text.Error == error)
            return text;
    return QueryErrorTexts[0];
}

// Evaluation, rendering and the tree walk recurse once per level of the
// tree, and the grammar once per parenthesis; beyond this depth a query is
// refused rather than risking the stack of the thread that searches.
constexpr int MaxQueryDepth = 1000;

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsSingleCharToken(QChar c) {
    switch (c.unicode()) {
    case u'(':
    case u')':
    case u'&':
    case u'|':
    case u'~':
    case u'^':
    case u'>':
        return true;
    default:
        return false;
    }
}

// Characters before which a word ends unless a backslash precedes them.
bool EndsPlainWord(QChar c) {
    switch (c.unicode()) {
    case u'&':
    case u'|':
    case u'~':
    case u'^':
    case u'>':
    case u'#':
    case u'@':
        return true;
    default:
        return false;
    }
}

bool SameKeyword(const QString& token, const char* keyword) {
    return token.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// The two expressions that tell a NEAR operator, for each meaning of the
// bare "near". Compiled once; an IRegex may be shared between threads.
struct TNearExpressions {
    IRegexPtr verses;
    IRegexPtr words;
};

const TNearExpressions& NearExpressions(bool nearMeansVerses) {
    constexpr uint16_t options = RegexOptions::Caseless | RegexOptions::UTF8;
    static const TNearExpressions meansVerses{
        RegexCreateWithOptions(R"(^(#(\d+)?)|^(near(?!w)(v)?(\d+)?))", options),
        RegexCreateWithOptions(R"((\@(\d+)?)|(nearw((\d+))?))", options)};
    static const TNearExpressions meansWords{
        RegexCreateWithOptions(R"((\#(\d+)?)|(nearv(\d+)?))", options),
        RegexCreateWithOptions(R"(^(@(\d+)?)|^(near(?!v)(w)?(\d+)?))", options)};
    return nearMeansVerses ? meansVerses : meansWords;
}

// The digits at the end of a NEAR match as a distance no larger than limit;
// the default when the match ends without digits.
int NearDistance(const std::string& match, int defaultDistance, int limit) {
    size_t start = match.size();
    while (start > 0 && match[start - 1] >= '0' && match[start - 1] <= '9')
        --start;
    if (start == match.size())
        return defaultDistance;
    int distance = 0;
    for (size_t i = start; i < match.size(); ++i) {
        distance = distance * 10 + (match[i] - '0');
        if (distance >= limit)
            return limit;
    }
    return distance;
}

// A NEAR operator token of either kind gives its item, any other token none.
std::unique_ptr<TaaRPNNode> NearOperator(const QString& token, const TaaSearchOptions& options) {
    const TNearExpressions& near = NearExpressions(options.NearMeansVerses);
    const std::string text = WideToUTF8(token);
    if (IMatchPtr m = near.verses->Match(text); m->Success())
        return std::make_unique<TaaRPN_NEAR>(NearDistance(m->Value(), options.NearVerseDistance, MaxNearVerseDistance));
    if (IMatchPtr m = near.words->Match(text); m->Success())
        return std::make_unique<TaaRPN_NEARW>(NearDistance(m->Value(), options.NearWordDistance, MaxNearWordDistance));
    return nullptr;
}

// The item of a two-operand operator token, NEAR included; none otherwise.
std::unique_ptr<TaaRPNNode> BinaryOperator(const QString& token, const TaaSearchOptions& options) {
    if (SameKeyword(token, "and") || token == u"&")
        return std::make_unique<TaaRPN_AND>();
    if (SameKeyword(token, "or") || token == u"|")
        return std::make_unique<TaaRPN_OR>();
    if (SameKeyword(token, "xor") || token == u"^")
        return std::make_unique<TaaRPN_XOR>();
    if (SameKeyword(token, "tr") || token == u">")
        return std::make_unique<TaaRPN_XLAT>();
    return NearOperator(token, options);
}

bool IsNotToken(const QString& token) {
    return SameKeyword(token, "not") || token == u"~";
}

bool IsOperatorToken(const QString& token, const TaaSearchOptions& options) {
    return IsNotToken(token) || BinaryOperator(token, options) != nullptr;
}

// Regular-expression characters of a wildcard word that stand for
// themselves.
bool IsRegexSpecial(char c) {
    return std::string_view("[\\^$.|+(){}]").find(c) != std::string_view::npos;
}

// The expression of a wildcard word: "*" any run of letters and marks, "?"
// one of them, the word bounded by non-letters or the ends of the text.
std::string WildcardExpression(const QString& word) {
    std::string body;
    for (char c : WideToUTF8(word)) {
        if (c == '*') {
            body += R"(([\pL\pM]*))";
        } else if (c == '?') {
            body += R"([\pL\pM])";
        } else {
            if (IsRegexSpecial(c))
                body += '\\';
            body += c;
        }
    }
    return R"((\p{^L}|\A)(?P<match>)" + body + R"()(?=(\p{^L}|\Z)))";
}

} // namespace

BooleanSearchParseException::BooleanSearchParseException(TQueryError error)
    : Exception(TextOf(error).Text), FError(error) {}

BooleanSearchParseException::BooleanSearchParseException(TQueryError error, const std::string& detail)
    : Exception(TextOf(error).Text + detail), FError(error) {}

QString BooleanSearchParseException::ReaderMessage() const {
    return GetMessageText(TextOf(FError).MessageKey);
}

// Reads the query token by token. Positions count UTF-16 code units.
class TaaSearchParser::TTokenizer {
public:
    explicit TTokenizer(const QString& query) : FQuery(query) {}

    const QString& Token() const { return FToken; }
    // The token was written in double quotes: a word or phrase, never an
    // operator or a bracket.
    bool Quoted() const { return FQuoted; }
    // An operator or bracket token: the token as written, unquoted.
    bool Is(QStringView text) const { return !FQuoted && FToken == text; }

    void Next() {
        FPos += FToken.size();
        if (FQuoted) {
            ++FPos; // past the closing quote
            FQuoted = false;
        }
        FToken.clear();
        const qsizetype n = FQuery.size();
        while (FPos < n && FQuery[FPos] == u' ')
            ++FPos;
        if (FPos >= n)
            return;
        const QChar first = FQuery[FPos];
        if (IsSingleCharToken(first)) {
            FToken = first;
        } else if (first == u'"') {
            FQuoted = true;
            ++FPos;
            qsizetype end = FQuery.indexOf(u'"', FPos);
            if (end < 0)
                end = n;
            FToken = FQuery.mid(FPos, end - FPos);
        } else if (first == u'#' || first == u'@') {
            qsizetype end = FPos + 1;
            while (end < n && IsAsciiDigit(FQuery[end]))
                ++end;
            FToken = FQuery.mid(FPos, end - FPos);
        } else {
            const bool morph = first == u'm' && FPos + 1 < n && FQuery[FPos + 1] == u'/';
            qsizetype end = FPos;
            for (; end < n; ++end) {
                const QChar c = FQuery[end];
                if (c == u' ' || c == u'(' || c == u')')
                    break;
                if (!morph && EndsPlainWord(c) && !(end > FPos && FQuery[end - 1] == u'\\'))
                    break;
            }
            FToken = FQuery.mid(FPos, end - FPos);
        }
    }

private:
    const QString& FQuery;
    QString FToken;
    qsizetype FPos = 0;
    bool FQuoted = false;
};

TaaSearchParser::TaaSearchParser(const QString& query, TNeighbourText8BitFunc getText8Bit,
                                 TNeighbourTextWideFunc getTextWide, const TaaSearchOptions& options)
    : FQuery(query), FOptions(options), FGetText8Bit(std::move(getText8Bit)), FGetTextWide(std::move(getTextWide)) {
    FOptions.NearVerseDistance = std::min(FOptions.NearVerseDistance, MaxNearVerseDistance);
    FOptions.NearWordDistance = std::min(FOptions.NearWordDistance, MaxNearWordDistance);
    FFoldTable = &Foldings::GetAnsiFoldTable(FOptions.CodePage);
    for (int b = 0; b < 256; ++b) {
        FLetter8[size_t(b)] = Foldings::IsLetterInCodePage(uint8_t(b), FOptions.CodePage);
        FLetterOrDigit8[size_t(b)] = Foldings::IsLetterOrDigitInCodePage(uint8_t(b), FOptions.CodePage);
    }
    Parse();
    if (!FChain.empty())
        BuildQueryTree();
}

TaaSearchParser::~TaaSearchParser() = default;

void TaaSearchParser::Parse() {
    TTokenizer tokens(FQuery);
    tokens.Next();
    if (!tokens.Token().isEmpty())
        ParseExpression(tokens, 0);
}

// expression: unary term [operator] expression | unary term. The operators
// share one precedence and group to the right, so a run of terms
// t1 op1 t2 op2 t3 is written t1 t2 t3 op2 op1.
void TaaSearchParser::ParseExpression(TTokenizer& tokens, int nesting) {
    std::vector<std::unique_ptr<TaaRPNNode>> operators;
    for (;;) {
        ParseUnary(tokens, nesting);
        tokens.Next();
        const QString& token = tokens.Token();
        if (auto op = tokens.Quoted() ? nullptr : BinaryOperator(token, FOptions)) {
            operators.push_back(std::move(op));
            tokens.Next();
            continue;
        }
        if (token.isEmpty() || tokens.Is(u")"))
            break;
        // Side by side: the token starts the right-hand expression.
        if (FOptions.DefaultOperator == TaaDefaultOperator::And)
            operators.push_back(std::make_unique<TaaRPN_AND>());
        else
            operators.push_back(std::make_unique<TaaRPN_OR>());
    }
    for (auto it = operators.rbegin(); it != operators.rend(); ++it)
        Append(std::move(*it));
}

void TaaSearchParser::ParseUnary(TTokenizer& tokens, int nesting) {
    int nots = 0;
    while (!tokens.Quoted() && IsNotToken(tokens.Token())) {
        ++nots;
        tokens.Next();
    }
    ParsePrimary(tokens, nesting);
    for (; nots > 0; --nots)
        Append(std::make_unique<TaaRPN_NOT>());
}

void TaaSearchParser::ParsePrimary(TTokenizer& tokens, int nesting) {
    const QString token = tokens.Token();
    if (tokens.Is(u"(")) {
        if (nesting >= MaxQueryDepth)
            throw BooleanSearchParseException(TQueryError::NestedTooDeeply);
        tokens.Next();
        ParseExpression(tokens, nesting + 1);
        if (!tokens.Is(u")"))
            throw BooleanSearchParseException(TQueryError::MissingCloseParenthesis);
        return; // the enclosing expression reads past the ")"
    }
    if (token.isEmpty())
        throw BooleanSearchParseException(TQueryError::MissingFinalWord);
    if (token.size() >= 3 && (token[0] == u'M' || token[0] == u'm') && token[1] == u'/') {
        auto item = std::make_unique<TaaRPNTag_Morph>(token.mid(2));
        item->FSearchWord8 = GlobalUtils::WideToCodePage(item->FWord, FOptions.CodePage);
        Append(std::move(item));
        return;
    }
    if (!tokens.Quoted() && IsOperatorToken(token, FOptions))
        throw BooleanSearchParseException(TQueryError::OperatorAsWord);
    const QChar first = token[0];
    if (token.size() >= 2 && (first == u'G' || first == u'H' || first == u'g' || first == u'h') &&
        IsAsciiDigit(token[1])) {
        AddStrong(token);
        return;
    }
    AddWord(token);
}

void TaaSearchParser::AddStrong(const QString& token) {
    const std::string typed = WideToUTF8(token);
    IRegexPtr tagRegex;
    try {
        tagRegex = RegexCreateWithOptions("<W" + typed + "[xs]?>", RegexOptions::Caseless);
    } catch (const ERegexException& e) {
        // A number with pattern characters that do not compile, such as
        // "G2\p": the query cannot be searched.
        throw BooleanSearchParseException(TQueryError::UnsearchableNumber, e.what());
    }
    const bool plain = std::all_of(typed.begin(), typed.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    auto item = std::make_unique<TaaRPNTag_Strong>(token.toUpper(), std::move(tagRegex), plain ? typed : std::string());
    item->FSearchWord8 = GlobalUtils::WideToCodePage(item->FWord, FOptions.CodePage);
    Append(std::move(item));
}

void TaaSearchParser::AddWord(const QString& token) {
    QString word = FOptions.IgnoreCaseAndDiacritics ? Foldings::FoldTextAndQuotes(token) : token;
    if (word.startsWith(u'\\'))
        word.remove(0, 1);
    auto item = std::make_unique<TaaRPNWord>(word);
    item->FWildcard = word.contains(u'*') || word.contains(u'?');
    if (item->FWildcard) {
        item->FRegex = RegexCreateWithOptions(WildcardExpression(word), RegexOptions::UTF8 | RegexOptions::Ungreedy);
        item->FMatchPattern = word;
        if (!word.startsWith(u'*'))
            item->FMatchPattern.prepend(u'*');
        if (!word.endsWith(u'*'))
            item->FMatchPattern.append(u'*');
        item->FMatchPattern8 = GlobalUtils::WideToCodePage(item->FMatchPattern, FOptions.CodePage);
    }
    item->FSearchWord = FOptions.IgnoreCaseAndDiacritics ? Foldings::FoldText(word) : word;
    item->FSearchWord8 = GlobalUtils::WideToCodePage(item->FSearchWord, FOptions.CodePage);
    Append(std::move(item));
}

void TaaSearchParser::Append(std::unique_ptr<TaaRPNNode> item) {
    item->FIndex = int(FChain.size());
    if (!FChain.empty())
        FChain.back()->FNext = item.get();
    FChain.push_back(std::move(item));
}

// Operands are taken from a stack as the chain names them: an operator's
// right operand is the item last pushed, its left the one before (NOT has
// only the right one). The chain the grammar writes is always complete, so
// one item is left: the root.
void TaaSearchParser::BuildQueryTree() {
    struct TEntry {
        TaaRPNNode* item;
        int depth;
    };
    std::vector<TEntry> stack;
    for (const auto& owned : FChain) {
        TaaRPNNode* item = owned.get();
        int depth = 1;
        if (!item->IsTerm() && !stack.empty()) {
            item->FRight = stack.back().item;
            depth = stack.back().depth + 1;
            stack.pop_back();
            if (item->Kind() != TaaRPNKind::Not && !stack.empty()) {
                item->FLeft = stack.back().item;
                depth = std::max(depth, stack.back().depth + 1);
                stack.pop_back();
            }
        }
        if (depth > MaxQueryDepth)
            throw BooleanSearchParseException(TQueryError::NestedTooDeeply);
        stack.push_back({item, depth});
    }
    FRoot = stack.empty() ? nullptr : stack.back().item;
}

int TaaSearchParser::NeighbourReach() const {
    // Children come before their operator in the chain, so one walk in
    // chain order has every child's reach when its operator is met.
    std::vector<int> reach(FChain.size(), 0);
    for (const auto& item : FChain) {
        int children = 0;
        for (const TaaRPNNode* child : {item->Left(), item->Right()})
            if (child)
                children = std::max(children, reach[size_t(child->Index())]);
        int own = children;
        if (item->Kind() == TaaRPNKind::Near)
            own = children + static_cast<const TaaRPNOperator&>(*item).Distance();
        else if (item->Kind() == TaaRPNKind::NearW)
            own = std::max(children, static_cast<const TaaRPNOperator&>(*item).Distance());
        reach[size_t(item->Index())] = std::min(own, MaxNearVerseDistance);
    }
    return FRoot ? reach[size_t(FRoot->Index())] : 0;
}

bool TaaSearchParser::IsKeyword(QStringView word) {
    static const char* const keywords[] = {"and", "or", "xor", "not", "near", "nearw", "nearv", "tr"};
    return std::any_of(std::begin(keywords), std::end(keywords), [word](const char* k) {
        return word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
    });
}

// ---------------------------------------------------------------------------
// The parsed query as RTF

namespace {

class TRtfWriter {
public:
    explicit TRtfWriter(bool large) : FLarge(large) {}

    void Write(const TaaRPNNode* item) {
        if (!item)
            return;
        if (item->IsTerm()) {
            const auto* word = static_cast<const TaaRPNWord*>(item);
            if (item->Kind() == TaaRPNKind::Word) {
                WriteTerm(*word);
            } else {
                FOut += "{\\cf4 ";
                WriteTerm(*word);
                FOut += '}';
            }
            return;
        }
        ++FDepth;
        const std::string colour = std::to_string(FDepth % 6 + 1);
        if (FDepth > 1)
            FOut += "{\\fs20\\cf" + colour + " (}";
        Write(item->Left());
        if (item->Kind() != TaaRPNKind::Not)
            FOut += ' ';
        FOut += OperatorText(*static_cast<const TaaRPNOperator*>(item));
        FOut += ' ';
        Write(item->Right());
        if (FDepth > 1)
            FOut += "{\\fs20\\cf" + colour + ")}";
        --FDepth;
    }

    const std::string& Text() const { return FOut; }

private:
    void WriteTerm(const TaaRPNWord& word) {
        QString text = GlobalUtils::EscapeRtfW(word.Word());
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20 || c == QChar(0xA0); }))
            text = u'"' + text + u'"';
        if (word.Kind() == TaaRPNKind::Morph)
            text.prepend(u"morph:");
        FOut += FLarge ? "{\\fs30\\b0 " : "{\\fs20\\b0 ";
        FOut += GlobalUtils::WideToRtfText(text);
        FOut += '}';
    }

    static std::string OperatorText(const TaaRPNOperator& op) {
        switch (op.Kind()) {
        case TaaRPNKind::And:
            return "{\\x\\fs18\\cf2 AND}";
        case TaaRPNKind::Or:
            return "{\\x\\fs18\\cf2 OR}";
        case TaaRPNKind::Xor:
            return "{\\x\\fs18\\cf2 XOR}";
        case TaaRPNKind::Xlat:
            return "{\\x\\fs18\\cf2 TRANSLATED}";
        case TaaRPNKind::Not:
            return "{\\x\\fs18\\cf2 NOT}";
        case TaaRPNKind::Near:
            return "{\\x\\fs18\\cf2 NEARv" + std::to_string(op.Distance()) + "}";
        case TaaRPNKind::NearW:
            return "{\\x\\fs18\\cf2 NEARw" + std::to_string(op.Distance()) + "}";
        default:
            return {};
        }
    }

    bool FLarge;
    int FDepth = 0;
    std::string FOut;
};

} // namespace

std::string TaaSearchParser::GetParsedRtf(const std::string& prefix, const std::string& wordFontName, bool large,
                                          const std::string& trailer) const {
    // Without a face of the language's own, "Default" stands for the
    // desktop's user-interface font.
    QString uiFont = DefaultFontName();
    if (uiFont.isEmpty())
        uiFont = QStringLiteral("Default");
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang0{\\fonttbl{\\f0\\fcharset0 " +
                      GlobalUtils::WideToRtfText(uiFont) +
                      ";}{\\f1\\fcharset0 " + wordFontName + ";}{\\f2\\fcharset" +
                      std::to_string(GlobalUtils::CodePageToCharset(SystemCodePage())) + " Arial;}}";
    static const int colours[7][3] = {{255, 0, 0},    {0, 0, 255},    {100, 204, 20}, {255, 102, 54},
                                      {180, 103, 51}, {18, 192, 192}, {130, 130, 130}};
    rtf += "{\\colortbl ;";
    for (const auto& c : colours)
        rtf += "\\red" + std::to_string(c[0]) + "\\green" + std::to_string(c[1]) + "\\blue" + std::to_string(c[2]) + ";";
    rtf += "}";
    TRtfWriter body(large);
    body.Write(FRoot);
    rtf += "\\uc1\\f0\\fs18{" + prefix + "\\f1\\fs18\\qc " + body.Text() + "}" + trailer + "}";
    return rtf;
}
