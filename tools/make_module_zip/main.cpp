// make_module_zip ARCHIVE FILE[=NAME]...: writes a zip archive holding each
// file under NAME (default: its file name), as a module repository serves
// them, for trying the module installer by hand.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <memory>

namespace {

// Lets the unique_ptr in main release the writer on every return, the early error returns
// included.
struct TZipWriterFree {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

// The message belongs to the writer, so this must run while the writer still exists. It returns 1
// so that main can return the call itself.
int Fail(const char* what, archive* writer) {
    std::fprintf(stderr, "make_module_zip: %s: %s\n", what, writer ? archive_error_string(writer) : "");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: make_module_zip ARCHIVE FILE[=NAME]...\n");
        return 2;
    }
    std::unique_ptr<archive, TZipWriterFree> writer(archive_write_new());
    archive* a = writer.get();
    if (archive_write_set_format_zip(a) != ARCHIVE_OK)
        return Fail("zip", a);
    const QString target = arguments.first();
    const QString partial = target + QStringLiteral(".part");
    if (archive_write_open_filename(a, QFile::encodeName(partial).constData()) != ARCHIVE_OK)
        return Fail("open", a);
    for (const QString& argument : arguments.mid(1)) {
        // Only the first '=' splits: "a.conf=mods.d/a.conf" reads a.conf and stores it as
        // mods.d/a.conf. A path that itself holds '=' cannot be given.
        const qsizetype eq = argument.indexOf(u'=');
        const QString path = eq < 0 ? argument : argument.left(eq);
        const QString name = eq < 0 ? QFileInfo(path).fileName() : argument.mid(eq + 1);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "make_module_zip: cannot read %s\n", qPrintable(path));
            QFile::remove(partial);
            return 1;
        }
        // Read whole, because the entry's header needs the size before any data is written.
        const QByteArray data = file.readAll();
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, data.size());
        archive_entry_set_mtime(entry, QFileInfo(path).lastModified().toSecsSinceEpoch(), 0);
        const int written = archive_write_header(a, entry);
        // Freed before the result is looked at, so the failure branch below has no entry left to
        // release.
        archive_entry_free(entry);
        // A short write counts as a failure too. For an empty file both sides are 0, which passes.
        if (written != ARCHIVE_OK || archive_write_data(a, data.constData(), size_t(data.size())) != data.size()) {
            QFile::remove(partial);
            return Fail("write", a);
        }
    }
    // Closing writes the zip's central directory, without which the archive is incomplete, so it
    // must succeed before the rename.
    if (archive_write_close(a) != ARCHIVE_OK) {
        QFile::remove(partial);
        return Fail("close", a);
    }
    // QFile::rename does not overwrite, so an old archive has to go first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "make_module_zip: cannot write %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}
