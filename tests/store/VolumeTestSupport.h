#pragma once
// Shared by the tests of the file registry, the volumes and the volume
// manager: a portable program folder with its globals started, Bible texts
// written into it, and a fake of the start-up services; and, for the views'
// tests, the sample Bible opened in it twice.

#include "foundation/base/FileIO.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "store/StartupServices.h"
#include "store/StoreSettings.h"
#include "store/TBibleModule.h"
#include "store/TFileManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "tests/support/ProgramFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr int WholeBibleLines = 31102;

// The sample Bible the build makes, when the test's target names it and it
// has been made; empty otherwise.
inline QString SampleBibleFile() {
#ifdef ORVANTO_SAMPLE_BIBLE
    const QString path = QStringLiteral(ORVANTO_SAMPLE_BIBLE);
    if (QFileInfo::exists(path))
        return path;
#endif
    return {};
}
constexpr int OldTestamentLines = 23145;
constexpr int NewTestamentLines = 7957;

// The verse lines of a text ("vN" on line N) with the given lines in their
// place, then the property block. UTF-8 with its mark unless asked not to.
inline std::string BibleText(int lineCount, const std::map<int, std::string>& given = {},
                             const std::string& properties = {}, bool utf8 = true) {
    std::string text = utf8 ? "\xEF\xBB\xBF" : "";
    text.reserve(size_t(lineCount) * 7);
    for (int line = 1; line <= lineCount; ++line) {
        const auto it = given.find(line);
        text += it != given.end() ? it->second : "v" + std::to_string(line);
        text += '\n';
    }
    return text + properties;
}

// What the start-up window, the user and the folder picker were asked.
class FakeStartupServices : public IStartupServices {
public:
    struct Report {
        TStartupProblem problem;
        QString message;
    };

    void AddProgress(int steps) override { progress.push_back(steps); }
    void SetStatusText(const QString& text) override { statusTexts.push_back(text); }
    void ReportProblem(TStartupProblem problem, const QString& message) override {
        reports.push_back({problem, message});
    }
    bool AskForBibleFolder(const QString& question) override {
        questions.push_back(question);
        return pickFolder;
    }
    QString BrowseForFolder(const QString& prompt) override {
        prompts.push_back(prompt);
        return folders.empty() ? QString() : folders[std::min(prompts.size(), folders.size()) - 1];
    }
    void TerminateApplication() override { ++terminations; }

    std::vector<int> progress;
    std::vector<QString> statusTexts;
    std::vector<Report> reports;
    std::vector<QString> questions;
    bool pickFolder = true; // the answer to every question
    std::vector<QString> prompts;
    std::vector<QString> folders; // the answers, in turn (the last repeats)
    int terminations = 0;
};

class VolumeFixture : public ProgramFixture {
protected:
    void TearDown() override {
        FreeVolumeManager();
        TFileManager::Finalize();
        ProgramFixture::TearDown();
    }

    // A portable program: its caches in the program folder's "Cache".
    void StartPortable() {
        Write(Program(QStringLiteral("compact")), "");
        Start();
    }

    // Copies the sample Bible the build made into the Bible folder once for
    // each name, as "<name>.ont". False when there is none: the caller skips.
    bool CopySampleBible(std::initializer_list<QString> names) {
        const QString sample = SampleBibleFile();
        if (sample.isEmpty())
            return false;
        QDir().mkpath(Program(QStringLiteral("Bibles")));
        for (const QString& name : names)
            EXPECT_TRUE(QFile::copy(sample, Program(QStringLiteral("Bibles/%1.ont").arg(name)))) << name.toStdString();
        return true;
    }

    QString WriteBible(const QString& name, const std::string& text) {
        const QString path = Program(QStringLiteral("Bibles/") + name);
        Write(path, text);
        return path;
    }

    static void SetTime(const QString& path, const QDateTime& t) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }

    static TVolumePtr OpenVolume(const QString& path, const QStringList& settings = {}) {
        return std::make_shared<TVolume>(std::make_unique<TBibleModule>(path, true), settings);
    }

    // The cache folder's files whose names begin with the text's name.
    QStringList CacheFilesOf(const QString& textPath) const {
        const QString name = QFileInfo(textPath).fileName();
        return QDir(GetCacheFolder()).entryList({name + u'*'}, QDir::Files, QDir::Name);
    }

    FakeStartupServices services;

private:
    TScopedHook<IStartupServices*> registered{SetStartupServices, &services};
};

// Two copies of the sample Bible, "kjv" and "second", in a portable program.
class SampleBiblesFixture : public VolumeFixture {
protected:
    // Starts the program with the copies and the other Bibles given (file
    // name, text) in its Bible folder, and opens them. Skips the test when
    // the build made no sample Bible: a derived SetUp goes on only while
    // Opened().
    void OpenSampleBibles(const std::map<QString, std::string>& others = {}) {
        StartPortable();
        for (const auto& [name, text] : others)
            WriteBible(name, text);
        if (!CopySampleBible({QStringLiteral("kjv"), QStringLiteral("second")}))
            GTEST_SKIP() << "no sample Bible";
        TFileManager::Initialize();
        CreateVolumeManager();
        kjv = VolumeManager()->FindByName(QStringLiteral("kjv"));
        second = VolumeManager()->FindByName(QStringLiteral("second"));
        ASSERT_TRUE(kjv && second);
    }
    static bool Opened() { return !IsSkipped() && !HasFatalFailure(); }

    // "kjv" the default Bible, the Bibles in the order they are listed.
    void MakeKjvDefault() {
        Config::Write(StoreSettings::kDefaultVolume, QStringLiteral("kjv"));
        VolumeManager()->SortVolumes();
    }

    TVolumePtr kjv, second;
};
