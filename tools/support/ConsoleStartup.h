#pragma once

// The start-up services of a developer tool run from a terminal: problems are
// printed on standard error, questions are answered "no", nothing is shown.

#include "foundation/system/MessageBoxService.h"
#include "store/StartupServices.h"

#include <QString>

#include <cstdio>
#include <utility>

class TConsoleStartup final : public IStartupServices {
public:
    // The prefix goes before each problem, e.g. the tool's name and ": ".
    explicit TConsoleStartup(QString prefix = {}) : FPrefix(std::move(prefix)) {}

    void AddProgress(int) override {}
    void SetStatusText(const QString&) override {}
    void ReportProblem(TStartupProblem, const QString& message) override {
        std::fprintf(stderr, "%s\n", TerminalText(FPrefix + message).toLocal8Bit().constData());
    }
    bool AskForBibleFolder(const QString&) override { return false; }
    QString BrowseForFolder(const QString&) override { return {}; }
    void TerminateApplication() override {}

private:
    QString FPrefix;
};
