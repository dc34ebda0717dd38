#pragma once
// What a click in the Bible view's reader means, decided without a widget:
// the target of a link (a view command, an "ov://" link to a verse or a
// module topic, a web address, a reference, a file beside a module), the
// terms a word click hands to the dictionaries, and whether a file a module
// links to may be opened. The view carries the decisions out.

#include "markup/links/ovURLs.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QUrl;
class TRVDocument;
class TTntCustomIniFile;

namespace BibleViewLinks {

enum class TJumpKind {
    None,             // nothing to do (also a target refused)
    ViewChapter,      // Number: the absolute chapter index
    ParallelSelect,   // choose the Bibles of the parallel view
    ScrollToTop,      // the reader's start
    ReadingPlanClose, // leave the reading shown
    ReadingPlanDone,  // mark the reading done, then leave it
    ActivatePopup,    // make the hover pop-up interactive
    ModuleTopic,      // Url: a commentary, dictionary, book, map or media link
    BibleLink,        // Url: a verse range, maybe in a volume
    Address,          // Text: a web or mail address the desktop may open
    Reference,        // Number: the absolute verse index a reference names
    File,             // Text: a file name, relative to the linking module's folder
};

struct TJumpDecision {
    TJumpKind Kind = TJumpKind::None;
    int Number = 0;
    IURLDataPtr Url;
    QString Text;
};

// The link's target: its tag, or the UTF-8 text of the item when the tag
// is empty.
std::string LinkTarget(const std::string& tag, const QString& itemText);

// What following the target means. itemText: the link's visible text (a
// reference may stand there); popupVisible: the hover pop-up is showing;
// section: the view's settings section, the links' context.
TJumpDecision DecideJump(const std::string& target, const QString& itemText, bool popupVisible,
                         const QString& section);

// An address the desktop is asked to open: http, https, ftp or mailto.
bool IsOpenableAddress(const QUrl& url);

// The module id of the nearest "_OV_MODID:" checkpoint at or before the
// item (the module whose inline text holds the link); empty without one.
QString ModuleIdBefore(const TRVDocument& part, int itemNo);

// The file a module links to, when it may be opened: an existing file
// inside the module's folder that is no program, script or desktop entry.
// Nothing otherwise (no folder, a name that leaves it, a missing file).
std::optional<QString> LinkedFilePath(const QString& name, const QString& moduleFolder);
bool IsRunnableFile(const QString& path);

// The terms a word click sends, in order, after the view section's
// "dbv.lookupoptions.*", "dbv.strongs.instead.popup" and
// "dbv.morph.instead.popup" settings: Strong's number, morphology code,
// lemma of the tag, and the selection or the word under the pointer
// (asked for only when needed). Commentary links and plain numbers send
// nothing.
std::vector<QString> WordClickTerms(const std::string& tag, TTntCustomIniFile& ini, const QString& section,
                                    const std::function<QString()>& selectionOrWord);

} // namespace BibleViewLinks
