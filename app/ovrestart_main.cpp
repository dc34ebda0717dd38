// Entry of `ovrestart`: ovrestart <process id> <program path>.

#include "launcher/RestartLauncher.h"

int main(int argc, char** argv) {
    return Launcher::WaitForProcessThenRun({argv + (argc > 0 ? 1 : 0), argv + argc});
}
