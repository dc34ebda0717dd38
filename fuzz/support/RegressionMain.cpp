// main() of a fuzz target in the ordinary test build: feeds every file of
// the corpora given on the command line to LLVMFuzzerTestOneInput, then, for
// ORVANTO_FUZZ_SECONDS seconds (default 0), variants of them made by a fixed
// sequence of small mutations, so that a run repeats exactly. When an input
// makes the target fail (a sanitizer report, an uncaught exception), the
// input is written to "crash-<target>" in the working folder first.

#include <sanitizer/common_interface_defs.h>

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

namespace {

const std::string* CurrentInput = nullptr;
std::string CrashFile;

void SaveCurrentInput() {
    if (!CurrentInput)
        return;
    std::ofstream out(CrashFile, std::ios::binary);
    out.write(CurrentInput->data(), std::streamsize(CurrentInput->size()));
    std::fprintf(stderr, "fuzz: the failing input is in %s\n", CrashFile.c_str());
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
    __sanitizer_set_death_callback(SaveCurrentInput);
    // A broken promise aborts.
    std::signal(SIGABRT, [](int) {
        SaveCurrentInput();
        std::signal(SIGABRT, SIG_DFL);
        std::raise(SIGABRT);
    });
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
