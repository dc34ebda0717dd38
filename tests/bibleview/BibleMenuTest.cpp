/*
 * Checks the cascading menu of books, chapters and verses in two layers. The BibleMenuModel tests
 * ask the model for its entries and compare which are enabled and where columns break; the helpers
 * turn entry positions into numbers counted from 1, so expectations read as book, chapter or verse
 * numbers. The BibleMenu tests open real windows and send mouse events to the books' window, then
 * look at which level windows exist and what OnVerseClick received.
 */
#include "bibleview/TBibleMenu.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/versification/ovConst.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

int Vi(int book, int chapter, int verse) {
    return GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse);
}

// The number is the position plus 1, so the entry at index 0 is book, chapter or verse 1.
std::vector<int> EnabledNumbers(const TBibleMenuEntries& entries) {
    std::vector<int> numbers;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Enabled)
            numbers.push_back(int(i) + 1);
    return numbers;
}

// Both kinds of break start a new column, so they are collected together; tests that care about
// the kind look at BarBreak.
std::vector<int> Breaks(const TBibleMenuEntries& entries) {
    std::vector<int> numbers;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Break || entries[i].BarBreak)
            numbers.push_back(int(i) + 1);
    return numbers;
}

// Both ends are included: Range(20, 25) has six numbers.
std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

TEST(BibleMenuModel, WithoutARangeEverythingIsOffered) {
    const TBibleMenuModel model;
    const TBibleMenuEntries books = model.Books();
    ASSERT_EQ(books.size(), 66u);
    EXPECT_EQ(EnabledNumbers(books), Range(1, 66));
    EXPECT_TRUE(books[65].HasSubmenu);
    EXPECT_EQ(model.Verses(66, 22).size(), 21u) << "Revelation 22";
    EXPECT_FALSE(model.Verses(66, 22)[0].HasSubmenu);
    ASSERT_EQ(model.Chapters(31).size(), 1u) << "Obadiah";
    EXPECT_EQ(EnabledNumbers(model.Verses(31, 1)), Range(1, 21));
    // Numbers past the end raise an error instead of giving an empty list: there is no book 67,
    // and Obadiah has no chapter 2.
    EXPECT_THROW(model.Chapters(67), ERangeError);
    EXPECT_THROW(model.Verses(31, 2), ERangeError);
}

TEST(BibleMenuModel, ColumnBreaks) {
    TBibleMenuModel model;
    const TBibleMenuEntries books = model.Books();
    // Columns hold 16 books here, counted afresh from Matthew: 1 + 16 = 17, 17 + 16 = 33, then the
    // New Testament at 40, and 40 + 16 = 56.
    EXPECT_EQ(Breaks(books), (std::vector<int>{17, 33, 40, 56}));
    EXPECT_TRUE(books[39].BarBreak) << "the New Testament begins a block of its own";
    EXPECT_FALSE(books[16].BarBreak);
    // Chapters break after 15 entries and verses after 10; the 150 Psalms therefore have their
    // last break at 136.
    EXPECT_EQ(Breaks(model.Chapters(19)), (std::vector<int>{16, 31, 46, 61, 76, 91, 106, 121, 136}));
    EXPECT_EQ(Breaks(model.Verses(43, 3)), (std::vector<int>{11, 21, 31}));
    model.RowsPerCol = 20;
    // With 20 rows the second column would run to 40, but Matthew starts a new one there; the next
    // follows at 40 + 20 = 60.
    EXPECT_EQ(Breaks(model.Books()), (std::vector<int>{21, 40, 60}));
}

TEST(BibleMenuModel, ARangeDisablesWhatLiesWhollyOutsideIt) {
    TBibleMenuModel model;
    // Genesis 50:26 is the last verse of its book. With no upper limit set, all later books stay
    // enabled, and so does Genesis for that one verse.
    model.RangeFromVerseIndex = int16_t(Vi(1, 50, 26));
    EXPECT_EQ(EnabledNumbers(model.Books()), Range(1, 66)) << "Genesis holds the limit";
    EXPECT_EQ(EnabledNumbers(model.Chapters(1)), std::vector<int>{50});
    EXPECT_FALSE(model.Chapters(1)[0].HasSubmenu);
    EXPECT_EQ(EnabledNumbers(model.Verses(1, 50)), std::vector<int>{26});

    // The verse list offers the 201 verses from an entry's first verse.
    const int first = Vi(43, 21, 20);
    model.RangeFromVerseIndex = int16_t(first);
    // The upper limit is included, so first + 200 is the 201st verse.
    model.RangeToVerseIndex = int16_t(first + 200);
    EXPECT_EQ(EnabledNumbers(model.Books()), (std::vector<int>{43, 44}));
    EXPECT_EQ(EnabledNumbers(model.Chapters(43)), std::vector<int>{21});
    // John 21 has 25 verses, so the range takes its last six and runs on into Acts.
    EXPECT_EQ(EnabledNumbers(model.Verses(43, 21)), Range(20, 25));
    EXPECT_EQ(EnabledNumbers(model.Chapters(44)), Range(1, 7));
    // The difference of the two indexes plus 1 counts the verses from Acts 7:1 up to the limit,
    // both included.
    EXPECT_EQ(EnabledNumbers(model.Verses(44, 7)), Range(1, first + 200 - Vi(44, 7, 1) + 1))
        << "Acts 7 up to the 201st verse";

    model.ClearRange();
    EXPECT_EQ(EnabledNumbers(model.Chapters(43)), Range(1, 21));
}

