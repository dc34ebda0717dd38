// spellcheck [TEXTFILE] [--dic FILE.dic]... [--screenshot PNG]: the spelling
// dialog over a text in a rich-text editor, checked with the installed
// Hunspell dictionaries (every ".dic" of /usr/share/hunspell beside its
// ".aff", or the ones named). Without a file a short sample text is used.
// The corrected text is printed when the dialog closes; with --screenshot
// the editor and the dialog at its first word are drawn into the picture
// and the tool ends.

#include "foundation/ini/TTntMemIniFileEx.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/TRichViewEdit.h"
#include "studytools/spelling/ovSpell.h"
#include "studytools/spelling/uFrmSpellDialog.h"

#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString screenshot;
    QStringList dictionaries;
    QString text = QStringLiteral("In the begining God created the heaven and the earth. And the earth was "
                                  "without form, and void; and darknes was upon the face of the deep.");
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size())
            screenshot = args[++i];
        else if (args[i] == QLatin1String("--dic") && i + 1 < args.size())
            dictionaries << args[++i];
        else {
            QFile file(args[i]);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "spellcheck: cannot read %s\n", qPrintable(args[i]));
                return 1;
            }
            text = QString::fromUtf8(file.readAll());
        }
    }
    if (dictionaries.isEmpty())
        for (const QString& name : QDir(QStringLiteral("/usr/share/hunspell")).entryList({QStringLiteral("*.dic")}))
            dictionaries << QStringLiteral("/usr/share/hunspell/") + name;

    // Settings of its own: nothing of the user's changes.
    QTemporaryDir settingsDir;
    TTntMemIniFileEx ini(settingsDir.filePath(QStringLiteral("config.ini")));
    TRVHunSpellEx checker(&ini);
    checker.SetLibrary(HunspellLibrary());
    checker.LoadDictionaries(dictionaries);
    std::fprintf(stderr, "dictionaries: %s\n", qPrintable(checker.Languages().join(QStringLiteral(", "))));
    if (checker.Languages().isEmpty()) {
        std::fprintf(stderr, "spellcheck: no dictionary could be loaded\n");
        return 1;
    }

    TRichViewEdit editor;
    editor.resize(520, 200);
    for (const QString& line : text.split(u'\n'))
        editor.Document().AddNL(line, 0, 0);
    editor.Format();
    editor.show();
    auto target = MakeEditorSpellTarget(editor);
    TfrmSpellDialog dialog(checker, *target);
    dialog.OnAction = [](TSpellAction action, const QString& word, const QString& replacement) {
        static const char* names[] = {"ignore", "ignore all", "add", "change", "change all", "done"};
        std::fprintf(stderr, "%s %s %s\n", names[int(action)], qPrintable(word), qPrintable(replacement));
    };
    if (!dialog.Begin()) {
        std::printf("%s\n", qPrintable(GetLinearText(editor, 0, -1)));
        return 0;
    }
    if (!screenshot.isEmpty()) {
        dialog.show();
        for (int i = 0; i < 5; ++i)
            app.processEvents();
        const QPixmap editorPicture = editor.grab();
        const QPixmap dialogPicture = dialog.grab();
        QPixmap both(std::max(editorPicture.width(), dialogPicture.width()),
                     editorPicture.height() + dialogPicture.height() + 8);
        both.fill(Qt::darkGray);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, editorPicture);
        painter.drawPixmap(0, editorPicture.height() + 8, dialogPicture);
        painter.end();
        return both.save(screenshot) ? 0 : 1;
    }
    dialog.exec();
    std::printf("%s\n", qPrintable(GetLinearText(editor, 0, -1)));
    return 0;
}
