// mainwindow [--steps STEP,STEP,...] [--screenshot PNG] [--welcome PNG]
//            [--boxes MS:PREFIX] [--loop] [-- PROGRAM ARGUMENTS...]
//
// After "--" come the program's own command-line arguments (e.g. -install
// FILE), as orvanto would be given them.
//
// --boxes: from the moment the application object exists to its end (the
// boxes of the start-up and of the exit, when the window is not there,
// included), every MS milliseconds the modal dialog open then, when there
// is one, is pictured with the whole screen as PREFIX-N.png and closed (a
// box that cannot be closed, one of Yes and No, is answered No).
//
// Starts the main program as orvanto does (settings in $HOME), carries out the
// steps in order once the window is up, saves a picture of the whole screen
// (floating windows, menus and dialogs included) and closes the window as the
// user would, so that the settings are saved for the next run. Steps:
//   action:NAME     triggers the window's action of that object name
//   tab:TEXT        triggers the module tab of the last book view found whose
//                   caption, blanks trimmed, is TEXT
//   key:SEQUENCE    presses and releases the keys (e.g. key:Ctrl+Shift+1) in
//                   the open menu, else the focused widget
//   type:TEXT       types the text, character by character, into the focused
//                   widget
//   actionmenu:NAME opens the menu of the window's action of that name (a
//                   drop-down button's) at the window's centre
//   menu:NAME       opens the menu of that object name at the window's centre
//                   (a pop-up window's at its centre, a dialog's button menu
//                   under its button)
//   verse:B.C.V     shows the verse (book, chapter, verse numbers)
//   wait:MS         lets the window work for MS milliseconds
//   pointer:X.Y     moves the mouse pointer to the point of the window
//   press:X.Y       clicks the left button at the point of the window
//   rpress:X.Y      clicks the right button there
//   focus:NAME      gives the keyboard focus to the last visible widget of
//                   that object name (e.g. focus:reader), in the modal
//                   dialog open now when it has one, else to one in an
//                   open menu or pop-up window
//   wheel:X.Y:DELTA[:MODS]  turns the wheel over the point of the window by
//                   DELTA (120 a notch up) with the modifiers ("Ctrl")
//   select:TEXT     selects the first text item of the active Bible view
//                   that holds TEXT (the words inside one verse); select:FROM..TO
//                   selects from the first FROM to the end of the first TO
//                   after it, across items and verses
//   bibletab:NAME[:Ctrl]  clicks the active Bible view's tab of the Bible of
//                   that name ("kjv"), or "Compare" or "List";
//                   bibletab:Compare:kjv+web compares the Bibles named
//   click:TEXT      clicks the middle of that item
//   later:MS:PNG    in MS milliseconds, or once a modal dialog is open after
//                   them, saves a picture of the screen and closes the
//                   dialog (a box of Yes and No answered No, as --boxes
//                   does; put it before the step that opens a dialog with
//                   its own event loop)
//   laterkeys:MS:SEQUENCE:PNG  in MS milliseconds saves a picture of the
//                   screen, then presses the keys in the modal dialog then
//                   open, as the user would (e.g. laterkeys:800:Return:a.png)
//   shot:PNG        saves a picture of the screen now
//   dockto:PANEL:KIND:CELL  opens the panel's "Dock to" submenu with the cell
//                   of the dock kind (0 left .. 4 middle) hot
//   dockclick       clicks that hot cell
//   menuhover:MENU:INDEX  points at the item of the open menu
//   closemenus      closes the open menus
//   hover:NAME      the open menu's entry of that object name becomes the
//                   one under the pointer (its hover handlers run)
//   minimize:       minimises the window (to the tray when it has one)
//   trayclick:N     N clicks on the tray icon (2: a double click)
//   toolbar:NAME    shows the toolbar of that object name on a row of its own
//   theme:NAME      makes the toolbar theme of that name current and shows it
//   at:MS:STEP      runs the step in MS milliseconds (also inside a modal
//                   dialog that a later step opens)
//   onmodal:CLASS:STEP  runs the step once a modal dialog of that class
//                   (e.g. QProgressDialog) is on top, one a later step opens
//   cell:NAME:R:C:TEXT  puts the text into the cell (row R, column C) of the
//                   visible list or tree of that object name, as its editor
//                   would on Enter
//   page:NAME       makes the page of that object name the current one of
//                   its tabs (the modal dialog open now first)
//   button:NAME     clicks the visible button of that object name, in the
//                   modal dialog open now, else in any window
//   row:NAME:R/R..  makes the row current in the visible list or tree of
//                   that object name, found as button finds its button (a
//                   path of rows from the top)
//   expand:NAME:R/R..  the same, opening every row of the path
//   properties:ID   shows the properties of the module of that id (as the
//                   book view's "Module properties..." does)
//   place:X.Y.W.H   moves and sizes the modal dialog open now, as the user
//                   drags its title bar and its edge
//   dialog:         writes where the modal dialog open now is ("dialog:
//                   CLASS X Y W H", its position frame included, its size)
//   start:STEP      sets the step (at:, later:, laterkeys:) going before
//                   the window has settled, for the boxes of its start
//   check:NAME:R/R..   the same, then ticks the row's check box (as a
//                   click on it would)
//   context:X.Y     asks the widget at the point of the window for its
//                   context menu (as the right button does); context:TEXT
//                   right-clicks the middle of that text item of the active
//                   Bible view
//   combo:NAME:TEXT  chooses the first item holding TEXT in the visible
//                   drop-down list of that name (as the user would)
//   lineaction:NAME clicks the button inside the visible text box of that
//                   name (its first action)
//   pointtext:TEXT  moves the pointer onto the middle of the first text item
//                   holding TEXT in the last visible rich-text view that has
//                   one (book views included)
//   presstext:TEXT[:Ctrl]  the same, then clicks the left button there
//                   (a link followed, the caret placed), with Ctrl if given
//   pointnote:N     moves the pointer onto the mark of the Nth note (from 1,
//                   footnotes and endnotes in document order) of the last
//                   visible rich-text view that has one
//   buttonmenu:NAME[:N]  opens the menu of the visible tool button of that
//                   name under the button: the Nth from the left (from 0),
//                   else the right-most
//   toolbutton:OWNER:NAME[:arrow|:right]  clicks, as the mouse does (the
//                   press and release spontaneous, at the button's middle),
//                   the tool button of the action or button of that object
//                   name inside the visible widget OWNER (a view's panel
//                   "_bible_view_dock_2", a toolbar "tlbxFmt"): ":arrow" at
//                   its drop-down arrow, which opens the drop-down (put the
//                   steps that act in it before, with at:), ":right" with the
//                   right button
//   menuitem:TEXT   triggers the entry of the open menu whose text, blanks
//                   and "&" left out, is TEXT, and closes the menus
//   layout:N        chooses the Nth predefined layout (from 1) as its menu
//                   item does
//   search:TEXT     starts a search for TEXT in every Bible and book search
//                   view
//   float:NAME      floats the view panel of that object name
//   hide:           hides the main window, as minimising to the tray does
//   close:          closes the main window, as its close box does
//   closebox:       clicks the main window's close box as an X11 window
//                   manager does (a WM_DELETE_WINDOW client message to the
//                   window; fails on other platforms): a modal dialog up
//                   blocks it, as it blocks the user's click
//   topic:ID:N      shows the topic N (its id) of the module of that id in
//                   the first book view
//   actionstate:NAME  writes the state of the window's action of that name
//                   ("action: NAME enabled|disabled [checked]")
//   say:TEXT        writes the text as a line to standard output
//   clip:MIME:FILE  writes what the clipboard holds in that format
//                   ("text/html") to the file
//   state:          writes what the window shows to standard output: the
//                   active Bible view's verse ("verse: B.C.V"), each view
//                   ("view: NAME", floating ones "view: NAME floating"),
//                   each bookmark ("bookmark: SLOT B.C.V") and each book
//                   view's module, topic and first words ("book: NAME ID
//                   "TOPIC" TEXT", "-" for no module); the main area of the
//                   status bar ("status: TEXT"); the active Bible view's
//                   background picture ("background: waiting" while it is
//                   read or drawn, "background: shown" once laid on,
//                   "background: none"); last each Bible view's verse
//                   ("bible: NAME B.C.V", "active" after the active one's),
//                   the window's visible toolbars ("toolbars: NAME NAME...")
//                   and the active book view ("activebook: NAME")
//   background:MS   lets the window work until the active Bible view's
//                   background picture is no longer waited for (its
//                   picture has come, or was refused), at most MS
//                   milliseconds (fails after them); "background:" waits
//                   for as long as it takes
// With --loop the steps run inside the program's own event loop, and the
// tool ends when the program does (the steps end it: action:actExit,
// close:, or a signal from outside), not after the last step.
// A step that finds nothing ends the tool with status 1. The layout welcome
// screen of a first start is passed over, unless --welcome is given: then
// it comes, its picture is saved and it is cancelled (questions answered
// Yes) before the steps.
#include "bibleview/BibleViewTabs.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/versification/ovConst.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/docking/MenuItems.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichViewEdit.h"
#include "prefs/skins/ThemeStyle.h"
#include "program/RunProgram.h"
#include "shell/ActionList.h"
#include "shell/api/MainMessages.h"
#include "shell/api/ShellServices.h"
#include "shell/format/Bookmarks.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/nav/ReaderNav.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/window/ProgramMain.h"
#include "shell/window/Welcome.h"
#include "store/TModuleManager.h"
#include "store/TVolumeManager.h"
#include "tests/support/CloseBox.h"
#include "tools/support/NoUpdateCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const Usage = "usage: mainwindow [--steps STEP,STEP,...] [--screenshot PNG] [--welcome PNG] "
                          "[--boxes MS:PREFIX] [--loop]\n"
                          "                  [-- PROGRAM ARGUMENTS...]\n";

