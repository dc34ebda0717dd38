#pragma once
// Language files and message texts. A language file ("english.lng", ...)
// holds the program's own words: per-form sections for the form translator,
// [Messages] with the texts looked up by "rc_" keys, [Books] with the book
// names and [Search.Patterns] with the book-name patterns. Values are
// literals ('quoted' parts, #nn byte codes) holding UTF-8 (DecodeLiteral,
// foundation/lang/TbsCorePolyglot.h).
//
// The current language file is the one the translation core has open
// (foundation/lang/TbsCorePolyglot.h). A message missing there comes from the
// English file: english.lng of the language folder, else of the current
// folder, else the built-in copy (the resource ":/default_lng").

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

class QObject;
class TbsPolyglotManager;

// The message of the key (without regard to case) from [Messages] of the
// current language, else of English, else "...". A key present in the
// current language with an empty or malformed value gives the empty text.
// Safe from any thread.
QString GetMessageText(const std::string& key);
std::string GetMessageTextUtf8(const std::string& key);

// The lines of the section of the current language, each followed by CR LF;
// when it has none, the English block: the lines after the section's header
// up to the first blank line or the next header. Empty when neither has it.
std::string GetMessageBlock(const std::string& section);

// Forgets the English lists, which are built on the first lookup that needs
// them (the program does so at its end; tests after changing files).
void FreeEnglishMessages();

// The program's message box: the text with the flags and answers of
// foundation/system/MessageBoxService.h, the caption "rc_app_message_title", the
// owner window (none: the main window) and a time-out in milliseconds (0:
// none; a box that times out answers IDTIMEOUT). Returns the button pressed.
int AppMessageBox(const QString& text, int flags = 0, QObject* owner = nullptr, int timeoutMs = 0);

// A message pattern filled as the language files write them: each "%s" or
// "%d" takes the next argument's text, "%%" is one "%". The arguments are
// never read as patterns themselves; a placeholder without an argument
// stays as it is.
QString FormatMessage(const QString& pattern, const QStringList& arguments);

// The value after the first "=" of the first of the file's first maxLines
// lines whose text before that "=", trimmed, is exactly the key; the empty
// text when there is none or the file cannot be read.
std::string ReadLangFileHeaderValue(const QString& fileName, std::string_view key, int maxLines);

// The language to start with: the stored choice when there is one, else the
// first of the manager's languages whose file in the program folder names
// the user's language id ("langid" within its first 10 lines; a file that
// cannot be read ends the search), else "english".
QString ChooseInitialLanguage(const TbsPolyglotManager& manager, const QString& storedLanguage,
                              const QString& programFolder);

// The cache folder given, once the built-in English file is there as
// "english.lng" (written when missing or different); empty when it could
// not be written. The language folder of a program folder without any
// language file.
QString GetDefaultLangDir(const QString& cacheFolder);

// The face of menus and new fonts that the current language asks for (its
// "font" value), or empty for the desktop's own. Set at start-up.
QString DefaultFontName();
void SetDefaultFontName(const QString& face);

// The user's language as a Windows language identifier (1033 for US
// English, 1049 for Russian, ...), from the default locale.
int GetUserDefaultLangID();
// The ISO 639 name of a locale identifier's language ("en" for 1033);
// empty for one not known here.
QString GetLocaleIsoLanguageName(int lcid);

// The warning about missing system support for complex scripts and East
// Asian text. Every system this program runs on renders those scripts, so
// the first check settles the question; the renderer asks the second before
// it collects text.
void CheckComplexScriptSupport(const QString& text, std::string_view utf8Text);
bool ComplexScriptWarningDone();
