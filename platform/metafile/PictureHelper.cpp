#include "platform/metafile/PictureHelper.h"

#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelperAsk_p.h"
#include "platform/metafile/PictureHelperFrames.h"
#include "platform/metafile/PictureHelperPool_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace PictureHelper {

namespace {

namespace Frames = PictureHelperFrames;
using Metafile::TRefusal;

// This thread's wait, as TWithoutWaiting or TWaitingFully set it.
enum class TWaitSet : quint8 { Unset, Never, Fully };
thread_local TWaitSet WaitSet = TWaitSet::Unset;

// This thread's TGivingUp's flag, none without one.
thread_local const std::atomic<bool>* GiveUp = nullptr;

// How often a wait looks whether it is to end.
constexpr int GiveUpPollMs = 20;

// The thread whose events a window waits for; a program without a GUI
// (QCoreApplication alone: a tool, a headless test) has none.
bool OnGuiThread() {
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return application && QThread::currentThread() == application->thread();
}

// Two seeds drawn once a run: a file cannot be made to share a key with
// another, for its maker does not know them.
const std::array<size_t, 2>& Seeds() {
    static const std::array<size_t, 2> seeds{size_t(QRandomGenerator::system()->generate64()),
                                             size_t(QRandomGenerator::system()->generate64())};
    return seeds;
}

void AppendNumbers(QByteArray& key, std::initializer_list<qint64> numbers) {
    for (const qint64 n : numbers) {
        const qint64 little = qToLittleEndian(n);
        key.append(reinterpret_cast<const char*>(&little), sizeof little);
    }
}

// A name no reader has is no hint: the bytes tell, as they do for Qt.
QByteArray FormatHint(const TAsk& ask) {
    return ask.Kind == TPictureKind::Raster && Frames::ValidFormatName(ask.Format) ? ask.Format : QByteArray();
}

// What goes to a helper: a raster picture is decoded there at the size
// asked and clipped to the part, as a metafile is drawn.
Frames::TRequest FrameOf(const TAsk& ask) {
    Frames::TRequest request;
    request.Data = ask.Data;
    request.Kind = ask.Kind == TPictureKind::Metafile ? Frames::TKind::Metafile : Frames::TKind::Raster;
    request.Size = ask.Size;
    request.Part = ask.Part;
    request.OwnSizeAlone = ask.OwnSizeAlone;
    request.Format = FormatHint(ask);
    return request;
}

TAnswer Refused(TRefusal why) {
    return TAnswer{QImage(), why, QSize()};
}

// The answer of an ask that goes to no helper: bytes that are no picture of
// its kind or beyond the bounds, a part beyond any picture's (a caller's
// slip), the drawings stopped.
std::optional<TAnswer> AnswerAtOnce(const TAsk& ask) {
    if (Metafile::DrawingsStopped())
        return Refused(TRefusal::TooComplex);
    if (ask.Kind == TPictureKind::Metafile) {
        if (ask.Data.size() > Metafile::MaxBytes || Metafile::KindOf(ask.Data) == Metafile::TKind::None)
            return Refused(TRefusal::NoMetafile);
    } else if (ask.Data.isEmpty()) {
        return Refused(TRefusal::Damaged);
    } else if (ask.Data.size() > MaxRasterBytes) {
        return Refused(TRefusal::TooComplex);
    }
    if (!Frames::ValidRequest(FrameOf(ask)))
        return Refused(TRefusal::TooComplex);
    return std::nullopt;
}

// One request through a helper (Pool::Serve, in this process without
// one), on a thread of the requests; ends early once givenUp is set (its
// helper ended, the answer Pending).
TAnswer Served(const TAsk& ask, const std::atomic<bool>& givenUp) {
    const TGivingUp giving(givenUp);
    TAnswer answer;
    try {
        // The helper tells the natural size.
        const Frames::TReply reply = Pool::Serve(FrameOf(ask));
        answer = TAnswer{reply.Image, reply.Refusal, reply.Natural};
    } catch (...) {
        answer = Refused(TRefusal::TooComplex);
    }
    if (!answer.Image.isNull())
        answer.Refusal = TRefusal::None;
    else if (answer.Refusal == TRefusal::None)
        answer.Refusal = TRefusal::TooComplex;
    return answer;
}

// Where a ticket's answer goes: a context object of the receiver's (its
// child, so in its thread and gone with it) the answer is queued to once,
// and the holder's keeper.
struct TDelivery {
    std::mutex Lock;
    QObject* Context = nullptr; // null once gone or posted to; guarded by Lock
    Detail::TKeep Keep;
    TDone Done;
    std::atomic<bool> Dropped = false; // the ticket went
};

std::shared_ptr<TDelivery> MakeDelivery(QObject* receiver, TDone done, Detail::TKeep keep) {
    auto delivery = std::make_shared<TDelivery>();
    delivery->Keep = std::move(keep);
    delivery->Done = std::move(done);
    if (receiver) {
        delivery->Context = new QObject(receiver);
        QObject::connect(delivery->Context, &QObject::destroyed, [weak = std::weak_ptr(delivery)] {
            if (const std::shared_ptr<TDelivery> gone = weak.lock()) {
                const std::lock_guard lock(gone->Lock);
                gone->Context = nullptr;
            }
        });
    }
    return delivery;
}

void Post(const std::shared_ptr<TDelivery>& delivery, const TAnswer& answer) {
    const std::lock_guard lock(delivery->Lock);
    QObject* context = std::exchange(delivery->Context, nullptr);
    if (!context)
        return;
    QMetaObject::invokeMethod(
        context,
        [context, delivery, answer] {
            if (!delivery->Dropped && delivery->Done)
                delivery->Done(answer);
            context->deleteLater();
        },
        Qt::QueuedConnection);
}

// Kept and queued, unless the ticket went first.
void Deliver(const std::shared_ptr<TDelivery>& delivery, const TAnswer& answer) {
    if (delivery->Dropped)
        return;
    if (delivery->Keep)
        delivery->Keep(answer);
    Post(delivery, answer);
}

// One request, however many hold it.
struct TRequest {
    enum class TState : quint8 { Queued, Served, Done };
    TAsk Ask;
    QByteArray Key;
    TState State = TState::Queued;
    int Holders = 0;                   // tickets and waiting threads
    std::atomic<bool> GivenUp = false; // the last holder went: its helper ends
    TAnswer Answer;
    std::vector<std::shared_ptr<TDelivery>> Deliveries;
};

// The requests asked and not yet answered, queued in the order asked and
// served by at most Limits().MaxHelpers threads of their own, each taking
// the next in the queue until none waits. Never destroyed: its threads may
// still end while the program does. Guarded by Lock.
class TRequests {
public:
    static TRequests& Get() {
        static auto* requests = new TRequests;
        return *requests;
    }

