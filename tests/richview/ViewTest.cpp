/*
 * Drives a shown rich text view from the outside and compares three accounts of the same thing:
 * what the document says, where the view says it is drawn, and what the pixels and the text edit
 * beneath show. Each test fills the document, calls Format to lay it out, then scrolls, sends
 * mouse or wheel events, sets hooks or grabs an image. Places are given as a part (the document or
 * a cell's own document), an item number and an offset; rectangles come in document coordinates
 * and go through DocumentToClient before they meet events or pixels. The view is new for each
 * test, but the clipboard and the scroll-while-selecting setting belong to the process and outlast
 * it.
 */
#include "ViewFixture.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richview/RVClipboard.h"
#include "tests/support/EmfBytes.h"
#include "tests/support/MetafileBytes.h"

#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <QWheelEvent>
#include <chrono>

namespace {

// The checkpoint has 59 more filler paragraphs after it, so the end of the document does not stop
// the scroll before the checkpoint reaches the top edge.
TEST_F(ShownView, ScrollingToACheckpointPutsItAtTheTop) {
    const auto y = view.GetCheckpointY(QStringLiteral("far"));
    ASSERT_TRUE(y);
    EXPECT_GT(*y, view.viewport()->height()); // far down: the view must scroll
    ASSERT_TRUE(view.ScrollToCheckpoint(QStringLiteral("far")));
    // The checkpoint's y is a document coordinate and becomes the scroll position unchanged, which
    // is why the two can be compared directly.
    EXPECT_EQ(view.ScrollY(), *y);
    TRVDocument* part = nullptr;
    int itemNo = 0;
    ASSERT_TRUE(view.FindCheckpoint(QStringLiteral("far"), part, itemNo));
    EXPECT_EQ(part->GetItemText(itemNo), QStringLiteral("Filler paragraph 60 with some words in it"));
    // The checkpoint names an item, and that item's rectangle must begin at client y 0. The
    // paragraph's style has a SpaceBefore of 4, so this also pins down that the scroll goes to the
    // item's top and not to the space above it.
    const auto rect = view.GetItemRect(*part, itemNo);
    ASSERT_TRUE(rect);
    EXPECT_EQ(view.DocumentToClient(rect->topLeft()).y(), 0);
    // An unknown name is answered with false rather than by scrolling somewhere.
    EXPECT_FALSE(view.ScrollToCheckpoint(QStringLiteral("nowhere")));
}

// A mouse pressed in the view and dragged below it scrolls the text by a
// timer, unless scrolling while selecting is off.
TEST_F(ShownView, DraggingPastTheEdgeScrollsOnlyWhileThatIsOn) {
    QWidget* area = view.viewport();
    // Plays one whole drag and returns how far the view scrolled. It starts from 0 each time, so
    // the two runs below can be compared; the press must land inside the viewport to begin a
    // selection, and the release ends it before the position is read.
    const auto dragBelow = [&] {
        view.ScrollTo(0);
        const QPointF inside(20, 20), below(20, area->height() + 40);
        QMouseEvent press(QEvent::MouseButtonPress, inside, area->mapToGlobal(inside), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        // The text edit's timer scrolls by where the pointer is.
        QCursor::setPos(area->mapToGlobal(below.toPoint()));
        QMouseEvent move(QEvent::MouseMove, below, area->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        // The scrolling comes from a timer and not from the move event itself, so the event loop
        // has to run for a while with the button still held.
        QTest::qWait(400);
        QMouseEvent release(QEvent::MouseButtonRelease, below, area->mapToGlobal(below), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &release);
        return view.ScrollY();
    };
    // The setting is static, shared by all views in the process. The test needs it on at the
    // start, and the first drag relies on that.
    ASSERT_TRUE(TRichView::ScrollWhileSelecting());
    EXPECT_GT(dragBelow(), 0);
    TRichView::SetScrollWhileSelecting(false);
    // The result is kept in a variable so that the setting is switched back on before anything is
    // checked; tests that run later would otherwise inherit it switched off.
    const int scrolled = dragBelow();
    TRichView::SetScrollWhileSelecting(true);
    EXPECT_EQ(scrolled, 0);
}

// Positions inside a cell are relative to nested layout, so the checkpoint's y has to include the
// origin of the cell and of the table. Were either left out, the y would fall short of the item's
// top as GetItemRect gives it.
TEST_F(ShownView, ACheckpointInACellIsPlacedWithTheCellsOrigin) {
    const auto y = view.GetCheckpointY(QStringLiteral("incell"));
    const auto cell = view.GetCellRect(Cell(0, 1));
    const auto item = view.GetItemRect(Cell(0, 1), 0);
    const auto table = view.GetItemRect(view.Document(), 4);
    // All four answers are optional and are dereferenced below, so a missing one has to end the
    // test here.
    ASSERT_TRUE(y && cell && item && table);
    EXPECT_EQ(*y, item->top());
    EXPECT_GE(*y, cell->top());
    EXPECT_GE(*y, table->top());
    EXPECT_GT(cell->left(), table->left() + 20); // the second column
}

// Jump numbers count links only and run on into table cells: items 1 and 3 of the document become
// jumps 0 and 1, and the link in cell (1, 0), inside item 4, becomes jump 2.
TEST_F(ShownView, LinksAreNumberedInDocumentOrderWithTheirTags) {
    ASSERT_EQ(view.JumpCount(), 3);
    EXPECT_EQ(view.JumpTag(0), "ov://first");
    EXPECT_EQ(view.JumpTag(1), "ov://second");
    EXPECT_EQ(view.JumpTag(2), "ov://cell");
    EXPECT_EQ(view.JumpTag(3), "");
}

TEST_F(ShownView, AClickOnALinkReportsItsTagAndHoverShowsTheHand) {
    std::vector<std::string> clicked;
    std::vector<int> moves;
    // The handler gets a jump number, not an item number, so it asks the sender for the tag. Item
    // 3, clicked below, arrives as jump 1.
    view.SetOnJump([&](TRichView* sender, int id) { clicked.push_back(sender->JumpTag(id)); });
    view.SetOnRVMouseMove([&](TRichView*, int id) { moves.push_back(id); });
    const auto link = view.GetItemRect(view.Document(), 3);
    ASSERT_TRUE(link);
    const QPoint over = view.DocumentToClient(link->center());
    QTest::mouseMove(view.viewport(), over);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The hover look is laid over the text as an extra selection of the text edit, so the
    // document's own formatting stays as it is. The red is the HoverColor of the link style.
    ASSERT_EQ(view.TextEdit().extraSelections().size(), 1);
    EXPECT_EQ(view.TextEdit().extraSelections()[0].format.foreground().color(), QColor(255, 0, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, over);
    EXPECT_EQ(clicked, std::vector<std::string>{"ov://second"});

    const auto plain = view.GetItemRect(view.Document(), 2);
    QTest::mouseMove(view.viewport(), view.DocumentToClient(plain->center()));
    // Two reports in all: jump 1 when the pointer came onto the link, and -1 when it left for
    // plain text. The click in between, at the same point, added none.
    EXPECT_EQ(moves, (std::vector<int>{1, -1}));
    EXPECT_TRUE(view.TextEdit().extraSelections().isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.DocumentToClient(plain->center()));
    EXPECT_EQ(clicked.size(), 1u); // plain text does not jump

    // An editable view follows links only on Ctrl+click with the option.
    view.SetReadOnly(false);
    QTest::mouseMove(view.viewport(), view.DocumentToClient(plain->center()));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, over);
    EXPECT_EQ(clicked.size(), 1u);
    // With the option set and Ctrl held, the same point jumps again, taking the count from 1 to 2.
    // The plain click just before it, in the editable view, had left the count alone.
    view.SetOptions(view.Options() | rvoCtrlJumps);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, over);
    EXPECT_EQ(clicked.size(), 2u);
}

// Offsets in text count from 1 and name the caret place before that character. "second link" has
// 11 characters, so offset 11 is before the final "k" and 12 is after it. PointAt gives a point
// just right of the caret, over the character that follows, so hit testing has to give back the
// same offset.
TEST_F(ShownView, HitTestingGivesTheItemAndTheOffset) {
    struct Case {
        const char* what;
        int row, col; // -1: the document
        // Filler paragraphs begin at item 5, after the table at item 4, so item 7 is the third of
        // them.
        int itemNo, offset;
    } const cases[] = {
        {"start of the first item", -1, -1, 0, 1},
        {"inside the first link", -1, -1, 1, 4},
        {"last character of the second link", -1, -1, 3, 11},
        {"inside a cell", 1, 0, 0, 3},
        {"a paragraph below the table", -1, -1, 7, 9},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since the checks below are the same lines for each
        // row.
        SCOPED_TRACE(c.what);
        TRVDocument& part = c.row < 0 ? view.Document() : Cell(c.row, c.col);
        const QPoint point = PointAt(part, c.itemNo, c.offset);
        TRVDocument* found = nullptr;
        int itemNo = -1, offset = -1;
        ASSERT_TRUE(view.GetItemAt(point, found, itemNo, offset, true));
        // Parts are compared by address: a hit inside a cell must give that cell's own document,
        // not the outer one that holds the table.
        EXPECT_EQ(found, &part);
        EXPECT_EQ(itemNo, c.itemNo);
        EXPECT_EQ(offset, c.offset);
    }
}

// The point lies on the line of the second link but near the right edge of the viewport, past the
// end of the text. Strict testing refuses it; the other mode settles on the nearest place, offset
// 12, just after the link's 11 characters.
TEST_F(ShownView, StrictHitTestingMissesBesideTheTextWhereFuzzyFindsTheNearest) {
    const QPoint end = PointAt(view.Document(), 3, 12);
    const QPoint beside(view.viewport()->width() - 4, end.y());
    TRVDocument* part = nullptr;
    int itemNo = -1, offset = -1;
    EXPECT_FALSE(view.GetItemAt(beside, part, itemNo, offset, true));
    ASSERT_TRUE(view.GetItemAt(beside, part, itemNo, offset, false));
    EXPECT_EQ(itemNo, 3);
    EXPECT_EQ(offset, 12);
}

TEST_F(ShownView, SelectionIsReportedInTheCellOrTheDocumentThatHoldsIt) {
    view.SetSelectionBounds(Cell(1, 1), 0, 2, 0, 5);
    // In "cell D" offsets 2 to 5 run from before "e" to before the space, which gives "ell". The
    // selection lies wholly in one cell, so the part is that cell and the item numbers count
    // within it.
    EXPECT_EQ(view.SelectionPart(), &Cell(1, 1));
    EXPECT_EQ(view.GetSelText(), QStringLiteral("ell"));

    // Across cells: both ends become the table.
    TRVDocument& doc = view.Document();
    // SetSelectionBounds works within one part, so a selection across cells is put together by
    // hand. This cursor is a copy: the calls below move the view's own cursor to each end, its
    // position is taken over here, the second time with the anchor kept, and the finished cursor
    // is set back.
    QTextCursor cursor = view.TextEdit().textCursor();
    view.SetSelectionBounds(Cell(0, 0), 0, 3, 0, 3);
    cursor.setPosition(view.TextEdit().textCursor().position());
    view.SetSelectionBounds(Cell(1, 1), 0, 3, 0, 3);
    cursor.setPosition(view.TextEdit().textCursor().position(), QTextCursor::KeepAnchor);
    view.TextEdit().setTextCursor(cursor);
    int s = 0, so = 0, e = 0, eo = 0;
    ASSERT_TRUE(view.GetSelectionBounds(s, so, e, eo, false));
    EXPECT_EQ(view.SelectionPart(), &doc);
    // An item that is not text has just two places, 0 before it and 1 after it. A selection across
    // cells is therefore told as the whole table: from (4, 0) to (4, 1).
    EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({4, 0, 4, 1}));

    view.SetSelectionBounds(doc, 3, 7, 1, 1); // made backwards
    ASSERT_TRUE(view.GetSelectionBounds(s, so, e, eo, false));
    // Without normalising, the bounds come in the order the selection was made, start after end;
    // with it they come in document order. The selected text is the same either way.
    EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({3, 7, 1, 1}));
    ASSERT_TRUE(view.GetSelectionBounds(s, so, e, eo, true));
    EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({1, 1, 3, 7}));
    // Item 1 from its first character, all of item 2, and item 3 up to before its 7th character,
    // which leaves "second".
    EXPECT_EQ(view.GetSelText(), QStringLiteral("first link and second"));
}

