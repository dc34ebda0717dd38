// The main window's life: the window proper built around the views' host
// (menus, toolbars, reference box, status bar, Bible tree, tray icon), what
// its first show does, what its close query saves, the single-instance
// check, and the window-level behaviour (minimising to the tray, the help
// file, exceptions that reach the event loop).

#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/CustomColorSet.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/MyToolPalette.h"
#include "foundation/ui/ScreenCursors.h"
#include "foundation/ui/ovSpTbxFontComboBox.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/ovConst.h"
#include "markup/ui/ovRvActionsInsertHyperlinkEx.h"
#include "platform/docking/DockPositions.h"
#include "platform/docking/MultiDock.h"
#include "platform/richview/TRichViewEdit.h"
#include "platform/richview/ovRvActionFormatPainter.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/api/MainMessages.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/format/BibleFormatting.h"
#include "shell/format/EditorIcons.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/nav/TopicRouting.h"
#include "shell/rules/FormattingRules.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/DockSites.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/window/WindowSkins.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>
#include <functional>

using namespace ShellSettings;

namespace {

using SettingsSections::General;
// Put before a frame's object name to form the settings section of a view, and handed to the dock
// positions as well. FormShow loads and SaveState saves with the same prefix; if they differed,
// saved settings would not be found again.
const QString Prefix = QStringLiteral("tlbx.");
// The two values FInstanceMark can take in CheckSingleInstance. SaveState acts on the second one
// only, by removing the file types this run has registered.
const QString NonUnique = QStringLiteral("non-unique");
const QString DeleteOnExit = QStringLiteral("delete-on-exit");

// One saving step of the close query: a failure is reported and the next
// step still runs, so one broken part never costs the user the rest.
void Guarded(const char* step, const std::function<void()>& body) {
    // Only exceptions derived from std::exception are held back. Anything else thrown by a step
    // would leave the close query and skip the steps after it.
    try {
        body();
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Close query, %1: %2").arg(QLatin1String(step), QString::fromUtf8(e.what())));
        CrashReporter::ReportException(QString::fromUtf8(e.what()));
    }
}

// The form becomes the owner of the bar. The object name is more than a label: the positions of
// the toolbars are stored under it, so renaming a bar loses its saved place.
QToolBar* MakeToolbar(TMainReaderForm* form, const char* name, const QString& title) {
    auto* bar = new QToolBar(title, form);
    bar->setObjectName(QLatin1String(name));
    form->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// A comma-separated list of decimal colours; pieces that are no number are
// dropped.
QList<TColor> ColorList(const QString& text) {
    // "255, x,,128" gives 255 and 128: the empty piece is skipped by the split, blanks are
    // trimmed, and "x" fails the conversion.
    QList<TColor> colors;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const TColor color = piece.trimmed().toInt(&ok);
        if (ok)
            colors << color;
    }
    return colors;
}

// The counterpart of ColorList. An empty list becomes an empty text, which reads back as an empty
// list.
QString ColorListText(const QList<TColor>& colors) {
    QStringList pieces;
    for (TColor color : colors)
        pieces << QString::number(color);
    return pieces.join(u',');
}

} // namespace

// --- Construction -------------------------------------------------------------------------------

