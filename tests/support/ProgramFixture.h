#pragma once
// A program folder in a temporary folder, with HOME and the XDG folders
// pointing into it, message boxes recorded and sleeps counted instead of
// slept. Start() runs InitGlobals as a program in that folder; TearDown
// drops the globals again.

#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", "home"},           {"XDG_CONFIG_HOME", "config"},
            {"XDG_DATA_HOME", "data"},  {"XDG_STATE_HOME", "state"},
            {"XDG_CONFIG_DIRS", "etc"}, {"XDG_DATA_DIRS", "share"},
        };
        for (const auto& [variable, folder] : folders)
            SetVariable(variable, root.filePath(QString::fromLatin1(folder)));
        // The user's temporary folder is fixed at its first use in a process:
        // one private folder for the whole test program.
        static QTemporaryDir runtime;
        SetVariable("XDG_RUNTIME_DIR", runtime.path());
        QDir().mkpath(Program());
        previousBoxes = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            boxes.push_back(request);
            return answer;
        });
        SetSleepFunction([this](int ms) { sleeps.push_back(ms); });
    }

    void TearDown() override {
        ResetGlobals();
        SetMessageBoxHandler(previousBoxes);
        SetSleepFunction({});
        SetTickCountSource({});
        for (const auto& [variable, value] : savedVariables) {
            if (value)
                setenv(variable.c_str(), value->c_str(), 1);
            else
                unsetenv(variable.c_str());
        }
        GlobalUtils::SetCommandLine(QCoreApplication::arguments());
    }

    // A path in the program folder (the folder itself with a trailing "/").
    QString Program(const QString& name = QString()) const {
        return root.filePath(QStringLiteral("program/")) + name;
    }
    QString Root(const QString& name) const { return root.filePath(name); }

    void Start(const QStringList& switches = {}) {
        InitGlobals(Program(QStringLiteral("orvanto")),
                    QStringList{Program(QStringLiteral("orvanto"))} + switches);
    }
    void Restart(const QStringList& switches = {}) {
        ResetGlobals();
        Start(switches);
    }

    // A folder of the fixture only the user may enter, whose path is longer
    // than a local socket's address holds (as deep runtime and temporary
    // folders of desktops and CI machines are).
    QString LongPrivateFolder(const QString& name) const {
        const QString folder = root.filePath(name);
        const QString path = folder + u'/' + QString(112, u'x');
        QDir().mkpath(path);
        for (const QString& made : {folder, path})
            QFile::setPermissions(made,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    static void Write(const QString& path, const std::string& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        WriteFileAtomically(path, bytes);
    }
    static std::string Read(const QString& path) { return ReadFileBytes(path); }

    QTemporaryDir root;
    std::vector<TMessageBoxRequest> boxes;
    int answer = IDOK;
    std::vector<int> sleeps;

private:
    void SetVariable(const char* variable, const QString& value) {
        if (!savedVariables.count(variable)) {
            const char* old = getenv(variable);
            savedVariables[variable] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        QDir().mkpath(value);
        setenv(variable, QFile::encodeName(value).constData(), 1);
    }
    TMessageBoxHandler previousBoxes;
    std::map<std::string, std::optional<std::string>> savedVariables;
};
