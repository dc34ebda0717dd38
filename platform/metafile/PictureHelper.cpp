#include "platform/metafile/PictureHelper.h"

#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelperFrames.h"
#include "platform/metafile/PictureHelperPool_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace PictureHelper {

namespace {

namespace Frames = PictureHelperFrames;
using Metafile::TRefusal;

// This thread's wait set by TWithoutWaiting (0) or TWaitingFully (-1);
// NoWaitSet otherwise.
constexpr int NoWaitSet = -2;
thread_local int WaitSet = NoWaitSet;

// This thread's TGivingUp's flag, none without one.
thread_local const std::atomic<bool>* GiveUp = nullptr;

// How often a wait looks whether it is to end.
constexpr int GiveUpPollMs = 20;

bool OnGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// A picture the GUI thread asked for, drawn on a thread of its own.
struct TJob {
    bool Done = false;
    bool Late = false; // the wait for it ran out: kept for the next ask once done
    Frames::TReply Reply;
    qint64 Cost = 0;
};

// The GUI thread's pictures on their way, and those that came late, by their
// request. Never destroyed: their threads may still end while the program
// does. Guarded by Lock.
class TJobs {
public:
    static TJobs& Get() {
        static auto* jobs = new TJobs;
        return *jobs;
    }

    std::mutex Lock;
    std::condition_variable Changed;
    QHash<QByteArray, std::shared_ptr<TJob>> Jobs;
    std::atomic<int> Count = 0; // Jobs.size(), read without the lock
    std::list<QByteArray> Kept; // the late ones that are done, oldest first
    qint64 KeptBytes = 0;
    int Askers = 0; // threads of pictures asked without waiting (AskFor), not yet ended

    void Asking(int change) {
        const std::lock_guard lock(Lock);
        Askers += change;
        Changed.notify_all();
    }

    // Under the lock: the job's picture is asked for and given.
    void Taken(const QByteArray& key, const std::shared_ptr<TJob>& job) {
        if (Jobs.value(key) != job)
            return;
        Jobs.remove(key);
        Count = int(Jobs.size());
        if (job->Done && job->Late) {
            Kept.remove(key);
            KeptBytes -= job->Cost;
        }
    }

    void Finish(const QByteArray& key, const std::shared_ptr<TJob>& job, const Frames::TReply& reply) {
        const std::lock_guard lock(Lock);
        job->Reply = reply;
        job->Done = true;
        job->Cost = reply.Image.isNull() ? 0 : qint64(reply.Image.sizeInBytes());
        if (Jobs.value(key) == job) {
            // A drawing the stop ended is not the picture's own.
            if (job->Late && !Metafile::DrawingsStopped()) {
                Kept.push_back(key);
                KeptBytes += job->Cost;
                while (KeptBytes > LateBytes && Kept.size() > 1) {
                    const QByteArray oldest = Kept.front();
                    Kept.pop_front();
                    if (const std::shared_ptr<TJob> dropped = Jobs.take(oldest))
                        KeptBytes -= dropped->Cost;
                }
            } else {
                Jobs.remove(key);
            }
            Count = int(Jobs.size());
        }
        Changed.notify_all();
    }

    bool NoneOnTheirWay(int msecs) {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, std::chrono::milliseconds(msecs),
                                [this] { return Jobs.size() == qsizetype(Kept.size()) && Askers == 0; });
    }

    void CountsInto(TCounts& counts) {
        const std::lock_guard lock(Lock);
        counts.Late = int(Kept.size());
        counts.OnTheirWay = int(Jobs.size() - Kept.size());
    }
};

// The request's key: its bytes', kind, size, part and format.
QByteArray RequestKey(const Frames::TRequest& request) {
    QByteArray key = Metafile::BytesKey(request.Data);
    const qint32 numbers[] = {qint32(request.Kind),        request.Size.width(),  request.Size.height(),
                              request.Part.x(),            request.Part.y(),      request.Part.width(),
                              request.Part.height()};
    for (const qint32 n : numbers) {
        const qint32 little = qToLittleEndian(n);
        key.append(reinterpret_cast<const char*>(&little), sizeof little);
    }
    return key + request.Format;
}

Frames::TReply Refused(TRefusal why) {
    Frames::TReply reply;
    reply.Refusal = why;
    return reply;
}

