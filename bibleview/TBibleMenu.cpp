/*
 * Turns a pointer position into a chosen verse through three cascading windows: books, chapters
 * and verses. The model works out the captions, column breaks and enabling of a level, and a panel
 * lays out and paints them. Mouse events arrive at the books window and go to the menu in screen
 * coordinates; the menu finds the deepest entry under the point and opens the next level or
 * reports the verse. The model remembers which book and chapter are built, so moving within the
 * same entry rebuilds nothing. Row height is shared by all menus and must be measured before
 * entries are laid out.
 */
#include "bibleview/TBibleMenu.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/versification/ovConst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Entry 16 is the first of the second column, entry 31 of the third.
constexpr int ChaptersPerCol = 15;
constexpr int VersesPerCol = 10;
constexpr int BarWidth = 6;

// Shared by all Bible menus: measured again at every pop-up.
int RowHeight = 15;

// Runs before a lookup by book number, so a bad number ends in an exception and not in a read
// outside the book table.
void CheckBook(int book) {
    if (book < 1 || book > BibleBookCount)
        throw ERangeError(QStringLiteral("Book out of range: %1").arg(book));
}

void CheckChapter(int book, int chapter) {
    // The book has to pass first, because the chapter limit is read from its entry.
    CheckBook(book);
    if (chapter < 1 || chapter > BookInfos(book).ChapterCount)
        throw ERangeError(QStringLiteral("Chapter out of range: %1").arg(chapter));
}

} // namespace

// ---- Model --------------------------------------------------------------------

void TBibleMenuModel::ClearRange() {
    RangeFromVerseIndex = 0;
    RangeToVerseIndex = 0;
}

// A book or chapter covers firstVerse up to, but not including, nextFirstVerse. With a range of
// 100 to 200, a unit covering 90 to 99 has nextFirstVerse 100 and is out, while one starting at
// 200 is still in. A lower limit of 0 needs no test of its own, since it lies below every verse
// index.
bool TBibleMenuModel::Overlaps(int firstVerse, int nextFirstVerse) const {
    return nextFirstVerse > RangeFromVerseIndex &&
           (RangeToVerseIndex == 0 || firstVerse <= RangeToVerseIndex);
}

TBibleMenuEntries TBibleMenuModel::Books() const {
    TBibleMenuEntries entries;
    for (int i = 1; i <= BibleBookCount; ++i) {
        TBibleMenuEntry e;
        e.Caption = BookInfos(i).DefaultName;
        // The New Testament's break does not depend on RowsPerCol, so the bar stays even when a
        // count of 0 turns the other breaks off.
        if (i == 40) {
            e.BarBreak = true;
        } else if (RowsPerCol > 0) {
            // Each testament counts its rows from its own first book. With 16 rows, books 17 and
            // 33 start columns, then book 40 with the bar, then book 56.
            if (i < 40)
                e.Break = i > 1 && (i - 1) % RowsPerCol == 0;
            else
                e.Break = (i - 40) % RowsPerCol == 0;
        }
        // The last book asks for the first verse of the book after it, so FirstVerseOfBook must
        // also answer for one past the end.
        e.Enabled = Overlaps(FirstVerseOfBook(i), FirstVerseOfBook(i + 1));
        e.HasSubmenu = e.Enabled;
        entries.push_back(std::move(e));
    }
    return entries;
}

TBibleMenuEntries TBibleMenuModel::Chapters(int book) const {
    CheckBook(book);
    TBibleMenuEntries entries;
    const int first = FirstChapterOfBook(book);
    for (int k = 1; k <= BookInfos(book).ChapterCount; ++k) {
        // Chapter indexes run on through the whole Bible: chapter 1 has the book's first index,
        // and chapter 3 that index plus 2.
        const int chapterIndex = first + k - 1;
        TBibleMenuEntry e;
        e.Caption = QString::number(k);
        e.Break = k > 1 && (k - 1) % ChaptersPerCol == 0;
        e.Enabled = Overlaps(FirstVerseOfChapter(chapterIndex), FirstVerseOfChapter(chapterIndex + 1));
        e.HasSubmenu = e.Enabled;
        entries.push_back(std::move(e));
    }
    return entries;
}

