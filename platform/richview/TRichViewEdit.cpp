#include "platform/richview/TRichViewEdit.h"

#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/RVTextDocMap.h"

#include <QAbstractTextDocumentLayout>
#include <QAbstractUndoItem>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace RVQt;

TRichViewEdit::TRichViewEdit(QWidget* parent) : TRichView(parent) {
    QTextEdit& edit = TextEdit();
    edit.setReadOnly(false);
    edit.setUndoRedoEnabled(true);
    edit.setTextInteractionFlags(Qt::TextEditorInteraction);
    SetCursor(DefaultCursor());
    connect(edit.document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (Building())
            return;
        FModelDirty = true;
        // An edit may join two runs of list paragraphs or split one: Qt
        // would go on numbering them as the lists were.
        if (!FRegroupPending) {
            FRegroupPending = true;
            QTimer::singleShot(0, this, [this] { RegroupListsAfterEdit(); });
        }
    });
    // In an empty paragraph, text typed next is its item's.
    connect(&edit, &QTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor cursor = TextEdit().textCursor();
        const QTextBlockFormat block = cursor.blockFormat();
        if (Building() || cursor.block().length() > 1 || !block.hasProperty(PropTextStyle))
            return;
        const int styleNo = block.intProperty(PropTextStyle);
        if (styleNo < 0 || styleNo >= Style().TextStyleCount())
            return;
        QTextCharFormat format = TextStyleFormat(Style(), styleNo);
        format.setProperty(PropItemId, block.property(PropItemId));
        if (block.hasProperty(PropTag))
            format.setProperty(PropTag, block.property(PropTag));
        TextEdit().setCurrentCharFormat(format);
    });
    connect(&edit, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!Building())
            Q_EMIT CaretFormatChanged();
    });
    connect(&edit, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat&) {
        if (!Building())
            Q_EMIT CaretFormatChanged();
    });
    connect(&edit, &QTextEdit::textChanged, this, [this] {
        if (!Building() && FOnChange)
            FOnChange(this);
    });
}

TRichViewEdit::~TRichViewEdit() {
    FinishSpellPass(true);
}

void TRichViewEdit::Clear() {
    TRichView::Clear();
    FComing.clear(); // no place left for them
    FModelDirty = false;
    FEditingList = nullptr;
    FPendingCaret.reset();
}

void TRichViewEdit::EnsureModel() {
    if (FModelDirty && !Building())
        SyncModel();
}

void TRichViewEdit::SyncModel() {
    FModelDirty = false;
    FEditingList = nullptr;
    TRVDocument& root = Model();
    std::optional<TRVCheckpoint> trailing;
    if (const TRVCheckpoint* cp = root.TrailingCheckpoint())
        trailing = *cp;
    // The controls move to the items read back; the old items let go.
    ReleaseControls(root);
    root.Clear();
    std::vector<int> usedControls;
    TRVReadOptions options;
    options.Store = &Store();
    options.OnReadHyperlink = OnReadHyperlink();
    options.UsedControls = &usedControls;
    ReadTextDocument(*TextEdit().document(), root, options, &Map());
    root.SetTrailingCheckpoint(trailing);
    std::vector<int> gone;
    for (const auto& [id, control] : Store().Controls())
        if (std::find(usedControls.begin(), usedControls.end(), id) == usedControls.end())
            gone.push_back(id);
    // A control written again under a new id (EditDocument) is kept under
    // both, so that undo finds it under the old one.
    std::unordered_set<const QObject*> kept;
    for (int id : usedControls)
        kept.insert(Store().Control(id));
    for (int id : gone) {
        QObject* control = Store().Control(id);
        if (control && kept.count(control))
            continue;
        if (control)
            control->deleteLater();
        Store().ForgetControl(id);
    }
}

// ---------------------------------------------------------------------------
// Linear positions

TRVDocument& TRichViewEdit::RootList() { return Document(); }

TRVDocument& TRichViewEdit::CurrentList() {
    TRVDocument* part = SelectionPart();
    return part ? *part : Document();
}

bool TRichViewEdit::CaretItem(int& item, int& offset) {
    TRVDocument* part = nullptr;
    int anchorItem = 0, anchorOffset = 0;
    return PlacesOfSelection(part, anchorItem, anchorOffset, item, offset);
}

bool TRichViewEdit::SelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) {
    return GetSelectionBounds(startItem, startOffset, endItem, endOffset, false);
}

bool TRichViewEdit::TableCellSelection(int& tableItem, int& row, int& col, int& rowOffset, int& colOffset) {
    EnsureModel();
    const QTextCursor cursor = TextEdit().textCursor();
    if (!cursor.hasComplexSelection())
        return false;
    QTextTable* table = cursor.currentTable();
    TRVDocument* part = nullptr;
    if (!table || !Map().TableItemOf(table, part, tableItem))
        return false;
    int numRows = 0, numCols = 0;
    cursor.selectedTableCells(&row, &numRows, &col, &numCols);
    rowOffset = numRows - 1;
    colOffset = numCols - 1;
    return true;
}

void TRichViewEdit::BeginEditing(TRVDocument& list) {
    EnsureModel();
    FEditingList = &list;
}

void TRichViewEdit::SetSelection(int startItem, int startOffset, int endItem, int endOffset) {
    TRVDocument* part = FEditingList && Map().IsKnownPart(FEditingList) ? FEditingList : &CurrentList();
    SetSelectionBounds(*part, startItem, startOffset, endItem, endOffset);
    FEditingList = nullptr;
}

