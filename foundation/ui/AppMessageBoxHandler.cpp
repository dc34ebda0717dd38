#include "foundation/ui/AppMessageBoxHandler.h"

#include "foundation/system/MessageBoxService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <span>

namespace {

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

} // namespace

int ShowQtMessageBox(const TMessageBoxRequest& request) {
    const QPointer<QWidget> previous = QApplication::activeWindow();
    QWidget* owner = qobject_cast<QWidget*>(request.owner);
    if (!owner)
        owner = previous;

    const std::span<const int> answers = MessageBoxButtons(request.flags);
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    for (int answer : answers)
        if (answer == IDCANCEL || answers.size() == 1)
            escape = StandardButtonOf(answer);

    TAppMessageBox box(owner, escape != QMessageBox::NoButton);
    box.setWindowTitle(request.caption.isEmpty() ? QGuiApplication::applicationDisplayName() : request.caption);
    box.setText(request.text);
    box.setIcon(IconOf(request.flags));
    QMessageBox::StandardButtons standard;
    for (int answer : answers)
        standard |= StandardButtonOf(answer);
    box.setStandardButtons(standard);
    box.setDefaultButton(StandardButtonOf(DefaultMessageBoxAnswer(request.flags)));
    // Escape and the window's close answer Cancel where there is one, OK in a
    // box with OK alone, and do nothing otherwise (as the system's boxes do).
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);

    bool timedOut = false;
    if (request.timeoutMs > 0)
        QTimer::singleShot(request.timeoutMs, &box, [&] {
            timedOut = true;
            box.done(0);
        });
    box.exec();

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