TBibleMenuEntries TBibleMenuModel::Verses(int book, int chapter) const {
    CheckChapter(book, chapter);
    TBibleMenuEntries entries;
    const int chapterIndex = GlobalUtils::BookChapterToChapterIndex(book, chapter);
    const int first = FirstVerseOfChapter(chapterIndex);
    for (int v = 1; v <= VersesPerChapter(chapterIndex); ++v) {
        const int verseIndex = first + v - 1;
        TBibleMenuEntry e;
        e.Caption = QString::number(v);
        // Verses 11, 21, 31 and so on start a new column.
        e.Break = v > 1 && (v - 1) % VersesPerCol == 0;
        // A verse is a single index, so both limits are inclusive here and no next index is
        // needed. HasSubmenu keeps its default of false, as this is the last level.
        e.Enabled =
            verseIndex >= RangeFromVerseIndex && (RangeToVerseIndex == 0 || verseIndex <= RangeToVerseIndex);
        entries.push_back(std::move(e));
    }
    return entries;
}

void TBibleMenuModel::ResetOpen() {
    FOpenBook = 0;
    FOpenChapter = 0;
}

// The answer tells the caller whether to fill the chapter panel again. A throw leaves the open
// book and chapter as they were.
bool TBibleMenuModel::OpenBook(int book) {
    CheckBook(book);
    if (book == FOpenBook)
        return false;
    FOpenBook = book;
    // Without this, chapter 3 of the new book would pass for the chapter 3 already built for the
    // old one.
    FOpenChapter = 0;
    return true;
}

bool TBibleMenuModel::OpenChapter(int chapter) {
    // With no book open FOpenBook is 0, which raises ERangeError as well.
    CheckChapter(FOpenBook, chapter);
    if (chapter == FOpenChapter)
        return false;
    FOpenChapter = chapter;
    return true;
}

// ---- Panels -------------------------------------------------------------------

// One level of the menu on the screen. The books are a pop-up window, which
// receives every mouse event while the menu is open and hands it to the
// menu; chapters and verses are plain windows beside it.
class TBibleMenuPanel : public QWidget {
public:
    // Only the books take the pop-up role. The sub-levels are windows that refuse the focus, so
    // showing them does not close the books.
    TBibleMenuPanel(TBibleMenu& menu, int level)
        : QWidget(nullptr, level == 0 ? Qt::Popup
                                      : Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
          FMenu(menu), FLevel(level) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
        setFont(QApplication::font("QMenu"));
        setPalette(QApplication::palette("QMenu"));
        setAutoFillBackground(true);
    }

    const TBibleMenuEntries& Entries() const { return FEntries; }
    int Hot() const { return FHot; }
    // Mouse moves come in quick succession; repainting only on a change keeps them cheap.
    void SetHot(int index) {
        if (index != FHot) {
            FHot = index;
            update();
        }
    }

    // The hot index belongs to the old entries, so it is dropped. The layout also sets the
    // window's size, which PlaceAt relies on: entries first, then placing.
    void SetEntries(TBibleMenuEntries entries) {
        FEntries = std::move(entries);
        FHot = -1;
        Layout();
    }

    QRect EntryRect(int index) const {
        return index >= 0 && size_t(index) < FRects.size() ? FRects[size_t(index)] : QRect();
    }
    // Gives -1 on the frame, on the bar and below the end of a short column.
    int EntryAt(const QPoint& local) const {
        for (size_t i = 0; i < FRects.size(); ++i)
            if (FRects[i].contains(local))
                return int(i);
        return -1;
    }

    // Placed on the screen holding the point, moved in where it would leave
    // it; a sub-level beside the entry it opens from, on its left when there
    // is no room on its right.
    void PlaceAt(const QPoint& p, const QRect& from = QRect()) {
        const QRect area = WorkAreaNearestTo(p);
        QPoint at = p;
        if (!area.isEmpty()) {
            // QRect::right() is the last pixel inside, hence the + 1. On an area of 0 to 1919, a
            // panel 200 wide at x 1800 would end at 2000 and so moves to 1720; opened from an
            // entry whose left edge is at 1700, it goes to 1500 and leaves that entry uncovered.
            if (at.x() + width() > area.right() + 1)
                at.setX(from.isNull() ? area.right() + 1 - width() : from.left() - width());
            if (at.y() + height() > area.bottom() + 1)
                at.setY(area.bottom() + 1 - height());
            // The left and top limits come last, so a panel larger than the area keeps its top
            // left corner in view.
            at.setX(std::max(at.x(), area.left()));
            at.setY(std::max(at.y(), area.top()));
        }
        move(at);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(ToQColor(clBtnShadow));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // Each bar is a dark line with a light one beside it, which reads as a groove.
        for (const int x : FBars) {
            painter.setPen(ToQColor(clBtnShadow));
            painter.drawLine(x, 2, x, height() - 3);
            painter.setPen(ToQColor(clBtnHighlight));
            painter.drawLine(x + 1, 2, x + 1, height() - 3);
        }
        for (size_t i = 0; i < FEntries.size(); ++i)
            DrawEntry(painter, int(i));
    }

