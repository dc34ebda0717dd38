/*
 * Keeps one hidden widget that owns the file and print dialogs, and lends them to callers. The
 * widget is created on first use and freed when the application object goes. Each chooser moves
 * its dialog to the caller's window, runs it modally and takes it back, so settings such as the
 * printer's persist between calls.
 */
#include "markup/ui/DataModDialogs.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace DataModule {

TdataMod::TdataMod() : FPrinter(std::make_unique<QPrinter>()) {
    setObjectName(QStringLiteral("dataMod"));
    setAttribute(Qt::WA_DontShowOnScreen);

    printDialog = new QPrintDialog(FPrinter.get(), this);
    printDialog->setObjectName(QStringLiteral("printDialog"));
    printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlgOpen = new QFileDialog(this);
    dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    dlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpen->setFileMode(QFileDialog::ExistingFile);
    dlgOpen->setOption(QFileDialog::DontUseNativeDialog);

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    // Runs last, when the dialogs and their object names exist.
    polTr->Translate();
}

// The dialogs are children and go first; the printer they set up after them.
TdataMod::~TdataMod() {
    delete printDialog;
    delete dlgOpen;
}

namespace {

QPointer<TdataMod>& Instance() {
    // The QPointer turns null when the widget is deleted, so Shared can build a new one and
    // FreeShared never deletes twice.
    static QPointer<TdataMod> instance;
    return instance;
}

void FreeShared() {
    delete Instance().data();
}

} // namespace

TdataMod& Shared() {
    QPointer<TdataMod>& instance = Instance();
    if (!instance) {
        // Outlives the widget, so a rebuilt instance does not register the routine again.
        static bool freeRegistered = false;
        instance = new TdataMod;
        if (!freeRegistered) {
            qAddPostRoutine(FreeShared);
            freeRegistered = true;
        }
    }
    return *instance;
}

QStringList OpenFilters(const QString& pairs) {
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    // Takes name and pattern in pairs and ignores an unpaired last part. "Text|*.txt;*.log" gives
    // "Text (*.txt *.log)"; a name that already holds "(" is used alone, without its pattern.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(u';', u' ');
        filters.append(name.contains(u'(') ? name : name + QStringLiteral(" (") + pattern + u')');
    }
    return filters;
}

QString ChooseFileToOpen(QWidget* parent, const QString& filterPairs, const QString& folder) {
    QFileDialog& dialog = *Shared().dlgOpen;
    // Passing the flags keeps the dialog a window of its own; setParent without them would embed
    // it in the parent.
    dialog.setParent(parent ? parent->window() : nullptr, dialog.windowFlags());
    dialog.setNameFilters(OpenFilters(filterPairs));
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.selectFile(QString());
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    const QString path = chosen ? dialog.selectedFiles().front() : QString();
    // Taken back before returning, or the caller's window would delete the shared dialog along
    // with itself.
    dialog.setParent(&Shared(), dialog.windowFlags());
    return path;
}

bool ChoosePrinter(QWidget* parent, int pageCount) {
    QPrintDialog& dialog = *Shared().printDialog;
    dialog.setParent(parent ? parent->window() : nullptr, dialog.windowFlags());
    // A pageCount of 0 or less still gives the valid range 1 to 1.
    dialog.setMinMax(1, std::max(1, pageCount));
    dialog.setFromTo(1, std::max(1, pageCount));
    const bool chosen = dialog.exec() == QDialog::Accepted;
    dialog.setParent(&Shared(), dialog.windowFlags());
    return chosen;
}

} // namespace DataModule
