// "-install FILE" with a name given from the folder the program is started
// in, as a user types "orvanto -install nave.zip" there: the program as
// main() puts it together, at a first start and with the file handed to it
// by a second start of the program. Either way the install window lists the
// archive's module, and "Install selected modules..." puts it in place.

#include "../modules_download/ArchiveTestSupport.h"
#include "../store/VolumeTestSupport.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/versification/ovConst.h"
#include "modules/download/uFrmInstallModules.h"
#include "program/ProgramServices.h"
#include "shell/format/Bookmarks.h"
#include "shell/rules/ShellRulesSettings.h"
#include "shell/uMainReaderForm.h"
#include "shell/window/ProgramMain.h"
#include "store/ModuleFormat.h"
#include "tests/support/ProcessWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

// How long a program the test starts may take to come to a step or to its
// end: the sanitizer build, started beside the whole suite on a busy
// machine. Only a fault waits that long.
constexpr int ProgramBoundMs = 180000;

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
    // has gone, or after ProgramBoundMs.
    void Run(const QStringList& switches, const std::function<void(TMainReaderForm&)>& started = {}) {
        RunProgram(switches, [&](TMainReaderForm& form) {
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
            QTimer::singleShot(ProgramBoundMs, &form, [&] { form.close(); });
            if (started)
                QTimer::singleShot(0, &form, [&] { started(form); });
            return QApplication::exec();
        });
    }

    // Starts the program as main() does, from the folder holding the zip,
    // with the switches and the loop.
    void RunProgram(const QStringList& switches, const std::function<int(TMainReaderForm&)>& loop) {
        Start(switches);
        Config::Write(ShellRulesSettings::kCheckForUpdates, false);
        Config::Write(ShellRulesSettings::kCheckForNewTitles, false);
        QDir::setCurrent(Root(u"downloads"_s));
        {
            TProgramServices services;
            TProgramMainHooks hooks = services.Hooks();
            hooks.RunLoop = loop;
            EXPECT_EQ(ProgramMain(hooks), 0);
        }
        FinalizeGlobals();
        ResetGlobals();
    }

    // A second start of the program with the switches, from the folder
    // holding the zip: the tests' own program (helpers/program_probe.cpp),
    // kept in the fixture's program folder or the one given, so that it
    // runs on the same settings as the program the test runs (or on those
    // of that folder). An install window it runs reports once it lists
    // that many files. The environment's variables given replace this
    // process's; those given empty are unset.
    std::unique_ptr<QProcess> StartSecond(const QStringList& switches, int listed = 0,
                                          const std::map<QString, QString>& variables = {},
                                          const QString& programFolder = QString()) {
        auto second = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PROGRAM_PROBE_FOLDER"_s,
                           programFolder.isEmpty() ? Program().chopped(1) : programFolder);
        environment.insert(u"PROGRAM_PROBE_LISTED"_s, QString::number(listed));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        for (const auto& [variable, value] : variables) {
            if (value.isEmpty())
                environment.remove(variable);
            else
                environment.insert(variable, value);
        }
        second->setProcessEnvironment(environment);
        second->setWorkingDirectory(Root(u"downloads"_s));
        second->start(QStringLiteral(PROGRAM_PROBE), switches);
        return second;
    }

    // The probe's next line of output, waited for up to ProgramBoundMs.
    static QString NextLine(QProcess& process) {
        QElapsedTimer clock;
        clock.start();
        while (!process.canReadLine() && process.state() != QProcess::NotRunning &&
               clock.elapsed() < ProgramBoundMs)
            process.waitForReadyRead(100);
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    // The settings the program starts with: no look for updates.
    void PrepareSettings() {
        Start();
        Config::Write(ShellRulesSettings::kCheckForUpdates, false);
        Config::Write(ShellRulesSettings::kCheckForNewTitles, false);
        FinalizeGlobals();
        ResetGlobals();
    }

    // A zip in the downloads folder holding a book module of the name.
    void WriteModuleZip(const QString& name) {
        TNewModuleInfo info;
        info.Title = name;
        const QString made = Root(u"made/"_s + name + u".ovm"_s);
        ModuleFormat::CreateModuleFile(TModuleKind::Book, made, info);
        WriteTestArchive(Root(u"downloads/"_s + name + u".zip"_s), {"zip"},
                         {{QString(name + u".ovm"_s).toStdString(), Read(made)}});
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

// The second start, in the folder holding the zip, hands the file to the
// running program (whose current folder is its own) and ends.
TEST_F(InstallSwitch, RelativeNameHandedToTheRunningProgram) {
    std::unique_ptr<QProcess> second;
    Run({}, [&](TMainReaderForm&) { second = StartSecond({u"-install"_s, u"nave.zip"_s}); });
    ASSERT_TRUE(second && ProcessEnded(*second, ProgramBoundMs));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    ExpectInstalled();
}

// The program examines a large archive named at its start (tens of
// thousands of entries); two more starts with "-install" meanwhile are
// answered while it examines and end without starting a program, and their
// files are examined after it: all three modules are listed.
TEST_F(InstallSwitch, StartsDuringALongExaminationHandTheirFilesOver) {
    std::vector<TTestArchiveItem> items;
    for (int i = 0; i < 20000; ++i)
        items.emplace_back(QString::asprintf("empty/%05d.txt", i).toStdString(), std::string());
    items.emplace_back("nave2.ovm", module);
    WriteTestArchive(Root(u"downloads/large.zip"_s), {"zip"}, items);
    for (const QString& name : {u"second"_s, u"third"_s})
        WriteModuleZip(name);
    std::vector<std::unique_ptr<QProcess>> senders;
    std::vector<qint64> waited;
    bool answeredWhileExamining = false;
    RunProgram({u"-install"_s, u"large.zip"_s}, [&](TMainReaderForm& form) {
        QTimer watch;
        watch.setInterval(20);
        bool holding = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* window = qobject_cast<TfrmInstallModules*>(modal);
            if (holding)
                return;
            if (!window) {
                if (modal)
                    modal->close();
                return;
            }
            if (window->Examining() && senders.empty()) {
                // In the middle of the examination, from where it lets
                // events through: it is held here until both starts ended.
                holding = true;
                QElapsedTimer clock;
                clock.start();
                for (const QString& name : {u"second.zip"_s, u"third.zip"_s})
                    senders.push_back(StartSecond({u"-install"_s, name}));
                waited.assign(senders.size(), -1);
                while (clock.elapsed() < ProgramBoundMs && std::count(waited.begin(), waited.end(), -1) > 0) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    QThread::msleep(5);
                    for (size_t i = 0; i < senders.size(); ++i)
                        if (waited[i] < 0 && senders[i]->state() == QProcess::NotRunning)
                            waited[i] = clock.elapsed();
                }
                answeredWhileExamining = window->Examining();
                holding = false;
                return;
            }
            // Done: all listed, or (failing) examined without a let-through.
            if (!window->Examining() && window->Queue().isEmpty() &&
                window->lstFiles->count() >= (senders.empty() ? 1 : 3)) {
                for (int i = 0; i < window->lstFiles->count(); ++i)
                    listed.append(window->lstFiles->item(i)->text());
                watch.stop();
                window->close();
                form.close();
            }
        });
        watch.start();
        QTimer::singleShot(ProgramBoundMs, &form, [&] { form.close(); });
        return QApplication::exec();
    });
    ASSERT_EQ(senders.size(), 2u) << "the examination never let events through";
    for (size_t i = 0; i < senders.size(); ++i) {
        EXPECT_GE(waited[i], 0) << "start " << i << " did not end";
        EXPECT_EQ(senders[i]->exitCode(), 0) << senders[i]->readAllStandardError().toStdString();
    }
    EXPECT_TRUE(answeredWhileExamining);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{u"nave2.ovm"_s, u"second.ovm"_s, u"third.ovm"_s}));
}

