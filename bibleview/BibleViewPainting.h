#pragma once
// The Bible view's marks behind the text: the current verse (a rounded box
// around a whole verse paragraph, or tinted runs where verses share
// paragraphs), rounded brackets around the verse under the mouse, and the
// head and foot rows of a reading-plan passage. The rules are plain
// functions; TVersePainter paints them through the reader's paint hooks and
// keeps the view's colour state and hover verse.

#include "foundation/base/ovColors.h"
#include "foundation/versification/ovConst.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QIcon;
class QPainter;
class QRect;
class TRVDocument;
class TRichView;
class IVersePainterHost;

namespace BibleViewPainting {

// "dbv.active.verse.color" with this value: no fixed colour, the mark is
// derived from the background.
inline constexpr TColor DerivedColorMarker = 0x878987;
inline constexpr int DefaultLightOffset = -20;
inline constexpr int DefaultDarkOffset = 40;

// The colour of the current-verse mark: the fixed colour unless it is the
// marker; else the background (a system colour resolved) with the dark
// offset added to each channel on a dark background, the light offset on a
// light one, each channel clamped to 0..255.
TColor CurrentVerseColor(TColor fixedColor, TColor backColor, int lightOffset, int darkOffset);

// Each channel: back + (fore - back) x weight / 255 (both resolved).
TColor MixColors(TColor fore, TColor back, int weight);

// The colour the view's left bars (the view toolbar, the verse buttons) are
// filled with: the reader's colour (the window colour for none), lightened
// by 70 on each channel when it is dark but neither black nor the window
// colour; clNone over a background picture, where the bars keep their own
// look.
TColor LeftDockColor(TColor readerColor, bool overPicture);

// What the marks depend on besides the verse numbers; the settings are read
// at each paint.
struct TMarkSettings {
    bool ParagraphMode = false; // "dbv.paragraph.mode" (the renderer's default)
    bool Paragraphs = true;     // "dbv.paras"
    bool ParagraphsOnlyInParagraphMode = true; // "dbv.paras.para"
    bool Parallel = false;
    bool HandTool = false;
    bool NoHighlightInGrabMode = false; // "dbv.no.verse.highlight.in.grab.mode"
};

// Every verse is a paragraph of its own and the current one is boxed
// whole (verse mode, not parallel, paragraph marks not forced into verse
// mode, the mark not suppressed by the hand tool).
bool BoxesWholeVerses(const TMarkSettings& settings);
// A paragraph of one verse: verse mode, not parallel, and a style of the
// renderer's verse paragraphs (named "Bible Text...").
bool IsVerseParagraph(const TMarkSettings& settings, const QString& paraStyleName);

// The verse a paragraph shows: of its first verse checkpoint (the renderer
// opens each verse paragraph with an empty item before the verse's
// checkpoint), else of its first item.
int VerseOfParagraph(const TRVDocument& part, int firstItem);

enum class TParagraphMark { None, CurrentVerse, HoverFrame, PlanStart, PlanStop };

// The mark of a painted paragraph: verse is the verse of its first item
// (0 for none); itemName the name of the item (a table's, for the
// reading-plan rows).
TParagraphMark ParagraphMark(const TMarkSettings& settings, const QString& paraStyleName, const QString& itemName,
                             int verse, int currentVerse, int hoverVerse);

// Whether a run of text is tinted as part of the current verse: only where
// verses are not boxed whole, never for ignored text, and only for the
// run's own verse being the current one.
bool TintsTextRun(const TMarkSettings& settings, bool ignoredItem, TBCV runVerse, TBCV currentVerse);

// ---- Painting ----------------------------------------------------------

// The rectangle the box and brackets are drawn on: 3 pixels wider on
// each side, 1 pixel higher and lower.
QRect WidenedRect(const QRect& paragraph);
// The filled rounded box (corners 8 x 8) with its outline; over a picture
// the fill is translucent.
void PaintVerseBox(QPainter& painter, const QRect& paragraph, TColor fill, TColor outline, bool overPicture);
// Only the rounded left and right ends of the box's outline.
void PaintHoverBrackets(QPainter& painter, const QRect& paragraph, TColor outline);
// The reading-plan head (start) or foot row: a gradient from the tint of
// the current-verse colour to the background, with a line on its outer
// edge; over a picture the background colour, translucent.
void PaintPlanRow(QPainter& painter, const QRect& rect, bool start, TColor verseColor, TColor backColor,
                  bool overPicture);

// An icon of a short text, for commands without a picture of the style.
QIcon TextIcon(const QString& text);

} // namespace BibleViewPainting

// Paints the marks of one Bible view through its reader's paragraph and
// text hooks, tracks the verse under the mouse (cleared when the reader
// loses the focus) and applies the view's colour settings.
class TVersePainter : public QObject {
public:
    // Lives no longer than the view and its reader.
    TVersePainter(IVersePainterHost& view, TRichView& reader);
    ~TVersePainter() override;

    // The current-verse colour, the offsets and the background picture from
    // the settings; the view repaints.
    void ApplyColors();
    // The reader's background style (its stored number) and picture; a
    // name without a colon lies below the program folder; empty: none. A
    // picture that cannot be drawn shows none; chosen (the settings name
    // another picture than before) says why in a message, once however many
    // views apply the same choice.
    void ApplyBackground(int style, const QString& image, bool chosen = false);
    // The picture shown, as a full path; empty for none.
    const QString& BackgroundImage() const { return FBackgroundImage; }
    TColor ActiveVerseColor() const { return FActiveVerseColor; }
    int HoverVerse() const { return FHoverVerse; }
    // Repaints the reader when the verse changes.
    void SetHoverVerse(int verse);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BibleViewPainting::TMarkSettings Settings() const;
    bool OverPicture() const;
    TColor MarkColor() const;
    void DrawParaBack(QPainter& painter, const TRVDocument& part, int itemNo, const QRect& rect, bool& doDefault);
    void DrawTextBack(QPainter& painter, const TRVDocument& part, int itemNo, const QRect& box);

    IVersePainterHost& FView;
    TRichView& FReader;
    TColor FActiveVerseColor = BibleViewPainting::DerivedColorMarker;
    int FLightOffset = BibleViewPainting::DefaultLightOffset;
    int FDarkOffset = BibleViewPainting::DefaultDarkOffset;
    int FHoverVerse = 0;
    QString FBackgroundImage;
    // The view's settings section and the picture it named when the
    // colours were last applied.
    std::optional<std::pair<QString, QString>> FBackgroundSetting;
    std::function<void(TRichView*, QPainter&, const TRVDocument&, int, int, const QRect&, bool, bool&)>
        FPreviousTextHook;
};
