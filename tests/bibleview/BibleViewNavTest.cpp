/*
 * Drives a complete TfmBibleView on screen and reads back its verse, Bible, history and document.
 * The fixture puts recorders behind the view's hooks, so links to the desktop, questions to the
 * user, the hover pop-up and finished readings end up in members that the tests inspect. Input
 * comes through named actions, synthetic mouse and key events, or a direct jump to a link placed
 * in the reader. Settings go into the section the view was created with, and a test writes them
 * before the input they should affect.
 */
#include "bibleview/BibleViewRules.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/document/uDataMod.h"
#include "markup/rtf/uFilters.h"
#include "markup/ui/SharedImages.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TReadingPlan.h"
#include "store/TVolume.h"
#include "tests/bibleview/BibleViewFixture.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/LanguageTestSupport.h"
#include "tests/support/TestVerses.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The view is created with this section, so settings written under it reach this view.
const QString NavSection = QStringLiteral("tlbx._bible_view_nav");
const int Genesis2v1 = GlobalUtils::BookChapterVerseToVerseIndex(1, 2, 1);

// The words a passage marks as search hits (a background), by Bible and
// verse number ("kjv 16"); table cells included.
std::map<std::string, QString> SearchMarks(const TRVDocument& part) {
    // Hits are appended in document order, so two marked words in one verse come out as one joined
    // string.
    std::map<std::string, QString> marks;
    for (int i = 0; i < part.ItemCount(); ++i) {
        // A table's text lives in its cells' own documents, so the function calls itself for each
        // cell and merges the results. Two Bibles side by side stay apart because the key holds
        // the Bible's name.
        if (TRVTableItem* table = part.GetTable(i)) {
            for (TRVTableCell* cell : table->CellsInOrder())
                for (const auto& [verse, words] : SearchMarks(cell->Data()))
                    marks[verse] += words;
            continue;
        }
        const std::string& tag = part.GetItemTag(i);
        const TBCV verse = BibleViewRules::VerseRefOfTag(tag);
        // Items without a verse reference are passed over, and a mark is recognised by a text
        // style whose background is not clNone. Another use of a background colour in verse text
        // would be counted as a hit too.
        if (verse && part.GetItem(i).IsText() && part.Style().TextStyle(part.GetItemStyle(i)).BackColor != clNone)
            marks[BibleViewRules::VolumeNameOfTag(tag).toStdString() + " " + std::to_string(BCVVerse(verse))] +=
                part.GetItemText(i);
    }
    return marks;
}

class BibleViewNavTest : public EnglishBibleViewFixture {
protected:
    void SetUp() override {
        EnglishBibleViewFixture::SetUp();
        // Leaves view null when the base fixture did not open; TearDown copes, since resetting an
        // empty pointer does nothing.
        if (!Opened())
            return;

        view = NewView(NavSection);
        // Collects the absolute verse index of each change the view reports, so a test can tell a
        // reported move from a silent one.
        view->Events().OnViewChanged = [this](IBibleView*, const TVsRef& ref, const TVolumePtr&, TViewType) {
            changes.push_back(ref.VerseIndex);
        };
        // Records the address and claims success, so no browser starts during the tests.
        view->OpenExternal = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        // A plain message gets false whatever agree holds; a question is answered with agree.
        view->AskUser = [this](const QString& text, bool question) {
            asked.push_back(text);
            return question && agree;
        };
        view->HoverPopup = &popup;
        view->Events().OnReadingDone = [this](IBibleView* sender, const TReadingPlanSession& session) {
            done.push_back({session.Sid, sender});
        };
        Show(*view);
    }
    void TearDown() override {
        // The view goes first because it holds a plain pointer to popup. popup is declared after
        // view, so leaving this to member destruction would destroy the pop-up while the view
        // still pointed to it.
        view.reset();
        EnglishBibleViewFixture::TearDown();
    }

    TRichViewEdit& Reader() { return view->Reader(); }
    TRVDocument& Doc() { return Reader().Document(); }
    // Looks the action up by object name and returns null for an unknown one, so a mistyped name
    // crashes at the call instead of failing an expectation.
    QAction* Action(const char* name) { return view->findChild<QAction*>(QString::fromLatin1(name)); }
    // The drop-downs are filled when aboutToShow fires, so the signal is sent by hand and no menu
    // has to open. The items stay in the menu afterwards, and tests trigger them from there.
    QStringList MenuCaptions(const char* action) {
        QMenu* menu = Action(action)->menu();
        Q_EMIT menu->aboutToShow();
        QStringList captions;
        for (QAction* item : menu->actions())
            captions.append(item->text());
        return captions;
    }
    void Set(const QString& key, const QString& value) { GetConfigIni()->WriteString(NavSection, key, value); }

