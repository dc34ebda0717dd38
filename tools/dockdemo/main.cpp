// dockdemo [--config FILE] [--screenshot PNG] [--scheme N] [--selftest]: a window laid
// out as the main window (five multi-docks with sample panels, toolbars
// around them, the bookmarks toolbar in the centre's own area) to drag,
// float and dock back. The arrangement is kept in the settings file
// (default: dockdemo.ini in the user's configuration folder) and restored at
// the next start.
//
// The window menu offers the places of each dock as cells, as the panels'
// "Dock to" menus do: the dock guide shows where the pointed cell would put
// the panel.
//
// The view panels are the main window's: each kind has its caption colour and
// its group of which one panel is active, in the caption scheme of the
// settings ([general] "caption.color.scheme3") or the one --scheme gives;
// every panel's window menu changes it.
//
// --screenshot draws the screen (the window, a floating panel, a panel
// being dragged over a dock, the dock guide over a view; with --scheme the
// window alone, to show the captions) into the picture and ends; --selftest drags
// panels between docks, floats them and docks them back, and reports
// whether every step kept the order. Neither writes the settings file.
//
// dockdemo --bible [--steps LIST] [--screenshot PNG]: the main window's
// views' host with real Bible views over the Bibles the program finds (the
// sample Bible among them), and "New bible view" and "Close Bible view" in
// its menu. The steps, separated by commas, run first: "new" makes a view,
// "close" closes the active one, "ref=TEXT" shows the reference in the
// active one. With --screenshot the window is drawn after each step into
// PNG with "-" and the step's number before the extension, and the tool
// ends. The views use the program's settings, and leave nothing in its file:
// the settings are dropped, not saved, at the end.

#include "bibleview/uFmBibleView.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "markup/links/StoreMarkupModules.h"
#include "platform/docking/DockPositions.h"
#include "platform/docking/DockToolbar.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/FloatingWindow.h"
#include "platform/docking/GlowLabel.h"
#include "platform/docking/MenuItems.h"
#include "platform/docking/MultiDock.h"
#include "platform/docking/PlatformChoice.h"
#include "shell/ActionList.h"
#include "shell/api/ShellViews.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uFrmDockGuide.h"
#include "store/StartupServices.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TVolumeManager.h"
#include "tools/support/ConsoleStartup.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWindow>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

const QString Prefix = QStringLiteral("tlbx.");

const char* const Genesis =
    "1 In the beginning God created the heaven and the earth.\n"
    "2 And the earth was without form, and void; and darkness was upon the face of the deep. "
    "And the Spirit of God moved upon the face of the waters.\n"
    "3 And God said, Let there be light: and there was light.\n"
    "4 And God saw the light, that it was good: and God divided the light from the darkness.\n"
    "5 And God called the light Day, and the darkness he called Night. "
    "And the evening and the morning were the first day.";

const char* const John =
    "16 For God so loved the world, that he gave his only begotten Son, that whosoever believeth in "
    "him should not perish, but have everlasting life.\n"
    "17 For God sent not his Son into the world to condemn the world; but that the world through him "
    "might be saved.";

void ProcessEventsFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class TDemoWindow : public QMainWindow {
public:
    explicit TDemoWindow(const QString& settingsFile, bool saveAtClose)
        : FSettings(std::make_unique<TTntMemIniFile>(settingsFile)), FSaveAtClose(saveAtClose) {
        setObjectName(QStringLiteral("MainReaderForm"));
        setWindowTitle(QStringLiteral("Orvanto docking demo"));
        TTbxDockablePanelEx::SetClassSettings(FSettings.get());
        BuildDocks();
        BuildPanels();
        BuildToolbars();
        statusBar()->showMessage(QStringLiteral("Drag a caption to float a panel; drop it on a dock to dock it; "
                                                "double-click a caption to float it or dock it back."));
        RestoreFormPlacement(this, FSettings.get(), QStringLiteral("general"), true);
        LoadDockPositions(this, *FSettings, Prefix);
    }

    ~TDemoWindow() override { TTbxDockablePanelEx::SetClassSettings(nullptr); }

    TMultiDock* Dock(const QString& name) const { return findChild<TMultiDock*>(name); }
    TDockablePanel* Panel(const QString& name) const {
        for (TDockablePanel* panel : TDockablePanel::AllPanels())
            if (panel->objectName() == name)
                return panel;
        return nullptr;
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (FSaveAtClose) {
            SaveFormPlacement(this, FSettings.get(), QStringLiteral("general"));
            SaveDockPositions(this, *FSettings, Prefix);
            try {
                FSettings->UpdateFile();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "dockdemo: the settings were not saved: %s\n", e.what());
            }
        }
        QMainWindow::closeEvent(event);
    }

