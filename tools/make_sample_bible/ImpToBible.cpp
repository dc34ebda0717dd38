#include "ImpToBible.h"

#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"

#include <algorithm>
#include <stdexcept>

namespace {

struct TElement {
    std::string name;
    std::string closeText; // written when the element ends
    bool title = false;
    bool note = false;
    bool hidden = false; // its text is dropped
};

std::string Attribute(std::string_view tag, std::string_view name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const size_t eq = at + name.size();
        const bool wordStart = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n');
        if (wordStart && eq + 1 < tag.size() && tag[eq] == '=' && (tag[eq + 1] == '"' || tag[eq + 1] == '\'')) {
            const size_t end = tag.find(tag[eq + 1], eq + 2);
            if (end != std::string_view::npos)
                return std::string(tag.substr(eq + 2, end - eq - 2));
        }
        at = eq;
    }
    return {};
}

// "strong:H0430 strong:G25" -> "<WH430><WG25>".
std::string StrongTags(std::string_view lemma) {
    std::string tags;
    size_t at = 0;
    while ((at = lemma.find("strong:", at)) != std::string_view::npos) {
        at += 7;
        if (at >= lemma.size() || (lemma[at] != 'H' && lemma[at] != 'G'))
            continue;
        const char language = lemma[at++];
        while (at < lemma.size() && lemma[at] == '0')
            ++at;
        const size_t start = at;
        while (at < lemma.size() && lemma[at] >= '0' && lemma[at] <= '9')
            ++at;
        if (at > start)
            tags += "<W" + std::string(1, language) + std::string(lemma.substr(start, at - start)) + ">";
    }
    return tags;
}

void AppendText(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            static const std::pair<std::string_view, char> entities[] = {
                {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool done = false;
            for (const auto& [entity, ch] : entities)
                if (text.substr(i, entity.size()) == entity) {
                    out += ch;
                    i += entity.size() - 1;
                    done = true;
                    break;
                }
            if (!done)
                out += c;
        } else {
            out += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
        }
    }
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// One blank between words, none at the ends, none where a heading or a
// paragraph end meets the text.
std::string Tidy(std::string s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    ReplaceAll(out, " <CM>", "<CM>");
    for (const char* level : {"", "1", "2", "3", "4", "5", "6"}) {
        ReplaceAll(out, std::string(" <TS") + level + ">", std::string("<TS") + level + ">");
        ReplaceAll(out, std::string("<TS") + level + "> ", std::string("<TS") + level + ">");
        ReplaceAll(out, std::string(" <Ts") + level + ">", std::string("<Ts") + level + ">");
        ReplaceAll(out, std::string("<Ts") + level + "> ", std::string("<Ts") + level + ">");
    }
    ReplaceAll(out, "<RF> ", "<RF>");
    ReplaceAll(out, " <Rf>", "<Rf>");
    return out;
}

} // namespace

