#pragma once
// The Bible view options dialog without its widgets: the pages' values and
// lists, which pages were loaded in this showing, how a page is read from a
// view's settings section and written back, the dictionary sets per Bible,
// the order of the word-click look-ups and the enabling rules. The dialog
// (uFrmOptions) shows it; tests drive it over their own sources.
//
// Values of the plain keys are held by the control that edits them (the
// controls of the key table, BibleOptionKeys.h); a key whose value is
// invalid (an option group with nothing chosen) is not written.

#include "bibleview/BibleOptionKeys.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class IOptionsSources;
class TTntCustomIniFile;

// A drop-down list: its entries (text and the value stored for it) and the
// selected one (-1: none).
struct TOptionChoice {
    struct TEntry {
        QString Text;
        QString Value;
    };
    std::vector<TEntry> Entries;
    int Selected = -1;
    QString SelectedValue() const { return Selected >= 0 ? Entries[size_t(Selected)].Value : QString(); }
};

// A check list: its items (text, the value stored for it, whether it is a
// Bible rather than a set) with their checks.
struct TOptionCheckList {
    struct TItem {
        QString Text;
        QString Value;
        bool Checked = false;
        bool IsVolume = false;
    };
    std::vector<TItem> Items;
    QStringList CheckedValues(bool volumes) const;
    QStringList CheckedValues() const;
    // Moves the item to the place of another (after the last for a place
    // past the end), its check with it.
    void Move(int from, int to);
};

// A dictionary set of the "Word lookup dictionaries" page: the Bible it
// belongs to (empty: the set of all Bibles) and its module ids joined by
// bars.
struct TDictionarySet {
    QString Volume;
    QString Text;
};

class TBibleOptionsModel {
public:
    static constexpr const char* AllVolumes = "_all_volumes_";
    static constexpr const char* NoBackgroundImage = "[no background image]";

    explicit TBibleOptionsModel(IOptionsSources& sources);

    // The section of the view that opened the dialog (empty: [general]).
    const QString& IniSection() const { return FIniSection; }
    void SetIniSection(const QString& section) { FIniSection = section; }

    // ---- Pages ----
    int ActivePage() const { return FActivePage; }
    bool IsLoaded(int page) const { return FLoaded.at(size_t(page)) != 0; }
    // The dialog is shown: the dictionary list is filled, the active page
    // loaded, and on the first showing the first page made active (and
    // loaded) as well.
    void Show(TTntCustomIniFile& ini);
    // Makes the page active and loads it.
    void SetActivePage(TTntCustomIniFile& ini, int page);
    // Message 1025: a page other than 0 becomes active.
    void ShowPageMessage(TTntCustomIniFile& ini, intptr_t page);
    // Reads the page's keys unless it was loaded in this showing.
    void LoadPage(TTntCustomIniFile& ini, int page);
    // Writes every page loaded in this showing, in page order.
    void SavePages(TTntCustomIniFile& ini);
    // OK and Apply: the pages written, the Bible views refreshed (1259).
    void Apply(TTntCustomIniFile& ini);
    // The dialog was hidden: every page unloaded.
    void Hide();
    // "Organize...": the organiser shown (1149), then the cross-references
    // page read again.
    void Organize(TTntCustomIniFile& ini);
    // Sends a message to the main window; SendMainMessage unless replaced.
    std::function<intptr_t(int message)> SendToMainWindow;

    // ---- Values of the plain keys, by control ----
    QVariant Value(const QString& control) const { return FValues.value(control); }
    void SetValue(const QString& control, const QVariant& value) { FValues.insert(control, value); }

    // ---- Lists ----
    TOptionChoice HeadingsFrom;   // cmbBHeadingsFrom
    TOptionChoice ParasFrom;      // cmbBParasFrom
    TOptionChoice StrongsDct;     // cmbBStrongsDct
    TOptionChoice MorphDct;       // cmbBMorphDct
    TOptionCheckList XrefSets;    // lstBXrefs: the user's sets, then Bibles
    TOptionCheckList CmtLinks;    // lstBCmtLinks
    TOptionCheckList InlineCmts;  // lstBInlineCmts
    TOptionCheckList LookupOrder; // lstLU: values "1" to "4"
    // The relative font sizes "-9" ... "0" ... "+20".
    static const QStringList& FontSizes();

    // ---- Dictionary sets ----
    const std::vector<TDictionarySet>& DictionarySets() const { return FDictionarySets; }
    // "For this module...": "All modules" and one entry per Bible (value:
    // its name, empty for all).
    const TOptionChoice& DictionaryChooser() const { return FChooser; }
    const TOptionCheckList& Dictionaries() const { return FDictionaries; }
    // Fills the dictionary list again (the non-dictionaries after the
    // check box), keeping the checks of the modules still listed.
    void FillDictionaryList();
    // The chooser's selection: the checks of that entry's set shown.
    void ChooseDictionarySet(int index);
    // A check in the dictionary list: the chosen entry's set rebuilt.
    void SetDictionaryChecked(int index, bool checked);
    // "Use the same dictionaries set for all Bible modules" or separate.
    void SetSameDictionaries(bool same);

    // ---- Enabling rules ----
    // Whether each control named by the rules is enabled for the values
    // held now (a control not named is always enabled).
    QHash<QString, bool> EnabledControls() const;
    // Runs the rules' own changes: an alternate headings or paragraphs list
    // that becomes enabled without a selection selects its first entry.
    void ApplyRules();

    // ---- Background picture ----
    // The path shown (the placeholder for none) and its placement (0 none,
    // 1 stretched, 2 tiled, 4 centred).
    // Chooses a picture: its path relative to the program folder when it
    // lies inside it; "Tiled" when no placement was chosen.
    void ChooseBackgroundImage(const QString& path, const QString& programFolder);
    void RemoveBackgroundImage();

    // ---- [general] "custom.colors" ----
    // Written at once, kept even when the dialog is cancelled.
    static void SaveCustomColors(TTntCustomIniFile& ini, const QString& commaText);
    static QString CustomColors(TTntCustomIniFile& ini);

private:
    QString Section() const;
    void LoadPlainKeys(TTntCustomIniFile& ini, int page);
    void SavePlainKeys(TTntCustomIniFile& ini, int page);
    void LoadLists(TTntCustomIniFile& ini, int page);
    void SaveLists(TTntCustomIniFile& ini, int page);
    void LoadDictionarySets(TTntCustomIniFile& ini);
    void SaveDictionarySets(TTntCustomIniFile& ini);
    void LoadLookupOrder(TTntCustomIniFile& ini);
    TOptionChoice DictionaryChoice(bool strong, const QString& stored, const QString& fallback) const;
    void FillAlternateList(TOptionChoice& list, bool headings, const QString& stored);
    void SelectFirstWhenEnabled(TOptionChoice& list, bool on, int alt);
    QString ChosenVolume() const;

    IOptionsSources& FSources;
    QString FIniSection;
    // The page the dialog's page container shows: node 1's page before the
    // first showing.
    int FActivePage = BibleOptionKeys::pgBibleParallel;
    bool FFirstShow = true;
    std::array<int, BibleOptionKeys::PageCount> FLoaded{};
    QHash<QString, QVariant> FValues;
    std::vector<TDictionarySet> FDictionarySets;
    TOptionChoice FChooser;
    TOptionCheckList FDictionaries;
};