    // The reader holds one link (jump 0) with the tag and text.
    void ShowLink(const std::string& tag, const QString& text) {
        // Takes the first text style marked as a jump instead of a fixed number; as_const selects
        // the const accessor.
        int linkStyle = -1;
        for (int i = 0; i < Reader().Style().TextStyleCount() && linkStyle < 0; ++i)
            if (std::as_const(Reader().Style()).TextStyle(i).Jump)
                linkStyle = i;
        // A failed ASSERT in a helper leaves the helper alone; the calling test carries on.
        ASSERT_GE(linkStyle, 0);
        // The plain text becomes item 0 and the link item 1, an index the hover test uses. Format
        // comes last because item rectangles exist only after layout.
        Reader().Clear();
        Doc().AddNL(QStringLiteral("Before "), 0, 0);
        Doc().Add(text, linkStyle, tag);
        Reader().Format();
    }
    // Replaces the reader's text but not the view's current verse, and calls the jump handler
    // without a mouse. An unchanged verse afterwards therefore means that the link moved nothing.
    void Follow(const std::string& tag, const QString& text = QStringLiteral("link")) {
        ShowLink(tag, text);
        view->readerJump(&Reader(), 0);
    }

    // button is the one that caused the event and buttons are those held at that moment: a plain
    // release passes NoButton for the second, a drag passes NoButton for the first. Events go to
    // the viewport, and sendEvent returns after they are handled, so results can be checked at
    // once.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, const QPoint& at = {20, 20},
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = Reader().viewport();
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, modifiers);
        QApplication::sendEvent(target, &event);
    }

    // Declared before view, so the modules outlive it.
    TFakeMarkupModules modules;
    std::unique_ptr<TfmBibleView> view;
    std::vector<int> changes;
    std::vector<QUrl> opened;
    std::vector<QString> asked;
    // The answer to questions; a test that wants consent has to set it.
    bool agree = false;
    FakeHoverPopup popup;
    // The readings reported done, with the view that reported them.
    std::vector<std::pair<int, IBibleView*>> done;
};

// ---- Navigation ------------------------------------------------------------

TEST_F(BibleViewNavTest, NextVerseInAChapterMovesTheMarkOnlyAndAtItsEndShowsTheNextChapter) {
    view->ShowVerseInVolume(John3v16, kjv);
    // History length and item count show whether the passage was rendered again: a move within the
    // chapter must change neither.
    const int entries = view->History().Count();
    const int items = Doc().ItemCount();
    // Drops the change reported by showing John 3:16, so the expectation below sees the move
    // alone.
    changes.clear();
    Action("actBibleNextVerse")->trigger();
    EXPECT_EQ(view->VerseAbsolute(), John3v16 + 1);
    EXPECT_EQ(view->History().Count(), entries) << "not rendered: no history entry";
    EXPECT_EQ(Doc().ItemCount(), items);
    EXPECT_EQ(changes, std::vector<int>{John3v16 + 1});

    // From the last verse the next one is John 4:1, which needs a new chapter and adds one history
    // entry. Going back must land on verse 36 and not on the first verse of chapter 3.
    view->SetVerse(36); // John 3 has 36 verses
    Action("actBibleNextVerse")->trigger();
    EXPECT_EQ(view->VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(43, 4, 1));
    EXPECT_EQ(view->History().Count(), entries + 1);
    Action("actBiblePrevVerse")->trigger();
    EXPECT_EQ(view->VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 36));
}

TEST_F(BibleViewNavTest, ChapterAndBookMovesAcrossBooksAndStopAtTheEnds) {
    // Genesis 50 is the book's last chapter, so the next one is Exodus 1. The verse is not carried
    // along: moving back gives 50:1, not 50:5.
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(1, 50, 5), kjv);
    Action("actBibleNextChapter")->trigger();
    EXPECT_EQ(view->VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(2, 1, 1));
    Action("actBiblePrevChapter")->trigger();
    EXPECT_EQ(view->VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(1, 50, 1));
    Action("actBibleNextBook")->trigger();
    EXPECT_EQ(view->Book(), 2);

    // Verse index 1 is Genesis 1:1, where all three backward actions must be off.
    view->ShowVerseInVolume(1, kjv);
    for (const char* name : {"actBiblePrevBook", "actBiblePrevChapter", "actBiblePrevVerse"}) {
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
        Action(name)->trigger();
    }
    EXPECT_EQ(view->VerseAbsolute(), 1);
    // A disabled QAction ignores trigger, so the lines above do not reach the view's own limit;
    // this direct call does.
    view->SetChapter(0);
    EXPECT_EQ(view->VerseAbsolute(), 1) << "nothing before Genesis";

    // Revelation 22 is the last chapter, but verse 3 has verses after it, so the verse action
    // stays on while the chapter and book actions are off.
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(66, 22, 3), kjv);
    EXPECT_FALSE(Action("actBibleNextChapter")->isEnabled());
    EXPECT_FALSE(Action("actBibleNextBook")->isEnabled());
    EXPECT_TRUE(Action("actBibleNextVerse")->isEnabled());
}

TEST_F(BibleViewNavTest, BookDropDownsListTheBooksNearestFirst) {
    // Book 64 leaves 65 and 66 ahead and 63 books behind, and the list of previous books must
    // begin with 63, not with Genesis.
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(64, 1, 1), kjv);
    EXPECT_EQ(MenuCaptions("actBibleNextBook"), (QStringList{BookInfos(65).DefaultName, BookInfos(66).DefaultName}));
    const QStringList previous = MenuCaptions("actBiblePrevBook");
    ASSERT_EQ(previous.size(), 63);
    EXPECT_EQ(previous.front(), BookInfos(63).DefaultName);
    // Works on the items that MenuCaptions filled in above; the last of them is book 66.
    Action("actBibleNextBook")->menu()->actions().back()->trigger();
    EXPECT_EQ(view->Book(), 66);
}

