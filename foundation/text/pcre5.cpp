// The regular-expression facade over PCRE2's 8-bit library.

#define PCRE2_CODE_UNIT_WIDTH 8
#include "foundation/text/pcre5.h"

#include "foundation/text/RegexLocale.h"

#include <pcre2.h>

#include <QString>
#include <algorithm>
#include <climits>
#include <vector>

namespace {

// The option bits that the library knows by another name. Extra (its
// meaning is always on here), NoUTF8Check (input is always checked: an
// unchecked invalid subject is undefined behaviour in the library) and
// Partial (a match-time option here) are kept in the option word only.
struct OptionBit {
    uint16_t option;
    uint32_t library;
};
// Read in both directions: ToLibraryOptions maps these bits before compiling, and GetOptions maps
// the library's answer back. A row added here takes effect in both.
constexpr OptionBit CompileOptionBits[] = {
    {RegexOptions::Anchored, PCRE2_ANCHORED},
    {RegexOptions::Caseless, PCRE2_CASELESS},
    {RegexOptions::DollarEndOnly, PCRE2_DOLLAR_ENDONLY},
    {RegexOptions::DotAll, PCRE2_DOTALL},
    {RegexOptions::Extended, PCRE2_EXTENDED},
    {RegexOptions::Multiline, PCRE2_MULTILINE},
    {RegexOptions::Ungreedy, PCRE2_UNGREEDY},
    {RegexOptions::NoAutoCapture, PCRE2_NO_AUTO_CAPTURE},
    {RegexOptions::UTF8, PCRE2_UTF},
    {RegexOptions::AutoCallout, PCRE2_AUTO_CALLOUT},
};
// The library is not told of these bits at compile time and cannot report them, so GetOptions
// takes them from FOptions.
constexpr uint16_t OptionsKeptHere = RegexOptions::Extra | RegexOptions::NoUTF8Check | RegexOptions::Partial;

// A bit without a row in the table is dropped silently; that is how the three options kept here
// stay out of pcre2_compile.
uint32_t ToLibraryOptions(uint16_t options) {
    uint32_t result = 0;
    for (const auto& bit : CompileOptionBits)
        if (options & bit.option)
            result |= bit.library;
    return result;
}

// Match-time bits come from two sources: the flags of the single call, and the Partial bit in the
// option word the expression was created with.
uint32_t ToLibraryExecFlags(TRegexExecFlags flags, uint16_t options) {
    const auto f = uint8_t(flags);
    uint32_t result = 0;
    if (f & uint8_t(TRegexExecFlags::Anchored))
        result |= PCRE2_ANCHORED;
    if (f & uint8_t(TRegexExecFlags::NotBOL))
        result |= PCRE2_NOTBOL;
    if (f & uint8_t(TRegexExecFlags::NotEOL))
        result |= PCRE2_NOTEOL;
    if (f & uint8_t(TRegexExecFlags::NotEmpty))
        result |= PCRE2_NOTEMPTY;
    // With the soft form the library prefers a full match and reports PCRE2_ERROR_PARTIAL only
    // when there is none. Run does not count that code as a match but raises it as an error.
    if (options & RegexOptions::Partial)
        result |= PCRE2_PARTIAL_SOFT;
    return result;
}

// The program's texts for the library's failures, by meaning.
std::string ErrorCodeText(int code) {
    // The library's codes are negative and ERR1 is the highest of the UTF-8 group, so the range
    // test runs from ERR1 downwards.
    if (code <= PCRE2_ERROR_UTF8_ERR1 && code >= PCRE2_ERROR_UTF8_ERR21)
        return "PCRE_ERROR_BADUTF8";
    switch (code) {
    case PCRE2_ERROR_NOMATCH:
        return "PCRE_ERROR_NOMATCH";
    case PCRE2_ERROR_NULL:
        return "PCRE_ERROR_NULL";
    case PCRE2_ERROR_BADOPTION:
        return "PCRE_ERROR_BADOPTION";
    case PCRE2_ERROR_BADMAGIC:
    case PCRE2_ERROR_BADMODE:
        return "PCRE_ERROR_BADMAGIC";
    case PCRE2_ERROR_NOMEMORY:
        return "PCRE_ERROR_NOMEMORY";
    case PCRE2_ERROR_NOSUBSTRING:
        return "PCRE_ERROR_NOSUBSTRING";
    // The limits on matching effort share one text. A JIT stack overflow gets here only if Run did
    // not repeat the match with the interpreter.
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
        return "PCRE_ERROR_STATEMENT_TO_COMPLEX";
    case PCRE2_ERROR_BADUTFOFFSET:
        return "PCRE_ERROR_BADUTF8_OFFSET";
    case PCRE2_ERROR_PARTIAL:
        return "PCRE_ERROR_PARTIAL";
    case PCRE2_ERROR_INTERNAL:
    case PCRE2_ERROR_INTERNAL_DUPMATCH:
        return "PCRE_ERROR_INTERNAL";
    default:
        return "Unknown PCRE error code " + std::to_string(code);
    }
}

[[noreturn]] void RaiseLibraryError(int code) {
    throw ERegexException(ErrorCodeText(code));
}

// The library returns the length of the text, or a negative value when it does not know the code
// or the buffer is too short; the bare number then has to do.
std::string LibraryMessage(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    return n < 0 ? "error " + std::to_string(code) : std::string(reinterpret_cast<const char*>(buffer), size_t(n));
}

// Takes an end offset, not a length: ("abcdef", 2, 4) gives "cd". An unset group, whose start is
// -1, gives the empty string instead of an exception from substr.
std::string Substring(const std::string& s, int start, int end) {
    return start < 0 || end < start ? std::string() : s.substr(size_t(start), size_t(end - start));
}

void CheckIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// These blocks are allocated by the library, so its own free functions must release them; the
// deleters tie that to unique_ptr, also when a constructor throws halfway.
struct CodeDeleter {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

// ---------------------------------------------------------------------------

class TNameIndexLookup final : public INameIndexLookup {
public:
    // Find returns the first entry not below the name, which may be a different, larger name or
    // the end; hence both tests before the number is used.
    int IndexOf(const std::string& name) const override {
        auto it = Find(name);
        return it != FItems.end() && it->first == name ? it->second : -1;
    }
    // Inserting at the position found keeps FItems sorted, which the binary search in Find depends
    // on. As a result Item counts in byte order of the names, not in order of group numbers.
    void Add(const std::string& name, int number) override {
        auto it = Find(name);
        if (it != FItems.end() && it->first == name)
            throw Exception("String list does not allow duplicates");
        FItems.insert(it, {name, number});
    }
    int Count() const override { return int(FItems.size()); }
    std::pair<std::string, int> Item(int index) const override {
        CheckIndex(index, Count());
        return FItems[size_t(index)];
    }

private:
    using Items = std::vector<std::pair<std::string, int>>;
    Items::const_iterator Find(const std::string& name) const {
        return std::lower_bound(FItems.begin(), FItems.end(), name,
                                [](const auto& item, const std::string& n) { return item.first < n; });
    }
    Items FItems;
};

// Declared ahead because a group holds its match while the match creates groups; the group's
// methods are therefore defined after the body of TRegexMatch.
class TRegexMatch;

// A light view of one group: it stores just the match and a number, and works out text and
// position from the match's offsets on each call.
class TRegexCaptureGroup final : public ICaptureGroup {
public:
    TRegexCaptureGroup(std::shared_ptr<const TRegexMatch> match, int number)
        : FMatch(std::move(match)), FNumber(number) {}
    bool Success() const override;
    std::string Value() const override;
    int Index() const override;
    int Length() const override;

private:
    std::shared_ptr<const TRegexMatch> FMatch; // keeps the match alive
    int FNumber;
};

// One object serves as the match and as the collection of its own groups. Its data is set in the
// constructor and not changed afterwards. It must be held by a shared_ptr, because Groups and Item
// call shared_from_this.
class TRegexMatch final : public IMatch,
                          public ICaptureGroupCollection,
                          public std::enable_shared_from_this<TRegexMatch> {
public:
    // offsets: a start and an end per group, -1 for a group that did not
    // take part; empty for a failed match.
    TRegexMatch(std::shared_ptr<const std::string> subject, std::vector<int> offsets,
                std::shared_ptr<const INameIndexLookup> names)
        : FSubject(std::move(subject)), FOffsets(std::move(offsets)), FNames(std::move(names)) {}

    // Group n: its pair; -1 the text before the match, -2 the text after it.
    std::pair<int, int> Bounds(int n) const {
        // Tested first, so that after a failed match the numbers -1 and -2 are unset as well, and
        // FOffsets[0] and FOffsets[1] are not read from an empty vector.
        if (FOffsets.empty() || FOffsets[0] == -1)
            return {-1, -1};
        // Group n occupies entries 2n and 2n + 1, so group 3 is at 6 and 7.
        if (n >= 0 && n < GroupCount())
            return {FOffsets[size_t(2 * n)], FOffsets[size_t(2 * n + 1)]};
        // For the match "cd" in "abcdef" the offsets are 2 and 4: number -1 gives 0 to 2, "ab",
        // and number -2 gives 4 to 6, "ef".
        if (n == -1)
            return {0, FOffsets[0]};
        if (n == -2)
            return {FOffsets[1], int(FSubject->size())};
        // A number outside the groups is answered like a group that took no part, without an
        // exception. ItemByName relies on this when it passes INT_MIN.
        return {-1, -1};
    }
    // A group that took no part and a group that matched nothing both give the empty string;
    // Success tells them apart.
    std::string GroupValue(int n) const {
        auto [start, end] = Bounds(n);
        return Substring(*FSubject, start, end);
    }
    const std::string& Subject() const { return *FSubject; }
    int GroupCount() const { return int(FOffsets.size() / 2); }

    bool Success() const override { return Bounds(0).first != -1; }
    std::string Value() const override { return GroupValue(0); }
    int Index() const override { return Bounds(0).first; }
    // For a failed match both bounds are -1, so the length is 0 and not negative.
    int Length() const override {
        auto [start, end] = Bounds(0);
        return end - start;
    }
    // The collection shares ownership of this match, so it stays valid after the caller drops the
    // match. The cast is needed because shared_from_this yields a pointer to const here.
    std::shared_ptr<ICaptureGroupCollection> Groups() const override {
        return std::const_pointer_cast<TRegexMatch>(shared_from_this());
    }

    int Count() const override { return GroupCount(); }
    // The number is not checked here. A number past the last group gives a group object whose
    // Success is false.
    std::shared_ptr<ICaptureGroup> Item(int number) const override {
        return std::make_shared<TRegexCaptureGroup>(shared_from_this(), number);
    }
    std::shared_ptr<ICaptureGroup> ItemByName(const std::string& name) const override {
        // An unknown name must not fall on -1 (the text before the match).
        const int number = FNames->IndexOf(name);
        return Item(number < 0 ? INT_MIN : number);
    }

private:
    // Shared by the matches of one walk over a subject, so the text is copied once and not once
    // per match.
    std::shared_ptr<const std::string> FSubject;
    std::vector<int> FOffsets;
    // Shared with the expression, so names can still be looked up after the expression itself is
    // gone.
    std::shared_ptr<const INameIndexLookup> FNames;
};

bool TRegexCaptureGroup::Success() const {
    return FMatch->Bounds(FNumber).first != -1;
}
std::string TRegexCaptureGroup::Value() const {
    return FMatch->GroupValue(FNumber);
}
int TRegexCaptureGroup::Index() const {
    return FMatch->Bounds(FNumber).first;
}
// Gives 0 for an unset group, whose bounds are both -1.
int TRegexCaptureGroup::Length() const {
    auto [start, end] = FMatch->Bounds(FNumber);
    return end - start;
}

class TRegexMatchCollection final : public IMatchCollection {
public:
    // Null is refused on entry, so Item does not have to deal with null matches.
    void Add(IMatchPtr match) {
        if (!match)
            throw Exception("Assertion failure (pcre5)");
        FItems.push_back(std::move(match));
    }
    int Count() const override { return int(FItems.size()); }
    IMatchPtr Item(int index) const override {
        CheckIndex(index, Count());
        return FItems[size_t(index)];
    }

private:
    std::vector<IMatchPtr> FItems;
};

class TRegexStringCollection final : public IStringCollection {
public:
    void Add(std::string s) { FItems.push_back(std::move(s)); }
    int Count() const override { return int(FItems.size()); }
    std::string Item(int index) const override {
        CheckIndex(index, Count());
        return FItems[size_t(index)];
    }

private:
    std::vector<std::string> FItems;
};

// ---------------------------------------------------------------------------

class TRegex final : public IRegex, public IRegexInfo {
public:
    TRegex(std::string pattern, uint16_t options, const std::string& localeName);

