/*
 * Defines the message list once as a macro and derives the ids from it, so that an id, its name
 * and its English text can't drift apart. Callers pass an id to RVAMsg for the current text, while
 * the loader goes the other way, from a key's name to an id with FindRVAMessageID. Language names
 * take two steps: MapLanguageName turns a file's name into a library name, and only that form
 * suits IsRVALanguageRegistered and SwitchRVALanguage. InitRVALocalize comes first at start-up;
 * LoadRVActionMessages can then be run again whenever the texts have to be reread.
 */
#pragma once
// The texts of the rich-text editors' actions (captions, hints, the words of
// their dialogs and messages) in the program's language. The table starts
// with the built-in English (US) texts; the language file may choose a base
// language ("rc_rva_use_language") and replace single texts with
// "rc_rvam_<name>" keys of its [Messages] section. Only English (US) ships
// with the program; a base language it does not carry leaves the table as
// it was. GUI thread only.

#include <QString>
#include <array>
#include <string_view>

// Each entry is X(identifier, English text), and the position in the list is the id. Inserting an
// entry shifts the ids after it, which language files don't notice because they match by name;
// renaming one does break their keys. Identifiers must be unique, as they become enum members.
// Every line but the last needs its closing backslash, and a double-slash comment between entries
// would swallow the rest of the list. The texts must be stored as UTF-8, since RVAMsg decodes them
// so ("•", "°"). RVAMsg returns "%s" and "%d" unfilled.
#define ORVANTO_RVA_MESSAGES(X)                                                                                      \
    X(rvam_Empty, "")                                                                                                \
    X(rvam_cat_Edit, "Edit")                                                                                         \
    X(rvam_cat_Format, "Format")                                                                                     \
    X(rvam_cat_Insert, "Insert")                                                                                     \
    X(rvam_act_Undo, "&Undo")                                                                                        \
    X(rvam_act_UndoH, "Reverses the last change")                                                                    \
    X(rvam_act_Redo, "&Redo")                                                                                        \
    X(rvam_act_RedoH, "Makes the last undone change again")                                                          \
    X(rvam_act_Cut, "Cu&t")                                                                                          \
    X(rvam_act_CutH, "Removes the selection and puts it on the clipboard")                                           \
    X(rvam_act_Copy, "&Copy")                                                                                        \
    X(rvam_act_CopyH, "Copies the selection to the clipboard")                                                       \
    X(rvam_act_Paste, "&Paste")                                                                                      \
    X(rvam_act_PasteH, "Inserts the clipboard's content")                                                            \
    X(rvam_act_PasteAsText, "Paste as &Text")                                                                        \
    X(rvam_act_PasteAsTextH, "Inserts the clipboard's content as plain text")                                        \
    X(rvam_act_SelectAll, "Select &All")                                                                             \
    X(rvam_act_SelectAllH, "Selects the whole document")                                                             \
    X(rvam_act_Find, "&Find...")                                                                                     \
    X(rvam_act_FindH, "Finds text")                                                                                  \
    X(rvam_act_FindNext, "Find &Next")                                                                               \
    X(rvam_act_FindNextH, "Finds the next occurrence of the text")                                                   \
    X(rvam_act_Replace, "&Replace...")                                                                               \
    X(rvam_act_ReplaceH, "Finds text and replaces it")                                                               \
    X(rvam_act_Bold, "&Bold")                                                                                        \
    X(rvam_act_BoldH, "Makes the selected text bold")                                                                \
    X(rvam_act_Italic, "&Italic")                                                                                    \
    X(rvam_act_ItalicH, "Makes the selected text italic")                                                            \
    X(rvam_act_Underline, "&Underline")                                                                              \
    X(rvam_act_UnderlineH, "Underlines the selected text")                                                           \
    X(rvam_act_StrikeOut, "&Strikeout")                                                                              \
    X(rvam_act_StrikeOutH, "Strikes the selected text out")                                                          \
    X(rvam_act_Subscript, "Subscript")                                                                               \
    X(rvam_act_SubscriptH, "Lowers the selected text below the line")                                                \
    X(rvam_act_Superscript, "Superscript")                                                                           \
    X(rvam_act_SuperscriptH, "Raises the selected text above the line")                                              \
    X(rvam_act_FontGrow, "G&row Font By One Point")                                                                  \
    X(rvam_act_FontGrowH, "Makes the selected text larger")                                                          \
    X(rvam_act_FontShrink, "Shri&nk Font By One Point")                                                              \
    X(rvam_act_FontShrinkH, "Makes the selected text smaller")                                                       \
    X(rvam_act_Font, "&Font...")                                                                                     \
    X(rvam_act_FontH, "Changes the font of the selected text")                                                       \
    X(rvam_act_TextColor, "Text &Color")                                                                             \
    X(rvam_act_TextColorH, "Changes the colour of the selected text")                                                \
    X(rvam_act_BackColor, "Text &Background Color")                                                                  \
    X(rvam_act_BackColorH, "Changes the background colour of the selected text")                                     \
    X(rvam_act_AlignLeft, "Align &Left")                                                                             \
    X(rvam_act_AlignLeftH, "Aligns the paragraph to the left")                                                       \
    X(rvam_act_AlignRight, "Align &Right")                                                                            \
    X(rvam_act_AlignRightH, "Aligns the paragraph to the right")                                                     \
    X(rvam_act_AlignCenter, "Align &Center")                                                                         \
    X(rvam_act_AlignCenterH, "Centers the paragraph")                                                                \
    X(rvam_act_Justify, "&Justify")                                                                                  \
    X(rvam_act_JustifyH, "Aligns the paragraph to both sides")                                                       \
    X(rvam_act_Bullets, "&Bullets")                                                                                  \
    X(rvam_act_BulletsH, "Starts or ends a bulleted list")                                                           \
    X(rvam_act_Numbering, "&Numbering")                                                                              \
    X(rvam_act_NumberingH, "Starts or ends a numbered list")                                                         \
    X(rvam_act_IndentInc, "&Increase Indent")                                                                        \
    X(rvam_act_IndentIncH, "Moves the paragraph to the right")                                                       \
    X(rvam_act_IndentDec, "&Decrease Indent")                                                                        \
    X(rvam_act_IndentDecH, "Moves the paragraph to the left")                                                        \
    X(rvam_act_InsertPicture, "&Picture...")                                                                         \
    X(rvam_act_InsertPictureH, "Inserts a picture")                                                                  \
    X(rvam_act_InsertHyperlink, "&Hyperlink...")                                                                     \
    X(rvam_act_InsertHyperlinkH, "Inserts a link or changes the link of the selection")                              \
    X(rvam_act_FormatPainter, "&Format Painter")                                                                     \
    X(rvam_act_FormatPainterH, "Copies the format of the selection to the text you select next")                     \
    X(rvam_act_BulletsNumbering, "Bullets and &Numbering...")                                           \
    X(rvam_act_BulletsNumberingH, "Makes the selected paragraphs a bulleted or numbered list")          \
    X(rvam_act_TableInsertRowAbove, "Insert Row &Above")                                                \
    X(rvam_act_TableInsertRowAboveH, "Inserts a row above the current one")                             \
    X(rvam_act_TableInsertRowBelow, "Insert Row &Below")                                                \
    X(rvam_act_TableInsertRowBelowH, "Inserts a row below the current one")                             \
    X(rvam_act_TableInsertColLeft, "Insert Column &Left")                                               \
    X(rvam_act_TableInsertColLeftH, "Inserts a column left of the current one")                         \
    X(rvam_act_TableInsertColRight, "Insert Column &Right")                                             \
    X(rvam_act_TableInsertColRightH, "Inserts a column right of the current one")                       \
    X(rvam_act_TableDeleteRows, "Delete R&ows")                                                         \
    X(rvam_act_TableDeleteRowsH, "Deletes the selected rows")                                           \
    X(rvam_act_TableDeleteCols, "Delete Co&lumns")                                                      \
    X(rvam_act_TableDeleteColsH, "Deletes the selected columns")                                        \
    X(rvam_act_TableDeleteTable, "Delete &Table")                                                       \
    X(rvam_act_TableDeleteTableH, "Deletes the table")                                                  \
    X(rvam_act_TableMergeCells, "&Merge Cells")                                                         \
    X(rvam_act_TableMergeCellsH, "Merges the selected cells into one")                                  \
    X(rvam_act_TableSplitCells, "&Split Cells")                                                         \
    X(rvam_act_TableSplitCellsH, "Splits the merged cells back into single ones")                       \
    X(rvam_act_TableSelectCell, "Select &Cell")                                                         \
    X(rvam_act_TableSelectCellH, "Selects the current cell")                                            \
    X(rvam_act_TableSelectRow, "Select &Row")                                                           \
    X(rvam_act_TableSelectRowH, "Selects the current row")                                              \
    X(rvam_act_TableSelectCol, "Select C&olumn")                                                        \
    X(rvam_act_TableSelectColH, "Selects the current column")                                           \
    X(rvam_act_TableSelectTable, "Select &Table")                                                       \
    X(rvam_act_TableSelectTableH, "Selects the whole table")                                            \
    X(rvam_act_TableCellVAlignTop, "Align &Top")                                                        \
    X(rvam_act_TableCellVAlignTopH, "Puts the cell contents at the top of the cells")                   \
    X(rvam_act_TableCellVAlignMiddle, "Align &Middle")                                                  \
    X(rvam_act_TableCellVAlignMiddleH, "Puts the cell contents in the middle of the cells")             \
    X(rvam_act_TableCellVAlignBottom, "Align &Bottom")                                                  \
    X(rvam_act_TableCellVAlignBottomH, "Puts the cell contents at the bottom of the cells")             \
    X(rvam_act_TableCellAlignLeft, "Align &Left")                                                       \
    X(rvam_act_TableCellAlignLeftH, "Aligns the cell contents to the left")                             \
    X(rvam_act_TableCellAlignCenter, "Align &Center")                                                   \
    X(rvam_act_TableCellAlignCenterH, "Centers the cell contents")                                      \
    X(rvam_act_TableCellAlignRight, "Align &Right")                                                     \
    X(rvam_act_TableCellAlignRightH, "Aligns the cell contents to the right")                           \
    X(rvam_act_TableCellRotationNone, "&No Rotation")                                                   \
    X(rvam_act_TableCellRotationNoneH, "The text of the cells runs across")                             \
    X(rvam_act_TableCellRotation90, "Rotate &90°")                                                      \
    X(rvam_act_TableCellRotation90H, "The text of the cells runs upwards")                              \
    X(rvam_act_TableCellRotation270, "Rotate &270°")                                                    \
    X(rvam_act_TableCellRotation270H, "The text of the cells runs downwards")                           \
    X(rvam_act_TableCellBorderLeft, "&Left Border")                                                     \
    X(rvam_act_TableCellBorderLeftH, "Shows or hides the left border of the cells")                     \
    X(rvam_act_TableCellBorderTop, "&Top Border")                                                       \
    X(rvam_act_TableCellBorderTopH, "Shows or hides the top border of the cells")                       \
    X(rvam_act_TableCellBorderRight, "&Right Border")                                                   \
    X(rvam_act_TableCellBorderRightH, "Shows or hides the right border of the cells")                   \
    X(rvam_act_TableCellBorderBottom, "&Bottom Border")                                                 \
    X(rvam_act_TableCellBorderBottomH, "Shows or hides the bottom border of the cells")                 \
    X(rvam_act_TableCellBorderAll, "&All Borders")                                                      \
    X(rvam_act_TableCellBorderAllH, "Shows every border of the cells")                                  \
    X(rvam_act_TableCellBorderNone, "&No Borders")                                                      \
    X(rvam_act_TableCellBorderNoneH, "Hides every border of the cells")                                 \
    X(rvam_act_TableCellBorders, "Cell &Borders...")                                                    \
    X(rvam_act_TableCellBordersH, "Changes the borders of the cells: sides, width and colour")          \
    X(rvam_act_TableCellBackground, "Cell Bac&kground...")                                              \
    X(rvam_act_TableCellBackgroundH, "Changes the background colour of the cells")                      \
    X(rvam_act_TableProperties, "Table &Properties...")                                                 \
    X(rvam_act_TablePropertiesH, "Changes the table's width, borders and spacing")                      \
    X(rvam_ln_Title, "Bullets and Numbering")                                                           \
    X(rvam_ln_Kind, "List &type:")                                                                      \
    X(rvam_ln_None, "None")                                                                             \
    X(rvam_ln_Bullet, "• Bullets")                                                                      \
    X(rvam_ln_Decimal, "1, 2, 3")                                                                       \
    X(rvam_ln_LowerAlpha, "a, b, c")                                                                    \
    X(rvam_ln_UpperAlpha, "A, B, C")                                                                    \
    X(rvam_ln_LowerRoman, "i, ii, iii")                                                                 \
    X(rvam_ln_UpperRoman, "I, II, III")                                                                 \
    X(rvam_ln_Level, "&Level:")                                                                         \
    X(rvam_ln_Start, "&Start at:")                                                                      \
    X(rvam_cb_Title, "Cell Borders")                                                                    \
    X(rvam_cb_Left, "&Left")                                                                            \
    X(rvam_cb_Top, "&Top")                                                                              \
    X(rvam_cb_Right, "&Right")                                                                          \
    X(rvam_cb_Bottom, "&Bottom")                                                                        \
    X(rvam_cb_Width, "&Width (pixels):")                                                                \
    X(rvam_cb_Color, "&Color...")                                                                       \
    X(rvam_cb_TableColor, "Same as the table")                                                          \
    X(rvam_tp_Title, "Table Properties")                                                                \
    X(rvam_tp_Width, "Table &width (pixels, 0 automatic):")                                             \
    X(rvam_tp_Border, "&Border width:")                                                                 \
    X(rvam_tp_CellBorder, "&Cell border width:")                                                        \
    X(rvam_tp_Spacing, "Cell &spacing:")                                                                \
    X(rvam_tp_Padding, "Cell &padding:")                                                                \
    X(rvam_tp_Color, "Table &background...")                                                            \
    X(rvam_act_FindInTopic, "Find in topic...")                                                                      \
    X(rvam_act_ReplaceInTopic, "Replace in topic...")                                                                \
    X(rvam_act_Paragraph, "Paragraph...")                                                                            \
    X(rvam_act_ParagraphH, "Changes the alignment, indents and spacing of the selected paragraphs")                  \
    X(rvam_act_ParaBorder, "Paragraph Borders and Background...")                                                    \
    X(rvam_act_ParaBorderH, "Changes the border and the background of the selected paragraphs")                      \
    X(rvam_menu_Table, "&Table")                                                                                     \
    X(rvam_menu_TableSelect, "&Select")                                                                              \
    X(rvam_menu_TableCellAlign, "&Align Cell Contents")                                                              \
    X(rvam_menu_TableCellRotation, "Cell &Rotation")                                                                 \
    X(rvam_menu_TableCellBorders, "Cell &Borders")                                                                   \
    X(rvam_par_Title, "Paragraph")                                                                                   \
    X(rvam_par_Alignment, "&Alignment:")                                                                             \
    X(rvam_par_AlLeft, "Left")                                                                                       \
    X(rvam_par_AlRight, "Right")                                                                                     \
    X(rvam_par_AlCenter, "Centered")                                                                                 \
    X(rvam_par_AlJustify, "Justified")                                                                               \
    X(rvam_par_LeftIndent, "&Left indent:")                                                                          \
    X(rvam_par_RightIndent, "&Right indent:")                                                                        \
    X(rvam_par_FirstIndent, "&First line:")                                                                          \
    X(rvam_par_SpaceBefore, "Space &before:")                                                                        \
    X(rvam_par_SpaceAfter, "Space a&fter:")                                                                          \
    X(rvam_par_LineSpacing, "Line &spacing:")                                                                        \
    X(rvam_par_LSPercent, "Multiple (%)")                                                                            \
    X(rvam_par_LSBetween, "Space between lines")                                                                     \
    X(rvam_par_LSAtLeast, "At least")                                                                                \
    X(rvam_par_LSExactly, "Exactly")                                                                                 \
    X(rvam_par_Pixels, " px")                                                                                        \
    X(rvam_brd_Title, "Borders and Background")                                                                      \
    X(rvam_brd_Border, "Border")                                                                                     \
    X(rvam_brd_Style, "&Style:")                                                                                     \
    X(rvam_brd_None, "None")                                                                                         \
    X(rvam_brd_Single, "Single")                                                                                     \
    X(rvam_brd_Double, "Double")                                                                                     \
    X(rvam_brd_Dotted, "Dotted")                                                                                     \
    X(rvam_brd_Dashed, "Dashed")                                                                                     \
    X(rvam_brd_Width, "&Width:")                                                                                     \
    X(rvam_brd_Color, "&Colour...")                                                                                  \
    X(rvam_brd_Left, "&Left")                                                                                        \
    X(rvam_brd_Top, "&Top")                                                                                          \
    X(rvam_brd_Right, "&Right")                                                                                      \
    X(rvam_brd_Bottom, "B&ottom")                                                                                    \
    X(rvam_brd_Padding, "&Padding:")                                                                                 \
    X(rvam_brd_Background, "Background")                                                                             \
    X(rvam_brd_BackUse, "Fill with a &background colour")                                                            \
    X(rvam_brd_BackColor, "Colo&ur...")                                                                              \
    X(rvam_msg_SearchEnd, "The end of the text has been reached. Continue from the beginning?")                     \
    X(rvam_msg_SearchStart, "The beginning of the text has been reached. Continue from the end?")                   \
    X(rvam_btn_OK, "OK")                                                                                             \
    X(rvam_btn_Cancel, "Cancel")                                                                                     \
    X(rvam_btn_Close, "Close")                                                                                       \
    X(rvam_fr_FindWhat, "Fi&nd what:")                                                                               \
    X(rvam_fr_ReplaceWith, "Re&place with:")                                                                         \
    X(rvam_fr_MatchCase, "Match &case")                                                                              \
    X(rvam_fr_WholeWord, "Match &whole word only")                                                                   \
    X(rvam_fr_Direction, "Direction")                                                                                \
    X(rvam_fr_Up, "&Up")                                                                                             \
    X(rvam_fr_Down, "&Down")                                                                                         \
    X(rvam_fr_FindNext, "&Find Next")                                                                                \
    X(rvam_fr_Replace, "&Replace")                                                                                   \
    X(rvam_fr_ReplaceAll, "Replace &All")                                                                            \
    X(rvam_msg_NotFound, "Cannot find \"%s\".")                                                                      \
    X(rvam_msg_Replaced, "%d occurrence(s) replaced.")                                                               \
    X(rvam_flt_Pictures, "Pictures")                                                                                 \
    X(rvam_flt_AllFiles, "All files")

