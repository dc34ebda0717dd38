#pragma once
// What the user sees of a start before the program's own windows exist:
// while the start waits for an instance that is still closing (it holds the
// settings until they are written), a small window says so; when the
// foundation cannot start, the boxes its start kept (the settings that
// cannot be read, the instance still closing) are shown on screen before
// the program ends. The application object made for either becomes the
// program's own (RunProgram takes the one that exists).

#include "foundation/program/ovGlobals.h"

#include <memory>

class QWidget;
class TOrvantoApplication;

class TEarlyStart {
public:
    // Installs the closing-wait notice; main() makes it before it starts
    // the foundation and keeps it to its end.
    TEarlyStart(int& argc, char** argv);
    ~TEarlyStart();
    TEarlyStart(const TEarlyStart&) = delete;
    TEarlyStart& operator=(const TEarlyStart&) = delete;

    // After the foundation failed to start: the boxes it kept, on screen.
    // Answers the program's exit code, 1.
    int StartFailed();

private:
    void MakeApplication();
    void ShowWaiting();
    void HideWaiting();

    int& FArgc;
    char** FArgv;
    std::unique_ptr<TOrvantoApplication> FApplication;
    std::unique_ptr<QWidget> FWaiting;
    TClosingWaitNotice FPreviousNotice;
};
