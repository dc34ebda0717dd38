/*
 * Turns typed references into candidate verses, proposals to pick from and ranges.
 * FindBookCandidates does the shared work: it splits the text into name, chapter and verse, scores
 * the name against a sorted list and returns verse indexes, best first. ParseTypedReference builds
 * on it and reads what follows a range dash; GetCompletionRange and ParseTypedRange in turn run
 * ParseTypedReference on a picked proposal or on the sides of a range. Apart from one compiled
 * pattern nothing is kept between calls. Results go out through reference parameters that are
 * reset first, so a failure leaves a shorter or empty result.
 */
#include "store/TTypedReferences.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/system/DebugLog.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/BookNames.h"
#include "store/TBibleModule.h"

#include <algorithm>
#include <exception>

namespace {

qsizetype LeadingDigits(QStringView s) {
    qsizetype n = 0;
    while (n < s.size() && GlobalUtils::IsDigitOrLocalDigit(s[n]))
        ++n;
    return n;
}

// One list entry that matched. Several entries can name the same book, so a verse may turn up more
// than once in a pass, with different scores.
struct TCandidate {
    int verseIndex;
    int score;
};

// An entry whose object is not a TBookNumber counts as book 0.
int BookOfEntry(const TTntStringList& names, int index) {
    const auto* number = dynamic_cast<const TBookNumber*>(names.Objects(index));
    return number ? number->Book : 0;
}

// Empty when the book has no name of that form.
QString BookName(int book, int form) {
    const std::vector<TBookName>& names = BookInfos(book).Names;
    return size_t(form) < names.size() ? names[size_t(form)] : QString();
}

// A number below 255 in ASCII digits, else -1.
int SmallNumber(const std::string& digits) {
    int value = 0;
    return TryStrToInt(digits, value) && value < 255 ? value : -1;
}

} // namespace

// A greedy search from left to right, so letters found early score higher: "jn" finds its n at
// place 4 of "john" and scores 100000 - 4000 = 96000, but at place 2 of "jn" and scores 98000.
// Case counts here, although the caller's scan of the list ignores it for the first letter.
int TTypedReferences::BookNameMatchScore(QStringView typed, QStringView entry) {
    if (typed.isEmpty() || entry.isEmpty() || typed[0] != entry[0])
        return 0;
    if (typed.size() == 1)
        return 1;
    int score = 0;
    qsizetype i = 1; // 0-based place in the entry
    for (qsizetype p = 1; p < typed.size(); ++p) {
        while (i < entry.size() && entry[i] != typed[p])
            ++i;
        // The place only moves forward, so the letters must occur in the typed order: "jhn" fits
        // "john", "jnh" does not.
        if (i >= entry.size())
            return 0;
        score += 100000 - 1000 * int(i + 1);
        if (i == entry.size() - 1 && p == typed.size() - 1)
            break;
        ++i;
    }
    return score;
}

