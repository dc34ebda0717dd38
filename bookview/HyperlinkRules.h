#pragma once
// The two link shapes that the hyperlink dialog writes, from the user's
// choices, and the choices read back from an existing link. No widgets: the
// dialog (uFrmHyperlink) and the tests share these.
//
//   Bible verse:  ov://bible.<name or *>?id=b.c.v[-b.c.v][&popup=0|2]
//   module topic: ov://[kind.]<id or [self]>?<tid=N | t=...>[&popup=0|2][#start[-[end]]]
//
// Pop-up mode 1 (the default, over the link) writes nothing; "=" and "&" in
// a caption or a bookmark name become "%3D" and "%26".

#include "foundation/versification/ovConst.h"
#include "store/ModuleFormat.h"
#include "store/TVolumes.h"

#include <QString>

class TModule;

namespace HyperlinkRules {

// The end bookmark of an anchor: none, up to the next bookmark ("-" alone),
// or a named one.
enum class TAnchorEnd { None, Next, Named };

struct TBibleLinkChoice {
    // The Bible's file name without extension; empty for the default Bible ("*").
    QString BibleName;
    TBCVR Range;
    int PopupMode = 1; // 0 never, 1 over the link, 2 over the link with Ctrl
};

struct TTopicLinkChoice {
    // The kind of the target module (the prefix "bk.", "dct.", "cmt.",
    // "map."; none for reading plans and virtual books).
    TModuleKind Kind = TModuleKind::Book;
    QString ModuleId;
    // The target is the module that holds the link: "[self]", no prefix.
    bool Self = false;
    bool UseTopicId = true;
    int TopicId = 0;
    // Without the topic id: the caption, or for a commentary its range.
    QString Caption;
    TBCVR VerseRange;
    int PopupMode = 1;
    QString AnchorStart;
    TAnchorEnd EndKind = TAnchorEnd::None;
    QString AnchorEnd;
};

// "=" -> "%3D", "&" -> "%26".
QString EscapeLinkPart(const QString& text);
QString PopupPart(int popupMode);
QString BuildBibleLink(const TBibleLinkChoice& choice);
QString BuildTopicLink(const TTopicLinkChoice& choice);

// The choices an existing link stands for, as the dialog selects them.
enum class TLinkTarget { None, Manual, Bible, Self, Commentary, Dictionary, Book };
struct TLinkReading {
    TLinkTarget Target = TLinkTarget::None; // None: the link is not valid
    int PopupMode = 1;
    // Bible links.
    TVolumePtr Volume; // none: the default Bible
    TBCVR Range;
    // Module links with a topic id.
    TModule* Module = nullptr;
    int TopicId = 0;
    QString AnchorStart;
    TAnchorEnd EndKind = TAnchorEnd::None;
    QString AnchorEnd;
};
// Parses the target (UTF-8) with the link parser, the holding module as
// context. A reading plan's or virtual book's topic gives the module and
// topic with no option (Target None but Module set).
TLinkReading ReadLink(const std::string& target, TModule* holdingModule);

} // namespace HyperlinkRules