void TRichViewEdit::SelectTableCells(int tableItem, int row, int col, int rowOffset, int colOffset) {
    EnsureModel();
    TRVDocument* part = FEditingList && Map().IsKnownPart(FEditingList) ? FEditingList : &CurrentList();
    FEditingList = nullptr;
    QTextTable* table = Map().Table(part, tableItem);
    if (!table)
        return;
    const int lastRow = std::clamp(row + rowOffset, 0, table->rows() - 1);
    const int lastCol = std::clamp(col + colOffset, 0, table->columns() - 1);
    row = std::clamp(row, 0, table->rows() - 1);
    col = std::clamp(col, 0, table->columns() - 1);
    QTextCursor cursor(TextEdit().document());
    cursor.setPosition(table->cellAt(row, col).firstCursorPosition().position());
    cursor.setPosition(table->cellAt(lastRow, lastCol).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    TextEdit().setTextCursor(cursor);
}

void TRichViewEdit::Repaint() { viewport()->update(); }

// ---------------------------------------------------------------------------
// Editing

int TRichViewEdit::CurTextStyleNo() {
    const QTextCharFormat format = TextEdit().textCursor().charFormat();
    const int styleNo = format.hasProperty(PropTextStyle) ? format.intProperty(PropTextStyle) : 0;
    return styleNo >= 0 && styleNo < Style().TextStyleCount() ? styleNo : 0;
}

void TRichViewEdit::SetCurTextStyleNo(int styleNo) {
    QTextCharFormat format = TextStyleFormat(Style(), styleNo);
    format.setProperty(PropItemId, Store().Add(TRVTextItem(QString(), styleNo)));
    TextEdit().setCurrentCharFormat(format);
}

int TRichViewEdit::CurParaStyleNo() {
    const QTextBlockFormat format = TextEdit().textCursor().blockFormat();
    const int paraNo = format.hasProperty(PropParaStyle) ? format.intProperty(PropParaStyle) : 0;
    return paraNo >= 0 && paraNo < Style().ParaStyleCount() ? paraNo : 0;
}

void TRichViewEdit::ApplyTextStyle(int styleNo) {
    const QTextCharFormat format = TextStyleFormat(Style(), styleNo);
    QTextCursor cursor = TextEdit().textCursor();
    if (!cursor.hasSelection()) {
        SetCurTextStyleNo(styleNo);
        return;
    }
    // Style-protected text keeps its style.
    if (SelectionHasProtection(rvprStyleProtect)) {
        ApplyStyleConversion([styleNo](int) { return styleNo; });
        return;
    }
    cursor.mergeCharFormat(format);
}

// ---------------------------------------------------------------------------
// Protections

unsigned TRichViewEdit::ProtectionOf(const QTextCharFormat& format) const {
    if (!format.hasProperty(PropTextStyle))
        return 0;
    const int styleNo = format.intProperty(PropTextStyle);
    return styleNo >= 0 && styleNo < Style().TextStyleCount() ? Style().TextStyle(styleNo).Protection : 0;
}

bool TRichViewEdit::ReadOnlyPara(const QTextBlock& block) const {
    const QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(PropParaStyle))
        return false;
    const int paraNo = format.intProperty(PropParaStyle);
    return paraNo >= 0 && paraNo < Style().ParaStyleCount() &&
           (Style().ParaStyle(paraNo).Options & rvpaoReadOnly);
}

bool TRichViewEdit::SelectionHasProtection(unsigned bits) const {
    const QTextCursor selection = TextEdit().textCursor();
    const int start = selection.selectionStart(), end = selection.selectionEnd();
    for (QTextBlock block = TextEdit().document()->findBlock(start);
         block.isValid() && block.position() < end; block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (std::max(fragment.position(), start) <
                    std::min(fragment.position() + fragment.length(), end) &&
                (ProtectionOf(fragment.charFormat()) & bits))
                return true;
        }
    return false;
}

bool TRichViewEdit::EditAllowed(int from, int to, bool inserting) const {
    const QTextDocument* doc = TextEdit().document();
    const QTextBlock first = doc->findBlock(from);
    for (QTextBlock block = first; block.isValid() && block.position() <= to; block = block.next()) {
        if (ReadOnlyPara(block))
            return false;
        // The paragraph break before this block goes.
        if (block != first && block.position() <= to) {
            const auto start = block.begin();
            if (!start.atEnd() && (ProtectionOf(start.fragment().charFormat()) & rvprParaStartProtect))
                return false;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int begin = fragment.position(), end = begin + fragment.length();
            const unsigned protection = ProtectionOf(fragment.charFormat());
            if (!protection)
                continue;
            const bool touched = std::max(begin, from) < std::min(end, to);
            const bool whole = from <= begin && end <= to;
            if (touched && !whole && (protection & rvprModifyProtect))
                return false;
            if (whole && from < to && (protection & rvprDeleteProtect))
                return false;
            // Text put strictly inside it.
            if (inserting && from == to && begin < from && from < end && (protection & rvprModifyProtect))
                return false;
        }
    }
    // Text typed takes the format at the caret: it would join protected text.
    if (inserting && from == to && (ProtectionOf(TextEdit().currentCharFormat()) & rvprModifyProtect))
        return false;
    return true;
}

