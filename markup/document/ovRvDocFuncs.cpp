/*
 * Walks, searches and reshapes rich-text documents whose tables hold further documents in their
 * cells. RvForEachItem is the common recursion: it hands the callback the innermost part and an
 * item number within that part, so a place is identified by the pair, not by the number alone. The
 * checkpoint search, the direction test and the unlinking run as callbacks on that walk, while the
 * word lookup reads neighbouring items of one part directly. Cutting down to a range locates both
 * ends first and changes the document only when both lie in the same part.
 */
#include "markup/document/ovRvDocFuncs.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/ovDelimitersConst.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

TRVSubSuperScriptType ScriptOf(const TRVDocument& part, int itemNo) {
    return part.Style().TextStyle(part.GetItemStyle(itemNo)).SubSuperScriptType;
}

// The item continues the line of the one before and is text of the same
// sub/superscript type: a word may run over into it.
bool Joins(const TRVDocument& part, int itemNo, TRVSubSuperScriptType script) {
    // The caller tests GetItemStart for the line itself: going forward it asks the next item,
    // going backward the current one.
    return part.GetItem(itemNo).IsText() && ScriptOf(part, itemNo) == script;
}

struct TPlace {
    TRVDocument* Part = nullptr;
    int Item = -1;
};

// The first checkpoint the walk meets after the place after (or from the
// start without one) that matches the target.
std::optional<TPlace> FindCheckpointPlace(TRVDocument& document, const QString& target, bool subjects,
                                          const std::optional<TPlace>& after) {
    std::optional<TPlace> found;
    // With a starting place, items are skipped up to and including it, so searching from a
    // checkpoint for its own name finds the next one of that name.
    bool passed = !after;
    RvForEachItem(document, 0, -1, true, [&](TRVDocument& part, int itemNo) {
        if (!passed) {
            passed = &part == after->Part && itemNo == after->Item;
            return true;
        }
        const TRVCheckpoint* checkpoint = part.GetCheckpoint(itemNo);
        if (!checkpoint)
            return true;
        bool match = checkpoint->Name == target || (after && target == u"_NEXT_");
        if (!match && subjects) {
            const QString subject = RvFindTagSubject(checkpoint->Tag);
            match = !subject.isEmpty() && subject == target;
        }
        if (match)
            found = TPlace{&part, itemNo};
        return !match;
    });
    return found;
}

std::optional<TPlace> FindCheckpointPlace(TRVDocument& document, const QString& target,
                                          const std::optional<TPlace>& after = std::nullopt) {
    // Two full walks, so a name match late in the document wins over a subject match near its
    // start.
    if (auto place = FindCheckpointPlace(document, target, false, after))
        return place;
    return FindCheckpointPlace(document, target, true, after);
}

bool IsNoLink(const TRVStyle& sheet, const TRVDocument& part, int itemNo) {
    return sheet.TextStyle(part.GetItemStyle(itemNo)).Jump
        && part.GetItemTag(itemNo).find("_NOLINK_") != std::string::npos;
}

} // namespace

bool RvForEachItem(TRVDocument& part, int first, int last, bool includeNonText, const TRvItemCallback& callback) {
    // An empty part gives last = -1, the loop does not run and the result is true. The bound is
    // taken once, so a callback must not add or remove items of the part being walked.
    if (last < 0 || last >= part.ItemCount())
        last = part.ItemCount() - 1;
    for (int i = std::max(first, 0); i <= last; ++i) {
        if (const TRVTableItem* table = part.GetTable(i)) {
            for (TRVTableCell* cell : table->CellsInOrder())
                if (!RvForEachItem(cell->Data(), 0, -1, includeNonText, callback))
                    return false;
            continue;
        }
        if ((part.GetItem(i).IsText() || includeNonText) && !callback(part, i))
            return false;
    }
    return true;
}

bool RvIsWordDelimiter(QChar ch) {
    if (ch.isLetter() || ch.isNumber() || ch == u'-')
        return false;
    return !Foldings::FoldText(QStringView(&ch, 1)).isEmpty();
}

QString RvGetWordAtItem(const TRVDocument& part, int itemNo, int offset, QStringView delimiters) {
    const auto isDelimiter = [delimiters](QChar ch) {
        return delimiters.isEmpty() ? RvIsWordDelimiter(ch) : IsInDelimiters(delimiters, ch);
    };
    if (itemNo < 0 || itemNo >= part.ItemCount() || !part.GetItem(itemNo).IsText() || offset <= 0)
        return {};
    QString buffer = part.GetItemText(itemNo);
    const TRVSubSuperScriptType script = ScriptOf(part, itemNo);

    // Both ends are 1-based, and end comes to rest on the delimiter after the word or one past the
    // buffer. In "the word is" with offset 6, end stops at 9 and start at 5, so mid(4, 4) gives
    // "word". On the space at offset 4, end stays 4 and start falls to 1, which gives "the".
    int end = offset;
    for (int next = itemNo;;) {
        while (end <= buffer.size() && !isDelimiter(buffer[end - 1]))
            ++end;
        if (end <= buffer.size() || next + 1 >= part.ItemCount())
            break;
        if (part.GetItemStart(next + 1) != TRVItemStart::Continue || !Joins(part, next + 1, script))
            break;
        buffer += part.GetItemText(++next);
    }

    int start = offset - 1;
    for (int first = itemNo;;) {
        bool met = false;
        while (start > 0) {
            if (isDelimiter(buffer[start - 1])) {
                // The delimiter stands at 1-based position start, so the word begins one further
                // on.
                ++start;
                met = true;
                break;
            }
            --start;
        }
        if (met || first == 0 || part.GetItemStart(first) != TRVItemStart::Continue || !Joins(part, first - 1, script))
            break;
        const QString previous = part.GetItemText(--first);
        buffer.prepend(previous);
        // The scan resumes at the last character of the text put in front, and the word's end
        // moves by the same length.
        start = int(previous.size());
        end += int(previous.size());
    }
    if (start == 0)
        start = 1;
    if (end <= start)
        return {};
    return buffer.mid(start - 1, end - start);
}

