// The book views' one formatting toolbar (tlbxFormat) and its editing
// actions, aimed at the editor of the book view the window works with; what
// the bound view's module allows decides which items show. Also the
// toolbar's colour buttons, the font and size boxes, the window's "select
// all" and the insert-hyperlink action's dialog.

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/CustomColorSet.h"
#include "foundation/ui/MyToolPalette.h"
#include "foundation/ui/ovFontUtils.h"
#include "foundation/ui/ovSpTbxFontComboBox.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/ui/PictureNotShown.h"
#include "markup/ui/ovRvActionsInsertHyperlinkEx.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "platform/richview/RVListTableCommands.h"
#include "platform/richview/ovRVALocalize2.h"
#include "platform/richview/ovRvActionFormatPainter.h"
#include "shell/ActionList.h"
#include "shell/api/ApiSettings.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/format/BibleFormatting.h"
#include "shell/format/EditorIcons.h"
#include "shell/rules/FormattingRules.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"
#include "store/ModuleFormat.h"
#include "store/TModule.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QToolBar>
#include <QVariant>
#include <QTreeView>
#include <algorithm>

namespace {

// An editing action of the book formatting toolbar: works on its target
// editor, else on the focused one.
class TEditorAction final : public QAction {
public:
    using TOperation = std::function<void(TRichViewEdit&)>;
    // The target is looked up at each trigger, not when the action is made, so SetControl can
    // re-aim the action at any time. With no target the trigger does nothing. This connection is
    // made in the constructor, so the operation runs before slots connected later, which
    // BuildBookFormatting relies on.
    TEditorAction(QObject* parent, TOperation operation) : QAction(parent), FOperation(std::move(operation)) {
        connect(this, &QAction::triggered, this, [this] {
            if (TRichViewEdit* editor = Editor())
                FOperation(*editor);
        });
    }
    // A null editor is allowed and puts the action back on whichever editor has the focus;
    // BindBookViewActions uses that for Copy and Select All.
    void SetControl(TRichViewEdit* editor) { FControl = editor; }
    TRichViewEdit* Control() const { return FControl; }
    // The set target wins even when another editor has the focus; the focus counts only without a
    // target. The result is null when the focused widget is no TRichViewEdit, or nothing has the
    // focus.
    TRichViewEdit* Editor() const {
        if (FControl)
            return FControl;
        return qobject_cast<TRichViewEdit*>(QApplication::focusWidget());
    }

private:
    TOperation FOperation;
    // A QPointer turns null when the editor is destroyed, so an action whose view has closed falls
    // back to the focus instead of calling a dead editor.
    QPointer<TRichViewEdit> FControl;
};

// Each selected text style changed as asked, in one step.
void ChangeTextStyles(TRichViewEdit& editor, const std::function<void(TRVTextStyle&)>& change) {
    // The conversion gets the number of a style in use and answers with the number to use instead.
    // The style is changed as a copy, since other text may share the same number and must keep its
    // look. The copy is then looked up or added in the style list, so a selection of three styles
    // is converted style by style.
    editor.ApplyStyleConversion([&](int styleNo) {
        TRVTextStyle style = editor.Style().TextStyle(styleNo);
        change(style);
        return editor.Style().AddTextStyleIfNeeded(style);
    });
}

// The style at the caret alone decides between setting and clearing, and the whole selection
// follows it, so a mixed selection ends up uniform. Only the given bit changes: with bit 2, a
// style of 3 is cleared to 1 and a style of 1 is set to 3. A negative current style counts as not
// set.
void ToggleFontStyle(TRichViewEdit& editor, std::uint8_t bit) {
    const int current = editor.CurTextStyleNo();
    const bool on = current >= 0 && (editor.Style().TextStyle(current).Style & bit);
    ChangeTextStyles(editor, [&](TRVTextStyle& style) {
        if (on)
            style.Style &= std::uint8_t(~bit);
        else
            style.Style |= bit;
    });
}

// Decided from the caret as in ToggleFontStyle. The type is one value, not a bit, so asking for
// superscript on subscript text switches it straight over, and asking for it again returns the
// text to Normal.
void ToggleScript(TRichViewEdit& editor, TRVSubSuperScriptType type) {
    const int current = editor.CurTextStyleNo();
    const bool on = current >= 0 && editor.Style().TextStyle(current).SubSuperScriptType == type;
    ChangeTextStyles(editor, [&](TRVTextStyle& style) {
        style.SubSuperScriptType = on ? TRVSubSuperScriptType::Normal : type;
    });
}

// Each style grows from its own size, so differences inside the selection stay: 10 and 14 points
// become 11 and 15. The clamp keeps a size of 1 at 1 when shrinking.
void GrowFont(TRichViewEdit& editor, int points) {
    ChangeTextStyles(editor, [&](TRVTextStyle& style) {
        style.SetSize(std::clamp(style.Size() + points, 1, 1638));
    });
}

// Each paragraph the selection touches changed as asked, in one step.
void ChangeParaStyles(TRichViewEdit& editor, const std::function<void(TRVParaStyle&)>& change) {
    // The paragraph counterpart of ChangeTextStyles: a copy is changed and its number returned, so
    // paragraphs outside the selection that share the old style are left as they were.
    editor.ApplyParaConversion([&](int paraNo) {
        TRVParaStyle style = editor.Style().ParaStyle(paraNo);
        change(style);
        return editor.Style().AddParaStyleIfNeeded(style);
    });
}

void Align(TRichViewEdit& editor, TRVAlignment alignment) {
    ChangeParaStyles(editor, [&](TRVParaStyle& style) { style.Alignment = alignment; });
}

// The indent steps in pixels; a paragraph never moves left of the margin.
constexpr int IndentStep = 24;

// Each paragraph moves from its own indent. The clamp makes the last step left a short one: an
// indent of 30 goes to 6, and the next step would give -18 and so lands on 0.
void Indent(TRichViewEdit& editor, int step) {
    ChangeParaStyles(editor, [&](TRVParaStyle& style) {
        style.LeftIndent = std::clamp(style.LeftIndent + step, 0, RVLimits::MaxParaLength);
    });
}

// The cells' paragraphs aligned, their vertical alignment kept.
void CellAlign(TRichViewEdit& editor, TRVAlignment alignment) {
    // With the caret outside a table there is no spot to read and nothing is changed.
    TRVTableSpot spot;
    if (!editor.TableAtCaret(spot))
        return;
    // The caret's row and column may lie inside a merged cell, so the owning cell is looked up.
    // AlignCells takes a vertical and a horizontal value together; the vertical one passed is that
    // of the owning cell, or Default when no cell is found.
    int ownerRow = 0, ownerCol = 0;
    const TRVTableCell* cell = spot.Table->CellOwner(spot.Row, spot.Col, ownerRow, ownerCol);
    editor.AlignCells(cell ? cell->VAlign : TRVCellVAlign::Default, alignment);
}

// Font character sets of text styles.
constexpr int DefaultCharset = 1;
// ApplyFontName sets this set with a symbol font and replaces it by the default one when the text
// leaves such a font.
constexpr int SymbolCharset = 2;

// The format at the caret, which the checked actions show.
struct TCaretFormat {
    // Text and Para are references into the editor's style lists, so a TCaretFormat is for use on
    // the spot; it must not be kept across a change that may add styles.
    const TRVTextStyle& Text;
    const TRVParaStyle& Para;
    TRVListKind List;
};

using TCaretCheck = std::pair<std::string_view, bool (*)(const TCaretFormat&)>;
// The table serves twice: a name listed here makes its action checkable (CheckedFromCaret), and
// the function beside it tells UpdateFormatChecks whether to tick it. A new action that shows a
// state needs a row here under exactly the name it has in BuildBookFormatting.
const TCaretCheck CaretChecks[] = {
    {"rvActionFontBold", [](const TCaretFormat& f) { return (f.Text.Style & fsBold) != 0; }},
    {"rvActionFontItalic", [](const TCaretFormat& f) { return (f.Text.Style & fsItalic) != 0; }},
    {"rvActionFontUnderline", [](const TCaretFormat& f) { return (f.Text.Style & fsUnderline) != 0; }},
    {"rvActionSuperscript",
     [](const TCaretFormat& f) { return f.Text.SubSuperScriptType == TRVSubSuperScriptType::Superscript; }},
    {"rvActionSubscript",
     [](const TCaretFormat& f) { return f.Text.SubSuperScriptType == TRVSubSuperScriptType::Subscript; }},
    {"rvActionAlignLeft", [](const TCaretFormat& f) { return f.Para.Alignment == TRVAlignment::Left; }},
    {"rvActionAlignRight", [](const TCaretFormat& f) { return f.Para.Alignment == TRVAlignment::Right; }},
    {"rvActionAlignCenter", [](const TCaretFormat& f) { return f.Para.Alignment == TRVAlignment::Center; }},
    {"rvActionAlignJustify", [](const TCaretFormat& f) { return f.Para.Alignment == TRVAlignment::Justify; }},
    {"rvActionParaList", [](const TCaretFormat& f) { return IsNumberedList(f.List); }},
    {"rvActionParaBullets", [](const TCaretFormat& f) { return f.List == TRVListKind::Bullet; }},
};

// Asked while the actions are built, so that commands such as Cut or Undo, which have no row in
// CaretChecks, do not become checkable.
bool CheckedFromCaret(std::string_view name) {
    return std::any_of(std::begin(CaretChecks), std::end(CaretChecks),
                       [&](const TCaretCheck& check) { return check.first == name; });
}

// Which items a module's kind shows or enables (FormattingRules::BookToolbarState).
enum class TItemGroup { Always, Edit, Style, Justify };

// One row describes one action. The name becomes the object name under which the toolbar, the
// view's menus and CaretChecks find it, so renaming a row means renaming it there too.
struct TEditorActionRow {
    const char* Name;
    // Message ids rather than texts, so the action can be given its words again by
    // LocalizeEditorActions.
    TRVAMessageID Caption, Hint; // of the rich-text action messages
    // Qt::Key_unknown stands for no shortcut.
    QKeyCombination Shortcut;
    // Takes effect only for actions placed on tlbxFormat, because BindBookViewActions walks that
    // toolbar's items; for a table command used only in menus the group changes nothing.
    TItemGroup Group;
    TEditorAction::TOperation Operation;
};

} // namespace

