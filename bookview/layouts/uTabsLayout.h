#pragma once
// Book-tab layouts: which module tabs a book view shows and how they are
// grouped; the book search keeps its sets of modules in the same form. A
// layout is either explicit (a list of items, each a module tab or a named
// group, a group's children naming it as their parent) or virtual (a set of
// module kinds and an ordering flag; its items are made from the installed
// modules whenever it is built or read).
//
// Layouts live in sections of a settings file: a named layout in "BTL."
// followed by its name (the book search's sets behind "SETS."), a view's
// unnamed one in the view's own section. Their keys begin with "btl."; the
// other keys of a section ("order", "visible") belong to the list of
// layouts and survive a save. Built-in layouts are named "rc_" followed by
// a key, shown under the language's text for that key. Nothing here
// reports an error: a missing section reads as an empty layout, and items
// whose module is not installed are dropped unless they have a caption of
// their own.
//
// Modules come from the program's module manager (none without one), in its
// order. GUI thread only.

#include "store/ModuleFormat.h"
#include "store/TModule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TTntCustomIniFile;

// A set of module kinds: bit 1 << kind (1 book, 2 dictionary, 4 commentary,
// 8 media, 16 reading plan).
using TModuleKinds = uint8_t;
constexpr TModuleKinds ModuleKindBit(TModuleKind kind) {
    return kind >= TModuleKind::Book && kind < TModuleKind::Any ? TModuleKinds(1u << int(kind)) : 0;
}

// One item of a layout.
struct TTabLayoutRec {
    // The module id for a module tab; for a group "DCTS", "CMTS", "BKS",
    // "MAPS", "PLANS", a letter followed by "_group_alpha_" or any id the
    // user gave it.
    QString Id;
    // The group it stands in; empty at the top level.
    QString ParentId;
    // Not owned; none for a group.
    TModule* Module = nullptr;
    QString Caption;
    // Shown and saved.
    bool Visible = true;
};
using TTabLayoutRecs = std::vector<TTabLayoutRec>;

// An item as a tab bar shows it.
struct TShownTabItem {
    int Item = 0;    // its index in the layout's items
    int Parent = -1; // the index of its group in the shown list; -1 at the top
    bool Group = false;
};
using TShownTabItems = std::vector<TShownTabItem>;

// A saved layout as the list of layouts shows it.
struct TLayoutListEntry {
    QString Name; // its shown name
    bool Visible = true;
};

class TTabsLayout {
public:
    // An empty, explicit, unnamed layout.
    TTabsLayout();
    ~TTabsLayout();

    // An explicit, unnamed layout with copies of the items.
    std::unique_ptr<TTabsLayout> Clone() const;

    // The part of its section's name after the prefix; empty for a layout
    // kept in a view's own section.
    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    bool IsVirtual() const { return FVirtual; }
    TModuleKinds Kinds() const { return FKinds; }
    // A virtual layout lists the kinds one after the other rather than all
    // modules in the manager's order.
    bool TypeOrder() const { return FTypeOrder; }

    // The items in tab order.
    const TTabLayoutRecs& Items() const { return FItems; }
    void Add(const TTabLayoutRec& item) { FItems.push_back(item); }
    // Shows or hides the item (the book search's tick); ERangeError for an
    // index outside the items.
    void SetItemVisible(int index, bool visible);
    // At the index (first for 0, last beyond the end).
    void Insert(int index, const TTabLayoutRec& item);
    // The items whose parent id is exactly that one, in list order.
    TTabLayoutRecs GetChildren(const QString& parentId) const;
    // What a tab bar shows, depth first (each group before its items): the
    // visible items from the top level down; an item that has children,
    // shown or not, is a group. An item whose id is that of a group above
    // it would nest for ever and is left out; of groups sharing an id only
    // the first shown holds the items, the others stay empty.
    TShownTabItems ShownItems() const;
    // The caption of every item of the module.
    void SetModuleCaption(const TModule* module, const QString& caption);
    // Drops every item of the module from an explicit layout; a virtual one
    // is made again by its view instead.
    void RemoveModule(const TModule* module);
    // Drops every item of the module, virtual layout or not: for a module
    // about to be freed that the manager may list still.
    void DropModule(const TModule* module);

    // A module item has the module's id and abbreviation. The first three
    // start afresh: a group per kind with the modules sorted by caption
    // under it; a group per first character of the abbreviations; all
    // modules at the top level; modules of the excluded kinds left out.
    // BuildVirtual adds to the items there, so it is given a new layout.
    void BuildByModuleType(TModuleKinds excluded);
    void BuildAlphabetical(TModuleKinds excluded);
    void BuildFlat(TModuleKinds excluded);
    void BuildVirtual(TModuleKinds kinds, bool typeOrder);

    // Writes the layout into the section, which replaces the layout saved
    // under that (shown) name; the section's other keys stay.
    void SaveToIni(TTntCustomIniFile& ini, const QString& section) const;
    // Reads the layout saved under the section or its shown name, adding to
    // the items there (so it is given a new layout). When the section found
    // begins with the prefix, the rest is the layout's name.
    void LoadFromIni(TTntCustomIniFile& ini, const QString& section, const QString& prefix);

    // The sections of the book views' named layouts begin with it.
    static inline const QString LayoutPrefix = QStringLiteral("BTL.");

    static TTabLayoutRec NewItem(const QString& id, const QString& parentId, bool visible, const QString& caption,
                                 TModule* module);

    // The saved layouts of the prefix by their shown names, ordered by
    // their "order" and then by name; built-in ones only when asked.
    static QList<TLayoutListEntry> ListLayouts(TTntCustomIniFile& ini, bool includeBuiltIn, const QString& prefix);
    // "visible" and "order" (1, 2, ... in list order) into the section of
    // each listed layout that exists.
    static void SaveLayoutOrder(const QList<TLayoutListEntry>& layouts, TTntCustomIniFile& ini,
                                const QString& prefix);
    // A built-in name "rc_..." as the language shows it (its own words with
    // blanks for "_" when the language has no text for it); any other name
    // as it is.
    static QString LocalizeLayoutName(const QString& name);
    // The section of a layout given by its section or its shown name
    // ("BTL.All modules" finds "BTL.rc_All_modules"): the first section
    // longer than the prefix that begins with it, ignoring case, whose shown
    // form is the name, ignoring case; else the name itself.
    static QString FindLayoutSection(TTntCustomIniFile& ini, const QString& name, const QString& prefix);
    // The shown names of the saved "BTL." layouts, built-in ones left out,
    // that show the module: a virtual one once when it takes the module's
    // kind, an explicit one once for each of the module's items.
    static QStringList ListLayoutsContainingModule(TTntCustomIniFile& ini, const TModule& module);

private:
    void AddModuleItem(TModule* module, const QString& parentId);

    QString FName;
    bool FVirtual = false;
    TModuleKinds FKinds = 0;
    bool FTypeOrder = false;
    TTabLayoutRecs FItems;
};
