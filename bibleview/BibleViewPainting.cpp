/*
 * Decides and paints the marks behind a Bible view's text: the current verse, the verse under the
 * mouse and the two rows around a reading-plan passage. The functions in the namespace choose
 * colours and marks from plain values or draw one shape each. TVersePainter feeds them with the
 * view's state from two hooks of the reader: the paragraph hook draws boxes, brackets and plan
 * rows, the text hook tints runs where verses are not boxed whole. Its event filter follows the
 * mouse, the focus and the palette, and ApplyColors reloads colours and background from the
 * settings. The hooks capture the painter, so it must be destroyed while view and reader still
 * exist.
 */
#include "bibleview/BibleViewPainting.h"

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewHosts.h"
#include "bibleview/BibleViewRules.h"
#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/AlphaFill.h"
#include "foundation/ui/GradientFill.h"
#include "foundation/ui/SystemColors.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/LinksSettings.h"
#include "markup/links/TBibleFormatOptions.h"
#include "markup/rtf/uFilters.h"
#include "markup/ui/PictureNotShown.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <algorithm>

namespace BibleViewPainting {

namespace {

constexpr int CornerRadius = 4; // 8 x 8 corners

// Adds one offset to each channel and clamps it, so no channel wraps round: RGB(250, 128, 10) with
// -20 gives RGB(230, 108, 0).
TColor OffsetChannels(TColor color, int offset) {
    const auto channel = [offset](int value) { return std::clamp(value + offset, 0, 255); };
    return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

QColor Solid(TColor color) {
    const QColor c = ToQColor(color);
    return c.isValid() ? c : QColor(Qt::white);
}

} // namespace

TColor CurrentVerseColor(TColor fixedColor, TColor backColor, int lightOffset, int darkOffset) {
    if (fixedColor != DerivedColorMarker)
        return fixedColor;
    // A system colour has to be resolved first, because its raw value holds no channels that could
    // be tested or shifted. White with the light offset -20 becomes 235 on each channel.
    const TColor back = ColorToRGB(backColor);
    return OffsetChannels(back, GlobalUtils::IsDarkColor(back) ? darkOffset : lightOffset);
}

TColor MixColors(TColor fore, TColor back, int weight) {
    const TColor f = ColorToRGB(fore), b = ColorToRGB(back);
    // Weight 0 gives exactly the background and 255 exactly the foreground. Black over white at
    // 128 gives 255 - 32640 / 255 = 127, about half way.
    const auto mix = [weight](int fc, int bc) { return bc + (fc - bc) * weight / 255; };
    return RGB(mix(GetRValue(f), GetRValue(b)), mix(GetGValue(f), GetGValue(b)), mix(GetBValue(f), GetBValue(b)));
}

TColor LeftDockColor(TColor readerColor, bool overPicture) {
    if (overPicture)
        return clNone;
    const TColor color = readerColor == clNone ? clWindow : readerColor;
    const TColor rgb = ColorToRGB(color);
    // The comparison with clWindow uses the colour before it is resolved. A fixed colour that
    // merely equals the current window colour is therefore still lightened when dark, while the
    // system colour itself is left alone.
    const bool lighten = GlobalUtils::IsDarkColor(rgb) && rgb != RGB(0, 0, 0) && color != clWindow;
    return lighten ? OffsetChannels(rgb, 70) : rgb;
}

bool BoxesWholeVerses(const TMarkSettings& s) {
    // With paragraph marks on and not limited to paragraph mode, verses may share a paragraph even
    // in verse mode. Boxing is then off and TintsTextRun marks the single runs instead.
    return !s.ParagraphMode && !s.Parallel && !(s.HandTool && s.NoHighlightInGrabMode)
        && (s.ParagraphsOnlyInParagraphMode || !s.Paragraphs);
}

bool IsVerseParagraph(const TMarkSettings& s, const QString& paraStyleName) {
    return !s.ParagraphMode && !s.Parallel && paraStyleName.startsWith(QLatin1String("Bible Text"));
}

int VerseOfParagraph(const TRVDocument& part, int firstItem) {
    const QString prefix = QString::fromLatin1(DocumentMarkers::VerseCheckpoint.data(),
                                               qsizetype(DocumentMarkers::VerseCheckpoint.size()));
    // The scan goes forward through this paragraph only; the first item is exempt from the
    // paragraph-start test because it is one itself. VerseOfItem looks backwards, so asking it
    // about the empty opening item would give the verse before: with the checkpoint of verse 5 on
    // the second item, the first item alone would still answer 4.
    for (int i = firstItem; i >= 0 && i < part.ItemCount() && (i == firstItem || !part.IsParaStart(i)); ++i)
        if (const TRVCheckpoint* checkpoint = part.GetCheckpoint(i); checkpoint && checkpoint->Name.startsWith(prefix))
            return BibleViewRules::VerseOfItem(part, i);
    // A paragraph without a checkpoint of its own continues a verse begun earlier, which the
    // backward search finds. An index outside the document gives 0.
    return BibleViewRules::VerseOfItem(part, firstItem);
}

TParagraphMark ParagraphMark(const TMarkSettings& settings, const QString& paraStyleName, const QString& itemName,
                             int verse, int currentVerse, int hoverVerse) {
    const auto named = [&itemName](std::string_view name) {
        return itemName == QLatin1String(name.data(), qsizetype(name.size()));
    };
    // The plan rows are tested first, by name alone, so they are marked in paragraph mode and
    // parallel views too, where the verse test below would end the search.
    if (named(DocumentMarkers::ReadingPlanStartTable))
        return TParagraphMark::PlanStart;
    if (named(DocumentMarkers::ReadingPlanStopTable))
        return TParagraphMark::PlanStop;
    if (!IsVerseParagraph(settings, paraStyleName))
        return TParagraphMark::None;
    // The current verse comes before the hover verse, so pointing at a boxed verse keeps its box.
    // When the hand tool suppresses the box, the current verse can still get the hover brackets.
    if (verse == currentVerse && BoxesWholeVerses(settings))
        return TParagraphMark::CurrentVerse;
    if (hoverVerse > 0 && verse == hoverVerse)
        return TParagraphMark::HoverFrame;
    return TParagraphMark::None;
}

bool TintsTextRun(const TMarkSettings& settings, bool ignoredItem, TBCV runVerse, TBCV currentVerse) {
    // Where whole verses are boxed a tint would mark the verse twice. The hand-tool test is needed
    // as well, because that setting also makes BoxesWholeVerses false and would otherwise switch
    // the tint on.
    if (BoxesWholeVerses(settings) || (settings.HandTool && settings.NoHighlightInGrabMode))
        return false;
    // A run without a reference has verse 0 and must not match a current verse that is 0 as well.
    return !ignoredItem && runVerse != 0 && runVerse == currentVerse;
}

QIcon TextIcon(const QString& text) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before the text is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    // The colour is taken from the palette now and fixed in the pixmap; after a palette change the
    // icon has to be made again.
    painter.setPen(QApplication::palette().color(QPalette::ButtonText));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

QRect WidenedRect(const QRect& paragraph) { return paragraph.adjusted(-3, -1, 3, 1); }

void PaintVerseBox(QPainter& painter, const QRect& paragraph, TColor fill, TColor outline, bool overPicture) {
    const QRect box = WidenedRect(paragraph);
    painter.save();
    painter.setPen(Solid(outline));
    if (!overPicture) {
        painter.setBrush(Solid(fill));
        painter.drawRoundedRect(box, CornerRadius, CornerRadius);
    } else {
        QPainterPath shape;
        shape.addRoundedRect(box, CornerRadius, CornerRadius);
        // The translucent fill covers a plain rectangle, so a clip path gives it the rounded
        // corners. The inner save and restore drop that clip before the outline is drawn, which
        // would otherwise lose its outer edge.
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        AlphaFillRect(painter, box, fill);
        painter.restore();
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, CornerRadius, CornerRadius);
    }
    painter.restore();
}

void PaintHoverBrackets(QPainter& painter, const QRect& paragraph, TColor outline) {
    const QRect box = WidenedRect(paragraph);
    // The outline minus the band between 2 pixels inside either edge of the
    // paragraph leaves the two rounded ends.
    const QRect band(QPoint(paragraph.left() + 2, box.top()), QPoint(paragraph.right() - 2, box.bottom()));
    painter.save();
    // The region is one pixel larger to the right and below because Qt draws the outline of a
    // QRect there. For a paragraph from x = 10 to 109 the box runs from 7 to 112 and the band from
    // 12 to 107, so only columns 7 to 11 and 108 to 113 are painted.
    painter.setClipRegion(QRegion(box.adjusted(0, 0, 1, 1)) - QRegion(band), Qt::IntersectClip);
    painter.setPen(Solid(outline));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, CornerRadius, CornerRadius);
    painter.restore();
}

