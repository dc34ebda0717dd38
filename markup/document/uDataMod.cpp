/*
 * Builds in code the four default style sheets, the language flags and the two reading-plan
 * pictures, and keeps them in one shared object. Each sheet function starts from a fresh TRVStyle,
 * replaces its text styles with a table of rows and then appends paragraph styles one by one. A
 * style's number is simply its position in those lists, so order is part of the contract with
 * whoever refers to styles by number. The TdataMod constructor calls the four functions, applies
 * the text engine choice to the results and fills the picture lists, also in a fixed order.
 */
#include "markup/document/uDataMod.h"

#include "foundation/program/ovGlobals.h"
#include "foundation/system/FileUtils.h"
#include "markup/document/DocumentSettings.h"
#include "markup/document/LanguageTable.h"

#include <QPainter>
#include <initializer_list>

namespace {

// The bytes run blue, green, red from high to low: 0x000080 is a dark red, 0x800000 a dark blue,
// and 0x808000 mixes blue and green.
constexpr TColor Maroon = 0x000080, Green = 0x008000, Grey = 0x808080, Teal = 0x808000, Navy = 0x800000,
                 Purple = 0x800080, White = 0xFFFFFF;
// System colours as the sheets store them.
constexpr TColor clInactiveCaption = TColor(0x80000000u | 3);
constexpr TColor cl3DDkShadow = TColor(0x80000000u | 21);

// The hover colour of the link styles of three sheets.
constexpr TColor SheetHoverColor = 0x0080FF;

// Bits to be combined with |, one word per row of a style table. Without either direction bit the
// style's direction stays unspecified.
enum TLook : unsigned {
    Bold = 1,
    Italic = 2,
    Underlined = 4,
    Raised = 8,
    LookLtr = 16,
    LookRtl = 32,
    Link = 64,
    Protected = 128, // style- and modify-protected
};

// One row of a style table, filled by position. Name, font and size are given in each row and the
// tail may be left off, but a later field can be reached only by writing out those before it: the
// row with spacing 1 and no hover colour has to spell out clNone.
struct TText {
    const char16_t* Name;
    const char16_t* Font;
    int Size;
    unsigned Look = 0;
    TColor Color = clWindowText;
    TColor Hover = clNone;
    int Spacing = 0;
};

TRVTextStyle MakeText(const TText& t) {
    TRVTextStyle s;
    s.StyleName = QString::fromUtf16(t.Name);
    s.FontName = QString::fromUtf16(t.Font);
    s.SetSize(t.Size);
    s.Color = t.Color;
    s.Style = std::uint8_t(((t.Look & Bold) ? fsBold : 0) | ((t.Look & Italic) ? fsItalic : 0)
                           | ((t.Look & Underlined) ? fsUnderline : 0));
    if (t.Look & Raised)
        s.VShift = 25;
    // The right-to-left bit is tested first and wins if a row sets both.
    s.BiDiMode = (t.Look & LookRtl) ? TRVBiDiMode::RightToLeft
               : (t.Look & LookLtr) ? TRVBiDiMode::LeftToRight
                                : TRVBiDiMode::Unspecified;
    s.Jump = (t.Look & Link) != 0;
    s.HoverColor = t.Hover;
    if (t.Look & Protected)
        s.Protection = rvprStyleProtect | rvprModifyProtect;
    s.CharSpacing = t.Spacing;
    return s;
}

void SetTexts(TRVStyle& sheet, std::initializer_list<TText> texts) {
    std::vector<TRVTextStyle>& list = sheet.TextStyles();
    // Clearing first drops whatever styles a new sheet starts with, so the first row becomes style
    // 0. Put a new row at the end: one inserted in the middle shifts the number of each style
    // after it.
    list.clear();
    for (const TText& t : texts)
        list.push_back(MakeText(t));
}

TRVParaStyle Para(const char16_t* name, TRVBiDiMode bidi = TRVBiDiMode::Unspecified) {
    TRVParaStyle p;
    p.StyleName = QString::fromUtf16(name);
    p.BiDiMode = bidi;
    return p;
}

// Type and amount are set together because LineSpacing is read according to its type. Styles that
// leave the type alone put values such as 90 or 110 in the same field, which would be far too much
// as pixels between lines.
TRVParaStyle SpaceBetween(TRVParaStyle p, int pixels) {
    p.LineSpacingType = TRVLineSpacingType::SpaceBetween;
    p.LineSpacing = pixels;
    return p;
}

// Width 0 draws no line; the border keeps its colour and offsets for the
// views that show it.
TRVBorder Border(TColor color, TRVRectOffsets offsets, int width = 1, std::uint8_t edges = rvbAll) {
    TRVBorder b;
    b.Width = width;
    b.Color = color;
    b.BorderOffsets = offsets;
    b.VisibleBorders = edges;
    return b;
}

constexpr TRVBiDiMode Ltr = TRVBiDiMode::LeftToRight, Rtl = TRVBiDiMode::RightToLeft;

// The sheet properties three sheets share.
void LinkSheet(TRVStyle& sheet) { sheet.SetHoverColor(SheetHoverColor); }

} // namespace