    using IRegex::Match;
    // The match block is needed during the call alone: the result holds its own offsets and its
    // own copy of the subject, so the caller's string may change afterwards.
    IMatchPtr Match(const std::string& subject, int start, TRegexExecFlags flags) const override {
        const MatchData data = NewMatchData();
        return MatchShared(std::make_shared<const std::string>(subject), start, flags, data.get());
    }
    using IRegex::IsMatch;
    bool IsMatch(const std::string& subject, int start, TRegexExecFlags flags) const override;
    // Runs the whole walk before returning, so the collection is complete and an error at a later
    // match means no collection at all.
    std::shared_ptr<IMatchCollection> Matches(const std::string& subject, TRegexExecFlags flags) const override {
        auto result = std::make_shared<TRegexMatchCollection>();
        Walk(subject, 0, flags, [&](const std::shared_ptr<TRegexMatch>& m) { result->Add(m); });
        return result;
    }
    using IRegex::ForEachMatch;
    void ForEachMatch(const std::string& subject, int start, TRegexExecFlags flags,
                      const TRegexMatchCallback& callback) const override {
        // An empty callback makes the call do nothing; the subject is not searched.
        if (callback)
            Walk(subject, start, flags, [&](const std::shared_ptr<TRegexMatch>& m) { callback(m); });
    }
    std::shared_ptr<IStringCollection> Split(const std::string& subject, uint8_t splitOptions,
                                             TRegexExecFlags flags) const override;
    std::string Replace(const std::string& subject, const std::string& replacementTemplate,
                        TRegexExecFlags flags) const override;
    std::string Replace(const std::string& subject, const TRegexMatchEvaluator& evaluator,
                        TRegexExecFlags flags) const override;
    std::string ReplaceWithin(const std::string& subject, const std::string& replacementTemplate, size_t maxSize,
                              TRegexExecFlags flags) const override;

