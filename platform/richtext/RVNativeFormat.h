#pragma once
// The program's own document format, stored under the content type "rvf":
// a versioned, line-based text form of a document part with the styles its
// items use, its items, tags, checkpoints, tables and pictures (see
// docs/rvf-format.md). Loading never guesses: data of another format or
// version, or damaged data, is refused whole.

#include <QString>
#include <string>
#include <string_view>

class TRVDocument;

// The first line: magic number, version, flags.
inline constexpr int RVFMagic = 20306;
inline constexpr int RVFVersion = 1;

std::string SaveRVF(const TRVDocument& part);
// The range of the part between two places (item offsets as for SaveRTF).
std::string SaveRVF(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset);

// True when the data begins with this format's first line (any version).
bool IsRVFData(std::string_view data);

// Appends the stored items to the part. A stored style that equals a style
// of the part's sheet in every property and in name is used as it is; any
// other is appended to the sheet, not standard. False, with the reason in
// error, when the data is not of this format and version or is damaged;
// then neither the part nor its sheet changes.
bool LoadRVF(TRVDocument& part, std::string_view data, QString* error = nullptr);
