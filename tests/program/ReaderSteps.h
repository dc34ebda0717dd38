#pragma once
// What a test reads from a view's reader and does in it as the user does.

#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"

#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

// The plain text the reader shows, its paragraphs on lines.
inline QString ReaderText(TRichViewEdit& reader) {
    QString text;
    TRVDocument& doc = reader.Document();
    for (int i = 0; i < doc.ItemCount(); ++i) {
        if (i > 0 && doc.IsFromNewLine(i))
            text += u'\n';
        text += doc.GetItemText(i);
    }
    return text;
}

// A click of the left button in the middle of the first item holding the
// text (a link followed, the caret placed).
inline void ClickText(TRichViewEdit& reader, const QString& text) {
    TRVDocument& doc = reader.Document();
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItemText(i).contains(text)) {
            const std::optional<QRect> rect = reader.GetItemRect(doc, i);
            ASSERT_TRUE(rect);
            QTest::mouseClick(reader.viewport(), Qt::LeftButton, {}, reader.DocumentToClient(rect->center()));
            return;
        }
    FAIL() << "no item holds " << text.toStdString();
}