    uint16_t GetOptions() const override;
    std::string GetPattern() const override { return FPattern; }
    const uint8_t* GetTables() const override { return FLocale.Tables(); }

    int GetCompiledSize() const override { return int(Info<size_t>(PCRE2_INFO_SIZE)); }
    int GetCaptureCount() const override { return int(Info<uint32_t>(PCRE2_INFO_CAPTURECOUNT)); }
    int GetBackrefMax() const override { return int(Info<uint32_t>(PCRE2_INFO_BACKREFMAX)); }
    int GetFirstByte() const override;
    // The table belongs to the compiled code and is valid as long as this expression; the pointer
    // is null when the library built no table.
    const uint8_t* GetFirstTable() const override { return Info<const uint8_t*>(PCRE2_INFO_FIRSTBITMAP); }
    int GetLastLiteral() const override;
    std::string GetLocaleName() const override { return FLocale.Name(); }
    int GetNameCount() const override { return FNames->Count(); }
    std::pair<std::string, int> GetNameEntry(int index) const override { return FNames->Item(index); }

private:
    // T must be exactly the type the library writes for the item: size_t for the size, uint32_t
    // for counts and options, a pointer for tables. A narrower type would let the library write
    // past value.
    template <typename T>
    T Info(uint32_t what) const {
        T value{};
        const int rc = pcre2_pattern_info(FCode.get(), what, &value);
        if (rc < 0)
            RaiseLibraryError(rc);
        return value;
    }
    MatchData NewMatchData() const;
    std::string ReplaceUpTo(const std::string& subject, const TRegexMatchEvaluator& evaluator, TRegexExecFlags flags,
                            size_t maxSize) const;
    // Runs the library at start (inside the subject): true for a match,
    // false for none; any other outcome raises its error.
    bool Run(const std::string& subject, int start, TRegexExecFlags flags, pcre2_match_data* data) const;
    std::shared_ptr<TRegexMatch> MatchShared(std::shared_ptr<const std::string> subject, int start,
                                             TRegexExecFlags flags, pcre2_match_data* data) const;
    // Calls step with each successive match of the subject from start.
    template <typename Step>
    void Walk(const std::string& subject, int start, TRegexExecFlags flags, Step step) const;

