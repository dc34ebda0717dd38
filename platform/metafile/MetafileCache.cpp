#include "platform/metafile/MetafileCache.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/metafile/PictureHelperAsk_p.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <list>
#include <vector>
#include <utility>

namespace Metafile {

namespace {

using PictureHelper::TAnswer;
using PictureHelper::TAsk;

// An answer kept, under one key or two (asked at its natural size, also
// under the size it came at), charged once.
struct TDrawingEntry {
    std::vector<QByteArray> Keys;
    TAnswer Answer;
    qint64 Cost;
};

// The ask with its bytes' key: what a keeper holds (not the bytes, which
// stay with the request only) to know the answer by.
TAsk Keyed(const TAsk& ask) {
    TAsk keyed = ask;
    if (keyed.DataKey.isEmpty())
        keyed.DataKey = BytesKey(ask.Data);
    keyed.Data.clear();
    return keyed;
}

} // namespace

struct TDrawings::TState {
    explicit TState(qint64 limit) : Limit(limit) {}

    mutable QMutex Lock;
    const qint64 Limit;
    std::list<TDrawingEntry> Entries; // least recently used first
    QHash<QByteArray, std::list<TDrawingEntry>::iterator> Index;
    TCounts Counts;
    // Asked by a thread that could not wait (Answer), held until they come;
    // a null ticket while AskFor is on its way to making one.
    QHash<QByteArray, PictureHelper::TTicket> OnTheirWay;

    // Under the lock.
    void Drop(std::list<TDrawingEntry>::iterator entry) {
        Counts.Bytes -= entry->Cost;
        for (const QByteArray& key : entry->Keys)
            Index.remove(key);
        Entries.erase(entry);
    }

    // Under the lock.
    void Trim(qint64 room) {
        while (!Entries.empty() && Counts.Bytes + room > Limit)
            Drop(Entries.begin());
    }

    // Under the lock: the answer kept under the keys, in place of what they
    // kept before.
    void Put(const std::vector<QByteArray>& keys, const TAnswer& answer) {
        for (const QByteArray& key : keys)
            if (const auto found = Index.constFind(key); found != Index.cend())
                Drop(*found);
        const qint64 cost = EntryCost + (answer.Image.isNull() ? 0 : qint64(answer.Image.sizeInBytes()));
        Trim(cost);
        Entries.push_back({keys, answer, cost});
        for (const QByteArray& key : keys)
            Index.insert(key, std::prev(Entries.end()));
        Counts.Bytes += cost;
    }

    // An answer that came: kept unless it is not the picture's own (given
    // up, the drawings stopped) or the bytes are no metafile. One asked at
    // the natural size is kept also as the size it came at, which is what
    // a view asks for once it knows that size.
    void Keep(const TAsk& ask, const QByteArray& key, const TAnswer& answer) {
        if (answer.Refusal == TRefusal::Pending || answer.Refusal == TRefusal::NoMetafile || Metafile::DrawingsStopped())
            return;
        std::vector<QByteArray> keys{key};
        if ((!ask.Size.isValid() || ask.Size.isEmpty()) && !answer.Image.isNull()) {
            TAsk at = ask;
            at.Size = answer.Image.size();
            keys.push_back(PictureHelper::Detail::AskKey(at));
        }
        QMutexLocker locker(&Lock);
        Put(keys, answer);
    }

