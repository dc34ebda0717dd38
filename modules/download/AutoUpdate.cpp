/*
 * Asks a server whether updates exist, stores a valid reply in the cache folder and reports to the
 * main window by messages. TUpdateCheck owns at most one TAutoUpdateThread and stops it before
 * starting another. The worker thread only waits and looks for another running instance; the
 * request is queued to the GUI thread, where the reply is handled as well. FTerminated means
 * stopped or answered, and FLock with FEvent lets Terminate cut a wait short.
 */
#include "modules/download/AutoUpdate.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/VersionsDates.h"
#include "modules/download/DownloadSettings.h"
#include "platform/http/HTTPGet.h"
#include "shell/api/MainMessages.h"
#include "shell/rules/ShellRulesSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <unistd.h>

using DownloadSettings::kCheckForUpdatesUrl;
using DownloadSettings::kInstallationId;

namespace {

std::optional<std::string> HostName() {
    char name[256] = {};
    // The last byte is held back and stays zero, because gethostname need not terminate a name it
    // had to shorten.
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::nullopt;
    return std::string(name);
}

TTntCustomIniFile& SettingsOf(const TUpdateCheckOptions& options) {
    return options.Settings ? *options.Settings : *GetConfigIni();
}

QString VersionOf(const TUpdateCheckOptions& options) {
    return options.Version.isEmpty() ? GlobalUtils::GetFileVersionText(RunningExecutable()) : options.Version;
}

} // namespace

