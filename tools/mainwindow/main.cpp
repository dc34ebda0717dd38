// mainwindow [--steps STEP,STEP,...] [--screenshot PNG]
//
// Starts the main program as orvanto does (settings in $HOME), carries out the
// steps in order once the window is up, saves a picture of the whole screen
// (floating windows, menus and dialogs included) and closes the window as the
// user would, so that the settings are saved for the next run. Steps:
//   action:NAME     triggers the window's action of that object name
//   key:SEQUENCE    presses and releases the keys (e.g. key:Ctrl+Shift+1) in
//                   the focused widget
//   menu:NAME       opens the menu of that object name at the window's centre
//   verse:B.C.V     shows the verse (book, chapter, verse numbers)
//   wait:MS         lets the window work for MS milliseconds
//   later:MS:PNG    in MS milliseconds saves a picture of the screen and closes
//                   the modal dialog then open (put it before the step that
//                   opens a dialog with its own event loop)
//   hover:NAME      the open menu's entry of that object name becomes the
//                   one under the pointer (its hover handlers run)
//   shot:PNG        saves a picture of the screen now
//   minimize:       minimises the window (to the tray when it has one)
//   trayclick:N     N clicks on the tray icon (2: a double click)
// A step that finds nothing ends the tool with status 1.
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/ovConst.h"
#include "platform/docking/PlatformChoice.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramServices.h"
#include "shell/ShellServices.h"
#include "shell/uMainReaderForm.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

namespace {

const char* const Usage = "usage: mainwindow [--steps STEP,STEP,...] [--screenshot PNG]\n";

void Settle(int ms) {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void SendKeys(const QKeySequence& sequence) {
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        if (!target)
            return;
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
        QApplication::sendEvent(target, &release);
        Settle(50);
    }
}

// Carries out one step; false when it found nothing to act on.
bool RunStep(TMainReaderForm& form, const QString& step) {
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    const QString value = step.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("action")) {
        for (QAction* action : form.findChildren<QAction*>()) {
            if (action->objectName() == value) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
    if (kind == QLatin1String("key")) {
        const QKeySequence sequence(value);
        if (sequence.isEmpty())
            return false;
        SendKeys(sequence);
        return true;
    }
    if (kind == QLatin1String("menu")) {
        for (QMenu* menu : form.findChildren<QMenu*>()) {
            if (menu->objectName() == value) {
                menu->popup(form.mapToGlobal(form.rect().center()));
                return true;
            }
        }
        return false;
    }
    if (kind == QLatin1String("verse")) {
        const QStringList parts = value.split(QLatin1Char('.'));
        if (parts.size() != 3)
            return false;
        form.GoToVerse(BCVToVerseIndex(MakeBCV(parts[0].toInt(), parts[1].toInt(), parts[2].toInt())));
        return true;
    }
    if (kind == QLatin1String("later")) {
        const int ms = value.section(QLatin1Char(':'), 0, 0).toInt();
        const QString picture = value.section(QLatin1Char(':'), 1);
        if (picture.isEmpty())
            return false;
        QTimer::singleShot(ms, &form, [&form, picture] {
            QScreen* screen = form.screen();
            if (!screen || !screen->grabWindow(0).save(picture))
                std::fprintf(stderr, "mainwindow: the picture %s could not be saved\n", qPrintable(picture));
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        return true;
    }
    if (kind == QLatin1String("wait")) {
        Settle(value.toInt());
        return true;
    }
    // --- Menus resting, pictures between steps, minimising and the tray ---
    if (kind == QLatin1String("hover")) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        for (QAction* entry : menu->actions())
            if (entry->objectName() == value) {
                menu->setActiveAction(entry);
                return true;
            }
        return false;
    }
    if (kind == QLatin1String("shot")) {
        QScreen* screen = form.screen();
        return screen && screen->grabWindow(0).save(value);
    }
    if (kind == QLatin1String("minimize")) {
        form.showMinimized();
        return true;
    }
    if (kind == QLatin1String("trayclick")) {
        if (!form.trayIcon)
            return false;
        const auto reason = value.toInt() == 2 ? QSystemTrayIcon::DoubleClick : QSystemTrayIcon::Trigger;
        Q_EMIT form.trayIcon->activated(reason);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QStringList steps;
    QString screenshot;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (a == QLatin1String("--steps") && hasValue)
            steps = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == QLatin1String("--screenshot") && hasValue)
            screenshot = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    try {
        InitGlobals(1, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    PreferXcbPlatform(argc, argv);
    TOrvantoApplication app(argc, argv);
    TProgramServices services;
    TProgramMainHooks hooks = services.Hooks();
    int status = 0;
    hooks.RunLoop = [&](TMainReaderForm& form) {
        Settle(500);
        for (const QString& step : steps) {
            if (!RunStep(form, step)) {
                std::fprintf(stderr, "mainwindow: nothing to act on for step \"%s\"\n", qPrintable(step));
                status = 1;
                break;
            }
            Settle(200);
        }
        if (!screenshot.isEmpty()) {
            Settle(300);
            QScreen* screen = form.screen();
            if (!screen || !screen->grabWindow(0).save(screenshot)) {
                std::fprintf(stderr, "mainwindow: the screenshot could not be saved\n");
                status = 1;
            }
        }
        // Menus and dialogs a step left open would hold the close back.
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        form.close();
        return 0;
    };
    const int result = ProgramMain(hooks);
    SetModuleManagement(nullptr);
    FinalizeGlobals();
    return status ? status : result;
}
