/*
 * Turns program failures into text appended to a report file, along two paths. An uncaught
 * exception goes from the terminate handler to ReportException, which passes a TCrashReport
 * through the registered handlers and then writes it; a fatal signal bypasses them and writes
 * straight to a path that Install stored beforehand. ReportWritten links the two, because the
 * terminate handler ends in abort, which raises a signal that is caught here too.
 * CrashReportHandler supplies the file name, so it has to be registered, and the name set, before
 * its reports can reach a file.
 */
#include "foundation/diagnostics/CrashReporter.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TextUtils.h"

#include <QDateTime>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// --- What a fatal signal needs, fixed before one can arrive ------------------

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// PreviousActions has this size and uses the same index as FatalSignals, so Uninstall restores
// each signal's own earlier action.
constexpr int FatalSignalCount = int(sizeof FatalSignals / sizeof FatalSignals[0]);

// A fixed buffer, since the signal handler can neither allocate nor convert a QString. An empty
// string means that signals leave no report.
char SignalReportPath[4096];
// Set once a report of this crash is written (the terminate handler's abort
// must not write a second one).
volatile sig_atomic_t ReportWritten = 0;
// Keeps a second fatal signal, raised while the first one's report is being written, from starting
// another report.
volatile sig_atomic_t InFatalHandler = 0;

struct sigaction PreviousActions[FatalSignalCount];
std::terminate_handler PreviousTerminate = nullptr;
stack_t PreviousAltStack{};
// True only when sigaltstack succeeded, so that Uninstall never restores a PreviousAltStack that
// was not filled in.
bool AltStackSet = false;
// Room for the handler when the stack itself overflowed.
alignas(16) char AltStack[64 * 1024];

std::mutex ReporterLock; // Install/Uninstall, settings, handlers
bool IsInstalled = false;
bool AutoSendOn = false;
QString MailFromAddress;
std::vector<CrashReporter::TExceptionHandler> Handlers;

std::mutex AssistantLock;
// The function-local static is built at first use, so a factory can be set even during static
// initialization. Callers hold AssistantLock for as long as they use the reference.
TSendAssistantFactory& AssistantFactory() {
    static TSendAssistantFactory factory;
    return factory;
}

// One write may take only part of the data, so the loop goes on from where it stopped. An
// interrupted call is repeated; after any other error the rest is dropped, as a dying process has
// nowhere to report it.
void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

void WriteText(int fd, const char* text) {
    WriteAll(fd, text, strlen(text));
}