// The fullest of the sheets, with 21 text styles and 14 paragraph styles. The two lists are
// numbered separately, so the same name can have different numbers: "Bible Text" is text style 10
// but paragraph style 6, and its R2L partner is text style 11 but paragraph style 8.
TRVStyle MakeBibleDefStyle() {
    TRVStyle sheet;
    LinkSheet(sheet);
    const auto t = u"Tahoma";
    SetTexts(sheet, {
                        {u"Normal text", t, 10},
                        {u"Verse numbers", t, 9, Bold | Raised | LookLtr, Maroon},
                        {u"Book name header", t, 12, Bold | Protected, Maroon},
                        {u"Chapter links (header)", t, 8, Underlined | LookLtr | Link, Green, Maroon},
                        {u"Normal font style", t, 10, LookLtr},
                        {u"user inline notes", t, 9, 0, 0x288921, clNone, 1},
                        {u"Chapter headings R2L", t, 12, Bold | LookRtl},
                        {u"Chapter headings", t, 12, Bold},
                        {u"XRefs", t, 8, Link, 0xFF8000},
                        {u"Relative Commentaries", t, 8, Link, 0x6500CA},
                        {u"Bible Text", t, 10},
                        {u"Bible Text R2L", t, 10, LookRtl},
                        {u"Chapter headings 2", t, 11, Bold},
                        {u"Chapter headings 2 R2L", t, 11, Bold | LookRtl},
                        {u"Chapter headings 3", t, 11},
                        {u"Chapter headings 3 R2L", t, 11, LookRtl},
                        {u"Chapter links (hearer) with no link", t, 8, Bold | LookLtr, Maroon},
                        {u"CM-header Bold", t, 10, Bold},
                        {u"CM-header Gray", t, 10, 0, Grey},
                        {u"CM-verse ref", t, 10, 0, Maroon},
                        {u"Reading Plan Header", t, 11, Protected, Maroon},
                    });
    std::vector<TRVParaStyle>& paras = sheet.ParaStyles();
    paras.clear();

    // Each local style is copied into the list by push_back, so all its fields have to be set
    // before that call; later changes to the local would not reach the sheet.
    TRVParaStyle normal = SpaceBetween(Para(u"Normal Text"), 2);
    normal.LeftIndent = normal.RightIndent = 3;
    normal.SpaceBefore = 5;
    normal.Border = Border(Teal, {5, 0, 2, 0}, 0);
    paras.push_back(normal);

    TRVParaStyle header = Para(u"Header");
    header.Alignment = TRVAlignment::Right;
    header.LineSpacing = 90;
    paras.push_back(header);

    TRVParaStyle footer = Para(u"Footer");
    footer.Alignment = TRVAlignment::Center;
    paras.push_back(footer);

    TRVParaStyle inlineCmts = SpaceBetween(Para(u"Inline commentaries"), 0);
    inlineCmts.SpaceBefore = 5;
    inlineCmts.Border = Border(clInactiveCaption, {2, 2, 2, 2}, 0);
    paras.push_back(inlineCmts);

    TRVParaStyle headingsRtl = Para(u"Chapter headings R2L", Rtl);
    headingsRtl.SpaceBefore = 12;
    headingsRtl.Alignment = TRVAlignment::Right;
    paras.push_back(headingsRtl);

    TRVParaStyle headings = Para(u"Chapter headings", Ltr);
    headings.SpaceBefore = 12;
    paras.push_back(headings);

    TRVParaStyle text = SpaceBetween(Para(u"Bible Text", Ltr), 2);
    text.RightIndent = 3;
    text.SpaceBefore = text.SpaceAfter = 2;
    paras.push_back(text);

    TRVParaStyle newLines = Para(u"Used for new lines (<CM>)");
    newLines.SpaceBefore = newLines.SpaceAfter = 12;
    paras.push_back(newLines);

    // Copied once text is complete, so both directions share line spacing, right indent and space
    // before and after. Only name, alignment and direction differ, and a change to text above
    // carries over to this one.
    TRVParaStyle textRtl = text;
    textRtl.StyleName = QStringLiteral("Bible Text R2L");
    textRtl.Alignment = TRVAlignment::Right;
    textRtl.BiDiMode = Rtl;
    paras.push_back(textRtl);

    TRVParaStyle bookName = Para(u"Header book name", Ltr);
    bookName.Options = rvpaoNoWrap;
    paras.push_back(bookName);

    TRVParaStyle newLinesRtl = Para(u"Used for new lnes (<CM>) R2L", Rtl);
    newLinesRtl.SpaceBefore = newLinesRtl.SpaceAfter = 12;
    newLinesRtl.Alignment = TRVAlignment::Right;
    paras.push_back(newLinesRtl);

    TRVParaStyle cmHeader = Para(u"CM-header", Ltr);
    cmHeader.SpaceBefore = 5;
    cmHeader.Border = Border(Grey, {}, 1, rvbBottom);
    // Border() takes width, colour, offsets and edges but no line style, so the paragraphs with a
    // border one pixel wide set Single themselves.
    cmHeader.Border.Style = TRVBorderStyle::Single;
    cmHeader.Background.Color = 0xFBEEE3;
    paras.push_back(cmHeader);

    TRVParaStyle planStart = Para(u"Reading plan marker - start", Ltr);
    planStart.RightIndent = 5;
    planStart.Border = Border(cl3DDkShadow, {2, 2, 2, 2});
    planStart.Border.Style = TRVBorderStyle::Single;
    planStart.Options = rvpaoNoWrap;
    paras.push_back(planStart);

    TRVParaStyle planStop = Para(u"Reading plan marker - stop", Ltr);
    planStop.LeftIndent = planStop.RightIndent = 5;
    planStop.SpaceBefore = 6;
    planStop.SpaceAfter = 5;
    // These offsets belong to the background, not to a border: this style has a right-aligned tab
    // and padding but sets no border.
    planStop.Background.BorderOffsets = {3, 5, 3, 3};
    planStop.Options = rvpaoNoWrap;
    planStop.Tabs.push_back({500, TRVTabAlign::Right, {}});
    paras.push_back(planStop);
    return sheet;
}

