#pragma once
// The topic export without widgets: which format a file name asks for, the
// document style of the export (the "Subject" text style and its bold twin,
// ten heading paragraph styles at outline levels 1 to 10), the heading of a
// topic, the conversion of the topics of several modules into one document,
// the links made plain, and the bytes of the file. The dialog
// (uFrmExportTopics.h) drives it.

#include "store/TModule.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class TRVDocument;
class TRVStyle;

namespace TopicExport {

enum class TFormat { Unsupported, Rtf, Docx, Html };

// By the file name's extension in lower case: ".rtf", ".docx", ".html" or
// ".htm".
TFormat FormatOf(const QString& fileName);

// The file types the save dialog offers, Word first.
QStringList FileTypeFilters();
// The name the user gave, with the extension of the chosen file type
// ("HTML File (*.html)": ".html") when it has none; a name with an
// extension stays as it is.
QString WithTypeExtension(const QString& fileName, const QString& fileType);

// Text styles and paragraph styles of the export's sheet.
inline constexpr int tsSubject = 1;
inline constexpr int tsSubjectBold = 2;
inline constexpr int HeadingLevels = 10;
// The paragraph style of the heading at outline level 1..10.
int HeadingParaStyle(int level);

// Makes the sheet the export's: its first styles stay, the "Subject" styles
// (Tahoma 12 pt, black, and bold) and the ten heading styles (space before
// 240 and after 120 twips, line spacing 120 %, background RGB(242, 242,
// 242), lines kept together and with the next paragraph) follow.
void PrepareStyle(TRVStyle& sheet);

// The topic's depth in its module's tree: 1 for a top-level topic, one more
// per ancestor.
int TopicDepth(const TModule& module, int topicId);
// The ids with each group node of the loaded tree (a commentary's book or
// chapter, a dictionary's initials) replaced by the topics under it, in
// tree order, each id once.
std::vector<int> WithGroupsExpanded(const TModule& module, const std::vector<int>& ids);
// The outline level of a heading at the depth: the depth, at most 10.
int HeadingLevel(int depth);

// The heading of the topic: a commentary's verse range (book names in form
// 1), else the subject; with the module, "[abbreviation] " in bold before
// it. The "Subject" styles take the font.
void AddTopicHeading(TRVDocument& document, TModule& module, int topicId, bool withModule,
                     const QString& fontName);

struct TOptions {
    bool Headings = true;
    bool RemoveHyperlinks = true;
    bool ResetHyperlinkStyle = true;
    QString HeadingFont;
};

// What the conversion tells and asks while it runs.
struct TProgress {
    // Before topic position (from 1) of count of a module.
    std::function<void(int position, int count)> OnTopic;
    // After each topic: true stops the conversion of all remaining topics.
    std::function<bool()> Abort;
    // Replaceable (tests): the topic appended to the document; false when it
    // could not be read. Default: the program's topic loader.
    std::function<bool(TRVDocument& document, TModule& module, int topicId)> LoadTopic;
};

// Appends the topics of the modules (ids per module, in order) to the
// document: link topics are skipped, a topic that cannot be loaded (or
// raises) is left out. Returns the number of topics converted.
int Convert(TRVDocument& document, const TModules& modules, const std::vector<std::vector<int>>& topicIds,
            const TOptions& options, const TProgress& progress);

// Every link of the document (table cells too) loses its target; with
// resetStyle each text style used by such an item stops being a link, turns
// black and loses its underline. Returns the number of links removed.
int RemoveHyperlinks(TRVDocument& document, bool resetStyle);

// The file's bytes in the format (not Unsupported).
std::string Save(const TRVDocument& document, TFormat format);

} // namespace TopicExport
