#include "platform/metafile/MetafileCache.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QWaitCondition>
#include <QtEndian>
#include <array>
#include <initializer_list>
#include <list>

namespace Metafile {

namespace {

struct TDrawingEntry {
    QByteArray Key;
    QImage Image;
    TRefusal Refusal;
    qint64 Cost;
};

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

// The bytes' key and the size asked for.
QByteArray DrawingKey(const QByteArray& data, QSize size) {
    QByteArray key = BytesKey(data);
    AppendNumbers(key, {size.isEmpty() ? -1 : size.width(), size.isEmpty() ? -1 : size.height()});
    return key;
}

} // namespace

// Two 64-bit hashes of the bytes (Qt's, some gigabytes a second, where a
// SHA-256 took 100 ms for a topic's picture of 15 MB) and their length.
QByteArray BytesKey(const QByteArray& data) {
    QByteArray key;
    AppendNumbers(key, {qint64(qHash(data, Seeds()[0])), qint64(qHash(data, Seeds()[1])), data.size()});
    return key;
}

struct TDrawings::TState {
    explicit TState(qint64 limit) : Limit(limit) {}

    mutable QMutex Lock;
    QWaitCondition Drawn; // a drawing in progress ended
    const qint64 Limit;
    std::list<TDrawingEntry> Entries; // least recently used first
    QHash<QByteArray, std::list<TDrawingEntry>::iterator> Index;
    QSet<QByteArray> Drawing; // keys being drawn, by some thread
    TCounts Counts;

    // Under the lock.
    void Trim(qint64 room) {
        while (!Entries.empty() && Counts.Bytes + room > Limit) {
            Counts.Bytes -= Entries.front().Cost;
            Index.remove(Entries.front().Key);
            Entries.pop_front();
        }
    }
};

TDrawings::TDrawings(qint64 limit) : F(std::make_unique<TState>(limit)) {}

TDrawings::~TDrawings() = default;

QImage TDrawings::Render(const QByteArray& data, QSize size, TRefusal* refusal) {
    if (data.size() > MaxBytes || KindOf(data) == TKind::None)
        return Metafile::Render(data, size, refusal);
    const QByteArray key = DrawingKey(data, size);
    {
        QMutexLocker locker(&F->Lock);
        // Another thread's drawing of the same: waited for, on the GUI
        // thread at most its bound.
        const int bound = PictureHelper::WaitBoundMs();
        const QDeadlineTimer deadline(bound < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(bound));
        while (F->Drawing.contains(key)) {
            if (!F->Drawn.wait(&F->Lock, deadline) && F->Drawing.contains(key)) {
                if (refusal)
                    *refusal = TRefusal::Pending;
                return {};
            }
        }
        if (const auto found = F->Index.constFind(key); found != F->Index.cend()) {
            ++F->Counts.Hits;
            F->Entries.splice(F->Entries.end(), F->Entries, *found);
            if (refusal)
                *refusal = F->Entries.back().Refusal;
            return F->Entries.back().Image;
        }
        ++F->Counts.Misses;
        F->Drawing.insert(key);
    }
    // Drawn outside the lock: other keys are looked up and drawn meanwhile.
    QImage image;
    TRefusal why = TRefusal::None;
    try {
        image = PictureHelper::Render(data, size, QRect(), &why);
    } catch (...) {
        QMutexLocker locker(&F->Lock);
        F->Drawing.remove(key);
        F->Drawn.wakeAll();
        throw;
    }
    QMutexLocker locker(&F->Lock);
    F->Drawing.remove(key);
    F->Drawn.wakeAll();
    // Not yet there: not the picture's own, asked again.
    if (why == TRefusal::Pending) {
        if (refusal)
            *refusal = why;
        return image;
    }
    const qint64 cost = EntryCost + (image.isNull() ? 0 : qint64(image.sizeInBytes()));
    F->Trim(cost);
    F->Entries.push_back({key, image, why, cost});
    if (refusal)
        *refusal = why;
    F->Index.insert(key, std::prev(F->Entries.end()));
    F->Counts.Bytes += cost;
    return image;
}

TDrawings::TCounts TDrawings::Counts() const {
    QMutexLocker locker(&F->Lock);
    TCounts counts = F->Counts;
    counts.Entries = int(F->Entries.size());
    return counts;
}

qint64 TDrawings::Limit() const { return F->Limit; }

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

QImage RenderOnce(const QByteArray& data, QSize size, TRefusal* refusal) {
    return Drawings().Render(data, size, refusal);
}

} // namespace Metafile
