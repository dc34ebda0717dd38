/*
 * Builds the content of a hover pop-up by going through the Bibles and, within each, through the
 * passages. One parsing helper serves the whole run: its options are loaded again when the Bible
 * changes, while its base font is set for each Bible. Headings are composed as RTF and loaded into
 * the document, and the verses go through the chapter renderer. The styles must be prepared before
 * the first passage, and the hover look is applied after the last one. The replaceable Shift test
 * is the only state that outlives a call.
 */
#include "markup/render/PopupRenderer.h"

#include "foundation/program/ovGlobals.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/render/ChapterRenderer.h"
#include "markup/render/PassageOptions_p.h"
#include "markup/rtf/BibleStyles.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QGuiApplication>

namespace RvBibleUtil {

namespace {

// The colour the pop-up adds after the document's own.
constexpr TColor PopupExtraColor = 0xE2401D;

// One test for the whole program, created on first use. An empty function means that the keyboard
// is asked.
TShiftKeyTest& ShiftKeyTest() {
    static TShiftKeyTest test;
    return test;
}

bool ShiftKeyDown() {
    if (const TShiftKeyTest& test = ShiftKeyTest())
        return test();
    // The cast gives null both when no application exists and when it is one without a GUI; in
    // neither case can the keyboard be queried.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Asks for the keys held at this moment, not those of the last event received, which matters
    // when a pop-up opens without a key event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// The options of the pop-up over the view's: loaded again for each Bible,
// so that every Bible is rendered with its own rules and direction.
void LoadPopupOptions(TParsingHelper& helper, const TViewOptions& view, const TPopupSettings& popup,
                      const TVolumePtr& volume) {
    LoadViewOptionsFor(helper, view, volume);
    TBibleFormatOptions& o = helper.FormatOptions;
    // A switch without a value leaves the view's choice alone; one with a value replaces it, even
    // when that value is false.
    if (popup.ShowStrongs)
        o.ShowStrongs = *popup.ShowStrongs;
    if (popup.ShowMorph)
        o.ShowMorph = *popup.ShowMorph;
    SwitchOffChapterParts(o);
    o.ShowInlineCmts = false;
    o.ShowCmtLinks = false;
    o.UserHighlights = FirstUserHighlights();
}

// Starts with the link's own Bible, so the result is never empty. Duplicates are removed at the
// end because the user's list may name that Bible again or repeat one.
TVolumes PopupBibles(const TVolumePtr& volume, const TPopupSettings& popup, bool withExtraBibles) {
    TVolumes bibles{volume};
    const TVolumeManager* manager = VolumeManager();
    if (!withExtraBibles || !manager)
        return bibles;
    // Shift matters only when the setting asks for it; otherwise the extra Bibles are added
    // without a key.
    if (popup.ExtraBiblesShift && !ShiftKeyDown())
        return bibles;
    TVolumes extra;
    manager->ParseVolumeList(popup.ExtraBibles, u',', extra);
    bibles.insert(bibles.end(), extra.begin(), extra.end());
    return TVolumeManager::RemoveDuplicates(bibles);
}

// The heading line of a passage in one Bible, as RTF text in UTF-8.
std::string HeadingLine(const TBCVR& range, const QString& alignment, const QString& shortTitle) {
    // The reference and the title are escaped because a brace or backslash in them would break the
    // RTF around them. RTF counts font sizes in half points, so \fs20 is 10 points and \fs16 is 8.
    const QString link = QStringLiteral("{\\b }{\\field{\\*\\fldinst HYPERLINK \"ov://bible.*?id=")
                       + QString::fromStdString(BCVRToDottedStr(range)) + QStringLiteral("\"}{\\fldrslt\\cf9 ")
                       + GlobalUtils::EscapeRtfW(GlobalUtils::BCVRToDisplayText(range, 1)) + QStringLiteral("}}");
    const QString line = u'{' + alignment + QStringLiteral("\\fs20\\b0 ") + link + QStringLiteral(" {\\fs16\\cf10  (")
                       + GlobalUtils::EscapeRtfW(shortTitle) + QStringLiteral(")}}\\par");
    return line.toStdString();
}

} // namespace

// Hands back the old test so that a caller can restore it later by passing it in again.
TShiftKeyTest SetShiftKeyTest(TShiftKeyTest test) {
    TShiftKeyTest previous = std::move(ShiftKeyTest());
    ShiftKeyTest() = std::move(test);
    return previous;
}

TColor RenderPopup(TRVDocument& document, const TVolumePtr& volume, const TBCVRs& ranges,
                   const TVsRefArray& refs, bool showHeadings, const TViewOptions& view,
                   const TPopupSettings& popup, bool withExtraBibles) {
    if (!volume)
        return clNone;
    // A copy, because widening chapters changes the list in place and the caller's ranges must
    // stay as they are.
    TBCVRs passages = ranges;
    ExpandChapterBCVRs(passages);

    TParsingHelper helper;
    LoadPopupOptions(helper, view, popup, volume);
    BuildColorList(helper);
    helper.ColorList.push_back(PopupExtraColor);
    PrepareBibleStyles(document, volume, helper);
    const QString& fallbackFont = view.FontName;

    const TVolumes bibles = PopupBibles(volume, popup, withExtraBibles);
    // Only one passage in one Bible is centred. Two passages, or one passage in two Bibles, are
    // aligned by reading direction with 5 points above each heading (\sb100, in twentieths of a
    // point).
    const bool single = passages.size() == 1 && bibles.size() == 1;
    for (size_t b = 0; b < bibles.size(); ++b) {
        const TVolumePtr& bible = bibles[b];
        // The options of the link's own Bible were loaded above, so only the others need loading.
        if (bible != volume)
            LoadPopupOptions(helper, view, popup, bible);
        const QString font = bible->GetFontName();
        helper.BaseFontName = font.isEmpty() ? fallbackFont : font;
        const QString alignment = single                      ? QStringLiteral("\\qc")
                                : bible->Properties().R2L() ? QStringLiteral("\\qr\\sb100")
                                                              : QStringLiteral("\\ql\\sb100");
        for (size_t r = 0; r < passages.size(); ++r) {
            const TBCVR& range = passages[r];
            if (showHeadings) {
                helper.ColorList.push_back(helper.FormatOptions.HeaderColor);
                LoadRTF(document, helper.BuildRtfDocument(HeadingLine(range, alignment, bible->ShortTitle()), 10));
            }
            const int first = BCVToVerseIndex(range.First);
            const int last = range.Last ? BCVToVerseIndex(range.Last) : first;
            // One end found is enough to render: a Bible that has the first verse of a range but
            // not the last still shows what it has. The heading has been written by now and stays.
            if (!bible->HasVerse(first) && !bible->HasVerse(last))
                continue;
            // With 2 Bibles and 3 passages this is true only for b = 1 and r = 2.
            const bool lastPassage = b + 1 == bibles.size() && r + 1 == passages.size();
            RenderRange(document, bible, range, refs, helper, lastPassage);
            // Done after each passage, so that empty lines at its end don't add to the gap before
            // the next heading.
            TrimTrailingEmptyLines(document);
        }
    }

    // Waits until the passages are in, so that styles added while rendering are covered too. The
    // hover colour equals the normal one, so a link under the mouse changes only by its underline.
    TRVStyle& sheet = document.Style();
    for (int i = 0; i < sheet.TextStyleCount(); ++i) {
        TRVTextStyle& style = sheet.TextStyle(i);
        style.HoverColor = style.Color;
        style.HoverEffects = rvheUnderline;
    }
    return helper.BackColor;
}

} // namespace RvBibleUtil
