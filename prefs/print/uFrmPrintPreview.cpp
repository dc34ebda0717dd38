/*
 * Builds the print preview from a private copy of a view's document, and prints from the same
 * copy. ShowPreview calls LoadDocument and opens the window only when that succeeds. LoadDocument
 * has Prepare copy the source into the hidden reader, shifts the text sizes by the slider, and has
 * Paginate cut the reader into pages that RVPrint paints for the preview widget. Page setup, the
 * slider and the check boxes go through LoadDocument again, with the reader's copy either made
 * anew or kept. FPrinter is shared by the layout, the preview and the dialogs, so a change to it
 * needs a new Paginate. Closing releases the pages and the pointer to the source and stores the
 * settings.
 */
#include "prefs/print/uFrmPrintPreview.h"

#include "bibleview/BibleViewSettings.h"
#include "foundation/base/ovColors.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FreedMemory.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ToolbarPositions.h"
#include "foundation/ui/uUtilsUI.h"
#include "markup/links/DocumentMarkers.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/TRichView.h"
#include "prefs/print/PrintSettings.h"
#include "prefs/print/Printers.h"
#include "prefs/print/uFrmPageSetup.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSlider>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <exception>

namespace {

// The length is passed because a string_view need not end in a zero character.
QString Marker(std::string_view name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Each channel stops at 0, since QColor treats a negative channel as an invalid colour. Lowered by
// 10, (240, 128, 5) gives (230, 118, 0).
QColor Lowered(const QColor& color, int by) {
    return QColor(std::max(color.red() - by, 0), std::max(color.green() - by, 0),
                  std::max(color.blue() - by, 0));
}

} // namespace

// The style and the print component are made before the body runs, because the reader and the page
// callback set up below use them. The stored margins and paper are read before the first document
// is laid out.
TfrmPrintPreview::TfrmPrintPreview(QWidget* owner)
    : TOVForm(owner), RVS(std::make_unique<TRVStyle>()), RVPrint(std::make_unique<TRVPrint>()) {
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("Print preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dckBars = new QMainWindow(this);
    dckBars->setWindowFlags(Qt::Widget); // a main window is a window of its own otherwise
    dckBars->setObjectName(QStringLiteral("dckBars"));
    layout->addWidget(dckBars);
    // Returns the object with its own type, so making, naming and assigning a control fit in one
    // expression.
    const auto named = [](auto* object, const char* name) {
        object->setObjectName(QLatin1String(name));
        return object;
    };

    tbMain = named(new QToolBar(QStringLiteral("Print preview"), dckBars), "tbMain");
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actPrint = named(tbMain->addAction(QStringLiteral("&Print...")), "actPrint");
    actPageSetup = named(tbMain->addAction(QStringLiteral("Page &setup...")), "actPageSetup");
    tbMain->addSeparator();
    // An action group is exclusive by default: checking one zoom unchecks the other two. done()
    // relies on this when it stores the zoom as one number.
    auto* zoom = new QActionGroup(this);
    actActualSize = named(tbMain->addAction(QStringLiteral("Actual size")), "actActualSize");
    actFitWidth = named(tbMain->addAction(QStringLiteral("Fit width")), "actFitWidth");
    actFitPage = named(tbMain->addAction(QStringLiteral("Fit whole page")), "actFitPage");
    for (QAction* action : {actActualSize, actFitWidth, actFitPage}) {
        action->setCheckable(true);
        zoom->addAction(action);
    }
    tbMain->addSeparator();
    actFirst = named(tbMain->addAction(QStringLiteral("First page")), "actFirst");
    actPrior = named(tbMain->addAction(QStringLiteral("Previous page")), "actPrior");
    cbPages = named(new QComboBox(tbMain), "cbPages");
    cbPages->setMinimumContentsLength(8);
    tbMain->addWidget(cbPages);
    actNext = named(tbMain->addAction(QStringLiteral("Next page")), "actNext");
    actLast = named(tbMain->addAction(QStringLiteral("Last page")), "actLast");
    tbMain->addSeparator();
    actClose = named(tbMain->addAction(QStringLiteral("&Close")), "actClose");
    dckBars->addToolBar(Qt::TopToolBarArea, tbMain);
    // The break puts the options bar on a second row instead of beside the first.
    dckBars->addToolBarBreak(Qt::TopToolBarArea);

    tbOptions = named(new QToolBar(QStringLiteral("Print options"), dckBars), "tbOptions");
    lblFontSize = named(new QLabel(QStringLiteral("&Font size:"), tbOptions), "lblFontSize");
    tbOptions->addWidget(lblFontSize);
    trackBar = named(new QSlider(Qt::Horizontal, tbOptions), "trackBar");
    lblFontSize->setBuddy(trackBar);
    // The position is added to the size of each text style, and 0 leaves the document as it is. A
    // style of size 12 becomes 7 at the left end and 32 at the right end.
    trackBar->setRange(-5, 20);
    trackBar->setPageStep(4);
    trackBar->setFixedWidth(160);
    tbOptions->addWidget(trackBar);
    tbOptions->addSeparator();
    chkSelection = named(new QCheckBox(QStringLiteral("Print selection"), tbOptions), "chkSelection");
    tbOptions->addWidget(chkSelection);
    chkHeaderFooter =
        named(new QCheckBox(QStringLiteral("Bible &header/footer"), tbOptions), "chkHeaderFooter");
    tbOptions->addWidget(chkHeaderFooter);
    dckBars->addToolBar(Qt::TopToolBarArea, tbOptions);

    reader = new TRichView(this);
    reader->setObjectName(QStringLiteral("reader"));
    // The reader holds and formats the copy for RVPrint; the user sees the pages in RVpp instead.
    reader->setVisible(false);
    reader->SetStyle(RVS.get());

    RVpp = named(new QPrintPreviewWidget(&FPrinter, dckBars), "RVpp");
    dckBars->setCentralWidget(RVpp);
    // The pages are shown by a graphics view inside the preview.
    if (auto* pages = RVpp->findChild<QGraphicsView*>())
        pages->viewport()->installEventFilter(this);
    // The pages show the pictures asked when they were laid out (Paginate).
    // Without a document (closed) a blank page: the pages shown before, and
    // the pictures they hold, are let go of.
    connect(RVpp, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (RVPrint->HasSource())
            RVPrint->PaintPreview(*printer);
        else
            QPainter(printer).end();
    });
    // Scrolling changes the current page without any of the actions below, so the page list
    // follows this signal too.
    connect(RVpp, &QPrintPreviewWidget::previewChanged, this, [this] { SelectCurrentPage(); });

    connect(actPrint, &QAction::triggered, this, [this] { PrintClick(); });
    connect(actPageSetup, &QAction::triggered, this, [this] { PageSetupClick(); });
    connect(actActualSize, &QAction::triggered, this, [this] {
        // Custom zoom leaves the fitting modes, which would otherwise choose the factor again when
        // the window is resized.
        RVpp->setZoomMode(QPrintPreviewWidget::CustomZoom);
        RVpp->setZoomFactor(1.0);
    });
    connect(actFitWidth, &QAction::triggered, this, [this] { RVpp->fitToWidth(); });
    connect(actFitPage, &QAction::triggered, this, [this] { RVpp->fitInView(); });
    // Wraps a page move so that the page list follows it. The moves need no range check: the
    // preview widget ignores page numbers below 1 or above the page count, such as the 0 that
    // "Previous page" asks for on page 1.
    const auto go = [this](QAction* action, auto move) {
        connect(action, &QAction::triggered, this, [this, move] {
            move();
            SelectCurrentPage();
        });
    };
    go(actFirst, [this] { RVpp->setCurrentPage(1); });
    go(actPrior, [this] { RVpp->setCurrentPage(RVpp->currentPage() - 1); });
    go(actNext, [this] { RVpp->setCurrentPage(RVpp->currentPage() + 1); });
    go(actLast, [this] { RVpp->setCurrentPage(RVpp->pageCount()); });
    // The list counts from 0 and the preview from 1. The activated signal comes from the user's
    // choice alone, so SelectCurrentPage can set the index without moving the pages again.
    connect(cbPages, &QComboBox::activated, this, [this](int index) { RVpp->setCurrentPage(index + 1); });
    connect(actClose, &QAction::triggered, this, &QDialog::close);
    connect(trackBar, &QSlider::valueChanged, this, [this](int position) { SliderChanged(position); });
    // The document is copied again from the last source, since the reader holds either the
    // selection or the whole. The header and footer box is disabled for a selection because
    // Prepare reads it just for a whole document. The clicked signal does not fire when
    // LoadAndPaginate sets the box from code.
    connect(chkSelection, &QCheckBox::clicked, this, [this] {
        chkHeaderFooter->setEnabled(!chkSelection->isChecked());
        LoadDocument(nullptr, false, FWhiteTables);
    });
    connect(chkHeaderFooter, &QCheckBox::clicked, this,
            [this] { LoadDocument(nullptr, false, FWhiteTables); });

    RVPrint->OnPagePrepaint = [this](QPainter& painter, int page, const QRectF& pageRect,
                                     const QRectF& area) {
        PaintHeaderFooter(painter, page, pageRect, area);
    };

    // Used until ShowPreview hands over the caller's font. ApplySizeOffset counts from the same 10
    // points.
    HeaderFooterFont = QFont(QStringLiteral("Arial"));
    HeaderFooterFont.setPointSize(10);
    try {
        // A setting that cannot be read is logged and does not stop the window from opening; what
        // was assigned before it stays in force.
        if (TTntCustomIniFile* ini = Ini()) {
            using namespace PrintSettings;
            RVPrint->TopMarginMM = Config::Read(*ini, kMarginTop);
            RVPrint->BottomMarginMM = Config::Read(*ini, kMarginBottom);
            RVPrint->LeftMarginMM = Config::Read(*ini, kMarginLeft);
            RVPrint->RightMarginMM = Config::Read(*ini, kMarginRight);
            RVPrint->MirrorMargins = Config::Read(*ini, kMarginMirror);
            FPrinter.setPageOrientation(Config::Read(*ini, kOrientation) ? QPageLayout::Portrait
                                                                         : QPageLayout::Landscape);
            ApplyPaperToPrinter(FPrinter, Config::Read(*ini, kPaperSize), Config::Read(*ini, kPaperSource));
        }
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Print preview settings: %1").arg(QString::fromUtf8(e.what())));
    }
    // With no printer installed the preview lays pages out for a PDF file.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        FPrinter.setOutputFormat(QPrinter::PdfFormat);

    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    // Runs last, when all the controls and their texts exist.
    polTr->Translate();
}

// Defined here, where TRVStyle and TRVPrint are complete types, as their unique_ptr members need
// for deletion.
TfrmPrintPreview::~TfrmPrintPreview() = default;

TTntCustomIniFile* TfrmPrintPreview::Ini() const {
    return GetConfigIni();
}

// A tool bar shows an added widget through an action of its own, and hiding the widget directly
// has no lasting effect. So the action that belongs to the check box is looked up and hidden.
void TfrmPrintPreview::SetBibleHeaderFooterVisible(bool visible) {
    for (QAction* action : tbOptions->actions())
        if (tbOptions->widgetForAction(action) == chkHeaderFooter)
            action->setVisible(visible);
}

bool TfrmPrintPreview::LoadDocument(TRichView* source, bool reuse, bool whiteTables) {
    FWhiteTables = whiteTables;
    // A showing's pictures are asked from its first layout on, many at once;
    // the helpers started for them leave with it (done), or now when it
    // does not show.
    if (!FHelpers)
        FHelpers.emplace();
    // FWhiteTables and the helpers' scope have to be in place before this call, which copies the
    // document and asks for its pictures.
    const bool shown = LoadAndPaginate(source, reuse);
    if (!shown && !isVisible())
        FHelpers.reset();
    return shown;
}

// Works in three ways. A source with reuse false takes over a new document; no source with reuse
// false copies the last source again; reuse true keeps the reader's copy and its styles and lays
// out the pages anew, as the slider needs.
bool TfrmPrintPreview::LoadAndPaginate(TRichView* source, bool reuse) {
    if (Printers().Names().isEmpty()) {
        AppMessageBox(GetMessageText("rc_pp_noinstalledprinted"), MB_OK | MB_ICONERROR, this);
        return false;
    }
    Utils::TWaitCursor wait;
    try {
        if (!reuse) {
            if (source) {
                const bool selected = source->SelectionExists();
                chkSelection->setEnabled(selected);
                chkSelection->setChecked(selected);
                chkHeaderFooter->setEnabled(!selected);
                // Without the blocker, setting the slider would run SliderChanged, which would lay
                // out the previous copy in the middle of this load.
                const QSignalBlocker block(trackBar);
                TTntCustomIniFile* ini = Ini();
                trackBar->setValue(ini ? Config::Read(*ini, PrintSettings::kZoom) : 0);
                // The view is borrowed, not owned. It has to live until done() clears the pointer,
                // since the check boxes and page setup copy from it again.
                FSourceEditor = source;
            }
            if (!FSourceEditor)
                return false;
            Prepare(*FSourceEditor);
        }
        // Prepare leaves the copy at its base sizes, so a position of 0 needs no second
        // formatting. With reuse true the sizes may be shifted already; applying the same offset
        // again gives the same result.
        if (trackBar->value() != 0) {
            FSizeOffset = trackBar->value();
            ApplySizeOffset();
        }
        // Given up before the preview shows: nothing is shown (a Cancel of
        // a preview that shows leaves it showing what came).
        if (!Paginate() && !isVisible()) {
            RVPrint->Clear();
            FSourceEditor = nullptr;
            return false;
        }
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        DebugLog(QStringLiteral("Print preview: %1").arg(what));
        AppMessageBox(GetMessageText("rc_pp_preparefailed").replace(QStringLiteral("%s"), what),
                      MB_OK | MB_ICONERROR, this);
        return false;
    }
    return true;
}

// Makes the reader's copy anew and leaves it formatted at its original sizes, with FSizeOffset at
// 0. The style is assigned into RVS first, so the protection and size changes made later go to
// this window's own style object.
void TfrmPrintPreview::Prepare(TRichView& source) {
    *RVS = source.Style();
    reader->SetStyle(RVS.get());
    reader->Clear();
    TRVDocument& copy = reader->Document();
    if (chkSelection->isChecked()) {
        // Protection and read-only flags are lifted from the styles when a selection is copied.
        // The mask is cast back to eight bits because ~ widens its operand to int.
        for (TRVTextStyle& style : RVS->TextStyles())
            style.Protection = 0;
        for (TRVParaStyle& style : RVS->ParaStyles())
            style.Options &= std::uint8_t(~rvpaoReadOnly);
        int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
        TRVDocument* part = source.SelectionPart();
        // With no selected part or no bounds nothing is appended, and the reader stays empty.
        if (part && source.GetSelectionBounds(startItem, startOffset, endItem, endOffset, true))
            copy.AppendCopy(*part, TRVItemRange::Between(*part, startItem, startOffset, endItem, endOffset));
    } else {
        copy.AppendCopy(source.Document(), TRVItemRange::Whole(source.Document()));
        // Sections are cut from the copy, so ticking the box again needs a fresh copy from the
        // source; that is why its click handler passes reuse as false.
        if (!chkHeaderFooter->isChecked())
            RemoveSections(copy,
                           {Marker(DocumentMarkers::HeaderSection), Marker(DocumentMarkers::FooterSection)});
    }
    if (FWhiteTables)
        WhitenTables(copy);
    reader->Format();
    FSizeOffset = 0;
    // The sizes are noted before any offset is applied and in the order of RVS's styles, since
    // ApplySizeOffset matches the two lists by index.
    FBaseFontSizes.clear();
    for (const TRVTextStyle& style : RVS->TextStyles())
        FBaseFontSizes.push_back(style.Size());
}

// Counts from the stored base sizes, not from the current ones, so repeated moves do not add up: a
// base of 12 is 15 at offset 3, then 17 at offset 5, not 20. The header and footer font moves
// along, from 5 points at -5 to 30 at 20. The reader is formatted again because its line breaks
// depend on the sizes.
void TfrmPrintPreview::ApplySizeOffset() {
    std::vector<TRVTextStyle>& styles = RVS->TextStyles();
    for (size_t i = 0; i < styles.size() && i < FBaseFontSizes.size(); ++i)
        styles[i].SetSize(FBaseFontSizes[i] + FSizeOffset);
    HeaderFooterFont.setPointSize(10 + FSizeOffset);
    reader->SetStyle(RVS.get());
    reader->Format();
}

// The order matters: the reader is assigned, the pages are cut for FPrinter, the pictures are
// asked for, and then the page count fills the list and the preview is redrawn. A wait given up
// before the window shows returns before the list and the preview are touched.
bool TfrmPrintPreview::Paginate() {
    RVPrint->AssignSource(*reader);
    RVPrint->FormatPages(FPrinter);
    // The pictures are waited for over this window once it shows, else over
    // the caller's; given up, the preview shows what came, and asks no more
    // for what was given up until it closes ("&Print..." asks again).
    RVPrint->Window = isVisible() ? static_cast<QWidget*>(this) : FSourceEditor ? FSourceEditor->window() : nullptr;
    const bool asked = RVPrint->AskPictures(FPrinter, 0, 0, false);
    if (!asked && !isVisible())
        return false;
    const int pages = RVPrint->PagesCount();
    cbPages->clear();
    for (int page = 1; page <= pages; ++page)
        cbPages->addItem(
            GetMessageText("rc_pp_pagenum").replace(QStringLiteral("%d"), QString::number(page)));
    // This makes the widget send paintRequested, which paints the new pages; the page is chosen
    // afterwards, when they exist.
    RVpp->updatePreview();
    RVpp->setCurrentPage(1);
    cbPages->setCurrentIndex(pages > 0 ? 0 : -1);
    return asked;
}

int TfrmPrintPreview::PageCount() const {
    return RVPrint->PagesCount();
}

// Does nothing when the position is in force already, or when the base sizes do not match the
// styles, as before a first document is prepared. The sizes change on the existing copy, so the
// load that follows passes reuse as true.
void TfrmPrintPreview::SliderChanged(int position) {
    if (position == FSizeOffset || FBaseFontSizes.size() != size_t(RVS->TextStyleCount()))
        return;
    FSizeOffset = position;
    ApplySizeOffset();
    LoadDocument(nullptr, true, FWhiteTables);
}

// Takes over the plain vertical wheel and consumes it. A wheel turned with a modifier key held, or
// sideways, goes on to the view unchanged.
bool TfrmPrintPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel)
        return TOVForm::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    auto* pages = RVpp->findChild<QGraphicsView*>();
    if (!pages || wheel->modifiers() != Qt::NoModifier || wheel->angleDelta().y() == 0)
        return false;
    // A notch (120) scrolls WheelStep pixels; parts of a notch add up.
    const int sum = FWheelRest + wheel->angleDelta().y() * WheelStep;
    // Small turns keep their remainder in 1/120 pixels. Four turns of 10 units give sums of 150,
    // 180, 210 and 240, so 1, 1, 1 and 2 pixels: 5 in all, as one turn of 40 would. Division
    // rounds towards zero, so turning the other way works alike with negative remainders.
    const int pixels = sum / 120;
    FWheelRest = sum - pixels * 120;
    QScrollBar* bar = pages->verticalScrollBar();
    bar->setValue(bar->value() - pixels);
    return true;
}

