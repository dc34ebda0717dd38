#pragma once
// Operations of the Bible rendering utilities that need the view: showing
// a plain or RTF text, scrolling to a checkpoint, fitting pictures to the
// view. The ones over the document alone are in
// markup/document/RvBibleDoc.h.

#include "markup/document/RvBibleDoc.h"

#include <QString>
#include <string>

class TRichView;
struct TRVCheckpoint;

namespace RvBibleUtil {

// Clears the view, adds the text as one paragraph (text and paragraph
// style 0) and formats.
void ShowPlainText(TRichView& view, const QString& text);
// Clears the view, reads the RTF and formats; whether the RTF was read.
bool ShowRtfText(TRichView& view, const std::string& rtf);
// Scrolls the checkpoint (document or table cell) to the top of the view;
// false when the view has no such checkpoint or has not laid it out.
bool ScrollToCheckpoint(TRichView& view, const TRVCheckpoint* checkpoint);
// Sizes the pictures that stand alone on their line to the view's client
// area less a scroll bar and 5 pixels (see RvBibleUtil::FitPicturesToRoom);
// allowAutoResize is the module's "images.allow.autoresize", true without
// a module. True when any size changed; the caller formats. setSizes as
// RvBibleUtil::FitPicturesToRoom's.
bool FitPicturesToView(TRichView& view, bool allowAutoResize, int mode, TSetSizes setSizes = TSetSizes::Fitted);

} // namespace RvBibleUtil
