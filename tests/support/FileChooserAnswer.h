#pragma once
// The next file chooser the program opens (a modal QFileDialog, Qt's own
// under the offscreen platform) answered as a user would: the file chosen in
// it and the dialog accepted. The filter it showed is kept.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QString>
#include <QTimer>

class TFileChooserAnswer {
public:
    explicit TFileChooserAnswer(const QString& file) {
        QObject::connect(&FTimer, &QTimer::timeout, [this, file] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files)
                return;
            FTimer.stop();
            Filter = files->selectedNameFilter();
            files->selectFile(file);
            static_cast<QDialog*>(files)->accept(); // the file dialog's own accept
        });
        FTimer.start(10);
    }

    // Whether the filter shown lists files of the name ("Pictures (*.png
    // *.wmf)" lists "a.wmf").
    bool Lists(const QString& name) const {
        return QDir::match(Filter.section(u'(', 1).section(u')', 0, 0), name);
    }

    QString Filter;

private:
    QTimer FTimer;
};