void PaintPlanRow(QPainter& painter, const QRect& rect, bool start, TColor verseColor, TColor backColor,
                  bool overPicture) {
    if (overPicture) {
        AlphaFillRect(painter, rect, backColor);
        return;
    }
    const bool dark = GlobalUtils::IsDarkColor(ColorToRGB(backColor));
    // The tint is darker on a dark background and lighter on a light one, so the row stays close
    // to the background. The head row has the tint at its top and the foot row at its bottom, each
    // next to its line.
    const TColor tint = GlobalUtils::ColorWithLuminance(verseColor, dark ? 50 : 200);
    // Style 5: horizontal bands from the top down.
    FillGradientRect(painter, start ? tint : backColor, start ? backColor : tint, rect, 5);
    painter.save();
    painter.setPen(Solid(GlobalUtils::ColorWithLuminance(verseColor, 150)));
    if (start)
        painter.drawLine(rect.topLeft(), rect.topRight());
    else
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.restore();
}

} // namespace BibleViewPainting

// ---------------------------------------------------------------------------

using namespace BibleViewPainting;

TVersePainter::TVersePainter(IVersePainterHost& view, TRichView& reader) : FView(view), FReader(reader) {
    FReader.SetOnDrawParaBack(
        [this](TRichView* sender, QPainter& painter, const TRVDocument& part, int itemNo, const QRect& rect,
               bool& doDefault) {
            if (sender == &FReader)
                DrawParaBack(painter, part, itemNo, rect, doDefault);
        });
    // A text hook set before (the search marks) still paints, over the tint.
    FPreviousTextHook = FReader.OnDrawStyleText();
    // The earlier hook is captured by value and called after the tint, even when no tint was
    // drawn. It alone receives doDefault, so the tint never changes whether the reader draws the
    // text.
    FReader.SetOnDrawStyleText([this, previous = FPreviousTextHook](
                                   TRichView* sender, QPainter& painter, const TRVDocument& part, int itemNo,
                                   int styleNo, const QRect& box, bool selected, bool& doDefault) {
        if (sender == &FReader)
            DrawTextBack(painter, part, itemNo, box);
        if (previous)
            previous(sender, painter, part, itemNo, styleNo, box, selected, doDefault);
    });
    // Mouse moves arrive at the viewport, focus losses may arrive at the focus proxy, and palette
    // changes are taken from the view's frame; eventFilter tells them apart by the watched object.
    FReader.viewport()->installEventFilter(this);
    if (QWidget* focus = FReader.focusProxy())
        focus->installEventFilter(this);
    FView.Frame()->installEventFilter(this);
}

