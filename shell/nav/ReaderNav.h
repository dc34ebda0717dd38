#pragma once
// Verse navigation in the main window: the reference box (txtVRef on
// tlbxVerseRef) with its candidates and choice, the passage shown in the
// verse targets or the active Bible view, verse links clicked in a Bible
// view, the status bar, and the shared reading state (the verse, the kind
// of view and the Bible last shown, and the default Bible) that follows a
// Bible view's change of passage. The views come from the view host; what
// follows the passage in the rooms above is told through the hooks.

#include "bibleview/rules/BibleViewType.h"
#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class IBibleView;
class QLabel;
class QMainWindow;
class QStatusBar;
class QToolBar;
class TActionList;
class TTntCustomIniFile;
class TVerseMenuHost;
class TVerseSelectEdit;
class TViewHost;
struct TReadingPlanSession;
struct TTypedProposal;

class TReaderNav : public QObject {
public:
    TReaderNav(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TViewHost& views);
    ~TReaderNav() override;

    // --- Components ----------------------------------------------------------------------------
    // The status bar: hints and status texts, the dictionary word and the
    // commentary verse of the book views, the active Bible view and the
    // current verse.
    void BuildStatusBar();
    QStatusBar* stBar = nullptr;
    QLabel* stBarMain = nullptr;
    QLabel* stBarDct = nullptr;
    QLabel* stBarCmt = nullptr;
    QLabel* stBarActiveBV = nullptr;
    QLabel* stBarCurVerse = nullptr;
    // Shown while the clipboard monitor is switched off.
    QLabel* stBarClip = nullptr;
    // The reference box on its toolbar, and F4 to it.
    void BuildReferenceBox();
    QToolBar* tlbxVerseRef = nullptr;
    TVerseSelectEdit* txtVRef = nullptr;
    // Clicks on the current verse and the box's focus reach their handlers,
    // and the box keeps the window's focus while a floating view is active.
    void WatchControls();
    // The Bible views' verse menus ask the window through it (registered
    // while it exists).
    void HostVerseMenus();

    // --- The reference box -----------------------------------------------------------------------
    // Candidates for the typed text (a bare chapter and verse offers the
    // current book's passage first) and the chosen one.
    void txtVRefPopulate(TVerseSelectEdit& sender, const QString& text, std::vector<TTypedProposal>& items);
    void txtVRefSelectedItem(TVerseSelectEdit& sender, const std::vector<TTypedProposal>& items, int index);
    void BibleMenuVerseClick(int book, int chapter, int verse);
    void txtVRefEnter();
    // Another window became active: a floating view keeps the reference box
    // as the window's focus.
    void FormDeactivate(QWidget* nowActive);
    // A click on the current verse copies it (Ctrl: its first verse only).
    void stBarCurVerseClick();
    // Whether Ctrl is held (verse links, the search command, the load time);
    // none: as the keyboard says.
    std::function<bool()> CtrlHeld;

    // --- Going to a passage ------------------------------------------------------------------------
    // Shows the references in the verse targets (when asked and there are
    // any) or in the active Bible view, made first when there is none; with
    // a reading of a plan and a Bible when given.
    void GoToReference(const TVsRefArray& refs, bool useVerseTargets, const TReadingPlanSession* session,
                       const TVolumePtr& volume);
    // The active Bible view (else the first) goes to an absolute verse
    // (reference box, Bible tree, the Bible menu).
    void GoToVerse(int verseIndex);
    // The verse in the verse targets (else the active view), the window
    // restored and brought to the front.
    void GotoVerseIndex(int verseIndex);
    // A verse link clicked in a Bible view: to the verse targets, with Ctrl
    // to the next view, else left to the view.
    void BibleViewVerseLink(IBibleView* source, TBCV bcv, bool& handled, const TVolumePtr& volume);
    void BibleTreeShowBCV(TBCV bcv);
    // Makes a first Bible view when there is none and takes the first as
    // active when none is.
    void EnsureActiveBibleView();
    IBibleView* GetOrCreateActiveBibleView();
    // "tlbx." + the active Bible view's name, else the Bible-view template.
    QString GetActiveBibleViewSection() const;

    // --- The passage shown ---------------------------------------------------------------------
    // A Bible view shows another passage: linked views follow and its panel's
    // caption shows it; when it is the active view, the caption, the status
    // bar and the box show it too, and (unless a view follows or the verse
    // targets move) the reading state, the Bible tree, the formatting
    // commands, the search views and the book views follow.
    void SyncToVerse(IBibleView* sender, const TVsRef& vsRef, const TVolumePtr& volume, TViewType viewType);
    // The book views' places in the status bar.
    void ShowBookVerse(const TBCVR& range);
    // "_LANG_CHANGE_": the last word again, in the new language.
    void ShowBookWord(const QString& text);
    // The status texts again in the language now chosen.
    void RetranslateStatus();
    // Added to the window's caption after the passage.
    QString CaptionSuffix() const;
    // The executable's file name the caption suffix is judged on; by
    // default the running one's.
    static void SetCaptionFileName(const QString& fileName);
    // Process-wide: raised while a linked view follows another; set while
    // the verse targets are moved.
    static int SyncDepth();
    static bool VerseTargetNavigation();

    // --- The reading state -------------------------------------------------------------------------
    // The verse, the kind of view and the Bible last shown (the Bible by a
    // single-Bible view), and the default Bible.
    TVsRef GetCurrentVerse() const { return FCurrentVerse; }
    TViewType CurrentViewType() const { return FCurrentViewType; }
    TVolumePtr CurrentVolume() const;
    TVolumePtr DefaultVolume() const;
    // A Bible view made the Bible the default one: the store and the other
    // views take it.
    void SetDefaultVolume(IBibleView* sender, const TVolumePtr& volume);
    // The default Bible of the settings applied again after new modules.
    void RestoreDefaultVolume();
    // After the set of Bibles changed.
    void RefreshBibleViewVolumes();

    // --- What follows the passage in the rooms above; each is called when set ---------------------
    // The Bible tree follows the Bible shown (none: a view of several).
    std::function<void(const TVolumePtr& volume)> OnBibleFollowed;
    // The Bible-text formatting commands follow the kind of view.
    std::function<void()> OnViewTypeFollowed;

private:
    void ShowReferenceBoxVerse();
    // The next passage shown takes away the status bar's word that a typed
    // reference named no passage; what it showed before comes back.
    void ClearUnknownReference();
    void ShowInVerseTargets(int verseIndex, const TVolumePtr& volume);
    void SetViewCaption(IBibleView* view, const QString& text);
    // The reader of the active view takes the focus again, unless the box
    // keeps it.
    void RefocusActiveView();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QMainWindow& FWindow;
    TTntCustomIniFile& FSettings;
    TActionList& FActions;
    TViewHost& FViews;
    TVolumePtr FCurrentVolume;
    TVolumePtr FDefaultVolume;
    TViewType FCurrentViewType = TViewType::vtSingle;
    TVsRef FCurrentVerse;
    QString FLastWordStatus;
    QString FUnknownReferenceText;
    QString FTextBeforeUnknownReference;
    std::unique_ptr<TVerseMenuHost> FVerseMenuHost;
    QPointer<QObject> FWatchedLabel;
    QPointer<QObject> FWatchedEdit;
    QMetaObject::Connection FFocusWatch;
};
