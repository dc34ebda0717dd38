/*
 * Acts on the outcome of an update check, announcing new titles and asking about a newer program
 * version. HandleUpdateCheckResult first deals with a requested check that failed or brought no
 * reply. Otherwise it opens the reply file and lets ListNewTitles and then AskAboutNewerVersion
 * read it, as the settings and the request allow. The result of AskAboutNewerVersion decides
 * whether the reply file is removed.
 */
#include "shell/rules/UpdateCheckResult.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/VersionsDates.h"
#include "shell/rules/ShellRulesSettings.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <optional>

namespace {

using namespace ShellRulesSettings;
constexpr int ListedNewTitles = 10;

std::optional<std::array<int, 4>> ParseVersion(const QString& text) {
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    std::array<int, 4> numbers{};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int n = parts[i].toInt(&ok);
        // toInt accepts a leading plus sign, so it is refused separately.
        if (!ok || n < 0 || parts[i].startsWith(u'+'))
            return std::nullopt;
        numbers[size_t(i)] = n;
    }
    return numbers;
}

void ListNewTitles(TTntCustomIniFile& settings, TTntCustomIniFile& reply, const TUpdateCheckContext& context) {
    const TDateTime lastCheck =
        GlobalUtils::StrToDateTimeYMD(Config::Read(settings, kNewTitlesLastCheck).toStdString());
    // The stored time is read here and not advanced.
    if (WholeDaysBetween(context.Now, lastCheck) < 7)
        return;
    TTntStringList keys;
    reply.ReadSection(QStringLiteral("titles.updates"), keys);
    QString list;
    int listed = 0;
    for (int i = 0; i < keys.Count(); ++i) {
        const QString value = reply.ReadString(QStringLiteral("titles.updates"), keys[i], QString());
        const qsizetype bar = value.indexOf(u'|');
        // An entry holds a date, a bar and the title's text; one without a bar is passed over.
        if (bar < 0)
            continue;
        const TDateTime date = GlobalUtils::DashedStrToDate(value.left(bar).toStdString());
        // IsInstalled is optional, and without it no title counts as installed. A title dated
        // exactly 30 days ago is still listed.
        if ((context.IsInstalled && context.IsInstalled(keys[i])) || WholeDaysBetween(context.Now, date) > 30)
            continue;
        list += QStringLiteral("  - ") + value.mid(bar + 1) + QStringLiteral("\r\n");
        // Counted after the entry is added, so the list has at most ten titles and then the
        // closing line.
        if (++listed == ListedNewTitles) {
            list += QStringLiteral("  - (") + GetMessageText("rc_autoupdate_msg11b") + QStringLiteral(")\r\n");
            break;
        }
    }
    if (!list.isEmpty() && context.ShowNewTitles)
        context.ShowNewTitles(FormatMessage(GetMessageText("rc_autoupdate_msg11a"), {list}));
}

void OpenUpdatePage(const TUpdateCheckContext& context) {
    if (context.OpenUpdatePage)
        context.OpenUpdatePage();
}

// Step 6: false when the reply file is to stay.
bool AskAboutNewerVersion(TTntCustomIniFile& settings, TTntCustomIniFile& reply, bool asked,
                          const TUpdateCheckContext& context) {
    // A time supplied in the context takes precedence over the stored one.
    const QString previous =
        context.PreviousCheck ? *context.PreviousCheck : Config::Read(settings, kLastCheckForUpdate);
    if (previous.trimmed().isEmpty() || previous.trimmed() == QLatin1String("0")) {
        // The very first check only stores its time.
        settings.WriteDateTime(kLastCheckForUpdate.Section(), kLastCheckForUpdate.Key(), context.Now);
        return false;
    }
    // Stays 0 when the text cannot be read, which gets past the seven-day test below, so the
    // version is compared at once.
    TDateTime last = 0;
    try {
        last = StrToDateTime(previous);
    } catch (const std::exception&) {
        settings.WriteDateTime(kLastCheckForUpdate.Section(), kLastCheckForUpdate.Key(), context.Now);
    }
    // Seven days and 23 hours still count as 7, so an unrequested comparison waits for eight whole
    // days. Returning true lets the reply be removed all the same.
    if (!asked && last != 0 && WholeDaysBetween(context.Now, last) <= 7)
        return true;
    // The default "n/a" marks a reply without a version, which is treated like one with nothing
    // newer.
    const QString latest = reply.ReadString(QStringLiteral("app.update"), QStringLiteral("latest"), QStringLiteral("n/a"));
    if (latest != QLatin1String("n/a") && IsGreaterVersion(latest, context.RunningVersion)) {
        if (AppMessageBox(GetMessageText("rc_autoupdate_msg9"), MB_YESNO | MB_ICONWARNING) == IDYES)
            OpenUpdatePage(context);
        else if (!asked)
            AppMessageBox(GetMessageText("rc_autoupdate_msg10"), MB_ICONINFORMATION);
    } else if (asked) {
        AppMessageBox(GetMessageText("rc_autoupdate_msg3"), MB_ICONINFORMATION);
    }
    return true;
}

} // namespace

// The order of the arguments does not matter. A span of 6.999999999 days, left by floating-point
// rounding, reads as 7.
int WholeDaysBetween(TDateTime a, TDateTime b) {
    // Half a millisecond keeps a span of exactly n days from reading n - 1.
    return int(std::floor(std::abs(a - b) + 0.5 / MSecsPerDay));
}

// Compares part by part as numbers, so "10.0" is greater than "9.9". An unreadable latest version
// is never greater; an unreadable running one counts as 0.0.0.0.
bool IsGreaterVersion(const QString& latest, const QString& running) {
    const auto newer = ParseVersion(latest);
    if (!newer)
        return false;
    return *newer > ParseVersion(running).value_or(std::array<int, 4>{});
}

void HandleUpdateCheckResult(bool received, bool asked, const TUpdateCheckContext& context) {
    // Dereferenced without a test, so the caller must set Settings.
    TTntCustomIniFile& settings = *context.Settings;
    if (asked && !received) {
        if (AppMessageBox(GetMessageText("rc_autoupdate_checkfailed"), MB_YESNO | MB_ICONERROR) == IDYES)
            OpenUpdatePage(context);
        return;
    }
    const bool replied = QFileInfo(context.ReplyFile).isFile();
    if (asked && !replied) {
        AppMessageBox(GetMessageText("rc_autoupdate_msg3"), MB_ICONINFORMATION);
        return;
    }
    bool deleteReply = true;
    {
        // The block ends the life of reply before the file is removed, so its destructor cannot
        // act on the path afterwards.
        TTntIniFile reply(context.ReplyFile);
        if (Config::Read(settings, kCheckForNewTitles)) {
            try {
                ListNewTitles(settings, reply, context);
            } catch (const std::exception&) {
                // The notice is a courtesy; a reply it cannot read shows none.
            }
        }
        // When the version question is skipped, deleteReply stays true and the file is removed.
        if (asked || Config::Read(settings, kCheckForUpdates))
            deleteReply = AskAboutNewerVersion(settings, reply, asked, context);
    }
    if (deleteReply && replied)
        QFile::remove(context.ReplyFile);
}
