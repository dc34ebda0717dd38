// bibleview [--ref TEXT] [--vertical] [--xref FROM=TO] [--steps LIST] [--set KEY=VALUE]... [--state FILE]
//           [--hover VERSE] [--open WHAT] [--popup shown|activated] [--copy] [--copy-dialog] [--menu VERSE]
//           [--hover-xref] [--reading-screenshot PNG] [--screenshot PNG] [BIBLE...]
//
// The Bible view in a window of its own over the Bibles the program finds
// (the sample Bible among them): the chapter of the reference (Genesis 1
// without one) with its verse in view, in the default Bible or the one
// named; several Bibles named are shown side by side, with --vertical one
// below the other. Above the view a reference box moves it, and beside it
// the Bible tree. The view keeps its options in a settings section of its
// own, "tlbx._bible_view_tool"; --set writes a value there first (e.g.
// dbv.paragraph.mode=1, dbv.background.image=PATH). --hover moves the mouse
// onto the verse of the chapter. --xref adds a cross reference between two
// verses to the first Bible shown for the run (taken out again at the
// end when it was not there before). --steps takes a comma-separated list of
// things a user does, done in turn as clicks on the view before the
// picture is taken, each followed by a line on standard output with the
// place shown: the buttons "back", "next", "prev-book", "prev-chapter",
// "next-chapter", "next-book", "prev-verse", "next-verse", "zoom-in",
// "zoom-out", "grab" (the hand tool), "verse-target", "viewer-icons" (the
// view toolbar shown or hidden); "mouse-back" and "mouse-forward" (the mouse's side buttons);
// "link" (a click on the first link to a verse in the view); "drag:N"
// (the first column border dragged N pixels; the widths kept are printed);
// "tab:NAME" (a click on the tab of the Bible named NAME, or on "compare"
// or "list"; the view's kind and Bible are printed); "tab-option:N" (the
// tab menu's option N, e.g. 2 rows or one row); "key:KEYS" (a key pressed
// in the reader, e.g. key:Ctrl+Right, key:H, key:Num+1, key:Shift+2; the
// keys held are those of the press; the view's kind and its switchable
// keys are printed), "option:NAME" (a display option's action chosen, e.g.
// option:actParagraphMode). --keys LIST is the same as key: steps.
// --open viewoptions opens the view-options drop-down, --open keymenu
// presses the menu key (the context menu of the current verse).
// The view's tool bar holds "Copy verses..." (the copy dialog for the
// selected verses, else the current one; Ctrl+Shift+C) and "Copy verse" (the
// current verse at once, as the view's Ctrl+C copies it: with Ctrl held
// down the dialog does not open). --copy copies the verse at start,
// --copy-dialog opens the dialog at start.
// With --screenshot the window (or the copy dialog) is drawn into the picture
// once the view's background picture has come (the window answers
// meanwhile; --reading-screenshot draws it first as soon as the chapter
// shows, while the background may still be on its way, and says which:
// "background: waiting", "shown" or "none"), and the tool ends;
// --open opens one of the pickers first and the picture is then the whole
// screen: "list" (the reference box's completion list for "jo"), "menu"
// (the Bible menu, opened at John 3), "palette" (the tree's palette of
// Psalm 119), "addverse" (the add-verse pop-up), "tabmenu" (the tab menu
// of the shown tab), "sets" (the Compare tab's menu), "chooser" (the
// chooser of the parallel Bibles) or "search" (the Bible search box's list
// for "k").
// The List tab: --list shows the view's verse list; --list-open TITLE opens
// a stored list, --list-columns N sets its columns, --list-add REFS adds the
// ";"-separated references to it (in the default Bible) and --list-save
// TITLE saves it under the title (a new list) or under its own (a stored
// one); the lists are kept in the user folder's "my.vsls.ovm".
// --menu right-clicks the verse of the chapter (its context menu opens);
// --hover-xref moves the mouse onto the first cross reference in view (the
// hover pop-up shows its verses); the picture is then the whole screen.
// --popup shown rests the mouse on the first verse link in view until the
// hover pop-up shows; --popup activated then moves onto it with Shift held,
// which keeps it open; the picture is the whole screen.
// --state FILE keeps the view's state between runs: the view starts as the
// file left it (a --ref or a Bible named still moves it) and its state is
// written back there when the tool ends.
// A reference or a Bible that cannot be found, or a step that cannot be
// done, ends with status 2; no Bible at all, status 1.

