#pragma once
// The rules of the topics tree that need no widget: the texts of a node,
// how its caption paints, which drops the tree accepts and how they act,
// and how a caption becomes the verse range of a comment. The tree
// (bookview/uFmBookTopics.h) asks them for every node and every drag.

#include "foundation/versification/ovConst.h"
#include "store/ModuleFormat.h"

#include <QString>
#include <optional>

namespace TopicsTreeRules {

// A commentary pads its captions by their trailing blanks (two blanks: a
// book, one: a chapter), so that books, chapters and verses stand apart.
QString NodeText(const QString& caption, bool commentary);
// The extra text of a node with children: "[n]"; empty without.
QString ChildCountText(int childCount);

// How the caption of a node paints.
enum class TCaptionColor { Default, Blue, Black, Grey };
struct TCaptionStyle {
    bool Bold = false;
    bool Italic = false;
    TCaptionColor Color = TCaptionColor::Default;
    bool operator==(const TCaptionStyle&) const = default;
};
struct TNodeFacts {
    bool Commentary = false;
    // The module's grouping level (0 flat).
    int Level = 0;
    bool HasChildren = false;
    bool Group = false;
    bool HasContent = true;
    QString Caption;
};
TCaptionStyle CaptionStyle(const TNodeFacts& node);

// Where a drop lands relative to the node under the pointer.
enum class TDropMark { Nowhere, Above, OnNode, Below };
// Where a dropped node is attached to the target node.
enum class TAttachMode { Before, After, FirstChild, LastChild };
TAttachMode AttachModeFor(TDropMark mark);

struct TDropQuery {
    // No module shown: the tree's own rule (any drop) stands.
    bool HasModule = true;
    TModuleKind Target = TModuleKind::Dictionary;
    bool TargetIsUserModule = true;
    // The drag comes from this very tree.
    bool SameTree = false;
    TDropMark Mark = TDropMark::Nowhere;
    // The node under the pointer is a dragged node or lies below one.
    bool OntoDraggedBranch = false;
};
bool AcceptsDrop(const TDropQuery& query);
// A plain drag within one tree moves; from another tree a drag moves with
// Shift, Ctrl or Alt held; everything else copies.
bool DropMoves(bool sameTree, bool modifierHeld);
// The copy cursor shows unless the drop moves into a user module.
bool ShowsCopyCursor(bool targetIsUserModule, bool moves);

// The one verse range a caption names in a commentary: the references it
// holds, else a book name for the whole book. None unless exactly one.
std::optional<TBCVR> CaptionRange(const QString& caption);

} // namespace TopicsTreeRules