// The drop-downs show a book of its testament; the buttons show the shared
// pictures of their commands.
TEST_F(BibleViewNavTest, DropDownItemsAndButtonsShowTheSharedPictures) {
    using namespace SharedImages;
    // Matthew is shown first so that it becomes the single entry in the Back list once Genesis is
    // open.
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(40, 1, 1), kjv);
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(1, 2, 1), kjv);
    // Icons are compared by cache key, which is equal for copies of one icon, so the test proves
    // that the shared picture is used and not a lookalike.
    const auto icons = [&](const char* action) {
        MenuCaptions(action); // fills the drop-down
        std::vector<qint64> keys;
        for (QAction* item : Action(action)->menu()->actions())
            keys.push_back(item->icon().cacheKey());
        return keys;
    };
    const qint64 oldBook = SmallIcon(siOldTestamentBook).cacheKey(), newBook = SmallIcon(siNewTestamentBook).cacheKey();
    EXPECT_NE(oldBook, newBook);
    EXPECT_EQ(icons("actBibleHistoryBack"), std::vector<qint64>{newBook}) << "Matthew";
    const std::vector<qint64> next = icons("actBibleNextBook");
    // From Genesis the 65 following books are listed, entry i being book i + 2: 37 is book 39, the
    // last of the Old Testament, and 38 is book 40, the first of the New.
    ASSERT_EQ(next.size(), 65u);
    EXPECT_EQ(next[37], oldBook) << "Malachi";
    EXPECT_EQ(next[38], newBook) << "Matthew";

    const struct {
        const char* action;
        int image;
    } buttons[] = {{"actBibleHistoryBack", siHistoryBack}, {"actBibleNextChapter", siNextChapter},
                   {"actBiblePrevBook", siPrevBook},       {"actBibleZoomOut", siZoomOut},
                   {"actBiblePrevVerse", siPrevVerse},     {"actBibleNextVerse", siNextVerse}};
    for (const auto& b : buttons)
        EXPECT_EQ(Action(b.action)->icon().cacheKey(), SmallIcon(b.image).cacheKey()) << b.action;
    const QList<QImage>& images = SmallImages();
    ASSERT_EQ(images.size(), SmallImageCount);
    // Adds up the opacity at four points near the middle; a sum of 0 would mean that none of them
    // was painted.
    for (const auto& b : buttons)
        EXPECT_NE(images[b.image].pixelColor(8, 8).alpha() + images[b.image].pixelColor(4, 8).alpha() +
                      images[b.image].pixelColor(8, 4).alpha() + images[b.image].pixelColor(12, 8).alpha(),
                  0)
            << b.action << " draws something";
    // The history arrows point their way: the head is the wider end.
    const auto painted = [](const QImage& image, int x) {
        // Counts the pixels in column x that are not fully transparent.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += image.pixelColor(x, y).alpha() > 0;
        return n;
    };
    EXPECT_GT(painted(images[siHistoryBack], 4), painted(images[siHistoryBack], 12)) << "back points left";
    EXPECT_GT(painted(images[siHistoryNext], 12), painted(images[siHistoryNext], 4)) << "next points right";
}

// The two hidden chapter items of the view's toolbar: not shown, the
// chapter pictures of the shared list, the chapter moves and their enabling.
TEST_F(BibleViewNavTest, HiddenChapterItemsMoveByChapter) {
    using namespace SharedImages;
    // These two are separate actions from actBiblePrevChapter and actBibleNextChapter, with names
    // starting with cmd.
    QAction* previous = Action("cmdBiblePrevChapter");
    QAction* next = Action("cmdBibleNextChapter");
    ASSERT_TRUE(previous && next);
    auto* bar = view->findChild<QToolBar*>(QStringLiteral("tlbxBible"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->actions().contains(previous) && bar->actions().contains(next));
    EXPECT_FALSE(previous->isVisible());
    EXPECT_FALSE(next->isVisible());
    EXPECT_EQ(previous->icon().cacheKey(), SmallIcon(siPrevChapter).cacheKey());
    EXPECT_EQ(next->icon().cacheKey(), SmallIcon(siNextChapter).cacheKey());

    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(1, 1, 1), kjv);
    // Triggered at the first chapter, the item must leave the view where it is.
    previous->trigger();
    EXPECT_EQ(view->Chapter(), 1) << "Genesis 1 has no chapter before it";
    next->trigger();
    EXPECT_EQ(view->Chapter(), 2);
    previous->trigger();
    EXPECT_EQ(view->Chapter(), 1);
    // Shown, they are enabled as the chapter actions are.
    previous->setVisible(true);
    next->setVisible(true);
    // Qt reports an invisible action as disabled, so the enabled state can be read only after both
    // have been made visible.
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(66, 22, 1), kjv);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled()) << "Revelation 22";
}

TEST_F(BibleViewNavTest, ZoomStepsTheReaderAndStopsAtTheLimit) {
    view->ShowVerseInVolume(John3v16, kjv);
    // One step is 4 pixels per inch: 998 goes to 1002, the second step in is refused and leaves
    // 1002, and a step out returns to 998.
    Reader().SetPixelsPerInch(998);
    Action("actBibleZoomIn")->trigger();
    EXPECT_EQ(Reader().PixelsPerInch(), 1002);
    Action("actBibleZoomIn")->trigger();
    EXPECT_EQ(Reader().PixelsPerInch(), 1002);
    Action("actBibleZoomOut")->trigger();
    EXPECT_EQ(Reader().PixelsPerInch(), 998);
}

