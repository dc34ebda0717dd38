/*
 * Translates between the style sheet's text and paragraph styles and Qt's character, block and
 * list formats, in both directions. Going out, TextStyleFormat and ParaStyleFormat write a style's
 * look into a format and stamp it with the style's number. Coming back, CharFormatToTextStyle and
 * BlockFormatToParaStyle rebuild a style from the look alone, without reading that number, and
 * clamp sizes and lengths on the way. Text sizes are scaled by the sheet's pixels per inch against
 * 96 on the way out and scaled back by the same ratio, so both directions must be changed
 * together.
 */
#include "platform/richview/RVQtFormats.h"

#include "foundation/ui/SystemColors.h"
#include "platform/richtext/RVStyle.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextOption>

#include <algorithm>
#include <iterator>

namespace RVQt {

namespace {

// The fallback to 96 means no zoom, and keeps the divisions in CharFormatToTextStyle away from
// zero.
int Ppi(const TRVStyle& sheet) { return sheet.PixelsPerInch() > 0 ? sheet.PixelsPerInch() : 96; }

// Qt has no thick dotted or dashed underline, so the thick kinds share the thin pattern; every
// kind not named here is drawn as a single line.
QTextCharFormat::UnderlineStyle UnderlineStyleOf(TRVUnderlineType type) {
    switch (type) {
    case TRVUnderlineType::Dotted:
    case TRVUnderlineType::ThickDotted:
        return QTextCharFormat::DotLine;
    case TRVUnderlineType::Dashed:
    case TRVUnderlineType::ThickDashed:
        return QTextCharFormat::DashUnderline;
    default:
        return QTextCharFormat::SingleUnderline;
    }
}

// Any mode other than the two explicit ones lets Qt choose the direction from the text itself.
Qt::LayoutDirection DirectionOf(TRVBiDiMode mode) {
    switch (mode) {
    case TRVBiDiMode::LeftToRight:
        return Qt::LeftToRight;
    case TRVBiDiMode::RightToLeft:
        return Qt::RightToLeft;
    default:
        return Qt::LayoutDirectionAuto;
    }
}

// Values read from formats that did not come from a style (imported or
// pasted text) are clamped to what a document may hold.
int FontSize(double halfPoints) { return RVLimits::ToInt(halfPoints, RVLimits::MinFontSize, RVLimits::MaxFontSize); }
// The range is symmetric because a length may be negative, as the first-line indent of a hanging
// paragraph is.
int ParaLength(double pixels) { return RVLimits::ToInt(pixels, -RVLimits::MaxParaLength, RVLimits::MaxParaLength); }

} // namespace

// The size is kept in half points: 24 is 12 points at 96 pixels per inch, and 24 / 2 * 144 / 96 =
// 18 points at 144.
double ZoomedPointSize(const TRVStyle& sheet, int sizeDouble) {
    return sizeDouble / 2.0 * Ppi(sheet) / 96.0;
}

QTextCharFormat TextStyleFormat(const TRVStyle& sheet, int styleNo) {
    const TRVTextStyle& s = sheet.TextStyle(styleNo);
    QTextCharFormat f;
    f.setFontFamilies(QStringList{s.FontName});
    // Qt needs a font size above zero. A size of 2 on a sheet of 48 pixels per inch comes to 0.5
    // and is raised to 1.
    f.setFontPointSize(std::max(1.0, ZoomedPointSize(sheet, s.SizeDouble)));
    f.setFontWeight(s.Style & fsBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Style & fsItalic);
    f.setFontStrikeOut(s.Style & fsStrikeOut);
    if (s.Style & fsUnderline) {
        f.setUnderlineStyle(UnderlineStyleOf(s.UnderlineType));
        f.setUnderlineColor(ToQColor(s.UnderlineColor));
    } else {
        // Set explicitly rather than left out, since a merge keeps the old underline where the new
        // format has no such property.
        f.setUnderlineStyle(QTextCharFormat::NoUnderline);
    }
    const QColor color = ToQColor(s.Color);
    // A colour with no valid Qt counterpart becomes an empty brush. The property is still present,
    // so a merge removes the earlier colour, and CharFormatToTextStyle takes the NoBrush style to
    // mean no colour.
    f.setForeground(color.isValid() ? QBrush(color) : QBrush());
    const QColor back = ToQColor(s.BackColor);
    f.setBackground(back.isValid() ? QBrush(back) : QBrush());
    switch (s.SubSuperScriptType) {
    case TRVSubSuperScriptType::Subscript:
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        break;
    case TRVSubSuperScriptType::Superscript:
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        break;
    default:
        f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    }
    f.setBaselineOffset(s.VShift);
    // The type has to be set along with the value: Qt otherwise reads letter spacing as a
    // percentage, and a spacing of 2 would mean 2 percent instead of 2 pixels.
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(s.CharSpacing);
    f.setProperty(PropTextStyle, styleNo);
    return f;
}

QTextBlockFormat ParaStyleFormat(const TRVStyle& sheet, int paraNo) {
    const TRVParaStyle& s = sheet.ParaStyle(paraNo);
    QTextBlockFormat f;
    switch (s.Alignment) {
    case TRVAlignment::Right:
        f.setAlignment(Qt::AlignRight);
        break;
    case TRVAlignment::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case TRVAlignment::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        f.setAlignment(Qt::AlignLeft);
    }
    f.setLeftMargin(s.LeftIndent);
    f.setRightMargin(s.RightIndent);
    f.setTextIndent(s.FirstIndent);
    f.setTopMargin(s.SpaceBefore);
    f.setBottomMargin(s.SpaceAfter);
    // The type decides what the number means to Qt: a distance added between lines, a least
    // height, a fixed height, or a percentage.
    switch (s.LineSpacingType) {
    case TRVLineSpacingType::SpaceBetween:
        f.setLineHeight(s.LineSpacing, QTextBlockFormat::LineDistanceHeight);
        break;
    case TRVLineSpacingType::AtLeast:
        f.setLineHeight(s.LineSpacing, QTextBlockFormat::MinimumHeight);
        break;
    case TRVLineSpacingType::Exactly:
        f.setLineHeight(s.LineSpacing, QTextBlockFormat::FixedHeight);
        break;
    default:
        // A proportional spacing of zero or less is taken as unset and becomes 100 percent, which
        // is single spacing.
        f.setLineHeight(s.LineSpacing > 0 ? s.LineSpacing : 100, QTextBlockFormat::ProportionalHeight);
    }
    f.setNonBreakableLines(s.Options & rvpaoNoWrap);
    f.setLayoutDirection(DirectionOf(s.BiDiMode));
    QList<QTextOption::Tab> tabs;
    for (const TRVTab& tab : s.Tabs) {
        const QTextOption::TabType type = tab.Align == TRVTabAlign::Right    ? QTextOption::RightTab
                                          : tab.Align == TRVTabAlign::Center ? QTextOption::CenterTab
                                                                             : QTextOption::LeftTab;
        tabs.append(QTextOption::Tab(tab.Position, type));
    }
    // Set even when the list is empty, so that merging the format clears tab stops left by an
    // earlier style.
    f.setTabPositions(tabs);
    f.setProperty(PropParaStyle, paraNo);
    return f;
}

QTextListFormat ListFormat(TRVListKind kind, int level) {
    QTextListFormat format;
    // Indexed by the number of the kind, so the order here must follow the order of TRVListKind's
    // values. A kind past the end takes the last entry instead of reading outside the array.
    static constexpr QTextListFormat::Style styles[] = {
        QTextListFormat::ListStyleUndefined, QTextListFormat::ListDisc,       QTextListFormat::ListDecimal,
        QTextListFormat::ListLowerAlpha,     QTextListFormat::ListUpperAlpha, QTextListFormat::ListLowerRoman,
        QTextListFormat::ListUpperRoman};
    format.setStyle(styles[std::min(size_t(kind), std::size(styles) - 1)]);
    // The level is clamped before one is added: -3 gives indent 1, the same as level 0.
    format.setIndent(std::clamp(level, 0, TRVParaProps::MaxListLevel) + 1);
    return format;
}

TRVListKind ListKindOf(const QTextListFormat& format) {
    switch (format.style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return TRVListKind::Bullet;
    case QTextListFormat::ListStyleUndefined:
        return TRVListKind::None;
    case QTextListFormat::ListLowerAlpha:
        return TRVListKind::LowerAlpha;
    case QTextListFormat::ListUpperAlpha:
        return TRVListKind::UpperAlpha;
    case QTextListFormat::ListLowerRoman:
        return TRVListKind::LowerRoman;
    case QTextListFormat::ListUpperRoman:
        return TRVListKind::UpperRoman;
    default:
        return TRVListKind::Decimal;
    }
}

int ListLevelOf(const QTextListFormat& format) {
    // An indent of 0 would give level -1 and is clamped to 0, so the level always lies within the
    // range ListFormat accepts.
    return std::clamp(format.indent() - 1, 0, TRVParaProps::MaxListLevel);
}

TRVTextStyle CharFormatToTextStyle(const QTextCharFormat& format, const TRVStyle& sheet) {
    // Style 0 supplies whatever the format does not say, such as the font name, size or text
    // colour. Its name is cleared, so the result does not pass for that style.
    TRVTextStyle s = sheet.TextStyle(0);
    s.StyleName = QString();
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        s.FontName = families.first();
    // Undoes the sheet's zoom: 18 points at 144 pixels per inch is 18 * 2 * 96 / 144 = 24 half
    // points. A size in pixels is used only where no point size is given: 16 pixels at 96 is 16 *
    // 72 * 2 / 96 = 24.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        s.SizeDouble = FontSize(format.fontPointSize() * 2 * 96.0 / Ppi(sheet));
    else if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        s.SizeDouble = FontSize(format.intProperty(QTextFormat::FontPixelSize) * 72.0 * 2 / Ppi(sheet));
    s.Style = 0;
    // Qt weights are graded while the style has only bold or not; demi-bold and heavier count as
    // bold, medium does not.
    if (format.fontWeight() >= QFont::DemiBold)
        s.Style |= fsBold;
    if (format.fontItalic())
        s.Style |= fsItalic;
    if (format.fontStrikeOut())
        s.Style |= fsStrikeOut;
    s.UnderlineType = TRVUnderlineType::Normal;
    if (format.fontUnderline() || format.isAnchor()) {
        s.Style |= fsUnderline;
        if (format.underlineStyle() == QTextCharFormat::DotLine)
            s.UnderlineType = TRVUnderlineType::Dotted;
        else if (format.underlineStyle() == QTextCharFormat::DashUnderline)
            s.UnderlineType = TRVUnderlineType::Dashed;
    }
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        s.Color = FromQColor(format.foreground().color());
    // Unlike the text colour, a missing background is not taken from style 0: it becomes clNone.
    s.BackColor = format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush
                      ? FromQColor(format.background().color())
                      : clNone;
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSubScript:
        s.SubSuperScriptType = TRVSubSuperScriptType::Subscript;
        break;
    case QTextCharFormat::AlignSuperScript:
        s.SubSuperScriptType = TRVSubSuperScriptType::Superscript;
        break;
    default:
        s.SubSuperScriptType = TRVSubSuperScriptType::Normal;
    }
    s.Jump = format.isAnchor();
    return s;
}