// Builds the row actions first, then the size box, the toolbar and the colour menus, as the later
// parts look actions up by name. FActions must already hold the hyperlink action, the format
// painter and the two colour commands with their menus, and tlbxFormat must exist, since they are
// used here without a check.
void TMainReaderForm::BuildBookFormatting() {
    const TEditorActionRow rows[] = {
        {"rvActionCut", rvam_act_Cut, rvam_act_CutH, Qt::CTRL | Qt::Key_X, TItemGroup::Edit,
         [](TRichViewEdit& e) {
             // A copy the user gave up (its pictures waited for) cuts nothing.
             if (e.CopyDef())
                 e.DeleteSelection();
         }},
        {"rvActionCopy", rvam_act_Copy, rvam_act_CopyH, Qt::CTRL | Qt::Key_C, TItemGroup::Always,
         [](TRichViewEdit& e) { e.CopyDef(); }},
        {"rvActionPaste", rvam_act_Paste, rvam_act_PasteH, Qt::CTRL | Qt::Key_V, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.Paste(); }},
        {"rvActionUndo", rvam_act_Undo, rvam_act_UndoH, Qt::CTRL | Qt::Key_Z, TItemGroup::Always,
         [](TRichViewEdit& e) { e.Undo(); }},
        {"rvActionRedo", rvam_act_Redo, rvam_act_RedoH, Qt::CTRL | Qt::Key_Y, TItemGroup::Always,
         [](TRichViewEdit& e) { e.Redo(); }},
        {"rvActionSelectAll", rvam_act_SelectAll, rvam_act_SelectAllH, Qt::CTRL | Qt::Key_A, TItemGroup::Always,
         [](TRichViewEdit& e) { e.SelectAll(); }},
        {"rvActionFontBold", rvam_act_Bold, rvam_act_BoldH, Qt::CTRL | Qt::Key_B, TItemGroup::Style,
         [](TRichViewEdit& e) { ToggleFontStyle(e, fsBold); }},
        {"rvActionFontItalic", rvam_act_Italic, rvam_act_ItalicH, Qt::CTRL | Qt::Key_I, TItemGroup::Style,
         [](TRichViewEdit& e) { ToggleFontStyle(e, fsItalic); }},
        {"rvActionFontUnderline", rvam_act_Underline, rvam_act_UnderlineH, Qt::CTRL | Qt::Key_U, TItemGroup::Style,
         [](TRichViewEdit& e) { ToggleFontStyle(e, fsUnderline); }},
        {"rvActionFontGrowOnePoint", rvam_act_FontGrow, rvam_act_FontGrowH, Qt::CTRL | Qt::Key_Period, TItemGroup::Edit,
         [](TRichViewEdit& e) { GrowFont(e, 1); }},
        {"rvActionFontShrinkOnePoint", rvam_act_FontShrink, rvam_act_FontShrinkH, Qt::CTRL | Qt::Key_Comma,
         TItemGroup::Edit,
         [](TRichViewEdit& e) { GrowFont(e, -1); }},
        {"rvActionSuperscript", rvam_act_Superscript, rvam_act_SuperscriptH, Qt::CTRL | Qt::SHIFT | Qt::Key_Equal,
         TItemGroup::Edit,
         [](TRichViewEdit& e) { ToggleScript(e, TRVSubSuperScriptType::Superscript); }},
        {"rvActionSubscript", rvam_act_Subscript, rvam_act_SubscriptH, Qt::CTRL | Qt::Key_Equal, TItemGroup::Edit,
         [](TRichViewEdit& e) { ToggleScript(e, TRVSubSuperScriptType::Subscript); }},
        {"rvActionAlignLeft", rvam_act_AlignLeft, rvam_act_AlignLeftH, Qt::CTRL | Qt::Key_L, TItemGroup::Style,
         [](TRichViewEdit& e) { Align(e, TRVAlignment::Left); }},
        {"rvActionAlignRight", rvam_act_AlignRight, rvam_act_AlignRightH, Qt::CTRL | Qt::Key_R, TItemGroup::Style,
         [](TRichViewEdit& e) { Align(e, TRVAlignment::Right); }},
        {"rvActionAlignCenter", rvam_act_AlignCenter, rvam_act_AlignCenterH, Qt::CTRL | Qt::Key_E, TItemGroup::Style,
         [](TRichViewEdit& e) { Align(e, TRVAlignment::Center); }},
        {"rvActionAlignJustify", rvam_act_Justify, rvam_act_JustifyH, Qt::CTRL | Qt::Key_J, TItemGroup::Justify,
         [](TRichViewEdit& e) { Align(e, TRVAlignment::Justify); }},
        {"rvActionParaList", rvam_act_Numbering, rvam_act_NumberingH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.ToggleList(TRVListKind::Decimal); }},
        {"rvActionParaBullets", rvam_act_Bullets, rvam_act_BulletsH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.ToggleList(TRVListKind::Bullet); }},
        {"rvActionIndentDec", rvam_act_IndentDec, rvam_act_IndentDecH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { Indent(e, -IndentStep); }},
        {"rvActionIndentInc", rvam_act_IndentInc, rvam_act_IndentIncH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { Indent(e, IndentStep); }},
        {"rvActionInsertPicture", rvam_act_InsertPicture, rvam_act_InsertPictureH, Qt::Key_unknown, TItemGroup::Edit,
         [this](TRichViewEdit& e) { InsertPictureInto(e); }},
        // The list and table commands; the book view puts them into its
        // menus by name.
        {"actBulletsNumbering", rvam_act_BulletsNumbering, rvam_act_BulletsNumberingH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::BulletsAndNumbering(e); }},
        {"actTableInsertRowAbove", rvam_act_TableInsertRowAbove, rvam_act_TableInsertRowAboveH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.TableCommand(TRVTableCommand::InsertRowAbove); }},
        {"actTableInsertRowBelow", rvam_act_TableInsertRowBelow, rvam_act_TableInsertRowBelowH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.TableCommand(TRVTableCommand::InsertRowBelow); }},
        {"actTableInsertColLeft", rvam_act_TableInsertColLeft, rvam_act_TableInsertColLeftH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.TableCommand(TRVTableCommand::InsertColLeft); }},
        {"actTableInsertColRight", rvam_act_TableInsertColRight, rvam_act_TableInsertColRightH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.TableCommand(TRVTableCommand::InsertColRight); }},
        {"actTableDeleteRows", rvam_act_TableDeleteRows, rvam_act_TableDeleteRowsH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.TableCommand(TRVTableCommand::DeleteRows); }},
        {"actTableDeleteCols", rvam_act_TableDeleteCols, rvam_act_TableDeleteColsH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.TableCommand(TRVTableCommand::DeleteCols); }},
        {"actTableDeleteTable", rvam_act_TableDeleteTable, rvam_act_TableDeleteTableH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.TableCommand(TRVTableCommand::DeleteTable); }},
        {"actTableMergeCells", rvam_act_TableMergeCells, rvam_act_TableMergeCellsH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.TableCommand(TRVTableCommand::MergeCells); }},
        {"actTableSplitCells", rvam_act_TableSplitCells, rvam_act_TableSplitCellsH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.TableCommand(TRVTableCommand::SplitCells); }},
        {"actTableSelectCell", rvam_act_TableSelectCell, rvam_act_TableSelectCellH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.SelectInTable(TRVTableSelect::Cell); }},
        {"actTableSelectRow", rvam_act_TableSelectRow, rvam_act_TableSelectRowH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.SelectInTable(TRVTableSelect::Row); }},
        {"actTableSelectCol", rvam_act_TableSelectCol, rvam_act_TableSelectColH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.SelectInTable(TRVTableSelect::Column); }},
        {"actTableSelectTable", rvam_act_TableSelectTable, rvam_act_TableSelectTableH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.SelectInTable(TRVTableSelect::Table); }},
        {"actTableCellVAlignTop", rvam_act_TableCellVAlignTop, rvam_act_TableCellVAlignTopH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.AlignCells(TRVCellVAlign::Top, std::nullopt); }},
        {"actTableCellVAlignMiddle", rvam_act_TableCellVAlignMiddle, rvam_act_TableCellVAlignMiddleH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.AlignCells(TRVCellVAlign::Center, std::nullopt); }},
        {"actTableCellVAlignBottom", rvam_act_TableCellVAlignBottom, rvam_act_TableCellVAlignBottomH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { e.AlignCells(TRVCellVAlign::Bottom, std::nullopt); }},
        {"actTableCellAlignLeft", rvam_act_TableCellAlignLeft, rvam_act_TableCellAlignLeftH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { CellAlign(e, TRVAlignment::Left); }},
        {"actTableCellAlignCenter", rvam_act_TableCellAlignCenter, rvam_act_TableCellAlignCenterH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { CellAlign(e, TRVAlignment::Center); }},
        {"actTableCellAlignRight", rvam_act_TableCellAlignRight, rvam_act_TableCellAlignRightH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { CellAlign(e, TRVAlignment::Right); }},
        {"actTableCellRotationNone", rvam_act_TableCellRotationNone, rvam_act_TableCellRotationNoneH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::SetCellRotation(e, 0); }},
        {"actTableCellRotation90", rvam_act_TableCellRotation90, rvam_act_TableCellRotation90H, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::SetCellRotation(e, 90); }},
        {"actTableCellRotation270", rvam_act_TableCellRotation270, rvam_act_TableCellRotation270H, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::SetCellRotation(e, 270); }},
        {"actTableCellBorderLeft", rvam_act_TableCellBorderLeft, rvam_act_TableCellBorderLeftH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::ToggleCellBorder(e, rvbLeft); }},
        {"actTableCellBorderTop", rvam_act_TableCellBorderTop, rvam_act_TableCellBorderTopH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::ToggleCellBorder(e, rvbTop); }},
        {"actTableCellBorderRight", rvam_act_TableCellBorderRight, rvam_act_TableCellBorderRightH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::ToggleCellBorder(e, rvbRight); }},
        {"actTableCellBorderBottom", rvam_act_TableCellBorderBottom, rvam_act_TableCellBorderBottomH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::ToggleCellBorder(e, rvbBottom); }},
        {"actTableCellBorderAll", rvam_act_TableCellBorderAll, rvam_act_TableCellBorderAllH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::SetCellBorderSides(e, rvbAll); }},
        {"actTableCellBorderNone", rvam_act_TableCellBorderNone, rvam_act_TableCellBorderNoneH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::SetCellBorderSides(e, 0); }},
        {"actTableCellBorders", rvam_act_TableCellBorders, rvam_act_TableCellBordersH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::CellBorders(e); }},
        {"actTableCellBackground", rvam_act_TableCellBackground, rvam_act_TableCellBackgroundH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::CellBackground(e); }},
        {"actTableProperties", rvam_act_TableProperties, rvam_act_TablePropertiesH, Qt::Key_unknown, TItemGroup::Edit,
         [](TRichViewEdit& e) { RVCommands::TableProperties(e); }},
    };
    TActionList& actions = *FActions;
    for (const TEditorActionRow& row : rows) {
        // The rows are local to this method, so the action keeps its own copy of the operation.
        // The form is its parent and deletes it.
        auto* action = new TEditorAction(this, row.Operation);
        action->setObjectName(QLatin1String(row.Name));
        // The id is stored as a plain number in a property, from where LocalizeEditorActions reads
        // it back.
        action->setProperty("rvaCaption", int(row.Caption));
        action->setProperty("rvaHint", int(row.Hint));
        action->setIcon(EditorIcons::ActionIcon(row.Name));
        if (row.Shortcut.key() != Qt::Key_unknown)
            action->setShortcut(QKeySequence(row.Shortcut));
        // Checkable only with a row in CaretChecks; otherwise Qt would flip a tick on plain
        // commands at each click.
        action->setCheckable(CheckedFromCaret(row.Name));
        // Read back by BindBookViewActions. An item without this property is passed over there
        // when items are shown and enabled by group.
        action->setProperty("itemGroup", int(row.Group));
        // The keys act only in the editor the actions are aimed at, so other
        // views and boxes keep them.
        actions.Add(action, TActionList::TGroup::Editor);
        // Qt flips a checkable action's tick before it emits triggered, whatever the operation
        // then does. Align Left pressed on a paragraph already aligned left would lose its tick
        // although nothing changed, so the ticks are read from the caret again. This slot is
        // connected after the one in TEditorAction's constructor and so sees the finished
        // operation.
        connect(action, &QAction::triggered, this, [this] { UpdateFormatChecks(); });
    }
    auto* hyperlink = actions.As<TrvActionInsertHyperlinkEx>("rvActionInsertHyperlink");
    auto* painter = actions.As<TRvActionFormatPainter>("rvActionFormatPainter");
    hyperlink->setIcon(EditorIcons::ActionIcon("rvActionInsertHyperlink"));
    painter->setIcon(EditorIcons::ActionIcon("rvActionFormatPainter"));
    painter->setProperty("rvaCaption", int(rvam_act_FormatPainter));
    painter->setProperty("rvaHint", int(rvam_act_FormatPainterH));
    // Comes after the loop and after the painter's two ids are set, because it takes the texts
    // from those properties.
    LocalizeEditorActions();
    hyperlink->setProperty("itemGroup", int(TItemGroup::Edit));
    painter->setProperty("itemGroup", int(TItemGroup::Edit));
    // The action calls this when it needs a text and a target for a link. Both are passed by
    // reference, so the dialog can fill them in, and proceed carries the answer back.
    hyperlink->OnHyperlinkForm = [this, hyperlink](QObject*, bool insertNew, QString& text, QString& target,
                                                   bool& proceed) {
        // Set to false first, so that leaving early without a dialog counts as a cancelled
        // insertion.
        proceed = false;
        IHyperlinkDialog* dialog = HyperlinkDialog();
        if (!dialog)
            return;
        // The same choice as TEditorAction::Editor: the bound editor, else the focused one.
        TRichViewEdit* editor = hyperlink->Control() ? hyperlink->Control()
                                                     : qobject_cast<TRichViewEdit*>(QApplication::focusWidget());
        TModule* module = nullptr;
        int topicId = 0;
        // Finds the book view whose frame contains the editor, to tell the dialog which module and
        // topic the link is written in. An editor outside the book views leaves a null module and
        // topic 0, and the dialog is run with those.
        for (IBookView* view : FViews->BookViews())
            if (editor && view->Frame()->isAncestorOf(editor)) {
                // Pending edits are committed before the module and topic are read and the dialog
                // opens, so the dialog does not work beside unsaved text.
                view->CommitEdits();
                module = view->CurrentModule();
                topicId = view->CurrentTopicId();
            }
        proceed = dialog->Run(this, module, topicId, insertNew, text, target, *hyperlink);
    };

    // The size box.
    cmbFontsSize = new QComboBox(tlbxFormat);
    cmbFontsSize->setObjectName(QStringLiteral("cmbFontsSize"));
    // Editable, so a size outside the list can be typed; NoInsert below keeps such a size from
    // being added to the list.
    cmbFontsSize->setEditable(true);
    cmbFontsSize->setInsertPolicy(QComboBox::NoInsert);
    cmbFontsSize->setMaxVisibleItems(16);
    // Suggestions only; what counts as a size is decided by FormattingRules::TypedFontSize when
    // the text is applied.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cmbFontsSize->addItem(QString::number(size));
    // The flag is up while UpdateFontBoxes writes the caret's size into the box; without the
    // check, showing a size could also apply it to the text.
    connect(cmbFontsSize, &QComboBox::textActivated, this, [this](const QString& text) {
        if (!FUpdatingCombos)
            ApplyTypedFontSize(text);
    });

    // The toolbar in its order: the commands a reader looks for first (Bold,
    // Italic, Underline, the colours, lists, link and picture) lead, so that
    // at a first start's width (1180 pixels) they are the ones on the bar and
    // the rest (the font boxes, the finer styles, the alignment, the
    // clipboard and undo, which have their keys) go behind its chevron. The
    // font box joins before the size box once it is made.
    const auto byName = [&actions](const char* name) { return actions.Action(name); };
    // Clearing takes the actions off the bar without deleting them, so those set up earlier can be
    // added again in the new order.
    tlbxFormat->clear();
    tlbxFormat->addActions({byName("rvActionFontBold"), byName("rvActionFontItalic"),
                            byName("rvActionFontUnderline"), byName("cmdFmtBackColorBKV"),
                            byName("cmdFmtForeColorBKV")});
    // Separators go in between all groups; BindBookViewActions later shows only those that have
    // something visible on both sides.
    tlbxFormat->addSeparator();
    tlbxFormat->addActions({byName("rvActionParaList"), byName("rvActionParaBullets"),
                            byName("rvActionIndentDec"), byName("rvActionIndentInc")});
    tlbxFormat->addSeparator();
    tlbxFormat->addActions({hyperlink, byName("rvActionInsertPicture")});
    tlbxFormat->addSeparator();
    // The toolbar shows or hides a widget through the action that addWidget returns, not through
    // the widget itself. That action is kept because the item group has to sit on it and because
    // it marks the place of the font box, which goes directly before it.
    FFontBoxBefore = tlbxFormat->addWidget(cmbFontsSize);
    FFontBoxBefore->setObjectName(QStringLiteral("cmbFontsSizeItem"));
    FFontBoxBefore->setProperty("itemGroup", int(TItemGroup::Edit));
    tlbxFormat->addSeparator();
    tlbxFormat->addActions({byName("rvActionFontGrowOnePoint"), byName("rvActionFontShrinkOnePoint"),
                            byName("rvActionSuperscript"), byName("rvActionSubscript")});
    tlbxFormat->addSeparator();
    tlbxFormat->addActions({byName("rvActionAlignLeft"), byName("rvActionAlignRight"), byName("rvActionAlignCenter"),
                            byName("rvActionAlignJustify")});
    tlbxFormat->addSeparator();
    tlbxFormat->addActions({byName("rvActionCut"), byName("rvActionCopy"), byName("rvActionPaste"), painter});
    tlbxFormat->addSeparator();
    tlbxFormat->addActions({byName("rvActionUndo"), byName("rvActionRedo")});
    // A picker that was set beforehand is left in place; the file dialog is only the default.
    if (!ChoosePictureFile)
        ChoosePictureFile = [this] {
            // The two semicolons divide the filter into two choices, the listed picture types and
            // all files. The extension does not decide what is accepted: InsertPictureInto judges
            // the file by its bytes.
            const QString filter =
                QStringLiteral("%1 (*.png *.jpg *.jpeg *.gif *.bmp *.ico *.wmf *.emf);;%2 (*)")
                    .arg(RVAMsg(rvam_flt_Pictures), RVAMsg(rvam_flt_AllFiles));
            // A cancelled dialog returns an empty string, which InsertPictureInto takes as giving
            // up.
            return QFileDialog::getOpenFileName(this, RVAMsg(rvam_act_InsertPictureH), QString(), filter);
        };

    // The colour buttons: the button applies its colour; the menu holds
    // "None", the predefined colours, the last used ones, "Other color..."
    // and clearing the list.
    for (const bool background : {true, false}) {
        // The loop runs once per button, and the handlers capture the flag by value, so the same
        // code serves background and text colour.
        QAction* command = actions.Action(background ? "cmdFmtBackColorBKV" : "cmdFmtForeColorBKV");
        QMenu* menu = command->menu();
        // The predefined palette is picked out of the menu before the menu is cleared, as it goes
        // back into the new one. Clearing a QMenu deletes the actions the menu itself owns, so the
        // palette has to belong to another object.
        TCustomColorSet* predefined = nullptr;
        for (QAction* item : menu->actions())
            if (auto* set = qobject_cast<TCustomColorSet*>(item))
                predefined = set;
        menu->clear();
        QAction* none = menu->addAction(QStringLiteral("None"));
        none->setObjectName(QLatin1String(background ? "cmdFmtBackColorBKVNone" : "cmdFmtForeColorBKVNone"));
        menu->addSection(QStringLiteral("Predefined Colors"));
        if (predefined) {
            menu->addAction(predefined);
            predefined->OnChange = [this, background](TCustomColorSet& set) { BkvColorApply(background, set.Color()); };
        }
        menu->addSection(QStringLiteral("Last used colors"));
        // Made without colours; the aboutToShow handler below puts a filled palette in its place
        // before the menu is seen.
        auto* used = TMyColorSet::CreateWithColors(this, QString());
        used->setObjectName(QLatin1String(background ? "clrPalBackColorBKVUsed" : "clrPalForeColorBKVUsed"));
        used->OnChange = [this, background](TCustomColorSet& set) { BkvColorApply(background, set.Color()); };
        menu->addAction(used);
        menu->addSeparator();
        QAction* other = menu->addAction(QStringLiteral("Other color..."));
        menu->addSeparator();
        QAction* clear = menu->addAction(QStringLiteral("Clear last used colors..."));
        // No colour is passed, which tells BkvColorApply to use the one stored in the button.
        connect(command, &QAction::triggered, this, [this, background] { BkvColorApply(background, std::nullopt); });
        connect(none, &QAction::triggered, this, [this, background] { BkvColorNone(background); });
        connect(other, &QAction::triggered, this, [this, background] { BkvColorOther(background); });
        connect(clear, &QAction::triggered, this, [this, background] { BkvColorClear(background); });
        connect(menu, &QMenu::aboutToShow, this, [this, menu, background] {
            // The last-used palette rebuilt from the list.
            QAction* old = nullptr;
            // The palette is searched by its object name and not captured, because each opening
            // replaces it and a captured pointer would be stale the second time.
            for (QAction* item : menu->actions())
                if (item->objectName() == QLatin1String(background ? "clrPalBackColorBKVUsed" : "clrPalForeColorBKVUsed"))
                    old = item;
            const QList<TColor>& recent = background ? BkvBackColorRecent : BkvForeColorRecent;
            QStringList texts;
            // The palette takes its colours as one comma-separated text of decimal numbers: a list
            // of 255 and 0 becomes "255,0". An empty list gives an empty text.
            for (TColor color : recent)
                texts << QString::number(color);
            auto* fresh = TMyColorSet::CreateWithColors(this, texts.join(u','));
            // The new palette takes over the name, so the next opening finds it in turn.
            fresh->setObjectName(old ? old->objectName() : QString());
            fresh->OnChange = [this, background](TCustomColorSet& set) { BkvColorApply(background, set.Color()); };
            if (old) {
                // Inserted before the old one is removed, since the old one marks the position
                // under its heading. Removing an action from a menu does not delete it, hence the
                // deleteLater.
                menu->insertAction(old, fresh);
                menu->removeAction(old);
                old->deleteLater();
            } else {
                menu->addAction(fresh);
            }
        });
    }
}

