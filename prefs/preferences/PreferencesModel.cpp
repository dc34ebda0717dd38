/*
 * Moves the Preferences values between three places: the settings file, the autostart desktop
 * entry and a plain TPreferences struct. Load fills the struct and Save writes it back in a fixed
 * order, calling the host and the caller's steps at set points on the way. The PreferencesRules
 * functions come in pairs that undo each other, so a stored text and its control value survive a
 * round trip. The clipboard Bible is held as a position in the list of visible names, so Load and
 * Save must be given matching lists.
 */
#include "prefs/preferences/PreferencesModel.h"

#include "bibleview/BibleViewSettings.h"
#include "bookview/BookViewSettings.h"
#include "foundation/base/FileIO.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/XdgFolders.h"
#include "foundation/text/pcre5.h"
#include "prefs/preferences/PreferencesHost.h"
#include "prefs/preferences/PreferencesSettings.h"
#include "studytools/spelling/SpellingSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace PreferencesSettings;

namespace {

const QString AutostartFileName = QStringLiteral("InTheBeginningWasOrvanto.desktop");
// Value appends this after a blank and Parse looks for it as a whole piece between blanks, so both
// have to go on using the one constant.
const QString MinimizedSwitch = QStringLiteral("-minimized");
// The equals sign is part of the prefix, so cutting off ExecKey.size() characters leaves just the
// value.
const QString ExecKey = QStringLiteral("Exec=");

// The monitor's keys the dialog writes with capitals.
void Write(TTntCustomIniFile& ini, const TWrittenAs<bool>& key, bool value) {
    // The section still comes from the declared setting; only the spelling of the key is replaced.
    // Config::Write is not used here because it is handed the setting itself, with the declared
    // key.
    ini.WriteBool(key.Setting.Section(), key.Key, value);
}
void Write(TTntCustomIniFile& ini, const TWrittenAs<int>& key, int value) {
    ini.WriteInteger(key.Setting.Section(), key.Key, value);
}

} // namespace

// ---- Rules ---------------------------------------------------------------------------------

namespace PreferencesRules {

int ClipboardEntry(const QString& text, const QStringList& visibleNames) {
    // Tested before the prefix is cut off; otherwise "p:cur" would be looked up as a Bible called
    // "cur".
    if (text.compare(QStringLiteral("p:cur"), Qt::CaseInsensitive) == 0)
        return 1;
    // A bare "b:" leaves no name to look for.
    if (text.size() <= 2)
        return 0;
    // The two prefix characters are dropped without being looked at. "b:KJV" with the names
    // {"ESV", "KJV"} matches at index 1 and gives entry 3.
    const QString name = text.mid(2);
    for (int i = 0; i < visibleNames.size(); ++i)
        if (visibleNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return 2 + i;
    // "p:def" has no branch of its own and ends here, as does a Bible that is no longer visible.
    return 0;
}

QString ClipboardText(int entry, const QStringList& visibleNames) {
    if (entry == 0)
        return QStringLiteral("p:def");
    if (entry == 1)
        return QStringLiteral("p:cur");
    // With three visible names the entries 2 to 4 are valid; 5 gives index 3, which is past the
    // end. An entry of -1, a combo box without a selection, also falls through.
    if (entry >= 2 && entry - 2 < visibleNames.size())
        return QStringLiteral("b:") + visibleNames[entry - 2];
    return QString();
}

int ClampPlacement(int placement) {
    // The result is used as an index into the dialog's six placement entries, so 7 becomes 5 and
    // -1 becomes 0.
    return std::clamp(placement, 0, 5);
}

int SpinValue(const QString& text, int minimum, int maximum, int previous) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // toInt clears ok for text that is no number and for one too large for an int, so both keep
    // the previous value. With the range 3 to 200, " 20 " gives 20, while "201" and "20s" give the
    // previous value.
    return ok && value >= minimum && value <= maximum ? value : previous;
}

bool ValidEmail(const QString& address) {
    // The address is optional, and the pattern needs at least one character before the "@", so the
    // empty text has to be let through first.
    if (address.isEmpty())
        return true;
    // The last class once held the range "+-." (which lets a comma through);
    // "-" stands last now.
    static const IRegexPtr pattern = RegexCreate("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9_%+-]+\\.[a-zA-Z0-9_%+.-]+$");
    return pattern->IsMatch(address.toStdString());
}

std::vector<TDictionaryRow> DictionaryRows(const QString& known, const QString& disabled) {
    // Empty pieces are kept here, because dropping one would shift every later file and language
    // out of its pair. The disabled list has no pairs and ends in "|", so its empty pieces are
    // skipped.
    const QStringList pieces = known.split(u'|');
    const QStringList off = disabled.split(u'|', Qt::SkipEmptyParts);
    std::vector<TDictionaryRow> rows;
    // Steps over whole pairs and ignores a leftover piece: "en.dic|English|" splits into three
    // pieces, and the loop stops after the first pair.
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i].isEmpty())
            continue;
        // The stored order is file, then language; the row has the language first. The file name
        // is compared with regard to case.
        rows.push_back({pieces[i + 1], pieces[i], !off.contains(pieces[i])});
    }
    return rows;
}

