/*
 * Writes verses into a document with the user's text patterns around them and, on request, saves
 * the result. RenderCopyText first fixes the options in the caller's helper and prepares the
 * styles, then adds header, verses and footer in reading order. Text around the verses goes
 * through ExpandCopyPattern, the verse text through RenderVerse. Sizes and link tags are adjusted
 * on the finished document, so that has to happen before it is saved.
 */
#include "markup/render/CopyTextRenderer.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/render/VersePipeline.h"
#include "markup/rtf/BibleStyles.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "store/TVolume.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace RvBibleUtil {

namespace {

// Text styles of copied text.
constexpr int tsCopyVerse = 0;
constexpr int tsCopyPattern = 1; // footer and the patterns around verses
constexpr int tsCopyHeader = 2;  // header and chapter pattern

constexpr TColor CopyQuoteColor = 0x000080;

// A book outside 1 to BibleBookCount, or a name form the book lacks, gives an empty name, so "%b"
// then adds nothing.
QString BookName(int book, int nameForm) {
    if (book < 1 || book > BibleBookCount)
        return {};
    const std::vector<TBookName>& names = BookInfos(book).Names;
    return nameForm >= 0 && size_t(nameForm) < names.size() ? names[size_t(nameForm)] : QString();
}

bool Rtl(const TVolumePtr& volume) { return volume && volume->Properties().R2L(); }

// Tags that may leave the program: web and file links.
bool IsOutsideLink(const std::string& tag) {
    const auto begins = [&tag](std::string_view prefix) {
        if (tag.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(tag[i])) != prefix[i])
                return false;
        return true;
    };
    return begins("http:") || begins("file:") || begins("ftp://");
}

int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

} // namespace

void ExpandCopyPattern(TRVDocument& document, const QString& pattern, const QString& bookName, int textStyle,
                       int verse, int chapter, const QString& rangeText, const QString& translation, int paraNo) {
    QString segment;
    const auto flush = [&] {
        if (!segment.isEmpty())
            document.Add(segment, textStyle);
        segment.clear();
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'%') {
            segment += pattern[i];
            continue;
        }
        // Steps onto the letter after the sign. A "%" that ends the pattern is dropped, and the
        // text gathered so far is still written after the loop.
        if (++i >= pattern.size())
            break;
        // Inserted values are not scanned again, so a "%" in a translation title stays text. The
        // letters are matched in lower case only.
        switch (pattern[i].unicode()) {
        case u'b':
            segment += bookName;
            break;
        case u'c':
            if (chapter > 0)
                segment += GlobalUtils::IntToLocalDigits(chapter);
            break;
        case u'v':
            if (verse > 0)
                segment += GlobalUtils::IntToLocalDigits(verse);
            break;
        case u't':
            segment += translation;
            break;
        case u'r':
            segment += rangeText;
            break;
        case u'n':
            // The text so far has to be written before the break, or it would land in the next
            // paragraph: "%c:%v%nx" for 3:16 adds "3:16", then a new paragraph with "x".
            flush();
            document.AddNL(QString(), textStyle, paraNo);
            break;
        case u'%':
            segment += u'%';
            break;
        default:
            break;
        }
    }
    flush();
}