// ---- History ---------------------------------------------------------------

TEST_F(BibleViewNavTest, AHistoryMoveKeepsTheEntrysOlderScrollPosition) {
    view->ShowVerseInVolume(Genesis2v1, kjv);
    Reader().SetVScrollPos(7);
    // Read back from the reader and not assumed to be 7, since the reader may adjust the value. It
    // must exceed 0, or restoring it could not be told from starting at the top.
    const int left = Reader().VScrollPos();
    ASSERT_GT(left, 0);
    // Leaving Genesis stores its scroll position in the history entry; the same happens to John on
    // the first move back.
    view->ShowVerseInVolume(John3v16, kjv);
    Reader().SetVScrollPos(3);
    const int john = Reader().VScrollPos();

    Action("actBibleHistoryBack")->trigger();
    EXPECT_EQ(view->VerseAbsolute(), Genesis2v1);
    EXPECT_EQ(Reader().VScrollPos(), left);
    Reader().SetVScrollPos(left + 2); // not recorded: a history move leaves no pending entry
    Action("actBibleHistoryNext")->trigger();
    EXPECT_EQ(view->VerseAbsolute(), John3v16);
    EXPECT_EQ(Reader().VScrollPos(), john);
    // The second return must give the old position again and not left + 2, which was set while the
    // entry was being revisited.
    Action("actBibleHistoryBack")->trigger();
    EXPECT_EQ(Reader().VScrollPos(), left);
    // The history holds two entries and the view stands on the first, so there is nothing further
    // back.
    EXPECT_FALSE(Action("actBibleHistoryBack")->isEnabled());
    EXPECT_TRUE(Action("actBibleHistoryNext")->isEnabled());
}

TEST_F(BibleViewNavTest, HistoryDropDownCaptionsAndChoice) {
    // Three passages make two entries to go back to, and the newest comes first. The one on screen
    // is not listed. A passage shown side by side is named after the Compare tab, with its
    // ampersand, and a single Bible by its short title.
    view->ShowVerseInVolume(John3v16, kjv);
    view->ShowParallel(VerseIndexToVsRefArray(1), {kjv, second}, {});
    view->ShowVerseInVolume(Genesis2v1, second);
    const QStringList back = MenuCaptions("actBibleHistoryBack");
    EXPECT_EQ(back, (QStringList{QStringLiteral("Genesis 1:1 (Com&pare)"),
                                 QStringLiteral("John 3:16 (") + kjv->ShortTitle() + u')'}));
    EXPECT_TRUE(MenuCaptions("actBibleHistoryNext").isEmpty());
    // Choosing the last item goes back two entries at once, so both skipped passages must then be
    // offered in the forward list.
    Action("actBibleHistoryBack")->menu()->actions().back()->trigger();
    EXPECT_EQ(view->VerseAbsolute(), John3v16);
    EXPECT_EQ(view->CurrentVolume(), kjv);
    EXPECT_EQ(MenuCaptions("actBibleHistoryNext").size(), 2);
}

TEST_F(BibleViewNavTest, BackAndForwardButtonsAndKeysOnlyAlone) {
    view->ShowVerseInVolume(Genesis2v1, kjv);
    view->ShowVerseInVolume(John3v16, kjv);
    // The left button is still held here, so the release does not count as a Back click; the next
    // event fails the same way because of Shift.
    Mouse(QEvent::MouseButtonRelease, Qt::BackButton, Qt::LeftButton);
    EXPECT_EQ(view->VerseAbsolute(), John3v16) << "another button held";
    Mouse(QEvent::MouseButtonRelease, Qt::BackButton, Qt::NoButton, {20, 20}, Qt::ShiftModifier);
    EXPECT_EQ(view->VerseAbsolute(), John3v16) << "a key held";
    Mouse(QEvent::MouseButtonRelease, Qt::BackButton, Qt::NoButton);
    EXPECT_EQ(view->VerseAbsolute(), Genesis2v1);
    Mouse(QEvent::MouseButtonRelease, Qt::ForwardButton, Qt::NoButton);
    EXPECT_EQ(view->VerseAbsolute(), John3v16);

    // The key is sent to the text widget inside the reader, not to the reader itself, so this also
    // proves that the view picks up keys from that child.
    QTextEdit* edit = Reader().findChild<QTextEdit*>();
    ASSERT_TRUE(edit);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QApplication::sendEvent(edit, &back);
    EXPECT_EQ(view->VerseAbsolute(), Genesis2v1);
}

// ---- Links -----------------------------------------------------------------

TEST_F(BibleViewNavTest, BibleLinksAndReferencesMoveTheView) {
    view->ShowVerseInVolume(Genesis2v1, kjv);
    // Starts with a visible pop-up to show that following a link hides it.
    popup.visible = true;
    Follow("ov://bible.*?43.3");
    EXPECT_EQ(view->VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 1)) << "a chapter: its first verse";
    EXPECT_FALSE(popup.visible);

    // This link names its Bible, so the view changes from kjv to second along with the verse.
    Follow("ov://bible.second?1.2.1");
    EXPECT_EQ(view->VerseAbsolute(), Genesis2v1);
    EXPECT_EQ(view->CurrentVolume(), second);

    Follow("", QStringLiteral("Jn 3:16"));
    EXPECT_EQ(view->VerseAbsolute(), John3v16) << "the visible text";

    // 1189 counts chapters through the whole Bible and is the last one, Revelation 22, shown from
    // its first verse.
    Follow("cmd:viewCh:1189");
    EXPECT_EQ(view->VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(66, 22, 1));
}

