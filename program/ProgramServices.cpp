#include "program/ProgramServices.h"

#include "bibleview/IBibleView.h"
#include "bibleview/uFrmCopyVerses.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmExportTopics.h"
#include "bookview/uFrmHyperlink.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/program/uUtils.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/ApplicationFonts.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/ovFontUtils.h"
#include "markup/links/MarkupModules.h"
#include "markup/links/StoreMarkupModules.h"
#include "modules/bibles/uFrmSelectBibles.h"
#include "modules/download/ModuleManagement.h"
#include "modules/manage/uFrmModuleProperties.h"
#include "platform/richview/THtml2RtfConverter.h"
#include "prefs/appearance/PrefsAppearance.h"
#include "prefs/preferences/Preferences.h"
#include "prefs/preferences/PreferencesHost.h"
#include "prefs/options/uFrmOptions.h"
#include "prefs/print/uFrmPrintPreview.h"
#include "prefs/skins/SkinAppearance.h"
#include "prefs/skins/SkinManager.h"
#include "search/views/BookSearchExport.h"
#include "search/views/SearchHistory.h"
#include "search/views/uFmBibleSearch.h"
#include "search/views/uFmBookSearch.h"
#include "shell/api/ShellServices.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/nav/ReaderNav.h"
#include "shell/nav/ViewEvents.h"
#include "shell/rules/InstanceRequests.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uFrmDockGuide.h"
#include "shell/window/ProgramMain.h"
#include "shell/window/WebCommands.h"
#include "shell/window/uTips2.h"
#include "store/TVolume.h"
#include "store/V2NotesMigration.h"
#include "studytools/StudyTools.h"
#include "studytools/crossrefs/CrossRefDialogs.h"

#include <QSystemTrayIcon>

namespace {

// A panel inside a view (the book view's topics) is the main window's kind
// of panel, in an activation group of its own, and Esc in it does not offer
// to close the view.
constexpr int InnerPanelGroup = 100;

// The book search view's selections go to the topic export dialog.
class TExportTopicsDialog final : public ITopicExporter {
public:
    void Execute(QWidget* owner, const TModules& modules, const std::vector<std::vector<int>>& topicIds,
                 bool allowAll) override {
        TFrmExportTopics::Execute(owner, modules, topicIds, allowAll);
    }
};

TDockablePanel* MakeInnerViewPanel(QWidget* owner) {
    auto* panel = new TTbxDockablePanelEx(owner, nullptr);
    panel->SetGroupIndex(InnerPanelGroup);
    panel->SetCloseOnEsc(false);
    return panel;
}

// One converter for each run of the notes migration, kept while the run
// converts.
THtmlToRtf MakeHtmlToRtf() {
    auto converter = std::make_shared<THtml2RtfConverter>();
    return [converter](const std::string& html) { return converter->Convert(html); };
}

// The main window's commands as the clipboard monitor's window uses them,
// and the question to another copy whether its monitor shows.
TClipboardViewerHost MakeClipboardHost(QWidget* mainWindow) {
    TClipboardViewerHost host;
    QPointer<TMainReaderForm> form = dynamic_cast<TMainReaderForm*>(mainWindow);
    if (!form)
        return host;
    host.GotoVerseIndex = [form](int verseIndex) {
        if (form)
            form->Nav().GotoVerseIndex(verseIndex);
    };
    host.AddToActiveVerseList = [form](const std::vector<uint32_t>& items, const TVolumes& volumes) {
        if (form)
            form->ViewEvents().AddToActiveVerseList(items, volumes);
    };
    host.ShowPreferences = [form](const QString& page) {
        return form && Appearance().ShowPreferencesPage(form, page);
    };
    host.ActiveBibleVolume = [form]() -> TVolumePtr {
        IBibleView* view = form ? form->Views().ActiveBibleView() : nullptr;
        return view ? view->Volume() : nullptr;
    };
    host.ActiveBibleViewSection = [form] {
        return form ? form->Nav().GetActiveBibleViewSection() : QString();
    };
    host.OtherMonitorVisible = [] {
        const TInstanceAddress instance = Utils::ProgramInstance();
        if (IsOwnInstance(instance))
            return false;
        const std::optional<TInstanceReply> reply = SendInstanceRequest(instance, OV_CD_CLIPMONITOR, {}, 500);
        return reply && reply->Handled && reply->Data == "1";
    };
    return host;
}

// What the Preferences dialog asks of the main window (the one running
// when it asks).
TMainWindowCalls MakePreferencesCalls() {
    TMainWindowCalls calls;
    const auto bibleViews = [](const std::function<void(IBibleView&)>& call) {
        if (TMainReaderForm* form = MainReaderForm())
            for (IBibleView* view : form->Views().BibleViews())
                call(*view);
    };
    calls.ApplyPreferences = [] {
        if (TMainReaderForm* form = MainReaderForm())
            form->ApplyPreferences();
    };
    calls.TrayIconActive = [] {
        TMainReaderForm* form = MainReaderForm();
        return form && form->trayIcon && form->trayIcon->isVisible();
    };
    calls.RestoreApplication = [] {
        if (TMainReaderForm* form = MainReaderForm()) {
            form->showNormal();
            form->activateWindow();
        }
    };
    calls.SetTrayIconActive = [](bool active) {
        TMainReaderForm* form = MainReaderForm();
        if (form && form->trayIcon)
            form->trayIcon->setVisible(active && QSystemTrayIcon::isSystemTrayAvailable());
    };
    calls.SetVolumeShortTitle = [bibleViews](const TVolumePtr& volume) {
        bibleViews([&](IBibleView& view) { view.UpdateVolumeTabCaption(volume); });
    };
    calls.RedisplayVolume = [bibleViews](const TVolumePtr& volume) {
        bibleViews([&](IBibleView& view) { view.RefreshIfShowsVolume(volume); });
    };
    calls.RefreshBibleViewVolumes = [] {
        if (TMainReaderForm* form = MainReaderForm())
            form->Nav().RefreshBibleViewVolumes();
    };
    calls.SetDefaultVolume = [](const TVolumePtr& volume) {
        if (TMainReaderForm* form = MainReaderForm())
            form->Nav().SetDefaultVolume(nullptr, volume);
    };
    return calls;
}

// The installed font families (the fonts the file registry registered
// through the font registrar among them), by which a Bible's "font" list is
// checked.
QStringList InstalledFontNames() {
    const TTntStringList& fonts = FontUtils::GetFontNames();
    QStringList names;
    names.reserve(fonts.Count());
    for (int i = 0; i < fonts.Count(); ++i)
        names << fonts[i];
    return names;
}

// The settings section of the main window's active Bible view: a copy at
// once renders with its display options, and the Copy verses dialog opens
// on them.
QString ActiveBibleViewSection() {
    TMainReaderForm* form = MainReaderForm();
    return form ? form->Nav().GetActiveBibleViewSection() : QString();
}

} // namespace

