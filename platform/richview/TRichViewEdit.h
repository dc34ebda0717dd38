#pragma once
// The rich-text editor: the view made editable. What the user changes in
// the QTextDocument is read back into the document (Document(), and every
// call that answers in items) with the styles, tags, checkpoints and names
// the items had; typed text joins the item it is typed into, pasted content
// (the native format, RTF, HTML or text) keeps or gets styles of the sheet.
// Undo groups gather several changes into one undo step.

#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/TRichView.h"

#include <QTextCursor>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QTextBlock;
class QTextCharFormat;
class QTimer;

// The table commands of the editor.
enum class TRVTableCommand : std::uint8_t {
    InsertRowAbove,
    InsertRowBelow,
    InsertColLeft,
    InsertColRight,
    DeleteRows,
    DeleteCols,
    DeleteTable,
    MergeCells,
    SplitCells,
};
enum class TRVTableSelect : std::uint8_t { Cell, Row, Column, Table };

// The table the caret is in (the innermost one) and the cells the commands
// act on: the selected ones, else the caret's (a merged cell with its spans).
struct TRVTableSpot {
    TRVDocument* Part = nullptr; // the part that holds the table
    int ItemNo = 0;
    TRVTableItem* Table = nullptr;
    int Row = 0, Col = 0, RowCount = 1, ColCount = 1;
};

class TRichViewEdit : public TRichView, public TRVLinearEditor {
    Q_OBJECT
public:
    explicit TRichViewEdit(QWidget* parent = nullptr);
    ~TRichViewEdit() override;

    void Clear() override;

