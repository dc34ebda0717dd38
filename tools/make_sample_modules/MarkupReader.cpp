/*
 * Reads markup in one pass, without building a tree: a stack of open elements carries the style,
 * link and hidden state that text takes on. Text is gathered into a run as long as style and link
 * stay the same; a change of either, a paragraph or the end of the markup flushes the run to the
 * document and to the plain text. Broken nesting is tolerated, as a closing tag also closes
 * whatever is still open inside its element.
 */
#include "MarkupReader.h"

#include "ImpToBible.h"
#include "foundation/versification/ovConst.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"

#include <algorithm>
#include <utility>

namespace {

// The style sheet every topic is written with.
TRVStyle& Sheet() {
    static TRVStyle sheet = [] {
        // The styles must be added in the order of TStyleNo, since its values are passed to the
        // document as style numbers.
        TRVStyle s;
        TRVTextStyle bold = s.TextStyle(0);
        bold.Style = fsBold;
        s.AddTextStyle(bold);
        TRVTextStyle italic = s.TextStyle(0);
        italic.Style = fsItalic;
        s.AddTextStyle(italic);
        TRVTextStyle link = s.TextStyle(0);
        link.Jump = true;
        link.Color = 0xFF0000; // blue (BGR)
        link.Style = fsUnderline;
        s.AddTextStyle(link);
        return s;
    }();
    return sheet;
}

} // namespace

TContent TMarkupReader::Read(std::string_view markup) {
    TRVStyle& sheet = Sheet();
    TRVDocument doc(sheet);
    // Points at a local document, so Flush and Paragraph may be used only while Read runs.
    FDoc = &doc;
    FRun.clear();
    FNewPara = true;
    FPlain.clear();
    FOpen.clear();
    TContent content;
    size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            const size_t end = std::min(markup.find('<', i), markup.size());
            if (!Hidden())
                AppendText(markup.substr(i, end - i));
            if (FOrth && content.FirstOrth.isEmpty())
                FOrthText += std::string(markup.substr(i, end - i));
            i = end;
            continue;
        }
        const size_t close = markup.find('>', i);
        if (close == std::string_view::npos)
            break; // a broken tag ends the entry's markup
        std::string_view tag = markup.substr(i + 1, close - i - 1);
        i = close + 1;
        if (!tag.empty() && tag[0] == '/') {
            const std::string name(tag.substr(1));
            // Pops up to the matching element, so unclosed inner ones end with it; a name that is
            // not open empties the stack.
            while (!FOpen.empty()) {
                const TOpen e = FOpen.back();
                FOpen.pop_back();
                // An orth that turns out empty leaves FirstOrth empty, and the next one without a
                // type is tried.
                if (e.Orth && content.FirstOrth.isEmpty())
                    content.FirstOrth = QString::fromUtf8(FOrthText).trimmed();
                FOrth = FOrth && !e.Orth;
                if (e.Name == name)
                    break;
            }
            if (name == "p" || name == "title")
                Paragraph();
            continue;
        }
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing)
            tag.remove_suffix(1);
        const std::string name(tag.substr(0, tag.find_first_of(" \t\n")));
        // Self-closing elements are not pushed, as no closing tag would take them off again.
        if (selfClosing) {
            if (name == "lb" || (name == "div" && OsisAttribute(tag, "type") == "x-p" && !OsisAttribute(tag, "eID").empty()))
                Paragraph();
            continue;
        }
        // Starts with the state of the enclosing element, so text in a <w> inside bold stays bold,
        // and popping an element restores what held before it.
        TOpen e{name, StyleNo(), CurrentLink(), Hidden()};
        const std::string rend = OsisAttribute(tag, "type") + " " + OsisAttribute(tag, "rend");
        if (name == "p" || name == "title")
            Paragraph();
        if (name == "title" || name == "orth" || rend.find("bold") != std::string::npos)
            e.Style = Bold;
        else if (name == "pron" || rend.find("italic") != std::string::npos)
            e.Style = Italic;
        if (name == "orth" && OsisAttribute(tag, "type") == "writing")
            e.Hidden = true;
        if (name == "orth" && OsisAttribute(tag, "type").empty() && content.FirstOrth.isEmpty()) {
            e.Orth = true;
            FOrth = true;
            FOrthText.clear();
        }
        if (name == "reference" || name == "ref") {
            const TBCVR range = OsisRefToRange(OsisAttribute(tag, "osisRef"));
            if (range.First != 0)
                e.LinkTag = "ov://bible?" + BCVRToDottedStr(range);
        }
        FOpen.push_back(e);
    }
    // The last run has to reach the document before it is tested for being empty and saved.
    Flush();
    content.Rtf = doc.IsEmpty() ? std::string() : SaveRTF(doc);
    content.Plain = QString::fromUtf8(FPlain).trimmed();
    FDoc = nullptr;
    return content;
}

void TMarkupReader::AppendText(std::string_view text) {
    // Inside a link the Link style replaces bold and italic.
    const int style = CurrentLink().empty() ? StyleNo() : Link;
    const std::string tag = CurrentLink();
    // The old run must go out before the new style and link are stored, because Flush writes with
    // the stored ones.
    if (style != FRunStyle || tag != FRunTag)
        Flush();
    FRunStyle = style;
    FRunTag = tag;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&') {
            static const std::pair<std::string_view, char> entities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            for (const auto& [entity, ch] : entities)
                if (text.substr(i, entity.size()) == entity) {
                    c = ch;
                    // The loop's own step takes the last character: "&lt;" adds 3 here and 1
                    // there. The result is not read again, so "&amp;lt;" gives "&lt;"; entities
                    // not in the table stay as written.
                    i += entity.size() - 1;
                    break;
                }
        }
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (blank) {
            // Blanks collapse across runs too: in "a <hi> b</hi>" the run "a " ends in a blank, so
            // the one before "b" is dropped.
            const bool atStart = FRun.empty() && (FNewPara || FLastBlank);
            if (!atStart && (FRun.empty() || FRun.back() != ' '))
                FRun += ' ';
        } else {
            FRun += c;
        }
    }
}

void TMarkupReader::Flush() {
    // Returning early keeps FNewPara set, so a paragraph without text adds nothing to the
    // document.
    if (FRun.empty())
        return;
    const QString text = QString::fromUtf8(FRun);
    // Paragraph number 0 begins a new paragraph, -1 continues the current one.
    if (FNewPara)
        FDoc->AddNL(text, FRunStyle, 0, FRunTag);
    else
        FDoc->AddNL(text, FRunStyle, -1, FRunTag);
    FPlain += FRun;
    FLastBlank = FRun.back() == ' ';
    FNewPara = false;
    FRun.clear();
}

void TMarkupReader::Paragraph() {
    Flush();
    // With "</p><p>" the second call finds FNewPara already set and adds no second line break; nor
    // does a paragraph at the very start.
    if (!FNewPara)
        FPlain += "\r\n";
    FNewPara = true;
    FLastBlank = true;
}
