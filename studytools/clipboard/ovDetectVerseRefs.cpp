/*
 * Turns Bible references in a rich text editor into links, either the one that ends at the caret
 * or those of the whole text, the selection or selected table cells. Whole-text detection finds
 * the numeric runs, puts the caret after each and lets the caret detection look back for the book
 * word, so both ways share one set of rules. A made link carries a tag with the auto-detect flag
 * and a style whose NextStyleNo remembers the style before it; removing a link by Backspace relies
 * on both. The redraw flag, the key source and the link settings are shared by the whole
 * namespace, and detection moves the selection, so caret and current style are saved first and put
 * back last.
 */
#include "studytools/clipboard/ovDetectVerseRefs.h"

#include "bookview/BookViewSettings.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/ui/uUtilsUI.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/ovURLs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichViewEdit.h"

#include <QGuiApplication>
#include <QScrollBar>

namespace ovDetectVerseRefs {

// When set, caret detection leaves at any link, even one it made itself and even with Alt held.
bool SkipExistingLinks = false;

namespace {

// True except while a whole-text detection holds the redraw lock itself.
bool GRedrawLock = true;
// Empty until a source is set; HeldKeys then asks Qt directly.
TKeyStateSource GKeyState;
// Not owned: whoever sets it must keep it alive until it is replaced or set back to null.
TTntCustomIniFile* GLinkSettings = nullptr;

// Compiled on first use and then kept. The UTF8 option lets \pZ match separators beyond ASCII,
// such as an ideographic space.
const IRegexPtr& SeparatorRegex() {
    static const IRegexPtr regex = RegexCreateWithOptions("\\pZ", RegexOptions::UTF8);
    return regex;
}

const IRegexPtr& NumericRunRegex() {
    static const IRegexPtr regex = RegexCreateWithOptions(NumericRunPattern(), RegexOptions::UTF8);
    return regex;
}

// A character of the letter expression: a letter or mark, or a CJK
// ideograph or Hangul syllable of the ranges the expression names.
bool IsRefLetter(char32_t c) {
    // Tested before the category, with the same bounds as the ideograph and Hangul ranges in
    // BuildVerseRefPattern; change them together.
    if ((c >= 0x4E00 && c <= 0x9FC3) || (c >= 0xAC00 && c <= 0xD7A3))
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Index (in characters, counting a surrogate pair as two) of the last
// letter of the text; -1 when none.
int LastLetterIndex(const QString& text) {
    // Walks backwards and joins a low surrogate with the high one before it, so that a letter
    // outside the basic plane is judged as one character.
    for (int i = text.size() - 1; i >= 0; --i) {
        char32_t c = text[i].unicode();
        int at = i;
        if (QChar::isLowSurrogate(c) && i > 0 && text[i - 1].isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text[i - 1], text[i]);
            at = i - 1;
        }
        if (IsRefLetter(c))
            return at;
        // Steps over both halves of a pair; without it the high surrogate would be looked at again
        // by itself.
        i = at;
    }
    return -1;
}

TTntCustomIniFile* LinkSettings() {
    if (GLinkSettings)
        return GLinkSettings;
    return GetConfigIni();
}

// A style number outside the sheet counts as no link, so the style is read only after the range
// check.
bool IsJump(const TRVDocument& part, int itemNo) {
    const int style = part.GetItemStyle(itemNo);
    return style >= 0 && style < part.Style().TextStyleCount() &&
           std::as_const(part.Style()).TextStyle(style).Jump;
}

// The tag names a valid link to a module (not a Bible); errors count as no.
bool IsModuleLinkTag(const std::string& tag) {
    try {
        const IURLDataPtr url = ParseURL(tag, TLinkContext{});
        return url && url->IsValid() && url->IsModuleLink();
    } catch (const std::exception&) {
        return false;
    }
}

// The counted redraw lock for as long as the guard lives.
class TRedrawGuard {
public:
    // An inactive guard holds a null widget, so constructor and destructor still make their paired
    // calls but name no editor.
    TRedrawGuard(QWidget* widget, bool active) : FWidget(active ? widget : nullptr) {
        Utils::LockRedraw(FWidget, true);
    }
    ~TRedrawGuard() { Utils::LockRedraw(FWidget, false); }
    // A copy would release the same lock a second time, hence no copying.
    TRedrawGuard(const TRedrawGuard&) = delete;
    TRedrawGuard& operator=(const TRedrawGuard&) = delete;

private:
    QWidget* FWidget;
};

// The text of the caret's line up to the caret: the text items before the
// caret item back to the one that begins the line.
QString TextBeforeCaret(const TRVDocument& part, int caretItem, int caretOffset) {
    // The walk back ends at the item that begins the line, at a non-text item or at item 0. A
    // non-text item it stops at adds nothing to the text, so a reference is never read across it.
    int first = caretItem;
    while (first > 0 && part.GetItem(first).IsText() && !part.IsFromNewLine(first))
        --first;
    QString text;
    for (int i = first; i < caretItem; ++i)
        if (part.GetItem(i).IsText())
            text += part.GetItemText(i);
    // Caret offsets are one-based: offset 1 stands before the first character and gives no text,
    // offset 5 gives the first four characters.
    text += part.GetItemText(caretItem).left(std::max(0, caretOffset - 1));
    return text;
}

} // namespace

// Returns the source it replaces, so that a caller can put it back afterwards.
TKeyStateSource SetKeyStateSource(TKeyStateSource source) {
    TKeyStateSource previous = std::move(GKeyState);
    GKeyState = std::move(source);
    return previous;
}

Qt::KeyboardModifiers HeldKeys() {
    return GKeyState ? GKeyState() : QGuiApplication::queryKeyboardModifiers();
}

// Null goes back to the program's own configuration.
void SetLinkSettings(TTntCustomIniFile* settings) {
    GLinkSettings = settings;
}

// The expression is anchored at the end of the text, so it finds only a reference that ends there.
// The look-behind keeps a match from beginning inside a word. With a context book the book word
// becomes optional, so "4:8" alone matches; without one it needs a word, as in "John 4:8". The
// Greek numerals alpha, beta and gamma are accepted as prefixes only on request.
QString BuildVerseRefPattern(int contextBook, bool greek) {
    QString prefix = QStringLiteral("(i|ii|iii|I|II|III|1|2|3|4|5)?");
    if (greek)
        prefix = QStringLiteral("(i|ii|iii|I|II|III|1|2|3|4|5|\u03B1|\u03B2|\u03B3|\u0391|\u0392|\u0393)?");
    const QString optionalBook = contextBook > 0 ? QStringLiteral("?") : QString();
    return QStringLiteral(
               "[\\ ]*(?<!\\pL)(?P<vref>%1[\\pZ\\ '\\.]{0,1}[\\pZ\\ ]{0,1}([\\pL\\pM]{1,20}|[\\x{4E00}-"
               "\\x{9fc3}]{1,10}|[\\x{AC00}-\\x{d7a3}]{1,10})%2\\.?\\pZ{0,5}(\\d{1}[\\d\\pZ\\,\\-\\;\\:"
               "\\.\\/abcf]*)$)")
        .arg(prefix, optionalBook);
}

// Group 1 is the run. The look-ahead wants a non-letter or the end after it, which makes the
// greedy run back off: in "3:16 and" it first takes "3:16 a", then gives up the "a" and the blank
// and ends as "3:16".
const char* NumericRunPattern() {
    return "(\\d{1}[\\pZ\\d\\ \\,\\-\\;\\:\\.\\/\\x{96}\\x{97}\\x{2013}\\x{2014}\\x{ff1a}abcf]*)(?=\\PL|$)";
}

// Each replacement swaps one UTF-16 unit for one, so the length and all positions stay the same.
// DetectVerseRefAtCaret needs this, since it counts back from the caret by the length of the
// normalised text.
QString NormaliseRefPunctuation(const QString& text) {
    static const std::pair<char16_t, char16_t> replacements[] = {
        {0x00B4, u'\''}, {u'<', u'\''},  {0x2018, u'\''}, {0x2019, u'\''}, {0x00AD, u'-'},
        {0x2013, u'-'},  {0x00A0, u' '}, {0x2011, u'-'},  {0x2012, u'-'},  {0x2013, u'-'},
        {0x2014, u'-'},  {0x2015, u'-'}, {0xFF1A, u':'},
    };
    QString result = text;
    for (const auto& [from, to] : replacements)
        result.replace(QChar(from), QChar(to));
    return result;
}

// The flag between the bars marks the link as made by detection. Caret detection may replace such
// a link without Alt, and RemoveAutoDetectedLink touches no other kind.
std::string AutoLinkTag(const TBCVR& range) {
    return "ov://bible.*?id=" + BCVRToDottedStr(range) + "|" + std::string(DocumentMarkers::AutoDetectFlag) +
           "|";
}

// Derives the link style from the text's own style, so that whatever is not set here, such as the
// font, is kept. An equal style already in the sheet is reused, otherwise each new link would add
// another one.
int LinkStyleFor(TRVStyle& sheet, int styleNo) {
    TTntCustomIniFile* ini = LinkSettings();
    auto color = [&](const Config::TInt& setting) {
        return TColor(ini ? Config::Read(*ini, setting) : setting.Default());
    };
    TRVTextStyle style = std::as_const(sheet).TextStyle(styleNo);
    style.Jump = true;
    style.Color = color(BookViewSettings::kLinkColor);
    style.BackColor = color(BookViewSettings::kLinkBackColor);
    style.HoverColor = color(BookViewSettings::kLinkHoverColor);
    style.HoverBackColor = color(BookViewSettings::kLinkHoverBackColor);
    const bool underline = ini && Config::Read(*ini, BookViewSettings::kLinkUnderline);
    style.Style = underline ? (style.Style | fsUnderline) : (style.Style & ~fsUnderline);
    // Remembers the way back. Plain style 2 gives a link style with NextStyleNo 2; when that link
    // style is converted again the 2 stays, so removal still leads to the plain style and not to
    // another link style.
    if (style.NextStyleNo < 0)
        style.NextStyleNo = styleNo;
    for (int i = 0; i < sheet.TextStyleCount(); ++i) {
        const TRVTextStyle& existing = std::as_const(sheet).TextStyle(i);
        if (existing.IsEqual(style) && existing.NextStyleNo == style.NextStyleNo)
            return i;
    }
    style.Standard = false;
    style.StyleName = QStringLiteral("Verse link");
    return sheet.AddTextStyle(style);
}

// Links the references that end at the caret and leaves them in refs, which is emptied first and
// stays empty on an early return or when nothing is found. It does nothing with a selection or
// when the caret is not in a text item.
void DetectVerseRefAtCaret(TRichViewEdit& editor, int contextBook, int contextChapter, TBCVRs& refs) {
    refs.clear();
    TRVDocument& part = editor.CurrentList();
    int caretItem = -1, caretOffset = 0;
    if (editor.SelectionExists() || !editor.CaretItem(caretItem, caretOffset) || caretItem < 0 ||
        caretItem >= part.ItemCount() || !part.GetItem(caretItem).IsText())
        return;
    if (IsJump(part, caretItem)) {
        if (SkipExistingLinks)
            return;
        const std::string& tag = part.GetItemTag(caretItem);
        bool valid = false, moduleLink = false;
        try {
            if (const IURLDataPtr url = ParseURL(tag, TLinkContext{})) {
                valid = url->IsValid();
                moduleLink = url->IsModuleLink();
            }
        } catch (const std::exception&) {
        }
        // Module links stay whatever keys are held. A tag that is invalid or fails to parse passes
        // both tests and may be replaced.
        if (valid && moduleLink)
            return;
        // A valid link without the auto-detect flag is replaced only while Alt is held.
        if (valid && tag.find(DocumentMarkers::AutoDetectFlag) == std::string::npos &&
            !(HeldKeys() & Qt::AltModifier))
            return;
    }

    QString text = TextBeforeCaret(part, caretItem, caretOffset);
    if (text.isEmpty())
        return;
    text = NormaliseRefPunctuation(text);
    const IRegexPtr pattern = RegexCreateWithOptions(
        WideToUTF8(BuildVerseRefPattern(contextBook, Utils::ContainsGreekLetters(text))), RegexOptions::UTF8);
    const std::string subject = WideToUTF8(text);
    int start = 0;
    if (text.size() > 100) {
        // Only the last 51 characters before the last letter can begin a
        // reference that ends here.
        const int last = LastLetterIndex(text);
        // With the last letter at index 120 the search starts at character 69. The matcher takes a
        // byte offset, so the text before that point is measured in UTF-8. With fewer than 51
        // characters before the letter the search starts at 0.
        if (last >= 0 && last - 50 >= 1)
            start = int(WideToUTF8(QStringView(text).left(last - 51)).size());
    }
    const IMatchPtr match = pattern->Match(subject, start);
    if (!match->Success())
        return;
    // Each separator becomes exactly one blank, and the loop below overwrites trailing punctuation
    // with blanks instead of cutting it. The length must not change, because positions are counted
    // from it.
    QString found = UTF8ToWide(SeparatorRegex()->Replace(match->Groups()->ItemByName("vref")->Value(), " "));
    for (int i = found.size() - 1; i >= 0 && QStringLiteral(".,;:- ").contains(found[i]); --i)
        found[i] = u' ';

    std::vector<int> firsts, lasts;
    Utils::ParseVerseRefs(found, refs, firsts, lasts, contextBook, contextChapter);
    const int length = found.size();
    const int caret = GetLinearCaretPos(editor);

    // Hides the selection jumps of the loop. During whole-text detection the flag is false, as
    // that caller already holds the lock.
    TRedrawGuard redraw(&editor, GRedrawLock);
    if (refs.empty())
        return;
    // Kept so that typing goes on in the user's style and not in that of the new link.
    const int userStyle = editor.CurTextStyleNo();
    for (size_t i = 0; i < refs.size(); ++i) {
        if (!IsValidBCVR(refs[i]))
            continue;
        // The match ends at the caret, so its first character lies at caret - length, and firsts
        // and lasts count from 1. With the caret at 30 and "John 3:16; 4:1" (14 characters), a
        // reference spanning characters 12 to 14 is selected from 27 with length 3.
        SetLinearSelection(editor, caret - length + firsts[i] - 1, lasts[i] - firsts[i] + 1);
        int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
        if (editor.SelectionBounds(startItem, startOffset, endItem, endOffset)) {
            TRVDocument& list = editor.CurrentList();
            const int item = std::min(startItem, endItem);
            // A link to a dictionary or a book topic stays.
            if (item >= 0 && item < list.ItemCount() && IsJump(list, item) &&
                IsModuleLinkTag(list.GetItemTag(item)))
                continue;
        }
        TRVStyle& sheet = editor.Style();
        // Works style by style, so a reference that is partly bold keeps its bold part.
        editor.ApplyStyleConversion([&sheet](int styleNo) { return LinkStyleFor(sheet, styleNo); });
        editor.SetSelectionTag(AutoLinkTag(refs[i]));
        SetLinearCaretPos(editor, caret);
    }
    // Needed again after the loop: a module link that was skipped leaves its text selected.
    SetLinearCaretPos(editor, caret);
    editor.SetCurTextStyleNo(userStyle);
}

// Gives one text item its former style back. False, with nothing changed, when the item is not
// text, has no usable NextStyleNo or lacks the auto-detect flag.
bool RemoveAutoDetectedLink(TRichViewEdit& editor, TRVDocument& part, int itemNo) {
    if (itemNo < 0 || itemNo >= part.ItemCount() || !part.GetItem(itemNo).IsText())
        return false;
    const int style = part.GetItemStyle(itemNo);
    if (style >= part.Style().TextStyleCount())
        return false;
    const int next = std::as_const(part.Style()).TextStyle(style).NextStyleNo;
    if (next < 0 || next >= part.Style().TextStyleCount() ||
        part.GetItemTag(itemNo).find(DocumentMarkers::AutoDetectFlag) == std::string::npos)
        return false;
    const int caret = GetLinearCaretPos(editor);
    if (&editor.CurrentList() != &part)
        editor.BeginEditing(part);
    // Item offsets run from 1 to size + 1, so this selects the whole item.
    editor.SetSelection(itemNo, 1, itemNo, part.GetItemText(itemNo).size() + 1);
    editor.ApplyTextStyle(next);
    SetLinearCaretPos(editor, caret);
    editor.Repaint();
    return true;
}

// Backspace right after a detected link takes the link away and keeps the text. It acts only when
// the caret is at the very end of a link item and nothing is selected.
void HandleAutoLinkBackspace(TRichViewEdit& editor, int& key) {
    if (key != Qt::Key_Backspace || editor.SelectionExists())
        return;
    TRVDocument& part = editor.CurrentList();
    int item = -1, offset = 0;
    if (!editor.CaretItem(item, offset) || item < 0 || item >= part.ItemCount() ||
        !part.GetItem(item).IsText() || offset != part.GetItemText(item).size() + 1 || !IsJump(part, item))
        return;
    TRedrawGuard redraw(&editor, true);
    // Goes on to the items before it, since one reference may be split into several by its styles,
    // and stops at the first that is not a detected link.
    for (; item >= 0; --item) {
        // Each removal reads the part again: the editor may have joined items.
        TRVDocument& list = editor.CurrentList();
        if (item >= list.ItemCount() || !RemoveAutoDetectedLink(editor, list, item))
            break;
        // Marks the key as used once a link was removed; if none was, the key keeps its value.
        key = 0;
    }
}

namespace {

// "Auto detecting verse references: %d%%" with the percentage.
QString PercentText(int percent) {
    return FormatMessage(GetMessageText("rc_mp_detectvrefs_perc"), {QString::number(percent)});
}

// Works on the current selection, or on the whole text when nothing is selected.
void DetectInRange(TRichViewEdit& editor, bool quiet, int contextBook, int contextChapter) {
    int base = 0, length = 0;
    GetLinearSelection(editor, base, length);
    QString text;
    if (length != 0) {
        // A selection made backwards has a negative length: base 50 with length -20 becomes base
        // 30 with length 20.
        if (length < 0) {
            base += length;
            length = -length;
        }
        text = GetLinearText(editor, base, length);
    } else {
        base = 0;
        text = GetLinearText(editor, 0, -1);
    }
    // The text is read once before the loop. This holds because linking changes styles and tags
    // but no characters, so positions found here stay valid throughout. The matches count UTF-8
    // bytes, which are turned back into character positions for the caret.
    const std::string utf8 = WideToUTF8(text);
    const auto matches = NumericRunRegex()->Matches(utf8);
    const TUTF8ToWideStringPos positions(utf8);
    const int count = matches->Count();
    TBCVRs refs;
    for (int i = 0; i < count; ++i) {
        // The count cannot be 0 inside the loop; run 3 of 8, counted from 0, shows 37.
        if (!quiet)
            Utils::ShowStatusText(PercentText(i * 100 / count));
        const auto group = matches->Item(i)->Groups()->Item(1);
        SetLinearCaretPos(editor, base + positions.CharPos(group->Index() + group->Length()));
        DetectVerseRefAtCaret(editor, contextBook, contextChapter, refs);
    }
}

// The cells a block selection visits: the first column from the top row
// down, then the rest of the top row.
std::vector<std::pair<int, int>> VisitedCells(int row, int col, int rowOffset, int colOffset) {
    // Offsets may be negative when the block was selected upwards or to the left: row 3 with
    // offset -2 gives top 1 and bottom 3.
    const int top = std::min(row, row + rowOffset), bottom = std::max(row, row + rowOffset);
    const int left = std::min(col, col + colOffset), right = std::max(col, col + colOffset);
    std::vector<std::pair<int, int>> cells;
    for (int r = top; r <= bottom; ++r)
        cells.emplace_back(r, left);
    for (int c = left + 1; c <= right; ++c)
        cells.emplace_back(top, c);
    return cells;
}

} // namespace

void DetectVerseRefsInEditor(TRichViewEdit& editor, bool quiet, int contextBook, int contextChapter) {
    // Comes before the first linear position is taken, because saving, detecting and restoring
    // must all count line breaks alike.
    SetCharsPerLineBreak(2);
    TLinearSelection selection;
    SaveLinearSelection(editor, selection);
    int tableItem = -1, row = 0, col = 0, rowOffset = 0, colOffset = 0;
    const bool cells = editor.TableCellSelection(tableItem, row, col, rowOffset, colOffset);
    // Taken now, since BeginEditing on a cell changes the editor's current list, while tableItem
    // is an index into this one.
    TRVDocument& tableList = editor.CurrentList();

    // Turns off the guards of the single caret detections; the one lock below covers the whole
    // run.
    GRedrawLock = false;
    Utils::LockRedraw(&editor, true);
    const int caret = GetLinearCaretPos(editor);
    const int scroll = editor.ScrollY();
    if (!quiet)
        Utils::ShowStatusText(GetMessageText("rc_mp_detectvrefs_start"));
    // Puts all links of the run into one undo step.
    editor.BeginUndoGroup();
    // Runs on success and on failure alike. The flag is global, so leaving it false would keep
    // later caret detections from locking the redraw; the lock itself is released last, after
    // selection and scroll position are back.
    auto finish = [&] {
        if (!quiet)
            Utils::RestoreStatusText();
        editor.EndUndoGroup();
        GRedrawLock = true;
        if (cells)
            RestoreLinearSelection(editor, selection);
        else if (selection.LinearLength != 0)
            SetLinearSelection(editor, selection.LinearStart, selection.LinearLength);
        else
            SetLinearCaretPos(editor, caret);
        editor.ScrollTo(scroll);
        editor.Repaint();
        Utils::LockRedraw(&editor, false);
    };
    try {
        if (cells) {
            TRVTableItem* table =
                tableItem >= 0 && tableItem < tableList.ItemCount() ? tableList.GetTable(tableItem) : nullptr;
            for (const auto& [r, c] : VisitedCells(row, col, rowOffset, colOffset)) {
                TRVTableCell* cell =
                    table && r < table->RowCount() && c < table->ColCount() ? table->Cells(r, c) : nullptr;
                // Positions outside the table, or without a cell of their own, are passed over.
                if (!cell)
                    continue;
                TRVDocument& data = cell->Data();
                editor.BeginEditing(data);
                const int last = data.ItemCount() - 1;
                // Selects the whole cell for DetectInRange. Text items count from 1 to size + 1,
                // other items from 0 before to 1 after.
                editor.SetSelection(0, data.GetItem(0).IsText() ? 1 : 0, last,
                                    data.GetItem(last).IsText() ? data.GetItemText(last).size() + 1 : 1);
                DetectInRange(editor, quiet, contextBook, contextChapter);
            }
        } else {
            DetectInRange(editor, quiet, contextBook, contextChapter);
        }
    } catch (...) {
        // Restores the editor first, then lets the caller see the error.
        finish();
        throw;
    }
    finish();
}

} // namespace ovDetectVerseRefs