// The selection begins and ends in links and runs across plain text, so each format has to carry
// both. The handler is counted to make sure that writing several formats still reports a single
// copy.
TEST_F(ShownView, OneCopyPutsRichTextHtmlAndTextOnTheClipboard) {
    int copies = 0;
    view.SetOnCopy([&](TRichView*) { ++copies; });
    view.SetSelectionBounds(view.Document(), 1, 1, 3, 7);
    view.CopyDef();
    EXPECT_EQ(copies, 1);
    // The data belongs to the clipboard, so it is only read here and never deleted.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    for (const char* mime : {RVClipboard::MimeRtf, RVClipboard::MimeHtml, RVClipboard::MimeText})
        EXPECT_TRUE(data->hasFormat(QLatin1String(mime))) << mime;
    EXPECT_EQ(data->text(), QStringLiteral("first link and second"));
    const QByteArray rtf = data->data(QLatin1String(RVClipboard::MimeRtf));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // A link in RTF is a HYPERLINK field, so this word shows that links were written as links and
    // not just as coloured text.
    EXPECT_TRUE(rtf.contains("HYPERLINK")) << rtf.constData();
    EXPECT_TRUE(data->html().contains(QStringLiteral("first link")));
}

// A fine wheel or a touchpad sends parts of a notch; together they scroll
// as far as the notch.
TEST_F(ShownView, PartsOfAWheelNotchAddUp) {
    // Qt gives wheel angles in eighths of a degree, and 120 is one notch of a common mouse. A
    // negative angle scrolls down the document.
    const auto turn = [&](int angle) {
        QWheelEvent event(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    const int notch = view.WheelStep() * view.VSmallStep();
    turn(-120);
    EXPECT_EQ(view.ScrollY(), notch);
    turn(15);
    // An eighth of a notch already moves the view; it is not held back until a full notch has
    // gathered.
    EXPECT_GT(notch, view.ScrollY());
    for (int i = 0; i < 7; ++i)
        turn(15);
    // Eight turns of 15 make 120, one notch back up, and must end exactly at 0. Rounding each part
    // on its own could leave the view a few pixels off unless the remainder is carried over.
    EXPECT_EQ(view.ScrollY(), 0);
    for (int i = 0; i < 16; ++i)
        turn(-15);
    // Sixteen turns of -15 make -240, which is two notches down from the top.
    EXPECT_EQ(view.ScrollY(), 2 * notch);
}

TEST_F(ShownView, ZoomScalesTheTextAndKeepsThePlace) {
    const int before = view.GetItemRect(view.Document(), 0)->height();
    // No Format call follows: changing the resolution has to renew the layout and the maps built
    // on it by itself. The rectangle and the jump tag read below would otherwise still describe
    // the old layout.
    view.SetPixelsPerInch(192);
    const int after = view.GetItemRect(view.Document(), 0)->height();
    // The bound is integer arithmetic and leaves room for fonts that do not grow exactly in
    // proportion. A height of 17 gives 25, so the new height must be at least 26.
    EXPECT_GT(after, before * 3 / 2);
    EXPECT_EQ(view.JumpTag(1), "ov://second"); // the map follows the new layout
}

TEST_F(ShownView, ParagraphBackgroundsAndCheckpointMarksGoThroughTheHooks) {
    // Paragraph 61 ("far") has the shaded style.
    view.ScrollToCheckpoint(QStringLiteral("far"));
    const QRect far = *view.GetItemRect(view.Document(), 65);
    // A point at the height of the shaded paragraph but near the right edge, clear of the text, so
    // its colour is that of the background and not of a glyph.
    const QPoint probe(view.viewport()->width() - 30, view.DocumentToClient(far.center()).y());
    EXPECT_EQ(view.grab().toImage().pixelColor(probe), QColor(255, 255, 0));

    int paragraphs = 0;
    // Only paragraphs of style 1, the shaded one, are taken over. Setting doDefault to false keeps
    // the view from painting the background, and as the hook paints nothing in its place, the
    // yellow must be gone in the second grab.
    view.SetOnDrawParaBack(
        [&](TRichView*, QPainter&, const TRVDocument& part, int itemNo, const QRect&, bool& doDefault) {
            if (part.GetItemPara(itemNo) == 1) {
                ++paragraphs;
                doDefault = false;
            }
        });
    std::vector<QString> marks;
    view.SetOptions(view.Options() | rvoShowCheckpoints);
    view.SetOnDrawCheckpoint([&](TRichView*, QPainter&, int, int, const TRVDocument&, int,
                                 const TRVCheckpoint& checkpoint,
                                 bool&) { marks.push_back(checkpoint.Name); });
    std::map<int, bool> texts; // items of the document drawn, and whether selected
    view.SetOnDrawStyleText([&](TRichView*, QPainter&, const TRVDocument& part, int itemNo, int styleNo,
                                const QRect& box, bool selected, bool&) {
        EXPECT_EQ(styleNo, part.GetItemStyle(itemNo));
        EXPECT_GT(box.width(), 0);
        // Item numbers repeat from part to part, so cells are kept out of the map. A later call
        // for the same item overwrites the earlier one.
        if (&part == &view.Document())
            texts[itemNo] = selected;
    });
    view.SetSelectionBounds(view.Document(), 65, 1, 65, 4);
    // The hooks run during this grab, so everything they record is there once it returns.
    const QImage image = view.grab().toImage();
    EXPECT_TRUE(texts.count(65) && texts[65]);
    EXPECT_TRUE(texts.count(66) && !texts[66]);
    EXPECT_FALSE(texts.count(1)); // scrolled away
    EXPECT_GT(paragraphs, 0);
    EXPECT_NE(image.pixelColor(probe), QColor(255, 255, 0));
    // The document has a second checkpoint, "incell", but its table is scrolled out of sight, so
    // only the visible one is offered for drawing.
    EXPECT_EQ(marks, std::vector<QString>{QStringLiteral("far")});
}

// The order matters to a hook that paints the table's background itself: told after the cells, it
// would paint over what they had already drawn.
TEST_F(ShownView, ATableIsToldToTheParagraphHookBeforeItsCells) {
    // Each call: the part, the item and its rectangle, in order.
    struct Call {
        const TRVDocument* part;
        int itemNo;
        QRect rect;
    };
    std::vector<Call> calls;
    view.SetOnDrawParaBack(
        [&](TRichView*, QPainter&, const TRVDocument& part, int itemNo, const QRect& rect, bool&) {
            calls.push_back({&part, itemNo, rect});
        });
    view.grab();
    // Finds the first call for the table and keeps its place in the list. This iterator, like the
    // one for the first cell, holds good only until the list is cleared further down.
    const auto table = std::find_if(calls.begin(), calls.end(), [&](const Call& c) {
        return c.part == &view.Document() && c.itemNo == 4;
    });
    ASSERT_NE(table, calls.end());
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [&](const Call& c) { return c.part == &view.Document() && c.itemNo == 4; }),
              1);
    const QRect tableRect = *view.GetItemRect(view.Document(), 4);
    // The hook gets client coordinates while GetItemRect gives document coordinates, so only the
    // corner is converted and the size stays.
    EXPECT_EQ(table->rect, QRect(view.DocumentToClient(tableRect.topLeft()), tableRect.size()));
    const auto firstCell =
        std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.part == &Cell(0, 0); });
    ASSERT_NE(firstCell, calls.end());
    EXPECT_LT(table - calls.begin(), firstCell - calls.begin());
    EXPECT_TRUE(table->rect.contains(firstCell->rect));

    // Scrolled so that only the lower row shows, the table is still told.
    view.ScrollTo(view.GetCellRect(Cell(1, 0))->top());
    calls.clear();
    view.grab();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [&](const Call& c) { return c.part == &view.Document() && c.itemNo == 4; }));
}

