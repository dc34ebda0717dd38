/*
 * Supplies list documents together with the text each must produce, for tests that send them
 * through several formats. AddListStyles first fills a sheet, then a case builds its document with
 * those styles, and the result of SaveText is compared with the case's text. The paragraph style
 * numbers in the enum tie the two together.
 */
#pragma once
// Documents with lists that every format must keep, and how each reads as
// text: a sheet with a bulleted and a numbered paragraph style, and one
// small document per case.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <memory>

namespace ListCases {

// Paragraph styles the cases use.
enum : int { Plain = 0, Bullet = 1, Number = 2, IndentedNumber = 3, Letter = 4, StyleCount = 5 };

// Expects a sheet that holds just its one default paragraph style: the styles are added in the
// order of the enum, so that their numbers come out as 1 to 4.
inline void AddListStyles(TRVStyle& sheet) {
    TRVParaStyle bullet;
    bullet.StyleName = QStringLiteral("bullet");
    bullet.ListKind = TRVListKind::Bullet;
    sheet.AddParaStyle(bullet);
    TRVParaStyle number;
    number.StyleName = QStringLiteral("number");
    number.ListKind = TRVListKind::Decimal;
    sheet.AddParaStyle(number);
    // A copy of the plain number style, so the kind and level agree and both styles count in one
    // run.
    TRVParaStyle indented = number;
    indented.StyleName = QStringLiteral("indented number");
    indented.LeftIndent = 30;
    indented.SpaceAfter = 4;
    sheet.AddParaStyle(indented);
    TRVParaStyle letter;
    letter.StyleName = QStringLiteral("letter, second level");
    letter.ListKind = TRVListKind::LowerAlpha;
    // Levels count from 0, so this is the second.
    letter.ListLevel = 1;
    sheet.AddParaStyle(letter);
}

struct Case {
    const char* name;
    // A plain function pointer: the lambdas below convert to it because they capture nothing. The
    // document's sheet must already hold the list styles.
    void (*build)(TRVDocument& doc);
    const char* text; // SaveText, lines joined by "\n"
};

inline void Para(TRVDocument& doc, const char* text, int paraNo) { doc.AddNL(QString::fromUtf8(text), 0, paraNo); }

inline const Case Cases[] = {
    {"bullets", [](TRVDocument& d) { Para(d, "one", Bullet), Para(d, "two", Bullet); }, "\u2022 one\n\u2022 two"},
    {"numbers",
     [](TRVDocument& d) { Para(d, "a", Number), Para(d, "b", IndentedNumber), Para(d, "c", Number); },
     "1. a\n2. b\n3. c"},
    {"two runs split by a plain paragraph",
     [](TRVDocument& d) { Para(d, "a", Number), Para(d, "b", Number), Para(d, "p", Plain), Para(d, "c", Number); },
     "1. a\n2. b\np\n1. c"},
    {"bullets then numbers",
     [](TRVDocument& d) { Para(d, "x", Bullet), Para(d, "y", Number), Para(d, "z", Number); },
     "\u2022 x\n1. y\n2. z"},
    {"a paragraph of several items and an empty one",
     [](TRVDocument& d) {
         // "next line" starts a new line but not a new paragraph, so it gets no number; the empty
         // paragraph after it does.
         Para(d, "first", Number);
         d.AddTab(0, -1);
         d.Add(QStringLiteral("more"), 0);
         auto line = std::make_unique<TRVTextItem>(QStringLiteral("next line"), 0);
         line->Start = TRVItemStart::NewLine;
         d.AddItem({}, std::move(line));
         Para(d, "", Number);
     },
     "1. first\tmore\nnext line\n2. "},
    {"a list in a table cell numbers on its own",
     [](TRVDocument& d) {
         // Clear removes the item a new cell comes with, so "b" is the cell's first paragraph; the
         // other cell keeps its item and just becomes a bullet. The table ends the outer run, so
         // "d" is 1 again.
         Para(d, "a", Number);
         auto table = std::make_unique<TRVTableItem>(1, 2, d.Style());
         TRVDocument& cell = table->Cells(0, 0)->Data();
         cell.Clear();
         Para(cell, "b", Number), Para(cell, "c", Number);
         table->Cells(0, 1)->Data().SetItemPara(0, Bullet);
         d.AddItem({}, std::move(table));
         Para(d, "d", Number);
     },
     "1. a\n1. b\n2. c\n\u2022 \n1. d"},
    {"a numbered list of two levels: each level counts on its own, the second anew under each first",
     [](TRVDocument& d) {
         // "d" continues the first level as 2 across the letters, and "e" starts at a again
         // because a new first-level number came before it.
         Para(d, "a", Number), Para(d, "b", Letter), Para(d, "c", Letter), Para(d, "d", Number), Para(d, "e", Letter);
     },
     "1. a\na. b\nb. c\n2. d\na. e"},
    {"no lists", [](TRVDocument& d) { Para(d, "plain", Plain); }, "plain"},
};

} // namespace ListCases
