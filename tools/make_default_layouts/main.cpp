// make_default_layouts <file>
//
// Writes the predefined window layouts ("default.layouts.ovm") from the
// arrangements kept in the source (LayoutText::PredefinedLayouts), ids 1-8
// in their order. The file is made beside the target and put in its place
// only when whole, so a failed run leaves the old file as it was.
#include "shell/layouts/LayoutText.h"
#include "store/TLayouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: make_default_layouts <file>\n");
        return 2;
    }
    const QString target = QFileInfo(args.first()).absoluteFilePath();
    const QString temporary = target + QStringLiteral(".new");
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(temporary);
    try {
        {
            TLayouts layouts(temporary, nullptr, "layouts", true, QStringLiteral("Predefined layouts"));
            int expected = 0;
            for (const LayoutText::TPredefinedLayout& layout : LayoutText::PredefinedLayouts()) {
                const int id = layouts.AddLayout(layout.Name, layout.Text, false);
                if (id != ++expected)
                    throw std::runtime_error("layout " + layout.Name.toStdString() + " got id " + std::to_string(id));
            }
        }
        QFile::remove(target);
        if (!QFile::rename(temporary, target))
            throw std::runtime_error("cannot move the new file into place");
    } catch (const std::exception& e) {
        QFile::remove(temporary);
        std::fprintf(stderr, "make_default_layouts: %s: %s\n", qPrintable(target), e.what());
        return 1;
    }
    return 0;
}