// A view over one table whose cells have colours, spacing, padding, borders,
// rows of unequal height and a cell over two columns, the way Qt's layout
// would fill them.
class ColouredCells : public ::testing::Test {
protected:
    // The two cell colours, unlike each other and unlike white, so that their pixels can be
    // counted in an image.
    static constexpr TColor First = RGB(200, 230, 255), Wide = RGB(255, 220, 180);

    // Builds three items: "Above" as 0, the table as 1 and "Below" as 2. The middle cell of the
    // first row wraps over several lines, which makes that row the taller one and leaves colour
    // below the short text of its neighbours.
    void SetUp() override {
        TRVDocument& doc = view.Document();
        doc.AddNL(QStringLiteral("Above"), 0, 0);
        auto table = std::make_unique<TRVTableItem>(2, 3, doc.Style());
        table->BorderWidth = 3;
        table->CellBorderWidth = 1;
        table->CellPadding = 5;
        table->CellHSpacing = table->CellVSpacing = 4;
        const char* const texts[2][3] = {{"short", "a longer cell that wraps over several lines here", "x"},
                                         {"left", "wide", ""}};
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c) {
                TRVDocument& cell = table->Cells(r, c)->Data();
                cell.Clear();
                cell.AddNL(QString::fromLatin1(texts[r][c]), 0, 0);
            }
        }
        table->Cells(0, 0)->Color = First;
        // From row 1, column 1 the cell takes in two columns and one row. The colour set on it
        // next must then fill the area of both columns.
        table->MergeCells(1, 1, 2, 1);
        table->Cells(1, 1)->Color = Wide;
        // The table is handed over to the document here, so its cells are set up before this line;
        // afterwards it is reached through GetTable(1).
        doc.AddItem(QStringLiteral("table"), std::move(table));
        doc.AddNL(QStringLiteral("Below"), 0, 0);
        view.resize(360, 260);
        view.show();
        QApplication::processEvents();
        view.Format();
    }

    // Grabs just the viewport's area, so that pixel (0, 0) is client point (0, 0). Images from
    // here and from Printed can then be compared pixel by pixel, and rectangles given to hooks can
    // be used on them directly.
    QImage Shown() {
        return view.grab(view.viewport()->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The print copy as Qt paints it, over the same place as the view.
    QImage Printed() {
        const std::unique_ptr<QTextDocument> copy = view.CreatePrintDocument();
        // The copy must wrap at the same width as the text on screen. Otherwise rows would differ
        // in height and the comparison would say nothing about the colours.
        copy->setTextWidth(view.TextEdit().document()->textWidth());
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Moves the document's origin to where the view shows it, so that margins and scrolling
        // fall out of the comparison.
        painter.translate(view.DocumentToClient(QPoint(0, 0)));
        copy->drawContents(&painter);
        return image;
    }

    // Counts pixels of exactly this colour, so blended edges of glyphs do not count. The right and
    // bottom of a QRect belong to it, hence the <= in both loops. The area has to lie within the
    // image.
    static int Count(const QImage& image, const QRect& area, const QColor& color) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) == color;
        return n;
    }

    TOpenView<TRichView> view;
};