TVersePainter::~TVersePainter() {
    // Both hooks hold a pointer to this object, so they must go before it does. The text hook goes
    // back to the one found at construction; Qt removes the event filters by itself.
    FReader.SetOnDrawParaBack(nullptr);
    FReader.SetOnDrawStyleText(FPreviousTextHook);
}

void TVersePainter::ApplyColors() {
    const QString& section = FView.IniSection();
    FActiveVerseColor = TColor(Config::Read(BibleViewSettings::kViewActiveVerseColor.For(BibleViewSettings::ViewSectionOrGeneral(section))));
    FLightOffset = Config::Read(BibleViewSettings::kActiveVerseLightOffset);
    FDarkOffset = Config::Read(BibleViewSettings::kActiveVerseDarkOffset);
    FView.RepaintBars();

    const QString image = Config::Read(BibleViewSettings::kViewBackgroundImage.For(
                                           BibleViewSettings::ViewSectionOrGeneral(section)))
                              .trimmed();
    // A picture other than the one the same settings named before is one
    // just chosen (the options applied); the first reading of the view's
    // settings is its start.
    const bool chosen =
        FBackgroundSetting && FBackgroundSetting->first == section && FBackgroundSetting->second != image;
    // Stored before the picture is applied, for the next comparison. The first call is never a
    // choice; "a.png" followed by "b.png" in the same section is one; a change of section, or a
    // palette change with the same picture, is not.
    FBackgroundSetting = std::pair(section, image);
    ApplyBackground(Config::Read(BibleViewSettings::kViewBackgroundStyle.For(
                        BibleViewSettings::ViewSectionOrGeneral(section))),
                    image, chosen);
}