void TMainReaderForm::Build() {
    DebugLog(QStringLiteral("Main form create start"));
    DebugLog(QStringLiteral("Main form inherited::Create"));
    // Set before the guarded part because FormShow calls this hook without a check, even after a
    // build that broke off. A hook the caller has set is kept.
    if (!FNav->CtrlHeld)
        FNav->CtrlHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    // Raised before the steps that can fail. The show, close and change handlers test it, so a
    // window that was built only in part still gets its first show and still saves on closing.
    FBuilt = true;
    // What fails from here on leaves a window with what was built so far.
    try {
        DebugLog(QStringLiteral("Default initialization completed"));
        TFileManager::RegisterKnownFonts();
        DebugLog(QStringLiteral("Loaded fonts"));
        FNav->BuildStatusBar();
        // Has to come before the steps that follow: BuildFormatting fills the toolbars made here,
        // and the tray menu takes its exit action from here.
        BuildMenusAndToolbars();
        BuildMessageCommands();
        BuildFormatting();
        polTr = new TbsPolyglotTranslator(this);
        polTr->setObjectName(QStringLiteral("polTr"));

        trayIcon = new QSystemTrayIcon(this);
        trayIcon->setObjectName(QStringLiteral("trayIcon"));
        trayIcon->setToolTip(QStringLiteral("Orvanto"));
        trayIcon->setIcon(windowIcon().isNull() ? QApplication::windowIcon() : windowIcon());
        auto* mnuTray = new QMenu(this);
        mnuTray->setObjectName(QStringLiteral("mnuTray"));
        mnuTray->addAction(QStringLiteral("Restore"), this, [this] {
            showNormal();
            raise();
            activateWindow();
        });
        // The same action as in the File menu, so leaving through the tray also goes through
        // close() and the saving in closeEvent.
        mnuTray->addAction(FActions->Action("actExit"));
        trayIcon->setContextMenu(mnuTray);
        // A single click does nothing; the menu and the double click act.
        connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                TrayIconDblClick();
        });
        BuildPrefsCommands();
        DebugLog(QStringLiteral("Init tray icon"));
        DebugLog(QStringLiteral("Installed unit for fixing ALT bug"));
        // Hot keys, the keyboard map, bookmarks and the formatting commands.
        BuildKeysAndCommands();

        // Help file: the action only when there is one.
        const QString helpFile = FindHelpFile();
        // The name of the help file travels in the action's data, and an empty name hides the
        // action. SelectLanguage repeats these steps, as the file depends on the language.
        QAction* help = FActions->Action("actOVHelp");
        help->setVisible(!helpFile.isEmpty());
        help->setData(helpFile);

        // The program's cursors: drag-and-add, grabbing hands, format painter.
        RegisterScreenCursor(57, QCursor(Qt::OpenHandCursor));
        RegisterScreenCursor(56, QCursor(Qt::ClosedHandCursor));
        RegisterScreenCursor(55, QCursor(Qt::DragCopyCursor));
        RegisterFormatPainterCursor();

        FNav->txtVRef->setPlaceholderText(GetMessageText("rc_verse_ref_text"));

        TVolumeManager* volumes = VolumeManager();
        // This early return leaves out the views, the application's event filter and the reading
        // of the font box settings. FOptionsRead stays false, which is how
        // SaveFormattingAndFontBox knows not to overwrite stored values at the end. The
        // single-instance check still has to run, hence the separate call.
        if (!volumes || !volumes->DefaultVolume()) {
            // No Bible: no views, no Bible tree.
            Config::Write(FSettings, ProgramSettings::kMainShown, false);
            CheckSingleInstance();
            return;
        }
        FTree->Build();
        DebugLog(QStringLiteral("Initialized Bible tree"));
        FTree->AttachBibleTreeToolbar();
        DebugLog(QStringLiteral("Create DP for Bible tree"));

        // The flag is up while the check mark changes, so that handlers of the toggle can tell a
        // restored setting from a click by the user.
        FViews->SetRestoring(true);
        FActions->Action("actShowHideDockCaptions")->setChecked(Config::Read(FSettings, kDockCaptions));
        FViews->SetRestoring(false);

        // Each kind of view logs its line once restored.
        FViews->RestoreViews();
        // The active book view follows the verse of the active Bible view.
        if (IBibleView* bible = FViews->ActiveBibleView(); bible && FViews->ActiveBookView())
            FViews->ActiveBookView()->SyncToVerse(bible->VerseAbsolute());

        if (OnRefreshBookmarks)
            OnRefreshBookmarks();

        // The icon is shown only where the desktop has a tray. changeEvent hides a minimised
        // window only while the icon is visible, so without a tray the window cannot disappear
        // with no way back.
        if (!Config::Read(FSettings, kClipTrayIcon))
            trayIcon->hide();
        else if (QSystemTrayIcon::isSystemTrayAvailable())
            trayIcon->show();
        FollowClipboardMonitorState();
        // The desktop switches keyboard layouts itself; the program cannot.
        if (Config::Read(FSettings, kGreekKeyboard))
            DebugLog(QStringLiteral("Greek keyboard layout left to the desktop"));

        ReadFormattingColors();
        DebugLog(QStringLiteral("Misc main form creation"));

        // Has its own handler because the outer one would end the whole build. Bad stored
        // positions thus cost just the toolbar places, and layouts, event filter and hot keys are
        // still set up.
        try {
            LoadDockPositions(this, FSettings, Prefix);
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Restore toolbars positions"));
        }
        // The check marks follow the bars as the stored positions left them, so this must come
        // after the loading. isHidden is asked and not isVisible, since the window is not shown
        // yet and isVisible would be false for bars that are going to appear.
        FActions->Action("cmdViewTlbVerseRef")->setChecked(!FNav->tlbxVerseRef->isHidden());
        FActions->Action("cmdViewTlbOptions")->setChecked(!tlbxApp->isHidden());
        FActions->Action("cmdViewTlbBFmt")
            ->setChecked((tlbxFmt && !tlbxFmt->isHidden()) || (tlbxFormat && !tlbxFormat->isHidden()));
        FActions->Action("cmdViewTlbBkms")->setChecked(!tlbxBkm->isHidden());
        FActions->Action("actViewBibleTree")->setChecked(FTree->BibleTreePanel && !FTree->BibleTreePanel->isHidden());
        DebugLog(QStringLiteral("Restore toolbars positions"));
        BuildLayoutsAndDockCommands();
        DebugLog(QStringLiteral("Initialized layouts"));

        // Installed on the application, so the filter sees events of all its widgets, floating
        // panels included. It comes after the views are restored, which keeps the events of
        // building them out of it.
        qApp->installEventFilter(this);

        Appearance().SelectSkin(Config::Read(FSettings, kSkin), Config::Read(FSettings, kSkinPath));
        FSkins->UpdateBorder();
        DebugLog(QStringLiteral("Activated custom window border"));

        // Needs the toolbar positions loaded: it makes the font box at once if the book formatting
        // toolbar is not hidden.
        ReadFontBoxSettings();
        if (OnRegisterHotKeys)
            OnRegisterHotKeys();

        // Stays false until FormShow writes true, so the settings tell whether a start got as far
        // as its first show.
        Config::Write(FSettings, ProgramSettings::kMainShown, false);
        DebugLog(QStringLiteral("Finished creation of main form"));
        for (QToolBar* bar : {tlbxApp, tlbxFmt, tlbxFormat, tlbxBkm})
            InstallToolbarIconPainter(bar);
        // Comes late, after menus, toolbars, views and layouts exist, so that their texts are
        // there to be translated.
        polTr->SetManager(GetPolyglotManager());
        polTr->Translate();
        CheckSingleInstance();
    } catch (const std::exception& e) {
        CrashReporter::ReportException(QString::fromUtf8(e.what()));
    }
}

// --- Formatting and the font box ----------------------------------------------------------------