bool TRichViewEdit::KeyEditAllowed(QKeyEvent* event) {
    if (ReadOnly())
        return true;
    const QTextCursor cursor = TextEdit().textCursor();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    // A removal: the selection, else what the move selects from the caret.
    const auto removal = [&](QTextCursor::MoveOperation move) {
        if (cursor.hasSelection())
            return EditAllowed(start, end, false);
        QTextCursor span = cursor;
        span.movePosition(move, QTextCursor::KeepAnchor);
        return EditAllowed(span.selectionStart(), span.selectionEnd(), false);
    };
    if (event->matches(QKeySequence::Cut))
        return EditAllowed(start, end, false);
    if (event->matches(QKeySequence::DeleteStartOfWord))
        return removal(QTextCursor::PreviousWord);
    if (event->matches(QKeySequence::DeleteEndOfWord))
        return removal(QTextCursor::NextWord);
    if (event->matches(QKeySequence::DeleteEndOfLine))
        return removal(QTextCursor::EndOfLine);
    if (event->matches(QKeySequence::DeleteCompleteLine)) {
        QTextCursor line = cursor;
        line.movePosition(QTextCursor::StartOfLine);
        line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        return EditAllowed(std::min(line.selectionStart(), start), std::max(line.selectionEnd(), end), false);
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true; // commands and moves; paste is checked where it inserts
    switch (event->key()) {
    case Qt::Key_Backspace:
        return removal(QTextCursor::PreviousCharacter);
    case Qt::Key_Delete:
        return removal(QTextCursor::NextCharacter);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In an empty list paragraph the key ends the list, as Qt does, but
        // the paragraph keeps its own style: Qt's ending leaves it a bare
        // format, read back as no paragraph at all (the caret then has no
        // item, and the paragraph is gone at the next reading).
        if (!cursor.hasSelection() && cursor.block().length() <= 1 && !(event->modifiers() & Qt::ShiftModifier)) {
            if (!EditAllowed(start, end, true))
                return false;
            if (cursor.block().textList()) {
                ApplyListFormat(TRVListKind::None, 1);
                return false;
            }
            // Anywhere else in an empty paragraph Qt's key makes the
            // paragraph a bare one (a blank line ends a quote in its
            // Markdown-like editing) and adds none: the paragraph was gone
            // at the next reading, the places in it no item's (a selection
            // over it had no bounds: a copy of the whole note came as Qt's
            // HTML without its pictures), and the key seemed to do nothing.
            // The new paragraph is of the empty one's style, as after text
            // (after a break line, a paragraph of the line's style).
            QTextBlockFormat block = cursor.blockFormat();
            if (block.hasProperty(PropBreak))
                for (const int property : {int(QTextFormat::BlockTrailingHorizontalRulerWidth), int(PropBreak),
                                           int(PropBreakColor), int(PropBreakWidth), int(PropItemId)})
                    block.clearProperty(property);
            QTextCharFormat text = cursor.charFormat();
            text.clearProperty(QTextFormat::ObjectType);
            QTextCursor edit = cursor;
            edit.insertBlock(block, text);
            TextEdit().setTextCursor(edit);
            TextEdit().ensureCursorVisible();
            return false;
        }
        return EditAllowed(start, end, true);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // In a list, at a paragraph's start or over several paragraphs, the
        // key changes the list level of the paragraphs instead.
        const bool several = cursor.hasSelection() && cursor.document()->findBlock(start) != cursor.document()->findBlock(end);
        if (cursor.block().textList() && (several || (!cursor.hasSelection() && cursor.atBlockStart()))) {
            const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
            ChangeListLevel(back ? -1 : 1);
            return false;
        }
        return !WantTabs() || EditAllowed(start, end, true);
    }
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint())
        return EditAllowed(start, end, true);
    return true;
}

void TRichViewEdit::ApplyParaStyle(int paraNo) {
    QTextCursor cursor = TextEdit().textCursor();
    cursor.mergeBlockFormat(ParaStyleFormat(Style(), paraNo));
    viewport()->update();
}

void TRichViewEdit::InsertText(const QString& text) { TextEdit().textCursor().insertText(text); }

void TRichViewEdit::InsertStringTag(const QString& text, const std::string& tag, const TRVCheckpoint* checkpoint) {
    const int styleNo = CurTextStyleNo();
    TRVTextItem prototype(text, styleNo);
    prototype.Tag = tag;
    if (checkpoint)
        prototype.Checkpoint = *checkpoint;
    QTextCharFormat format = TextStyleFormat(Style(), styleNo);
    format.setProperty(PropItemId, Store().Add(prototype));
    if (!tag.empty())
        format.setProperty(PropTag, QByteArray::fromStdString(tag));
    TextEdit().textCursor().insertText(text, format);
}

void TRichViewEdit::InsertDocument(TRVDocument& part) {
    QTextCursor cursor = TextEdit().textCursor();
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    TRVTextDocWriter(*TextEdit().document(), Store(), nullptr).Insert(cursor, part);
    cursor.endEditBlock();
    TextEdit().setTextCursor(cursor);
}

void TRichViewEdit::DeleteSelection() { TextEdit().textCursor().removeSelectedText(); }

bool TRichViewEdit::ReplaceSelection(const QString& text, const QString& replacement,
                                     const TRVSearchOptions& options) {
    QTextCursor cursor = TextEdit().textCursor();
    if (ReadOnly() || !SelectionMatches(text, options) ||
        !EditAllowed(cursor.selectionStart(), cursor.selectionEnd(), !replacement.isEmpty()))
        return false;
    cursor.insertText(replacement);
    TextEdit().setTextCursor(cursor);
    return true;
}

int TRichViewEdit::ReplaceAll(const QString& text, const QString& replacement, const TRVSearchOptions& options) {
    if (text.isEmpty() || ReadOnly())
        return 0;
    QTextDocument& doc = *TextEdit().document();
    QTextDocument::FindFlags flags;
    if (options.MatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.WholeWord)
        flags |= QTextDocument::FindWholeWords;
    int count = 0;
    int from = 0;
    BeginUndoGroup();
    for (QTextCursor found = doc.find(text, from, flags); !found.isNull(); found = doc.find(text, from, flags)) {
        if (!EditAllowed(found.selectionStart(), found.selectionEnd(), !replacement.isEmpty())) {
            from = found.selectionEnd();
            continue;
        }
        // After the replacement: text it brings in is not searched again.
        found.insertText(replacement);
        from = found.position();
        ++count;
    }
    EndUndoGroup();
    return count;
}

