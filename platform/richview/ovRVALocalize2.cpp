/*
 * Keeps one in-memory table of UTF-8 texts, indexed by message id, and answers lookups from it.
 * The built-in English texts fill the table when the state is first used. LoadRVActionMessages
 * then asks the language file for a base language, maps its name through TLangMap, and walks the
 * [Messages] section to overwrite single entries. Refilling the table discards such overwrites, so
 * the base language has to be settled before the single texts are applied. Lookups by id are
 * bounds-checked, and lookups by name are linear searches that ignore ASCII case.
 */
#include "platform/richview/ovRVALocalize2.h"

#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/text/TextUtils.h"
#include "foundation/lang/ovMessages.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace {

// One row of the built-in table. Both pointers refer to string literals, so they stay valid for
// the whole run and can be handed out without copying.
struct TMessageDef {
    const char* Name;
    const char* English;
};

// Expands the message list into rows: #name turns the identifier into its spelling, so
// X(rvam_act_Cut, "Cu&t") becomes {"rvam_act_Cut", "Cu&t"}. The enum is expanded from the same
// list in the same order, which is why an id can be used directly as an index here.
constexpr TMessageDef Messages[] = {
#define ORVANTO_RVA_DEF(name, text) {#name, text},
    ORVANTO_RVA_MESSAGES(ORVANTO_RVA_DEF)
#undef ORVANTO_RVA_DEF
};
// Ties the row count to the enum's closing member. The bounds checks below compare against
// rvam_MessageCount, so they protect this array only while the two are equal.
static_assert(std::size(Messages) == rvam_MessageCount);

// Must keep the spelling of the "English" row's library name in TLangMap, apart from case;
// otherwise a language file that asks for English would map to a name that SwitchRVALanguage
// refuses.
constexpr const char* EnglishUS = "English (US)";

// The changeable half of the module. The constructor fills Table, so it holds one entry per
// message id before anyone can read it, and later changes either refill it whole or assign to
// existing entries.
struct TState {
    std::vector<std::string> Table; // UTF-8
    // Kept in the range 0 to 255. It is written only by LoadRVActionMessages, and FillEnglish
    // leaves it alone.
    int Charset = 0;
    TState() { FillEnglish(); }
    // Rebuilds the table in id order, dropping any texts that a language file had put in. Clearing
    // first is needed because emplace_back appends: without it a second call would double the
    // table and leave the old texts at the indexes being read.
    void FillEnglish() {
        Table.clear();
        for (const TMessageDef& def : Messages)
            Table.emplace_back(def.English);
    }
};

// A function-local static is built on the first call, so the English texts are available even to a
// caller that runs before InitRVALocalize. All callers get a reference to the same object.
TState& State() {
    static TState state;
    return state;
}

// Compares by length and content, so the views need no terminating zero, and fromRawData wraps the
// bytes without copying them. QByteArray folds only the ASCII letters: "RVAM_act_cut" equals
// "rvam_act_Cut", while bytes outside ASCII must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
    return QByteArray::fromRawData(a.data(), qsizetype(a.size())).compare(
               QByteArray::fromRawData(b.data(), qsizetype(b.size())), Qt::CaseInsensitive)
           == 0;
}

} // namespace

// Left is the name as a language file gives it, right the name used for the action texts. Several
// pairs differ, such as "Svenska" and "Swedish", so the file's name can't be passed on unmapped.
// Rows need no sorting, because MapLanguageName scans them from the top. A language listed here is
// only known by name; whether its texts are carried is decided by IsRVALanguageRegistered.
const std::array<TLangMapEntry, 29> TLangMap = {{
    {"Armenian", "Armenian"},
    {"Bulgarian", "Bulgarian"},
    {"Byelorussian", "Byelorussian"},
    {"Catalan", "Catalan"},
    {"Chinese Simplified", "Chinese (Simplified)"},
    {"Chinese Traditional", "Chinese (Big5)"},
    {"Czech", "Czech"},
    {"Dutch", "Dutch (NL)"},
    {"English", "English (US)"},
    {"Farsi", "Farsi"},
    {"Finnish", "Finnish"},
    {"Francais", "French"},
    {"Hindi", "Hindi"},
    {"German", "German"},
    {"Hungarian", "Hungarian"},
    {"Italian", "Italian"},
    {"Lithuanian", "Lithuanian"},
    {"Norsk", "Norwegian"},
    {"Polish", "Polish"},
    {"Portuguese Brazilian", "Portuguese (Brazilian)"},
    {"Portuguese Portuguese", "Portuguese (Portuguese)"},
    {"Romanian", "Romanian"},
    {"Russian", "Russian"},
    {"Slovak", "Slovak"},
    {"Spanish", "Spanish"},
    {"Svenska", "Swedish"},
    {"Thai", "Thai"},
    {"Turkish", "Turkish"},
    {"Ukrainian", "Ukrainian"},
}};

// Reads the current table, so the result follows the last language load. The returned QString is a
// converted copy, and a caller that keeps it won't see later changes to the table.
QString RVAMsg(TRVAMessageID id) {
    if (id < 0 || id >= rvam_MessageCount)
        return {};
    // The cast to size_t comes after the range check; a negative id converted first would become a
    // huge index.
    return QString::fromUtf8(State().Table[size_t(id)]);
}

// Reads the constant rows rather than the state, so the name is the same in every language. The
// view points into a string literal and never expires.
std::string_view RVAMessageName(TRVAMessageID id) {
    if (id < 0 || id >= rvam_MessageCount)
        return {};
    // Names are in id order here as well: id 8 is rvam_act_Cut, counting rvam_Empty as 0.
    return Messages[id].Name;
}

