#pragma once
// A wide string list whose IndexOf and IndexOfName are hash lookups. Any
// change marks both hashes stale; the next lookup rebuilds the one it needs.
// A text (or name) that occurs more than once resolves to its last
// occurrence. Without CaseSensitive, texts are hashed upper-cased code unit
// by code unit.

#include "foundation/TTntStringList.h"

#include <memory>

class TTntStringHash;

class TTntHashedStringList : public TTntStringList {
public:
    TTntHashedStringList();
    ~TTntHashedStringList() override;

    int IndexOf(const QString& s) const override;
    int IndexOfName(const QString& name) const override;

protected:
    void Changed() override;

private:
    QString HashKey(QStringView text) const;
    void UpdateValueHash() const;
    void UpdateNameHash() const;

    // Rebuilt on demand by the const lookups.
    mutable std::unique_ptr<TTntStringHash> FValueHash;
    mutable std::unique_ptr<TTntStringHash> FNameHash;
    mutable bool FValueHashValid = false;
    mutable bool FNameHashValid = false;
};

// Each UTF-16 code unit mapped to upper case on its own (no expansion).
QString UpperCaseCodeUnits(QStringView text);
