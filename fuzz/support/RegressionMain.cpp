// main() of a fuzz target in the ordinary test build: feeds every file of
// the corpora given on the command line to LLVMFuzzerTestOneInput, then, for
// ORVANTO_FUZZ_SECONDS seconds (default 0), variants of them made by a fixed
// sequence of small mutations, so that a run repeats exactly. When an input
// makes the target fail (a sanitizer report, an uncaught exception), the
// input is written to "crash-<target>" in the working folder first, in the
// sanitizer build and in a plain one alike.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// Present only when a sanitizer runtime is linked: a plain build has none.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

// UndefinedBehaviorSanitizer has a runtime of its own, whose report ends the
// process without the death callback: it aborts instead, so that the abort
// handler keeps the input. (Read only when a sanitizer runtime is linked.)
extern "C" const char* __ubsan_default_options() {
    return "abort_on_error=1:print_stacktrace=1";
}

namespace {

const std::string* CurrentInput = nullptr;
std::string CrashFile;

// Also called from signal handlers: plain system calls only, and once.
void SaveCurrentInput() {
    const std::string* input = CurrentInput;
    CurrentInput = nullptr;
    if (!input)
        return;
    const int fd = ::open(CrashFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    for (size_t done = 0; done < input->size();) {
        const ssize_t n = ::write(fd, input->data() + done, input->size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    static const char prefix[] = "fuzz: the failing input is in ";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, prefix, sizeof prefix - 1);
    ignored = ::write(STDERR_FILENO, CrashFile.data(), CrashFile.size());
    ignored = ::write(STDERR_FILENO, "\n", 1);
}

// A fatal signal: the input is saved, then the signal does what it would
// have done.
void SaveAndRaise(int signal) {
    SaveCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Run(const std::string& input) {
    CurrentInput = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    CurrentInput = nullptr;
}

std::string Mutate(const std::vector<std::string>& seeds, std::mt19937& random) {
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
    std::string s = seeds[pick(seeds.size())];
    const int steps = 1 + int(random() % 4);
    for (int i = 0; i < steps; ++i) {
        switch (random() % 6) {
        case 0: // flip a byte
            if (!s.empty())
                s[pick(s.size())] = char(random());
            break;
        case 1: // insert a byte, often a markup or number character
            s.insert(pick(s.size() + 1), 1, "<>:;,.-0123456789\\{}\"'= \n\xff\xc3\xed"[pick(27)]);
            break;
        case 2: // cut a piece out
            if (!s.empty()) {
                const size_t at = pick(s.size());
                s.erase(at, pick(s.size() - at) + 1);
            }
            break;
        case 3: // repeat a piece
            if (!s.empty() && s.size() < 100000) {
                const size_t at = pick(s.size());
                const std::string piece = s.substr(at, pick(64) + 1);
                s.insert(pick(s.size() + 1), piece);
            }
            break;
        case 4: { // splice in a piece of another seed
            const std::string& other = seeds[pick(seeds.size())];
            if (!other.empty()) {
                const size_t at = pick(other.size());
                s.insert(pick(s.size() + 1), other.substr(at, pick(other.size() - at) + 1));
            }
            break;
        }
        default: // cut the end off
            s.resize(pick(s.size() + 1));
            break;
        }
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    CrashFile = "crash-" + std::filesystem::path(argv[0]).filename().string();
    // A sanitizer's report ends the process through its death callback (its
    // own handlers catch the faults and report them first); in a plain build
    // a fault ends it through a signal. A broken promise aborts in both.
    if (__sanitizer_set_death_callback) {
        __sanitizer_set_death_callback(SaveCurrentInput);
    } else {
        for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            std::signal(signal, SaveAndRaise);
    }
    std::signal(SIGABRT, SaveAndRaise);
    std::set_terminate([] {
        SaveCurrentInput();
        if (const std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                std::fprintf(stderr, "fuzz: uncaught exception: %s\n", x.what());
            } catch (...) {
                std::fprintf(stderr, "fuzz: uncaught exception\n");
            }
        }
        std::abort();
    });
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> seeds{std::string()};
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const std::string& seed : seeds)
        Run(seed);

    const char* env = std::getenv("ORVANTO_FUZZ_SECONDS");
    const double seconds = env ? std::atof(env) : 0.0;
    std::mt19937 random(20261213);
    long long variants = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        const std::string input = Mutate(seeds, random);
        Run(input);
        ++variants;
    }
    std::printf("%zu seeds, %lld variants: no failure\n", seeds.size(), variants);
    return 0;
}
