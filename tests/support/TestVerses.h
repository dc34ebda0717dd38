#pragma once
// The verses the tests reach for most, as verse indexes.

#include "foundation/versification/ovConst.h"

inline const int John3v16 = GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 16);
inline constexpr int Genesis1v1 = 1;

// The verse index of a book, chapter and verse.
inline int VerseAt(int book, int chapter, int verse) {
    return GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse);
}
