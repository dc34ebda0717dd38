#pragma once
// The study tools as the main window and the book views reach them
// (IStudyTools of shell/api): the spell checker of the run, the picture
// viewer window, the new-reading-plan wizard, the cross-reference organiser,
// the clipboard monitor and the verse references linked in the book views'
// editors. program/ registers one at start-up.

#include "shell/api/ShellServices.h"
#include "studytools/clipboard/uFrmClipboardViewer.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class TfrmDailyReading;
class TfrmMapView;
class TfrmNewReadingPlan;
class TRichView;
class TRVHunSpellEx;
class TTntCustomIniFile;

class TStudyTools : public IStudyTools {
public:
    // The settings object (the program's when none) of the spelling keys
    // and the picture viewer's section.
    explicit TStudyTools(TTntCustomIniFile* settings = nullptr);
    // Saves the custom words (SaveCustomDictionaryOnExit) and lets the
    // checker go.
    ~TStudyTools() override;

    // What the monitor window is given of the main window (program/ makes
    // it); none: the window's commands that need the main window do nothing.
    using TClipboardHostMaker = std::function<TClipboardViewerHost(QWidget* mainWindow)>;
    void SetClipboardHostMaker(TClipboardHostMaker maker) { FHostMaker = std::move(maker); }
    // The monitor window, owned by the main window.
    void CreateClipboardMonitor(QWidget* mainWindow) override;
    TfrmClipboardViewer* ClipboardMonitor() const { return FMonitor; }
    void PasteVersesFromClipboard() override;
    void ParseClipboardNow() override;
    bool ClipboardMonitorVisible() override { return FMonitor && FMonitor->isVisible(); }

    void DetectVerseRefAtCaret(TRichViewEdit& editor, int defaultBook, int defaultChapter) override;
    void DetectVerseRefsInEditor(TRichViewEdit& editor, int defaultBook, int defaultChapter) override;
    bool RemoveAutoDetectedLink(TRichViewEdit& editor, TRVDocument& part, int itemNo) override;
    void HandleAutoLinkBackspace(TRichViewEdit& editor, int& key) override;
    void SuspendClipboardMonitoring() override {
        if (FMonitor)
            FMonitor->SuspendMonitoring();
    }
    void ResumeClipboardMonitoringLater() override {
        if (FMonitor)
            FMonitor->ResumeMonitoringLater();
    }
    void StartSpellChecker() override;
    void WaitForSpellDictionaries() override;

    void RestorePictureViewer(const QString& moduleId, int topicId, int pictureIndex) override;
    bool PictureViewerState(QString& moduleId, int& topicId, int& pictureIndex) override;
    void SetPictureViewerSkinnedBorder(bool on) override;
    void ShowPicture(const TRVPictureItem& picture, TModule* module, int topicId, int pictureNumber) override;
    // The new-reading-plan wizard, made on first use (owned by the main
    // window) and kept; the plan it made is held by the module manager.
    TModule* RunNewReadingPlanWizard(QWidget* mainWindow) override;
    bool OrganizeXRefs(QWidget* mainWindow, const std::shared_ptr<TVolume>& volume,
                       const QString& section) override;

    // The daily-reading window, made once (owned by the main window, else
    // by this object).
    void CreateDailyReading(QWidget* mainWindow) override;
    void SetDailyReadingEvents(const TDailyReadingEvents& events) override;
    bool DailyReadingDueAtStartup() override;
    void ShowDailyReading(QWidget* mainWindow) override;
    bool DailyReadingVisible() override;
    void RebuildDailyReadingPage() override;
    TfrmDailyReading* DailyReadingWindow() const { return FDailyReading; }
    void UpdateSessionCheckbox(TRichViewEdit& editor, const TReadingPlanSession& session) override;
    // The topic loader's hook for reading plans (RvBookUtil::SetPlanTopicRenderer):
    // topic 1 the calendar view, 2 the list view (into an editor of the
    // program's kind), 3 the statistics and actions as a control item
    // "frm" of 440 x 440 pixels scaled to the screen.
    static bool RenderPlanTopic(TModule& plan, int topicId, TRichView& view);
    QWidget* MakeDevotionalCalendar(QWidget* parent, TModule* module,
                                    std::function<void(const QDate& date)> onDateClick) override;

    bool SpellingAvailable() override;
    bool SpellCheckerReady() override { return SpellingAvailable(); }
    bool CheckWord(const QString& word, const QString& language = {}) override;
    QStringList SpellingSuggestions(const QString& word, const QString& language = {}) override;
    void IgnoreWordForRun(const QString& word) override;
    void AddWordToDictionary(const QString& word) override;
    void ClearIgnoredWords() override;
    void RunSpellingDialog(QWidget* owner, TRichViewEdit& editor) override;
    void ApplySpellDictionarySettings() override;
    void SetCustomDictionaryFile(const QString& path) override;

    TRVHunSpellEx& Checker() { return *FChecker; }
    // The viewer window, made on first use (owned by the main form).
    TfrmMapView& PictureViewer();
    TfrmMapView* PictureViewerIfMade() const { return FViewer; }

private:
    TTntCustomIniFile* FSettings;
    std::unique_ptr<QObject> FContext; // ends the viewer's connection with this object
    std::unique_ptr<TRVHunSpellEx> FChecker;
    TRVHunSpellEx* FPreviousChecker;
    TfrmMapView* FViewer = nullptr;
    bool FViewerBorder = false; // the main window's skinned border
    TClipboardHostMaker FHostMaker;
    QPointer<TfrmClipboardViewer> FMonitor;
    std::unique_ptr<TfrmMapView> FOwnedViewer; // without a main form
    TfrmDailyReading* FDailyReading = nullptr;
    std::unique_ptr<TfrmDailyReading> FOwnedDailyReading; // without a main window
    TDailyReadingEvents FDailyReadingEvents;
    TfrmNewReadingPlan* FReadingPlanWizard = nullptr;
    std::unique_ptr<TfrmNewReadingPlan> FOwnedReadingPlanWizard; // without a main window
};
