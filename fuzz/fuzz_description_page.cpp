// A module's description page as the web service sends it: any bytes shown
// in the description pane. The page reads nothing by itself: with no page
// address known no picture download starts, and every picture the page names
// shows as a placeholder.

#include "FuzzSupport.h"
#include "FuzzWidgets.h"
#include "modules/download/uFmHtmlBrowser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitWidgetApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TfmHtmlBrowser* pane = [] {
        auto* made = new TfmHtmlBrowser;
        made->resize(300, 200);
        return made;
    }();
    pane->ShowHtmlText(std::string(reinterpret_cast<const char*>(data), size));
    (void)pane->document()->size();
    FUZZ_CHECK(pane->PendingPictures() == 0);
    return 0;
}