    // The event may concern a point over another level's window, so only screen coordinates mean
    // the same to all three.
    void mouseMoveEvent(QMouseEvent* e) override { FMenu.HoverAt(e->globalPosition().toPoint()); }
    // A press on a frame or a bar is still inside the menu and leaves it open; only one outside
    // all shown levels closes it.
    void mousePressEvent(QMouseEvent* e) override {
        int level = 0, index = 0;
        if (!FMenu.EntryAt(e->globalPosition().toPoint(), level, index) &&
            !FMenu.LevelContains(e->globalPosition().toPoint()))
            FMenu.CloseMenu();
    }
    // The choice falls on the release, so the user can press, drag through the levels and let go
    // on a verse.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            FMenu.ClickAt(e->globalPosition().toPoint());
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape)
            FMenu.CloseMenu();
    }
    // The sub-levels have no parent window and would stay on the screen if the books went alone.
    // CloseMenu hides only visible windows, so the call coming back from its own hide ends by
    // itself.
    void hideEvent(QHideEvent* e) override {
        // The pop-up also closes by the toolkit's own rules.
        if (FLevel == 0)
            FMenu.CloseMenu();
        QWidget::hideEvent(e);
    }

private:
    // Entry sizes from the width of the caption the platform would give
    // (text plus margins) and the shared row height, per level.
    QSize EntrySize(const TBibleMenuEntry& e) const {
        // A caption 40 pixels wide gives a base of 56: 78 wide as a book, 59 as a chapter, 51 as a
        // verse.
        const int base = fontMetrics().horizontalAdvance(e.Caption) + 16;
        switch (FLevel) {
        case 0:
            return {int(std::lround(base * 1.4)), RowHeight};
        case 1:
            return {base + 3, RowHeight + 3};
        default:
            return {base - 5, RowHeight + 5};
        }
    }

    // Places the entries column by column from (1, 1), leaving one pixel for the frame, and sizes
    // the window to fit.
    void Layout() {
        FRects.assign(FEntries.size(), QRect());
        FBars.clear();
        int x = 1, y = 1, colWidth = 0, bottom = 1;
        size_t colStart = 0;
        // A column's width is known only at its end, so its entries are widened to the widest one
        // then, which makes the whole row react to the pointer.
        const auto closeColumn = [&](size_t end) {
            for (size_t j = colStart; j < end; ++j)
                FRects[j].setWidth(colWidth);
            x += colWidth;
        };
        for (size_t i = 0; i < FEntries.size(); ++i) {
            const TBibleMenuEntry& e = FEntries[i];
            if (i > 0 && (e.Break || e.BarBreak)) {
                closeColumn(i);
                if (e.BarBreak) {
                    // Of the six pixels of the gap, the two lines take the third and the fourth,
                    // which centres them.
                    FBars.push_back(x + BarWidth / 2 - 1);
                    x += BarWidth;
                }
                colStart = i;
                colWidth = 0;
                y = 1;
            }
            const QSize size = EntrySize(e);
            FRects[i] = QRect(x, y, size.width(), size.height());
            colWidth = std::max(colWidth, size.width());
            y += size.height();
            bottom = std::max(bottom, y);
        }
        // No break follows the last column, so it is closed here. With no entries the window
        // shrinks to 2 by 2 pixels.
        closeColumn(FEntries.size());
        setFixedSize(x + 1, bottom + 1);
    }

    bool IsEven(int index) const { return index % 2 == 0; }

    void DrawArrow(QPainter& painter, const QRect& r, const QColor& color) const {
        // The arrow lies inside the highlight block that a hot entry paints at its right edge.
        const int cx = r.right() - 7, cy = r.center().y();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const QPoint arrow[3] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
        painter.drawPolygon(arrow, 3);
    }

    void DrawEntry(QPainter& painter, int index) {
        const TBibleMenuEntry& e = FEntries[size_t(index)];
        const QRect r = FRects[size_t(index)];
        const QPalette& colors = palette();
        // A disabled entry can be the hot one but is never painted so.
        const bool hot = index == FHot && e.Enabled;
        painter.save();
        QFont font = this->font();
        // Alternate books are bold, beginning with book 1 at index 0, to help the eye along the
        // column.
        font.setBold(FLevel == 0 && IsEven(index));
        painter.setFont(font);
        const int indent = FLevel == 1 ? 2 : 5;
        const QRect textRect = r.adjusted(indent, 0, 0, 0);
        const int lineFlags = Qt::AlignVCenter | Qt::TextSingleLine;

        if (!e.Enabled) {
            // Embossed: a light copy one pixel down and right, the shadow on it.
            painter.setPen(ToQColor(clBtnHighlight));
            painter.drawText(textRect.translated(1, 1), lineFlags | Qt::AlignLeft, e.Caption);
            painter.setPen(ToQColor(clBtnShadow));
            painter.drawText(textRect, lineFlags | Qt::AlignLeft, e.Caption);
        } else if (FLevel == 2) {
            const QRect round = r.adjusted(1, 2, -1, -1);
            painter.setRenderHint(QPainter::Antialiasing);
            if (hot) {
                painter.setPen(colors.color(QPalette::Highlight));
                painter.setBrush(colors.color(QPalette::Highlight));
            } else {
                painter.setPen(colors.color(QPalette::Mid));
                painter.setBrush(colors.color(QPalette::Window));
            }
            painter.drawRoundedRect(round, 2.5, 2.5);
            painter.setPen(colors.color(hot ? QPalette::HighlightedText : QPalette::WindowText));
            painter.drawText(round, Qt::AlignCenter | Qt::TextSingleLine, e.Caption);
        } else {
            painter.fillRect(r, colors.color(QPalette::Window));
            const int book = FLevel == 0 ? index + 1 : 0;
            QColor text = colors.color(QPalette::WindowText);
            if (hot)
                text = FLevel == 0 ? ToQColor(book < 40 ? OldTestamentColor : NewTestamentColor)
                                   : colors.color(QPalette::Highlight);
            painter.setPen(text);
            painter.drawText(textRect, lineFlags | Qt::AlignLeft, e.Caption);
            if (hot) {
                const QColor highlight = colors.color(QPalette::Highlight);
                painter.setPen(highlight);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r.adjusted(0, 0, -1, -1));
                // The block is painted after the caption and before the arrow, so it covers the
                // end of a long caption and the arrow stands out on it. For an entry spanning x 1
                // to 78, the block of 16 covers 63 to 78.
                const int block = FLevel == 0 ? 16 : 12;
                painter.fillRect(QRect(r.right() + 1 - block, r.top(), block, r.height()), highlight);
            }
            if (e.HasSubmenu)
                DrawArrow(painter, r, colors.color(hot ? QPalette::HighlightedText : QPalette::WindowText));
        }
        painter.restore();
    }

    TBibleMenu& FMenu;
    const int FLevel;
    TBibleMenuEntries FEntries;
    // One rectangle per entry, in the panel's own coordinates; Layout renews them with the
    // entries.
    std::vector<QRect> FRects;
    std::vector<int> FBars;
    int FHot = -1;
};

