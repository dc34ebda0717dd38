#pragma once
// A portable program whose module folder holds modules the tests make, with
// the built-in English language (its messages and book names) in force and
// the message boxes recorded and answered from a queue.

#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "tests/bookview_layouts/BookModulesFixture.h"
#include "tests/support/RecordedBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <optional>

using namespace Qt::StringLiterals;

class ModuleManageFixture : public BookModulesFixture {
protected:
    void SetUp() override {
        BookModulesFixture::SetUp();
        savedDir = GetCorePolyglot()->LangsDir();
        savedLang = GetCorePolyglot()->CurrentLang();
        QFile resource(u":/default_lng"_s);
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        Write(languages.filePath(u"english.lng"_s), resource.readAll().toStdString());
        manager.SetLangsDir(languages.path());
        manager.SetCurrentLang(u"english"_s);
        ApplyLanguageBookNames("", languages.filePath(u"book.patterns.dat"_s));
        asked.emplace();
    }
    void TearDown() override {
        asked.reset();
        manager.SetLangsDir(savedDir);
        manager.SetCurrentLang(savedLang);
        FreeEnglishMessages();
        BookModulesFixture::TearDown();
    }

    // The user's folder, with its final "/".
    static QString UserFolder() {
        QString folder = GetUserDataFolder();
        return folder.endsWith(u'/') ? folder : folder + u'/';
    }

    // The stored data of a topic.
    static std::string Stored(TModule& module, int topic) {
        TSqlStatement read = sql_prepare(module.Connection(), "select data from content where topic_id=?");
        sql_bind_int(read.get(), 1, topic);
        return sql_step(read.get()) ? sql_column_blob(read.get(), 0).toStdString() : std::string();
    }

    // The boxes asked while the test runs, answered from its queue (then No).
    std::optional<RecordedBoxes> asked;
    QTemporaryDir languages;
    TbsPolyglotManager manager;
    QString savedDir, savedLang;
};
