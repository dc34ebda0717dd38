#pragma once
// The program's routines over the rich-text view.

#include <QString>
#include <string>

class TRichView;

// Replaces the view's content with an HTML fragment (UTF-8): the fragment is
// put into a page that declares UTF-8, "&pi" not followed by ";" is read as
// text, and the page is imported through the view's hyperlink-read handler,
// pictures read only from files inside the server root (none: no pictures).
// The caller formats the view.
void RvAddHtmlUtf8(TRichView& view, const std::string& html, const QString& serverRoot = {});
