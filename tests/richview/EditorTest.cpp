#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/TRichViewEdit.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "tests/richtext/DocDump.h"
#include "tests/richview/OpenView.h"
#include "tests/support/PictureWait.h"
#include "tests/support/TurnedPictures.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        TRVTextStyle bold;
        bold.Style = fsBold;
        editor.Style().AddTextStyle(bold); // 1
        TRVTextStyle red;
        red.Color = RGB(255, 0, 0);
        editor.Style().AddTextStyle(red); // 2
        TRVParaStyle centred;
        centred.Alignment = TRVAlignment::Center;
        editor.Style().AddParaStyle(centred); // 1
        editor.resize(400, 300);
        editor.show();
        QApplication::processEvents();
    }

    // Changes the QTextDocument and changes it back, so that the document
    // is read back from what the editor shows.
    void TouchText() {
        QTextCursor cursor(editor.TextEdit().document());
        cursor.setPosition(1);
        cursor.insertText(QStringLiteral("x"));
        cursor.deletePreviousChar();
    }

    TRVDocument& Doc() { return editor.Document(); }

    TOpenView<TRichViewEdit> editor;
};

TEST_F(Editor, EveryKindOfItemComesBackAsItWasShown) {
    TRVDocument& doc = Doc();
    doc.AddNL(QStringLiteral("Head"), 1, 1);
    doc.Add(QStringLiteral(" tail"), 0, "tag-a");
    doc.AddNamedCheckpoint(QStringLiteral("cp1"), "cptag", true);
    doc.Add(QStringLiteral("marked"), 2);
    auto line = std::make_unique<TRVTextItem>(QStringLiteral("second line"), 0);
    line->Start = TRVItemStart::NewLine;
    doc.AddItem(QString(), std::move(line));
    doc.AddTab(0, -1);
    doc.Add(QStringLiteral("after tab"), 0);
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    doc.AddPicture(QStringLiteral("pic"), image, -1, "pictag");
    doc.AddBreak(0);
    doc.AddNL(QString(), 0, 0);
    doc.AddNamedCheckpoint(QStringLiteral("empty"));
    doc.AddNL(QString(), 0, 0);
    doc.Add(QStringLiteral("shares the line"), 1);
    auto table = std::make_unique<TRVTableItem>(2, 2, doc.Style());
    table->BestWidth = -80;
    table->Cells(1, 0)->Color = RGB(1, 2, 3);
    table->Cells(1, 0)->BestWidth = 120;
    table->Cells(1, 1)->Data().AddNL(QStringLiteral("in cell"), 1, 1, "celltag");
    table->MergeCells(0, 0, 2, 1);
    doc.AddItem(QStringLiteral("tbl"), std::move(table));
    doc.AddNL(QStringLiteral("last"), 0, 0);
    doc.AddNamedCheckpoint(QStringLiteral("end"));
    doc.Normalize();
    const std::string before = DumpPart(doc);

    editor.Format();
    TouchText();
    EXPECT_EQ(DumpPart(Doc()), before);
}

TEST_F(Editor, TypingIntoAWordKeepsItsStyleTagAndCheckpoint) {
    TRVDocument& doc = Doc();
    doc.AddNL(QStringLiteral("Hello "), 0, 0);
    doc.AddNamedCheckpoint(QStringLiteral("w"), "wtag");
    doc.Add(QStringLiteral("world"), 2, "word-tag");
    doc.Add(QStringLiteral(" end"), 0);
    editor.Format();
    editor.SetSelectionBounds(Doc(), 1, 3, 1, 3);
    QTest::keyClicks(editor.focusProxy(), QStringLiteral("XY"));
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'Hello '\n"
                               "C p0 t2 'woXYrld' tag=word-tag cp=w/wtag\n"
                               "C p0 t0 ' end'\n");
    EXPECT_TRUE(editor.Modified());

    // Enter splits the paragraph; both halves keep the item's style and tag,
    // the checkpoint stays with the first.
    editor.SetSelectionBounds(Doc(), 1, 3, 1, 3);
    QTest::keyClick(editor.focusProxy(), Qt::Key_Return);
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'Hello '\n"
                               "C p0 t2 'wo' tag=word-tag cp=w/wtag\n"
                               "P p0 t2 'XYrld' tag=word-tag\n"
                               "C p0 t0 ' end'\n");
    editor.Undo();
    editor.Undo();
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'Hello '\n"
                               "C p0 t2 'world' tag=word-tag cp=w/wtag\n"
                               "C p0 t0 ' end'\n");
}

