#include "foundation/text/TTntStringHash.h"

#include "foundation/text/TextUtils.h"
#include "foundation/base/ovExceptions.h"

TTntStringHash::TTntStringHash(int size) {
    if (size <= 0)
        throw ERangeError(QStringLiteral("Invalid hash size %1").arg(size));
    FBuckets.resize(size_t(size));
}

TTntStringHash::~TTntStringHash() {
    Clear();
}

uint32_t TTntStringHash::HashOf(QStringView key) const {
    return GlobalUtils::HashString(key);
}

size_t TTntStringHash::Slot(QStringView key, size_t chains) const {
    // The rotate-and-xor hash varies mostly in its low bits; the
    // multiplication spreads every bit of it over the ones kept.
    return size_t((uint64_t(HashOf(key)) * 0x9E3779B97F4A7C15ull) >> 32) % chains;
}

void TTntStringHash::Add(const QString& key, int32_t value) {
    if (FCount >= 2 * FBuckets.size())
        Grow();
    auto& head = FBuckets[Slot(key, FBuckets.size())];
    auto item = std::make_unique<TTntHashItem>(TTntHashItem{std::move(head), key, value});
    head = std::move(item);
    ++FCount;
}

void TTntStringHash::Grow() {
    std::vector<std::unique_ptr<TTntHashItem>> buckets(FBuckets.size() * 2);
    std::vector<std::unique_ptr<TTntHashItem>*> tails(buckets.size());
    for (size_t i = 0; i < buckets.size(); ++i)
        tails[i] = &buckets[i];
    // Entries move in chain order to the ends of their new chains: the
    // entries of one key land in one chain, the one added last still first.
    for (auto& head : FBuckets)
        while (head) {
            std::unique_ptr<TTntHashItem> item = std::move(head);
            head = std::move(item->next);
            auto*& tail = tails[Slot(item->key, buckets.size())];
            *tail = std::move(item);
            tail = &(*tail)->next;
        }
    FBuckets = std::move(buckets);
}

void TTntStringHash::Clear() {
    // Chains are unlinked one entry at a time, so a long chain never
    // recurses in its destructors.
    for (auto& head : FBuckets)
        while (head)
            head = std::move(head->next);
    FCount = 0;
}

std::unique_ptr<TTntStringHash::TTntHashItem>* TTntStringHash::Find(QStringView key) const {
    auto* link = &FBuckets[Slot(key, FBuckets.size())];
    while (*link && (*link)->key != key)
        link = &(*link)->next;
    return link;
}

void TTntStringHash::Remove(QStringView key) {
    auto* link = Find(key);
    if (*link) {
        *link = std::move((*link)->next);
        --FCount;
    }
}

bool TTntStringHash::Modify(QStringView key, int32_t value) {
    auto* link = Find(key);
    if (!*link)
        return false;
    (*link)->value = value;
    return true;
}

int32_t TTntStringHash::ValueOf(QStringView key) const {
    const auto* link = Find(key);
    return *link ? (*link)->value : -1;
}
