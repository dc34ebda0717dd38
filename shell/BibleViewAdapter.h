#pragma once
// The Bible view as the main window sees it: a TfmBibleView behind
// IBibleView. The adapter is a child of the view and goes with it.
//
// The view keeps its own state, id, links and actions; the adapter passes
// the main window's calls on and relays the view's events with itself as
// sender.

#include "shell/api/ShellViews.h"

#include <QObject>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class TfmBibleView;

class TBibleViewAdapter final : public QObject, public IBibleView {
    Q_OBJECT
public:
    explicit TBibleViewAdapter(TfmBibleView& view);
    ~TBibleViewAdapter() override;

    // The adapter of a view, or none.
    static TBibleViewAdapter* Of(const TfmBibleView* view);

    TfmBibleView& View() const { return FView; }
    int ViewNumber() const { return FViewNumber; }
    QAction* SyncAction() const;

    QWidget* Frame() override;
    void SetViewNumber(int number) override { FViewNumber = number; }
    // The section becomes the view's own.
    void LoadState(TTntCustomIniFile& ini, const QString& section) override;
    // An empty section means the view's own; with none at all nothing is
    // written.
    void SaveState(TTntCustomIniFile& ini, const QString& section) override;
    QString Id() const override;
    void SetId(const QString& id) override;
    // Bible views that have an adapter.
    QList<IBibleView*> LinkedViews() const override;
    void AddLinkedView(IBibleView* view) override;
    void RemoveLinkedView(IBibleView* view) override;
    bool LinkingOn() const override;
    void SetSyncEnabled(bool enabled) override;
    void SetSyncChecked(bool checked) override;
    void SetActive(bool active) override;
    bool AskToSave() override;
    // In the Bible or parallel set the view shows (a verse list gives way to
    // its Bible); a view that has shown nothing yet takes its default Bible.
    void GoToVerse(int verseIndex) override;
    // The single view's Bible, else its default one.
    std::shared_ptr<TVolume> Volume() const override;

    QAction* VerseTargetAction() const;
    // The view's events reach the handlers with this adapter as sender.
    void SetEvents(const TBibleViewEvents& events) override;
    QMenu* SyncMenu() const override;
    bool Active() const override;
    bool IsVerseTarget() const override;
    TViewType ViewType() const override;
    int VerseAbsolute() const override;
    void SetVerseAbsolute(int verseIndex) override;
    // A view that has shown nothing yet shows them in its default Bible.
    void ShowReference(const TVsRefArray& refs) override;
    void ShowChapter(const TVsRefArray& refs, const TVolumePtr& volume) override;
    void ShowParallel(const TVsRefArray& refs, const TVolumes& volumes, const QString& text) override;
    void ShowVerseAbsolute(int verseIndex) override;
    void ShowVerseInVolume(int verseIndex, const TVolumePtr& volume) override;
    void GetVolumes(TVolumes& tabs, TVolumes& parallel, TVolumePtr& current, TVolumePtr& defaultVolume) const override;
    void SetReadingPlanSession(const TReadingPlanSession& session) override;
    void TakeReadingPlanSession(const TReadingPlanSession& session) override;
    void ModuleChanged(TModule* module) override;
    void UpdateTabTexts() override;
    void SetDefaultVolume(const TVolumePtr& volume) override;
    void BuildTabBar(const TVolumes& volumes, const TVolumePtr& defaultVolume) override;
    void DropMissingVolumes() override;
    void RefreshIfSamePassage(IBibleView* other) override;
    void RefreshIfShowsVolume(const TVolumePtr& volume) override;
    void RefreshView() override;
    void ApplyColors() override;
    void RefreshIfUserLayerChanged(TModule* module, const TBCVR& range) override;
    void AddVersesToList(const std::vector<std::uint32_t>& verses, const TVolumes& volumes) override;
    void UpdateVolumeTabCaption(const TVolumePtr& volume) override;
    void ApplyListChange(TVerseListAction action, int listId, const QString& title) override;
    void Print() override;
    void ScrollToCurrentVerse() override;
    // Keys and the user's formatting: the key goes to the reader; the
    // formatting switch is the view's "dbv.show.fmt"; the highlights are the
    // user's first file, as the view renders them.
    void ReaderKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool GetSelectionInVerse(int& verseIndex, int& start, int& length) override;
    bool ShowsUserFormatting() const override;
    void SetShowUserFormatting(bool show) override;
    TBibleHL* Highlights() const override;
    // The copy-verses command's range.
    TBCVR SelectedRange() const override;

private:
    class TShellBridge;
    template <class ViewEvent, class Handler>
    void Relay(ViewEvent& event, const Handler& handler);
    TfmBibleView& FView;
    TBibleViewEvents FEvents;
    std::unique_ptr<TShellBridge> FShell;
    int FViewNumber = 0;
};

// A Bible view over the volume manager's Bibles with its default Bible,
// owned by the owner; the main window's Bible-view factory.
IBibleView* MakeBibleView(QWidget* owner);

// Makes MakeBibleView the Bible-view factory, keeping the other kinds'
// factories.
void RegisterBibleViewFactory();
