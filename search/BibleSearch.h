#pragma once
// The Bible search (TBibleSearch): the verses of a range tested against a
// query, in one Bible after the other, and per Bible the hits (a verse and
// the verses a NEAR match took in) with, on demand, where the query's words
// lie in a verse's plain text. The query is the Boolean query language of
// SearchBnfParser.h, or a regular expression.
//
// The run reads the Bibles through ISearchBible, which the store side
// implements over its volumes (search/run/VolumeSearch.h); so this library
// stays below the store and a test or a benchmark can hand in verses it
// holds itself. Each verse is read once per run: a verse cache keeps the
// verses that NEAR may still reach as neighbours and, when the query has tag
// terms, their tagged text.
//
// Threads: a run keeps its working data to itself (parser, expression,
// verse cache), and what it uses besides (the foldings, the regex facade,
// the versification tables) is safe from any thread. A run may therefore go
// on a worker thread, provided the Bibles' reads are safe there and the
// callbacks are: they are called on the run's thread, so they touch no
// widget, and whatever they share with another thread is guarded (an atomic
// flag for the cancel, a queued call for the progress).

#include "foundation/versification/ovConst.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// How far NEAR reaches from a verse: through the whole Bible, or within the
// verse's book or chapter.
enum class TNearBreak : uint8_t { None = 0, Books = 1, Chapters = 2 };

class TModule;

// The options of a search with their defaults in the Bible search view. The
// view's record of a search adds the Bibles and its settings section. The
// book search gives one per module searched, with the words it looked for,
// to the book view that shows a found topic (which marks the words; the
// shell passes it on without knowing more of it).
struct TSearchParams {
    QString Query;
    // The query is a regular expression, not the Boolean query language.
    bool IsRegex = false;
    // Words side by side are joined by OR (else by AND).
    bool DefaultOr = false;
    TNearBreak NearBreak = TNearBreak::Books;
    bool WholeWords = false;
    // Ignore case and diacritics.
    bool IgnoreCase = true;
    // Distances of NEAR written without digits, and whether the bare "near"
    // counts in verses.
    int NearVerseDistance = 3;
    int NearWordDistance = 30;
    bool NearMeansVerses = true;
    // Regular expressions: repetitions match as little as they can.
    bool RegexUngreedy = false;

    // The book search: the module searched; 0 any word, 1 all words, 2 the
    // exact phrase, 3 a regular expression; whether subjects and content
    // were searched; the words to mark (one for a phrase or an expression).
    TModule* Module = nullptr;
    std::uint8_t SearchType = 0;
    bool SearchSubjects = true;
    bool SearchContent = true;
    QStringList Words;
};

// The verses a search tests: a mask over the absolute verse indexes
// 1..31102. Empty when made.
class TVerseMask {
public:
    static TVerseMask EntireBible();
    // Marks first..last (nothing when last < first); ERangeError for an
    // index outside 1..31102.
    void AddVerses(int first, int last);
    // Marks a book 1..66; ERangeError for another number.
    void AddBook(int book);
    bool Contains(int verseIndex) const {
        return verseIndex > 0 && verseIndex <= BibleVerseCount && FMarked[size_t(verseIndex)];
    }
    // The verses marked.
    int Count() const { return FCount; }

private:
    std::vector<bool> FMarked = std::vector<bool>(size_t(BibleVerseCount) + 1);
    int FCount = 0;
};

// The verses of a list of ranges (as the range texts and the named ranges
// give them): each range completed (a whole book or chapter becomes its
// verses, a Last of 0 is the First) and marked from its first verse to its
// last.
TVerseMask RangeToVerseMask(const TBCVRs& ranges);

// One verse as the search reads it: the plain text, tags stripped, and the
// text with its tags (only when asked for).
template <class Text>
struct TSearchVerse {
    Text Plain;
    Text Tagged;
};

// A Bible as the search reads it. A run calls it from the run's thread;
// a Bible that several runs search at once is read from all their threads.
class ISearchBible {
public:
    virtual ~ISearchBible() = default;
    // The verses the text covers (23146..31102 for a New Testament).
    virtual int FirstVerseIndex() const = 0;
    virtual int LastVerseIndex() const = 0;
    // A UTF-8 text is read wide through VerseWide; a text in a code page as
    // its bytes through Verse8Bit.
    virtual bool IsUtf8() const = 0;
    virtual int CodePage() const = 0;
    // Whether morphology codes compare exactly ("morph.case.sensitive"),
    // else without regard to case.
    virtual bool MorphCaseSensitive() const { return true; }
    // The verse with the search's text rules; empty for a verse the text
    // does not hold.
    virtual TSearchVerse<QString> VerseWide(int verseIndex, bool withTags) const = 0;
    // The verse's stored bytes in the Bible's code page.
    virtual TSearchVerse<std::string> Verse8Bit(int verseIndex, bool withTags) const = 0;
};
using ISearchBiblePtr = std::shared_ptr<const ISearchBible>;