// The ids run from 0 without gaps, because no member has a value of its own: rvam_Empty is 0,
// rvam_cat_Edit 1, rvam_act_Undo 4. The fixed int type lets an out-of-range number such as -1 be
// held by the enum, so the range checks in RVAMsg and RVAMessageName are meaningful. Being
// unscoped, ids convert to int by themselves, and their names are visible wherever this header is
// included, which is what the common "rvam_" prefix guards against clashing.
enum TRVAMessageID : int {
// Takes the identifier and drops the text. The comma belongs to the expansion, so the list can be
// followed directly by one more member.
#define ORVANTO_RVA_ID(name, text) name,
    // Expands to "rvam_Empty, rvam_cat_Edit, ..." and so on to the end of the list.
    // rvam_MessageCount has to stay after it: as the last member it equals the number of messages,
    // and both the range checks and the size check on the English table rely on that. A member
    // added by hand before or after the list would upset the count, so new messages belong in the
    // macro. The helper macro is undefined afterwards to keep it out of the including files.
    ORVANTO_RVA_MESSAGES(ORVANTO_RVA_ID)
#undef ORVANTO_RVA_ID
        rvam_MessageCount
};

// A message of the table; empty for an id outside it.
QString RVAMsg(TRVAMessageID id);
// The identifier's name ("rvam_act_Cut"); empty outside the table.
std::string_view RVAMessageName(TRVAMessageID id);
// The identifier a name stands for (without regard to case), or -1.
int FindRVAMessageID(std::string_view name);