// One picture, waited for as this thread waits (WaitBoundMs): the GUI
// thread's is drawn on a thread of its own and left on its way when the
// wait runs out (Pending); a picture on its way or come late is joined or
// taken by any thread.
Frames::TReply Ask(const Frames::TRequest& request) {
    // A part beyond any picture's (a caller's slip) is not asked for.
    if (Metafile::DrawingsStopped() || !Frames::ValidRequest(request))
        return Refused(TRefusal::TooComplex);
    const int bound = WaitBoundMs();
    TJobs& jobs = TJobs::Get();
    if (bound < 0 && jobs.Count == 0)
        return Pool::Serve(request);
    const QByteArray key = RequestKey(request);
    std::unique_lock lock(jobs.Lock);
    std::shared_ptr<TJob> job = jobs.Jobs.value(key);
    if (!job) {
        if (bound < 0) {
            lock.unlock();
            return Pool::Serve(request);
        }
        job = std::make_shared<TJob>();
        try {
            std::thread([job, key, request] {
                Frames::TReply reply;
                try {
                    reply = Pool::Serve(request);
                } catch (...) {
                    reply = Refused(TRefusal::TooComplex);
                }
                TJobs::Get().Finish(key, job, reply);
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: drawn here, waited for.
            lock.unlock();
            return Pool::Serve(request);
        }
        jobs.Jobs.insert(key, job);
        jobs.Count = int(jobs.Jobs.size());
    }
    const auto done = [&job] { return job->Done; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(bound, 0));
    while (!done() && !GivingUp() && (bound < 0 || std::chrono::steady_clock::now() < deadline))
        jobs.Changed.wait_for(lock, std::chrono::milliseconds(GiveUpPollMs), done);
    if (!job->Done) {
        job->Late = true;
        return Refused(TRefusal::Pending);
    }
    jobs.Taken(key, job);
    return job->Reply;
}

} // namespace

int WaitBoundMs() {
    if (WaitSet != NoWaitSet)
        return WaitSet;
    return OnGuiThread() ? std::max(0, Pool::Limits().GuiWaitMs) : -1;
}

TWithoutWaiting::TWithoutWaiting() : FBefore(std::exchange(WaitSet, 0)) {}

TWithoutWaiting::~TWithoutWaiting() {
    WaitSet = FBefore;
}

TGivingUp::TGivingUp(const std::atomic<bool>& giveUp) : FBefore(std::exchange(GiveUp, &giveUp)) {}

TGivingUp::~TGivingUp() {
    GiveUp = FBefore;
}

bool GivingUp() {
    return GiveUp && GiveUp->load();
}

TWaitingFully::TWaitingFully() : FBefore(std::exchange(WaitSet, -1)) {}

TWaitingFully::~TWaitingFully() {
    WaitSet = FBefore;
}

QImage Render(const QByteArray& data, QSize size, QRect part, TRefusal* refusal) {
    TRefusal ignored;
    TRefusal& why = refusal ? *refusal : ignored;
    why = TRefusal::NoMetafile;
    if (data.size() > Metafile::MaxBytes || Metafile::KindOf(data) == Metafile::TKind::None)
        return {};
    Frames::TRequest request;
    request.Kind = Frames::TKind::Metafile;
    request.Size = size;
    request.Part = part;
    request.Data = data;
    const Frames::TReply reply = Ask(request);
    why = reply.Refusal;
    return reply.Image;
}

QImage Decode(const QByteArray& data, const QByteArray& format, TRefusal* refusal) {
    TRefusal ignored;
    TRefusal& why = refusal ? *refusal : ignored;
    why = TRefusal::Damaged;
    if (data.isEmpty())
        return {};
    if (data.size() > MaxRasterBytes) {
        why = TRefusal::TooComplex;
        return {};
    }
    Frames::TRequest request;
    request.Kind = Frames::TKind::Raster;
    // A name no reader has is no hint: the bytes tell, as they do for Qt.
    request.Format = Frames::ValidFormatName(format) ? format : QByteArray();
    request.Data = data;
    const Frames::TReply reply = Ask(request);
    why = reply.Refusal;
    return reply.Image;
}

QImage DecodeFile(const QString& path, TRefusal* refusal) {
    TRefusal ignored;
    TRefusal& why = refusal ? *refusal : ignored;
    why = TRefusal::Damaged;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.read(MaxRasterBytes + 1);
    if (data.size() > MaxRasterBytes) {
        why = TRefusal::TooComplex;
        return {};
    }
    return Decode(data, QFileInfo(path).suffix().toLower().toLatin1(), &why);
}


} // namespace PictureHelper