// Collects digits from the lowest up and then reverses them: 139 gives 9, 3, 1 and is written as
// "139". The do loop makes zero come out as "0". A 64-bit value needs at most 20 decimal or 16
// hexadecimal digits, so 32 are enough for both bases used here.
void WriteNumber(int fd, unsigned long long value, unsigned base = 10) {
    char digits[32];
    int n = 0;
    do {
        const unsigned d = unsigned(value % base);
        digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        value /= base;
    } while (value > 0 && n < int(sizeof digits));
    char out[32];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    WriteAll(fd, out, size_t(n));
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Only async-signal-safe calls from here on.
void WriteSignalReport(int signal, const siginfo_t* info) {
    // O_APPEND keeps earlier reports and lets other writers add to the same file. O_NOFOLLOW makes
    // the open fail when the path's last part is a symbolic link, and a newly created file is
    // readable by its owner only.
    const int fd = open(SignalReportPath, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    WriteText(fd, "==== Orvanto " ORVANTO_VERSION ", time ");
    WriteNumber(fd, (unsigned long long)time(nullptr));
    WriteText(fd, " ====\nFatal signal ");
    WriteNumber(fd, (unsigned long long)signal);
    WriteText(fd, " (");
    WriteText(fd, SignalName(signal));
    WriteText(fd, ")");
    // Only a fault the hardware raised has an address (si_code > 0).
    if (info && info->si_code > 0 && signal != SIGABRT) {
        WriteText(fd, " at address 0x");
        WriteNumber(fd, (unsigned long long)(uintptr_t)info->si_addr, 16);
    }
    WriteText(fd, "\nStack:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes the symbols directly to the descriptor; backtrace_symbols, used in BacktraceText,
    // allocates memory, which could hang here if the crash happened inside malloc.
    backtrace_symbols_fd(frames, count, fd);
    WriteText(fd, "\n");
    close(fd);
}

// Writes at most one report, then lets the signal kill the process. The report is skipped when the
// terminate handler has already written one or when no path is set.
void FatalSignalHandler(int signal, siginfo_t* info, void*) {
    if (!InFatalHandler) {
        InFatalHandler = 1;
        if (!ReportWritten && SignalReportPath[0]) {
            WriteSignalReport(signal, info);
            ReportWritten = 1;
        }
    }
    // Die of the signal as if nothing had caught it.
    ::signal(signal, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one stays pending and strikes with
    // the default action once the handler returns. The exit status thus still names the original
    // signal.
    raise(signal);
}

// For use outside signal handlers, since it allocates. The symbols come as one block, so only the
// array itself is freed; if it is null the loop does not run and the result is empty.
QString BacktraceText() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    QString out;
    for (int i = 0; symbols && i < count; ++i)
        out += QString::fromLocal8Bit(symbols[i]) + u'\n';
    free(symbols);
    return out;
}

[[noreturn]] void TerminateHandler() {
    QString text;
    // Rethrowing is the way to get at the exception's type and message. There is no current
    // exception when std::terminate was called directly, for example.
    if (const std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = QStringLiteral("Unhandled exception: ") + QString::fromUtf8(e.what());
        } catch (...) {
            text = QStringLiteral("Unhandled exception of an unknown type");
        }
    } else {
        text = QStringLiteral("Terminated without an exception");
    }
    try {
        CrashReporter::ReportException(text + QStringLiteral("\nStack:\n") + BacktraceText());
    } catch (...) {
        // The report was the last word: the process ends either way, and any
        // other writing (the debug log takes a lock) might hang it.
    }
    // Must be set before abort: SIGABRT enters FatalSignalHandler, which would otherwise add a
    // second report of the same crash.
    ReportWritten = 1;
    std::abort();
}

// --- The program's handler ---------------------------------------------------

struct HandlerState {
    // Guards the fields below. It is released before the question or the assistant is shown,
    // because their event loops can deliver another error to CrashReportHandler, which would then
    // block on it.
    std::mutex lock;
    // Handed over by the program's start-up.
    QString reportFileName;
    TCrashReportSettings settings;
    // Tells "never asked" apart from a lastAsked of 0, so the first error is not held back by the
    // ten-second limit.
    bool asked = false;
    uint32_t lastAsked = 0; // tick count
    // True while the question or the assistant is on screen.
    bool questionOpen = false;
};

HandlerState& Handler() {
    static HandlerState state;
    return state;
}

const char16_t* const DetailsQuestion =
    u"An error occured in the program.\r\rWould you like to add a description of what you\rwere doing to "
    u"include "
    u"in the error report?\r\rIf you answer \"No\", you will not be asked again in the future.";

// Asks for details in the send assistant, when the widget layer gave one.
void RunSendAssistant(const TCrashReportSettings& settings, TCrashReport& report) {
    TSendAssistantFactory factory;
    {
        std::lock_guard guard(AssistantLock);
        // Copied under the lock and called after it is released, so a factory may itself call
        // SetSendAssistantFactory.
        factory = AssistantFactory();
    }
    std::unique_ptr<ISendAssistant> assistant = factory ? factory() : nullptr;
    if (!assistant)
        return;
    assistant->SetTitle(QStringLiteral("Please, provide some error information"));
    const QString email = settings.ContactEmail ? settings.ContactEmail() : QString();
    if (assistant->HasEmailEdit() && !email.isEmpty())
        assistant->SetEmailEdit(email);
    if (!assistant->ShowModal())
        return;
    // The address is stored only when none was known before; editing a known one in the assistant
    // does not change the setting.
    if (email.isEmpty() && assistant->HasEmailEdit() && settings.SetContactEmail)
        settings.SetContactEmail(assistant->EmailEdit());
    report.AddContent(assistant->Content());
}

} // namespace

// Builds heading, error text, one "name: value" line per field and then the description, with a
// blank line at the end to separate reports. The newline check keeps the first field off the
// text's last line.
QString TCrashReport::FormatForFile() const {
    QString out = QStringLiteral("==== Orvanto " ORVANTO_VERSION ", ") +
                  QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral(" ====\n") + FText;
    if (!out.endsWith(u'\n'))
        out += u'\n';
    for (const auto& [name, value] : FFields)
        out += name + QStringLiteral(": ") + value + u'\n';
    if (!FContent.isEmpty())
        out += QStringLiteral("Description:\n") + FContent + u'\n';
    return out + u'\n';
}

TSendAssistantFactory SetSendAssistantFactory(TSendAssistantFactory factory) {
    std::lock_guard guard(AssistantLock);
    return std::exchange(AssistantFactory(), std::move(factory));
}

namespace CrashReporter {

// A repeated call only replaces the report path. Going on would save this reporter's own handlers
// as the previous ones, and Uninstall could then never bring back the real ones.
void Install(const QString& signalReportFileName) {
    std::lock_guard guard(ReporterLock);
    const QByteArray path = QFile::encodeName(signalReportFileName);
    // The limit is strict because the terminating zero is copied as well: 4095 bytes fit, 4096 do
    // not. A path that is too long turns signal reports off instead of being cut.
    if (size_t(path.size()) < sizeof SignalReportPath)
        memcpy(SignalReportPath, path.constData(), size_t(path.size()) + 1);
    else
        SignalReportPath[0] = 0;
    if (IsInstalled)
        return;
    // The first backtrace loads the unwinder: do it now, not in a handler.
    void* frames[4];
    backtrace(frames, 4);
    stack_t stack{};
    stack.ss_sp = AltStack;
    stack.ss_size = sizeof AltStack;
    // The alternate stack belongs to the calling thread, so Uninstall has to run on the same
    // thread to put the old one back.
    AltStackSet = sigaltstack(&stack, &PreviousAltStack) == 0;
    struct sigaction action {};
    action.sa_sigaction = FatalSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < FatalSignalCount; ++i)
        sigaction(FatalSignals[i], &action, &PreviousActions[i]);
    PreviousTerminate = std::set_terminate(TerminateHandler);
    ReportWritten = 0;
    InFatalHandler = 0;
    IsInstalled = true;
}

void Uninstall() {
    std::lock_guard guard(ReporterLock);
    if (!IsInstalled)
        return;
    // The signal actions go back before the alternate stack, so the handler does not lose its
    // stack while it can still be called. Registered exception handlers stay registered.
    for (int i = 0; i < FatalSignalCount; ++i)
        sigaction(FatalSignals[i], &PreviousActions[i], nullptr);
    std::set_terminate(PreviousTerminate);
    if (AltStackSet)
        sigaltstack(&PreviousAltStack, nullptr);
    AltStackSet = false;
    SignalReportPath[0] = 0;
    IsInstalled = false;
    AutoSendOn = false;
    MailFromAddress.clear();
}

bool Installed() {
    std::lock_guard guard(ReporterLock);
    return IsInstalled;
}

// CrashReportHandler does not consult this switch; it calls the AutoSend accessor of its
// TCrashReportSettings.
void SetAutoSend(bool on) {
    std::lock_guard guard(ReporterLock);
    AutoSendOn = on;
}

bool AutoSend() {
    std::lock_guard guard(ReporterLock);
    return AutoSendOn;
}

void SetMailFrom(const QString& address) {
    std::lock_guard guard(ReporterLock);
    MailFromAddress = address;
}

QString MailFrom() {
    std::lock_guard guard(ReporterLock);
    return MailFromAddress;
}

void RegisterExceptionHandler(TExceptionHandler handler) {
    std::lock_guard guard(ReporterLock);
    Handlers.push_back(std::move(handler));
}

void UnregisterExceptionHandlers() {
    std::lock_guard guard(ReporterLock);
    Handlers.clear();
}

bool ReportException(const QString& text) {
    std::vector<TExceptionHandler> handlers;
    {
        std::lock_guard guard(ReporterLock);
        // Handlers run on a copy without the lock, so they may call the reporter's other functions
        // or register handlers; such changes count from the next report.
        handlers = Handlers;
    }
    TCrashReport report(text);
    bool handled = false;
    for (const TExceptionHandler& handler : handlers) {
        // Handlers run in order of registration, and the first to set handled ends the chain and
        // discards the report. The file is written only after they all return, so a description
        // typed by the user is included.
        handler(report, handled);
        if (handled)
            return false;
    }
    if (report.FileName().isEmpty())
        return false;
    // Appended, never rewritten: reports of other threads and the signal
    // handler's report go to the same file at the same time.
    return AppendToFile(report.FileName(), WideToUTF8(report.FormatForFile()));
}

} // namespace CrashReporter