// An empty editor is one paragraph of style 0 in text style 0: what is
// typed into it shows with that paragraph's indent from the first key on
// (a query box leaves room for a button so).
TEST_F(Editor, TypingIntoAnEmptyEditorTakesTheFirstStyles) {
    editor.Style().ParaStyle(0).LeftIndent = 24;
    editor.Style().TextStyle(0).SetSize(14);
    editor.Format();
    QTest::keyClicks(editor.focusProxy(), QStringLiteral("ab"));
    const QTextBlock block = editor.TextEdit().document()->firstBlock();
    EXPECT_EQ(block.blockFormat().leftMargin(), 24);
    ASSERT_TRUE(block.begin() != block.end());
    EXPECT_EQ(block.begin().fragment().charFormat().fontPointSize(), 14);
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'ab'\n");
}

TEST_F(Editor, StylesApplyToTheSelectionInOneUndoStep) {
    Doc().AddNL(QStringLiteral("one two three"), 0, 0, "t");
    Doc().AddNL(QStringLiteral("next"), 0, 0);
    editor.Format();
    editor.SetSelectionBounds(Doc(), 0, 5, 0, 8);
    editor.BeginUndoGroup();
    editor.ApplyTextStyle(1);
    editor.ApplyParaStyle(1);
    editor.EndUndoGroup();
    EXPECT_EQ(DumpPart(Doc()), "P p1 t0 'one ' tag=t\n"
                               "C p1 t1 'two' tag=t\n"
                               "C p1 t0 ' three' tag=t\n"
                               "P p0 t0 'next'\n");
    EXPECT_EQ(editor.CurTextStyleNo(), 1);
    EXPECT_EQ(editor.CurParaStyleNo(), 1);
    editor.Undo();
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'one two three' tag=t\n"
                               "P p0 t0 'next'\n");
}

TEST_F(Editor, ParagraphChangesReachEveryTouchedParagraphInOneUndoStep) {
    for (const char* text : {"first", "second", "third"})
        Doc().AddNL(QString::fromUtf8(text), 0, 0);
    editor.Format();
    const auto centre = [](int paraNo) { return paraNo == 0 ? 1 : paraNo; };
    struct Case {
        int startItem, startOffset, endItem, endOffset; // text offsets count from 1
        const char* paras; // of the three paragraphs afterwards
    };
    for (const Case& c : {
             Case{1, 2, 1, 2, "010"},  // the caret's paragraph
             Case{0, 3, 1, 2, "110"},  // across two
             Case{0, 1, 1, 1, "100"},  // ending where the second begins: not the second
             Case{0, 1, 2, 6, "111"},
         }) {
        SCOPED_TRACE(c.paras);
        editor.SetSelectionBounds(Doc(), c.startItem, c.startOffset, c.endItem, c.endOffset);
        editor.ApplyParaConversion(centre);
        std::string paras;
        for (int i = 0; i < Doc().ItemCount(); ++i)
            paras += char('0' + Doc().GetItem(i).ParaNo);
        EXPECT_EQ(paras, c.paras);
        editor.Undo();
        EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'first'\nP p0 t0 'second'\nP p0 t0 'third'\n");
        editor.Redo();
        paras.clear();
        for (int i = 0; i < Doc().ItemCount(); ++i)
            paras += char('0' + Doc().GetItem(i).ParaNo);
        EXPECT_EQ(paras, c.paras) << "redo";
        editor.Undo();
    }
}

