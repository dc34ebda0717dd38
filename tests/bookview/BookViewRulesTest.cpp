// The book view's rules without widgets: the history, the zoom steps, when
// a link shows a topic pop-up, and what the reader's keys do.

#include "bookview/BookViewRules.h"

#include <gtest/gtest.h>

using namespace BookViewRules;

namespace {

// The module may stay null, since most history tests look only at the order of topics and at
// scroll positions.
THistoryRec Visit(int topic, TModule* module = nullptr) {
    THistoryRec entry;
    entry.Module = module;
    entry.TopicId = topic;
    return entry;
}

std::vector<int> Topics(const TBookHistory& history) {
    std::vector<int> topics;
    for (int i = 0; i < history.Count(); ++i)
        topics.push_back(history.Entry(i).TopicId);
    return topics;
}

} // namespace

TEST(BookHistoryTest, AVisitAfterGoingBackDropsTheEntriesAfterTheShownOne) {
    TBookHistory history;
    EXPECT_EQ(history.Index(), -1);
    EXPECT_FALSE(history.CanGoBack());
    for (int topic : {1, 2, 3})
        history.Push(Visit(topic), 0);
    EXPECT_TRUE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());

    const THistoryRec* second = history.Back(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->TopicId, 2);
    const THistoryRec* first = history.Back(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->TopicId, 1);
    // A refused step back leaves the first entry shown, with 2 and 3 still ahead of it. The visit
    // to 4 then cuts both off and lands at index 1.
    EXPECT_EQ(history.Back(0), nullptr) << "nothing before the first";
    EXPECT_TRUE(history.CanGoForward());

    history.Push(Visit(4), 0);
    EXPECT_EQ(Topics(history), (std::vector<int>{1, 4}));
    EXPECT_EQ(history.Index(), 1);
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(history.Forward(), nullptr);
}

TEST(BookHistoryTest, EntriesKeepTheirScrollPositions) {
    TBookHistory history;
    history.Push(Visit(1), 999); // nothing shown yet: no entry takes it
    history.Push(Visit(2), 40);  // the first was left at 40
    EXPECT_EQ(history.Entry(0).ScrollPos, 40);
    EXPECT_EQ(history.Entry(1).ScrollPos, -1);

    // Going back from the newest records where it was left.
    EXPECT_EQ(history.Back(120)->ScrollPos, 40);
    // Back writes its argument into the entry being left and returns the entry before it with that
    // one's own position: 120 goes to entry 1 and 40 comes back from entry 0.
    EXPECT_EQ(history.Entry(1).ScrollPos, 120);
    const THistoryRec* newest = history.Forward();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->ScrollPos, 120);
    // Recorded once: a second trip back keeps the first place.
    history.Back(300);
    EXPECT_EQ(history.Entry(1).ScrollPos, 120);
}

TEST(BookHistoryTest, AModuleThatGoesTakesItsEntries) {
    // These are addresses of no real object. The test works only as long as the history compares
    // module pointers and does not dereference them.
    auto* gone = reinterpret_cast<TModule*>(std::uintptr_t(0x10));
    auto* kept = reinterpret_cast<TModule*>(std::uintptr_t(0x20));
    TBookHistory history;
    history.Push(Visit(1, kept), 0);
    history.Push(Visit(2, gone), 0);
    history.Push(Visit(3, kept), 0);
    history.Push(Visit(4, gone), 0);
    history.Back(0); // shows 3
    // Topic 3 is shown at index 2. Removing topic 2 in front of it moves the index to 1, so the
    // same topic stays shown; removing topic 4 behind it does not move the index.
    history.Forget(gone);
    EXPECT_EQ(Topics(history), (std::vector<int>{1, 3}));
    EXPECT_EQ(history.Index(), 1);

    history.Forget(kept);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.Index(), -1);
    EXPECT_FALSE(history.CanGoBack());
}