// Defined outside the unnamed namespace: TTicket names it.
class PictureHelper::TAsked {
public:
    explicit TAsked(std::shared_ptr<std::atomic<bool>> givenUp) : FGivenUp(std::move(givenUp)) {}
    ~TAsked() { *FGivenUp = true; }
    TAsked(const TAsked&) = delete;
    TAsked& operator=(const TAsked&) = delete;

private:
    const std::shared_ptr<std::atomic<bool>> FGivenUp;
};

namespace PictureHelper {

namespace {

// Where an answer goes: a context object of the receiver's (its child, so
// in its thread and gone with it), posted to only while it lives.
struct TDelivery {
    std::mutex Lock;
    QObject* Context = nullptr; // null once destroyed; guarded by Lock
};

} // namespace

TAnswer Answer(const TAsk& ask) {
    // Refused without a helper as Render and Decode refuse.
    const bool metafile = ask.Kind == TPictureKind::Metafile;
    if (metafile && (ask.Data.size() > Metafile::MaxBytes || Metafile::KindOf(ask.Data) == Metafile::TKind::None))
        return TAnswer{QImage(), TRefusal::NoMetafile, QSize()};
    if (!metafile && (ask.Data.isEmpty() || ask.Data.size() > MaxRasterBytes))
        return TAnswer{QImage(), ask.Data.isEmpty() ? TRefusal::Damaged : TRefusal::TooComplex, QSize()};
    Frames::TRequest request;
    request.Kind = metafile ? Frames::TKind::Metafile : Frames::TKind::Raster;
    request.Size = ask.Size;
    request.Part = ask.Part;
    // A name no reader has is no hint: the bytes tell, as they do for Qt.
    request.Format = !metafile && Frames::ValidFormatName(ask.Format) ? ask.Format : QByteArray();
    request.Data = ask.Data;
    // Decoded or drawn at the size asked in the helper, which tells the
    // natural size.
    const Frames::TReply reply = Ask(request);
    return TAnswer{reply.Image, reply.Image.isNull() ? reply.Refusal : TRefusal::None, reply.Natural};
}

TTicket AskFor(const TAsk& ask, QObject* receiver, TDone done) {
    auto givenUp = std::make_shared<std::atomic<bool>>(false);
    auto ticket = std::make_shared<TAsked>(givenUp);
    if (!receiver)
        return ticket;
    auto delivery = std::make_shared<TDelivery>();
    delivery->Context = new QObject(receiver);
    QObject::connect(delivery->Context, &QObject::destroyed, [delivery] {
        const std::lock_guard lock(delivery->Lock);
        delivery->Context = nullptr;
    });
    const auto deliver = [delivery, givenUp, done = std::move(done)](const TAnswer& answer) {
        const std::lock_guard lock(delivery->Lock);
        if (!delivery->Context)
            return;
        QObject* context = delivery->Context;
        QMetaObject::invokeMethod(
            context,
            [context, givenUp, done, answer] {
                if (!*givenUp && done)
                    done(answer);
                context->deleteLater();
            },
            Qt::QueuedConnection);
    };
    TJobs& jobs = TJobs::Get();
    jobs.Asking(+1);
    try {
        // Counted until it ends, so that the program's end waits for it
        // (OnTheirWayEnded) as for the GUI thread's pictures on their way.
        std::thread([ask, givenUp, deliver] {
            TAnswer answer;
            try {
                const TGivingUp giving(*givenUp);
                const TWaitingFully asked; // this thread is the waiting one, never the GUI's
                answer = Answer(ask);
            } catch (...) {
                answer = TAnswer{QImage(), TRefusal::TooComplex, QSize()};
            }
            deliver(answer);
            TJobs::Get().Asking(-1);
        }).detach();
    } catch (const std::system_error&) {
        deliver(TAnswer{QImage(), TRefusal::TooComplex, QSize()});
        jobs.Asking(-1);
    }
    return ticket;
}

TLimits Limits() {
    return Pool::Limits();
}

TLimits SetLimits(const TLimits& limits) {
    return Pool::SetLimits(limits);
}

TCounts Counts() {
    TCounts counts = Pool::Counts();
    TJobs::Get().CountsInto(counts);
    return counts;
}

bool OnTheirWayEnded(int msecs) {
    return TJobs::Get().NoneOnTheirWay(msecs);
}

void EndIdleHelpers() {
    Pool::EndIdle();
}

} // namespace PictureHelper