// The program's own changes to the document and its sheet (bookmarks,
// picture sizes, the clean-up after a paste) go through the undo history.
TEST_F(Editor, ChangesThroughTheDocumentAreOneUndoStep) {
    Doc().AddNL(QStringLiteral("Hello "), 0, 0);
    Doc().Add(QStringLiteral("world"), 2, "page.html");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    Doc().AddPicture(QStringLiteral("pic"), image, -1, "autosize=1");
    Doc().AddNL(QStringLiteral("second"), 0, 0);
    editor.Format();
    const std::string before = DumpPart(Doc());
    editor.SetSelectionBounds(Doc(), 3, 3, 3, 5);
    const int anchor = editor.TextEdit().textCursor().anchor();
    const int position = editor.TextEdit().textCursor().position();

    // Nothing changed: no step.
    EXPECT_FALSE(editor.EditDocument([](TRVDocument&, TRVStyle&) { return false; }));
    EXPECT_FALSE(editor.Modified());
    EXPECT_FALSE(editor.TextEdit().document()->isUndoAvailable());

    ASSERT_TRUE(editor.EditDocument([](TRVDocument& doc, TRVStyle& sheet) {
        doc.SetItemTag(1, {});
        sheet.TextStyle(2).Jump = true;
        static_cast<TRVPictureItem&>(doc.GetItem(2)).Width = 80;
        doc.SetItemTag(2, "autosize=0");
        doc.SetCheckpointInfo(3, QStringLiteral("mark"), "subject=s", false);
        return true;
    }));
    const std::string after = "P p0 t0 'Hello '\n"
                              "C p0 t2 'world'\n"
                              "C p0 kind-3 pic 40x20 set 80x0 tag=autosize=0 name=pic\n"
                              "P p0 t0 'second' cp=mark/subject=s\n";
    EXPECT_EQ(DumpPart(Doc()), after);
    EXPECT_TRUE(editor.Modified());
    EXPECT_EQ(editor.TextEdit().textCursor().anchor(), anchor);
    EXPECT_EQ(editor.TextEdit().textCursor().position(), position);

    // A style the sheet gained since stays (later text may use it).
    const int added = editor.Style().AddTextStyle(TRVTextStyle());
    editor.Undo();
    EXPECT_EQ(DumpPart(Doc()), before);
    EXPECT_FALSE(editor.Style().TextStyle(2).Jump);
    EXPECT_EQ(editor.Style().TextStyleCount(), added + 1);
    EXPECT_FALSE(editor.Modified());
    EXPECT_EQ(editor.TextEdit().textCursor().anchor(), anchor);
    EXPECT_EQ(editor.TextEdit().textCursor().position(), position);
    editor.Redo();
    EXPECT_EQ(DumpPart(Doc()), after);
    EXPECT_TRUE(editor.Style().TextStyle(2).Jump);
    // Read back from the text, as after any edit of the user's.
    TouchText();
    EXPECT_EQ(DumpPart(Doc()), after);
}

TEST_F(Editor, ChangesThroughTheDocumentJoinTheEditBefore) {
    Doc().AddNL(QStringLiteral("Text"), 0, 0, "foreign.html");
    editor.Format();
    editor.SetSelectionBounds(Doc(), 0, 5, 0, 5);
    // Plain text of one line: Qt alone would make it a step that nothing
    // can join.
    auto* data = new QMimeData;
    data->setText(QStringLiteral(" more"));
    QGuiApplication::clipboard()->setMimeData(data);
    editor.Paste();
    // Undone alone, it puts the caret back where the text went.
    editor.Undo();
    EXPECT_EQ(editor.TextEdit().textCursor().position(), 4);
    editor.Redo();
    editor.JoinUndoGroup();
    editor.EditDocument([](TRVDocument& doc, TRVStyle&) {
        doc.SetItemTag(0, {});
        return true;
    });
    editor.EndUndoGroup();
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'Text more'\n");
    editor.Undo();
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'Text' tag=foreign.html\n");
    EXPECT_EQ(editor.TextEdit().textCursor().position(), 4);
    EXPECT_FALSE(editor.TextEdit().document()->isUndoAvailable());
}