// Five text styles and three paragraph styles. The text named "Extra message" and the bottom line
// of the paragraph of that name use the same colour value, 0xDF7000, written in two places; change
// both together.
TRVStyle MakeBookDefStyle() {
    TRVStyle sheet;
    LinkSheet(sheet);
    const auto a = u"Arial";
    SetTexts(sheet, {
                        {u"Verse text", a, 10},
                        {u"Extra message (used for strong special codes in tips)", a, 8, Italic | LookLtr, 0xDF7000},
                        {u"Heading - Module name", a, 11, LookLtr, Maroon, clNone, 1},
                        {u"Heading small - Module description", a, 8, LookLtr, Maroon},
                        {u"Heading - Link", a, 10, Bold | LookLtr | Link, Navy, Purple},
                    });
    std::vector<TRVParaStyle>& paras = sheet.ParaStyles();
    paras.clear();
    TRVParaStyle text = SpaceBetween(Para(u"Bible Text", Ltr), 2);
    text.LeftIndent = text.RightIndent = 3;
    text.SpaceBefore = 5;
    text.Border = Border(Teal, {5, 0, 2, 0}, 0);
    paras.push_back(text);
    TRVParaStyle extra = Para(u"Extra message (used for strong special codes in tips)", Ltr);
    extra.SpaceAfter = 3;
    extra.Border = Border(0xDF7000, {}, 1, rvbBottom);
    extra.Border.Style = TRVBorderStyle::Single;
    paras.push_back(extra);
    TRVParaStyle title = Para(u"Verse title", Ltr);
    title.SpaceBefore = 3;
    title.Alignment = TRVAlignment::Center;
    paras.push_back(title);
    return sheet;
}

TRVStyle MakeVerseListStyle() {
    TRVStyle sheet;
    LinkSheet(sheet);
    const auto a = u"Arial";
    SetTexts(sheet, {
                        {u"Verse References Links", a, 9, Bold | Link, Green},
                        {u"Verse numbers", a, 7, Bold | Raised, Maroon},
                        {u"Module Name", a, 8, Italic, Grey},
                        {u"Simple Text", a, 10},
                    });
    std::vector<TRVParaStyle>& paras = sheet.ParaStyles();
    paras.clear();
    TRVParaStyle text = SpaceBetween(Para(u"VerseListText"), 2);
    text.LeftIndent = text.RightIndent = 3;
    text.SpaceBefore = text.SpaceAfter = 2;
    paras.push_back(text);
    // A copy of the finished left-to-right style, so indents and spacing stay equal in both
    // directions.
    TRVParaStyle textRtl = text;
    textRtl.StyleName = QStringLiteral("VerseListTextR2L");
    textRtl.Alignment = TRVAlignment::Right;
    textRtl.BiDiMode = Rtl;
    paras.push_back(textRtl);
    return sheet;
}

