/*
 * Holds the state behind the Bible options pages and moves it between the ini settings and memory,
 * with no widget code of its own. Pages load on demand: LoadPage puts simple values into FValues,
 * keyed by control name, and list contents into separate choice and check-list members. Saving
 * goes the other way and covers loaded pages only, so a page must be loaded before its edits can
 * be stored. Modules, volumes and sets come from FSources and are asked for again when a list is
 * built. The enabling rules are worked out from FValues, falling back on the dialog defaults where
 * a value is unset.
 */
#include "prefs/options/BibleOptionsModel.h"

#include "bibleview/BibleViewSettings.h"
#include "bookview/BookViewSettings.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "prefs/options/OptionsSources.h"
#include "shell/api/MainMessages.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

using namespace BibleOptionKeys;

namespace {

// Controls whose keys are read and written with their lists, not as plain
// values.
const std::set<QString>& ListControls() {
    // A key named here is skipped by both plain loops, so LoadLists and SaveLists must handle it
    // themselves. Keys of the BarList and CommaList types need no entry, as IsPlain rules them out
    // by type.
    static const std::set<QString> controls = {
        QStringLiteral("cmbBHeadingsFrom"), QStringLiteral("cmbBParasFrom"), QStringLiteral("cmbBStrongsDct"),
        QStringLiteral("cmbBMorphDct"),     QStringLiteral("lstBDcts"),      QStringLiteral("lstLU"),
        QStringLiteral("lstLUChecked"),
    };
    return controls;
}

bool IsPlain(const TOptionKey& key) {
    return key.Type != TKeyType::BarList && key.Type != TKeyType::CommaList &&
           !ListControls().count(QLatin1String(key.Control));
}

// The name must be in the key table: Q_ASSERT checks this in debug builds only, and the pointer is
// dereferenced straight after.
const TOptionKey& KeyOfControl(const char* control) {
    const TOptionKey* key = FindControl(QLatin1String(control));
    Q_ASSERT(key);
    return *key;
}

// The number of entries of the drop-down lists that store a position.
int ListSize(const QString& control) {
    // LoadPlainKeys checks stored positions against these counts, so a count has to change
    // together with the entries of its list. A control that isn't here gets 0, which means no
    // range check.
    static const QHash<QString, int> sizes = {
        {QStringLiteral("cmbBFootnotes"), 5},
        {QStringLiteral("cmbBXRefs"), 4},
        {QStringLiteral("cmbBCmtLinksPopup"), 3},
        {QStringLiteral("cmbBCmtLighten"), 9},
    };
    return sizes.value(control, 0);
}

// Indexed by the stored digit less one, so "1" is the Strong's number and "4" the clicked word.
// Reordering these texts would change the meaning of orders already saved.
const char* const LookupItemTexts[] = {
    "the Strong's number, if exists",
    "the Morphology tag, if exists",
    "the associated Lemma, if exists",
    "the actual word being clicked on",
};

} // namespace

// Sets and volumes can share one list but are stored under separate keys; the flag picks which
// half to return, in list order.
QStringList TOptionCheckList::CheckedValues(bool volumes) const {
    QStringList values;
    for (const TItem& item : Items)
        if (item.Checked && item.IsVolume == volumes)
            values << item.Value;
    return values;
}

QStringList TOptionCheckList::CheckedValues() const {
    QStringList values;
    for (const TItem& item : Items)
        if (item.Checked)
            values << item.Value;
    return values;
}

// Moves an item in front of the one now at "to"; a "to" at or past the end puts it last. With A B
// C D, Move(0, 2) first gives A B A C D and then B A C D, while Move(2, 0) gives C A B D.
void TOptionCheckList::Move(int from, int to) {
    if (from < 0 || from >= int(Items.size()) || to < 0 || from == to)
        return;
    // A copy, because the insertion below shifts the elements and may reallocate them.
    const TItem item = Items[size_t(from)];
    // The place under the mouse before the original goes.
    const int place = std::min(to, int(Items.size()));
    Items.insert(Items.begin() + place, item);
    // The insertion pushes the original one place on when it went in at or before it, hence from +
    // 1 in that case.
    Items.erase(Items.begin() + (from < place ? from : from + 1));
}

// The default hook posts to the main window and can be replaced or emptied; Apply and Organize
// test it before calling.
TBibleOptionsModel::TBibleOptionsModel(IOptionsSources& sources)
    : SendToMainWindow([](int message) { return SendMainMessage(message); }), FSources(sources) {}

