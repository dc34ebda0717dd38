#pragma once
// The verse-list frame a Bible view shows in its verse-list mode: a tool bar
// of list commands on the left, the selector of stored lists over the top of
// a read-only reader that shows the list (rendered by RenderVerseList), or
// the contents page of all lists. What it holds and decides is in
// TVerseListCore (bibleview/VerseListCore.h); the frame shows it, marks the
// current and the hovered entry, and turns the user's input on the reader
// (clicks, keys, wheel, drops, the entry menu) into the core's commands.

#include "bibleview/BibleViewTypes.h"
#include "bibleview/VerseListCore.h"
#include "foundation/base/ovColors.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class IHoverPopup;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QToolBar;
class TBibleMenu;
class TRVDocument;
class TbsPolyglotTranslator;
class TRVStyle;
class TRichView;
class TRichViewEdit;

class TfmVerseList final : public QWidget, public IVerseListFrame, private IVerseListHost {
    Q_OBJECT
public:
    // table: the verse-lists table to use; none: the user data's first one,
    // made when there is none (no user data: nothing is stored).
    explicit TfmVerseList(QWidget* parent = nullptr, TVerseLists* table = nullptr);
    ~TfmVerseList() override;

    // The table a frame uses when none is given.
    static TVerseLists* DefaultTable();

    // ---- The view's interface -----------------------------------------
    QWidget* Widget() override { return this; }
    void ApplyViewSettings(const QString& section) override;
    void SetPixelsPerInch(int ppi) override;
    void SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume) override;
    void LoadList(int listId) override { FCore.LoadList(listId); }
    void RedisplayKeepingScroll() override;
    void AddVerseIndexes(const std::vector<std::uint32_t>& values, const TVolumes& volumes) override {
        FCore.AddVerseIndexes(values, volumes);
    }
    void AddEntry(const TBCVR& range, const TVolumePtr& volume, bool redisplay) override {
        FCore.AddEntry(range, volume, redisplay);
    }
    int Tag() const override { return FTag; }
    void SetTag(int tag) override { FTag = tag; }
    bool AskToSave() override { return FCore.AskToSave(); }

    // ---- Parts and state ----------------------------------------------
    TVerseListCore& Core() { return FCore; }
    TRichViewEdit& Reader() const { return *reader; }
    QComboBox& Selector() const { return *cmbVL; }
    QToolBar& Toolbar() const { return *tlbxVsList; }
    // The menu last built by ShowEntryMenu.
    QMenu* EntryMenu() const { return FEntryMenu.get(); }
    // The id of the list selected in the selector, else -1 (new) or -2
    // (contents page).
    int GetListId() const override;
    // The current entry's range; two zeros when there is none.
    TBCVR GetCurrentRange() const override;
    // Kept equal by the view to its "dbv.show.fmt".
    bool UserFormatting = false;

    void ApplyListChange(TVerseListAction action, int id, const QString& title) override {
        FCore.ApplyListChange(action, id, title);
    }
    // Makes the entry current; with scroll it is placed as
    // "dbv.verse.in.view" says.
    void SelectEntry(int index, bool scroll) override;
    // The entry an item belongs to (its tag's "VLIDX:n"), -1 for none.
    static int EntryIndexOfItem(const TRVDocument& part, int itemNo);
    // The entry under a client point of the reader, -1 for none.
    int EntryIndexAt(const QPoint& client);
    int EntryIndexAtCursor();
    std::string ColumnWidthsText() override;
    // The colour of the current entry's mark.
    TColor CurrentMarkColor() const;

    // ---- Commands -------------------------------------------------------
    // The entry menu for the entry (-1: only the view's items) at a screen
    // point.
    void ShowEntryMenu(int index, const QPoint& globalPos);
    void ZoomBy(bool in);
    void ResetZoom();
    void SetGrabMode(bool on);
    bool GrabMode() const override;
    void CopySelection();
    void CopyContent();
    void CopyReferences();
    void CopyAll();
    void Print() override;
    // The Bible menu for the end of the current entry's passage.
    void ChoosePassageEnd(const QPoint& globalPos);
    void AddVerseByPopup();
    // A key as the reader reports it; key becomes 0 when used.
    void KeyDown(int& key, Qt::KeyboardModifiers modifiers);
    // A link of the reader came under the pointer (-1: none).
    void LinkHover(int jumpId);

    // ---- Hooks and events -------------------------------------------------
    // The shared hover pop-up (set by the view's owner).
    IHoverPopup* HoverPopup = nullptr;
    std::function<void(TfmVerseList*, int ppi)> OnFontChange;
    std::function<void(TfmVerseList*, int verseIndex, const TVolumePtr& volume)> OnShowVerse;
    std::function<void(TfmVerseList*, TVerseListAction action, int id, const QString& title)> OnListChanged;
    std::function<void(TfmVerseList*)> OnActivate;
    std::function<void(TfmVerseList*, const QString& text)> OnWordClick;
    std::function<void(TfmVerseList*)> OnCloseView;
    std::function<void(TfmVerseList*, TBCV first)> OnVLChangeEvent;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // IVerseListHost
    void DisplayList(const TVLRecs& entries, const TVolumes& volumes, bool keepScroll) override;
    void DisplayContents(const TNamedIds& titles) override;
    void StateChanged() override;
    void Zoom(bool in) override { ZoomBy(in); }

    void CreateToolbar();
    void FillSelector();
    void UpdateWheelStep();
    void SetZoom(int ppi);
    bool OverPicture() const;
    void DrawParaBack(QPainter& painter, const TRVDocument& part, int itemNo, const QRect& rect);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int itemNo, int x, int y);
    void MouseUp(Qt::MouseButton button, int x, int y);
    void MouseMove(const QPoint& client, Qt::MouseButtons buttons);
    bool WheelEvent(int delta, Qt::KeyboardModifiers modifiers);
    // The screen point of the current entry's reference for the Menu key.
    QPoint EntryMenuPoint();

    TVerseListCore FCore;
    std::unique_ptr<TRVStyle> FStyle;
    TRichViewEdit* reader = nullptr;
    QComboBox* cmbVL = nullptr;
    QToolBar* tlbxVsList = nullptr;
    QAction *cmdVLContents = nullptr, *cmdVLAdd = nullptr, *cmdVLNew = nullptr, *cmdVLSave = nullptr,
            *cmdVLRename = nullptr, *cmdCopy = nullptr, *cmdCopySelection = nullptr, *cmdCopyContent = nullptr,
            *cmdCopyRefs = nullptr, *cmdCopyDialog = nullptr, *cmdDuplicateList = nullptr, *cmdVLClear = nullptr,
            *cmdVLColumns = nullptr, *cmdVLZoomIn = nullptr, *cmdVLZoomOut = nullptr, *cmdPrint = nullptr,
            *cmdGrabMode = nullptr;
    QLabel* lblVLColumns = nullptr;
    TbsPolyglotTranslator* polTr = nullptr;
    std::unique_ptr<QMenu> FEntryMenu;
    std::unique_ptr<TBibleMenu> FBibleMenu;
    int FTag = 0;
    bool FFillingSelector = false;
    bool FBordersEditable = false;
    bool FGrabbing = false;
    int FGrabStartPos = 0;
    int FGrabStartY = 0;
};
