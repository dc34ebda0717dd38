#pragma once
// The views the main window hosts, as the main window sees them: four small
// interfaces over the Bible view, the book view, the Bible search view and
// the book search view, and the factories that make them. The libraries
// that build the views register their factories (app/ does it at start-up);
// a kind without a factory makes no view.
//
// A view is a frame widget (Frame) that its dockable panel owns; the
// interface object lives exactly as long as that frame (the frame itself
// implements it, or an adapter that the frame owns).

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QMainWindow;
class QWidget;
class TModule;
class TTntCustomIniFile;
class TVolume;

class IShellView {
public:
    virtual ~IShellView() = default;
    virtual QWidget* Frame() = 0;
    // The number the main window gave it (its tag, or its view number).
    virtual void SetViewNumber(int number) = 0;
};

// The Bible view (its adapter).
class IBibleView : public IShellView {
public:
    virtual void LoadState(TTntCustomIniFile& ini, const QString& section) = 0;
    virtual void SaveState(TTntCustomIniFile& ini, const QString& section) = 0;
    // The id other views link to it by; restored by LoadState.
    virtual QString Id() const = 0;
    virtual void SetId(const QString& id) = 0;
    // The views it synchronises with.
    virtual QList<IBibleView*> LinkedViews() const = 0;
    virtual void AddLinkedView(IBibleView* view) = 0;
    virtual void RemoveLinkedView(IBibleView* view) = 0;
    // Its linking is switched on.
    virtual bool LinkingOn() const = 0;
    // Its "Synchronize with" action.
    virtual void SetSyncEnabled(bool enabled) = 0;
    virtual void SetSyncChecked(bool checked) = 0;
    // Its published Active.
    virtual void SetActive(bool active) = 0;
    // Its verse list agrees to be closed (saved or not).
    virtual bool AskToSave() = 0;
    // Shows the chapter of the absolute verse index with the verse in view.
    virtual void GoToVerse(int /*verseIndex*/) {}
    // The Bible it shows (the reference box reads its book names, the Bible
    // tree hovers and drags its verses); none when it has none.
    virtual std::shared_ptr<TVolume> Volume() const { return nullptr; }
    // Called after it has shown another passage or another Bible.
    virtual void SetOnViewChanged(std::function<void()> /*handler*/) {}
    // The absolute index of the verse it shows; 0 when it shows none.
    virtual int CurrentVerse() const { return 0; }
    // Shows the verse in that Bible.
    virtual void ShowVerseInVolume(int /*verseIndex*/, const std::shared_ptr<TVolume>& /*volume*/) {}
    // Runs its print command.
    virtual void Print() {}
    // Brings its current verse into view (after the window got its size).
    virtual void ScrollToCurrentVerse() {}
    // Renews the texts of its tabs (after a change of language).
    virtual void UpdateTabTexts() {}
};

class IBookView : public IShellView {
public:
    virtual void LoadSettings(TTntCustomIniFile& ini, const QString& section) = 0;
    virtual void SaveSettings(TTntCustomIniFile& ini, const QString& section) = 0;
    // Commits pending edits (when a layout replaces the view).
    virtual void CommitEdits() = 0;
    // Its reader takes the keyboard focus.
    virtual void FocusReader() = 0;
    // The view's own top toolbar area, where the formatting toolbar goes
    // while the view floats; none when it has none.
    virtual QMainWindow* TopDock() { return nullptr; }
    // The view of the custom welcome page, which is neither saved nor freed
    // when its panel closes.
    virtual bool IsWelcomePage() const { return false; }
    // The module it shows; none when it shows none.
    virtual TModule* Module() const { return nullptr; }
    // Shows the module's topic.
    virtual void ShowTopic(TModule* /*module*/, int /*topicId*/) {}
    // Runs its print command.
    virtual void Print() {}
};

class IBibleSearchView : public IShellView {
public:
    virtual void LoadSettings(TTntCustomIniFile& ini, const QString& section) = 0;
    virtual void SaveSettings(TTntCustomIniFile& ini, const QString& section) = 0;
};

class IBookSearchView : public IShellView {
public:
    // The section of its own settings ("tlbx." + its frame name).
    virtual void SetSettingsSection(const QString& section) = 0;
    virtual void LoadSettings(TTntCustomIniFile& ini) = 0;
    virtual void SaveSettings(TTntCustomIniFile& ini) = 0;
    // Runs its search.
    virtual void StartSearch() = 0;
};

// Each makes a view whose frame has the given owner.
struct TViewFactories {
    std::function<IBibleView*(QWidget* owner)> BibleView;
    std::function<IBookView*(QWidget* owner)> BookView;
    std::function<IBibleSearchView*(QWidget* owner)> SearchView;
    std::function<IBookSearchView*(QWidget* owner)> BookSearchView;
};

// The process-wide registry; RegisterViewFactories returns the previous one.
TViewFactories RegisterViewFactories(TViewFactories factories);
const TViewFactories& ViewFactories();
