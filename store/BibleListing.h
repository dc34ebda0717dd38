#pragma once
// What the volume list shows of a Bible text (its name, and its title,
// order, visibility and id from the property block after the last verse
// line), read at start-up without indexing or checking the text: those wait
// until the Bible is first used (store/TVolume.h).
//
// The block is placed by the text's line index where a current one is there
// (the prepared copy the first open would adopt, else the cache file), and
// then only the block is read; else it is read from the end of the text
// when the end shows beyond doubt where the last verse line ends (the first
// line, walking back, that is neither empty, nor read as a property, nor
// continued, with no line a property would read in the verse bytes before
// it); else it is found by counting the verse lines, a pass over the file
// without keeping it. A last verse line that is itself a property line is
// taken into the block until the first open lists the text as indexed. It
// is kept in the text's listing cache: the cache file
// with the suffix ".list", little-endian: "OVLIST", version 1, UTF-8 flag,
// the text's size (64-bit) and last-write time (a DOS date-time in local
// time, as the file registry's scan reads it), the block's length (32-bit),
// the block. The next start reads the block from there while the text's
// size and time match. A cache that does not match or cannot be read is
// made again from the text; one that cannot be written costs only the
// count at the next start.

#include <QString>

#include <cstdint>
#include <string>

struct TBibleListing {
    bool Utf8 = false;
    // A UTF-16 text is rewritten as UTF-8 when it is indexed; until then
    // its block cannot be read as listed, so it is opened at once instead.
    bool Utf16 = false;
    // The raw bytes after the last verse line.
    std::string Properties;
};

// The text's listing: from its cache when that matches the text's size and
// time (as the registry's scan found them when given, else as they are
// now), else read from the text and cached. A text with fewer verse lines
// than its kind holds gives the message of the checks before indexing
// (EBibleTextError, store/BibleTextCheck.h) when it is counted (always when
// it has fewer bytes than those lines need line feeds); one listed from
// its end is found cut at its first open. A text that cannot be read gives
// EFileError.
TBibleListing ReadBibleListing(const QString& textPath, int64_t size = -1, int32_t localDosTime = -1);

// Stores the listing as the cache of the text as it is now; failures are
// only logged.
void SaveBibleListing(const QString& textPath, const TBibleListing& listing);