// FBoundBookView is a plain pointer and may outlive its view. It is only compared with the list of
// existing views, never followed, and a view that has gone reads as null. The colour, font and
// check methods ask here instead of using the field.
IBookView* TMainReaderForm::BoundBookView() const {
    return FViews->BookViews().contains(FBoundBookView) ? FBoundBookView : nullptr;
}

// --- Binding --------------------------------------------------------------------------------------

void TMainReaderForm::BindBookViewActions(bool bookView) {
    // While the views are being restored nothing is bound, and the earlier binding stays as it is.
    if (FViews->Restoring())
        return;
    // With bookView set, the active book view becomes the bound one. Otherwise the earlier view
    // stays bound, so the toolbar goes on working with it while the window is busy with another
    // kind of view.
    FBoundBookView = bookView ? FViews->ActiveBookView() : FBoundBookView;
    IBookView* view = FBoundBookView;
    // The kept pointer may belong to a view that has closed meanwhile, so it is checked against
    // the list before its first use and dropped if it is not there.
    if (view && !FViews->BookViews().contains(view))
        view = FBoundBookView = nullptr;
    const TActionList& actions = *FActions;
    auto* hyperlink = actions.As<TrvActionInsertHyperlinkEx>("rvActionInsertHyperlink");
    auto* painter = actions.As<TRvActionFormatPainter>("rvActionFormatPainter");
    if (view) {
        view->SetEditActions(actions.Action("rvActionCut"), actions.Action("rvActionCopy"),
                             actions.Action("rvActionPaste"), actions.Action("rvActionSelectAll"), hyperlink);
        // The list and table actions the view's menus offer.
        view->SetEditorActionLookup([this](const QString& name) { return FActions->Find(name); });
    }
    // A welcome page is given the actions, but the binding ends here: targets, keys and the
    // toolbar's state stay as they were last set.
    if (view && view->IsWelcomePage())
        return;
    TRichViewEdit* editor = view ? view->Editor() : nullptr;
    if (view) {
        // The static_cast holds only as long as the Editor group contains nothing but
        // TEditorAction objects. The hyperlink action and the painter are of other types and are
        // aimed separately below. Without a view the targets are left alone.
        for (QAction* action : actions.Group(TActionList::TGroup::Editor))
            static_cast<TEditorAction*>(action)->SetControl(editor);
        hyperlink->SetControl(editor);
        painter->SetControl(editor);
    }
    // The editing keys follow the bound editor.
    if (FActions->EditorKeysHolder() != editor) {
        // Done only when the editor really changes. The old caret connection is cut first, so at
        // most one editor drives the boxes and ticks; with no editor it stays cut.
        FActions->AttachEditorKeys(editor);
        // The font boxes and the checked items follow the bound editor's caret.
        disconnect(FCaretWatch);
        if (editor)
            FCaretWatch = connect(editor, &TRichViewEdit::CaretFormatChanged, this, [this] {
                UpdateFontBoxes();
                UpdateFormatChecks();
            });
    }
    // Outside a book view Select All and Copy follow the focus, so they work in other editors too,
    // while the remaining actions keep the bound editor. This has to come after the loop above,
    // which aims the whole group at that editor.
    if (!bookView)
        for (const char* name : {"rvActionSelectAll", "rvActionCopy"})
            actions.As<TEditorAction>(name)->SetControl(nullptr);
    // Without a bound view there is no editor for the painter to work on, so it is reset.
    if (!view || painter->Control() != editor)
        painter->Reset();

    // The caret signal reports only later moves; the boxes and ticks for the newly bound editor
    // have to be fetched once here.
    UpdateFontBoxes();
    UpdateFormatChecks();
    // Without a module there is nothing to decide the items by, and the toolbar keeps its present
    // state.
    TModule* module = view ? view->CurrentModule() : nullptr;
    if (!module)
        return;
    const bool readingPlan = module->GetModuleKind() == TModuleKind::ReadingPlan;
    // A view without an editor is treated like one whose text direction is unspecified.
    const FormattingRules::TBookToolbarState state = FormattingRules::BookToolbarState(
        module->GetIsUserModule(), readingPlan, !editor || editor->BiDiMode() == TRVBiDiMode::Unspecified);
    // Repainting is held back while many items change, so the bar does not flicker through
    // half-set states. It is switched on again at the end, and no return may be put in between.
    tlbxFormat->setUpdatesEnabled(false);
    for (QAction* action : tlbxFormat->actions()) {
        const QVariant group = action->property("itemGroup");
        // Separators carry no group and are handled in the last loop; the colour buttons are set
        // by name below.
        if (!group.isValid())
            continue;
        switch (TItemGroup(group.toInt())) {
        // The groups differ in effect: Edit items disappear, Style items stay visible but greyed,
        // and Justify is subject to both.
        case TItemGroup::Edit:
            action->setVisible(state.EditItemsVisible);
            break;
        case TItemGroup::Style:
            action->setEnabled(state.StyleItemsEnabled);
            break;
        case TItemGroup::Justify:
            action->setEnabled(state.StyleItemsEnabled);
            action->setVisible(state.JustifyVisible);
            break;
        case TItemGroup::Always:
            break;
        }
    }
    // The hyperlink action also belongs to the Edit group, so it can be hidden by the loop above
    // and is enabled or disabled here by a rule of its own.
    hyperlink->setEnabled(state.HyperlinkEnabled);
    actions.Action("cmdFmtBackColorBKV")->setEnabled(state.ColorButtonsEnabled);
    actions.Action("cmdFmtForeColorBKV")->setEnabled(state.ColorButtonsEnabled);
    // The font box's item is found by position, as the one directly before the size box, so
    // nothing may be inserted between them. If the size box were first or not on the bar, the
    // index would be negative and value() would give null, which is skipped.
    if (cmbFonts)
        if (QAction* item = tlbxFormat->actions().value(tlbxFormat->actions().indexOf(FFontBoxBefore) - 1))
            item->setVisible(state.EditItemsVisible);
    // A separator shows between two groups that show something: a module
    // that is not the user's hides whole groups, which left separators in a
    // row.
    QAction* separator = nullptr;
    // A separator is hidden first and remembered only if something visible came before it and none
    // is waiting already; the next visible item then shows it. With group A, a hidden group and
    // group B, the first of the two separators appears when B is reached and the second stays
    // hidden. Leading and trailing separators stay hidden too. This must run after the visibility
    // of the items has been set.
    bool shownBefore = false;
    for (QAction* action : tlbxFormat->actions()) {
        if (action->isSeparator()) {
            action->setVisible(false);
            if (shownBefore && !separator)
                separator = action;
        } else if (action->isVisible()) {
            if (separator)
                separator->setVisible(true);
            separator = nullptr;
            shownBefore = true;
        }
    }
    tlbxFormat->setUpdatesEnabled(true);
}

