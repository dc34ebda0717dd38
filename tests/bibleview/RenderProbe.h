#pragma once
// Whether a Bible view rendered its passage anew: a rendering empties its
// reader and fills it again, so a mark left on the shown document is gone
// after one. (A rendering is told to no one: it is no change of place.)

#include "bibleview/uFmBibleView.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichView.h"

#include <string>

class TRenderProbe {
public:
    explicit TRenderProbe(TfmBibleView& view) : FView(view) { Mark(); }
    // Rendered since the view was last asked (or the probe made).
    bool Rendered() {
        TRVDocument& doc = FView.Reader().Document();
        const bool rendered = doc.ItemCount() == 0 || doc.GetItemTag(0) != Tag;
        Mark();
        return rendered;
    }

private:
    void Mark() {
        TRVDocument& doc = FView.Reader().Document();
        if (doc.ItemCount() > 0)
            doc.SetItemTag(0, Tag);
    }

    static constexpr const char* Tag = "render-probe";
    TfmBibleView& FView;
};