// While the page list is empty or shorter than the preview, the index falls outside it and the
// selection stays as it is.
void TfrmPrintPreview::SelectCurrentPage() {
    const int index = RVpp->currentPage() - 1;
    if (index >= 0 && index < cbPages->count())
        cbPages->setCurrentIndex(index);
}

void TfrmPrintPreview::PaintHeaderFooter(QPainter& painter, int page, const QRectF& pageRect,
                                         const QRectF& area) {
    TTntCustomIniFile* ini = Ini();
    if (!ini)
        return;
    // Read once for the page, so its header and footer show the same moment.
    const QDateTime now = Now();
    // Binding the font to the painter's device makes its point size follow that device's
    // resolution.
    painter.setFont(QFont(HeaderFooterFont, painter.device()));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::black);
    const auto draw = [&](const Config::TString& textSetting, const Config::TInt& positionSetting,
                          const QRectF& rect, Qt::Alignment vertical) {
        const QString text = PrintSettings::ReadText(*ini, textSetting);
        if (text.trimmed().isEmpty())
            return;
        const int position = Config::Read(*ini, positionSetting);
        painter.drawText(rect,
                         int(PrintSettings::HorizontalAlignment(position) | vertical | Qt::TextSingleLine),
                         PrintSettings::ExpandPlaceholders(text, page, RVPrint->PagesCount(), now));
    };
    // The header's strip runs from the top of the page to the top of the text area and the text
    // sits at its bottom; the footer mirrors this below. With a page from 0 to 1000 and text from
    // 100 to 900, the strips are 0 to 100 and 900 to 1000.
    draw(PrintSettings::kHeader, PrintSettings::kHeaderPos,
         QRectF(area.left(), pageRect.top(), area.width(), area.top() - pageRect.top()), Qt::AlignBottom);
    draw(PrintSettings::kFooter, PrintSettings::kFooterPos,
         QRectF(area.left(), area.bottom(), area.width(), pageRect.bottom() - area.bottom()), Qt::AlignTop);
}

