/*
 * Fills a view with text, scrolls it to a checkpoint and sizes its pictures, keeping no state
 * between calls.
 */
#include "markup/ui/ovRvBibleView.h"

#include "markup/document/RvBibleDoc.h"
#include "markup/document/ovRvDocFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richview/TRichView.h"

#include <QStyle>

namespace RvBibleUtil {

void ShowPlainText(TRichView& view, const QString& text) {
    view.Clear();
    view.Document().AddNL(text, 0, 0);
    view.Format();
}

bool ShowRtfText(TRichView& view, const std::string& rtf) {
    view.Clear();
    const bool read = LoadRTF(view.Document(), rtf, view.OnReadHyperlink());
    // Formats even after a failed read, since the old content is already cleared.
    view.Format();
    return read;
}

bool ScrollToCheckpoint(TRichView& view, const TRVCheckpoint* checkpoint) {
    if (!checkpoint)
        return false;
    TRVDocument* found = nullptr;
    int foundItem = -1;
    RvForEachItem(view.Document(), 0, -1, true, [&](TRVDocument& part, int itemNo) {
        // Checkpoints are compared by address, so the pointer must come from this view's document;
        // an equal copy would not match. Returning false ends the walk.
        if (part.GetCheckpoint(itemNo) != checkpoint)
            return true;
        found = &part;
        foundItem = itemNo;
        return false;
    });
    if (!found)
        return false;
    const std::optional<int> y = view.GetCheckpointY(*found, foundItem);
    if (!y)
        return false;
    view.ScrollTo(*y);
    return true;
}

bool FitPicturesToView(TRichView& view, bool allowAutoResize, int mode, TSetSizes setSizes) {
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a viewport 800 wide and a scroll bar of 17, pictures get 778 pixels.
    const int width = view.viewport()->width() - scrollBar - 5;
    const int height = view.viewport()->height() - scrollBar - 5;
    return FitPicturesToRoom(view.Document(), width, height, allowAutoResize, mode, setSizes);
}

} // namespace RvBibleUtil
