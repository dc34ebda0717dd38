#pragma once
// The owner of every Bible volume. Created once at start-up (after the
// user-data and module managers), it opens every Bible text the file
// registry knows, asks the user for a folder when there is none, drops what
// cannot be used, sorts the volumes and picks the default one. Views and
// dialogs then find volumes through it: by name, path or id, as the sorted
// list of all volumes or of the visible ones, and through volume-list texts.
//
// Volume-list text: "__SEPARATOR__", one separator character c, then the
// volume names joined by c (no c at the end); c is the first of
// ",|;~#%*/_=+-@`!" that occurs in no name ("/" never does). The empty set
// is "__SEPARATOR__" alone. Plain lists joined by a caller's separator read
// the same way.
//
// GUI thread only. Volumes in a TVolumes that other code holds are
// borrowed from the manager.

#include <QChar>
#include <QString>

#include <memory>
#include <vector>

class TBHeadings;
class TBParas;
class TVolume;

using TVolumes = std::vector<TVolume*>;

class TVolumeManager {
public:
    // Discovery, as described above. Progress, the status line and the
    // folder picker go through the registered start-up services; messages
    // through the program's message box.
    TVolumeManager();
    ~TVolumeManager();
    TVolumeManager(const TVolumeManager&) = delete;
    TVolumeManager& operator=(const TVolumeManager&) = delete;

    const TVolumes& Volumes() const { return FVolumes; }
    const TVolumes& VisibleVolumes() const { return FVisible; }
    int Count() const { return int(FVolumes.size()); }
    int VisibleCount() const { return int(FVisible.size()); }
    TVolume* DefaultVolume() const { return FDefault; }
    // The user refused to name a folder of Bible texts: the application
    // was told to end, and the manager holds nothing.
    bool Terminated() const { return FTerminated; }

    // A trailing ".ont", ".ot" or ".nt" (in lower case) is dropped, then the
    // name is compared without regard to case.
    TVolume* FindByName(const QString& name) const;
    // The text file's path, compared as Linux compares paths.
    TVolume* FindByPath(const QString& path) const;
    // The "id" property, compared exactly (an empty id finds the first
    // volume without one).
    TVolume* FindById(const QString& id) const;
    bool IsVisible(const TVolume* volume) const;
    // The side-index table whose display name equals the text exactly.
    TBHeadings* FindHeadingsTable(const QString& displayName) const;
    TBParas* FindParagraphsTable(const QString& displayName) const;

    // By short title (case-insensitive), then by "order"; a volume without
    // an order keeps 1000000 + its rank by title from the first sort on. The
    // default is [general] vol.default, else the first visible volume.
    void SortVolumes();
    // Stored in [general] vol.default; none and the current default change
    // nothing.
    void SetDefaultVolume(TVolume* volume);
    TVolumes GetVisibleByTitle() const;
    // A visible volume opened again from its file, in the same places of the
    // lists; the old one is freed. Errors propagate and leave the lists as
    // they were. Hidden volumes are left alone.
    void ReloadVolume(TVolume* volume);

    static QString VolumesToText(const TVolumes& volumes);
    // The volumes the text names, in order, repeats kept; a name no volume
    // has gives the fallback when one is given, else nothing.
    void ParseVolumeList(const QString& text, QChar separator, TVolumes& volumes, TVolume* fallback = nullptr) const;
    // The volumes of the second list that the first also has, in the second
    // list's order, then the rest of the first list's; both lists read with
    // the separator ",".
    void MergeVolumeLists(const QString& first, const QString& second, TVolumes& volumes) const;
    static TVolumes RemoveDuplicates(const TVolumes& volumes);
    static TVolumes MakeVolumes(TVolume* volume);
    // Sorted by short title in the locale's order, case-sensitively.
    static TVolumes SortByTitle(const TVolumes& volumes);

private:
    void OpenVolumes(const QStringList& files);

    std::vector<std::unique_ptr<TVolume>> FOwned;
    TVolumes FVolumes;
    TVolumes FVisible;
    TVolume* FDefault = nullptr;
    bool FTerminated = false;
};

// The program's volume manager: made at start-up, freed at exit; none
// before and after.
TVolumeManager* VolumeManager();
TVolumeManager& CreateVolumeManager();
void FreeVolumeManager();
