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

void TTntStringHash::Add(const QString& key, int32_t value) {
    auto& head = FBuckets[HashOf(key) % FBuckets.size()];
    auto item = std::make_unique<TTntHashItem>(TTntHashItem{std::move(head), key, value});
    head = std::move(item);
}

void TTntStringHash::Clear() {
    // Chains are unlinked one entry at a time, so a long chain never
    // recurses in its destructors.
    for (auto& head : FBuckets)
        while (head)
            head = std::move(head->next);
}

std::unique_ptr<TTntStringHash::TTntHashItem>* TTntStringHash::Find(QStringView key) const {
    auto* link = &FBuckets[HashOf(key) % FBuckets.size()];
    while (*link && (*link)->key != key)
        link = &(*link)->next;
    return link;
}

void TTntStringHash::Remove(QStringView key) {
    auto* link = Find(key);
    if (*link)
        *link = std::move((*link)->next);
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
