#pragma once
// The settings of Bible selection: the window's check boxes and the named
// Bible sets. (The Bible texts grid writes the [bible:<name>] keys the store
// reads.)

#include "foundation/program/Settings.h"

namespace BiblesSettings {

inline const QString SelectSection = QStringLiteral("ParallelSelect");
// Both arrangement boxes (side by side, one under the other) as last left.
inline const Config::TBool kBothArrangements{SelectSection, "chk.hor.ver", false};
inline const Config::TBool kDescriptions{SelectSection, "chk.descr", false};

// The named sets: the ticked Bibles' names with ",", and their order.
inline const QString SetsSection = QStringLiteral("Bibles.Sets");
inline const Config::TStringPattern kSet{SetsSection, "%1", QString()};
inline const Config::TStringPattern kSetOrder{SetsSection, "%1._order_", QString()};

} // namespace BiblesSettings
