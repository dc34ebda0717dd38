#pragma once
// The sample-module maker's reader of the markup in the exports' entries
// (OSIS and TEI) into the rich text of a topic, kept apart from the tool so
// that its fuzz target reads what the tool reads.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

class TRVDocument;

// A topic's content: its RTF and its plain text for the search index.
struct TContent {
    std::string Rtf;
    QString Plain;
    QString FirstOrth; // the text of the first <orth> without a type (Strong's entries)
};

// Builds a document from OSIS or TEI markup: paragraphs at <lb/>, <p>,
// paragraph ends and titles; bold and italic from <hi> and the parts of a
// dictionary entry; verse references as "ov://bible?b.c.v[-b.c.v]" links.
// Other elements keep their text; a transcription in beta code is dropped.
class TMarkupReader {
public:
    TContent Read(std::string_view markup);

private:
    // The styles of the sheet every topic is written with.
    enum TStyleNo { Normal = 0, Bold = 1, Italic = 2, Link = 3 };

    struct TOpen {
        std::string Name;
        int Style = Normal;
        std::string LinkTag;
        bool Hidden = false;
        bool Orth = false;
    };

    int StyleNo() const { return FOpen.empty() ? Normal : FOpen.back().Style; }
    std::string CurrentLink() const { return FOpen.empty() ? std::string() : FOpen.back().LinkTag; }
    bool Hidden() const { return !FOpen.empty() && FOpen.back().Hidden; }

    void AppendText(std::string_view text);
    void Flush();
    void Paragraph();

    TRVDocument* FDoc = nullptr;
    std::vector<TOpen> FOpen;
    std::string FRun, FRunTag, FPlain, FOrthText;
    int FRunStyle = Normal;
    bool FNewPara = true, FLastBlank = true, FOrth = false;
};