TEST_F(Editor, ChangesThroughTheDocumentKeepTheScrollPosition) {
    for (int i = 0; i < 200; ++i)
        Doc().AddNL(QStringLiteral("Paragraph %1").arg(i), 0, 0);
    editor.Format();
    editor.SetSelectionBounds(Doc(), 100, 2, 100, 2);
    editor.ScrollTo(editor.GetItemRect(Doc(), 100)->top() - 50);
    const int scroll = editor.ScrollY();
    ASSERT_GT(scroll, 0);
    editor.EditDocument([](TRVDocument& doc, TRVStyle&) {
        doc.SetItemTag(150, "t");
        return true;
    });
    EXPECT_EQ(editor.ScrollY(), scroll);
    // Undo by the key, as the user does: the caret and the view come back
    // once Qt is through with the step.
    editor.ScrollTo(0);
    QTest::keyClick(editor.focusProxy(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Doc().GetItemTag(150), "");
    EXPECT_EQ(editor.ScrollY(), scroll);
    int item = 0, offset = 0;
    ASSERT_TRUE(editor.CaretItem(item, offset));
    EXPECT_EQ(item, 100);
    EXPECT_EQ(offset, 2);
}

TEST_F(Editor, APictureGoesInAtTheCaretWithinItsParagraph) {
    Doc().AddNL(QStringLiteral("before after"), 0, 1);
    editor.Format();
    editor.SetSelectionBounds(Doc(), 0, 7, 0, 7);
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    editor.InsertPicture(TRVPictureItem(image));
    EXPECT_EQ(DumpPart(Doc()), "P p1 t0 'before'\n"
                               "C p1 kind-3 pic 6x4 set 0x0\n"
                               "C p1 t0 ' after'\n");
}

TEST_F(Editor, InsertedTextWithATagIsAnItemOfItsOwn) {
    Doc().AddNL(QStringLiteral("See "), 0, 0);
    editor.Format();
    editor.SetSelectionBounds(Doc(), 0, 5, 0, 5);
    editor.SetCurTextStyleNo(1);
    editor.InsertStringTag(QStringLiteral("here"), "ov://x");
    editor.InsertText(QStringLiteral("!"));
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'See '\n"
                               "C p0 t1 'here!' tag=ov://x\n");
}

TEST_F(Editor, PastedRichTextGetsStylesOfTheSheet) {
    Doc().AddNL(QStringLiteral("ab"), 0, 0);
    editor.Format();
    editor.SetSelectionBounds(Doc(), 0, 2, 0, 2);
    auto* data = new QMimeData;
    data->setData(QLatin1String(RVClipboard::MimeRtf),
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 x{\\b bold}y}");
    data->setText(QStringLiteral("plain"));
    RVClipboard::PutOnClipboard(data);
    editor.Paste();
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'a'\n"
                               "C p0 t0 'x'\n"
                               "C p0 t1 'bold'\n"
                               "C p0 t0 'y'\n"
                               "C p0 t0 'b'\n");
}

// A pasted picture of a kind a topic keeps goes in at once as its bytes,
// also in another picture type; one of another kind (here PPM) goes in
// once the helper decoded it, as a picture of its image, never larger than
// a drawing's bounds (its proportions kept). Nothing is decoded on the way
// in.
TEST_F(Editor, PastedPicturesGoInAsTheirBytesOrOnceDecoded) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const auto bytes = [&image](const char* format) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return data;
    };
    // A bitmap of 6000 x 3000 pixels, a bit each: 2 MB of bytes, 69 MB as
    // the program draws it.
    const QByteArray large = "P4\n6000 3000\n" + QByteArray(6000 / 8 * 3000, '\xff');
    const struct {
        const char* Name;
        const char* Type;
        QByteArray Bytes;
        QString Kept; // the format kept with the bytes; empty: decoded on its way in
        QSize Decoded; // the image it goes in as
    } cases[] = {
        {"PNG", "image/png", bytes("PNG"), QStringLiteral("png"), {}},
        {"BMP in another type", "image/x-win-bitmap", bytes("BMP"), QStringLiteral("bmp"), {}},
        {"another kind", "image/x-portable-pixmap", bytes("PPM"), {}, image.size()},
        {"another kind, larger than a drawing", "image/x-portable-bitmap", large, {}, {4096, 2048}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        editor.Clear();
        Doc().AddNL(QStringLiteral("ab"), 0, 0);
        editor.Format();
        editor.SetSelectionBounds(Doc(), 0, 2, 0, 2);
        auto* data = new QMimeData;
        data->setImageData(image); // as another program offers a picture
        data->setData(QLatin1String(c.Type), c.Bytes);
        RVClipboard::PutOnClipboard(data);
        editor.Paste();
        const auto picture = [this]() -> const TRVPictureItem* {
            return Doc().ItemCount() == 3 ? dynamic_cast<const TRVPictureItem*>(&Doc().GetItem(1)) : nullptr;
        };
        if (!c.Kept.isEmpty()) {
            ASSERT_TRUE(picture()) << "at once";
            EXPECT_EQ(picture()->Data, c.Bytes);
            EXPECT_EQ(picture()->Format, c.Kept);
            continue;
        }
        EXPECT_FALSE(picture()) << "on its way";
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!picture() && std::chrono::steady_clock::now() < until)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(picture()) << "once decoded, where the paste was made";
        EXPECT_TRUE(picture()->Data.isEmpty());
        EXPECT_EQ(picture()->Image.size(), c.Decoded);
    }
}

