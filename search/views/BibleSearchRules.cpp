/*
 * Turns stored settings and typed text into values the search view can use directly: volumes to
 * search, query strings, an edited query with its caret, a font size and preview RTF. The
 * functions share no changing state; settings and volumes come in as arguments, and the fixed word
 * and font lists are built on first use. For the preview the order matters: the pattern is escaped
 * first and then built into the document.
 */
#include "search/views/BibleSearchRules.h"

#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "search/SearchBnfParser.h"
#include "search/views/SearchViewsSettings.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QStringList>
#include <algorithm>

namespace BibleSearchRules {

QString MenuText(QString text) {
    return text.replace(u'&', QStringLiteral("&&"));
}

bool ChoiceOfNumber(int number, TSearchBiblesChoice& choice) {
    // The range is tested before the cast, and on false choice keeps its old value, so a default
    // set by the caller survives a stored 6 or -1.
    if (number < int(TSearchBiblesChoice::Current) || number > int(TSearchBiblesChoice::Selected))
        return false;
    choice = TSearchBiblesChoice(number);
    return true;
}

TVolumes ChosenVolumes(TSearchBiblesChoice choice, const TVolumePtr& current, const TVolumeManager& manager,
                       TTntCustomIniFile& ini, const QString& section) {
    TVolumes volumes;
    switch (choice) {
    case TSearchBiblesChoice::Current:
        // Pushed without a check: with no current Bible the list has one null entry, so testing
        // the result for emptiness alone is not enough.
        volumes.push_back(current);
        break;
    case TSearchBiblesChoice::Default:
        volumes.push_back(manager.DefaultVolume());
        break;
    case TSearchBiblesChoice::Single:
        volumes.push_back(
            manager.FindByName(Config::Read(ini, SearchViewsSettings::kSearchBiblesSingle.For(section))));
        break;
    case TSearchBiblesChoice::All:
        volumes = manager.VisibleVolumes();
        break;
    case TSearchBiblesChoice::SavedSet: {
        // Two lookups: the view's section gives the name of the set, and that name then selects
        // the entry with the comma-separated volumes. An empty name leaves the list empty.
        const QString name = Config::Read(ini, SearchViewsSettings::kSearchBiblesSetName.For(section));
        if (!name.isEmpty())
            manager.ParseVolumeList(Config::Read(ini, BibleViewSettings::kBibleSet.For(name)), u',', volumes);
        break;
    }
    case TSearchBiblesChoice::Selected:
        manager.ParseVolumeList(Config::Read(ini, SearchViewsSettings::kSearchBiblesSet.For(section)), u',',
                                volumes);
        break;
    }
    return volumes;
}

QString JoinVolumeNames(const TVolumes& volumes) {
    QStringList titles;
    // Null entries are passed over before joining, so they leave no stray comma in the text.
    for (const TVolumePtr& volume : volumes)
        if (volume)
            titles << volume->ShortTitle();
    return titles.join(QStringLiteral(", "));
}

QString Description(TSearchBiblesChoice choice, const TVolumes& volumes, const QString& allCaption) {
    return choice == TSearchBiblesChoice::All ? allCaption : JoinVolumeNames(volumes);
}

QString QueryToSearchFor(const QString& text, bool boolean) {
    if (!boolean)
        return text;
    // The blank is tested first, so a phrase that contains a keyword is only quoted: "bread and
    // wine" gets quotes around the whole and no backslash inside.
    if (text.contains(u' '))
        return u'"' + text + u'"';
    if (TaaSearchParser::IsKeyword(text))
        return u'\\' + text;
    return text;
}

QString IntegerTextOr(const QString& text, const QString& fallback) {
    bool ok = false;
    text.toInt(&ok);
    // A valid text comes back as typed, not rewritten: "007" stays "007". A number too large for
    // an int counts as invalid and gives the fallback.
    return ok ? text : fallback;
}

int IntegerOr(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

TQueryEdit InsertOperator(const QString& text, int start, int length, TQueryOperator op) {
    TQueryEdit edit{text, 0};
    // Both values are forced into the text: with five characters, start 3 and length 10 become
    // position 3 and length 2, so the inserts below stay in range.
    int p = std::clamp(start, 0, int(text.size()));
    length = std::clamp(length, 0, int(text.size()) - p);
    if (p > 0 && text[p - 1] != u' ') {
        edit.Text.insert(p, u' ');
        // The added blank shifts the selection by one, and p has to follow it.
        ++p;
    }
    if (op == TQueryOperator::Parens || op == TQueryOperator::Phrase) {
        const QChar open = op == TQueryOperator::Parens ? u'(' : u'"';
        const QChar close = op == TQueryOperator::Parens ? u')' : u'"';
        if (length == 0) {
            edit.Text.insert(p, QString(open) + close);
            edit.Caret = p + 1;
        } else {
            // The closing sign goes in first, while p + length still fits the text. For "ab"
            // wholly selected, ") " at 2 and then "(" at 0 give "(ab) ", and the caret is 0 + 2 +
            // 3 = 5, behind the blank.
            edit.Text.insert(p + length, QString(close) + u' ');
            edit.Text.insert(p, open);
            edit.Caret = p + length + 3;
        }
        return edit;
    }
    // Indexed by the enum's value, so the words must keep the order of TQueryOperator from And to
    // Morph. Parens and Phrase have no entry here and must have returned above.
    static const char* const words[] = {"AND ", "OR ", "NOT ", "NEARv ", "NEARw ", "XOR ", "TR ", "m/"};
    const QString word = QString::fromLatin1(words[int(op)]);
    edit.Text.insert(p, word);
    edit.Caret = p + int(word.size());
    return edit;
}

const QStringList& QueryKeywords() {
    static const QStringList keywords{QStringLiteral("and"),  QStringLiteral("or"),    QStringLiteral("not"),
                                      QStringLiteral("near"), QStringLiteral("nearv"), QStringLiteral("nearw"),
                                      QStringLiteral("xor"),  QStringLiteral("tr"),    QStringLiteral("m/")};
    return keywords;
}

bool IsBroadScriptFont(const QString& fontName) {
    static const QStringList names{
        QStringLiteral("tahoma"),        QStringLiteral("arial"),          QStringLiteral("verdana"),
        QStringLiteral("segoe ui"),      QStringLiteral("trebuchet"),      QStringLiteral("ms sans"),
        QStringLiteral("ms serif"),      QStringLiteral("times new roman"), QStringLiteral("linotype"),
        QStringLiteral("calibri"),       QStringLiteral("courier"),        QStringLiteral("georgia"),
        QStringLiteral("comic sans ms"), QStringLiteral("lucida console"), QStringLiteral("cambria"),
        QStringLiteral("candara"),       QStringLiteral("consolas"),       QStringLiteral("constantia"),
        QStringLiteral("corbel")};
    return names.contains(fontName, Qt::CaseInsensitive);
}

bool QueryNeedsAutoSize(const QString& text, const QString& fontName, bool always) {
    if (always)
        return true;
    const bool script = GlobalUtils::HasComplexScriptChars(text) || GlobalUtils::HasGreekChars(text)
                        || GlobalUtils::HasCJKChars(text) || GlobalUtils::HasHebrewChars(text);
    // The font counts only once such a script is found; other text keeps its size in whatever
    // font, unless always is set.
    return script && !IsBroadScriptFont(fontName);
}

int AutoQueryFontSize(const std::function<int(int size)>& textHeight) {
    int size = 10;
    // Stops at the first size whose text is taller than 30 pixels: with a height of 30 at size 14
    // and 32 at size 15, the result is 15.
    while (size < 30 && textHeight(size) <= 30)
        ++size;
    return size == 30 ? 10 : size;
}

QString EscapeRegexForPreview(const QString& pattern) {
    QString escaped = pattern;
    // The backslash must be doubled first, or the ones added for the braces would be doubled too.
    // With this order \d{2} becomes \\d\{2\}.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'{', QStringLiteral("\\{"));
    escaped.replace(u'}', QStringLiteral("\\}"));
    return escaped;
}

std::string BuildRegexPreviewRtf(const QString& prefix, const QString& pattern, const QString& font) {
    return "{\\rtf1\\ansi\\ansicpg0\\deff0\\deflang0{\\fonttbl{\\f0\\fcharset0 MS Sans Serif;}{\\f1\\fcharset0 "
           + GlobalUtils::WideToRtfText(font) + ";}}{\\colortbl ;\\red255\\green0\\blue0}\\uc1\\f0\\fs18{"
           + GlobalUtils::WideToRtfText(prefix) + "\\f1\\fs18\\qc\\b " + GlobalUtils::WideToRtfText(pattern) + "}}";
}

} // namespace BibleSearchRules
