#pragma once
// The widget side of the data module: the print dialog (page numbers
// allowed) and the open dialog that windows share, and the module's
// translator. The translator joins the program's translation manager when
// the module is made and translates it from the language file's section
// [TdataMod] (the dialogs by their names, "printDialog" and "dlgOpen"), and
// again after every change of language.
//
// The dialogs are Qt's own (not the desktop's), so they are the same on
// every desktop and can be translated.

#include <QStringList>
#include <QWidget>
#include <memory>

class QFileDialog;
class QPrintDialog;
class QPrinter;
class TbsPolyglotTranslator;

namespace DataModule {

// A hidden widget that owns the dialogs (so they open as dialogs of the
// program, and the translator finds them among its children). Its class
// name names the language file's section.
class TdataMod : public QWidget {
    Q_OBJECT
public:
    TdataMod();
    ~TdataMod() override;

    // The printer the print dialog sets up; its choices stay for the run.
    QPrinter& Printer() const { return *FPrinter; }

    TbsPolyglotTranslator* polTr = nullptr;
    QPrintDialog* printDialog = nullptr;
    QFileDialog* dlgOpen = nullptr;

private:
    std::unique_ptr<QPrinter> FPrinter;
};

// The shared module, made on first use (the application object must exist)
// and freed before the application object goes.
TdataMod& Shared();

// The filters of an open dialog from pairs "name|pattern|name|pattern"
// (patterns separated by ";"): "name (pattern)" entries. A name that already
// shows its pattern is kept as it is.
QStringList OpenFilters(const QString& pairs);

// Runs the shared open dialog over parent: an existing file of one of the
// filters ("name|pattern" pairs), starting in folder (none: where it was
// last). The chosen path, or empty when the user cancels.
QString ChooseFileToOpen(QWidget* parent, const QString& filterPairs, const QString& folder = QString());

// Runs the shared print dialog over parent with pages 1..pageCount to choose
// from; true when the user chose to print (the choices are in Printer()).
bool ChoosePrinter(QWidget* parent, int pageCount);

} // namespace DataModule