void TMainReaderForm::BuildFormatting() {
    // The book view's editor actions made in code.
    auto* hyperlink = new TrvActionInsertHyperlinkEx(this);
    hyperlink->setObjectName(QStringLiteral("rvActionInsertHyperlink"));
    hyperlink->setText(QStringLiteral("Hypertext link..."));
    hyperlink->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // The shortcut works while the toolbar is hidden too.
    FActions->Add(hyperlink, TActionList::TGroup::Window);
    auto* painter = new TRvActionFormatPainter(this);
    painter->setObjectName(QStringLiteral("rvActionFormatPainter"));
    painter->setText(QStringLiteral("&Format Painter"));
    FActions->Add(painter);
    auto* biblePainter = new TRvActionFormatPainter_BibleView(this);
    biblePainter->setObjectName(QStringLiteral("rvActionFormatPainter_BibleView"));
    biblePainter->setText(QStringLiteral("&Format Painter"));
    biblePainter->setVisible(false);
    FActions->Add(biblePainter);

    // Makes a command whose drop-down menu holds one palette. The palette gets its object name
    // here, and the command's data is later used for its current colour.
    const auto colorCommand = [this](const char* name, const QString& text, TCustomColorSet* palette,
                                     const char* paletteName) {
        QAction* command = FActions->Add(name, text);
        auto* menu = new QMenu(this);
        palette->setObjectName(QLatin1String(paletteName));
        menu->addAction(palette);
        command->setMenu(menu);
        return command;
    };
    QAction* toggle = FActions->Add("actFmtToggle", QStringLiteral("Show/hide formatting"));
    toggle->setCheckable(true);
    // The data serves as a guard flag, not as a value to show: 0 in normal use, 1 while
    // ReadFormattingColors sets colours from the settings.
    toggle->setData(0);
    toggle->setIcon(EditorIcons::ActionIcon("actFmtToggle"));
    FFormatting->clrPalBackColor = new TMyColorSet(this);
    FFormatting->clrPalForeColor = new TColorPalette(this);
    FFormatting->clrPalUnderline = new TColorPalette(this);
    FFormatting->clrPalUnderlineDashed = new TColorPalette(this);
    FFormatting->clrPalUnderlineDotted = new TColorPalette(this);
    tlbxFmt->addAction(biblePainter);
    tlbxFmt->addAction(toggle);
    tlbxFmt->addActions(
        {colorCommand("cmdFmtBackColor", QStringLiteral("Highlight"), FFormatting->clrPalBackColor, "clrPalBackColor"),
         colorCommand("cmdFmtForeColor", QStringLiteral("Text color"), FFormatting->clrPalForeColor, "clrPalForeColor"),
         colorCommand("cmdFmtUnderline", QStringLiteral("Underline"), FFormatting->clrPalUnderline, "clrPalUnderline"),
         colorCommand("cmdFmtUnderlineDashed", QStringLiteral("Dashed underline"), FFormatting->clrPalUnderlineDashed,
                      "clrPalUnderlineDashed"),
         colorCommand("cmdFmtUnderlineDotted", QStringLiteral("Dotted underline"), FFormatting->clrPalUnderlineDotted,
                      "clrPalUnderlineDotted")});

    // The book view has its own background and text colour commands, apart from the Bible's.
    // EnsureFontBox uses the background command as the place to insert the font box, so it must
    // stay on this toolbar under this name.
    clrPalBackColorBKV = new TMyColorSet(this);
    QAction* backBkv = colorCommand("cmdFmtBackColorBKV", QStringLiteral("Background color"), clrPalBackColorBKV,
                                    "clrPalBackColorBKV");
    QAction* foreBkv =
        colorCommand("cmdFmtForeColorBKV", QStringLiteral("Text color"), new TColorPalette(this), "clrPalForeColorBKV");
    tlbxFormat->addAction(painter);
    tlbxFormat->addSeparator();
    tlbxFormat->addActions({backBkv, foreBkv});
    tlbxFormat->addSeparator();
    tlbxFormat->addAction(hyperlink);
    // The filter sits on the toolbar itself, so its first showing is noticed even before the
    // application-wide filter is installed. Once both are in place the event arrives twice, which
    // does no harm because EnsureFontBox returns when the box exists.
    tlbxFormat->installEventFilter(this);
}

void TMainReaderForm::ReadFormattingColors() {
    // The formatting handlers leave colours alone that the program sets.
    QAction* toggle = FActions->Action("actFmtToggle");
    // Raised before the first palette is touched and lowered after the last, since setting a
    // palette can run the same handlers as a choice by the user. An early return between the two
    // would leave the handlers switched off.
    toggle->setData(1);
    // Palette and command get the same stored colour, so what the drop-down marks and what a click
    // on the button applies agree from the start.
    const auto apply = [this](TCustomColorSet* palette, QAction* command, FormattingRules::TFamily family) {
        const TColor color = Config::Read(FSettings, FormattingRules::FamilySetting(family));
        palette->SetColor(color);
        command->setData(color);
    };
    using FormattingRules::TFamily;
    apply(FFormatting->clrPalBackColor, FActions->Action("cmdFmtBackColor"), TFamily::Back);
    apply(FFormatting->clrPalForeColor, FActions->Action("cmdFmtForeColor"), TFamily::Fore);
    apply(FFormatting->clrPalUnderline, FActions->Action("cmdFmtUnderline"), TFamily::Underline);
    apply(FFormatting->clrPalUnderlineDashed, FActions->Action("cmdFmtUnderlineDashed"), TFamily::Dashed);
    apply(FFormatting->clrPalUnderlineDotted, FActions->Action("cmdFmtUnderlineDotted"), TFamily::Dotted);
    toggle->setData(0);

    // For the book view's commands just the lists of recent colours and the selected colours are
    // read; SaveFormattingAndFontBox writes these same four settings back.
    BkvBackColorRecent = ColorList(Config::Read(FSettings, kBkvBackColorRecent));
    BkvForeColorRecent = ColorList(Config::Read(FSettings, kBkvForeColorRecent));
    FActions->Action("cmdFmtBackColorBKV")->setData(Config::Read(FSettings, kBkvBackColorSelected));
    FActions->Action("cmdFmtForeColorBKV")->setData(Config::Read(FSettings, kBkvForeColorSelected));
    // Comes after the colours are in the commands' data, for the images are to show the restored
    // colours.
    FFormatting->UpdateFormattingImages();
}

void TMainReaderForm::ReadFontBoxSettings() {
    FRecentFonts = Config::Read(FSettings, kRecentFonts);
    // Zero: the box's own size, at least 30 by 20, once it is made.
    FFontsPopupWidth = Config::Read(FSettings, kFontsPopupWidth);
    FFontsPopupHeight = Config::Read(FSettings, kFontsPopupHeight);
    // From here on the fields hold what was stored, so saving them is allowed. Raised only after
    // the reads: if one of them throws, the flag stays down and closing keeps the old settings.
    FOptionsRead = true;
    // With a hidden toolbar the box is not made yet; the toolbar's Show event does it through
    // eventFilter.
    if (!tlbxFormat->isHidden())
        EnsureFontBox();
}

// Makes the font box on first need and does nothing on later calls, so it can be called on each
// showing of the toolbar. The recent fonts and popup sizes come from the fields that
// ReadFontBoxSettings has filled.
void TMainReaderForm::EnsureFontBox() {
    if (cmbFonts)
        return;
    cmbFonts = new TSpTbxFontComboBox(tlbxFormat);
    cmbFonts->setObjectName(QStringLiteral("cmbFonts"));
    // Room for a usual font name; the toolbar's other items keep their place.
    cmbFonts->setSizePolicy(QSizePolicy::Fixed, cmbFonts->sizePolicy().verticalPolicy());
    // The width is measured in the box's own font, so it grows with a larger interface font. It is
    // fixed so that a long font name cannot push the other items aside.
    cmbFonts->setFixedWidth(cmbFonts->fontMetrics().horizontalAdvance(QStringLiteral("Times New Roman MM")));
    TTntStringList recent;
    recent.SetDelimitedText(FRecentFonts);
    cmbFonts->SetRecentFonts(recent);
    // A stored 250 is used as it is. With a stored 0 the box's own width counts, but not below 30:
    // 180 stays 180, and 12 becomes 30. The height works the same way with 20.
    cmbFonts->SetPopupWidth(FFontsPopupWidth > 0 ? FFontsPopupWidth : std::max(cmbFonts->PopupWidth(), 30));
    cmbFonts->SetPopupHeight(FFontsPopupHeight > 0 ? FFontsPopupHeight : std::max(cmbFonts->PopupHeight(), 20));
    // Before the size box (after the format painter, before the colour
    // buttons while there is none).
    tlbxFormat->insertWidget(FFontBoxBefore ? FFontBoxBefore : FActions->Action("cmdFmtBackColorBKV"), cmbFonts);
    // Connected last, so that filling the box above cannot change the font of any text.
    cmbFonts->OnFontChanged = [this](TSpTbxFontComboBox&, const QString& font) { ApplyFontName(font); };
}

