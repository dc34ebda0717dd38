#pragma once
// Operations of the Bible rendering utilities over a document part, without
// a view: empty test, checkpoints also inside table cells, column widths of
// a table, private copies of styles, trailing empty lines, pictures fitted
// to a given room, and the zero-width padding of the verse renderer.

#include <QString>
#include <string>

class IMatch;
class TRVDocument;
struct TRVCheckpoint;

namespace RvBibleUtil {

// No items, or one text item whose text is empty.
bool IsDocumentEmpty(const TRVDocument& part);

// The first checkpoint named name (UTF-8, compared as text) in the part, in
// item order; a table is searched cell by cell (row by row, the cells that
// exist) before the next item, and a hit in a cell sets part to that
// cell's part. nullptr when there is none (part unchanged).
const TRVCheckpoint* FindCheckpoint(const std::string& name, TRVDocument*& part);

// The best widths of the table item's columns as "w|w|w", read from the
// first row that has a cell in every column, for as many columns as row 0
// has cells. Anything else (not a table, no such row) leaves the text as it
// was.
void GetColumnWidths(const TRVDocument& part, int itemNo, std::string& text);
// Sets the widths of a "w|w|w" text (a trailing empty piece dropped) into
// the cells of that row when there are at least as many values as columns;
// values of 0 or less leave their column. EConvertError for a value that is
// not a number (nothing changed then).
void SetColumnWidths(TRVDocument& part, int itemNo, const std::string& text);

// Every item first..last (last below first: to the end) whose text style is
// below textLimit, or whose paragraph style is below paraLimit, gets a
// private copy of it, one copy per style, not standard.
void MakeStylesPrivate(TRVDocument& part, int first, int last, int textLimit, int paraLimit);

// Deletes empty lines at the end: items that start a paragraph or a line
// and whose text is blank, while at least two items remain.
void TrimTrailingEmptyLines(TRVDocument& part);

// Sizes the pictures that stand alone on their line into a room of width
// by height pixels: mode 0 natural size, 1 fit the room, 2 fit the width,
// 3 fit the height. allowAutoResize is the module's "images.allow.autoresize"
// (true without a module): a tag with "autosize=1" is always fitted, one
// with another "autosize" never while resizing is allowed, the rest only
// when it is. True when any size changed. With TSetSizes::Kept a size set
// on a picture (by the reader, by the topic) stays where it fits and is
// only made smaller where it does not, its proportions kept (a pop-up that
// fits what it shows to its width); with Fitted a picture takes the size
// it fits at, up to its own, whatever size was set.
enum class TSetSizes { Fitted, Kept };
bool FitPicturesToRoom(TRVDocument& part, int width, int height, bool allowAutoResize, int mode,
                       TSetSizes setSizes = TSetSizes::Fitted);

// As many U+200B (UTF-8) as group 1 of the match has bytes.
std::string ZeroWidthPadCallback(const IMatch& match);

} // namespace RvBibleUtil