void TRichViewEdit::SetSelectionTag(const std::string& tag) {
    QTextCursor cursor = TextEdit().textCursor();
    if (!cursor.hasSelection())
        return;
    QTextCharFormat format;
    format.setProperty(PropTag, QByteArray::fromStdString(tag));
    cursor.mergeCharFormat(format);
}

void TRichViewEdit::ApplyStyleConversion(const std::function<int(int styleNo)>& convert) {
    const QTextCursor selection = TextEdit().textCursor();
    if (!selection.hasSelection() || !convert)
        return;
    const int start = selection.selectionStart(), end = selection.selectionEnd();
    struct Run {
        int From, To, StyleNo;
    };
    // Collected first: changing formats while walking the fragments would
    // split the fragments under the walk.
    std::vector<Run> runs;
    QTextDocument* doc = TextEdit().document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            const QTextCharFormat format = fragment.charFormat();
            if (from >= to || !format.hasProperty(PropTextStyle) || format.isImageFormat()
                || format.objectType() != QTextFormat::NoObject)
                continue;
            const int oldStyle = format.intProperty(PropTextStyle);
            if (ProtectionOf(format) & rvprStyleProtect)
                continue;
            const int newStyle = convert(oldStyle);
            if (newStyle != oldStyle && newStyle >= 0 && newStyle < Style().TextStyleCount())
                runs.push_back({from, to, newStyle});
        }
    }
    for (const Run& run : runs) {
        QTextCursor cursor(doc);
        cursor.setPosition(run.From);
        cursor.setPosition(run.To, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(TextStyleFormat(Style(), run.StyleNo));
    }
}

std::vector<QTextBlock> TRichViewEdit::SelectedBlocks() const {
    const QTextCursor selection = TextEdit().textCursor();
    const int start = selection.selectionStart(), end = selection.selectionEnd();
    std::vector<QTextBlock> blocks;
    // A selection that ends where a paragraph begins does not touch it.
    for (QTextBlock block = TextEdit().document()->findBlock(start); block.isValid(); block = block.next()) {
        if (block.position() > end || (block.position() == end && end > start && block.position() > start))
            break;
        blocks.push_back(block);
    }
    return blocks;
}

void TRichViewEdit::ApplyParaConversion(const std::function<int(int paraNo)>& convert) {
    if (!convert)
        return;
    QTextCursor cursor(TextEdit().document());
    cursor.beginEditBlock();
    for (const QTextBlock& block : SelectedBlocks()) {
        const QTextBlockFormat format = block.blockFormat();
        const int oldPara = format.hasProperty(PropParaStyle) ? format.intProperty(PropParaStyle) : 0;
        if (oldPara < 0 || oldPara >= Style().ParaStyleCount())
            continue;
        const int newPara = convert(oldPara);
        if (newPara == oldPara || newPara < 0 || newPara >= Style().ParaStyleCount())
            continue;
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(ParaStyleFormat(Style(), newPara));
    }
    cursor.endEditBlock();
    viewport()->update();
}

void TRichViewEdit::InsertPicture(const TRVPictureItem& picture) {
    TRVDocument part(Style());
    std::unique_ptr<TRVItem> item = picture.Clone();
    item->ParaNo = CurParaStyleNo();
    item->Start = TRVItemStart::Continue;
    part.AddItem(QString(), std::move(item));
    InsertDocument(part);
}

void TRichViewEdit::BeginUndoGroup() {
    if (FUndoGroups++ == 0) {
        // Qt puts the caret back where the cursor that opens a step stands.
        FUndoCursor = TextEdit().textCursor();
        FUndoCursor.beginEditBlock();
    }
}

void TRichViewEdit::BeginUndoGroup(const QString& name) {
    if (FUndoGroups == 0)
        FUndoName = name;
    BeginUndoGroup();
}

void TRichViewEdit::JoinUndoGroup() {
    if (FUndoGroups++ == 0) {
        FUndoCursor = QTextCursor(TextEdit().document());
        FUndoCursor.joinPreviousEditBlock();
    }
}

void TRichViewEdit::EndUndoGroup() {
    if (FUndoGroups > 0 && --FUndoGroups == 0) {
        FUndoCursor.endEditBlock();
        if (const std::optional<int> scroll = std::exchange(FScrollAfterGroup, std::nullopt))
            ScrollWhenLaidOut(*scroll);
    }
}

// ---------------------------------------------------------------------------
// Edits made through the document

// One side of an EditDocument step in Qt's undo history: put first, it
// brings the sheet (and the caret) back on undo; put last, on redo. Qt runs
// the items of a step last to first on undo and first to last on redo, so
// each runs once the text of its side is whole again.
class TRichViewEdit::TEditUndo final : public QAbstractUndoItem {
public:
    TEditUndo(TRichViewEdit& editor, TEditSide side, bool onUndo)
        : FEditor(&editor), FSide(std::move(side)), FOnUndo(onUndo) {}
    void undo() override {
        if (FOnUndo && FEditor)
            FEditor->RestoreSide(FSide);
    }
    void redo() override {
        if (!FOnUndo && FEditor)
            FEditor->RestoreSide(FSide);
    }

private:
    QPointer<TRichViewEdit> FEditor;
    TEditSide FSide;
    bool FOnUndo;
};

TRichViewEdit::TEditSide TRichViewEdit::CurrentSide() const {
    TEditSide side;
    const TRVStyle& sheet = Style();
    side.TextStyles = sheet.TextStyles();
    side.ParaStyles = sheet.ParaStyles();
    const QTextCursor caret = TextEdit().textCursor();
    side.Anchor = caret.anchor();
    side.Position = caret.position();
    side.Scroll = ScrollY();
    return side;
}

