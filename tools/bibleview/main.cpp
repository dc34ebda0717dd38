// bibleview [--ref TEXT] [--vertical] [--copy] [--copy-dialog] [--screenshot PNG] [BIBLE...]
//
// The Bible view in a window of its own over the Bibles the program finds
// (the sample Bible among them): the chapter of the reference (Genesis 1
// without one) with its verse in view, in the default Bible or the one
// named; several Bibles named are shown side by side, with --vertical one
// below the other. The view keeps its options in a settings section of its
// own, "tlbx._bible_view_tool". The view's tool bar holds "Copy verses..."
// (the copy dialog for the selected verses, else the current one; Ctrl+Shift+C)
// and "Copy verse" (the current verse at once, as the keyboard copies it;
// Ctrl+C, with Ctrl held down the dialog does not open). --copy copies the
// verse at start, --copy-dialog opens the dialog at start. With --screenshot
// the window (or the dialog) is drawn into the picture and the tool ends. A reference or a Bible that cannot be
// found ends with status 2; no Bible at all, status 1.

#include "bibleview/uFmBibleView.h"
#include "bibleview/uFrmCopyVerses.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/refs/VerseRefDetection.h"
#include "markup/links/StoreMarkupModules.h"
#include "store/StartupServices.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QToolBar>

#include <cstdio>
#include <exception>

namespace {

const char* const Usage =
    "usage: bibleview [--ref TEXT] [--vertical] [--copy] [--copy-dialog] [--screenshot PNG] [BIBLE...]\n";
const QString Section = QStringLiteral("tlbx._bible_view_tool");

class TConsoleStartup final : public IStartupServices {
public:
    void AddProgress(int) override {}
    void SetStatusText(const QString&) override {}
    void ReportProblem(TStartupProblem, const QString& message) override {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    bool AskForBibleFolder(const QString&) override { return false; }
    QString BrowseForFolder(const QString&) override { return {}; }
    void TerminateApplication() override {}
};

struct TArguments {
    QString Ref;
    bool Vertical = false;
    bool Copy = false;
    bool CopyDialog = false;
    QString Screenshot;
    QStringList Bibles;
};

bool ParseArguments(const QStringList& arguments, TArguments& result) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--ref") && hasValue)
            result.Ref = arguments[++i];
        else if (a == QLatin1String("--screenshot") && hasValue)
            result.Screenshot = arguments[++i];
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
    verse->setShortcut(QKeySequence::Copy);
    QObject::connect(verse, &QAction::triggered, &view, [&view] { CopyCurrentVerse(view); });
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
    GetConfigIni()->WriteBool(Section, QStringLiteral("dbv.par.vertical"), arguments.Vertical);

    TfmBibleView view;
    view.setWindowTitle(QStringLiteral("Bible view"));
    view.SetIniSection(Section);
    view.BuildTabBar(manager.Volumes(), manager.DefaultVolume());
    (arguments.Vertical ? view.ParVerticalAction() : view.ParHorizontalAction())->setChecked(true);
    AddCopyCommands(view);
    view.resize(900, 640);
    view.show();
    QApplication::processEvents();
    const TVsRefArray refs = VerseIndexToVsRefArray(first);
    if (shown.size() > 1)
        view.ShowParallel(refs, shown, {}, false);
    else
        view.ShowChapter(refs, shown.front(), false);

    if (arguments.Copy)
        CopyCurrentVerse(view);
    if (arguments.CopyDialog)
        OpenCopyDialog(view, arguments.Screenshot.isEmpty());
    if (!arguments.Screenshot.isEmpty()) {
        QApplication::processEvents();
        view.ScrollToCurrentVerse();
        QApplication::processEvents();
        QWidget& shown = arguments.CopyDialog ? static_cast<QWidget&>(CopyVersesDialog()) : view;
        const bool saved = shown.grab().save(arguments.Screenshot);
        if (arguments.CopyDialog)
            CopyVersesDialog().hide();
        CopyVerses::RenderPendingCopyForExit();
        return saved ? 0 : 1;
    }
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    // The program's own command line is the executable alone.
    try {
        InitGlobals(1, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QApplication app(argc, argv);
    TArguments arguments;
    if (!ParseArguments(QApplication::arguments(), arguments)) {
        std::fputs(Usage, stderr);
        FinalizeGlobals();
        return 2;
    }
    int result = 0;
    TStoreMarkupModules markupModules;
    try {
        TConsoleStartup startup;
        const TScopedHook<IStartupServices*> registered(SetStartupServices, &startup);
        TFileManager::Initialize();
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
    TFileManager::Finalize();
    FinalizeGlobals();
    return result;
}
