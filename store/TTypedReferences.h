#pragma once
// Typed references: what the user types into a reference box ("jn 3 16",
// "1jn3:5", "Gen 1-3") turned into candidate verses, proposals to pick
// from and a reference range. Class operations of the Bible volume, which
// takes them over; they work over the current language's sorted book-name
// list (BookPatterns) and its digits, and never throw.
//
// A candidate is an absolute verse index. The book-name part of the text is
// matched against the list entries that begin with its first letter; the
// longest prefix of the name that matches any entry wins, and the
// candidates of that prefix are ordered by their entry's score (see
// BookNameMatchScore), the best first.

#include "foundation/versification/ovConst.h"

#include <QString>
#include <QStringView>

#include <vector>

class TBibleModule;
class TTntStringList;

// A proposal: its display text and a book number or verse index.
struct TTypedProposal {
    QString Text;
    int Value = 0;
    bool operator==(const TTypedProposal&) const = default;
};
using TTypedProposals = std::vector<TTypedProposal>;

// How much of a typed book name must match: by default ever shorter
// prefixes are tried until one matches a name ("Jhon" finds John by "Jh");
// WholeName takes the name as typed or folded, or nothing ("Hezekiah" is
// no book).
enum class TBookNameMatch { Prefixes, WholeName };

class TTypedReferences {
public:
    // 0 when the first characters differ, 1 for a one-character text;
    // otherwise each further typed character is sought in the entry after
    // the previous one's place (characters compare exactly) and adds
    // 100000 - 1000 x its 1-based position there; 0 when one is missing.
    static int BookNameMatchScore(QStringView typed, QStringView entry);

    // The candidate verses of the text, best first, and the chapter and
    // verse typed (0 when not typed). Only verses the volume holds, when one
    // is given. The names list (sorted, each entry with its TBookNumber)
    // defaults to the language's book-name patterns. In a book of one
    // chapter a lone number is the verse ("Jude 3": Jude 1:3).
    static std::vector<int> FindBookCandidates(const QString& text, const TBibleModule* volume, int& chapter,
                                               int& verse, const TTntStringList* names = nullptr,
                                               TBookNameMatch match = TBookNameMatch::Prefixes);

    // The candidates as "John 3:16" texts (name form 3) with their verse
    // indexes.
    static void FillBookCompletions(const QString& text, const TBibleModule* volume, TTypedProposals& proposals,
                                    TBookNameMatch match = TBookNameMatch::Prefixes);

    // Proposals with book numbers, and the range of the first one (empty
    // when there is none). A range typed after a dash ("jn 3:1-5",
    // "jn 3:16-4:2") proposes the ranges of the candidates; booksOnly
    // proposes books and chapters where no verse was typed.
    static void ParseTypedReference(const QString& text, const TBibleModule* volume, TBCVR& range, bool booksOnly,
                                    int& chapter, int& verse, TTypedProposals& proposals);

    // The range of a picked proposal: its text parsed again, in the book it
    // stands for, with chapter and verse 0 where none was typed.
    static void GetCompletionRange(const TTypedProposals& proposals, int itemIndex, TBCVR& range, bool booksOnly,
                                   const TBibleModule* volume);

    // A range typed as "Gen 1-3" (whole chapters), "Gen 1:1-3", "Jn 3-4" or
    // "Gen 1-Ex 2".
    static void ParseTypedRange(const QString& text, TBCVR& range);
};