std::string OsisToTags(std::string_view osis, bool headingsOnly) {
    std::string out;
    std::vector<TElement> open;
    int titles = 0, notes = 0, hidden = 0;
    size_t i = 0;
    while (i < osis.size()) {
        if (osis[i] != '<') {
            const size_t end = std::min(osis.find('<', i), osis.size());
            if (hidden == 0 && (!headingsOnly || titles > 0))
                AppendText(out, osis.substr(i, end - i));
            i = end;
            continue;
        }
        const size_t close = osis.find('>', i);
        if (close == std::string_view::npos)
            throw std::runtime_error("unterminated tag: " + std::string(osis.substr(i, 40)));
        std::string_view tag = osis.substr(i + 1, close - i - 1);
        i = close + 1;

        if (!tag.empty() && tag[0] == '/') {
            const std::string name(tag.substr(1));
            while (!open.empty()) {
                TElement e = std::move(open.back());
                open.pop_back();
                titles -= e.title;
                notes -= e.note;
                hidden -= e.hidden;
                out += e.closeText;
                if (e.name == name)
                    break;
            }
            continue;
        }
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing)
            tag.remove_suffix(1);
        const std::string name(tag.substr(0, tag.find_first_of(" \t\n")));
        const bool plain = titles > 0 || notes > 0 || hidden > 0; // inside: text only
        const bool body = !headingsOnly && !plain;

        if (selfClosing) {
            if (body && name == "div" && Attribute(tag, "type") == "x-p" && !Attribute(tag, "eID").empty())
                out += "<CM>";
            continue;
        }
        TElement e{name, {}};
        if (name == "w") {
            if (body)
                e.closeText = StrongTags(Attribute(tag, "lemma"));
        } else if (name == "transChange") {
            if (body && Attribute(tag, "type") == "added") {
                out += "<FI>";
                e.closeText = "<Fi>";
            }
        } else if (name == "q") {
            if (body && Attribute(tag, "who") == "Jesus") {
                out += "<FR>";
                e.closeText = "<Fr>";
            }
        } else if (name == "title") {
            if (!plain) {
                std::string level = Attribute(tag, "level");
                if (level.size() != 1 || level[0] < '1' || level[0] > '6')
                    level.clear();
                out += "<TS" + level + ">";
                e.closeText = "<Ts" + level + ">";
                e.title = true;
            }
        } else if (name == "note") {
            if (body) {
                out += "<RF>";
                e.closeText = "<Rf>";
                e.note = true;
            } else {
                e.hidden = true;
            }
        } else if (name == "reference") {
            // The note's own verse number.
            e.hidden = notes > 0;
        }
        titles += e.title;
        notes += e.note;
        hidden += e.hidden;
        open.push_back(std::move(e));
    }
    while (!open.empty()) {
        out += open.back().closeText;
        open.pop_back();
    }
    return Tidy(std::move(out));
}

std::vector<std::string> ImpToVerseLines(std::string_view imp) {
    std::vector<std::string> verses;
    verses.reserve(BibleVerseCount);
    std::string bookName, pending;
    int book = 0;
    size_t i = 0;
    while (i < imp.size()) {
        size_t eol = imp.find('\n', i);
        if (eol == std::string_view::npos)
            eol = imp.size();
        const std::string_view key = imp.substr(i, eol - i);
        i = std::min(eol + 1, imp.size()); // the last line may lack its line end
        if (key.substr(0, 3) != "$$$")
            throw std::runtime_error("expected an entry key: " + std::string(key.substr(0, 60)));
        // The entry's text runs up to the next key.
        size_t next = i;
        while (next < imp.size() && imp.substr(next, 3) != "$$$") {
            const size_t e = imp.find('\n', next);
            next = e == std::string_view::npos ? imp.size() : e + 1;
        }
        const std::string_view text = imp.substr(i, next - i);
        i = next;
        if (key.size() > 3 && key[3] == '[')
            continue; // module and testament headings
        const size_t blank = key.rfind(' '), colon = key.rfind(':');
        if (blank == std::string_view::npos || colon == std::string_view::npos || colon < blank)
            throw std::runtime_error("not a verse key: " + std::string(key));
        const std::string name(key.substr(3, blank - 3));
        if (name != bookName) {
            bookName = name;
            ++book;
        }
        int chapter = 0, verse = 0;
        if (!TryStrToInt(key.substr(blank + 1, colon - blank - 1), chapter) ||
            !TryStrToInt(key.substr(colon + 1), verse) || chapter < 0 || verse < 0)
            throw std::runtime_error("not a verse key: " + std::string(key));
        if (chapter == 0 || verse == 0) {
            pending += OsisToTags(text, true);
            continue;
        }
        const int index = GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse);
        if (index != int(verses.size()) + 1)
            throw std::runtime_error("verse out of order: " + std::string(key.substr(3)));
        verses.push_back(pending + OsisToTags(text));
        pending.clear();
    }
    if (verses.size() != size_t(BibleVerseCount))
        throw std::runtime_error("the export holds " + std::to_string(verses.size()) + " verses, not " +
                                 std::to_string(BibleVerseCount));
    return verses;
}