TEST_F(ColouredCells, TheViewFillsTheCellsWhereQtWouldAndThePrintCopyCarriesTheColours) {
    const QImage shown = Shown(), printed = Printed();
    ASSERT_EQ(shown.size(), printed.size());
    for (const TColor color : {First, Wide}) {
        const QColor q(GetRValue(color), GetGValue(color), GetBValue(color));
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differ += (shown.pixelColor(x, y) == q) != (printed.pixelColor(x, y) == q);
        // Without this, two images that both lack the colour would also agree.
        EXPECT_GT(Count(shown, shown.rect(), q), 400);
        EXPECT_EQ(differ, 0) << q.name().toStdString();
    }
    // The view's own cells leave the colour to the view, which paints it
    // under the hooks; reading the document back keeps it.
    QTextTable* table = QTextCursor(view.TextEdit().document()->findBlockByNumber(1)).currentTable();
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->cellAt(0, 0).format().hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(view.Document().GetTable(1)->Cells(1, 1)->Color, Wide);

    // A copied table keeps its cell colours in the HTML.
    view.SelectAll();
    view.CopyDef();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // The colour of the wide cell, RGB(255, 220, 180), in hexadecimal: 255 is ff, 220 is dc and
    // 180 is b4.
    EXPECT_TRUE(data->html().contains(QStringLiteral("#ffdcb4"), Qt::CaseInsensitive))
        << data->html().toStdString();
}

