#pragma once
// Writes a document part as a Word document (Office Open XML,
// WordprocessingML in a zip): paragraphs with their formatting (outline
// levels of headings, kept lines and kept with the next paragraph, shading,
// borders, spacing, indents), text styles as run properties, links (the tag,
// read as UTF-8 when it is that, as the address; "#name" to a bookmark of
// the document), checkpoints as bookmarks, line breaks, tabs, horizontal
// lines, tables (nested ones too, merged cells) and pictures (PNG or JPEG
// inside the file, fitted to the page's text as print fits them). The page's
// size and margins are written. List paragraphs begin with their marker's text and a
// tab. Word counts nine outline levels: deeper ones share the ninth.
//
// Throws Exception when the archive cannot be made.

#include "platform/richtext/RVPage.h"

#include <string>

class TRVDocument;

std::string SaveDOCX(const TRVDocument& part, const TRVPage& page = DefaultPage());
