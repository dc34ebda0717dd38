/*
 * Stores and looks up skin data in a table indexed by component, then state. Build clears the
 * table and lets the virtual FillOptions write it; painting code then reads it through the const
 * Options, which folds stateless components to Normal.
 */
#include "prefs/skins/SkinOptions.h"

bool SkinComponentHasStates(TSkinComponent component) {
    switch (component) {
    case TSkinComponent::ToolbarItem:
    case TSkinComponent::MenuBarItem:
    case TSkinComponent::MenuItem:
    case TSkinComponent::Button:
    case TSkinComponent::ListItem:
    case TSkinComponent::CheckBox:
    case TSkinComponent::RadioButton:
    case TSkinComponent::EditButton:
    case TSkinComponent::EditFrame:
    case TSkinComponent::Tab:
    case TSkinComponent::ProgressBar:
    case TSkinComponent::TrackBar:
    case TSkinComponent::TrackBarButton:
    case TSkinComponent::Header:
        return true;
    default:
        return false;
    }
}

void TSkinOptions::Build() {
    Reset();
    FillOptions();
}

// Reading a Dock in HotTrack gives the Dock's Normal option, so callers may pass a state for any
// component.
const TSkinOption& TSkinOptions::Options(TSkinComponent component, TSkinState state) const {
    if (!SkinComponentHasStates(component))
        state = TSkinState::Normal;
    return FTable[size_t(component)][size_t(state)];
}

// A non-const table picks this overload even for reading, and then nothing is folded to Normal.
TSkinOption& TSkinOptions::Options(TSkinComponent component, TSkinState state) {
    // Writing keeps every state: copies of all six states take them as they stand.
    return FTable[size_t(component)][size_t(state)];
}

void TSkinOptions::CopyOptions(TSkinComponent from, TSkinState fromState, TSkinComponent to,
                               TSkinState toState) {
    FTable[size_t(to)][size_t(toState)] = FTable[size_t(from)][size_t(fromState)];
}

void TSkinOptions::CopyOptions(TSkinComponent from, TSkinComponent to) {
    for (int state = 0; state < SkinStateCount; ++state)
        CopyOptions(from, TSkinState(state), to, TSkinState(state));
}

void TSkinOptions::Set(TSkinEntry& entry, int type, QColor c1, QColor c2, QColor c3, QColor c4) {
    entry.Type = type;
    entry.Color1 = c1;
    entry.Color2 = c2;
    entry.Color3 = c3;
    entry.Color4 = c4;
}

// Clears the options but leaves the skin's name.
void TSkinOptions::Reset() {
    for (auto& states : FTable)
        states.fill(TSkinOption{});
}

// The name is set first, so a name set in FillColors replaces it.
void TSpTBXOffice2007Skin::FillOptions() {
    SetSkinName(QStringLiteral("Office 2007"));
    FillColors();
}