bool TfrmPrintPreview::PrintTo(QPrinter& printer, int copies, bool collate, int first, int last) {
    RVPrint->Window = this;
    return RVPrint->Print(printer, GetMessageText("rc_pp_printtitle"), copies, collate, first, last);
}

void TfrmPrintPreview::PrintClick() {
    const int pages = RVPrint->PagesCount();
    QPrintDialog dialog(&FPrinter, this);
    // At least 1, so that the dialog's range stays valid when there are no pages.
    dialog.setMinMax(1, std::max(pages, 1));
    dialog.setFromTo(1, std::max(pages, 1));
    const bool selection = chkSelection->isChecked();
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, !selection);
    dialog.setPrintRange(selection ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);
    const bool accepted = ExecPrintDialog ? ExecPrintDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    // Zeros mean the whole document. They also serve for a selection, since the reader then holds
    // nothing but the selection and its pages all belong to it.
    int first = 0, last = 0;
    if (!selection && FPrinter.printRange() == QPrinter::PageRange) {
        first = FPrinter.fromPage();
        last = FPrinter.toPage();
    }
    const int copies = FPrinter.copyCount();
    const bool collate = FPrinter.collateCopies();
    PrintTo(FPrinter, copies, collate, first, last);
    // The preview goes on showing the pages as the printer lays them out.
    Paginate();
}

