#pragma once
// The Bible menu: a cascading pop-up for picking one verse by pointing. The
// 66 books stand in columns (a new block with a bar where the New Testament
// begins), each opens the columns of its chapters (15 to a column), each
// chapter the columns of its verses (10 to a column). The chapter and verse
// levels are built only when opened, one book and one chapter at a time. An
// optional range of absolute verse indexes limits what can be chosen:
// entries wholly outside it are shown disabled and open nothing.
//
// TBibleMenuModel is the menu without widgets: the entries of each level,
// their column breaks and enabling, and which sub-levels are built.
// TBibleMenu shows it as pop-up windows of its own (a menu of the toolkit
// cannot break its columns at given entries).

#include "foundation/base/ovColors.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The colours of the Old and the New Testament's books in the verse
// pickers (the Bible menu and the Bible tree).
inline constexpr TColor OldTestamentColor = RGB(0, 102, 0);
inline constexpr TColor NewTestamentColor = RGB(128, 0, 0); // maroon

class QPoint;
class QRect;
class QWidget;

struct TBibleMenuEntry {
    QString Caption;
    bool Enabled = true;
    // Starts a new column; BarBreak: with a bar before it.
    bool Break = false;
    bool BarBreak = false;
    // Opens the next level.
    bool HasSubmenu = false;
};
using TBibleMenuEntries = std::vector<TBibleMenuEntry>;

class TBibleMenuModel {
public:
    // Books per column.
    int RowsPerCol = 16;
    // The lowest and highest absolute verse index offered; 0: no limit.
    int16_t RangeFromVerseIndex = 0;
    int16_t RangeToVerseIndex = 0;

    void ClearRange();

    // Book 1..66 by default names; the chapters of a book; the verses of a
    // chapter of a book. ERangeError for a book or chapter that does not
    // exist.
    TBibleMenuEntries Books() const;
    TBibleMenuEntries Chapters(int book) const;
    TBibleMenuEntries Verses(int book, int chapter) const;

    // Every pop-up starts with no sub-level built.
    void ResetOpen();
    // Opening a book (or a chapter of the open book): true when its entries
    // are built anew, false when it is the one built already. Opening
    // another book forgets the open chapter.
    bool OpenBook(int book);
    bool OpenChapter(int chapter);
    int OpenBookNumber() const { return FOpenBook; }
    int OpenChapterNumber() const { return FOpenChapter; }

private:
    bool Overlaps(int firstVerse, int nextFirstVerse) const;
    int FOpenBook = 0;
    int FOpenChapter = 0;
};

class TBibleMenuPanel;

class TBibleMenu : public QObject {
    Q_OBJECT
public:
    explicit TBibleMenu(QObject* owner = nullptr);
    ~TBibleMenu() override;

    TBibleMenuModel& Model() { return FModel; }
    const TBibleMenuModel& Model() const { return FModel; }
    int RowsPerCol() const { return FModel.RowsPerCol; }
    void SetRowsPerCol(int rows) { FModel.RowsPerCol = rows; }
    int RangeFromVerseIndex() const { return FModel.RangeFromVerseIndex; }
    void SetRangeFromVerseIndex(int16_t index) { FModel.RangeFromVerseIndex = index; }
    int RangeToVerseIndex() const { return FModel.RangeToVerseIndex; }
    void SetRangeToVerseIndex(int16_t index) { FModel.RangeToVerseIndex = index; }
    void ClearRange() { FModel.ClearRange(); }

    // Opens the books at the screen point (kept on the screen); the menu
    // closes on a choice, Escape or a click outside it.
    void Popup(const QPoint& globalPos);
    void CloseMenu();
    bool IsOpen() const;

    // The window of a shown level (0 books, 1 chapters, 2 verses), or none;
    // and an entry's rectangle on the screen (empty when not shown).
    QWidget* LevelWindow(int level) const;
    QRect EntryRect(int level, int index) const;

    // A verse chosen: book, chapter and verse numbers.
    std::function<void(TBibleMenu& sender, int book, int chapter, int verse)> OnVerseClick;
    // Runs each time the menu opens, after the books are built.
    std::function<void(TBibleMenu& sender)> OnPopup;

private:
    friend class TBibleMenuPanel;
    void HoverAt(const QPoint& globalPos);
    void ClickAt(const QPoint& globalPos);
    void OpenChapters(int book);
    void OpenVerses(int chapter);
    // The level and entry under the point; false over none.
    bool EntryAt(const QPoint& globalPos, int& level, int& index) const;
    bool LevelContains(const QPoint& globalPos) const;

    TBibleMenuModel FModel;
    std::unique_ptr<TBibleMenuPanel> FPanels[3];
};
