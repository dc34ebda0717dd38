#pragma once
// The picture helpers' processes (PictureHelper.h): started, held to their
// limits, given one request at a time, ended when they misbehave; without a
// helper the request is answered in this process. What asks for pictures
// (PictureHelper.cpp: the GUI thread's pictures on their way, the waits)
// stands above this and calls only these.

#include "platform/metafile/PictureHelper.h"
#include "platform/metafile/PictureHelperFrames.h"

namespace PictureHelper::Pool {

// One request through a helper (an idle one, a new one while the helpers'
// shares of memory leave room, else the next one given back), or in this
// process when there is no helper: the whole reply (the image or why not,
// the natural size). Waits as long as the helper takes within its limits
// and goes on answering, until the drawings are stopped or this thread
// gives the picture up (Pending). A picture refused for its memory is asked
// again, once, of a helper with a larger share. Any thread.
PictureHelperFrames::TReply Serve(const PictureHelperFrames::TRequest& request);

TLimits Limits();
TLimits SetLimits(const TLimits& limits);
// The helpers' counts (Started, Ended, Requests, DrawnHere, Running).
TCounts Counts();
void EndIdle();
// The number the next helper's start takes, and the retirement of those
// started from a number on (TRetiringHelpers).
qint64 NextSerial();
void Retire(qint64 first);

} // namespace PictureHelper::Pool