void TMainReaderForm::SaveFormattingAndFontBox() {
    // A window that stopped short of reading them (no Bible) keeps the
    // stored values.
    if (!FOptionsRead)
        return;
    TTntCustomIniFile& ini = FSettings;
    // These two pairs go back in the form in which ReadFormattingColors took them: the recent
    // colours as a comma-separated text, the selected colour from the command's data.
    Config::Write(ini, kBkvBackColorRecent, ColorListText(BkvBackColorRecent));
    Config::Write(ini, kBkvBackColorSelected, FActions->Action("cmdFmtBackColorBKV")->data().toInt());
    Config::Write(ini, kBkvForeColorRecent, ColorListText(BkvForeColorRecent));
    Config::Write(ini, kBkvForeColorSelected, FActions->Action("cmdFmtForeColorBKV")->data().toInt());
    // An existing box is the better source, since its recent fonts and popup size may have changed
    // during the run.
    if (cmbFonts) {
        Config::Write(ini, kRecentFonts, cmbFonts->GetRecentFonts().DelimitedText());
        Config::Write(ini, kFontsPopupWidth, cmbFonts->PopupWidth());
        Config::Write(ini, kFontsPopupHeight, cmbFonts->PopupHeight());
        return;
    }
    // Never made: what was read goes back.
    Config::Write(ini, kRecentFonts, FRecentFonts);
    // A size of 0 means "no stored size" and is not written, so the next start again falls back to
    // the box's own size.
    if (FFontsPopupWidth > 0)
        Config::Write(ini, kFontsPopupWidth, FFontsPopupWidth);
    if (FFontsPopupHeight > 0)
        Config::Write(ini, kFontsPopupHeight, FFontsPopupHeight);
}

// Makes the window's general actions and spreads them over menu bar and toolbars. The actions for
// new views and for the dock captions are not made here but looked up, so they must be in the list
// before this runs.
void TMainReaderForm::BuildMenusAndToolbars() {
    TActionList& actions = *FActions;
    QAction* exit = actions.Add("actExit", QStringLiteral("E&xit"));
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    // Ending the program is simply closing the window, so the menu item, Alt+X and the tray all
    // pass through closeEvent with its questions and saving.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    QAction* tree = actions.Add("actViewBibleTree", QStringLiteral("&Bible tree"));
    tree->setCheckable(true);
    tree->setShortcut(QKeySequence(Qt::Key_F8));
    QAction* helpTopics = actions.Add("actOVHelp", QStringLiteral("&Help topics"));
    helpTopics->setShortcut(QKeySequence(Qt::Key_F1));
    QAction* maximize = actions.Add("actMaximizeView", QStringLiteral("Maximize current view"));
    maximize->setCheckable(true);
    // Ten actions, actBkm0 to actBkm9, disabled to begin with. The menu and the bookmark toolbar
    // receive the same objects, so enabling one shows in both places.
    QList<QAction*> slots;
    for (int slot = 0; slot < 10; ++slot) {
        QAction* bookmark = actions.Add(QStringLiteral("actBkm%1").arg(slot), QStringLiteral("Bookmark %1").arg(slot));
        bookmark->setEnabled(false);
        slots.append(bookmark);
    }

    tlbxMainMenu = new QMenuBar(this);
    tlbxMainMenu->setObjectName(QStringLiteral("tlbxMainMenu"));
    setMenuBar(tlbxMainMenu);
    QMenu* file = tlbxMainMenu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(exit);
    QMenu* view = tlbxMainMenu->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    view->addAction(actions.Action("actNewBibleView"));
    view->addAction(actions.Action("actNewBookView"));
    view->addAction(actions.Action("actNewSearchView"));
    view->addAction(actions.Action("actNewBookSearchView"));
    view->addSeparator();
    view->addAction(tree);
    QMenu* toolbars = view->addMenu(QStringLiteral("&Toolbars"));
    toolbars->setObjectName(QStringLiteral("mnuViewToolbars"));
    view->addAction(actions.Action("actShowHideDockCaptions"));
    view->addAction(maximize);
    QMenu* bookmarks = tlbxMainMenu->addMenu(QStringLiteral("&Bookmarks"));
    bookmarks->setObjectName(QStringLiteral("mnuBookmarks"));
    bookmarks->addActions(slots);
    QMenu* help = tlbxMainMenu->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(helpTopics);

    tlbxApp = MakeToolbar(this, "tlbxApp", QStringLiteral("View options"));
    tlbxApp->addAction(actions.Action("actNewBibleView"));
    tlbxApp->addAction(actions.Action("actNewBookView"));
    tlbxApp->addAction(actions.Action("actNewSearchView"));
    tlbxApp->addAction(tree);
    FNav->BuildReferenceBox();
    // A toolbar that is already there is kept; making a second one would leave two bars with the
    // same object name.
    if (!tlbxFmt)
        tlbxFmt = MakeToolbar(this, "tlbxFmt", QStringLiteral("Bible text formatting"));
    if (!tlbxFormat)
        tlbxFormat = MakeToolbar(this, "tlbxFormat", QStringLiteral("Book view formatting toolbar"));
    tlbxFormat->hide();
    tlbxBkm = MakeToolbar(this, "tlbxBkm", QStringLiteral("Bookmarks"));
    tlbxBkm->addActions(slots);
    tlbxBkm->hide();

    // The check mark is set from the bar's state before the signal is connected, so creating the
    // item does not show or hide anything. The bookmark bar, for example, was hidden just above
    // and so starts unchecked. Any later toggle moves the bar.
    const auto toolbarCheck = [&](const char* name, const QString& text, QToolBar* bar) {
        QAction* check = actions.Add(name, text);
        check->setCheckable(true);
        check->setChecked(!bar->isHidden());
        connect(check, &QAction::toggled, bar, &QWidget::setVisible);
        toolbars->addAction(check);
        return check;
    };
    toolbarCheck("cmdViewTlbVerseRef", FNav->tlbxVerseRef->windowTitle(), FNav->tlbxVerseRef);
    toolbarCheck("cmdViewTlbOptions", tlbxApp->windowTitle(), tlbxApp);
    // One item for both formatting toolbars, the Bible's and the book view's.
    toolbarCheck("cmdViewTlbBFmt", QStringLiteral("Formatting"), tlbxFmt);
    toolbarCheck("cmdViewTlbBkms", tlbxBkm->windowTitle(), tlbxBkm);
}

