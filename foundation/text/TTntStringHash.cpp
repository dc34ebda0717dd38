/*
 * Keeps string keys with integer values in one vector, whose entries are chained per slot by
 * index. Add puts an entry at the head of its chain, so the newest of several equal keys hides the
 * older ones, and Find, on which Remove, Modify and ValueOf rest, stops at it. Remove unlinks and
 * marks an entry; Relink later compacts the vector and rebuilds the chains, which renumbers the
 * entries.
 */
#include "foundation/text/TTntStringHash.h"

#include "foundation/base/ovExceptions.h"

#include <functional>
#include <string_view>

TTntStringHash::TTntStringHash(int size) {
    // Slot takes a remainder by the chain count and Add grows it by doubling, so it must not be
    // zero.
    if (size <= 0)
        throw ERangeError(QStringLiteral("Invalid hash size %1").arg(size));
    FHeads.assign(size_t(size), NoEntry);
}

TTntStringHash::~TTntStringHash() = default;

uint64_t TTntStringHash::HashOf(QStringView key) const {
    return std::hash<std::u16string_view>()(std::u16string_view(key.utf16(), size_t(key.size())));
}

size_t TTntStringHash::Slot(uint64_t hash, size_t chains) {
    // The multiplication spreads every bit of the hash over the high ones kept.
    return size_t((hash * 0x9E3779B97F4A7C15ull) >> 32) % chains;
}

void TTntStringHash::Add(const QString& key, int32_t value) {
    // Growth comes before head is taken, because Relink reassigns FHeads and would invalidate the
    // reference. With 256 chains, adding the 257th live entry doubles them to 512.
    if (FCount >= FHeads.size())
        Relink(FHeads.size() * 2);
    const uint64_t hash = HashOf(key);
    int32_t& head = FHeads[Slot(hash, FHeads.size())];
    FEntries.push_back({hash, key, value, head});
    head = int32_t(FEntries.size() - 1);
    ++FCount;
}

void TTntStringHash::Relink(size_t chains) {
    // The entries in the order they were added, removed ones left out; each
    // is put first in its chain, so the one added last is found first.
    std::vector<TEntry> entries;
    entries.reserve(FCount);
    for (TEntry& entry : FEntries)
        if (entry.next != Removed)
            entries.push_back(std::move(entry));
    FEntries = std::move(entries);
    FHeads.assign(chains, NoEntry);
    for (size_t i = 0; i < FEntries.size(); ++i) {
        int32_t& head = FHeads[Slot(FEntries[i].hash, chains)];
        FEntries[i].next = head;
        head = int32_t(i);
    }
}

void TTntStringHash::Clear() {
    FEntries.clear();
    FHeads.assign(FHeads.size(), NoEntry);
    FCount = 0;
}

int32_t TTntStringHash::Find(QStringView key, int32_t* previous) const {
    const uint64_t hash = HashOf(key);
    int32_t before = NoEntry;
    int32_t at = FHeads[Slot(hash, FHeads.size())];
    while (at != NoEntry && (FEntries[size_t(at)].hash != hash || FEntries[size_t(at)].key != key)) {
        before = at;
        at = FEntries[size_t(at)].next;
    }
    if (previous)
        *previous = before;
    return at;
}

void TTntStringHash::Remove(QStringView key) {
    int32_t previous = NoEntry;
    const int32_t at = Find(key, &previous);
    if (at == NoEntry)
        return;
    TEntry& entry = FEntries[size_t(at)];
    (previous == NoEntry ? FHeads[Slot(entry.hash, FHeads.size())] : FEntries[size_t(previous)].next) = entry.next;
    // The entry keeps its place in the vector, so the indexes held by the chains stay valid.
    entry.next = Removed;
    entry.key.clear();
    // With 100 live entries left, compaction waits until the vector holds 265, which spreads its
    // cost over many removals.
    --FCount;
    // Removed entries are dropped once they outnumber the others.
    if (FEntries.size() > 2 * FCount + 64)
        Relink(FHeads.size());
}

bool TTntStringHash::Modify(QStringView key, int32_t value) {
    const int32_t at = Find(key);
    if (at == NoEntry)
        return false;
    FEntries[size_t(at)].value = value;
    return true;
}

// A missing key and a stored -1 give the same result, so values should be non-negative, as line
// indexes are.
int32_t TTntStringHash::ValueOf(QStringView key) const {
    const int32_t at = Find(key);
    return at == NoEntry ? -1 : FEntries[size_t(at)].value;
}
