/*
 * Holds a layout of module tabs as a flat list of records, where an item's ParentId names the Id
 * of its group and an empty ParentId means the top level. A builder or LoadFromIni fills the list,
 * ShownItems flattens it into what the bar displays, and SaveToIni stores it. An explicit layout
 * is stored item by item; a virtual one stores only its kinds and order, and its items are made
 * anew from the module manager on loading. The static functions find, list and order layout
 * sections, whose stored names can differ from the names displayed.
 */
#include "bookview/layouts/uTabsLayout.h"

#include "bookview/layouts/TabsLayoutSettings.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/text/TTntStringList.h"
#include "store/TModuleManager.h"

#include <QSet>
#include <algorithm>

namespace {

namespace S = TabsLayoutSettings;

// Names with this prefix double as message keys, which LocalizeLayoutName looks up.
const QString BuiltInPrefix = QStringLiteral("rc_");
// Keeps a letter group's id apart from module ids, since children find their group by id alone:
// group "A" becomes "A_group_alpha_".
const QString AlphaGroupSuffix = QStringLiteral("_group_alpha_");

// The keys of a virtual layout's kinds.
struct TKindKey {
    TModuleKind Kind;
    const Config::TBoolPattern* Key;
};
// Saving and loading both go through this table, so a kind's bit and its key stay paired. Only the
// keys' addresses are stored.
const TKindKey KindKeys[] = {
    {TModuleKind::Dictionary, &S::kKindDictionaries},
    {TModuleKind::Commentary, &S::kKindCommentaries},
    {TModuleKind::Book, &S::kKindBooks},
    {TModuleKind::Media, &S::kKindMedia},
    {TModuleKind::ReadingPlan, &S::kKindReadingPlans},
};

// The groups of BuildByModuleType, in their order.
struct TKindGroup {
    TModuleKind Kind;
    const char* Id;
    const char* Caption; // message key
};
constexpr TKindGroup KindGroups[] = {
    {TModuleKind::Dictionary, "DCTS", "rc_custtabs_dcts"}, {TModuleKind::Commentary, "CMTS", "rc_custtabs_cmts"},
    {TModuleKind::Book, "BKS", "rc_custtabs_bks"},         {TModuleKind::Media, "MAPS", "rc_custtabs_maps"},
    {TModuleKind::ReadingPlan, "PLANS", "rc_custtabs_plans"},
};

// The kinds one after the other in a virtual layout with type order.
constexpr TModuleKind TypeOrderKinds[] = {TModuleKind::Commentary, TModuleKind::Dictionary, TModuleKind::Book,
                                          TModuleKind::Media, TModuleKind::ReadingPlan};

// Without a manager the list is empty, so the builders add no module items.
TModules ManagerModules() {
    TModuleManager* manager = ModuleManager();
    return manager ? manager->Modules() : TModules();
}

bool Excluded(const TModule& module, TModuleKinds excluded) {
    return (ModuleKindBit(module.GetModuleKind()) & excluded) != 0;
}

// The setting of the item at the index in the section.
template <typename T>
Config::TSetting<T> ItemKey(const Config::TPattern<T>& pattern, const QString& section, int index) {
    // Fills "%1" with the section and "%2" with the index: index 3 turns "btl.%2.id" into
    // "btl.3.id".
    return pattern.For(section, QString::number(index));
}

// The first character of the text, a surrogate pair kept whole.
QString FirstCharacter(const QString& text) {
    if (text.isEmpty())
        return {};
    // QString counts UTF-16 units, so taking one unit of a surrogate pair would leave half a
    // character.
    return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

} // namespace

TTabsLayout::TTabsLayout() = default;
TTabsLayout::~TTabsLayout() = default;

// Copies the items alone; the name, the virtual flag, the kinds and the order stay as a new layout
// has them. The copied records point at the same modules.
std::unique_ptr<TTabsLayout> TTabsLayout::Clone() const {
    auto copy = std::make_unique<TTabsLayout>();
    copy->FItems = FItems;
    return copy;
}

void TTabsLayout::SetItemVisible(int index, bool visible) {
    if (index < 0 || index >= int(FItems.size()))
        throw ERangeError(QStringLiteral("Tab layout item index out of range: %1").arg(index));
    FItems[size_t(index)].Visible = visible;
}

// Unlike SetItemVisible, an index out of range is clamped: 0 or less inserts at the front, and 5
// in a list of three appends.
void TTabsLayout::Insert(int index, const TTabLayoutRec& item) {
    const auto at = index <= 0 ? FItems.begin() : index >= int(FItems.size()) ? FItems.end() : FItems.begin() + index;
    FItems.insert(at, item);
}

// Returns copies of the direct children, hidden ones included, so changing them does not change
// the layout. An empty id gives the top level.
TTabLayoutRecs TTabsLayout::GetChildren(const QString& parentId) const {
    TTabLayoutRecs children;
    for (const TTabLayoutRec& item : FItems)
        if (item.ParentId == parentId)
            children.push_back(item);
    return children;
}

namespace {

// Appends the visible children of parentId depth first. The parent is an index into shown, -1 at
// the top level, and stays valid while the list grows, which a reference would not.
void AddShownItems(const TTabLayoutRecs& items, TShownTabItems& shown, QSet<QString>& expanded, int parent,
                   const QString& parentId) {
    // Climbs from the current parent to the root comparing ids. A record "G" that lies inside
    // group "G" is thus skipped, and the recursion cannot run in a circle.
    const auto onPath = [&](const QString& id) {
        for (int i = parent; i >= 0; i = shown[size_t(i)].Parent)
            if (items[size_t(shown[size_t(i)].Item)].Id == id)
                return true;
        return false;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const TTabLayoutRec& item = items[i];
        if (item.ParentId != parentId || !item.Visible || onPath(item.Id))
            continue;
        // An item is a group as soon as some record names it as parent, even when that record is
        // hidden.
        const bool group = std::any_of(items.begin(), items.end(),
                                       [&item](const TTabLayoutRec& other) { return other.ParentId == item.Id; });
        shown.push_back({int(i), parent, group});
        // Only the first group of an id holds its items: groups sharing an
        // id (a damaged file) would otherwise multiply the tabs with every
        // level.
        if (group && !expanded.contains(item.Id)) {
            // Marked before the descent, so that a group of the same id met deeper down is not
            // expanded again.
            expanded.insert(item.Id);
            AddShownItems(items, shown, expanded, int(shown.size()) - 1, item.Id);
        }
    }
}

} // namespace

// For the records G, m1 under G, and m2 at the top, the result is {0, -1, group}, {1, 0}, {2, -1}:
// record index, then parent position. Children of a hidden group, or of an id that has no record,
// are not reached and do not show.
TShownTabItems TTabsLayout::ShownItems() const {
    TShownTabItems shown;
    QSet<QString> expanded;
    AddShownItems(FItems, shown, expanded, -1, QString());
    return shown;
}

// The module must not be null: groups carry a null module and would all take the caption.
void TTabsLayout::SetModuleCaption(const TModule* module, const QString& caption) {
    for (TTabLayoutRec& item : FItems)
        if (item.Module == module)
            item.Caption = caption;
}

// Leaves a virtual layout as it is; DropModule removes the module's items from either sort.
void TTabsLayout::RemoveModule(const TModule* module) {
    if (!FVirtual)
        DropModule(module);
}

// Removes each item of the module. Its group stays, and once it has no children ShownItems no
// longer reports it as a group.
void TTabsLayout::DropModule(const TModule* module) {
    std::erase_if(FItems, [module](const TTabLayoutRec& item) { return item.Module == module; });
}

TTabLayoutRec TTabsLayout::NewItem(const QString& id, const QString& parentId, bool visible, const QString& caption,
                                   TModule* module) {
    // The values follow the order of the record's fields, which differs from that of the
    // parameters.
    return {id, parentId, module, caption, visible};
}

// The item takes the module's own id and abbreviation, so the module must not be null.
void TTabsLayout::AddModuleItem(TModule* module, const QString& parentId) {
    FItems.push_back(NewItem(module->Id(), parentId, true, module->Abbreviation(), module));
}

// ---- Builders -------------------------------------------------------------------------------

// A group per kind, then every module by its caption with author under the
// group of its kind. A module of an excluded kind still comes, under the id
// of its missing group, so it shows no tab; kinds without a group (virtual
// books) come not at all.
void TTabsLayout::BuildByModuleType(TModuleKinds excluded) {
    FItems.clear();
    for (const TKindGroup& group : KindGroups)
        if (!(ModuleKindBit(group.Kind) & excluded))
            FItems.push_back(NewItem(QLatin1String(group.Id), QString(), true, GetMessageText(group.Caption), nullptr));
    TModules modules = ManagerModules();
    std::vector<std::pair<QString, TModule*>> sorted;
    // The caption with author serves only for sorting; the tab itself shows the abbreviation that
    // AddModuleItem sets.
    for (TModule* module : modules)
        sorted.emplace_back(module->GetCaptionWithAuthor(), module);
    // A stable sort leaves modules with equal captions in the manager's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [caption, module] : sorted)
        for (const TKindGroup& group : KindGroups)
            if (group.Kind == module->GetModuleKind())
                AddModuleItem(module, QLatin1String(group.Id));
}

// One group per first character of the abbreviations (letter case ignored,
// the group named by the first module met), the groups in the order of
// their characters, each holding its modules in the manager's order.
void TTabsLayout::BuildAlphabetical(TModuleKinds excluded) {
    FItems.clear();
    std::vector<std::pair<QString, TModules>> groups;
    for (TModule* module : ManagerModules()) {
        if (Excluded(*module, excluded))
            continue;
        const QString key = FirstCharacter(module->Abbreviation());
        // Groups are matched without regard to case and keep the first spelling met. Abbreviations
        // "beta", "Alpha", "Bible" give "b" with beta and Bible, and "A" with Alpha; the sort
        // below then puts "A" first.
        const auto group = std::find_if(groups.begin(), groups.end(), [&key](const auto& g) {
            return g.first.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (group != groups.end())
            group->second.push_back(module);
        else
            groups.push_back({key, {module}});
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [key, modules] : groups) {
        const QString id = key + AlphaGroupSuffix;
        FItems.push_back(NewItem(id, QString(), true, key, nullptr));
        for (TModule* module : modules)
            AddModuleItem(module, id);
    }
}

// Each item stands at the top level, in the manager's order.
void TTabsLayout::BuildFlat(TModuleKinds excluded) {
    FItems.clear();
    for (TModule* module : ManagerModules())
        if (!Excluded(*module, excluded))
            AddModuleItem(module, QString());
}

// Records the rule as well as making the items, because SaveToIni writes the rule alone for a
// virtual layout. Items are added behind those already held, so it expects an empty layout.
void TTabsLayout::BuildVirtual(TModuleKinds kinds, bool typeOrder) {
    FVirtual = true;
    FKinds = kinds;
    FTypeOrder = typeOrder;
    const TModules modules = ManagerModules();
    // The mask may hold several kinds. One call with all of them keeps the manager's order across
    // kinds, while a call per kind puts the kinds one after the other.
    const auto addKind = [&](TModuleKinds wanted) {
        for (TModule* module : modules)
            if (ModuleKindBit(module->GetModuleKind()) & wanted)
                AddModuleItem(module, QString());
    };
    if (!typeOrder) {
        addKind(kinds);
        return;
    }
    for (const TModuleKind kind : TypeOrderKinds)
        if (ModuleKindBit(kind) & kinds)
            addKind(ModuleKindBit(kind));
}

// ---- Settings ------------------------------------------------------------------------------

void TTabsLayout::SaveToIni(TTntCustomIniFile& ini, const QString& section) const {
    // The saved form goes, whatever name it had; its list keys come along.
    const QString saved = FindLayoutSection(ini, section, S::KeyPrefix);
    // The old values must be read before the section is erased. Erasing also removes surplus
    // items: after shrinking from five items to three, btl.3 and btl.4 would otherwise be loaded
    // again.
    TTntStringList lines;
    ini.ReadSectionValues(saved, lines);
    ini.EraseSection(saved);
    // Only the keys outside the layout's own prefix, such as "visible" and "order", are carried
    // over, and they go to the new section name.
    for (int i = 0; i < lines.Count(); ++i)
        if (!lines.Names(i).startsWith(S::KeyPrefix, Qt::CaseInsensitive))
            ini.WriteString(section, lines.Names(i), lines.ValueFromIndex(i));

    if (FVirtual) {
        Config::Write(ini, S::kVirtual.For(section), true);
        // Only the chosen kinds are written, since a missing kind key reads as false.
        for (const TKindKey& kind : KindKeys)
            if (ModuleKindBit(kind.Kind) & FKinds)
                Config::Write(ini, kind.Key->For(section), true);
        // The key means the opposite of FTypeOrder, so it is negated here and again in
        // LoadFromIni.
        Config::Write(ini, S::kOrderAlpha.For(section), !FTypeOrder);
        return;
    }
    // Counts the written items, not the records, because loading stops at the first index without
    // an id. With the second of three items hidden, the first and third become btl.0 and btl.1.
    int i = 0;
    for (const TTabLayoutRec& item : FItems) {
        if (!item.Visible)
            continue;
        Config::Write(ini, ItemKey(S::kItemId, section, i), item.Id);
        Config::Write(ini, ItemKey(S::kItemParentId, section, i), item.ParentId);
        // Only an item without a module stores its caption; a module's caption comes from the
        // module itself on loading.
        if (!item.Module)
            Config::Write(ini, ItemKey(S::kItemCaption, section, i), item.Caption);
        Config::Write(ini, ItemKey(S::kItemVisible, section, i), true);
        if (item.Module)
            Config::Write(ini, ItemKey(S::kItemModuleId, section, i), item.Module->Id());
        ++i;
    }
}

// The section may be given by its displayed name; FindLayoutSection turns it into the stored one.
// Items are appended, so a new layout is expected.
void TTabsLayout::LoadFromIni(TTntCustomIniFile& ini, const QString& section, const QString& prefix) {
    const QString found = FindLayoutSection(ini, section, prefix);
    if (Config::Read(ini, S::kVirtual.For(found))) {
        TModuleKinds kinds = 0;
        for (const TKindKey& kind : KindKeys)
            if (Config::Read(ini, kind.Key->For(found)))
                kinds |= ModuleKindBit(kind.Kind);
        BuildVirtual(kinds, !Config::Read(ini, S::kOrderAlpha.For(found)));
    } else {
        TModuleManager* manager = ModuleManager();
        // No item count is stored: the first index with an empty id ends the list.
        for (int i = 0;; ++i) {
            const QString id = Config::Read(ini, ItemKey(S::kItemId, found, i));
            if (id.isEmpty())
                break;
            TTabLayoutRec item = NewItem(id, Config::Read(ini, ItemKey(S::kItemParentId, found, i)),
                                         Config::Read(ini, ItemKey(S::kItemVisible, found, i)),
                                         Config::Read(ini, ItemKey(S::kItemCaption, found, i)), nullptr);
            const QString moduleId = Config::Read(ini, ItemKey(S::kItemModuleId, found, i));
            if (TModule* module = manager ? manager->FindModule(moduleId, TModuleKind::Any, false) : nullptr) {
                item.Module = module;
                item.Caption = module->Abbreviation();
            }
            // An item whose module is not found has no stored caption and is left out here, while
            // a group keeps its own. Reading goes on with the next index.
            if (!item.Caption.isEmpty())
                FItems.push_back(item);
        }
    }
    // The name comes from the section found, so a built-in layout keeps its "rc_" name rather than
    // the displayed one.
    if (found.startsWith(prefix))
        FName = found.mid(prefix.size());
}

QString TTabsLayout::LocalizeLayoutName(const QString& name) {
    if (!name.startsWith(BuiltInPrefix))
        return name;
    const QString text = GetMessageText(name.toStdString());
    // A text of "..." is taken as no message for the key. The name is then made readable instead:
    // "rc_my_tabs" becomes "my tabs".
    if (text != QLatin1String("..."))
        return text;
    return name.mid(BuiltInPrefix.size()).replace(u'_', u' ');
}

// Compares the displayed form of each section's name with the one asked for, so "BTL.my tabs"
// finds "BTL.rc_my_tabs" when that key has no message. Without a match the name comes back
// unchanged, which lets a caller create the section or pass a stored name directly.
QString TTabsLayout::FindLayoutSection(TTntCustomIniFile& ini, const QString& name, const QString& prefix) {
    TTntStringList sections;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const QString& section = sections[i];
        if (section.size() > prefix.size() && section.startsWith(prefix, Qt::CaseInsensitive) &&
            QString(prefix + LocalizeLayoutName(section.mid(prefix.size()))).compare(name, Qt::CaseInsensitive) == 0)
            return section;
    }
    return name;
}

// Returns displayed names, so a caller goes through FindLayoutSection to reach the section again.
QList<TLayoutListEntry> TTabsLayout::ListLayouts(TTntCustomIniFile& ini, bool includeBuiltIn, const QString& prefix) {
    struct TEntry {
        int Order;
        TLayoutListEntry Layout;
    };
    std::vector<TEntry> entries;
    TTntStringList sections;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const QString& section = sections[i];
        if (!section.startsWith(prefix))
            continue;
        const QString name = section.mid(prefix.size());
        if (!includeBuiltIn && name.startsWith(BuiltInPrefix))
            continue;
        const TLayoutListEntry layout{LocalizeLayoutName(name),
                                      Config::Read(ini, S::kListVisible.For(section))};
        // A layout without a stored place reads as 0 and so comes before those SaveLayoutOrder has
        // numbered from 1.
        const int order = Config::Read(ini, S::kListOrder.For(section));
        // Kept once per order and name, the first met.
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const TEntry& e) {
            return e.Order == order && e.Layout.Name.compare(layout.Name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            entries.push_back({order, layout});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        if (a.Order != b.Order)
            return a.Order < b.Order;
        return a.Layout.Name.compare(b.Layout.Name, Qt::CaseInsensitive) < 0;
    });
    QList<TLayoutListEntry> layouts;
    for (const TEntry& entry : entries)
        layouts.append(entry.Layout);
    return layouts;
}

void TTabsLayout::SaveLayoutOrder(const QList<TLayoutListEntry>& layouts, TTntCustomIniFile& ini,
                                  const QString& prefix) {
    for (int k = 0; k < layouts.size(); ++k) {
        const QString section = FindLayoutSection(ini, prefix + layouts[k].Name, prefix);
        // Writing to a missing section would create an entry for a layout that does not exist. Its
        // number is simply left out, which does not disturb the sorting.
        if (!ini.SectionExists(section))
            continue;
        Config::Write(ini, S::kListVisible.For(section), layouts[k].Visible);
        Config::Write(ini, S::kListOrder.For(section), k + 1);
    }
}

QStringList TTabsLayout::ListLayoutsContainingModule(TTntCustomIniFile& ini, const TModule& module) {
    QStringList names;
    for (const TLayoutListEntry& entry : ListLayouts(ini, false, LayoutPrefix)) {
        // A new layout for each entry, since loading adds to the items already held.
        TTabsLayout layout;
        layout.LoadFromIni(ini, LayoutPrefix + entry.Name, LayoutPrefix);
        if (layout.IsVirtual()) {
            // A virtual layout is judged by kind alone, without looking through its items.
            if (layout.Kinds() & ModuleKindBit(module.GetModuleKind()))
                names.append(entry.Name);
            continue;
        }
        // Hidden items count too, and modules are compared by id, so the module passed need not be
        // the very object the layout points at.
        for (const TTabLayoutRec& item : layout.Items())
            if (item.Module && item.Module->Id() == module.Id())
                names.append(entry.Name);
    }
    return names;
}
