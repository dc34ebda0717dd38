#pragma once
// The Preferences dialog's pages without widgets: the values it edits
// (TPreferences), read from the settings in the dialog's order of loading
// and written back in its order of saving, the rules of its controls, and
// the autostart entry.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class IPreferencesHost;
class TTntCustomIniFile;

// One spelling dictionary of the "Proofing" page; ticked while enabled.
struct TDictionaryRow {
    QString Language;
    QString FileName;
    bool Enabled = true;
    bool operator==(const TDictionaryRow&) const = default;
};

// One module file type of the "File Associations" page.
struct TFileTypeRow {
    QString Extension;
    bool Checked = false;
    bool operator==(const TFileTypeRow&) const = default;
};

namespace PreferencesRules {

// The clipboard monitor's "Bible text:" list holds "Default" (entry 0),
// "Current Bible text" (1), then the visible Bibles. The entry a stored
// text selects: "p:cur" (any case) entry 1; a text of more than two
// characters whose rest after the first two names a visible Bible (any case)
// that Bible's entry; anything else "Default".
int ClipboardEntry(const QString& text, const QStringList& visibleNames);
// The text an entry is written as: "p:def", "p:cur", "b:" + the Bible's
// name; empty (nothing written) for no entry or one past the list.
QString ClipboardText(int entry, const QStringList& visibleNames);
// A stored placement clamped to 0..5.
int ClampPlacement(int placement);
// What a spin box holds after the user left it: the typed number when it is
// one and inside the range, else the previous value.
int SpinValue(const QString& text, int minimum, int maximum, int previous);
// A contact address: empty, or one word of the allowed characters, "@",
// a word without dots, a dot and a run of the allowed characters with dots.
// The text is taken as it is (the caller trims it).
bool ValidEmail(const QString& address);
// The rows of the known dictionaries ("file|language|..." pairs), each
// enabled unless its file is among the disabled ones ("file|file|...").
std::vector<TDictionaryRow> DictionaryRows(const QString& known, const QString& disabled);
// The disabled dictionaries' files, each followed by "|"; empty when all
// are enabled.
QString DisabledDictionaries(const std::vector<TDictionaryRow>& rows);
// The custom word list's default file: the user-data folder +
// "customdct.txt".
QString DefaultCustomDictionary(const QString& userDataFolder);

} // namespace PreferencesRules

// The program's autostart entry: a desktop entry
// "InTheBeginningWasOrvanto.desktop" in the user's autostart folder whose
// Exec line is the value (the program's path, quoted as desktop entries ask,
// then " -minimized" when the program starts minimised).
class TAutostartEntry {
public:
    // folder: where the entry lies; empty: $XDG_CONFIG_HOME/autostart/.
    explicit TAutostartEntry(QString folder = QString());

    QString FileName() const;
    // The entry's Exec value; empty when there is no entry or it has none.
    QString Read() const;
    // Writes the entry whole; false when the folder or file cannot be
    // written (nothing is left half-written).
    bool Write(const QString& value) const;
    // False when an existing entry cannot be removed.
    bool Remove() const;

    static QString Value(const QString& programPath, bool minimized);
    // Reads a value: the program starts with the desktop when its path
    // (quoted or not) occurs in the value, minimised when one of the pieces
    // between blanks is "-minimized" (any case). An empty value changes
    // neither flag.
    static void Parse(const QString& value, const QString& programPath, bool& autoStart, bool& minimized);

private:
    QString FFolder;
};

// The values of the seven pages. The defaults are those of a settings file
// without the keys.
struct TPreferences {
    // "Clipboard monitoring": the entry of the "Bible text:" list (see
    // PreferencesRules::ClipboardEntry) and the monitor's window.
    int ClipboardBible = 0;
    int MaxSize = 100;
    int Placement = 4;
    bool AutoClose = false;
    int Seconds = 20;
    bool CancelOnMouse = true;
    bool CloseOnMouse = true;
    bool Disable = false;
    bool HotKey = true;
    bool HotKeyParse = false;
    bool DisableTemporarily = true;
    // "General".
    bool TrayIcon = false;
    bool CheckForUpdates = true;
    bool CheckForNewTitles = true;
    bool GreekKeyboard = false;
    bool UseAllModsInCompactMode = false;
    bool WheelScrollingOnPointer = true;
    bool AutoSendBugReport = false;
    bool AutoSendBugReportDetails = false;
    QString ContactEmail;
    bool AutoStart = false;
    bool AutoStartMinimized = false;
    // "Fonts".
    QString GreekFont = QStringLiteral("Gentium");
    QString HebrewFont = QStringLiteral("Cardo");
    QString StudyFont = QStringLiteral("Tahoma");
    // "Advanced".
    bool BookViewWantTabs = true;
    bool ReverseBibleSelectionLogic = false;
    bool PopupExtraBiblesShift = false;
    bool BibleViewShowTabHints = true;
    bool BookViewShowTabHints = true;
    bool KeepFocusOnInputbox = false;
    bool ShowHints = true;
    // "Proofing".
    bool SpellingAvailable = false;
    std::vector<TDictionaryRow> Dictionaries;
    bool SpellLive = true;
    bool SpellIgnoreUppercase = true;
    bool SpellIgnoreLinks = true;
    bool SpellIgnoreWordsWithNumbers = true;
    int SpellUnderlineColor = 255;
    QString CustomDictionary;
    // "File Associations".
    std::vector<TFileTypeRow> FileTypes;
};

// The steps of saving that the dialog's widgets carry out themselves: the
// Bible texts' rows (after the autostart entry) and the extra Bibles of
// verse pop-ups (before the main window applies the preferences).
struct TSaveSteps {
    std::function<void()> WriteBibleTexts;
    std::function<void()> WriteExtraBibles;
};

namespace PreferencesModel {

// Reads every value, in the dialog's order: the clipboard Bible (among the
// visible Bibles' names), the monitor's values, the general flags, the
// crash-report values, the fonts, the autostart entry (an entry missing or
// empty leaves AutoStart and AutoStartMinimized as they are), the advanced
// flags, whether spelling is available, the dictionaries, the spelling
// values, the custom word list (the stored file when it exists, else the
// default one) and the file types (the program's, ticked when registered
// to it).
void Load(TPreferences& values, TTntCustomIniFile& ini, IPreferencesHost& host,
          const QStringList& visibleNames, const TAutostartEntry& autostart);
// Writes every value, in the dialog's order (the settings change in
// memory): the monitor's keys (seven with capitals), the general and
// crash-report keys, the crash reporter's settings, the update, wheel and
// font keys, the autostart entry, the Bible texts, the advanced and spelling
// keys, the custom word list (the checker switched and the key set, or
// deleted for the default file, only when it changed), the disabled
// dictionaries (then the checker applies them), the extra Bibles, and last
// the main window applies the preferences.
void Save(const TPreferences& values, TTntCustomIniFile& ini, IPreferencesHost& host,
          const QStringList& visibleNames, const TAutostartEntry& autostart, const TSaveSteps& steps = {});
// The ticked file types, in list order.
QStringList CheckedFileTypes(const TPreferences& values);

} // namespace PreferencesModel