    std::string FPattern;
    // The word as the caller gave it. The library may add options while compiling; GetOptions
    // reports those, this field does not.
    uint16_t FOptions;
    // The compiled code keeps just a pointer to the character tables, so FLocale is declared
    // before FCode and destroyed after it.
    TRegexLocale FLocale;
    std::unique_ptr<pcre2_code, CodeDeleter> FCode;
    // Tells Run that a JIT stack overflow can be answered by repeating the match with the
    // interpreter.
    bool FJitCompiled = false;
    std::shared_ptr<TNameIndexLookup> FNames;
};

TRegex::TRegex(std::string pattern, uint16_t options, const std::string& localeName)
    : FPattern(std::move(pattern)), FOptions(options), FLocale(localeName),
      FNames(std::make_shared<TNameIndexLookup>()) {
    // Needed only to hand the character tables to the compiler; it can be freed at the end of the
    // constructor because the compiled code does not refer to it.
    std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(pcre2_compile_context_create(nullptr));
    if (!context)
        throw std::bad_alloc();
    // Without tables from the locale the library's built-in ones stay in force.
    if (FLocale.Tables())
        pcre2_set_character_tables(context.get(), FLocale.Tables());
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // The length is passed explicitly, so a zero byte inside the pattern does not end it. On
    // failure errorOffset counts bytes, not characters.
    FCode.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(FPattern.data()), FPattern.size(),
                              ToLibraryOptions(options), &error, &errorOffset, context.get()));
    if (!FCode)
        throw ERegexException("Invalid Pattern '" + FPattern + "': error at position " +
                              std::to_string(errorOffset) + ": " + LibraryMessage(error));

