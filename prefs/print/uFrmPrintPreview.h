#pragma once
// The "Print preview" window through which all printing goes: a copy of a
// view's document (or of its selection) in a hidden reader, its text sizes
// shifted by the slider, the Bible header and footer left out on request,
// pages with the headers and footers of section "print", page setup, zoom,
// page navigation and printing.

#include "bibleview/PrintPreviewService.h"
#include "foundation/ui/ovForms.h"
#include "platform/metafile/PictureHelper.h"

#include <QDateTime>
#include <QFont>
#include <QPrinter>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMainWindow;
class QPrintDialog;
class QPrintPreviewWidget;
class QSlider;
class QToolBar;
class TRVPrint;
class TfrmPageSetup;
class TRVStyle;
class TRichView;
class TTntCustomIniFile;

class TfrmPrintPreview : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmPrintPreview(QWidget* owner = nullptr);
    ~TfrmPrintPreview() override;

    void SetBibleHeaderFooterVisible(bool visible);
    // Prepares the document: a caller's source (reuse false), or the last
    // source again (no source); false when no printer is installed or the
    // document could not be prepared (the user is told), or the wait for its
    // pictures was given up before the preview showed (nothing to show).
    bool LoadDocument(TRichView* source, bool reuse, bool whiteTables);

    // Prints pages first to last (0: from the first / to the last) of the
    // prepared document on the printer, titled "Orvanto".
    bool PrintTo(QPrinter& printer, int copies, bool collate, int first = 0, int last = 0);
    int PageCount() const;

    // Runs the print dialog (tests answer it themselves).
    std::function<bool(QPrintDialog& dialog)> ExecPrintDialog;
    // Runs the page-setup dialog; true for OK.
    std::function<bool(QDialog& dialog)> ExecPageSetup;
    // The clock of the "%d" and "%t" placeholders.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    QFont HeaderFooterFont;

    // What a notch of the mouse wheel scrolls the pages, in pixels.
    static constexpr int WheelStep = 15;

    // The controls (tests drive them). The tool bars stand in an inner main
    // window around the pages, where the user may move them.
    QMainWindow* dckBars = nullptr;
    QToolBar *tbMain = nullptr, *tbOptions = nullptr;
    QAction *actPrint = nullptr, *actPageSetup = nullptr, *actActualSize = nullptr, *actFitWidth = nullptr,
            *actFitPage = nullptr, *actFirst = nullptr, *actPrior = nullptr, *actNext = nullptr,
            *actLast = nullptr, *actClose = nullptr;
    QComboBox* cbPages = nullptr;
    QLabel* lblFontSize = nullptr;
    QSlider* trackBar = nullptr;
    QCheckBox *chkSelection = nullptr, *chkHeaderFooter = nullptr;
    QPrintPreviewWidget* RVpp = nullptr;

    TRichView& Reader() const { return *reader; }
    TRVPrint& Print() const { return *RVPrint; }
    QPrinter& Printer() { return FPrinter; }
    int SizeOffset() const { return FSizeOffset; }

    void PrintClick();
    void PageSetupClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // LoadDocument's work, FWhiteTables set.
    bool LoadAndPaginate(TRichView* source, bool reuse);
    void Prepare(TRichView& source);
    // False when the wait for the pictures was given up.
    bool Paginate();
    void ApplySizeOffset();
    void SliderChanged(int position);
    void PaintHeaderFooter(QPainter& painter, int page, const QRectF& pageRect, const QRectF& area);
    void SelectCurrentPage();
    TTntCustomIniFile* Ini() const;

    QPrinter FPrinter{QPrinter::HighResolution};
    std::unique_ptr<TRVStyle> RVS;
    TRichView* reader = nullptr;
    std::unique_ptr<TRVPrint> RVPrint;
    TRichView* FSourceEditor = nullptr;
    bool FWhiteTables = false;
    int FSizeOffset = 0;
    std::vector<int> FBaseFontSizes;
    TfrmPageSetup* FPageSetup = nullptr; // made on first use, a child
    int FWheelRest = 0;                  // wheel turned and not yet scrolled, in 1/120 pixels
    // From the first layout of a showing to its close: the picture helpers
    // started meanwhile retire with it.
    std::optional<PictureHelper::TRetiringHelpers> FHelpers;
};

// The preview as the views reach it (IPrintPreview of bibleview/).
// It keeps the one window of the run, made on first use and owned by the
// main window (not by the view that asks for it).
class TPrintPreviewService : public IPrintPreview {
public:
    TPrintPreviewService();
    ~TPrintPreviewService() override;
    void ShowPreview(TRichView& source, const TPrintPreviewRequest& request, QWidget* parent) override;

private:
    std::unique_ptr<TfrmPrintPreview> FWindow;
};
