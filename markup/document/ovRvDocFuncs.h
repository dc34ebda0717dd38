#pragma once
// The program's routines over rich-text documents that need no view: walks
// over every item, table cells included; the word around a place; the
// subjects of checkpoint tags; cutting a document down to the part between
// two checkpoints; right-to-left content; "_NOLINK_" links made plain text.

#include <QChar>
#include <QString>
#include <functional>
#include <string>

class TRVDocument;

// Called with the part and the item; false stops the walk.
using TRvItemCallback = std::function<bool(TRVDocument& part, int itemNo)>;

// Visits the items first..last of the part (last -1: to the end; nothing
// when last < first). Text items always reach the callback, other items
// only with includeNonText, and a table never itself: its cells that exist
// are walked instead, row by row, with the same rules. False as soon as a
// callback returned false.
bool RvForEachItem(TRVDocument& part, int first, int last, bool includeNonText, const TRvItemCallback& callback);

// A character that ends a word: it has a search fold and is neither a
// letter, nor a number, nor "-". Characters without a fold (zero-width
// marks and the like) belong to the word.
bool RvIsWordDelimiter(QChar ch);

// The word around offset (1-based, as the view's hit test gives it) in the
// text item itemNo of the part. A word that runs on into the next or the
// previous item of the same line with the same sub/superscript type is
// taken whole; empty for a non-text item or offset 0. Words end at the
// delimiters when given (a sorted string, as GetWordDelimiters of
// foundation/text/ovDelimitersConst.h), else at RvIsWordDelimiter.
QString RvGetWordAtItem(const TRVDocument& part, int itemNo, int offset, QStringView delimiters = {});

// The value of "subject" in a comma-text tag of name=value pairs; empty
// when absent.
QString RvTagSubject(const std::string& tag);
// The text after the first "subject=" up to the next "," or the end, from
// UTF-8; empty when absent.
QString RvFindTagSubject(const std::string& tag);

// Cuts the document down to the items from the checkpoint named from up to,
// not including, the checkpoint named to ("_NEXT_": the next checkpoint,
// or the end of the start's part). Names are matched first, then subjects
// of the checkpoint tags. False, with the document unchanged, when a
// checkpoint is missing or the two lie in different parts.
bool RvKeepCheckpointRange(TRVDocument& document, const QString& from, const QString& to);

// A text item (table cells included) whose text or paragraph style has any
// direction of its own, or an item of the main part whose text reads right
// to left.
bool RvHasRightToLeftContent(const TRVDocument& document);

// Text items of a link style whose tag holds "_NOLINK_" get a plain copy of
// their style (one per style, appended in the order met).
void RvUnlinkNoLinkItems(TRVDocument& document);
