#pragma once
// The next file chooser the program opens (a modal QFileDialog, Qt's own
// under the offscreen platform) answered as a user would: the file chosen in
// it and the dialog accepted, again while it stays open, within the bound of
// TModalAnswer. The filter it showed is kept.

#include "tests/support/ModalAnswer.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>

// The file chosen in Qt's own file dialog and the dialog accepted, as a user
// would: the name typed into its name box. (selectFile alone leaves a box
// that has the focus as it is, and the dialog's accept then has nothing to
// take; the dialog focuses the box once the platform activates it.)
inline void ChooseInFileDialog(QFileDialog& files, const QString& file) {
    files.selectFile(file);
    if (auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(file);
    static_cast<QDialog&>(files).accept(); // the file dialog's own accept
}

class TFileChooserAnswer {
public:
    explicit TFileChooserAnswer(const QString& file)
        : FAnswer(TModalAnswer::Of<QFileDialog>([this, file](QFileDialog& files) {
              Filter = files.selectedNameFilter();
              ChooseInFileDialog(files, file);
          })) {}

    // Whether the filter shown lists files of the name ("Pictures (*.png
    // *.wmf)" lists "a.wmf").
    bool Lists(const QString& name) const {
        return QDir::match(Filter.section(u'(', 1).section(u')', 0, 0), name);
    }
    // Whether the chooser was answered and is gone.
    bool Answered() const { return FAnswer.Taken() > 0; }

    QString Filter;

private:
    TModalAnswer FAnswer;
};