#include "bibleview/BibleViewTabs.h"
#include "bibleview/ParallelSetChooser.h"
#include "bibleview/TAddVersePopup.h"
#include "bibleview/TBibleMenu.h"
#include "bibleview/TBibleSearchBox.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "bibleview/uFmBibleView.h"
#include "bibleview/uFmVerseList.h"
#include "bibleview/uFrmCopyVerses.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/LinksSettings.h"
#include "markup/links/StoreMarkupModules.h"
#include "markup/ui/ovRvFuncs.h"
#include "modules/bibles/uFrmSelectBibles.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/window/uTips2.h"
#include "store/StartupServices.h"
#include "store/TBXrefs.h"
#include "store/TBibleModule.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "tools/support/ConsoleStartup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

const char* const Usage = "usage: bibleview [--ref TEXT] [--vertical] [--xref FROM=TO] [--steps LIST]\n"
                          "                 [--set KEY=VALUE]... [--hover VERSE]\n"
                          "                 [--open list|menu|palette|addverse|tabmenu|sets|chooser|search]\n"
                          "                 [--popup shown|activated] [--copy] [--copy-dialog]\n"
                          "                 [--list] [--list-open TITLE] [--list-columns N]\n"
                          "                 [--list-add REFS] [--list-save TITLE] [--menu VERSE] [--hover-xref]\n"
                          "                 [--state FILE] [--screenshot PNG] [BIBLE...]\n";
const QString Section = QStringLiteral("tlbx._bible_view_tool");

struct TArguments {
    QString Ref;
    bool Vertical = false;
    bool Copy = false;
    bool CopyDialog = false;
    QString Screenshot;
    QString ReadingScreenshot;
    QStringList Steps;
    QString Xref;
    QString Open;
    QStringList Bibles;
    QStringList Settings; // KEY=VALUE
    int HoverVerse = 0;
    // The List tab.
    bool List = false;
    QString ListOpen, ListAdd, ListSave;
    int ListColumns = 0;
    int MenuVerse = 0;
    bool HoverXref = false;
    QString Popup; // "shown" or "activated"
    QString State;
};

bool ParseArguments(const QStringList& arguments, TArguments& result) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--ref") && hasValue)
            result.Ref = arguments[++i];
        else if (a == QLatin1String("--xref") && hasValue)
            result.Xref = arguments[++i];
        else if (a == QLatin1String("--steps") && hasValue)
            result.Steps += arguments[++i].split(u',', Qt::SkipEmptyParts);
        else if (a == QLatin1String("--keys") && hasValue)
            for (const QString& key : arguments[++i].split(u',', Qt::SkipEmptyParts))
                result.Steps.append(QStringLiteral("key:") + key);
        else if (a == QLatin1String("--screenshot") && hasValue)
            result.Screenshot = arguments[++i];
        else if (a == QLatin1String("--reading-screenshot") && hasValue)
            result.ReadingScreenshot = arguments[++i];
        else if (a == QLatin1String("--set") && hasValue && arguments[i + 1].contains(u'='))
            result.Settings.append(arguments[++i]);
        else if (a == QLatin1String("--hover") && hasValue)
            result.HoverVerse = arguments[++i].toInt();
        else if (a == QLatin1String("--menu") && hasValue)
            result.MenuVerse = arguments[++i].toInt();
        else if (a == QLatin1String("--hover-xref"))
            result.HoverXref = true;
        else if (a == QLatin1String("--popup") && hasValue)
            result.Popup = arguments[++i];
        else if (a == QLatin1String("--open") && hasValue)
            result.Open = arguments[++i];
        else if (a == QLatin1String("--state") && hasValue)
            result.State = arguments[++i];
        else if (a == QLatin1String("--list"))
            result.List = true;
        else if (a == QLatin1String("--list-open") && hasValue)
            result.ListOpen = arguments[++i];
        else if (a == QLatin1String("--list-add") && hasValue)
            result.ListAdd = arguments[++i];
        else if (a == QLatin1String("--list-save") && hasValue)
            result.ListSave = arguments[++i];
        else if (a == QLatin1String("--list-columns") && hasValue)
            result.ListColumns = arguments[++i].toInt();
        else if (a == QLatin1String("--vertical"))
            result.Vertical = true;
        else if (a == QLatin1String("--copy"))
            result.Copy = true;
        else if (a == QLatin1String("--copy-dialog"))
            result.CopyDialog = true;
        else if (a.startsWith(QLatin1String("--")))
            return false;
        else
            result.Bibles.append(a);
    }
    return true;
}

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    QApplication::processEvents();
}

