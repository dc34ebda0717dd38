#pragma once
// Pictures from outside (module content, files, downloads) drawn and
// decoded away from the program's own process: in the picture helper
// (app/ovpicture), a small program of ours on the offscreen platform that
// runs under hard limits of processor time, memory, files and descriptors.
// A helper that crashes, reaches a limit or is killed costs only the
// picture in hand, which is refused with its reason; the next picture gets
// a fresh helper. Without a helper (it is missing beside the program, does
// not start, or does not say it is ready) the pictures are drawn and decoded
// in this process as the helper would, within its bounds; errors.log says
// why once a run (category "orvanto.pictures"), and after a start that
// failed none is tried for Limits().RetryStartMs. A helper lives on between pictures and serves the next;
// as many run at once as pictures are drawn at once, up to
// Limits().MaxHelpers (a request beyond waits for a free one).
//
// Any thread. A picture is asked for (AskFor) and its answer queued to
// the receiver; the same ask by several holders is one request, requests
// wait for a helper in the order asked (served by at most
// Limits().MaxHelpers threads of this library, never one a picture), and a
// request whose last ticket goes is given up: out of the queue, or its
// helper ended (a fresh one starts for the next). The waiting forms
// (Answer, Render, Decode, DecodeFile) wait for as long as it takes on any
// thread but the GUI thread, and there only within a TWaitingFully (behind
// a progress dialog that serves events); elsewhere on the GUI thread they
// never wait: they answer what the program's pictures as shown keep
// (Metafile::Drawings()), else ask for the picture there (kept once it
// comes) and answer Pending at once. Metafile::SetDrawingsStopped(true)
// ends every request in progress at once (its helper is killed) and
// refuses the ones after.

#include "platform/metafile/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace PictureHelper {

// Metafile::RenderPart's drawing, made in the helper: the same image, or
// a null one with the reason (bytes that are no metafile or longer than
// Metafile::MaxBytes are refused at once, without a helper). A helper that
// ended while drawing (a crash) refuses the picture as damaged, one that
// reached its processor time or its memory, or hung, as too complex.
QImage Render(const QByteArray& data, QSize size, QRect part = QRect(), Metafile::TRefusal* refusal = nullptr);

// A raster picture (PNG, JPEG, GIF, BMP, ICO and whatever else Qt's
// readers read) decoded in the helper as QImage::loadFromData(data,
// format) decodes it, in the same format. Null when the readers cannot
// read it or the helper ended on it (Damaged), when it is larger than
// MaxRasterSide a side or MaxRasterBytes of pixels or reached a limit
// (TooComplex).
QImage Decode(const QByteArray& data, const QByteArray& format = QByteArray(),
              Metafile::TRefusal* refusal = nullptr);
// A picture file's bytes decoded, its suffix the format's hint as
// QImageReader(path) takes it; a file that cannot be read is Damaged, one
// larger than MaxRasterBytes TooComplex.
QImage DecodeFile(const QString& path, Metafile::TRefusal* refusal = nullptr);

// A picture asked for without waiting (the seam's entry in
// docs/decisions/platform-metafile.md): what is asked, and what came.
enum class TPictureKind : quint8 { Metafile = 1, Raster = 2 };

struct TAsk {
    TPictureKind Kind = TPictureKind::Metafile;
    QByteArray Data;
    QByteArray Format; // a raster picture's format name (empty: by its bytes)
    // Drawn or decoded at, in device pixels; empty: the natural size. The
    // whole within BoundedSize; a part within a metafile's paper bounds
    // (BoundedPaperSize), a raster picture's clip at Size as asked.
    QSize Size;
    QRect Part; // a metafile's part at Size, a raster picture's clip; empty: the whole
    // BytesKey(Data), for a caller that asks for the same bytes often (a
    // view's paint hashes them once); empty: made from Data.
    QByteArray DataKey;
    // A raster picture's own size alone (OwnSizeAsk), not a drawing: only
    // its header is read. Size is then a pixel and Part empty.
    bool OwnSizeAlone = false;
};

