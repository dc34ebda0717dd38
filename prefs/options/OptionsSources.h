#pragma once
// What the Bible view options dialog lists, as plain records: the modules
// (in the module manager's order), the Bibles (in the volume manager's
// order), the user's cross-reference, headings and paragraph sets, and the
// default dictionaries. The program's come from the stores
// (TStoreOptionsSources); tests hand in their own.

#include <QString>
#include <vector>

struct TOptionModule {
    QString Id;
    QString Abbreviation;
    QString Caption;
    bool Dictionary = false;      // of kind dictionary
    bool DictionaryClass = false; // a dictionary or one of its descendants (books, media, plans)
    bool Commentary = false;
    bool VerseBound = false;
    bool Strong = false; // config "strong" = "1"
    bool Morph = false;  // config "morph" = "1"
};

struct TOptionVolume {
    QString Name; // the file name without extension
    QString ShortTitle;
    bool HasXrefs = false;
    // The names of its own headings and paragraph tables; empty when none.
    QString HeadingsTable;
    QString ParagraphsTable;
};

// A set of the user's data: its name (the table's) and description.
struct TOptionSet {
    QString Name;
    QString Description;
};

class IOptionsSources {
public:
    virtual ~IOptionsSources() = default;
    virtual std::vector<TOptionModule> Modules() const = 0;
    virtual std::vector<TOptionVolume> Volumes() const = 0;
    virtual std::vector<TOptionSet> XrefSets() const = 0;
    virtual std::vector<TOptionSet> HeadingSets() const = 0;
    virtual std::vector<TOptionSet> ParagraphSets() const = 0;
    // The module manager's default dictionaries (asked for [general]); empty
    // when none.
    virtual QString DefaultStrongDictionary() = 0;
    virtual QString DefaultMorphDictionary() = 0;
};

// Over the program's module, volume and user-data managers (any of them may
// be missing: nothing is listed from it).
class TStoreOptionsSources final : public IOptionsSources {
public:
    std::vector<TOptionModule> Modules() const override;
    std::vector<TOptionVolume> Volumes() const override;
    std::vector<TOptionSet> XrefSets() const override;
    std::vector<TOptionSet> HeadingSets() const override;
    std::vector<TOptionSet> ParagraphSets() const override;
    QString DefaultStrongDictionary() override;
    QString DefaultMorphDictionary() override;
};
