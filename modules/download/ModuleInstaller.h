#pragma once
// The module installer's work without its window: examining files (module
// files as they are; archives looked into for modules, spelling
// dictionaries with their ".aff", fonts and the prebuilt indexes of Bible
// texts), the kind folder each module goes to, and the installation run.
// An installed module of the same file name is replaced where it lies; a
// file that exists is never overwritten while the program runs: the
// replacement waits in "install.modules.list" (foundation/program/
// PendingInstalls.h), its source staged first in the cache's "Install"
// folder, and the next start puts it in place.
//
// What it asks and tells goes through IInstallQuestions: the window answers
// with message and input boxes, tests from a script.

#include "modules/download/ovZipUtils.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

// An entry that comes out of an archive.
struct TExtractInfo {
    QString ArchiveFile;
    QString ItemPath;
    // For a Bible text: its prebuilt indexes in the archive, or empty.
    QString PreIdxItem;
    QString PreIdx3Item;
    // The path below the install location: ItemPath.
    QString TargetName;
    // For a spelling dictionary: its ".aff" entry.
    QString AffItem;
    // Every font entry of the archive.
    QStringList FontItems;
    TArchiveFormat FormatId = TArchiveFormat::None;
};

struct TInstallEntry {
    QString Caption;
    // None: a module file installed as it is (Caption is its path).
    std::unique_ptr<TExtractInfo> Extract;
    bool Checked = true;
};

class IInstallQuestions {
public:
    virtual ~IInstallQuestions() = default;
    // A message box (MB_ flags); the button pressed.
    virtual int Message(const QString& text, int flags) = 0;
    // The password of an encrypted archive; false when cancelled.
    virtual bool AskPassword(QString& password) = 0;
    // "Extracting [...]" while an entry is extracted; empty when done.
    virtual void ShowExtracting(const QString& /*text*/) {}
    virtual void Progress(bool /*total*/, int64_t /*bytes*/) {}
};

class TModuleInstaller {
public:
    explicit TModuleInstaller(IInstallQuestions& questions);
    ~TModuleInstaller();

    // Where modules go (with a trailing "/"); by default the shared data
    // folder.
    void SetInstallLocation(const QString& folder);
    QString InstallLocation() const { return FInstallLocation; }

    // Lists each file: a module file once, every module of an archive.
    // Reports files in use, unknown kinds, dictionaries without ".aff" and
    // archives without modules.
    void ExamineFiles(const QStringList& paths);

    std::vector<TInstallEntry>& Entries() { return FEntries; }
    int CheckedCount() const;
    void Clear();

    struct TRunResult {
        int Installed = 0;
        bool Deferred = false;
    };
    // Installs every checked entry from the top; replaceAll answers Yes to
    // every replacement. The queue file is written in every case, with the
    // lines of entries installed before a failure.
    TRunResult InstallSelected(bool replaceAll);

    // Where a module of that file name goes (absolute): an installed one of
    // that name in a writable folder, else its kind folder under the
    // install location. source: the file to read the kind from.
    QString InstallTargetFor(const QString& fileName, const QString& source);

    // The password callback given to the archive reader: cached per
    // archive.
    int32_t ArchivePasswordPrompt(const QString& sender, QString& password);
    void ForgetPasswords() { FPasswords.clear(); }

private:
    enum class TEntryResult { Failed, Installed, Deferred };
    TEntryResult InstallEntry(const TInstallEntry& entry, QString& deferredTarget, QString& deferredSource);
    bool ExtractEntry(const TExtractInfo& info, const QString& tempFolder, QString& source);
    void ExtractCompanions(const TExtractInfo& info, const QString& tempFolder);
    bool IsInsideInstallLocation(const QString& path) const;
    TArchiveProgressCallback ProgressCallback();

    IInstallQuestions& FQuestions;
    QString FInstallLocation;
    std::vector<TInstallEntry> FEntries;
    std::map<QString, QString> FPasswords;
    bool FReplaceAll = false;
};
