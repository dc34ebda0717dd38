/*
 * Gathers the study windows and the spell checker behind one object that hands each request on to
 * the class that does the work. The picture viewer, the plan wizard and the daily-reading window
 * are built on first need and kept: under a main window as its children, with a handler that
 * clears the raw pointer when they are destroyed, or in a unique_ptr when there is none. Settings
 * that arrive before a window exists, such as the viewer's border or the daily-reading events, are
 * stored and take effect once it is made. The clipboard monitor has no parent and is deleted
 * explicitly. Calls that find no window either build it or do nothing.
 */
#include "studytools/StudyTools.h"

#include "foundation/system/DebugLog.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/ovForms.h"
#include "markup/render/TopicRenderer.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"
#include "studytools/crossrefs/CrossRefDialogs.h"
#include "studytools/pictures/uFmMapView.h"
#include "studytools/pictures/uFrmMapView.h"
#include "studytools/readingplans/ReadingPlanPage.h"
#include "studytools/readingplans/uFmReadingPlanProperties.h"
#include "studytools/readingplans/uFrmDailyReading.h"
#include "studytools/readingplans/uFrmDevCalendar.h"
#include "studytools/readingplans/uFrmNewReadingPlan.h"
#include "studytools/spelling/ovSpell.h"
#include "studytools/spelling/uFrmSpellDialog.h"

// The members are initialised in the order the class declares them, so the checker exists before
// SetSpellChecker registers it, and the checker registered before is remembered for the destructor
// to put back.
TStudyTools::TStudyTools(TTntCustomIniFile* settings)
    : FSettings(settings), FContext(std::make_unique<QObject>()), FChecker(std::make_unique<TRVHunSpellEx>(settings)),
      FPreviousChecker(SetSpellChecker(FChecker.get())) {}

TStudyTools::~TStudyTools() {
    // The monitor has no parent to free it. The QPointer is null when the window has already gone,
    // and deleting null does nothing.
    delete FMonitor.data();
    try {
        // A failed save is only logged, because an exception that leaves a destructor ends the
        // program.
        FChecker->SaveCustomDictionaryOnExit();
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Custom dictionary: ") + QString::fromUtf8(e.what()));
    }
    // Done while FChecker is still alive, since the members are destroyed after this body; the
    // registration never points at a freed checker.
    SetSpellChecker(FPreviousChecker);
    // A window owned by the main form went with it.
}

void TStudyTools::StartSpellChecker() {
    FChecker->Start();
}

void TStudyTools::WaitForSpellDictionaries() {
    FChecker->WaitForDictionaries();
}

TfrmMapView& TStudyTools::PictureViewer() {
    if (!FViewer) {
        if (QWidget* main = ApplicationMainForm()) {
            // The connections made with FContext as their context end when this object is
            // destroyed, so a window that outlives it cannot call back into it.
            FViewer = new TfrmMapView(FSettings, main);
            // Gone with the main form: forget it then.
            QObject::connect(FViewer, &QObject::destroyed, FContext.get(), [this] { FViewer = nullptr; });
        } else {
            FOwnedViewer = std::make_unique<TfrmMapView>(FSettings);
            FViewer = FOwnedViewer.get();
        }
        // Applies a border setting that may have come before the window was made.
        FViewer->SetSkinnedBorder(FViewerBorder);
    }
    return *FViewer;
}

void TStudyTools::ShowPicture(const TRVPictureItem& picture, TModule* module, int topicId,
                              int pictureNumber) {
    TfrmMapView& viewer = PictureViewer();
    viewer.ShowPicture(picture, module, topicId, pictureNumber);
    viewer.show();
    // show() leaves a minimised window minimised, so it has to be restored as a separate step.
    if (viewer.isMinimized())
        viewer.showNormal();
    viewer.raise();
    viewer.activateWindow();
}

// The main window matters only on the call that builds the wizard; later calls run the same wizard
// again, whatever they pass.
TModule* TStudyTools::RunNewReadingPlanWizard(QWidget* mainWindow) {
    if (!FReadingPlanWizard) {
        if (mainWindow) {
            FReadingPlanWizard = new TfrmNewReadingPlan(mainWindow);
            QObject::connect(FReadingPlanWizard, &QObject::destroyed, FContext.get(),
                             [this] { FReadingPlanWizard = nullptr; });
        } else {
            FOwnedReadingPlanWizard = std::make_unique<TfrmNewReadingPlan>();
            FReadingPlanWizard = FOwnedReadingPlanWizard.get();
        }
    }
    return FReadingPlanWizard->Execute();
}

