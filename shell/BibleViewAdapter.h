#pragma once
// The Bible view as the main window sees it: a TfmBibleView behind
// IBibleView. The adapter is a child of the view and goes with it.
//
// What the view has no place for yet the adapter keeps: the view's number,
// its unique id, its linked views, its "Synchronize with" action (actSync,
// whose submenu lists the other views) and its verse-target switch
// (actVerseTarget), both on the view's toolbar. Its saved state is the part of the view's section that the view
// can show today: the passage (view type, volume, verse, the parallel sets
// and their arrangement), zoom, column widths, the hand tool, the notes
// highlighting, the id, the linking and the verse-target switch. Keys it does not know are left as
// they are in the section.

#include "shell/ShellViews.h"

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
    QAction* SyncAction() const { return FSync; }

    QWidget* Frame() override;
    void SetViewNumber(int number) override { FViewNumber = number; }
    // The section becomes the view's own.
    void LoadState(TTntCustomIniFile& ini, const QString& section) override;
    // An empty section means the view's own; with none at all nothing is
    // written.
    void SaveState(TTntCustomIniFile& ini, const QString& section) override;
    QString Id() const override { return FId; }
    void SetId(const QString& id) override { FId = id; }
    QList<IBibleView*> LinkedViews() const override { return FLinked; }
    void AddLinkedView(IBibleView* view) override;
    void RemoveLinkedView(IBibleView* view) override { FLinked.removeAll(view); }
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

    QAction* VerseTargetAction() const { return FVerseTarget; }
    // The view's events reach the handlers with this adapter as sender.
    void SetEvents(const TBibleViewEvents& events) override;
    QMenu* SyncMenu() const override { return FSyncMenu; }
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
    // The copy-verses command's range.
    TBCVR SelectedRange() const override;

private:
    class TShellBridge;
    template <class ViewEvent, class Handler>
    void Relay(ViewEvent& event, const Handler& handler);
    TfmBibleView& FView;
    QAction* FSync;
    QMenu* FSyncMenu;
    QAction* FVerseTarget;
    TBibleViewEvents FEvents;
    std::unique_ptr<TShellBridge> FShell;
    int FViewNumber = 0;
    QString FId;
    QList<IBibleView*> FLinked;
    // The parallel sets as last read, kept for the arrangement the view has
    // not shown since.
    QString FParallelHor, FParallelVer;
};

// A Bible view over the volume manager's Bibles with its default Bible,
// owned by the owner; the main window's Bible-view factory.
IBibleView* MakeBibleView(QWidget* owner);

// Makes MakeBibleView the Bible-view factory, keeping the other kinds'
// factories.
void RegisterBibleViewFactory();