// Acts on the focused widget, not on the bound view, so it also serves text boxes and lists.
void TMainReaderForm::rvActionSelectAll2Execute() {
    QWidget* focus = QApplication::focusWidget();
    // When another window of the program is active, only rich text and line edits are served; the
    // return below keeps item views out of it.
    if (!isActiveWindow()) {
        try {
            if (auto* editor = qobject_cast<TRichView*>(focus))
                editor->SelectAll();
            else if (auto* line = qobject_cast<QLineEdit*>(focus))
                line->selectAll();
        } catch (const std::exception&) {
            // Selecting all is a convenience.
        }
        return;
    }
    // The casts give null for a widget of another type and also for no focus at all, so in those
    // cases nothing happens.
    if (auto* editor = qobject_cast<TRichView*>(focus))
        editor->SelectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(focus))
        line->selectAll();
    else if (auto* tree = qobject_cast<QAbstractItemView*>(focus))
        tree->selectAll();
}

void TMainReaderForm::LocalizeEditorActions() {
    // Works from the stored ids, so it can be called again to replace the texts. The painter is
    // added by hand, as it is set up apart from the rows, and may be absent.
    QList<QAction*> actions = FActions->Group(TActionList::TGroup::Editor);
    if (QAction* painter = FActions->Find("rvActionFormatPainter"))
        actions << painter;
    for (QAction* action : actions) {
        const QVariant caption = action->property("rvaCaption"), hint = action->property("rvaHint");
        // An action without a caption id keeps the text it has.
        if (!caption.isValid())
            continue;
        action->setText(RVAMsg(TRVAMessageID(caption.toInt())));
        action->setStatusTip(RVAMsg(TRVAMessageID(hint.toInt())));
    }
}

