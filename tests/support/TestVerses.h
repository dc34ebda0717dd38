#pragma once
// The verses the tests reach for most, as verse indexes.

#include "foundation/versification/ovConst.h"

inline const int John3v16 = GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 16);
inline constexpr int Genesis1v1 = 1;