void TRichViewEdit::RestoreSide(const TEditSide& side) {
    // Styles are only ever added to a sheet: those added since the step
    // stay, for the text of later steps that may use them.
    const auto restore = [](auto& list, const auto& kept) {
        if (list.size() < kept.size())
            list.resize(kept.size());
        std::copy(kept.begin(), kept.end(), list.begin());
    };
    restore(Style().TextStyles(), side.TextStyles);
    restore(Style().ParaStyles(), side.ParaStyles);
    FModelDirty = true;
    if (!side.Caret)
        return;
    FPendingCaret = side;
    QMetaObject::invokeMethod(
        this, [this] { ApplyPendingCaret(); }, Qt::QueuedConnection);
}

void TRichViewEdit::ApplyPendingCaret() {
    const std::optional<TEditSide> side = std::exchange(FPendingCaret, std::nullopt);
    if (!side)
        return;
    QTextDocument& doc = *TextEdit().document();
    const int last = std::max(doc.characterCount() - 1, 0);
    QTextCursor caret(&doc);
    caret.setPosition(std::clamp(side->Anchor, 0, last));
    caret.setPosition(std::clamp(side->Position, 0, last), QTextCursor::KeepAnchor);
    TextEdit().setTextCursor(caret);
    ScrollWhenLaidOut(side->Scroll);
}

void TRichViewEdit::ScrollWhenLaidOut(int y) {
    QTextDocument& doc = *TextEdit().document();
    doc.documentLayout()->blockBoundingRect(doc.lastBlock());
    ScrollTo(y);
}

bool TRichViewEdit::EditDocument(const std::function<bool(TRVDocument& doc, TRVStyle& sheet)>& edit) {
    if (!edit)
        return false;
    TRVDocument& model = Document();
    TEditSide before = CurrentSide();
    if (!edit(model, Style()))
        return false;
    TEditSide after = CurrentSide();
    after.Anchor = before.Anchor;
    after.Position = before.Position;
    // A step of its own puts its caret back; within a group (a paste and
    // its clean-up) Qt places it where the group's first edit was.
    before.Caret = after.Caret = FUndoGroups == 0;
    const int scroll = before.Scroll;

    QTextDocument& text = *TextEdit().document();
    BeginUndoGroup();
    text.appendUndoItem(new TEditUndo(*this, std::move(before), true));
    QTextCursor cursor(&text);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockCharFormat(QTextCharFormat());
    // The document and the map agree again at once, for what the group
    // does next; the store keeps the items of the old text for undo.
    TRVTextDocWriter(text, Store(), &Map()).WriteDocument(model);
    FModelDirty = false;
    FEditingList = nullptr;
    const int last = std::max(text.characterCount() - 1, 0);
    QTextCursor caret(&text);
    caret.setPosition(std::clamp(after.Anchor, 0, last));
    caret.setPosition(std::clamp(after.Position, 0, last), QTextCursor::KeepAnchor);
    TextEdit().setTextCursor(caret);
    text.appendUndoItem(new TEditUndo(*this, std::move(after), false));
    FScrollAfterGroup = scroll;
    const bool own = FUndoGroups == 1;
    EndUndoGroup();
    // Told of its own change at the group's end: the document is the one
    // written (its items stay those the caller holds).
    if (own)
        FModelDirty = false;
    viewport()->update();
    return true;
}

bool TRichViewEdit::Modified() const { return TextEdit().document()->isModified(); }
void TRichViewEdit::SetModified(bool modified) { TextEdit().document()->setModified(modified); }

void TRichViewEdit::Undo() {
    TextEdit().undo();
    ApplyPendingCaret();
}

void TRichViewEdit::Redo() {
    TextEdit().redo();
    ApplyPendingCaret();
}
void TRichViewEdit::Paste() { TextEdit().paste(); }

namespace {

// The clipboard's picture formats that keep their bytes, in the order taken.
constexpr std::pair<const char*, const char*> PictureMimeTypes[] = {
    {"image/png", "png"}, {"image/jpeg", "jpeg"}, {"image/gif", "gif"}, {"image/bmp", "bmp"}};

} // namespace

bool TRichViewEdit::PictureSidesFit(const QImage& image) {
    return image.width() <= MaxPastedPictureSide && image.height() <= MaxPastedPictureSide;
}

std::optional<TRVPictureItem> TRichViewEdit::PastedPicture(const QMimeData& source) {
    // Bytes of a kind a topic keeps go in as they are, decoded nowhere
    // here: the view draws them as they come.
    bool tooLarge = false;
    for (const auto& [mime, format] : PictureMimeTypes) {
        if (!source.hasFormat(QLatin1String(mime)))
            continue;
        const QByteArray data = source.data(QLatin1String(mime));
        if (data.size() > MaxPastedPictureSize) {
            tooLarge = true;
            continue;
        }
        TRVPictureItem picture;
        if (!data.isEmpty() && picture.LoadFromData(data, QLatin1String(format)))
            return picture;
    }
    // The same picture in another type: its bytes when they are of such a
    // kind, not when they were past the limits (another kind, TIFF or
    // WebP, comes decoded: PastedOtherPicture). An image object alone is
    // one this program put there.
    if (!tooLarge && source.hasImage()) {
        bool bytes = false;
        for (const QString& type : source.formats()) {
            if (!type.startsWith(QLatin1String("image/")))
                continue;
            bytes = true;
            const QByteArray data = source.data(type);
            const QString format = data.size() <= MaxPastedPictureSize ? TRVPictureItem::FormatOf(data) : QString();
            TRVPictureItem picture;
            if (!format.isEmpty() && picture.LoadFromData(data, format))
                return picture;
        }
        const QImage image = bytes ? QImage() : qvariant_cast<QImage>(source.imageData());
        if (!image.isNull() && PictureSidesFit(image))
            return TRVPictureItem(image);
    }
    return std::nullopt;
}

