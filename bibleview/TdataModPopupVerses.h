#pragma once
// The verse menu the views share: a caption naming given verses of given
// Bibles, Copy, Copy and paste to editor (into a book view that edits a
// user module) and Add to list (into the verse list of a Bible view). One
// menu for the whole program, made on first use and kept until the
// application ends; a view fills it for its verses right before it shows
// it, links its items under an item of its own, or copies the editor items
// into a menu of its own. The verses of the last filling are the ones every
// served menu acts on.
//
// The items that name a view hold the view's window weakly: a view closed
// while the menu is open is skipped.

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QEvent>
#include <QObject>

class IVerseMenuHost;
class QAction;
class QMenu;
class TLabelItem;

// Posted to a book view: its editor pastes the clipboard at its caret.
constexpr int WM_OV_PASTETOEDITOR = 1277;
constexpr QEvent::Type PasteToEditorEvent = QEvent::Type(QEvent::User + WM_OV_PASTETOEDITOR);

class TdataModPopupVerses : public QObject {
    Q_OBJECT
public:
    TdataModPopupVerses();
    ~TdataModPopupVerses() override;

    // The one menu of the program, made on first use.
    static TdataModPopupVerses& Instance();
    // The main window's side; none: no views, no editors, no guide.
    static void SetHost(IVerseMenuHost* host);
    static IVerseMenuHost* Host();

    // Prepares the menu for the ranges in the volumes (none: the Bible the
    // main window showed last or the default one, as the modifier keys
    // choose). With a parent menu, the menu's items are shown in it too.
    void FillPopup(const TBCVRs& ranges, QMenu* parent, const TVolumes& volumes);
    // Fills the menu and adds a copy of each editor item to the target.
    void CopyItemsTo(const TBCVRs& ranges, QMenu* target, const TVolumes& volumes);

    // The handlers of the items.
    void mnuCopyClick();
    void mnuPasteToListClick();
    void SendToEditorClick(QAction* item);
    void AddToViewListClick(QAction* item);
    void ViewItemSelect(QAction* item);
    void mnuSendToEditorClosePopup();

    // What the last filling stored: the ranges as given, every verse of them
    // as a range of its own, and the volumes.
    const TBCVRs& Ranges() const { return FRanges; }
    const TBCVRs& Verses() const { return FVerses; }
    const TVolumes& PopupVolumes() const { return FVolumes; }

    // The menu and its items.
    QMenu* popupVerses;
    TLabelItem* lblVerses;
    QAction* mnuCopy;
    QMenu* mnuSendToEditor;
    QAction* mnuPasteToList;
    QMenu* mnuPasteToListMulti;

private:
    void FillViewItems(QMenu* menu, bool editors);

    TBCVRs FRanges;
    TBCVRs FVerses;
    TVolumes FVolumes;
};

// The packed values the single "Add to list" hands the active view: per
// range the absolute index of its first verse in bits 0..15 and the number
// of verses after it in bits 16..31, so that a range is added whole.
std::vector<std::uint32_t> PackedVerseValues(const TBCVRs& ranges);
