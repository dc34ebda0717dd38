#pragma once
// The clipboard monitor and its window. The monitor listens to the system
// clipboard (QClipboard::dataChanged; on X11 the clipboard, not the
// selection). When another program puts text there, the references in it
// are looked for (ClipboardRefs) and, when there are any, a small tool
// window pops up at the pointer with the text of their verses, without
// taking the keyboard focus. The program's own clipboard writes are
// bracketed by SuspendMonitoring and ResumeMonitoringLater (the hooks of
// markup/tags/ClipboardMonitor.h), so that they do not pop it up.
//
// Settings: section "clipview" (monitor: "disable", "disable.temporarily",
// "maxsize", "chain.reload", "text"; window: "placement", "autoclose",
// "seconds", "cancelonmouse", "closeonmouse", "showed.init.notice",
// "userwidth", "userheight", "ppi", and the saved placement "pos.*").

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"
#include "studytools/clipboard/ClipboardRefs.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;
class QToolBar;
class QToolButton;
class QMenu;
class TRichView;
class TRVStyle;
class TTntCustomIniFile;
class TWindowShadow;
namespace Utils2 {
struct TClipboardMonitorHooks;
}

// What the window needs of the main window; empty members do nothing.
struct TClipboardViewerHost {
    std::function<void(int verseIndex)> GotoVerseIndex;
    std::function<void(const std::vector<uint32_t>& items, const TVolumes& volumes)> AddToActiveVerseList;
    // The Preferences on the page named; true when confirmed with OK.
    std::function<bool(const QString& page)> ShowPreferences;
    // The Bible of the active Bible view and its settings section.
    std::function<TVolumePtr()> ActiveBibleVolume;
    std::function<QString()> ActiveBibleViewSection;
    // Whether another running copy of the program shows its monitor window.
    std::function<bool()> OtherMonitorVisible;
};

class TfrmClipboardViewer : public QWidget {
    Q_OBJECT
public:
    // settings: none for the program's. The window starts hidden; the
    // monitor listens once the events queued at creation are handled (the
    // clipboard's content at start-up is not shown).
    explicit TfrmClipboardViewer(TTntCustomIniFile* settings, TClipboardViewerHost host,
                                 QWidget* parent = nullptr);
    ~TfrmClipboardViewer() override;

    // The clipboard's text (none when it holds no text) and the pointer's
    // position; tests replace them. Each returns the previous one; an empty
    // one asks the system.
    using TTextSource = std::function<std::optional<QString>()>;
    static TTextSource SetClipboardTextSource(TTextSource source);
    using TPointerSource = std::function<QPoint()>;
    static TPointerSource SetPointerSource(TPointerSource source);

    // --- The monitor --------------------------------------------------------
    // Before the program writes the clipboard: pauses the monitor when
    // "disable.temporarily" (inverted while Shift is held) is on.
    void SuspendMonitoring();
    // After the write: the monitor listens again 350 ms later.
    void ResumeMonitoringLater();
    // The clipboard handled as if it had just changed, whatever the pause
    // and "disable" say.
    void ProcessClipboardNow();
    // A change of the clipboard (what dataChanged runs).
    void ClipboardChanged();
    bool Monitoring() const { return FMonitoring; }

    // Hides the window, then shows the references of the text (none found:
    // stays hidden), unless another copy's monitor window is visible.
    void clpViewerText(const QString& text);
    // Copies every verse of every entry and hides the window.
    void CopyFoundVerses();
    // The Bible a reference (0: none) is shown in, by "text".
    TVolumePtr ChooseVolume(TBCV bcv);

    const TClipRefs& Entries() const { return FRefs; }
    int CurrentEntry() const { return FCurrent; }
    TRichView& Reader() const { return *FReader; }
    QLabel& TopLabel() const { return *FTopLabel; }
    QLabel& TranslationLabel() const { return *FTranslation; }
    QProgressBar& Progress() const { return *FProgress; }
    TWindowShadow& Shadow() const { return *FShadow; }

    // --- The window's commands ---------------------------------------------
    void HideMonitor();
    void NextEntry();
    void PrevEntry();
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    int Zoom() const;
    void AppendToVerseList();
    void ShowOptions();
    void CloseClick();
    void ShowAllVersesMenu();
    // A link of the reader ("c", "g" or "l", the entry index, "_0").
    void LinkCommand(const std::string& tag);
    // Moves the shown range of an entry by one verse (up: back); false when
    // it would leave the Bible.
    bool ShiftRange(int entry, int range, bool up);
    // One tick of the auto close (every 100 ms) and of the close on mouse
    // (every 200 ms); the mouse moving over the window.
    void AutoCloseTick();
    void MouseTick();
    void MouseMovedOver();
    bool AutoCloseRunning() const;
    bool MouseWatchRunning() const;
    // The first-use notice (posted to itself when the window shows).
    void ShowInitNotice();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TTntCustomIniFile& Settings() const;
    void BuildWindow();
    void Join();
    void HandleClipboard(bool always);
    bool FindRefs(const QString& text);
    void SetTopNote(const QString& note);
    void RenderEntries();
    void ShowViewer();
    void FitHeight(const QRect& workArea, const QPoint& pointer);
    void StartAutoClose();
    void UpdateHover(const QPoint& client);
    bool WheelOverReader(const QPoint& client, int delta, Qt::KeyboardModifiers modifiers);
    void ApplyZoom(int ppi, bool store);
    void UpdateShadow();

    TTntCustomIniFile* FSettings;
    TClipboardViewerHost FHost;
    bool FMonitoring = false;
    QTimer* FResumeTimer;
    QTimer* FChainTimer;
    QTimer* FTmr;
    QTimer* FTmrMouse;
    ClipboardRefs::TRepeatFilter FRepeat;
    TClipRefs FRefs;
    QString FTruncatedNote; // what the last clipboard text lost to "maxsize"
    int FCurrent = 0;
    int FLastEntry = -1;
    int FAutoClose = 0; // the s of the last showing
    bool FMenuOpen = false;
    bool FFitting = false; // the window's height follows the document
    int FPlacement = 4;
    bool FMouseArmed = false;
    bool FForgetForeground = false;
    QPoint FShownPointer;
    TVolumePtr FShownVolume;
    int FHoverItem = -1;
    uint32_t FBack = 0xFFFFFF;
    std::unique_ptr<TRVStyle> FSheet;
    QWidget* FLeftBar = nullptr; // the drag handle of the window
    QToolBar* FRightBar = nullptr;
    QLabel* FTranslation = nullptr;
    QProgressBar* FProgress = nullptr;
    QLabel* FTopLabel = nullptr;
    QToolButton* FNext = nullptr;
    QToolButton* FPrev = nullptr;
    TRichView* FReader = nullptr;
    QPoint FDragStart;
    std::unique_ptr<Utils2::TClipboardMonitorHooks> FPreviousHooks; // given back at the end
    std::unique_ptr<TWindowShadow> FShadow; // shown with the window, where the desktop blends
    bool FWithoutShadow = false;            // while the Preferences are open
};
