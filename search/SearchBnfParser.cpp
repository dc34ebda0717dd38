#include "search/SearchBnfParser.h"

#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "foundation/sql/ovSQLite3F.h"

#include <QChar>

namespace {

bool IsWordBreak(QChar c) {
    switch (c.category()) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return c == u'\r' || c == u'\n' || c == QChar(0x200B);
    }
}

// One side of an occurrence, looked at from index i outwards by step: other
// characters (marks, symbols, controls) are passed over; the first word
// break, or the end of the text, accepts; a letter or digit refuses.
bool SideIsFree(const QString& text, qsizetype i, int step) {
    for (; i >= 0 && i < text.size(); i += step) {
        const QChar c = text[i];
        if (IsWordBreak(c))
            return true;
        if (IsLetterDigitOrCJK(c.unicode()))
            return false;
    }
    return true;
}

bool LocateMatcher(const QString& word, const QString& text, bool fold, bool wholeWord) {
    std::vector<int> positions;
    return FindSearchWord(word, text, fold, wholeWord, positions, false);
}

} // namespace

bool FindSearchWord(const QString& word, const QString& text, bool fold, bool wholeWord,
                    std::vector<int>& positions, bool wantPositions) {
    positions.clear();
    if (word.isEmpty())
        return false;
    const QString subject = fold ? Foldings::FoldTextAndQuotes(text) : text;
    bool found = false;
    for (qsizetype from = 0;;) {
        const qsizetype c = subject.indexOf(word, from, Qt::CaseSensitive);
        if (c < 0)
            break;
        from = c + word.size();
        if (wholeWord && !(SideIsFree(subject, c - 1, -1) && SideIsFree(subject, from, 1)))
            continue;
        found = true;
        if (!wantPositions)
            break;
        positions.push_back(int(c) + 1);
    }
    return found;
}

void RegisterFindSearchWord() {
    SetFindSearchWordHook(LocateMatcher);
}