QString DisabledDictionaries(const std::vector<TDictionaryRow>& rows) {
    QString text;
    // With a.dic enabled and b.dic and c.dic disabled the result is "b.dic|c.dic|", which
    // DictionaryRows reads back to the same states.
    for (const TDictionaryRow& row : rows)
        if (!row.Enabled)
            text += row.FileName + u'|';
    return text;
}

QString DefaultCustomDictionary(const QString& userDataFolder) {
    QString folder = userDataFolder;
    // An empty folder gets no slash, so the result is then the bare file name and not a path at
    // the root.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("customdct.txt");
}

} // namespace PreferencesRules

// ---- The autostart entry -------------------------------------------------------------------

TAutostartEntry::TAutostartEntry(QString folder) : FFolder(std::move(folder)) {
    // The folder name is added without a separator, so ConfigHome has to end in a slash. When it
    // is empty too, FFolder stays empty: there is no place for an entry, and each method below
    // handles that through an empty FileName.
    if (FFolder.isEmpty() && !Xdg::ConfigHome().isEmpty())
        FFolder = Xdg::ConfigHome() + QStringLiteral("autostart/");
}

QString TAutostartEntry::FileName() const {
    return FFolder.isEmpty() ? QString() : QDir(FFolder).filePath(AutostartFileName);
}

QString TAutostartEntry::Read() const {
    QFile file(FileName());
    // A missing place, a missing file and an unreadable one all give the empty text, which Parse
    // takes as "leave the flags alone".
    if (FileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // The entry is small; anything beyond a few kilobytes is not ours.
    const QStringList lines = QString::fromUtf8(file.read(64 * 1024)).split(u'\n');
    // Desktop files may hold further groups, such as actions, with Exec lines of their own. The
    // flag is set anew at each group header, so just the main group's first Exec line counts.
    bool inEntry = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inEntry = line == QStringLiteral("[Desktop Entry]");
        else if (inEntry && line.startsWith(ExecKey))
            return line.mid(ExecKey.size()).trimmed();
    }
    return QString();
}