// "-install" naming a file that is not there, or a folder: at a first
// start the program starts and says so once its window shows; while a
// program runs, the start hands the name over and ends, and the running
// program says so in its window. Either way one program, one box naming
// the path for what it is (a folder is no missing file), and no install
// window.
TEST_F(InstallSwitch, APathThatIsNoFileIsSaidByTheOneProgram) {
    QDir().mkpath(Root(u"downloads/modules"_s));
    const struct {
        const char* name;
        QString given;
        QString said;
        bool running; // a program runs when the start with the file comes
    } cases[] = {
        {"a missing file at a first start", u"missing.zip"_s,
         u"File does not exist: "_s + Root(u"downloads/missing.zip"_s), false},
        {"a missing file while the program runs", u"missing.zip"_s,
         u"File does not exist: "_s + Root(u"downloads/missing.zip"_s), true},
        {"a folder at a first start", u"modules"_s,
         FormatMessage(GetMessageText("rc_instmod_folder"), {Root(u"downloads/modules"_s)}), false},
        {"a folder while the program runs", u"modules"_s,
         FormatMessage(GetMessageText("rc_instmod_folder"), {Root(u"downloads/modules"_s)}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString& said = c.said;
        boxes.clear();
        std::unique_ptr<QProcess> second;
        bool installWindow = false;
        const auto told = [&] {
            return std::any_of(boxes.begin(), boxes.end(),
                               [&](const TMessageBoxRequest& box) { return box.text == said; });
        };
        RunProgram(c.running ? QStringList() : QStringList{u"-install"_s, c.given},
                   [&](TMainReaderForm& form) {
                       if (c.running)
                           second = StartSecond({u"-install"_s, c.given});
                       QTimer watch;
                       watch.setInterval(50);
                       QObject::connect(&watch, &QTimer::timeout, [&] {
                           if (QWidget* modal = QApplication::activeModalWidget()) {
                               installWindow = installWindow || qobject_cast<TfrmInstallModules*>(modal);
                               modal->close();
                           }
                           if (told() && (!second || second->state() == QProcess::NotRunning))
                               form.close();
                       });
                       watch.start();
                       QTimer::singleShot(ProgramBoundMs, &form, [&] { form.close(); });
                       return QApplication::exec();
                   });
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes)
            texts.append(box.text);
        EXPECT_TRUE(told()) << "no box named the path: " << texts.join(u'\n').toStdString();
        EXPECT_FALSE(installWindow);
        if (c.running) {
            ASSERT_TRUE(second && ProcessEnded(*second, 0)) << "the second start did not end: two programs";
            EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        }
    }
}

// An archive whose names are encrypted (a 7z), named by "-install" at a
// first start or handed over by a start while the program runs: Cancel at
// the question for its password leaves it out, and the install window stays
// with the line that says so, as a zip's Cancel at the installation leaves
// it (the window closed without a word).
TEST_F(InstallSwitch, ACancelledPasswordKeepsTheInstallWindowWithItsLine) {
    const QString archive = Root(u"downloads/names.7z"_s);
    MakeEncrypted7z(archive, {{"nave2.ovm", module}}, u"pw"_s, true);
    const QString line = FormatMessage(GetMessageText("rc_instmod_nopassword"), {archive});
    const struct {
        const char* name;
        bool running; // a program runs when the start with the file comes
    } cases[] = {{"a first start", false}, {"a start while the program runs", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        QString shown = u"(the window closed)"_s;
        std::unique_ptr<QProcess> second;
        RunProgram(c.running ? QStringList() : QStringList{u"-install"_s, u"names.7z"_s},
                   [&](TMainReaderForm& form) {
                       if (c.running)
                           second = StartSecond({u"-install"_s, u"names.7z"_s});
                       QTimer watch;
                       watch.setInterval(50);
                       QObject::connect(&watch, &QTimer::timeout, [&] {
                           QWidget* modal = QApplication::activeModalWidget();
                           if (auto* question = qobject_cast<QInputDialog*>(modal)) {
                               ++asked;
                               question->reject();
                               return;
                           }
                           auto* window = qobject_cast<TfrmInstallModules*>(modal);
                           if (window && window->Examining())
                               return;
                           if (window && asked > 0) {
                               shown = window->lblLeftOut->isVisible() ? window->lblLeftOut->text()
                                                                       : u"(no line)"_s;
                               window->close();
                           } else if (modal) {
                               modal->close(); // a first start's welcome screen
                               return;
                           } else if (asked == 0) {
                               return;
                           }
                           watch.stop();
                           form.close();
                       });
                       watch.start();
                       QTimer::singleShot(ProgramBoundMs, &form, [&] { form.close(); });
                       return QApplication::exec();
                   });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(shown.toStdString(), line.toStdString());
        if (c.running) {
            ASSERT_TRUE(second && ProcessEnded(*second, ProgramBoundMs));
            EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        }
    }
}

// A file manager opening three selected module files starts the program
// three times at once, with no program running: one program runs, the
// other two hand their files to it, whatever the timing, and its one
// install window lists all three.
TEST_F(InstallSwitch, StartsMadeTogetherRunOneProgramThatListsEveryFile) {
    PrepareSettings();
    const QStringList names{u"first"_s, u"second"_s, u"third"_s};
    for (const QString& name : names)
        WriteModuleZip(name);
    std::vector<std::unique_ptr<QProcess>> starts;
    for (const QString& name : names)
        starts.push_back(StartSecond({u"-install"_s, name + u".zip"_s}, 3));
    QStringList programs;
    QStringList listed;
    for (size_t i = 0; i < starts.size(); ++i) {
        QProcess& start = *starts[i];
        ASSERT_TRUE(ProcessEnded(start, ProgramBoundMs)) << "start " << i << " did not end";
        EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
        for (const QString& line : QString::fromUtf8(start.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(u"instance: "_s))
                programs.append(line.mid(10));
            else if (line.startsWith(u"listed: "_s))
                listed.append(line.mid(8));
        }
    }
    // One program, the first instance (a portable copy's first instance
    // registers the file types until it ends).
    EXPECT_EQ(programs.join(u'|').toStdString(), "delete-on-exit");
    listed.sort();
    EXPECT_EQ(listed.join(u' ').toStdString(), "first.ovm second.ovm third.ovm");
}

// A plain second start (no file) while the program runs on the same
// settings: the program's window comes to the front (restored from
// minimised, activated) and the start ends without a window of its own.
// When the program cannot be reached (its socket is not there: another
// machine's, or removed), the start says so after the hand-over's patience
// and ends with status 1. Either way the start leaves the settings file to
// the program: a bookmark made in the program is there at the next start
// (two programs each wrote the whole file at their end, the last over the
// other's bookmarks).
TEST_F(InstallSwitch, APlainSecondStartLeavesTheSettingsToTheProgram) {
    const struct {
        const char* name;
        bool reachable;
        int bookmark;
    } cases[] = {
        {"the program answers", true, BCVToVerseIndex(MakeBCV(2, 3, 14))},
        {"the program cannot be reached", false, BCVToVerseIndex(MakeBCV(1, 2, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Program(u"config.ini"_s));
        PrepareSettings();
        std::unique_ptr<QProcess> second;
        QString firstMark = u"none"_s;
        bool settingsLeftAlone = false;
        bool cameForward = false;
        RunProgram({}, [&](TMainReaderForm& form) {
            firstMark = form.InstanceMark();
            form.GoToReferenceSeam(c.bookmark, false, nullptr);
            form.Bookmarks().AddBookmark(-1);
            // The reader went on in another window.
            QWidget other;
            other.show();
            other.activateWindow();
            form.showMinimized();
            QCoreApplication::processEvents();
            if (!c.reachable)
                QFile::remove(InstanceOwnerSocketPath(QByteArray::fromStdString(Read(Program(u"config.ini.instance"_s)))));
            const std::string settings = Read(Program(u"config.ini"_s));
            second = StartSecond({}, 0, {{u"ORVANTO_HANDOVER_PATIENCE_MS"_s, u"2000"_s}});
            QElapsedTimer clock;
            clock.start();
            while (second->state() != QProcess::NotRunning && clock.elapsed() < ProgramBoundMs) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                second->waitForFinished(20);
            }
            settingsLeftAlone = Read(Program(u"config.ini"_s)) == settings;
            if (c.reachable)
                while (!(QApplication::activeWindow() == &form && !form.isMinimized()) &&
                       clock.elapsed() < ProgramBoundMs)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            cameForward = QApplication::activeWindow() == &form && !form.isMinimized();
            form.close();
            return 0;
        });
        EXPECT_EQ(firstMark.toStdString(), "delete-on-exit") << "the first instance";
        ASSERT_TRUE(second && ProcessEnded(*second, 0)) << "the second start did not end: two programs";
        const QString said = QString::fromUtf8(second->readAllStandardError());
        EXPECT_EQ(second->readAllStandardOutput().toStdString(), "") << "it ran as a program";
        EXPECT_TRUE(settingsLeftAlone) << "the second start wrote the settings";
        if (c.reachable) {
            EXPECT_EQ(second->exitCode(), 0) << said.toStdString();
            EXPECT_TRUE(cameForward) << "the program's window did not come to the front";
        } else {
            EXPECT_EQ(second->exitCode(), 1) << said.toStdString();
            // (The terminal gets the message's lines without their CR.)
            const QString told =
                FormatMessage(GetMessageText("rc_instance_not_answering_start"), {Program(u"config.ini"_s)});
            EXPECT_TRUE(QString(said).remove(u'\r').contains(QString(told).remove(u'\r'))) << said.toStdString();
            EXPECT_FALSE(cameForward);
        }
        // The next start finds the bookmark.
        Start();
        EXPECT_EQ(GetConfigIni()->ReadString(u"bookmarks"_s, u"Bookmark1"_s, QString()),
                  QString::number(c.bookmark));
        ResetGlobals();
    }
}

// The program runs one instance for each settings folder, found whatever
// runtime and temporary folders each start sees: deeper ones than a
// socket's address holds, none at all, or others than the program's. A
// start with a file hands it to the program on its settings and ends.
TEST_F(InstallSwitch, AStartFindsTheProgramOfItsSettingsWhateverFoldersEachSees) {
    PrepareSettings();
    const std::map<QString, QString> longRuntime{{u"XDG_RUNTIME_DIR"_s, LongPrivateFolder(u"runtime"_s)}};
    const std::map<QString, QString> longTemp{{u"XDG_RUNTIME_DIR"_s, QString()},
                                              {u"TMPDIR"_s, LongPrivateFolder(u"temp"_s)}};
    const struct {
        const char* name;
        std::map<QString, QString> program, start;
    } cases[] = {
        {"a long runtime folder", longRuntime, longRuntime},
        {"a long temporary folder and no runtime folder", longTemp, longTemp},
        {"the start sees another temporary folder than the program", longRuntime, longTemp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto program = StartSecond({}, 1, c.program);
        ASSERT_EQ(NextLine(*program), u"instance: delete-on-exit"_s)
            << program->readAllStandardError().toStdString();
        auto start = StartSecond({u"-install"_s, u"nave.zip"_s}, 0, c.start);
        ASSERT_TRUE(ProcessEnded(*start, ProgramBoundMs));
        EXPECT_EQ(start->exitCode(), 0) << start->readAllStandardError().toStdString();
        EXPECT_EQ(start->readAllStandardOutput().toStdString(), "") << "it ran as a program";
        EXPECT_EQ(NextLine(*program), u"listed: nave2.ovm"_s);
        ASSERT_TRUE(ProcessEnded(*program, ProgramBoundMs));
    }
}

// Two portable copies with settings folders of their own run at once, each
// the first instance of its settings (neither is "non-unique"), and a
// start with a file goes to the program of its own settings.
TEST_F(InstallSwitch, CopiesWithSettingsOfTheirOwnEachRunTheirInstance) {
    PrepareSettings();
    const QString other = Root(u"other"_s);
    for (const QString& name : {u"compact"_s, u"config.ini"_s, u"Bibles/test.ont"_s})
        Write(other + u'/' + name, Read(Program(name)));
    for (const QString& name : {u"first"_s, u"second"_s})
        WriteModuleZip(name);
    auto first = StartSecond({}, 1);
    ASSERT_EQ(NextLine(*first), u"instance: delete-on-exit"_s) << first->readAllStandardError().toStdString();
    auto second = StartSecond({}, 1, {}, other);
    // The first instance of its settings: not marked, the file types stay
    // registered to the first copy.
    ASSERT_EQ(NextLine(*second).toStdString(), "instance:") << second->readAllStandardError().toStdString();
    const struct {
        QProcess& program;
        QString folder, file, listed;
    } starts[] = {{*second, other, u"second.zip"_s, u"listed: second.ovm"_s},
                  {*first, QString(), u"first.zip"_s, u"listed: first.ovm"_s}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.file.toStdString());
        auto sender = StartSecond({u"-install"_s, start.file}, 0, {}, start.folder);
        ASSERT_TRUE(ProcessEnded(*sender, ProgramBoundMs));
        EXPECT_EQ(sender->exitCode(), 0) << sender->readAllStandardError().toStdString();
        EXPECT_EQ(sender->readAllStandardOutput().toStdString(), "") << "it ran as a program";
        EXPECT_EQ(NextLine(start.program), start.listed);
        EXPECT_TRUE(ProcessEnded(start.program, ProgramBoundMs));
    }
}

} // namespace
