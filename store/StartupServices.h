#pragma once
// What the stores need of the program's start-up while they are created: the
// start-up window's progress gauge and status line, the reports of problems
// and the questions to the user, the folder picker and the end of the
// application. The stores show nothing themselves: the shell registers its
// implementation while the start-up window exists (and shows the reports and
// questions in the program's message boxes); tests register fakes. With none
// registered, progress and reports go nowhere, every question is answered
// no and no folder is ever chosen.

#include <QString>

// Problems the stores meet while they are created. Each report comes with
// the message the user is to read, worded by the program's messages.
enum class TStartupProblem {
    ModulesDisabled,     // module files in folders that cannot be written were set apart (a warning)
    BibleNotOpened,      // a Bible text could not be opened (an error)
    BibleRequiresNewer,  // a Bible needs a newer version of the program (a warning)
    NoValidBibles,       // Bible texts were found, but none can be used (an error)
    CacheNotWritable,    // the cache folder cannot be written; this run uses a temporary one (a warning)
    SettingsNotRead,     // the settings file could not be read whole; a copy of it is kept (a warning)
    UserFileNotOpened,   // one of the user's data files could not be opened; it is not used (an error)
    UserFileDamaged,     // one of the user's files was damaged; it is kept aside, the rest used (a warning)
    MigrationFailed,     // data of the program's previous version could not be taken over (an error)
    MigrationGuide,      // how the user can take it over later (information, after MigrationFailed)
    ModuleRequiresNewer, // a module needs a newer version of the program (a warning)
};

class IStartupServices {
public:
    virtual ~IStartupServices() = default;
    // Advances the start-up window's gauge by the steps. Called once for
    // every Bible text opened, so the window keeps itself painted here.
    virtual void AddProgress(int steps) = 0;
    // Shows the text in the start-up window's status line at once, as it is
    // (no mnemonic characters).
    virtual void SetStatusText(const QString& text) = 0;
    // Tells the user of the problem; returns once the user has read it.
    virtual void ReportProblem(TStartupProblem problem, const QString& message) = 0;
    // Asks whether the user will name a folder of Bible texts, none having
    // been found (a yes/no question); true for yes.
    virtual bool AskForBibleFolder(const QString& question) = 0;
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
