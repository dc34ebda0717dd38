#pragma once
// Fake views and services for the main-window tests. Each fake view is its
// own frame and answers its interface with nothing done; a test derives
// from it and overrides what it records. The Bible view keeps its id and
// the views linked to it, which the main window relies on. The probe views
// keep a value in their settings section, so that a test sees which state
// came back. Factory<View>() makes a view factory; the factories, the study
// tools and a message-box handler are registered for a test with
// TScopedHook, which puts the previous ones back.

#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "shell/ActionList.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/DockSites.h"
#include "shell/views/MaximizedView.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"

#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

namespace ShellFakes {

// The frame of every fake view.
template <class Interface>
class TFakeView : public QWidget, public Interface {
public:
    QWidget* Frame() override { return this; }
    void SetViewNumber(int) override {}
};

class TFakeBibleView : public TFakeView<IBibleView> {
public:
    void LoadState(TTntCustomIniFile&, const QString&) override {}
    void SaveState(TTntCustomIniFile&, const QString&) override {}
    QString Id() const override { return FId; }
    void SetId(const QString& id) override { FId = id; }
    QList<IBibleView*> LinkedViews() const override { return FLinked; }
    void AddLinkedView(IBibleView* view) override { FLinked << view; }
    void RemoveLinkedView(IBibleView* view) override { FLinked.removeAll(view); }
    bool LinkingOn() const override { return false; }
    void SetSyncEnabled(bool) override {}
    void SetSyncChecked(bool) override {}
    void SetActive(bool) override {}
    bool AskToSave() override { return true; }

private:
    QString FId;
    QList<IBibleView*> FLinked;
};

class TFakeBookView : public TFakeView<IBookView> {
public:
    void LoadSettings(TTntCustomIniFile&, const QString&) override {}
    void SaveSettings(TTntCustomIniFile&, const QString&) override {}
    void CommitEdits() override {}
    void FocusReader() override {}
};

class TFakeSearchView : public TFakeView<IBibleSearchView> {
public:
    void LoadSettings(TTntCustomIniFile&, const QString&) override {}
    void SaveSettings(TTntCustomIniFile&, const QString&) override {}
};

class TFakeBookSearchView : public TFakeView<IBookSearchView> {
public:
    void SetSettingsSection(const QString&) override {}
    void LoadSettings(TTntCustomIniFile&) override {}
    void SaveSettings(TTntCustomIniFile&) override {}
    void StartSearch() override {}
};

// --- Probe views: Value kept under "probe" in the view's section ----------------------------------

inline const QString Probe = QStringLiteral("probe");

// Keeps its id under "dbv.id" too, as the real view does.
class TProbeBibleView : public TFakeBibleView {
public:
    void LoadState(TTntCustomIniFile& ini, const QString& section) override {
        Value = ini.ReadString(section, Probe, QString());
        const QString id = ini.ReadString(section, QStringLiteral("dbv.id"), QString());
        if (!id.isEmpty())
            SetId(id);
    }
    void SaveState(TTntCustomIniFile& ini, const QString& section) override {
        ini.WriteString(section, Probe, Value);
        ini.WriteString(section, QStringLiteral("dbv.id"), Id());
    }
    QString Value;
};

// The book view and the Bible search view load and save their settings alike.
template <class Fake>
class TProbeSettings : public Fake {
public:
    void LoadSettings(TTntCustomIniFile& ini, const QString& section) override {
        Value = ini.ReadString(section, Probe, QString());
    }
    void SaveSettings(TTntCustomIniFile& ini, const QString& section) override {
        ini.WriteString(section, Probe, Value);
    }
    QString Value;
};
using TProbeBookView = TProbeSettings<TFakeBookView>;
using TProbeSearchView = TProbeSettings<TFakeSearchView>;

// Its section is the one the main window gives it.
class TProbeBookSearchView : public TFakeBookSearchView {
public:
    void SetSettingsSection(const QString& section) override { Section = section; }
    void LoadSettings(TTntCustomIniFile& ini) override { Value = ini.ReadString(Section, Probe, QString()); }
    void SaveSettings(TTntCustomIniFile& ini) override { ini.WriteString(Section, Probe, Value); }
    QString Section;
    QString Value;
};

// --- Services ----------------------------------------------------------------------------------

class TFakeStudyTools : public IStudyTools {
public:
    void CreateClipboardMonitor(QWidget*) override {}
    void StartSpellChecker() override {}
    void WaitForSpellDictionaries() override {}
};

// --- Factories and helpers -----------------------------------------------------------------------

// A factory of the view's kind: the view is made with the frame's owner and
// handed to the setup, when there is one, before the main window sees it.
template <class View>
auto Factory(std::function<void(View&)> setup = {}) {
    return [setup = std::move(setup)](QWidget* owner) {
        auto* view = new View;
        view->setParent(owner);
        if (setup)
            setup(*view);
        return view;
    };
}

// The factories given, each in the place of the kind of view it makes; a
// kind left out makes no view.
template <class... Makers>
TViewFactories Factories(Makers... makers) {
    TViewFactories factories;
    const auto place = [&factories](auto maker) {
        using View = std::remove_pointer_t<std::invoke_result_t<decltype(maker), QWidget*>>;
        if constexpr (std::is_base_of_v<IBibleView, View>)
            factories.BibleView = std::move(maker);
        else if constexpr (std::is_base_of_v<IBookView, View>)
            factories.BookView = std::move(maker);
        else if constexpr (std::is_base_of_v<IBibleSearchView, View>)
            factories.SearchView = std::move(maker);
        else {
            static_assert(std::is_base_of_v<IBookSearchView, View>, "not a view factory");
            factories.BookSearchView = std::move(maker);
        }
    };
    (place(std::move(makers)), ...);
    return factories;
}

// The main window over the settings, as the tests make it: Shift is not
// held, 1000 x 700; the test shows it.
inline std::unique_ptr<TMainReaderForm> NewForm(TTntCustomIniFile& settings) {
    auto form = std::make_unique<TMainReaderForm>(settings);
    form->Views().ShiftHeld = [] { return false; };
    form->resize(1000, 700);
    return form;
}

// The fake behind an interface the main window handed out.
template <class View>
View* As(IShellView* view) {
    return dynamic_cast<View*>(view);
}

inline TTbxDockablePanelEx* PanelOf(IShellView* view) {
    return TViewHost::PanelOf(view->Frame());
}

// Closes the view's panel as the user does and lets the panel go.
inline void Close(IShellView* view) {
    PanelOf(view)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace ShellFakes
