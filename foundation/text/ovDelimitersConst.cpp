/*
 * Expands the table's character runs into one string on first use and answers membership by binary
 * search, so the runs must be ascending and must not overlap.
 */
#include "foundation/text/ovDelimitersConst.h"

#include "foundation/text/ovDelimitersTable_p.h"

#include <algorithm>

namespace {

const QString& Delimiters() {
    static const QString delimiters = [] {
        QString out;
        out.reserve(WordDelimiterTable::Size);
        // Both ends belong to the run, so a run with equal ends adds one character.
        for (const auto& run : WordDelimiterTable::Runs)
            for (char32_t c = run[0]; c <= run[1]; ++c)
                out += QChar(char16_t(c));
        return out;
    }();
    return delimiters;
}

} // namespace

QString GetWordDelimiters() {
    return Delimiters();
}

bool IsInDelimiters(QStringView sortedDelimiters, QChar ch) {
    return std::binary_search(sortedDelimiters.begin(), sortedDelimiters.end(), ch);
}

bool IsWordDelimiterChar(QChar ch) {
    return IsInDelimiters(Delimiters(), ch);
}
