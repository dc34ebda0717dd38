#pragma once
// The program's own link scheme "ov://", as hypertext items of rendered
// documents carry it in their tags. A tag is 8-bit text (UTF-8 where it is
// not ASCII) of parts separated by "|": a part that begins "ov://" is a URL,
// any other part a flag (DocumentMarkers.h). The first URL is the link, the
// later ones the next URLs, a chain followed by ParseURLList. Flags are
// never parsed here; the code that uses one reads it from the raw tag.
//
// URL: "ov://" [kind "."] target ["?" query] ["#" anchor], kind one of
// bible, cmt, dct, bk, book, map, media and "*":
//   - Bible links ("bible.<volume name or id or *>", or "*" without kind):
//     the query lists references "b.c.v[-b.c.v]" separated by ",", else
//     ";", else "|"; "popup=<digit>" and "rpsid=<number>" anywhere in it;
//   - module links (any other kind, or a module id without kind): the
//     query holds "t" (topic), "tid", "cmd", "txt" (inline RTF text,
//     percent-encoded), "vid" (references) and "popup", or is the topic
//     itself; the targets "[cmd]" (a command of the holding module),
//     "[strong]", "[morph]" (the view's default dictionaries) and "[self]"
//     (the holding module) stand for no id;
//   - the anchor names checkpoints: "start#end", "start-end" or
//     "start:end"; an empty end is "_NEXT_", up to the next checkpoint.
//
// Parsing never raises: what does not parse leaves its part unset, and the
// link may then be invalid. Pop-up mode 2 asks the Ctrl key once, when the
// link is parsed. GUI thread only (volumes and modules are looked up).

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TModule;

// How the target of a link is shown: never in a pop-up, in a pop-up, or in
// one only while Ctrl is held when the link is parsed.
enum class TPopupMode : uint8_t { Never = 0, Always = 1, WithCtrl = 2 };

class IURLData {
public:
    virtual ~IURLData() = default;

    // A module link; false for Bible links, command links and links that
    // did not parse.
    virtual bool IsModuleLink() const = 0;
    // The target was "[self]" and no module has that id.
    virtual bool IsSelfLink() const = 0;
    virtual TModule* GetModule() const = 0;
    virtual const QString& GetTopic() const = 0;
    virtual int GetTopicId() const = 0;
    // An inline text ("txt") is present.
    virtual bool HasText() const = 0;
    virtual bool IsValid() const = 0;
    // The volume of a Bible link; none for the viewer's own Bible.
    virtual const TVolumePtr& GetVolume() const = 0;
    virtual const TBCVR& GetRange() const = 0;
    virtual const TBCVRs& GetRanges() const = 0;
    virtual bool ShowAsPopup() const = 0;
    virtual TPopupMode GetPopupMode() const = 0;
    virtual const std::string& GetCmd() const = 0;
    // The inline text as RTF-safe 8-bit text (characters from 128 up as
    // "\u<code>?").
    virtual std::string GetText() const = 0;
    virtual QString GetAnchorStart() const = 0;
    virtual QString GetAnchorEnd() const = 0;
    // The further "ov://" parts of the tag joined by "|"; empty at the end.
    virtual const std::string& GetNextURL() const = 0;
    virtual int GetReadingPlanSessionId() const = 0;
};

using IURLDataPtr = std::shared_ptr<const IURLData>;
using IURLsData = std::vector<IURLDataPtr>;

// Where a link is followed: the module whose content holds it (or none),
// the settings section of the viewing context, and the validity a module
// link takes when its module is not found.
struct TLinkContext {
    TModule* HoldingModule = nullptr;
    QString Section;
    bool DefaultValid = false;
};

// The first URL of the tag.
IURLDataPtr ParseURL(std::string_view target, const TLinkContext& context);
// One element per "ov://" part of the tag, in order.
IURLsData ParseURLList(std::string_view target, const TLinkContext& context);
// The text holds "ov://" anywhere.
bool HasInternalURL(std::string_view text);

// Whether a Ctrl key is down now. The default asks the desktop (false
// without a GUI application); returns the previous test, none restores the
// default.
using TCtrlKeyTest = std::function<bool()>;
TCtrlKeyTest SetCtrlKeyTest(TCtrlKeyTest test);
