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

#include <string>
#include <string_view>
#include <vector>

// One entry's OSIS markup in tag markup; with headingsOnly only the
// headings are kept.
std::string OsisToTags(std::string_view osis, bool headingsOnly = false);

// The 31102 verse lines, in the order of the fixed versification. Throws
// std::runtime_error naming the entry when the export does not follow it.
std::vector<std::string> ImpToVerseLines(std::string_view imp);
