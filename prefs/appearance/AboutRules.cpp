/*
 * Builds and sorts the rows of two lists and finds the address in a text. CreditRows and FileRows
 * both read the language files through ReadLanguageCredit and number the rows in the order they
 * are made; SortRows moves rows around but leaves that number alone, so the first order can still
 * be told. TSortState only holds a column and a direction, which SortRows takes as plain
 * arguments.
 */
#include "prefs/appearance/AboutRules.h"

#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/program/uUtils.h"
#include "foundation/ui/WebLinks.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace AboutRules {

void TSortState::Click(int column) {
    Ascending = column == Column ? !Ascending : true;
    Column = column;
}

void SortRows(std::vector<TRow>& rows, int column, bool ascending) {
    // Descending order swaps the operands instead of negating the result: equal rows must compare
    // false both ways, or std::stable_sort would not get the strict ordering it requires. With
    // column -1 each cell reads as empty and the order stays.
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](const TRow& a, const TRow& b) {
        const QString x = a.Cells.value(column);
        const QString y = b.Cells.value(column);
        return ascending ? x < y : y < x;
    });
}

QString LanguageFilePath(const QString& folder, const QString& language) {
    return QDir(folder).filePath(language + QStringLiteral(".lng"));
}

TLanguageCredit ReadLanguageCredit(const QString& folder, const QString& language) {
    const QString path = LanguageFilePath(folder, language);
    // Values in the literal syntax of language files ('text', #13) are
    // decoded; plain ones stand as they are.
    const auto value = [&path](const char* key) {
        std::string raw = Utils::ReadIniFileValue(path, "_main_", key, std::string());
        // The empty check must come first, as front() on an empty string is undefined.
        if (!raw.empty() && (raw.front() == '\'' || raw.front() == '#'))
            raw = DecodeLiteral(raw);
        return QString::fromUtf8(raw);
    };
    TLanguageCredit credit;
    credit.Name = value("name");
    credit.Credits = value("credits");
    credit.Version = value("version");
    credit.FileName = language + QStringLiteral(".lng");
    if (!credit.Version.isEmpty())
        credit.FileName += QStringLiteral(" (ver. ") + credit.Version + QStringLiteral(")");
    return credit;
}

std::vector<TRow> CreditRows(const QString& folder, const QStringList& languages) {
    std::vector<TRow> rows;
    for (const QString& language : languages) {
        const TLanguageCredit credit = ReadLanguageCredit(folder, language);
        rows.push_back({{credit.Name, credit.FileName, credit.Credits}, int(rows.size())});
    }
    return rows;
}

std::vector<TRow> FileRows(const QStringList& knownFiles, const QString& folder,
                           const QStringList& languages) {
    std::vector<TRow> rows;
    for (const QString& file : knownFiles) {
        const QFileInfo info(file);
        const QString suffix = info.suffix();
        // suffix() gives only what follows the last dot: "Notes.cmt.ovm" is listed as ".ovm", and
        // a name without a dot gets an empty type instead of a lone dot.
        rows.push_back({{info.fileName(), suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix,
                         QDir::toNativeSeparators(info.path())},
                        int(rows.size())});
    }
    for (const QString& language : languages) {
        const TLanguageCredit credit = ReadLanguageCredit(folder, language);
        QString name = language;
        if (!credit.Version.isEmpty())
            name += QStringLiteral(" (ver. ") + credit.Version + QStringLiteral(")");
        // The numbering runs on from the known files: after 3 of them the first language gets
        // index 3.
        rows.push_back(
            {{name, QStringLiteral(".lng"), LanguageFilePath(folder, language)}, int(rows.size())});
    }
    return rows;
}

QString LinkInText(const QString& text) {
    // The dot does not match a line break, so a match ends with its line at the latest.
    static const QRegularExpression pattern(QStringLiteral("([a-zA-Z0-9]{1,10}:(//)?.*)|(www.*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(0).trimmed() : QString();
}

bool OpenLinkInText(const QString& text) {
    const QString link = LinkInText(text);
    return !link.isEmpty() && GlobalUtils::OpenWebLink(link);
}

} // namespace AboutRules
