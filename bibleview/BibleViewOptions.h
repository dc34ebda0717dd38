#pragma once
// The display options a Bible view switches from its view-options menu and
// its single-letter keys: which settings key each action stores (in the
// view's own section) and what the view does after a change. The actions
// themselves are the view's (bibleview/uFmBibleViewOptions.cpp). The keys
// are the rows of the display options' key table (BibleOptionKeys.h), read
// with their renderer defaults.

#include "foundation/program/Settings.h"

#include <QString>
#include <vector>

class TTntCustomIniFile;

namespace BibleViewOptions {

// An on/off option: its action, built-in caption, setting (with its
// default), and
// whether the view goes back to the current verse after rendering again.
struct TSimpleOption {
    const char* Action;
    const char* Caption;
    const Config::TBoolPattern* Setting;
    bool BackToVerse;
};
// In the order of the view-options menu.
const std::vector<TSimpleOption>& SimpleOptions();

// The inline commentaries: off, below each verse or beside it, stored as
// two keys.
enum class TInlineCommentaries { Off, Below, Beside };
TInlineCommentaries ReadInlineCommentaries(TTntCustomIniFile& ini, const QString& section);
void WriteInlineCommentaries(TTntCustomIniFile& ini, const QString& section, TInlineCommentaries choice);

// Whether a look-up entry "dbv.lookup.mods.N" (N = 1, 2, ... up to the
// first empty one) names dictionaries for all volumes ("_all_volumes_") or
// for the volume named; an empty name is no volume.
bool HasUsableLookupEntry(TTntCustomIniFile& ini, const QString& section, const QString& volumeName);

} // namespace BibleViewOptions