TEST(BookViewZoomTest, StepsOfFourWithinTheLimits) {
    // An empty Next means that no step is possible. A resolution of 0 steps out to 92, just as 96
    // does. Near the lower end 11 may still go to 7, but 10 would reach 6 and is refused. At the
    // upper end 996 reaches 1000 exactly, and from 1000 or above there is no step in.
    const struct {
        int Ppi;
        bool In;
        std::optional<int> Next;
    } cases[] = {
        {96, true, 100}, {96, false, 92}, {0, false, 92}, {12, false, 8},   {11, false, 7},
        {10, false, {}}, {8, false, {}},  {996, true, 1000}, {1000, true, {}}, {1002, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomStep(c.Ppi, c.In), c.Next) << c.Ppi << (c.In ? " in" : " out");

    // From 96 out to 8 and in to exactly 1000.
    int ppi = 96;
    // The loops end only because ZoomStep gives no value at a limit. From 96 it takes 22 steps of
    // four down to 8, and 226 steps up to 1000.
    while (const std::optional<int> next = ZoomStep(ppi, false))
        ppi = *next;
    EXPECT_EQ(ppi, 8);
    ppi = 96;
    while (const std::optional<int> next = ZoomStep(ppi, true))
        ppi = *next;
    EXPECT_EQ(ppi, 1000);
}

TEST(BookViewPopupsTest, TheModuleDecidesOverTheProgramSetting) {
    using TBookPopups = TModule::TBookPopups;
    const struct {
        int Setting;
        TBookPopups Module;
        bool Ctrl;
        bool Shown;
    } cases[] = {
        // "show.book.popups" 0: none, whatever the program says.
        {1, TBookPopups::Hide, false, false},
        {2, TBookPopups::Hide, true, false},
        // 1: always.
        {0, TBookPopups::Show, false, true},
        {2, TBookPopups::Show, false, true},
        // No value: the program's setting; 2 only with Ctrl.
        {0, TBookPopups::ProgramSetting, true, false},
        {1, TBookPopups::ProgramSetting, false, true},
        {2, TBookPopups::ProgramSetting, false, false},
        {2, TBookPopups::ProgramSetting, true, true},
    };
    // PopupMode first merges the program's setting with the module's choice, and ShowsTopicPopup
    // then applies Ctrl to the result. With setting 2 and a module that says Show, the pop-up
    // appears without Ctrl, because the setting has already been overruled.
    for (const auto& c : cases)
        EXPECT_EQ(ShowsTopicPopup(PopupMode(c.Setting, c.Module), c.Ctrl), c.Shown)
            << c.Setting << ' ' << int(c.Module) << ' ' << c.Ctrl;
}

TEST(BookViewPopupsTest, InlineTextsOfTheSameCharactersHaveTheirOwnKeys) {
    EXPECT_NE(InlineTextKey(QStringLiteral("ab")), InlineTextKey(QStringLiteral("ba")));
    EXPECT_EQ(InlineTextKey(QStringLiteral("ab")), InlineTextKey(QStringLiteral("ab")));
    // The text is not trimmed before its key is made, so a trailing blank gives another key.
    EXPECT_NE(InlineTextKey(QStringLiteral("a")), InlineTextKey(QStringLiteral("a ")));
    // Never a topic's id.
    for (const QString& text : {QString(), QStringLiteral("x")})
        EXPECT_GT(InlineTextKey(text), qint64(INT32_MAX));
}

TEST(BookViewKeysTest, KeysActByTheExactModifiersAndTheViewsState) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    TKeyState readOnly; // the reader focused, nothing shown
    // Each state starts as a copy of the default one and changes only what its cases need, so the
    // plan and the unfocused state remain read-only.
    TKeyState user = readOnly;
    user.ReadOnly = false;
    user.UserModule = true;
    user.ModuleShown = user.TopicShown = true;
    TKeyState plan = readOnly;
    plan.ModuleShown = plan.ReadingPlan = true;
    TKeyState unfocused = readOnly;
    unfocused.ReaderFocused = false;

    // Command and Consumed are independent. Ctrl+D in a read-only topic is swallowed without a
    // command, while Shift+A and Backspace in a user module bring a command and still pass the key
    // on to the editor. The keypad flag does not count as a modifier: Ctrl with the keypad's plus
    // zooms in like Ctrl+=.
    const struct {
        const char* Name;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        TKeyState State;
        TKeyCommand Command;
        bool Consumed;
    } cases[] = {
        {"Alt+Left", Qt::Key_Left, alt, readOnly, TKeyCommand::GoBack, true},
        {"Alt+Right", Qt::Key_Right, alt, readOnly, TKeyCommand::GoForward, true},
        {"Ctrl+Alt+Left", Qt::Key_Left, ctrl | alt, readOnly, TKeyCommand::None, false},
        {"Ctrl+S", Qt::Key_S, ctrl, readOnly, TKeyCommand::SaveNow, true},
        {"Ctrl+Shift+S does nothing", Qt::Key_S, ctrl | shift, readOnly, TKeyCommand::None, false},
        {"Ctrl+D read-only", Qt::Key_D, ctrl, readOnly, TKeyCommand::None, true},
        {"Ctrl+D user module", Qt::Key_D, ctrl, user, TKeyCommand::AutoDetectVerseRefs, true},
        {"Ctrl+R without topic", Qt::Key_R, ctrl, readOnly, TKeyCommand::None, true},
        {"Ctrl+R", Qt::Key_R, ctrl, user, TKeyCommand::Bookmark, true},
        {"keypad Ctrl+Plus", Qt::Key_Plus, ctrl | Qt::KeypadModifier, readOnly, TKeyCommand::ZoomIn, true},
        {"Ctrl+=", Qt::Key_Equal, ctrl, readOnly, TKeyCommand::ZoomIn, true},
        {"Ctrl+-", Qt::Key_Minus, ctrl, readOnly, TKeyCommand::ZoomOut, true},
        {"Ctrl+Shift+Up", Qt::Key_Up, ctrl | shift, readOnly, TKeyCommand::PrevSearchMatch, true},
        {"Ctrl+Shift+Down", Qt::Key_Down, ctrl | shift, readOnly, TKeyCommand::NextSearchMatch, true},
        {"Shift+Delete in the reader", Qt::Key_Delete, shift, readOnly, TKeyCommand::WantTabsOff, false},
        {"Shift+Delete elsewhere", Qt::Key_Delete, shift, unfocused, TKeyCommand::DeleteTopic, true},
        {"Ctrl+Shift+U", Qt::Key_U, ctrl | shift, user, TKeyCommand::ToggleUserModule, true},
        {"Ctrl+Shift+U in a plan", Qt::Key_U, ctrl | shift, plan, TKeyCommand::None, false},
        {"Ctrl+P", Qt::Key_P, ctrl, readOnly, TKeyCommand::Print, true},
        {"Ctrl+F1", Qt::Key_F1, ctrl, readOnly, TKeyCommand::Print, true},
        {"Ctrl+F", Qt::Key_F, ctrl, readOnly, TKeyCommand::Find, true},
        {"Ctrl+H disabled", Qt::Key_H, ctrl, readOnly, TKeyCommand::None, false},
        {"Shift+A", Qt::Key_A, shift, readOnly, TKeyCommand::WantTabsOff, false},
        {"Backspace in a user module", Qt::Key_Backspace, {}, user, TKeyCommand::AutoLinkBackspace, false},
        {"Backspace elsewhere", Qt::Key_Backspace, {}, readOnly, TKeyCommand::None, false},
        {"a letter", Qt::Key_A, {}, user, TKeyCommand::None, false},
    };
    for (const auto& c : cases) {
        const TKeyResult result = DispatchKey(c.Key, c.Modifiers, c.State);
        EXPECT_EQ(result.Command, c.Command) << c.Name;
        EXPECT_EQ(result.Consumed, c.Consumed) << c.Name;
    }
}

