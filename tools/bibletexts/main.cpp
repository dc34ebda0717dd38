// bibletexts [--select NAME] [--default NAME] [--order] [--sort COLUMN]... [--edit COLUMN] [--screenshot PNG]
//
// The Bible texts grid over the Bibles the program finds (the sample Bible
// among them), as the preferences show it, with the box "Save order of
// texts" and OK / Cancel. OK writes the rows into the settings and prints
// what the main window would be told. --select selects a Bible's row,
// --default makes that Bible the default, --order ticks "Save order of
// texts", --sort clicks a column's header (0..4; twice for the other way),
// --edit opens the editor of the selected row in a column (1 title, 3 font,
// 4 size). With --screenshot the window is drawn into the picture (the
// whole screen with --edit) and the tool ends.

#include "foundation/base/ScopedHook.h"
#include "foundation/program/ovGlobals.h"
#include "modules/bibles/BibleTextsCommit.h"
#include "modules/bibles/uFmBibleTexts.h"
#include "store/StartupServices.h"
#include "store/TFileManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "tools/support/ConsoleStartup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// Prints what the main window would do.
class TConsoleTarget final : public IBibleTextsTarget {
public:
    void SetVolumeShortTitle(const TVolumePtr& volume) override { Print("rename", volume); }
    void RedisplayVolume(const TVolumePtr& volume) override { Print("redisplay", volume); }
    void RefreshBibleViewVolumes() override { std::printf("refresh the Bible views\n"); }
    void SetDefaultVolume(const TVolumePtr& volume) override {
        Print("default", volume);
        if (TVolumeManager* manager = VolumeManager())
            manager->SetDefaultVolume(volume);
    }

private:
    static void Print(const char* what, const TVolumePtr& volume) {
        std::printf("%s %s (%s)\n", what, qPrintable(volume->Name()), qPrintable(volume->ShortTitle()));
    }
};

QString Value(const QStringList& args, const char* option) {
    const int at = int(args.indexOf(QLatin1String(option)));
    return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

int Run(QApplication& app, const QStringList& args) {
    TVolumeManager& manager = CreateVolumeManager();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bible texts"));
    auto* frame = new TfmBibleTexts(&window);
    auto* saveOrder = new QCheckBox(QStringLiteral("Save order of texts"), &window);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(frame, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(saveOrder);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    QObject::connect(saveOrder, &QCheckBox::toggled, frame, &TfmBibleTexts::SetOrderEditable);
    TConsoleTarget target;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, [&] {
        if (ApplyBibleTexts(frame->Rows(), frame->DefaultVolume(), saveOrder->isChecked(), manager, target))
            window.close();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QWidget::close);

    frame->SetVolumes(manager.Volumes(), manager.DefaultVolume());
    saveOrder->setChecked(args.contains(QStringLiteral("--order")));
    window.resize(640, 360);
    window.show();
    Settle();
    if (const QString name = Value(args, "--select"); !name.isEmpty())
        frame->SelectVolume(manager.FindByName(name));
    if (const QString name = Value(args, "--default"); !name.isEmpty()) {
        frame->SelectVolume(manager.FindByName(name));
        frame->SetAsDefault();
    }
    for (int i = 1; i < args.size(); ++i)
        if (args[i] == QLatin1String("--sort") && i + 1 < args.size())
            frame->SortByColumn(args[i + 1].toInt());
    const QString edit = Value(args, "--edit");
    if (!edit.isEmpty()) {
        QTreeView& grid = frame->Grid();
        const int row = std::max(0, grid.currentIndex().row());
        grid.setCurrentIndex(frame->Model().index(row, edit.toInt()));
        frame->EditRow(row);
    }
    Settle();
    if (const QString shot = Value(args, "--screenshot"); !shot.isEmpty()) {
        const QPixmap picture = edit.isEmpty() ? window.grab() : window.screen()->grabWindow(0);
        return picture.save(shot) ? 0 : 1;
    }
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<TProgramGlobals> globals = TProgramGlobals::Start(1, argv);
    if (!globals)
        return 1;
    QApplication app(argc, argv);
    int result = 0;
    try {
        TConsoleStartup startup(QStringLiteral("bibletexts: "));
        const TScopedHook<IStartupServices*> registered(SetStartupServices, &startup);
        TFileManager::Initialize();
        result = Run(app, QApplication::arguments());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    FreeVolumeManager();
    TFileManager::Finalize();
    globals->Finalize();
    return result;
}
