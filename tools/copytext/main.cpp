// copytext TEXT [--hold SECONDS]: puts the text on the system clipboard as
// another program would, and keeps it there (an X11 clipboard lives as long
// as its owner) for the given seconds (default 10) or until another program
// takes the clipboard. Used to see the clipboard monitor react to a copy
// made elsewhere.

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString text;
    int hold = 10;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--hold") && i + 1 < args.size())
            hold = args[++i].toInt();
        else
            text = args[i];
    }
    if (text.isEmpty()) {
        std::fprintf(stderr, "usage: copytext TEXT [--hold SECONDS]\n");
        return 2;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    // Another owner ends the hold early.
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [&] {
        if (clipboard->text(QClipboard::Clipboard) != text)
            app.quit();
    });
    QTimer::singleShot(std::max(0, hold) * 1000, &app, &QApplication::quit);
    return app.exec();
}