TEST_F(BibleViewNavTest, LinksThatLeaveTheViewWhereItIs) {
    view->ShowVerseInVolume(Genesis2v1, kjv);
    std::vector<TBCV> asked_links;
    // Setting handled to true claims the link for the listener, and the view must then stay in
    // Genesis.
    view->Events().OnVerseLink = [&](IBibleView*, TBCV bcv, const TVolumePtr&, bool& handled) {
        asked_links.push_back(bcv);
        handled = true;
    };
    Follow("ov://bible.*?43.3.16");
    Follow("", QStringLiteral("Jn 3:16"));
    EXPECT_EQ(asked_links, (std::vector<TBCV>{MakeBCV(43, 3, 16), MakeBCV(43, 3, 16)}));
    // Without the listener nothing claims a link any more, so a target below that was wrongly
    // followed would move the view.
    view->Events().OnVerseLink = nullptr;
    modules.AddDictionary(TModuleKind::Dictionary, QStringLiteral("_mem_obj_notes")).words[QStringLiteral("a")] = 7;
    int topics = 0;
    view->Events().OnBookTopic = [&](IBibleView*, TModule*, int, const std::string&) { ++topics; };
    // The visible text is a readable reference on purpose: falling back to it for one of these
    // targets would move the view to John.
    for (const char* target : {"#Jn 3:16", "cmd:viewCh:0", "cmd:viewCh:x", "ov://dct._mem_obj_notes?t=a"})
        Follow(target, QStringLiteral("Jn 3:16"));
    EXPECT_EQ(view->VerseAbsolute(), Genesis2v1);
    EXPECT_EQ(topics, 0);
}

TEST_F(BibleViewNavTest, HoveredVerseLinksFillThePopup) {
    view->ShowVerseInVolume(Genesis2v1, kjv);
    // Lets the fake pop-up accept content; without it no case could expect one.
    popup.showable = true;
    struct Case {
        const char* name;
        std::string tag;
        QString text;
        // With this setting on, a cross reference needs Ctrl to show its pop-up, while an ordinary
        // verse link still opens without it.
        bool xrefsCtrl;
        bool shown;
    } cases[] = {
        {"verse link", "ov://bible.*?43.3.16", QStringLiteral("see"), false, true},
        {"reference in the text", "", QStringLiteral("Jn 3:16"), false, true},
        {"cross reference", "ov://bible.*?43.3.16|_XREF_1:1", QStringLiteral("a"), false, true},
        {"cross reference without Ctrl", "ov://bible.*?43.3.16|_XREF_1:1", QStringLiteral("a"), true, false},
        {"verse link with the Ctrl rule", "ov://bible.*?43.3.16", QStringLiteral("see"), true, true},
        {"plain target", "", QStringLiteral("no reference"), false, false},
    };
    // Shifts the pointer by -1, 0 and +1 pixels in turn, so two cases in a row do not use the same
    // column.
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config::Write(BibleViewSettings::kViewXrefsCtrl.For(NavSection), c.xrefsCtrl);
        // Clears what the previous case left, so an entry in shownFor belongs to the case being
        // run.
        popup.content = {};
        popup.shownFor.clear();
        ShowLink(c.tag, c.text);
        // Item 1 is the link, as ShowLink places it.
        const QRect link = *Reader().GetItemRect(Doc(), 1);
        // Every move lands somewhere new: links are looked at only when the
        // mouse moved.
        const QPoint at = Reader().DocumentToClient(link.center()) + QPoint(x++ % 3 - 1, 0);
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
        if (!c.shown) {
            EXPECT_TRUE(popup.shownFor.empty());
            continue;
        }
        ASSERT_EQ(popup.shownFor.size(), 1u);
        EXPECT_EQ(popup.shownFor[0], &Reader());
        EXPECT_EQ(popup.kinds.back(), THoverContentKind::Bible);
        // The link gives * instead of a Bible's name, and the pop-up takes the Bible the view is
        // showing.
        EXPECT_EQ(popup.content.Volume, kjv);
        EXPECT_EQ(popup.content.Range.First, MakeBCV(43, 3, 16));
        EXPECT_GT(popup.reader->Document().ItemCount(), 0);
        EXPECT_TRUE(bool(popup.jump));
        // The same link again is not rendered twice.
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at + QPoint(0, 1));
        // The pointer moved one pixel down but stayed on the link, so the count must still be 1.
        EXPECT_EQ(popup.shownFor.size(), 1u);
    }
    // Off every item the pop-up goes.
    const int hides = popup.hides;
    // The lower right corner lies off the short line of text. The last case showed no pop-up, so
    // the request to hide comes from the pointer leaving the items, whether or not one was shown.
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {Reader().viewport()->width() - 3, Reader().viewport()->height() - 3});
    EXPECT_EQ(popup.hides, hides + 1);
}

