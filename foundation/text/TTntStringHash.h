#pragma once
// A hash of wide keys to integers whose chains double in number when they
// hold one entry each on average, so lookups stay short however much it
// holds. A key added twice keeps both entries; lookups find the one added
// last. At most 2^31 - 1 entries.

#include "foundation/base/TObject.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

class TTntStringHash : public TObject {
public:
    // The number of chains to begin with.
    explicit TTntStringHash(int size = 256);
    ~TTntStringHash() override;
    TTntStringHash(const TTntStringHash&) = delete;
    TTntStringHash& operator=(const TTntStringHash&) = delete;

    void Add(const QString& key, int32_t value);
    void Clear();
    // Removes the entry that ValueOf would find.
    void Remove(QStringView key);
    // Changes the value ValueOf would find; false when the key is absent.
    bool Modify(QStringView key, int32_t value);
    // Keys compare exactly; -1 when absent.
    int32_t ValueOf(QStringView key) const;

protected:
    // Any hash whose bits all vary with the key: the chains are chosen
    // from it, and entries compared by it before their keys.
    virtual uint64_t HashOf(QStringView key) const;

private:
    static constexpr int32_t NoEntry = -1;
    static constexpr int32_t Removed = -2;
    // Entries lie in the order they were added, chained by index: no
    // allocation of their own, and a walk over all of them (to grow or
    // clear) goes through memory in order.
    struct TEntry {
        uint64_t hash;
        QString key;
        int32_t value;
        int32_t next; // the next entry of the chain, NoEntry at its end, or Removed
    };
    // The entry ValueOf finds (NoEntry when none), and the one before it in
    // its chain (NoEntry when it is the first).
    int32_t Find(QStringView key, int32_t* previous = nullptr) const;
    static size_t Slot(uint64_t hash, size_t chains);
    // Rebuilds the chains over the entries left.
    void Relink(size_t chains);

    std::vector<int32_t> FHeads;
    std::vector<TEntry> FEntries;
    size_t FCount = 0;
};
