#pragma once
// The owner of every Bible volume. Created once at start-up (after the
// user-data and module managers), it lists every Bible text the file
// registry knows (from the texts' listings, store/BibleListing.h: each is
// opened, and indexed, when first used, store/TVolume.h), asks the user for
// a folder when there is none, drops what cannot be used, sorts the volumes
// and picks the default one. Views and
// dialogs then find volumes through it: by name, path or id, as the sorted
// list of all volumes or of the visible ones, and through volume-list texts.
//
// Volume-list text: "__SEPARATOR__", one separator character c, then the
// volume names joined by c (no c at the end); c is the first of
// ",|;~#%*/_=+-@`!" that occurs in no name ("/" never does). The empty set
// is "__SEPARATOR__" alone. Plain lists joined by a caller's separator read
// the same way.
//
// Volumes are shared (store/TVolumes.h): a holder keeps its volume alive
// after a reload has put a new one in its place or the manager has gone.
// Holders that follow the manager's lists subscribe as observers and are
// told of every change.
//
// GUI thread only (the volumes themselves may be read from other threads,
// see store/TVolume.h).

#include "store/TVolumes.h"

#include <QChar>
#include <QString>

#include <memory>
#include <vector>

class TBHeadings;
class TBParas;

enum class TVolumeChangeKind {
    Added,     // a volume joined the lists
    Removed,   // a volume left the lists (every volume, when the manager is freed)
    Reloaded,  // a volume was opened again from its file and replaces the old one
    Reordered, // the order of the volumes, the visible ones or the default changed
};

struct TVolumeChange {
    TVolumeChangeKind Kind = TVolumeChangeKind::Reordered;
    // The volume concerned (on a reload the new one); none when the change
    // concerns the lists as a whole.
    TVolumePtr Volume;
    // On a reload, the volume that Volume replaces.
    TVolumePtr Replaced;
};

// Told of the changes to a volume manager's lists, after they are made and
// on the GUI thread. An observer may read the manager, subscribe and
// unsubscribe while it is told; it must not change the lists.
class IVolumeObserver {
public:
    virtual void VolumeChanged(const TVolumeChange& change) = 0;

protected:
    ~IVolumeObserver() = default;
};

class TVolumeObserverList;

// An observer's subscription: it is told for as long as the subscription
// lives (or until Reset). Outliving the manager is harmless.
class TVolumeSubscription {
public:
    TVolumeSubscription() = default;
    ~TVolumeSubscription();
    TVolumeSubscription(TVolumeSubscription&& other) noexcept;
    TVolumeSubscription& operator=(TVolumeSubscription&& other) noexcept;
    TVolumeSubscription(const TVolumeSubscription&) = delete;
    TVolumeSubscription& operator=(const TVolumeSubscription&) = delete;

    // Unsubscribes now.
    void Reset();

private:
    friend class TVolumeManager;
    TVolumeSubscription(std::weak_ptr<TVolumeObserverList> list, IVolumeObserver* observer);

    std::weak_ptr<TVolumeObserverList> FList;
    IVolumeObserver* FObserver = nullptr;
};

class TVolumeManager {
public:
    // Discovery, as described above. Progress, the status line, the reports
    // of texts that cannot be used, the question for a folder and the
    // folder picker go through the registered start-up services.
    TVolumeManager();
    // Every volume still listed is announced as removed.
    ~TVolumeManager();
    TVolumeManager(const TVolumeManager&) = delete;
    TVolumeManager& operator=(const TVolumeManager&) = delete;

    const TVolumes& Volumes() const { return FVolumes; }
    const TVolumes& VisibleVolumes() const { return FVisible; }
    int Count() const { return int(FVolumes.size()); }
    int VisibleCount() const { return int(FVisible.size()); }
    const TVolumePtr& DefaultVolume() const { return FDefault; }
    // The user refused to name a folder of Bible texts: the application
    // was told to end, and the manager holds nothing.
    bool Terminated() const { return FTerminated; }

    [[nodiscard]] TVolumeSubscription Subscribe(IVolumeObserver& observer);

    // A trailing ".ont", ".ot" or ".nt" (in lower case) is dropped, then the
    // name is compared without regard to case.
    TVolumePtr FindByName(const QString& name) const;
    // The text file's path, compared as Linux compares paths.
    TVolumePtr FindByPath(const QString& path) const;
    // The "id" property, compared exactly (an empty id finds the first
    // volume without one).
    TVolumePtr FindById(const QString& id) const;
    bool IsVisible(const TVolumePtr& volume) const;
    // The side-index table whose display name equals the text exactly; it
    // keeps its volume alive.
    std::shared_ptr<TBHeadings> FindHeadingsTable(const QString& displayName) const;
    std::shared_ptr<TBParas> FindParagraphsTable(const QString& displayName) const;

    // By short title (case-insensitive), then by "order"; a volume without
    // an order keeps 1000000 + its rank by title from the first sort on. The
    // default is [general] vol.default, else the first visible volume.
    // Observers are told (Reordered).
    void SortVolumes();
    // Stored in [general] vol.default; none and the current default change
    // nothing.
    void SetDefaultVolume(const TVolumePtr& volume);
    TVolumes GetVisibleByTitle() const;
    // A visible volume opened again from its file as a new volume, which
    // takes the old one's places in the lists; observers are told
    // (Reloaded) and the old volume lives on while anyone holds it. Errors
    // propagate and leave the lists as they were. Hidden volumes are left
    // alone. The volume now in the old one's place.
    TVolumePtr ReloadVolume(const TVolumePtr& volume);

    static QString VolumesToText(const TVolumes& volumes);
    // The volumes the text names, in order, repeats kept; a name no volume
    // has gives the fallback when one is given, else nothing.
    void ParseVolumeList(const QString& text, QChar separator, TVolumes& volumes,
                         TVolumePtr fallback = nullptr) const;
    // The volumes of the second list that the first also has, in the second
    // list's order, then the rest of the first list's; both lists read with
    // the separator ",".
    void MergeVolumeLists(const QString& first, const QString& second, TVolumes& volumes) const;
    static TVolumes RemoveDuplicates(const TVolumes& volumes);
    static TVolumes MakeVolumes(const TVolumePtr& volume);
    // Sorted by short title in the locale's order, case-sensitively.
    static TVolumes SortByTitle(const TVolumes& volumes);

private:
    void OpenVolumes(const QStringList& files);
    void Notify(const TVolumeChange& change) const;

    TVolumes FVolumes;
    TVolumes FVisible;
    TVolumePtr FDefault;
    bool FTerminated = false;
    std::shared_ptr<TVolumeObserverList> FObservers;
};

// The program's volume manager: made at start-up, freed at exit; none
// before and after.
TVolumeManager* VolumeManager();
TVolumeManager& CreateVolumeManager();
void FreeVolumeManager();
