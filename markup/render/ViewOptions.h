#pragma once
// What the callers of the list and pop-up renderers read from the settings
// before a rendering and hand down: the display options of the hosting
// view's section, and the pop-up's own settings. The renderers read no
// settings themselves; each Bible they show is loaded again over these
// options, so that it keeps its own tag rules, direction and font.

#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/TBibleFormatOptions.h"

#include <QString>
#include <optional>

class TParsingHelper;
class TTntCustomIniFile;

namespace RvBibleUtil {

struct TViewOptions {
    TBibleFormatOptions Format;
    TParsingHelperFields Fields;
    // The view's "font.name" (an empty section: the [general] one), else
    // the platform's default face.
    QString FontName;
    // The font of the list renderers: the view's "font.name.others" when
    // "font.name.others.user" is on (as by default), else its "font.name".
    QString ListFontName;
};

// The display options of a view's settings section, loaded once from the
// settings (none: the program's) with no volume.
TViewOptions LoadViewOptions(const QString& section, TTntCustomIniFile* settings = nullptr);

// The options handed down, loaded again into the helper for the volume;
// the helper's colour list stays.
void LoadViewOptionsFor(TParsingHelper& helper, const TViewOptions& view, const TVolumePtr& volume);

// The pop-up's own settings: more Bibles, Strong's numbers and morphology.
struct TPopupSettings {
    // The names of the extra Bibles, "," between them.
    QString ExtraBibles;
    // The extra Bibles only while a Shift key is down.
    bool ExtraBiblesShift = false;
    // When set, Strong's numbers / morphology are shown in the pop-up
    // exactly when true, whatever the view shows.
    std::optional<bool> ShowStrongs;
    std::optional<bool> ShowMorph;
};

// Read from the settings (none: the program's).
TPopupSettings ReadPopupSettings(TTntCustomIniFile* settings = nullptr);

} // namespace RvBibleUtil