TEST(BibleMenuModel, OpenBookAndChapterRebuildOnlyWhatChanged) {
    TBibleMenuModel model;
    EXPECT_TRUE(model.OpenBook(1));
    EXPECT_FALSE(model.OpenBook(1)) << "the same book twice in a row";
    EXPECT_TRUE(model.OpenChapter(3));
    EXPECT_FALSE(model.OpenChapter(3));
    EXPECT_TRUE(model.OpenBook(2));
    EXPECT_EQ(model.OpenChapterNumber(), 0) << "another book forgets the open chapter";
    // The number is the same as before, but it is now chapter 3 of Exodus, so its entries must be
    // built again.
    EXPECT_TRUE(model.OpenChapter(3));
    // The model remembers just the last book opened, so coming back to Genesis counts as a change.
    EXPECT_TRUE(model.OpenBook(1)) << "Genesis, Exodus, Genesis again";
    model.ResetOpen();
    EXPECT_TRUE(model.OpenBook(1)) << "every pop-up starts afresh";
}

// Mouse events as the toolkit delivers them while the menu is open: all to
// the books' pop-up window, wherever the pointer is.
void SendMouse(QWidget* popup, QEvent::Type type, const QPoint& global,
               Qt::MouseButton button = Qt::NoButton) {
    // The local point may lie outside the window, since the pointer can be over a chapter or verse
    // window instead.
    const QPointF local = popup->mapFromGlobal(QPointF(global));
    // A move carries no held button, so it counts as pointing and not as dragging.
    QMouseEvent event(type, local, QPointF(global), button,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(popup, &event);
}

TEST(BibleMenu, PointingAtBookChapterAndVerseChoosesIt) {
    TBibleMenu menu;
    std::vector<std::vector<int>> clicks;
    menu.OnVerseClick = [&clicks](TBibleMenu&, int book, int chapter, int verse) {
        clicks.push_back({book, chapter, verse});
    };
    menu.Popup(QPoint(20, 20));
    QWidget* books = menu.LevelWindow(0);
    ASSERT_TRUE(books);
    EXPECT_FALSE(menu.LevelWindow(1));

    // Levels and entries count from 0: level 0 entry 1 is Exodus, level 1 entry 2 is chapter 3 and
    // level 2 entry 13 is verse 14.
    SendMouse(books, QEvent::MouseMove, menu.EntryRect(0, 1).center());
    ASSERT_TRUE(menu.LevelWindow(1)) << "Exodus opens its chapters";
    EXPECT_GE(menu.LevelWindow(1)->geometry().left(), menu.EntryRect(0, 1).left());
    SendMouse(books, QEvent::MouseMove, menu.EntryRect(1, 2).center());
    ASSERT_TRUE(menu.LevelWindow(2)) << "chapter 3 opens its verses";
    // Taken once and kept, because the release closes the windows that the rectangle belongs to.
    const QPoint verse14 = menu.EntryRect(2, 13).center();
    SendMouse(books, QEvent::MouseMove, verse14);
    SendMouse(books, QEvent::MouseButtonPress, verse14, Qt::LeftButton);
    SendMouse(books, QEvent::MouseButtonRelease, verse14, Qt::LeftButton);
    EXPECT_EQ(clicks, (std::vector<std::vector<int>>{{2, 3, 14}}));
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_FALSE(menu.LevelWindow(2));
}

TEST(BibleMenu, DisabledEntriesOpenAndChooseNothing) {
    TBibleMenu menu;
    int clicks = 0;
    menu.OnVerseClick = [&clicks](TBibleMenu&, int, int, int) { ++clicks; };
    // Both limits are the same verse, so the one path left open is Genesis, chapter 50, verse 26.
    menu.SetRangeFromVerseIndex(int16_t(Vi(1, 50, 26)));
    menu.SetRangeToVerseIndex(int16_t(Vi(1, 50, 26)));
    menu.Popup(QPoint(20, 20));
    QWidget* books = menu.LevelWindow(0);
    ASSERT_TRUE(books);
    SendMouse(books, QEvent::MouseMove, menu.EntryRect(0, 1).center());
    EXPECT_FALSE(menu.LevelWindow(1)) << "Exodus lies outside the range";
    SendMouse(books, QEvent::MouseMove, menu.EntryRect(0, 0).center());
    ASSERT_TRUE(menu.LevelWindow(1));
    SendMouse(books, QEvent::MouseMove, menu.EntryRect(1, 49).center());
    ASSERT_TRUE(menu.LevelWindow(2));
    const QPoint verse1 = menu.EntryRect(2, 0).center();
    SendMouse(books, QEvent::MouseButtonPress, verse1, Qt::LeftButton);
    SendMouse(books, QEvent::MouseButtonRelease, verse1, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    // A click on a disabled verse neither chooses nor closes: the menu stays open for another try.
    EXPECT_TRUE(menu.IsOpen());

    // Far to the right of and below the books' window; the press alone closes the menu, with no
    // release sent.
    const QPoint outside = books->geometry().bottomRight() + QPoint(400, 400);
    SendMouse(books, QEvent::MouseButtonPress, outside, Qt::LeftButton);
    EXPECT_FALSE(menu.IsOpen()) << "a click outside closes the menu";
}

} // namespace
