#pragma once
// The content of one module topic (dictionary entry, commentary note, book
// chapter, picture) in a rich-text document, whatever form the module
// stores it in, brought into line with the program: RTF bodies get the
// fixed header of script fonts, right-to-left text gets right-to-left
// styles, references written in the module's short forms become links,
// "[self]" links point at the module, fonts that cannot be shown are
// replaced, and the text of modules that are not the user's own is
// protected against editing. Also the topic title line, the look-up entries
// of several dictionaries and the stepping through a module's pictures.
//
// Nothing in the data names a class or an object to make: "rvf" content is
// read by the program's own document format, which knows only its fixed
// item kinds.

#include "markup/links/TBibleFormatOptions.h"
#include "platform/metafile/Metafile.h"
#include "platform/richtext/RVStyle.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TModule;
class TRVDocument;
class TRVPictureItem;
class TRichView;

namespace RvBookUtil {

struct TTopicLoad {
    TModule* Module = nullptr; // none: Text is the content, as RTF
    int TopicId = 0;
    bool AddTitle = false;
    // With a module: a line put before the content (empty: none); without:
    // the content, an RTF body fragment or a whole RTF document.
    QString Text;
    bool MergeItems = false;
    bool FixFonts = false;
    bool ResolveSelfLinks = false;
    // No link pass over RTF content.
    bool Raw = false;
    // The view the part belongs to (the reading-plan pages need it).
    TRichView* View = nullptr;
    // The fonts the caller read (RvBibleUtil::ReadTopicFonts): the font
    // table of RTF bodies, and what replaces fonts that cannot be shown.
    TTopicFonts Fonts = {};
};

// The pages of a reading plan (topics 1 to 3) are drawn into the view by
// the study tools: the hook replaces the view's content with the topic and
// answers whether it did. Without a hook (or a view) such topics are not
// loaded. Returns the previous hook.
using TPlanTopicRenderer = std::function<bool(TModule& plan, int topicId, TRichView& view)>;
TPlanTopicRenderer SetPlanTopicRenderer(TPlanTopicRenderer renderer);

// Appends the topic to the part. With a module: true when its content was
// read; without: true. The text direction the editor takes (right to left
// for a right-to-left module, left to right when the part has
// right-to-left content, else unspecified) goes to direction when given.
// Whatever happens, the styles end protected when a module is given that
// is not the user's own, and unprotected otherwise.
bool LoadTopic(TRVDocument& part, const TTopicLoad& load, TRVBiDiMode* direction = nullptr);

// Appends (insertAt -1) or inserts at item insertAt the title line of the
// topic: a dictionary's caption and title, a commentary's verse range as a
// Bible link and its title; other kinds add nothing. The line is in the
// study font of fonts.
void AddTopicTitle(TRVDocument& document, TModule& module, int topicId, const TTopicFonts& fonts,
                   int insertAt = -1);

// One entry of a look-up of several dictionaries.
struct TLookupEntry {
    TModule* Module = nullptr; // none: Text alone
    int TopicId = 0;
    QString Text;
    // The module title the heading names; empty: Module's (an excerpt held
    // in memory names the dictionary it was cut from).
    QString Title = {};
};
// Each entry after a heading of its caption and module, which looks like a
// link but cannot be clicked (in the study, Greek or Hebrew font of fonts);
// true when any entry was read.
bool AddLookupEntries(TRVDocument& part, const std::vector<TLookupEntry>& entries, const TTopicFonts& fonts);

// 1-based place of the picture at itemNo among the pictures of the part
// (table cells included; the part an item lies in is not compared); 0 when
// it is none.
int PictureOrdinal(TRVDocument& part, int itemNo);

// The loaded topic whose picture was stepped to; the caller owns it.
struct TTopicPictures {
    TTopicPictures();
    ~TTopicPictures();
    TRVStyle Sheet;
    std::unique_ptr<TRVDocument> Document;
};
// From the picture ordinal of the topic, one picture forward or back,
// moving on to the next or previous topic that has pictures (backward into
// a topic: its last picture; ordinal INT_MAX stands for it). The topic id
// and ordinal follow; with fetch, picture gets a copy of the picture item
// (its bytes and format, which the viewer asks to be drawn, or the image
// it holds). None when no picture is found.
std::unique_ptr<TTopicPictures> StepPicture(TModule& module, bool forward, bool fetch, int& topicId,
                                            int& ordinal, TRVPictureItem* picture);

// Whether a font of that name is installed; the widget layer may install a
// check of its own (the default asks the GUI's font database, and knows no
// font without one). Returns the previous check.
using TFontInstalledCheck = std::function<bool(const QString& fontName)>;
TFontInstalledCheck SetFontInstalledCheck(TFontInstalledCheck check);

// The RTF document around a body fragment: the header of the 14 script
// fonts of fonts, then "\fs20\uc1 ", the fragment and "}".
std::string WrapRtfBody(const std::string& fragment, const TTopicFonts& fonts);

} // namespace RvBookUtil
