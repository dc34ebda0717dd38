#pragma once
// The rules of the new-module dialog and the module properties dialog that
// need no widgets: the file name made from a title, the kind suffixes, the
// proposed path, the check that a chosen file lies below a folder scanned
// for modules, the size text, the language value stored, the version date
// and the web links of the properties.

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// The kinds a user module may have, in the order of the dialog's buttons.
enum class TNewModuleKind { Commentary, Dictionary, Book, Media };

namespace ModuleManageRules {

// ".cmt", ".dct", ".gbk", ".map".
QString KindSuffix(TNewModuleKind kind);
// The title with each of \ / : * ? " < > | and each pair of blanks made one
// blank, twice over (runs of up to four blanks end as one).
QString FileNameFromTitle(const QString& title);
// The folder of a new module of the kind below the user folder (with its
// final "/"): "Commentaries/" for a commentary when it exists, else
// "Books/"; the user folder itself when that does not exist either.
QString NewModuleFolder(const QString& userFolder, TNewModuleKind kind,
                        const std::function<bool(const QString&)>& folderExists);
// The path proposed for the title; "..." when the title is blank.
QString ProposedPath(const QString& userFolder, const QString& title, std::optional<TNewModuleKind> kind,
                     const std::function<bool(const QString&)>& folderExists);
// The path with its kind suffix before ".ovm" replaced by the kind's; the
// path as it is when it carries none.
QString SwitchKindSuffix(const QString& path, TNewModuleKind kind);
// The file the user chose, its name ending in ".ovm": a name without
// another extension gets the kind's suffix.
QString ChosenModuleFile(const QString& path, std::optional<TNewModuleKind> kind);
// The file lies in the folder or below it, by whole folder names, without
// regard to case.
bool IsBelowFolder(const QString& file, const QString& folder);
// The first of the folders the file lies below; empty when none.
QString MatchingRoot(const QString& file, const QStringList& roots);
// The title and the abbreviation not blank and a kind chosen.
bool CanCreate(const QString& title, const QString& abbreviation, bool kindChosen);

// "500 bytes (500 bytes)", "1.5 KB (1,536 bytes)": numbers in the locale
// given (the user's by default).
QString ByteSizeText(int64_t size, const QLocale* locale = nullptr);
// What the language box stores: the code before the first "-" when it is a
// code of the language table, else the text as typed.
QString LanguageToStore(const QString& text);
// "2009-3-5".
QString VersionDateText(const QDate& date);
// The stored "version.date" read as year-month-day; today for one that is
// empty, not a date or of a year before 1901.
QDate VersionDateOrToday(const QString& stored, const QDate& today);

// The web links of the properties, as paths below the web service's base.
QString UpdateLinkPath(const QString& id, int major, int minor, const QString& title);
// name is "author", "categories", "keywords" or "lang".
QString CheckAttributePath(const QString& name, const QString& value);
QString RequestIdPath();

} // namespace ModuleManageRules
