#pragma once
// A language folder for tests: .lng files written into a temporary folder,
// made the translation core's folder through a manager, and the core's
// folder, language and English lists restored afterwards.

#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

class LanguageFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedDir = GetCorePolyglot()->LangsDir();
        savedLang = GetCorePolyglot()->CurrentLang();
        FreeEnglishMessages();
    }

    void TearDown() override {
        manager.BeforeAllTranslate = nullptr;
        manager.SetLangsDir(savedDir);
        manager.SetCurrentLang(savedLang);
        FreeEnglishMessages();
    }

    QString Path(const QString& name) const { return dir.path() + u'/' + name; }

    void WriteFile(const QString& name, const std::string& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    // The built-in English file as english.lng of the folder.
    void WriteBuiltInEnglish() const {
        QFile resource(QStringLiteral(":/default_lng"));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        WriteFile(QStringLiteral("english.lng"), resource.readAll().toStdString());
    }

    // A later modification time, as a file replaced by a newer one has.
    void Touch(const QString& name, int secondsLater) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater),
                                     QFileDevice::FileModificationTime));
    }

    void UseFolder(const QString& language) {
        manager.SetLangsDir(dir.path());
        manager.SetCurrentLang(language);
    }

    QTemporaryDir dir;
    TbsPolyglotManager manager;
    QString savedDir;
    QString savedLang;
};

// The built-in English file as the current language, its book names and
// patterns applied.
class EnglishBookNamesTest : public LanguageFolderTest {
protected:
    void SetUp() override {
        LanguageFolderTest::SetUp();
        WriteBuiltInEnglish();
        UseFolder(QStringLiteral("english"));
        ApplyLanguageBookNames("", Path(QStringLiteral("book.patterns.dat")));
    }
};