// ---- Menu ---------------------------------------------------------------------

TBibleMenu::TBibleMenu(QObject* owner) : QObject(owner) {}

// Stands here because destroying the unique_ptr members needs the complete panel class, which the
// header only declares.
TBibleMenu::~TBibleMenu() = default;

void TBibleMenu::Popup(const QPoint& globalPos) {
    CloseMenu();
    const QFont menuFont = QApplication::font("QMenu");
    // Must precede SetEntries, whose layout reads the height. A text height of 17 gives rows of
    // 19; small fonts stay at 15.
    RowHeight = std::max(15, GlobalUtils::FontTextHeightOnDisplay(menuFont.family(), menuFont.pointSize(),
                                                                  QStringLiteral("Wq")) +
                                 2);
    // Forces the sub-levels to be rebuilt, since the range or the row height may have changed
    // since the last time.
    FModel.ResetOpen();
    for (int level = 0; level < 3; ++level)
        if (!FPanels[level])
            FPanels[level] = std::make_unique<TBibleMenuPanel>(*this, level);
    // The books are built before OnPopup runs, so a range set in that handler reaches only the
    // chapters and verses.
    FPanels[0]->SetEntries(FModel.Books());
    if (OnPopup)
        OnPopup(*this);
    FPanels[0]->PlaceAt(globalPos);
    FPanels[0]->show();
}

void TBibleMenu::CloseMenu() {
    // From the deepest level up, so no sub-level is left standing without the one it opened from.
    for (int level = 2; level >= 0; --level)
        if (FPanels[level] && FPanels[level]->isVisible())
            FPanels[level]->hide();
}

