// ovpicture: the program's picture helper. The program starts it to draw
// metafiles and decode raster pictures from outside away from its own
// process, under hard limits (platform/metafile/PictureHelperServe.h).

#include "platform/metafile/PictureHelperServe.h"

#if defined(ORVANTO_ADDRESS_SANITIZER)
// The sanitizer build's memory limit in place of RLIMIT_AS.
extern "C" const char* __asan_default_options() {
    return PictureHelper::SanitizerOptions;
}
#endif

int main(int argc, char** argv) {
    return PictureHelper::Serve(argc, argv);
}