    std::mutex Lock;
    std::condition_variable Changed; // a request answered or given up, a thread ended
    qint64 GuiWaits = 0;             // the GUI thread's waits for a picture not there yet

    // The request of the ask, joined or made and queued; held once more.
    std::shared_ptr<TRequest> Hold(const TAsk& ask, const QByteArray& key) {
        std::shared_ptr<TRequest> request = FAsked.value(key);
        if (!request) {
            request = std::make_shared<TRequest>();
            request->Ask = ask;
            request->Key = key;
            FAsked.insert(key, request);
            FQueue.push_back(request);
            Staff();
        }
        ++request->Holders;
        return request;
    }

    // A holder lets go; the last one gives the request up: out of the
    // queue, or its helper ended. An ask of the same after it is a new
    // request.
    void Release(const std::shared_ptr<TRequest>& request) {
        if (--request->Holders > 0 || request->State == TRequest::TState::Done)
            return;
        request->GivenUp = true;
        ++FGivenUp;
        if (FAsked.value(request->Key) == request)
            FAsked.remove(request->Key);
        if (request->State == TRequest::TState::Queued) {
            std::erase(FQueue, request);
            request->State = TRequest::TState::Done;
            request->Answer = Refused(TRefusal::Pending);
        }
        Changed.notify_all();
    }

    void CountsInto(TCounts& counts) {
        const std::lock_guard lock(Lock);
        counts.GivenUp = FGivenUp;
        counts.GuiWaits = GuiWaits;
        counts.PixelBytes = FPixelBytes;
        counts.Queued = int(FQueue.size());
        counts.OnTheirWay = FServed + counts.Queued;
    }

    bool Ended(int msecs) {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, std::chrono::milliseconds(msecs),
                                [this] { return FThreads == 0 && FQueue.empty(); });
    }

private:
    TRequests() = default;

