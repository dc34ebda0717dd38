// The custom welcome page: where its settings come from, what it shows, where
// it stands, the "hide" choice, and that the shade and the view go whatever
// happens while it is up.

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "shell/window/CustomWelcome.h"
#include "shell/api/ShellViews.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/window/uFrmCustomWelcome.h"
#include "shell/views/uFrmDockGuide.h"
#include "shell/uMainReaderForm.h"
#include "store/TDictionary.h"
#include "tests/shell/ShellFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace CustomWelcome;

namespace {

// Serves both as the name of the settings section and as the id of the module used when no other
// is found.
const QString Welcome = QStringLiteral("welcome");

class CustomWelcomeFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Replaces a file of the same name, which the tests use to change welcome.ini half way. The
    // text is on disk when the caller gets the path, since the QFile closes as it goes out of
    // scope.
    QString Write(const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(CustomWelcomeFiles, TheFileOfTheCommandLineComesFirstThenWelcomeIniBesideTheSettings) {
    const QString settings = Write(QStringLiteral("config.ini"), "[welcome]\nmenu=settings\n");
    const QString named = Write(QStringLiteral("named.ini"), "[welcome]\nmenu=named\n");
    const QString noSection = Write(QStringLiteral("other.ini"), "[general]\nmenu=other\n");
    const QString missing = dir.filePath(QStringLiteral("missing.ini"));
    // Null from OpenWelcomeFile means that neither candidate will do, and is shown as
    // "(settings)". The brackets keep it apart from the "settings" that config.ini holds, so
    // opening that file by mistake would be noticed.
    const auto menuOf = [&](const QString& commandLine) {
        const std::unique_ptr<TTntCustomIniFile> file = OpenWelcomeFile(commandLine, settings);
        return file ? file->ReadString(Welcome, QStringLiteral("menu"), QString()) : QStringLiteral("(settings)");
    };

    EXPECT_EQ(menuOf(named), QStringLiteral("named"));
    // This has to come before welcome.ini is written below, as it needs the folder without one.
    EXPECT_EQ(menuOf(QString()), QStringLiteral("(settings)")) << "no welcome.ini yet";
    Write(QStringLiteral("welcome.ini"), "[welcome]\nmenu=beside\n");
    struct Case {
        const char* name;
        QString commandLine;
        const char* menu;
    };
    for (const Case& c : {Case{"the named file", named, "named"}, Case{"none named", QString(), "beside"},
                          Case{"a named file that is not there", missing, "beside"},
                          Case{"a named file without the section", noSection, "beside"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menuOf(c.commandLine), QString::fromLatin1(c.menu));
    }
    // Now both candidates exist but lack the section, so the search must go on past each of them
    // and end with nothing.
    Write(QStringLiteral("welcome.ini"), "[general]\nmenu=beside\n");
    EXPECT_EQ(menuOf(noSection), QStringLiteral("(settings)")) << "a welcome.ini without the section is ignored";
}

TEST(CustomWelcomeRules, MarginsKeepAThirdOfThePageFree) {
    struct Case {
        QRect main;
        int x, y;
        QRect page;
    };
    // A margin counts on both sides. In the first case 1000 - 2 * 100 leaves 800. In the second,
    // three times 300 exceeds 800, so the margin becomes 800 / 4 = 200, giving left 10 + 200 = 210
    // and width 400, while the height keeps its margin of 50. The axes are judged apart, a
    // negative margin counts as 0, and the largest int must not overflow when it is multiplied.
    for (const Case& c : {
             Case{QRect(0, 0, 1000, 700), 100, 50, QRect(100, 50, 800, 600)},
             Case{QRect(10, 20, 800, 600), 300, 50, QRect(210, 70, 400, 500)}, // 900 > 800: a quarter
             Case{QRect(0, 0, 900, 600), 300, 200, QRect(300, 200, 300, 200)}, // exactly a third stays
             Case{QRect(0, 0, 800, 600), 100, 250, QRect(100, 150, 600, 300)},
             Case{QRect(0, 0, 800, 600), -40, 0, QRect(0, 0, 800, 600)},
             Case{QRect(0, 0, 800, 600), 2147483647, 2147483647, QRect(200, 150, 400, 300)},
         }) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(PageBounds(c.main, c.x, c.y), c.page);
    }
}

// Modules found by id, with topics of content or none.
class CustomWelcomeTopics : public ::testing::Test {
protected:
    // Gives null for an unknown id, which ChooseTopic takes as "no such module". The map keeps
    // ownership of what is returned.
    TModule* Find(const QString& id) {
        const auto it = modules.find(id);
        return it == modules.end() ? nullptr : it->second.get();
    }
    TWelcomeTopic Choose(bool forced) {
        return ChooseTopic(welcome, settings, forced, [this](const QString& id) { return Find(id); });
    }
    std::map<QString, std::unique_ptr<TMemDictionary>> modules;
    TTntMemIniFile welcome{QString()};
    TTntMemIniFile settings{QString()};
};

TEST_F(CustomWelcomeTopics, TheModuleTopicAndHideRules) {
    // This is a reference to the pointer inside the map. std::map keeps it valid when "guide" is
    // added, which a hash container would not promise.
    auto& fallback = modules[Welcome] = std::make_unique<TMemDictionary>();
    // The empty topic comes first, so taking simply the first topic would give the wrong id.
    fallback->AddEntry(QStringLiteral("a empty"), "");
    const int withContent = fallback->AddEntry(QStringLiteral("b intro"), "{\\rtf1 Welcome}");
    auto& named = modules[QStringLiteral("guide")] = std::make_unique<TMemDictionary>();
    const int guideTopic = named->AddEntry(QStringLiteral("start"), "{\\rtf1 Start here}");

    // No section: the module "welcome" and its first topic with content.
    TWelcomeTopic shown = Choose(false);
    EXPECT_EQ(shown.Module, fallback.get());
    EXPECT_EQ(shown.TopicId, withContent);

    welcome.WriteString(Welcome, QStringLiteral("module.id"), QStringLiteral("guide"));
    welcome.WriteInteger(Welcome, QStringLiteral("topic.id"), guideTopic);
    shown = Choose(false);
    EXPECT_EQ(shown.Module, named.get());
    EXPECT_EQ(shown.TopicId, guideTopic);

    settings.WriteBool(Welcome, QStringLiteral("hide"), true);
    EXPECT_FALSE(Choose(false).Module) << "hidden at start";
    EXPECT_EQ(Choose(true).Module, named.get()) << "the menu still shows it";

    welcome.WriteString(Welcome, QStringLiteral("module.id"), QStringLiteral("unknown"));
    // The topic id is put back to 0, which asks for no particular topic; the one left from "guide"
    // would otherwise be looked up in "welcome".
    welcome.WriteInteger(Welcome, QStringLiteral("topic.id"), 0);
    EXPECT_EQ(Choose(true).Module, fallback.get()) << "an unknown module gives way to \"welcome\"";
    welcome.WriteInteger(Welcome, QStringLiteral("topic.id"), 999);
    EXPECT_FALSE(Choose(true).Module) << "a topic the module lacks shows nothing";
    // Erasing destroys the module, so fallback must not be used after this line.
    modules.erase(Welcome);
    EXPECT_FALSE(Choose(true).Module);
}

TEST(CustomWelcomePage, HidingWritesTheChoiceOfTheCheckBox) {
    TTntMemIniFile settings{QString()};
    TTntMemIniFile welcome{QString()};
    TfrmCustomWelcome page(nullptr, settings);
    struct Case {
        bool checkedInFile;
        bool hiddenBefore;
        bool startsChecked;
    };
    // The box starts ticked only if the file asks for it and the user has not hidden the page: in
    // the third case the stored "hide" wins over the file's tick.
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.checkedInFile << c.hiddenBefore);
        welcome.WriteBool(Welcome, QStringLiteral("show.on.startup.checked"), c.checkedInFile);
        settings.WriteBool(Welcome, QStringLiteral("hide"), c.hiddenBefore);
        EXPECT_EQ(ShowOnStartupChecked(welcome, settings), c.startsChecked);
    }
    // The setting is the opposite of the box: ticked stores hide = false. The cases above leave
    // hide at true, so the second pass has to change it.
    for (const bool checked : {false, true}) {
        page.show();
        page.chkShowOnStartup->setChecked(checked);
        page.hide();
        EXPECT_EQ(settings.ReadBool(Welcome, QStringLiteral("hide"), !checked), !checked);
    }
}

