#include "platform/richview/RVPrint.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichView.h"

#include <QCheckBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>

namespace {

constexpr TColor White = RGB(255, 255, 255);

bool HasNamedCheckpoint(const TRVDocument& part, int item) {
    const TRVCheckpoint* checkpoint = part.GetCheckpoint(item);
    return checkpoint && !checkpoint->Name.isEmpty();
}

} // namespace

void RemoveSections(TRVDocument& part, const QStringList& names) {
    for (const QString& name : names) {
        // The section's end is marked by a checkpoint of the same name,
        // which stays: only the first section of a name goes.
        const int first = part.FindCheckpoint(name);
        if (first < 0 || first >= part.ItemCount())
            continue;
        int end = first + 1;
        while (end < part.ItemCount() && !HasNamedCheckpoint(part, end))
            ++end;
        part.DeleteItems(first, end - first);
    }
    part.Normalize();
}

void WhitenTables(TRVDocument& part) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        TRVTableItem* table = part.GetTable(i);
        if (!table)
            continue;
        table->Color = White;
        for (int row = 0; row < table->RowCount(); ++row)
            for (int col = 0; col < table->ColCount(); ++col)
                if (TRVTableCell* cell = table->Cells(row, col)) {
                    cell->Color = White;
                    WhitenTables(cell->Data());
                }
    }
}

TPrintCopy::TPrintCopy(TRichView& source, const TPrintOptions& options)
    : FStyle(std::make_unique<TRVStyle>(source.Style())), FView(std::make_unique<TRichView>()) {
    FView->SetStyle(FStyle.get());
    FView->SetColor(White);
    TRVDocument& copy = FView->Document();
    LoadRVF(copy, SaveRVF(source.Document()));
    if (!options.PrintSections)
        RemoveSections(copy, options.Sections);
    if (options.WhiteTables)
        WhitenTables(copy);
    FView->Format();
}

TPrintCopy::~TPrintCopy() = default;

void TPrintCopy::Print(QPrinter& printer) const {
    FView->Print(printer);
}

TPrintOptions ShowPrintPreview(TRichView& source, const TPrintOptions& options, QWidget* parent) {
    TPrintOptions chosen = options;
    QPrintPreviewDialog dialog(parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* printer) { TPrintCopy(source, chosen).Print(*printer); });
    if (!options.SectionsCaption.isEmpty())
        if (auto* bar = dialog.findChild<QToolBar*>()) {
            auto* box = new QCheckBox(options.SectionsCaption, bar);
            box->setObjectName(QStringLiteral("chkSections"));
            box->setChecked(chosen.PrintSections);
            bar->addSeparator();
            bar->addWidget(box);
            QObject::connect(box, &QCheckBox::toggled, &dialog, [&](bool on) {
                chosen.PrintSections = on;
                if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
                    preview->updatePreview();
            });
        }
    dialog.exec();
    return chosen;
}