// The whole table's colour lies under the cells' colours and is the view's
// to paint: a hook that paints the table itself keeps it out, and copies
// that leave the view carry it.
TEST_F(ColouredCells, TheTablesOwnColourLiesUnderTheCellsAndGivesWayToTheHook) {
    const QColor whole(180, 255, 180), tint(255, 0, 0);
    view.Document().GetTable(1)->Color = RGB(180, 255, 180);
    // The colour is set on the table item directly, so the view has to be formatted again to take
    // it up.
    view.Format();
    QImage shown = Shown();
    const QImage printed = Printed();
    EXPECT_GT(Count(shown, shown.rect(), whole), 100) << "between the cells";
    // Counts in one direction only: places where the print copy has the table's colour and the
    // view does not. The view may colour more than Qt does, but not less.
    int printedOnly = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            printedOnly += printed.pixelColor(x, y) == whole && shown.pixelColor(x, y) != whole;
    EXPECT_EQ(printedOnly, 0) << "the view covers what Qt paints of the table";
    EXPECT_GT(Count(shown, shown.rect(), QColor(200, 230, 255)), 400) << "a cell's colour over it";
    QTextTable* table = QTextCursor(view.TextEdit().document()->findBlockByNumber(1)).currentTable();
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->format().hasProperty(QTextFormat::BackgroundBrush))
        << "Qt would paint it over the hooks";
    EXPECT_EQ(view.Document().GetTable(1)->Color, RGB(180, 255, 180));

    view.SetOnDrawParaBack([&](TRichView*, QPainter& painter, const TRVDocument& part, int itemNo,
                               const QRect& rect, bool& doDefault) {
        // GetTable gives null for items that are no table, so only the table is painted here and
        // ordinary paragraphs keep their default background.
        if (&part == &view.Document() && part.GetTable(itemNo)) {
            painter.fillRect(rect, tint);
            doDefault = false;
        }
    });
    shown = Shown();
    // None of the table's own colour may be left, which shows that doDefault stops it for the
    // whole table; the tint takes its place in the gaps between the cells.
    EXPECT_EQ(Count(shown, shown.rect(), whole), 0);
    EXPECT_GT(Count(shown, shown.rect(), tint), 100);
}

