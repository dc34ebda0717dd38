#include "foundation/ui/AppMessageBoxHandler.h"

#include "foundation/MessageBoxService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <vector>

namespace {

// The Windows button sets and answers beyond those the service names.
constexpr int MB_ABORTRETRYIGNORE = 0x02;
constexpr int MB_RETRYCANCEL = 0x05;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;

struct TButton {
    QMessageBox::StandardButton standard;
    int answer;
};

std::vector<TButton> ButtonsOf(int flags) {
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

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

    QMessageBox box(owner);
    box.setWindowTitle(request.caption.isEmpty() ? QGuiApplication::applicationDisplayName() : request.caption);
    box.setText(request.text);
    box.setIcon(IconOf(request.flags));
    const std::vector<TButton> buttons = ButtonsOf(request.flags);
    QMessageBox::StandardButtons standard;
    for (const TButton& b : buttons)
        standard |= b.standard;
    box.setStandardButtons(standard);
    const size_t defaultIndex = size_t((request.flags >> 8) & 0x0F);
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0].standard);
    // Escape answers Cancel where there is one, OK in a box with OK alone,
    // and nothing otherwise (as the system's boxes do).
    for (const TButton& b : buttons)
        if (b.answer == IDCANCEL || buttons.size() == 1)
            box.setEscapeButton(b.standard);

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
        for (const TButton& b : buttons)
            if (box.clickedButton() == box.button(b.standard))
                answer = b.answer;
    }
    if (previous)
        previous->activateWindow();
    return answer;
}

void InstallAppMessageBoxHandler() {
    SetMessageBoxHandler(ShowQtMessageBox);
}