std::vector<int> TTypedReferences::FindBookCandidates(const QString& text, const TBibleModule* volume, int& chapter,
                                                      int& verse, const TTntStringList* names, TBookNameMatch match) {
    const bool wholeName = match == TBookNameMatch::WholeName;
    chapter = 0;
    verse = 0;
    std::vector<int> result;
    try {
        const QString t = TrimBlanksW(text);
        qsizetype nameEnd = t.size();
        // The name ends at the first digit that follows a non-digit. A number at the very start
        // therefore stays in the name: "1jn3:5" splits into "1jn" and "3:5".
        for (qsizetype i = 1; i < t.size(); ++i)
            if (GlobalUtils::IsDigitOrLocalDigit(t[i]) && !GlobalUtils::IsDigitOrLocalDigit(t[i - 1])) {
                nameEnd = i;
                break;
            }
        QString name = t.left(nameEnd);
        // "1 jn" and "1jn" are sought as the same name.
        name.remove(u' ');
        if (name.isEmpty())
            return result;
        const QStringView rest = QStringView(t).mid(nameEnd);
        const qsizetype chapterDigits = LeadingDigits(rest);
        // One character after the chapter is skipped, whatever it is, so "3:16", "3.16" and "3 16"
        // read alike. With two, as in "3: 16", no verse is read.
        const QStringView afterChapter = rest.mid(std::min(chapterDigits + 1, rest.size()));
        const qsizetype verseDigits = LeadingDigits(afterChapter);
        chapter = chapterDigits ? GlobalUtils::LocalDigitsToInt(rest.left(chapterDigits)) : 0;
        verse = verseDigits ? GlobalUtils::LocalDigitsToInt(afterChapter.left(verseDigits)) : 0;
        // A missing number is looked up as 1, so "jn" gives John 1:1, while the output parameters
        // keep 0 to show that nothing was typed.
        const int searchChapter = chapterDigits ? chapter : 1;
        const int searchVerse = verseDigits ? verse : 1;

        const TTntStringList& list = names ? *names : static_cast<const TTntStringList&>(BookPatterns());
        bool folded = false;
        for (qsizetype length = name.size(); length >= 1; --length) {
            const QString prefix = name.left(length);
            const QChar first = prefix[0].toLower();
            bool matched = false;
            std::vector<TCandidate> pass;
            int index = 0;
            // In the sorted list the single letter's place comes before the entries that begin
            // with it, so the scan starts there and ends at the first entry with another first
            // letter.
            list.Find(QString(prefix[0]), index);
            for (int i = index; i < list.Count(); ++i) {
                const QString& entry = list[i];
                if (entry.isEmpty() || entry[0].toLower() != first)
                    break;
                const int score = BookNameMatchScore(prefix, entry);
                if (score < 1)
                    continue;
                // Set before the verse is tested: a name that fits an entry counts as matched even
                // when the volume lacks the verse. Apart from the folded retry, no shorter prefix
                // is then tried.
                matched = true;
                const int book = BookOfEntry(list, i);
                // In a book of one chapter a single number is the verse
                // ("Jude 3" is Jude 1:3).
                const bool numberIsVerse = chapterDigits && !verseDigits && IsOneChapterBook(book);
                const int v = GlobalUtils::BookChapterVerseToVerseIndex(book, numberIsVerse ? 1 : searchChapter,
                                                                        numberIsVerse ? chapter : searchVerse);
                if (v > 0 && std::find(result.begin(), result.end(), v) == result.end() &&
                    (!volume || volume->HasVerse(v)))
                    pass.push_back({v, score});
            }
            if (!matched && wholeName && folded)
                break;
            if (pass.empty() && !folded && length == name.size()) {
                // Tried once more in the folded form, from its full length.
                folded = true;
                name = Foldings::FoldText(name);
                // One too many on purpose, since the loop's decrement runs before the next pass.
                length = name.size() + 1;
                continue;
            }
            // One candidate per verse, the one with the best score (the
            // earlier on equal scores); then the best scores first.
            std::stable_sort(pass.begin(), pass.end(),
                             [](const TCandidate& a, const TCandidate& b) { return a.verseIndex < b.verseIndex; });
            // Equal verses are neighbours after the sort, so comparing with the last one kept is
            // enough: scores 96000 and 98000 for one verse leave 98000.
            std::vector<TCandidate> unique;
            for (const TCandidate& c : pass)
                if (!unique.empty() && unique.back().verseIndex == c.verseIndex) {
                    if (c.score > unique.back().score)
                        unique.back() = c;
                } else {
                    unique.push_back(c);
                }
            // Stable, so candidates with equal scores stay in verse order.
            std::stable_sort(unique.begin(), unique.end(),
                             [](const TCandidate& a, const TCandidate& b) { return a.score > b.score; });
            for (const TCandidate& c : unique)
                result.push_back(c.verseIndex);
            if (matched)
                break;
        }
    } catch (const EConvertError&) {
        // A typed number too long for an integer: what was found so far
        // stands.
    } catch (const ERangeError&) {
        // A typed number beyond any chapter or verse, the same.
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Books for \"") + text + QStringLiteral("\" not all found"));
    }
    return result;
}

