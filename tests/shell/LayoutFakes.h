#pragma once
// Views and a window for the layout and dock-site tests: each fake view
// keeps a probe value in its settings section, so a test sees which state
// came back; the window has the toolbars and menus its layout commands
// hang on, and its layout tables in a folder of the test's own.

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/system/MessageBoxService.h"
#include "shell/api/ShellViews.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/layouts/WindowLayouts.h"
#include "store/TLayouts.h"
#include "tests/shell/ShellFakes.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace LayoutFakes {

using ShellFakes::As;
using ShellFakes::PanelOf;
using ShellFakes::Probe;

// Saves the ids of the views linked to it too, and counts the questions
// to save its verse list.
class TBibleView : public ShellFakes::TProbeBibleView {
public:
    void SaveState(TTntCustomIniFile& ini, const QString& section) override {
        TProbeBibleView::SaveState(ini, section);
        QStringList ids;
        for (IBibleView* view : LinkedViews())
            ids << view->Id();
        ini.WriteString(section, QStringLiteral("dbv.linked.views.ids"), ids.join(u','));
    }
    bool LinkingOn() const override { return true; }
    bool AskToSave() override {
        ++Asked;
        return MayClose;
    }
    int VerseAbsolute() const override { return Verse; }
    void ShowVerseAbsolute(int verse) override { Verse = verse; }
    bool MayClose = true;
    int Asked = 0;
    int Verse = 0;
};

class TBookView : public ShellFakes::TProbeBookView {
public:
    void CommitEdits() override {
        if (FailToClose)
            throw Exception(QStringLiteral("the edits cannot be committed"));
    }
    TModule* CurrentModule() const override { return Module; }
    int CurrentTopicId() const override { return TopicId; }
    bool FailToClose = false;
    TModule* Module = nullptr;
    int TopicId = 0;
};

using TSearchView = ShellFakes::TProbeSearchView;
using TBookSearchView = ShellFakes::TProbeBookSearchView;

// A window with fake views, its menu bar and view-options toolbar, and
// both layout tables; message boxes answer Answer and are written down.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        settings = std::make_unique<TTntMemIniFile>(QString());
        users = std::make_unique<TLayouts>(dir.filePath(QStringLiteral("my.lyts.ovm")), nullptr, "layouts", true,
                                           QStringLiteral("mine"));
    }
    void TearDown() override {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TMainReaderForm& Form() {
        if (!form) {
            form = std::make_unique<TMainReaderForm>(*settings);
            form->Views().ShiftHeld = [] { return false; };
            form->Layouts().OnUserLayouts = [this] { return users.get(); };
            form->Layouts().OnDefaultLayouts = [this] { return predefined.get(); };
            // The maximise command as the window's own: the panel fills
            // the window or gives it back.
            form->Views().OnMaximizeView = [this](TTbxDockablePanelEx& panel) {
                form->Views().SetMaximizedPanel(form->Views().MaximizedPanel() == &panel ? nullptr : &panel);
            };
            form->tlbxMainMenu = new QMenuBar(form.get());
            form->tlbxMainMenu->addMenu(QStringLiteral("View"))->setObjectName(QStringLiteral("mnuView"));
            form->tlbxApp = new QToolBar(form.get());
            form->BuildLayoutsAndDockCommands();
            form->resize(1000, 700);
            form->show();
        }
        return *form;
    }

    // The predefined table with the rows given (name, text), ids from 1.
    void Predefined(const QList<std::pair<QString, QString>>& rows) {
        predefined = std::make_unique<TLayouts>(dir.filePath(QStringLiteral("default.layouts.ovm")), nullptr,
                                                "layouts", true, QStringLiteral("predefined"));
        for (const auto& [name, text] : rows)
            predefined->AddLayout(name, text, false);
    }

    static void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    std::unique_ptr<TTntMemIniFile> settings;
    std::unique_ptr<TLayouts> users;
    std::unique_ptr<TLayouts> predefined;
    int answer = IDYES;
    QStringList boxes;
    TScopedHook<TViewFactories> views{
        RegisterViewFactories,
        ShellFakes::Factories(ShellFakes::Factory<TBibleView>(), ShellFakes::Factory<TBookView>(),
                              ShellFakes::Factory<TSearchView>(), ShellFakes::Factory<TBookSearchView>())};
    TScopedHook<TMessageBoxHandler> boxHook{SetMessageBoxHandler, [this](const TMessageBoxRequest& request) {
                                                boxes << request.text;
                                                return answer;
                                            }};
    std::unique_ptr<TMainReaderForm> form;
};

} // namespace LayoutFakes
