#pragma once
// What the shell needs of the study tools, of module management and of the
// preferences and appearance: one small interface each. The program's
// registration (program/ProgramServices.h) installs the implementations at
// start-up; tests register fakes. With none registered, the calls do nothing
// (and answer no).

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QDate;
class QWidget;
class TInstanceServer;
class TModule;
class TPopupForm;
class TRichViewEdit;
class TRVDocument;
class TRVPictureItem;
class TrvActionInsertHyperlinkEx;
class TVolume;
struct TReadingPlanSession;

// What the daily-reading window's links ask of the main window: a passage
// (its first and last absolute verse, the link's Bible or none, the plan's
// reading session or none) shown in a Bible view, and a topic (module,
// topic id, checkpoint) shown in a book view.
struct TDailyReadingEvents {
    std::function<void(int firstVerse, int lastVerse, const std::shared_ptr<TVolume>& volume,
                       const TReadingPlanSession* session)>
        OnVerseClick;
    std::function<void(TModule* module, int topicId, const QString& anchor)> OnTopicClick;
};

// Study tools: the clipboard monitor and the spelling dictionaries.
class IStudyTools {
public:
    virtual ~IStudyTools() = default;
    // Creates the clipboard monitor window (owned by the main window).
    virtual void CreateClipboardMonitor(QWidget* mainWindow) = 0;
    // Called once when the main window is first shown.
    virtual void StartSpellChecker() = 0;
    // Waits (processing events) until the dictionaries are loaded, at most
    // five seconds.
    virtual void WaitForSpellDictionaries() = 0;

    // The daily-reading window: whether its start-up rule opens it, showing
    // it (made on first use, not modal), whether it is visible, and
    // rebuilding its page.
    virtual bool DailyReadingDueAtStartup() { return false; }
    virtual void ShowDailyReading(QWidget* /*mainWindow*/) {}
    virtual bool DailyReadingVisible() { return false; }
    virtual void RebuildDailyReadingPage() {}
    // Runs the new-reading-plan wizard modally; the plan module it made, or
    // none when it was cancelled or made none.
    virtual TModule* RunNewReadingPlanWizard(QWidget* /*mainWindow*/) { return nullptr; }
    // The cross-reference organiser, modal, for the Bible and the settings
    // section of the active Bible view; true when sets changed (the Bible
    // views are to be refreshed).
    virtual bool OrganizeXRefs(QWidget* /*mainWindow*/, const std::shared_ptr<TVolume>& /*volume*/,
                               const QString& /*section*/) {
        return false;
    }
    // The picture viewer shows the picture of the index (from 0) among the
    // pictures of the module's topic, when the module (a book or a
    // dictionary), the topic and the picture exist.
    virtual void RestorePictureViewer(const QString& /*moduleId*/, int /*topicId*/, int /*pictureIndex*/) {}
    // What the picture viewer shows while it is visible: false when it is
    // hidden or shows no picture of a topic.
    virtual bool PictureViewerState(QString& /*moduleId*/, int& /*topicId*/, int& /*pictureIndex*/) { return false; }
    // Creates the daily-reading window once (owned by the main window).
    virtual void CreateDailyReading(QWidget* /*mainWindow*/) {}
    // Where the daily-reading window's links go (set by the main window
    // before it creates the window).
    virtual void SetDailyReadingEvents(const TDailyReadingEvents& /*events*/) {}
    // The month calendar of a devotional book (its days with an entry in
    // bold) for the book view's drop-down, made anew; a click on a day of
    // the month goes to onDateClick. None without study tools.
    virtual QWidget* MakeDevotionalCalendar(QWidget* /*parent*/, TModule* /*module*/,
                                            std::function<void(const QDate& date)> /*onDateClick*/) {
        return nullptr;
    }
    // The clipboard monitor's commands of the global hot keys: copy the
    // verses found in the clipboard's text; process the text at once.
    virtual void PasteVersesFromClipboard() {}
    virtual void ParseClipboardNow() {}
    // The monitor's window shows (other copies of the program ask).
    virtual bool ClipboardMonitorVisible() { return false; }
    // The picture viewer window takes the skinned border's state.
    virtual void SetPictureViewerSkinnedBorder(bool /*on*/) {}
    // The book view's double click on a picture: the viewer window (made on
    // first use) shows it as the picture number (from 1) of the module's
    // topic, and comes up (restored when minimised). The picture is the
    // topic's item: the viewer asks for the picture of its bytes without
    // waiting, and it shows there as it comes.
    virtual void ShowPicture(const TRVPictureItem& /*picture*/, TModule* /*module*/, int /*topicId*/,
                             int /*pictureNumber*/) {}

