#pragma once
// Matching of one search word in a text, shared by the query evaluation, the
// SQL function Locate and the marking of search hits.

#include <QString>
#include <vector>

// True when word occurs in text. With fold the text (not the word: callers
// pass it folded) is first folded with quote folding. The search is for the
// word as a case-sensitive substring; with wholeWord an occurrence with a
// letter or digit joined to it before or after is passed over. With
// wantPositions the 1-based position of every accepted occurrence goes to
// positions (counted in the folded text when folding); otherwise the first
// one ends the search.
bool FindSearchWord(const QString& word, const QString& text, bool fold, bool wholeWord,
                    std::vector<int>& positions, bool wantPositions);

// Makes FindSearchWord the matcher of the SQL function Locate. Called once
// at start-up, before any database is opened.
void RegisterFindSearchWord();
