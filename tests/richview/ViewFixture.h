#pragma once
// A shown view over a document with links, a table and a checkpoint far
// down, and helpers that find where places are drawn.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichView.h"
#include "tests/richview/OpenView.h"

#include <QApplication>
#include <QTextCursor>
#include <gtest/gtest.h>

// Text styles: 0 plain, 1 link (hover red, underlined on hover), 2 bold.
inline void AddSampleStyles(TRVStyle& sheet) {
    TRVTextStyle link;
    link.Jump = true;
    link.Color = RGB(0, 0, 255);
    link.HoverColor = RGB(255, 0, 0);
    link.HoverEffects = rvheUnderline;
    sheet.AddTextStyle(link);
    TRVTextStyle bold;
    bold.Style = fsBold;
    sheet.AddTextStyle(bold);
    TRVParaStyle shaded;
    shaded.Background.Color = RGB(255, 255, 0);
    shaded.SpaceBefore = 4;
    sheet.AddParaStyle(shaded);
}

// Items: 0 "Intro ", 1 link "first link", 2 " and ", 3 link "second link",
// 4 a 2x2 table (cell 0,1 has the checkpoint "incell", cell 1,0 a link),
// then filler paragraphs with the checkpoint "far" on the 61st.
inline void FillSample(TRVDocument& doc) {
    doc.AddNL(QStringLiteral("Intro "), 0, 0);
    doc.Add(QStringLiteral("first link"), 1, "ov://first");
    doc.Add(QStringLiteral(" and "), 0);
    doc.Add(QStringLiteral("second link"), 1, "ov://second");
    auto table = std::make_unique<TRVTableItem>(2, 2, doc.Style());
    table->BorderWidth = 1;
    const char* const texts[2][2] = {{"cell A", "cell B"}, {"cell C", "cell D"}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            TRVDocument& cell = table->Cells(r, c)->Data();
            cell.Clear();
            if (r == 0 && c == 1)
                cell.AddNamedCheckpoint(QStringLiteral("incell"));
            cell.AddNL(QString::fromLatin1(texts[r][c]), r == 1 && c == 0 ? 1 : 0, 0,
                       r == 1 && c == 0 ? "ov://cell" : "");
        }
    }
    doc.AddItem(QStringLiteral("table"), std::move(table));
    for (int i = 0; i < 120; ++i) {
        if (i == 60)
            doc.AddNamedCheckpoint(QStringLiteral("far"));
        doc.AddNL(QStringLiteral("Filler paragraph %1 with some words in it").arg(i), 0, i == 60 ? 1 : 0);
    }
}

class ShownView : public ::testing::Test {
protected:
    void SetUp() override {
        AddSampleStyles(view.Style());
        FillSample(view.Document());
        view.resize(420, 300);
        view.show();
        QApplication::processEvents();
        view.Format();
    }

    // The client point just right of the caret place (part, item, offset):
    // over the character that follows it.
    QPoint PointAt(TRVDocument& part, int itemNo, int offset) {
        view.SetSelectionBounds(part, itemNo, offset, itemNo, offset);
        const QRect caret = view.TextEdit().cursorRect();
        view.Deselect();
        return QPoint(caret.left() + 2, caret.center().y());
    }

    TRVDocument& Cell(int row, int col) { return view.Document().GetTable(4)->Cells(row, col)->Data(); }

    TOpenView<TRichView> view;
};
