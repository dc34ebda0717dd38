/*
 * Moves user notes from a source file into the program's own stores, one kind after another. Run
 * takes verse lists and highlights first, which go into databases the host supplies, and then up
 * to three note kinds, for each of which RunNoteStep makes a new module. Progress, errors and
 * refresh messages go out through THost, and a standard exception in one kind is reported there
 * without stopping the later ones. CountFile and MakeCountsView work out beforehand what the
 * source holds and which kinds can be chosen.
 */
#include "prefs/appearance/V2NotesImport.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/FileUtils.h"
#include "shell/api/MainMessages.h"
#include "store/ModuleFormat.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/V2NotesMigration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace V2NotesImport {

std::array<int, KindCount> CountsOf(const TV2Counts& counts) {
    // The positions must match those of the patterns and of view.Kinds, which MakeCountsView walks
    // with the same index.
    return {counts.VerseLists, counts.Highlights, counts.Footnotes, counts.VerseNotes, counts.SubjectNotes};
}

TCountsView MakeCountsView(const TV2Counts& counts, const std::array<QString, KindCount>& patterns) {
    TCountsView view;
    const std::array<int, KindCount> values = CountsOf(counts);
    for (int i = 0; i < KindCount; ++i) {
        TKindView& kind = view.Kinds[size_t(i)];
        kind.Count = values[size_t(i)];
        // replace() changes the string in place, so it works on a copy of the pattern; "%d notes"
        // with a count of 12 becomes "12 notes".
        kind.CountText =
            QString(patterns[size_t(i)]).replace(QStringLiteral("%d"), QString::number(kind.Count));
        kind.Enabled = kind.Count > 0;
        // One kind with a count above 0 is enough to enable migration.
        view.MigrateEnabled = view.MigrateEnabled || kind.Enabled;
    }
    return view;
}

TV2Counts CountFile(const QString& path) {
    TV2Counts counts;
    if (!path.isEmpty())
        CountV2UserData(path, counts);
    return counts;
}

QString NewModulePath(const QString& folder, const QString& pattern) {
    return GlobalUtils::MakeUniqueFileName(QDir(folder).filePath(pattern), QStringLiteral("(%s)"));
}

namespace {

// One note kind: its texts, file name pattern and migration.
struct TNoteStep {
    const char* Key; // "fns", "vns", "sns"
    const char* Progress;
    QString Pattern;
    bool Book;
    std::function<bool(const QString& source, sqlite3* dest, int& count)> Migrate;
};

// Builds the message key from its parts: "vns" with "_title" asks for rc_v2notes_vns_title.
QString Text(const char* key, const char* suffix) {
    return GetMessageText(std::string("rc_v2notes_") + key + suffix);
}

// Frees the module and deletes its file with the caches made for it.
void Discard(std::unique_ptr<TModule>& module, const QString& path) {
    // The module is freed first because it works on this file, and Windows normally refuses to
    // delete a file that is still open.
    module.reset();
    QFile::remove(path);
    DeleteCacheFilesOf(path);
}

void RunNoteStep(const TNoteStep& step, const QString& source, const THost& host,
                 std::vector<std::unique_ptr<TModule>>& made) {
    host.Progress(GetMessageText(step.Progress));
    const QString path = NewModulePath(host.UserDataFolder, step.Pattern);
    std::unique_ptr<TModule> module;
    try {
        TNewModuleInfo info;
        info.Title = Text(step.Key, "_title");
        info.Description = Text(step.Key, "_descr");
        info.About = Text(step.Key, "_about");
        info.ContentType = "rtf";
        if (step.Book)
            module = TBook::CreateNew(path, info);
        else
            module = TCommentary::CreateNew(path, info.Title, info.Description, info.About, info.ContentType);
        int count = 0;
        // A false result is reported but does not end the step: if count is above 0, the module is
        // still indexed and kept.
        if (!step.Migrate(source, module->Connection(), count))
            host.ShowError(Text(step.Key, "_err"));
        module->BuildContentSearchIndex(true, true);
        // The count is known only after migrating, and that needs a module to write to, so the
        // module is made first and discarded if nothing came over.
        if (count == 0)
            Discard(module, path);
        else
            made.push_back(std::move(module));
    } catch (const std::exception& e) {
        // A module made for the step goes with its file: no empty or
        // half-filled module stays behind.
        if (module)
            Discard(module, path);
        host.ShowError(Text(step.Key, "_err") + QStringLiteral("\r") + QString::fromUtf8(e.what()));
    }
}

} // namespace

std::vector<std::unique_ptr<TModule>> Run(const QString& source, const std::array<bool, KindCount>& selected,
                                          const THost& host) {
    std::vector<std::unique_ptr<TModule>> made;
    if (selected[VerseLists]) {
        host.Progress(GetMessageText("rc_v2notes_verselists"));
        try {
            // A host without the callback and one whose callback returns null are treated alike:
            // the step throws before anything is migrated.
            sqlite3* db = host.VerseListsDatabase ? host.VerseListsDatabase() : nullptr;
            if (!db)
                throw EFileError(QStringLiteral("There is no verse-lists file to import into"));
            MigrateV2VerseLists(source, db, "verselists_master", "verselists");
            // Reached only when the migration did not throw, so a failed one sends no refresh.
            host.SendToMainWindow(WM_OV_REFRESHVERSELISTS);
        } catch (const std::exception& e) {
            host.ShowError(GetMessageText("rc_v2notes_verselists_err") + QString::fromUtf8(e.what()));
        }
    }
    if (selected[Highlights]) {
        host.Progress(GetMessageText("rc_v2notes_bhls"));
        try {
            sqlite3* db = host.HighlightsDatabase ? host.HighlightsDatabase() : nullptr;
            if (!db)
                throw EFileError(QStringLiteral("There is no Bible formatting file to import into"));
            MigrateV2Highlights(source, db, true, "highlight_master", "highlight");
            host.SendToMainWindow(WM_OV_REFRESHBIBLEVIEWS);
        } catch (const std::exception& e) {
            host.ShowError(GetMessageText("rc_v2notes_bhls_err") + QString::fromUtf8(e.what()));
        }
    }
    // The order must match the kind constants from Footnotes on, because the loop pairs
    // selected[Footnotes + i] with steps[i]: i = 1 runs the verse notes.
    const TNoteStep steps[] = {
        {"fns", "rc_v2notes_fns", QStringLiteral("Foot-notes%s.cmt.ovm"), false, MigrateV2Footnotes},
        {"vns", "rc_v2notes_vns", QStringLiteral("Verse-notes%s.cmt.ovm"), false,
         [](const QString& s, sqlite3* db, int& count) { return MigrateV2VerseNotes(s, db, count, true); }},
        {"sns", "rc_v2notes_sns", QStringLiteral("Subject-notes%s.gbk.ovm"), true, MigrateV2SubjectNotes},
    };
    for (int i = 0; i < 3; ++i)
        if (selected[size_t(Footnotes + i)])
            RunNoteStep(steps[i], source, host, made);
    // An empty progress text is the last one sent, also when kinds failed or none was selected.
    host.Progress(QString());
    return made;
}

} // namespace V2NotesImport