void Settle(int ms) {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void SendKeys(const QKeySequence& sequence) {
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        // An open menu takes the keys, as it does from the keyboard (its
        // focused box, when it holds one).
        QWidget* target = QApplication::activePopupWidget();
        QWidget* focus = QApplication::focusWidget();
        if (target && focus && target->isAncestorOf(focus))
            target = focus;
        if (!target)
            target = QApplication::focusWidget();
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

// Selects the text in the first text item of the document (or of its tables'
// cells) that holds it.
bool FindText(TRVDocument& part, const QString& text, TRVDocument*& found, int& itemNo, int& at) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        TRVItem& item = part.GetItem(i);
        if (auto* table = dynamic_cast<TRVTableItem*>(&item)) {
            bool inCell = false;
            table->ForEachCell([&](int, int, TRVTableCell& cell) {
                if (!inCell)
                    inCell = FindText(cell.Data(), text, found, itemNo, at);
            });
            if (inCell)
                return true;
            continue;
        }
        if (!item.IsText())
            continue;
        at = part.GetItemText(i).indexOf(text);
        if (at < 0)
            continue;
        found = &part;
        itemNo = i;
        return true;
    }
    return false;
}

// "FROM..TO" selects from the first FROM to the end of the first TO after
// it, across items (words with tags between them, two verses).
bool SelectText(TRichView& reader, TRVDocument& part, const QString& text) {
    TRVDocument* found = nullptr;
    int itemNo = 0, at = 0;
    const qsizetype dots = text.indexOf(QLatin1String(".."));
    const QString first = dots > 0 ? text.left(dots) : text;
    if (!FindText(part, first, found, itemNo, at))
        return false;
    if (dots <= 0) {
        reader.SetSelectionBounds(*found, itemNo, at + 1, itemNo, at + 1 + int(text.size()));
        return true;
    }
    const QString last = text.mid(dots + 2);
    for (int i = itemNo, from = at; i < found->ItemCount(); ++i, from = 0) {
        if (!found->GetItem(i).IsText())
            continue;
        const qsizetype end = found->GetItemText(i).indexOf(last, from);
        if (end < 0)
            continue;
        reader.SetSelectionBounds(*found, itemNo, at + 1, i, int(end) + 1 + int(last.size()));
        return true;
    }
    return false;
}