// --- Single instance ----------------------------------------------------------------------------

void TMainReaderForm::SetInstanceServer(std::unique_ptr<TInstanceServer> server) {
    // A null server is a valid answer: it says that the start found the name already owned.
    // FInstanceGiven keeps that apart from "nobody has asked yet". Call this before Build, which
    // makes the check.
    FInstanceServer = std::move(server);
    FInstanceGiven = true;
}

void TMainReaderForm::CheckSingleInstance() {
    // Decides whether this is the first running instance, in one of two ways: from the server the
    // start handed over, or by searching for another window and then trying to listen. Only the
    // first instance answers requests and looks after the file types.
    const TInstanceAddress instance = Utils::ProgramInstance();
    bool other = false;
    if (FInstanceGiven) {
        // The start took the name (and listens, holding what others sent
        // meanwhile) or found it owned.
        other = !FInstanceServer || !FInstanceServer->IsListening();
        // A server that does not listen is dropped, so that further down a first instance has a
        // server and any other has none.
        if (other)
            FInstanceServer.reset();
    } else {
        // The window search comes before the attempt to listen, so the name is not touched while
        // another instance can be seen.
        other = Utils::FindOtherWindowOfClass(instance) != 0;
        if (!other) {
            FInstanceServer = std::make_unique<TInstanceServer>(instance);
            // Another instance holds the name but did not answer (it is busy
            // starting), or this process listens already: not the first either.
            if (!FInstanceServer->Listen()) {
                FInstanceServer.reset();
                other = true;
            }
        }
    }
    // Leaving here also keeps a second instance away from the file types: its mark is not the one
    // for which SaveState unregisters them.
    if (other) {
        FInstanceMark = NonUnique;
        DebugLog(QStringLiteral("Another instance runs: non-unique"));
        return;
    }
    // The hook is looked up at each request and not now, so it may be set or changed after the
    // build. Without a hook the request gets no result.
    FInstanceServer->SetRequestHandler([this](uint32_t kind, const QByteArray& data) -> std::optional<QByteArray> {
        if (OnInstanceRequest)
            return OnInstanceRequest(kind, data);
        return std::nullopt;
    });
    IModuleManagement& management = ModuleManagement();
    // Leftovers go first; otherwise a stale registration could pass for a valid one in the tests
    // below.
    management.RemoveStalePortableRegistration();
    if (IsInstalledCopy()) {
        if (!management.IsModuleFileTypeRegistered())
            management.RegisterModuleFileTypes(RunningExecutable());
    } else if (!management.IsModuleFileTypeRegistered()) {
        // A copy that is not installed registers only when no registration exists, and marks it as
        // its own. Just that run gets the mark that makes SaveState undo the registration, so one
        // made by somebody else stays in place.
        management.RegisterModuleFileTypes(RunningExecutable());
        management.MarkRegistrationPortable();
        FInstanceMark = DeleteOnExit;
    }
}

// --- Show ---------------------------------------------------------------------------------------

void TMainReaderForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Coming back from the tray sends further show events, and these must not repeat the
    // first-show work. The flag is raised before the call because FormShow changes the window's
    // state and may cause another show event itself.
    if (FBuilt && !FShownOnce) {
        FShownOnce = true;
        FormShow();
    }
}

void TMainReaderForm::FormShow() {
    Config::Write(FSettings, ProgramSettings::kMainShown, true);
    // The start time for the run counter: SaveState counts a run only if it lasted long enough
    // after this moment.
    FShownAt = GetTickCount();
    DebugLog(QStringLiteral("MainForm.Show begin"));

    // Default views on a first start.
    if (!ConfigExisted() || ::FirstRun()) {
        // A Bible view counts only when its panel lies in the main dock; a floating one does not
        // keep the default view from being made.
        const bool bibleInMain = std::any_of(FViews->BibleViews().begin(), FViews->BibleViews().end(), [this](IBibleView* view) {
            TTbxDockablePanelEx* panel = TViewHost::PanelOf(view->Frame());
            return panel && panel->CurrentDock() == FDocks->mdckMain;
        });
        if (!bibleInMain)
            FActions->Action("actNewBibleView")->trigger();
        if (FViews->BookViews().isEmpty())
            FActions->Action("actNewBookView")->trigger();
        // bibleInMain still holds the answer from before the new Bible view was made. A start
        // without a docked Bible view therefore gets a search view too, unless one exists.
        if (!bibleInMain && FViews->SearchViews().isEmpty())
            FActions->Action("actNewSearchView")->trigger();
    }
    // The default Bible of the settings, in every view.
    RestoreDefaultVolumeSeam();

    // The placement brings the window's size and place back, not its
    // state: a minimised start stays minimised.
    const bool minimized = isMinimized();
    RestoreFormPlacement(this, &FSettings, General, true);
    if (minimized && !isMinimized())
        setWindowState(windowState() | Qt::WindowMinimized);
    DebugLog(QStringLiteral("Restore main window position"));
    for (IBibleSearchView* view : FViews->SearchViews())
        view->LoadSettings(FSettings, Prefix + view->Frame()->objectName());
    DebugLog(QStringLiteral("Initialized Bible search views"));
    for (IBookView* view : FViews->BookViews())
        view->LoadSettings(FSettings, Prefix + view->Frame()->objectName());
    DebugLog(QStringLiteral("Initialized Book views"));

    // The name comes from SaveState. A panel that no longer exists is not found, and the window
    // then simply stays in its normal layout.
    const QString maximized = Config::Read(FSettings, kMaximizedPanel);
    if (!maximized.isEmpty())
        if (auto* panel = findChild<TTbxDockablePanelEx*>(maximized))
            FViews->MaximizeView(*panel);

    ModuleManagement().StartAutoUpdateCheck(this);
    DebugLog(QStringLiteral("Misc initialiaztion"));
    if (!isMinimized())
        activateWindow();
    // Holding Ctrl during the start shows how long it took, measured from the program's start tick
    // to here.
    if (FNav->CtrlHeld())
        AppMessageBox(QStringLiteral("Load time: %1ms").arg(qint64(GetTickCount() - StartTickCount())));

    if (FTree->BibleTreePanel)
        FDocks->GeneralDockChanged(*FTree->BibleTreePanel);
    DebugLog(QStringLiteral("Updated docks"));
    // Waits until the docks have been brought up to date, for the size of a view decides which
    // verses fit in it. Scrolling earlier could leave the current verse out of sight.
    for (IBibleView* view : FViews->BibleViews())
        view->ScrollToCurrentVerse();
    DebugLog(QStringLiteral("Resized Bible views"));

    // A forced name takes precedence over the view that was active last. Both are object names of
    // frames, the form in which SaveState writes the active views.
    const QString force = Config::Read(FSettings, kActiveBibleViewForce);
    FViews->ActivateViewByName(FViews->BibleViews(),
                               !force.isEmpty() ? force : Config::Read(FSettings, kActiveBibleView));
    FViews->ActivateViewByName(FViews->BookViews(), Config::Read(FSettings, kActiveBookView));
    FViews->ActivateViewByName(FViews->SearchViews(), Config::Read(FSettings, kActiveSearchView));
    FViews->ActivateViewByName(FViews->BookSearchViews(), Config::Read(FSettings, kActiveBookSearchView));
    // The active Bible view, whose reader has the focus now, is the active
    // view: the Bible formatting toolbar takes the place of the book
    // view's, which the book views made or activated since have shown.
    FViews->ActivateBibleViewPanel();
    DebugLog(QStringLiteral("Activated views"));

    RestorePictureViewer();
    DebugLog(QStringLiteral("MainForm.Show end"));
    StudyTools().StartSpellChecker();
    TDailyReadingEvents dailyReading;
    dailyReading.OnVerseClick = [this](int first, int last, const TVolumePtr& volume,
                                       const TReadingPlanSession* session) {
        TVsRefArray refs;
        // Both ends are included: 5 to 7 gives three references. A first verse of 0 or less ends
        // the loop before its first turn, so the list stays empty and no navigation happens.
        for (int verse = first; verse <= last && verse > 0; ++verse) {
            TVsRef ref;
            ref.VerseIndex = int16_t(verse);
            refs.push_back(ref);
        }
        if (!refs.empty())
            FNav->GoToReference(refs, false, session, volume);
    };
    dailyReading.OnTopicClick = [this](TModule* module, int topicId, const QString& anchor) {
        Topics().DisplayTopic(nullptr, module, nullptr, anchor, topicId);
    };
    // The events are in place before the daily reading is created, so it can have them from its
    // first moment.
    StudyTools().SetDailyReadingEvents(dailyReading);
    StudyTools().CreateDailyReading(this);
    // After the events of the first show: the first-run step, then the
    // post-start reports.
    PostMainMessage(WM_OV_FIRSTRUN);
}

