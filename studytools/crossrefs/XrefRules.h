#pragma once
// The cross-reference dialogs' rules without widgets: the name proposed for
// a new set, which organiser buttons a row allows, the viewer's averages,
// the target a chosen range makes, and whether a file lies in the user
// folder itself.

#include "foundation/versification/ovConst.h"

#include <QString>
#include <QStringList>

// base + " " + n with the smallest n from 2 up that no description has
// ("My cross-references 2").
QString ProposeXrefSetName(const QString& base, const QStringList& descriptions);

// What the organiser's list row holds.
struct TXrefRowState {
    bool HasSet = false;   // a set row (not a header, something selected)
    bool UserSet = false;  // a user set (not a Bible's)
    bool ReadOnly = false; // the user set's file may only be read
    int UserSets = 0;      // rows of user sets in the list
    int BibleSets = 0;     // rows of Bible sets in the list
};
struct TXrefButtons {
    bool CopyFrom = false;
    bool Delete = false;
    bool Rename = false;
    bool Clear = false;
    bool Explore = false;
    bool operator==(const TXrefButtons&) const = default;
};
TXrefButtons XrefOrganizeButtons(const TXrefRowState& row);

// total / divisor rounded to the nearest integer (halves to even); "-" when
// the divisor is 0.
QString XrefAverageText(int total, int divisor);

// The stored target of a chosen range: its first verse with the number of
// following verses in the low byte; a chapter or a book stands for all its
// verses. False (target unchanged) when the range
// is not a verse range of the versification, ends before it begins, or
// spans more than 256 verses.
bool XrefTargetOfRange(const TBCVR& range, TBCV& target);

// The file lies in the folder itself, not below it: its folder plus "/"
// equals the folder (which ends in "/"), compared exactly.
bool IsFileInFolder(const QString& path, const QString& folder);