namespace {

// The chosen background picture whose refusal was said last: the views that
// apply one choice say it once.
QString& BackgroundRefusalSaid() {
    // One value for the whole program, shared by all painters, which is how several views can
    // report a refused picture once.
    static QString said;
    return said;
}

} // namespace

void TVersePainter::ApplyBackground(int style, const QString& image, bool chosen) {
    // Placements the reader does not know show as no style (the picture is
    // then tiled).
    FReader.SetBackgroundStyle(style >= 0 && style <= int(TBackgroundStyle::bsCentered) ? TBackgroundStyle(style)
                                                                                       : TBackgroundStyle::bsNoBitmap);
    QString path = image.trimmed();
    if (path.isEmpty()) {
        // A picture removed from the settings goes from the view, too (and
        // one still waiting for the view's first paint is not drawn).
        RvSetBackgroundImage(FReader, QString());
        FReader.SetBackgroundBitmap(QImage());
        // Overrides the style set at the top, so OverPicture answers false and the marks are
        // painted opaque.
        FReader.SetBackgroundStyle(TBackgroundStyle::bsNoBitmap);
    } else {
        // A name such as "images/paper.jpg" is looked up below the program folder. A name with a
        // colon is kept as it stands, even where QDir counts it as relative.
        if (QDir::isRelativePath(path) && !path.contains(u':'))
            path = QDir(GetProgramFolder()).absoluteFilePath(path);
        // Restored before the window shows, the view paints first.
        TBackgroundRefused refused;
        if (chosen) {
            // Choosing another picture forgets the last refusal. If A is refused, then B chosen
            // and then A again, A is reported a second time; a second view applying A at once
            // finds it already noted and stays silent.
            if (BackgroundRefusalSaid() != path)
                BackgroundRefusalSaid().clear();
            // The refusal can come long after this call, since the picture may wait for the first
            // paint. The path is therefore copied, and the guarded pointer becomes null if the
            // frame is gone by then.
            refused = [path, frame = QPointer<QWidget>(FView.Frame())](Metafile::TRefusal why) {
                if (BackgroundRefusalSaid() == path)
                    return;
                // Noted before the message opens, so a refusal from another view that arrives
                // while it is open is not reported too.
                BackgroundRefusalSaid() = path;
                AppMessageBox(PictureNotShownText(QDir::toNativeSeparators(path), why),
                              MB_OK | MB_ICONWARNING, frame.data());
            };
        }
        RvSetBackgroundImage(FReader, path, TBackgroundTime::AfterFirstPaint, std::move(refused));
    }
    FBackgroundImage = path;
    FReader.viewport()->update();
}

void TVersePainter::SetHoverVerse(int verse) {
    // Each mouse move over a verse ends here, so the reader is repainted only when the verse
    // really changes.
    if (verse == FHoverVerse)
        return;
    FHoverVerse = verse;
    FReader.viewport()->update();
}

bool TVersePainter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched == FReader.viewport()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // While the hand tool drags, the text moves under a still verse.
            if (!(FView.HandToolOn() && (mouse->buttons() & Qt::LeftButton))) {
                const QPoint at = mouse->position().toPoint();
                // A point without a verse keeps the last hover verse, so the brackets do not
                // flicker while the mouse crosses gaps between verses.
                if (const int verse = FView.VerseAtPoint(at.x(), at.y()); verse > 0)
                    SetHoverVerse(verse);
            }
        }
        break;
    case QEvent::FocusOut:
        if (watched != FView.Frame()) {
            FHoverVerse = 0;
            FReader.viewport()->update();
        }
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        // Colours derived from system colours change with the palette, so the settings are applied
        // again and the bars repainted.
        if (watched == FView.Frame())
            ApplyColors();
        break;
    default:
        break;
    }
    // The filter only observes; returning false lets each event reach its widget.
    return false;
}