void Click(QWidget* target, const QPoint& at) {
    SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// A click on the first link to a verse that is in view.
// The middle of the first link to a verse in view, in the reader's client
// coordinates.
bool FindVerseLink(TfmBibleView& view, QPoint& at) {
    TRichViewEdit& reader = view.Reader();
    for (int id = 0; id < reader.JumpCount(); ++id) {
        TRVDocument* part = nullptr;
        int itemNo = 0;
        if (!reader.GetJumpPointItem(id, part, itemNo) || part->GetItemTag(itemNo).find("ov://bible") == std::string::npos)
            continue;
        const std::optional<QRect> rect = reader.GetItemRect(*part, itemNo);
        if (!rect)
            continue;
        at = reader.DocumentToClient(rect->center());
        if (!reader.viewport()->rect().contains(at))
            continue;
        std::printf("link %s\n", part->GetItemTag(itemNo).c_str());
        return true;
    }
    return false;
}

bool ClickVerseLink(TfmBibleView& view) {
    QPoint at;
    if (!FindVerseLink(view, at))
        return false;
    Click(view.Reader().viewport(), at);
    return true;
}

// The program's hover pop-up over the first verse link in view: the mouse
// rests there until the pop-up shows; with activate it then moves onto the
// pop-up with Shift held, as a user keeps it open.
bool HoverVerseLink(QWidget& window, TfmBibleView& view, bool activate) {
    Ttips2::THost host;
    host.Bounds = [&window] { return window.frameGeometry(); };
    host.ActiveBibleView = [&view] { return &view; };
    RegisterTips2(window, host);
    auto* tips = dynamic_cast<Ttips2*>(SharedHoverPopup());
    QPoint at;
    if (!tips || !FindVerseLink(view, at))
        return false;
    bool shift = false;
    Ttips2::TDesktop desktop;
    desktop.Held = [&shift] { return shift; };
    tips->SetDesktop(desktop);
    QWidget* viewport = view.Reader().viewport();
    QCursor::setPos(viewport->mapToGlobal(at));
    SendMouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    for (int i = 0; i < 12 && !tips->isVisible(); ++i)
        QTest::qWait(100);
    if (!tips->isVisible())
        return false;
    if (activate) {
        shift = true;
        QWidget* content = tips->VisibleReader().viewport();
        const QPoint inside(content->width() / 3, content->height() / 3);
        QCursor::setPos(content->mapToGlobal(inside));
        SendMouse(content, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
        shift = false;
        QTest::qWait(300);
        if (!tips->Activated())
            return false;
    }
    return true;
}

// Drags the first column border in view.
bool DragBorder(TfmBibleView& view, int dx) {
    TRichViewEdit& reader = view.Reader();
    QWidget* viewport = reader.viewport();
    for (int y = 10; y < viewport->height(); y += 10)
        for (int x = 0; x < viewport->width(); ++x)
            if (reader.TableColumnBorderAt(QPoint(x, y)) >= 0) {
                const QPoint from(x + 2, y);
                SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
                for (int step = 1; step <= 4; ++step)
                    SendMouse(viewport, QEvent::MouseMove, from + QPoint(dx * step / 4, 0), Qt::NoButton,
                              Qt::LeftButton);
                SendMouse(viewport, QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
                return true;
            }
    return false;
}

// The tab bar: clicks on tabs, tab options and its menus, as a user opens
// them.
bool DoTabStep(TfmBibleView& view, const QString& step) {
    TBibleViewTabs& tabs = view.Tabs();
    if (step.startsWith(QLatin1String("tab-option:"))) {
        tabs.TabOption(step.mid(11).toInt());
        return true;
    }
    if (!step.startsWith(QLatin1String("tab:")))
        return false;
    const QString name = step.mid(4);
    QAction* tab = name == QLatin1String("compare") ? tabs.FindTabOfKind(BibleViewTabs::tkCompare)
                 : name == QLatin1String("list")    ? tabs.FindTabOfKind(BibleViewTabs::tkList)
                                                    : tabs.FindVolumeTab(VolumeManager()->FindByName(name));
    QToolButton* button = tab ? tabs.Bar().TabButton(tab) : nullptr;
    if (!button)
        return false;
    Click(button, QPoint(6, button->height() / 2));
    std::printf("view %d %s\n", int(view.ViewType()),
                view.CurrentVolume() ? qPrintable(view.CurrentVolume()->Name()) : "-");
    return true;
}

bool OpenTabPicker(const QString& what, TfmBibleView& view) {
    TBibleViewTabs& tabs = view.Tabs();
    QAction* checked = tabs.CheckedTab();
    if (what == QLatin1String("tabmenu") && checked) {
        QToolButton* button = tabs.Bar().TabButton(checked);
        const QPoint at(button->width() / 2, button->height() / 2);
        SendMouse(button, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        SendMouse(button, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    } else if (what == QLatin1String("sets")) {
        QToolButton* button = tabs.Bar().TabButton(tabs.FindTabOfKind(BibleViewTabs::tkCompare));
        tabs.CompareMenu().popup(button->mapToGlobal(QPoint(0, button->height())));
    } else if (what == QLatin1String("chooser")) {
        view.ParallelChooser().Execute(view.mapToGlobal(QPoint(view.width() - 120, 60)));
    } else if (what == QLatin1String("search")) {
        TBibleSearchBox& box = tabs.SearchBox();
        box.window()->activateWindow();
        box.setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(&box, QStringLiteral("k"));
    } else {
        return false;
    }
    return true;
}

// The view's keys and display options, as a user presses and chooses them.
bool DoKeyStep(TfmBibleView& view, const QString& step) {
    if (step.startsWith(QLatin1String("option:"))) {
        QAction* action = view.findChild<QAction*>(step.mid(7));
        if (!action)
            return false;
        Q_EMIT view.ViewOptionsMenu()->aboutToShow();
        action->trigger();
    } else if (step.startsWith(QLatin1String("key:"))) {
        const QKeySequence sequence(step.mid(4));
        if (sequence.isEmpty())
            return false;
        const QKeyCombination combination = sequence[0];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        BibleViewKeys::TKeyDispatcher& keys = view.KeyDispatcher();
        const auto held = std::exchange(keys.QueryModifierKeys, [modifiers] { return modifiers; });
        QWidget* reader = view.Reader().focusProxy();
        QKeyEvent press(QEvent::KeyPress, combination.key(), modifiers);
        QApplication::sendEvent(reader, &press);
        QKeyEvent release(QEvent::KeyRelease, combination.key(), modifiers);
        QApplication::sendEvent(reader, &release);
        keys.QueryModifierKeys = held;
    } else {
        return false;
    }
    QApplication::processEvents();
    std::printf(
        "view %d %s, switchable keys \"%s\"\n", int(view.ViewType()),
        view.CurrentVolume() ? qPrintable(view.CurrentVolume()->Name()) : "-",
        qPrintable(Config::Read(*GetConfigIni(), LinksSettings::kViewSwitchableKeys.For(view.IniSection()))));
    return true;
}

bool OpenViewOptions(const QString& what, TfmBibleView& view) {
    if (what == QLatin1String("keymenu")) {
        // The menu key: the context menu of the current verse.
        QCursor::setPos(view.Reader().viewport()->mapToGlobal(QPoint(40, 40)));
        return DoKeyStep(view, QStringLiteral("key:Menu")) && view.ContextMenuWidget()
            && view.ContextMenuWidget()->isVisible();
    }
    if (what != QLatin1String("viewoptions"))
        return false;
    QAction* options = view.findChild<QAction*>(QStringLiteral("cmdViewOptions"));
    QWidget* button = options ? view.ViewToolbar()->widgetForAction(options) : nullptr;
    if (!button)
        return false;
    view.ViewOptionsMenu()->popup(button->mapToGlobal(QPoint(button->width(), 0)));
    return true;
}

bool DoStep(TfmBibleView& view, const QString& step) {
    if (DoKeyStep(view, step))
        return true;
    static const std::pair<const char*, const char*> buttons[] = {
        {"back", "actBibleHistoryBack"},        {"next", "actBibleHistoryNext"},
        {"prev-book", "actBiblePrevBook"},      {"next-book", "actBibleNextBook"},
        {"prev-chapter", "actBiblePrevChapter"}, {"next-chapter", "actBibleNextChapter"},
        {"prev-verse", "actBiblePrevVerse"},    {"next-verse", "actBibleNextVerse"},
        {"zoom-in", "actBibleZoomIn"},          {"zoom-out", "actBibleZoomOut"},
        {"grab", "actGrabMode"},                {"verse-target", "actVerseTarget"},
        {"viewer-icons", "actShowHideViewerIcons"},
    };
    for (const auto& [name, actionName] : buttons) {
        if (step != QLatin1String(name))
            continue;
        QAction* action = view.findChild<QAction*>(QLatin1String(actionName));
        if (!action)
            return false;
        // The button on its bar, as the user clicks it.
        for (QToolBar* bar : view.findChildren<QToolBar*>())
            if (auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(action))) {
                button->click();
                return true;
            }
        action->trigger(); // a bar that is hidden
        return true;
    }
    if (step == QLatin1String("mouse-back") || step == QLatin1String("mouse-forward")) {
        const Qt::MouseButton button = step == QLatin1String("mouse-back") ? Qt::BackButton : Qt::ForwardButton;
        SendMouse(view.Reader().viewport(), QEvent::MouseButtonRelease, QPoint(40, 40), button, Qt::NoButton);
        return true;
    }
    if (step == QLatin1String("link"))
        return ClickVerseLink(view);
    if (DoTabStep(view, step))
        return true;
    if (step.startsWith(QLatin1String("drag:"))) {
        bool ok = false;
        const int dx = step.mid(5).toInt(&ok);
        if (!ok || !DragBorder(view, dx))
            return false;
        const std::string& widths =
            view.ViewType() == TViewType::vtSingle ? view.ColWidthsSingle
            : view.ParHorizontalAction()->isChecked() ? view.ColWidthsParallelHor
                                                      : view.ColWidthsParallelVer;
        std::printf("column widths %s\n", widths.c_str());
        return true;
    }
    return false;
}

// A cross reference of the run: taken out again at the end unless it was
// there before.
class TRunXref {
public:
    TRunXref(TBXrefs* xrefs, const TBCVR& pair) : FXrefs(xrefs), FPair(pair) {
        if (FXrefs && !FXrefs->XrefExists(FPair)) {
            FXrefs->AddXref(FPair.First, FPair.Last);
            FAdded = true;
        }
    }
    ~TRunXref() {
        if (FAdded)
            FXrefs->DeleteXref(FPair);
    }
    TRunXref(const TRunXref&) = delete;
    TRunXref& operator=(const TRunXref&) = delete;

private:
    TBXrefs* FXrefs;
    TBCVR FPair;
    bool FAdded = false;
};

// A mouse move onto the middle of the verse's first line.
void HoverOver(TfmBibleView& view, int verse) {
    TRichView& reader = view.Reader();
    const auto y = reader.GetCheckpointY(QString::fromStdString(DocumentMarkers::VerseCheckpointName(verse)));
    if (!y)
        return;
    const QPointF at(reader.viewport()->width() / 2.0,
                     reader.DocumentToClient(QPoint(0, *y)).y() + reader.fontMetrics().height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, reader.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(reader.viewport(), &move);
    QApplication::processEvents();
}

// The context menu and the hover pop-up, as a user opens them: a right
// click on the verse, a mouse move onto the first cross reference in view.
QPoint VersePoint(TfmBibleView& view, int verse) {
    TRichView& reader = view.Reader();
    const auto y = reader.GetCheckpointY(QString::fromStdString(DocumentMarkers::VerseCheckpointName(verse)));
    if (!y)
        return {-1, -1};
    return QPoint(reader.viewport()->width() / 3, reader.DocumentToClient(QPoint(0, *y)).y() + reader.fontMetrics().height() / 2);
}

bool OpenContextMenu(TfmBibleView& view, int verse) {
    const QPoint at = VersePoint(view, verse);
    if (at.y() < 0)
        return false;
    QWidget* viewport = view.Reader().viewport();
    QCursor::setPos(viewport->mapToGlobal(at));
    SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    return view.ContextMenuWidget() && view.ContextMenuWidget()->isVisible();
}

bool HoverCrossReference(TfmBibleView& view) {
    TRichViewEdit& reader = view.Reader();
    for (int id = 0; id < reader.JumpCount(); ++id) {
        TRVDocument* part = nullptr;
        int itemNo = 0;
        if (!reader.GetJumpPointItem(id, part, itemNo) || part->GetItemTag(itemNo).find("_XREF_") == std::string::npos)
            continue;
        const std::optional<QRect> rect = reader.GetItemRect(*part, itemNo);
        const QPoint at = rect ? reader.DocumentToClient(rect->center()) : QPoint(-1, -1);
        if (!reader.viewport()->rect().contains(at))
            continue;
        std::printf("hover %s\n", part->GetItemTag(itemNo).c_str());
        QCursor::setPos(reader.viewport()->mapToGlobal(at));
        SendMouse(reader.viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        return true;
    }
    return false;
}

// Opens one of the pickers as a user would, for the screenshot.
bool OpenPicker(const QString& what, QWidget& window, TVerseSelectEdit& box, TfmBibleTree& tree) {
    const auto move = [](QWidget* target, const QPoint& global) {
        QMouseEvent event(QEvent::MouseMove, target->mapFromGlobal(QPointF(global)), QPointF(global),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    if (what == QLatin1String("list")) {
        box.setFocus();
        QTest::keyClicks(&box, QStringLiteral("jo"));
        QTest::keyClick(&box, Qt::Key_Down);
    } else if (what == QLatin1String("menu")) {
        TBibleMenu& menu = box.BibleMenu();
        menu.Popup(box.mapToGlobal(QPoint(0, box.height())));
        move(menu.LevelWindow(0), menu.EntryRect(0, 42).center());
        move(menu.LevelWindow(0), menu.EntryRect(1, 2).center());
        move(menu.LevelWindow(0), menu.EntryRect(2, 15).center());
    } else if (what == QLatin1String("palette")) {
        tree.SelectReference(MakeBCV(19, 119, 1));
        const QModelIndex chapter = tree.Tree().currentIndex().parent();
        tree.Tree().scrollTo(chapter);
        QTest::mouseClick(tree.Tree().viewport(), Qt::RightButton, Qt::NoModifier,
                          tree.Tree().visualRect(chapter).topLeft() + QPoint(4, 4));
    } else if (what == QLatin1String("addverse")) {
        TfrmAddVerse& popup = TfrmAddVerse::EnsureCreated();
        popup.ShowAt(&window, window.mapToGlobal(QPoint(300, 200)));
        QApplication::processEvents();
        QTest::keyClicks(&popup.Edit(), QStringLiteral("jn 3"));
    } else {
        std::fprintf(stderr, "bibleview: nothing to open named \"%s\"\n", qPrintable(what));
        return false;
    }
    return true;
}

// The selected verses of the view, else its current verse.
TBCVR RangeToCopy(TfmBibleView& view) {
    const TBCVR selected = view.GetSelectedRange();
    return selected.First ? selected : VerseIndexToBCVR(view.VerseAbsolute());
}

void OpenCopyDialog(TfmBibleView& view, bool modal) {
    TfrmCopyVerses& dialog = CopyVersesDialog();
    dialog.Prepare(RangeToCopy(view), view.CurrentVolume(), view.IniSection(), VolumeManager()->GetVisibleByTitle());
    dialog.SetLists({}, {});
    if (modal)
        dialog.exec();
    else
        dialog.show();
}

void CopyCurrentVerse(TfmBibleView& view) {
    const CopyVerses::TKeyboardCopyScope keyboard;
    CopyVerses::CopyVerseRange({view.CurrentVolume()}, VerseIndexToBCVR(view.VerseAbsolute()), true, true);
}

void AddCopyCommands(TfmBibleView& view) {
    InstallCopyVersesDialog();
    CopyVerses::TCopyVerseHooks hooks = CopyVerses::SetCopyVerseHooks({});
    hooks.ActiveViewSection = [&view] { return view.IniSection(); };
    CopyVerses::SetCopyVerseHooks(std::move(hooks));
    QAction* dialog = view.ViewToolbar()->addAction(QStringLiteral("Copy verses..."));
    dialog->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    QObject::connect(dialog, &QAction::triggered, &view, [&view] { OpenCopyDialog(view, true); });
    QAction* verse = view.ViewToolbar()->addAction(QStringLiteral("Copy verse"));
    QObject::connect(verse, &QAction::triggered, &view, [&view] { CopyCurrentVerse(view); });
}

// The List tab's options; false when one cannot be done.
bool RunListOptions(TfmBibleView& view, const TArguments& arguments) {
    if (!arguments.List && arguments.ListOpen.isEmpty() && arguments.ListAdd.isEmpty() && arguments.ListSave.isEmpty()
        && arguments.ListColumns <= 0)
        return true;
    view.EnsureVerseList(false);
    auto* list = dynamic_cast<TfmVerseList*>(view.VerseList());
    if (!list)
        return false;
    TVerseListCore& core = list->Core();
    if (!arguments.ListOpen.isEmpty()) {
        core.EnsureTitles();
        const int index = core.FindTitle(arguments.ListOpen);
        if (index < 0) {
            std::fprintf(stderr, "bibleview: no verse list titled \"%s\"\n", qPrintable(arguments.ListOpen));
            return false;
        }
        core.SelectorChanged(index, arguments.ListOpen);
    }
    if (arguments.ListColumns > 0)
        core.SetColumns(arguments.ListColumns);
    for (const QString& ref : arguments.ListAdd.split(u';', Qt::SkipEmptyParts)) {
        int16_t first = 0, last = 0;
        if (!Utils::RefTextToVerseIndexes(ref.trimmed(), first, last)) {
            std::fprintf(stderr, "bibleview: \"%s\" is no reference\n", qPrintable(ref));
            return false;
        }
        view.AddRangeToList(VerseIndexesToBCVR(first, last > first ? last : 0), view.DefaultVolume());
    }
    if (!arguments.ListSave.isEmpty()) {
        const QString title = arguments.ListSave;
        core.AskTitle = [title](const QString&, const QString&, QString& text) {
            text = title;
            return true;
        };
        if (!core.Save())
            return false;
    }
    QApplication::processEvents();
    list->SelectEntry(core.Current(), true);
    std::printf("verse list %d: %d entries\n", list->GetListId(), int(core.Entries().size()));
    std::fflush(stdout);
    return true;
}

int Run(QApplication& app, const TArguments& arguments) {
    TVolumeManager& manager = CreateVolumeManager();
    if (manager.Count() == 0) {
        std::fprintf(stderr, "bibleview: no Bible found\n");
        return 1;
    }
    TVolumes shown;
    for (const QString& name : arguments.Bibles) {
        TVolumePtr volume = manager.FindByName(name);
        if (!volume) {
            std::fprintf(stderr, "bibleview: no Bible named \"%s\"\n", qPrintable(name));
            return 2;
        }
        shown.push_back(volume);
    }
    if (shown.empty())
        shown.push_back(manager.DefaultVolume());

    int16_t first = 1, last = 0;
    if (!arguments.Ref.isEmpty() && !Utils::RefTextToVerseIndexes(arguments.Ref, first, last)) {
        std::fprintf(stderr, "bibleview: \"%s\" is no reference\n", qPrintable(arguments.Ref));
        return 2;
    }
    Config::Write(*GetConfigIni(), LinksSettings::kViewParVertical.For(Section), arguments.Vertical);
    for (const QString& setting : arguments.Settings) {
        const qsizetype equals = setting.indexOf(u'=');
        GetConfigIni()->WriteString(Section, setting.left(equals), setting.mid(equals + 1));
    }

    std::unique_ptr<TRunXref> xref;
    if (!arguments.Xref.isEmpty()) {
        const QStringList ends = arguments.Xref.split(u'=');
        int16_t from = 0, to = 0, unused = 0;
        if (ends.size() != 2 || !Utils::RefTextToVerseIndexes(ends[0], from, unused)
            || !Utils::RefTextToVerseIndexes(ends[1], to, unused)) {
            std::fprintf(stderr, "bibleview: \"%s\" is no pair of references\n", qPrintable(arguments.Xref));
            return 2;
        }
        xref = std::make_unique<TRunXref>(shown.front()->GetXrefs(), TBCVR{VerseIndexToBCV(from), VerseIndexToBCV(to)});
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bible view"));
    auto* splitter = new QSplitter(&window);
    auto* tree = new TfmBibleTree(splitter);
    auto* right = new QWidget(splitter);
    auto* box = new TVerseSelectEdit(right);
    auto* viewHolder = new TfmBibleView(right);
    TfmBibleView& view = *viewHolder;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(box);
    rightLayout->addWidget(viewHolder);
    splitter->setSizes({180, 720});
    auto* windowLayout = new QHBoxLayout(&window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(splitter);

    view.SetIniSection(Section);
    view.ApplyColors();
    view.BuildTabBar(manager.Volumes(), manager.DefaultVolume());
    (arguments.Vertical ? view.ParVerticalAction() : view.ParHorizontalAction())->setChecked(true);
    // The reference box and the tree move the view, in the Bible it shows.
    const auto showReference = [&view](TBCV bcv) {
        const int chapter = std::max(1, BCVChapter(bcv)), verse = std::max(1, BCVVerse(bcv));
        const int index = GlobalUtils::BookChapterVerseToVerseIndex(BCVBook(bcv), chapter, verse);
        if (index > 0)
            view.ShowVerseAbsolute(index);
    };
    const auto module = [&view]() -> const TBibleModule* {
        return view.CurrentVolume() ? &view.CurrentVolume()->Module() : nullptr;
    };
    box->OnPopulate = [module](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
        TBCVR range;
        int chapter = 0, verse = 0;
        TTypedReferences::ParseTypedReference(text, module(), range, false, chapter, verse, items);
    };
    box->OnSelectedItem = [module, showReference](TVerseSelectEdit& edit, const TTypedProposals& items,
                                                  int index) {
        TBCVR range;
        TTypedReferences::GetCompletionRange(items, index, range, false, module());
        if (range.First) {
            showReference(range.First);
            edit.SelectAllLater();
        }
    };
    box->SetOnVerseClick([showReference](TVerseSelectEdit&, int book, int chapter, int verse) {
        showReference(MakeBCV(book, chapter, verse));
    });
    tree->OnShowBCV = [showReference](TfmBibleTree&, TBCV bcv) { showReference(bcv); };
    tree->SetVolume(shown.front());
    tree->SetTreeMode(TfmBibleTree::tmWholeBible);

    AddCopyCommands(view);
    // The program's hover pop-up, made when a view first needs it.
    Ttips2::THost tipsHost;
    tipsHost.Bounds = [&window] { return window.frameGeometry(); };
    tipsHost.ActiveBibleView = [&view] { return &view; };
    RegisterTips2(window, tipsHost);
    window.resize(1000, 640);
    window.show();
    QApplication::processEvents();
    const TVsRefArray refs = VerseIndexToVsRefArray(first);
    // The state of the last run; what the command line names still goes.
    std::unique_ptr<TTntMemIniFileEx> state;
    if (!arguments.State.isEmpty()) {
        state = std::make_unique<TTntMemIniFileEx>(arguments.State);
        view.LoadState(*state, Section);
        if (arguments.Vertical)
            view.ParVerticalAction()->setChecked(true);
    }
    const bool named = !arguments.Ref.isEmpty() || !arguments.Bibles.isEmpty();
    if (!state || named || view.VerseAbsolute() < 1 || (!view.CurrentVolume() && view.ViewType() == TViewType::vtSingle)) {
        if (shown.size() > 1)
            view.ShowParallel(refs, shown, {});
        else
            view.ShowChapter(refs, shown.front());
    }
    tree->SelectReference(VerseIndexToBCV(std::max(1, view.VerseAbsolute())));
    // Written however the run ends.
    struct TStateWriter {
        TfmBibleView& View;
        TTntMemIniFileEx* Ini;
        ~TStateWriter() {
            if (!Ini)
                return;
            View.SaveState(*Ini, Section);
            Ini->UpdateFile();
        }
    } stateWriter{view, state.get()};

    for (const QString& step : arguments.Steps) {
        QApplication::processEvents();
        if (!DoStep(view, step)) {
            std::fprintf(stderr, "bibleview: cannot do \"%s\"\n", qPrintable(step));
            return 2;
        }
        QApplication::processEvents();
        std::printf("%s: %s\n", qPrintable(step),
                    qPrintable(GlobalUtils::VerseIndexRangeToDisplayText(view.VerseAbsolute(), 1)));
    }
    std::fflush(stdout);
    if (!RunListOptions(view, arguments))
        return 2;

    if (arguments.Copy)
        CopyCurrentVerse(view);
    if (arguments.CopyDialog)
        OpenCopyDialog(view, arguments.Screenshot.isEmpty());
    if (!arguments.Screenshot.isEmpty()) {
        QApplication::processEvents();
        view.ScrollToCurrentVerse();
        // The background picture, read and drawn after the first paint,
        // comes by itself; the text is there meanwhile.
        if (!arguments.ReadingScreenshot.isEmpty()) {
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            std::printf("background: %s\n", RvBackgroundWaiting(view.Reader())          ? "waiting"
                                            : view.Reader().BackgroundBitmap().isNull() ? "none"
                                                                                        : "shown");
            std::fflush(stdout);
            if (!window.grab().save(arguments.ReadingScreenshot))
                return 1;
        }
        while (RvBackgroundWaiting(view.Reader()))
            QTest::qWait(20);
        QApplication::processEvents();
        if (arguments.HoverVerse > 0)
            HoverOver(view, arguments.HoverVerse);
        bool saved = false;
        if (arguments.CopyDialog) {
            saved = CopyVersesDialog().grab().save(arguments.Screenshot);
            CopyVersesDialog().hide();
        } else if (arguments.MenuVerse > 0 || arguments.HoverXref) {
            if ((arguments.MenuVerse > 0 && !OpenContextMenu(view, arguments.MenuVerse))
                || (arguments.HoverXref && !HoverCrossReference(view)))
                return 2;
            // The pop-up shows after its delay.
            for (int i = 0; i < 20; ++i) {
                QApplication::processEvents();
                QTest::qWait(50);
            }
            saved = QApplication::primaryScreen()->grabWindow(0).save(arguments.Screenshot);
        } else if (!arguments.Popup.isEmpty()) {
            if (!HoverVerseLink(window, view, arguments.Popup == QLatin1String("activated")))
                return 2;
            saved = QApplication::primaryScreen()->grabWindow(0).save(arguments.Screenshot);
        } else if (arguments.Open.isEmpty()) {
            saved = window.grab().save(arguments.Screenshot);
        } else {
            if (!OpenTabPicker(arguments.Open, view) && !OpenViewOptions(arguments.Open, view)
                && !OpenPicker(arguments.Open, window, *box, *tree))
                return 2;
            for (int i = 0; i < 5; ++i) {
                QApplication::processEvents();
                QTest::qWait(50);
            }
            saved = QApplication::primaryScreen()->grabWindow(0).save(arguments.Screenshot);
        }
        CopyVerses::RenderPendingCopyForExit();
        return saved ? 0 : 1;
    }
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    // The program's own command line is the executable alone.
    const std::unique_ptr<TProgramGlobals> globals = TProgramGlobals::Start(1, argv);
    if (!globals)
        return 1;
    QApplication app(argc, argv);
    TArguments arguments;
    if (!ParseArguments(QApplication::arguments(), arguments)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    int result = 0;
    TStoreMarkupModules markupModules;
    // The program's window for choosing Bibles, as program/ installs it.
    const TScopedHook<TSelectBiblesFactory> chooser(
        SetSelectBiblesFactory, [](const TVolumes& all) -> std::unique_ptr<ISelectBibles> {
            return std::make_unique<TfrmSelectBibles>(all);
        });
    try {
        TConsoleStartup startup;
        const TScopedHook<IStartupServices*> registered(SetStartupServices, &startup);
        TFileManager::Initialize();
        CreateUserDataManager();
        CreateModuleManager();
        SetMarkupModules(&markupModules);
        result = Run(app, arguments);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    SetMarkupModules(nullptr);
    FreeVolumeManager();
    FreeModuleManager();
    FreeUserDataManager();
    TFileManager::Finalize();
    // The exit save while the application object can still show a message.
    globals->Finalize();
    // A background picture still being read does not outlive the
    // application it draws with.
    if (!RvEndBackgroundDrawings(2000)) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
