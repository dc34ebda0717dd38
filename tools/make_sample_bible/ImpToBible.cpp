/*
 * Turns what mod2imp exports from SWORD modules into Bible text with inline tags such as <WH430>,
 * <FI> and <RF>. An export is split at its "$$$" keys into entries, the keys are read as book,
 * chapter and verse, and each entry's OSIS markup is converted and tidied. The results are laid
 * out as one line per verse of the fixed versification, ready to be joined with the properties
 * into one file. Exports can be taken whole or handed on entry by entry while mod2imp still runs.
 * Malformed keys, verses out of order and failed exports end in a std::runtime_error.
 */
#include "ImpToBible.h"

#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"

#include <QProcess>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// An element that is open in OsisToTags, kept on a stack. Its three flags are added to running
// counts when it is pushed and subtracted when it is popped, so they must not change in between.
struct TElement {
    std::string name;
    std::string closeText; // written when the element ends
    bool title = false;
    bool note = false;
    bool hidden = false; // its text is dropped
};

// "strong:H0430 strong:G25" -> "<WH430><WG25>".
std::string StrongTags(std::string_view lemma) {
    std::string tags;
    size_t at = 0;
    while ((at = lemma.find("strong:", at)) != std::string_view::npos) {
        at += 7;
        // Neither language letter follows, so the search goes on from here for the next "strong:".
        if (at >= lemma.size() || (lemma[at] != 'H' && lemma[at] != 'G'))
            continue;
        const char language = lemma[at++];
        // Leading zeros are skipped: H0430 gives 430. A number of zeros alone leaves no digits and
        // gives no tag.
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

// Appends text with three entities decoded and tabs and line ends made blanks, which keeps a verse
// on one line. "&lt;" and "&gt;" stay as they are, so decoding never puts a bare angle bracket
// among the tags.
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
                    // The loop's own ++i takes the last step past the entity.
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

// Goes on behind each replacement, so inserted text is not searched again. from must not be empty,
// or the loop would never end.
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
    // A note after a blank, even with closing tags between ("cause <Fr>
    // <RF>"), belongs to the text before it ("earth.” ¹" is read as apart):
    // the blank goes after the note.
    for (size_t at = out.find("<RF>"); at != std::string::npos; at = out.find("<RF>", at + 4)) {
        size_t end = out.find("<Rf>", at);
        if (end == std::string::npos)
            break;
        bool moved = false;
        // Each round steps back over the tags that touch the note and takes out one blank found
        // before them. "a <Fr><RF>x<Rf>b" becomes "a<Fr><RF>x<Rf>b", and the insertion below makes
        // it "a<Fr><RF>x<Rf> b". Rounds repeat because blanks may also stand between the tags.
        for (;;) {
            size_t start = at;
            while (start > 0 && out[start - 1] == '>') {
                const size_t open = out.rfind('<', start - 1);
                // The end of an earlier note stops the walk, so blanks inside or before that note
                // are not moved.
                if (open == std::string::npos || out.compare(open, 4, "<Rf>") == 0)
                    break;
                start = open;
            }
            if (start == 0 || out[start - 1] != ' ')
                break;
            out.erase(start - 1, 1);
            // One character went from before the note, so both positions shift to stay on its
            // tags.
            --at;
            --end;
            moved = true;
        }
        const size_t after = end + 4;
        // No second blank is added where one already follows, and none at the end of the text.
        if (moved && after < out.size() && out[after] != ' ')
            out.insert(after, " ");
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    ReplaceAll(out, " <CM>", "<CM>");
    // The levels are those OsisToTags can write: none, or 1 to 6.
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

// Walks the markup once, copying text and keeping open elements on a stack whose closing tags are
// written as they end. With headingsOnly, just titles and their text come out, which is what
// ImpToVerseLines takes from book and chapter introductions.
std::string OsisToTags(std::string_view osis, bool headingsOnly) {
    std::string out;
    std::vector<TElement> open;
    // How many open elements carry each flag, so the state at any depth is known without walking
    // the stack.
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
            break; // an entry cut off inside its last tag (SWORD keeps at most 64 KiB of one) loses the fragment
        std::string_view tag = osis.substr(i + 1, close - i - 1);
        i = close + 1;

        if (!tag.empty() && tag[0] == '/') {
            const std::string name(tag.substr(1));
            // Elements left open inside the one that ends are closed with it, innermost first, so
            // the tags written stay nested: "</q>" after "<q><w>" pops w, then q.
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
        // Taken before this element is counted, so a title or note is judged by what surrounds it
        // and not by itself.
        const bool plain = titles > 0 || notes > 0 || hidden > 0; // inside: text only
        const bool body = !headingsOnly && !plain;

        if (selfClosing) {
            // A paragraph is a pair of empty div elements, and the one with eID ends it. The one
            // that starts it writes nothing, so each paragraph gives a single <CM>.
            if (body && name == "div" && OsisAttribute(tag, "type") == "x-p" && !OsisAttribute(tag, "eID").empty())
                out += "<CM>";
            continue;
        }
        TElement e{name, {}};
        if (name == "w") {
            // Strong's numbers follow their word, so they wait for the end tag: a w with lemma
            // "strong:H0430" around "God" gives "God<WH430>".
            if (body)
                e.closeText = StrongTags(OsisAttribute(tag, "lemma"));
        } else if (name == "transChange") {
            if (body && OsisAttribute(tag, "type") == "added") {
                out += "<FI>";
                e.closeText = "<Fi>";
            }
        } else if (name == "q") {
            if (body && OsisAttribute(tag, "who") == "Jesus") {
                out += "<FR>";
                e.closeText = "<Fr>";
            }
        } else if (name == "title") {
            // A title inside another title, a note or hidden text gets no tags of its own.
            if (!plain) {
                std::string level = OsisAttribute(tag, "level");
                // Just one digit from 1 to 6 is kept: "2" gives <TS2>, while "12" or a missing
                // level gives <TS>.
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
                // Notes in titles or other notes, and those met with headingsOnly, are dropped
                // with their text.
                e.hidden = true;
            }
        } else if (name == "reference") {
            // The note's own verse number.
            e.hidden = notes > 0;
        }
        // Counted once the flags are final. The end tag takes off the same values.
        titles += e.title;
        notes += e.note;
        hidden += e.hidden;
        open.push_back(std::move(e));
    }
    // An entry may end with elements still open, and their closing tags are written here so that
    // the result is balanced.
    while (!open.empty()) {
        out += open.back().closeText;
        open.pop_back();
    }
    return Tidy(std::move(out));
}

// Gives the value as it stands, entities not decoded, and an empty string both for a missing and
// for an empty attribute. name must not be empty, since the search moves on by its length.
std::string OsisAttribute(std::string_view tag, std::string_view name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const size_t eq = at + name.size();
        // Only a whole name counts: "type" is not found inside "subType=".
        const bool wordStart = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n');
        if (wordStart && eq + 1 < tag.size() && tag[eq] == '=' && (tag[eq + 1] == '"' || tag[eq + 1] == '\'')) {
            // The value ends at the same kind of quote that opened it, so the other kind may occur
            // inside.
            const size_t end = tag.find(tag[eq + 1], eq + 2);
            if (end != std::string_view::npos)
                return std::string(tag.substr(eq + 2, end - eq - 2));
        }
        at = eq;
    }
    return {};
}

// An entry is a key line such as "$$$Genesis 1:1" and the lines up to the next key. Keys count at
// the start of a line only, so "$$$" within a line stays text. Empty input gives no entries, and
// input that does not begin with a key throws.
std::vector<TImpEntry> ImpEntries(std::string_view imp) {
    std::vector<TImpEntry> entries;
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
        entries.push_back({key.substr(3), imp.substr(i, next - i)});
        i = next;
    }
    return entries;
}

namespace {

// The English names the export gives the books of the fixed versification,
// in its order.
constexpr std::string_view ExportBookNames[BibleBookCount] = {
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth", "I Samuel",
    "II Samuel", "I Kings", "II Kings", "I Chronicles", "II Chronicles", "Ezra", "Nehemiah", "Esther", "Job",
    "Psalms", "Proverbs", "Ecclesiastes", "Song of Solomon", "Isaiah", "Jeremiah", "Lamentations", "Ezekiel",
    "Daniel", "Hosea", "Joel", "Amos", "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai",
    "Zechariah", "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "I Corinthians",
    "II Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "I Thessalonians",
    "II Thessalonians", "I Timothy", "II Timothy", "Titus", "Philemon", "Hebrews", "James", "I Peter",
    "II Peter", "I John", "II John", "III John", "Jude", "Revelation of John"};

} // namespace

// Keeps the order of the export. Chapter 0 and verse 0 are let through, as they stand for
// introductions, which ImpToVerseLines treats apart.
std::vector<TImpVerse> ImpVerses(std::string_view imp) {
    std::vector<TImpVerse> verses;
    for (const TImpEntry& entry : ImpEntries(imp)) {
        const std::string_view key = entry.Key;
        if (!key.empty() && key[0] == '[')
            continue; // module and testament headings
        // The last blank divides the key, since book names may hold blanks: "II Samuel 3:4" gives
        // "II Samuel", 3 and 4.
        const size_t blank = key.rfind(' '), colon = key.rfind(':');
        if (blank == std::string_view::npos || colon == std::string_view::npos || colon < blank)
            throw std::runtime_error("not a verse key: $$$" + std::string(key));
        TImpVerse verse{0, 0, 0, entry.Text};
        // The numbers are checked before the book is looked up, so a malformed key throws even for
        // a book that would be skipped.
        if (!TryStrToInt(key.substr(blank + 1, colon - blank - 1), verse.Chapter) ||
            !TryStrToInt(key.substr(colon + 1), verse.Verse) || verse.Chapter < 0 || verse.Verse < 0)
            throw std::runtime_error("not a verse key: $$$" + std::string(key));
        const auto book = std::find(std::begin(ExportBookNames), std::end(ExportBookNames), key.substr(0, blank));
        if (book == std::end(ExportBookNames))
            continue; // a book beside the fixed versification (the deuterocanon)
        verse.Book = int(book - std::begin(ExportBookNames)) + 1;
        verses.push_back(verse);
    }
    return verses;
}

// Returns exactly BibleVerseCount lines, the verse with index n standing in the n-th line.
std::vector<std::string> ImpToVerseLines(std::string_view imp) {
    std::vector<std::string> verses;
    verses.reserve(BibleVerseCount);
    std::string pending;
    int lastBook = 0;
    for (const TImpVerse& v : ImpVerses(imp)) {
        // Headings from an introduction wait here and go in front of the next verse: a title in
        // Psalms 3:0 lands at the start of 3:1.
        if (v.Chapter == 0 || v.Verse == 0) {
            pending += OsisToTags(v.Text, true);
            continue;
        }
        const int index = GlobalUtils::BookChapterVerseToVerseIndex(v.Book, v.Chapter, v.Verse);
        const std::string line = pending + OsisToTags(v.Text);
        pending.clear();
        // Joining needs an earlier verse of the same book. Otherwise a negative index falls
        // through to the order check below and throws.
        if (index < 0 && !verses.empty() && v.Book == lastBook) {
            // A verse the fixed versification does not count (3 John 1:15
            // of some translations) joins the verse before it.
            if (!line.empty())
                verses.back() += (verses.back().empty() ? "" : " ") + line;
            continue;
        }
        if (index <= int(verses.size()))
            throw std::runtime_error("verse out of order: book " + std::to_string(v.Book) + " " +
                                     std::to_string(v.Chapter) + ":" + std::to_string(v.Verse));
        // A verse the translation leaves out stays an empty line.
        verses.resize(size_t(index - 1));
        verses.push_back(line);
        lastBook = v.Book;
    }
    // Catches an export that ends before the last verse, for which no later verse would fill the
    // gap.
    if (verses.size() != size_t(BibleVerseCount))
        throw std::runtime_error("the export holds " + std::to_string(verses.size()) + " verses, not " +
                                 std::to_string(BibleVerseCount));
    return verses;
}

namespace {

// The OSIS names of the books, in the order of the fixed versification.
constexpr std::string_view OsisBooks[BibleBookCount] = {
    "Gen",  "Exod",  "Lev",    "Num",   "Deut",  "Josh",  "Judg",  "Ruth",  "1Sam",  "2Sam", "1Kgs",
    "2Kgs", "1Chr",  "2Chr",   "Ezra",  "Neh",   "Esth",  "Job",   "Ps",    "Prov",  "Eccl", "Song",
    "Isa",  "Jer",   "Lam",    "Ezek",  "Dan",   "Hos",   "Joel",  "Amos",  "Obad",  "Jonah", "Mic",
    "Nah",  "Hab",   "Zeph",   "Hag",   "Zech",  "Mal",   "Matt",  "Mark",  "Luke",  "John", "Acts",
    "Rom",  "1Cor",  "2Cor",   "Gal",   "Eph",   "Phil",  "Col",   "1Thess", "2Thess", "1Tim", "2Tim",
    "Titus", "Phlm", "Heb",    "Jas",   "1Pet",  "2Pet",  "1John", "2John", "3John", "Jude", "Rev"};

// "John.3.16" (chapter and verse optional) as a verse; 0 when it is none.
TBCV OsisVerse(std::string_view ref) {
    // The loop always yields at least one part, so parts[0] exists even for an empty reference.
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        const size_t dot = ref.find('.', at);
        parts.push_back(ref.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
        if (dot == std::string_view::npos)
            break;
        at = dot + 1;
    }
    const auto book = std::find(std::begin(OsisBooks), std::end(OsisBooks), parts[0]);
    if (book == std::end(OsisBooks) || parts.size() > 3)
        return 0;
    // Parts that are not given stay 0: "John.3" is book 43, chapter 3, verse 0.
    int chapter = 0, verse = 0;
    if ((parts.size() > 1 && !TryStrToInt(parts[1], chapter)) || (parts.size() > 2 && !TryStrToInt(parts[2], verse)) ||
        chapter < 0 || verse < 0 || chapter > 255 || verse > 255)
        return 0;
    return MakeBCV(int(book - std::begin(OsisBooks)) + 1, chapter, verse);
}

} // namespace

// "Bible:John.3.16-John.3.18" gives the range from John 3:16 to 3:18. An unreadable start gives an
// empty range.
TBCVR OsisRefToRange(std::string_view ref) {
    // A reference may name a work ("Bible:John.3.16"); the grain ("!...") is dropped.
    if (const size_t colon = ref.find(':'); colon != std::string_view::npos)
        ref.remove_prefix(colon + 1);
    ref = ref.substr(0, ref.find('!'));
    const size_t dash = ref.find('-');
    const TBCV first = OsisVerse(ref.substr(0, dash));
    if (first == 0)
        return {};
    if (dash == std::string_view::npos)
        return {first, 0};
    const TBCV last = OsisVerse(ref.substr(dash + 1));
    // An end that is unreadable, or not after the start, is dropped, which leaves the single first
    // verse.
    return {first, last != 0 && last > first ? last : 0};
}

namespace {

// Runs mod2imp on one module and hands its export to onOutput piece by piece
// as it is read. False when mod2imp does not know the module (what it
// writes is no export).
bool RunExport(const std::string& name, const std::function<void(std::string_view)>& onOutput) {
    // The waits have no time limit, since an export may take long.
    QProcess p;
    p.start(QStringLiteral("mod2imp"), {QString::fromStdString(name)});
    if (!p.waitForStarted(-1))
        throw std::runtime_error("mod2imp cannot be run (package libsword-utils): " + p.errorString().toStdString());
    std::string head; // the first bytes, until they show whether an export follows
    bool isExport = false;
    // Undecided at first, it gathers bytes in head until there are three, as a piece may be
    // shorter. If they are "$$$", head is handed on whole, so no byte is lost, and later pieces go
    // straight through. A view given to onOutput holds only during that call.
    auto take = [&] {
        const QByteArray piece = p.readAllStandardOutput();
        if (isExport) {
            onOutput(std::string_view(piece.constData(), size_t(piece.size())));
            return;
        }
        if (head.size() >= 3)
            return; // no export: the rest is passed over
        head.append(piece.constData(), size_t(piece.size()));
        if (head.size() >= 3 && head.compare(0, 3, "$$$") == 0) {
            isExport = true;
            onOutput(head);
        }
    };
    while (p.waitForReadyRead(-1))
        take();
    p.waitForFinished(-1);
    // Picks up output that arrived after the last successful wait.
    take();
    const bool complete = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Pieces have already been handed on by now, so a failure here must throw: returning false
    // would let the next module's export be added to a broken one.
    if (isExport && !complete)
        throw std::runtime_error("mod2imp stopped inside the export of " + name);
    return isExport && complete;
}

// The first of the named modules that mod2imp knows, its export handed to
// onOutput.
std::string ExportFirstKnown(const std::vector<std::string>& names, const std::string& packages,
                             const std::function<void(std::string_view)>& onOutput) {
    std::string tried;
    for (const std::string& name : names) {
        // A module that is not known has passed nothing to onOutput, so the next name starts with
        // nothing left over.
        if (RunExport(name, onOutput))
            return name;
        tried += (tried.empty() ? "" : ", ") + name;
    }
    throw std::runtime_error("mod2imp knows none of the modules " + tried + " (packages " + packages + ")");
}

} // namespace

// Holds the whole export in memory. found is set only when a module was exported and keeps its old
// value on a throw.
std::string ExportModule(const std::vector<std::string>& names, const std::string& packages, std::string& found) {
    std::string imp;
    found = ExportFirstKnown(names, packages, [&](std::string_view piece) { imp += piece; });
    return imp;
}

std::string ExportModuleEntries(const std::vector<std::string>& names, const std::string& packages,
                                const std::function<void(const TImpEntry&)>& onEntry) {
    // The entries before the last key read are complete. What is pending
    // holds no key but its first, so only the new piece (and the three bytes
    // before it, where a key's line end may stand) is searched.
    std::string pending;
    const std::string found = ExportFirstKnown(names, packages, [&](std::string_view piece) {
        // With 100 bytes pending the search starts at 97, so a key whose "\n$$" ended the last
        // piece is still found when its final "$" arrives.
        const size_t searched = pending.size() < 3 ? 0 : pending.size() - 3;
        pending += piece;
        size_t lastKey = std::string::npos;
        for (size_t at = pending.find("\n$$$", searched); at != std::string::npos; at = pending.find("\n$$$", at + 1))
            lastKey = at;
        // No further key yet: the entry may still be growing, so it stays pending.
        if (lastKey == std::string::npos)
            return;
        // The part handed over includes the line end before the last key, and what remains begins
        // with that key's "$$$", as ImpEntries requires.
        for (const TImpEntry& entry : ImpEntries(std::string_view(pending).substr(0, lastKey + 1)))
            onEntry(entry);
        // Erased only after the callbacks, because the entries were cut from this buffer.
        pending.erase(0, lastKey + 1);
    });
    // The last entry has no key after it and counts as complete only once mod2imp has ended well.
    // If it failed, the call above has thrown and this entry is not handed on.
    for (const TImpEntry& entry : ImpEntries(pending))
        onEntry(entry);
    return found;
}

// Starts with the UTF-8 byte order mark, then gives each verse its own line, empty ones included,
// so the line number stays the verse index. The properties begin on the line after the last verse.
std::string BibleTextFile(const std::vector<std::string>& verses, const std::string& properties) {
    std::string text = "\xEF\xBB\xBF";
    size_t size = properties.size();
    for (const std::string& v : verses)
        size += v.size() + 1;
    text.reserve(size + 3);
    for (const std::string& v : verses)
        text += v + '\n';
    return text + properties;
}