// Fixes the order of painting in a cell: its colour first, then what the hook paints, then the
// glyphs. Were the cell's colour painted later, it would hide the tint.
TEST_F(ColouredCells, WhatATextHookPaintsUnderTheTextShowsInAColouredCell) {
    const QColor tint(255, 0, 0);
    QRect painted;
    view.SetOnDrawStyleText(
        [&](TRichView*, QPainter& painter, const TRVDocument& part, int, int, const QRect& box, bool, bool&) {
            if (&part == &view.Document().GetTable(1)->Cells(0, 0)->Data()) {
                painter.fillRect(box, tint);
                painted = box;
            }
        });
    const QImage shown = Shown();
    // Stays empty if the hook was not called for the cell, in which case the count below would
    // have no area to look at.
    ASSERT_FALSE(painted.isEmpty());
    // Most of the box is tint; only the glyphs cover it.
    EXPECT_GT(Count(shown, painted, tint), painted.width() * painted.height() / 2);
}

TEST_F(ShownView, TheBackgroundColourAndPictureFillTheView) {
    view.SetColor(RGB(10, 20, 30));
    // A point 3 pixels in from the lower right corner, where no text reaches. Tiles cover it,
    // while a single 4 by 4 picture in the centre leaves it in the view's plain colour.
    const QPoint empty(view.viewport()->width() - 3, view.viewport()->height() - 3);
    EXPECT_EQ(view.grab(view.viewport()->geometry()).toImage().pixelColor(empty), QColor(10, 20, 30));
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(QColor(0, 200, 0));
    view.SetBackgroundBitmap(tile);
    view.SetBackgroundStyle(TBackgroundStyle::bsTiled);
    EXPECT_EQ(view.grab(view.viewport()->geometry()).toImage().pixelColor(empty), QColor(0, 200, 0));
    view.SetBackgroundStyle(TBackgroundStyle::bsCentered);
    EXPECT_EQ(view.grab(view.viewport()->geometry()).toImage().pixelColor(empty), QColor(10, 20, 30));
}

TEST_F(ShownView, PrintingWritesTheDocument) {
    // Declared before the file that is opened in it, so it is destroyed after it: the directory is
    // removed once the file is closed.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    view.Print(printer);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 2000);
}