TRVParaStyle BlockFormatToParaStyle(const QTextBlockFormat& format) {
    TRVParaStyle s;
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    // Justify and centre are tested before right, and right counts only without the left flag;
    // anything else keeps the style's default alignment.
    if (align & Qt::AlignJustify)
        s.Alignment = TRVAlignment::Justify;
    else if (align & Qt::AlignHCenter)
        s.Alignment = TRVAlignment::Center;
    else if (align & (Qt::AlignRight | Qt::AlignTrailing) && !(align & Qt::AlignLeft))
        s.Alignment = TRVAlignment::Right;
    // Qt indents a block by whole steps, 40 pixels each by default in a document. The style has a
    // single left indent, so the two are added: a margin of 10 with indent 2 gives 90.
    s.LeftIndent = ParaLength(format.leftMargin() + format.indent() * 40.0);
    s.RightIndent = ParaLength(format.rightMargin());
    s.FirstIndent = ParaLength(format.textIndent());
    s.SpaceBefore = ParaLength(format.topMargin());
    s.SpaceAfter = ParaLength(format.bottomMargin());
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // The spacing type stays at the style's default here, which ParaStyleFormat must write
        // back as a percentage.
        s.LineSpacing = ParaLength(format.lineHeight());
        break;
    case QTextBlockFormat::LineDistanceHeight:
        s.LineSpacingType = TRVLineSpacingType::SpaceBetween;
        s.LineSpacing = ParaLength(format.lineHeight());
        break;
    case QTextBlockFormat::MinimumHeight:
        s.LineSpacingType = TRVLineSpacingType::AtLeast;
        s.LineSpacing = ParaLength(format.lineHeight());
        break;
    case QTextBlockFormat::FixedHeight:
        s.LineSpacingType = TRVLineSpacingType::Exactly;
        s.LineSpacing = ParaLength(format.lineHeight());
        break;
    default:
        break;
    }
    if (format.nonBreakableLines())
        s.Options |= rvpaoNoWrap;
    // An automatic direction, like a missing one, leaves the style's default mode.
    if (format.hasProperty(QTextFormat::LayoutDirection)) {
        if (format.layoutDirection() == Qt::RightToLeft)
            s.BiDiMode = TRVBiDiMode::RightToLeft;
        else if (format.layoutDirection() == Qt::LeftToRight)
            s.BiDiMode = TRVBiDiMode::LeftToRight;
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        s.Background.Color = FromQColor(format.background().color());
    return s;
}

} // namespace RVQt