// Language file names and the action texts' language names.
struct TLangMapEntry {
    // The search key of MapLanguageName. It is compared as a whole and without regard to ASCII
    // case, so "francais" finds the "Francais" row, but "French" does not.
    const char* FileLanguage;
    // What MapLanguageName returns for the row. It is converted as Latin-1, so a name written here
    // in UTF-8 with letters beyond ASCII would come out wrong. For a carried language it must also
    // equal, apart from case, the name that IsRVALanguageRegistered accepts.
    const char* LibraryLanguage;
};
// The word extern makes this one shared table; a const object at namespace scope would otherwise
// be private to each source file. The length is part of the type, so a new language means changing
// 29 both here and at the definition. Too many rows won't compile, but too few would: the
// remaining rows would hold null pointers, which MapLanguageName would then try to compare.
extern const std::array<TLangMapEntry, 29> TLangMap;

// The library name of a language file's language (without regard to
// case), or empty.
QString MapLanguageName(const QString& fileLanguage);
// True for the languages whose texts the program carries.
bool IsRVALanguageRegistered(const QString& libraryLanguage);
// Fills the table with a carried language's texts; returns its character
// set (1, the default one), or -1 when the language is not carried (the
// table stays).
int SwitchRVALanguage(const QString& libraryLanguage);
// Start-up: the English (US) texts, then LoadRVActionMessages.
void InitRVALocalize();
// Applies the current language file: its base language, then its
// "rc_rvam_" keys. The main window runs it before each translation.
void LoadRVActionMessages();
// The "rc_rva_charset" of the language file when its base language is not
// carried (0 to 255, else 0); nothing depends on it.
int RVACharset();
// The actions' message box: the program's message box, no owner, no
// time-out.
int RVAMessageBox(const QString& text, int flags);