TEST(View, AControlSitsWhereItsItemIsAndGoesWithTheDocument) {
    TRichView view;
    view.resize(300, 200);
    view.show();
    // A QPointer turns null when its object is deleted, so the end of the test can see whether the
    // button still exists without touching it.
    QPointer<QPushButton> button = new QPushButton(QStringLiteral("Done"));
    button->resize(60, 24);
    view.Document().AddNL(QStringLiteral("Before "), 0, 0);
    view.Document().AddControl(QStringLiteral("done"), button, -1);
    view.Format();
    // The button was made without a parent. It has to become a child of the viewport, not of the
    // view, because its position below is in client coordinates.
    EXPECT_EQ(button->parentWidget(), view.viewport());
    const auto rect = view.GetItemRect(view.Document(), 1);
    ASSERT_TRUE(rect);
    EXPECT_EQ(button->x(), view.DocumentToClient(rect->topLeft()).x());
    EXPECT_GE(rect->height(), 24); // the line makes room for it
    view.Clear();
    // No events are processed after Clear, so the button has to be deleted at once; a deferred
    // deletion would still leave it alive here.
    EXPECT_TRUE(button.isNull());
}

TEST(View, ClearEmptiesDocumentAndView) {
    TOpenView<TRichView> view;
    view.Document().AddNL(QStringLiteral("text"), 0, 0);
    view.Format();
    EXPECT_EQ(view.TextEdit().document()->toPlainText(), QStringLiteral("text"));
    // Clear is not followed by Format, so it has to empty the text edit's document as well as the
    // view's own.
    view.Clear();
    EXPECT_TRUE(view.Document().IsEmpty());
    EXPECT_TRUE(view.TextEdit().document()->isEmpty());
}

// A metafile that asks more work than is drawn (here long texts, as RTF
// carries a WMF: without the placeable header) shows the placeholder of a
// picture that cannot be drawn once its answer came, a sound one its
// drawing; the document written back holds the bytes as they came.
TEST(View, AMetafileBeyondWhatIsDrawnShowsThePlaceholderAndKeepsItsBytes) {
    // The colour has red in its lowest byte, so 0x0000FF is the pure red looked for in the
    // picture's middle below. Cutting 22 bytes takes off the placeable header.
    const QByteArray good = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF).mid(22);
    const QByteArray deep = MetafileBytes::WmfBeyondTheBudget().mid(22);
    // Wraps the bytes as an RTF picture, whose data is written as hexadecimal digits.
    const auto pict = [](const QByteArray& wmf) {
        return "{\\pict\\wmetafile8\\picw2540\\pich1270 " + wmf.toHex().toStdString() + "}";
    };
    TOpenView<TRichView> view;
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(LoadRTF(view.Document(), "{\\rtf1 " + pict(good) + pict(deep) + "}"));
    // The items are reached by number and cast to pictures without a check of their type, so the
    // test must stop here if loading gave anything but two.
    ASSERT_EQ(view.Document().ItemCount(), 2);
    view.Format();
    // Both asked for when painted, and their answers there.
    view.viewport()->grab();
    // One deadline for both waits below, so a picture that is never answered makes the test fail
    // rather than hang. The answers come in through the event loop, which is why the loops process
    // events instead of sleeping.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (PictureHelper::Counts().OnTheirWay > 0 && std::chrono::steady_clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(PictureHelper::Counts().OnTheirWay, 0);
    // Taken only after the answers are there; the first grab served to ask for the pictures and
    // its image is dropped.
    const QImage shot = view.viewport()->grab().toImage();
    // What the answers told the pictures, learned by the document.
    while (static_cast<const TRVPictureItem&>(view.Document().GetItem(1)).Refusal == Metafile::TRefusal::None &&
           std::chrono::steady_clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Reads the image already taken instead of painting again. An item without a rectangle gives
    // an invalid colour, which equals neither of the expected ones.
    const auto middle = [&view, &shot](int itemNo) {
        const std::optional<QRect> rect = view.GetItemRect(view.Document(), itemNo);
        return rect ? QColor(shot.pixel(view.DocumentToClient(rect->center()))) : QColor();
    };
    EXPECT_EQ(middle(0), QColor(Qt::red)) << "drawn";
    EXPECT_EQ(middle(1), QColor(224, 224, 224)) << "the placeholder";
    EXPECT_EQ(static_cast<const TRVPictureItem&>(view.Document().GetItem(1)).Refusal,
              Metafile::TRefusal::TooComplex);

    TRVStyle sheet;
    TRVDocument back(sheet);
    ASSERT_TRUE(LoadRTF(back, SaveRTF(view.Document())));
    ASSERT_EQ(back.ItemCount(), 2);
    // The refused picture comes back byte for byte, so being too complex to draw does not change
    // or drop what is saved.
    EXPECT_EQ(static_cast<const TRVPictureItem&>(back.GetItem(1)).Data, deep);
    EXPECT_EQ(static_cast<const TRVPictureItem&>(back.GetItem(1)).Format, QStringLiteral("wmf"));
}

