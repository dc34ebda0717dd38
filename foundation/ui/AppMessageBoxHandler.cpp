/*
 * Turns a request into a modal QMessageBox and the pressed button back into a Windows answer code.
 * ShowQtMessageBox derives the buttons, icon, escape rule and, without a caption, the title from
 * the request's flags, lets the box run its own event loop, then finds the answer by comparing the
 * clicked button with each one offered. StandardButtonOf serves both directions, building the
 * buttons and recognising them again.
 */
#include "foundation/ui/AppMessageBoxHandler.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <span>

namespace {

// The answers of one box must map to different buttons, since two codes sharing a button could not
// be told apart afterwards. IDOK and any code not listed fall to Ok.
QMessageBox::StandardButton StandardButtonOf(int answer) {
    switch (answer) {
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    case IDYESTOALL:
        return QMessageBox::YesToAll;
    default:
        return QMessageBox::Ok;
    }
}

// A box whose buttons have neither Cancel nor a lone OK cannot be escaped:
// Escape and the window's close do nothing (Qt would press No or Abort for
// them, an answer the user never gave).
class TAppMessageBox : public QMessageBox {
public:
    TAppMessageBox(QWidget* parent, bool escapable) : QMessageBox(parent), FEscapable(escapable) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!FEscapable && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!FEscapable) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool FEscapable;
};

QMessageBox::Icon IconOf(int flags) {
    // The icon codes are values, not single bits: MB_ICONWARNING (0x30) contains the bits of error
    // (0x10) and question (0x20), so the field is masked and compared whole. MB_YESNO with a
    // warning is 0x34, which masks to 0x30.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The message, or empty when the language has none.
QString LanguageText(const char* key) {
    // A text of three dots counts as missing, so callers can test for empty alone.
    const QString text = GetMessageText(key);
    return text == QLatin1String("...") ? QString() : text;
}

} // namespace

QString MessageBoxButtonText(int answer) {
    switch (answer) {
    case IDYES:
        return LanguageText("rc_SMsgDlgYes");
    case IDNO:
        return LanguageText("rc_SMsgDlgNo");
    case IDOK:
        return LanguageText("rc_SMsgDlgOK");
    case IDCANCEL:
        return LanguageText("rc_SMsgDlgCancel");
    case IDABORT:
        return LanguageText("rc_SMsgDlgAbort");
    case IDRETRY:
        return LanguageText("rc_SMsgDlgRetry");
    case IDIGNORE:
        return LanguageText("rc_SMsgDlgIgnore");
    case IDYESTOALL:
        return LanguageText("rc_SMsgDlgYesToAll");
    default:
        return {};
    }
}

QString MessageBoxTitleText(int flags) {
    switch (flags & 0xF0) {
    case MB_ICONWARNING:
        return LanguageText("rc_SMsgDlgWarning");
    case MB_ICONERROR:
        return LanguageText("rc_SMsgDlgError");
    case MB_ICONINFORMATION:
        return LanguageText("rc_SMsgDlgInformation");
    case MB_ICONQUESTION:
        return LanguageText("rc_SMsgDlgConfirm");
    default:
        return {};
    }
}

int ShowQtMessageBox(const TMessageBoxRequest& request) {
    // Read before the box opens, as the box becomes the active window itself. The guarded pointer
    // turns null if that window is destroyed while the box runs.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    QWidget* owner = qobject_cast<QWidget*>(request.owner);
    if (!owner)
        owner = previous;

    const std::span<const int> answers = MessageBoxButtons(request.flags);
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    // OK with Cancel gives Cancel, OK alone gives OK, and Yes with No leaves NoButton. The box
    // needs this result at construction.
    for (int answer : answers)
        if (answer == IDCANCEL || answers.size() == 1)
            escape = StandardButtonOf(answer);

    TAppMessageBox box(owner, escape != QMessageBox::NoButton);
    QString title = request.caption;
    if (title.isEmpty())
        title = MessageBoxTitleText(request.flags);
    if (title.isEmpty())
        title = QGuiApplication::applicationDisplayName();
    box.setWindowTitle(title);
    // A menu path such as 'View'->'Layouts' is never broken after its "-"
    // (a word joiner holds the arrow together).
    box.setText(QString(request.text).replace(QStringLiteral("->"), QStringLiteral("-\u2060>")));
    box.setIcon(IconOf(request.flags));
    QMessageBox::StandardButtons standard;
    for (int answer : answers)
        standard |= StandardButtonOf(answer);
    // Creates the buttons, so it must come before their texts and the default are set: button()
    // returns null for one the box does not have.
    box.setStandardButtons(standard);
    for (int answer : answers)
        if (const QString text = MessageBoxButtonText(answer); !text.isEmpty())
            box.button(StandardButtonOf(answer))->setText(text);
    box.setDefaultButton(StandardButtonOf(DefaultMessageBoxAnswer(request.flags)));
    // Escape and the window's close answer Cancel where there is one, OK in a
    // box with OK alone, and do nothing otherwise (as the system's boxes do).
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);

    bool timedOut = false;
    // Zero or a negative time-out waits without limit. With the box as context, a pending shot is
    // dropped when the box is destroyed, so the captured references are not used after this call.
    if (request.timeoutMs > 0)
        QTimer::singleShot(request.timeoutMs, &box, [&] {
            timedOut = true;
            box.done(0);
        });
    box.exec();

    // Stands when no offered button counts as clicked.
    int answer = IDCANCEL;
    if (timedOut) {
        answer = IDTIMEOUT;
    } else {
        for (int b : answers)
            if (box.clickedButton() == box.button(StandardButtonOf(b)))
                answer = b;
    }
    if (previous)
        previous->activateWindow();
    return answer;
}

void InstallAppMessageBoxHandler() {
    SetMessageBoxHandler(ShowQtMessageBox);
}
