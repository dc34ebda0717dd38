/*
 * Holds the one installed print preview and sends requests to it, or to the plain preview when
 * there is none.
 */
#include "bibleview/PrintPreviewService.h"

#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/TRichView.h"

namespace {
// Not owned: replacing it deletes nothing, so whoever installs a preview keeps it alive.
IPrintPreview* ThePreview = nullptr;
} // namespace

IPrintPreview* SetPrintPreview(IPrintPreview* preview) {
    IPrintPreview* previous = ThePreview;
    ThePreview = preview;
    return previous;
}

IPrintPreview* GetPrintPreview() {
    return ThePreview;
}

void ShowDocumentPrintPreview(TRichView& source, const TPrintPreviewRequest& request, QWidget* parent) {
    if (ThePreview) {
        ThePreview->ShowPreview(source, request, parent);
        return;
    }
    TPrintOptions options;
    // The plain preview gets only this option of the request.
    options.WhiteTables = request.WhiteTables;
    ShowPrintPreview(source, options, parent);
}

QFont PrintStyleFont(const TRichView& source, int styleNo) {
    const TRVStyle& sheet = source.Style();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    // An unknown style number gives Arial 10.
    if (styleNo < 0 || styleNo >= sheet.TextStyleCount())
        return font;
    const TRVTextStyle& style = sheet.TextStyle(styleNo);
    font.setFamily(style.FontName);
    // SizeDouble counts half points: 21 gives 10.5.
    font.setPointSizeF(style.SizeDouble / 2.0);
    font.setBold(style.Style & fsBold);
    font.setItalic(style.Style & fsItalic);
    return font;
}
