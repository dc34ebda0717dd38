/*
 * Turns one key press into an ordered list of command steps and a flag saying whether the reader
 * still sees the key. Dispatch tries its rules from top to bottom: a rule that calls consume ends
 * the search, while one that only pushes a step lets later rules add more, so their order is part
 * of the behaviour. Digits that no earlier rule consumed end in TypedDigit, which joins them into
 * a verse or chapter number. Between presses only the kind and time of the last digit are kept.
 * The number typed so far is read back from the current verse, so the view must have carried out
 * one GoTo step before the next digit arrives.
 */
#include "bibleview/BibleViewKeys.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/versification/ovConst.h"

#include <QGuiApplication>

#include <algorithm>

namespace BibleViewKeys {

namespace {

// The keypad flag is left out, so Ctrl with the keypad's plus still counts as exactly Ctrl.
constexpr Qt::KeyboardModifiers Counted = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
// The comparison is strict: a digit after 699 ms continues the number, one after 700 ms starts a
// new one.
constexpr std::uint32_t NumberPause = 700;

// X11 and Wayland key codes of "1".."9", "0" (the kernel's codes + 8).
constexpr std::uint32_t FirstDigitRowScanCode = 10;
constexpr std::uint32_t LastDigitRowScanCode = 19;

bool IsDigitKey(int key) { return key >= Qt::Key_0 && key <= Qt::Key_9; }

TKeyStep Step(TKeyCommand command, int number = 0) { return {command, number, 0, nullptr}; }

} // namespace

const std::vector<TLetterAction>& LetterActions() {
    static const std::vector<TLetterAction> actions = {
        {'P', "actParagraphMode"}, {'H', "actChapterHeadings"}, {'F', "actFootnotes"},
        {'J', "actWOJ"},           {'O', "actOTQuotes"},        {'X', "actXRefs"},
        {'S', "actStrongs"},       {'M', "actMorph"},           {'Q', "actHeaderFooter"},
        {'L', "actCmtLinks"},      {'N', "actInlineCmtsOff"},   {'C', "actInlineCmtsBelow"},
        {'T', "actInlineCmtsBeside"}, {'D', "actDcts"},         {'W', "actNewWindow"},
    };
    return actions;
}

// A key that already is a digit passes unchanged. Otherwise the position in the row decides:
// Shift+2 may arrive as Key_At with scan code 11, which gives Key_1 + 1 = Key_2.
int KeyOfEvent(int key, std::uint32_t nativeScanCode, bool desktopScanCodes) {
    if (!desktopScanCodes || IsDigitKey(key) || nativeScanCode < FirstDigitRowScanCode
        || nativeScanCode > LastDigitRowScanCode)
        return key;
    // Zero needs its own case: it follows nine in the row of keys but comes before one in Qt's key
    // codes.
    return nativeScanCode == LastDigitRowScanCode ? int(Qt::Key_0)
                                                  : int(Qt::Key_1) + int(nativeScanCode - FirstDigitRowScanCode);
}

char ToggleLetterOfKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char('a' + (key - Qt::Key_A));
    // A keypad digit falls through to 0 here, so it can move to a verse but not toggle a letter.
    if (IsDigitKey(key) && !(modifiers & Qt::KeypadModifier))
        return char('0' + (key - Qt::Key_0));
    if (key == Qt::Key_Space)
        return ' ';
    return 0;
}

// Removes the first occurrence only, so the result is a true toggle as long as a letter stands in
// the string once. The other letters keep their order, and a new one goes to the end.
std::string ToggleSwitchableKey(const std::string& keys, char letter) {
    std::string result = keys;
    const std::size_t at = result.find(letter);
    if (at != std::string::npos)
        result.erase(at, 1);
    else
        result += letter;
    return result;
}

// The leading :: is needed because the member of the same name would hide the global function
// inside the lambda.
TKeyDispatcher::TKeyDispatcher()
    : GetTickCount([] { return ::GetTickCount(); }),
      QueryModifierKeys([] { return QGuiApplication::queryKeyboardModifiers(); }) {}

void TKeyDispatcher::TypedDigit(int digit, const TKeyView& view, TKeyResult& result) {
    const int index = view.VerseIndex;
    // Without a valid current verse there is no book or chapter to count in, so the digit is
    // dropped and the typing state stays as it was.
    if (index < 1 || index > BibleVerseCount)
        return;
    const int chapterIndex = GlobalUtils::ChapterIndexOfVerseIndex(index);
    const int book = GlobalUtils::BookOfVerseIndex(index);
    const int chapter = GlobalUtils::ChapterNumberOfChapterIndex(chapterIndex);
    const int verse = GlobalUtils::VerseNumberOfVerseIndex(index);
    const std::uint32_t now = GetTickCount();
    const bool shift = QueryModifierKeys().testFlag(Qt::ShiftModifier);
    int number = digit;
    // Unsigned: a clock that wrapped still measures the pause.
    if (now - FLastDigitTime < NumberPause) {
        // A digit continues a number only of its own kind. After 1 the current verse is 1, so a
        // quick 2 gives 1 * 10 + 2 = 12; a 2 with Shift starts a chapter number instead.
        if (shift && FLastDigit == TLastDigit::Chapter)
            number = chapter * 10 + digit;
        else if (!shift && FLastDigit == TLastDigit::Verse)
            number = verse * 10 + digit;
    }
    if (shift) {
        number = std::min(number, int(BookInfos(book).ChapterCount));
        result.Steps.push_back(Step(TKeyCommand::GoToChapter, number));
        FLastDigit = TLastDigit::Chapter;
    } else {
        // Only the upper end is limited. In a chapter of 21 verses, 3 then 5 makes 35 and goes to
        // 21, and a further digit builds on 21, not on 35.
        number = std::min(number, VersesPerChapter(chapterIndex));
        result.Steps.push_back(Step(TKeyCommand::GoToVerse, number));
        FLastDigit = TLastDigit::Verse;
    }
    // Each digit restarts the wait, so a long number may take more than 700 ms as a whole.
    FLastDigitTime = now;
}