TProgramServices::TProgramServices()
    : FMarkupModules(std::make_unique<TStoreMarkupModules>()),
      FSkins(std::make_unique<TSkinAppearance>(SkinManager())),
      FAppearance(std::make_unique<TPrefsAppearance>(*FSkins)), FStudyTools(std::make_unique<TStudyTools>()) {
    TUpdateCheckOptions updateCheck;
    updateCheck.DefaultCheckAddress = WebServiceBase() + QStringLiteral("/webupdate/check.php");
    FModuleManagement = std::make_unique<TModuleManagement>(updateCheck);
    FModuleManagement->SetOfficialListAddress(WebServiceBase() + QStringLiteral("/app/downloadmodules/"));
    InstallApplicationFontRegistrar();
    // Before the stores read the Bibles.
    FPreviousFontNames = TBibleProperties::SetFontNamesProvider(InstalledFontNames);
    SetModuleManagement(FModuleManagement.get());
    FPreviousModuleWebOpener = SetModuleWebLinks(WebServiceBase(), OpenProgramAddress);
    SetStudyTools(FStudyTools.get());
    FStudyTools->SetClipboardHostMaker(MakeClipboardHost);
    FPreviousPlanTopics = RvBookUtil::SetPlanTopicRenderer(TStudyTools::RenderPlanTopic);
    FPreferencesHost = std::make_unique<TPreferencesHost>(MakePreferencesCalls());
    FPreferences = std::make_unique<TPreferencesService>(*FPreferencesHost);
    FAppearance->SetPreferences(
        {[this](QWidget* mainWindow, const TVolumePtr& volume) { FPreferences->Show(mainWindow, volume); },
         [this](QWidget* mainWindow, const QString& page) {
             return FPreferences->ShowPage(mainWindow, page);
         }});
    SetAppearance(FAppearance.get());
    // Before the stores are made: their start migrates old HTML notes.
    FPreviousHtmlToRtf = SetHtmlToRtfFactory(MakeHtmlToRtf);
    // The factories of the views built so far; the other kinds keep theirs.
    TViewFactories factories = ViewFactories();
    factories.BibleView = MakeBibleView;
    factories.SearchView = MakeBibleSearchView;
    factories.BookSearchView = MakeBookSearchView;
    factories.BookView = MakeBookView;
    FPreviousFactories = RegisterViewFactories(factories);
    FPreviousPanelFactory = RegisterViewPanelFactory(MakeInnerViewPanel);
    FPreviousSelectBibles = SetSelectBiblesFactory([](const TVolumes& all) -> std::unique_ptr<ISelectBibles> {
        return std::make_unique<TfrmSelectBibles>(all);
    });
    FXrefDialogs = std::make_unique<TXrefDialogs>();
    FPreviousXrefDialogs = SetBibleViewXrefDialogs(FXrefDialogs.get());
    FHyperlinkDialog = std::make_unique<THyperlinkDialogService>();
    FPreviousHyperlinkDialog = SetHyperlinkDialog(FHyperlinkDialog.get());
    FPreviousTopicExporter = RegisterTopicExporter(std::make_shared<TExportTopicsDialog>());
    FPrintPreview = std::make_unique<TPrintPreviewService>();
    FPreviousPrintPreview = SetPrintPreview(FPrintPreview.get());
    FBibleOptions = std::make_unique<TBibleOptionsDialog>();
    FPreviousBibleOptions = SetBibleOptionsDialog(FBibleOptions.get());
    // Snippets go into the main window's active book view.
    FPreviousActiveBookView = SetActiveBookViewFinder([]() -> IBookView* {
        TMainReaderForm* form = MainReaderForm();
        return form ? form->Views().ActiveBookView() : nullptr;
    });
    // A verse copy with Ctrl held opens the Copy verses dialog.
    FPreviousCopyHooks = CopyVerses::SetCopyVerseHooks({});
    InstallCopyVersesDialog();
    CopyVerses::TCopyVerseHooks copyHooks = CopyVerses::SetCopyVerseHooks({});
    copyHooks.ActiveViewSection = ActiveBibleViewSection;
    CopyVerses::SetCopyVerseHooks(std::move(copyHooks));
    FPreviousShade =
        RegisterWindowShade({[](QWidget* window) { TfrmDockGuide::Instance()->ShowAt(ScreenRectOf(window)); },
                             [] {
                                 if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
                                     guide->HideGuide();
                             }});
}

