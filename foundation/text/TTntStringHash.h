#pragma once
// A hash of wide keys to integers whose chains double in number when they
// hold two entries each on average, so lookups stay short however much it
// holds. A key added twice keeps both entries; lookups find the one added
// last.

#include "foundation/base/TObject.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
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
    // Rotate left by 2, then exclusive-or each UTF-16 code unit.
    virtual uint32_t HashOf(QStringView key) const;

private:
    struct TTntHashItem {
        std::unique_ptr<TTntHashItem> next;
        QString key;
        int32_t value;
    };
    std::unique_ptr<TTntHashItem>* Find(QStringView key) const;
    size_t Slot(QStringView key, size_t chains) const;
    void Grow();

    mutable std::vector<std::unique_ptr<TTntHashItem>> FBuckets;
    size_t FCount = 0;
};