void TfrmPrintPreview::PageSetupClick() {
    TTntCustomIniFile* ini = Ini();
    if (!ini)
        return;
    // Made on first use and kept as a child; Init fills it afresh each time, so choices cancelled
    // earlier do not come back.
    if (!FPageSetup) {
        Utils::TWaitCursor wait;
        FPageSetup = new TfrmPageSetup(this);
    }
    TfrmPageSetup& setup = *FPageSetup;
    setup.Init(*RVPrint, FPrinter, *ini);
    const bool ok = ExecPageSetup ? ExecPageSetup(setup) : setup.exec() == QDialog::Accepted;
    if (!ok)
        return;
    setup.Apply(*RVPrint, FPrinter, *ini);
    const int position = trackBar->value();
    LoadDocument(nullptr, false, FWhiteTables);
    // The load has applied the slider's offset already. Zeroing it here lets SliderChanged pass
    // its test for an unchanged position and apply the offset again.
    FSizeOffset = 0;
    if (position != 0)
        SliderChanged(position);
}

void TfrmPrintPreview::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    // Set at each showing, so the grey around the pages follows the current system colours.
    const QColor back = Lowered(ToQColor(clBtnFace), 10);
    QPalette palette = RVpp->palette();
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Shadow, Lowered(back, 20));
    RVpp->setPalette(palette);
    TTntCustomIniFile* ini = Ini();
    const QString section = PrintSettings::Section;
    // Uses the numbers that done() writes: 0 for actual size, 2 for the whole page, anything else
    // for the width. Triggering the action both checks it and sets the zoom.
    const int view = ini ? Config::Read(*ini, PrintSettings::kView) : PrintSettings::kView.Default();
    (view == 0 ? actActualSize : view == 2 ? actFitPage : actFitWidth)->trigger();
    const bool headerFooter = !ini || Config::Read(*ini, BibleViewSettings::kPrintBibleHeaderFooter);
    // LoadDocument ran before the window showed, with the box as it was last left. When the stored
    // setting differs, a whole document has to be copied again; a selection does not depend on the
    // box.
    if (headerFooter != chkHeaderFooter->isChecked()) {
        chkHeaderFooter->setChecked(headerFooter);
        if (FSourceEditor && !chkSelection->isChecked())
            LoadDocument(nullptr, false, FWhiteTables);
    }
    if (ini) {
        RestoreFormPlacement(this, ini, section, true);
        LoadToolbarPositions(dckBars, *ini, PrintSettings::ToolbarSectionPrefix, 0);
    }
}