TProgramServices::~TProgramServices() {
    CopyVerses::SetCopyVerseHooks(std::move(FPreviousCopyHooks));
    SetActiveBookViewFinder(std::move(FPreviousActiveBookView));
    SetBibleOptionsDialog(FPreviousBibleOptions);
    SetPrintPreview(FPreviousPrintPreview);
    RegisterTopicExporter(std::move(FPreviousTopicExporter));
    SetHyperlinkDialog(FPreviousHyperlinkDialog);
    SetBibleViewXrefDialogs(FPreviousXrefDialogs);
    SetSelectBiblesFactory(FPreviousSelectBibles);
    RegisterWindowShade(FPreviousShade);
    RegisterViewPanelFactory(FPreviousPanelFactory);
    RegisterViewFactories(FPreviousFactories);
    SetHtmlToRtfFactory(FPreviousHtmlToRtf);
    SetAppearance(nullptr);
    FAppearance->SetPreferences({});
    FPreferences.reset();
    RvBookUtil::SetPlanTopicRenderer(FPreviousPlanTopics);
    SetStudyTools(nullptr);
    SetModuleWebLinks(QString(), FPreviousModuleWebOpener);
    SetModuleManagement(nullptr);
    TBibleProperties::SetFontNamesProvider(std::move(FPreviousFontNames));
}

TProgramMainHooks TProgramServices::Hooks() {
    TProgramMainHooks hooks;
    hooks.CreateDataModules = [markup = FMarkupModules.get()] { SetMarkupModules(markup); };
    hooks.FreeDataModules = [] {
        RegisterHoverPopup(nullptr);
        SetMarkupModules(nullptr);
    };
    // The pop-up itself is made when a view first needs it.
    hooks.CreateHoverPopup = [](TMainReaderForm& form) {
        RegisterTips2(form, MainWindowPopupHost(form));
        // A layout brings its own search history: the views read it again.
        form.Layouts().OnReloadSearchHistory = ClearGlobalSearchHistory;
    };
    return hooks;
}
