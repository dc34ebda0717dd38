#pragma once
// The regular-expression facade: every regular expression of the program is
// compiled once into an IRegex and matched through it.
//
// Patterns and subjects are 8-bit strings: UTF-8 when compiled with
// RegexOptions::UTF8, otherwise bytes of a code page whose character tables
// are chosen by a locale name ("C": the library's built-in ASCII tables; a
// decimal locale identifier such as "1253": the tables of that locale's code
// page; any other name: the tables of locale 1033). All positions are 0-based
// byte offsets into the subject. \d and \w never use Unicode properties.
//
// Ownership: the interfaces are handed out as std::shared_ptr. A match keeps
// its own copy of the subject, so it stays valid after the regex is gone; a
// capture group keeps its match alive. An IRegex is immutable after creation
// and may be used from several threads at once.

#include "foundation/base/ovExceptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

// Compile options (the option word).
namespace RegexOptions {
constexpr uint16_t Anchored = 0x0001;
constexpr uint16_t Caseless = 0x0002;
constexpr uint16_t DollarEndOnly = 0x0004; // "$" matches only at the very end
constexpr uint16_t DotAll = 0x0008;        // "." matches a newline too
constexpr uint16_t Extended = 0x0010;      // white space and comments in the pattern ignored
constexpr uint16_t Extra = 0x0020;         // unknown escapes are errors (always so here)
constexpr uint16_t Multiline = 0x0040;
constexpr uint16_t Ungreedy = 0x0080;
constexpr uint16_t NoAutoCapture = 0x0100;
constexpr uint16_t UTF8 = 0x0200;
constexpr uint16_t NoUTF8Check = 0x0400; // kept, but UTF-8 input is still checked
constexpr uint16_t AutoCallout = 0x0800;
constexpr uint16_t Partial = 0x1000; // a partial match raises "PCRE_ERROR_PARTIAL"
} // namespace RegexOptions

// Execution flags of one match.
enum class TRegexExecFlags : uint8_t {
    None = 0,
    Anchored = 0x01, // the match must start at the start offset
    NotBOL = 0x02,   // the subject's start is not a line start
    NotEOL = 0x04,   // the subject's end is not a line end
    NotEmpty = 0x08, // an empty match is not a match
};
constexpr TRegexExecFlags operator|(TRegexExecFlags a, TRegexExecFlags b) {
    return TRegexExecFlags(uint8_t(a) | uint8_t(b));
}

// Split options.
namespace RegexSplitOptions {
constexpr uint8_t IncludeMatches = 0x01; // the text of every match becomes a piece too
}

class ERegexException : public Exception {
public:
    using Exception::Exception;
};
class ERegexInvalidSubstitutionGroup : public ERegexException {
public:
    using ERegexException::ERegexException;
};
class ERegexBadGroupName : public ERegexException {
public:
    using ERegexException::ERegexException;
};

class ICaptureGroup {
public:
    virtual ~ICaptureGroup() = default;
    virtual bool Success() const = 0;      // the group took part in the match
    virtual std::string Value() const = 0; // empty when it did not
    virtual int Index() const = 0;         // start offset; -1 when it did not
    virtual int Length() const = 0;
};

class ICaptureGroupCollection {
public:
    virtual ~ICaptureGroupCollection() = default;
    // Capture count + 1; 0 for a failed match.
    virtual int Count() const = 0;
    // Group n; -1 is the text before the match and -2 the text after it. A
    // number outside these gives a group that did not take part.
    virtual std::shared_ptr<ICaptureGroup> Item(int number) const = 0;
    // The group of that name (case-sensitive); a name the pattern does not
    // define gives a group that did not take part.
    virtual std::shared_ptr<ICaptureGroup> ItemByName(const std::string& name) const = 0;
};

// A match answers for group 0, the whole match.
class IMatch : public ICaptureGroup {
public:
    virtual std::shared_ptr<ICaptureGroupCollection> Groups() const = 0;
};
using IMatchPtr = std::shared_ptr<IMatch>;

class IMatchCollection {
public:
    virtual ~IMatchCollection() = default;
    virtual int Count() const = 0;
    virtual IMatchPtr Item(int index) const = 0; // ERangeError outside 0..Count()-1
};

class IStringCollection {
public:
    virtual ~IStringCollection() = default;
    virtual int Count() const = 0;
    virtual std::string Item(int index) const = 0; // ERangeError outside 0..Count()-1
};

// Group names of a pattern with their numbers, sorted by name.
class INameIndexLookup {
public:
    virtual ~INameIndexLookup() = default;
    virtual int IndexOf(const std::string& name) const = 0; // group number, -1 when unknown
    virtual void Add(const std::string& name, int number) = 0; // a name twice is an error
    virtual int Count() const = 0;
    virtual std::pair<std::string, int> Item(int index) const = 0;
};

using TRegexMatchCallback = std::function<void(const IMatchPtr&)>;
using TRegexMatchEvaluator = std::function<std::string(const IMatchPtr&)>;

