/*
 * Works out file names, paths, texts and web link paths for the module dialogs from plain values.
 * Nothing here touches a widget or the disk; whether a folder exists is asked through a function
 * the caller hands in. Paths are brought to forward slashes before they are compared or joined to
 * a folder, and a module file name is built as name, kind suffix, ".ovm". No state is kept between
 * calls, so the functions may be called in any order.
 */
#include "modules/manage/ModuleManageRules.h"

#include "foundation/text/MarkupEscapes.h"
#include "markup/document/LanguageTable.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

namespace ModuleManageRules {

namespace {

const QString OvmExt = QStringLiteral(".ovm");

// The comparison is exact, so ".CMT" is no kind suffix. A new kind has to be added to this list as
// well as to KindSuffix.
bool IsKindSuffix(const QString& text) {
    for (TNewModuleKind kind : {TNewModuleKind::Commentary, TNewModuleKind::Dictionary, TNewModuleKind::Book,
                                TNewModuleKind::Media})
        if (text == KindSuffix(kind))
            return true;
    return false;
}

// cleanPath takes a final slash away except at a root, hence the test. "C:\Data\" becomes
// "C:/Data/", and "/" stays "/".
QString WithSlash(QString folder) {
    folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// Each suffix is four characters long with its dot. SwitchKindSuffix cuts by that length, so a new
// suffix must keep to it.
QString KindSuffix(TNewModuleKind kind) {
    switch (kind) {
    case TNewModuleKind::Commentary:
        return QStringLiteral(".cmt");
    case TNewModuleKind::Dictionary:
        return QStringLiteral(".dct");
    case TNewModuleKind::Book:
        return QStringLiteral(".gbk");
    case TNewModuleKind::Media:
        return QStringLiteral(".map");
    }
    return {};
}

QString FileNameFromTitle(const QString& title) {
    static const QRegularExpression pattern(QStringLiteral(R"([\\/:*?"<>|]|  )"));
    QString name = title;
    // The second pass is needed because the first can leave new pairs of blanks. "Acts: Notes"
    // first becomes "Acts", two blanks and "Notes", then "Acts Notes".
    name.replace(pattern, QStringLiteral(" "));
    name.replace(pattern, QStringLiteral(" "));
    return name;
}

QString NewModuleFolder(const QString& userFolder, TNewModuleKind kind,
                        const std::function<bool(const QString&)>& folderExists) {
    const QString user = WithSlash(userFolder);
    QString folder = user + QStringLiteral("Books/");
    // Only a commentary can go to its own folder. The other kinds, and a commentary without that
    // folder, go on with "Books/".
    if (kind == TNewModuleKind::Commentary && folderExists(user + QStringLiteral("Commentaries/")))
        folder = user + QStringLiteral("Commentaries/");
    return folderExists(folder) ? folder : user;
}

QString ProposedPath(const QString& userFolder, const QString& title, std::optional<TNewModuleKind> kind,
                     const std::function<bool(const QString&)>& folderExists) {
    if (title.trimmed().isEmpty())
        return QStringLiteral("...");
    const QString suffix = kind ? KindSuffix(*kind) : QString();
    // Before a kind is chosen the folder is worked out as for a book, but the name gets no kind
    // suffix: "Notes" gives "Notes.ovm" and, as a dictionary, "Notes.dct.ovm".
    return NewModuleFolder(userFolder, kind.value_or(TNewModuleKind::Book), folderExists) +
           FileNameFromTitle(title) + suffix + OvmExt;
}

QString SwitchKindSuffix(const QString& path, TNewModuleKind kind) {
    // The two endings take 8 characters, so a path must be longer than that to leave a name and to
    // keep the position below from going negative.
    if (path.size() <= 8 || !path.endsWith(OvmExt))
        return path;
    // For "x.cmt.ovm", 9 characters long, this is 9 - 4 - 4 = 1. The four characters from there
    // are ".cmt", and the "x" before them is kept.
    const qsizetype at = path.size() - OvmExt.size() - 4;
    if (!IsKindSuffix(path.mid(at, 4)))
        return path;
    return path.left(at) + KindSuffix(kind) + OvmExt;
}

QString ChosenModuleFile(const QString& path, std::optional<TNewModuleKind> kind) {
    QString file = path;
    if (file.endsWith(OvmExt, Qt::CaseInsensitive)) {
        file.chop(OvmExt.size());
        // Only the part after the last slash is searched for a dot, so a dot in a folder name does
        // not count. "/my.data/Notes.ovm" still becomes "/my.data/Notes.gbk.ovm" for a book.
        const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        if (!name.contains(QLatin1Char('.')) && kind)
            file += KindSuffix(*kind);
    }
    return file + OvmExt;
}

bool IsBelowFolder(const QString& file, const QString& folder) {
    // WithSlash would turn an empty folder into "/", which every absolute Unix path starts with.
    if (folder.trimmed().isEmpty())
        return false;
    const QString root = WithSlash(folder);
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(file));
    // The final slash of the root makes whole folder names count: "/Data/Books2/a.ovm" is not
    // below "/Data/Books".
    return path.startsWith(root, Qt::CaseInsensitive);
}

QString MatchingRoot(const QString& file, const QStringList& roots) {
    // The order of the roots decides when one lies inside another: the first that fits is
    // returned, not the deepest.
    for (const QString& root : roots)
        if (IsBelowFolder(file, root))
            return root;
    return {};
}

bool CanCreate(const QString& title, const QString& abbreviation, bool kindChosen) {
    return kindChosen && !title.trimmed().isEmpty() && !abbreviation.trimmed().isEmpty();
}

QString ByteSizeText(int64_t size, const QLocale* locale) {
    const QLocale local = locale ? *locale : QLocale();
    const QString bytes = local.toString(qlonglong(size));
    QString text = QStringLiteral("%1 bytes").arg(bytes);
    if (size >= 1024) {
        // One decimal is shown, and 1536 gives 1536 / 1024 = "1.5 KB". From 1024 MB on no unit
        // applies, and the text keeps its plain count of bytes.
        const double kb = double(size) / 1024;
        if (kb < 1024)
            text = local.toString(kb, 'f', 1) + QStringLiteral(" KB");
        else if (kb / 1024 < 1024)
            text = local.toString(kb / 1024, 'f', 1) + QStringLiteral(" MB");
    }
    return text + QStringLiteral(" (%1 bytes)").arg(bytes);
}

QString LanguageToStore(const QString& text) {
    // The list entries of the language box read "code - name", so the part before the first dash
    // is the code. A dash in text the user typed changes nothing unless a code of the table stands
    // before it.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return text;
    const QString code = text.left(dash).trimmed();
    for (int i = 0; i < LanguageCount; ++i)
        if (code == QString::fromUtf16(LanguageRow(i).Code))
            return code;
    return text;
}

// Month and day are written without leading zeros. VersionDateOrToday reads them with or without.
QString VersionDateText(const QDate& date) {
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QDate VersionDateOrToday(const QString& stored, const QDate& today) {
    const QStringList parts = stored.trimmed().split(QLatin1Char('-'));
    if (parts.size() == 3) {
        bool okY = false, okM = false, okD = false;
        // A part that is no number reads as 0, which gives no valid date. The year is tested as
        // well, so "1900-1-1" gives today and "1901-1-1" is kept.
        const QDate date(parts[0].toInt(&okY), parts[1].toInt(&okM), parts[2].toInt(&okD));
        if (okY && okM && okD && date.isValid() && date.year() > 1900)
            return date;
    }
    return today;
}

namespace {
// The text goes to UTF-8 before it is encoded, so letters outside Latin-1 are not lost.
QString Encoded(const QString& text) {
    return QString::fromLatin1(GlobalUtils::URLEncode(text.toUtf8().toStdString()));
}
} // namespace

QString UpdateLinkPath(const QString& id, int major, int minor, const QString& title) {
    return QStringLiteral("/app/updatemodules/index.php?single=1&id=%1&ver=%2.%3&title=%4")
        .arg(Encoded(id))
        .arg(major)
        .arg(minor)
        .arg(Encoded(title));
}

QString CheckAttributePath(const QString& name, const QString& value) {
    // Both values go in with one call, so the percent signs of the encoded value are not taken for
    // place markers. The name is put in as it is and must need no encoding.
    return QStringLiteral("/app/checkattr?name=%1&value=%2").arg(name, Encoded(value));
}

QString RequestIdPath() {
    return QStringLiteral("/app/reqmodid");
}

} // namespace ModuleManageRules
