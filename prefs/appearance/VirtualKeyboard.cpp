/*
 * Turns a string of letters into a rich-text document of clickable keys, and turns the tag of a
 * clicked key back into its number. SetupStyles must have run on the sheet first, because
 * BuildDocument reaches the text and paragraph styles by their TStyle and TPara indexes.
 * BuildDocument writes each code as a decimal tag, which TagCode reads back. Between calls only
 * the sheet and the document hold state.
 */
#include "prefs/appearance/VirtualKeyboard.h"

#include "foundation/lang/ovMessages.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"

#include <algorithm>
#include <charconv>

namespace VirtualKeyboard {

namespace {

// Red sits in the low byte and blue in the high one, so 0x00FFFF is red plus green.
constexpr TColor Blue = 0xFF0000;
constexpr TColor Maroon = 0x000080;
constexpr TColor Yellow = 0x00FFFF;

TRVTextStyle TextStyle(const QString& name, const QString& font, int points, bool link) {
    TRVTextStyle style;
    style.StyleName = name;
    style.FontName = font;
    style.SetSize(points);
    style.Jump = link;
    if (link)
        style.Color = Blue;
    return style;
}

bool IsCombiningMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

std::string CodeTag(int code) {
    return std::to_string(code);
}

} // namespace

void SetupStyles(TRVStyle& sheet) {
    std::vector<TRVTextStyle>& texts = sheet.TextStyles();
    // The order of the push_back calls below must match TStyle, since styles are found by index.
    texts.clear();
    TRVTextStyle key = TextStyle(QStringLiteral("Normal text"), QStringLiteral("Tahoma"), 14, true);
    key.HoverColor = Maroon;
    key.HoverBackColor = Yellow;
    texts.push_back(key);
    TRVTextStyle footer = TextStyle(QStringLiteral("Footer"), QStringLiteral("Arial"), 10, true);
    footer.Style = fsUnderline;
    texts.push_back(footer);
    texts.push_back(TextStyle(QStringLiteral("Space"), QStringLiteral("Arial"), 10, false));
    TRVTextStyle diacritic = TextStyle(QStringLiteral("Diacritic"), QStringLiteral("Tahoma"), 24, true);
    diacritic.HoverColor = Maroon;
    diacritic.HoverBackColor = Yellow;
    texts.push_back(diacritic);

    std::vector<TRVParaStyle>& paras = sheet.ParaStyles();
    // Cut to one style and then copied by value, so a second call ends with the same two styles
    // and RightPara stays index 1.
    paras.resize(1);
    TRVParaStyle right = paras[0];
    right.StyleName = QStringLiteral("Right");
    right.Alignment = TRVAlignment::Right;
    paras.push_back(right);
}

void BuildDocument(TRVDocument& doc, const QString& letters, const QString& fontName) {
    doc.Clear();
    TRVStyle& sheet = doc.Style();
    if (!fontName.isEmpty()) {
        sheet.TextStyle(KeyStyle).FontName = fontName;
        sheet.TextStyle(DiacriticStyle).FontName = fontName;
    }
    const QString space = QStringLiteral(" ");
    bool newLine = true;
    for (const char32_t c : letters.toUcs4()) {
        if (c == 0) {
            // The empty item opens the new paragraph itself, so the next key follows with -1 and
            // stays on that line: A, NUL, B gives LeftPara, LeftPara, -1.
            doc.AddNL(QString(), KeyStyle, LeftPara, "0");
            newLine = false;
            continue;
        }
        const QString text = QString::fromUcs4(&c, 1);
        const int para = newLine ? LeftPara : -1;
        newLine = false;
        if (IsCombiningMark(c))
            doc.AddNL(space + text + space, DiacriticStyle, para, CodeTag(int(c)));
        else {
            doc.AddNL(text, KeyStyle, para, CodeTag(int(c)));
            doc.AddNL(space, SpaceStyle, -1, "0");
        }
    }
    doc.AddNL(GetMessageText("rc_search_vkeyb_delete"), FooterStyle, RightPara, CodeTag(DeleteCode));
    doc.AddNL(GetMessageText("rc_search_vkeyb_close"), FooterStyle, RightPara, CodeTag(CloseCode));
}

QString Heading(const QString& shortTitle) {
    const QString heading =
        GetMessageText("rc_search_vkeyb") + FormatMessage(QStringLiteral(" (%s)"), {shortTitle});
    return heading.trimmed();
}

// The whole tag must be a number in int range: "65" gives 65, while "65x" and an empty tag give 0.
int TagCode(const std::string& tag) {
    int code = 0;
    const char* end = tag.data() + tag.size();
    const auto [ptr, error] = std::from_chars(tag.data(), end, code);
    return error == std::errc() && ptr == end ? code : 0;
}

// A document of 300 under a heading of 20 asks for 330; with the top at 800 and the bottom at 1000
// it gets 200.
int WindowHeight(int documentHeight, int headingHeight, int windowTop, int workAreaBottom) {
    const int height = documentHeight + headingHeight + 10;
    if (windowTop + height > workAreaBottom)
        return std::max(10, workAreaBottom - windowTop);
    return height;
}

} // namespace VirtualKeyboard