// A click of the left button on the middle of the item that holds the text.
bool ClickText(TRichView& reader, const QString& text, bool contextMenu = false) {
    TRVDocument* found = nullptr;
    int itemNo = 0, at = 0;
    if (!FindText(reader.Document(), text, found, itemNo, at))
        return false;
    const std::optional<QRect> rect = reader.GetItemRect(*found, itemNo);
    if (!rect)
        return false;
    const QPoint point = reader.DocumentToClient(rect->center());
    if (contextMenu) {
        // The Bible view opens its menu on the right button's release.
        const QPoint global = reader.viewport()->mapToGlobal(point);
        QCursor::setPos(global);
        QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(reader.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(reader.viewport(), &release);
        return true;
    }
    QMouseEvent press(QEvent::MouseButtonPress, point, reader.viewport()->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(reader.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, reader.viewport()->mapToGlobal(point), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(reader.viewport(), &release);
    return true;
}

// Closes the modal dialog as the user would. The program's boxes of Yes and
// No refuse to close: No acts the least. A box left open would hold the
// run until something from outside ended it.
void CloseModal(QWidget* modal) {
    const QPointer<QWidget> shown = modal;
    modal->close();
    if (auto* box = qobject_cast<QMessageBox*>(shown.data()); box && box->isVisible())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::NoRole) {
                button->click();
                break;
            }
}

// Where the steps look for a widget by name: the modal dialog open now
// first, then every window.
QList<QWidget*> SearchedWindows() {
    QList<QWidget*> windows;
    if (QWidget* modal = QApplication::activeModalWidget())
        windows << modal;
    windows << QApplication::topLevelWidgets();
    return windows;
}

// Carries out one step; false when it found nothing to act on.
bool RunStep(TMainReaderForm& form, const QString& step) {
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    const QString value = step.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("actionmenu")) {
        QAction* own = form.Actions().Find(value);
        if (!own || !own->menu())
            return false;
        own->menu()->popup(form.mapToGlobal(form.rect().center()));
        return true;
    }
    if (kind == QLatin1String("action")) {
        // The window's own list first: a view may have an action of the
        // same name (the Bible view's "actOptions").
        if (QAction* own = form.Actions().Find(value)) {
            own->trigger();
            return true;
        }
        for (QAction* action : form.findChildren<QAction*>()) {
            if (action->objectName() == value) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
    if (kind == QLatin1String("tab")) {
        // The tab items belong to an object of their book view, which holds
        // the bar of module tabs.
        QAction* tab = nullptr;
        for (QAction* action : form.findChildren<QAction*>()) {
            QObject* holder = action->parent() ? action->parent()->parent() : nullptr;
            if (action->text().trimmed() == value && holder && holder->findChild<QWidget*>(QStringLiteral("tlbxModules")))
                tab = action;
        }
        if (tab)
            tab->trigger();
        return tab != nullptr;
    }
    if (kind == QLatin1String("toolbar")) {
        // A toolbar shown on a row of its own, as a user would place it.
        auto* bar = form.findChild<QToolBar*>(value);
        auto* host = bar ? qobject_cast<QMainWindow*>(bar->parentWidget()) : nullptr;
        if (!bar)
            return false;
        if (host) {
            host->addToolBarBreak(host->toolBarArea(bar));
            host->addToolBar(host->toolBarArea(bar), bar);
        }
        bar->show();
        return true;
    }
    if (kind == QLatin1String("key")) {
        const QKeySequence sequence(value);
        if (sequence.isEmpty())
            return false;
        SendKeys(sequence);
        return true;
    }
    if (kind == QLatin1String("type")) {
        QWidget* target = QApplication::focusWidget();
        if (!target || value.isEmpty())
            return false;
        for (const QChar c : value) {
            const int key = c.toUpper().unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
        return true;
    }
    if (kind == QLatin1String("menu")) {
        for (QMenu* menu : form.findChildren<QMenu*>()) {
            if (menu->objectName() == value) {
                menu->popup(form.mapToGlobal(form.rect().center()));
                return true;
            }
        }
        // A menu of a pop-up window (a chooser's) opens at the window's centre.
        for (QWidget* window : SearchedWindows())
            for (QMenu* menu : window->findChildren<QMenu*>())
                if (window != &form && window->isVisible() && menu->objectName() == value) {
                    menu->popup(window->mapToGlobal(window->rect().center()));
                    return true;
                }
        // A dialog's menu opens under its button.
        for (QWidget* window : SearchedWindows())
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->isVisible() && button->menu() && button->menu()->objectName() == value) {
                    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
                    return true;
                }
        return false;
    }
    if (kind == QLatin1String("verse")) {
        const QStringList parts = value.split(QLatin1Char('.'));
        if (parts.size() != 3)
            return false;
        form.Nav().GoToVerse(BCVToVerseIndex(MakeBCV(parts[0].toInt(), parts[1].toInt(), parts[2].toInt())));
        return true;
    }
    if (kind == QLatin1String("later")) {
        const int ms = value.section(QLatin1Char(':'), 0, 0).toInt();
        const QString picture = value.section(QLatin1Char(':'), 1);
        if (picture.isEmpty())
            return false;
        QTimer::singleShot(ms, &form, [&form, picture] {
            // A dialog the action shows only after some work of its own
            // (the shade laid over the window first) is waited for.
            auto* poll = new QTimer(&form);
            QObject::connect(poll, &QTimer::timeout, &form, [&form, picture, poll] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal)
                    return;
                poll->stop();
                poll->deleteLater();
                QScreen* screen = form.screen();
                if (!screen || !screen->grabWindow(0).save(picture))
                    std::fprintf(stderr, "mainwindow: the picture %s could not be saved\n",
                                 qPrintable(picture));
                CloseModal(modal);
            });
            poll->start(20);
        });
        return true;
    }
    if (kind == QLatin1String("laterkeys")) {
        const int ms = value.section(QLatin1Char(':'), 0, 0).toInt();
        const QKeySequence sequence(value.section(QLatin1Char(':'), 1, 1));
        const QString picture = value.section(QLatin1Char(':'), 2);
        if (picture.isEmpty() || sequence.isEmpty())
            return false;
        QTimer::singleShot(ms, &form, [&form, sequence, picture] {
            QScreen* screen = form.screen();
            if (!screen || !screen->grabWindow(0).save(picture))
                std::fprintf(stderr, "mainwindow: the picture %s could not be saved\n", qPrintable(picture));
            SendKeys(sequence);
        });
        return true;
    }
    if (kind == QLatin1String("pointer")) {
        const QStringList xy = value.split(QLatin1Char('.'));
        if (xy.size() != 2)
            return false;
        QCursor::setPos(form.mapToGlobal(QPoint(xy[0].toInt(), xy[1].toInt())));
        return true;
    }
    if (kind == QLatin1String("focus")) {
        QWidget* target = nullptr;
        // The modal dialog open now first.
        if (QWidget* modal = QApplication::activeModalWidget())
            for (QWidget* widget : modal->findChildren<QWidget*>(value))
                if (widget->isVisible())
                    target = widget;
        if (!target)
            for (QWidget* widget : form.findChildren<QWidget*>(value))
                if (widget->isVisible())
                    target = widget;
        // Else one in an open menu or pop-up window.
        for (QWidget* window : SearchedWindows())
            if (!target && window != &form && window->isVisible())
                for (QWidget* widget : window->findChildren<QWidget*>(value))
                    if (widget->isVisible())
                        target = widget;
        if (target) {
            // As a click would, the window becomes the active one.
            target->activateWindow();
            target->setFocus(Qt::MouseFocusReason);
        }
        return target != nullptr;
    }
    if (kind == QLatin1String("press") || kind == QLatin1String("rpress") || kind == QLatin1String("wheel")) {
        const QStringList parts = value.split(QLatin1Char(':'));
        const QStringList xy = parts.value(0).split(QLatin1Char('.'));
        if (xy.size() != 2 || (kind == QLatin1String("wheel") && parts.size() < 2))
            return false;
        const QPoint global = form.mapToGlobal(QPoint(xy[0].toInt(), xy[1].toInt()));
        QWidget* target = QApplication::widgetAt(global);
        if (!target)
            return false;
        const QPointF local = target->mapFromGlobal(QPointF(global));
        if (kind != QLatin1String("wheel")) {
            const Qt::MouseButton button = kind == QLatin1String("press") ? Qt::LeftButton : Qt::RightButton;
            QCursor::setPos(global);
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent mouse(type, local, QPointF(global), button,
                                  type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(target, &mouse);
            }
            return true;
        }
        const Qt::KeyboardModifiers modifiers =
            parts.value(2).contains(QLatin1String("Ctrl"), Qt::CaseInsensitive) ? Qt::ControlModifier : Qt::NoModifier;
        QWheelEvent wheel(local, QPointF(global), {}, QPoint(0, parts[1].toInt()), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        return true;
    }
    if (kind == QLatin1String("select")) {
        auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        if (!view)
            return false;
        TRichView& reader = view->Reader();
        return SelectText(reader, reader.Document(), value);
    }
    if (kind == QLatin1String("bibletab")) {
        auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        if (!view)
            return false;
        TBibleViewTabs& tabs = view->Tabs();
        const QStringList parts = value.split(u':');
        QAction* tab = nullptr;
        if (parts[0] == QLatin1String("Compare") && parts.size() > 1 && parts[1] != QLatin1String("Ctrl")) {
            // The Bibles compared, named: "Compare:kjv+web".
            TVolumes volumes;
            for (const QString& name : parts[1].split(u'+'))
                if (TVolumePtr volume = VolumeManager() ? VolumeManager()->FindByName(name) : nullptr)
                    volumes.push_back(volume);
            if (volumes.empty())
                return false;
            view->ShowParallel(VerseIndexToVsRefArray(view->VerseAbsolute()), volumes, QString());
            return true;
        }
        if (parts[0] == QLatin1String("Compare"))
            tab = tabs.FindTabOfKind(BibleViewTabs::tkCompare);
        else if (parts[0] == QLatin1String("List"))
            tab = tabs.FindTabOfKind(BibleViewTabs::tkList);
        else if (TVolumeManager* manager = VolumeManager())
            if (const TVolumePtr volume = manager->FindByName(parts[0]))
                tab = tabs.FindVolumeTab(volume);
        if (!tab)
            return false;
        tabs.TabClick(tab, parts.value(1) == QLatin1String("Ctrl") ? Qt::ControlModifier : Qt::NoModifier);
        return true;
    }
    if (kind == QLatin1String("click")) {
        auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        return view && ClickText(view->Reader(), value);
    }
    if (kind == QLatin1String("properties")) {
        TModule* module =
            ModuleManager() ? ModuleManager()->FindModule(value, TModuleKind::Any, false) : nullptr;
        if (module)
            ModuleManagement().ShowModuleProperties(&form, module);
        return module != nullptr;
    }
    if (kind == QLatin1String("place") || kind == QLatin1String("dialog")) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        if (kind == QLatin1String("place")) {
            const QStringList parts = value.split(QLatin1Char('.'));
            if (parts.size() != 4)
                return false;
            modal->move(parts[0].toInt(), parts[1].toInt());
            modal->resize(parts[2].toInt(), parts[3].toInt());
            return true;
        }
        std::printf("dialog: %s %d %d %d %d\n", modal->metaObject()->className(), modal->x(), modal->y(),
                    modal->width(), modal->height());
        std::fflush(stdout);
        return true;
    }
    if (kind == QLatin1String("theme"))
        return ShowToolbarTheme(value);
    if (kind == QLatin1String("wait")) {
        Settle(value.toInt());
        return true;
    }
    if (kind == QLatin1String("background")) {
        auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        QElapsedTimer waited;
        waited.start();
        while (view && RvBackgroundWaiting(view->Reader())) {
            if (!value.isEmpty() && waited.elapsed() >= value.toInt())
                return false;
            QApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(10);
        }
        return view != nullptr;
    }
    // --- Layouts and the "Dock to" menu ---
    if (kind == QLatin1String("shot")) {
        Settle(200);
        QScreen* screen = form.screen();
        return screen && screen->grabWindow(0).save(value);
    }
    if (kind == QLatin1String("dockto")) {
        // dockto:PANEL:KIND:CELL opens the panel's window menu and its "Dock
        // to" submenu with the cell of that dock kind hot.
        const QStringList parts = value.split(QLatin1Char(':'));
        auto* panel = parts.size() == 3 ? form.findChild<TTbxDockablePanelEx*>(parts[0]) : nullptr;
        if (!panel || !panel->WindowMenu() || !panel->DockToMenu())
            return false;
        panel->WindowMenu()->popup(panel->mapToGlobal(QPoint(4, 4)));
        Settle(150);
        panel->WindowMenu()->setActiveAction(panel->DockToMenu()->menuAction());
        panel->DockToMenu()->popup(panel->WindowMenu()->geometry().topRight());
        Settle(150);
        for (QAction* action : panel->DockToMenu()->actions())
            if (auto* palette = qobject_cast<TCellPalette*>(action); palette && palette->Tag() == parts[1].toInt()) {
                palette->SetHotCell(parts[2].toInt());
                return true;
            }
        return false;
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
    if (kind == QLatin1String("menuhover")) {
        // menuhover:MENU:INDEX points at the item of the open menu.
        auto* menu = form.findChild<QMenu*>(value.section(QLatin1Char(':'), 0, 0));
        const int index = value.section(QLatin1Char(':'), 1).toInt();
        if (!menu || !menu->isVisible() || index < 0 || index >= menu->actions().size())
            return false;
        menu->setActiveAction(menu->actions()[index]);
        return true;
    }
    if (kind == QLatin1String("closemenus")) {
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        return true;
    }
    if (kind == QLatin1String("dockclick")) {
        // Clicks the hot cell of the open "Dock to" submenu.
        for (QMenu* menu : form.findChildren<QMenu*>())
            if (menu->isVisible())
                for (QAction* action : menu->actions())
                    if (auto* palette = qobject_cast<TCellPalette*>(action); palette && palette->HotCell() >= 0) {
                        palette->ClickCell(palette->HotCell());
                        for (QWidget* popup = QApplication::activePopupWidget(); popup;
                             popup = QApplication::activePopupWidget())
                            popup->close();
                        return true;
                    }
        return false;
    }
    if (kind == QLatin1String("minimize")) {
        form.showMinimized();
        return true;
    }
    if (kind == QLatin1String("hide")) {
        form.hide();
        return true;
    }
    if (kind == QLatin1String("closebox"))
        return CloseBox::Click(form);
    if (kind == QLatin1String("topic")) {
        const QString id = value.section(QLatin1Char(':'), 0, 0);
        const int topic = value.section(QLatin1Char(':'), 1).toInt();
        TModule* module = nullptr;
        if (ModuleManager())
            for (TModule* each : ModuleManager()->Modules())
                if (each->Id() == id)
                    module = each;
        const auto views = form.Views().BookViews();
        return module && !views.isEmpty() && views.first()->ShowTopic(module, topic, false, true, nullptr, QString());
    }
    if (kind == QLatin1String("close")) {
        form.close();
        return true;
    }
    if (kind == QLatin1String("layout")) {
        QMenu* menu = form.Layouts().cmdPredefinedLayouts;
        const int position = value.toInt();
        if (!menu || position < 1 || position > menu->actions().size())
            return false;
        menu->actions().at(position - 1)->trigger();
        return true;
    }
    if (kind == QLatin1String("search")) {
        const TViewHost& views = form.Views();
        for (IBibleSearchView* view : views.SearchViews())
            view->Search(value, nullptr);
        for (IBookSearchView* view : views.BookSearchViews())
            view->SearchFor(value);
        return !views.SearchViews().isEmpty() || !views.BookSearchViews().isEmpty();
    }
    if (kind == QLatin1String("float")) {
        auto* panel = form.findChild<TTbxDockablePanelEx*>(value);
        if (!panel)
            return false;
        panel->SetFloating(true);
        return true;
    }
    if (kind == QLatin1String("clip")) {
        // clip:MIME:FILE writes what the clipboard holds in that format.
        const QString mime = value.section(QLatin1Char(':'), 0, 0);
        const QString path = value.section(QLatin1Char(':'), 1);
        const QMimeData* held = QApplication::clipboard()->mimeData();
        QFile file(path);
        if (!held || path.isEmpty() || !held->hasFormat(mime) || !file.open(QIODevice::WriteOnly))
            return false;
        return file.write(held->data(mime)) >= 0;
    }
    if (kind == QLatin1String("actionstate")) {
        QAction* action = form.Actions().Find(value);
        if (!action)
            return false;
        std::printf("action: %s %s%s\n", qPrintable(value), action->isEnabled() ? "enabled" : "disabled",
                    action->isChecked() ? " checked" : "");
        std::fflush(stdout);
        return true;
    }
    if (kind == QLatin1String("say")) {
        std::printf("%s\n", qPrintable(value));
        std::fflush(stdout);
        return true;
    }
    if (kind == QLatin1String("state")) {
        const auto verseText = [](int index) {
            const TBCV bcv = VerseIndexToBCV(index);
            return QStringLiteral("%1.%2.%3").arg(BCVBook(bcv)).arg(BCVChapter(bcv)).arg(BCVVerse(bcv));
        };
        if (IBibleView* view = form.Views().ActiveBibleView())
            std::printf("verse: %s\n", qPrintable(verseText(view->VerseAbsolute())));
        for (TTbxDockablePanelEx* panel : form.findChildren<TTbxDockablePanelEx*>())
            if (panel->isVisible() || panel->Floating())
                std::printf("view: %s%s\n", qPrintable(panel->objectName()),
                            panel->Floating() ? " floating" : "");
        for (int slot = 0; slot < 10; ++slot) {
            const int index = form.Bookmarks().GetBookmarkAction(slot)->data().toInt();
            if (index > 0)
                std::printf("bookmark: %d %s\n", slot, qPrintable(verseText(index)));
        }
        if (form.Nav().stBarMain)
            std::printf("status: %s\n", qPrintable(form.Nav().stBarMain->text()));
        if (auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView()))
            std::printf("background: %s\n", RvBackgroundWaiting(view->Reader())          ? "waiting"
                                            : view->Reader().BackgroundBitmap().isNull() ? "none"
                                                                                         : "shown");
        for (IBookView* view : form.Views().BookViews()) {
            TModule* module = view->CurrentModule();
            TRichViewEdit* reader = view->Editor();
            QString text;
            if (reader)
                for (int i = 0; i < reader->Document().ItemCount() && text.size() < 40; ++i)
                    text += reader->Document().GetItemText(i);
            const QString topic = module && view->CurrentTopicId()
                                      ? module->GetTopicCaption(view->CurrentTopicId()).trimmed()
                                      : QString();
            std::printf("book: %s %s \"%s\" %s\n", qPrintable(view->Frame()->objectName()),
                        module ? qPrintable(module->Id()) : "-", qPrintable(topic),
                        qPrintable(text.simplified().left(40)));
        }
        // Last, so that the lines scripts read before keep their order.
        for (IBibleView* view : form.Views().BibleViews())
            std::printf("bible: %s %s%s\n", qPrintable(view->Frame()->objectName()),
                        qPrintable(verseText(view->VerseAbsolute())),
                        view == form.Views().ActiveBibleView() ? " active" : "");
        QStringList toolbars;
        for (QToolBar* bar : form.findChildren<QToolBar*>())
            if (bar->isVisible() && bar->parentWidget() == &form)
                toolbars << bar->objectName();
        std::printf("toolbars: %s\n", qPrintable(toolbars.join(u' ')));
        if (IBookView* view = form.Views().ActiveBookView())
            std::printf("activebook: %s\n", qPrintable(view->Frame()->objectName()));
        std::fflush(stdout);
        return true;
    }
    if (kind == QLatin1String("at")) {
        // at:MS:STEP runs the step in MS milliseconds, also while a modal
        // dialog opened by a later step is up.
        const int ms = value.section(QLatin1Char(':'), 0, 0).toInt();
        const QString later = value.section(QLatin1Char(':'), 1);
        if (later.isEmpty())
            return false;
        QTimer::singleShot(ms, &form, [&form, later] {
            if (!RunStep(form, later))
                std::fprintf(stderr, "mainwindow: the step %s found nothing\n", qPrintable(later));
        });
        return true;
    }
    if (kind == QLatin1String("onmodal")) {
        // onmodal:CLASS:STEP runs the step once a modal dialog of that class
        // is on top (one a later step opens).
        const QString type = value.section(QLatin1Char(':'), 0, 0);
        const QString later = value.section(QLatin1Char(':'), 1);
        if (type.isEmpty() || later.isEmpty())
            return false;
        auto* watch = new QTimer(&form);
        QObject::connect(watch, &QTimer::timeout, &form, [&form, watch, type, later] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || !modal->inherits(type.toLatin1().constData()))
                return;
            watch->deleteLater();
            watch->stop();
            if (!RunStep(form, later))
                std::fprintf(stderr, "mainwindow: the step %s found nothing\n", qPrintable(later));
        });
        watch->start(20);
        return true;
    }
    if (kind == QLatin1String("cell")) {
        // cell:NAME:ROW:COLUMN:TEXT puts the text into the cell of the
        // visible list or tree of that object name, as its editor would.
        const QStringList parts = value.split(QLatin1Char(':'));
        if (parts.size() < 4)
            return false;
        for (QWidget* window : SearchedWindows())
            for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>(parts[0]))
                if (view->isVisible() && view->model()) {
                    const QModelIndex index = view->model()->index(parts[1].toInt(), parts[2].toInt());
                    return index.isValid() &&
                           view->model()->setData(index, parts.mid(3).join(QLatin1Char(':')));
                }
        return false;
    }
    if (kind == QLatin1String("page")) {
        // The page of that object name becomes the current one of its tabs.
        for (QWidget* window : SearchedWindows())
            for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
                if (QWidget* page = tabs->findChild<QWidget*>(value); page && tabs->indexOf(page) >= 0) {
                    tabs->setCurrentWidget(page);
                    return true;
                }
        return false;
    }
    if (kind == QLatin1String("button")) {
        QAbstractButton* target = nullptr;
        for (QWidget* window : SearchedWindows())
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>(value))
                if (button->isVisible() && !target)
                    target = button;
        if (target)
            target->click();
        return target != nullptr;
    }
    if (kind == QLatin1String("row") || kind == QLatin1String("expand") || kind == QLatin1String("check")) {
        // row:NAME:R/R/... makes the row current (each R a row under the
        // one before); expand opens every row of the path.
        const QString name = value.section(QLatin1Char(':'), 0, 0);
        const QStringList path =
            value.section(QLatin1Char(':'), 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QAbstractItemView* view = nullptr;
        for (QWidget* window : SearchedWindows())
            for (QAbstractItemView* found : window->findChildren<QAbstractItemView*>(name))
                if (found->isVisible() && !view)
                    view = found;
        if (!view || !view->model() || path.isEmpty())
            return false;
        QModelIndex at;
        for (const QString& row : path) {
            QAbstractItemModel* model = view->model();
            if (model->canFetchMore(at))
                model->fetchMore(at);
            at = model->index(row.toInt(), 0, at);
            if (!at.isValid())
                return false;
            if (auto* tree = qobject_cast<QTreeView*>(view); tree && kind == QLatin1String("expand"))
                tree->expand(at);
        }
        view->setCurrentIndex(at);
        view->scrollTo(at);
        if (kind == QLatin1String("check"))
            return view->model()->setData(at, Qt::Checked, Qt::CheckStateRole);
        return true;
    }
    if (kind == QLatin1String("context")) {
        const QStringList xy = value.split(QLatin1Char('.'));
        bool x = false, y = false;
        if (xy.size() != 2 || (xy[0].toInt(&x), xy[1].toInt(&y), !x || !y)) {
            auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
            return view && ClickText(view->Reader(), value, true);
        }
        const QPoint global = form.mapToGlobal(QPoint(xy[0].toInt(), xy[1].toInt()));
        QWidget* target = QApplication::widgetAt(global);
        if (!target)
            return false;
        QCursor::setPos(global);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, target->mapFromGlobal(global), global);
        QApplication::sendEvent(target, &menu);
        return true;
    }
    if (kind == QLatin1String("combo") || kind == QLatin1String("lineaction")) {
        const QString name = value.section(QLatin1Char(':'), 0, 0);
        const QString rest = value.section(QLatin1Char(':'), 1);
        for (QWidget* window : SearchedWindows())
            for (QWidget* widget : window->findChildren<QWidget*>(name)) {
                if (!widget->isVisible())
                    continue;
                if (auto* box = qobject_cast<QComboBox*>(widget); box && kind == QLatin1String("combo")) {
                    const int index = box->findText(rest, Qt::MatchContains);
                    if (index < 0)
                        return false;
                    box->setCurrentIndex(index);
                    Q_EMIT box->activated(index);
                    return true;
                }
                if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && kind == QLatin1String("lineaction")) {
                    if (edit->actions().isEmpty())
                        return false;
                    edit->actions().front()->trigger();
                    return true;
                }
            }
        return false;
    }
    if (kind == QLatin1String("pointtext") || kind == QLatin1String("pointnote") ||
        kind == QLatin1String("presstext")) {
        // presstext:TEXT:Ctrl clicks with Ctrl (a link of an editable view).
        const bool ctrl = kind == QLatin1String("presstext") && value.endsWith(QLatin1String(":Ctrl"));
        const QString text = ctrl ? value.chopped(5) : value;
        TRichView* reader = nullptr;
        const TRVDocument* found = nullptr;
        int itemNo = 0;
        for (QWidget* window : SearchedWindows())
            for (TRichView* view : window->findChildren<TRichView*>()) {
                if (!view->isVisible())
                    continue;
                TRVDocument* part = nullptr;
                int item = 0, offset = 0;
                if (kind != QLatin1String("pointnote") && FindText(view->Document(), text, part, item, offset)) {
                    reader = view;
                    found = part;
                    itemNo = item;
                }
                const std::vector<TRVNoteNumber> notes = kind == QLatin1String("pointnote")
                                                             ? NumberNotes(view->Document())
                                                             : std::vector<TRVNoteNumber>();
                if (const int n = value.toInt(); n >= 1 && n <= int(notes.size())) {
                    reader = view;
                    found = notes[size_t(n - 1)].Part;
                    itemNo = notes[size_t(n - 1)].ItemNo;
                }
            }
        const std::optional<QRect> rect = reader ? reader->GetItemRect(*found, itemNo) : std::nullopt;
        if (!rect)
            return false;
        const QPoint point = reader->DocumentToClient(rect->center());
        const QPoint global = reader->viewport()->mapToGlobal(point);
        QCursor::setPos(global);
        QMouseEvent move(QEvent::MouseMove, point, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(reader->viewport(), &move);
        if (kind == QLatin1String("presstext"))
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent mouse(type, point, global, Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  ctrl ? Qt::ControlModifier : Qt::NoModifier);
                QApplication::sendEvent(reader->viewport(), &mouse);
            }
        return true;
    }
    if (kind == QLatin1String("buttonmenu")) {
        // The buttons from left to right (then top to bottom); N from 0.
        QList<QToolButton*> buttons;
        for (QToolButton* button : form.findChildren<QToolButton*>(value.section(QLatin1Char(':'), 0, 0)))
            if (button->isVisible() && button->menu())
                buttons << button;
        std::sort(buttons.begin(), buttons.end(), [](const QToolButton* a, const QToolButton* b) {
            const QPoint left = a->mapToGlobal(QPoint()), right = b->mapToGlobal(QPoint());
            return left.x() != right.x() ? left.x() < right.x() : left.y() < right.y();
        });
        bool numbered = false;
        const int index = value.section(QLatin1Char(':'), 1).toInt(&numbered);
        QToolButton* chosen = buttons.value(numbered ? index : int(buttons.size()) - 1);
        if (chosen)
            chosen->menu()->popup(chosen->mapToGlobal(QPoint(0, chosen->height())));
        return chosen != nullptr;
    }
    if (kind == QLatin1String("toolbutton")) {
        const QStringList parts = value.split(QLatin1Char(':'));
        if (parts.size() < 2)
            return false;
        QToolButton* button = nullptr;
        for (QWidget* window : SearchedWindows())
            for (QWidget* owner : window->findChildren<QWidget*>(parts[0]))
                if (owner->isVisible() && !button) {
                    QList<QToolBar*> bars = owner->findChildren<QToolBar*>();
                    if (auto* bar = qobject_cast<QToolBar*>(owner))
                        bars.prepend(bar);
                    for (QToolBar* bar : bars)
                        for (QAction* action : bar->actions())
                            if (action->objectName() == parts[1] && !button)
                                button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                    for (QToolButton* named : owner->findChildren<QToolButton*>(parts[1]))
                        if (named->isVisible() && !button)
                            button = named;
                }
        if (!button || !button->isVisible())
            return false;
        const QString how = parts.value(2);
        const QPoint at = how == QLatin1String("arrow") ? QPoint(button->width() - 3, button->height() / 2)
                                                        : button->rect().center();
        QCursor::setPos(button->mapToGlobal(at));
        QTest::mouseClick(button, how == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton, {}, at);
        return true;
    }
    if (kind == QLatin1String("menuitem")) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        for (QAction* entry : menu->actions())
            if (entry->text().remove(QLatin1Char('&')).trimmed() == value) {
                for (QWidget* popup = QApplication::activePopupWidget(); popup;
                     popup = QApplication::activePopupWidget())
                    popup->close();
                entry->trigger();
                return true;
            }
        return false;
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

