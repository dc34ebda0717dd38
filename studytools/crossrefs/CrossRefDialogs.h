#pragma once
// The cross-reference dialogs as the rest of the program reaches them: the
// add and delete dialogs of the Bible views (IXrefDialogs) and the
// organiser of the main window's "Organize cross references..." command.

#include "bibleview/XrefDialogs.h"

class QWidget;

class TXrefDialogs final : public IXrefDialogs {
public:
    TAddXrefResult AddXref(const TVolumePtr& volume, TBCV source, const QString& section) override;
    bool DeleteXref(const TBCVR& pair, const std::vector<std::shared_ptr<TBXrefs>>& viewSets) override;
};

// The organiser (made on first use) for the Bible and the settings section
// of the active Bible view, modal; true when a set's rows changed or a set
// was removed (the caller then refreshes the Bible views).
bool OrganizeXRefs(const TVolumePtr& volume, const QString& section);
