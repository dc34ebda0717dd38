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
// Archives are outside input: each entry is bounded in size (declared and
// written), in how far it unpacks beyond the archive's size, and by the free
// disk space (DownloadSettings, [Install]); a module file must open as a
// module before anything is placed or replaced. Cancel stops a run and
// takes back what the run wrote.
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
    // "Reading [...]" while an archive is looked into; empty when done.
    // Meanwhile Waiting is asked.
    virtual void ShowReading(const QString& /*text*/) {}
    // Asked while an archive is read or an outside program (7-Zip, unar)
    // works to list it, paced by the reading (TArchiveSession::Waiting):
    // each time is a time to let the events through; false ends the
    // reading or the program.
    virtual bool Waiting() { return Progress(false, 0); }
    // The entry's size (total), then the bytes written so far; false stops
    // the run (the user pressed Cancel).
    virtual bool Progress(bool /*total*/, int64_t /*bytes*/) { return true; }
    // The archive is left out of this examination or run: the user
    // cancelled the question for its password. Nothing of it was listed or
    // written; the other files go on.
    virtual void LeftOut(const QString& /*archive*/) {}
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
    // archives without modules; an archive whose password the user does
    // not give is left out without a word of fault (LeftOut); entries whose paths would leave their
    // folder are left out and told in one message at the end; a program
    // the archives need that is missing is told once. A cancel (Progress
    // answering false while a program works) ends the examination; the
    // entries found so far stay.
    void ExamineFiles(const QStringList& paths);

    std::vector<TInstallEntry>& Entries() { return FEntries; }
    int CheckedCount() const;
    void Clear();

    struct TRunResult {
        int Installed = 0;
        bool Deferred = false;
        // Stopped by the user: nothing of the run was kept.
        bool Cancelled = false;
        // Archives whose password the user did not give: their entries
        // were passed over, the rest of the run went on.
        QStringList LeftOut;
    };
    // Installs every checked entry from the top; replaceAll answers Yes to
    // every replacement. The queue file is written in every case, with the
    // lines of entries installed before a failure (removed when it has no
    // line). Entries refused for a broken limit are told in one message at
    // the end of the run: the first few with their limits and the count.
    // Each archive read by an outside program is listed once per run; a
    // program that is missing is told once per run, one that does not
    // answer once per archive, whose other entries are then passed over, as
    // are those of an archive whose password the user does not give. A
    // cancelled run removes
    // the files it placed, its staged replacements and the indexes and fonts
    // it brought into the cache, and queues nothing.
    TRunResult InstallSelected(bool replaceAll);

    // Where a module of that file name goes (absolute): an installed one of
    // that name in a writable folder, else its kind folder under the
    // install location. source: the file to read the kind from.
    QString InstallTargetFor(const QString& fileName, const QString& source);

    // The password callback given to the archive reader: cached per
    // archive.
    int32_t ArchivePasswordPrompt(const QString& sender, QString& password);
    // Forgets every password typed, its characters overwritten first.
    void ForgetPasswords();

    // Why the module file cannot be installed, in the user's words (the
    // text after "The module [...] cannot be installed: "); empty when it
    // opens as a module of a kind the program knows, with its tables.
    static QString ModuleFileProblem(const QString& path);

private:
    // Refused: failed, and the user was told why. LeftOut: the password of
    // its archive was not given (Cancel at the question).
    enum class TEntryResult { Failed, Refused, Installed, Deferred, Cancelled, LeftOut };
    TEntryResult InstallEntry(const TInstallEntry& entry, QString& deferredTarget, QString& deferredSource);
    TEntryResult ExtractEntry(const TExtractInfo& info, const QString& tempFolder, QString& source);
    TEntryResult ExtractCompanions(const TExtractInfo& info, const QString& tempFolder);
    // Extracts one entry of the archive with the limits of a module or of a
    // companion file; a broken limit is reported here.
    TExtractResult ExtractItem(const TExtractInfo& info, const QString& item, bool module, bool keepFolders,
                               const QString& folder, bool askPassword);
    // Moves an extracted companion into the cache folder; false when it
    // could not.
    bool MoveIntoCache(const QString& extracted, const QString& cached);
    bool IsInsideInstallLocation(const QString& path) const;
    TArchiveProgressCallback ProgressCallback();
    void ReadLimits();
    // Takes back what the run wrote.
    void UndoRun();
    // The entries of the run refused for a broken limit, in one message.
    void ReportRefusedEntries();

    // What the current run wrote, for a cancel to take back.
    struct TRunWrites {
        QStringList Placed;     // module files placed where none was
        QStringList Staged;     // staging folders of queued replacements
        QStringList CacheFiles; // indexes and fonts brought into the cache
        QStringList Fonts;      // font file names registered
    };

    IInstallQuestions& FQuestions;
    QString FInstallLocation;
    std::vector<TInstallEntry> FEntries;
    std::map<QString, QString> FPasswords;
    // How often the password box was shown.
    int FPasswordQuestions = 0;
    // Tells the user that the password typed for the archive was wrong and
    // forgets it, so that it is asked for again.
    void TellWrongPassword(const QString& archive);
    // Forgets the archive's password, its characters overwritten first.
    void ForgetPassword(const QString& archive);
    bool FReplaceAll = false;
    TArchiveLimits FModuleLimits;
    TArchiveLimits FCompanionLimits;
    // Bytes taken out of each archive in this run, against the ratio.
    std::map<QString, int64_t> FUnpacked;
    TRunWrites FRun;
    // The outside programs' listings and waits of the current run.
    std::unique_ptr<TArchiveSession> FSession;
    // Programs told missing and archives whose program was silent, in the
    // current examination or run.
    QStringList FToldMissing;
    QStringList FSilentArchives;
    void StartSession();
    // Tells the user, once, of a missing or silent program.
    void ReportToolError(const EArchiveToolError& error);
    // Entries refused in this run for a broken limit, in run order.
    struct TRefusedEntry {
        QString Item;
        QString Archive;
        TExtractStatus Status;
        int64_t Limit;
    };
    std::vector<TRefusedEntry> FRefused;
};
