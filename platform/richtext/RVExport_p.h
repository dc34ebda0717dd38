#pragma once
// What the HTML and Word writers share: the paragraphs of a part as runs of
// items, and the link targets as text.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QString>
#include <QStringDecoder>
#include <string>
#include <vector>

namespace RVExport {

// Items First..Last of a part: one paragraph, or a table alone.
struct TParagraph {
    int First = 0;
    int Last = -1;
    int ParaNo = 0;
    const TRVTableItem* Table = nullptr;
};

inline std::vector<TParagraph> Paragraphs(const TRVDocument& part) {
    std::vector<TParagraph> out;
    for (int i = 0; i < part.ItemCount(); ++i) {
        const TRVItem& item = part.GetItem(i);
        if (auto* table = dynamic_cast<const TRVTableItem*>(&item)) {
            out.push_back({i, i, item.ParaNo, table});
            continue;
        }
        if (out.empty() || out.back().Table || item.Start == TRVItemStart::ParaStart)
            out.push_back({i, i, item.ParaNo, nullptr});
        else
            out.back().Last = i;
    }
    return out;
}

// The target of a link item: its tag read as UTF-8 when it is that, else
// byte for byte; empty for an item that is no link.
inline QString LinkTarget(const TRVDocument& part, const TRVItem& item) {
    if (item.Tag.empty() || !item.IsText() || item.StyleNo() >= part.Style().TextStyleCount() ||
        !part.Style().TextStyle(item.StyleNo()).Jump)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(QByteArray::fromStdString(item.Tag));
    if (utf8.hasError())
        return QString::fromLatin1(item.Tag.data(), qsizetype(item.Tag.size()));
    return text;
}

// The font family a file names for a style's face: the program's "Default"
// (the desktop's face, as an empty name is too) means nothing to another
// program, so it becomes the family the application's font resolves to.
inline QString FontFamily(const QString& face) {
    if (!face.isEmpty() && face.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0)
        return face;
    if (!qGuiApp)
        return face;
    return QFontInfo(QGuiApplication::font()).family();
}

} // namespace RVExport