// Brings the picture viewer back if it was open at the last close. SaveState sets the switch only
// together with a module and a topic, but the values are tested again here because settings can be
// incomplete.
void TMainReaderForm::RestorePictureViewer() {
    if (!Config::Read(FSettings, kGraphicsViewer))
        return;
    const QString moduleId = Config::Read(FSettings, kGraphicsViewerModule);
    const int topicId = Config::Read(FSettings, kGraphicsViewerTopic);
    if (moduleId.isEmpty() || topicId <= 0)
        return;
    // A picture that cannot be shown again is no reason to stop.
    try {
        // The stored picture number is passed on reduced by one, so a stored 3 asks for 2.
        StudyTools().RestorePictureViewer(moduleId, topicId,
                                          Config::Read(FSettings, kGraphicsViewerPicture) - 1);
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Picture viewer not restored: ") + QString::fromUtf8(e.what()));
    }
}

// --- Close query --------------------------------------------------------------------------------

void TMainReaderForm::closeEvent(QCloseEvent* event) {
    // Before Build there is nothing to ask or to save, and writing now would replace stored
    // settings with blank ones.
    if (!FBuilt) {
        QMainWindow::closeEvent(event);
        return;
    }
    // A refusal keeps the window open. The event has to be ignored explicitly, since a close event
    // starts out accepted.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (OnClosed)
        OnClosed();
}

// Asks all Bible views before anything is ended or written, so a "no" at the last view still
// leaves the program running as before. Each view is activated first, so the user can see which
// text the question is about; after a refusal that view stays the active one.
bool TMainReaderForm::FormCloseQuery() {
    IBibleView* remembered = FViews->ActiveBibleView();
    for (IBibleView* view : FViews->BibleViews()) {
        FViews->ActivateViewByName(FViews->BibleViews(), view->Frame()->objectName());
        if (!view->AskToSave())
            return false;
    }
    // The questions have moved the active view. It is put back because SaveState stores its name
    // for the next start.
    if (remembered)
        FViews->ActivateViewByName(FViews->BibleViews(), remembered->Frame()->objectName());
    EndRun();
    SaveWithoutQuestions();
    return true;
}

void TMainReaderForm::EndRun() {
    // A request now would never be answered: another start finds no
    // instance and waits for this one's settings instead. The settings are
    // held before the name is let go, so a start that takes the name over
    // always finds them held or written.
    HoldSettingsWhileClosing();
    FInstanceServer.reset();
}

void TMainReaderForm::SaveWithoutQuestions() {
    // Saving happens once, whichever path to the end comes first. The flag is raised before
    // SaveState runs, so a call that arrives during the saving returns at once too.
    if (FClosing)
        return;
    FClosing = true;
    SaveState();
}

