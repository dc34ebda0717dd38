#include "prefs/options/StrongMorphChoice.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"

#include <algorithm>

namespace {

int ColumnSlot(int column) {
    if (column != TStrongMorphChoice::ColStrongs && column != TStrongMorphChoice::ColMorph)
        throw ERangeError(QStringLiteral("no dictionary in column %1").arg(column));
    return column - 1;
}

} // namespace

void TStrongMorphChoice::SetVolumes(std::vector<TDictionaryChoiceVolume> volumes,
                                    std::vector<TOptionModule> modules) {
    FVolumes = std::move(volumes);
    FModules = std::move(modules);
    FRows.clear();
    FSortColumn = -1;
    FDescending = false;
    for (int i = 0; i < int(FVolumes.size()); ++i) {
        const TDictionaryChoiceVolume& volume = FVolumes[size_t(i)];
        TRow row;
        row.Volume = i;
        row.Dictionary[0] = FindModule(volume.EffectiveStrongs);
        row.Dictionary[1] = FindModule(volume.EffectiveMorph);
        row.IsModuleDefault[0] = volume.StrongsIsModuleDefault;
        row.IsModuleDefault[1] = volume.MorphIsModuleDefault;
        FRows.push_back(row);
    }
}

int TStrongMorphChoice::FindModule(const QString& id) const {
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < int(FModules.size()); ++i)
        if (FModules[size_t(i)].Id == id)
            return i;
    return -1;
}

bool TStrongMorphChoice::Accepts(const TOptionModule& module, int column) const {
    return module.DictionaryClass && (column == ColStrongs ? module.Strong : module.Morph);
}

const TDictionaryChoiceVolume& TStrongMorphChoice::Volume(int row) const {
    if (row < 0 || row >= RowCount())
        throw ERangeError(QStringLiteral("no row %1").arg(row));
    return FVolumes[size_t(FRows[size_t(row)].Volume)];
}

const QString& TStrongMorphChoice::Own(const TRow& row, int column) const {
    const TDictionaryChoiceVolume& volume = FVolumes[size_t(row.Volume)];
    return column == ColStrongs ? volume.OwnStrongs : volume.OwnMorph;
}

const QString& TStrongMorphChoice::Effective(const TRow& row, int column) const {
    const TDictionaryChoiceVolume& volume = FVolumes[size_t(row.Volume)];
    return column == ColStrongs ? volume.EffectiveStrongs : volume.EffectiveMorph;
}

QString TStrongMorphChoice::Text(int row, int column) const {
    const TDictionaryChoiceVolume& volume = Volume(row);
    if (column == ColBible)
        return volume.ShortTitle + QStringLiteral(" - ") + volume.Description;
    const int module = FRows[size_t(row)].Dictionary[ColumnSlot(column)];
    return module >= 0 ? FModules[size_t(module)].Caption : QString();
}

bool TStrongMorphChoice::Italic(int row, int column) const {
    Volume(row);
    return column != ColBible && FRows[size_t(row)].IsModuleDefault[ColumnSlot(column)];
}

QString TStrongMorphChoice::SortKey(const TRow& row, int column) const {
    if (column == ColBible) {
        const TDictionaryChoiceVolume& volume = FVolumes[size_t(row.Volume)];
        return volume.Name + QStringLiteral(" - ") + volume.ShortTitle;
    }
    const int module = row.Dictionary[ColumnSlot(column)];
    return module >= 0 ? FModules[size_t(module)].Caption : QString();
}

void TStrongMorphChoice::SortBy(int column) {
    if (column < ColBible || column > ColMorph)
        return;
    FDescending = column == FSortColumn ? !FDescending : false;
    FSortColumn = column;
    // Code unit by code unit, letter case counting.
    std::stable_sort(FRows.begin(), FRows.end(), [&](const TRow& a, const TRow& b) {
        const int order = QString::compare(SortKey(a, column), SortKey(b, column), Qt::CaseSensitive);
        return FDescending ? order > 0 : order < 0;
    });
}

std::vector<TStrongMorphChoice::TEntry> TStrongMorphChoice::Entries(int row, int column) const {
    const int slot = ColumnSlot(column);
    Volume(row);
    (void)slot;
    std::vector<TEntry> entries;
    entries.push_back({GetMessageText("rc_smadv_bvdefault"), -1, false});
    if (!Own(FRows[size_t(row)], column).isEmpty())
        entries.push_back({GetMessageText("rc_smadv_moddefault"), -1, true});
    for (int i = 0; i < int(FModules.size()); ++i)
        if (Accepts(FModules[size_t(i)], column))
            entries.push_back({FModules[size_t(i)].Caption, i, false});
    return entries;
}

int TStrongMorphChoice::SelectedEntry(int row, int column) const {
    const std::vector<TEntry> entries = Entries(row, column);
    const int module = FindModule(Effective(FRows[size_t(row)], column));
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[size_t(i)].Module == module)
            return i;
    return 0;
}

void TStrongMorphChoice::Choose(int row, int column, int entry) {
    const std::vector<TEntry> entries = Entries(row, column);
    if (entry < 0 || entry >= int(entries.size()))
        return;
    TRow& held = FRows[size_t(row)];
    const int slot = ColumnSlot(column);
    const QString& own = Own(held, column);
    held.IsModuleDefault[slot] = entry == 1 && !own.isEmpty();
    held.Dictionary[slot] = held.IsModuleDefault[slot] ? FindModule(own) : entries[size_t(entry)].Module;
    held.Edited[slot] = true;
}

std::vector<TStrongMorphChoice::TStored> TStrongMorphChoice::StoredValues() const {
    std::vector<TStored> stored;
    for (const TRow& row : FRows) {
        const auto value = [&](int column) {
            const int slot = column - 1;
            if (row.IsModuleDefault[slot])
                return QString::fromLatin1(ModuleDefault);
            if (row.Dictionary[slot] >= 0)
                return FModules[size_t(row.Dictionary[slot])].Id;
            // A choice never edited whose module is not installed now
            // keeps its id.
            if (!row.Edited[slot] && !Effective(row, column).isEmpty())
                return Effective(row, column);
            return QString::fromLatin1(ViewDefault);
        };
        stored.push_back({FVolumes[size_t(row.Volume)].Name, value(ColStrongs), value(ColMorph)});
    }
    return stored;
}