    // Linear positions (ovRVLinearW.h). There is one caret for the whole
    // document: the current list is the part that holds the selection.
    TRVDocument& RootList() override;
    TRVDocument& CurrentList() override;
    bool CaretItem(int& item, int& offset) override;
    bool SelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) override;
    bool TableCellSelection(int& tableItem, int& row, int& col, int& rowOffset, int& colOffset) override;
    void BeginEditing(TRVDocument& list) override;
    void SetSelection(int startItem, int startOffset, int endItem, int endOffset) override;
    void SelectTableCells(int tableItem, int row, int col, int rowOffset, int colOffset) override;
    void Repaint() override;

    // Text style at the caret (of the text typed next) and its paragraph's
    // style.
    int CurTextStyleNo();
    void SetCurTextStyleNo(int styleNo);
    int CurParaStyleNo();
    // The text style for the selection (or for the text typed next when
    // there is none); tags, checkpoints and names stay.
    void ApplyTextStyle(int styleNo);
    // The paragraph style for every paragraph the selection touches.
    void ApplyParaStyle(int paraNo);
    // Inserts text at the caret, replacing the selection: in the format at
    // the caret, or as a new item of the current text style with a tag (and
    // a copy of the checkpoint when one is given).
    void InsertText(const QString& text);
    void InsertStringTag(const QString& text, const std::string& tag, const TRVCheckpoint* checkpoint = nullptr);
    // Inserts a document part (its styles must be of this sheet) at the
    // caret, replacing the selection.
    void InsertDocument(TRVDocument& part);
    void DeleteSelection();
    // Gives the selected text items the tag (setting or removing a link).
    void SetSelectionTag(const std::string& tag);
    // Gives every piece of selected text the style that convert answers for
    // its style (a style of the sheet; any other answer leaves the piece as
    // it is); tags, checkpoints and names stay.
    void ApplyStyleConversion(const std::function<int(int styleNo)>& convert);
    // Every paragraph the selection touches (the caret's one without a
    // selection) gets the paragraph style that convert answers for its
    // style (a style of the sheet; any other answer leaves it), in one step.
    void ApplyParaConversion(const std::function<int(int paraNo)>& convert);
    // Inserts a copy of the picture at the caret, replacing the selection.
    void InsertPicture(const TRVPictureItem& picture);

    // Lists. ToggleList makes every paragraph the selection touches (or the
    // caret's) a paragraph of a list of the kind, or, when all of them
    // already are, takes them out of their lists; one undo step. For a
    // numbered kind every numbered kind counts as the kind (a paragraph
    // numbered in letters keeps them).
    // CurListKind is the kind of the list of the caret's paragraph.
    void ToggleList(TRVListKind kind);
    TRVListKind CurListKind() const;
    // The level (0 the outermost) of the caret's paragraph in its list.
    int CurListLevel() const;
    // Every paragraph the selection touches (breaks skipped) gets the list
    // kind (None: out of its list) and start number, and the level when it
    // is 0 or more (else each keeps its own); one undo step. False when
    // nothing changed.
    bool ApplyListFormat(TRVListKind kind, int start, int level = -1);
    // The list paragraphs the selection touches go delta levels down (more
    // indented) or up, each taking the kind of the last paragraph of its new
    // level before it in its list, when there is one; one undo step. Tab and Shift+Tab do it at the start
    // of a list paragraph or over several paragraphs. False when none is in
    // a list.
    bool ChangeListLevel(int delta);

    // Tables. The commands act on the table at the caret (TRVTableSpot);
    // each one that changes something is one undo step, and all answer
    // false when they change nothing (no table at the caret, a merge of a
    // single cell...). Inserted rows and columns come before or after the
    // cells; deleting every row or column deletes the table; merging joins
    // the selected rectangle into its first cell, content and all; splitting
    // makes every merged cell of the selection single again.
    bool TableAtCaret(TRVTableSpot& spot);
    bool TableCommand(TRVTableCommand command);
    // Selects the caret's cell (its content), its row, its column or the
    // whole table.
    bool SelectInTable(TRVTableSelect what);
    // The cells of the spot (each merged cell once) get change, which may
    // add styles to the sheet for their content; one step, the selection
    // kept.
    bool ChangeCells(const std::function<bool(TRVTableCell& cell, TRVStyle& sheet)>& change);
    // The table at the caret gets change (its properties); one step.
    bool ChangeTable(const std::function<bool(TRVTableItem& table)>& change);
    // The cells' vertical alignment and, when given, the alignment of
    // their paragraphs.
    bool AlignCells(TRVCellVAlign vertical, std::optional<TRVAlignment> horizontal);

    // Protections. What the user types, deletes, cuts, pastes or drops
    // respects the styles' protections: text of a style with
    // rvprModifyProtect is not changed (an item of it may go as a whole),
    // an item of a style with rvprDeleteProtect is not removed as a whole,
    // a paragraph beginning with rvprParaStartProtect text is not joined to
    // the one before, a paragraph of a read-only style is not changed, and
    // ApplyTextStyle / ApplyStyleConversion leave rvprStyleProtect text as
    // it is. An edit that would break one is dropped whole. The program's
    // own insertions (InsertText, InsertDocument...) are not checked.
    // EditAllowed answers for removing the document range [from, to) and,
    // with inserting, putting text in its place.
    bool EditAllowed(int from, int to, bool inserting) const;

    // Replacing found text. ReplaceSelection puts the replacement in place
    // of the selection when the selection is an occurrence of the text (as
    // SelectionMatches says) and answers whether it did. ReplaceAll puts it
    // in place of every occurrence in the document, table cells included,
    // in one undo step, and answers how many it replaced. The replacement
    // takes the format of the text it replaces; occurrences the protections
    // keep (EditAllowed) stay.
    bool ReplaceSelection(const QString& text, const QString& replacement, const TRVSearchOptions& options);
    int ReplaceAll(const QString& text, const QString& replacement, const TRVSearchOptions& options);

    // Pastes the clipboard's content at the caret, replacing the selection.
    void Paste();
    void Undo();
    void Redo();
    void BeginUndoGroup();
    // An undo group with a name (what an undo list would show for it); the
    // name of the outermost group opened last.
    void BeginUndoGroup(const QString& name);
    // An undo group that continues the last undo step: what it changes is
    // undone together with the edit before it (a paste and its clean-up).
    void JoinUndoGroup();
    void EndUndoGroup();
    // A change the program makes to Document() and Style() themselves, as
    // an edit: edit changes them and answers whether it changed anything;
    // the editor then writes the document into its text anew through its
    // undo history (inside an undo group, as part of that group's step),
    // keeping the caret and the scroll position. Undo brings back the text
    // and the sheet's styles as they were before, redo the change; styles
    // added to the sheet since stay. The sheet's zoom is not part of it.
    bool EditDocument(const std::function<bool(TRVDocument& doc, TRVStyle& sheet)>& edit);
    const QString& UndoGroupName() const { return FUndoName; }
    bool Modified() const;
    void SetModified(bool modified);

    const TRVNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TRVNotifyEvent handler) { FOnChange = std::move(handler); }

    // Run before content from the clipboard or a drop is inserted; clearing
    // doDefault cancels the insertion.
    using TRVPasteEvent = std::function<void(TRichViewEdit* sender, bool& doDefault)>;
    void SetOnPaste(TRVPasteEvent handler) { FOnPaste = std::move(handler); }

    // Pictures of pasted or dropped HTML come from the handler by their
    // location (a null image: none); without one, pasted HTML brings no
    // pictures.
    void SetOnImportPicture(TRVImportPictureEvent handler) { FOnImportPicture = std::move(handler); }

    // The largest picture a paste brings, in bytes of its file or data
    // (the pictures of pasted HTML are held to it by their handler).
    static constexpr qsizetype MaxPastedPictureSize = 16 * 1024 * 1024;
    // And its width and height, in pixels, as a picture of RTF is held.
    static constexpr int MaxPastedPictureSide = 20000;
    // The picture of the clipboard's data, when it holds one of a kind a
    // topic keeps (PNG, JPEG, GIF or BMP bytes within the size, or such
    // bytes in another picture type, kept as they are; else an image this
    // program put there): what a paste inserts at the caret when neither
    // rich text nor HTML with content comes with it. Nothing is decoded.
    static std::optional<TRVPictureItem> PastedPicture(const QMimeData& source);
    // The bytes of a picture of another kind (TIFF, WebP) the clipboard
    // offers instead, within the size; empty for none.
    static QByteArray PastedOtherPicture(const QMimeData& source);
    // Whether the picture's sides are within MaxPastedPictureSide.
    static bool PictureSidesFit(const QImage& image);

    // Tab inserts a tab (on) or moves the focus (off).
    bool WantTabs() const;
    void SetWantTabs(bool want);

    // Live spelling: the words of the text (runs of letters, digits and
    // marks with apostrophes inside, each within one piece of one style)
    // are checked on a worker thread of the editor, one call of the handler
    // per word (true: misspelled); the misspelled ones get a wavy underline
    // of the colour. Every change of the text starts a new pass a moment
    // later; a pass overtaken by a change is dropped.
    using TRVSpellingCheckEvent = std::function<bool(const QString& word, int styleNo)>;
    void SetOnSpellingCheck(TRVSpellingCheckEvent handler) { FOnSpellingCheck = std::move(handler); }
    void StartLiveSpelling(const QColor& underline);
    void StopLiveSpelling();
    bool LiveSpellingActive() const { return FLiveSpelling; }
    // Checks the text now and waits for the worker (tests).
    void CheckSpellingNow();