class IRegex {
public:
    virtual ~IRegex() = default;

    // The first match at or after start. A failed match (also for a start
    // outside the subject) is a match whose Success() is false.
    virtual IMatchPtr Match(const std::string& subject, int start, TRegexExecFlags flags) const = 0;
    IMatchPtr Match(const std::string& subject, int start = 0) const {
        return Match(subject, start, TRegexExecFlags::None);
    }
    IMatchPtr Match(const std::string& subject, TRegexExecFlags flags) const { return Match(subject, 0, flags); }

    // Whether a match exists at or after start, without making a match.
    virtual bool IsMatch(const std::string& subject, int start, TRegexExecFlags flags) const = 0;
    bool IsMatch(const std::string& subject, int start = 0) const {
        return IsMatch(subject, start, TRegexExecFlags::None);
    }
    bool IsMatch(const std::string& subject, TRegexExecFlags flags) const { return IsMatch(subject, 0, flags); }

    // All successive matches: after a match the next search starts at its
    // end, and one character further after an empty match.
    virtual std::shared_ptr<IMatchCollection> Matches(const std::string& subject,
                                                      TRegexExecFlags flags = TRegexExecFlags::None) const = 0;
    // The same walk from a start offset; none for a start outside the subject.
    virtual void ForEachMatch(const std::string& subject, int start, TRegexExecFlags flags,
                              const TRegexMatchCallback& callback) const = 0;
    void ForEachMatch(const std::string& subject, TRegexExecFlags flags, const TRegexMatchCallback& callback) const {
        ForEachMatch(subject, 0, flags, callback);
    }
    void ForEachMatch(const std::string& subject, const TRegexMatchCallback& callback) const {
        ForEachMatch(subject, 0, TRegexExecFlags::None, callback);
    }

    // The text between the matches (also empty pieces, also the rest after
    // the last match); with IncludeMatches each match's text; the value of
    // every capture group that took part. No match: the whole subject.
    virtual std::shared_ptr<IStringCollection> Split(const std::string& subject, uint8_t splitOptions = 0,
                                                     TRegexExecFlags flags = TRegexExecFlags::None) const = 0;

    // Every match replaced by the template, whose "$" variables are: $$ a
    // dollar sign, $& the match, $` the text before it, $'' the text after
    // it, $+ the last group, $_ the whole subject, ${name} a named group, $n
    // group n. Anything else after a dollar sign stays as it is.
    virtual std::string Replace(const std::string& subject, const std::string& replacementTemplate,
                                TRegexExecFlags flags = TRegexExecFlags::None) const = 0;
    // Every match replaced by what the evaluator returns for it; the subject
    // unchanged when no evaluator is set.
    virtual std::string Replace(const std::string& subject, const TRegexMatchEvaluator& evaluator,
                                TRegexExecFlags flags = TRegexExecFlags::None) const = 0;
    // Replace with a template, for templates and patterns that come with
    // data: raises ERangeError as soon as the result would grow beyond
    // maxSize bytes, so that no rule can make a text grow without bound.
    virtual std::string ReplaceWithin(const std::string& subject, const std::string& replacementTemplate,
                                      size_t maxSize, TRegexExecFlags flags = TRegexExecFlags::None) const = 0;

    virtual uint16_t GetOptions() const = 0;
    virtual std::string GetPattern() const = 0;
    // The character tables of the locale; none for "C".
    virtual const uint8_t* GetTables() const = 0;
};
using IRegexPtr = std::shared_ptr<IRegex>;

// What the library knows about a compiled pattern. Every IRegex is one:
// std::dynamic_pointer_cast<IRegexInfo>(regex).
class IRegexInfo {
public:
    virtual ~IRegexInfo() = default;
    virtual int GetCompiledSize() const = 0;
    virtual int GetCaptureCount() const = 0;
    virtual int GetBackrefMax() const = 0;
    // The byte every match starts with; -1 none, -2 anchored at line starts.
    virtual int GetFirstByte() const = 0;
    // 256-bit table of the bytes a match can start with, or none; valid
    // while the regex lives.
    virtual const uint8_t* GetFirstTable() const = 0;
    // The last literal byte every match holds, -1 none.
    virtual int GetLastLiteral() const = 0;
    virtual std::string GetLocaleName() const = 0;
    virtual uint16_t GetOptions() const = 0;
    virtual std::string GetPattern() const = 0;
    virtual int GetNameCount() const = 0;
    virtual std::pair<std::string, int> GetNameEntry(int index) const = 0;
};

// Compile a pattern; a pattern that does not compile raises ERegexException
// "Invalid Pattern '%s': error at position %d: %s".
IRegexPtr RegexCreate(const std::string& pattern);
IRegexPtr RegexCreateWithOptions(const std::string& pattern, uint16_t options);
IRegexPtr RegexCreateWithLocale(const std::string& pattern, uint16_t options, const std::string& localeName);
