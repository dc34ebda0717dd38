#pragma once
// Copying an HTML fragment to the clipboard: the fragment as HTML and as
// plain text together, in one write that the clipboard monitor may be told
// about.

#include "markup/tags/ClipboardMonitor.h"

#include <string_view>

namespace Utils2 {

// Puts the fragment (UTF-8) on the clipboard as "text/html" (the document
// of the HTML clipboard payload, Utils2::HtmlClipboardDocument) and
// "text/plain" (Utils2::HtmlFragmentToText). The character set chose the
// code page of an 8-bit copy on the clipboard of Windows; that copy has no
// counterpart here and the value is not used. With tellMonitor the monitor
// is suspended before the write and resumed after it, also when it fails.
void CopyHtmlToClipboard(std::string_view fragment, int charset, bool tellMonitor);

} // namespace Utils2
