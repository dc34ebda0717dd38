/*
 * Decides from plain flags whether the welcome screen is due, and scans a description's pattern
 * before formatting it.
 */
#include "shell/rules/WelcomeRules.h"

#include "foundation/lang/ovMessages.h"

namespace Welcome {

bool ScreenDue(bool predefinedLayouts, bool firstStartOfVersion, bool firstRunSetting, bool displayed) {
    return predefinedLayouts && (firstStartOfVersion || firstRunSetting) && !displayed;
}

QString FormatDescription(const QString& text, const QString& caption) {
    int placeholders = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        if (i + 1 >= text.size())
            return text;
        // Consuming both characters makes "%%s" an escaped percent followed by a plain s, not a
        // placeholder.
        const QChar kind = text[++i];
        if (kind == u's')
            ++placeholders;
        else if (kind != u'%')
            return text;
    }
    // Zero placeholders still go through formatting, so that "%%" becomes "%".
    return placeholders > 1 ? text : FormatMessage(text, {caption});
}

} // namespace Welcome