    // Under the lock.
    std::optional<TAnswer> Found(const QByteArray& key) {
        const auto found = Index.constFind(key);
        if (found == Index.cend())
            return std::nullopt;
        ++Counts.Hits;
        Entries.splice(Entries.end(), Entries, *found);
        return Entries.back().Answer;
    }
};

TDrawings::TDrawings(qint64 limit) : F(std::make_shared<TState>(limit)) {}

TDrawings::~TDrawings() = default;

std::optional<TAnswer> TDrawings::Find(const TAsk& ask) {
    const QByteArray key = PictureHelper::Detail::AskKey(ask);
    QMutexLocker locker(&F->Lock);
    return F->Found(key);
}

PictureHelper::TTicket TDrawings::AskFor(const TAsk& ask, QObject* receiver, PictureHelper::TDone done) {
    const TAsk kept = Keyed(ask);
    const QByteArray key = PictureHelper::Detail::AskKey(kept);
    {
        QMutexLocker locker(&F->Lock);
        if (std::optional<TAnswer> found = F->Found(key))
            return PictureHelper::Detail::Answered(receiver, std::move(done), *found);
        ++F->Counts.Misses;
    }
    return PictureHelper::Detail::AskFor(ask, receiver, std::move(done),
                                         [state = std::weak_ptr(F), kept, key](const TAnswer& answer) {
                                             if (const std::shared_ptr<TState> drawings = state.lock())
                                                 drawings->Keep(kept, key, answer);
                                         });
}

PictureHelper::TTicket TDrawings::FindOrAskFor(const TAsk& ask, QObject* receiver, const PictureHelper::TDone& done) {
    if (std::optional<TAnswer> found = Find(ask)) {
        done(*found);
        return {};
    }
    return AskFor(ask, receiver, done);
}

TAnswer TDrawings::Answer(const TAsk& ask) {
    const TAsk kept = Keyed(ask);
    const QByteArray key = PictureHelper::Detail::AskKey(kept);
    {
        QMutexLocker locker(&F->Lock);
        if (std::optional<TAnswer> found = F->Found(key))
            return *found;
        if (PictureHelper::MayWait()) {
            ++F->Counts.Misses;
        } else {
            if (F->OnTheirWay.contains(key))
                return TAnswer{QImage(), TRefusal::Pending, QSize()};
            ++F->Counts.Misses;
            F->OnTheirWay.insert(key, nullptr);
        }
    }
    if (PictureHelper::MayWait()) {
        const TAnswer answer = PictureHelper::Answer(ask);
        F->Keep(kept, key, answer);
        return answer;
    }
    // Asked for, and held here until it comes.
    PictureHelper::TTicket ticket = PictureHelper::Detail::AskFor(
        ask, nullptr, {}, [state = std::weak_ptr(F), kept, key](const TAnswer& answer) {
            const std::shared_ptr<TState> drawings = state.lock();
            if (!drawings)
                return;
            drawings->Keep(kept, key, answer);
            PictureHelper::TTicket done;
            QMutexLocker locker(&drawings->Lock);
            done = drawings->OnTheirWay.take(key);
            locker.unlock(); // the ticket goes outside the lock
        });
    QMutexLocker locker(&F->Lock);
    if (const auto waiting = F->OnTheirWay.find(key); waiting != F->OnTheirWay.end() && !*waiting)
        *waiting = std::move(ticket);
    locker.unlock();
    return TAnswer{QImage(), TRefusal::Pending, QSize()};
}

void TDrawings::AnswerEach(const std::vector<TAsk>& asks, const std::function<void(size_t, const TAnswer&)>& each) {
    if (!PictureHelper::MayWait()) {
        for (size_t i = 0; i < asks.size(); ++i)
            each(i, Answer(asks[i]));
        return;
    }
    std::vector<TAsk> asked;
    std::vector<size_t> indexes;
    std::vector<std::pair<TAsk, QByteArray>> keys; // the kept ask and its key, by the asked one
    for (size_t i = 0; i < asks.size(); ++i) {
        TAsk kept = Keyed(asks[i]);
        QByteArray key = PictureHelper::Detail::AskKey(kept);
        std::optional<TAnswer> found;
        {
            QMutexLocker locker(&F->Lock);
            found = F->Found(key);
            if (!found)
                ++F->Counts.Misses;
        }
        if (found) {
            each(i, *found);
            continue;
        }
        asked.push_back(asks[i]);
        indexes.push_back(i);
        keys.emplace_back(std::move(kept), std::move(key));
    }
    PictureHelper::AnswerEach(asked, [&](size_t n, const TAnswer& answer) {
        F->Keep(keys[n].first, keys[n].second, answer);
        each(indexes[n], answer);
    });
}

QImage TDrawings::Render(const QByteArray& data, QSize size, TRefusal* refusal) {
    TAsk ask;
    ask.Data = data;
    ask.Size = size;
    const TAnswer answer = Answer(ask);
    if (refusal)
        *refusal = answer.Refusal;
    return answer.Image;
}

TDrawings::TCounts TDrawings::Counts() const {
    QMutexLocker locker(&F->Lock);
    TCounts counts = F->Counts;
    counts.Entries = int(F->Entries.size());
    return counts;
}

qint64 TDrawings::Limit() const {
    return F->Limit;
}

void TDrawings::Clear() {
    QMutexLocker locker(&F->Lock);
    F->Entries.clear();
    F->Index.clear();
    F->Counts = TCounts();
}

TDrawings& Drawings() {
    static TDrawings drawings;
    return drawings;
}

} // namespace Metafile