bool TBibleMenu::IsOpen() const {
    return FPanels[0] && FPanels[0]->isVisible();
}

// Hidden levels count as absent, which keeps hit tests and rectangles away from panels holding old
// entries.
QWidget* TBibleMenu::LevelWindow(int level) const {
    if (level < 0 || level > 2 || !FPanels[level] || !FPanels[level]->isVisible())
        return nullptr;
    return FPanels[level].get();
}

QRect TBibleMenu::EntryRect(int level, int index) const {
    const QWidget* window = LevelWindow(level);
    if (!window)
        return {};
    const QRect r = FPanels[level]->EntryRect(index);
    return r.isNull() ? QRect() : r.translated(window->mapToGlobal(QPoint(0, 0)));
}

// When it returns false, level and index hold leftovers of the search and must not be used.
bool TBibleMenu::EntryAt(const QPoint& globalPos, int& level, int& index) const {
    // The deepest level first: it lies over the others.
    for (level = 2; level >= 0; --level) {
        const QWidget* window = LevelWindow(level);
        if (!window)
            continue;
        index = FPanels[level]->EntryAt(window->mapFromGlobal(globalPos));
        if (index >= 0)
            return true;
    }
    return false;
}

bool TBibleMenu::LevelContains(const QPoint& globalPos) const {
    // The windows have no parent, so geometry() is already in screen coordinates.
    for (int level = 0; level < 3; ++level)
        if (const QWidget* window = LevelWindow(level); window && window->geometry().contains(globalPos))
            return true;
    return false;
}

void TBibleMenu::HoverAt(const QPoint& globalPos) {
    int level = 0, index = 0;
    // A point over no entry changes nothing, so the open levels survive while the pointer crosses
    // a frame or a bar.
    if (!EntryAt(globalPos, level, index))
        return;
    TBibleMenuPanel& panel = *FPanels[level];
    panel.SetHot(index);
    const bool enabled = panel.Entries()[size_t(index)].Enabled;
    if (level == 0) {
        if (enabled)
            OpenChapters(index + 1);
        else
            for (int sub : {2, 1})
                FPanels[sub]->hide();
    } else if (level == 1) {
        if (enabled)
            OpenVerses(index + 1);
        else
            FPanels[2]->hide();
    }
}

void TBibleMenu::OpenChapters(int book) {
    TBibleMenuPanel& panel = *FPanels[1];
    // There are three cases. A new book fills the panel and hides the verses of the old one. The
    // same book with its panel shown returns at once and keeps the verses open. The same book with
    // its panel hidden, after a pass over a disabled book, shows the entries built before.
    if (FModel.OpenBook(book)) {
        panel.SetEntries(FModel.Chapters(book));
        FPanels[2]->hide();
    } else if (panel.isVisible()) {
        return;
    }
    const QRect from = EntryRect(0, book - 1);
    // The panel's first entry lies one pixel below its top, so the - 1 brings it level with the
    // entry it opens from.
    panel.PlaceAt(QPoint(from.right() + 1, from.top() - 1), from);
    panel.show();
}

void TBibleMenu::OpenVerses(int chapter) {
    TBibleMenuPanel& panel = *FPanels[2];
    // Works like OpenChapters: filled for a new chapter, left alone when shown, shown again when
    // merely hidden.
    if (FModel.OpenChapter(chapter))
        panel.SetEntries(FModel.Verses(FModel.OpenBookNumber(), chapter));
    else if (panel.isVisible())
        return;
    const QRect from = EntryRect(1, chapter - 1);
    panel.PlaceAt(QPoint(from.right() + 1, from.top() - 1), from);
    panel.show();
}

void TBibleMenu::ClickAt(const QPoint& globalPos) {
    int level = 0, index = 0;
    if (!EntryAt(globalPos, level, index))
        return;
    // A click on a book or chapter acts like pointing at it and chooses nothing.
    if (level < 2) {
        HoverAt(globalPos);
        return;
    }
    if (!FPanels[2]->Entries()[size_t(index)].Enabled)
        return;
    // Copied before the close, so the handler runs last, with the menu off the screen and the
    // numbers settled.
    const int book = FModel.OpenBookNumber(), chapter = FModel.OpenChapterNumber(), verse = index + 1;
    CloseMenu();
    if (book > 0 && chapter > 0 && OnVerseClick)
        OnVerseClick(*this, book, chapter, verse);
}
