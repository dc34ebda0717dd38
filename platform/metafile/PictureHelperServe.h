#pragma once
// The picture helper's side (app/ovpicture): started by the program with
// its end of a socket as descriptor 3, it sets its limits, says hello, then
// draws and decodes one picture a request until the socket closes.
//
// The limits, set before any picture's bytes are read (the values and why
// in docs/decisions/platform-metafile.md):
// - processor time (RLIMIT_CPU): PerPictureCpuSeconds beyond what it has
//   used before each picture (SIGXCPU ends it), and LifetimeCpuSeconds in
//   all as the hard limit; a helper near that retires after its reply;
// - memory (RLIMIT_AS): the address space it has once started, plus
//   MemoryAllowance; the sanitizer build reserves terabytes of address
//   space, so there the limit is the sanitizer's own (SanitizerOptions);
// - no file written: RLIMIT_FSIZE 0, no core, and (where the kernel has
//   Landlock) no file made, written, removed or renamed;
// - few descriptors: RLIMIT_NOFILE those open plus FreeDescriptors.
// A helper whose socket closes ends at once, also in the middle of a
// drawing, so none outlives the program.

#include "platform/metafile/PictureHelperFrames.h"

#include <functional>

// Whether this is the sanitizer build (GCC says so by a macro, clang by a
// feature).
#if defined(__SANITIZE_ADDRESS__)
#define ORVANTO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTO_ADDRESS_SANITIZER 1
#endif
#endif

namespace PictureHelper {

constexpr int ServeSocket = 3;
// The exit status of a helper whose memory ran out where the reply could not
// be sent (an allocation that failed inside a library).
constexpr int OutOfMemoryExit = 86;

// Above the budget's own clock (TMetafileBudget::TimeLimitMs, 30 s), so that
// the units decide and the clock stays the backstop.
constexpr int PerPictureCpuSeconds = 40;
constexpr int LifetimeCpuSeconds = 600;
constexpr qint64 MemoryAllowance = 1536LL * 1024 * 1024;
constexpr int FreeDescriptors = 16;
// The sanitizer build's memory limit (ASan's, on resident memory: a malloc
// beyond it fails): the allowance and the start's own.
constexpr char SanitizerOptions[] = "allocator_may_return_null=1:soft_rss_limit_mb=2048";

// Test builds of the helper only: called with each request before it is
// served, to misbehave as a test asks (the program's own helper has none).
using TMisbehave = std::function<void(const PictureHelperFrames::TRequest& request, int socket)>;

// The answer to one request: the drawing (Metafile::RenderPart) or the
// decoding within the helper's bounds. The helper's, and the program's own
// where it has no helper (PictureHelper::Render, Decode).
PictureHelperFrames::TReply Answer(const PictureHelperFrames::TRequest& request);

// main() of the helper: "--serve" with the socket as descriptor 3.
int Serve(int argc, char** argv, const TMisbehave& misbehave = TMisbehave());

} // namespace PictureHelper
