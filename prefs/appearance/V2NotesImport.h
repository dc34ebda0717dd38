#pragma once
// The import of the previous major version's personal data without widgets:
// what the dialog shows for the counts of a file, and the run of the chosen
// steps in their fixed order (verse lists, Bible highlighting, footnotes,
// verse notes, subject notes) over the store's migrations, each new note
// module in the user-data folder under the first free name. A step that
// fails reports and the next one runs.

#include "store/V2Migration.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
class TModule;

namespace V2NotesImport {

enum TKind { VerseLists = 0, Highlights = 1, Footnotes = 2, VerseNotes = 3, SubjectNotes = 4 };
constexpr int KindCount = 5;

// One kind's row of the dialog.
struct TKindView {
    int Count = 0;
    QString CountText;    // the pattern with the count
    bool Enabled = false; // check box (ticked, bold), count and help labels
};
struct TCountsView {
    std::array<TKindView, KindCount> Kinds;
    bool MigrateEnabled = false;
};
std::array<int, KindCount> CountsOf(const TV2Counts& counts);
// Each pattern holds one "%d".
TCountsView MakeCountsView(const TV2Counts& counts, const std::array<QString, KindCount>& patterns);
// The counts of the file; all 0 without one.
TV2Counts CountFile(const QString& path);

// What a run needs of the program around it.
struct THost {
    // The progress line (empty at the end).
    std::function<void(const QString& text)> Progress;
    // A message to the main window (sent, synchronous).
    std::function<void(int message)> SendToMainWindow;
    // A plain message box.
    std::function<void(const QString& text)> ShowError;
    // The user's first verse-lists and highlights files; none raises in
    // their steps.
    std::function<sqlite3*()> VerseListsDatabase;
    std::function<sqlite3*()> HighlightsDatabase;
    // Where the new modules go.
    QString UserDataFolder;
};

// The file of a new module: the pattern's first free name in the folder.
QString NewModulePath(const QString& folder, const QString& pattern);

// Runs the selected steps for the source (empty: the database the
// migrations find themselves); answers the modules made, open.
std::vector<std::unique_ptr<TModule>> Run(const QString& source, const std::array<bool, KindCount>& selected,
                                          const THost& host);

} // namespace V2NotesImport