TEST_F(BibleViewNavTest, CommandsReachTheirHooks) {
    int chooser = 0;
    view->ParallelSelect = [&](TfmBibleView*) { ++chooser; };
    Follow("cmd:parallelSelectBible");
    EXPECT_EQ(chooser, 1);

    // The command reaches the pop-up while that is visible; otherwise the same tag would be taken
    // for a file name.
    popup.visible = true;
    Follow("x|_ACTIVATEONCLICK_");
    EXPECT_EQ(popup.activations, 1);

    view->ShowVerseInVolume(John3v16, kjv);
    // A session with an id stands for a reading in progress. The event has to carry 42 even though
    // the view's own id is 0 afterwards, so it must be sent with the session as it was before
    // clearing.
    view->ReadingPlanSession.Sid = 42;
    view->ReadingPlanSession.Urls = {QStringLiteral("43.3")};
    Follow("cmd:rpDone");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], std::make_pair(42, static_cast<IBibleView*>(view.get())));
    EXPECT_TRUE(view->ReadingPlanSessionCompleted());
    EXPECT_EQ(view->ReadingPlanSession.Sid, 0);
    // Following the command replaced the reader's text with the link, so the passage has to be
    // brought back at the same verse.
    EXPECT_EQ(view->VerseAbsolute(), John3v16) << "shown again";
}

TEST_F(BibleViewNavTest, TheDesktopOpensWebAddressesOnlyAndNoFileWithoutItsModule) {
    // Of these three targets the first alone may reach the hook; its flag and bar are cut off
    // before the address is built.
    Follow("_X_|https://example.org/page");
    Follow("javascript://%0Aalert(1)");
    Follow("file:///etc/passwd");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/page")));

    // Consent is given in advance, so a question would be accepted; the file still must not open,
    // because the reader's text has no module checkpoint and so no folder to look in.
    agree = true;
    Set(QStringLiteral("dbv.inline.cmts"), QStringLiteral("1"));
    Follow("../../etc/passwd");
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(asked.size(), 1u) << "the user is told";
    EXPECT_TRUE(asked[0].contains(QStringLiteral("../../etc/passwd")));
}

// ---- Clicks ------------------------------------------------------------------

// A verse's commentary marker, " [CMT]": the module's name is its link; the
// brackets around it are no link, and a click there neither opens the topic
// nor takes the bracket for the name of a file to open.
TEST_F(BibleViewNavTest, OnlyTheNameInACommentaryMarkerIsALink) {
    TCommentary& commentary = modules.AddStoredCommentary(QStringLiteral("cmt"));
    ASSERT_TRUE(commentary.SetAbbreviation(QStringLiteral("CMT")));
    // The topic covers John 3:16 alone, and its id is what a click on the marker must report.
    const int topic = commentary.AddTopicForRange({MakeBCV(43, 3, 16), MakeBCV(43, 3, 16)});
    ASSERT_GT(topic, 0);
    // Set before the passage is shown, since the markers become part of the rendered text.
    modules.verseSync = {&commentary};
    std::vector<int> topics;
    view->Events().OnBookTopic = [&](IBibleView*, TModule*, int id, const std::string&) { topics.push_back(id); };
    view->ShowVerseInVolume(John3v16, kjv);

    // Finds the opening bracket directly followed by the module's name. The bound i + 2 keeps the
    // name and the closing bracket inside the document.
    int open = -1;
    for (int i = 0; i + 2 < Doc().ItemCount() && open < 0; ++i)
        if (Doc().GetItemText(i) == QStringLiteral(" [") && Doc().GetItemText(i + 1) == QStringLiteral("CMT"))
            open = i;
    ASSERT_GE(open, 0) << "the marker is shown";
    ASSERT_EQ(Doc().GetItemText(open + 2), QStringLiteral("]"));
    // The expected lists build up, because topics is not cleared between clicks: the opening
    // bracket adds nothing, the name adds the topic, and the closing bracket must leave that one
    // entry alone.
    const struct {
        int Item;
        std::vector<int> Topics;
    } clicks[] = {{open, {}}, {open + 1, {topic}}, {open + 2, {topic}}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(Doc().GetItemText(click.Item).toStdString());
        const std::optional<QRect> rect = Reader().GetItemRect(Doc(), click.Item);
        ASSERT_TRUE(rect);
        // Brings the item into the viewport with 20 pixels above it, since a click outside the
        // visible part would not reach it.
        Reader().ScrollTo(std::max(0, rect->top() - 20));
        const QPoint at = Reader().DocumentToClient(rect->center());
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
        EXPECT_EQ(topics, click.Topics);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(asked.empty()) << asked.front().toStdString();
    }
}

