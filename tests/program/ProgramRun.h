#pragma once
// The program as main() puts it together, run in this process on a program
// folder of its own: its services around the real start-up, the steps of a
// test in its window, then Exit and the save of the settings, which the next
// start reads again. A test writes its Bibles into the program folder first.

#include "../store/VolumeTestSupport.h"
#include "foundation/program/ovGlobals.h"
#include "prefs/skins/SkinManager.h"
#include "program/ProgramServices.h"
#include "shell/rules/ShellRulesSettings.h"
#include "shell/uMainReaderForm.h"
#include "shell/window/ProgramMain.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

class ProgramRun : public VolumeFixture {
protected:
    void TearDown() override {
        // The start-up applied the program's skin to the process's engine.
        SkinManager().SetSkin(TSkinManager::DefaultSkin);
        QDir::setCurrent(FWorkingFolder);
        VolumeFixture::TearDown();
    }

    // Starts the program as main() does and runs the steps in its window,
    // then closes the window as Exit does and saves the settings.
    void Run(const std::function<void(TMainReaderForm&)>& steps) {
        Start();
        Config::Write(ShellRulesSettings::kCheckForUpdates, false);
        Config::Write(ShellRulesSettings::kCheckForNewTitles, false);
        {
            TProgramServices services;
            TProgramMainHooks hooks = services.Hooks();
            // The program's own loop, in which the steps run.
            hooks.RunLoop = [&](TMainReaderForm& form) {
                QTimer::singleShot(0, &form, [&] {
                    steps(form);
                    form.close();
                });
                return QApplication::exec();
            };
            EXPECT_EQ(ProgramMain(hooks), 0);
        }
        // The exit save; the next start reads the file again.
        FinalizeGlobals();
        ResetGlobals();
    }

private:
    QString FWorkingFolder = QDir::currentPath();
};
