#pragma once
// The settings of the picture viewer: the window and its frame keep them in
// one section.

#include "foundation/program/Settings.h"

namespace PicturesSettings {

inline const QString Section = QStringLiteral("graphics.viewer");

inline const Config::TInt kThumbSize{Section, "thumb.size", 150};
inline const Config::TBool kThumb{Section, "thumb", true};
inline const Config::TInt kThumbAlpha{Section, "thumb.alpha", 150};
// 0 low, 1 good, 2 excellent.
inline const Config::TInt kQuality{Section, "quality", 1};
inline const Config::TBool kPattern{Section, "pattern", true};
inline const Config::TBool kOnTop{Section, "ontop", false};
inline const Config::TInt kZoomMode{Section, "zoom.mode", 0};
// The zoom percent as a number, or nothing.
inline const Config::TString kZoomPercent{Section, "zoom.perc", QString()};

} // namespace PicturesSettings
