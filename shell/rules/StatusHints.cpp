/*
 * Small independent rules that turn settings, labels and messages into what the main window shows
 * or copies, keeping nothing between calls.
 */
#include "shell/rules/StatusHints.h"

namespace StatusHints {

QString HintLine(const QString& hint) {
    QString line = hint;
    // Replaced one for one, so a CR LF pair leaves two blanks; a line that is cut ends up 153
    // characters long.
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    if (line.size() > MaxHintLength)
        line = line.left(MaxHintLength) + QStringLiteral("...");
    return line;
}

bool ShowHint(bool hintsOn, bool newTitlesItem) { return hintsOn || newTitlesItem; }

QString ChapterVerseSeparatorOf(const QString& message) {
    return message == QLatin1String("...") ? QStringLiteral(":") : message;
}

TClipboardHotKeys ClipboardHotKeys(bool hotkey, bool disable, bool hotkeyParse) {
    return {hotkey && !disable, hotkeyParse};
}

QString CurrentVerseCopyText(const QString& label, bool ctrlHeld) {
    const qsizetype dash = label.indexOf(u'-');
    if (!ctrlHeld || dash < 0)
        return label;
    return label.left(dash);
}

TBCVR CopyVersesRange(const TBCVR& selected, int currentVerseIndex) {
    if (selected.First != 0)
        return selected;
    return VerseIndexToBCVR(currentVerseIndex);
}

} // namespace StatusHints
