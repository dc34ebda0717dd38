// For now the texts come from the built-in English language file only; the
// language files of the user's language replace this lookup.

#include "foundation/ovMessages.h"

#include "foundation/TextUtils.h"

#include <QFile>
#include <QHash>
#include <mutex>

namespace {

// A value in the language files' literal syntax: 'quoted' parts with ''
// for a quote, #nn byte codes between them.
std::string DecodeLiteralStub(const std::string& value) {
    // The shortest literals, '' and #9, have two characters; anything shorter gives the empty
    // text.
    if (value.size() < 2)
        return {};
    std::string out;
    size_t i = 0;
    while (i < value.size()) {
        if (value[i] == '\'') {
            ++i;
            for (;;) {
                // A part without its closing quote discards what was decoded before it, too.
                if (i >= value.size())
                    return {};
                if (value[i] == '\'') {
                    // A doubled quote stays inside the part: 'it''s' gives it's.
                    if (i + 1 < value.size() && value[i + 1] == '\'') {
                        out += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += value[i++];
            }
        } else if (value[i] == '#') {
            ++i;
            int code = 0;
            bool digits = false;
            while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
                // Reduced at each digit so that a long run cannot overflow: #300 goes 3, 30, 44.
                code = (code * 10 + (value[i++] - '0')) % 256;
                digits = true;
            }
            out += static_cast<char>(digits ? code : 255);
        } else {
            // Even a blank between parts spoils the whole value: 'a' 'b' gives the empty text.
            return {};
        }
    }
    return out;
}

// Filled once under call_once and only read afterwards, so threads can share the map without a
// lock.
const QHash<QString, std::string>& EnglishMessages() {
    static QHash<QString, std::string> messages;
    static std::once_flag once;
    std::call_once(once, [] {
        QFile file(QStringLiteral(":/default_lng"));
        // This return still completes the call_once: the file is not tried again, and every lookup
        // gives "...".
        if (!file.open(QIODevice::ReadOnly))
            return;
        bool inMessages = false;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.startsWith('[')) {
                inMessages = line.compare("[Messages]", Qt::CaseInsensitive) == 0;
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (!inMessages || eq <= 0 || line.startsWith(';') || line.startsWith('#'))
                continue;
            // Keys are stored in lower case to match the lookup; a repeated key keeps its last
            // value.
            messages.insert(QString::fromUtf8(line.left(eq).trimmed()).toLower(),
                            DecodeLiteralStub(line.mid(eq + 1).trimmed().toStdString()));
        }
    });
    return messages;
}

} // namespace

std::string GetMessageTextUtf8(const std::string& key) {
    const auto& messages = EnglishMessages();
    const auto it = messages.constFind(QString::fromStdString(key).toLower());
    // A key whose value was malformed is found here and gives the empty text, not "...".
    return it == messages.constEnd() ? std::string("...") : *it;
}

QString GetMessageText(const std::string& key) {
    return UTF8ToWide(GetMessageTextUtf8(key));
}
