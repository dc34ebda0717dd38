/*
 * Builds one rich-text document from chosen topics of several modules and turns it into the bytes
 * of an RTF, DOCX or HTML file. PrepareStyle has to run on the document's sheet first, because the
 * headings that Convert adds refer to text and paragraph styles by fixed number. Convert then
 * appends topic after topic, RemoveHyperlinks can strip the links from the result, and Save writes
 * it. Nothing is kept between calls: the document and its style sheet carry the state.
 */
#include "bookview/TopicExport.h"

#include "foundation/versification/BookNames.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/TopicRenderer.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVDocxWriter.h"
#include "platform/richtext/RVHtmlWriter.h"
#include "platform/richtext/RVPage.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>

namespace TopicExport {

// The name is lowered first, so "Notes.RTF" counts as RTF too. A name with another ending, or
// none, gives Unsupported, for which Save returns no bytes.
TFormat FormatOf(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName().toLower();
    if (name.endsWith(QLatin1String(".rtf")))
        return TFormat::Rtf;
    if (name.endsWith(QLatin1String(".docx")))
        return TFormat::Docx;
    if (name.endsWith(QLatin1String(".html")) || name.endsWith(QLatin1String(".htm")))
        return TFormat::Html;
    return TFormat::Unsupported;
}

QStringList FileTypeFilters() {
    return {QStringLiteral("Microsoft Word (*.docx)"), QStringLiteral("Rich Text format (*.rtf)"),
            QStringLiteral("HTML File (*.html)")};
}

// Takes the extension from the pattern inside the file type: "notes" with "HTML File (*.html)"
// captures "html" and becomes "notes.html". A file type without a "*." pattern leaves the name
// unchanged.
QString WithTypeExtension(const QString& fileName, const QString& fileType) {
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch m = pattern.match(fileType);
    return m.hasMatch() ? fileName + u'.' + m.captured(1) : fileName;
}

// The style number equals the level because PrepareStyle keeps paragraph style 0 and adds the ten
// headings after it. Levels outside the range are clamped: 0 gives 1, 14 gives 10.
int HeadingParaStyle(int level) {
    return std::clamp(level, 1, HeadingLevels);
}

void PrepareStyle(TRVStyle& sheet) {
    // Cutting both lists to one entry makes the next styles land on the numbers that tsSubject,
    // tsSubjectBold and HeadingParaStyle expect. It also lets the sheet be prepared again with the
    // same result.
    sheet.TextStyles().resize(1);
    sheet.ParaStyles().resize(1);
    TRVTextStyle subject;
    subject.StyleName = QStringLiteral("Subject");
    subject.FontName = QStringLiteral("Tahoma");
    subject.SetSize(12);
    subject.Color = RGB(0, 0, 0);
    sheet.AddTextStyle(subject); // tsSubject
    // The same record is changed and added again, so the bold twin shares the font, size and
    // colour set above.
    subject.StyleName = QStringLiteral("Subject bold");
    subject.Style = fsBold;
    sheet.AddTextStyle(subject); // tsSubjectBold
    TRVParaStyle heading;
    // An inch has 1440 twips, so at 96 dpi a pixel is 15 of them: 240 twips make 16 pixels, and
    // the 120 below make 8.
    heading.SpaceBefore = 240 / 15; // twips at 96 dpi
    heading.SpaceAfter = 120 / 15;
    heading.LineSpacing = 120;
    heading.Background.Color = RGB(242, 242, 242);
    heading.Options = rvpaoKeepLinesTogether | rvpaoKeepWithNext;
    for (int level = 1; level <= HeadingLevels; ++level) {
        heading.StyleName = QStringLiteral("Heading %1").arg(level);
        heading.OutlineLevel = level;
        sheet.AddParaStyle(heading); // HeadingParaStyle(level)
    }
}

int TopicDepth(const TModule& module, int topicId) {
    int depth = 1;
    std::set<int> seen{topicId};
    // The walk ends at a parent id of 0 or less. An id already seen ends it as well, so parents
    // that form a loop cannot hang it: 7 under 3 under 7 gives depth 2.
    for (int parent = module.GetParentTopicId(topicId); parent > 0 && seen.insert(parent).second;
         parent = module.GetParentTopicId(parent))
        ++depth;
    return depth;
}

// Walks groups depth first. An id the module does not find is kept like a plain topic, and a group
// without children adds nothing. The first occurrence fixes the place: with group 5 holding 11 and
// 12, the ids {12, 5} give {12, 11}.
std::vector<int> WithGroupsExpanded(const TModule& module, const std::vector<int>& ids) {
    std::vector<int> out;
    std::set<int> taken;
    // A std::function rather than an auto lambda, because the body calls itself by name for nested
    // groups.
    const std::function<void(int)> add = [&](int id) {
        const TTopic* topic = module.FindTopic(id);
        if (!topic || !topic->IsGroup) {
            if (taken.insert(id).second)
                out.push_back(id);
            return;
        }
        for (int i = 0; i < module.GetChildTopicCount(id); ++i)
            add(module.GetChildTopicId(id, i));
    };
    for (int id : ids)
        add(id);
    return out;
}

// Topics nested deeper than ten levels share the last heading style: depth 12 gives level 10.
int HeadingLevel(int depth) {
    return std::clamp(depth, 1, HeadingLevels);
}

void AddTopicHeading(TRVDocument& document, TModule& module, int topicId, bool withModule,
                     const QString& fontName) {
    TRVStyle& sheet = document.Style();
    // The font goes into the shared sheet, not into this heading alone, so other text in the two
    // styles follows it. An empty name keeps the sheet's font.
    if (!fontName.isEmpty())
        for (int n : {tsSubject, tsSubjectBold})
            sheet.TextStyle(n).FontName = fontName;
    const QString text = module.GetModuleKind() == TModuleKind::Commentary
                             ? GlobalUtils::BCVRToDisplayText(module.GetTopicVerseRange(topicId), 1)
                             : module.GetTopicCaption(topicId);
    const int para = HeadingParaStyle(HeadingLevel(TopicDepth(module, topicId)));
    if (withModule) {
        // AddNL opens the heading's paragraph; the Add after it continues the same line in the
        // normal weight.
        document.AddNL(u'[' + module.Abbreviation() + QStringLiteral("] "), tsSubjectBold, para);
        document.Add(text, tsSubject);
    } else {
        document.AddNL(text, tsSubject, para);
    }
}

namespace {

bool LoadWithProgramLoader(TRVDocument& document, TModule& module, int topicId) {
    RvBookUtil::TTopicLoad load;
    load.Fonts = RvBibleUtil::ReadTopicFonts();
    load.Module = &module;
    load.TopicId = topicId;
    return RvBookUtil::LoadTopic(document, load);
}

} // namespace

// Modules and id lists are paired by index, and the shorter of the two ends the loop. The module's
// abbreviation goes into the headings as soon as more than one module is passed, even if only one
// has topics.
int Convert(TRVDocument& document, const TModules& modules, const std::vector<std::vector<int>>& topicIds,
            const TOptions& options, const TProgress& progress) {
    const auto load = progress.LoadTopic ? progress.LoadTopic : LoadWithProgramLoader;
    const bool withModule = modules.size() > 1;
    int converted = 0;
    for (size_t m = 0; m < modules.size() && m < topicIds.size(); ++m) {
        TModule& module = *modules[m];
        const std::vector<int>& ids = topicIds[m];
        for (size_t p = 0; p < ids.size(); ++p) {
            // Told before the link topic check, so skipped topics count in the progress too. The
            // position starts again at 1 with each module.
            if (progress.OnTopic)
                progress.OnTopic(int(p) + 1, int(ids.size()));
            const int id = ids[p];
            // A topic that cannot be read leaves nothing behind, not even
            // its heading; the next topic follows.
            const int before = document.ItemCount();
            // The link check, the heading and the loading all stand inside the try, so an
            // exception in one of them costs this topic alone.
            try {
                if (!module.IsMetaTopic(id)) {
                    if (options.Headings)
                        AddTopicHeading(document, module, id, withModule, options.HeadingFont);
                    if (load(document, module, id))
                        ++converted;
                    else
                        document.DeleteItems(before, document.ItemCount() - before);
                }
            } catch (const std::exception&) {
                if (document.ItemCount() > before)
                    document.DeleteItems(before, document.ItemCount() - before);
            }
            // Asked after skipped and failed topics as well. Stopping keeps what has been
            // converted so far in the document.
            if (progress.Abort && progress.Abort())
                return converted;
        }
    }
    return converted;
}

// Works in two passes. The walk recognises a link by its style's Jump flag, so the styles may be
// reset only after it; clearing the flag at the first link would hide the later links in the same
// style.
int RemoveHyperlinks(TRVDocument& document, bool resetStyle) {
    TRVStyle& sheet = document.Style();
    std::set<int> styles;
    int removed = 0;
    RvForEachItem(document, 0, -1, false, [&](TRVDocument& part, int itemNo) {
        const int style = part.GetItemStyle(itemNo);
        // The range test must come before the lookup, since an item's style number need not name a
        // text style of the sheet.
        if (style < 0 || style >= sheet.TextStyleCount() || !sheet.TextStyle(style).Jump)
            return true;
        // Only items that had a target are counted, but the style of each link item is collected
        // for the reset.
        if (!part.GetItemTag(itemNo).empty())
            ++removed;
        part.SetItemTag(itemNo, {});
        styles.insert(style);
        return true;
    });
    if (resetStyle)
        for (int n : styles) {
            TRVTextStyle& style = sheet.TextStyle(n);
            style.Jump = false;
            style.Color = RGB(0, 0, 0);
            // Clears the underline bit alone, so a bold underlined link stays bold.
            style.Style = std::uint8_t(style.Style & ~fsUnderline);
        }
    return removed;
}

std::string Save(const TRVDocument& document, TFormat format) {
    // The pictures the format draws, all asked at once (several helpers
    // draw them together) before the writing.
    std::optional<RVPictureOut::TWritingPictures> pictures;
    // The optional is declared outside this branch so that the pictures live until the writer has
    // returned.
    if (format != TFormat::Unsupported)
        pictures.emplace(document, std::initializer_list<RVPictureOut::TTarget>{
                                       format == TFormat::Rtf    ? RVPictureOut::TTarget::Rtf
                                       : format == TFormat::Docx ? RVPictureOut::TTarget::Docx
                                                                 : RVPictureOut::TTarget::Html});
    switch (format) {
    case TFormat::Rtf:
        return SaveRTF(document, DefaultPage());
    case TFormat::Docx:
        return SaveDOCX(document);
    case TFormat::Html:
        return SaveHTML(document);
    case TFormat::Unsupported:
        break;
    }
    return {};
}

} // namespace TopicExport