void TMainReaderForm::UpdateFormatChecks() {
    // Without a bound editor the ticks stay as they are; once the form is closing, nothing is
    // touched any more.
    TRichViewEdit* editor = BoundBookView() ? BoundBookView()->Editor() : nullptr;
    if (!editor || FClosing)
        return;
    const TCaretFormat format{editor->Style().TextStyle(editor->CurTextStyleNo()),
                              editor->Style().ParaStyle(editor->CurParaStyleNo()), editor->CurListKind()};
    // setChecked emits toggled but not triggered, so setting a tick here does not run the
    // operation. Names with no action are skipped.
    for (const auto& [name, on] : CaretChecks)
        if (QAction* action = FActions->Find(QString::fromLatin1(name.data(), qsizetype(name.size()))))
            action->setChecked(on(format));
}

void TMainReaderForm::InsertPictureInto(TRichViewEdit& editor) {
    // Both an unset picker and a cancelled one give an empty path, and nothing is inserted.
    const QString path = ChoosePictureFile ? ChoosePictureFile() : QString();
    if (path.isEmpty())
        return;
    // Any kind a topic keeps, judged by its bytes, kept as they are and
    // put in at once: the view shows it as it comes. A file that is missing
    // or no picture is unreadable; a picture that cannot be decoded or
    // drawn is said with the picture viewer's words (damaged, too complex
    // to draw) once its answer tells it, and shows as such.
    QFile file(path);
    // A file that cannot be opened yields empty data and so ends in the same message as a file
    // that is no picture.
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The format comes from the content: a JPEG file named with .png is kept as JPEG.
    const QString format = TRVPictureItem::FormatOf(data);
    TRVPictureItem picture;
    if (format.isEmpty() || !picture.LoadFromData(data, format)) {
        AppMessageBox(FormatMessage(GetMessageText("rc_picture_unreadable"), {path}), MB_OK | MB_ICONERROR);
        return;
    }
    // The file dialog took the focus; it goes back to the editor so that typing continues there.
    editor.setFocus();
    editor.InsertPicture(picture);
    // Whether it can be shown, asked while the editor lives: its own size
    // alone (a raster picture at a pixel, as the view asks it before it is
    // laid out), never its whole pixels (a picture of 10000 x 10000 would
    // be refused at its own size and said to be too complex).
    auto* watch = new QObject(&editor);
    // The watch is a child of the editor and goes with it, so no answer is handled for an editor
    // that has closed. The ticket is stored on the watch to live just as long as it does. Path and
    // watch are captured by value, since the answer may come after this method has returned.
    watch->setProperty("ticket", QVariant::fromValue(Metafile::Drawings().AskFor(
                                     picture.OwnSizeAsk(), watch, [watch, path](const PictureHelper::TAnswer& answer) {
                                         // Deleted later and not at once, because this runs inside
                                         // a callback made on the watch's behalf.
                                         watch->deleteLater();
                                         // A null image with a pending refusal is not yet a
                                         // failure and is not reported.
                                         if (answer.Image.isNull() && answer.Refusal != Metafile::TRefusal::Pending)
                                             AppMessageBox(PictureNotShownText(path, answer.Refusal),
                                                           MB_OK | MB_ICONERROR);
                                     })));
}