QByteArray TRichViewEdit::PastedOtherPicture(const QMimeData& source) {
    if (!source.hasImage())
        return {};
    for (const QString& type : source.formats()) {
        if (!type.startsWith(QLatin1String("image/")))
            continue;
        const QByteArray data = source.data(type);
        if (!data.isEmpty() && data.size() <= MaxPastedPictureSize)
            return data;
    }
    return {};
}

void TRichViewEdit::InsertWhenDecoded(const QByteArray& data) {
    // Decoded by the helper; it goes in where the paste was made once it
    // is there (an undo step of its own), as a picture of its image. Its
    // own size is asked first (a pixel: its header read), then the picture
    // at that size within a drawing's bounds (PictureHelper::BoundedSize),
    // its proportions kept: the image the document holds is never larger
    // (a picture of 8000 x 8000 came whole, 244 MB, and stayed in it).
    auto coming = std::make_shared<TComing>();
    coming->At = TextEdit().textCursor();
    coming->At.clearSelection();
    coming->Data = data;
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    ask.Data = data;
    AskComing(coming, PictureHelper::OwnSizeAsk(ask));
    FComing.push_back(std::move(coming));
}

void TRichViewEdit::AskComing(const std::shared_ptr<TComing>& coming, const PictureHelper::TAsk& ask) {
    coming->Ticket = PictureHelper::AskFor(ask, this, [this, raw = coming.get()](const PictureHelper::TAnswer& answer) {
        const auto found = std::find_if(FComing.begin(), FComing.end(),
                                        [raw](const std::shared_ptr<TComing>& c) { return c.get() == raw; });
        if (found == FComing.end())
            return;
        const std::shared_ptr<TComing> coming = *found;
        if (!coming->Data.isEmpty()) {
            // Its own size came: the picture itself is asked at it.
            PictureHelper::TAsk pixels;
            pixels.Kind = PictureHelper::TPictureKind::Raster;
            pixels.Data = std::exchange(coming->Data, QByteArray());
            pixels.Size = PictureHelper::FittedSize(answer.Natural, QSize());
            if (answer.Image.isNull() || !answer.Natural.isValid() || pixels.Size.isEmpty()) {
                FComing.erase(found);
                return;
            }
            AskComing(coming, pixels);
            return;
        }
        FComing.erase(found);
        if (answer.Image.isNull() || !PictureSidesFit(answer.Image) || coming->At.isNull())
            return;
        // The caret, a cursor of the document, moves with the insertion.
        const QTextCursor caret = TextEdit().textCursor();
        TextEdit().setTextCursor(coming->At);
        InsertPicture(TRVPictureItem(answer.Image));
        TextEdit().setTextCursor(caret);
    });
}

bool TRichViewEdit::CanInsertFromMimeData(const QMimeData* source) const {
    if (source->hasFormat(QLatin1String(RVClipboard::MimeRvf)) ||
        source->hasFormat(QLatin1String(RVClipboard::MimeRtf)) ||
        source->hasFormat(QLatin1String(RVClipboard::MimeRtfAlt)) || source->hasImage())
        return true;
    for (const auto& type : PictureMimeTypes)
        if (source->hasFormat(QLatin1String(type.first)))
            return true;
    return TRichView::CanInsertFromMimeData(source);
}

void TRichViewEdit::InsertFromMimeData(const QMimeData* source) {
    {
        const QTextCursor cursor = TextEdit().textCursor();
        if (!EditAllowed(cursor.selectionStart(), cursor.selectionEnd(), true))
            return;
    }
    if (FOnPaste) {
        bool doDefault = true;
        FOnPaste(this, doDefault);
        if (!doDefault)
            return;
    }
    // One undo step, whatever goes in: a step that later edits may join (the
    // clean-up after a paste).
    BeginUndoGroup();
    const auto group = qScopeGuard([this] { EndUndoGroup(); });
    TRVDocument part(Style());
    bool read = false;
    // Read where the clipboard holds them: a copy of a topic with a large
    // picture is its base64 or hex, which a string of its own held again.
    const auto bytes = [](const QByteArray& data) {
        return std::string_view(data.constData(), size_t(data.size()));
    };
    if (source->hasFormat(QLatin1String(RVClipboard::MimeRvf)))
        read = LoadRVF(part, bytes(source->data(QLatin1String(RVClipboard::MimeRvf))));
    for (const char* rtf : {RVClipboard::MimeRtf, RVClipboard::MimeRtfAlt}) {
        if (!read && source->hasFormat(QLatin1String(rtf))) {
            part.Clear();
            read =
                LoadRTF(part, bytes(source->data(QLatin1String(rtf))), OnReadHyperlink()) || !part.IsEmpty();
        }
    }
    if (!read && source->hasHtml()) {
        part.Clear();
        read = ImportHtml(part, source->html(), QString(), OnReadHyperlink(), FOnImportPicture);
    }
    if (read && !part.IsEmpty()) {
        part.Normalize();
        InsertDocument(part);
        return;
    }
    if (std::optional<TRVPictureItem> picture = PastedPicture(*source)) {
        InsertPicture(*picture);
        return;
    }
    if (const QByteArray other = PastedOtherPicture(*source); !other.isEmpty()) {
        InsertWhenDecoded(other);
        return;
    }
    if (source->hasText())
        InsertText(source->text());
}

// ---------------------------------------------------------------------------
// Lists