// A search hit belongs to the verse it was found in: moving the current
// verse (a click in another verse, the verse keys, a linked view) does not
// carry it along, and every refresh and the parallel passage keep it there.
TEST_F(BibleViewNavTest, SearchMarksStayOnTheirVerseWhenTheCurrentVerseMoves) {
    // Offsets count characters of the verse's plain text and the end is exclusive: the paragraph
    // sign is 0, "For" takes 2 to 4, and "God" takes 6 to 8, hence 6 and 9.
    TVsRef hits;
    hits.VerseIndex = int16_t(John3v16);
    hits.Volume = kjv;
    hits.HitStarts = {6}; // the plain text begins "\u00B6 For God"
    hits.HitEnds = {9};
    hits.HitWords = {0};
    const std::map<std::string, QString> onVerse16 = {{"kjv 16", QStringLiteral("God")}};
    // Clicks the first text item of the given verse in John 3, after scrolling it into view.
    const auto clickInVerse = [this](int verse) {
        int item = -1;
        for (int i = 0; i < Doc().ItemCount() && item < 0; ++i)
            if (BibleViewRules::VerseRefOfItem(Doc(), i) == MakeBCV(43, 3, verse) && Doc().GetItem(i).IsText())
                item = i;
        ASSERT_GE(item, 0);
        const QRect rect = *Reader().GetItemRect(Doc(), item);
        Reader().ScrollTo(std::max(0, rect.top() - 10));
        const QPoint at = Reader().DocumentToClient(rect.center());
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    };
    // Three ways to reach a verse of John 3. The last one works with absolute indexes: subtracting
    // 16 gives the place just before verse 1, so verse 12 is John3v16 - 4.
    const struct {
        const char* name;
        std::function<void(int verse)> move;
    } moves[] = {
        {"a click in the verse", clickInVerse},
        {"the verse keys", [this](int verse) { view->SetVerse(verse); }},
        {"a linked view", [this](int verse) { view->SetVerseAbsolute(John3v16 - 16 + verse); }},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        // Shows the chapter afresh, so the marks of one way of moving cannot come from the one
        // before.
        view->ShowChapter({hits}, kjv);
        ASSERT_EQ(SearchMarks(Doc()), onVerse16);
        m.move(12);
        EXPECT_EQ(view->Verse(), 12);
        // The refresh rebuilds the text from the stored references; marks tied to the current
        // verse would now turn up in verse 12.
        view->RefreshView();
        EXPECT_EQ(view->Verse(), 12);
        EXPECT_EQ(SearchMarks(Doc()), onVerse16) << "the marks stay on verse 16";
        // Passing through verse 16 and on to 14 checks that the marks are not picked up by the
        // current verse when the two meet.
        m.move(16);
        m.move(14);
        view->RefreshView();
        EXPECT_EQ(view->Verse(), 14);
        EXPECT_EQ(SearchMarks(Doc()), onVerse16);
        // The same passage side by side: the Bible searched alone is marked.
        view->ShowParallel(view->VsRef(), {kjv, second}, {});
        // The hit names kjv, so the column for second has to stay unmarked although it shows the
        // same verse.
        EXPECT_EQ(view->Verse(), 14);
        EXPECT_EQ(SearchMarks(Doc()), onVerse16);
        // Returns from the parallel passage to the single chapter, whose history entry must have
        // kept the hits.
        view->HistoryBack();
        EXPECT_EQ(SearchMarks(Doc()), onVerse16) << "back in the history";
    }
}

// A search over both Bibles hands one hit record per Bible; a click on any
// tab (another Bible, Compare) keeps them all, so each Bible, and each
// column of Compare, stays marked with the hits found in it.
TEST_F(BibleViewNavTest, ATabClickKeepsEveryBiblesSearchMarks) {
    // The two Bibles get different words, "God" at 6 to 9 and "world" at 23 to 28, so a mark shows
    // which record it came from.
    const auto hitsIn = [](const TVolumePtr& volume, int start, int end) {
        TVsRef hits;
        hits.VerseIndex = int16_t(John3v16);
        hits.Volume = volume;
        hits.HitStarts = {start}; // the plain text begins "\u00B6 For God so loved the world"
        hits.HitEnds = {end};
        hits.HitWords = {0};
        return hits;
    };
    const TVsRefArray found = {hitsIn(kjv, 6, 9), hitsIn(second, 23, 28)};
    const std::map<std::string, QString> kjvMarks = {{"kjv 16", QStringLiteral("God")}};
    const std::map<std::string, QString> secondMarks = {{"second 16", QStringLiteral("world")}};
    const std::map<std::string, QString> both = {{"kjv 16", QStringLiteral("God")},
                                                 {"second 16", QStringLiteral("world")}};
    // A click on the tab's button as the user makes it (on its main part,
    // left of the Compare tab's arrow).
    const auto click = [this](QAction* tab) {
        // The bar maps the tab's action to the widget that draws it. A real click on that widget
        // runs the whole path, which triggering the action would cut short.
        TBibleTabBar& bar = view->Tabs().Bar();
        QWidget* button = bar.ItemWidget(bar.IndexOfAction(tab));
        ASSERT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
    };
    QAction* compare = view->Tabs().FindTabOfKind(BibleViewTabs::tkCompare);
    QAction* kjvTab = view->Tabs().FindVolumeTab(kjv);
    QAction* secondTab = view->Tabs().FindVolumeTab(second);
    const struct {
        const char* name;
        std::function<void()> show;
    } starts[] = {
        {"found from Compare", [&] { view->ShowParallel(found, {kjv, second}, {}); }},
        {"found from the first Bible", [&] { view->ShowChapter(found, kjv); }},
        {"found from the second Bible", [&] { view->ShowChapter(found, second); }},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        start.show();
        // The order covers both moves between the two Bibles, and Compare reached from either of
        // them. The first click may land on the tab already open, which must not lose the hits
        // either.
        for (QAction* tab : {kjvTab, secondTab, compare, secondTab, kjvTab, compare}) {
            SCOPED_TRACE(tab->text().toStdString());
            click(tab);
            ASSERT_EQ(view->Tabs().CheckedTab(), tab);
            EXPECT_EQ(view->Verse(), 16);
            EXPECT_EQ(SearchMarks(Doc()), tab == compare ? both : tab == kjvTab ? kjvMarks : secondMarks);
        }
        // Two hits and the current verse make three entries, and this must hold after six clicks:
        // a click that added another current verse would make the list grow.
        EXPECT_EQ(view->VsRef().size(), found.size() + 1) << "one plain current verse before the hits";
        EXPECT_FALSE(view->VsRef().front().Volume);
    }
}

