#include "platform/richtext/RVTextWriter.h"

#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <utility>
#include <vector>

namespace {

const QString CRLF = QStringLiteral("\r\n");

void WritePart(const TRVDocument& part, const TRVItemRange& range, QString& out, bool listMarkers) {
    bool first = true;
    bool afterTable = false;
    const std::vector<int> numbers = part.ListNumbers();
    for (int i = range.First; i <= range.Last; ++i) {
        const TRVItem& item = part.GetItem(i);
        if ((!first && item.Start != TRVItemStart::Continue) || afterTable)
            out += CRLF;
        // A list paragraph written from its start begins with its marker,
        // so that the list stays readable as text.
        if (listMarkers && numbers[size_t(i)] > 0 && range.From(i) == 0
            && (i == 0 || item.Start == TRVItemStart::ParaStart || afterTable)) {
            const TRVListKind kind = std::as_const(part.Style()).ParaStyle(item.ParaNo).ListKind;
            out += ListMarker(kind, numbers[size_t(i)]) + QLatin1Char(' ');
        }
        first = false;
        afterTable = false;
        if (auto* text = dynamic_cast<const TRVTextItem*>(&item)) {
            const int from = range.From(i);
            const int to = range.To(i, int(text->Text.size()));
            out += QStringView(text->Text).mid(from, std::max(0, to - from));
        } else if (item.StyleNo() == rvsTab) {
            out += QLatin1Char('\t');
        } else if (auto* table = dynamic_cast<const TRVTableItem*>(&item)) {
            bool firstCell = true;
            table->ForEachCell([&](int, int, TRVTableCell& cell) {
                if (!firstCell)
                    out += CRLF;
                firstCell = false;
                WritePart(cell.Data(), TRVItemRange::Whole(cell.Data()), out, listMarkers);
            });
            afterTable = true;
        }
    }
}

} // namespace

QString SaveText(const TRVDocument& part) {
    QString out;
    WritePart(part, TRVItemRange::Whole(part), out, true);
    return out;
}

QString SaveText(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset,
                 bool listMarkers) {
    QString out;
    WritePart(part, TRVItemRange::Between(part, startItem, startOffset, endItem, endOffset), out, listMarkers);
    return out;
}

std::string SaveTextA(const TRVDocument& part, int codePage) {
    return GlobalUtils::WideToCodePage(SaveText(part), codePage);
}
