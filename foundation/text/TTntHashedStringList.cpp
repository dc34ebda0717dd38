/*
 * Answers whole-line and name lookups from two hashes that map a key to a line index and are built
 * only when a lookup finds them stale. Changed and LookupChanged just clear the valid flags, while
 * LineChanged patches a valid hash through Rekey, which clears the flag itself when patching would
 * break the order of duplicates. Lookups and patches both form their keys with HashKey, so they
 * agree on letter case.
 */
#include "foundation/text/TTntHashedStringList.h"

#include "foundation/text/TTntStringHash.h"

namespace {
constexpr int HashChains = 256;
}

QString UpperCaseCodeUnits(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(QChar::toUpper(text[i].unicode()));
    return out;
}

// Defined here, where TTntStringHash is a complete type, because the unique_ptr members must be
// able to delete it.
TTntHashedStringList::TTntHashedStringList() = default;
TTntHashedStringList::~TTntHashedStringList() = default;

void TTntHashedStringList::Changed() {
    FValueHashValid = false;
    FNameHashValid = false;
    TTntStringList::Changed();
}

void TTntHashedStringList::LookupChanged() {
    FValueHashValid = false;
    FNameHashValid = false;
}

std::optional<QStringView> TTntHashedStringList::NameOf(QStringView line) const {
    // A line that starts with the separator has an empty name, which still counts as one. The view
    // returned points into the line's own text.
    const qsizetype at = line.indexOf(NameValueSeparator());
    return at < 0 ? std::nullopt : std::optional<QStringView>(line.left(at));
}

void TTntHashedStringList::Rekey(TTntStringHash& hash, bool& valid, int index, std::optional<QStringView> from,
                                 std::optional<QStringView> to) const {
    if (!valid)
        return;
    const std::optional<QString> oldKey = from ? std::optional<QString>(HashKey(*from)) : std::nullopt;
    const std::optional<QString> newKey = to ? std::optional<QString>(HashKey(*to)) : std::nullopt;
    // With = as separator, changing "a=1" to "a=2" ends here for the name hash.
    if (oldKey == newKey)
        return;
    // A key finds its last line, the entry added last. The line's old
    // entry can go only when it is the one found (no later line has that
    // key), and the new one can be added only when no later line has its
    // key; otherwise the hash is rebuilt when next needed.
    if ((oldKey && hash.ValueOf(*oldKey) != index) || (newKey && hash.ValueOf(*newKey) > index)) {
        valid = false;
        return;
    }
    if (oldKey)
        hash.Remove(*oldKey);
    if (newKey)
        hash.Add(*newKey, index);
}

// The list must already hold the new text at index; a null previousText means there is no old
// entry to remove.
void TTntHashedStringList::LineChanged(int index, const QString* previousText) {
    const QString& line = Strings(index);
    const auto previous = previousText ? std::optional<QStringView>(*previousText) : std::nullopt;
    if (FValueHash)
        Rekey(*FValueHash, FValueHashValid, index, previous, line);
    if (FNameHash)
        Rekey(*FNameHash, FNameHashValid, index, previous ? NameOf(*previous) : std::nullopt, NameOf(line));
    // Calls the inherited version directly, since this class's Changed would mark the hashes just
    // patched as stale.
    TTntStringList::Changed();
}

QString TTntHashedStringList::HashKey(QStringView text) const {
    return CaseSensitive() ? text.toString() : UpperCaseCodeUnits(text);
}

void TTntHashedStringList::UpdateValueHash() const {
    if (FValueHashValid)
        return;
    if (!FValueHash)
        FValueHash = std::make_unique<TTntStringHash>(HashChains);
    else
        FValueHash->Clear();
    // Ascending order lets the highest index win among equal lines.
    for (int i = 0; i < Count(); ++i)
        FValueHash->Add(HashKey(Strings(i)), i);
    FValueHashValid = true;
}

void TTntHashedStringList::UpdateNameHash() const {
    if (FNameHashValid)
        return;
    if (!FNameHash)
        FNameHash = std::make_unique<TTntStringHash>(HashChains);
    else
        FNameHash->Clear();
    for (int i = 0; i < Count(); ++i)
        if (const auto name = NameOf(Strings(i)))
            FNameHash->Add(HashKey(*name), i);
    FNameHashValid = true;
}

int TTntHashedStringList::IndexOf(const QString& s) const {
    UpdateValueHash();
    return FValueHash->ValueOf(HashKey(s));
}

int TTntHashedStringList::IndexOfName(const QString& name) const {
    UpdateNameHash();
    return FNameHash->ValueOf(HashKey(name));
}