bool TStudyTools::OrganizeXRefs(QWidget*, const std::shared_ptr<TVolume>& volume, const QString& section) {
    // The leading :: picks the free function; without it the name would find this member, which
    // takes other arguments.
    return ::OrganizeXRefs(volume, section);
}

void TStudyTools::CreateDailyReading(QWidget* mainWindow) {
    if (FDailyReading)
        return;
    if (mainWindow) {
        FDailyReading = new TfrmDailyReading(mainWindow, FSettings);
        QObject::connect(FDailyReading, &QObject::destroyed, FContext.get(),
                         [this] { FDailyReading = nullptr; });
    } else {
        FOwnedDailyReading = std::make_unique<TfrmDailyReading>(nullptr, FSettings);
        FDailyReading = FOwnedDailyReading.get();
    }
    // The handlers read FDailyReadingEvents at each click instead of copying it, so
    // SetDailyReadingEvents works both before and after the window is made. An event left unset is
    // ignored.
    FDailyReading->OnVerseClick = [this](int first, int last, const std::shared_ptr<TVolume>& volume,
                                         const TReadingPlanSession* session) {
        if (FDailyReadingEvents.OnVerseClick)
            FDailyReadingEvents.OnVerseClick(first, last, volume, session);
    };
    FDailyReading->OnTopicClick = [this](TModule* module, int topicId, const QString& anchor) {
        if (FDailyReadingEvents.OnTopicClick)
            FDailyReadingEvents.OnTopicClick(module, topicId, anchor);
    };
}

void TStudyTools::SetDailyReadingEvents(const TDailyReadingEvents& events) {
    FDailyReadingEvents = events;
}

bool TStudyTools::DailyReadingDueAtStartup() {
    return TfrmDailyReading::ShouldShowAtStartup(FSettings);
}

void TStudyTools::ShowDailyReading(QWidget* mainWindow) {
    CreateDailyReading(mainWindow);
    FDailyReading->show();
    if (FDailyReading->isMinimized())
        FDailyReading->showNormal();
    FDailyReading->raise();
    FDailyReading->activateWindow();
}

bool TStudyTools::DailyReadingVisible() {
    return FDailyReading && FDailyReading->isVisible();
}

void TStudyTools::RebuildDailyReadingPage() {
    if (FDailyReading)
        FDailyReading->BuildPage();
}

QWidget* TStudyTools::MakeDevotionalCalendar(QWidget* parent, TModule* module,
                                             std::function<void(const QDate& date)> onDateClick) {
    // Each call makes a new calendar and this object keeps no pointer to it. The click handler is
    // set after the module, so nothing SetDevotional does can reach it.
    auto* calendar = new TfrmDevCalendar(parent);
    calendar->SetDevotional(module);
    calendar->OnDateClick = std::move(onDateClick);
    return calendar;
}

void TStudyTools::UpdateSessionCheckbox(TRichViewEdit& editor, const TReadingPlanSession& session) {
    ReadingPlanUtils::UpdateSessionCheckbox(editor, session);
}

// False means that nothing was drawn: the module is no reading plan, the topic is not 1 to 3, or
// topics 1 and 2 were asked for in a view that is not a TRichViewEditEx. The view is left
// untouched in these cases.
bool TStudyTools::RenderPlanTopic(TModule& module, int topicId, TRichView& view) {
    auto* plan = dynamic_cast<TReadingPlan*>(&module);
    if (!plan)
        return false;
    if (topicId == 1 || topicId == 2) {
        auto* editor = qobject_cast<TRichViewEditEx*>(&view);
        if (!editor)
            return false;
        // Topic 1 passes false and topic 2 passes true, which selects between the two views.
        ReadingPlanUtils::RenderPlan(*editor, *plan, topicId == 2);
        return true;
    }
    if (topicId != 3)
        return false;
    view.Clear();
    auto* frame = new TfmReadingPlanProperties;
    // The size is set before the scaling, so that 440 by 440 is what gets scaled.
    frame->resize(440, 440);
    GlobalUtils::ScaleToScreenDPI(frame);
    frame->SetPlan(plan);
    view.Document().AddControl(QStringLiteral("frm"), frame, 0);
    return true;
}

void TStudyTools::RestorePictureViewer(const QString& moduleId, int topicId, int pictureIndex) {
    TModuleManager* modules = ModuleManager();
    TModule* module = modules ? modules->FindModule(moduleId, TModuleKind::Book, false) : nullptr;
    if (!module)
        return;
    // Copies, because the viewer is given the topic and number as they stand after StepPicture.
    int topic = topicId;
    int number = pictureIndex;
    TRVPictureItem picture;
    // A picture that is gone leaves the viewer closed.
    if (auto holder = RvBookUtil::StepPicture(*module, true, true, topic, number, &picture)) {
        // The viewer is built only once a picture is found. Unlike ShowPicture, this does not
        // raise or activate the window.
        TfrmMapView& viewer = PictureViewer();
        viewer.ShowPicture(picture, module, topic, number);
        viewer.show();
    }
}

