/*
 * Fills the skin's table of bodies, borders and text colours, kept per component and state: pale
 * blue surfaces, with amber for hot, pushed and checked items. FillOptions writes entries through
 * small accessors and spreads finished ones to related components with CopyOptions, source first.
 * The sequence is therefore part of the design: a source has to be complete before it is copied,
 * and a target's own colours have to be set after the copy.
 */
#include "prefs/skins/Office2010BlueSkin.h"

namespace {

using C = TSkinComponent;
using S = TSkinState;

// Channels must lie in 0 to 255; QColor turns other values into an invalid colour, which the table
// below uses for "no colour".
QColor Rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

} // namespace

void TSpTBXOffice2010BlueSkin::FillColors() {
    SetSkinName(Name);
}

void TSpTBXOffice2010BlueSkin::FillOptions() {
    // This name is replaced at once, as FillColors sets Name right after it.
    SetSkinName(QStringLiteral("Office 2007"));
    FillColors();
    // A default-constructed QColor is invalid and marks a colour left unset.
    const QColor none;
    // The explicit reference return types matter: with plain deduction the lambdas would return
    // copies, and the writes below would never reach the table.
    const auto body = [this](C c, S s) -> TSkinEntry& { return Options(c, s).Body; };
    const auto borders = [this](C c, S s) -> TSkinEntry& { return Options(c, s).Borders; };
    const auto text = [this](C c, S s) -> QColor& { return Options(c, s).TextColor; };
    const QColor lightBlue = Rgb(165, 196, 237), paleBlue = Rgb(237, 246, 254);
    const QColor ink = Rgb(30, 57, 91);

    Set(body(C::Dock, S::Normal), 1, Rgb(239, 246, 253), Rgb(216, 228, 242));
    Set(body(C::DockablePanel, S::Normal), 1, Rgb(239, 246, 255), Rgb(216, 228, 245));
    Set(borders(C::DockablePanel, S::Normal), 0, lightBlue, lightBlue, paleBlue, paleBlue);
    Set(body(C::Panel, S::Normal), 1, Rgb(239, 246, 255), Rgb(216, 228, 245));
    Set(borders(C::Panel, S::Normal), 1, lightBlue, lightBlue, paleBlue, paleBlue);
    Set(body(C::Popup, S::Normal), 0, Rgb(255, 255, 255));
    Set(borders(C::Popup, S::Normal), 0, Rgb(192, 192, 192), Rgb(192, 192, 192));
    Set(body(C::StatusBar, S::Normal), 1, Rgb(239, 246, 253), Rgb(216, 228, 242));
    text(C::StatusBar, S::Normal) = none;
    // The title bar starts from the status bar's options; its own gradient and text colour, set
    // further down, then replace the copied ones.
    CopyOptions(C::StatusBar, C::DockablePanelTitleBar);
    CopyOptions(C::Dock, C::Splitter);
    Set(body(C::Window, S::Normal), 1, Rgb(239, 246, 255), Rgb(216, 228, 245));
    Set(borders(C::Window, S::Normal), 0, Rgb(86, 124, 167), Rgb(191, 210, 234), Rgb(216, 228, 242),
        Rgb(191, 210, 234));
    Set(body(C::WindowTitleBar, S::Normal), 1, Rgb(104, 156, 215), Rgb(86, 124, 167));
    text(C::WindowTitleBar, S::Normal) = Rgb(255, 255, 255);
    Set(body(C::Gutter, S::Normal), 0, Rgb(239, 239, 239));
    Set(body(C::StatusBarGrip, S::Normal), 0, Rgb(155, 171, 189), Rgb(220, 228, 239));
    CopyOptions(C::StatusBarGrip, C::ToolbarGrip);
    Set(body(C::Separator, S::Normal), 0, Rgb(191, 210, 234));
    Set(body(C::DockablePanelTitleBar, S::Normal), 1, Rgb(183, 205, 232), Rgb(239, 246, 253));
    text(C::DockablePanelTitleBar, S::Normal) = ink;

    // Hot, pushed and checked items: amber.
    const QColor hot1 = Rgb(249, 235, 178), hot2 = Rgb(248, 224, 134), hot4 = Rgb(251, 249, 224);
    const QColor hotLine = Rgb(241, 212, 73), hotInner = Rgb(252, 249, 232);
    // ToolbarItem is the source for menu items, buttons, list items, check boxes and edit buttons,
    // so its states are all filled in before the first copy.
    Set(body(C::ToolbarItem, S::HotTrack), 9, hot1, hot2, hot2, hot4);
    Set(borders(C::ToolbarItem, S::HotTrack), 1, hotLine, hotLine, hotInner, hotInner);
    Set(body(C::ToolbarItem, S::Pushed), 9, Rgb(246, 200, 103), Rgb(255, 228, 138), Rgb(255, 228, 138),
        Rgb(250, 215, 122));
    Set(borders(C::ToolbarItem, S::Pushed), 1, Rgb(194, 118, 43), Rgb(206, 158, 71));
    Set(body(C::ToolbarItem, S::Checked), 9, Rgb(255, 229, 117), Rgb(255, 216, 107), Rgb(255, 216, 107),
        Rgb(255, 243, 127));
    Set(borders(C::ToolbarItem, S::Checked), 1, Rgb(194, 138, 48), Rgb(194, 164, 77));
    // The same colours as the plain hot state, so a checked item looks like an unchecked one while
    // the mouse is over it.
    Set(body(C::ToolbarItem, S::CheckedAndHotTrack), 9, hot1, hot2, hot2, hot4);
    Set(borders(C::ToolbarItem, S::CheckedAndHotTrack), 1, hotLine, hotLine, hotInner, hotInner);
    text(C::ToolbarItem, S::Normal) = ink;
    text(C::ToolbarItem, S::Checked) = ink;
    CopyOptions(C::ToolbarItem, C::MenuBarItem);
    CopyOptions(C::ToolbarItem, C::MenuItem);
    CopyOptions(C::ToolbarItem, C::Button);
    // Must follow the copy: buttons keep the amber active states but get a blue face when normal
    // or disabled, for which ToolbarItem sets no body here.
    Set(body(C::Button, S::Normal), 1, Rgb(239, 246, 255), Rgb(216, 228, 245));
    Set(borders(C::Button, S::Normal), 1, lightBlue, lightBlue, paleBlue, paleBlue);
    Set(body(C::Button, S::Disabled), 1, Rgb(239, 246, 255), Rgb(216, 228, 245));
    Set(borders(C::Button, S::Disabled), 1, lightBlue, lightBlue, paleBlue, paleBlue);
    CopyOptions(C::ToolbarItem, C::ListItem);
    CopyOptions(C::ToolbarItem, C::CheckBox);
    Set(borders(C::CheckBox, S::Normal), 1, lightBlue, lightBlue);
    Set(borders(C::CheckBox, S::Disabled), 1, lightBlue, lightBlue);
    // Comes after the check box has received its blue borders, so radio buttons get them too.
    CopyOptions(C::CheckBox, C::RadioButton);
    CopyOptions(C::ToolbarItem, C::EditButton);
    const QColor editLine = Rgb(191, 210, 234);
    // Only the second pair of border colours is set, and alike in the three states, so the frame
    // does not change under the mouse.
    for (const S state : {S::Normal, S::Disabled, S::HotTrack})
        Set(borders(C::EditFrame, state), 1, none, none, editLine, editLine);
    // This form copies a single state. The button's hot state came from ToolbarItem, so hot tabs
    // turn amber as well.
    CopyOptions(C::Button, S::HotTrack, C::Tab, S::HotTrack);
    Set(body(C::Tab, S::Checked), 0, Rgb(239, 246, 255));
    Set(borders(C::Tab, S::Checked), 1, lightBlue, lightBlue, paleBlue, paleBlue);
    // Without its own entry a checked tab would have no hot look; it gets the button's, not the
    // pale checked one.
    CopyOptions(C::Button, S::HotTrack, C::Tab, S::CheckedAndHotTrack);
    CopyOptions(C::Button, S::Normal, C::TabBackground, S::Normal);
    Set(body(C::ProgressBar, S::Normal), 0, none, Rgb(255, 255, 255));
    Set(borders(C::ProgressBar, S::Normal), 1, none, none, none, none);
    Set(body(C::ProgressBar, S::HotTrack), 9, hot1, hot2, hot2, hot4);
    Set(borders(C::ProgressBar, S::HotTrack), 1, none, none, none, none);
    // Placed after both progress-bar states so that the track bar receives the pair.
    CopyOptions(C::ProgressBar, C::TrackBar);
    // The track-bar button borrows the checked look for its normal state, so it is amber even at
    // rest.
    CopyOptions(C::ToolbarItem, S::Checked, C::TrackBarButton, S::Normal);
    CopyOptions(C::ToolbarItem, S::Pushed, C::TrackBarButton, S::Pushed);
    Set(body(C::Header, S::Normal), 1, Rgb(239, 246, 255), Rgb(216, 228, 245));
    Set(borders(C::Header, S::Normal), 0, lightBlue, lightBlue, paleBlue, paleBlue);
    // Headers have their own, stronger amber here instead of the shared hot colours, so a change
    // to those does not reach them.
    Set(body(C::Header, S::HotTrack), 7, Rgb(255, 253, 219), Rgb(255, 231, 149), Rgb(255, 215, 76),
        Rgb(255, 231, 150));
    Set(borders(C::Header, S::HotTrack), 0, Rgb(169, 153, 126), Rgb(169, 153, 126), Rgb(255, 251, 210),
        Rgb(255, 251, 210));
}
