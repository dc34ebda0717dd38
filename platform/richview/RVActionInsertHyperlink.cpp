/*
 * Turns selected text into links and back by switching its text styles and storing the target in
 * the item tags. A link is recognised by the Jump flag of its style, while its target lives in the
 * tag, so SetTags changes both and GetHyperlinkTarget checks the style before it reads the tag.
 * Derived actions supply ExecuteTarget and may replace the tag coding and the link look.
 */
#include "platform/richview/RVActionInsertHyperlink.h"

#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"

#include <utility>

TrvActionInsertHyperlink::TrvActionInsertHyperlink(QObject* parent) : QAction(parent), FFontStyle(fsUnderline) {
    connect(this, &QAction::triggered, this, [this] {
        if (!isEnabled() || !isVisible())
            return;
        // FControl turns null when its editor is destroyed, and the focused view then steps in; if
        // that is not an editor, nothing runs.
        TRichViewEdit* target = FControl ? FControl.data() : qobject_cast<TRichViewEdit*>(TRichView::FocusedView());
        if (target)
            ExecuteTarget(target);
    });
}

TrvActionInsertHyperlink::~TrvActionInsertHyperlink() = default;

TRichViewEdit* TrvActionInsertHyperlink::Control() const { return FControl; }
void TrvActionInsertHyperlink::SetControl(TRichViewEdit* editor) { FControl = editor; }

// An override needs a matching TagToTarget, since GetHyperlinkTarget reads back what SetTags
// stored through this.
std::string TrvActionInsertHyperlink::TargetToTag(const QString& target) const { return WideToUTF8(target); }

QString TrvActionInsertHyperlink::TagToTarget(const std::string& tag) const { return UTF8ToWide(tag); }

bool TrvActionInsertHyperlink::UnderlinesLinks() const { return FFontStyle & fsUnderline; }

// The font bits are added to those the style has, so bold text stays bold as a link.
void TrvActionInsertHyperlink::PrepareLinkStyle(TRVTextStyle& style) const {
    style.Jump = true;
    style.Color = FColor;
    style.HoverColor = FHoverColor;
    style.Style |= FFontStyle;
}

QString TrvActionInsertHyperlink::GetHyperlinkTarget(TRichViewEdit& editor) const {
    TRVDocument& part = editor.CurrentList();
    const TRVStyle& sheet = std::as_const(editor.Style());
    const auto isLink = [&](int item) {
        const int styleNo = part.GetItemStyle(item);
        return styleNo >= 0 && styleNo < sheet.TextStyleCount() && sheet.TextStyle(styleNo).Jump;
    };
    int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
    if (!editor.SelectionExists()) {
        if (editor.CaretItem(startItem, startOffset) && startItem < part.ItemCount() && isLink(startItem))
            return TagToTarget(part.GetItemTag(startItem));
        return {};
    }
    if (!editor.GetSelectionBounds(startItem, startOffset, endItem, endOffset, true))
        return {};
    for (int item = startItem; item <= endItem && item < part.ItemCount(); ++item) {
        // An end that only touches an item does not select it.
        const bool text = part.GetItem(item).IsText();
        const int length = text ? int(part.GetItemText(item).size()) : 1;
        // Text offsets run from 1 to length + 1: in "abc" a start at 4 or an end at 1 selects none
        // of it.
        if (item == startItem && startOffset >= (text ? length + 1 : 1))
            continue;
        if (item == endItem && endOffset <= (text ? 1 : 0))
            continue;
        if (isLink(item))
            return TagToTarget(part.GetItemTag(item));
    }
    return {};
}

int TrvActionInsertHyperlink::GetHyperlinkStyleNo(TRichViewEdit& editor, int styleNo) const {
    TRVStyle& sheet = editor.Style();
    if (styleNo < 0 || styleNo >= sheet.TextStyleCount())
        styleNo = editor.CurTextStyleNo();
    // Works on a copy; the sheet's own style stays as it is, and the changed one gets a number
    // through AddTextStyleIfNeeded.
    TRVTextStyle style = std::as_const(sheet).TextStyle(styleNo);
    if (style.Jump)
        return styleNo;
    PrepareLinkStyle(style);
    return sheet.AddTextStyleIfNeeded(style);
}

int TrvActionInsertHyperlink::GetNormalStyleNo(TRichViewEdit& editor, int styleNo) const {
    TRVStyle& sheet = editor.Style();
    if (styleNo < 0 || styleNo >= sheet.TextStyleCount())
        return 0;
    TRVTextStyle style = std::as_const(sheet).TextStyle(styleNo);
    if (!style.Jump)
        return styleNo;
    style.Jump = false;
    // The colour from before the link is not recorded anywhere, so text style 0 supplies it.
    style.Color = std::as_const(sheet).TextStyle(0).Color;
    style.HoverColor = clNone;
    style.HoverBackColor = clNone;
    style.HoverEffects = 0;
    if (UnderlinesLinks())
        style.Style &= std::uint8_t(~fsUnderline);
    return sheet.AddTextStyleIfNeeded(style);
}

void TrvActionInsertHyperlink::SetTags(TRichViewEdit& editor, const QString& target) const {
    if (!editor.SelectionExists())
        return;
    // The group makes the style change and the tag change one undo step. Each style number in the
    // selection is converted by itself, so mixed formatting survives. For an empty target
    // TargetToTag is not called, and the tag is simply emptied.
    editor.BeginUndoGroup();
    if (target.isEmpty())
        editor.ApplyStyleConversion([&](int styleNo) { return GetNormalStyleNo(editor, styleNo); });
    else
        editor.ApplyStyleConversion([&](int styleNo) { return GetHyperlinkStyleNo(editor, styleNo); });
    editor.SetSelectionTag(target.isEmpty() ? std::string() : TargetToTag(target));
    editor.EndUndoGroup();
}
