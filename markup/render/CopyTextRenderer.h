#pragma once
// Verses laid out for the clipboard and for the preview of the copy dialog:
// an optional header, the user's patterns before and after every verse, a
// chapter pattern before every first verse of a chapter and an optional
// footer, in a document over a copy of the Bible sheet; then, when asked,
// the document written out as RTF, Unicode text or 8-bit text. Links inside
// the program ("ov://", markers) leave it as plain text; web and file links
// keep their targets.

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QString>
#include <string>

class TParsingHelper;
class TRVDocument;

// What the copy is written as.
enum : int { cfRtf = 1, cfUnicodeText = 2, cfAnsiText = 3 };

struct TCopyTextRequest {
    // The document to fill; none: one is made for the call and dropped.
    TRVDocument* Document = nullptr;
    // The Bibles; element 0 is the Bible of the single range, and element i
    // that of Ranges[i] (element 0 when there are fewer).
    TVolumes Volumes;
    // The converter, with the display options the caller loaded for Bible 0
    // (LoadDisplayOptions, and ApplyCopyTextPreset for the fixed values of
    // copied text); none: nothing is rendered.
    TParsingHelper* Helper = nullptr;
    TBCVR Range;
    // When not empty, one copied item per element (its first verse) and no
    // header, footer or range text.
    TBCVRs Ranges;
    // Placeholders: %b book, %c chapter, %v verse, %t the Bible's short
    // title, %r the range, %n a new line, %% a "%"; empty: left out.
    QString HeaderPattern, FooterPattern;
    QString BeforePattern, AfterPattern, ChapterPattern;
    int NameForm = 0;          // book-name form of %b and of the range text
    int FontSize = 10;         // points of the verse text
    int HeaderRelSize = 1;     // added to FontSize for the header and chapter pattern
    int FooterRelSize = -2;    // added to FontSize for the footer and verse patterns
    bool BoldNonVerse = false; // header, footer and patterns in bold
    bool ReferencesOnly = false;
    // Above 0: at most this many verses after the first; -1 none.
    int VerseLimit = -1;
    // cfRtf, cfUnicodeText (UTF-8) or cfAnsiText (Bible 0's code page);
    // anything else writes nothing.
    int Format = 0;
    // Where the document is written; none: not written.
    std::string* Output = nullptr;
};

namespace RvBibleUtil {

void RenderCopyText(const TCopyTextRequest& request);

// Expands one pattern at the end of the document in the text style: "%n"
// ends the paragraph, the next one beginning in paraNo. A verse or chapter
// of 0 or below leaves "%v" or "%c" empty; an empty range text leaves "%r"
// empty. A "%" before any other character drops both.
void ExpandCopyPattern(TRVDocument& document, const QString& pattern, const QString& bookName, int textStyle,
                       int verse, int chapter, const QString& rangeText, const QString& translation, int paraNo);

} // namespace RvBibleUtil