// Runs from "-9" to "+20", with "0" unsigned and a plus on positive sizes. LoadPlainKeys compares
// whole strings with this list, so the sign is part of the stored form. The list is built once, at
// the first call.
const QStringList& TBibleOptionsModel::FontSizes() {
    static const QStringList sizes = [] {
        QStringList list;
        for (int i = -9; i <= 20; ++i)
            list << (i > 0 ? QStringLiteral("+%1").arg(i) : QString::number(i));
        return list;
    }();
    return sizes;
}

// Resolves the section for direct Config calls; Read and Write are handed FIniSection as it is.
QString TBibleOptionsModel::Section() const {
    return SectionOrGeneral(FIniSection);
}

// ---- Pages --------------------------------------------------------------------

void TBibleOptionsModel::Show(TTntCustomIniFile& ini) {
    // Must come before the page load: loading the dictionary sets ends by ticking items of this
    // list, and an empty list would have nothing to tick.
    FillDictionaryList();
    LoadPage(ini, FActivePage);
    // Only the first showing switches to pgBible; later ones stay on the page that was active
    // before.
    if (FFirstShow) {
        FFirstShow = false;
        SetActivePage(ini, pgBible);
    }
}

// An index out of range is ignored and leaves the active page as it was.
void TBibleOptionsModel::SetActivePage(TTntCustomIniFile& ini, int page) {
    if (page < 0 || page >= PageCount)
        return;
    FActivePage = page;
    LoadPage(ini, page);
}

// Page 0 is ignored, so a message can't select it. The range is checked at full width before the
// cast to int, which could otherwise turn a large value into a valid page.
void TBibleOptionsModel::ShowPageMessage(TTntCustomIniFile& ini, intptr_t page) {
    if (page != 0 && page > 0 && page < PageCount)
        SetActivePage(ini, int(page));
}

// Reads a page once and then leaves it alone, so going back to a page keeps the edits made there.
// The flag stays set until Hide or Organize clears it.
void TBibleOptionsModel::LoadPage(TTntCustomIniFile& ini, int page) {
    if (page < 0 || page >= PageCount || FLoaded[size_t(page)])
        return;
    FLoaded[size_t(page)] = 1;
    // Plain values go first because LoadDictionarySets looks up optBDctsSame in FValues.
    LoadPlainKeys(ini, page);
    LoadLists(ini, page);
}

void TBibleOptionsModel::SavePages(TTntCustomIniFile& ini) {
    for (int page = 0; page < PageCount; ++page) {
        // The lists of a page that isn't loaded may be empty or out of date, and saving them would
        // overwrite good settings.
        if (!FLoaded[size_t(page)])
            continue;
        SavePlainKeys(ini, page);
        SaveLists(ini, page);
    }
}

void TBibleOptionsModel::Apply(TTntCustomIniFile& ini) {
    // Saved before the message goes out, so that a receiver reading the settings finds the new
    // values.
    SavePages(ini);
    if (SendToMainWindow)
        SendToMainWindow(WM_OV_REFRESHBIBLEVIEWS);
}

// Drops the loaded marks but not the values. The next Show reads the settings again over them, so
// edits that were not applied are lost, and a save before any page is loaded again writes nothing.
void TBibleOptionsModel::Hide() {
    FLoaded.fill(0);
}

void TBibleOptionsModel::Organize(TTntCustomIniFile& ini) {
    if (SendToMainWindow)
        SendToMainWindow(WM_OV_ORGANIZEXREFS);
    // Without clearing the mark LoadPage would return at once. The reload builds the
    // cross-reference list anew from the sources and the settings, so unsaved changes on this page
    // are dropped.
    FLoaded[pgBibleXRefsFootnotes] = 0;
    LoadPage(ini, pgBibleXRefsFootnotes);
}

// ---- Plain keys ----------------------------------------------------------------

