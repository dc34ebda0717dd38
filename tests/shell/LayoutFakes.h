#pragma once
// Views and a window for the layout and dock-site tests: each fake view
// keeps a probe value in its settings section, so a test sees which state
// came back; the window has the toolbars and menus its layout commands
// hang on, and its layout tables in a folder of the test's own.

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/system/MessageBoxService.h"
#include "shell/ShellViews.h"
#include "shell/ovTBXDkPanelsEx.h"
#include "shell/uMainReaderForm.h"
#include "store/TLayouts.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace LayoutFakes {

inline const QString Probe = QStringLiteral("probe");

class TBibleView : public QWidget, public IBibleView {
public:
    QWidget* Frame() override { return this; }
    void SetViewNumber(int) override {}
    void LoadState(TTntCustomIniFile& ini, const QString& section) override {
        Value = ini.ReadString(section, Probe, QString());
        const QString id = ini.ReadString(section, QStringLiteral("dbv.id"), QString());
        if (!id.isEmpty())
            FId = id;
    }
    void SaveState(TTntCustomIniFile& ini, const QString& section) override {
        ini.WriteString(section, Probe, Value);
        ini.WriteString(section, QStringLiteral("dbv.id"), FId);
        QStringList ids;
        for (IBibleView* view : FLinked)
            ids << view->Id();
        ini.WriteString(section, QStringLiteral("dbv.linked.views.ids"), ids.join(u','));
    }
    QString Id() const override { return FId; }
    void SetId(const QString& id) override { FId = id; }
    QList<IBibleView*> LinkedViews() const override { return FLinked; }
    void AddLinkedView(IBibleView* view) override { FLinked << view; }
    void RemoveLinkedView(IBibleView* view) override { FLinked.removeAll(view); }
    bool LinkingOn() const override { return true; }
    void SetSyncEnabled(bool) override {}
    void SetSyncChecked(bool) override {}
    void SetActive(bool) override {}
    bool AskToSave() override {
        ++Asked;
        return MayClose;
    }
    QString Value;
    bool MayClose = true;
    int Asked = 0;

private:
    QString FId;
    QList<IBibleView*> FLinked;
};

template <class Interface>
class TView : public QWidget, public Interface {
public:
    QWidget* Frame() override { return this; }
    void SetViewNumber(int) override {}
    void Load(TTntCustomIniFile& ini, const QString& section) { Value = ini.ReadString(section, Probe, QString()); }
    void Save(TTntCustomIniFile& ini, const QString& section) { ini.WriteString(section, Probe, Value); }
    QString Value;
};

class TBookView : public TView<IBookView> {
public:
    void LoadSettings(TTntCustomIniFile& ini, const QString& section) override { Load(ini, section); }
    void SaveSettings(TTntCustomIniFile& ini, const QString& section) override { Save(ini, section); }
    void CommitEdits() override {
        if (FailToClose)
            throw Exception(QStringLiteral("the edits cannot be committed"));
    }
    void FocusReader() override {}
    TModule* CurrentModule() const override { return Module; }
    int CurrentTopicId() const override { return TopicId; }
    bool FailToClose = false;
    TModule* Module = nullptr;
    int TopicId = 0;
};

class TSearchView : public TView<IBibleSearchView> {
public:
    void LoadSettings(TTntCustomIniFile& ini, const QString& section) override { Load(ini, section); }
    void SaveSettings(TTntCustomIniFile& ini, const QString& section) override { Save(ini, section); }
};

class TBookSearchView : public TView<IBookSearchView> {
public:
    void SetSettingsSection(const QString& section) override { Section = section; }
    void LoadSettings(TTntCustomIniFile& ini) override { Load(ini, Section); }
    void SaveSettings(TTntCustomIniFile& ini) override { Save(ini, Section); }
    void StartSearch() override {}
    QString Section;
};

template <class View>
View* As(IShellView* view) {
    return dynamic_cast<View*>(view);
}

// A window with fake views, its menu bar and view-options toolbar, and
// both layout tables; message boxes answer Answer and are written down.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TViewFactories factories;
        factories.BibleView = [](QWidget* owner) { return Own(new TBibleView, owner); };
        factories.BookView = [](QWidget* owner) { return Own(new TBookView, owner); };
        factories.SearchView = [](QWidget* owner) { return Own(new TSearchView, owner); };
        factories.BookSearchView = [](QWidget* owner) { return Own(new TBookSearchView, owner); };
        previousFactories = RegisterViewFactories(factories);
        previousBoxes = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            boxes << request.text;
            return answer;
        });
        settings = std::make_unique<TTntMemIniFile>(QString());
        users = std::make_unique<TLayouts>(dir.filePath(QStringLiteral("my.lyts.ovm")), nullptr, "layouts", true,
                                           QStringLiteral("mine"));
    }
    void TearDown() override {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMessageBoxHandler(previousBoxes);
        RegisterViewFactories(previousFactories);
    }

    template <class View>
    static View* Own(View* view, QWidget* owner) {
        view->setParent(owner);
        return view;
    }

    TMainReaderForm& Form() {
        if (!form) {
            form = std::make_unique<TMainReaderForm>(*settings);
            form->ShiftHeld = [] { return false; };
            form->OnUserLayouts = [this] { return users.get(); };
            form->OnDefaultLayouts = [this] { return predefined.get(); };
            // The maximise command as the window's own: the panel fills
            // the window or gives it back.
            form->OnMaximizeView = [this](TTbxDockablePanelEx& panel) {
                form->SetMaximizedPanel(form->MaximizedPanel() == &panel ? nullptr : &panel);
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

    static TTbxDockablePanelEx* PanelOf(IShellView* view) { return TMainReaderForm::PanelOf(view->Frame()); }
    static void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    std::unique_ptr<TTntMemIniFile> settings;
    std::unique_ptr<TLayouts> users;
    std::unique_ptr<TLayouts> predefined;
    std::unique_ptr<TMainReaderForm> form;
    TViewFactories previousFactories;
    TMessageBoxHandler previousBoxes;
    int answer = IDYES;
    QStringList boxes;
};

} // namespace LayoutFakes