    // A thread more while fewer serve than requests wait and the limit
    // allows; without any to be had, what waits is refused.
    void Staff() {
        const int limit = std::max(1, Pool::Limits().MaxHelpers);
        if (FThreads >= limit || FThreads >= FServed + int(FQueue.size()))
            return;
        try {
            std::thread([this] { Work(); }).detach();
            ++FThreads;
        } catch (const std::system_error&) {
            if (FThreads > 0)
                return;
            while (!FQueue.empty()) {
                const std::shared_ptr<TRequest> request = FQueue.front();
                FQueue.pop_front();
                FinishLocked(request, Refused(TRefusal::TooComplex));
            }
        }
    }

    void Work() {
        std::unique_lock lock(Lock);
        while (!FQueue.empty()) {
            const std::shared_ptr<TRequest> request = FQueue.front();
            FQueue.pop_front();
            request->State = TRequest::TState::Served;
            ++FServed;
            lock.unlock();
            const TAnswer answer = Served(request->Ask, request->GivenUp);
            lock.lock();
            const std::vector<std::shared_ptr<TDelivery>> deliveries = FinishLocked(request, answer);
            if (!deliveries.empty()) {
                lock.unlock();
                for (const std::shared_ptr<TDelivery>& delivery : deliveries)
                    Deliver(delivery, answer);
                lock.lock();
            }
            // On its way until it is kept and queued to its holders.
            --FServed;
            Changed.notify_all();
        }
        --FThreads;
        Changed.notify_all();
    }

    // Under the lock: the request answered; the deliveries to make unless
    // it was given up (the waiting threads read the answer themselves).
    std::vector<std::shared_ptr<TDelivery>> FinishLocked(const std::shared_ptr<TRequest>& request,
                                                         const TAnswer& answer) {
        request->State = TRequest::TState::Done;
        request->Answer = request->GivenUp ? Refused(TRefusal::Pending) : answer;
        FPixelBytes += answer.Image.sizeInBytes();
        if (FAsked.value(request->Key) == request)
            FAsked.remove(request->Key);
        Changed.notify_all();
        if (request->GivenUp)
            return {};
        return std::exchange(request->Deliveries, {});
    }

    QHash<QByteArray, std::shared_ptr<TRequest>> FAsked; // queued or served, by key
    std::deque<std::shared_ptr<TRequest>> FQueue;
    int FThreads = 0; // serving threads alive
    int FServed = 0;  // requests with a helper now
    qint64 FGivenUp = 0;
    qint64 FPixelBytes = 0;
};

// The ask's answer, waited for on this thread (which may wait).
TAnswer Waited(const TAsk& ask) {
    if (std::optional<TAnswer> now = AnswerAtOnce(ask))
        return *now;
    TRequests& requests = TRequests::Get();
    const QByteArray key = Detail::AskKey(ask);
    std::unique_lock lock(requests.Lock);
    const std::shared_ptr<TRequest> request = requests.Hold(ask, key);
    if (request->State != TRequest::TState::Done && OnGuiThread())
        ++requests.GuiWaits;
    while (request->State != TRequest::TState::Done && !GivingUp())
        requests.Changed.wait_for(lock, std::chrono::milliseconds(GiveUpPollMs));
    const TAnswer answer =
        request->State == TRequest::TState::Done ? request->Answer : Refused(TRefusal::Pending);
    requests.Release(request);
    return answer;
}

