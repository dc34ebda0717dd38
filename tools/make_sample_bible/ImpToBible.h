#pragma once
// Turns the text export of a SWORD Bible module (mod2imp: a line
// "$$$<book> <chapter>:<verse>" before each entry's OSIS markup) into the
// verse lines of a Bible text in the program's tag markup:
//
//   <w lemma="strong:H0430">God</w>      God<WH430>
//   <transChange type="added">was</...>  <FI>was<Fi>
//   <q who="Jesus">...</q>               <FR>...<Fr>
//   <title>...</title>                   <TS>...<Ts> (<TSn> for level n)
//   <note>...</note>                     <RF>...<Rf>
//   <div type="x-p" eID=".."/>           <CM> (end of a paragraph)
//
// Other elements keep only their text. Headings of a book's or chapter's
// introduction (verse 0) go before the text of the next verse.

#include "foundation/versification/ovConst.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The value of the attribute (in double or single quotes) of a tag's text;
// empty when the tag has none.
std::string OsisAttribute(std::string_view tag, std::string_view name);

// One entry of an export: its key (after "$$$") and its text up to the next
// key.
struct TImpEntry {
    std::string_view Key;
    std::string_view Text;
};
// Every entry, headings ("[ Module Heading ]") included. Throws
// std::runtime_error when the export does not begin with a key.
std::vector<TImpEntry> ImpEntries(std::string_view imp);

// An entry of a module keyed by verse ("Genesis 1:2", "I Samuel 3:1"):
// chapter and verse 0 for introductions.
struct TImpVerse {
    int Book = 0;
    int Chapter = 0;
    int Verse = 0;
    std::string_view Text;
};
// The verse entries, in the export's order; headings and books outside the
// fixed versification (the deuterocanon) are left out. Throws
// std::runtime_error naming a key that is no verse key.
std::vector<TImpVerse> ImpVerses(std::string_view imp);

// An OSIS reference ("John.3.16", "Exod.6.16-Exod.6.20", "Ps.23"); (0, 0)
// when it names no book of the fixed versification.
TBCVR OsisRefToRange(std::string_view ref);

// One entry's OSIS markup in tag markup; with headingsOnly only the
// headings are kept.
std::string OsisToTags(std::string_view osis, bool headingsOnly = false);

// The 31102 verse lines, in the order of the fixed versification: a verse
// the translation leaves out is an empty line, a verse beyond a chapter of
// the versification joins the verse before it. Throws std::runtime_error
// naming the entry when the export goes back in that order.
std::vector<std::string> ImpToVerseLines(std::string_view imp);

// The export mod2imp makes of the first of the named SWORD modules it
// knows; found is that module's name. Throws std::runtime_error naming the
// modules and the packages that bring them when it knows none, and when
// mod2imp cannot be run or stops inside the export.
std::string ExportModule(const std::vector<std::string>& names, const std::string& packages, std::string& found);
// The same export handed to onEntry entry by entry as mod2imp writes it, for
// an export too large to be held whole; returns the module's name.
std::string ExportModuleEntries(const std::vector<std::string>& names, const std::string& packages,
                                const std::function<void(const TImpEntry&)>& onEntry);

// A Bible text file: the verse lines (UTF-8 with its mark), then the
// property block.
std::string BibleTextFile(const std::vector<std::string>& verses, const std::string& properties);