void TBibleOptionsModel::LoadPlainKeys(TTntCustomIniFile& ini, int page) {
    for (const TOptionKey& key : Keys()) {
        if (key.Page != page || !IsPlain(key))
            continue;
        const QString control = QLatin1String(key.Control);
        QVariant value = Read(ini, FIniSection, key);
        // A size that isn't spelled as in FontSizes falls back to "+3"; a stored "5" without its
        // plus is one such case.
        if (control == u"cmbBStrongsFontSize" || control == u"cmbBMorphFontSize") {
            if (!FontSizes().contains(value.toString()))
                value = QStringLiteral("+3");
        } else if (const int size = ListSize(control); size > 0) {
            // Valid positions run from 0 to size - 1, and others become -1, no selection. For
            // cmbBXRefs with 4 entries, 3 is kept and 4 turns into -1.
            if (value.toInt() < 0 || value.toInt() >= size)
                value = -1;
        } else if (control == u"optBHeadings" || control == u"optBParas") {
            // These groups take -1, 0 or 1. Anything else becomes an invalid value, which
            // SavePlainKeys skips and EnabledControls replaces with the dialog default.
            if (value.toInt() < -1 || value.toInt() > 1)
                value = QVariant();
        }
        FValues.insert(control, value);
    }
}

void TBibleOptionsModel::SavePlainKeys(TTntCustomIniFile& ini, int page) {
    for (const TOptionKey& key : Keys()) {
        if (key.Page != page || !IsPlain(key))
            continue;
        const QString control = QLatin1String(key.Control);
        const QVariant value = FValues.value(control);
        // An unset value leaves the ini entry untouched instead of writing an empty one over it.
        if (!value.isValid())
            continue;
        // An empty font name is no choice, so the stored name stays.
        if ((control == u"cmbBDefFont" || control == u"cmbBOthersFont") && value.toString().isEmpty())
            continue;
        Write(ini, FIniSection, key, value);
    }
}

// ---- Lists ----------------------------------------------------------------------

TOptionChoice TBibleOptionsModel::DictionaryChoice(bool strong, const QString& stored,
                                                   const QString& fallback) const {
    // Selection falls through three steps: the stored id, then the fallback, then the first entry.
    // It ends at -1 only when no module qualifies.
    TOptionChoice choice;
    for (const TOptionModule& module : FSources.Modules())
        if (module.DictionaryClass && (strong ? module.Strong : module.Morph))
            choice.Entries.push_back({module.Caption, module.Id});
    // An empty id never matches, so an unset setting can't select a module whose id is empty.
    const auto find = [&](const QString& id) {
        for (size_t i = 0; i < choice.Entries.size(); ++i)
            if (!id.isEmpty() && choice.Entries[i].Value == id)
                return int(i);
        return -1;
    };
    choice.Selected = find(stored);
    if (choice.Selected < 0)
        choice.Selected = find(fallback);
    if (choice.Selected < 0 && !choice.Entries.empty())
        choice.Selected = 0;
    return choice;
}

// Offers the named sets first, then the volumes that have a table of their own, shown as their
// short title in brackets. The value stored is the set's name or the volume's table name, and the
// first entry equal to it is selected. With nothing stored or no match no entry is picked here;
// SelectFirstWhenEnabled may do it later.
void TBibleOptionsModel::FillAlternateList(TOptionChoice& list, bool headings, const QString& stored) {
    list = {};
    for (const TOptionSet& set : headings ? FSources.HeadingSets() : FSources.ParagraphSets())
        list.Entries.push_back({set.Description, set.Name});
    for (const TOptionVolume& volume : FSources.Volumes()) {
        const QString& table = headings ? volume.HeadingsTable : volume.ParagraphsTable;
        if (!table.isEmpty())
            list.Entries.push_back({QStringLiteral("[%1]").arg(volume.ShortTitle), table});
    }
    if (stored.isEmpty())
        return;
    for (size_t i = 0; i < list.Entries.size(); ++i)
        if (list.Entries[i].Value == stored) {
            list.Selected = int(i);
            break;
        }
}