TEST(BookViewMenuTest, CaptionsAndWordTheyOffer) {
    // The caption has 6 + 57 + 4 = 67 characters. A caption of 64 or more is cut to its first 60,
    // followed by three dots and a closing quote, which makes 64 again; one of 63 stays whole.
    const QString long64 = u"Find \""_qs + QString(57, u'x') + u"\"..."_qs;
    ASSERT_EQ(long64.size(), 67);
    EXPECT_EQ(MenuCaption(long64), long64.left(60) + u"...\""_qs);
    EXPECT_EQ(MenuCaption(QString(63, u'y')), QString(63, u'y'));
    EXPECT_EQ(MenuCaption(QString(64, u'y')), QString(60, u'y') + u"...\""_qs);

    // Three lines of a selection are one line of text, at most 200 characters.
    EXPECT_EQ(MenuWord(u" faith\r\nhope\r\nlove "_qs), u"faith  hope  love"_qs);
    EXPECT_EQ(MenuWord(QString(250, u'a')).size(), 200);
    // Carriage return and line feed each turn into a blank, hence the two blanks between the words
    // above. Here only blanks are left, and trimming empties the text.
    EXPECT_EQ(MenuWord(u"\r\n"_qs), QString());

    // The ampersand is doubled because Qt menus take a single one as the mark of a shortcut
    // letter.
    EXPECT_EQ(LookupEntryCaption(u"A&B"_qs, u"Faith"_qs), u"A&&B (Faith)"_qs);
    const QString entry = LookupEntryCaption(u"Nave"_qs, QString(120, u'z'));
    // Uncut, the caption would have 4 + 2 + 120 + 1 = 127 characters. It is cut to 99 and three
    // dots, so the closing parenthesis is lost too.
    EXPECT_EQ(entry.size(), 102);
    EXPECT_TRUE(entry.endsWith(u"zzz..."_qs));
}

