#include "launcher/RestartLauncher.h"

#include "launcher/CommandLine.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace Launcher {

namespace {

struct ProcStat {
    char state = 0;
    unsigned long long startTime = 0;
};

// Fields 3 (state) and 22 (start time) of /proc/<pid>/stat; nothing when the
// file cannot be read (no such process, or /proc hides it).
std::optional<ProcStat> ReadProcStat(int32_t pid) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    std::FILE* file = std::fopen(path, "re");
    if (!file)
        return std::nullopt;
    char buffer[1024];
    const size_t size = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[size] = 0;
    // The command name (field 2) is in parentheses and may hold anything.
    const char* rest = std::strrchr(buffer, ')');
    ProcStat stat;
    if (!rest || std::sscanf(rest + 1,
                             " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                             &stat.state, &stat.startTime) != 2)
        return std::nullopt;
    return stat;
}

} // namespace

WatchedProcess::WatchedProcess(int32_t pid) : fPid(pid) {
    if (const auto stat = ReadProcStat(pid))
        fStartTime = stat->startTime;
}

bool WatchedProcess::Running() const {
    // kill() would read 0 and negative ids as process groups; no process has them.
    if (fPid <= 0)
        return false;
    if (const auto stat = ReadProcStat(fPid))
        return stat->state != 'Z' && stat->state != 'X' && (!fStartTime || *fStartTime == stat->startTime);
    return kill(fPid, 0) == 0 || errno == EPERM;
}

int WaitForProcessThenRun(const std::vector<std::string>& params) {
    if (params.size() != 2)
        return 0;
    const WatchedProcess process(DecimalToInt(params[0]));
    do
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (process.Running());
    StartProgram({params[1]});
    return 0;
}

} // namespace Launcher
