/*
 * Gathers a view's display options and fonts into one value, then lays that value over a helper
 * for each volume to be shown. Settings passed as null are replaced by the program's, and when
 * there are none either, the results keep their defaults.
 */
#include "markup/render/ViewOptions.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/RenderSettings.h"
#include "markup/rtf/uFilters.h"

namespace RvBibleUtil {

namespace {

TTntCustomIniFile* SettingsOrProgram(TTntCustomIniFile* settings) {
    return settings ? settings : GetConfigIni();
}

// "popup.strong" / "popup.morph": when present, the option is on exactly
// for "1".
std::optional<bool> PopupSwitch(TTntCustomIniFile* settings, const Config::TString& setting) {
    if (!settings || !Config::Exists(*settings, setting))
        return std::nullopt;
    // Any other stored value, such as "0", turns the option off rather than leaving it unset.
    return Config::Read(*settings, setting) == u"1";
}

} // namespace

TViewOptions LoadViewOptions(const QString& section, TTntCustomIniFile* settings) {
    TViewOptions view;
    TTntCustomIniFile* ini = SettingsOrProgram(settings);
    LoadDisplayOptions(view.Format, view.Fields, nullptr, section, ini);
    const QString fallback = PlatformDefaultFontName();
    view.FontName = fallback;
    view.ListFontName = fallback;
    if (!ini)
        return view;
    // Only the font lookups replace an empty section by the general one; the display options above
    // receive the section as given.
    const QString own = section.isEmpty() ? SettingsSections::General : section;
    view.FontName = Config::Read(*ini, LinksSettings::kViewFontName.For(own), fallback);
    // With the switch on but no name stored, the list font is the platform's default, not the
    // view's font.
    view.ListFontName = Config::Read(*ini, LinksSettings::kViewFontNameOthersUser.For(own))
                            ? Config::Read(*ini, LinksSettings::kViewFontNameOthers.For(own), fallback)
                            : view.FontName;
    return view;
}

void LoadViewOptionsFor(TParsingHelper& helper, const TViewOptions& view, const TVolumePtr& volume) {
    // The colours of the document being rendered stay.
    std::vector<TColor> colors = std::move(helper.ColorList);
    // Replaces the whole base part of the helper, which is why the colour list is moved out first.
    // The volume's own options must be loaded last, or these assignments would overwrite them.
    static_cast<TParsingHelperFields&>(helper) = view.Fields;
    helper.ColorList = std::move(colors);
    helper.FormatOptions = view.Format;
    LoadDisplayOptions(helper.FormatOptions, helper, volume, helper.OptionsSection, nullptr);
}

TPopupSettings ReadPopupSettings(TTntCustomIniFile* settings) {
    TPopupSettings popup;
    TTntCustomIniFile* ini = SettingsOrProgram(settings);
    if (!ini)
        return popup;
    popup.ExtraBibles = Config::Read(*ini, RenderSettings::kPopupExtraBibles);
    popup.ExtraBiblesShift = Config::Read(*ini, RenderSettings::kPopupExtraBiblesShift);
    popup.ShowStrongs = PopupSwitch(ini, RenderSettings::kPopupStrong);
    popup.ShowMorph = PopupSwitch(ini, RenderSettings::kPopupMorph);
    return popup;
}

} // namespace RvBibleUtil