// Writes the window's state for the next start, each part in its own guarded step. The order
// matters in places: the maximised panel is dealt with before positions are saved, and the
// clean-up that can take time comes at the end.
void TMainReaderForm::SaveState() {
    TTntCustomIniFile& ini = FSettings;
    Guarded("maximized panel", [&] {
        // Deleted first, so that a run without a maximised panel does not leave the name of an
        // earlier one behind.
        Config::Delete(ini, kMaximizedPanel);
        if (TTbxDockablePanelEx* panel = FViews->MaximizedPanel()) {
            // This is done ahead of the placement and toolbar steps, so those save the layout as
            // it is after this call. FormShow uses the stored name to maximise the panel again.
            FViews->MaximizeView(*panel);
            Config::Write(ini, kMaximizedPanel, panel->objectName());
        }
    });
    Guarded("placement", [&] {
        // The placement is taken while the window is still up; the window then disappears, and the
        // rest of the saving does not keep it on the screen.
        SaveFormPlacement(this, &ini, General);
        hide();
    });
    Guarded("Bible tree", [&] {
        // The tree shows no icons; the switch is kept.
        Config::Write(ini, kBibleTreeIcons,
                      FActions->Find("cmdBibleTreeShowIcons")
                          ? FActions->Find("cmdBibleTreeShowIcons")->isChecked()
                          : Config::Read(ini, kBibleTreeIcons));
        // Without a tree, as in a run with no Bible, the settings below keep their stored values.
        if (!FTree->fmBibleTree)
            return;
        Config::Write(ini, kBibleTreeFullBookNames, FTree->fmBibleTree->BookNameKind() != 3);
        Config::Write(ini, kBibleTreeNumberingActive, FTree->fmBibleTree->UseCaptionFormat());
        Config::Write(ini, kBibleTreeNumberingFormat, FTree->fmBibleTree->CaptionFormat());
    });
    // The guard is inside the loop, so a view that fails to save does not keep the next one from
    // being saved. The section name must match the one used for loading.
    for (IBibleView* view : FViews->BibleViews())
        Guarded("Bible view", [&] { view->SaveState(ini, Prefix + view->Frame()->objectName()); });
    for (IBibleSearchView* view : FViews->SearchViews())
        Guarded("search view", [&] { view->SaveSettings(ini, Prefix + view->Frame()->objectName()); });
    for (IBookView* view : FViews->BookViews())
        Guarded("book view", [&] {
            // The welcome page is no topic of the user's, and saving it would make the next start
            // restore it as one.
            if (!view->IsWelcomePage())
                view->SaveSettings(ini, Prefix + view->Frame()->objectName());
        });
    for (IBookSearchView* view : FViews->BookSearchViews())
        Guarded("book search view", [&] { view->SaveSettings(ini); });
    Guarded("active views", [&] {
        // When no view of a kind is active, nothing is written, and the name from an earlier run
        // stays in the settings.
        const auto write = [&](const Config::TString& setting, IShellView* view) {
            if (view)
                Config::Write(ini, setting, view->Frame()->objectName());
        };
        write(kActiveBibleView, FViews->ActiveBibleView());
        write(kActiveSearchView, FViews->ActiveSearchView());
        write(kActiveBookView, FViews->ActiveBookView());
        write(kActiveBookSearchView, FViews->ActiveBookSearchView());
    });
    Guarded("panel options", [&] {
        Config::Write(ini, kDockCaptions, FActions->Action("actShowHideDockCaptions")->isChecked());
        // The mask keeps the low seven bits: a value of 130 (0x82) is stored as 2.
        Config::Write(ini, kCaptionColorScheme, TTbxDockablePanelEx::GetCaptionColorScheme() & 0x7F);
        Config::Write(ini, kMinMaxButtons, TTbxDockablePanelEx::GetShowMinMaxButtons());
        Config::Write(ini, kOverlayColorOnBorderIcons, TTbxDockablePanelEx::GetOverlayColorOnBorderItems());
    });
    Guarded("formatting colours and font box", [&] { SaveFormattingAndFontBox(); });
    Guarded("run counter", [&] {
        // A negative FShownAt means the window was not shown. The unsigned subtraction stays right
        // when the tick counter wraps between the two readings: from 4294967000 to 1000 it gives
        // 1296, which is under the 2000 milliseconds and does not count as a run.
        // kInfoOverrideDelay makes short runs count too.
        const bool longEnough = FShownAt >= 0 && uint32_t(GetTickCount() - uint32_t(FShownAt)) >= 2000;
        if (longEnough || Config::Read(ini, kInfoOverrideDelay))
            Config::Write(ini, kInfoRunTimes, Config::Read(ini, kInfoRunTimes) + 1);
    });
    // Toolbars and panels together, under "tlbx." + their names.
    Guarded("toolbar positions", [&] { SaveDockPositions(this, ini, Prefix); });
    Guarded("picture viewer", [&] {
        // Starts as "not open" and is turned on below only once module and topic are known, so an
        // early return leaves nothing half stored.
        Config::Write(ini, kGraphicsViewer, false);
        QString moduleId;
        int topicId = 0, pictureIndex = 0;
        if (!StudyTools().PictureViewerState(moduleId, topicId, pictureIndex) || moduleId.isEmpty() || topicId <= 0)
            return;
        Config::Write(ini, kGraphicsViewer, true);
        Config::Write(ini, kGraphicsViewerModule, moduleId);
        Config::Write(ini, kGraphicsViewerTopic, topicId);
        Config::Write(ini, kGraphicsViewerPicture, pictureIndex);
    });
    Guarded("first run", [&] { Config::Write(ini, kFirstRun, false); });
    Guarded("module list", [&] {
        if (TModuleManager* modules = ModuleManager())
            modules->SaveModuleList();
    });
    // Undoes the registration only in the run that made it; see the mark set in
    // CheckSingleInstance.
    Guarded("file types", [&] {
        if (FInstanceMark == DeleteOnExit)
            ModuleManagement().UnregisterModuleFileTypes();
    });
    Guarded("update check", [&] { ModuleManagement().SignalUpdateCheckStop(); });
    Guarded("fonts", [&] { TFileManager::UnregisterFonts(); });
    // The wait comes last, so slow dictionaries delay just the end of the program and not the
    // saving of the settings.
    Guarded("spelling", [&] { StudyTools().WaitForSpellDictionaries(); });
}

// --- Window behaviour ---------------------------------------------------------------------------

void TMainReaderForm::changeEvent(QEvent* event) {
    // On minimising, saves the earlier placement and, with a tray icon, hides the window. The hide
    // is queued, so it runs after this state change has been dealt with and not in the middle of
    // it.
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !FBuilt)
        return;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    // Only the step into the minimised state passes. The old state also says whether the window
    // was maximised, which cannot be read from the window's current state with the same certainty.
    if (!isMinimized() || before.testFlag(Qt::WindowMinimized))
        return;
    // The placement as it was before minimising: a minimised run that ends
    // in the tray or at logout still comes back where it was.
    if (isVisible())
        SaveFormPlacementAs(this, &FSettings, General, before.testFlag(Qt::WindowMaximized));
    // Minimised with the tray icon: only the tray icon remains.
    if (trayIcon && trayIcon->isVisible())
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void TMainReaderForm::TrayIconDblClick() {
    // A window in the tray is hidden and not just minimised, so both conditions lead to showing
    // it. Otherwise the double click minimises it, and changeEvent then moves it to the tray.
    if (isMinimized() || !isVisible()) {
        showNormal();
        raise();
        activateWindow();
    } else {
        showMinimized();
    }
}