TKeyResult TKeyDispatcher::Dispatch(int key, Qt::KeyboardModifiers modifiers, const TKeyView& view) {
    TKeyResult result;
    // Returns a copy of the whole result, so steps pushed by earlier rules go out together with
    // the consuming one.
    const auto consume = [&result](TKeyCommand command, int number = 0) {
        result.Steps.push_back(Step(command, number));
        result.Consumed = true;
        return result;
    };
    // AltGr composes characters: no key of it does anything here.
    if (key == Qt::Key_AltGr || modifiers.testFlag(Qt::GroupSwitchModifier)
        || QueryModifierKeys().testFlag(Qt::GroupSwitchModifier))
        return result;

    const Qt::KeyboardModifiers held = modifiers & Counted;
    const bool none = held == Qt::NoModifier;
    const bool alt = held == Qt::AltModifier;
    const bool ctrl = held == Qt::ControlModifier;
    const bool shift = held == Qt::ShiftModifier;
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);

    if (key == Qt::Key_Menu)
        result.Steps.push_back(Step(TKeyCommand::ContextMenu));
    // With Ctrl down no later rule matches these keys either, so they reach the reader unconsumed.
    // Shift and Alt do not stop the verse move.
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && !QueryModifierKeys().testFlag(Qt::ControlModifier))
        return consume(key == Qt::Key_Down ? TKeyCommand::NextVerse : TKeyCommand::PrevVerse);
    if (key == Qt::Key_Backspace || (key == Qt::Key_Left && alt))
        return consume(TKeyCommand::HistoryBack);
    if (key == Qt::Key_Right && alt)
        return consume(TKeyCommand::HistoryNext);
    if ((key == Qt::Key_Right || key == Qt::Key_Left) && ctrl)
        return consume(key == Qt::Key_Right ? TKeyCommand::NextBook : TKeyCommand::PrevBook);
    // Takes the arrows whatever is held, so the Alt and Ctrl rules must come before it.
    if (key == Qt::Key_Right || key == Qt::Key_Left)
        return consume(key == Qt::Key_Right ? TKeyCommand::NextChapter : TKeyCommand::PrevChapter);
    // Not consumed, and the toggle rule below adds a second step for the same press: PageDown,
    // then ToggleLetter with a space.
    if (key == Qt::Key_Space && none)
        result.Steps.push_back(Step(TKeyCommand::PageDown));

    if (alt) {
        // Alt with a keypad digit is passed over here and reaches TypedDigit at the end.
        if (IsDigitKey(key) && !keypad) {
            const int n = key == Qt::Key_0 ? 10 : key - Qt::Key_0;
            return consume(TKeyCommand::Tab, n);
        }
        if (key == Qt::Key_P)
            return consume(TKeyCommand::CompareTab);
        if (key == Qt::Key_L)
            return consume(TKeyCommand::ListTab);
    }
    if (ctrl) {
        switch (key) {
        case Qt::Key_L:
            return consume(TKeyCommand::AddToList);
        case Qt::Key_C:
            // A selection, or a parallel view, leaves the copy to the reader.
            if (view.ViewType == TViewType::vtSingle && view.HasCurrentVolume && !view.HasSelection)
                return consume(TKeyCommand::CopyVerse);
            break;
        case Qt::Key_O:
            return consume(TKeyCommand::Options);
        case Qt::Key_P:
            return consume(TKeyCommand::Print);
        case Qt::Key_T:
            return consume(TKeyCommand::ViewerIcons);
        default:
            break;
        }
    }
    if (shift && (key == Qt::Key_M || key == Qt::Key_S))
        return consume(key == Qt::Key_M ? TKeyCommand::ToggleMorphInsteadPopup : TKeyCommand::ToggleStrongsInsteadPopup);
    if (ctrl && view.ViewType == TViewType::vtParallel && (key == Qt::Key_H || key == Qt::Key_J))
        return consume(key == Qt::Key_H ? TKeyCommand::ArrangeHorizontal : TKeyCommand::ArrangeVertical);
    // On a US keyboard plus is Shift with the equals key, and exactly Ctrl rules Shift out, so the
    // bare equals key has to count as well.
    if (ctrl && (key == Qt::Key_Plus || key == Qt::Key_Equal))
        result.Steps.push_back(Step(TKeyCommand::ZoomIn));
    if (ctrl && key == Qt::Key_Minus)
        result.Steps.push_back(Step(TKeyCommand::ZoomOut));

    // One letter may give two steps: P pushes actParagraphMode and then ToggleLetter 'p'. Whether
    // either has an effect is left to the view.
    if (none) {
        for (const TLetterAction& action : LetterActions())
            if (key == Qt::Key_A + (action.Letter - 'A')) {
                result.Steps.push_back({TKeyCommand::Action, 0, 0, action.Action});
                break;
            }
        if (const char letter = ToggleLetterOfKey(key, modifiers))
            result.Steps.push_back({TKeyCommand::ToggleLetter, 0, letter, nullptr});
        if (key == Qt::Key_U)
            result.Steps.push_back(Step(TKeyCommand::UserFormatting));
    }
    // No modifier is tested, so any digit not consumed above gets here. A plain 5 of the main row
    // gives ToggleLetter '5' first and then the verse step.
    if (IsDigitKey(key))
        TypedDigit(key - Qt::Key_0, view, result);
    return result;
}

} // namespace BibleViewKeys
