#pragma once
// The crash reporter: an uncaught exception (std::terminate) or a fatal
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes an error report
// to the report file ("errors.log" in the cache folder) before the process
// ends; an exception that the event loop caught is reported through
// ReportException. Nothing is ever sent anywhere.
//
// Reports of exceptions pass the registered handlers first, which may mark
// a report handled (it is then neither written nor shown) and change it.
// The program's handler is CrashReportHandler. A fatal signal writes its
// report directly (only async-signal-safe calls there), without handlers.

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TTntMemIniFileEx;

class TCrashReport {
public:
    explicit TCrashReport(QString text) : FText(std::move(text)) {}

    // The report's full text (the error and where it happened).
    const QString& Text() const { return FText; }
    // Where the report is written; empty: nowhere.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }
    void AddField(const QString& name, const QString& value) { FFields.emplace_back(name, value); }
    const std::vector<std::pair<QString, QString>>& Fields() const { return FFields; }
    // What the user wrote in the send assistant.
    void AddContent(const QString& content) { FContent += content; }
    const QString& Content() const { return FContent; }

    // The text appended to the report file.
    QString FormatForFile() const;

private:
    QString FText;
    QString FFileName;
    std::vector<std::pair<QString, QString>> FFields;
    QString FContent;
};

// The dialog that asks the user what was being done when an error came.
// The widget layer provides it; without one the user is not asked.
class ISendAssistant {
public:
    virtual ~ISendAssistant() = default;
    virtual void SetTitle(const QString& title) = 0;
    // Whether the assistant's first page has the "EmailEdit" field, and its
    // text.
    virtual bool HasEmailEdit() const = 0;
    virtual QString EmailEdit() const = 0;
    virtual void SetEmailEdit(const QString& text) = 0;
    // Shows it modally; true when closed with OK.
    virtual bool ShowModal() = 0;
    // What it collected, for the report.
    virtual QString Content() const = 0;
};
using TSendAssistantFactory = std::function<std::unique_ptr<ISendAssistant>()>;
TSendAssistantFactory SetSendAssistantFactory(TSendAssistantFactory factory);

namespace CrashReporter {

using TExceptionHandler = std::function<void(TCrashReport& report, bool& handled)>;

// Sets the terminate handler and the fatal-signal handlers; a fatal signal's
// report goes to the file given. Uninstall puts the previous handlers back.
void Install(const QString& signalReportFileName);
void Uninstall();
bool Installed();

// The reporter's own settings, kept from the program's settings.
void SetAutoSend(bool on);
bool AutoSend();
void SetMailFrom(const QString& address);
QString MailFrom();

void RegisterExceptionHandler(TExceptionHandler handler);
void UnregisterExceptionHandlers();

// Passes a report of the error text through the handlers and, unless one
// handled it, appends it to its file. True when it was written.
bool ReportException(const QString& text);

} // namespace CrashReporter

// The program's handler: drops "Cannot open clipboard." errors, sends every
// other report to the report file, and, while the user allows it ([general]
// "auto.send.bug.report" and "auto.send.bug.report.details" of the
// settings), asks at most every 10 seconds whether to add a description.
void CrashReportHandler(TCrashReport& report, bool& handled);
// The report file (the program's is cache folder + "errors.log"; none: the
// report is not written) and the settings the handler reads and writes;
// the caller takes its settings back before freeing them. Each returns the
// previous value.
QString SetCrashReportFileName(const QString& fileName);
// What the handler reads and writes of the program's settings, handed down
// by the program (the settings object lies above this library). Empty
// accessors: it only writes the report.
struct TCrashReportSettings {
    std::function<bool()> AutoSend;                        // "auto.send.bug.report"
    std::function<bool()> AskDetails;                      // "auto.send.bug.report.details"
    std::function<void()> StopAskingDetails;               // that one off
    std::function<QString()> ContactEmail;                 // "contact.email"
    std::function<void(const QString&)> SetContactEmail;
};
TCrashReportSettings SetCrashReportSettings(TCrashReportSettings settings);
// Forgets when the user was last asked (start of a run).
void ResetCrashReportHandler();