namespace AutoUpdate {

// Both values are percent-encoded so that a character such as "&" cannot split a field: version
// "1.2 b" gives "ver=1.2%20b".
std::string BuildRequestBody(const QString& installationId, const QString& version, bool interactive) {
    return "inst=" + QUrl::toPercentEncoding(installationId).toStdString() +
           "&ver=" + QUrl::toPercentEncoding(version).toStdString() + (interactive ? "&intr=1" : "&intr=0");
}

std::string AgentText(const QString& version) { return "Orvanto AutoUpdateX " + version.toStdString(); }

// Two fixed texts tell an unreadable name from an empty one. Otherwise the first 15 bytes are
// written as hex and the digits reversed: "AB" becomes "4142", then "2414".
QString ComputerNamePart(const std::optional<std::string>& computerName) {
    if (!computerName)
        return QStringLiteral("000000");
    if (computerName->empty())
        return QStringLiteral("111111");
    const QByteArray bytes = QByteArray::fromStdString(computerName->substr(0, 15)).toHex().toUpper();
    QString text = QString::fromLatin1(bytes);
    std::reverse(text.begin(), text.end());
    return text;
}

QString MakeInstallationId(const QDateTime& now, uint32_t number, const std::optional<std::string>& computerName) {
    return now.toString(QStringLiteral("yyMMddhhmmss")) + u'.' + QString::number(number) + u'.' +
           ComputerNamePart(computerName);
}

// Accepts CRLF, CR and LF line ends. CRLF is replaced first, or each one would turn into two
// breaks. "a\r\nb\r\n" gives two lines, and an empty reply gives none.
QStringList ReplyLines(const std::string& reply) {
    QString text = QString::fromUtf8(reply);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line end ends the last line; it starts none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The first line whose key is "valid" decides, and later ones are not looked at. The key may be in
// any case and blanks around key and value are ignored, but the value must be "true" in lower
// case: "Valid = true" passes, "valid=TRUE" does not.
bool IsValidReply(const QStringList& lines) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed().compare(u"valid", Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed() == u"true";
    }
    return false;
}

std::string ReplyFileBytes(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // The file is UTF-16, low byte first, opened by its byte order mark; each QChar gives two
    // bytes, so "A" is stored as 41 00.
    std::string bytes = "\xFF\xFE";
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

int GetAutodialMode() { return -1; }
void SetAutodialMode(int) {}

} // namespace AutoUpdate

// --- One check --------------------------------------------------------------------------------------

TAutoUpdateThread::TAutoUpdateThread(const TUpdateCheckOptions& options, bool interactive, QObject* parent)
    : QObject(parent), FOptions(options), FInteractive(interactive), FHttp(new THTTPGet(this)) {
    TTntCustomIniFile& settings = SettingsOf(FOptions);
    FCheckAddress = Config::Read(settings, kCheckForUpdatesUrl, FOptions.DefaultCheckAddress);
    FInstallationId = Config::Read(settings, kInstallationId);
    // The id is made once and written back at once, so that later checks send the same one.
    if (FInstallationId.isEmpty()) {
        const auto name = FOptions.ComputerName ? FOptions.ComputerName() : HostName();
        FInstallationId = AutoUpdate::MakeInstallationId(QDateTime::currentDateTime(),
                                                         QRandomGenerator::global()->bounded(2000000000u), name);
        Config::Write(settings, kInstallationId, FInstallationId);
    }
    FHttp->OnDoneString = [this](THTTPGet*, const std::string& reply) { ReplyArrived(reply); };
    FHttp->OnError = [this](THTTPGet*) { CheckFailed(); };
    FHttp->SetBinaryData(false);
    FHttp->SetUseCache(false);
    FHttp->SetWaitThread(true);
    FHttp->SetAcceptTypes("*/*");
    FHttp->SetAgent(AutoUpdate::AgentText(VersionOf(FOptions)));
    FHttp->SetCertificateAuthorities(FOptions.CertificateAuthorities);
}

// The thread is joined before anything it uses goes away, and the handlers are cleared before
// FHttp is deleted so that it cannot call back into this object. A SendRequest still queued is
// dropped by Qt together with the object.
TAutoUpdateThread::~TAutoUpdateThread() {
    Terminate();
    WaitFor();
    FHttp->OnDoneString = nullptr;
    FHttp->OnError = nullptr;
    delete FHttp;
}

void TAutoUpdateThread::Start() {
    // A finished thread stays joinable until WaitFor, so a second Start does nothing.
    if (!FThread.joinable())
        FThread = std::thread([this] { Execute(); });
}

void TAutoUpdateThread::Terminate() {
    FTerminated = true;
    // The flag is set under the lock, so a waiter cannot miss the wake-up between testing its
    // condition and going to sleep.
    std::lock_guard lock(FLock);
    FSignalled = true;
    FEvent.notify_all();
}

void TAutoUpdateThread::WaitFor() {
    if (FThread.joinable())
        FThread.join();
}

// Sleeps for the given time or until signalled; false means the check was told to stop.
bool TAutoUpdateThread::Wait(std::chrono::milliseconds time) {
    std::unique_lock lock(FLock);
    FEvent.wait_for(lock, time, [this] { return FSignalled || FTerminated; });
    // A manual-reset event: reset after each wait.
    FSignalled = false;
    return !FTerminated;
}

// An interactive check starts at once. A background one waits first, then retries until no other
// instance runs. The thread ends as soon as a request is queued, so a failed request is not
// repeated.
void TAutoUpdateThread::Execute() {
    if (FInteractive) {
        RunCheck();
        return;
    }
    if (!Wait(FOptions.FirstWait))
        return;
    while (!FTerminated) {
        try {
            const bool other = FOptions.OtherInstanceRunning
                                   ? FOptions.OtherInstanceRunning()
                                   : Utils::FindOtherWindowOfClass(Utils::ProgramInstance()) != 0;
            if (!other && !FBusy) {
                RunCheck();
                return;
            }
        } catch (...) {
            // One attempt's failure only ends that attempt.
        }
        if (!Wait(FOptions.RetryWait))
            return;
    }
}

void TAutoUpdateThread::RunCheck() {
    FBusy = true;
    if (!FInteractive) {
        FSavedDialMode = AutoUpdate::GetAutodialMode();
        AutoUpdate::SetAutodialMode(1);
    }
    // The component reports on the GUI thread, where it is started.
    QMetaObject::invokeMethod(this, [this] { SendRequest(); }, Qt::QueuedConnection);
}

void TAutoUpdateThread::SendRequest() {
    // A stop may have come between the queuing and this call; then nothing is sent.
    if (FTerminated) {
        FBusy = false;
        return;
    }
    FHttp->SetURL(FCheckAddress.toStdString());
    FHttp->SetPostQuery(AutoUpdate::BuildRequestBody(FInstallationId, VersionOf(FOptions), FInteractive));
    FHttp->DownloadToString();
}

// A valid reply is announced and stored, and a failed write is only logged. A background check
// posts a result for a valid reply only, an interactive one for any reply. The first value says
// whether the reply had text, not whether it was valid.
void TAutoUpdateThread::ReplyArrived(const std::string& reply) {
    if (!FTerminated) {
        if (!FInteractive)
            AutoUpdate::SetAutodialMode(FSavedDialMode);
        const bool received = !QString::fromUtf8(reply).trimmed().isEmpty();
        bool valid = false;
        if (received) {
            const QStringList lines = AutoUpdate::ReplyLines(reply);
            valid = AutoUpdate::IsValidReply(lines);
            if (valid) {
                SendMainMessage(WM_OV_UPDATECHECKED);
                const QString folder = FOptions.CacheFolder.isEmpty() ? GetCacheFolder() : FOptions.CacheFolder;
                try {
                    WriteFileAtomically(folder + QStringLiteral("autoupd.dat"), AutoUpdate::ReplyFileBytes(lines));
                } catch (const std::exception& e) {
                    DebugLog(QStringLiteral("Update check: ") + QString::fromUtf8(e.what()));
                }
            }
        }
        if ((valid || FInteractive) && MainMessageTable() && !QCoreApplication::closingDown())
            PostMainMessage(WM_OV_UPDATECHECKRESULT, received ? 1 : 0, FInteractive ? 1 : 0);
        FTerminated = true;
    }
    {
        std::lock_guard lock(FLock);
        FSignalled = true;
        FEvent.notify_all();
    }
    FBusy = false;
}

// Only an interactive check reports the failure, as the user is waiting for an answer; a
// background one ends silently.
void TAutoUpdateThread::CheckFailed() {
    if (!FInteractive)
        AutoUpdate::SetAutodialMode(FSavedDialMode);
    else if (!FTerminated)
        PostMainMessage(WM_OV_UPDATECHECKRESULT, 0, 1);
    FBusy = false;
}

// --- The program's check ------------------------------------------------------------------------------

TUpdateCheck::TUpdateCheck(TUpdateCheckOptions options) : FOptions(std::move(options)) {}

TUpdateCheck::~TUpdateCheck() { StopUpdateCheck(); }

// With both settings off nothing starts, and a check already under way is left alone.
void TUpdateCheck::StartAutoUpdateCheck() {
    TTntCustomIniFile& settings = SettingsOf(FOptions);
    if (!Config::Read(settings, ShellRulesSettings::kCheckForUpdates) &&
        !Config::Read(settings, ShellRulesSettings::kCheckForNewTitles))
        return;
    StopUpdateCheck();
    FThread = std::make_unique<TAutoUpdateThread>(FOptions, false);
    FThread->Start();
}

void TUpdateCheck::StartUpdateCheckNow() {
    StopUpdateCheck();
    FThread = std::make_unique<TAutoUpdateThread>(FOptions, true);
    FThread->Start();
}

// The join is needed even when the check has finished, since destroying a joinable std::thread
// ends the program. It does not wait for the server, because the thread never runs the request
// itself.
void TUpdateCheck::StopUpdateCheck() {
    if (!FThread)
        return;
    if (!FThread->Terminated())
        FThread->Terminate();
    FThread->WaitFor();
    FThread.reset();
}

// Only asks the thread to stop, without waiting for it; StopUpdateCheck does the join and the
// clean-up.
void TUpdateCheck::SignalUpdateCheckStop() {
    if (FThread)
        FThread->Terminate();
}