// Scans from id 0 and returns the first match, so the lowest id would win if two names differed
// only in case. The whole name must match, including "rvam_": "rvam_act_Cut" gives 8, "act_Cut"
// gives -1.
int FindRVAMessageID(std::string_view name) {
    for (int i = 0; i < rvam_MessageCount; ++i)
        if (SameAscii(Messages[i].Name, name))
            return i;
    // Callers have to test for -1 before using the result as an index.
    return -1;
}

// The whole name has to match, without trimming or partial matches: "dutch" gives "Dutch (NL)",
// and "Dutch (NL)" itself gives an empty string because only the file-side names are searched.
QString MapLanguageName(const QString& fileLanguage) {
    const std::string value = fileLanguage.toStdString();
    // The library names are plain ASCII, which fromLatin1 converts exactly.
    for (const TLangMapEntry& entry : TLangMap)
        if (SameAscii(entry.FileLanguage, value))
            return QString::fromLatin1(entry.LibraryLanguage);
    // The empty string is the "unknown language" answer that LoadRVActionMessages tests for.
    return {};
}

// Expects a library name, not a language file's name: "english (us)" is accepted, "English" is not
// until MapLanguageName has turned it into "English (US)".
bool IsRVALanguageRegistered(const QString& libraryLanguage) {
    return libraryLanguage.compare(QLatin1String(EnglishUS), Qt::CaseInsensitive) == 0;
}

// The check comes before any change, so a refused language leaves the table exactly as it was. A
// successful switch refills all of it, including entries a language file had replaced, even if
// English was already the base.
int SwitchRVALanguage(const QString& libraryLanguage) {
    if (!IsRVALanguageRegistered(libraryLanguage))
        return -1;
    // English is the only language that passes the check above, so there is no choice of table to
    // make here.
    State().FillEnglish();
    return 1;
}

// The order matters: the switch rewrites the whole table, so running it after LoadRVActionMessages
// would wipe out the texts just read from the language file.
void InitRVALocalize() {
    SwitchRVALanguage(QLatin1String(EnglishUS));
    LoadRVActionMessages();
}

// Works in two passes: first the base language, which may refill the table, then the single texts
// on top of it. A key whose name matches no message is passed over, so a language file may hold
// keys this table doesn't know.
void LoadRVActionMessages() {
    // This reference stays valid across SwitchRVALanguage, which changes the same object in place.
    TState& state = State();
    // MapLanguageName compares the whole text, so the value must be a file-side name such as
    // "English".
    const QString mapped = MapLanguageName(GetMessageText("rc_rva_use_language"));
    // The empty test comes first and skips the switch for an unknown name. A known name that isn't
    // carried, such as "German", reaches SwitchRVALanguage and gets -1; both cases lead to the
    // character set being read.
    if (mapped.isEmpty() || SwitchRVALanguage(mapped) < 0) {
        bool ok = false;
        // toInt reports failure through ok, which keeps text that isn't a number apart from a real
        // 0. So " 204 " is stored as 204, while "300" and "abc" are both stored as 0.
        const int charset = GetMessageText("rc_rva_charset").trimmed().toInt(&ok);
        state.Charset = ok && charset >= 0 && charset <= 255 ? charset : 0;
    }
    // Without a core there is no section to list keys from. The base language and character set
    // chosen above remain in force.
    TbsCorePolyglot* core = GetCorePolyglot();
    if (!core)
        return;
    // The string must outlive the loop, because each line and key below is a view into it.
    const std::string section = core->ReadSectionText("Messages", "");
    size_t lineStart = 0;
    // Walks the section line by line without copying it. For "a=b\nc=d", 7 characters long, the
    // first line ends at 3 and the next starts at 4; that one has no line break, so its end is set
    // to 7, the start moves to 8 and the loop stops.
    while (lineStart < section.size()) {
        size_t lineEnd = section.find('\n', lineStart);
        // The last line may lack a line break; without this it would be lost.
        if (lineEnd == std::string::npos)
            lineEnd = section.size();
        const std::string_view line(section.data() + lineStart, lineEnd - lineStart);
        // Moved on before any of the continue statements below, so that a skipped line can't be
        // read again forever.
        lineStart = lineEnd + 1;
        // Only the first equals sign divides the line, so a text may contain further ones.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Blanks around the key are removed so that "rc_rvam_act_Cut = ..." is still recognised.
        const std::string_view key = TrimBlanks(line.substr(0, equals));
        // The prefix is 8 characters long and its case counts, unlike the rest of the name. A
        // shorter key simply yields a shorter piece and fails the comparison.
        // "rc_rva_use_language" and "rc_rva_charset" fail it too, so the settings are never taken
        // for messages.
        if (key.substr(0, 8) != "rc_rvam_")
            continue;
        // Cuts off only "rc_", because the table's names start with "rvam_": "rc_rvam_act_Cut"
        // becomes "rvam_act_Cut", which is id 8.
        const int id = FindRVAMessageID(key.substr(3));
        // The test keeps -1 from being used as an index. The line supplies only the key; the text
        // is fetched by that key through GetMessageTextUtf8, not cut out of the line. The key is
        // copied into a string of its own, since the view is just a slice of the section.
        if (id >= 0)
            state.Table[size_t(id)] = GetMessageTextUtf8(std::string(key));
    }
}

// Reports what the last load stored; nothing is read from the language file here.
int RVACharset() { return State().Charset; }

// The result of AppMessageBox is handed back unchanged.
int RVAMessageBox(const QString& text, int flags) { return AppMessageBox(text, flags, nullptr, 0); }