bool TMainReaderForm::event(QEvent* event) {
    // Status tips of the controls under the pointer are the window's hints.
    if (event->type() == QEvent::StatusTip && OnAppHint) {
        // Returning true keeps the main window from also putting the tip into its status bar, so
        // the hook alone decides where the hint appears.
        OnAppHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Switches the language for the menu entry whose object name is the language. Both the menu and
// ReloadLanguage come through here, so everything that depends on the language has to be refreshed
// in this method.
void TMainReaderForm::SelectLanguage(QAction* item) {
    if (!item)
        return;
    const Utils::TWaitCursor wait;
    for (QObject* holder : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder))
            for (QAction* other : menu->actions())
                other->setChecked(false);
    QString language = item->objectName();
    if (TbsPolyglotManager* manager = GetPolyglotManager()) {
        manager->SetCurrentLang(language);
        // Read back from the manager, so that the settings receive the language really in use,
        // even if it differs from the one asked for.
        language = manager->CurrentLang();
    }
    item->setChecked(true);
    Config::Write(FSettings, ProgramSettings::kLanguage, language);
    const QString helpFile = FindHelpFile();
    QAction* help = FActions->Action("actOVHelp");
    help->setVisible(!helpFile.isEmpty());
    help->setData(helpFile);
    if (OnRefreshBookmarks)
        OnRefreshBookmarks();
    // The tree is missing in a run without a Bible, hence the check. The comparison ignores case,
    // so "Greek" and "greek" both switch the numerals on.
    if (FTree->fmBibleTree)
        FTree->fmBibleTree->SetShowGreekNumerals(language.compare(QStringLiteral("greek"), Qt::CaseInsensitive) == 0);
    for (IBibleView* view : FViews->BibleViews())
        view->UpdateTabTexts();
}

// Sees each event before its receiver. The stages run in a fixed order: making the font box,
// application shortcuts, the window's keys, and last the focus for wheel and mouse buttons. A key
// taken at one stage does not reach the next.
bool TMainReaderForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == tlbxFormat && type == QEvent::Show)
        EnsureFontBox();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && OnAppShortCut)
        if (TakeAppShortcut(watched, static_cast<QKeyEvent*>(event)))
            return true;
    // Releases are passed on as well, because FormKeyDownFilter needs them to notice that AltGr
    // was let go.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        FormKeyDownFilter(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    // The wheel and the mouse's back and forward buttons act on the control
    // under the pointer, which takes the focus (Qt sends them there already).
    if (type != QEvent::Wheel && type != QEvent::MouseButtonRelease)
        return QMainWindow::eventFilter(watched, event);
    if (type == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::BackButton && mouse->button() != Qt::ForwardButton)
            return false;
    }
    auto* target = qobject_cast<QWidget*>(watched);
    // Applies only with the setting on, and only to a control of this window that does not have
    // the focus yet.
    if (!target || target->window() != this || target->hasFocus() ||
        !Config::Read(FSettings, kWheelScrollingOnPointer))
        return false;
    // The parents are walked too, so the wheel over any part inside such a list leaves the focus
    // where it is.
    for (QWidget* w = target; w; w = w->parentWidget())
        if (QByteArray(w->metaObject()->className()) == "TVSEListBox")
            return false;
    // Qt::WheelFocus contains the bits of tab and click focus, so the test passes for a control
    // that can take the focus in any of these ways and fails for one without a focus policy.
    if (target->focusPolicy() & Qt::WheelFocus)
        target->setFocus(Qt::MouseFocusReason);
    // The event itself still goes to the control; only the focus was moved before it arrives.
    return false;
}

// Qt first sends a ShortcutOverride and then the KeyPress for the same key. The first is where the
// shortcut is carried out; the second is only swallowed, so the focused control does not act on
// the key as well.
bool TMainReaderForm::TakeAppShortcut(QObject* watched, QKeyEvent* key) {
    const int combination = key->key() | int(key->modifiers());
    if (key->type() == QEvent::KeyPress) {
        // The key press that follows a taken shortcut goes nowhere.
        if (FTakenShortcutKey == 0 || FTakenShortcutKey != combination)
            return false;
        // Cleared at once, so that one taken shortcut swallows one key press and typing the same
        // combination later is looked at afresh.
        FTakenShortcutKey = 0;
        return true;
    }
    // Once per key, before the actions' shortcuts see it, while the window
    // has the focus.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (widget != first || widget->window() != this || !isActiveWindow())
        return false;
    if (!OnAppShortCut(*key))
        return false;
    // Accepting the override tells Qt not to match the key against the actions' shortcuts and to
    // deliver it as a normal key press. The combination is remembered to recognise that press.
    key->accept();
    FTakenShortcutKey = combination;
    return true;
}

void TMainReaderForm::OnException(const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    DebugLog(QStringLiteral("Exception: ") + text);
    // Reported in any case, before the question whether the user gets to see it. ReloadBibles also
    // comes here with its failures, one call for each view that could not be reloaded.
    CrashReporter::ReportException(text);
    // Saving the user's data failed: the user must know, debugging or not.
    const bool savingFailed = dynamic_cast<const EFileError*>(&e) != nullptr;
    if (DebugMode() || savingFailed)
        AppMessageBox(text, MB_OK | MB_ICONERROR);
}

// Returns the bare file name, without the folder, or an empty text when no help file is there.
// Callers use the empty text to hide the help action.
QString TMainReaderForm::FindHelpFile() {
    QString code;
    if (TbsPolyglotManager* manager = GetPolyglotManager()) {
        const QString langFile = QDir(manager->LangsDir()).filePath(manager->CurrentLang() + QStringLiteral(".lng"));
        code = QString::fromStdString(Utils::ReadIniFileValue(langFile, "_main_", "langid", ""));
    }
    bool isNumber = false;
    const int lcid = code.toInt(&isNumber);
    // The language file may hold a numeric locale id or a code. A number is turned into a language
    // name, so 1031 would become "de"; other text is used as it stands.
    if (isNumber)
        code = GetLocaleIsoLanguageName(lcid);
    QStringList names;
    // The order is the order of preference. For "de" the names are orvanto.de.chm, orvanto_de.chm
    // and then the general orvanto.chm, and the first one that exists wins. With no code only the
    // general name is tried.
    if (!code.isEmpty())
        names << QStringLiteral("orvanto.%1.chm").arg(code) << QStringLiteral("orvanto_%1.chm").arg(code);
    names << QStringLiteral("orvanto.chm");
    // Folder and name are simply joined, so GetProgramFolder has to end with a separator.
    for (const QString& name : names)
        if (QFileInfo::exists(GetProgramFolder() + name))
            return name;
    return {};
}