TMarkSettings TVersePainter::Settings() const {
    const QString section = BibleViewSettings::ViewSectionOrGeneral(FView.IniSection());
    TMarkSettings s;
    s.ParagraphMode = Config::Read(LinksSettings::kViewParagraphMode.For(section));
    s.Paragraphs = Config::Read(LinksSettings::kViewParas.For(section));
    s.ParagraphsOnlyInParagraphMode = Config::Read(LinksSettings::kViewParasPara.For(section));
    s.Parallel = FView.ViewType() == TViewType::vtParallel;
    s.HandTool = FView.HandToolOn();
    s.NoHighlightInGrabMode = FView.ParsingHelper().FormatOptions.NoVerseHighlightInGrabMode;
    return s;
}

bool TVersePainter::OverPicture() const {
    // Both tests are needed: a style may be set while the picture is still waiting to load or
    // could not be drawn, and the marks are then painted opaque.
    return FReader.BackgroundStyle() != TBackgroundStyle::bsNoBitmap && !FReader.BackgroundBitmap().isNull();
}

TColor TVersePainter::MarkColor() const {
    return CurrentVerseColor(FActiveVerseColor, FView.ParsingHelper().BackColor, FLightOffset, FDarkOffset);
}

void TVersePainter::DrawParaBack(QPainter& painter, const TRVDocument& part, int itemNo, const QRect& rect,
                                 bool& doDefault) {
    const int current = FView.VerseAbsolute();
    // Without a current verse the paragraph hook draws nothing, neither hover brackets nor plan
    // rows.
    if (current < 1)
        return;
    const TRVStyle& sheet = FReader.Style();
    const int para = part.GetItemPara(itemNo);
    const QString styleName = para >= 0 && para < sheet.ParaStyleCount() ? sheet.ParaStyle(para).StyleName : QString();
    // Only a table passes on its name, so ordinary text that happens to read like a plan marker is
    // not taken for a plan row.
    const QString itemName = part.GetTable(itemNo) ? part.GetItemText(itemNo) : QString();
    // The view's current verse is an absolute index, while the checkpoints hold numbers within the
    // chapter, so it is converted before the comparison.
    const TParagraphMark mark = ParagraphMark(Settings(), styleName, itemName, VerseOfParagraph(part, itemNo),
                                              GlobalUtils::VerseNumberOfVerseIndex(current), FHoverVerse);
    const TColor back = FView.ParsingHelper().BackColor;
    switch (mark) {
    case TParagraphMark::None:
        return;
    case TParagraphMark::PlanStart:
    case TParagraphMark::PlanStop:
        PaintPlanRow(painter, rect, mark == TParagraphMark::PlanStart, FActiveVerseColor, back, OverPicture());
        // The plan row replaces the reader's own paragraph background. The verse marks below leave
        // doDefault as it was.
        doDefault = false;
        return;
    case TParagraphMark::HoverFrame:
    case TParagraphMark::CurrentVerse: {
        const TColor pen = MixColors(FView.ParsingHelper().FormatOptions.FontColor, back, 128);
        if (mark == TParagraphMark::HoverFrame)
            PaintHoverBrackets(painter, rect, pen);
        else
            PaintVerseBox(painter, rect, MarkColor(), pen, OverPicture());
        return;
    }
    }
}

void TVersePainter::DrawTextBack(QPainter& painter, const TRVDocument& part, int itemNo, const QRect& box) {
    const int current = FView.VerseAbsolute();
    if (current < 1)
        return;
    // Runs are compared by full reference, with book and chapter, not by verse number alone as for
    // paragraphs.
    if (!TintsTextRun(Settings(), BibleViewRules::IsIgnoredItem(part, itemNo),
                      BibleViewRules::VerseRefOfItem(part, itemNo), VerseIndexToBCV(current)))
        return;
    if (OverPicture())
        AlphaFillRect(painter, box, MarkColor());
    else
        painter.fillRect(box, ToQColor(MarkColor()));
}