QString RvTagSubject(const std::string& tag) {
    TTntStringList list;
    list.SetCommaText(QString::fromUtf8(tag));
    return list.Values(QStringLiteral("subject"));
}

QString RvFindTagSubject(const std::string& tag) {
    const size_t at = tag.find("subject=");
    if (at == std::string::npos)
        return {};
    // The 8 is the length of "subject=". In "id=3,subject=love,x" the match is at 5, the value
    // starts at 13 and the comma is at 17, which gives "love".
    const size_t from = at + 8;
    const size_t comma = tag.find(',', from);
    return QString::fromUtf8(tag.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
}

bool RvKeepCheckpointRange(TRVDocument& document, const QString& from, const QString& to) {
    const std::optional<TPlace> start = FindCheckpointPlace(document, from);
    if (!start)
        return false;
    std::optional<TPlace> end = FindCheckpointPlace(document, to, start);
    // ItemCount as an exclusive end makes the copy run to the last item. This applies only when no
    // checkpoint follows anywhere; one found in another part still makes the cut fail.
    if (!end && to == u"_NEXT_")
        end = TPlace{start->Part, start->Part->ItemCount()};
    if (!end || end->Part != start->Part)
        return false;
    TRVStyle& sheet = document.Style();
    // Read before Clear, because start->Part may be a table cell that goes away with the
    // document's items.
    const TRVBiDiMode direction = sheet.ParaStyle(start->Part->GetItemPara(start->Item)).BiDiMode;
    TRVDocument kept(sheet);
    // The end is exclusive: start 4 and end 9 copy items 4 to 8.
    kept.AppendCopy(*start->Part, start->Item, end->Item - 1);
    document.Clear();
    kept.MoveItemsTo(document);
    document.Normalize();
    // The direction goes into the sheet, so it holds for every paragraph of that style number.
    if (document.ItemCount() > 0)
        sheet.ParaStyle(document.GetItemPara(0)).BiDiMode = direction;
    return true;
}

bool RvHasRightToLeftContent(const TRVDocument& document) {
    auto& doc = const_cast<TRVDocument&>(document); // the walk only reads
    const TRVStyle& sheet = doc.Style();
    // The callback asks to go on while neither style has a direction, so a walk cut short means
    // one was found.
    const bool styled = !RvForEachItem(doc, 0, -1, false, [&](TRVDocument& part, int itemNo) {
        return sheet.TextStyle(part.GetItemStyle(itemNo)).BiDiMode == TRVBiDiMode::Unspecified
            && sheet.ParaStyle(part.GetItemPara(itemNo)).BiDiMode == TRVBiDiMode::Unspecified;
    });
    if (styled)
        return true;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItem(i).IsText() && GlobalUtils::IsRightToLeftText(doc.GetItemText(i)))
            return true;
    return false;
}

void RvUnlinkNoLinkItems(TRVDocument& document) {
    TRVStyle& sheet = document.Style();
    std::vector<int> linked;
    RvForEachItem(document, 0, -1, false, [&](TRVDocument& part, int itemNo) {
        const int styleNo = part.GetItemStyle(itemNo);
        if (IsNoLink(sheet, part, itemNo) && std::find(linked.begin(), linked.end(), styleNo) == linked.end())
            linked.push_back(styleNo);
        return true;
    });
    if (linked.empty())
        return;
    // Copies are numbered from base in the order of linked: with base 20 and linked {3, 7}, an
    // item of style 7 gets 21. Appending leaves the existing style numbers valid.
    const int base = sheet.TextStyleCount();
    for (int styleNo : linked) {
        TRVTextStyle plain = sheet.TextStyle(styleNo);
        plain.Jump = false;
        plain.Standard = false;
        sheet.AddTextStyle(plain);
    }
    RvForEachItem(document, 0, -1, false, [&](TRVDocument& part, int itemNo) {
        // Only the "_NOLINK_" items: a true link sharing their style stays a link.
        const auto it = std::find(linked.begin(), linked.end(), part.GetItemStyle(itemNo));
        if (it != linked.end() && IsNoLink(sheet, part, itemNo))
            part.SetItemStyle(itemNo, base + int(it - linked.begin()));
        return true;
    });
}