private:
    TMultiDock* MakeDock(TDockPosition position, const char* name, QWidget* parent) {
        auto* dock = new TMultiDock(position, parent);
        dock->setObjectName(QLatin1String(name));
        return dock;
    }

    void BuildDocks() {
        auto* central = new QWidget(this);
        auto* column = new QVBoxLayout(central);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(MakeDock(TDockPosition::dpTop, "mdckTop", central));
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        column->addLayout(row, 1);
        row->addWidget(MakeDock(TDockPosition::dpLeft, "mdckLeft", central));
        FBibleMain = new QMainWindow(central);
        FBibleMain->setWindowFlags(Qt::Widget);
        FBibleMain->setObjectName(QStringLiteral("pnlBibleMain"));
        TMultiDock* main = MakeDock(TDockPosition::dpClient, "mdckMain", FBibleMain);
        FBibleMain->setCentralWidget(main);
        row->addWidget(FBibleMain, 1);
        row->addWidget(MakeDock(TDockPosition::dpRight, "mdckRight", central));
        column->addWidget(MakeDock(TDockPosition::dpBottom, "mdckBottom", central));
        setCentralWidget(central);

        // A floating panel docks into the centre only from its middle: the
        // outer eighth on each side belongs to the docks around it.
        main->OnRequestDock = [this](TMultiDock&, TDockablePanel& panel, const QPoint& pointer) {
            if (!panel.Floating())
                return true;
            const QRect area(FBibleMain->mapToGlobal(QPoint(0, 0)), FBibleMain->size());
            const int dx = area.width() / 8;
            const int dy = area.height() / 8;
            return area.adjusted(dx, dy, -dx, -dy).contains(pointer);
        };
    }

    TDockablePanel* AddPanel(const char* name, const QString& caption, QWidget* client, const char* dock,
                             int width = 220, int height = 200) {
        auto* panel = new TTbxDockablePanelEx(this, nullptr);
        panel->setObjectName(QLatin1String(name));
        // The colours and groups the main window gives its kinds of view.
        struct TKindLook {
            const char* Prefix;
            int Group;
            TColor Color;
        };
        static const TKindLook looks[] = {{"_bible_view_dock_", 2, RGB(186, 224, 237)},
                                          {"_book_view_dock_", 3, RGB(230, 123, 50)},
                                          {"_search_view_dock_", 1, RGB(211, 239, 184)},
                                          {"_book_search_view_dock_", 4, RGB(168, 87, 118)}};
        for (const TKindLook& look : looks) {
            if (!panel->objectName().startsWith(QLatin1String(look.Prefix)))
                continue;
            panel->SetGroupIndex(look.Group);
            panel->SetCaptionColor(look.Color);
        }
        panel->SetCaption(caption);
        panel->SetClient(client);
        panel->SetDockedWidth(width);
        panel->SetDockedHeight(height);
        panel->MinimizeButton()->setVisible(true);
        panel->MaximizeButton()->setVisible(true);
        Dock(QLatin1String(dock))->InsertPanel(panel);
        return panel;
    }

    static QTextEdit* Text(const char* text) {
        auto* edit = new QTextEdit;
        edit->setPlainText(QString::fromUtf8(text));
        return edit;
    }

    void BuildPanels() {
        auto* tree = new QTreeWidget;
        tree->setHeaderHidden(true);
        for (const char* book : {"Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Matthew", "Mark",
                                 "Luke", "John", "Acts"})
            tree->addTopLevelItem(new QTreeWidgetItem(QStringList(QLatin1String(book))));
        AddPanel("_dck_panel_bible_tree", QStringLiteral("Bible tree (F8)"), tree, "mdckLeft", 200, 260);
        auto* results = new QListWidget;
        results->addItems({QStringLiteral("Gen. 1:3"), QStringLiteral("Gen. 1:4"), QStringLiteral("Gen. 1:5")});
        AddPanel("_search_view_dock_1", QStringLiteral("Bible Search view [1]"), results, "mdckLeft", 200, 200);
        AddPanel("_bible_view_dock_1", QStringLiteral("Bible view"), Text(Genesis), "mdckMain", 400, 300);
        AddPanel("_bible_view_dock_2", QStringLiteral("Bible view"), Text(John), "mdckMain", 400, 200);
        AddPanel("_book_view_dock_1", QStringLiteral("Book view [1]"),
                 Text("LIGHT. That which makes things visible; the first of the works of creation."), "mdckRight",
                 240, 300);
        AddPanel("_book_view_dock_2", QStringLiteral("Book view [2]"),
                 Text("Commentary on Genesis 1: the order of the six days."), "mdckBottom", 400, 140);
        AddPanel("_book_search_view_dock_1", QStringLiteral("Book Search view [1]"), new QListWidget, "mdckBottom",
                 300, 140);
        AddPanel("_reading_plan_dock_1", QStringLiteral("Reading plan"),
                 Text("Day 1: Genesis 1-3. Day 2: Genesis 4-7."), "mdckTop", 500, 90);
    }

    QIcon StandardIcon(QStyle::StandardPixmap which) const { return style()->standardIcon(which); }

    void BuildToolbars() {
        auto* mainMenu = new TMenuBarToolbar(QStringLiteral("Main menu"), this);
        mainMenu->setObjectName(QStringLiteral("tlbxMainMenu"));
        addToolBar(Qt::TopToolBarArea, mainMenu);
        QMenu* file = mainMenu->MenuBar()->addMenu(QStringLiteral("&File"));
        QAction* quit = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
        quit->setShortcut(QKeySequence::Quit);
        QMenu* view = mainMenu->MenuBar()->addMenu(QStringLiteral("&View"));
        QMenu* window = mainMenu->MenuBar()->addMenu(QStringLiteral("&Window"));
        QObject::connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowMenu(window); });
        QObject::connect(window, &QMenu::aboutToHide, this, [] {
            if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
                guide->HideGuide();
        });

        auto* app = new TDockToolbar(QStringLiteral("View options"), this);
        app->setObjectName(QStringLiteral("tlbxApp"));
        app->addAction(StandardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
        app->addAction(StandardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
        QAction* copy = app->addAction(StandardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Copy"));
        TDockToolbar::SetSelectiveCaption(copy, true);
        auto* layouts = new QMenu(this);
        for (int i = 1; i <= 3; ++i) {
            QAction* item = layouts->addAction(QStringLiteral("User layout %1").arg(i));
            SetItemRadioGroup(item, 1);
            SetItemTag(item, i);
        }
        layouts->actions().first()->setChecked(true);
        SetItemBold(layouts->actions().first(), true);
        auto* layout = new QAction(StandardIcon(QStyle::SP_FileDialogListView), QStringLiteral("Layout"), this);
        TDockToolbar::SetSelectiveCaption(layout, true);
        AddSplitButton(app, layout, layouts);
        // As the main window does: images only on the sides.
        app->OnDockChanging = [](TDockToolbar& bar, Qt::ToolBarArea area, bool floating) {
            const bool side = !floating && (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea);
            bar.SetDisplayMode(side ? TToolbarDisplayMode::tbdmImageOnly : TToolbarDisplayMode::tbdmSelectiveCaption);
        };
        addToolBar(Qt::TopToolBarArea, app);

        auto* verseRef = new TDockToolbar(QStringLiteral("Verse reference"), this);
        verseRef->setObjectName(QStringLiteral("tlbxVerseRef"));
        auto* box = new QLineEdit;
        box->setPlaceholderText(QStringLiteral("Verse reference (F4)"));
        box->setFixedWidth(180);
        verseRef->addWidget(box);
        verseRef->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        addToolBar(Qt::TopToolBarArea, verseRef);

        auto* bookmarks = new TDockToolbar(QStringLiteral("Bookmarks"), FBibleMain);
        bookmarks->setObjectName(QStringLiteral("tlbxBkm"));
        for (int i = 1; i <= 10; ++i)
            bookmarks->addAction(QString::number(i % 10));
        FBibleMain->addToolBar(Qt::LeftToolBarArea, bookmarks);

        for (QToolBar* bar : {static_cast<QToolBar*>(mainMenu), static_cast<QToolBar*>(app),
                              static_cast<QToolBar*>(verseRef), static_cast<QToolBar*>(bookmarks)})
            view->addAction(bar->toggleViewAction());
        view->addSeparator();
        for (TDockablePanel* panel : TDockablePanel::AllPanels()) {
            if (panel->OwnerForm() != this)
                continue;
            QAction* item = view->addAction(panel->Caption() + QStringLiteral(" (") + panel->objectName() + u')');
            item->setCheckable(true);
            QObject::connect(view, &QMenu::aboutToShow, item, [item, panel] { item->setChecked(panel->Shown()); });
            QObject::connect(item, &QAction::triggered, panel, [panel](bool on) { panel->setVisible(on); });
        }
    }

    // The window menu: where each kind of dock takes a panel, as cells.
    void FillWindowMenu(QMenu* menu) {
        menu->clear();
        TDockablePanel* target = Panel(QStringLiteral("_book_view_dock_1"));
        auto* title = new TLabelItem(menu);
        title->SetCaption(QStringLiteral("Dock \"Book view [1]\" to"));
        title->SetGlowColor(TColor(0xF0CAA6));
        menu->addAction(title);
        for (const char* name : {"mdckLeft", "mdckRight", "mdckTop", "mdckBottom", "mdckMain"}) {
            TMultiDock* dock = Dock(QLatin1String(name));
            auto* cells = new TCellPalette(menu);
            cells->SetGrid(dock->PanelCount() + 1, 1);
            cells->OnDrawCell = [dock, target](TCellPalette&, QPainter& canvas, int index, bool hot,
                                               const QRect& cell) {
                if (hot)
                    TfrmDockGuide::Instance()->ShowAt(dock->DropTargetRect(index, target));
                canvas.fillRect(cell.adjusted(2, 2, -2, -2), hot ? QColor(Qt::yellow) : QColor(230, 230, 230));
                canvas.setPen(Qt::blue);
                canvas.drawRect(cell.adjusted(2, 2, -3, -3));
                canvas.drawText(cell, Qt::AlignCenter,
                                index < dock->PanelCount() ? QString::number(index + 1) : QStringLiteral("+"));
            };
            cells->OnCellClick = [dock, target](TCellPalette&, int index) {
                if (target) {
                    dock->BeginUpdate();
                    target->DockTo(dock, index);
                    dock->EndUpdate();
                }
            };
            auto* label = new TLabelItem(menu);
            label->SetCaption(QLatin1String(name));
            menu->addAction(label);
            menu->addAction(cells);
        }
        menu->addSeparator();
        auto* rename = new TEditItem(menu);
        rename->SetEditCaption(QStringLiteral("Rename to:"));
        rename->SetText(target ? target->Caption() : QString());
        rename->OnAcceptText = [target](TEditItem&, QString& text) {
            if (!target || text.trimmed().isEmpty())
                return false;
            target->SetCaption(text);
            return true;
        };
        menu->addAction(rename);
    }

    std::unique_ptr<TTntMemIniFile> FSettings;
    bool FSaveAtClose;
    QMainWindow* FBibleMain = nullptr;
};

// The whole screen as the window system shows it; where the platform has
// no screen to read, the windows of the program drawn where they stand.
QImage Screenshot(const QList<QWidget*>& windows) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap shot = screen->grabWindow(0);
    if (!shot.isNull() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        return shot.toImage();
    QImage image(screen->geometry().size(), QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QPainter painter(&image);
    for (QWidget* window : windows)
        if (window->isVisible())
            painter.drawPixmap(window->geometry().topLeft(), window->grab());
    return image;
}

QPoint CenterOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// Drags the panel by its caption to the pointer and drops it there.
void Drag(TDockablePanel* panel, const QPoint& to) {
    const QPoint from = CenterOf(panel->CaptionBar());
    panel->BeginDrag(from);
    ProcessEventsFor(30);
    panel->DragMove((from + to) / 2);
    ProcessEventsFor(30);
    panel->EndDrag(to);
    ProcessEventsFor(50);
}

QStringList Names(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* name : names)
        out << QLatin1String(name);
    return out;
}

QStringList Order(const TMultiDock* dock) {
    QStringList names;
    for (const TDockablePanel* panel : dock->Panels())
        names << panel->objectName();
    return names;
}

int SelfTest(TDemoWindow& window) {
    int passed = 0;
    int failed = 0;
    const auto check = [&](bool ok, const char* what) {
        std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
        ++(ok ? passed : failed);
    };
    TMultiDock* left = window.Dock(QStringLiteral("mdckLeft"));
    TMultiDock* right = window.Dock(QStringLiteral("mdckRight"));
    TMultiDock* main = window.Dock(QStringLiteral("mdckMain"));
    TDockablePanel* tree = window.Panel(QStringLiteral("_dck_panel_bible_tree"));
    TDockablePanel* book = window.Panel(QStringLiteral("_book_view_dock_1"));
    const QStringList leftBefore = Order(left);

    // The tree onto the lower half of the book view: after it.
    Drag(tree, book->mapToGlobal(QPoint(book->width() / 2, book->height() * 3 / 4)));
    check(Order(right) == Names({"_book_view_dock_1", "_dck_panel_bible_tree"}),
          "a panel dragged onto the lower half of another docks after it");
    check(!left->Panels().contains(tree), "the panel left its dock");

    // Back to the top of the left column.
    TDockablePanel* first = left->Panel(0);
    Drag(tree, first->mapToGlobal(QPoint(first->width() / 2, 3)));
    check(Order(left) == Names({"_dck_panel_bible_tree"}) + leftBefore.mid(1),
          "dragged back, it stands first again");

    // Floating: dropped on the centre's outer eighth, which the centre
    // refuses; then docked back by a double-click's toggle.
    const QPoint rim = main->mapToGlobal(QPoint(main->width() / 2, 4));
    Drag(book, rim);
    check(book->Floating() && book->FloatingWindow()->isVisible(), "a panel dropped where no dock takes it floats");
    check(book->FloatingWindow()->geometry().contains(rim), "the floating window follows the pointer");
    book->SetFloating(false);
    check(!book->Floating() && Order(right) == Names({"_book_view_dock_1"}),
          "a floating panel docks back into its last dock");

    // Into the middle of the centre.
    Drag(book, main->mapToGlobal(main->rect().center()));
    check(book->CurrentDock() == main, "a panel dropped in the middle of the centre docks there");
    book->DockTo(right, 0);

    std::printf("dockdemo: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

// --- Bible views ---------------------------------------------------------------------------

// The active Bible view's panel is closed as the user closes it.
void CloseActiveBibleView(TMainReaderForm& form) {
    IBibleView* view = form.Views().ActiveBibleView();
    if (!view && !form.Views().BibleViews().isEmpty())
        view = form.Views().BibleViews().last();
    if (TTbxDockablePanelEx* panel = view ? TViewHost::PanelOf(view->Frame()) : nullptr)
        panel->close();
}

bool RunStep(TMainReaderForm& form, const QString& step) {
    if (step == QLatin1String("new")) {
        form.Actions().Action("actNewBibleView")->trigger();
        return true;
    }
    if (step == QLatin1String("close")) {
        CloseActiveBibleView(form);
        return true;
    }
    if (step.startsWith(QLatin1String("ref="))) {
        auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        int16_t first = 1, last = 0;
        if (!view || !Utils::RefTextToVerseIndexes(step.mid(4), first, last))
            return false;
        view->ShowVerseAbsolute(first);
        return true;
    }
    return false;
}

// The picture of step n: "shot.png" -> "shot-n.png".
QString StepPicture(const QString& picture, int n) {
    const QFileInfo info(picture);
    const QString stem = info.path() + u'/' + info.completeBaseName() + u'-' + QString::number(n);
    return info.suffix().isEmpty() ? stem : stem + u'.' + info.suffix();
}

int RunBibleViews(QApplication& app, const QString& steps, const QString& screenshot) {
    TMainReaderForm form(*GetConfigIni());
    auto* menu = form.menuBar()->addMenu(QStringLiteral("&Views"));
    menu->addAction(form.Actions().Action("actNewBibleView"));
    menu->addAction(QStringLiteral("Close Bible view"), &form, [&form] { CloseActiveBibleView(form); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Quit"), &form, &QWidget::close)->setShortcut(QKeySequence::Quit);
    form.resize(1100, 760);
    form.show();
    ProcessEventsFor(200);

    int n = 0;
    for (const QString& raw : steps.split(u',', Qt::SkipEmptyParts)) {
        const QString step = raw.trimmed();
        if (!RunStep(form, step)) {
            std::fprintf(stderr, "dockdemo: cannot run the step \"%s\"\n", qPrintable(step));
            return 2;
        }
        // The closed panel goes, the window lays itself out.
        ProcessEventsFor(300);
        ++n;
        if (screenshot.isEmpty())
            continue;
        const QString picture = StepPicture(screenshot, n);
        if (!Screenshot({&form}).save(picture)) {
            std::fprintf(stderr, "dockdemo: cannot write %s\n", qPrintable(picture));
            return 1;
        }
        std::printf("%s: %s, %lld Bible view(s)\n", qPrintable(picture), qPrintable(step),
                    static_cast<long long>(form.Views().BibleViews().size()));
    }
    return screenshot.isEmpty() ? app.exec() : 0;
}

// The store and the Bible-view factory around the views' host.
int RunBibleMode(QApplication& app, const QString& steps, const QString& screenshot) {
    int result = 0;
    TStoreMarkupModules markupModules;
    TConsoleStartup startup(QStringLiteral("dockdemo: "));
    const TScopedHook<IStartupServices*> registered(SetStartupServices, &startup);
    TViewFactories factories;
    factories.BibleView = MakeBibleView;
    const TViewFactories previous = RegisterViewFactories(factories);
    try {
        TFileManager::Initialize();
        CreateModuleManager();
        SetMarkupModules(&markupModules);
        if (CreateVolumeManager().Count() == 0) {
            std::fprintf(stderr, "dockdemo: no Bible found\n");
            result = 1;
        } else {
            result = RunBibleViews(app, steps, screenshot);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dockdemo: %s\n", e.what());
        result = 1;
    }
    RegisterViewFactories(previous);
    SetMarkupModules(nullptr);
    FreeVolumeManager();
    FreeModuleManager();
    TFileManager::Finalize();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    PreferXcbPlatform(argc, argv);
    bool bibleMode = false;
    for (int i = 1; i < argc; ++i)
        bibleMode = bibleMode || QByteArray(argv[i]) == "--bible";
    // The program's folders and settings; its own command line is the
    // executable alone.
    std::unique_ptr<TProgramGlobals> globals;
    if (bibleMode && !(globals = TProgramGlobals::Start(1, argv, "dockdemo: ")))
        return 1;
    QApplication app(argc, argv);
    InstallPaletteColorResolver();
    const QStringList args = app.arguments();
    const auto option = [&](const char* name) {
        const int at = int(args.indexOf(QLatin1String(name)));
        return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString screenshot = option("--screenshot");
    if (bibleMode) {
        const int result = RunBibleMode(app, option("--steps"), screenshot);
        // What the views wrote into the settings is dropped (the guard then
        // has nothing left to finalize).
        ResetGlobals();
        return result;
    }
    const bool selfTest = args.contains(QStringLiteral("--selftest"));
    QString settings = option("--config");
    const bool interactive = screenshot.isEmpty() && !selfTest;
    if (settings.isEmpty() && !selfTest) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(folder);
        settings = folder + QStringLiteral("/dockdemo.ini");
    }

    TDemoWindow window(settings, interactive);
    const QString scheme = option("--scheme");
    if (!scheme.isEmpty())
        TTbxDockablePanelEx::ApplyCaptionScheme(scheme.toInt());
    // One active view of each kind, beside inactive ones of the same kind.
    for (const char* active : {"_bible_view_dock_1", "_book_view_dock_1", "_search_view_dock_1"})
        if (auto* panel = qobject_cast<TTbxDockablePanelEx*>(window.Panel(QLatin1String(active))))
            panel->SetActive(true);
    window.show();
    if (interactive)
        return app.exec();

    ProcessEventsFor(300);
    if (selfTest)
        return SelfTest(window);

    if (!scheme.isEmpty()) {
        // The captions alone: every panel docked, nothing over them.
        if (!Screenshot({&window}).save(screenshot)) {
            std::fprintf(stderr, "dockdemo: cannot write %s\n", qPrintable(screenshot));
            return 1;
        }
        return 0;
    }

    // A panel floating beside the window, and one dragged over the right
    // column, whose drop place is marked.
    TDockablePanel* floating = window.Panel(QStringLiteral("_book_search_view_dock_1"));
    const QRect frame = window.geometry();
    floating->SetFloatingRect(QRect(frame.right() - 330, frame.bottom() - 260, 300, 200));
    floating->SetFloating(true);
    TDockablePanel* dragged = window.Panel(QStringLiteral("_reading_plan_dock_1"));
    TDockablePanel* book = window.Panel(QStringLiteral("_book_view_dock_1"));
    dragged->BeginDrag(CenterOf(dragged->CaptionBar()));
    ProcessEventsFor(200); // the window lays itself out without the panel
    dragged->DragMove(book->mapToGlobal(QPoint(book->width() / 2, book->height() / 4)));
    // The guide over a busy view.
    TDockablePanel* busy = window.Panel(QStringLiteral("_book_view_dock_2"));
    TfrmDockGuide* guide = TfrmDockGuide::Instance();
    guide->SetAlphaBlendValue(220);
    guide->Msg->setText(QStringLiteral("Creating search index for module [KJV]\n"
                                       "This is an operation that is only performed once for each module.\n\n"
                                       "Please wait, this may take several seconds..."));
    guide->ShowAt(ScreenRectOf(busy));
    ProcessEventsFor(400);
    QList<QWidget*> windows{&window};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible())
            windows << w;
    const QImage image = Screenshot(windows);
    dragged->CancelDrag();
    TfrmDockGuide::Instance()->HideGuide();
    if (!image.save(screenshot)) {
        std::fprintf(stderr, "dockdemo: cannot write %s\n", qPrintable(screenshot));
        return 1;
    }
    return 0;
}