TEST_F(BibleViewNavTest, WordClicksAndTheContextMenu) {
    std::vector<QString> words;
    view->Events().OnWordClick = [&](IBibleView*, const QString& word) { words.push_back(word); };
    std::vector<QPoint> menus;
    view->ContextMenu = [&](TfmBibleView*, const QPoint& at) { menus.push_back(at); };
    Reader().Clear();
    // The first item is an ordinary word with a lemma and a number; the second is a commentary
    // link that has a lemma too.
    Doc().AddNL(QStringLiteral("loved"), 0, 0, "_LEMMA_agapao|_STRONG_G25");
    Doc().AddNL(QStringLiteral("notes"), 0, 0, "ov://cmt.x?tid=1|_CMTLINK_|_LEMMA_x");
    Reader().Format();
    const QRect first = *Reader().GetItemRect(Doc(), 0);
    const QPoint word = Reader().DocumentToClient(first.center());

    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, word);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, word);
    // The menu is given the point in the viewport's coordinates, exactly as it was sent, and a
    // right click sends no word.
    EXPECT_EQ(menus, std::vector<QPoint>{word});
    EXPECT_TRUE(words.empty());

    // With 4321 the word itself comes first, and with "all" off nothing follows it, so "loved" is
    // sent and the lemma is not.
    Config::Write(BibleViewSettings::kViewLookupOrder.For(NavSection), QStringLiteral("4321"));
    Config::Write(BibleViewSettings::kViewLookupOptionsAll.For(NavSection), false);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, word);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, word);
    EXPECT_EQ(words, std::vector<QString>{QStringLiteral("loved")});

    words.clear();
    const QPoint note = Reader().DocumentToClient(Reader().GetItemRect(Doc(), 1)->center());
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, note);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, note);
    // The commentary flag suppresses the lookup, although the item offers both a lemma and a text.
    EXPECT_TRUE(words.empty());
}

TEST_F(BibleViewNavTest, ALeftClickMakesTheVerseCurrent) {
    view->ShowVerseInVolume(John3v16, kjv);
    // The passage was opened at verse 16; scrolling to the top brings the first verse under the
    // pointer.
    Reader().ScrollTo(0);
    changes.clear();
    // The first verse of the chapter is near the top.
    const std::optional<int> y = Reader().GetCheckpointY(QStringLiteral("_OV_VLIDX:1"));
    ASSERT_TRUE(y);
    // The checkpoint gives the top of the verse in document coordinates; 5 pixels further down
    // lies within its first line.
    const QPoint at = Reader().DocumentToClient(QPoint(60, *y + 5));
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    EXPECT_EQ(view->VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 1));
    EXPECT_FALSE(changes.empty());
}

TEST_F(BibleViewNavTest, DraggedColumnBordersAreKept) {
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {kjv, second}, {});
    const int table = view->ParsingHelper().TableItemNo;
    ASSERT_GE(table, 0);
    const std::optional<QRect> rect = Reader().GetItemRect(Doc(), table);
    ASSERT_TRUE(rect);
    // Aims 40 pixels below the table's top edge and stays 10 pixels inside the viewport, so the
    // scan crosses the table wherever it is scrolled.
    const int y = std::clamp(Reader().DocumentToClient(QPoint(0, rect->top())).y() + 40, 10,
                             Reader().viewport()->height() - 10);
    std::optional<QPoint> border;
    // Scans from the left for the first point the reader reports as a column border, then goes 2
    // pixels further in so that the press does not sit on the very edge of that zone.
    for (int x = 0; x < Reader().viewport()->width() && !border; ++x)
        if (Reader().TableColumnBorderAt(QPoint(x, y)) == table)
            border = QPoint(x + 2, y);
    ASSERT_TRUE(border);

    // The move carries the left button as held; without it the reader would see a hover and not a
    // drag.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, *border);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, *border + QPoint(50, 0));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, *border + QPoint(50, 0));
    // Dragging a border must leave the reader read-only.
    EXPECT_TRUE(Reader().ReadOnly());
    // The widths are read from the document itself, to check that the view stored what the drag
    // produced.
    std::string widths;
    RvBibleUtil::GetColumnWidths(Doc(), table, widths);
    EXPECT_FALSE(view->ColWidthsParallelHor.empty());
    EXPECT_EQ(view->ColWidthsParallelHor, widths);

    // Showing another passage discards the table, so the new one can have these widths only if the
    // view applied its stored copy.
    view->ShowVerseInVolume(Genesis2v1, kjv);
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {kjv, second}, {});
    std::string again;
    RvBibleUtil::GetColumnWidths(Doc(), view->ParsingHelper().TableItemNo, again);
    EXPECT_EQ(again, widths);
}

} // namespace
