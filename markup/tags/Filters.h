#pragma once
// Tag markup of module text: tags are "<" + tag text + ">" inside 8-bit verse
// and entry texts (UTF-8 or a code page). Everything here works byte by byte
// and treats "<" and ">" as the only special characters.
//
// A tag's name is its first word (FirstWord): leading non-word characters
// skipped, then the longest run of word characters. Names are case-sensitive;
// paired families open with an upper-case second letter and close with a
// lower-case one ("FI".."Fi", "RF".."Rf", "NB".."Nb"), HTML-like tags close
// with a leading "/".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a tag handler makes of one tag.
enum class TTagAction : uint8_t {
    Drop = 0,      // the tag disappears
    Keep = 1,      // "<" + tag text as found + ">"
    Replace = 2,   // the handler's output text
    HideStart = 3, // raise the hide depth: plain text is skipped while above 0
    HideEnd = 4,   // lower the hide depth
};

// Called for each complete tag with its text (without "<" and ">") and an
// output string that is not cleared between tags, so a handler that answers
// Replace must always set it.
using TTagHandler = std::function<TTagAction(const std::string& tagText, std::string& output)>;

namespace Filters {

// Walks the text and hands each complete tag to the handler. A "<" inside an
// open tag makes the earlier "<" and what followed it ordinary text, as does a
// "<" left open at the end; a ">" outside a tag is ordinary text. hadText
// becomes true when plain text (other than a stray ">") is met and is never
// reset here. Text at the end and text before a restarting "<" are written
// whatever the hide depth; otherwise plain text is written only while the
// depth is exactly 0.
void ProcessTags(std::string_view text, bool& hadText, std::string& output, const TTagHandler& handler);

// Removes the tags and the hidden blocks (headings TS/TS1..TS6, footnotes RF,
// NB blocks; nested by depth) in place. Where a paragraph or line tag (CI, CL,
// CM) or a heading stood, one blank separates the words around it unless a
// blank is already there; when positions is given, the 1-based position of
// each such blank in the final text is appended to it.
void StripTagsInPlace(std::string& text, std::vector<int>* positions = nullptr);

// Removes every tag and every "<" and ">"; nothing else is hidden.
void RemoveTags(std::string& text);

// Plain text for the search parser: Strong's number tags (WG.., WH..) stay,
// headings of levels up to 3, footnotes and NB blocks are hidden, every other
// tag is removed.
void StripTags(std::string_view text, std::string& output);

// True when a tag of the text is named like an HTML tag (html, body, p, b,
// font, a, ...), compared without regard to case.
bool ContainsHtmlTags(std::string_view text);

// Turns every heading, footnote and NB block into one token
// "<OPEN~.....~CLOSE>" whose dots stand for the block's content, which goes to
// store in order (the store is cleared first). Code that counts or inserts at
// plain-character positions then never sees nor splits such a block. Text
// that already holds a token's form, so that splitting would not give it
// back, is left as it is with an empty store.
void JoinPairedTags(std::string& text, std::vector<std::string>& store);

// Undoes JoinPairedTags with the same store: the tokens, in order, get their
// contents back. An empty store leaves the text as it is. Throws ERangeError
// when the text has more tokens than the store has entries.
void SplitPairedTags(std::string& text, const std::vector<std::string>& store);

std::string FirstWord(std::string_view text);

// ASCII letters and digits, "-", ".", "/" and "_".
constexpr bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '/' || c == '_';
}

} // namespace Filters
