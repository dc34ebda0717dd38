/*
 * Queries and changes a rich-text part item by item, by index. The functions stand alone and keep
 * nothing between calls, apart from what they write into the part and its style sheet. The two
 * column-width functions share the choice of the row that is measured, so that widths are read
 * from and written to the same cells. Picture fitting leaves a note of the natural size in each
 * picture it fits, which its next run checks.
 */
#include "markup/document/RvBibleDoc.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <cmath>
#include <map>
#include <vector>

namespace RvBibleUtil {

namespace {

// The first row with a cell in every column, -1 when none.
int FullRow(const TRVTableItem& table) {
    // A row is given up at its first missing cell. In a table whose row 0 has merged cells and
    // whose row 1 is complete, the result is 1.
    for (int r = 0; r < table.RowCount(); ++r) {
        bool full = true;
        for (int c = 0; c < table.ColCount() && full; ++c)
            full = table.Cells(r, c) != nullptr;
        if (full)
            return r;
    }
    return -1;
}

int CellsOfRow(const TRVTableItem& table, int row) {
    int count = 0;
    for (int c = 0; c < table.ColCount(); ++c)
        count += table.Cells(row, c) != nullptr;
    return count;
}

} // namespace

// The count is tested before item 0 is read, and the kind of item before its text. A single
// picture, or a text of one blank, does not count as empty.
bool IsDocumentEmpty(const TRVDocument& part) {
    if (part.ItemCount() == 0)
        return true;
    return part.ItemCount() == 1 && part.GetItem(0).IsText() && part.GetItemText(0).isEmpty();
}

const TRVCheckpoint* FindCheckpoint(const std::string& name, TRVDocument*& part) {
    const QString wanted = QString::fromUtf8(name);
    // Holds on to the part being searched, because the parameter itself is changed on a hit.
    TRVDocument& doc = *part;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        // An item's own checkpoint is tested before its cells, so one set on the table wins over
        // one of the same name inside it.
        if (const TRVCheckpoint* checkpoint = doc.GetCheckpoint(i); checkpoint && checkpoint->Name == wanted)
            return checkpoint;
        if (const TRVTableItem* table = doc.GetTable(i)) {
            for (TRVTableCell* cell : table->CellsInOrder()) {
                // The recursion gets this local pointer in place of part. A miss thus leaves the
                // caller's pointer alone, while a hit in a nested table hands the innermost cell's
                // part outwards, level by level.
                TRVDocument* cellPart = &cell->Data();
                if (const TRVCheckpoint* found = FindCheckpoint(name, cellPart)) {
                    part = cellPart;
                    return found;
                }
            }
        }
    }
    return nullptr;
}

void GetColumnWidths(const TRVDocument& part, int itemNo, std::string& text) {
    const TRVTableItem* table = part.GetTable(itemNo);
    if (!table || table->RowCount() == 0)
        return;
    // A table merged in every row has no row to measure: the text stays.
    const int row = FullRow(*table);
    if (row < 0)
        return;
    // Row 0 cannot have more cells than the table has columns, and the chosen row has a cell in
    // every column, so the cells read below all exist.
    const int columns = CellsOfRow(*table, 0);
    std::string widths;
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            widths += '|';
        widths += std::to_string(table->Cells(row, c)->BestWidth);
    }
    text = widths;
}

void SetColumnWidths(TRVDocument& part, int itemNo, const std::string& text) {
    TRVTableItem* table = part.GetTable(itemNo);
    if (!table || table->RowCount() == 0)
        return;
    // The whole text is read into numbers before a cell is touched; that is why a bad value leaves
    // the table unchanged.
    std::vector<std::string> pieces;
    GlobalUtils::SplitString(text, '|', pieces);
    std::vector<int> widths;
    for (const std::string& piece : pieces) {
        int value = 0;
        if (!TryStrToInt(piece, value))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(piece)));
        widths.push_back(value);
    }
    // With too few values nothing is set; surplus values are ignored. For three columns "120|0|80"
    // sets the first and third and leaves the second as it was.
    const int row = FullRow(*table);
    if (row < 0 || int(widths.size()) < table->ColCount())
        return;
    for (int c = 0; c < table->ColCount(); ++c)
        if (widths[size_t(c)] > 0)
            table->Cells(row, c)->BestWidth = widths[size_t(c)];
}

// With textLimit 5 and items of styles 2, 7 and 2, the first item makes the copy, the second keeps
// style 7, and the third takes the copy already made.
void MakeStylesPrivate(TRVDocument& part, int first, int last, int textLimit, int paraLimit) {
    if (last < first)
        last = part.ItemCount() - 1;
    TRVStyle& sheet = part.Style();
    // The private copy of a style, made at its first use.
    const auto privateCopy = [](std::map<int, int>& copies, int index, auto style, auto add) {
        // try_emplace looks up and reserves the place in one step, and added tells whether the
        // copy is still to be made. The style arrives by value, so clearing Standard does not
        // touch the original in the sheet.
        auto [it, added] = copies.try_emplace(index, 0);
        if (added) {
            style.Standard = false;
            it->second = add(style);
        }
        return it->second;
    };
    std::map<int, int> textCopies, paraCopies;
    for (int i = std::max(first, 0); i <= last && i < part.ItemCount(); ++i) {
        const int styleNo = part.GetItemStyle(i);
        // Negative style numbers do not stand for text styles and must not be used to index the
        // sheet.
        if (styleNo >= 0 && styleNo < textLimit)
            part.SetItemStyle(i, privateCopy(textCopies, styleNo, sheet.TextStyle(styleNo),
                                             [&](const TRVTextStyle& s) { return sheet.AddTextStyle(s); }));
        const int paraNo = part.GetItemPara(i);
        if (paraNo < paraLimit)
            part.SetItemPara(i, privateCopy(paraCopies, paraNo, sheet.ParaStyle(paraNo),
                                            [&](const TRVParaStyle& s) { return sheet.AddParaStyle(s); }));
    }
}