void TBibleOptionsModel::LoadLists(TTntCustomIniFile& ini, int page) {
    switch (page) {
    case pgBibleHeadings:
        FillAlternateList(HeadingsFrom, true,
                          Read(ini, FIniSection, KeyOfControl("cmbBHeadingsFrom")).toString());
        FillAlternateList(ParasFrom, false, Read(ini, FIniSection, KeyOfControl("cmbBParasFrom")).toString());
        break;
    case pgBibleStrongMorph: {
        const QString stored = Read(ini, FIniSection, KeyOfControl("cmbBStrongsDct")).toString();
        StrongsDct = DictionaryChoice(true, stored, {});
        // A mismatch means the stored dictionary wasn't found and the first entry stood in for it.
        // Only then is the default dictionary asked for and given precedence over that first
        // entry.
        if (StrongsDct.SelectedValue() != stored)
            StrongsDct = DictionaryChoice(true, stored, FSources.DefaultStrongDictionary());
        break;
    }
    case pgBibleMorph: {
        const QString stored = Read(ini, FIniSection, KeyOfControl("cmbBMorphDct")).toString();
        MorphDct = DictionaryChoice(false, stored, {});
        // Same two steps as for the Strong's dictionary, with the default for morphology.
        if (MorphDct.SelectedValue() != stored)
            MorphDct = DictionaryChoice(false, stored, FSources.DefaultMorphDictionary());
        break;
    }
    case pgBibleXRefsFootnotes: {
        // Two keys feed one list: volumes are ticked from lstBXrefs, sets from lstBXrefsUser. The
        // last field of an item records which kind it is, so SaveLists can part them again even
        // after the list is reordered.
        const QStringList volumes = Read(ini, FIniSection, KeyOfControl("lstBXrefs")).toStringList();
        const QStringList sets = Read(ini, FIniSection, KeyOfControl("lstBXrefsUser")).toStringList();
        XrefSets = {};
        for (const TOptionSet& set : FSources.XrefSets())
            XrefSets.Items.push_back({set.Description, set.Name, sets.contains(set.Name), false});
        for (const TOptionVolume& volume : FSources.Volumes())
            if (volume.HasXrefs)
                XrefSets.Items.push_back(
                    {volume.ShortTitle, volume.Name, volumes.contains(volume.Name), true});
        break;
    }
    case pgCmtLinks:
    case pgBibleCmts: {
        // Both pages show modules and differ in the key, the target list and the filter:
        // verse-bound modules for links, commentaries for inline text. Stored ids without a listed
        // module get no item, so the next save of the page leaves them out.
        const bool links = page == pgCmtLinks;
        const QStringList ids =
            Read(ini, FIniSection, KeyOfControl(links ? "lstBCmtLinks" : "lstBInlineCmts")).toStringList();
        TOptionCheckList& list = links ? CmtLinks : InlineCmts;
        list = {};
        for (const TOptionModule& module : FSources.Modules())
            if (links ? module.VerseBound : module.Commentary)
                list.Items.push_back({module.Abbreviation, module.Id, ids.contains(module.Id), false});
        break;
    }
    case pgBibleDcts:
        LoadDictionarySets(ini);
        break;
    case pgLookupOptions:
        LoadLookupOrder(ini);
        break;
    default:
        break;
    }
}

void TBibleOptionsModel::SaveLists(TTntCustomIniFile& ini, int page) {
    switch (page) {
    case pgBibleHeadings:
        // Without a selection the stored name is kept rather than blanked.
        if (HeadingsFrom.Selected >= 0)
            Write(ini, FIniSection, KeyOfControl("cmbBHeadingsFrom"), HeadingsFrom.SelectedValue());
        if (ParasFrom.Selected >= 0)
            Write(ini, FIniSection, KeyOfControl("cmbBParasFrom"), ParasFrom.SelectedValue());
        break;
    case pgBibleStrongMorph:
    case pgBibleMorph: {
        const TOptionChoice& choice = page == pgBibleMorph ? MorphDct : StrongsDct;
        // With no dictionary to choose from, the earlier setting survives in both sections.
        if (choice.Selected < 0)
            break;
        const TOptionKey& key = KeyOfControl(page == pgBibleMorph ? "cmbBMorphDct" : "cmbBStrongsDct");
        Write(ini, FIniSection, key, choice.SelectedValue());
        // The choice goes to the general section as well, so it's written twice when another
        // section is being edited.
        Write(ini, SettingsSections::General, key, choice.SelectedValue());
        break;
    }
    case pgBibleXRefsFootnotes:
        Write(ini, FIniSection, KeyOfControl("lstBXrefs"), XrefSets.CheckedValues(true));
        Write(ini, FIniSection, KeyOfControl("lstBXrefsUser"), XrefSets.CheckedValues(false));
        break;
    case pgCmtLinks:
        Write(ini, FIniSection, KeyOfControl("lstBCmtLinks"), CmtLinks.CheckedValues());
        break;
    case pgBibleCmts:
        Write(ini, FIniSection, KeyOfControl("lstBInlineCmts"), InlineCmts.CheckedValues());
        break;
    case pgBibleDcts:
        SaveDictionarySets(ini);
        break;
    case pgLookupOptions: {
        QString order;
        // The order is saved as one string of digits, while the tick is saved per item with its
        // digit as the extra key part. Items 2, 1, 3, 4 give "2134".
        for (const TOptionCheckList::TItem& item : LookupOrder.Items) {
            order += item.Value;
            Write(ini, FIniSection, KeyOfControl("lstLUChecked"), item.Checked, item.Value);
        }
        Write(ini, FIniSection, KeyOfControl("lstLU"), order);
        break;
    }
    default:
        break;
    }
}