// A book view that records what the page asks of it.
class TWelcomeBookView : public ShellFakes::TFakeBookView {
public:
    void LoadSettings(TTntCustomIniFile& ini, const QString& section) override {
        loadedFrom = &ini;
        loadedSection = section;
    }
    void SaveSettings(TTntCustomIniFile&, const QString&) override { ++saves; }
    bool IsWelcomePage() const override { return welcomePage; }
    void MarkAsWelcomePage() override { welcomePage = true; }
    // Records the arguments and reports success without showing anything, so the page carries on
    // as if the topic were on screen.
    bool ShowTopic(TModule* module, int topicId, bool, bool force, const TSearchParams*, const QString&) override {
        shownModule = module;
        shownTopic = topicId;
        forced = force;
        return true;
    }
    // Kept as an address, so a test can tell that the view was loaded from the welcome file itself
    // and not from the program's settings.
    TTntCustomIniFile* loadedFrom = nullptr;
    QString loadedSection;
    TModule* shownModule = nullptr;
    int shownTopic = 0;
    bool forced = false;
    bool welcomePage = false;
    int saves = 0;
};

class CustomWelcomeShow : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TMainReaderForm>(settings);
        form->resize(1000, 700);
        form->show();
        topic = module.AddEntry(QStringLiteral("Welcome"), "{\\rtf1 Welcome}");
        welcome.WriteString(Welcome, QStringLiteral("title"), QStringLiteral("Getting started"));
    }
    // The members declared after form, the module among them, would be destroyed before it.
    // Resetting the window here makes its views go while the module they were shown still exists.
    void TearDown() override { form.reset(); }

    TScopedHook<TViewFactories> views{RegisterViewFactories,
                                      ShellFakes::Factories(ShellFakes::Factory<TWelcomeBookView>(
                                          [this](TWelcomeBookView& view) { made = &view; }))};
    TTntMemIniFile settings{QString()};
    TTntMemIniFile welcome{QString()};
    std::unique_ptr<TMainReaderForm> form;
    TMemDictionary module;
    int topic = 0;
    // Becomes null by itself when the view is destroyed, so the tests can check that the view is
    // gone without touching freed memory.
    QPointer<TWelcomeBookView> made;
};