// --- Colour buttons -----------------------------------------------------------------------------

void TMainReaderForm::BkvColorApply(bool background, std::optional<TColor> color) {
    TRichViewEdit* editor = BoundBookView() ? BoundBookView()->Editor() : nullptr;
    // A bound view is required, but its editor is not: without an editor the colour is still
    // stored in the button and put in the list of used colours.
    if (!BoundBookView())
        return;
    QAction* command = FActions->Action(background ? "cmdFmtBackColorBKV" : "cmdFmtForeColorBKV");
    // A plain click on the button passes no colour and takes the stored one. A colour from the
    // menu is stored in turn, so the next plain click repeats it. It is stored before the images
    // are updated, so they are redrawn with the new colour in place.
    const TColor chosen = color ? *color : TColor(command->data().toInt());
    command->setData(chosen);
    FFormatting->UpdateFormattingImages();
    if (editor)
        ChangeTextStyles(*editor, [&](TRVTextStyle& style) { (background ? style.BackColor : style.Color) = chosen; });
    // The colour just used leads its own list, which the menu's last-used palette is built from.
    FormattingRules::MoveToFront(background ? BkvBackColorRecent : BkvForeColorRecent, chosen);
}

void TMainReaderForm::BkvColorNone(bool background) {
    // Removes the colour from the text only: the button's stored colour and the used list are
    // untouched, so a click on the button afterwards applies the same colour as before.
    if (!BoundBookView())
        return;
    if (TRichViewEdit* editor = BoundBookView()->Editor())
        ChangeTextStyles(*editor, [&](TRVTextStyle& style) {
            if (background)
                style.BackColor = clNone;
            else
                style.Color = clWindowText;
        });
}