void RenderCopyText(const TCopyTextRequest& r) {
    if (r.Volumes.empty() || !r.Volumes.front() || !r.Helper)
        return;
    const TVolumePtr& bible0 = r.Volumes.front();

    // Declared ahead of the document built over it, so that it is destroyed after it.
    std::unique_ptr<TRVStyle> ownSheet;
    std::unique_ptr<TRVDocument> ownDocument;
    TRVDocument* document = r.Document;
    if (!document) {
        ownSheet = std::make_unique<TRVStyle>(MakeBibleDefStyle());
        ownDocument = std::make_unique<TRVDocument>(*ownSheet);
        document = ownDocument.get();
    }
    TRVDocument& doc = *document;
    TRVStyle& sheet = doc.Style();

    const int bibleParaStyle = Rtl(bible0) && !r.ReferencesOnly ? psBibleTextR2L : psBibleText;
    const auto paraOf = [&r](const TVolumePtr& volume) {
        return Rtl(volume) && !r.ReferencesOnly ? psBibleTextR2L : psBibleText;
    };

    TParsingHelper& helper = *r.Helper;
    BuildColorList(helper);
    // A reference into the caller's helper: the values set here stay in force after the call.
    TBibleFormatOptions& o = helper.FormatOptions;
    o.ShowParagraphs = false;
    o.ShowXrefs = false;
    o.ShowFootnotes = false;
    o.ShowHeaderFooter = false;
    o.ParagraphMode = false;
    o.ShowHeadings = false;
    o.ShowUserFormatting = true;
    helper.ColorList.push_back(CopyQuoteColor);
    helper.TrimVerseText = true;
    helper.Reset();
    PrepareBibleStyles(doc, bible0, helper);

    doc.DeleteUnusedStyles(true, true, false);
    doc.Clear();
    // Styles 0 to 2 are addressed by number, so they must still be there after the deletion above.
    // With the request's default sizes the patterns get 10 - 2 = 8 points and the header 10 + 1 =
    // 11.
    sheet.TextStyle(tsCopyPattern).VShift = 0;
    sheet.TextStyle(tsCopyPattern).SetSize(r.FontSize + r.FooterRelSize);
    sheet.TextStyle(tsCopyHeader).SetSize(r.FontSize + r.HeaderRelSize);
    for (int n : {tsCopyPattern, tsCopyHeader}) {
        TRVTextStyle& style = sheet.TextStyle(n);
        style.Style = r.BoldNonVerse ? (style.Style | fsBold) : (style.Style & ~fsBold);
    }
    const QString font0 = bible0->GetFontName();
    if (!font0.isEmpty())
        sheet.TextStyle(tsCopyVerse).FontName = font0;

    doc.AddNL(QString(), tsCopyVerse, bibleParaStyle);

    const bool listMode = !r.Ranges.empty();
    const QString rangeText = listMode ? QString() : GlobalUtils::BCVRToDisplayText(r.Range, r.NameForm);
    if (!listMode && !r.HeaderPattern.isEmpty())
        ExpandCopyPattern(doc, r.HeaderPattern, BookName(BCVBook(r.Range.First), r.NameForm), tsCopyHeader,
                          BCVVerse(r.Range.First), BCVChapter(r.Range.First), rangeText, bible0->ShortTitle(),
                          bibleParaStyle);

    // One copied verse: chapter pattern at verse 1, the patterns around the
    // verse text.
    const auto copyVerse = [&](int verseIndex, const TVolumePtr& volume, int paraNo) {
        const TBCV bcv = VerseIndexToBCV(verseIndex);
        helper.BeginVerse();
        helper.VerseIndex = verseIndex;
        const QString book = BookName(BCVBook(bcv), r.NameForm);
        const int chapter = BCVChapter(bcv), verse = BCVVerse(bcv);
        const QString title = volume->ShortTitle();
        // Depends on the verse number, not on the start of the copy: a range from 3:16 to 4:2 gets
        // the chapter pattern once, before 4:1.
        if (verse == 1 && !r.ChapterPattern.isEmpty())
            ExpandCopyPattern(doc, r.ChapterPattern, book, tsCopyHeader, verse, chapter, {}, title, paraNo);
        ExpandCopyPattern(doc, r.BeforePattern, book, tsCopyPattern, verse, chapter, {}, title, paraNo);
        if (!r.ReferencesOnly)
            RenderVerse(doc, bcv, {}, volume, helper, {}, r.FontSize);
        ExpandCopyPattern(doc, r.AfterPattern, book, tsCopyPattern, verse, chapter, {}, title, paraNo);
    };

    if (listMode) {
        for (size_t i = 0; i < r.Ranges.size(); ++i) {
            const int verseIndex = BCVToVerseIndex(r.Ranges[i].First);
            // A reference without a valid verse index is skipped, yet i still counts it, so later
            // elements keep their own volumes.
            if (verseIndex < 1)
                continue;
            const TVolumePtr& volume = i < r.Volumes.size() && r.Volumes[i] ? r.Volumes[i] : bible0;
            const QString font = volume->GetFontName();
            // Set anew for each item rendered, so that the font of the previous volume does not
            // carry over.
            helper.BaseFontName = font.isEmpty() ? font0 : font;
            copyVerse(verseIndex, volume, paraOf(volume));
        }
    } else {
        const int first = BCVToVerseIndex(r.Range.First);
        int last = r.Range.Last ? BCVToVerseIndex(r.Range.Last) : first;
        // The limit counts the verses after the first: index 100 with a limit of 5 stops at 105 at
        // the latest, six verses.
        if (r.VerseLimit > 0 && first > 0)
            last = std::min(last, first + r.VerseLimit);
        for (int index = std::max(first, 1); first > 0 && index <= last; ++index)
            copyVerse(index, bible0, bibleParaStyle);
    }

    QString footer = r.FooterPattern;
    // Avoids a doubled gap where the last verse pattern meets the footer: after ") " a footer of "
    // %r" becomes "%r". Once triggered, it removes all leading white space, not just blanks.
    if (r.AfterPattern.endsWith(u' ') && footer.startsWith(u' '))
        while (!footer.isEmpty() && footer.front().isSpace())
            footer.remove(0, 1);
    // Book, chapter and verse are passed empty, so "%b", "%c" and "%v" vanish from the footer;
    // "%r" and "%t" are filled.
    if (!listMode && !footer.isEmpty())
        ExpandCopyPattern(doc, footer, {}, tsCopyPattern, 0, 0, rangeText, bible0->ShortTitle(), bibleParaStyle);

    for (int n = tsChapterNoLink; n < sheet.TextStyleCount(); ++n) {
        TRVTextStyle& style = sheet.TextStyle(n);
        // Enlarges raised and lowered text by a third: 9 points become 12, and 10 become 13 after
        // rounding.
        if (style.SubSuperScriptType != TRVSubSuperScriptType::Normal)
            style.SetSize(RoundHalfEven(style.Size() * 2 / 1.5));
    }
    // An outside link keeps its target, without the verse and volume flags
    // the verse pipeline put after it.
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const std::string& tag = doc.GetItemTag(i);
        doc.SetItemTag(i, IsOutsideLink(tag) ? tag.substr(0, tag.find('|')) : std::string());
    }
    // Has to precede the saving: SaveTextA below is given its code page from the sheet.
    sheet.SetDefCodePage(bible0->Properties().CodePage());

    if (r.Output) {
        switch (r.Format) {
        case cfRtf:
            *r.Output = SaveRTF(doc);
            break;
        case cfUnicodeText:
            *r.Output = SaveText(doc).toStdString();
            break;
        case cfAnsiText:
            *r.Output = SaveTextA(doc, sheet.DefCodePage());
            break;
        default:
            break;
        }
    }
}

} // namespace RvBibleUtil