void TBibleOptionsModel::LoadLookupOrder(TTntCustomIniFile& ini) {
    QString order = Read(ini, FIniSection, KeyOfControl("lstLU")).toString();
    // Digits missing from the stored order are added at the end, so all four choices are listed
    // even when the setting is empty or cut short. A stored "31" becomes "3124".
    for (QChar digit : QStringLiteral("1234"))
        if (!order.contains(digit))
            order += digit;
    LookupOrder = {};
    for (QChar c : order) {
        const int number = c.digitValue();
        // Characters that aren't digits have the value -1 and drop out here, which also keeps the
        // index into LookupItemTexts in range.
        if (number < 1 || number > 4)
            continue;
        const QString value(c);
        // A digit stored twice is listed once.
        if (std::any_of(LookupOrder.Items.begin(), LookupOrder.Items.end(),
                        [&](const TOptionCheckList::TItem& item) { return item.Value == value; }))
            continue;
        const bool checked = Read(ini, FIniSection, KeyOfControl("lstLUChecked"), value).toBool();
        LookupOrder.Items.push_back({QString::fromUtf8(LookupItemTexts[number - 1]), value, checked, false});
    }
}

// ---- Dictionary sets -----------------------------------------------------------

void TBibleOptionsModel::LoadDictionarySets(TTntCustomIniFile& ini) {
    const TOptionKey& key = KeyOfControl("lstBDcts");
    // Kept in a local for the whole method, since findVolume returns pointers into it.
    const std::vector<TOptionVolume> volumes = FSources.Volumes();
    // Sets may name a volume with a file extension. One known extension is cut off and the rest
    // compared without regard to case, so "kjv.nt" finds a volume named KJV.
    const auto findVolume = [&](QString name) -> const TOptionVolume* {
        for (const char* extension : {".ont", ".ot", ".nt"})
            if (name.endsWith(QLatin1String(extension))) {
                name.chop(qsizetype(qstrlen(extension)));
                break;
            }
        for (const TOptionVolume& volume : volumes)
            if (volume.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &volume;
        return nullptr;
    };
    FDictionarySets.clear();
    // Entries are numbered from 1 and reading stops at the first empty one, so the numbers must
    // have no gaps. An entry is the volume, a bar and the module ids parted by bars; those without
    // a bar or with an unknown volume are passed over.
    for (int n = 1;; ++n) {
        const QString value = Read(ini, FIniSection, key, QString::number(n)).toString();
        if (value.isEmpty())
            break;
        const qsizetype bar = value.indexOf(u'|');
        if (bar < 0)
            continue;
        const QString first = value.left(bar);
        QString volume;
        // The AllVolumes marker is held in memory as an empty volume name, the same value the
        // chooser's first entry carries.
        if (first != QLatin1String(AllVolumes)) {
            const TOptionVolume* found = findVolume(first);
            if (!found)
                continue;
            volume = found->Name;
        }
        // One set per volume: a later entry replaces an earlier one. "KJV.ot|a" followed by
        // "KJV.nt|b" leaves KJV with "b" only.
        std::erase_if(FDictionarySets, [&](const TDictionarySet& set) { return set.Volume == volume; });
        FDictionarySets.push_back({volume, value.mid(bar + 1)});
    }

    // The previous position survives the rebuild if it still fits, but a valid stored cmbBDcts
    // overrides it. Both are positions, not names: 0 is "All modules" and 1 the first volume.
    const int stored = FChooser.Selected;
    FChooser = {};
    FChooser.Entries.push_back({QStringLiteral("All modules"), QString()});
    for (const TOptionVolume& volume : volumes)
        FChooser.Entries.push_back({volume.Name + QStringLiteral(" - ") + volume.ShortTitle, volume.Name});
    FChooser.Selected = stored < int(FChooser.Entries.size()) ? stored : -1;
    const int index = Read(ini, FIniSection, KeyOfControl("cmbBDcts")).toInt();
    if (index >= 0 && index < int(FChooser.Entries.size()))
        FChooser.Selected = index;
    const QVariant same = FValues.value(QStringLiteral("optBDctsSame"));
    if (same.isValid() && same.toBool())
        SetSameDictionaries(true);
    // Runs even when nothing is selected, because a negative index clears ticks left from an
    // earlier choice.
    ChooseDictionarySet(FChooser.Selected);
}

void TBibleOptionsModel::SaveDictionarySets(TTntCustomIniFile& ini) {
    const TOptionKey& key = KeyOfControl("lstBDcts");
    const QString section = Section();
    // Old entries are removed first, since a shorter list would otherwise leave a tail that is
    // read back. With five stored and three to write, entries 4 and 5 would return at the next
    // load.
    for (int n = 1;; ++n) {
        const auto setting = BibleViewSettings::kViewLookupModules.For(section, QString::number(n));
        if (Config::Read(ini, setting).isEmpty())
            break;
        Config::Delete(ini, setting);
    }
    int n = 0;
    // Numbering restarts at 1 without gaps, as the loader requires, and an empty volume is written
    // as the AllVolumes marker.
    for (const TDictionarySet& set : FDictionarySets)
        Write(ini, FIniSection, key,
              QString((set.Volume.isEmpty() ? QLatin1String(AllVolumes) : set.Volume) + u'|' + set.Text),
              QString::number(++n));
    FValues.insert(QStringLiteral("cmbBDcts"), FChooser.Selected);
}

QString TBibleOptionsModel::ChosenVolume() const {
    return FChooser.SelectedValue();
}

// Rebuilds the list from the modules present now and carries ticks over by id, not by position.
// Modules flagged Dictionary are listed in any case, others of the dictionary class only with
// chkBDctsBooksAlso on.
void TBibleOptionsModel::FillDictionaryList() {
    const QStringList checked = FDictionaries.CheckedValues();
    QVariant others = FValues.value(QStringLiteral("chkBDctsBooksAlso"));
    if (!others.isValid())
        others = DialogDefault(KeyOfControl("chkBDctsBooksAlso"));
    FDictionaries = {};
    for (const TOptionModule& module : FSources.Modules())
        if (module.Dictionary || (others.toBool() && module.DictionaryClass))
            FDictionaries.Items.push_back(
                {module.Abbreviation, module.Id, checked.contains(module.Id), false});
}

// Makes the ticks mirror the set stored for the chosen entry; a volume without a set shows none.
// An index past the end changes nothing, while a negative one clears both selection and ticks and
// leaves cmbBDcts as it was.
void TBibleOptionsModel::ChooseDictionarySet(int index) {
    if (index >= int(FChooser.Entries.size()))
        return;
    FChooser.Selected = index;
    for (TOptionCheckList::TItem& item : FDictionaries.Items)
        item.Checked = false;
    if (index < 0)
        return;
    const QString volume = ChosenVolume();
    for (const TDictionarySet& set : FDictionarySets) {
        if (set.Volume != volume)
            continue;
        const QStringList ids = set.Text.split(u'|', Qt::SkipEmptyParts);
        for (TOptionCheckList::TItem& item : FDictionaries.Items)
            if (ids.contains(item.Value))
                item.Checked = true;
    }
    FValues.insert(QStringLiteral("cmbBDcts"), index);
}

void TBibleOptionsModel::SetDictionaryChecked(int index, bool checked) {
    if (index < 0 || index >= int(FDictionaries.Items.size()))
        return;
    FDictionaries.Items[size_t(index)].Checked = checked;
    // With no entry chosen there is no set to update, so the tick changes in the list alone.
    if (FChooser.Selected < 0)
        return;
    const QString volume = ChosenVolume();
    std::erase_if(FDictionarySets, [&](const TDictionarySet& set) { return set.Volume == volume; });
    // The set is rebuilt from the ticked items rather than patched. Clearing the last tick keeps a
    // set with empty text, saved as "KJV|" and loaded again as a volume with no modules.
    FDictionarySets.push_back({volume, FDictionaries.CheckedValues().join(u'|')});
}

// One set for all volumes means the chooser goes to entry 0, "All modules". Before the chooser is
// filled only the value is kept, and LoadDictionarySets makes the selection.
void TBibleOptionsModel::SetSameDictionaries(bool same) {
    FValues.insert(QStringLiteral("optBDctsSame"), same);
    if (same && !FChooser.Entries.empty())
        ChooseDictionarySet(0);
}

// ---- Enabling rules ------------------------------------------------------------

QHash<QString, bool> TBibleOptionsModel::EnabledControls() const {
    // Computed afresh from the current values at each call, so it has to be asked again after a
    // value changes. A dependent control needs its parent on too: a ticked child under an unticked
    // parent enables nothing.
    QHash<QString, bool> enabled;
    const auto value = [this](const char* control) {
        const QVariant held = FValues.value(QLatin1String(control));
        if (held.isValid())
            return held;
        // Names without a key yield an invalid value, which counts as off.
        const TOptionKey* key = FindControl(QLatin1String(control));
        return key ? DialogDefault(*key) : QVariant();
    };
    const auto on = [&](const char* control) { return value(control).toBool(); };
    const auto set = [&](std::initializer_list<const char*> controls, bool state) {
        for (const char* control : controls)
            enabled.insert(QLatin1String(control), state);
    };

    set({"clrBWOJ"}, on("chkBWOJ"));
    set({"chkBAddedItalic", "chkBAddedBrackets", "clrBAdded"}, on("chkBAdded"));
    set({"clrBOTQuotes"}, on("chkBOTQuotes"));
    set({"cmbBOthersFont"}, on("chkBOthersFont"));
    set({"optBVerseCenter", "optBVerseTop", "optBVerseInView"}, value("chkBVerseInView").toInt() > 0);

    // The shared rule for headings and paragraphs: the check box enables the group, and the list
    // also needs a choice of 0 or 1. With the box on and the choice at -1, the option buttons are
    // enabled and the list is not.
    const auto alternate = [&](const char* check, std::initializer_list<const char*> controls,
                               const char* alt, const char* list) {
        const bool shown = on(check);
        set(controls, shown);
        const QVariant choice = value(alt);
        set({list}, shown && choice.isValid() && (choice.toInt() == 0 || choice.toInt() == 1));
    };
    alternate(
        "chkBHeadings",
        {"optBHeadingsNo", "optBHeadingsFrom", "optBHeadingsAlways", "chkBHeadingsPara", "clrBHeadings"},
        "optBHeadings", "cmbBHeadingsFrom");
    alternate("chkBParas", {"optBParasNo", "optBParasFrom", "optBParasAlways", "chkBParasPara"}, "optBParas",
              "cmbBParasFrom");

    const bool strongs = on("chkBStrongs");
    set({"cmbBStrongsDct", "clrBStrongs", "chkBStrongsInstead", "chkBStrongsCTRL", "chkBStrongWordPopup"},
        strongs);
    // Includes the parent's state, so the lines using it needn't test chkBStrongs again.
    const bool instead = strongs && on("chkBStrongsInstead");
    set({"optBStrongsInsteadOrig", "optBStrongsInsteadText", "txtBStrongsInstead"}, instead);
    set({"chkUseOrigFont"}, instead && on("optBStrongsInsteadOrig"));

    const bool morph = on("chkBMorph");
    set({"cmbBMorphDct", "clrBMorph", "chkBMorphInstead", "chkBMorphCTRL", "cmbBMorphFontSize",
         "chkBMorphWordPopup"},
        morph);
    set({"txtBMorphInstead"}, morph && on("chkBMorphInstead"));

    set({"cmbBFootnotes", "clrBFootnotes"}, on("chkBFootnotes"));

    const bool xrefs = on("chkBXrefs");
    set({"cmbBXRefs", "clrBXrefs", "chkBXRefsBidi", "chkBXrefsCTRL", "chkBXrefsOverlay"}, xrefs);
    set({"chkBXRefsMerge"}, xrefs && value("cmbBXRefs").toInt() == 0);
    set({"txtBXrefsBackChar"}, xrefs && on("chkBXRefsBidi"));
    // Three levels deep: the overlay controls need cross-references on, and hiding the originals
    // also needs the overlay set to always.
    const bool overlay = xrefs && on("chkBXrefsOverlay");
    set({"lstBXrefs", "optBXrefsOverlayAlways", "optBXrefsOverlayOnly", "lblBXrefsTip", "cmdBXrefsOrganize"},
        overlay);
    set({"chkBXrefsHideOriginal"}, overlay && on("optBXrefsOverlayAlways"));

    // The list of link modules is open only when not all modules are taken.
    const bool links = on("chkBCmtLinks");
    set({"cmbBCmtLinksPopup", "clrBCmtLinks", "optBAllCmtLinks", "optBGivenCmtLinks"}, links);
    set({"lstBCmtLinks"}, links && !on("optBAllCmtLinks"));

    const bool inlineCmts = on("chkBCmts");
    set({"optBCmtsAfter", "optBCmtsBeside", "edtBCmtIdent", "lstBInlineCmts", "lblBCmtsNotice",
         "chkBCmtBackcolor", "chkBCmtsTitle", "chkBCmtLighten", "chkBCmtsHeader"},
        inlineCmts);
    set({"chkBCmtMerge"}, inlineCmts && !on("optBCmtsAfter"));
    set({"clrBCmtBack"}, inlineCmts && on("chkBCmtBackcolor"));
    set({"clrBCmtBackTitle", "clrBCmtTitle"}, inlineCmts && on("chkBCmtsTitle"));
    set({"cmbBCmtLighten"}, inlineCmts && on("chkBCmtLighten"));

    // The volume chooser is enabled only for separate sets, as SetSameDictionaries holds it at the
    // first entry otherwise.
    const bool lookup = on("chkBDcts");
    set({"optBDctsSame", "optBDctsSeparate", "chkBDctsCtrl", "chkBDctsUseLemma", "lstBDcts", "chkBDctsAll",
         "lblBDctsNotice", "chkBDctsBooksAlso"},
        lookup);
    set({"cmbBDcts"}, lookup && !on("optBDctsSame"));
    return enabled;
}

// Gives an enabled list a selection so that it isn't saved without one. A selection already made
// is left alone, and choices other than 0 and 1 do nothing.
void TBibleOptionsModel::SelectFirstWhenEnabled(TOptionChoice& list, bool on, int alt) {
    if (on && (alt == 0 || alt == 1) && list.Selected < 0 && !list.Entries.empty())
        list.Selected = 0;
}

// Changes the selections in memory; they reach the ini with the next save of the headings page. An
// unset choice is passed as -2, outside the accepted values, so no entry is picked on the strength
// of a default.
void TBibleOptionsModel::ApplyRules() {
    const auto held = [this](const char* control) {
        const QVariant value = FValues.value(QLatin1String(control));
        return value.isValid() ? value : DialogDefault(KeyOfControl(control));
    };
    const QVariant headings = FValues.value(QStringLiteral("optBHeadings"));
    SelectFirstWhenEnabled(HeadingsFrom, held("chkBHeadings").toBool(),
                           headings.isValid() ? headings.toInt() : -2);
    const QVariant paras = FValues.value(QStringLiteral("optBParas"));
    SelectFirstWhenEnabled(ParasFrom, held("chkBParas").toBool(), paras.isValid() ? paras.toInt() : -2);
}

// ---- Background picture ---------------------------------------------------------

void TBibleOptionsModel::ChooseBackgroundImage(const QString& path, const QString& programFolder) {
    QString shown = QFileInfo(path).absoluteFilePath();
    if (!programFolder.isEmpty()) {
        // The closing slash keeps a sibling folder from matching: with C:/App as program folder,
        // C:/App/img/a.png is shown as img/a.png but C:/App2/a.png stays absolute.
        const QString folder = QDir(programFolder).absolutePath() + u'/';
        if (shown.startsWith(folder))
            shown = shown.mid(folder.size());
    }
    FValues.insert(QStringLiteral("lblBackgroundImagePath"), shown);
    // An unset style also reads as 0, so a new picture gets style 2 unless another style was
    // already chosen.
    if (FValues.value(QStringLiteral("mnuBackgroundStyle")).toInt() == 0)
        FValues.insert(QStringLiteral("mnuBackgroundStyle"), 2);
}

void TBibleOptionsModel::RemoveBackgroundImage() {
    // The empty string still counts as a valid value, unlike an unset one. The style goes back to
    // 0, so the next picture chosen gets style 2 again.
    FValues.insert(QStringLiteral("lblBackgroundImagePath"), QString());
    FValues.insert(QStringLiteral("mnuBackgroundStyle"), 0);
}

// ---- Custom colours -------------------------------------------------------------

void TBibleOptionsModel::SaveCustomColors(TTntCustomIniFile& ini, const QString& commaText) {
    // Goes straight to the ini, past FValues and the page marks, so the colours are kept even if
    // the pages are never applied.
    Config::Write(ini, BookViewSettings::kCustomColors, commaText);
}

QString TBibleOptionsModel::CustomColors(TTntCustomIniFile& ini) {
    return Config::Read(ini, BookViewSettings::kCustomColors);
}