    // Studied only when the start of a match is not already known.
    const bool anchored = Info<uint32_t>(PCRE2_INFO_ALLOPTIONS) & PCRE2_ANCHORED;
    // "abc" has the known first byte 97 and is left to the interpreter, as is "^abc", which the
    // library marks as anchored itself. "[ab]c" has no single first byte and goes to the JIT
    // compiler.
    if (!anchored && GetFirstByte() < 0) {
        const int rc = pcre2_jit_compile(FCode.get(), PCRE2_JIT_COMPLETE);
        // Without JIT support or executable memory the interpreter matches
        // the same way, so only a fault of another kind is an error.
        if (rc == 0)
            FJitCompiled = true;
        else if (rc != PCRE2_ERROR_JIT_BADOPTION && rc != PCRE2_ERROR_NOMEMORY)
            throw ERegexException("Failed to study pattern'" + FPattern + "' : " + LibraryMessage(rc));
    }

    const uint32_t nameCount = Info<uint32_t>(PCRE2_INFO_NAMECOUNT);
    if (nameCount > 0) {
        // Entries have a fixed size: two bytes with the group number, then the name with a
        // terminating zero, padded to the longest name. The loop therefore advances by entrySize
        // and not by the length of the name.
        const uint32_t entrySize = Info<uint32_t>(PCRE2_INFO_NAMEENTRYSIZE);
        auto entry = Info<PCRE2_SPTR>(PCRE2_INFO_NAMETABLE);
        for (uint32_t i = 0; i < nameCount; ++i, entry += entrySize) {
            // High byte first: the bytes 1 and 4 make group 260.
            const int number = (entry[0] << 8) | entry[1];
            std::string name(reinterpret_cast<const char*>(entry + 2));
            // A name given twice ((?J) patterns) keeps its first group.
            if (FNames->IndexOf(name) < 0)
                FNames->Add(name, number);
        }
    }
}

// Sized from the pattern: one pair for the whole match and one for each group, whether or not it
// takes part. The number of pairs becomes the match's GroupCount.
MatchData TRegex::NewMatchData() const {
    MatchData data(pcre2_match_data_create_from_pattern(FCode.get(), nullptr));
    if (!data)
        throw std::bad_alloc();
    return data;
}

// The caller must have checked that start lies within the subject; it is handed to the library as
// it is.
bool TRegex::Run(const std::string& subject, int start, TRegexExecFlags flags, pcre2_match_data* data) const {
    // Offsets are kept as int throughout, so a longer subject could not be described.
    if (subject.size() > size_t(INT_MAX))
        throw ERangeError(QStringLiteral("Subject too long for a regular expression"));
    // The second attempt differs from the first in nothing but the extra bit.
    auto run = [&](uint32_t extra) {
        return pcre2_match(FCode.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                           PCRE2_SIZE(start), ToLibraryExecFlags(flags, FOptions) | extra, data, nullptr);
    };
    int rc = run(0);
    // The machine code has a small fixed stack; the interpreter does not.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT && FJitCompiled)
        rc = run(PCRE2_NO_JIT);
    // A positive value is one more than the highest group set, and 0 means that the groups did not
    // fit into the block. Both are matches, and IsMatch depends on the 0.
    if (rc >= 0)
        return true;
    if (rc != PCRE2_ERROR_NOMATCH)
        RaiseLibraryError(rc);
    return false;
}

// A start outside the subject is no match rather than an error; a start equal to the size is
// searched, since an empty match is possible there. The block is not tied to a pattern, so
// different expressions on a thread can share it.
bool TRegex::IsMatch(const std::string& subject, int start, TRegexExecFlags flags) const {
    if (start < 0 || size_t(start) > subject.size())
        return false;
    // One pair is enough to learn whether there is a match (the library
    // answers 0 when the groups do not fit), and the block is reused by
    // every call of this thread: a REGEXP filter calls this for every row.
    thread_local const MatchData data(pcre2_match_data_create(1, nullptr));
    if (!data)
        throw std::bad_alloc();
    return Run(subject, start, flags, data.get());
}

