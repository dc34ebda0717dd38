#pragma once
// The Strong's and morphology dictionary of each Bible without widgets: one
// row per Bible with the dictionaries it uses, the entries its cell editor
// offers, the sorting by column and the values stored on OK
// ("_view_default_", "_module_default_" or a module id, in the Bible's
// section "strongs.dct" / "morph.dct"). The dialog (uFrmStrongMorphAdvanced)
// shows it.

#include "prefs/options/OptionsSources.h"

#include <QString>
#include <vector>

// A Bible as the dialog sees it.
struct TDictionaryChoiceVolume {
    QString Name; // its file name without extension
    QString ShortTitle;
    QString Description;
    // The dictionaries the module names itself; empty when none.
    QString OwnStrongs;
    QString OwnMorph;
    // The ids in use: the stored choice, the module's own for
    // "_module_default_", empty for the view's.
    QString EffectiveStrongs;
    QString EffectiveMorph;
    // The module names a dictionary and its stored choice is
    // "_module_default_".
    bool StrongsIsModuleDefault = false;
    bool MorphIsModuleDefault = false;
};

class TStrongMorphChoice {
public:
    enum TColumn { ColBible = 0, ColStrongs = 1, ColMorph = 2 };

    // An entry of a cell's drop-down list: its text, the module (an index
    // into Modules(), -1 none) and whether it stands for the module default.
    struct TEntry {
        QString Text;
        int Module = -1;
        bool ModuleDefault = false;
    };

    // The rows rebuilt from the Bibles' current choices, in their order.
    void SetVolumes(std::vector<TDictionaryChoiceVolume> volumes, std::vector<TOptionModule> modules);

    int RowCount() const { return int(FRows.size()); }
    const TDictionaryChoiceVolume& Volume(int row) const;
    const std::vector<TOptionModule>& Modules() const { return FModules; }
    QString Text(int row, int column) const;
    bool Italic(int row, int column) const;

    // A click on the header: ascending by that column, the other way when
    // it is the sort column already.
    void SortBy(int column);
    int SortColumn() const { return FSortColumn; }
    bool Descending() const { return FDescending; }

    // The editor of a Strong's (1) or morphology (2) cell: its entries and
    // the one selected when it opens.
    std::vector<TEntry> Entries(int row, int column) const;
    int SelectedEntry(int row, int column) const;
    // The user chose the entry.
    void Choose(int row, int column, int entry);

    // The values OK stores for each row, in grid order.
    struct TStored {
        QString Volume;
        QString Strongs;
        QString Morph;
    };
    std::vector<TStored> StoredValues() const;

    static constexpr const char* ViewDefault = "_view_default_";
    static constexpr const char* ModuleDefault = "_module_default_";

private:
    struct TRow {
        int Volume = 0;
        int Dictionary[2] = {-1, -1};
        bool IsModuleDefault[2] = {false, false};
        bool Edited[2] = {false, false};
    };
    int FindModule(const QString& id) const;
    bool Accepts(const TOptionModule& module, int column) const;
    QString SortKey(const TRow& row, int column) const;
    const QString& Own(const TRow& row, int column) const;
    const QString& Effective(const TRow& row, int column) const;

    std::vector<TDictionaryChoiceVolume> FVolumes;
    std::vector<TOptionModule> FModules;
    std::vector<TRow> FRows;
    int FSortColumn = -1;
    bool FDescending = false;
};
