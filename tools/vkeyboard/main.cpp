// vkeyboard [--letters TEXT] [--font NAME] [--title TEXT] [--keys N,N,...]
//           [--screenshot PNG]
// Shows the on-screen keyboard of the Bible search under a line edit, as the
// search view pops it up under its query box. TEXT holds the letters ("|"
// starts a new line; default: Greek, Hebrew and combining marks). --keys
// hands the codes (-1 delete, -2 close) to the keyboard's handler, as its
// links do when clicked. With --screenshot a picture of the screen is saved and the tool
// ends.

#include "prefs/appearance/uFrmVirtualKeyboard.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QString Argument(const QStringList& args, const char* name, const QString& fallback = {}) {
    const int at = int(args.indexOf(QString::fromLatin1(name)));
    return at > 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString letters =
        Argument(args, "--letters",
                 QStringLiteral("\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8\u03B9\u03BA\u03BB"
                                "\u03BC\u03BD\u03BE\u03BF\u03C0\u03C1\u03C3\u03C2\u03C4\u03C5\u03C6"
                                "\u03C7\u03C8\u03C9|\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7"
                                "\u05D8\u05D9\u05DA\u05DB|\u0301\u0308\u0342"));
    letters.replace(u'|', QChar(0));

    QWidget window;
    window.setWindowTitle(QStringLiteral("On-screen keyboard"));
    auto* edit = new QLineEdit(&window);
    edit->setMinimumWidth(460);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addStretch(1);
    window.resize(500, 420);
    window.move(40, 40);
    window.show();

    TfrmVirtualKeyboard keyboard;
    keyboard.resize(edit->width(), 100);
    keyboard.SetLetters(letters, Argument(args, "--title", QStringLiteral("Sample")),
                        Argument(args, "--font", QStringLiteral("DejaVu Sans")));
    keyboard.OnCharClick = [&](int code) {
        if (code == -2) {
            keyboard.ClosePopup();
            return;
        }
        if (code == -1) {
            edit->backspace();
            return;
        }
        const char32_t c = char32_t(code);
        edit->insert(QString::fromUcs4(&c, 1));
    };
    app.processEvents();
    const QPoint at = edit->mapToGlobal(QPoint(0, edit->height()));
    keyboard.PopupAt(&window, at.x(), at.y(), edit->width(), keyboard.height());
    for (const QString& key : Argument(args, "--keys").split(u',', Qt::SkipEmptyParts))
        keyboard.OnCharClick(key.toInt());

    const QString shot = Argument(args, "--screenshot");
    if (shot.isEmpty())
        return app.exec();
    int result = 1;
    QTimer::singleShot(500, &app, [&] {
        result = QGuiApplication::primaryScreen()->grabWindow(0).save(shot) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
