#pragma once
// Reads a commentary of a SWORD package from its own files, where its
// export by mod2imp cannot be trusted (Debian's Matthew Henry commentary
// says its index has four-byte sizes while it has two-byte ones, and the
// export then gives each verse a window of text starting elsewhere).
//
// Per testament ("ot", "nt") the commentary has three files:
//   <t>.bzs  the blocks: per block its offset and size in <t>.bzz and its
//            size unpacked (three 4-byte little-endian numbers);
//   <t>.bzz  the blocks, each compressed by zlib;
//   <t>.bzv  the index: per position its block, its offset in the unpacked
//            block and its size (4, 4 and 2 or 4 bytes, little-endian).
// The index has one entry for every position of the testament in the fixed
// versification in canonical order: two before the first book (the module's
// and the testament's headers), then per book one for the book, per chapter
// one for the chapter and one for each of its verses. A size of 0 is a
// position without text; verses commented on together share one text.

#include "foundation/versification/ovConst.h"

#include <QString>

#include <string>
#include <vector>

struct TStoredComment {
    // A book (chapter 0), a chapter (verse 0), or verses of one chapter
    // (Last 0 for one verse).
    TBCVR Range;
    std::string Text;
};

// The texts of the commentary in folder, in canonical order: one per book,
// chapter or run of verses of one chapter that share the stored text;
// positions without text are left out. A testament without files is left
// out. Throws std::runtime_error naming the file when one of a testament's
// files is missing, when the index does not fit the versification, when a
// block cannot be unpacked or an entry does not lie inside its block.
std::vector<TStoredComment> ReadCompressedCommentary(const QString& folder);
