/*
 * Speeds up searches in a string list with two lazily built hashes, one of whole lines and one of
 * the names before the separator. Changed marks both stale, and a lookup rebuilds just its own
 * before asking it for the index. Entries and search texts both pass through HashKey, since they
 * match only when folded alike.
 */
#include "foundation/TTntHashedStringList.h"

#include "foundation/TTntStringHash.h"

namespace {
constexpr int HashChains = 256;
}

QString UpperCaseCodeUnits(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(QChar::toUpper(text[i].unicode()));
    return out;
}

TTntHashedStringList::TTntHashedStringList() = default;
// Defined here because the unique_ptr members need the complete TTntStringHash, which the header
// only declares.
TTntHashedStringList::~TTntHashedStringList() = default;

void TTntHashedStringList::Changed() {
    FValueHashValid = false;
    FNameHashValid = false;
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
    for (int i = 0; i < Count(); ++i)
        FValueHash->Add(HashKey(Strings(i)), i);
    // Set last, so a rebuild cut short by an exception is started afresh by the next lookup.
    FValueHashValid = true;
}

void TTntHashedStringList::UpdateNameHash() const {
    if (FNameHashValid)
        return;
    if (!FNameHash)
        FNameHash = std::make_unique<TTntStringHash>(HashChains);
    else
        FNameHash->Clear();
    for (int i = 0; i < Count(); ++i) {
        const QString& line = Strings(i);
        const qsizetype at = line.indexOf(NameValueSeparator());
        // "Name=x" is entered under "Name"; a line without the separator has no name and is left
        // out, while "=x" has an empty one.
        if (at >= 0)
            FNameHash->Add(HashKey(QStringView(line).left(at)), i);
    }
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
