// Every factory and service of the program comes from one place: there
// while it lives, withdrawn when it goes (a service left behind would be
// called after its object is gone).

#include "program/ProgramServices.h"

#include "bibleview/BibleOptionsDialog.h"
#include "bibleview/ParallelSetChooser.h"
#include "bibleview/PrintPreviewService.h"
#include "bibleview/XrefDialogs.h"
#include "bookview/uFmBookView.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/system/FontRegistry.h"
#include "foundation/ui/ApplicationFonts.h"
#include "markup/links/MarkupModules.h"
#include "markup/links/StoreMarkupModules.h"
#include "modules/download/ModuleManagement.h"
#include "prefs/appearance/PrefsAppearance.h"
#include "search/views/BookSearchExport.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/window/Skins.h"
#include "store/TBibleProperties.h"
#include "store/V2NotesMigration.h"

#include <gtest/gtest.h>

namespace {

// What a setter that answers the previous value has installed now (it
// stays installed).
template <class T>
T Current(T (*set)(T)) {
    T value = set(T{});
    set(value);
    return value;
}

// The services the program installs beside those checked one by one below:
// each there while the services live, none after.
const struct {
    const char* Name;
    bool (*Installed)();
} InstalledServices[] = {
    {"the Copy verses dialog", [] { return bool(Current(CopyVerses::SetCopyVerseHooks).ShowDialog); }},
    {"the active Bible view's section for copies",
     [] { return bool(Current(CopyVerses::SetCopyVerseHooks).ActiveViewSection); }},
    {"the installed fonts for Bibles' font lists",
     [] { return bool(Current(TBibleProperties::SetFontNamesProvider)); }},
    {"the window that chooses Bibles", [] { return bool(Current(SetSelectBiblesFactory)); }},
    {"the Bible views' cross-reference dialogs", [] { return Current(SetBibleViewXrefDialogs) != nullptr; }},
    {"the insert-hyperlink dialog", [] { return Current(SetHyperlinkDialog) != nullptr; }},
    {"the print preview", [] { return Current(SetPrintPreview) != nullptr; }},
    {"the Bible view options dialog", [] { return Current(SetBibleOptionsDialog) != nullptr; }},
    {"the finder of the active book view", [] { return bool(Current(SetActiveBookViewFinder)); }},
    {"the dock guide as the window shade", [] { return bool(Current(RegisterWindowShade).Show); }},
    {"the reading plans' topics", [] { return bool(Current(RvBookUtil::SetPlanTopicRenderer)); }},
    {"the study tools", [] { return Current(SetStudyTools) != nullptr; }},
};

// The factory installed now (it stays installed).
THtmlToRtfFactory InstalledHtmlToRtf() {
    THtmlToRtfFactory factory = SetHtmlToRtfFactory(nullptr);
    SetHtmlToRtfFactory(factory);
    return factory;
}

TEST(ProgramServices, EveryServiceIsThereWhileTheyLiveAndWithdrawnAfter) {
    const TScopedHook<IFontRegistrar*> fonts(SetFontRegistrar, nullptr);
    const TScopedHook<TViewFactories> views(RegisterViewFactories, {});
    const TScopedHook<THtmlToRtfFactory> htmlToRtf(SetHtmlToRtfFactory, nullptr);
    {
        TProgramServices services;
        // Old HTML notes become RTF when the stores migrate them.
        const THtmlToRtfFactory factory = InstalledHtmlToRtf();
        ASSERT_TRUE(factory);
        const std::string rtf = factory()("<p>Some <b>bold</b> note</p>");
        EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
        EXPECT_NE(rtf.find("bold"), std::string::npos) << rtf;
        EXPECT_EQ(GetFontRegistrar(), &ApplicationFontRegistrar());
        EXPECT_TRUE(ViewFactories().BibleView);
        EXPECT_TRUE(ViewFactories().SearchView);
        EXPECT_TRUE(ViewFactories().BookView);
        // The book search view exports through the topic export dialog.
        EXPECT_NE(TopicExporter(), nullptr);
        // The panels inside views are the main window's kind.
        const std::unique_ptr<TDockablePanel> inner(MakeViewPanel(nullptr));
        EXPECT_TRUE(qobject_cast<TTbxDockablePanelEx*>(inner.get()));
        EXPECT_NE(dynamic_cast<TModuleManagement*>(&ModuleManagement()), nullptr);
        // The appearance of the preferences, with the built-in skins.
        EXPECT_NE(dynamic_cast<TPrefsAppearance*>(&Appearance()), nullptr);
        EXPECT_TRUE(Appearance().HasVirtualKeyboard());
        EXPECT_EQ(Appearance().CurrentSkin(), Skins::DefaultSkin);

        // The markup layer's view of the stores lives from after the stores
        // to before they go.
        const TProgramMainHooks hooks = services.Hooks();
        EXPECT_EQ(dynamic_cast<TStoreMarkupModules*>(&MarkupModules()), nullptr);
        hooks.CreateDataModules();
        EXPECT_NE(dynamic_cast<TStoreMarkupModules*>(&MarkupModules()), nullptr);
        hooks.FreeDataModules();
        EXPECT_EQ(dynamic_cast<TStoreMarkupModules*>(&MarkupModules()), nullptr);
        EXPECT_TRUE(hooks.CreateHoverPopup);
        EXPECT_FALSE(hooks.RunLoop) << "the event loop is the caller's";
        for (const auto& service : InstalledServices)
            EXPECT_TRUE(service.Installed()) << service.Name;
    }
    for (const auto& service : InstalledServices)
        EXPECT_FALSE(service.Installed()) << service.Name;
    EXPECT_EQ(dynamic_cast<TModuleManagement*>(&ModuleManagement()), nullptr);
    EXPECT_EQ(dynamic_cast<TPrefsAppearance*>(&Appearance()), nullptr);
    EXPECT_FALSE(ViewFactories().BookView);
    EXPECT_EQ(TopicExporter(), nullptr);
    EXPECT_FALSE(InstalledHtmlToRtf());
    const std::unique_ptr<TDockablePanel> plain(MakeViewPanel(nullptr));
    EXPECT_FALSE(qobject_cast<TTbxDockablePanelEx*>(plain.get()));
}

} // namespace
