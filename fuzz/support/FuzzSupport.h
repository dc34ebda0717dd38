#pragma once
// Shared by the fuzz targets: the promise checks, the input as text, and the
// Qt application object some readers need.

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A promise of the code under test that the input broke: reported and
// aborted, so that both the fuzzer and the regression run count a failure.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: promise broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace Fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at the first NUL byte (or "\n--\n" where noted): readers
// that take two inputs (a pattern and a subject, a template and a text) get
// both from one file.
inline std::pair<std::string_view, std::string_view> SplitAt(std::string_view input, std::string_view separator) {
    const size_t at = input.find(separator);
    if (at == std::string_view::npos)
        return {input, {}};
    return {input.substr(0, at), input.substr(at + separator.size())};
}

// A QCoreApplication (or a QGuiApplication on the offscreen platform) for
// the whole run, with the settings the program's own start-up makes.
void InitCoreApplication();
void InitGuiApplication();

// A folder of its own under the system's temporary folder, removed at exit.
QString TemporaryFolder();

// Writes the file whole (aborts when it cannot: the target's own fault).
void WriteFile(const QString& path, std::string_view bytes);
// The path of an empty file in TemporaryFolder(), made once: the path of
// tables and modules whose rows live in memory, which must name a file.
QString EmptyFile(const QString& name);

// The number's low bytes, least significant first: the integers of the
// program's binary cache files.
std::string LittleEndian(uint64_t value, int bytes);

// The program's globals (InitGlobals) as for a portable copy in
// TemporaryFolder() + "/program/", with HOME, the XDG folders and the
// user's temporary folder pointing inside TemporaryFolder(): readers that
// ask for the program's folders find folders of their own. Needs the
// application object.
void StartProgram();

} // namespace Fuzz

namespace Fuzz {

// The built-in English language file as the current language, its book
// names and patterns applied with the given cache file (default: one in the
// temporary folder). Needs the application object.
void UseEnglishBookNames(const QString& cacheFileName = {});

} // namespace Fuzz
