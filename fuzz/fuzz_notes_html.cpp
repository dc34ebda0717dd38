// Texts that arrive as HTML and the small escapes of module text and links:
// notes of the previous version (their old link forms rewritten, then
// converted by their format: plain text escaped, HTML through the HTML
// converter), texts shown in the information window (HTML in a code page
// its meta tag names, RTF, plain text), and the escapes of RTF, HTML
// entities, URLs and attribute values. Escapes read back what they wrote.
// Input: one byte (the note's format), then the text.

#include "FuzzSupport.h"
#include "FuzzWidgets.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "markup/ui/uHtmlViewer.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVHtmlImport.h"
#include "store/V2Database.h"
#include "store/V2NotesMigration.h"


namespace {

// One record of the old notes table.
class TNoteRow final : public IV2Table {
public:
    explicit TNoteRow(int format) : FFormat(format) {}
    void First() override {}
    void Next() override {}
    bool Eof() const override { return false; }
    int RecordCount() const override { return 1; }
    TV2FieldType FieldType(const std::string&) const override { return TV2FieldType::Integer; }
    int AsInteger(const std::string& field) const override {
        if (field == "Format")
            return FFormat;
        throw EV2DatabaseError("no field " + field);
    }
    std::string AsString(const std::string& field) const override { return std::to_string(AsInteger(field)); }

private:
    int FFormat;
};

// HTML to RTF through the document model: the HTML import, then the RTF
// writer.
std::string HtmlToRtf(const std::string& html) {
    TRVStyle sheet;
    TRVDocument part(sheet);
    if (!ImportHtml(part, QString::fromUtf8(html), QString()))
        throw Exception("HTML not read");
    return SaveRTF(part);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitWidgetApplication();
    SetHtmlToRtfFactory([] { return THtmlToRtf(HtmlToRtf); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8000)
        return 0;
    const int format = data[0] % 6;
    const std::string text(Fuzz::Bytes(data + 1, size - 1));
    using namespace GlobalUtils;

    const std::string rewritten = RewriteV2Links(text);
    TV2NoteTextConverter converter;
    converter.Convert("Text", rewritten, TNoteRow(format));

    // Kept to the end of the process: widgets outlive Qt's own statics badly.
    static TfrmHtmlViewer& viewer = *new TfrmHtmlViewer;
    viewer.ShowText(text);

    FUZZ_CHECK(UnescapeRtf(EscapeRtf(text)) == text);
    UnescapeRtf(text);
    DecodeHtmlEntities(text);
    FUZZ_CHECK(URLDecode(URLEncode(text)) == text);
    URLDecode(text);
    for (const bool trim : {false, true}) {
        ExtractAttrValue(text, "href", trim);
        ExtractAttrValue(text, "", trim);
    }
    const QString wide = UTF8ToWide(text);
    ExtractAttrValueW(wide, u"value");
    ExtractPipeValue(wide, u"_STRONG_");
    FUZZ_CHECK(UnescapeQueryChars(EscapeQueryChars(wide)) == wide || wide.contains(u'%'));
    return 0;
}