std::shared_ptr<TRegexMatch> TRegex::MatchShared(std::shared_ptr<const std::string> subject, int start,
                                                 TRegexExecFlags flags, pcre2_match_data* data) const {
    std::vector<int> offsets;
    // Run makes the same test, but it is not reached when start is out of range; testing here
    // first raises the error whatever the start.
    if (subject->size() > size_t(INT_MAX))
        throw ERangeError(QStringLiteral("Subject too long for a regular expression"));
    // The order matters: the range tests guard Run. When one of the three fails, offsets stays
    // empty, which TRegexMatch takes as a failed match, so callers get an object and not null.
    if (start >= 0 && size_t(start) <= subject->size() && Run(*subject, start, flags, data)) {
        const uint32_t pairs = pcre2_get_ovector_count(data);
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        offsets.resize(size_t(pairs) * 2);
        // Copied out because the next search overwrites the block. With "(a)|(b)" on "b" the
        // result is 0, 1, -1, -1, 0, 1: group 1 took no part.
        for (size_t i = 0; i < offsets.size(); ++i)
            offsets[i] = ovector[i] == PCRE2_UNSET ? -1 : int(ovector[i]);
    }
    return std::make_shared<TRegexMatch>(std::move(subject), std::move(offsets), FNames);
}

// The one loop behind Matches, ForEachMatch, Split and the replacements. It works on a single copy
// of the subject and a single match block; an exception thrown by step ends the walk and reaches
// the caller.
template <typename Step>
void TRegex::Walk(const std::string& subject, int start, TRegexExecFlags flags, Step step) const {
    auto shared = std::make_shared<const std::string>(subject);
    const MatchData data = NewMatchData();
    const bool utf8 = FOptions & RegexOptions::UTF8;
    // The cast makes a negative start huge, so the loop does not run at all. A start equal to the
    // size is still tried, to find an empty match at the end.
    while (size_t(start) <= subject.size()) {
        auto match = MatchShared(shared, start, flags, data.get());
        if (!match->Success())
            return;
        step(match);
        // The next search starts where this match ends; after an empty
        // match one whole character further (a start inside a UTF-8
        // character is an error of the library, not a place to search).
        start = match->Index() + match->Length();
        // Without this step an empty match would be found again and again at the same place. "x*"
        // on "axb" gives an empty match at 0, "x" at 1, and empty matches at 2 and 3; start is
        // then 4 and the loop ends.
        if (match->Length() == 0) {
            ++start;
            // Continuation bytes have the form 10xxxxxx. After an empty match before a two-byte
            // character, start moves on by one, finds the second byte and skips it too.
            while (utf8 && size_t(start) < subject.size() && (uint8_t(subject[size_t(start)]) & 0xC0) == 0x80)
                ++start;
        }
    }
}

// Splitting "a,b" at "," gives "a" and "b"; with IncludeMatches it gives "a", "," and "b".
// Captured groups are added whatever the option says, after the match they belong to.
std::shared_ptr<IStringCollection> TRegex::Split(const std::string& subject, uint8_t splitOptions,
                                                 TRegexExecFlags flags) const {
    auto result = std::make_shared<TRegexStringCollection>();
    int previousEnd = 0;
    Walk(subject, 0, flags, [&](const std::shared_ptr<TRegexMatch>& m) {
        result->Add(Substring(subject, previousEnd, m->Index()));
        if (splitOptions & RegexSplitOptions::IncludeMatches)
            result->Add(m->Value());
        // Groups that took no part are left out, so the number of items per match can vary; a
        // group that matched nothing adds an empty item.
        for (int g = 1; g < m->GroupCount(); ++g)
            if (m->Bounds(g).first != -1)
                result->Add(m->GroupValue(g));
        previousEnd = m->Index() + m->Length();
    });
    // The rest is added even when empty: "a," split at "," ends with an empty item, and a subject
    // without a match comes back as the single item.
    result->Add(subject.substr(size_t(previousEnd)));
    return result;
}

// An empty evaluator leaves the subject unchanged; calling it would throw std::bad_function_call.
std::string TRegex::Replace(const std::string& subject, const TRegexMatchEvaluator& evaluator,
                            TRegexExecFlags flags) const {
    if (!evaluator)
        return subject;
    return ReplaceUpTo(subject, evaluator, flags, std::string::npos);
}