struct TAnswer {
    QImage Image; // null when refused
    Metafile::TRefusal Refusal = Metafile::TRefusal::None;
    QSize Natural; // the picture's own size; invalid when not known
};

// A request on its way. It is wanted while a ticket is held: once the last
// one goes, it is given up (out of the queue, or the helper drawing it
// ends) and its answer never delivered to that holder.
class TAsked;
using TTicket = std::shared_ptr<TAsked>;
using TDone = std::function<void(const TAnswer&)>;

// Asks without waiting: done is called once with the answer, queued to the
// receiver's thread (never within AskFor), unless the receiver is gone or
// the ticket was dropped before. The receiver's thread runs an event loop.
// Bytes that cannot be asked for (no metafile, beyond the bounds, the
// drawings stopped) are answered so, queued too. Nothing is kept: the
// program's pictures as shown are Metafile::TDrawings', whose AskFor
// answers from them or asks through this and keeps what comes.
TTicket AskFor(const TAsk& ask, QObject* receiver, TDone done);

// The answer, waited for as this thread may wait (MayWait, TGivingUp; on
// the GUI thread outside a TWaitingFully: the program's drawings' answer,
// Pending when they do not have it yet).
TAnswer Answer(const TAsk& ask);

// The answers of several asks, waited for as Answer waits: all asked at
// once, so that as many helpers draw them together as may run, and each
// handed to each(index, answer) on this thread as it comes, in the order
// they come (held no longer than that). A wait given up (TGivingUp) gives
// the rest up, Pending.
void AnswerEach(const std::vector<TAsk>& asks, const std::function<void(size_t index, const TAnswer& answer)>& each);

// The size a picture is made at when a size is asked: within
// Metafile::MaxSide and MaxPixels, its proportions kept (as Metafile::Render
// makes a drawing); empty for an empty one.
QSize BoundedSize(QSize size);

// The ask of a raster picture's own size alone, where only that is wanted
// (a layout that does not know it yet, a writer that writes the bytes as
// they are): the answer's Natural is the picture's size, which its reader
// reads from the header; nothing else is read (PNG, GIF, BMP, ICO, JPEG),
// and its image is a transparent pixel, no colour of the picture's. An ask
// of its own, not one at a pixel: a picture shown at a pixel (one of 1 x 1
// at its own size) is drawn there, in its colour.
TAsk OwnSizeAsk(TAsk ask);

// The size a picture of that size of its own is asked at where it shows
// in a box (an icon's, a screen's): its own, made smaller to fit the box
// where it is larger (its proportions kept, a pixel at least a side), and
// within BoundedSize; empty for an unknown size.
QSize FittedSize(QSize own, QSize box);

// A key of the bytes: two 64-bit hashes under seeds drawn once a run (a
// file cannot be made to share another's key, for its maker does not know
// them), and their length.
QByteArray BytesKey(const QByteArray& data);

// The largest raster picture: the longest side Qt's raster engine draws
// (its coordinate limit), and Qt's image readers' own default allocation
// limit in bytes of pixels.
constexpr int MaxRasterSide = 32767;
constexpr qint64 MaxRasterBytes = 256LL * 1024 * 1024;

// The helper program's name and where it is taken from: beside the running
// program, else (for a program of the build tree: the tests and tools) the
// one the build made. Empty when neither is there.
constexpr char HelperName[] = "ovpicture";
QString HelperPath();

struct TLimits {
    // A helper that owes an answer (a picture, or the hello of its start)
    // is ended once its processor time has not moved for so long although
    // nothing kept it from running: asleep without answering, or stopped.
    // One that runs, or waits its turn on a busy machine, never is.
    int HungMs = 5000;
    int MaxHelpers = 4;
    // The memory of all helpers together beyond their starts', in MiB: each
    // has a share of it (MemoryTotalMb / MaxHelpers), and a picture refused
    // for its memory is asked again, once, of a helper with two shares.
    // Pictures drawn in this process, for want of a helper, are drawn no
    // more at once than MaxHelpers.
    qint64 MemoryTotalMb = 1536;
    // After a start that failed, pictures are drawn in this process for so
    // long before a helper is started again.
    int RetryStartMs = 300'000;
};