// A photo stored turned (its Exif orientation), pasted, goes in as its
// bytes whole and shows upright at its upright size.
TEST_F(Editor, APastedPhotoStoredTurnedKeepsItsBytesAndShowsUpright) {
    namespace TP = TurnedPictures;
    const QByteArray jpeg = TP::TurnedJpeg(TP::FormOf(PictureHelper::TOrientation::Turned90), 16);
    Doc().AddNL(QStringLiteral("ab"), 0, 0);
    editor.Format();
    editor.SetSelectionBounds(Doc(), 0, 2, 0, 2);
    auto* data = new QMimeData;
    // As another program offers a photo: decoded by it too.
    data->setImageData(TP::Upright(16));
    data->setData(QStringLiteral("image/jpeg"), jpeg);
    RVClipboard::PutOnClipboard(data);
    editor.Paste();
    ASSERT_EQ(Doc().ItemCount(), 3);
    const auto* picture = dynamic_cast<const TRVPictureItem*>(&Doc().GetItem(1));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Data, jpeg) << "its bytes whole";
    QImage shot;
    QRect box;
    const bool shown = WaitUntil([&] {
        shot = editor.viewport()->grab().toImage();
        const std::optional<QRect> rect = editor.GetItemRect(Doc(), 1);
        box = rect ? QRect(editor.DocumentToClient(rect->topLeft()), rect->size()) : QRect();
        return picture->Natural == QSize(32, 48) && TP::Letters(shot.copy(box)) == TP::UprightLetters;
    });
    EXPECT_TRUE(shown) << "its own size " << picture->Natural.width() << "x" << picture->Natural.height() << ", "
                       << TP::Letters(shot.copy(box));
    // Its box: the picture and the editor's spacing around it.
    EXPECT_NEAR(box.width(), 32, 4);
    EXPECT_NEAR(box.height(), 48, 4);
}

TEST_F(Editor, LinearPositionsRoundTripThroughCells) {
    Doc().AddNL(QStringLiteral("abc"), 0, 0);
    auto table = std::make_unique<TRVTableItem>(1, 2, Doc().Style());
    table->Cells(0, 0)->Data().SetItemText(0, QStringLiteral("left"));
    table->Cells(0, 1)->Data().SetItemText(0, QStringLiteral("right"));
    Doc().AddItem(QString(), std::move(table));
    Doc().AddNL(QStringLiteral("end"), 0, 0);
    editor.Format();
    const int total = GetLinearTextLength(editor);
    for (int position = 0; position <= total; ++position) {
        SCOPED_TRACE(position);
        // The places before and after a table are no caret places here.
        int rest = position, itemNo = 0, offset = 0;
        TRVDocument* list = nullptr;
        ASSERT_TRUE(LinearPosToItem(Doc(), rest, list, itemNo, offset));
        if (list->GetTable(itemNo))
            continue;
        SetLinearCaretPos(editor, position);
        int start = -1, length = -1;
        GetLinearSelection(editor, start, length);
        EXPECT_EQ(start, position);
        EXPECT_EQ(length, 0);
    }
    SetLinearSelection(editor, 6, 3); // "eft" in the first cell
    EXPECT_EQ(editor.SelectionPart(), &Doc().GetTable(1)->Cells(0, 0)->Data());
    EXPECT_EQ(editor.GetSelText(), QStringLiteral("eft"));
}

