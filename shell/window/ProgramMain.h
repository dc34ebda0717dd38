#pragma once
// The entry routine of the main program, once main() has started the
// foundation (InitGlobals) and made the application object: the one-shot
// switches ("-exit", "-install" handed to a running instance, "-index"),
// then the graphical program: splash, pending module installations, fonts,
// the three stores, the main window and the event loop.
//
// The application object of the program is a TOrvantoApplication, whose
// event dispatch hands an exception that would leave an event handler to
// the main window (TMainReaderForm::OnException) instead of ending the
// program.

#include <QApplication>
#include <QString>
#include <functional>

class TMainReaderForm;

class TOrvantoApplication : public QApplication {
public:
    TOrvantoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What the program adds around the sequence; each may be empty.
struct TProgramMainHooks {
    // After the stores exist, before the main window: the data modules (the
    // markup layer's view of the stores, the shared verse actions).
    std::function<void()> CreateDataModules;
    // After the main window: the hover popup.
    std::function<void(TMainReaderForm& mainForm)> CreateHoverPopup;
    // Runs the event loop with the main window and answers the exit code;
    // empty: QApplication::exec() (tests look at the window instead).
    std::function<int(TMainReaderForm& mainForm)> RunLoop;
    // Before the stores are freed, after the loop: undoes CreateDataModules.
    std::function<void()> FreeDataModules;
};

// Answers the process's exit code: 0 after a one-shot command or a normal
// run, 1 when no Bible could be used.
int ProgramMain(const TProgramMainHooks& hooks = {});

// At least one Bible volume exists (true from the start of the graphical
// phase until the volume manager says otherwise).
bool HasBibles();
// "-minimized" was given.
bool StartMinimized();
// The custom welcome page's file named by "-welcome", or empty.
QString WelcomeFilePath();
// The file named by "-install", absolute: a relative name is resolved
// against the folder the program was started from. Empty when none.
QString InstallFilePath();
// The main window while the program runs; none before and after.
TMainReaderForm* MainReaderForm();

// The message boxes on screen and the error report's send assistant; the
// start-up installs them unless the program runs headless.
void InstallOnScreenServices();

// No one can answer a question: the program runs on the offscreen
// platform. Message boxes then go to the terminal with their default
// answers, and no folder picker is opened.
bool Headless();
