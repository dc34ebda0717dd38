#pragma once
// What the stores need of the program's start-up while they are created: the
// start-up window's progress gauge and status line, the folder picker and the
// end of the application. The shell registers its implementation while the
// start-up window exists; tests register fakes. With none registered,
// progress goes nowhere and no folder is ever chosen.

#include <QString>

class IStartupServices {
public:
    virtual ~IStartupServices() = default;
    // Advances the start-up window's gauge by the steps.
    virtual void AddProgress(int steps) = 0;
    // Shows the text in the start-up window's status line at once, as it is
    // (no mnemonic characters).
    virtual void SetStatusText(const QString& text) = 0;
    // The folder the user picks in the folder picker, which shows the
    // prompt; empty when the user cancels.
    virtual QString BrowseForFolder(const QString& prompt) = 0;
    // Ends the application: the program goes no further than its start-up.
    virtual void TerminateApplication() = 0;
};

// The registered services, or none.
IStartupServices* GetStartupServices();
// Registers the services (none: unregisters) and returns the previous ones.
IStartupServices* SetStartupServices(IStartupServices* services);
