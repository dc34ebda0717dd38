#pragma once
// Message texts: keys beginning with "rc_" looked up in the [Messages]
// section of the current language file, with English as the fallback.

#include <QString>
#include <string>

// "..." when the key exists nowhere.
QString GetMessageText(const std::string& key);
std::string GetMessageTextUtf8(const std::string& key);
