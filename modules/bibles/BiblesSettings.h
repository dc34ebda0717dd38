#pragma once
// The settings of Bible selection. (The arrangement box "chk.hor.ver" of
// [ParallelSelect] and the named sets of [Bibles.Sets] are the Bible view's
// too; the Bible texts grid writes the [bible:<name>] keys the store reads.)

#include "foundation/program/Settings.h"

namespace BiblesSettings {

inline const QString SelectSection = QStringLiteral("ParallelSelect");
inline const Config::TBool kDescriptions{SelectSection, "chk.descr", false};

} // namespace BiblesSettings