// One hit: the first verse of the match and how many verses after it the
// match took in (0 but for NEAR).
struct TBSearchRec {
    int VerseIndex = 0;
    int Span = 0;
    bool operator==(const TBSearchRec&) const = default;
};

// The verses a hit covers.
inline TBCVR HitVerses(const TBSearchRec& hit) {
    return VerseIndexesToBCVR(hit.VerseIndex, hit.VerseIndex + hit.Span);
}

// A verse's plain text and where the hits lie in it: Hits.HitStarts and
// HitEnds are 0-based positions in Text (UTF-16 code units, ends after the
// hit), sorted by start; with the Boolean language HitWords numbers the
// query's words and the query's Strong's numbers and morphology terms are
// listed too.
struct TVerseHits {
    QString Text;
    TVsRef Hits;
};

class TSearchedBible;

// The hits in one Bible, ascending by verse. A NEAR match that began in an
// earlier verse is listed from there; one verse is listed once, with the
// longest span found for it.
class TSearchResults {
public:
    // The Bible's position in the list the run was given.
    size_t BibleIndex() const { return FBibleIndex; }
    const std::vector<TBSearchRec>& Hits() const { return FHits; }
    // Where the query finds its words, or the expression its matches, in a
    // verse (any verse of the Bible, not only a hit): read again and worked
    // out when asked, as the results list shows verses. Safe from any thread
    // on which the Bible may be read.
    TVerseHits VerseHits(int verseIndex) const;

private:
    friend class TBibleSearch;
    TSearchResults(std::shared_ptr<const TSearchedBible> searched, size_t bibleIndex);
    // Adds a hit in its place: a verse already listed keeps one hit with
    // the longer span.
    void AddHit(const TBSearchRec& hit);

    std::shared_ptr<const TSearchedBible> FSearched;
    size_t FBibleIndex;
    std::vector<TBSearchRec> FHits;
};

// Where a run is, reported at each percent of a Bible's range.
struct TSearchProgress {
    size_t Bible = 0; // its position in the run's list
    int Tested = 0;   // verses of the range tested so far in this Bible
    int Count = 0;    // verses of the range (also those the Bible lacks)
    int Hits = 0;     // hits so far in this Bible
    // Goes up by one at the first verse tested beyond it (Tested x 100 >
    // Percent x Count), so it is the share tested rounded up, one step a
    // verse at most.
    int Percent = 0;
};

// Both called on the run's thread.
struct TSearchCallbacks {
    // Asked before each verse; true ends the run.
    std::function<bool()> Cancelled;
    std::function<void(const TSearchProgress&)> Progress;
};

struct TBibleSearchOutcome {
    // One per Bible searched, in the order given: also one without hits, and
    // the one the run was cancelled in, with what was found so far. A query
    // without any term searches no Bible.
    std::vector<TSearchResults> Results;
    bool Cancelled = false;
};

// A search over several Bibles: made ready once (on any thread), then run
// (on a worker thread, say); the results outlive it.
class TBibleSearch {
public:
    // The query made ready for every Bible: parsed, or compiled as a regular
    // expression, for the Bible's code page. A query that cannot be read
    // raises BooleanSearchParseException (SearchBnfParser.h), an expression
    // that does not compile ERegexException (foundation/text/pcre5.h), with
    // the message to show.
    TBibleSearch(const std::vector<ISearchBiblePtr>& bibles, const TSearchParams& params);
    ~TBibleSearch();
    TBibleSearch(const TBibleSearch&) = delete;
    TBibleSearch& operator=(const TBibleSearch&) = delete;

    // Searches the range in every Bible in turn; one run at a time. Errors
    // of a Bible's reads (a text that cannot be opened) propagate.
    TBibleSearchOutcome Run(const TVerseMask& range, const TSearchCallbacks& callbacks = {});

private:
    std::vector<std::shared_ptr<TSearchedBible>> FSearched;
};