std::string TRegex::ReplaceUpTo(const std::string& subject, const TRegexMatchEvaluator& evaluator,
                                TRegexExecFlags flags, size_t maxSize) const {
    std::string result;
    int previousEnd = 0;
    Walk(subject, 0, flags, [&](const std::shared_ptr<TRegexMatch>& m) {
        // Copies the text between the previous match and this one. The evaluator's answer is
        // appended as it is and not searched again.
        result.append(subject, size_t(previousEnd), size_t(m->Index() - previousEnd));
        result += evaluator(m);
        previousEnd = m->Index() + m->Length();
        // Tested after every replacement, so an expansion that grows stops early and not when it
        // is complete. With a limit of 5, replacing each "a" of "aaa" by "xx" reaches 2, 4 and
        // then 6 bytes, and throws.
        if (result.size() > maxSize)
            throw ERangeError(QStringLiteral("Replacement result longer than %1 bytes").arg(maxSize));
    });
    result.append(subject, size_t(previousEnd));
    // The text after the last match has not been counted yet. With std::string::npos as the limit
    // neither test can be true.
    if (result.size() > maxSize)
        throw ERangeError(QStringLiteral("Replacement result longer than %1 bytes").arg(maxSize));
    return result;
}

// The expression that finds the "$" variables of a replacement template.
const IRegex& TemplateExpression() {
    // Compiled once, on first use. Group 1 is the variable without its "$", group 2 the name
    // between braces. A "$" that starts no variable, as in "$x", is not matched and stays literal
    // text.
    static const IRegexPtr expression = RegexCreate(R"(\$(\d+|\$|&|`|''|\+|_|{([^}]*)}))");
    return *expression;
}

// A replacement template read once: literal text and "$" variables in turn.
class TReplacementTemplate {
public:
    // Names are looked up and numbers converted once here, so that expanding a match is plain
    // concatenation.
    TReplacementTemplate(const std::string& replacementTemplate, const INameIndexLookup& names) {
        int previousEnd = 0;
        TemplateExpression().ForEachMatch(replacementTemplate, [&](const IMatchPtr& variable) {
            AddLiteral(Substring(replacementTemplate, previousEnd, variable->Index()));
            previousEnd = variable->Index() + variable->Length();
            const auto groups = variable->Groups();
            const std::string name = groups->Item(1)->Value();
            // Each alternative of group 1 needs at least one character, so name[0] is a character
            // of the variable. It decides the kind of the piece.
            Piece piece{name[0], {}, 0};
            if (piece.kind == '$') {
                // "$$" stands for one dollar sign and becomes literal text, so it needs no case in
                // Expand.
                AddLiteral("$");
                return;
            }
            if (piece.kind == '{') {
                piece.text = groups->Item(2)->Value();
                // An unknown name is stored as -1 and not reported yet; Expand raises the error
                // when a match needs it.
                piece.number = names.IndexOf(piece.text);
            } else if (piece.kind >= '0' && piece.kind <= '9') {
                // A number too long for an integer is as invalid as any
                // other number past the last group.
                long long number = 0;
                // "$99999999999" ends at INT_MAX. Limiting after each digit also keeps the product
                // within long long, however many digits follow.
                for (char c : name)
                    number = std::min(number * 10 + (c - '0'), (long long)INT_MAX);
                // One kind for all digits, which Expand handles in its default branch. All the
                // digits belong to the number, so "$12" means group 12 and not group 1 followed by
                // "2".
                piece.kind = '0';
                piece.number = int(number);
            }
            FPieces.push_back(std::move(piece));
        });
        // Literal text after the last variable, or the whole template when it has none.
        AddLiteral(replacementTemplate.substr(size_t(previousEnd)));
    }