    // --- Spelling (the book views' editors and the Preferences) --------------------------------
    // Whether the editors offer spelling: the dictionaries are loaded.
    virtual bool SpellingAvailable() { return false; }
    // A word of fewer than 2 characters, ignored for the run or in the
    // custom list is correct; else when a dictionary (of the language, when
    // one is named) or the ignore rules accept it. Any thread.
    virtual bool CheckWord(const QString& /*word*/, const QString& /*language*/ = {}) { return true; }
    virtual QStringList SpellingSuggestions(const QString& /*word*/, const QString& /*language*/ = {}) { return {}; }
    // "Ignore all" for the rest of the run; "Add to dictionary".
    virtual void IgnoreWordForRun(const QString& /*word*/) {}
    virtual void AddWordToDictionary(const QString& /*word*/) {}
    virtual void ClearIgnoredWords() {}
    // The spelling dialog over the editor's text, modal.
    virtual void RunSpellingDialog(QWidget* /*owner*/, TRichViewEdit& /*editor*/) {}
    // After the Preferences wrote "spell.dcts.disabled"; when the custom
    // dictionary's path changed (before the key is written).
    virtual void ApplySpellDictionarySettings() {}
    virtual void SetCustomDictionaryFile(const QString& /*path*/) {}

    // Live spelling in an editor (the book views' own topics): whether the
    // program-wide spell checker has its dictionaries, and starting it with
    // the underline's colour (a TColor) or stopping it.
    virtual bool SpellCheckerReady() { return false; }
    virtual void StartLiveSpelling(TRichViewEdit& /*editor*/, std::int32_t /*underlineColor*/) {}
    virtual void StopLiveSpelling(TRichViewEdit& /*editor*/) {}
    // The done check box of the session in the reading plan's page shown
    // by the editor takes the session's state.
    virtual void UpdateSessionCheckbox(TRichViewEdit& /*editor*/, const TReadingPlanSession& /*session*/) {}

    // --- Verse references linked in the user's texts (the book views' editors) ---------------
    // Links the reference that ends at the caret (after the user typed a
    // space, Enter or a closing bracket); a reference without its book or
    // chapter takes the defaults given (0: none).
    virtual void DetectVerseRefAtCaret(TRichViewEdit& /*editor*/, int /*defaultBook*/,
                                       int /*defaultChapter*/) {}
    // Links the verse references of the selection, or of the whole text
    // without one ("_AUTODETECT_" in their tags); a reference without its
    // book or chapter takes the defaults given (0: none).
    virtual void DetectVerseRefsInEditor(TRichViewEdit& /*editor*/, int /*defaultBook*/, int /*defaultChapter*/) {}
    // Turns the item back into plain text when it is an automatically
    // detected link; true when it did.
    virtual bool RemoveAutoDetectedLink(TRichViewEdit& /*editor*/, TRVDocument& /*part*/, int /*itemNo*/) {
        return false;
    }
    // A Backspace right at the end of an automatically detected link
    // removes the link and sets the key to 0.
    virtual void HandleAutoLinkBackspace(TRichViewEdit& /*editor*/, int& /*key*/) {}
    // The clipboard monitor ignores the change an editor's copy is about
    // to make, and listens again after its delay.
    virtual void SuspendClipboardMonitoring() {}
    virtual void ResumeClipboardMonitoringLater() {}
};

// The view the download window opens with.
enum class TDownloadStartView { Default, NeedUpdate, NewTitles };

// An installed module or Bible as the download window compares it.
struct TInstalledTitle {
    QString Id;
    // major x 65536 + minor
    uint32_t Version = 0;
};

// What a start with "-install" did with its file.
enum class TInstallHandOver {
    // No file, or no other program owns the settings: the start goes on.
    None,
    // The program that owns the settings took the file: the start ends.
    HandedOver,
    // Another program owns the settings and could not be reached for the
    // hand-over's patience: the start tells the user and ends.
    NotAnswered,
};

// Module management: the hand-over of "-install" to a running instance, the
// module file types and the update check.
class IModuleManagement {
public:
    virtual ~IModuleManagement() = default;
    // What became of "-install" and its file; the start's instance listens
    // when the name was free.
    virtual TInstallHandOver HandOverInstallRequest(TInstanceServer& instance) = 0;
    virtual void RemoveStalePortableRegistration() = 0;
    virtual bool IsModuleFileTypeRegistered() = 0;
    virtual void RegisterModuleFileTypes(const QString& programPath) = 0;
    virtual void MarkRegistrationPortable() = 0;
    virtual void UnregisterModuleFileTypes() = 0;
    // Starts the automatic check (when the settings ask for it); the result
    // goes to the window.
    virtual void StartAutoUpdateCheck(QWidget* notify) = 0;
    // Asks the check to end, without waiting.
    virtual void SignalUpdateCheckStop() = 0;
    // A check the user asked for; the result goes to the window. Without
    // an update check the check fails at once.
    virtual void StartUpdateCheckNow(QWidget* notify);
    // Adds the file to the install dialog (made on first use) and shows it
    // modally unless it is shown already; a file that is not there is said
    // in a box naming it ("File does not exist: "), without the dialog.
    virtual void InstallFile(const QString& /*path*/, QWidget* /*mainWindow*/) {}
    // The download window, given what is installed, shown modally.
    virtual void ShowDownloadWindow(QWidget* /*mainWindow*/, const QList<TInstalledTitle>& /*installed*/,
                                    TDownloadStartView /*view*/) {}

