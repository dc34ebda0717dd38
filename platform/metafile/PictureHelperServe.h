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
// - memory (RLIMIT_AS): the address space it has once started, plus its
//   share of the helpers' memory, which the program gives it
//   ("--memory-mb=N"); the sanitizer build's allocator makes its small
//   blocks in address space it reserved at the start, so there the
//   sanitizer's limit on resident memory (SanitizerRssMb, which the
//   program puts in its ASAN_OPTIONS) holds beside it;
// - the system's memory killer takes it before the program (oom_score_adj
//   OomScoreAdj);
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
constexpr int FreeDescriptors = 16;
// The most the system's memory killer may be told to prefer a process.
constexpr int OomScoreAdj = 1000;
// The argument that gives a helper its share of memory, in MiB; without it
// the share of the default limits (a helper started by hand).
constexpr char MemoryArgument[] = "--memory-mb=";
qint64 DefaultShareMb();

// The sanitizer build's options of the helper: a failed allocation answers
// null (the picture is refused, not the process aborted), and freed memory
// held back for its checks is kept small, since it counts against the share.
constexpr char SanitizerOptions[] = "allocator_may_return_null=1:quarantine_size_mb=32";
// Its limit on resident memory for a share (ASan's soft_rss_limit_mb: a
// malloc beyond it answers null): the share, the shadow of an eighth the
// sanitizer keeps of it, and the start's own resident memory.
constexpr qint64 SanitizerStartMb = 128;
constexpr qint64 SanitizerRssMb(qint64 shareMb) {
    return shareMb + shareMb / 8 + SanitizerStartMb;
}

// Test builds of the helper only: called with each request before it is
// served, to misbehave as a test asks (the program's own helper has none).
using TMisbehave = std::function<void(const PictureHelperFrames::TRequest& request, int socket)>;

// The answer to one request: the drawing (Metafile::RenderPart) or the
// decoding at the size asked, its clip cut (PNG, GIF, BMP, ICO and
// progressive JPEG by the helper's own readers a row at a time into that
// size, RasterRead_p.h; others by QImageReader's scaled size and clip,
// else decoded whole and scaled; for its own size alone the header alone), within
// the helper's bounds, with the picture's natural size; a step whose memory
// cannot be had refused as too complex and out of memory. The helper's,
// and the program's own where it has no helper. A raster picture's decoding
// works within a budget of its own (too complex once spent) and holds at
// most memoryMb beside its rows (the helper's share; in the program, a
// helper's share of its limits), more too complex for want of memory.
PictureHelperFrames::TReply Answer(const PictureHelperFrames::TRequest& request, qint64 memoryMb = DefaultShareMb());

// main() of the helper: "--serve" [MemoryArgument N] with the socket as
// descriptor 3.
int Serve(int argc, char** argv, const TMisbehave& misbehave = TMisbehave());

} // namespace PictureHelper