// Whether this thread waits for a picture: for as long as it takes off the
// GUI thread and within a TWaitingFully; never on the GUI thread otherwise,
// nor within a TWithoutWaiting.
bool MayWait();

// For its life, this thread does not wait for a picture: one the program's
// drawings do not have is Pending (asked for, kept once it comes).
class TWithoutWaiting {
public:
    TWithoutWaiting();
    ~TWithoutWaiting();
    TWithoutWaiting(const TWithoutWaiting&) = delete;
    TWithoutWaiting& operator=(const TWithoutWaiting&) = delete;

private:
    int FBefore;
};

// For its life, this thread waits for a picture for as long as it takes,
// also the GUI thread: only where events are served meanwhile (a writer's
// or paper's progress dialog), or in a test.
class TWaitingFully {
public:
    TWaitingFully();
    ~TWaitingFully();
    TWaitingFully(const TWaitingFully&) = delete;
    TWaitingFully& operator=(const TWaitingFully&) = delete;

private:
    int FBefore;
};
// For its life, this thread's waits for pictures end as soon as giveUp is
// true (a writer's Cancel, its window closed, the program's end): the
// picture waited for is refused as Pending and its request given up (a
// helper drawing it ends). Nested ones: the innermost holds.
class TGivingUp {
public:
    explicit TGivingUp(const std::atomic<bool>& giveUp);
    ~TGivingUp();
    TGivingUp(const TGivingUp&) = delete;
    TGivingUp& operator=(const TGivingUp&) = delete;

private:
    const std::atomic<bool>* FBefore;
};
// Whether this thread's waits are to end now (its TGivingUp says so).
bool GivingUp();

TLimits Limits();
// Answers the previous limits (tests shorten the watch of a hung helper).
TLimits SetLimits(const TLimits& limits);

struct TCounts {
    qint64 Started = 0;  // helpers started (a start that failed not counted)
    qint64 Ended = 0;    // helpers ended on a picture: crashed, or killed (a limit, hung, a stop, a lie)
    qint64 Requests = 0; // pictures sent to a helper
    qint64 DrawnHere = 0; // pictures drawn or decoded in this process, for want of a helper
    qint64 GivenUp = 0;   // requests given up (their last ticket gone before the answer)
    int OnTheirWay = 0;   // requests asked and not yet answered (queued or served)
    int Queued = 0;       // of these, waiting for a helper
    int Running = 0;     // helpers alive now, idle or busy
    qint64 GuiWaits = 0; // the GUI thread's waits for a picture not there yet (within a TWaitingFully)
    // The bytes of the pixels (QImage::sizeInBytes) that answers brought
    // into the program, from a helper or drawn here, all together: what a
    // road that should ask a picture small was given.
    qint64 PixelBytes = 0;
};
TCounts Counts();

// Whether no request is on its way any longer (every thread that serves
// them ended), waited for up to msecs (the program's end, after
// SetDrawingsStopped(true), so that none is still drawn in this process
// while it ends).
bool OnTheirWayEnded(int msecs);

// The idle helpers end (the benchmark's measure of a start); busy ones go
// on.
void EndIdleHelpers();

// For its life, the helpers started (for whatever picture) are its own:
// once it goes they retire, an idle one at once and a busy or starting one
// once its picture is answered, while those that ran before it go on. Held
// by a window that asks many pictures at once for a while (the print
// preview, from its first layout to its close), so that the helpers it
// made run (each some 20 to 40 MB while idle) leave with it. Never waits.
// Any thread; each of several retires what was started in its own life.
class TRetiringHelpers {
public:
    TRetiringHelpers();
    ~TRetiringHelpers();
    TRetiringHelpers(const TRetiringHelpers&) = delete;
    TRetiringHelpers& operator=(const TRetiringHelpers&) = delete;

private:
    qint64 FFirst; // the first start of its life
};

} // namespace PictureHelper
