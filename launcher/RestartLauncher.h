#pragma once
// The `ovrestart` program: waits until a process has ended, then starts a
// program. The main program starts it to restart itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Launcher {

// The process that holds an id when the watch is made. It is running while
// a process with that id exists, has not ended (a zombie waiting for its
// parent has ended) and, as far as the system shows, is the same process:
// a later process that reuses the id has another start time.
class WatchedProcess {
public:
    explicit WatchedProcess(int32_t pid);
    bool Running() const;

private:
    int32_t fPid;
    std::optional<unsigned long long> fStartTime;
};

// The whole program. params are the arguments after the program's name: the
// process id in decimal and the path of the program to start. With any other
// number of parameters nothing happens. Sleeps 100 ms, then checks, until
// the process has gone; then starts the program (path taken whole, no
// arguments) without waiting. Always returns 0.
int WaitForProcessThenRun(const std::vector<std::string>& params);

} // namespace Launcher
