// "-install FILE" with a name given from the folder the program is started
// in, as a user types "orvanto -install nave.zip" there: the program as
// main() puts it together, at a first start and with the file handed to it
// by a second start of the program. Either way the install window lists the
// archive's module, and "Install selected modules..." puts it in place.

#include "../modules_download/ArchiveTestSupport.h"
#include "../store/VolumeTestSupport.h"
#include "foundation/lang/ovMessages.h"
#include "modules/download/uFrmInstallModules.h"
#include "program/ProgramServices.h"
#include "shell/rules/ShellRulesSettings.h"
#include "shell/uMainReaderForm.h"
#include "shell/window/ProgramMain.h"
#include "store/ModuleFormat.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class InstallSwitch : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        Write(Program(u"compact"_s), "");
        WriteBible(u"test.ont"_s, BibleText(WholeBibleLines, {{1, "In the beginning"}}));
        // A book module as the program makes one, zipped in the folder the
        // user starts the program from.
        QDir().mkpath(Root(u"made"_s));
        TNewModuleInfo info;
        info.Title = u"Nave copy"_s;
        ModuleFormat::CreateModuleFile(TModuleKind::Book, Root(u"made/nave2.ovm"_s), info);
        module = Read(Root(u"made/nave2.ovm"_s));
        QDir().mkpath(Root(u"downloads"_s));
        WriteTestArchive(Root(u"downloads/nave.zip"_s), {"zip"}, {{"nave2.ovm", module}});
        // The restart question after the installation: No.
        answer = IDNO;
    }
    void TearDown() override {
        QDir::setCurrent(workingFolder);
        VolumeFixture::TearDown();
    }

    // Starts the program as main() does, from the folder holding the zip,
    // with the switches; started(form) runs once its loop runs. The loop
    // clicks "Install selected modules..." once the install window lists
    // something (closing any other dialog, such as a first start's
    // welcome screen) and closes the main window once the install window
    // has gone, or after a minute.
    void Run(const QStringList& switches, const std::function<void(TMainReaderForm&)>& started = {}) {
        Start(switches);
        Config::Write(ShellRulesSettings::kCheckForUpdates, false);
        Config::Write(ShellRulesSettings::kCheckForNewTitles, false);
        QDir::setCurrent(Root(u"downloads"_s));
        {
            TProgramServices services;
            TProgramMainHooks hooks = services.Hooks();
            hooks.RunLoop = [&](TMainReaderForm& form) {
                QTimer watch;
                watch.setInterval(50);
                bool clicked = false;
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (auto* window = qobject_cast<TfrmInstallModules*>(modal)) {
                        if (!clicked && window->lstFiles->count() > 0) {
                            clicked = true;
                            for (int i = 0; i < window->lstFiles->count(); ++i)
                                listed.append(window->lstFiles->item(i)->text());
                            installLocation = window->txtInstallDir->text();
                            window->cmdInstallSelected->click();
                        }
                    } else if (modal) {
                        modal->close();
                    } else if (clicked) {
                        watch.stop();
                        form.close();
                    }
                });
                watch.start();
                QTimer::singleShot(60000, &form, [&] { form.close(); });
                if (started)
                    QTimer::singleShot(0, &form, [&] { started(form); });
                return QApplication::exec();
            };
            EXPECT_EQ(ProgramMain(hooks), 0);
        }
        FinalizeGlobals();
        ResetGlobals();
    }

    void ExpectInstalled() {
        EXPECT_EQ(listed, QStringList{u"nave2.ovm"_s});
        ASSERT_FALSE(installLocation.isEmpty()) << "the install window never listed the file";
        EXPECT_EQ(Read(installLocation + u"Books/nave2.ovm"_s), module);
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes)
            texts.append(box.text);
        EXPECT_TRUE(
            texts.join(u'\n').contains(FormatMessage(GetMessageText("rc_instmod_instsuccess"), {u"1"_s})))
            << texts.join(u'\n').toStdString();
    }

    std::string module;
    QStringList listed;
    QString installLocation;
    QString workingFolder = QDir::currentPath();
};

TEST_F(InstallSwitch, RelativeNameAtAFirstStart) {
    Run({u"-install"_s, u"nave.zip"_s});
    ExpectInstalled();
}

#ifdef ORVANTO_PROGRAM
// The second start, in the folder holding the zip, hands the file to the
// running program (whose current folder is its own) and ends.
TEST_F(InstallSwitch, RelativeNameHandedToTheRunningProgram) {
    QProcess second;
    Run({}, [&](TMainReaderForm&) {
        // The second start looks for the channel in this process's private
        // folder, which earlier tests may have fixed under another runtime
        // folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString temp = GlobalUtils::GetTempFolder();
        if (temp.endsWith(u"/orvanto/"_s))
            environment.insert(u"XDG_RUNTIME_DIR"_s, temp.chopped(9));
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(Root(u"downloads"_s));
        second.start(QStringLiteral(ORVANTO_PROGRAM), {u"-install"_s, u"nave.zip"_s});
    });
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ExpectInstalled();
}
#endif

} // namespace
