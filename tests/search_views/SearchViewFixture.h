#pragma once
// The search views' tests: two copies of the sample Bible ("kjv", short
// title "KJV", and "second", "Second", "kjv" the default; a fixture may add
// Bibles of its own) and the built-in English book names and messages.

#include "search/views/SearchHistory.h"
#include "search/views/SearchViewsSettings.h"
#include "tests/bibleview/BibleViewFixture.h"

#include <map>
#include <memory>
#include <string>

class SearchViewFixture : public SampleBiblesFixture {
protected:
    void SetUp() override {
        SampleBiblesFixture::SetUp();
        names.SetUp();
        OpenSampleBibles(OtherBibles());
        if (!Opened())
            return;
        second->SetShortTitle(QStringLiteral("Second"));
        MakeKjvDefault();
        ClearGlobalSearchHistory();
    }
    void TearDown() override {
        ClearGlobalSearchHistory();
        names.TearDown();
        SampleBiblesFixture::TearDown();
    }

    // Bibles beside the two copies: file name and text.
    virtual std::map<QString, std::string> OtherBibles() const { return {}; }

    TTntMemIniFileEx& Ini() { return *GetConfigIni(); }
    // A text stored under a setting's key as it stands (one the setting's
    // type would not write).
    template <typename T>
    void StoreText(const Config::TSetting<T>& setting, const QString& text) {
        Ini().WriteString(setting.Section(), setting.Key(), text);
    }

    static QStringList L(std::initializer_list<const char*> texts) {
        QStringList list;
        for (const char* text : texts)
            list << QString::fromUtf8(text);
        return list;
    }

    // The queries of a history list, newest first.
    static QStringList Queries(const TSearchHistory& list) {
        QStringList queries;
        for (const SearchParams& entry : list)
            queries << entry.Query;
        return queries;
    }

    EnglishNames names;
};