Q_SIGNALS:
    // The caret moved or the format of the text typed next changed.
    void CaretFormatChanged();

protected:
    void EnsureModel() override;
    bool CanInsertFromMimeData(const QMimeData* source) const override;
    void InsertFromMimeData(const QMimeData* source) override;
    bool KeyEditAllowed(QKeyEvent* event) override;

private:
    void SyncModel();
    // The rvpr... bits of a piece of text, and whether a paragraph is
    // read-only by its style.
    unsigned ProtectionOf(const QTextCharFormat& format) const;
    bool ReadOnlyPara(const QTextBlock& block) const;
    // Whether selected text has any of the bits.
    bool SelectionHasProtection(unsigned bits) const;
    // The paragraphs the selection touches (the caret's one without a
    // selection); a selection that ends where a paragraph begins does not
    // touch it.
    std::vector<QTextBlock> SelectedBlocks() const;
    // After an edit: the lists regrouped to one per run of list paragraphs.
    void RegroupListsAfterEdit();
    // Each paragraph the selection touches (breaks skipped) gets the list
    // change answers true for, in one step; false when nothing changed.
    bool ChangeLists(const std::function<bool(TRVParaStyle& style, const QTextBlock& block)>& change);

    void PutCaretInCell(TRVDocument& part, int itemNo, int row, int col);
    struct TCaretPlace {
        int Anchor = 0, Position = 0;
        bool Cells = false; // a selection of table cells
    };
    TCaretPlace CaretPlace() const;
    void SelectTableCellsAgain(const TRVTableSpot& spot, const TCaretPlace& before);

    // The sheet's styles and the caret on one side of an EditDocument step,
    // kept in the text's undo history by TEditUndo (which holds the text).
    struct TEditSide {
        std::vector<TRVTextStyle> TextStyles;
        std::vector<TRVParaStyle> ParaStyles;
        int Anchor = 0, Position = 0, Scroll = 0;
        bool Caret = false; // the step was one of its own: its caret goes back too
    };
    class TEditUndo;
    TEditSide CurrentSide() const;
    void RestoreSide(const TEditSide& side);
    // The caret and scroll position an undo or redo brought back, set once
    // Qt is through with the step (Qt places the caret itself at its end).
    void ApplyPendingCaret();
    // Scrolls once the text is laid out.
    void ScrollWhenLaidOut(int y);

    bool FModelDirty = false;
    bool FRegroupPending = false;
    TRVDocument* FEditingList = nullptr;
    int FUndoGroups = 0;
    QTextCursor FUndoCursor;
    TRVNotifyEvent FOnChange;
    TRVPasteEvent FOnPaste;
    TRVImportPictureEvent FOnImportPicture;
    TRVSpellingCheckEvent FOnSpellingCheck;
    // Pasted pictures of another kind, decoded on their way in.
    struct TComing {
        PictureHelper::TTicket Ticket;
        QTextCursor At;
        QByteArray Data; // while its own size is asked
    };
    std::vector<std::shared_ptr<TComing>> FComing;
    void InsertWhenDecoded(const QByteArray& data);
    void AskComing(const std::shared_ptr<TComing>& coming, const PictureHelper::TAsk& ask);
    QString FUndoName;
    std::optional<TEditSide> FPendingCaret;
    std::optional<int> FScrollAfterGroup; // for the end of the undo group open
    struct TSpellPass;
    void StartSpellPass();
    void FinishSpellPass(bool wait);
    bool FLiveSpelling = false;
    QColor FSpellColor;
    QTimer* FSpellTimer = nullptr;
    std::shared_ptr<TSpellPass> FSpellPass;
};
