#pragma once
// The one-time migration of the previous major version's personal notes
// (footnotes, verse notes, book and chapter notes, subject notes in their
// category tree) into note modules of the current format. The caller makes
// the empty module file (content type "rtf") and hands its connection; the
// migration fills its topics, content and bible_refs. Note texts become
// RTF on the way: plain text by escaping, HTML through the HTML-to-RTF
// converter that the program installs (the store itself has none); the
// old link forms are rewritten into the current link scheme first.
//
// An empty path means the database FindV2UserDatabase finds; a path naming
// no file migrates nothing (count 0, true). Read and SQL errors raise. GUI
// thread only.

#include <QString>
#include <functional>
#include <string>

struct sqlite3;
class IV2Table;

// Turns an HTML page (UTF-8) into RTF; raises when it cannot.
using THtmlToRtf = std::function<std::string(const std::string& html)>;
// Makes the converter of one migration run.
using THtmlToRtfFactory = std::function<THtmlToRtf()>;
// Installs the factory (none: HTML notes cannot be converted and are kept
// as HTML) and returns the previous one.
THtmlToRtfFactory SetHtmlToRtfFactory(THtmlToRtfFactory factory);

// The result is false when at least one HTML note could not be converted
// (it is then stored as HTML); count is the number of notes migrated.
bool MigrateV2Footnotes(const QString& path, sqlite3* dest, int& count);
bool MigrateV2VerseNotes(const QString& path, sqlite3* dest, int& count, bool withBookAndChapterNotes);
bool MigrateV2SubjectNotes(const QString& path, sqlite3* dest, int& count);

// The conversion of the note texts of one run, with the run's converter and
// its error flag.
class TV2NoteTextConverter {
public:
    TV2NoteTextConverter();
    // The text of the row's note as RTF-safe 8-bit text, by the row's
    // "Format" field: 1 plain text, 2 HTML, 0, 3 and 4 HTML when the text
    // holds HTML tags, else plain text; other formats keep the text.
    std::string Convert(const std::string& column, const std::string& text, const IV2Table& row);
    // An HTML note could not be converted.
    bool Failed() const { return FFailed; }

private:
    THtmlToRtf FConverter;
    bool FFailed = false;
};

// A chapter note's title (the absolute chapter index) as "BB,CCC" (book and
// chapter within it); empty when it is no chapter index.
std::string ChapterIndexToBookChapterText(const std::string& column, const std::string& text, const IV2Table& row);

// The old link forms of a note (8-bit HTML) in the current scheme: "v:N" and
// "v:N-M" verse links, "#reference|" marks, links whose target is "#", and
// links whose target reads as a reference all become
// "ov://bible.*?id=<dotted reference>" links.
std::string RewriteV2Links(const std::string& html);
