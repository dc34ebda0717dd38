#pragma once
// The checks a Bible text file passes before it is indexed: as many verse
// lines as its kind holds, and verse lines of readable text (no control
// bytes but tabs and line ends; valid UTF-8 after a UTF-8 mark). A file that
// fails is refused with a reason the user understands, rather than shown as
// garbage.

#include "foundation/base/ovExceptions.h"

#include <string_view>

class QString;

// A file that is not a Bible text; the message says why, in the user's words.
class EBibleTextError : public EFileError {
public:
    using EFileError::EFileError;
};

// Throws EBibleTextError when the file at the path fails the checks for a
// text of the given number of verse lines (EFileError when it cannot be read).
void CheckBibleText(const QString& path, int lines);
// The same over the file's bytes.
void CheckBibleText(std::string_view bytes, int lines);