TEST_F(Editor, ACellRangeSelectionIsReportedAndRestored) {
    auto table = std::make_unique<TRVTableItem>(2, 2, Doc().Style());
    Doc().AddItem(QString(), std::move(table));
    editor.Format();
    editor.SelectTableCells(0, 0, 0, 1, 1);
    int tableItem = -1, row = -1, col = -1, rowOffset = -1, colOffset = -1;
    ASSERT_TRUE(editor.TableCellSelection(tableItem, row, col, rowOffset, colOffset));
    EXPECT_EQ(std::vector<int>({tableItem, row, col, rowOffset, colOffset}), std::vector<int>({0, 0, 0, 1, 1}));
}

TEST_F(Editor, AControlStaysThroughEditsAndGoesWhenDeleted) {
    QPointer<QPushButton> button = new QPushButton(QStringLiteral("Done"));
    Doc().AddNL(QStringLiteral("ab"), 0, 0);
    Doc().AddControl(QStringLiteral("done"), button, -1);
    Doc().Add(QStringLiteral("cd"), 0);
    editor.Format();
    TouchText();
    ASSERT_EQ(Doc().ItemCount(), 3);
    EXPECT_EQ(static_cast<const TRVControlItem&>(Doc().GetItem(1)).Control(), button.data());
    EXPECT_EQ(Doc().GetItemName(1), QStringLiteral("done"));
    editor.SetSelectionBounds(Doc(), 1, 0, 1, 1);
    editor.DeleteSelection();
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'ab'\n"
                               "C p0 t0 'cd'\n");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
}

