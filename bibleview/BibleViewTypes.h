#pragma once
// The types a Bible view shares with its callers: how it shows a passage
// (its view type) and the verse list it embeds.

#include "bibleview/rules/BibleViewType.h"
#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <cstdint>
#include <vector>

class QWidget;

// What changed in a stored verse list; the values are the stored ones.
enum class TVerseListAction : std::uint8_t {
    vlsAdded = 0,
    vlsDeleted = 1,
    vlsUpdated = 2,
    vlsRenamed = 3,
    vlsAddedMany = 4,
};

// The history of places is in bibleview/BibleViewHistory.h.

// The verse list a view embeds and shows in its verse-list mode. The view
// drives it through these calls alone.
class IVerseListFrame {
public:
    virtual ~IVerseListFrame() = default;
    virtual QWidget* Widget() = 0;
    // The view's settings section: fonts, colours and options of the list.
    virtual void ApplyViewSettings(const QString& section) = 0;
    virtual void SetPixelsPerInch(int ppi) = 0;
    virtual void SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume) = 0;
    // -1: a new, empty list.
    virtual void LoadList(int listId) = 0;
    virtual void RedisplayKeepingScroll() = 0;
    // Each value holds an absolute verse index in its low 16 bits and the
    // number of verses that follow in its high 16 bits; value i belongs to
    // volumes[i], or to volumes[0] when volumes is shorter.
    virtual void AddVerseIndexes(const std::vector<std::uint32_t>& values, const TVolumes& volumes) = 0;
    virtual void AddEntry(const TBCVR& range, const TVolumePtr& volume, bool redisplay) = 0;
    // One verse added as a drop adds it: within the list's limit, asking
    // when the list is full.
    void AddVerse(int verseIndex, const TVolumePtr& volume) {
        AddVerseIndexes({std::uint32_t(verseIndex)}, {volume});
    }
    // Set when the list must be shown again before it is next shown.
    virtual int Tag() const = 0;
    virtual void SetTag(int tag) = 0;
    // Whether the view may close: a list with unsaved changes asks the user
    // to save them; false when the user cancels.
    virtual bool AskToSave() { return true; }
    // Another view's list changed a stored list (action, list id, title).
    virtual void ApplyListChange(TVerseListAction /*action*/, int /*listId*/, const QString& /*title*/) {}
    // The id of the list shown (-1: a new one), its current entry's range
    // (two zeros for none), its hand tool, and its print command.
    virtual int GetListId() const { return -1; }
    virtual TBCVR GetCurrentRange() const { return {}; }
    virtual bool GrabMode() const { return false; }
    virtual void Print() {}
};
