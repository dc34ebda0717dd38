#pragma once
// The verses of one or several passages for the hover pop-up: those of a
// verse link, a cross reference, a search hit or a verse-list entry, in the
// Bible of the link and, on request, in the extra Bibles the user chose
// ([general] "popup.extra.bibles"), each passage optionally under a heading
// line that links to it. The passages are rendered by the chapter renderer
// under the hosting view's display options, without the parts that do not
// fit a pop-up (cross references, footnotes, header and footer, headings,
// commentaries).

#include "foundation/base/ovColors.h"
#include "foundation/versification/ovConst.h"
#include "markup/render/ViewOptions.h"
#include "store/TVolumes.h"

#include <QString>
#include <functional>

class TRVDocument;

namespace RvBibleUtil {

// Appends the passages to the pop-up's document, which the caller hands
// over empty and formats afterwards; a passage naming a whole chapter is
// widened to its verses. refs: search hits to mark (may be empty). view:
// the hosting view's display options and popup the pop-up's settings, both
// read by the caller (LoadViewOptions, ReadPopupSettings). A Bible that
// holds neither end of a passage shows only its heading for it. Returns the
// background colour of the view's options, for the pop-up window.
TColor RenderPopup(TRVDocument& document, const TVolumePtr& volume, const TBCVRs& ranges,
                   const TVsRefArray& refs, bool showHeadings, const TViewOptions& view,
                   const TPopupSettings& popup, bool withExtraBibles);

// Whether a Shift key is down now, for "popup.extra.bibles.shift". The
// default asks the desktop (false without a GUI application); returns the
// previous test, none restores the default.
using TShiftKeyTest = std::function<bool()>;
TShiftKeyTest SetShiftKeyTest(TShiftKeyTest test);

} // namespace RvBibleUtil
