#pragma once
// The SQL function "Locate" (registered on every connection by sql_open):
// Locate(text, query) is 1 when the search word occurs in the text.
// The query is UTF-8: three flag characters ("1" = on: whole word,
// fold, the text is UTF-8 rather than UTF-16LE code units), then the word.
//
// The matching itself is the search library's FindSearchWord, which sits
// above this library: the search library registers it here at start-up.
// Until then Locate fails its statement.

#include <QString>

struct sqlite3;

using TFindSearchWordHook = bool (*)(const QString& word, const QString& text, bool fold, bool wholeWord);

// Sets (or, with nullptr, clears) the matcher that Locate calls.
void SetFindSearchWordHook(TFindSearchWordHook hook);
TFindSearchWordHook FindSearchWordHook();

// Registers "Locate" on the connection; the library's result code.
int RegisterLocateFunction(sqlite3* db);
