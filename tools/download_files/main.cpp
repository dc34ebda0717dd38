// download_files [--ca FILE] [--screenshot PNG] [--after MS] [--cancel-after MS] URL...
// Shows the download-files window on the addresses (e.g. those of a running
// repo_server) and prints where each file arrived. --ca trusts the
// certificate file besides the system's; --cancel-after presses Cancel
// after that many milliseconds; --screenshot takes a picture of the screen
// after --after milliseconds (default 1500) and ends the tool.

#include "foundation/ui/AppMessageBoxHandler.h"
#include "modules/download/uFrmDownloadFiles.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The questions (retry, cancel) on screen.
    InstallAppMessageBoxHandler();
    QStringList args = app.arguments();
    args.removeFirst();
    QString ca, shot;
    int after = 1500, cancelAfter = -1;
    TDownloadFileInfos files;
    for (int i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == u"--ca" && hasValue)
            ca = args[++i];
        else if (args[i] == u"--screenshot" && hasValue)
            shot = args[++i];
        else if (args[i] == u"--after" && hasValue)
            after = args[++i].toInt();
        else if (args[i] == u"--cancel-after" && hasValue)
            cancelAfter = args[++i].toInt();
        else if (args[i].startsWith(u"--"))
            files.clear(), i = int(args.size());
        else {
            TDownloadFileInfo file;
            file.Url = args[i];
            file.Title = args[i].section(u'/', -1);
            files << file;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: download_files [--ca FILE] [--screenshot PNG] [--after MS] "
                             "[--cancel-after MS] URL...\n");
        return 2;
    }
    TfrmDownloadFiles window;
    window.SetCertificateAuthorities(ca);
    if (cancelAfter >= 0)
        QTimer::singleShot(cancelAfter, &window, [&] { window.cmdCancel->click(); });
    if (!shot.isEmpty())
        QTimer::singleShot(after, &app, [&] {
            const bool saved = app.primaryScreen()->grabWindow(0).save(shot);
            std::fprintf(stderr, "download_files: %s %s\n", saved ? "saved" : "could not save", qPrintable(shot));
            std::fflush(stderr);
            // The window may be inside a modal question: end here.
            ::_exit(saved ? 0 : 1);
        });
    const TDownloadFileInfos result = window.Run(files, false);
    for (const TDownloadFileInfo& file : result)
        std::printf("%s -> %s\n", qPrintable(file.Url), file.ResultPath.isEmpty() ? "(none)" : qPrintable(file.ResultPath));
    return 0;
}
