#pragma once
// The welcome screens of the main window: the layout welcome screen (the
// first-run step and Help > Welcome Screen) and the custom welcome page with
// its Help menu item.

#include <functional>

class TActionList;
class TMainReaderForm;
class TTntCustomIniFile;
class TWindowLayouts;

class TWelcome {
public:
    TWelcome(TMainReaderForm& form, TTntCustomIniFile& settings, TActionList& actions, TWindowLayouts& layouts);

    // Sets the Help menu's item from the welcome settings and shows the page
    // when it is due; forced: also when the user chose not to see it at start.
    // The item and its separator are made by the first call.
    void ShowCustomWelcome(bool forced);
    void mnuCustomWelcomeClick();
    // The first-run step (WM_OV_FIRSTRUN unless OnFirstRun stands in): the
    // layout welcome screen when it is due, then the custom welcome page,
    // then the post-start reports are asked for.
    void FirstRun();
    // The layout welcome screen, modal; firstRun: in first-run mode.
    void ShowWelcomeScreen(bool firstRun);
    // Help > Welcome Screen: OnShowWelcomeScreen when set, else the screen.
    void cmdWelcomeScreenClick();

    // Replace the window's own step when set: the first-run step after the
    // first show (it ends by posting WM_OV_POSTSTARTUP; without it the
    // post-start reports follow at once) and the welcome dialog.
    std::function<void()> OnFirstRun;
    std::function<void()> OnShowWelcomeScreen;

private:
    TMainReaderForm& FForm;
    TTntCustomIniFile& FSettings;
    TActionList& FActions;
    TWindowLayouts& FLayouts;
};
