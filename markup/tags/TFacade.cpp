/*
 * Decides from a tag's first characters alone whether it hides, ends hiding, stays or goes; it
 * never answers Replace, so output stays unused.
 */
#include "markup/tags/TFacade.h"

TTagAction TFacade::ClassifyTag(const std::string& tagText, std::string& /*output*/) const
{
    std::string_view key(tagText);
    if (key.size() > 3)
        key = key.substr(0, 3);
    // "RF x" is cut to "RF " and then to "RF"; "RFx" matches no name and is dropped.
    if (key.size() == 3 && key[2] == ' ')
        key = key.substr(0, 2);

    for (std::string_view name : {"TS", "RF", "TS1", "TS2", "TS3", "NB"})
        if (key == name)
            return TTagAction::HideStart;
    for (std::string_view name : {"Ts", "Rf", "Ts1", "Ts2", "Ts3", "Nb"})
        if (key == name)
            return TTagAction::HideEnd;
    if (key.size() < 2)
        return TTagAction::Drop;
    if (key[0] == 'W' && (key[1] == 'G' || key[1] == 'H'))
        return TTagAction::Keep;
    return TTagAction::Drop;
}
