#pragma once
// The print preview as the views reach it: the Bible view, the verse list
// and the book view hand it their reader; the program installs the window
// (prefs/print). Without one installed, the plain preview of the print
// layer (ShowPrintPreview) serves.

#include <QFont>

class QWidget;
class TRichView;

struct TPrintPreviewRequest {
    // Tables and their cells printed on white.
    bool WhiteTables = false;
    // The "Bible header/footer" check box offered (the Bible view while it
    // shows its header and footer).
    bool OfferBibleHeaderFooter = false;
    // The font of the page headers and footers (one of the caller's text
    // styles).
    QFont HeaderFooterFont;
};

class IPrintPreview {
public:
    virtual ~IPrintPreview() = default;
    // Prepares the reader's document and shows the preview modally.
    virtual void ShowPreview(TRichView& source, const TPrintPreviewRequest& request, QWidget* parent) = 0;
};

// Installs the preview (nullptr: none); answers the one installed before.
IPrintPreview* SetPrintPreview(IPrintPreview* preview);
IPrintPreview* GetPrintPreview();

// The preview installed, or the plain one.
void ShowDocumentPrintPreview(TRichView& source, const TPrintPreviewRequest& request, QWidget* parent);
// The font of a text style of the reader's sheet.
QFont PrintStyleFont(const TRichView& source, int styleNo);
