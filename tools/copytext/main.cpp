// copytext TEXT [--hold SECONDS] [--html | --rich] [--file PATH] [--window]
//          [--then TEXT ... [--every MS]]
//
// Puts the text on the system clipboard as another program would, and keeps
// it there (an X11 clipboard lives as long as its owner) for the given
// seconds (default 10) or until another program takes the clipboard; with
// --hold 0 the owner goes away at once. Used to see the clipboard monitor
// react to a copy made elsewhere.
//   --html    the text is HTML, offered as text/html alone (as a program
//             that copies nothing but markup)
//   --rich    the text is HTML, offered as text/html and as its plain text
//             (as a browser or a word processor copies)
//   --file    the text is read from the file (UTF-8), e.g. a whole book
//   --then    after the first text, this one (each --then one more), every
//             MS milliseconds (--every, default 100): copies in quick
//             succession by one program
//   --window  a small window of its own holds the keyboard focus first, as
//             the program the reader copied in; when it loses the focus
//             "copytext: focus lost" is written to standard output, and at
//             the end "copytext: focus kept" when it never did

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString text;
    int hold = 10;
    bool html = false, rich = false, window = false;
    QStringList then;
    int every = 100;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--hold") && i + 1 < args.size()) {
            hold = args[++i].toInt();
        } else if (args[i] == QLatin1String("--html")) {
            html = true;
        } else if (args[i] == QLatin1String("--rich")) {
            rich = true;
        } else if (args[i] == QLatin1String("--then") && i + 1 < args.size()) {
            then << args[++i];
        } else if (args[i] == QLatin1String("--every") && i + 1 < args.size()) {
            every = args[++i].toInt();
        } else if (args[i] == QLatin1String("--window")) {
            window = true;
        } else if (args[i] == QLatin1String("--file") && i + 1 < args.size()) {
            QFile file(args[++i]);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "copytext: cannot read %s\n", qPrintable(file.fileName()));
                return 2;
            }
            text = QString::fromUtf8(file.readAll());
        } else {
            text = args[i];
        }
    }
    if (text.isEmpty()) {
        std::fprintf(stderr, "usage: copytext TEXT [--hold SECONDS] [--html | --rich] [--file PATH] [--window]\n");
        return 2;
    }

    // The program the reader copied in, holding the focus.
    std::unique_ptr<QLineEdit> edit;
    bool focusLost = false;
    if (window) {
        edit = std::make_unique<QLineEdit>(text.left(200));
        edit->setWindowTitle(QStringLiteral("copytext"));
        edit->setGeometry(40, 40, 420, 30);
        edit->show();
        edit->activateWindow();
        edit->setFocus();
        QObject::connect(&app, &QGuiApplication::focusWindowChanged, &app, [&](QWindow* now) {
            if (!now && !focusLost) {
                focusLost = true;
                std::printf("copytext: focus lost\n");
                std::fflush(stdout);
            }
        });
    }

    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto put = [&] {
        for (qsizetype i = 0; i < then.size(); ++i)
            QTimer::singleShot(std::max(0, every) * int(i + 1), &app, [&, i] {
                text = then[i];
                clipboard->setText(text, QClipboard::Clipboard);
            });
        if (!html && !rich) {
            clipboard->setText(text, QClipboard::Clipboard);
            return;
        }
        auto* data = new QMimeData;
        data->setHtml(text);
        if (rich)
            data->setText(QTextDocumentFragment::fromHtml(text).toPlainText());
        clipboard->setMimeData(data, QClipboard::Clipboard);
    };
    // With a window the copy is made once it shows, as a user would.
    if (window)
        QTimer::singleShot(300, &app, put);
    else
        put();
    // Another owner ends the hold early.
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [&] {
        if (!clipboard->ownsClipboard())
            app.quit();
    });
    QTimer::singleShot(std::max(0, hold) * 1000 + (window ? 300 : 0) + std::max(0, every) * int(then.size()), &app,
                       &QApplication::quit);
    const int result = app.exec();
    if (window && !focusLost)
        std::printf("copytext: focus kept\n");
    return result;
}