namespace {

TRVListKind ListKindOfBlock(const QTextBlock& block) {
    const QTextList* list = block.textList();
    return list ? ListKindOf(list->format()) : TRVListKind::None;
}

// The part a block belongs to: its table cell, or its frame.
struct TListPlace {
    const QTextFrame* Frame = nullptr;
    int Row = -1, Col = -1;
    bool operator==(const TListPlace&) const = default;
};

TListPlace ListPlaceOf(const QTextBlock& block) {
    const QTextCursor cursor(block);
    if (QTextTable* table = cursor.currentTable()) {
        const QTextTableCell cell = table->cellAt(block.position());
        return {table, cell.row(), cell.column()};
    }
    return {cursor.currentFrame()};
}

// One QTextList per level of a run of list paragraphs, as the document
// counts them (RVStyle.h): a block of one part continues the list of its
// level when that list is of its kind (TRVListNesting), and a list that
// already served an earlier run or level gives the later one a list of its
// own, so that Qt numbers each from 1. Without apply it only tells whether
// anything would change.
bool RegroupLists(QTextDocument& doc, bool apply) {
    std::unordered_set<const QTextList*> used;
    TRVListNesting nesting;
    // The part of the run of list paragraphs being walked, while in one.
    // (A flag beside a place rather than an optional place, which GCC
    // reports as maybe read uninitialised at -O2.)
    bool inRun = false;
    TListPlace runPlace;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextList* list = block.textList();
        const TRVListKind kind = ListKindOfBlock(block);
        if (kind == TRVListKind::None) {
            nesting.Reset();
            inRun = false;
            continue;
        }
        const TListPlace place = ListPlaceOf(block);
        if (!inRun || runPlace != place) {
            nesting.Reset();
            runPlace = place;
            inRun = true;
        }
        const int level = ListLevelOf(list->format());
        if (QTextList* continued = nesting.Continued(kind, level)) {
            if (list != continued) {
                if (!apply)
                    return true;
                continued->add(block);
            }
            nesting.Place(level, continued);
            continue;
        }
        if (used.count(list)) {
            if (!apply)
                return true;
            list = QTextCursor(block).createList(list->format());
        }
        used.insert(list);
        nesting.Place(level, list);
    }
    return false;
}

} // namespace

void TRichViewEdit::RegroupListsAfterEdit() {
    FRegroupPending = false;
    QTextDocument& doc = *TextEdit().document();
    if (Building() || !doc.findChild<QTextList*>() || !RegroupLists(doc, false))
        return;
    // Part of the edit that joined or split the runs, for undo and redo.
    QTextCursor edit(&doc);
    edit.joinPreviousEditBlock();
    RegroupLists(doc, true);
    edit.endEditBlock();
}

bool TRichViewEdit::ChangeLists(const std::function<bool(TRVParaStyle& style, const QTextBlock& block)>& change) {
    QTextDocument& doc = *TextEdit().document();
    std::vector<QTextBlock> blocks = SelectedBlocks();
    std::erase_if(blocks, [](const QTextBlock& block) { return block.blockFormat().hasProperty(PropBreak); });
    QTextCursor edit(&doc);
    bool changed = false;
    for (const QTextBlock& block : blocks) {
        // The block's style as it shows (its list is the truth for kind and
        // level); its style number then says the new list too, so that the
        // style read back is the one asked for.
        QTextBlockFormat format = block.blockFormat();
        int paraNo = format.hasProperty(PropParaStyle) ? format.intProperty(PropParaStyle) : -1;
        if (paraNo < 0 || paraNo >= Style().ParaStyleCount())
            paraNo = Style().AddParaStyleIfNeeded(BlockFormatToParaStyle(format));
        TRVParaStyle style = std::as_const(Style()).ParaStyle(paraNo);
        const QTextList* list = block.textList();
        style.ListKind = ListKindOfBlock(block);
        style.ListLevel = list ? ListLevelOf(list->format()) : 0;
        const TRVParaStyle before = style;
        if (!change(style, block))
            continue;
        if (style.ListKind == TRVListKind::None) {
            style.ListLevel = 0;
            style.ListStart = 1;
        }
        style.ListLevel = std::clamp(style.ListLevel, 0, TRVParaProps::MaxListLevel);
        style.ListStart = std::clamp(style.ListStart, 1, TRVParaProps::MaxListStart);
        if (style.IsEqual(before) && paraNo == format.intProperty(PropParaStyle))
            continue;
        if (!changed)
            edit.beginEditBlock();
        changed = true;
        format.setProperty(PropParaStyle, Style().AddParaStyleIfNeeded(style));
        format.setObjectIndex(-1);
        QTextCursor(block).setBlockFormat(format);
        // A list of its own; regrouping joins it to its neighbours.
        if (style.ListKind != TRVListKind::None)
            QTextCursor(block).createList(ListFormat(style.ListKind, style.ListLevel));
    }
    if (!changed)
        return false;
    RegroupLists(doc, true);
    edit.endEditBlock();
    viewport()->update();
    return true;
}

void TRichViewEdit::ToggleList(TRVListKind kind) {
    if (kind == TRVListKind::None)
        return;
    std::vector<QTextBlock> blocks = SelectedBlocks();
    std::erase_if(blocks, [](const QTextBlock& block) { return block.blockFormat().hasProperty(PropBreak); });
    if (blocks.empty())
        return;
    // Numbering counts any numbered kind as its own: it keeps letters and
    // Roman numerals, and takes them out of their lists.
    const auto alike = [kind](TRVListKind other) {
        return other == kind || (IsNumberedList(kind) && IsNumberedList(other));
    };
    const bool all = std::all_of(blocks.begin(), blocks.end(),
                                 [&](const QTextBlock& block) { return alike(ListKindOfBlock(block)); });
    ChangeLists([&](TRVParaStyle& style, const QTextBlock&) {
        style.ListKind = all ? TRVListKind::None : alike(style.ListKind) ? style.ListKind : kind;
        return true;
    });
}