// Unlike the other three, this sheet does not get the common hover colour. Its one link style
// brings its own, Maroon, in its row, and the colour c is shared by all rows but the white
// heading.
TRVStyle MakeReadingPlanStyle() {
    TRVStyle sheet;
    const auto t = u"Tahoma";
    constexpr TColor c = 0x995F33;
    SetTexts(sheet, {
                        {u"Normal Text Link", t, 8, Link, c, Maroon},
                        {u"Heading", t, 12, 0, White},
                        {u"DayNames", t, 8, 0, c},
                        {u"DayNumbers", t, 8, Bold, c},
                        {u"List-Dates", t, 8, Bold, c},
                        {u"List-NormalText", t, 8, 0, c},
                    });
    // TText has no field for hover effects, so the underline is added after the table is in place.
    // Index 0 is the link row and has to stay first for this to hit it.
    sheet.TextStyles()[0].HoverEffects = rvheUnderline;
    std::vector<TRVParaStyle>& paras = sheet.ParaStyles();
    paras.clear();
    paras.push_back(Para(u"Default, don't change"));
    TRVParaStyle heading = Para(u"Heading", Ltr);
    heading.SpaceBefore = heading.SpaceAfter = 3;
    heading.Alignment = TRVAlignment::Center;
    heading.Border = Border(0xD77B28, {});
    heading.Border.Style = TRVBorderStyle::Single;
    heading.Background.Color = 0xCC8D68;
    paras.push_back(heading);
    TRVParaStyle day = Para(u"DayNumber");
    day.LeftIndent = 5;
    day.SpaceBefore = 2;
    day.SpaceAfter = 3;
    day.Tabs.push_back({0, TRVTabAlign::Right, {}});
    paras.push_back(day);
    TRVParaStyle normal = Para(u"Text normal style");
    normal.FirstIndent = normal.LeftIndent = 2;
    normal.LineSpacing = 110;
    paras.push_back(normal);
    TRVParaStyle week = Para(u"Days of week");
    week.SpaceBefore = week.SpaceAfter = 2;
    week.Alignment = TRVAlignment::Center;
    paras.push_back(week);
    TRVParaStyle dates = Para(u"List-Dates");
    dates.LeftIndent = dates.RightIndent = 3;
    dates.SpaceBefore = dates.SpaceAfter = 4;
    dates.Options = rvpaoNoWrap;
    paras.push_back(dates);
    return sheet;
}

namespace {

// A flag on its pole: green where the reading starts, red where it stops.
QImage ReadingPlanMark(bool start) {
    QImage image(25, 25, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before painting; the area around the flag
    // stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    painter.drawLine(6, 3, 6, 22);
    // The pen is switched off after the pole, otherwise the flag would get a grey outline as well.
    painter.setPen(Qt::NoPen);
    painter.setBrush(start ? QColor(0x2E, 0x9E, 0x3A) : QColor(0xC8, 0x30, 0x30));
    painter.drawRect(7, 4, 13, 9);
    return image;
}

} // namespace

TdataMod::TdataMod()
    : rvsBibleDef(MakeBibleDefStyle()), rvsBookDef(MakeBookDefStyle()), rvsVerseList(MakeVerseListStyle()),
      rvsReadingPlan(MakeReadingPlanStyle()) {
    // The engine choice is made once for each sheet here. A sheet obtained straight from one of
    // the Make functions has not been through this step.
    for (TRVStyle* sheet : {&rvsBibleDef, &rvsBookDef, &rvsVerseList, &rvsReadingPlan})
        RvApplyTextEngine(sheet);
    // Flags are appended by language index, so a flag's place in the list equals its language's
    // place in the table.
    for (int i = 0; i < LanguageCount; ++i)
        imgListPNGFlags.push_back(LanguageFlag(i));
    // True comes first so that the list matches TReadingPlanImage: rpStartReading is 0 and
    // rpStopReading is 1.
    for (const bool start : {true, false})
        imgListRP25x25.push_back(ReadingPlanMark(start));
}

TdataMod& dataMod() {
    // Built at the first call, and the language guarantees that threads arriving together wait for
    // one construction. The reference is to the shared object itself, so a change to a sheet is
    // seen by all its users.
    static TdataMod instance;
    return instance;
}

void RvApplyTextEngine(TRVStyle* style) {
    // A null style is ignored. The call only ever switches to the Windows engine; with neither
    // condition met the sheet keeps the engine it has, so calling it again does not switch back.
    if (style && (Config::Read(DocumentSettings::kNoUniscribe) || GlobalUtils::IsRunningUnderWine()))
        style->SetTextEngine(TRVTextEngine::Windows);
}
