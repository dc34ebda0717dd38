/*
 * Holds the decisions of the book view apart from its widgets: where history leads, how far zoom
 * goes, what a key means, how menu texts are cut, which modules match a typed text and how a
 * picture is scaled. TBookHistory is the one part that keeps state, a list of entries and the
 * index of the current one. The other functions work out their answer from their arguments, and
 * the caller carries it out.
 */
#include "bookview/BookViewRules.h"

#include "foundation/text/TextUtils.h"

#include <algorithm>

namespace BookViewRules {

// ---- History ---------------------------------------------------------------------------------

void TBookHistory::Push(THistoryRec entry, int lastScroll) {
    // A scroll position of -1 marks an entry that has not been left yet; the entry being left gets
    // its real position here.
    entry.ScrollPos = -1;
    if (FIndex >= 0)
        FEntries[size_t(FIndex)].ScrollPos = lastScroll;
    // Drops whatever lay ahead of the current entry: with A, B, C and A current, pushing D leaves
    // A, D. With no current entry the index is -1 and the list is emptied.
    FEntries.resize(size_t(FIndex + 1));
    FEntries.push_back(std::move(entry));
    FIndex = Count() - 1;
}

const THistoryRec* TBookHistory::Back(int currentScroll) {
    if (FIndex <= 0)
        return nullptr;
    // The newest entry has had no Push after it to store its position, so the first step back does
    // that, for a later Forward. Once set, the position is kept.
    if (FEntries.back().ScrollPos == -1)
        FEntries.back().ScrollPos = currentScroll;
    // The pointer leads into the list itself, so it must not be kept across a Push or Forget.
    return &FEntries[size_t(--FIndex)];
}

const THistoryRec* TBookHistory::Forward() {
    // An empty history stops here too, as -1 >= -1.
    if (FIndex >= Count() - 1)
        return nullptr;
    return &FEntries[size_t(++FIndex)];
}

void TBookHistory::Forget(const TModule* module) {
    int index = FIndex;
    // Runs from the end so that erasing does not shift entries still to be visited. Each one
    // erased at or before the current entry moves the index down: with M, N, M and the last
    // current, forgetting M goes 2, 1, 0 and ends on N.
    for (int i = Count() - 1; i >= 0; --i) {
        if (FEntries[size_t(i)].Module != module)
            continue;
        FEntries.erase(FEntries.begin() + i);
        if (i <= index)
            --index;
    }
    // The clamp catches an index of -1 when the first entries went but later ones remain. An empty
    // list is handled apart because the clamp's upper bound would lie below its lower one.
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
    // 0 stands for the default of 96, so the first step from it gives 100 or 92.
    if (ppi == 0)
        ppi = ScreenPpi;
    if (zoomIn)
        return ppi >= LargestPpi ? std::nullopt : std::optional<int>(ppi + ZoomPpiStep);
    // The limit is tested before the step, so the way down from 96 passes 12 and ends at 8;
    // upwards it ends at exactly 1000.
    return ppi <= SmallestPpi ? std::nullopt : std::optional<int>(ppi - ZoomPpiStep);
}

int PopupMode(int programSetting, TModule::TBookPopups module) {
    // The module's own choice wins, as mode 0 or 1; mode 2, which waits for Ctrl, can come only
    // from the program setting.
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
    // A plain function pointer, so a lambda in the table must not capture anything; what it needs
    // has to come through TKeyState.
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
    // Drops modifiers the table does not count, such as Qt's keypad flag, so Ctrl with the
    // keypad's plus still finds its row.
    modifiers &= CountedModifiers;
    for (const TKeyRow& row : KeyRows) {
        if (row.Key != key || row.Modifiers != modifiers)
            continue;
        if (row.Condition(state))
            return {row.Command, true};
        // Ctrl+D in a read-only view ends here: no command, yet the key goes no further.
        if (row.ConsumedWithout)
            return {TKeyCommand::None, true};
        // Leaves the loop but not the function, so the rules below still apply: Shift+Delete with
        // the reader focused ends as WantTabsOff, unconsumed.
        break;
    }
    if (modifiers == Shift)
        return {TKeyCommand::WantTabsOff, false};
    // Reached with other modifiers too, such as Ctrl, but not with Shift alone, which has returned
    // above. The key is reported as not consumed.
    if (key == Qt::Key_Backspace && state.UserModule)
        return {TKeyCommand::AutoLinkBackspace, false};
    return {};
}

// ---- The reader's menu -----------------------------------------------------------------------

QString MenuCaption(const QString& caption) {
    // 60 characters and the four added make 64, so a cut caption has exactly that length.
    return caption.size() >= 64 ? caption.left(60) + QStringLiteral("...\"") : caption;
}

QString MenuWord(const QString& text) {
    // Cut first and trimmed last: leading blanks count towards the 200, and line breaks at the
    // ends, now spaces, disappear.
    QString word = text.left(200);
    word.replace(u'\n', u' ').replace(u'\r', u' ');
    return word.trimmed();
}

QString LookupEntryCaption(const QString& abbreviation, const QString& topic) {
    // A menu takes a single & as the mark of a shortcut letter, so it is doubled to show. The copy
    // is needed because replace changes the string it is called on.
    QString entry =
        QString(abbreviation).replace(u'&', QLatin1String("&&")) + QStringLiteral(" (") + topic + u')';
    if (entry.size() > 100)
        entry = entry.left(99) + QStringLiteral("...");
    return entry;
}

TBCV JumpVerse(const TBCVR& range) {
    const TBCV first = range.First;
    // A range naming only a book or chapter has 0 in the lower places, and these become 1: chapter
    // 5, verse 0 leads to 5:1.
    return MakeBCV(BCVBook(first), std::max(1, int(BCVChapter(first))), std::max(1, int(BCVVerse(first))));
}

// ---- Module tab bar --------------------------------------------------------------------------

TModules ModuleCandidates(const TModules& modules, const QString& text) {
    TModules found;
    for (TModule* module : modules) {
        const QString abbreviation = module->Abbreviation();
        // Compares only the shorter length, so "ab" and "abcd" both match the abbreviation "abc",
        // and an empty text matches every module.
        const qsizetype n = std::min(text.size(), abbreviation.size());
        if (QStringView(abbreviation).left(n).compare(QStringView(text).left(n), Qt::CaseInsensitive) == 0 &&
            !ModuleInArray(module, found))
            found.push_back(module);
    }
    // A second pass, so that matches in the caption come after all matches by abbreviation; both
    // groups keep the order of modules.
    for (TModule* module : modules)
        if (!ModuleInArray(module, found) &&
            module->GetCaptionWithAuthor().contains(text, Qt::CaseInsensitive))
            found.push_back(module);
    return found;
}

// ---- Pictures --------------------------------------------------------------------------------

namespace {

QStringList TagLines(const std::string& tag) {
    QStringList lines = QString::fromStdString(tag).split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // Trailing empty lines go so that a line appended later follows the last real one. An empty
    // tag splits into one empty line and ends as an empty list.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool HasName(const QString& line, const QString& name) {
    // The size test comes first so that the index stays inside the line. The "=" must follow
    // directly, so "width" does not match "widthmax=5".
    return line.size() > name.size() && line.startsWith(name) && line[name.size()] == u'=';
}

} // namespace

// The first line of that name counts. "name=" yields an empty string, which differs from the
// nullopt of a missing name.
std::optional<QString> TagValue(const std::string& tag, const QString& name) {
    for (const QString& line : TagLines(tag))
        if (HasName(line, name))
            return line.mid(name.size() + 1);
    return std::nullopt;
}

std::string SetTagValue(const std::string& tag, const QString& name, const std::optional<QString>& value) {
    QStringList lines = TagLines(tag);
    // Removes every line of the name, and the new one goes to the end: a=1, b=2 with a set to 3
    // becomes b=2, a=3. Without a value the name is just removed. A value must hold no line break,
    // or TagLines would split it.
    lines.removeIf([&](const QString& line) { return HasName(line, name); });
    if (value)
        lines.push_back(name + u'=' + *value);
    return lines.join(u'\n').toStdString();
}

double FitToPageScale(int pictureWidth, int pictureHeight, int roomWidth, int roomHeight, int editorWidth) {
    double scale = 1;
    // The width is tested against the editor but scaled to the room. A 1000 x 800 picture with
    // room 500 x 300 and editor width 600 gets 0.5; its height of 400 is still too much, so the
    // scale becomes 300 / 800 = 0.375.
    if (pictureWidth > editorWidth && pictureWidth > 0)
        scale = double(roomWidth) / pictureWidth;
    // Tested with the scale found so far, so a new value is smaller than that one and the width
    // does not grow again.
    if (pictureHeight > 0 && roomHeight < pictureHeight * scale)
        scale = double(roomHeight) / pictureHeight;
    return scale;
}

} // namespace BookViewRules
