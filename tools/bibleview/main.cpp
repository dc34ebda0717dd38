// bibleview [--ref TEXT] [--vertical] [--set KEY=VALUE]... [--hover VERSE]
//           [--screenshot PNG] [BIBLE...]
//
// The Bible view in a window of its own over the Bibles the program finds
// (the sample Bible among them): the chapter of the reference (Genesis 1
// without one) with its verse in view, in the default Bible or the one
// named; several Bibles named are shown side by side, with --vertical one
// below the other. The view keeps its options in a settings section of its
// own, "tlbx._bible_view_tool"; --set writes a value there first (e.g.
// dbv.paragraph.mode=1, dbv.background.image=PATH). --hover moves the mouse
// onto the verse of the chapter. With --screenshot the window is drawn into
// the picture and the tool ends. A reference or a Bible that cannot be
// found ends with status 2; no Bible at all, status 1.

#include "bibleview/uFmBibleView.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/refs/VerseRefDetection.h"
#include "markup/links/DocumentMarkers.h"
#include "platform/richview/TRichViewEdit.h"
#include "markup/links/StoreMarkupModules.h"
#include "store/StartupServices.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QApplication>
#include <QMouseEvent>

#include <cstdio>
#include <exception>

namespace {

const char* const Usage = "usage: bibleview [--ref TEXT] [--vertical] [--set KEY=VALUE]... [--hover VERSE]\n"
                          "                 [--screenshot PNG] [BIBLE...]\n";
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
    QString Screenshot;
    QStringList Bibles;
    QStringList Settings; // KEY=VALUE
    int HoverVerse = 0;
};

bool ParseArguments(const QStringList& arguments, TArguments& result) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--ref") && hasValue)
            result.Ref = arguments[++i];
        else if (a == QLatin1String("--screenshot") && hasValue)
            result.Screenshot = arguments[++i];
        else if (a == QLatin1String("--set") && hasValue && arguments[i + 1].contains(u'='))
            result.Settings.append(arguments[++i]);
        else if (a == QLatin1String("--hover") && hasValue)
            result.HoverVerse = arguments[++i].toInt();
        else if (a == QLatin1String("--vertical"))
            result.Vertical = true;
        else if (a.startsWith(QLatin1String("--")))
            return false;
        else
            result.Bibles.append(a);
    }
    return true;
}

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
    for (const QString& setting : arguments.Settings) {
        const qsizetype equals = setting.indexOf(u'=');
        GetConfigIni()->WriteString(Section, setting.left(equals), setting.mid(equals + 1));
    }

    TfmBibleView view;
    view.setWindowTitle(QStringLiteral("Bible view"));
    view.SetIniSection(Section);
    view.ApplyColors();
    view.BuildTabBar(manager.Volumes(), manager.DefaultVolume());
    (arguments.Vertical ? view.ParVerticalAction() : view.ParHorizontalAction())->setChecked(true);
    view.resize(900, 640);
    view.show();
    QApplication::processEvents();
    const TVsRefArray refs = VerseIndexToVsRefArray(first);
    if (shown.size() > 1)
        view.ShowParallel(refs, shown, {}, false);
    else
        view.ShowChapter(refs, shown.front(), false);

    if (!arguments.Screenshot.isEmpty()) {
        QApplication::processEvents();
        view.ScrollToCurrentVerse();
        QApplication::processEvents();
        if (arguments.HoverVerse > 0)
            HoverOver(view, arguments.HoverVerse);
        return view.grab().save(arguments.Screenshot) ? 0 : 1;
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
