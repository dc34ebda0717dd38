/*
 * Decides from plain values how a topics tree shows its nodes and treats a drag, without touching
 * the tree itself. The functions keep no state: the caller gathers the facts, asks, and applies
 * the answer. Trailing blanks in a commentary's captions carry meaning here, so those captions
 * have to arrive untrimmed.
 */
#include "bookview/TopicsTreeRules.h"

#include "foundation/refs/VerseRefDetection.h"

namespace TopicsTreeRules {

QString NodeText(const QString& caption, bool commentary) {
    if (!commentary)
        return caption;
    // Two blanks must be tested before one, as such a caption also ends with a single blank. A
    // book gets four blanks before and two more after, a chapter two before and one more after.
    if (caption.endsWith(QLatin1String("  ")))
        return QStringLiteral("    ") + caption + QStringLiteral("  ");
    if (caption.endsWith(u' '))
        return QStringLiteral("  ") + caption + u' ';
    return caption;
}

QString ChildCountText(int childCount) {
    return childCount > 0 ? u'[' + QString::number(childCount) + u']' : QString();
}

// Later rules override earlier ones: children, then the commentary's caption, then emptiness, then
// the group colour. A commentary chapter "John 3" at level 1 without content starts bold and
// black, and ends italic, not bold and still black.
TCaptionStyle CaptionStyle(const TNodeFacts& node) {
    TCaptionStyle style;
    style.Bold = node.HasChildren;
    const bool empty = node.Group || !node.HasContent;
    if (node.Commentary && node.Level == 0) {
        if (node.Caption.endsWith(QLatin1String("  "))) {
            style.Bold = false;
        } else if (node.Caption.endsWith(u' ')) {
            style.Bold = true;
        } else if (!node.Caption.isEmpty()) {
            style.Bold = true;
            style.Color = TCaptionColor::Blue;
        }
    } else if (node.Commentary) {
        const QString trimmed = node.Caption.trimmed();
        if (trimmed.contains(u':')) {
            style.Bold = false;
        } else if (!trimmed.isEmpty() && trimmed.back().isDigit()) {
            style.Bold = true;
            style.Color = TCaptionColor::Black;
        } else {
            style.Bold = true;
            style.Color = TCaptionColor::Blue;
        }
        style.Italic = empty;
    }
    if (empty) {
        style.Italic = true;
        style.Bold = false;
    }
    if (node.Group)
        style.Color = TCaptionColor::Grey;
    return style;
}

// Nowhere is treated like Above and gives Before.
TAttachMode AttachModeFor(TDropMark mark) {
    switch (mark) {
    case TDropMark::OnNode:
        return TAttachMode::FirstChild;
    case TDropMark::Below:
        return TAttachMode::After;
    default:
        return TAttachMode::Before;
    }
}

// The checks run from general to particular: reading plans and modules that are not the user's
// refuse first, then a branch refuses to land in itself. After that a dictionary refuses drops
// onto a node, and a commentary refuses drags from its own tree.
bool AcceptsDrop(const TDropQuery& query) {
    if (!query.HasModule)
        return true;
    if (query.Target == TModuleKind::ReadingPlan || !query.TargetIsUserModule)
        return false;
    if (query.Mark != TDropMark::Nowhere && query.OntoDraggedBranch)
        return false;
    switch (query.Target) {
    case TModuleKind::Dictionary:
        return query.Mark != TDropMark::OnNode;
    case TModuleKind::Commentary:
        return !query.SameTree;
    default:
        return true;
    }
}

bool DropMoves(bool sameTree, bool modifierHeld) {
    return sameTree ? !modifierHeld : modifierHeld;
}

bool ShowsCopyCursor(bool targetIsUserModule, bool moves) {
    return !targetIsUserModule || !moves;
}

std::optional<TBCVR> CaptionRange(const QString& caption) {
    TBCVRs refs;
    std::vector<int> starts;
    std::vector<int> ends;
    Utils::ParseVerseRefs(caption, refs, starts, ends);
    if (refs.empty()) {
        // Trimmed because book captions carry trailing blanks. Chapter 0 and verse 0 stand for the
        // whole book.
        const int book = Utils::BookIndexFromName(caption.trimmed());
        if (book >= 1 && book <= 66)
            refs.push_back({MakeBCV(book, 0, 0), 0});
    }
    if (refs.size() != 1)
        return std::nullopt;
    return refs.front();
}

} // namespace TopicsTreeRules