void CrashReportHandler(TCrashReport& report, bool& handled) {
    if (report.Text().contains(QLatin1String("Cannot open clipboard."))) {
        handled = true;
        return;
    }
    HandlerState& state = Handler();
    TCrashReportSettings settings;
    {
        std::lock_guard guard(state.lock);
        // Set before the early returns below, which only skip the question: the report is still
        // written.
        report.SetFileName(state.reportFileName);
        settings = state.settings;
    }
    if (!settings.AutoSend || !settings.AutoSend())
        return;
    report.AddField(QStringLiteral("wContactEmail"), settings.ContactEmail ? settings.ContactEmail() : QString());

    {
        std::lock_guard guard(state.lock);
        // With lastAsked at 50000, an error at tick 59999 is written without a question, and one
        // at 60000 may ask again.
        if (state.asked && GetTickCount() - state.lastAsked < 10000)
            return;
        // Called with the state lock held, so this accessor must not call the Set or Reset
        // functions below.
        if (!settings.AskDetails || !settings.AskDetails())
            return;
        if (state.questionOpen) {
            // Another error came while the user is being asked: no second
            // question, and the next one waits its ten seconds.
            state.asked = true;
            state.lastAsked = GetTickCount();
            return;
        }
        state.questionOpen = true;
    }

    TMessageBoxRequest question;
    question.text = QString::fromUtf16(DetailsQuestion);
    question.caption = QStringLiteral("Orvanto");
    question.flags = MB_YESNO | MB_ICONERROR;
    const int answer = ShowMessageBox(question);
    // "No" turns the question off through the settings, so no time is noted. Any other answer
    // starts the ten seconds, counted from when the dialogs have closed.
    if (answer == IDNO) {
        if (settings.StopAskingDetails)
            settings.StopAskingDetails();
        std::lock_guard guard(state.lock);
        state.questionOpen = false;
        return;
    }
    if (answer == IDYES)
        RunSendAssistant(settings, report);
    std::lock_guard guard(state.lock);
    state.questionOpen = false;
    state.asked = true;
    state.lastAsked = GetTickCount();
}

void ResetCrashReportHandler() {
    HandlerState& state = Handler();
    std::lock_guard guard(state.lock);
    state.asked = false;
    state.lastAsked = 0;
    state.questionOpen = false;
}

QString SetCrashReportFileName(const QString& fileName) {
    HandlerState& state = Handler();
    std::lock_guard guard(state.lock);
    // Returns the old name so that a caller can put it back later.
    return std::exchange(state.reportFileName, fileName);
}

TCrashReportSettings SetCrashReportSettings(TCrashReportSettings settings) {
    HandlerState& state = Handler();
    std::lock_guard guard(state.lock);
    return std::exchange(state.settings, std::move(settings));
}
