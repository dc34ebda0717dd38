// Entry of `update`: update <window handle> <command line>.

#include "launcher/UpdateLauncher.h"

int main(int argc, char** argv) {
    return Launcher::WaitForWindowThenRun({argv + (argc > 0 ? 1 : 0), argv + argc});
}