TEST_F(CustomWelcomeShow, ThePageShowsTheTopicOverTheShadedWindowAndLetsTheViewGo) {
    // ShowCustomWelcomePage works with this same page of the window, so a ShowModal set here
    // beforehand is the one it calls.
    TfrmCustomWelcome& page = TfrmCustomWelcome::Ensure(*form);
    bool shaded = false;
    // Stands in for the modal loop, which would wait for a user. The shade can be seen only in
    // here, so its state is noted now and checked after the call returns.
    page.ShowModal = [&] {
        TfrmDockGuide* guide = TfrmDockGuide::Existing();
        shaded = guide && guide->isVisible();
        EXPECT_EQ(page.windowTitle(), QStringLiteral("Getting started"));
        page.show();
        page.close();
    };
    ShowCustomWelcomePage(*form, welcome, module, topic);
    EXPECT_TRUE(shaded);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->loadedFrom, &welcome);
    EXPECT_EQ(made->loadedSection, Welcome);
    EXPECT_EQ(made->shownModule, &module);
    EXPECT_EQ(made->shownTopic, topic);
    EXPECT_TRUE(made->forced);
    // The view is removed by a deferred delete, which waits for an event loop; delivering those
    // events here lets the check for null follow at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(made) << "the page's view goes with its panel";
    EXPECT_TRUE(form->Views().BookViews().isEmpty());
    EXPECT_FALSE(TfrmDockGuide::Existing()->isVisible());
    // The default is true, so a missing key fails too: closing the page must really have written
    // false.
    EXPECT_FALSE(settings.ReadBool(Welcome, QStringLiteral("hide"), true)) << "the box stayed ticked";
}

TEST_F(CustomWelcomeShow, AnErrorWhileThePageIsUpStillRemovesTheShadeAndTheView) {
    TfrmCustomWelcome& page = TfrmCustomWelcome::Ensure(*form);
    // The throw comes at the point where shade and view both exist, so they can go only if the
    // cleanup runs during unwinding as well. The exception must still reach the caller.
    page.ShowModal = [] { throw Exception(QStringLiteral("the page failed")); };
    EXPECT_THROW(ShowCustomWelcomePage(*form, welcome, module, topic), Exception);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(made);
    EXPECT_TRUE(form->Views().BookViews().isEmpty());
    // The guide is hidden and not destroyed, so it must still exist after the error.
    ASSERT_TRUE(TfrmDockGuide::Existing());
    EXPECT_FALSE(TfrmDockGuide::Existing()->isVisible());
}

TEST_F(CustomWelcomeShow, WithoutShadeTheGuideIsNotShown) {
    welcome.WriteBool(Welcome, QStringLiteral("shade.main.window"), false);
    TfrmCustomWelcome& page = TfrmCustomWelcome::Ensure(*form);
    // Starts as true so that the test also fails if ShowModal is never called. A guide that was
    // not created and one that is hidden both count as no shade.
    bool shaded = true;
    page.ShowModal = [&] {
        TfrmDockGuide* guide = TfrmDockGuide::Existing();
        shaded = guide && guide->isVisible();
    };
    ShowCustomWelcomePage(*form, welcome, module, topic);
    EXPECT_FALSE(shaded);
}

} // namespace
