// A damaged file of the user's (verse lists and highlighting, with the
// program's own schema): checked as the start-up checks it, set aside and
// copied as far as it can be read, then read back through the program's
// readers. Promises: the copy kept is the file as it was, byte for byte,
// and the file put in its place is sound.
//
// Input: SQL statements that change the file (as in fuzz_user_files: only
// the file's own tables, bounded work), then patches, each after a
// "\n--\n": a decimal offset into the file (taken modulo its size), one
// blank, and the bytes written there (cut at the file's end).

#include "FuzzSql.h"
#include "FuzzSupport.h"
#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/sql/SqlRepair.h"
#include "foundation/versification/ovConst.h"
#include "store/TBibleHL.h"
#include "store/TVerseLists.h"
#include "store/UserFileRepair.h"

#include <QFile>
#include <charconv>
#include <sqlite3.h>

namespace {

// The file as the statements left it.
std::string ImageOf(sqlite3* db) {
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db, "main", &size, 0);
    if (!image)
        return {};
    std::string bytes(reinterpret_cast<const char*>(image), size_t(size));
    sqlite3_free(image);
    return bytes;
}

void ApplyPatch(std::string& image, std::string_view patch) {
    const size_t blank = patch.find(' ');
    if (image.empty() || blank == std::string_view::npos)
        return;
    uint64_t offset = 0;
    if (std::from_chars(patch.data(), patch.data() + blank, offset).ec != std::errc())
        return;
    const size_t at = size_t(offset % image.size());
    const std::string_view bytes = patch.substr(blank + 1);
    image.replace(at, std::min(bytes.size(), image.size() - at), bytes.substr(0, image.size() - at));
}

void RemoveFiles(const QString& path) {
    for (const char* suffix : {"", ".damaged", ".salvage", "-journal", ".salvage-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

void ReadBack(sqlite3* connection, const QString& path) {
    const TSharedConnection db(TSharedConnection(), connection);
    TVerseLists lists(path, db, "verselists", false, QString());
    TBibleHL highlights(path, db, "highlight", false, QString());
    TNamedIds named;
    lists.GetListTitles(named);
    for (const TNamedId& list : named) {
        int columns = 0;
        std::string widths;
        QString order;
        TVLRecs entries;
        try {
            lists.LoadList(list.Id, columns, widths, order, entries);
        } catch (const Exception&) {
        }
    }
    TTagDataList marks;
    highlights.GetVerseMarks(QStringLiteral("KJV"), MakeBCV(43, 3, 16), marks);
    std::vector<bool> marked(BibleVerseCount + 1);
    highlights.LoadMarkedVerses(QStringLiteral("KJV"), marked);
    highlights.GetRecentList("fmt.backclr");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8000)
        return 0;
    static const QString path = Fuzz::TemporaryFolder() + QStringLiteral("/my.vsls.ovm");
    static const QString table = Fuzz::EmptyFile(QStringLiteral("schema.ovm"));
    // Small pages: the tables span several of them, as a user's grown
    // files do, at a size a run can afford.
    static const Fuzz::TDatabaseTemplate schema([](sqlite3* made) {
        sql_exec(made, "pragma page_size=1024");
        const TSharedConnection db(TSharedConnection(), made);
        TVerseLists(table, db, "verselists", false, QString()).CreateTable();
        TBibleHL(table, db, "highlight", false, QString()).CreateTable();
    });

    auto [statements, patches] = Fuzz::SplitAt(Fuzz::Bytes(data, size), "\n--\n");
    std::string image;
    {
        const TSqlConnection db = schema.Copy();
        if (!Fuzz::ApplyStatements(db.get(), std::string(statements)))
            return 0;
        image = ImageOf(db.get());
    }
    while (!patches.empty()) {
        const auto [patch, rest] = Fuzz::SplitAt(patches, "\n--\n");
        ApplyPatch(image, patch);
        patches = rest;
    }
    RemoveFiles(path);
    Fuzz::WriteFile(path, image);

    try {
        TCheckedUserFile checked = CheckUserFile(sql_open(path), path);
        if (checked.Replaced) {
            FUZZ_CHECK(ReadFileBytes(path + QStringLiteral(".damaged")) == image);
            if (checked.Connection)
                FUZZ_CHECK(sql_integrity_problems(checked.Connection.get()).empty());
        }
        if (checked.Connection)
            ReadBack(checked.Connection.get(), path);
    } catch (const Exception&) {
        // A file that is no database, or rows the readers refuse: a clear
        // error.
    }
    RemoveFiles(path);
    return 0;
}