// A picture takes its set size, else the size its header gives, else a
// small square; the view's document holds no pixels of any.
TEST(View, APictureTakesItsSizeAndTheDocumentHoldsNoPixels) {
    TOpenView<TRichView> view;
    // The first two use the same four bytes, which are too short to hold a header, and differ only
    // in the set size; 0 means that none is set. The third has a header that gives 5080 by 2540
    // hundredths of a millimetre, or 2 by 1 inch, which makes 192 by 96 at 96 pixels per inch.
    for (const auto& [bytes, size] : {std::pair{QByteArray("\x01\0\0\0", 4), 3000},
                                      std::pair{QByteArray("\x01\0\0\0", 4), 0},
                                      std::pair{MetafileBytes::Emf(5080, 2540, 0x0000FF), 0}}) {
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(bytes, QStringLiteral("emf")));
        // Set after loading, so that these values stand whatever LoadFromData may have put there.
        picture->Width = picture->Height = size;
        view.Document().AddItem({}, std::move(picture));
    }
    view.Format();
    // Collects the image formats from the text edit's document in order, so the indexes below
    // match the cases above.
    std::vector<QTextImageFormat> shown;
    for (QTextBlock block = view.TextEdit().document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                shown.push_back(it.fragment().charFormat().toImageFormat());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].width(), 3000);
    EXPECT_EQ(shown[0].height(), 3000);
    EXPECT_EQ(shown[1].width(), 8);   // no set size, no header
    EXPECT_EQ(shown[2].width(), 192); // 2 x 1 inch
    EXPECT_EQ(shown[2].height(), 96);
    // An image format names its picture, and the document could keep pixels as a resource under
    // that name. An invalid answer shows that it has none.
    for (const QTextImageFormat& format : shown)
        EXPECT_FALSE(view.TextEdit().document()->resource(QTextDocument::ImageResource, QUrl(format.name())).isValid());
}

} // namespace

TEST_F(ShownView, TheCellsASelectionTakesIn) {
    TRVDocument& doc = view.Document();
    // Asks for each cell in turn, row by row, so the expected lists below have to be in that order
    // too.
    const auto selectedCells = [&] {
        std::vector<std::pair<int, int>> cells;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                if (view.IsCellSelected(doc, 4, r, c))
                    cells.push_back({r, c});
        return cells;
    };
    using Cells = std::vector<std::pair<int, int>>;
    int s = 0, so = 0, e = 0, eo = 0;

    // Inside one cell: that cell; the document sees the table.
    view.SetSelectionBounds(Cell(1, 0), 0, 2, 0, 5);
    EXPECT_EQ(selectedCells(), (Cells{{1, 0}}));
    // Text selected within a cell does not cover the table, although the root bounds below name
    // the whole table, from 0 to 1, as the place that holds the selection.
    EXPECT_FALSE(view.SelectionCoversItem(doc, 4));
    ASSERT_TRUE(view.GetRootSelectionBounds(s, so, e, eo));
    EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({4, 0, 4, 1}));

    // A block of cells.
    QTextCursor cursor = view.TextEdit().textCursor();
    view.SetSelectionBounds(Cell(0, 1), 0, 2, 0, 2);
    cursor.setPosition(view.TextEdit().textCursor().position());
    view.SetSelectionBounds(Cell(1, 1), 0, 3, 0, 3);
    cursor.setPosition(view.TextEdit().textCursor().position(), QTextCursor::KeepAnchor);
    view.TextEdit().setTextCursor(cursor);
    // Cells are taken as a rectangle between the two ends, not in reading order: (1, 0) lies
    // between them in the text but in another column, so it is left out.
    EXPECT_EQ(selectedCells(), (Cells{{0, 1}, {1, 1}}));

    // From the text before the table into the filler after it: all of it.
    view.SetSelectionBounds(doc, 3, 3, 6, 4);
    EXPECT_EQ(selectedCells(), (Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_TRUE(view.SelectionCoversItem(doc, 4));
    EXPECT_FALSE(view.SelectionCoversItem(doc, 3)) << "begun inside the item";
    EXPECT_TRUE(view.SelectionCoversItem(doc, 5));
    ASSERT_TRUE(view.GetRootSelectionBounds(s, so, e, eo));
    EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({3, 3, 6, 4}));

    // Ending where the table begins takes in none of it.
    view.SetSelectionBounds(doc, 1, 1, 3, 12);
    EXPECT_EQ(selectedCells(), Cells{});
    view.Deselect();
    // A caret without a selection has no bounds, so the answer is false and not an empty range.
    EXPECT_FALSE(view.GetRootSelectionBounds(s, so, e, eo));
    EXPECT_FALSE(view.IsCellSelected(doc, 4, 9, 9)) << "outside the table";
    EXPECT_FALSE(view.IsCellSelected(doc, 3, 0, 0)) << "no table";
}
