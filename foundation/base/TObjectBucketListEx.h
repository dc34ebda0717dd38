#pragma once
// A hash of objects keyed by 32-bit values, with a bucket count its creator
// chooses: Create(n) makes n + 1 buckets and a key goes to bucket
// (key mod 65536) mod n, so the last bucket stays empty. The objects are
// not owned.

#include <cstdint>
#include <utility>
#include <vector>

class TObject;

class TObjectBucketListEx {
public:
    // Throws ERangeError for n < 1.
    explicit TObjectBucketListEx(int n);

    int BucketCount() const { return int(FBuckets.size()); }
    int BucketFor(uint32_t key) const;

    // Throws Exception "List does not allow duplicates" for a key already
    // held.
    void Add(uint32_t key, TObject* data);
    // The key's object, taken out; null when the key is not held.
    TObject* Remove(uint32_t key);
    bool Exists(uint32_t key) const;
    bool Find(uint32_t key, TObject*& data) const;
    // Throws Exception "Item not found" for a key not held.
    TObject* Data(uint32_t key) const;
    void Clear();
    int Count() const;

private:
    using Bucket = std::vector<std::pair<uint32_t, TObject*>>;
    std::vector<Bucket> FBuckets;
    int FDivisor;
};