void TrimTrailingEmptyLines(TRVDocument& part) {
    try {
        // The count is read anew on each pass, since every deletion makes the next item the last
        // one.
        while (part.ItemCount() >= 2) {
            const int last = part.ItemCount() - 1;
            // An item that continues a line ends the trimming, because deleting it would shorten a
            // line begun before it. Text of nothing but white space counts as blank.
            if (part.GetItemStart(last) == TRVItemStart::Continue || !part.GetItem(last).IsText()
                || !part.GetItemText(last).trimmed().isEmpty())
                return;
            part.DeleteItems(last, 1);
        }
    } catch (const Exception&) {
        // What was trimmed stays trimmed.
    }
}

bool FitPicturesToRoom(TRVDocument& part, int width, int height, bool allowAutoResize, int mode, TSetSizes setSizes) {
    bool changed = false;
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (part.GetItemStyle(i) != rvsPicture || part.GetItemStart(i) == TRVItemStart::Continue)
            continue;
        // The picture is not alone either when the next item continues its line.
        if (i + 1 < part.ItemCount() && part.GetItemStart(i + 1) == TRVItemStart::Continue)
            continue;
        // The cast relies on the style test above: rvsPicture marks the picture items.
        auto& picture = static_cast<TRVPictureItem&>(part.GetItem(i));
        // A size fitted from an own size the picture has since contradicted
        // (a file kept 8000 x 6000 for a picture of 4 x 3, which then showed
        // at the 75 x 56 fitted from it) goes back to its own size first.
        if (picture.FittedFrom.isValid() && picture.FittedFrom != picture.NaturalSize()) {
            picture.Width = 0;
            picture.Height = 0;
            picture.FittedFrom = QSize();
            changed = true;
        }
        const std::string& tag = picture.Tag;
        // Level 2 is a tag without "autosize", 1 a tag with some other "autosize", and 0 one with
        // "autosize=1", which passes the next test whatever allowAutoResize says.
        const int level = tag.find("autosize") == std::string::npos ? 2
                        : tag.find("autosize=1") == std::string::npos ? 1
                                                                      : 0;
        if ((allowAutoResize && level == 1) || (!allowAutoResize && level != 0))
            continue;
        const int w = picture.Width, h = picture.Height;
        const int t = picture.NaturalWidth(), o = picture.NaturalHeight();
        // Pictures of 20 pixels or less in either direction are left alone unless the tag asks for
        // fitting. A natural size of zero is skipped in any case, as it is divided by below.
        if (((t <= 20 || o <= 20) && level != 0) || t <= 0 || o <= 0)
            continue;
        if (mode == 0 && w == 0 && h == 0)
            break;
        if (setSizes == TSetSizes::Kept && (w > 0 || h > 0)) {
            // The size it takes, made smaller only where it does not fit
            // (an EMF of 200 x 200 set to 100 x 100 showed at 200 x 200).
            const int takenWidth = w > 0 ? w : t, takenHeight = h > 0 ? h : o;
            // With mode 1, a room of 300 x 400 and a taken size of 600 x 400, the factors are 0.5
            // and 1; the smaller one gives 300 x 200.
            const double across = double(width) / takenWidth, down = double(height) / takenHeight;
            const double s = mode == 1 ? std::min(across, down) : mode == 2 ? across : mode == 3 ? down : 1;
            if (s < 1) {
                // At least 1, since a width or height of 0 means that no size is set.
                picture.Width = std::max(1, int(std::nearbyint(takenWidth * s)));
                picture.Height = std::max(1, int(std::nearbyint(takenHeight * s)));
                changed = true;
            }
            continue;
        }
        double s = 1;
        bool resize = false;
        switch (mode) {
        case 0:
            // A factor of 0 writes 0 for both sides, which clears the set size and lets the
            // natural one apply.
            s = 0;
            resize = true;
            break;
        case 1:
            // A picture without a set size has 0 here, which is below its natural size, so it is
            // fitted too.
            resize = w > width || h > height || w < t || h < o;
            s = double(width) / t;
            // For 800 x 600 in a room of 400 x 150 the width gives 0.5, but 300 rows are too many,
            // so the height decides: 0.25, thus 200 x 150.
            if (height < o * s)
                s = double(height) / o;
            break;
        case 2:
            resize = w > width || w < t;
            s = double(width) / t;
            break;
        case 3:
            resize = h > height || h < o;
            s = double(height) / o;
            break;
        default:
            continue;
        }
        // Keeps a picture from growing beyond its natural size in a larger room.
        if (s >= 1)
            s = 1;
        if (resize) {
            // Halves go to the even neighbour, as the sizes were always rounded.
            picture.Width = int(std::nearbyint(t * s));
            picture.Height = int(std::nearbyint(o * s));
            // Remembers the natural size this fit was worked out from, so that a later call can
            // tell when the picture no longer has it.
            picture.FittedFrom = mode == 0 ? QSize() : QSize(t, o);
            changed = true;
        }
    }
    return changed;
}

std::string ZeroWidthPadCallback(const IMatch& match) {
    // Counts bytes, not characters: a two-byte letter in the group gives two padding characters.
    // Each of those takes three bytes in UTF-8, hence the reserve; an empty group gives an empty
    // text.
    const size_t count = match.Groups()->Item(1)->Value().size();
    std::string padding;
    padding.reserve(count * 3);
    for (size_t i = 0; i < count; ++i)
        padding += "\xE2\x80\x8B";
    return padding;
}

} // namespace RvBibleUtil