bool TAutostartEntry::Write(const QString& value) const {
    // mkpath also succeeds when the folder is already there, and it creates missing parents.
    if (FileName().isEmpty() || !QDir().mkpath(FFolder))
        return false;
    // The value goes into the Exec line as it is, so the caller must have quoted the path already,
    // as Value does.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvanto\nExec=") + value +
                         QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    try {
        // A failed write arrives as an exception; it is logged and turned into false, so that
        // saving the other preferences goes on.
        WriteFileAtomically(FileName(), text.toStdString());
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Autostart entry not written: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TAutostartEntry::Remove() const {
    // Having nothing to remove counts as success; the tests run from left to right, so the removal
    // is tried just for an entry that exists.
    return FileName().isEmpty() || !QFileInfo::exists(FileName()) || QFile::remove(FileName());
}

QString TAutostartEntry::Value(const QString& programPath, bool minimized) {
    return Xdg::QuotedExecArgument(programPath) + (minimized ? u' ' + MinimizedSwitch : QString());
}

void TAutostartEntry::Parse(const QString& value, const QString& programPath, bool& autoStart,
                            bool& minimized) {
    if (value.isEmpty())
        return;
    // The test for an empty path is needed because every string contains the empty one, which
    // would report autostart for any entry.
    autoStart = !programPath.isEmpty() &&
                (value.contains(Xdg::QuotedExecArgument(programPath)) || value.contains(programPath));
    // A value that is there decides this flag fully, so a value without the switch turns it off
    // even when the caller passed true.
    minimized = false;
    // A quoted path with blanks is split as well, which does no harm here: a piece counts when the
    // whole of it equals the switch.
    for (const QString& piece : value.split(u' ', Qt::SkipEmptyParts))
        if (piece.compare(MinimizedSwitch, Qt::CaseInsensitive) == 0)
            minimized = true;
}

// ---- Loading and saving --------------------------------------------------------------------

namespace PreferencesModel {

// ClipboardBible is a position in visibleNames, not a name. Save turns it back into a name, and
// with a list in another order it would store another Bible.
void Load(TPreferences& v, TTntCustomIniFile& ini, IPreferencesHost& host, const QStringList& visibleNames,
          const TAutostartEntry& autostart) {
    using namespace ClipboardSettings;
    // 1. The clipboard Bible.
    v.ClipboardBible = PreferencesRules::ClipboardEntry(Config::Read(ini, kText), visibleNames);
    // 2. The monitor.
    v.MaxSize = Config::Read(ini, kMaxSize);
    v.Placement = PreferencesRules::ClampPlacement(Config::Read(ini, kPlacement));
    v.AutoClose = Config::Read(ini, kAutoClose);
    // The dialog passes its own fallback here instead of taking the default declared with the
    // setting.
    v.Seconds = Config::Read(ini, kSeconds, SecondsShown);
    v.CancelOnMouse = Config::Read(ini, kCancelOnMouse);
    v.CloseOnMouse = Config::Read(ini, kCloseOnMouse);
    v.Disable = Config::Read(ini, kDisable);
    v.HotKey = Config::Read(ini, ShellRulesSettings::kClipHotKey);
    v.HotKeyParse = Config::Read(ini, ShellRulesSettings::kClipHotKeyParse);
    v.DisableTemporarily = Config::Read(ini, kDisableTemporarily);
    // 3. Updates, tray, keyboard, compact mode, wheel.
    v.CheckForUpdates = Config::Read(ini, ShellRulesSettings::kCheckForUpdates);
    v.CheckForNewTitles = Config::Read(ini, ShellRulesSettings::kCheckForNewTitles);
    v.TrayIcon = Config::Read(ini, ShellRulesSettings::kClipTrayIcon);
    v.GreekKeyboard = Config::Read(ini, ShellRulesSettings::kGreekKeyboard);
    v.UseAllModsInCompactMode = Config::Read(ini, kUseAllModsInCompactMode);
    v.WheelScrollingOnPointer = Config::Read(ini, ShellRulesSettings::kWheelScrollingOnPointer);
    // 4. Error reports.
    v.AutoSendBugReport = Config::Read(ini, kAutoSendBugReport);
    v.AutoSendBugReportDetails = Config::Read(ini, kAutoSendBugReportDetails);
    v.ContactEmail = Config::Read(ini, kContactEmail);
    // 5. Fonts.
    v.GreekFont = Config::Read(ini, kFontGreekName);
    v.HebrewFont = Config::Read(ini, kFontHebrewName);
    v.StudyFont = Config::Read(ini, kFontStudyName);
    // 6. Autostart.
    TAutostartEntry::Parse(autostart.Read(), host.ProgramPath(), v.AutoStart, v.AutoStartMinimized);
    // 8. The views.
    v.BookViewWantTabs = Config::Read(ini, BookViewSettings::kWantTabs);
    v.ReverseBibleSelectionLogic = Config::Read(ini, kReverseBibleSelectionLogic);
    v.PopupExtraBiblesShift = Config::Read(ini, kPopupExtraBiblesShift);
    v.BibleViewShowTabHints = Config::Read(ini, BibleViewSettings::kShowTabHints);
    v.BookViewShowTabHints = Config::Read(ini, BookViewSettings::kShowTabHints);
    v.KeepFocusOnInputbox = Config::Read(ini, BibleViewSettings::kKeepFocusOnInputBox);
    v.ShowHints = Config::Read(ini, ShellRulesSettings::kShowHints);
    // 9, 10. Spelling and the dictionaries.
    v.SpellingAvailable = host.SpellingAvailable();
    // The known list decides which rows there are and their order; the disabled list just unticks
    // some of them.
    v.Dictionaries =
        PreferencesRules::DictionaryRows(Config::Read(ini, SpellingSettings::kKnownDictionaries),
                                         Config::Read(ini, SpellingSettings::kDisabledDictionaries));
    // 11.
    v.SpellLive = Config::Read(ini, BookViewSettings::kSpellLive);
    v.SpellIgnoreUppercase = Config::Read(ini, BookViewSettings::kSpellIgnoreUppercase);
    v.SpellIgnoreLinks = Config::Read(ini, BookViewSettings::kSpellIgnoreLinks);
    v.SpellIgnoreWordsWithNumbers = Config::Read(ini, BookViewSettings::kSpellIgnoreWordsWithNumbers);
    v.SpellUnderlineColor = Config::Read(ini, BookViewSettings::kSpellUnderlineColor);
    // 12. The custom word list.
    const QString custom = Config::Read(ini, SpellingSettings::kCustomDictionaryPath);
    // A stored file that has gone is replaced by the default in the struct alone; the setting
    // stays as it is until Save compares the two.
    v.CustomDictionary = !custom.isEmpty() && QFileInfo::exists(custom)
                             ? custom
                             : PreferencesRules::DefaultCustomDictionary(host.UserDataFolder());
    // 13. The file types.
    const QStringList registered = host.RegisteredModuleExtensions(host.ProgramPath());
    // Emptied first because the rows are appended, and a struct that was filled before would end
    // up with each type twice.
    v.FileTypes.clear();
    for (const QString& extension : host.ModuleExtensions())
        v.FileTypes.push_back({extension, registered.contains(extension, Qt::CaseInsensitive)});
}

void Save(const TPreferences& v, TTntCustomIniFile& ini, IPreferencesHost& host,
          const QStringList& visibleNames, const TAutostartEntry& autostart, const TSaveSteps& steps) {
    using namespace ClipboardSettings;
    // 1. The monitor.
    Config::Write(ini, kMaxSize, v.MaxSize);
    // An entry that stands for no Bible gives an empty text, and the stored choice is then left as
    // it was.
    const QString text = PreferencesRules::ClipboardText(v.ClipboardBible, visibleNames);
    if (!text.isEmpty())
        Config::Write(ini, kText, text);
    Write(ini, kPlacementAs, v.Placement);
    Write(ini, kAutoCloseAs, v.AutoClose);
    Write(ini, kSecondsAs, v.Seconds);
    Write(ini, kCancelOnMouseAs, v.CancelOnMouse);
    Write(ini, kCloseOnMouseAs, v.CloseOnMouse);
    Write(ini, kDisableAs, v.Disable);
    Config::Write(ini, kDisableTemporarily, v.DisableTemporarily);
    Config::Write(ini, ShellRulesSettings::kClipHotKey, v.HotKey);
    Config::Write(ini, ShellRulesSettings::kClipHotKeyParse, v.HotKeyParse);
    Write(ini, kTrayIconAs, v.TrayIcon);
    // 2, 3. Keyboard, compact mode, error reports and the reporter's own.
    Config::Write(ini, ShellRulesSettings::kGreekKeyboard, v.GreekKeyboard);
    Config::Write(ini, kUseAllModsInCompactMode, v.UseAllModsInCompactMode);
    Config::Write(ini, kAutoSendBugReport, v.AutoSendBugReport);
    Config::Write(ini, kAutoSendBugReportDetails, v.AutoSendBugReportDetails);
    Config::Write(ini, kContactEmail, v.ContactEmail);
    // The reporter is handed the values directly, so the new choice does not wait for a later
    // reading of the settings.
    host.SetCrashReporter(v.AutoSendBugReport, v.ContactEmail);
    // 4. Updates, wheel, fonts.
    Config::Write(ini, ShellRulesSettings::kCheckForUpdates, v.CheckForUpdates);
    Config::Write(ini, ShellRulesSettings::kCheckForNewTitles, v.CheckForNewTitles);
    Config::Write(ini, ShellRulesSettings::kWheelScrollingOnPointer, v.WheelScrollingOnPointer);
    Config::Write(ini, kFontGreekName, v.GreekFont);
    Config::Write(ini, kFontHebrewName, v.HebrewFont);
    Config::Write(ini, kFontStudyName, v.StudyFont);
    // 5. Autostart; an entry that cannot be written is passed over.
    if (v.AutoStart)
        autostart.Write(TAutostartEntry::Value(host.ProgramPath(), v.AutoStartMinimized));
    else
        autostart.Remove();
    // 6.
    if (steps.WriteBibleTexts)
        steps.WriteBibleTexts();
    // 7. The views and spelling.
    Config::Write(ini, BookViewSettings::kWantTabs, v.BookViewWantTabs);
    Config::Write(ini, kReverseBibleSelectionLogic, v.ReverseBibleSelectionLogic);
    Config::Write(ini, kPopupExtraBiblesShift, v.PopupExtraBiblesShift);
    Config::Write(ini, BibleViewSettings::kShowTabHints, v.BibleViewShowTabHints);
    Config::Write(ini, BookViewSettings::kShowTabHints, v.BookViewShowTabHints);
    Config::Write(ini, BibleViewSettings::kKeepFocusOnInputBox, v.KeepFocusOnInputbox);
    Config::Write(ini, ShellRulesSettings::kShowHints, v.ShowHints);
    Config::Write(ini, BookViewSettings::kSpellLive, v.SpellLive);
    Config::Write(ini, BookViewSettings::kSpellIgnoreUppercase, v.SpellIgnoreUppercase);
    Config::Write(ini, BookViewSettings::kSpellIgnoreLinks, v.SpellIgnoreLinks);
    Config::Write(ini, BookViewSettings::kSpellIgnoreWordsWithNumbers, v.SpellIgnoreWordsWithNumbers);
    Config::Write(ini, BookViewSettings::kSpellUnderlineColor, v.SpellUnderlineColor);
    // 8. The custom word list.
    const QString defaultPath = PreferencesRules::DefaultCustomDictionary(host.UserDataFolder());
    // With the default as fallback a missing key compares equal to an unchanged default path, and
    // nothing is switched or written.
    const QString storedPath = Config::Read(ini, SpellingSettings::kCustomDictionaryPath, defaultPath);
    // Say "/old/words.txt" is stored but gone: Load showed the default path, which differs from
    // the stored one, so the checker is switched to the default file and the key is deleted. A key
    // is thus kept just for a path other than the default.
    if (v.CustomDictionary != storedPath) {
        host.SetCustomDictionaryFile(v.CustomDictionary);
        if (v.CustomDictionary == defaultPath)
            Config::Delete(ini, SpellingSettings::kCustomDictionaryPath);
        else
            Config::Write(ini, SpellingSettings::kCustomDictionaryPath, v.CustomDictionary);
    }
    // 9. The dictionaries.
    Config::Write(ini, SpellingSettings::kDisabledDictionaries,
                  PreferencesRules::DisabledDictionaries(v.Dictionaries));
    // The call passes no rows, so the disabled list has to be in the settings before it.
    host.ApplySpellDictionarySettings();
    // 10, 11.
    if (steps.WriteExtraBibles)
        steps.WriteExtraBibles();
    // Kept last so that the settings written above, the extra Bibles included, are in place when
    // the preferences are applied.
    host.ApplyPreferences();
}

QStringList CheckedFileTypes(const TPreferences& values) {
    QStringList extensions;
    for (const TFileTypeRow& row : values.FileTypes)
        if (row.Checked)
            extensions << row.Extension;
    return extensions;
}

} // namespace PreferencesModel