// The asks' answers, waited for on this thread (which may wait), all asked
// at once: served together by as many helpers as may run, each handed on as
// it comes (so no more of them are held at once than are served). Given up,
// the rest are Pending.
void WaitedEach(const std::vector<TAsk>& asks, const std::function<void(size_t, const TAnswer&)>& each) {
    std::vector<std::optional<TAnswer>> now(asks.size());
    for (size_t i = 0; i < asks.size(); ++i)
        now[i] = AnswerAtOnce(asks[i]);
    TRequests& requests = TRequests::Get();
    std::vector<std::pair<size_t, std::shared_ptr<TRequest>>> held;
    std::unique_lock lock(requests.Lock);
    for (size_t i = 0; i < asks.size(); ++i)
        if (!now[i])
            held.emplace_back(i, requests.Hold(asks[i], Detail::AskKey(asks[i])));
    // What is still held is let go however the wait ends (their helpers end).
    struct TLetGo {
        TRequests& Requests;
        std::vector<std::pair<size_t, std::shared_ptr<TRequest>>>& Held;
        ~TLetGo() {
            const std::lock_guard lock(Requests.Lock);
            for (const auto& h : Held)
                Requests.Release(h.second);
        }
    };
    lock.unlock();
    const TLetGo letGo{requests, held};
    for (size_t i = 0; i < asks.size(); ++i)
        if (now[i])
            each(i, *now[i]);
    lock.lock();
    bool counted = false;
    while (!held.empty() && !GivingUp()) {
        const auto done = std::find_if(held.begin(), held.end(), [](const auto& h) {
            return h.second->State == TRequest::TState::Done;
        });
        if (done == held.end()) {
            if (!counted && OnGuiThread())
                ++requests.GuiWaits;
            counted = true;
            requests.Changed.wait_for(lock, std::chrono::milliseconds(GiveUpPollMs));
            continue;
        }
        const size_t index = done->first;
        const std::shared_ptr<TRequest> request = done->second;
        held.erase(done);
        const TAnswer answer = request->Answer;
        requests.Release(request);
        lock.unlock();
        each(index, answer);
        lock.lock();
    }
    lock.unlock();
    if (held.empty())
        return;
    std::vector<size_t> rest;
    for (const auto& h : held)
        rest.push_back(h.first);
    {
        const std::lock_guard released(requests.Lock);
        for (const auto& h : held)
            requests.Release(h.second);
        held.clear();
    }
    for (const size_t index : rest)
        each(index, Refused(TRefusal::Pending));
}

} // namespace

// Defined outside the unnamed namespace: TTicket names it.
class TAsked {
public:
    TAsked(std::shared_ptr<TRequest> request, std::shared_ptr<TDelivery> delivery)
        : FRequest(std::move(request)), FDelivery(std::move(delivery)) {}
    ~TAsked() {
        FDelivery->Dropped = true;
        if (FRequest) {
            TRequests& requests = TRequests::Get();
            const std::lock_guard lock(requests.Lock);
            std::erase(FRequest->Deliveries, FDelivery);
            requests.Release(FRequest);
        }
        const std::lock_guard lock(FDelivery->Lock);
        if (QObject* context = std::exchange(FDelivery->Context, nullptr))
            context->deleteLater();
    }
    TAsked(const TAsked&) = delete;
    TAsked& operator=(const TAsked&) = delete;

private:
    const std::shared_ptr<TRequest> FRequest; // none for an answer that was there
    const std::shared_ptr<TDelivery> FDelivery;
};

// Two 64-bit hashes of the bytes (Qt's, some gigabytes a second, where a
// SHA-256 took 100 ms for a topic's picture of 15 MB) and their length.
QByteArray BytesKey(const QByteArray& data) {
    QByteArray key;
    AppendNumbers(key, {qint64(qHash(data, Seeds()[0])), qint64(qHash(data, Seeds()[1])), data.size()});
    return key;
}

QSize BoundedSize(QSize size) {
    if (!size.isValid() || size.isEmpty())
        return {};
    const double scale =
        std::min({1.0, double(Metafile::MaxSide) / size.width(), double(Metafile::MaxSide) / size.height(),
                  std::sqrt(double(Metafile::MaxPixels) / (double(size.width()) * size.height()))});
    return {std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))};
}

TAsk OwnSizeAsk(TAsk ask) {
    ask.Size = QSize(1, 1);
    ask.Part = QRect();
    ask.OwnSizeAlone = true;
    return ask;
}

QSize FittedSize(QSize own, QSize box) {
    if (!own.isValid() || own.isEmpty())
        return {};
    if (box.isValid() && !box.isEmpty() && (own.width() > box.width() || own.height() > box.height()))
        own = own.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return BoundedSize(own);
}

