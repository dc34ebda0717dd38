/*
 * Resolves the XDG base folders from the environment, with fixed defaults behind it. Single
 * folders fall back to a place under the home folder, search lists to system paths. Relative
 * values are skipped, and every folder returned ends in a slash, so names can be appended
 * directly.
 */
#include "foundation/system/XdgFolders.h"

#include <QFile>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

QString WithSlash(QString path) {
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

// An unset or relative HOME gives way to the user's password entry; empty when neither holds an
// absolute path.
QString Home() {
    const QString home = qEnvironmentVariable("HOME");
    if (home.startsWith(u'/'))
        return WithSlash(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return WithSlash(QFile::decodeName(found->pw_dir));
    return {};
}

QString BaseFolder(const char* variable, const char* underHome) {
    const QString value = qEnvironmentVariable(variable);
    if (value.startsWith(u'/'))
        return WithSlash(value);
    const QString home = Home();
    // Without a home the result stays empty rather than becoming a relative ".config/".
    return home.isEmpty() ? QString() : home + QLatin1String(underHome);
}

QStringList FolderList(const char* variable, const char* defaults) {
    QString value = qEnvironmentVariable(variable);
    // Defaults replace only an empty variable: "a:b" holds no absolute entry and gives an empty
    // list.
    if (value.isEmpty())
        value = QLatin1String(defaults);
    QStringList out;
    for (const QString& item : value.split(u':', Qt::SkipEmptyParts))
        if (item.startsWith(u'/'))
            out.append(WithSlash(item));
    return out;
}

} // namespace

namespace Xdg {

QString ConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", ".config/");
}

QString DataHome() {
    return BaseFolder("XDG_DATA_HOME", ".local/share/");
}

QString StateHome() {
    return BaseFolder("XDG_STATE_HOME", ".local/state/");
}

QStringList ConfigDirs() {
    return FolderList("XDG_CONFIG_DIRS", "/etc/xdg");
}

QStringList DataDirs() {
    return FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

QString QuotedExecArgument(const QString& argument) {
    QString escaped;
    // Backslashes go in before the percent signs double: a$5% becomes "a\$5%%", quotes included.
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    // "%" is special to the Exec key itself.
    escaped.replace(u'%', QStringLiteral("%%"));
    return u'"' + escaped + u'"';
}

} // namespace Xdg