    // --- Main-window commands: new user modules, install, properties ----------
    // The "Create new module" dialog (made on first use) shown modally; on OK
    // the module file it made from the user's choices (kind, file, title,
    // description, abbreviation; its folder added to the known files),
    // opened; else none.
    virtual std::unique_ptr<TModule> CreateUserModule(QWidget* /*mainWindow*/);
    // The install dialog (made on first use) shown modally.
    virtual void ShowInstallModules(QWidget* /*mainWindow*/) {}
    // The module's properties dialog.
    virtual void ShowModuleProperties(QWidget* /*mainWindow*/, TModule* /*module*/) {}
};

// Preferences and appearance: the skin.
class IAppearance {
public:
    virtual ~IAppearance() = default;
    // Selects the skin by name, loading it from the file first when it is
    // not known (errors ignored); answers the name of the skin selected.
    virtual QString SelectSkin(const QString& name, const QString& path) = 0;

    // --- Skin menu, About, Preferences and the notes import -------------------
    // The skin list, "Default" first, in list order.
    virtual QStringList SkinNames() { return {QStringLiteral("Default")}; }
    // The skin applied now.
    virtual QString CurrentSkin() { return QStringLiteral("Default"); }
    // Loads a skin file into the list: its index there, or -1 when it fails.
    virtual int LoadSkinFile(const QString& /*path*/) { return -1; }
    // The About window (made on first use), centred on the main window, modal.
    virtual void ShowAbout(QWidget* /*mainWindow*/) {}
    // The Preferences dialog (made on first use), modal; with a Bible, on its
    // "Bible texts" page with the Bible selected. It applies what it saved
    // through the main window's ApplyPreferences.
    virtual void ShowPreferences(QWidget* /*mainWindow*/, const std::shared_ptr<TVolume>& /*volume*/) {}
    // The Preferences dialog opened on the page of that name ("tabClip": the
    // clipboard monitor's); true when it ended with OK.
    virtual bool ShowPreferencesPage(QWidget* /*mainWindow*/, const QString& /*page*/) { return false; }
    // The dialog importing personal notes of earlier versions (made on first
    // use), modal; the modules it made, held by the module manager (none
    // when cancelled).
    virtual QList<TModule*> ImportNotes(QWidget* /*mainWindow*/) { return {}; }

    // --- The on-screen keyboard of the Bible search view's query box ---------
    // Whether there is one (the view enables its commands by it).
    virtual bool HasVirtualKeyboard() { return false; }
    // The keyboard (made on first use and kept), rebuilt for the Bible: its
    // letters as keys in the font, as wide as given; every key goes to onKey
    // (a character code, -1 delete the character before the caret, -2
    // close). The caller shows it (TPopupForm::PopupAt) and closes it; none
    // when there is no keyboard.
    virtual TPopupForm* VirtualKeyboard(const std::shared_ptr<TVolume>& /*volume*/, const QString& /*fontName*/,
                                        int /*width*/, std::function<void(int code)> /*onKey*/) {
        return nullptr;
    }
};

// The hyperlink dialog of the book views' editors, opened for the editors'
// insert-hyperlink action.
class IHyperlinkDialog {
public:
    virtual ~IHyperlinkDialog() = default;
    // Modal, on the main window, with the current module and topic of the
    // book view that holds the editor (none, 0). insertNew, text and target
    // as the action gives them; the dialog sets text and target and the
    // action's link colours and underline. True when it ended with OK.
    virtual bool Run(QWidget* mainWindow, TModule* module, int topicId, bool insertNew, QString& text,
                     QString& target, TrvActionInsertHyperlinkEx& action) = 0;
};
IHyperlinkDialog* SetHyperlinkDialog(IHyperlinkDialog* dialog);
// None when no dialog is registered.
IHyperlinkDialog* HyperlinkDialog();

// Each setter returns the previous one; none restores doing nothing.
IStudyTools* SetStudyTools(IStudyTools* tools);
IModuleManagement* SetModuleManagement(IModuleManagement* management);
IAppearance* SetAppearance(IAppearance* appearance);
IStudyTools& StudyTools();
IModuleManagement& ModuleManagement();
IAppearance& Appearance();
