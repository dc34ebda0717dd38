#pragma once
// Writes a document part as an HTML document in UTF-8: paragraphs with their
// formatting as inline CSS (a paragraph with an outline level 1 to 6 is a
// heading of that level), text styles as spans, links as anchors (the tag,
// read as UTF-8 when it is that, as the address), checkpoints as anchors
// with an id, line breaks, tabs, horizontal lines, tables (nested ones too)
// and pictures inside the page as data addresses. List paragraphs begin with
// their marker's text.

#include <QString>
#include <string>

class TRVDocument;

std::string SaveHTML(const TRVDocument& part, const QString& title = QString());