// Value holds a verse index here, not the book number that GetCompletionRange expects.
void TTypedReferences::FillBookCompletions(const QString& text, const TBibleModule* volume,
                                           TTypedProposals& proposals, TBookNameMatch match) {
    proposals.clear();
    int chapter = 0, verse = 0;
    try {
        for (const int v : FindBookCandidates(text, volume, chapter, verse, nullptr, match))
            proposals.push_back({GlobalUtils::VerseIndexRangeToDisplayText(v, 3), v});
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Completions of \"") + text + QStringLiteral("\" not all made"));
    }
}

void TTypedReferences::ParseTypedReference(const QString& text, const TBibleModule* volume, TBCVR& range,
                                           bool booksOnly, int& chapter, int& verse, TTypedProposals& proposals) {
    proposals.clear();
    range = {};
    // The first proposal added also sets the range, so the order of the candidates decides it.
    auto add = [&](const QString& proposal, int book, const TBCVR& r) {
        if (proposals.empty())
            range = r;
        proposals.push_back({proposal, book});
    };
    try {
        const std::vector<int> candidates = FindBookCandidates(text, volume, chapter, verse);
        const QString t = TrimBlanksW(text);
        // The dash's place counts from 1, so mid(dash) starts just after it. A dash at the very
        // end is ignored and the text is read as a single reference.
        const int dash = GlobalUtils::PosOfRangeDash(t);
        if (!candidates.empty() && dash >= 1 && dash < t.size()) {
            const QString rest = t.mid(dash);
            // Letters after the dash mean a second book. That form is left to ParseTypedRange, and
            // no proposal is made here.
            if (GlobalUtils::HasLetters(rest))
                return;
            const QString number = TrimBlanksW(rest);
            const bool wholeNumber = !number.isEmpty() && LeadingDigits(number) == number.size();
            const int n = wholeNumber ? GlobalUtils::LocalDigitsToInt(number) : -1;
            if (wholeNumber && n < 255) {
                for (const int c : candidates) {
                    const TBCV first = VerseIndexToBCV(c);
                    TBCVR r{first, WithVerse(first, n)};
                    // An end verse that does not exist, as in "jn 3:16-99", is replaced by the
                    // chapter's last verse. If the range is still not valid, the candidate gives
                    // no proposal.
                    if (!IsValidBCVR(r))
                        r.Last = WithVerse(first, VersesPerChapter(GlobalUtils::ChapterIndexOfVerseIndex(c)));
                    if (IsValidBCVR(r))
                        add(GlobalUtils::BCVRToDisplayText(r, 1), BCVBook(first), r);
                }
            } else if (!booksOnly) {
                // Compiled once, at first use. For "4:2" the groups are 4 and 2, and the end is
                // taken in the candidate's own book.
                static const IRegexPtr chapterVerse = RegexCreate(R"((\d+).*?(\d+))");
                const IMatchPtr m = chapterVerse->Match(WideToUTF8(rest));
                if (!m->Success())
                    return;
                const int chapter2 = SmallNumber(m->Groups()->Item(1)->Value());
                const int verse2 = SmallNumber(m->Groups()->Item(2)->Value());
                if (chapter2 < 0 || verse2 < 0)
                    return;
                for (const int c : candidates) {
                    const TBCV first = VerseIndexToBCV(c);
                    const TBCVR r{first, MakeBCV(BCVBook(first), chapter2, verse2)};
                    if (IsValidBCVR(r))
                        add(GlobalUtils::BCVRToDisplayText(r, 1), BCVBook(first), r);
                }
            }
        } else if (!booksOnly || (chapter && verse)) {
            // The end stays 0, which marks a single reference rather than a range.
            for (const int c : candidates)
                add(GlobalUtils::VerseIndexRangeToDisplayText(c, booksOnly ? 1 : 3), BCVBook(VerseIndexToBCV(c)),
                    {VerseIndexToBCV(c), 0});
        } else {
            for (const int c : candidates) {
                const int book = BCVBook(VerseIndexToBCV(c));
                QString proposal = BookName(book, 1);
                if (chapter)
                    proposal += u' ' + GlobalUtils::IntToLocalDigits(chapter);
                // Neighbouring candidates that give the same text make one proposal.
                if (proposals.empty() || proposals.back().Text != proposal)
                    add(proposal, book, {MakeBCV(book, chapter, 0), 0});
            }
        }
    } catch (const std::exception&) {
        // What was built so far stands.
        DebugLogCaught(QStringLiteral("Reference \"") + text + QStringLiteral("\" not all read"));
    }
}

