#pragma once
// Registers the factories and services that the libraries leave to the
// program, around the start-up sequence, after the application object
// exists (the start-up itself installs the foundation's on-screen services
// and the application's main form): the font registrar, the desktop file
// types (module management), the study tools (spelling and the picture
// viewer), the factories of the Bible view, the Bible search view, the book
// view and the panels inside views, the markup layer's view of the stores,
// the program's skins (appearance) with the Preferences dialog, the window
// that chooses Bibles, the hover pop-up, the HTML-to-RTF converter of the
// old notes' migration, the Bible view options dialog, the Copy verses
// dialog with the active Bible view's settings section for verse copies,
// and the installed fonts by which a Bible's "font" property is checked.
// The main program and the tools that run its start-up go through
// RunProgram (program/RunProgram.h), so a timed or pictured start is the
// real one.

#include "bibleview/ParallelSetChooser.h"
#include "markup/render/TopicRenderer.h"
#include "markup/render/VerseCopy.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/window/ProgramMain.h"
#include "store/TBibleProperties.h"
#include "store/V2NotesMigration.h"

#include <memory>

class ITopicExporter;
class TSkinAppearance;
class TPrefsAppearance;
class TModuleManagement;
class TStoreMarkupModules;
class TStudyTools;
class IXrefDialogs;
class TXrefDialogs;
class IPrintPreview;
class TPrintPreviewService;
class TPreferencesHost;
class TPreferencesService;
class IBibleOptionsDialog;
class TBibleOptionsDialog;

class TProgramServices {
public:
    TProgramServices();
    ~TProgramServices();
    TProgramServices(const TProgramServices&) = delete;
    TProgramServices& operator=(const TProgramServices&) = delete;

    // The hooks ProgramMain runs with: the data modules made after the
    // stores and taken back before they go. Callers may add their own.
    TProgramMainHooks Hooks();

private:
    std::unique_ptr<TModuleManagement> FModuleManagement;
    std::unique_ptr<TStoreMarkupModules> FMarkupModules;
    std::unique_ptr<TSkinAppearance> FSkins;
    std::unique_ptr<TPrefsAppearance> FAppearance;
    std::unique_ptr<TPreferencesHost> FPreferencesHost;
    std::unique_ptr<TPreferencesService> FPreferences;
    std::unique_ptr<TStudyTools> FStudyTools;
    TViewFactories FPreviousFactories;
    TViewPanelFactory FPreviousPanelFactory;
    THtmlToRtfFactory FPreviousHtmlToRtf;
    RvBookUtil::TPlanTopicRenderer FPreviousPlanTopics;
    TWindowShade FPreviousShade;
    TSelectBiblesFactory FPreviousSelectBibles;
    std::function<bool(const QString&)> FPreviousModuleWebOpener;
    std::unique_ptr<TXrefDialogs> FXrefDialogs;
    IXrefDialogs* FPreviousXrefDialogs = nullptr;
    std::unique_ptr<IHyperlinkDialog> FHyperlinkDialog;
    IHyperlinkDialog* FPreviousHyperlinkDialog = nullptr;
    std::unique_ptr<TPrintPreviewService> FPrintPreview;
    IPrintPreview* FPreviousPrintPreview = nullptr;
    std::unique_ptr<TBibleOptionsDialog> FBibleOptions;
    IBibleOptionsDialog* FPreviousBibleOptions = nullptr;
    std::function<IBookView*()> FPreviousActiveBookView;
    std::shared_ptr<ITopicExporter> FPreviousTopicExporter;
    CopyVerses::TCopyVerseHooks FPreviousCopyHooks;
    TBibleProperties::TFontNamesProvider FPreviousFontNames;
};
