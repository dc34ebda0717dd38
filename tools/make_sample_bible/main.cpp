// make_sample_bible <output.ont> [--imp <export file>] [module ...]
//
// Writes the sample Bible: the King James Version with Strong's numbers,
// taken from the SWORD module that Debian's sword-text-kjv installs (tried
// by the names given, by default "KJV" and then "engKJV2006eb") through
// mod2imp, or from an export file made by it.

#include "ImpToBible.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace {

// The %1 is filled by QString::arg with the module's name, or with the export file's base name
// when --imp is used.
const char* const Properties = "short.title=KJV\n"
                               "description=King James Version\n"
                               "id=kjv\n"
                               "lang=eng\n"
                               "requires=3.0\n"
                               "about=King James Version (Authorized Version), the text of 1769 with Strong's "
                               "numbers. Public domain. Made from the SWORD module %1.\n";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: make_sample_bible <output.ont> [--imp <export file>] [module ...]\n");
        // Exit code 2 means the command line was incomplete, 1 that the work failed, 0 that the
        // file was written.
        return 2;
    }
    const QString output = args.takeFirst();
    try {
        QByteArray imp;
        QString source;
        // The export form is taken only when exactly two arguments follow the output path;
        // otherwise they all count as module names.
        if (args.size() == 2 && args[0] == QLatin1String("--imp")) {
            imp = QByteArray::fromStdString(ReadFileBytes(args[1]));
            // Only the last suffix is cut: "kjv.2006.imp" is named as "kjv.2006" in the about
            // text.
            source = QFileInfo(args[1]).completeBaseName();
        } else {
            std::vector<std::string> names = {"KJV", "engKJV2006eb"};
            if (!args.isEmpty()) {
                // Names given replace the default ones instead of being tried before them.
                names.clear();
                for (const QString& a : args)
                    names.push_back(a.toStdString());
            }
            std::string found;
            imp = QByteArray::fromStdString(ExportModule(names, "sword-text-kjv and libsword-utils", found));
            source = QString::fromStdString(found);
        }
        // The view borrows the bytes of imp, so imp has to stay unchanged until the verse lines,
        // which are strings of their own, are returned.
        const std::vector<std::string> verses = ImpToVerseLines(std::string_view(imp.constData(), size_t(imp.size())));
        const std::string text = BibleTextFile(verses, QString::fromLatin1(Properties).arg(source).toStdString());
        // The folder is made only after the conversion has succeeded, so an export that fails
        // leaves neither a folder nor a changed output file.
        QDir().mkpath(QFileInfo(output).absolutePath());
        WriteFileAtomically(output, text);
        std::printf("make_sample_bible: %zu verses from %s written to %s\n", verses.size(), qPrintable(source),
                    qPrintable(output));
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "make_sample_bible: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_bible: %s\n", e.what());
    }
    return 1;
}