TEST(BookViewMenuTest, JumpingToACommentsVerse) {
    // A comment on a whole chapter has verse 0 and one on a whole book also has chapter 0. Neither
    // can be jumped to, so each zero becomes 1.
    const struct {
        const char* Name;
        TBCV First;
        TBCV Verse;
    } cases[] = {
        {"a verse", MakeBCV(45, 8, 28), MakeBCV(45, 8, 28)},
        {"a chapter comment", MakeBCV(45, 8, 0), MakeBCV(45, 8, 1)},
        {"a book comment", MakeBCV(45, 0, 0), MakeBCV(45, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JumpVerse({c.First, 0}), c.Verse) << c.Name;
}

TEST(BookViewPicturesTest, TheAllowanceInThePicturesTag) {
    EXPECT_EQ(TagValue("", u"autosize"_qs), std::nullopt);
    EXPECT_EQ(TagValue("width=5\nautosize=1", u"autosize"_qs), u"1"_qs);
    // The name must match from the start of the line, so "xautosize" is passed over, and the
    // carriage return is no part of the value. A line without an equals sign, as in the next
    // check, has no value at all.
    EXPECT_EQ(TagValue("xautosize=1\r\nautosize=0\r\n", u"autosize"_qs), u"0"_qs);
    EXPECT_EQ(TagValue("autosize", u"autosize"_qs), std::nullopt);

    EXPECT_EQ(SetTagValue("", u"autosize"_qs, u"1"_qs), "autosize=1");
    // An existing line is replaced where it stands instead of a second one being added, and the
    // other lines are kept.
    EXPECT_EQ(SetTagValue("a=b\nautosize=1", u"autosize"_qs, u"0"_qs), "a=b\nautosize=0");
    // The module's rule again: the line goes, the others stay.
    EXPECT_EQ(SetTagValue("autosize=0\na=b", u"autosize"_qs, std::nullopt), "a=b");
}

TEST(BookViewPicturesTest, FitToPageScalesTheWiderOrTallerSide) {
    // The smaller of the two ratios wins: 800 by 1200 in a room of 400 by 300 gives 0.5 and 0.25,
    // hence 0.25. The width counts as too large only against the editor's width, though it is then
    // scaled to the room: 410 exceeds the room's 400 but not the editor's 420, so the picture
    // keeps its size.
    const struct {
        const char* Name;
        int Width, Height, RoomWidth, RoomHeight, EditorWidth;
        double Scale;
    } cases[] = {
        {"fits", 100, 100, 400, 300, 420, 1},
        {"too wide", 800, 100, 400, 300, 420, 0.5},
        {"too tall", 100, 600, 400, 300, 420, 0.5},
        {"both, the height decides", 800, 1200, 400, 300, 420, 0.25},
        {"wider than the room, narrower than the editor", 410, 100, 400, 300, 420, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FitToPageScale(c.Width, c.Height, c.RoomWidth, c.RoomHeight, c.EditorWidth), c.Scale)
            << c.Name;
}