// The text alone may lead to another book with a similar name, so the picked proposal's book
// number replaces the book in both ends.
void TTypedReferences::GetCompletionRange(const TTypedProposals& proposals, int itemIndex, TBCVR& range,
                                          bool booksOnly, const TBibleModule* volume) {
    range = {};
    if (itemIndex < 0 || size_t(itemIndex) >= proposals.size())
        return;
    int chapter = 0, verse = 0;
    // A separate list, because the parse clears its output while the text it reads still lives in
    // the caller's list.
    TTypedProposals again;
    ParseTypedReference(proposals[size_t(itemIndex)].Text, volume, range, booksOnly, chapter, verse, again);
    if (!range.First)
        return;
    const TBCV book = TBCV(proposals[size_t(itemIndex)].Value & 0xFF) << 24;
    // The book sits in bits 24-31, the chapter in 16-23 and the verse in 8-15. Book 43, chapter 3,
    // verse 16 is 0x2B031000; with no verse typed the mask makes it 0x2B030000.
    auto adjust = [&](TBCV bcv) {
        bcv = (bcv & 0x00FFFFFFu) | book;
        if (!verse)
            bcv &= 0xFFFF00FFu;
        if (!chapter)
            bcv &= 0xFF00FFFFu;
        return bcv;
    };
    range.First = adjust(range.First);
    // A single reference keeps its empty end.
    if (range.Last)
        range.Last = adjust(range.Last);
}

void TTypedReferences::ParseTypedRange(const QString& text, TBCVR& range) {
    range = {};
    try {
        const int dash = GlobalUtils::PosOfRangeDash(text);
        // The start is parsed without the rest. As a whole, "Gen 1-3" would read as chapter 1,
        // verse 3, because FindBookCandidates accepts any character between the two numbers.
        const QString first = dash > 0 ? text.left(dash - 1) : text;
        int chapter = 0, verse = 0;
        TTypedProposals proposals;
        ParseTypedReference(first, nullptr, range, true, chapter, verse, proposals);
        // Without a start the range stays empty, whatever follows.
        if (dash <= 0 || !range.First)
            return;
        QString second = text.mid(dash);
        const bool letters = GlobalUtils::HasLetters(second);
        // A start without a verse, or an end with its own book, needs the end parsed by itself:
        // "Gen 1-3" parses the book's default name followed by 3, and "Gen 1-Ex 2" parses "Ex 2"
        // as it stands.
        if (BCVVerse(range.First) == 0 || letters) {
            if (!letters)
                second = BookInfos(BCVBook(range.First)).DefaultName + u' ' + second;
            TBCVR end;
            ParseTypedReference(second, nullptr, end, true, chapter, verse, proposals);
            // Stays 0 when the second part gives no reference.
            range.Last = end.First;
        } else {
            // Here the start has a verse and the end has no letters, as in "Gen 1:1-3", so one
            // parse of the whole text fills both ends.
            ParseTypedReference(text, nullptr, range, false, chapter, verse, proposals);
        }
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Range \"") + text + QStringLiteral("\" not all read"));
    }
}
