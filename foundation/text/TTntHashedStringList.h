#pragma once
// A wide string list whose IndexOf and IndexOfName are hash lookups. A line
// appended at the end or replaced in place updates the hashes; any other
// change marks both stale, and the next lookup rebuilds the one it needs.
// A text (or name) that occurs more than once resolves to its last
// occurrence. Without CaseSensitive, texts are hashed upper-cased code unit
// by code unit.

#include "foundation/text/TTntStringList.h"

#include <memory>
#include <optional>

class TTntStringHash;

class TTntHashedStringList : public TTntStringList {
public:
    TTntHashedStringList();
    ~TTntHashedStringList() override;

    int IndexOf(const QString& s) const override;
    int IndexOfName(const QString& name) const override;

protected:
    void Changed() override;
    void LineChanged(int index, const QString* previousText) override;
    void LookupChanged() override;

private:
    QString HashKey(QStringView text) const;
    // The name part of a name=value line; none without the separator.
    std::optional<QStringView> NameOf(QStringView line) const;
    // Moves the line's entry from one key to another in a valid hash, or
    // marks the hash stale where its order of duplicates cannot be kept.
    void Rekey(TTntStringHash& hash, bool& valid, int index, std::optional<QStringView> from,
               std::optional<QStringView> to) const;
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