bool TRichViewEdit::ApplyListFormat(TRVListKind kind, int start, int level) {
    return ChangeLists([&](TRVParaStyle& style, const QTextBlock&) {
        style.ListKind = kind;
        style.ListStart = start;
        if (level >= 0)
            style.ListLevel = level;
        return true;
    });
}

bool TRichViewEdit::ChangeListLevel(int delta) {
    return ChangeLists([&](TRVParaStyle& style, const QTextBlock& block) {
        if (style.ListKind == TRVListKind::None)
            return false;
        style.ListLevel = std::clamp(style.ListLevel + delta, 0, TRVParaProps::MaxListLevel);
        // The paragraph takes the kind of the level it goes to, as the last
        // paragraph of that level before it in its list has it (blocks
        // changed before this one already are at their new level).
        const TListPlace place = ListPlaceOf(block);
        for (QTextBlock before = block.previous(); before.isValid(); before = before.previous()) {
            const QTextList* list = before.textList();
            if (!list || ListPlaceOf(before) != place)
                break;
            const int level = ListLevelOf(list->format());
            if (level < style.ListLevel)
                break;
            if (level == style.ListLevel) {
                style.ListKind = ListKindOf(list->format());
                break;
            }
        }
        return true;
    });
}

int TRichViewEdit::CurListLevel() const {
    const QTextList* list = TextEdit().textCursor().block().textList();
    return list ? ListLevelOf(list->format()) : 0;
}

TRVListKind TRichViewEdit::CurListKind() const { return ListKindOfBlock(TextEdit().textCursor().block()); }

// ---------------------------------------------------------------------------
// Tabs and live spelling

bool TRichViewEdit::WantTabs() const {
    return !TextEdit().tabChangesFocus();
}
void TRichViewEdit::SetWantTabs(bool want) {
    TextEdit().setTabChangesFocus(!want);
}

struct TRichViewEdit::TSpellPass {
    struct TWord {
        int Start;
        QString Text;
        int StyleNo;
    };
    std::vector<TWord> Words;
    std::vector<TUnderline> Found;
    std::atomic<bool> Cancel{false};
    std::thread Worker;
    // Told apart by number: a new pass may take a freed pass's address.
    unsigned Id = 0;
};

namespace {

bool WordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

} // namespace

void TRichViewEdit::StartLiveSpelling(const QColor& underline) {
    FSpellColor = underline;
    FLiveSpelling = true;
    if (!FSpellTimer) {
        FSpellTimer = new QTimer(this);
        FSpellTimer->setSingleShot(true);
        FSpellTimer->setInterval(400);
        connect(FSpellTimer, &QTimer::timeout, this, [this] { StartSpellPass(); });
        // Every change (a new layout included) asks for a new pass.
        connect(TextEdit().document(), &QTextDocument::contentsChange, this,
                [this](int, int removed, int added) {
                    if (FLiveSpelling && (removed || added))
                        FSpellTimer->start();
                });
    }
    FSpellTimer->start(0);
}

void TRichViewEdit::StopLiveSpelling() {
    FLiveSpelling = false;
    if (FSpellTimer)
        FSpellTimer->stop();
    FinishSpellPass(false);
    SetUnderlines({});
}

void TRichViewEdit::FinishSpellPass(bool wait) {
    if (!FSpellPass)
        return;
    FSpellPass->Cancel = true;
    if (FSpellPass->Worker.joinable())
        FSpellPass->Worker.join();
    (void)wait;
    FSpellPass.reset();
}

void TRichViewEdit::StartSpellPass() {
    FinishSpellPass(false);
    if (!FLiveSpelling || !FOnSpellingCheck)
        return;
    static unsigned lastId = 0;
    auto pass = std::make_shared<TSpellPass>();
    pass->Id = ++lastId;
    // The words are taken on this thread; the worker sees only copies.
    for (QTextBlock block = TextEdit().document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const int styleNo = format.hasProperty(PropTextStyle) ? format.intProperty(PropTextStyle) : 0;
            const QString text = fragment.text();
            int i = 0;
            while (i < text.size()) {
                if (!WordChar(text[i])) {
                    ++i;
                    continue;
                }
                int end = i + 1;
                while (end < text.size() &&
                       (WordChar(text[end]) ||
                        (text[end] == u'\'' && end + 1 < text.size() && WordChar(text[end + 1]))))
                    ++end;
                pass->Words.push_back({fragment.position() + i, text.mid(i, end - i), styleNo});
                i = end;
            }
        }
    }
    FSpellPass = pass;
    TSpellPass* raw = pass.get();
    const TRVSpellingCheckEvent check = FOnSpellingCheck;
    const QColor color = FSpellColor;
    const unsigned id = pass->Id;
    raw->Worker = std::thread([this, raw, id, check, color] {
        for (const TSpellPass::TWord& word : raw->Words) {
            if (raw->Cancel)
                return;
            if (check(word.Text, word.StyleNo))
                raw->Found.push_back({word.Start, word.Start + int(word.Text.size()), color});
        }
        // The editor joins the worker before it goes, so the call reaches it.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (!FSpellPass || FSpellPass->Id != id || FSpellPass->Cancel)
                    return;
                std::vector<TUnderline> found = std::move(FSpellPass->Found);
                FinishSpellPass(true);
                SetUnderlines(std::move(found));
            },
            Qt::QueuedConnection);
    });
}

void TRichViewEdit::CheckSpellingNow() {
    StartSpellPass();
    if (FSpellPass && FSpellPass->Worker.joinable())
        FSpellPass->Worker.join();
    QCoreApplication::sendPostedEvents(this);
}
