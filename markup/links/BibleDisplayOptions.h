#pragma once
// Loading the Bible display options before a rendering: the record of
// options (TBibleFormatOptions) and the fields of the volume being rendered
// that the tag converter keeps next to it (TParsingHelperFields), read from
// the volume, the view's settings section and a few [general] keys. The
// loader is called before every rendering, so a changed setting shows at
// the next one; the chapter renderer calls it again per volume of a
// parallel passage, passing no settings, and the section of the last call
// is read again against the new volume.
//
// Fields the read does not reach keep their values (AltRowColor while the
// alternate colour is off, HeadingsTable while headings are off, every
// option when no settings object was ever passed). GUI thread only.

#include "foundation/base/ovColors.h"
#include "markup/links/TBibleFormatOptions.h"
#include "store/TParseRule.h"
#include "store/TVolumes.h"

#include <QString>

#include <string>
#include <vector>

class TTntCustomIniFile;

// The fields of the tag converter that describe the rendering's volume and
// the settings it was loaded from; the converter owns them.
struct TParsingHelperFields {
    // The settings and view section of the last load that passed them.
    TTntCustomIniFile* OptionsIni = nullptr;
    QString OptionsSection;
    TColor BackColor = 0;
    bool ParallelHeader = true;
    bool ParallelVertical = false;
    bool InlineCmtsHeader = true;
    bool HideVolumesWithoutChapter = false;
    // The volume's first font, else the view's "font.name".
    QString BaseFontName;
    TParseRules TagRules;
    // The volume's patterns of Strong's numbers, in its own encoding.
    std::string UntranslatedStrongFormat;
    std::string SameWordStrongFormat;
    bool KeepUnknownTags = false;
    QString VolumeStrongsDictionary;
    QString VolumeMorphDictionary;
    bool MorphCaseSensitive = false;
    int FontSizeDelta = 0; // points
    bool RightToLeft = false;
    bool InFootnote = false;
    // The colours of the rendered document; emptied whenever settings are
    // passed, filled by the style preparation.
    std::vector<TColor> ColorList;
};

namespace RvBibleUtil {

// Fills both from the volume (none: the volume fields are left), the view
// section and the settings. With no settings the ones of the last call are
// used and the program's own values (RTF patterns, search marks, verse
// numbers, first indent, topic fonts) are kept as they are in options; with
// none ever passed only the volume fields are set.
void LoadDisplayOptions(TBibleFormatOptions& options, TParsingHelperFields& fields, const TVolumePtr& volume,
                        const QString& section, TTntCustomIniFile* settings);

// "hide.verse.numbers" is read again at the next load.
void ResetVerseLabelSettings();

// The fonts of topics from the settings (none: the program's).
TTopicFonts ReadTopicFonts(TTntCustomIniFile* settings = nullptr);

} // namespace RvBibleUtil

// The Strong's and morphology part of the loader, for the pop-up renderer
// as well.
void LoadStrongMorphOptions(TBibleFormatOptions& options, const TParsingHelperFields& fields,
                            TTntCustomIniFile& settings, const QString& section, const TVolumePtr& volume);

// The fixed values of copied text over an already loaded record.
void ApplyCopyTextPreset(TBibleFormatOptions& options);

// The font name that stands for the platform's user-interface font: the
// face the language asks for, else "Default".
QString PlatformDefaultFontName();
