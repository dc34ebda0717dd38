#pragma once
// Turns HTML note bodies into RTF: the HTML import reads the body into a
// document of its own and the RTF writer saves that document, every link
// as a HYPERLINK field whose target is the link's href. One converter
// serves any number of conversions (the notes migration makes one per run).
// No window is involved, so none is needed as a host. GUI thread only: the
// import lays out text with the application's fonts. A body with pictures
// in it (given in the page itself) is written behind the waiting work, as
// the GUI thread cannot wait for a picture: a Cancel gives up the pictures'
// bodies of the rest of the run, each converted to nothing.

#include <memory>
#include <string>

class TRVStyle;
class TRVDocument;

class THtml2RtfConverter {
public:
    THtml2RtfConverter();
    ~THtml2RtfConverter();
    THtml2RtfConverter(const THtml2RtfConverter&) = delete;
    THtml2RtfConverter& operator=(const THtml2RtfConverter&) = delete;

    // The HTML (UTF-8) as RTF; empty when the body gave nothing. A body
    // without a content-type declaration ("content=" in any case) is first
    // wrapped in a page that declares UTF-8. Empty too when its pictures'
    // wait was given up.
    std::string Convert(const std::string& html);

private:
    std::unique_ptr<TRVStyle> FStyle;
    std::unique_ptr<TRVDocument> FDocument;
    // A wait for pictures was given up: the later bodies with pictures too.
    bool FPicturesGivenUp = false;
};
