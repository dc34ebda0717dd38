#include "markup/ui/ovRvActionsInsertHyperlinkEx.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"

#include <optional>


TrvActionInsertHyperlinkEx::TrvActionInsertHyperlinkEx(QObject* parent) : TrvActionInsertHyperlink(parent) {}

TrvActionInsertHyperlinkEx::~TrvActionInsertHyperlinkEx() = default;

void TrvActionInsertHyperlinkEx::PrepareLinkStyle(TRVTextStyle& style) const {
    TrvActionInsertHyperlink::PrepareLinkStyle(style);
    if (FUnderlineLinks)
        style.Style |= fsUnderline;
    else
        style.Style &= std::uint8_t(~fsUnderline);
}

namespace {

// Whether every selected item is text or a tab (true for no selection).
bool OnlyTextSelected(TRichViewEdit& editor) {
    if (!editor.SelectionExists())
        return true;
    TRVDocument& part = editor.CurrentList();
    int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
    if (!editor.GetSelectionBounds(startItem, startOffset, endItem, endOffset, true))
        return true;
    for (int item = startItem; item <= endItem && item < part.ItemCount(); ++item) {
        const int styleNo = part.GetItemStyle(item);
        if (styleNo < 0 && styleNo != rvsTab)
            return false;
    }
    return true;
}

// The checkpoint of the caret item when replacing the selection takes the
// whole item away (a piece of it that is left keeps the checkpoint).
std::optional<TRVCheckpoint> CheckpointReplaced(TRichViewEdit& editor) {
    TRVDocument& part = editor.CurrentList();
    int caretItem = 0, caretOffset = 0, startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
    if (!editor.SelectionExists() || !editor.CaretItem(caretItem, caretOffset)
        || !editor.GetSelectionBounds(startItem, startOffset, endItem, endOffset, true)
        || caretItem >= part.ItemCount())
        return std::nullopt;
    const TRVCheckpoint* checkpoint = part.GetCheckpoint(caretItem);
    if (!checkpoint)
        return std::nullopt;
    const bool text = part.GetItem(caretItem).IsText();
    const int first = text ? 1 : 0;
    const int last = text ? int(part.GetItemText(caretItem).size()) + 1 : 1;
    const bool fromStart = startItem < caretItem || (startItem == caretItem && startOffset <= first);
    const bool toEnd = endItem > caretItem || (endItem == caretItem && endOffset >= last);
    if (!fromStart || !toEnd)
        return std::nullopt;
    return *checkpoint;
}

} // namespace

void TrvActionInsertHyperlinkEx::ExecuteTarget(TRichViewEdit* editor) {
    if (!editor)
        return;
    QString target = GetHyperlinkTarget(*editor);
    const bool insertNew = target.isEmpty() || OnlyTextSelected(*editor);
    const QString selected = editor->GetSelText();
    QString text = selected.contains(u'\r') || selected.contains(u'\n') ? QString() : selected;
    bool proceed = true;
    if (OnHyperlinkForm)
        OnHyperlinkForm(this, insertNew, text, target, proceed);
    if (!proceed)
        return;

    const int textStyle = editor->CurTextStyleNo();
    if (insertNew && text != selected) {
        const std::optional<TRVCheckpoint> checkpoint = CheckpointReplaced(*editor);
        const int linkStyle = target.isEmpty() ? GetNormalStyleNo(*editor, textStyle)
                                               : GetHyperlinkStyleNo(*editor, textStyle);
        editor->BeginUndoGroup();
        // The style of the text typed next is set on a caret without a
        // selection (with one, the editor would restyle the selection).
        editor->DeleteSelection();
        editor->SetCurTextStyleNo(linkStyle);
        // The checkpoint of a replaced item goes to the new link text.
        editor->InsertStringTag(text, TargetToTag(target), checkpoint ? &*checkpoint : nullptr);
        editor->SetCurTextStyleNo(textStyle);
        editor->EndUndoGroup();
        return;
    }
    // The style of the text typed next is untouched here: setting the link
    // changes only the selected text.
    SetTags(*editor, target);
}
