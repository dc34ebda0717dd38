#pragma once
// Book names and book-name patterns from the language files. The current
// language's [Books] gives every book its full name (form 1), its short name
// (forms 2 and 3) and the form shown by default; [Search.Patterns] of one or
// more languages gives the sorted pattern list by which typed book names are
// recognised (GlobalUtils::MatchBookName). The pattern list is kept between
// runs in a cache file that is rebuilt when the set of languages or the date
// of one of their files changes.
//
// Everything here runs on the GUI thread: at start-up and before the forms
// are translated again after every change of language.

#include <QString>
#include <functional>
#include <string>

class TTntStringListWin9x;
class TbsPolyglotManager;

// The patterns (folded unless their line carried the flag "1"), sorted
// without regard to case, each with its TBookNumber. Empty until loaded.
const TTntStringListWin9x& BookPatterns();
// The length of the shortest pattern; the largest integer when there is none.
int MinPatternLength();
void FreeBookPatterns();

// Names of every book from [Books] of the current language: form 1
// "rc_bk_alias1_<n>", forms 2 and 3 "rc_bk_alias3_<n>" (empty when missing).
void LoadBookAliases();

// Builds the pattern list of the languages the language list names: "*"
// for all languages of the language folder; names of listed languages and
// "current", separated by commas; empty (or nothing listed) for English and
// the current language. The cache file is read when its signature matches,
// else the list is rebuilt from the language files and the cache rewritten.
void LoadBookPatterns(const std::string& languageList, const QString& cacheFileName);

// Book names, patterns (language list and cache file as above) and each
// book's display name, in the form [Books] "rc_bk_def_alias" selects (1 to
// 3; 1 otherwise); then the count of applied languages goes up. A failure
// shows the "Critical Error" box and skips the remaining steps.
void ApplyLanguageBookNames(const std::string& languageList, const QString& cacheFileName);
// How many times book names were applied: readers that keep words of the
// language (the reference words of the verse-reference reader) read them
// again when it changes. Safe from any thread.
int BookNamesGeneration();

// Applies the book names (the program's way: ApplyLanguageBookNames with its
// settings' language list and its cache file, LanguageStartup.h) before the
// manager's forms are translated again after a change of language, for as
// long as it lives.
class TLangChangingDelegate {
public:
    using TApply = std::function<void()>;
    TLangChangingDelegate(TbsPolyglotManager& manager, TApply apply);
    ~TLangChangingDelegate();
    TLangChangingDelegate(const TLangChangingDelegate&) = delete;
    TLangChangingDelegate& operator=(const TLangChangingDelegate&) = delete;

private:
    TbsPolyglotManager& FManager;
};