void TMainReaderForm::BkvColorOther(bool background) {
    if (!BoundBookView() || !FFormatting->ChooseColor)
        return;
    // The custom colours are passed to the picker by reference and may come back changed. They are
    // written only after a colour was chosen, so cancelling discards changes to them as well.
    QString customColors = Config::Read(FSettings, ApiSettings::kCustomColors);
    const TCustomColorSet* palette = background ? FFormatting->clrPalBackColor : FFormatting->clrPalForeColor;
    const std::optional<TColor> chosen = FFormatting->ChooseColor(palette ? palette->Color() : clNone, customColors);
    if (!chosen)
        return;
    Config::Write(FSettings, ApiSettings::kCustomColors, customColors);
    // From here the colour takes the same way as one picked from a palette, including the button
    // and the used list.
    BkvColorApply(background, *chosen);
}

void TMainReaderForm::BkvColorClear(bool background) {
    // No is the default button, so a hasty Enter clears nothing. The menu needs no update here, as
    // its palette is rebuilt from the list at the next opening.
    if (AppMessageBox(GetMessageText("rc_msg_clear_used_colors"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDNO)
        return;
    (background ? BkvBackColorRecent : BkvForeColorRecent).clear();
}

// --- Font and size boxes ------------------------------------------------------------------------

bool TMainReaderForm::ApplyTypedFontSize(const QString& text) {
    // Returns whether the text was a usable size, which FontBoxKey passes on. With a usable size
    // the result is true even if no editor is bound to take it.
    const std::optional<int> size = FormattingRules::TypedFontSize(text);
    if (!size)
        return false;
    // The focus moves from the size box to the text before the size is set, so the user can go on
    // typing there.
    if (BoundBookView())
        if (TRichViewEdit* editor = BoundBookView()->Editor())
            editor->setFocus();
    SetFontSize(*size);
    return true;
}

namespace {

// Up while SetFontSize or ApplyFontName works. Their style changes can bring caret signals, and
// UpdateFontBoxes would then rewrite the boxes halfway through.
bool GApplyingFont = false;

// Lowers the flag on leaving the scope, also by an exception. It is a plain flag and not a
// counter, so two of these must not be nested: the inner one would lower it too early.
class TApplyingFont {
public:
    TApplyingFont() { GApplyingFont = true; }
    ~TApplyingFont() { GApplyingFont = false; }
    TApplyingFont(const TApplyingFont&) = delete;
    TApplyingFont& operator=(const TApplyingFont&) = delete;
};

} // namespace

void TMainReaderForm::SetFontSize(int size) {
    TRichViewEdit* editor = BoundBookView() ? BoundBookView()->Editor() : nullptr;
    if (!editor)
        return;
    const TApplyingFont applying;
    ChangeTextStyles(*editor, [&](TRVTextStyle& style) { style.SetSize(size); });
    // An empty document has no text to carry the size, so it is saved as the default setting and
    // written straight into text style 0. Changing that style in place would alter existing text
    // using it, which is why it is done only when there is none.
    if (RvBibleUtil::IsDocumentEmpty(editor->Document())) {
        Config::Write(FSettings, ApiSettings::kDefaultUserFontSize, size);
        editor->Style().TextStyle(0).SetSize(size);
    }
}

void TMainReaderForm::ApplyFontName(const QString& name) {
    TRichViewEdit* editor = BoundBookView() ? BoundBookView()->Editor() : nullptr;
    // The first test ignores changes that UpdateFontBoxes itself makes to the font box.
    if (FUpdatingCombos || !editor || name.isEmpty())
        return;
    const TApplyingFont applying;
    editor->setFocus();
    // A symbol font takes the symbol character set; leaving one gives the
    // text its default set back.
    const bool symbol = FontUtils::IsSymbolFont(name);
    // Other character sets are kept: going from a symbol font to an ordinary one turns 2 into 1,
    // while a style with any set other than 2 keeps it.
    ChangeTextStyles(*editor, [&](TRVTextStyle& style) {
        style.FontName = name;
        if (symbol)
            style.Charset = SymbolCharset;
        else if (style.Charset == SymbolCharset)
            style.Charset = DefaultCharset;
    });
    // The same treatment of an empty document as in SetFontSize, here for the font name.
    if (RvBibleUtil::IsDocumentEmpty(editor->Document())) {
        Config::Write(FSettings, ApiSettings::kDefaultUserFontName, name);
        editor->Style().TextStyle(0).FontName = name;
    }
    editor->setFocus();
}

void TMainReaderForm::UpdateFontBoxes() {
    if (GApplyingFont || FClosing)
        return;
    TRichViewEdit* editor = BoundBookView() ? BoundBookView()->Editor() : nullptr;
    if (!editor)
        return;
    const int styleNo = editor->CurTextStyleNo();
    // The current style number can lie outside the list; the boxes then keep what they show.
    if (styleNo < 0 || styleNo >= editor->Style().TextStyleCount())
        return;
    const TRVTextStyle& style = editor->Style().TextStyle(styleNo);
    // Tells the handlers of both boxes that the change comes from the caret and not from the user,
    // so nothing is applied to the text.
    FUpdatingCombos = true;
    if (cmbFonts)
        cmbFonts->setText(style.FontName);
    // The edit text is set and not the list index, so a size that is not in the list, such as 13,
    // is shown as well.
    if (cmbFontsSize)
        cmbFontsSize->setEditText(QString::number(style.Size()));
    FUpdatingCombos = false;
}

// Returns true when the key has been dealt with. Only a press of Return or Enter is looked at; the
// other keys are left to the boxes.
bool TMainReaderForm::FontBoxKey(QObject* watched, QKeyEvent& key) {
    if (key.type() != QEvent::KeyPress || (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter))
        return false;
    // A text that is no size gives false, so the key is then treated as not handled.
    if (cmbFontsSize && watched == cmbFontsSize->lineEdit())
        return ApplyTypedFontSize(cmbFontsSize->currentText());
    // For the font box the key is only reported as handled; no font is applied here.
    return watched == cmbFonts;
}

// The call is queued and runs when the event loop gets to it, after the current handler has
// finished. The flag is the one given at posting, while the callback is looked up when the call
// runs. Posts are not merged: two posts make two calls. If the form is destroyed first, Qt drops
// them.
void TMainReaderForm::PostBindBookViewActions(bool bookView) {
    QMetaObject::invokeMethod(
        this,
        [this, bookView] {
            if (OnBindBookViewActions)
                OnBindBookViewActions(bookView);
        },
        Qt::QueuedConnection);
}
