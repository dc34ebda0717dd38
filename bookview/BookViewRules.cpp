#include "bookview/BookViewRules.h"

#include "foundation/text/TextUtils.h"

#include <algorithm>

namespace BookViewRules {

// ---- History ---------------------------------------------------------------------------------

void TBookHistory::Push(THistoryRec entry, int lastScroll) {
    entry.ScrollPos = -1;
    if (FIndex >= 0)
        FEntries[size_t(FIndex)].ScrollPos = lastScroll;
    FEntries.resize(size_t(FIndex + 1));
    FEntries.push_back(std::move(entry));
    FIndex = Count() - 1;
}

const THistoryRec* TBookHistory::Back(int currentScroll) {
    if (FIndex <= 0)
        return nullptr;
    if (FEntries.back().ScrollPos == -1)
        FEntries.back().ScrollPos = currentScroll;
    return &FEntries[size_t(--FIndex)];
}

const THistoryRec* TBookHistory::Forward() {
    if (FIndex >= Count() - 1)
        return nullptr;
    return &FEntries[size_t(++FIndex)];
}

void TBookHistory::Forget(const TModule* module) {
    int index = FIndex;
    for (int i = Count() - 1; i >= 0; --i) {
        if (FEntries[size_t(i)].Module != module)
            continue;
        FEntries.erase(FEntries.begin() + i);
        if (i <= index)
            --index;
    }
    FIndex = FEntries.empty() ? -1 : std::clamp(index, 0, Count() - 1);
}

// ---- Zoom and pop-ups ------------------------------------------------------------------------

namespace {
constexpr int ScreenPpi = 96;
constexpr int ZoomPpiStep = 4;
constexpr int SmallestPpi = 10;
constexpr int LargestPpi = 1000;
} // namespace

std::optional<int> ZoomStep(int ppi, bool zoomIn) {
    if (ppi == 0)
        ppi = ScreenPpi;
    if (zoomIn)
        return ppi >= LargestPpi ? std::nullopt : std::optional<int>(ppi + ZoomPpiStep);
    return ppi <= SmallestPpi ? std::nullopt : std::optional<int>(ppi - ZoomPpiStep);
}

int PopupMode(int programSetting, TModule::TBookPopups module) {
    switch (module) {
    case TModule::TBookPopups::Hide:
        return 0;
    case TModule::TBookPopups::Show:
        return 1;
    case TModule::TBookPopups::ProgramSetting:
        break;
    }
    return programSetting;
}

bool ShowsTopicPopup(int mode, bool ctrlHeld) {
    return mode == 1 || (mode == 2 && ctrlHeld);
}

qint64 InlineTextKey(const QString& text) {
    // The length above the 32 bits of the hash: at least 2^32 for any text,
    // so above every topic id.
    return (qint64(text.size() + 1) << 32) | qint64(GlobalUtils::HashString(text));
}

// ---- Keys ------------------------------------------------------------------------------------

namespace {

constexpr Qt::KeyboardModifiers CountedModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

struct TKeyRow {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    TKeyCommand Command;
    bool (*Condition)(const TKeyState&);
    bool ConsumedWithout; // the key is used up even when the condition fails
};

bool AlwaysActs(const TKeyState&) { return true; }

// The rows in the order they are tried; the first row of the key and the
// modifiers decides.
const TKeyRow KeyRows[] = {
    {Qt::Key_Left, Alt, TKeyCommand::GoBack, AlwaysActs, false},
    {Qt::Key_Right, Alt, TKeyCommand::GoForward, AlwaysActs, false},
    {Qt::Key_Plus, Ctrl, TKeyCommand::ZoomIn, AlwaysActs, false},
    {Qt::Key_Equal, Ctrl, TKeyCommand::ZoomIn, AlwaysActs, false},
    {Qt::Key_Minus, Ctrl, TKeyCommand::ZoomOut, AlwaysActs, false},
    {Qt::Key_Up, CtrlShift, TKeyCommand::PrevSearchMatch, AlwaysActs, false},
    {Qt::Key_Down, CtrlShift, TKeyCommand::NextSearchMatch, AlwaysActs, false},
    {Qt::Key_Delete, Shift, TKeyCommand::DeleteTopic, [](const TKeyState& s) { return !s.ReaderFocused; }, false},
    {Qt::Key_Delete, CtrlShift, TKeyCommand::DeleteTopic, [](const TKeyState& s) { return !s.ReaderFocused; }, false},
    {Qt::Key_S, Ctrl, TKeyCommand::SaveNow, AlwaysActs, false},
    {Qt::Key_D, Ctrl, TKeyCommand::AutoDetectVerseRefs, [](const TKeyState& s) { return !s.ReadOnly && s.UserModule; },
     true},
    {Qt::Key_R, Ctrl, TKeyCommand::Bookmark, [](const TKeyState& s) { return s.ModuleShown && s.TopicShown; }, true},
    {Qt::Key_U, CtrlShift, TKeyCommand::ToggleUserModule,
     [](const TKeyState& s) { return s.ModuleShown && !s.ReadingPlan; }, false},
    {Qt::Key_P, Ctrl, TKeyCommand::Print, AlwaysActs, false},
    {Qt::Key_F1, Ctrl, TKeyCommand::Print, AlwaysActs, false},
    {Qt::Key_F, Ctrl, TKeyCommand::Find, AlwaysActs, false},
    {Qt::Key_H, Ctrl, TKeyCommand::Replace, [](const TKeyState& s) { return s.ReplaceEnabled; }, false},
};

} // namespace

TKeyResult DispatchKey(int key, Qt::KeyboardModifiers modifiers, const TKeyState& state) {
    modifiers &= CountedModifiers;
    for (const TKeyRow& row : KeyRows) {
        if (row.Key != key || row.Modifiers != modifiers)
            continue;
        if (row.Condition(state))
            return {row.Command, true};
        if (row.ConsumedWithout)
            return {TKeyCommand::None, true};
        break;
    }
    if (modifiers == Shift)
        return {TKeyCommand::WantTabsOff, false};
    if (key == Qt::Key_Backspace && state.UserModule)
        return {TKeyCommand::AutoLinkBackspace, false};
    return {};
}

} // namespace BookViewRules
