#pragma once
// The Bible display options of a view's section ("%1") that the renderer's
// loader (RvBibleUtil::LoadDisplayOptions, markup/links) reads as well as
// the Bible view and its options dialog. They are declared by the lowest
// libraries that read them: markup/links (LinksSettings.h) and, for the
// dictionaries and the user's cross-reference sets, the store
// (StoreSettings.h); the Bible view and the options' key table
// (BibleOptionKeys.h) reach them through this header.

#include "markup/links/LinksSettings.h"
#include "store/StoreSettings.h"

namespace BibleDisplaySettings {

using namespace LinksSettings;
using StoreSettings::kViewMorphDictionary;
using StoreSettings::kViewStrongsDictionary;
using StoreSettings::kViewXrefsOverlayUserList;

} // namespace BibleDisplaySettings