void TStudyTools::SetPictureViewerSkinnedBorder(bool on) {
    // Kept even without a viewer, for PictureViewer to apply when it makes one.
    FViewerBorder = on;
    if (FViewer)
        FViewer->SetSkinnedBorder(on);
}

bool TStudyTools::PictureViewerState(QString& moduleId, int& topicId, int& pictureIndex) {
    // A hidden viewer counts as none, and the outputs are written only when the result is true.
    // They are the three values RestorePictureViewer takes.
    if (!FViewer || !FViewer->isVisible() || !FViewer->SourceModule())
        return false;
    moduleId = FViewer->SourceModule()->Id();
    topicId = FViewer->SourceTopic();
    pictureIndex = FViewer->SourcePicture();
    return true;
}

bool TStudyTools::SpellingAvailable() {
    return FChecker->SpellingAvailable();
}

bool TStudyTools::CheckWord(const QString& word, const QString& language) {
    return FChecker->CheckWord(word, language);
}

QStringList TStudyTools::SpellingSuggestions(const QString& word, const QString& language) {
    return FChecker->Suggestions(word, language);
}

void TStudyTools::IgnoreWordForRun(const QString& word) {
    FChecker->IgnoreAll(word);
}

void TStudyTools::AddWordToDictionary(const QString& word) {
    FChecker->AddToCustom(word);
}

void TStudyTools::ClearIgnoredWords() {
    FChecker->ClearIgnoreAll();
}

void TStudyTools::RunSpellingDialog(QWidget* owner, TRichViewEdit& editor) {
    // Declared before the dialog, so it is destroyed after the dialog that refers to it.
    auto target = MakeEditorSpellTarget(editor);
    TfrmSpellDialog dialog(*FChecker, *target, owner);
    if (dialog.Begin())
        dialog.exec();
}

void TStudyTools::ApplySpellDictionarySettings() {
    FChecker->ApplyDictionarySettings();
}

void TStudyTools::SetCustomDictionaryFile(const QString& path) {
    FChecker->SetCustomDictionaryFile(path);
}

// --- The clipboard monitor and the verse references of the editors ----------------------------

void TStudyTools::CreateClipboardMonitor(QWidget* mainWindow) {
    if (FMonitor)
        return;
    // The host maker is asked only here, so it must be installed before this call; otherwise the
    // monitor gets an empty host.
    TClipboardViewerHost host = FHostMaker ? FHostMaker(mainWindow) : TClipboardViewerHost{};
    // A window of its own (it shows while the main window is minimised),
    // freed with the main window.
    FMonitor = new TfrmClipboardViewer(FSettings, std::move(host));
    // Stands in for a parent's ownership. The delete also clears the QPointer, so later calls find
    // no monitor and the destructor has nothing left to free.
    if (mainWindow)
        QObject::connect(mainWindow, &QObject::destroyed, FContext.get(), [this] { delete FMonitor.data(); });
}

void TStudyTools::PasteVersesFromClipboard() {
    if (FMonitor)
        FMonitor->CopyFoundVerses();
}

void TStudyTools::ParseClipboardNow() {
    if (FMonitor)
        FMonitor->ProcessClipboardNow();
}

void TStudyTools::DetectVerseRefAtCaret(TRichViewEdit& editor, int defaultBook, int defaultChapter) {
    // The references found are dropped here; the interface has no way to return them.
    TBCVRs refs;
    ovDetectVerseRefs::DetectVerseRefAtCaret(editor, defaultBook, defaultChapter, refs);
}

void TStudyTools::DetectVerseRefsInEditor(TRichViewEdit& editor, int defaultBook, int defaultChapter) {
    ovDetectVerseRefs::DetectVerseRefsInEditor(editor, false, defaultBook, defaultChapter);
}

bool TStudyTools::RemoveAutoDetectedLink(TRichViewEdit& editor, TRVDocument& part, int itemNo) {
    return ovDetectVerseRefs::RemoveAutoDetectedLink(editor, part, itemNo);
}

void TStudyTools::HandleAutoLinkBackspace(TRichViewEdit& editor, int& key) {
    ovDetectVerseRefs::HandleAutoLinkBackspace(editor, key);
}
