/*
 * Finds object pointers by key in a vector of small vectors. Each keyed operation picks one bucket
 * through BucketFor and scans it in order. Add refuses a held key, so a key occurs once and the
 * scans may stop at the first match.
 */
#include "foundation/base/TObjectBucketListEx.h"

#include "foundation/base/ovExceptions.h"

#include <QString>

namespace {

QString KeyText(uint32_t key) {
    return QStringLiteral("$%1").arg(key, 8, 16, QLatin1Char('0'));
}

} // namespace

TObjectBucketListEx::TObjectBucketListEx(int n) : FDivisor(n) {
    // Checked before the resize: 0 would make BucketFor divide by zero, and a negative count would
    // turn into a huge size_t.
    if (n < 1)
        throw ERangeError();
    FBuckets.resize(size_t(n) + 1);
}

int TObjectBucketListEx::BucketFor(uint32_t key) const {
    // Only the low 16 bits of the key choose the bucket: with a divisor of 10, keys 7 and 65543
    // both land in bucket 7, told apart by the full key stored beside the object.
    return int((key % 65536u) % uint32_t(FDivisor));
}

void TObjectBucketListEx::Add(uint32_t key, TObject* data) {
    if (Exists(key))
        throw Exception(QStringLiteral("List does not allow duplicates (%1)").arg(KeyText(key)));
    FBuckets[size_t(BucketFor(key))].emplace_back(key, data);
}

TObject* TObjectBucketListEx::Remove(uint32_t key) {
    Bucket& bucket = FBuckets[size_t(BucketFor(key))];
    for (auto it = bucket.begin(); it != bucket.end(); ++it)
        if (it->first == key) {
            // Read before erase, which invalidates the iterator.
            TObject* data = it->second;
            bucket.erase(it);
            return data;
        }
    return nullptr;
}

bool TObjectBucketListEx::Exists(uint32_t key) const {
    TObject* data = nullptr;
    return Find(key, data);
}

// Leaves data untouched on a miss. The bool tells a held null object from a missing key, which the
// result of Remove cannot.
bool TObjectBucketListEx::Find(uint32_t key, TObject*& data) const {
    for (const auto& [k, d] : FBuckets[size_t(BucketFor(key))])
        if (k == key) {
            data = d;
            return true;
        }
    return false;
}

TObject* TObjectBucketListEx::Data(uint32_t key) const {
    TObject* data = nullptr;
    if (!Find(key, data))
        throw Exception(QStringLiteral("Item not found (%1)").arg(KeyText(key)));
    return data;
}

void TObjectBucketListEx::Clear() {
    for (Bucket& bucket : FBuckets)
        bucket.clear();
}

int TObjectBucketListEx::Count() const {
    int count = 0;
    for (const Bucket& bucket : FBuckets)
        count += int(bucket.size());
    return count;
}
