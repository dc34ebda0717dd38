#pragma once
// Sources of the options dialog's lists for tests: modules, Bibles and sets
// as the test lists them.

#include "prefs/options/OptionsSources.h"

class TFakeSources : public IOptionsSources {
public:
    std::vector<TOptionModule> ModuleList;
    std::vector<TOptionVolume> VolumeList;
    std::vector<TOptionSet> Xrefs, Headings, Paragraphs;
    QString DefaultStrong, DefaultMorph;

    std::vector<TOptionModule> Modules() const override { return ModuleList; }
    std::vector<TOptionVolume> Volumes() const override { return VolumeList; }
    std::vector<TOptionSet> XrefSets() const override { return Xrefs; }
    std::vector<TOptionSet> HeadingSets() const override { return Headings; }
    std::vector<TOptionSet> ParagraphSets() const override { return Paragraphs; }
    QString DefaultStrongDictionary() override { return DefaultStrong; }
    QString DefaultMorphDictionary() override { return DefaultMorph; }
};

inline TOptionModule Dictionary(const char* id, bool strong = false, bool morph = false) {
    TOptionModule module;
    module.Id = QLatin1String(id);
    module.Abbreviation = module.Id.toUpper();
    module.Caption = QStringLiteral("Caption of ") + module.Id;
    module.Dictionary = true;
    module.DictionaryClass = true;
    module.Strong = strong;
    module.Morph = morph;
    return module;
}

inline TOptionModule Commentary(const char* id) {
    TOptionModule module;
    module.Id = QLatin1String(id);
    module.Abbreviation = module.Id.toUpper();
    module.Commentary = true;
    module.VerseBound = true;
    return module;
}

// Three dictionaries (one of Strong's numbers, one of morphology), three
// commentaries, a map book; two Bibles (kjv with cross-references and
// headings of its own); one set of the user's cross-references.
inline void FillSampleSources(TFakeSources& sources) {
    sources.ModuleList = {Dictionary("isbe"), Dictionary("strong", true), Dictionary("robinson", false, true),
                          Commentary("mhc"),  Commentary("jfb"),          Commentary("gill")};
    TOptionModule book;
    book.Id = QStringLiteral("maps");
    book.Abbreviation = QStringLiteral("MAPS");
    book.DictionaryClass = true;
    sources.ModuleList.push_back(book);
    sources.VolumeList = {{QStringLiteral("kjv"), QStringLiteral("KJV"), true, QStringLiteral("kjv"), {}},
                          {QStringLiteral("web"), QStringLiteral("WEB"), false, {}, {}}};
    sources.Xrefs = {{QStringLiteral("user-xrefs"), QStringLiteral("My references")}};
}
