#pragma once
// The cross-reference dialogs a Bible view opens from its context menu:
// adding a cross reference from a verse, and deleting one from the user's
// sets. The study tools provide them; a view without them offers the
// commands but does nothing.

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QString>
#include <memory>
#include <vector>

class TBXrefs;

// How the add dialog closed.
struct TAddXrefResult {
    // OK was pressed.
    bool Accepted = false;
    // The target the user entered: packed, its low byte counting the
    // verses after the first.
    TBCV Target = 0;
    // The set chosen; none when none was.
    TBXrefs* Set = nullptr;
    // Accepted, or the sets were changed from the dialog.
    bool Changed = false;
};

class IXrefDialogs {
public:
    virtual ~IXrefDialogs() = default;
    // Shown modally for the source verse in the volume; section: the
    // calling view's settings section.
    virtual TAddXrefResult AddXref(const TVolumePtr& volume, TBCV source, const QString& section) = 0;
    // Shown modally: the user's sets that hold the pair, checked where they
    // are among the view's sets; true when it closed with OK (the pair
    // deleted from the checked sets).
    virtual bool DeleteXref(const TBCVR& pair, const std::vector<std::shared_ptr<TBXrefs>>& viewSets) = 0;
};

// The dialogs each Bible view made by MakeBibleView is given (none: the
// views offer the commands and do nothing). The program registers them at
// start-up; returns the previous ones.
IXrefDialogs* SetBibleViewXrefDialogs(IXrefDialogs* dialogs);
IXrefDialogs* BibleViewXrefDialogs();