// Every ms milliseconds to the end of the application: the modal dialog
// open then is pictured with the screen as prefix-N.png and closed.
void PictureAndCloseBoxes(int ms, const QString& prefix) {
    if (ms <= 0 || prefix.isEmpty())
        return;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [prefix, count = 0]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        QScreen* screen = QGuiApplication::primaryScreen();
        const QString picture = prefix + u'-' + QString::number(++count) + QStringLiteral(".png");
        if (!screen || !screen->grabWindow(0).save(picture))
            std::fprintf(stderr, "mainwindow: the picture %s could not be saved\n", qPrintable(picture));
        CloseModal(modal);
    });
    timer->start(ms);
}

} // namespace

int main(int argc, char** argv) {
    QStringList steps;
    QString screenshot;
    QString welcome;
    QString boxes;
    bool loop = false;
    // The program's command line: its name, then what follows "--".
    std::vector<char*> programArguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (a == QLatin1String("--")) {
            programArguments.insert(programArguments.end(), argv + i + 1, argv + argc);
            break;
        }
        if (a == QLatin1String("--steps") && hasValue)
            steps = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == QLatin1String("--screenshot") && hasValue)
            screenshot = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--welcome") && hasValue)
            welcome = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--boxes") && hasValue)
            boxes = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--loop"))
            loop = true;
        else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    const std::unique_ptr<TProgramGlobals> globals =
        TProgramGlobals::Start(int(programArguments.size()), programArguments.data());
    if (!globals)
        return 1;
    int status = 0;
    const auto runLoop = [&](TMainReaderForm& form) {
        if (welcome.isEmpty()) {
            form.Welcome().OnFirstRun = [&form] {
                form.Welcome().ShowCustomWelcome(false);
                PostMainMessage(WM_OV_POSTSTARTUP);
            };
        } else {
            SetMessageBoxHandler([](const TMessageBoxRequest&) { return IDYES; });
            QTimer::singleShot(3000, &form, [&form, welcome, &status] {
                QScreen* screen = form.screen();
                if (!screen || !screen->grabWindow(0).save(welcome)) {
                    std::fprintf(stderr, "mainwindow: the welcome picture could not be saved\n");
                    status = 1;
                }
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            });
        }
        // "start:" steps are set going before the window settles, so that
        // they reach the boxes of its start (the report of new modules).
        for (const QString& step : steps)
            if (step.startsWith(QLatin1String("start:")) && !RunStep(form, step.mid(6))) {
                std::fprintf(stderr, "mainwindow: nothing to act on for step \"%s\"\n", qPrintable(step));
                status = 1;
            }
        const auto runSteps = [&form, &steps, &screenshot, &status, settle = welcome.isEmpty() ? 500 : 3500] {
            Settle(settle);
            for (const QString& step : steps) {
                if (step.startsWith(QLatin1String("start:")))
                    continue;
                if (!RunStep(form, step)) {
                    std::fprintf(stderr, "mainwindow: nothing to act on for step \"%s\"\n", qPrintable(step));
                    status = 1;
                    return false;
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
            return true;
        };
        const auto closeWindow = [&form] {
            // Menus and dialogs a step left open would hold the close back.
            for (QWidget* popup = QApplication::activePopupWidget(); popup;
                 popup = QApplication::activePopupWidget())
                popup->close();
            form.close();
        };
        if (loop) {
            // The program's own loop; a step that fails ends the run.
            QTimer::singleShot(0, &form, [runSteps, closeWindow] {
                if (!runSteps())
                    closeWindow();
            });
            const int code = QApplication::exec();
            // The tool's own status passes through the program's end, which
            // may end the process itself (a background still being drawn).
            return status ? status : code;
        }
        runSteps();
        closeWindow();
        return status;
    };
    const int result =
        RunProgram(argc, argv, *globals, [&](TProgramMainHooks& hooks) {
            SwitchOffAutomaticUpdateCheck();
            if (!boxes.isEmpty())
                PictureAndCloseBoxes(boxes.section(u':', 0, 0).toInt(), boxes.section(u':', 1));
            hooks.RunLoop = runLoop;
        });
    return status ? status : result;
}
