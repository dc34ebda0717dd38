#pragma once
// Verse references typed or pasted into the user's own texts made into links
// to the Bible: the reference that ends at the caret (after a space, Enter
// or a closing bracket), every reference of a selection or a whole text (one
// undo step), and taking an automatic link back (Backspace right after it,
// the book view's undo command). Automatic links carry
// "ov://bible.*?id=<dotted range>|_AUTODETECT_|" as their tag; their text
// style remembers the style it was made from (NextStyleNo), so that the link
// can become plain text again, also after the text was saved and reopened.
//
// The reference's shape is found by a regular expression (a numeral prefix,
// one word, digits and separators); Utils::ParseVerseRefs reads it. The
// expression and the normalisation of punctuation are shared with the
// clipboard monitor.

#include "foundation/versification/ovConst.h"

#include <QString>
#include <Qt>
#include <functional>
#include <string>

class TRichViewEdit;
class TRVDocument;
class TRVStyle;
class TTntCustomIniFile;

namespace ovDetectVerseRefs {

// The reference expression (UTF-8 option alone, case-sensitive): the named
// group "vref" runs from the optional numeral prefix (with the Greek
// numerals when greek) over one word to the digits and separators at the
// very end of the text. With a context book (above 0) the word may be left
// out.
QString BuildVerseRefPattern(int contextBook, bool greek);
// The numeric runs of a text: group 1 is a run of digits and separators.
const char* NumericRunPattern();
// Dashes, the soft hyphen, quotes, "<", the no-break space and the
// full-width colon replaced by the plain marks; the length stays.
QString NormaliseRefPunctuation(const QString& text);

// While true, the detection at the caret leaves every link alone. Callers
// set and clear it (the module maintenance's detect-all run).
extern bool SkipExistingLinks;

// The keys held now (Alt lets the detection replace a user's Bible link).
// Returns the previous source; an empty one asks the desktop.
using TKeyStateSource = std::function<Qt::KeyboardModifiers()>;
TKeyStateSource SetKeyStateSource(TKeyStateSource source);
Qt::KeyboardModifiers HeldKeys();

// The settings the link style is read from ([general] "bookview.link.*");
// none: the program's.
void SetLinkSettings(TTntCustomIniFile* settings);

// The automatic-link tag of a range.
std::string AutoLinkTag(const TBCVR& range);
// The link style made from a text style of the sheet: an equal one of the
// sheet, else one appended (not standard).
int LinkStyleFor(TRVStyle& sheet, int styleNo);

// Links the reference that ends at the caret; refs receives every range the
// parser read (also those not linked). Context 0, 0: none.
void DetectVerseRefAtCaret(TRichViewEdit& editor, int contextBook, int contextChapter, TBCVRs& refs);
// The item of the part back in the style its link was made from when it is
// an automatic link; true when it was.
bool RemoveAutoDetectedLink(TRichViewEdit& editor, TRVDocument& part, int itemNo);
// Backspace (Qt::Key_Backspace) right at the end of automatic links makes
// them plain text and sets the key to 0.
void HandleAutoLinkBackspace(TRichViewEdit& editor, int& key);
// Every reference of the selection, of the selected table cells or of the
// whole text, as one undo step; unless quiet, the progress goes to the main
// window's status area.
void DetectVerseRefsInEditor(TRichViewEdit& editor, bool quiet, int contextBook, int contextChapter);

} // namespace ovDetectVerseRefs