    // The template filled from one match. Unknown groups are errors only
    // here, so a subject without a match never raises them.
    std::string Expand(const TRegexMatch& match) const {
        std::string out;
        for (const Piece& piece : FPieces) {
            switch (piece.kind) {
            case 0:
                out += piece.text;
                break;
            case '&':
                out += match.GroupValue(0);
                break;
            case '`':
                out += match.GroupValue(-1);
                break;
            case '\'':
                out += match.GroupValue(-2);
                break;
            case '+':
                // The group with the highest number, even if it took no part and so gives nothing.
                // Two groups make GroupCount 3, hence group 2; a pattern without groups gives the
                // whole match.
                out += match.GroupValue(std::max(match.GroupCount() - 1, 0));
                break;
            case '_':
                out += match.Subject();
                break;
            case '{':
                if (piece.number < 0)
                    throw ERegexBadGroupName("Invalid group name '" + piece.text + "'");
                // The number came from the name table of the same expression, so it needs no upper
                // test.
                out += match.GroupValue(piece.number);
                break;
            default:
                // GroupValue would quietly give an empty string here, so the test has to come
                // first. With two groups GroupCount is 3: "$2" is accepted and "$3" throws.
                if (piece.number >= match.GroupCount())
                    throw ERegexInvalidSubstitutionGroup("Invalid substitution variable $" +
                                                         std::to_string(piece.number));
                out += match.GroupValue(piece.number);
                break;
            }
        }
        return out;
    }

private:
    struct Piece {
        char kind;        // 0 literal text, else the variable's first character ('0' for a number)
        std::string text; // the literal text, or the group name of ${name}
        int number;       // the group number of $n and ${name} (-1: no such name)
    };
    // Joins neighbouring literals, so "a$$b" becomes the single piece "a$b". Empty text adds no
    // piece.
    void AddLiteral(const std::string& text) {
        if (text.empty())
            return;
        if (!FPieces.empty() && FPieces.back().kind == 0)
            FPieces.back().text += text;
        else
            FPieces.push_back(Piece{0, text, 0});
    }
    std::vector<Piece> FPieces;
};

std::string TRegex::Replace(const std::string& subject, const std::string& replacementTemplate,
                            TRegexExecFlags flags) const {
    return ReplaceWithin(subject, replacementTemplate, std::string::npos, flags);
}

// The template is parsed once even if nothing matches; maxSize limits the whole result in bytes,
// unreplaced text included.
std::string TRegex::ReplaceWithin(const std::string& subject, const std::string& replacementTemplate,
                                  size_t maxSize, TRegexExecFlags flags) const {
    const TReplacementTemplate parsed(replacementTemplate, *FNames);
    // The lambda refers to parsed on this stack, which is sound because ReplaceUpTo finishes
    // before the return. The cast holds because Walk passes on nothing but the TRegexMatch objects
    // made by MatchShared.
    return ReplaceUpTo(
        subject,
        TRegexMatchEvaluator([&](const IMatchPtr& m) { return parsed.Expand(static_cast<const TRegexMatch&>(*m)); }),
        flags, maxSize);
}

// Asks the library and not FOptions alone, because compiling can add options: a pattern that
// starts with (*UTF) reports UTF8, and "^abc" without Multiline reports Anchored.
uint16_t TRegex::GetOptions() const {
    const uint32_t all = Info<uint32_t>(PCRE2_INFO_ALLOPTIONS);
    uint16_t result = FOptions & OptionsKeptHere;
    for (const auto& bit : CompileOptionBits)
        if (all & bit.library)
            result |= bit.option;
    return result;
}

// A value from 0 up is the byte a match must start with, -2 means that a match can start only at
// the beginning of the subject or after a newline, and -1 means nothing is known. The constructor
// treats both negative values as unknown.
int TRegex::GetFirstByte() const {
    switch (Info<uint32_t>(PCRE2_INFO_FIRSTCODETYPE)) {
    case 1:
        return int(Info<uint32_t>(PCRE2_INFO_FIRSTCODEUNIT));
    case 2:
        return -2;
    default:
        return -1;
    }
}

// The last literal byte that a match must contain apart from its start, or -1 when the library
// recorded none.
int TRegex::GetLastLiteral() const {
    if (Info<uint32_t>(PCRE2_INFO_LASTCODETYPE) == 0)
        return -1;
    return int(Info<uint32_t>(PCRE2_INFO_LASTCODEUNIT));
}

} // namespace

// No options and the "C" locale. The shorter factories end in RegexCreateWithLocale, so a pattern
// that does not compile raises ERegexException from each of them.
IRegexPtr RegexCreate(const std::string& pattern) {
    return RegexCreateWithLocale(pattern, 0, "C");
}

IRegexPtr RegexCreateWithOptions(const std::string& pattern, uint16_t options) {
    return RegexCreateWithLocale(pattern, options, "C");
}

// The constructor does all the compiling, so a returned expression is ready for matching; on
// failure the exception leaves no half-built object behind.
IRegexPtr RegexCreateWithLocale(const std::string& pattern, uint16_t options, const std::string& localeName) {
    return std::make_shared<TRegex>(pattern, options, localeName);
}