// Typing must not cost a read of the whole document per paint: plain
// painting takes the paragraph look from the blocks, and only the hooks and
// checkpoint marks, which are told items, bring the document up to date.
// The styles' protections against what the user does: "Plain " and " end"
// around an item "KEEP" of a style with the case's protection bits.
TEST_F(Editor, ProtectedTextResistsTheUsersEdits) {
    enum Action { Type, Backspace, Delete, Cut, Paste };
    struct Case {
        const char* name;
        unsigned protection;
        int startItem, startOffset, endItem, endOffset;
        Action action;
        bool changes;
    };
    const Case cases[] = {
        {"typing into modify-protected text", rvprModifyProtect, 1, 3, 1, 3, Type, false},
        {"backspace inside modify-protected text", rvprModifyProtect, 1, 3, 1, 3, Backspace, false},
        {"delete of part of it", rvprModifyProtect, 1, 2, 1, 4, Delete, false},
        {"cut across its start", rvprModifyProtect, 0, 3, 1, 3, Cut, false},
        {"paste into it", rvprModifyProtect, 1, 3, 1, 3, Paste, false},
        {"typing right after it (would join it)", rvprModifyProtect, 1, 5, 1, 5, Type, false},
        {"a modify-protected item deleted whole", rvprModifyProtect, 1, 1, 1, 5, Delete, true},
        {"typing beside it in plain text", rvprModifyProtect, 0, 3, 0, 3, Type, true},
        {"a delete-protected item deleted whole", rvprDeleteProtect, 1, 1, 1, 5, Delete, false},
        {"cut over a delete-protected item", rvprDeleteProtect, 0, 2, 2, 2, Cut, false},
        {"typing into delete-protected text", rvprDeleteProtect, 1, 3, 1, 3, Type, true},
        {"part of delete-protected text removed", rvprDeleteProtect, 1, 2, 1, 4, Backspace, true},
        {"no protection", 0, 1, 3, 1, 3, Type, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRVTextStyle kept;
        kept.Protection = std::uint16_t(c.protection);
        kept.Color = RGB(0, 0, 255);
        editor.Style().TextStyles().resize(3);
        editor.Style().AddTextStyle(kept); // 3
        Doc().Clear();
        Doc().AddNL(QStringLiteral("Plain "), 0, 0);
        Doc().Add(QStringLiteral("KEEP"), 3);
        Doc().Add(QStringLiteral(" end"), 0);
        editor.Format();
        const std::string before = DumpPart(Doc());
        editor.SetSelectionBounds(Doc(), c.startItem, c.startOffset, c.endItem, c.endOffset);
        QWidget* keys = editor.focusProxy();
        switch (c.action) {
        case Type:
            QTest::keyClicks(keys, QStringLiteral("Z"));
            break;
        case Backspace:
            QTest::keyClick(keys, Qt::Key_Backspace);
            break;
        case Delete:
            QTest::keyClick(keys, Qt::Key_Delete);
            break;
        case Cut:
            QTest::keyClick(keys, Qt::Key_X, Qt::ControlModifier);
            break;
        case Paste: {
            auto* mime = new QMimeData;
            mime->setText(QStringLiteral("pasted"));
            QGuiApplication::clipboard()->setMimeData(mime);
            QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
            break;
        }
        }
        EXPECT_EQ(DumpPart(Doc()) != before, c.changes) << DumpPart(Doc());
    }
}

// Paragraphs: one that begins with paragraph-start-protected text is not
// joined to the one before; a read-only paragraph is not changed.
TEST_F(Editor, ProtectedParagraphsStayWhole) {
    TRVTextStyle start;
    start.Protection = rvprParaStartProtect;
    editor.Style().AddTextStyle(start); // 3
    TRVParaStyle readOnly;
    readOnly.Options = rvpaoReadOnly;
    editor.Style().AddParaStyle(readOnly); // 2
    Doc().AddNL(QStringLiteral("first"), 0, 0);
    Doc().AddNL(QStringLiteral("second"), 3, 0);
    Doc().AddNL(QStringLiteral("fixed"), 0, 2);
    Doc().AddNL(QStringLiteral("last"), 0, 0);
    editor.Format();
    const std::string before = DumpPart(Doc());
    QWidget* keys = editor.focusProxy();
    editor.SetSelectionBounds(Doc(), 1, 1, 1, 1);
    QTest::keyClick(keys, Qt::Key_Backspace);
    editor.SetSelectionBounds(Doc(), 0, 6, 0, 6);
    QTest::keyClick(keys, Qt::Key_Delete);
    editor.SetSelectionBounds(Doc(), 2, 3, 2, 3);
    QTest::keyClicks(keys, QStringLiteral("Z"));
    QTest::keyClick(keys, Qt::Key_Return);
    editor.SetSelectionBounds(Doc(), 3, 1, 3, 1);
    QTest::keyClick(keys, Qt::Key_Backspace);
    EXPECT_EQ(DumpPart(Doc()), before);
    // Inside the protected start's paragraph, typing goes on.
    editor.SetSelectionBounds(Doc(), 0, 3, 0, 3);
    QTest::keyClicks(keys, QStringLiteral("Z"));
    EXPECT_EQ(Doc().GetItemText(0), QStringLiteral("fiZrst"));
}

// A style-protected piece keeps its style when a style is applied over it.
TEST_F(Editor, StyleProtectedTextKeepsItsStyle) {
    TRVTextStyle fixed;
    fixed.Protection = rvprStyleProtect;
    fixed.Color = RGB(0, 128, 0);
    editor.Style().AddTextStyle(fixed); // 3
    Doc().AddNL(QStringLiteral("one "), 0, 0);
    Doc().Add(QStringLiteral("two"), 3);
    Doc().Add(QStringLiteral(" three"), 0);
    editor.Format();
    editor.SelectAll();
    editor.ApplyTextStyle(1);
    EXPECT_EQ(DumpPart(Doc()), "P p0 t1 'one '\n"
                               "C p0 t3 'two'\n"
                               "C p0 t1 ' three'\n");
}

TEST(EditorPaint, PaintingAfterAnEditReadsTheDocumentOnlyForHooksAndMarks) {
    class TCountingEditor : public TOpenView<TRichViewEdit> {
    public:
        int Reads = 0;

    protected:
        void EnsureModel() override {
            ++Reads;
            TRichViewEdit::EnsureModel();
        }
    } editor;
    TRVParaStyle shaded;
    shaded.Background.Color = RGB(255, 255, 0);
    editor.Style().AddParaStyle(shaded);
    editor.Document().AddNL(QStringLiteral("first"), 0, 0);
    editor.Document().AddNL(QStringLiteral("shaded"), 0, 1);
    editor.resize(300, 200);
    editor.show();
    QApplication::processEvents();
    editor.Format();
    editor.SetSelectionBounds(editor.Document(), 1, 7, 1, 7);
    QTest::keyClicks(editor.focusProxy(), QStringLiteral("xyz"));
    const QPoint probe(editor.viewport()->width() - 30, editor.TextEdit().cursorRect().center().y());

    editor.Reads = 0;
    EXPECT_EQ(editor.grab(editor.viewport()->geometry()).toImage().pixelColor(probe), QColor(255, 255, 0));
    EXPECT_EQ(editor.Reads, 0);

    int backs = 0;
    editor.SetOnDrawParaBack([&](TRichView*, QPainter&, const TRVDocument&, int, const QRect&, bool&) { ++backs; });
    editor.grab();
    EXPECT_GT(editor.Reads, 0);
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(editor.Document().GetItemText(1), QStringLiteral("shadedxyz"));
}

TEST(EditorEx, AfterClearIsCalledOnceTheDocumentIsEmpty) {
    TOpenView<TRichViewEditEx> editor;
    editor.Clear(); // without a handler: the plain clear
    editor.Document().AddNL(QStringLiteral("text"), 0, 0);
    editor.Format();
    std::vector<bool> emptyAtCall;
    editor.SetOnAfterClear([&](TRichView* sender) {
        emptyAtCall.push_back(sender->Document().IsEmpty() && editor.TextEdit().document()->isEmpty());
    });
    editor.Clear();
    EXPECT_EQ(emptyAtCall, std::vector<bool>{true});
}


// Enter in an empty paragraph (of the empty note, of a style of its own
// between words, on a break line) puts a new paragraph after it, of its
// style (a break line's for one after the line), the caret in it; each
// paragraph stays an item and the whole document has its bounds (Qt's key
// made the empty paragraph a bare one and added none: read back as no
// paragraph, so a selection of everything had no bounds).
TEST_F(Editor, EnterInAnEmptyParagraphAddsAParagraphOfItsStyle) {
    const struct {
        const char* Name;
        std::function<void(TRVDocument&)> Fill;
        int CaretItem;
        const char* After;
    } cases[] = {
        {"the empty note", [](TRVDocument&) {}, 0, "P p0 t0 ''\nP p0 t0 ''\n"},
        {"a centred empty paragraph",
         [](TRVDocument& doc) {
             doc.AddNL(QStringLiteral("before"), 0, 0);
             doc.AddNL(QString(), 2, 1);
             doc.AddNL(QStringLiteral("after"), 0, 0);
         },
         1, "P p0 t0 'before'\nP p1 t2 ''\nP p1 t2 ''\nP p0 t0 'after'\n"},
        {"a break line",
         [](TRVDocument& doc) {
             doc.AddNL(QStringLiteral("before"), 0, 0);
             doc.AddBreak(1);
             doc.AddNL(QStringLiteral("after"), 0, 0);
         },
         1, "P p0 t0 'before'\nP p1 kind-1\nP p1 t0 ''\nP p0 t0 'after'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc().Clear();
        c.Fill(Doc());
        editor.Format();
        editor.SetSelectionBounds(Doc(), c.CaretItem, 0, c.CaretItem, 0);
        QTest::keyClick(editor.focusProxy(), Qt::Key_Return);
        EXPECT_EQ(DumpPart(Doc()), c.After);
        int item = -1, offset = 0;
        EXPECT_TRUE(editor.CaretItem(item, offset));
        EXPECT_EQ(item, c.CaretItem + 1);
        editor.SelectAll();
        int s = 0, so = 0, e = 0, eo = 0;
        EXPECT_TRUE(editor.GetSelectionBounds(s, so, e, eo, true));
        EXPECT_EQ(e, Doc().ItemCount() - 1);
    }
}

} // namespace