namespace Detail {

QByteArray AskKey(const TAsk& ask) {
    QByteArray key = ask.DataKey.isEmpty() ? BytesKey(ask.Data) : ask.DataKey;
    const bool natural = !ask.Size.isValid() || ask.Size.isEmpty();
    AppendNumbers(key, {qint64(ask.Kind), natural ? -1 : ask.Size.width(), natural ? -1 : ask.Size.height(),
                        ask.Part.x(), ask.Part.y(), ask.Part.width(), ask.Part.height(), ask.OwnSizeAlone ? 1 : 0});
    return key + FormatHint(ask);
}

TTicket AskFor(const TAsk& ask, QObject* receiver, TDone done, TKeep keep) {
    const std::shared_ptr<TDelivery> delivery = MakeDelivery(receiver, std::move(done), std::move(keep));
    if (std::optional<TAnswer> now = AnswerAtOnce(ask)) {
        Post(delivery, *now);
        return std::make_shared<TAsked>(nullptr, delivery);
    }
    TRequests& requests = TRequests::Get();
    const QByteArray key = AskKey(ask);
    const std::lock_guard lock(requests.Lock);
    std::shared_ptr<TRequest> request = requests.Hold(ask, key);
    request->Deliveries.push_back(delivery);
    return std::make_shared<TAsked>(std::move(request), delivery);
}

TTicket Answered(QObject* receiver, TDone done, const TAnswer& answer) {
    const std::shared_ptr<TDelivery> delivery = MakeDelivery(receiver, std::move(done), {});
    Post(delivery, answer);
    return std::make_shared<TAsked>(nullptr, delivery);
}

} // namespace Detail

bool MayWait() {
    switch (WaitSet) {
    case TWaitSet::Never:
        return false;
    case TWaitSet::Fully:
        return true;
    case TWaitSet::Unset:
        break;
    }
    return !OnGuiThread();
}

TWithoutWaiting::TWithoutWaiting() : FBefore(int(std::exchange(WaitSet, TWaitSet::Never))) {}

TWithoutWaiting::~TWithoutWaiting() {
    WaitSet = TWaitSet(FBefore);
}

TWaitingFully::TWaitingFully() : FBefore(int(std::exchange(WaitSet, TWaitSet::Fully))) {}

TWaitingFully::~TWaitingFully() {
    WaitSet = TWaitSet(FBefore);
}

TGivingUp::TGivingUp(const std::atomic<bool>& giveUp) : FBefore(std::exchange(GiveUp, &giveUp)) {}

TGivingUp::~TGivingUp() {
    GiveUp = FBefore;
}

bool GivingUp() {
    return GiveUp && GiveUp->load();
}

TTicket AskFor(const TAsk& ask, QObject* receiver, TDone done) {
    return Detail::AskFor(ask, receiver, std::move(done), {});
}

TAnswer Answer(const TAsk& ask) {
    // A thread that may not wait takes what the program's drawings have;
    // they ask for the rest and keep it once it comes.
    return MayWait() ? Waited(ask) : Metafile::Drawings().Answer(ask);
}

void AnswerEach(const std::vector<TAsk>& asks, const std::function<void(size_t index, const TAnswer& answer)>& each) {
    if (!MayWait()) {
        for (size_t i = 0; i < asks.size(); ++i)
            each(i, Metafile::Drawings().Answer(asks[i]));
        return;
    }
    WaitedEach(asks, each);
}

QImage Render(const QByteArray& data, QSize size, QRect part, TRefusal* refusal) {
    TAsk ask;
    ask.Data = data;
    ask.Size = size;
    ask.Part = part;
    TAnswer answer = Answer(ask);
    if (refusal)
        *refusal = answer.Refusal;
    return answer.Image;
}

QImage Decode(const QByteArray& data, const QByteArray& format, TRefusal* refusal) {
    TAsk ask;
    ask.Kind = TPictureKind::Raster;
    ask.Data = data;
    ask.Format = format;
    TAnswer answer = Answer(ask);
    if (refusal)
        *refusal = answer.Refusal;
    return answer.Image;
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

TLimits Limits() {
    return Pool::Limits();
}

TLimits SetLimits(const TLimits& limits) {
    return Pool::SetLimits(limits);
}

TCounts Counts() {
    TCounts counts = Pool::Counts();
    TRequests::Get().CountsInto(counts);
    return counts;
}

bool OnTheirWayEnded(int msecs) {
    return TRequests::Get().Ended(msecs);
}

void EndIdleHelpers() {
    Pool::EndIdle();
}

TRetiringHelpers::TRetiringHelpers() : FFirst(Pool::NextSerial()) {}

TRetiringHelpers::~TRetiringHelpers() {
    Pool::Retire(FFirst);
}

} // namespace PictureHelper