void TfrmPrintPreview::done(int result) {
    // The window lives for the run: what it laid out and drew for the
    // paper is given back now.
    RVPrint->Clear();
    // With the source cleared, this repaints the preview as one blank page and so drops the old
    // ones. It has to come before the memory is handed back.
    RVpp->updatePreview();
    // The allocator kept the pages' memory (some 40 MB after three hundred
    // pictures) for the program's next use: the system has it back.
    FreedMemory::GiveBack();
    // And the helpers its pictures made run (some 20 to 40 MB each while
    // idle).
    FHelpers.reset();
    FSourceEditor = nullptr;
    // The placement is saved before the base class closes the dialog. The zoom written here is
    // what the next LoadAndPaginate sets on the slider.
    if (TTntCustomIniFile* ini = Ini()) {
        const QString section = PrintSettings::Section;
        SaveFormPlacement(this, ini, section);
        Config::Write(*ini, PrintSettings::kZoom, trackBar->value());
        Config::Write(*ini, PrintSettings::kView,
                      actActualSize->isChecked() ? 0
                      : actFitWidth->isChecked() ? 1
                                                 : 2);
        Config::Write(*ini, BibleViewSettings::kPrintBibleHeaderFooter, chkHeaderFooter->isChecked());
        SaveToolbarPositions(dckBars, *ini, PrintSettings::ToolbarSectionPrefix, 0);
    }
    TOVForm::done(result);
}

TPrintPreviewService::TPrintPreviewService() = default;
TPrintPreviewService::~TPrintPreviewService() = default;

void TPrintPreviewService::ShowPreview(TRichView& source, const TPrintPreviewRequest& request, QWidget*) {
    // Kept for the run, the window has no parent widget; like the other
    // dialogs it is owned by the main window, whichever view opens it.
    if (!FWindow) {
        Utils::TWaitCursor wait;
        FWindow = std::make_unique<TfrmPrintPreview>();
    }
    TfrmPrintPreview& window = *FWindow;
    // The font has to be set before the load, because ApplySizeOffset changes its point size
    // there. exec() returns when the window closes, so the source has to stay alive through this
    // call.
    window.SetBibleHeaderFooterVisible(request.OfferBibleHeaderFooter);
    window.HeaderFooterFont = request.HeaderFooterFont;
    if (window.LoadDocument(&source, false, request.WhiteTables))
        window.exec();
}
