/*
 * Puts a waiting window and kept message boxes on screen before the normal start has made an
 * application. The constructor hands three callbacks to the closing-wait notice; showing the
 * window or reporting a failed start makes the application on demand. The destructor puts the
 * earlier notice back.
 */
#include "program/EarlyStart.h"

#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/AppMessageBoxHandler.h"
#include "platform/docking/PlatformChoice.h"
#include "shell/window/ProgramIcon.h"
#include "shell/window/ProgramMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

TEarlyStart::TEarlyStart(int& argc, char** argv) : FArgc(argc), FArgv(argv) {
    TClosingWaitNotice notice;
    notice.Show = [this] { ShowWaiting(); };
    // Handles pending events for at most 40 ms, so the window repaints while the caller keeps
    // waiting.
    notice.Pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 40); };
    notice.Hide = [this] { HideWaiting(); };
    FPreviousNotice = SetClosingWaitNotice(std::move(notice));
}

TEarlyStart::~TEarlyStart() {
    // First, because the installed callbacks hold this object's pointer. The window then goes
    // before the application, which widgets must not outlive.
    SetClosingWaitNotice(std::move(FPreviousNotice));
    FWaiting.reset();
    FApplication.reset();
}

void TEarlyStart::MakeApplication() {
    if (QCoreApplication::instance())
        return;
    // Must precede the constructor below, where Qt picks its platform plugin.
    PreferXcbPlatform(FArgc, FArgv);
    FApplication = std::make_unique<TOrvantoApplication>(FArgc, FArgv);
    QApplication::setApplicationName(QStringLiteral("Orvanto"));
    QApplication::setWindowIcon(ProgramIcon());
}

void TEarlyStart::ShowWaiting() {
    MakeApplication();
    auto window = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowTitleHint);
    window->setObjectName(QStringLiteral("ClosingWait"));
    window->setWindowTitle(QStringLiteral("Orvanto"));
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(
        QStringLiteral("Orvanto is waiting for its previous run to finish saving its settings..."), window.get()));
    auto* bar = new QProgressBar(window.get());
    bar->setRange(0, 0); // moves while the wait lasts
    bar->setTextVisible(false);
    layout->addWidget(bar);
    window->adjustSize();
    // Needs the size set by adjustSize: centre (959,519) less a 400 by 100 window's (199,49) gives
    // (760,470).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    FWaiting = std::move(window);
}

void TEarlyStart::HideWaiting() {
    FWaiting.reset();
}

int TEarlyStart::StartFailed() {
    MakeApplication();
    // The handler has to be in place before the kept boxes are shown; a headless run goes without
    // it.
    if (!Headless())
        InstallAppMessageBoxHandler();
    ShowKeptMessageBoxes();
    return 1;
}
