/*
 * Drives the main reader window over fake views and checks where it sends verses, topics and
 * events. The fixture registers view factories, so every view the window makes is a recorder with
 * public fields. A test raises an event through a view's Events, or calls Nav() or Topics()
 * directly, then reads what the views logged and what the status bar, captions and reference box
 * show. The window is built at the first call of Form(), so settings must be written before it.
 * Message boxes are answered from a field, and their texts are kept for the checks.
 */
#include "shell/nav/ReaderNav.h"

#include "bibleview/BibleViewSettings.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/versification/BookNames.h"
#include "shell/ShellSettings.h"
#include "shell/api/ShellViews.h"
#include "shell/nav/TopicRouting.h"
#include "shell/nav/ViewEvents.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/ModuleFormat.h"
#include "store/TDictionary.h"
#include "store/TReadingPlan.h"
#include "store/TTypedReferences.h"
#include "store/TVolume.h"
#include "tests/shell/ShellFakes.h"
#include "tests/store/VolumeTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Verses are compared as one absolute number, so the fakes' fields, the logged strings and the
// window's answers can be matched directly.
int Index(int book, int chapter, int verse) {
    return GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse);
}

// --- Fake views -----------------------------------------------------------------------------------

using namespace ShellFakes;

// A Bible view that records what the main window asks of it. Moving to a
// verse reports the view change, as the real view does.
class TNavBibleView : public TProbeBibleView {
public:
    // Reads the same flag that SetSyncChecked writes, so a test switches following on with one
    // call and can see whether the window switched it off again.
    bool LinkingOn() const override { return FSyncChecked; }
    void SetSyncChecked(bool checked) override { FSyncChecked = checked; }
    // Logs each call, even one that changes nothing. Giving the focus back therefore shows up as
    // the pair false, true, which the final state alone would hide.
    void SetActive(bool active) override {
        Activations << active;
        FActive = active;
    }
    bool Active() const override { return FActive; }

    void SetEvents(const TBibleViewEvents& events) override { Events = events; }
    QMenu* SyncMenu() const override { return FMenu; }
    bool IsVerseTarget() const override { return Target; }
    TViewType ViewType() const override { return Type; }
    int VerseAbsolute() const override { return Verse; }
    // Follows counts the moves asked for through this method, not direct calls of MoveTo, so it
    // tells a follower from a sender. The view keeps its own Volume, so the change it reports
    // names its own Bible and not the sender's.
    void SetVerseAbsolute(int verse) override {
        ++Follows;
        MoveTo(verse, Volume);
    }
    // Needs at least one reference, because front() is taken without a check. Only the first verse
    // is logged, and the Bible stays as it was.
    void ShowReference(const TVsRefArray& refs) override {
        Shown << u"ref %1"_s.arg(refs.front().VerseIndex);
        MoveTo(refs.front().VerseIndex, Volume);
    }
    // The volume must not be null, since its name goes into the log. The navigation flag is read
    // before MoveTo, so it holds the value during the window's call and not what it is afterwards.
    void ShowChapter(const TVsRefArray& refs, const TVolumePtr& volume) override {
        Shown << u"chapter %1 %2"_s.arg(refs.front().VerseIndex).arg(volume->Name());
        FlagWhileShown = TReaderNav::VerseTargetNavigation();
        MoveTo(refs.front().VerseIndex, volume);
    }
    // Neither of the two ShowVerse methods calls MoveTo: Verse stays put and no view change is
    // raised. A test can so tell a verse merely shown from a passage moved to.
    void ShowVerseAbsolute(int verse) override { Shown << u"verse %1"_s.arg(verse); }
    void ShowVerseInVolume(int verse, const TVolumePtr& volume) override {
        Shown << u"verse %1 %2"_s.arg(verse).arg(volume->Name());
    }
    // Only the number is kept, so the caller's session object may end right after the call. 0
    // means that no session has arrived.
    void SetReadingPlanSession(const TReadingPlanSession& session) override { Session = session.Sid; }
    void ModuleChanged(TModule* module) override { Changed << module; }

    // Raises the view change as the view does after showing a passage.
    void MoveTo(int verse, const TVolumePtr& volume) {
        // The new place is stored before the event goes out, because a handler may ask the view
        // for its verse while it runs.
        Verse = verse;
        Volume = volume;
        if (Events.OnViewChanged) {
            TVsRef ref;
            // The cast keeps 16 bits, so the verse must be no more than 32767 to come through
            // unchanged.
            ref.VerseIndex = int16_t(verse);
            // Only a single view names its Bible in the event; with the other view types the
            // receiver gets null and must cope without one.
            Events.OnViewChanged(this, ref, Type == TViewType::vtSingle ? volume : nullptr, Type);
        }
    }

    TBibleViewEvents Events;
    bool Target = false;
    TViewType Type = TViewType::vtSingle;
    int Verse = 0;
    int Follows = 0;
    TVolumePtr Volume;
    QStringList Shown;
    QList<bool> Activations;
    int Session = 0;
    bool FlagWhileShown = false;
    QList<TModule*> Changed;

private:
    bool FSyncChecked = false;
    bool FActive = false;
    // Owned by the view through Qt's parent, so it is deleted together with it.
    QMenu* FMenu = new QMenu(this);
};

// A book view whose answers to ShowTopic the test sets; every call is logged
// as "<name> ask force" into the shared log.
class TNavBookView : public TFakeBookView {
public:
    void SetEvents(const TBookViewEvents& events) override { Events = events; }
    bool ShowTopic(TModule*, int topicId, bool ask, bool force, const TSearchParams*, const QString&) override {
        // Builds the log entry from the view's name and the two flags: for a view called third,
        // ask false and force true give "third - force".
        const QString call = Name + (ask ? u" ask"_s : u" -"_s) + (force ? u" force"_s : u" -"_s);
        if (Log)
            *Log << call;
        Topic = topicId;
        // Cuts off the first word and looks up the rest, so "third - force" is matched as "-
        // force". This holds only while the view names contain no space. Topic has been stored by
        // then, even when the answer is false.
        return Shows.contains(call.section(u' ', 1));
    }
    bool IsLinkedModule(TModule*, bool) const override { return Linked; }
    bool CanAddModuleTabs() const override { return CanAdd; }
    // Once the tab is added the view also accepts "- force", as a real view holding the module
    // would. The caller's next forced call then succeeds instead of asking the user again.
    void AddModuleTab(TModule*) override {
        Added = true;
        Shows << u"- force"_s;
    }
    void RemoveModuleTab(TModule* module) override { Removed << module; }
    // A book view made by the window starts with an empty Shows. Being given this layout is what
    // makes it accept the forced call that follows.
    void SetSingleModuleLayout(TModule*) override {
        SingleLayout = true;
        Shows << u"- force"_s;
    }
    void ClearSearchMarks() override { ++MarksCleared; }
    bool LinksEvenIfInactive() const override { return LinkAlways; }
    void SyncToVerse(int verse) override { Verses << verse; }
    // The mark after the word keeps both arguments in one string, so a single list comparison
    // checks the word and where it came from.
    void SyncToWord(const QString& word, bool fromElsewhere) override {
        Words << word + (fromElsewhere ? u" (elsewhere)"_s : QString());
    }
    QString LayoutCaption() const override { return Layout; }

    TBookViewEvents Events;
    QString Name;
    QStringList* Log = nullptr;
    // The calls ("ask force", "- force", "- -") it shows the topic for.
    QStringList Shows;
    bool Linked = false;
    bool CanAdd = false;
    bool Added = false;
    bool SingleLayout = false;
    bool LinkAlways = false;
    int MarksCleared = 0;
    int Topic = 0;
    QList<int> Verses;
    QStringList Words;
    QList<TModule*> Removed;
    QString Layout;
};

// Counts the calls, so a test can tell one notice per move from one notice per linked view.
class TNavSearchView : public TFakeSearchView {
public:
    void BibleChanged() override { ++Changes; }
    int Changes = 0;
};

class TNavBookSearchView : public TFakeBookSearchView {
public:
    void SetEvents(const TBookSearchViewEvents& events) override { Events = events; }
    void ClearIfModuleSearched(TModule* module) override { Cleared << module; }
    TBookSearchViewEvents Events;
    QList<TModule*> Cleared;
};

// The window hands out interfaces; the recorded fields live in the fake type that the fixture's
// factories make, so tests go through this cast to reach them.
TNavBibleView* Bible(IBibleView* view) {
    return As<TNavBibleView>(view);
}
// The same cast for book views.
TNavBookView* Book(IBookView* view) {
    return As<TNavBookView>(view);
}

// The main window over fake views and two copies of the sample Bible
// ("kjv", the default, and "second"), with its status bar and reference box.
class ReaderNavTest : public SampleBiblesFixture {
protected:
    void SetUp() override {
        SampleBiblesFixture::SetUp();
        OpenSampleBibles();
        // When the sample Bibles did not open there is nothing to make the default, and the
        // message box hook stays unset; TearDown copes with an empty hook.
        if (!Opened())
            return;
        MakeKjvDefault();
        // Each question is kept and answered with whatever the field holds at that moment, so a
        // test may change its answer between two calls.
        boxHook.emplace(SetMessageBoxHandler, [this](const TMessageBoxRequest& request) {
            questions << request.text;
            return answer;
        });
    }
    void TearDown() override {
        // The window goes first, while the hook, the settings and the Bibles it may use still
        // exist. The hook follows, before the base fixture takes down its own.
        form.reset();
        boxHook.reset();
        // The caption file name is static and outlives the window, so a test that changed it would
        // otherwise alter the window titles of later tests.
        TReaderNav::SetCaptionFileName(u"orvanto"_s);
        SampleBiblesFixture::TearDown();
    }

    TTntCustomIniFile& Settings() { return *GetConfigIni(); }

    // Built: the status bar, the reference box and the Bible tree exist.
    TMainReaderForm& Form() {
        // The window is made on first use and not in SetUp. A test can write settings beforehand,
        // and after form.reset() the next call gives a fresh window with no views.
        if (!form) {
            form = NewForm(Settings());
            // The window asks this function about the Ctrl key, so a test sets a field instead of
            // depending on the real keyboard.
            form->Nav().CtrlHeld = [this] { return ctrl; };
            form->show(); // before Build: no first-start views
            form->Build();
        }
        return *form;
    }

    // Made through the window and not directly, so the view is listed in Views() and its Events
    // are connected.
    TNavBibleView* NewBible() { return Bible(Form().Views().NewBibleView(QString(), true)); }
    TNavBookView* NewBook(const QString& name) {
        TNavBookView* view = Book(Form().Views().NewBookView(QString(), true));
        // The name is set after the view exists, so calls logged while it is being made, or by a
        // view the window makes itself, begin with an empty name.
        view->Name = name;
        return view;
    }

    // Writes a new, empty module file for the tests that need a module which is no Bible. Callers
    // check the result for null before they use it.
    std::unique_ptr<TDictionary> MakeDictionary() {
        TNewModuleInfo info;
        info.Title = u"Easton's Bible Dictionary"_s;
        info.Abbreviation = u"Easton"_s;
        info.ContentType = "rtf";
        return TDictionary::CreateNew(Program(u"easton.ovm"_s), info);
    }

    bool ctrl = false;
    int answer = IDNO;
    QStringList questions;
    QStringList log;
    // The factories stay registered as long as the fixture, since the window can make views in the
    // middle of a test. Each book view gets a pointer to the one shared log, which is how the
    // order of calls across views becomes visible.
    TScopedHook<TViewFactories> views{
        RegisterViewFactories,
        Factories(Factory<TNavBibleView>(),
                  Factory<TNavBookView>([this](TNavBookView& view) { view.Log = &log; }),
                  Factory<TNavSearchView>(), Factory<TNavBookSearchView>())};
    // Set over the program fixture's own recorder, and taken away before it.
    std::optional<TScopedHook<TMessageBoxHandler>> boxHook;
    // Declared last and so destroyed first, before the factories, the hook and the log that its
    // views point to.
    std::unique_ptr<TMainReaderForm> form;
};

// --- The reference box ----------------------------------------------------------------------------

TEST_F(ReaderNavTest, ABareChapterAndVerseOffersTheCurrentBooksPassageFirst) {
    TNavBibleView* view = NewBible();
    // A box of its own, apart from the window's: the candidates must depend on the text passed in
    // and on the verse being read, not on what is typed in the window.
    TVerseSelectEdit edit;
    struct Case {
        int current;       // the verse being read, 0 for none
        const char* typed;
        int first;         // the first candidate, 0 when any
    };
    const Case cases[] = {
        {Index(1, 1, 1), "3:16", Index(1, 3, 16)},
        {Index(43, 1, 1), "3:16", Index(43, 3, 16)},
        {Index(43, 1, 1), "3 16", Index(43, 3, 16)},
        {Index(43, 1, 1), "Gen 3:16", Index(1, 3, 16)}, // a book typed: no change
    };
    for (const Case& c : cases) {
        // Moving the view sets the current book. With John 1:1 being read, "3:16" must offer 43,
        // 3, 16 first; with Genesis 1:1, the same text gives 1, 3, 16.
        view->MoveTo(c.current, kjv);
        TTypedProposals items;
        Form().Nav().txtVRefPopulate(edit, QString::fromUtf8(c.typed), items);
        ASSERT_FALSE(items.empty()) << c.typed;
        EXPECT_EQ(items.front().Value, c.first) << c.typed << " while reading " << c.current;
        // The plain completions are the yardstick for the count. A bare chapter and verse adds
        // exactly one candidate to them, while a text with a book in it adds none.
        TTypedProposals plain;
        TTypedReferences::FillBookCompletions(QString::fromUtf8(c.typed), &kjv->Module(), plain);
        EXPECT_EQ(items.size(), plain.size() + (QString::fromUtf8(c.typed).contains(u"Gen"_s) ? 0 : 1)) << c.typed;
    }
}

// Typed into the box and Enter pressed, as the reader does.
TEST_F(ReaderNavTest, TypedReferencesGoToTheirVerseOrSayTheyAreNone) {
    TNavBibleView* view = NewBible();
    view->MoveTo(Index(1, 1, 1), kjv);
    TVerseSelectEdit& box = *Form().Nav().txtVRef;
    struct Case {
        const char* typed;
        int shown; // 0: no passage, the reader is told
    };
    // For a book of several chapters a lone number is the chapter, so "Judg 3" means chapter 3,
    // verse 1, while "Jude 3" means chapter 1, verse 3. "Jn 3:99" and "Ps 151" name real books but
    // a verse and a chapter that do not exist, so they count as no passage.
    const Case cases[] = {
        {"Jude 3", Index(65, 1, 3)}, // one chapter: the number is the verse
        {"3 John 4", Index(64, 1, 4)},
        {"2 Jn 5", Index(63, 1, 5)},
        {"Obad 2", Index(31, 1, 2)},
        {"Jude 1:3", Index(65, 1, 3)},
        {"Judg 3", Index(7, 3, 1)},
        {"Jhn 3:16", Index(43, 3, 16)}, // a name that matches as typed, letters left out
        {"Hezekiah 3", 0},              // no book: not Hebrews
        {"Xyzzy 3", 0},
        {"Jn 3:99", 0},
        {"Ps 151", 0},
    };
    for (const Case& c : cases) {
        // The log and the status bar are emptied for each row, so a message or a passage left by
        // the row before cannot satisfy the checks.
        view->Shown.clear();
        Form().Nav().stBarMain->clear();
        box.SetTextEx(QString());
        box.setFocus();
        QTest::keyClicks(&box, QString::fromUtf8(c.typed));
        QTest::keyClick(&box, Qt::Key_Return);
        // Lets work queued by the key presses run before the results are read.
        QApplication::processEvents();
        if (c.shown) {
            // The whole list is compared, so a second jump for the same Enter would fail as well.
            EXPECT_EQ(view->Shown, QStringList{u"ref %1"_s.arg(c.shown)}) << c.typed;
            EXPECT_TRUE(Form().Nav().stBarMain->text().isEmpty()) << c.typed;
        } else {
            EXPECT_TRUE(view->Shown.isEmpty()) << c.typed << " went to " << view->Shown.join(u' ').toStdString();
            EXPECT_EQ(Form().Nav().stBarMain->text(), u"\"%1\" is no passage of the Bible"_s.arg(QString::fromUtf8(c.typed)))
                << c.typed;
            EXPECT_FALSE(box.PopupVisible()) << c.typed << ": no empty list left open";
        }
    }
}

// The word that a typed text is no passage stays until the reader goes to
// a passage, by any road; what the status bar said before comes back.
TEST_F(ReaderNavTest, UnknownReferenceWordLastsUntilNextPassage) {
    TNavBibleView* view = NewBible();
    view->MoveTo(Index(1, 1, 1), kjv);
    TVerseSelectEdit& box = *Form().Nav().txtVRef;
    QLabel& status = *Form().Nav().stBarMain;
    const auto typeUnknown = [&] {
        box.SetTextEx(QString());
        box.setFocus();
        QTest::keyClicks(&box, u"Hezekiah 3"_s);
        QTest::keyClick(&box, Qt::Key_Return);
        QApplication::processEvents();
    };
    struct Case {
        const char* road;
        std::function<void()> go;
    };
    // Three ways to reach a passage: through the box, through the window's own call, and by a view
    // that moves by itself and only reports it. Each must bring the earlier text back.
    const Case cases[] = {
        {"typed",
         [&] {
             box.SetTextEx(QString());
             QTest::keyClicks(&box, u"Jn 3:16"_s);
             QTest::keyClick(&box, Qt::Key_Return);
             QApplication::processEvents();
         }},
        {"verse index", [&] { Form().Nav().GotoVerseIndex(Index(43, 3, 17)); }},
        {"the view moved", [&] { view->MoveTo(Index(1, 2, 1), kjv); }},
    };
    for (const Case& c : cases) {
        status.setText(u"Ready"_s);
        typeUnknown();
        typeUnknown(); // twice: "Ready" is still what comes back
        ASSERT_EQ(status.text(), u"\"Hezekiah 3\" is no passage of the Bible"_s) << c.road;
        c.go();
        EXPECT_EQ(status.text(), u"Ready"_s) << c.road;
    }
    // A text that took its place since is not touched.
    typeUnknown();
    status.setText(u"A hint"_s);
    view->MoveTo(Index(1, 3, 1), kjv);
    // The bar held "Ready" before this last unknown text, so putting it back without looking at
    // what the bar shows now would wipe out the hint.
    EXPECT_EQ(status.text(), u"A hint"_s);
}

// Runs once with each value of the setting. The window is dropped first and the setting written
// while none exists, so the new window starts with it.
TEST_F(ReaderNavTest, AChosenCandidateShowsTheVerseAndRefocusesTheViewUnlessAskedToKeepTheBox) {
    for (const bool keep : {false, true}) {
        form.reset();
        Config::Write(Settings(), BibleViewSettings::kKeepFocusOnInputBox, keep);
        TNavBibleView* view = NewBible();
        // Making the view can activate it, so those entries are dropped and only the effect of the
        // choice is counted.
        view->Activations.clear();
        const TTypedProposals items = {{u"Jn 3:16"_s, Index(43, 3, 16)}, {u"Jn 3:17"_s, Index(43, 3, 17)}};
        // Picks the second candidate, so code that took the first one would show verse 16 and
        // fail.
        Form().Nav().txtVRefSelectedItem(*Form().Nav().txtVRef, items, 1);
        EXPECT_EQ(view->Shown.last(), u"ref %1"_s.arg(Index(43, 3, 17))) << keep;
        EXPECT_EQ(Form().Nav().txtVRef->text(), GlobalUtils::VerseIndexRangeToDisplayText(Index(43, 3, 17), 3));
        if (keep)
            EXPECT_TRUE(view->Activations.isEmpty());
        else
            EXPECT_EQ(view->Activations, QList<bool>({false, true}));
    }
}

// --- Going to a reference -------------------------------------------------------------------------

TEST_F(ReaderNavTest, VerseTargetsShowTheBookViewsPassageWithTheSessionAndTheBible) {
    TNavBibleView* active = NewBible();
    TNavBibleView* first = NewBible();
    TNavBibleView* other = NewBible();
    // Two targets, neither of them active, show that the passage goes to every target and not to
    // the first one found or to the active view.
    first->Target = other->Target = true;
    PanelOf(active)->SetActive(true);
    ASSERT_EQ(Form().Views().ActiveBibleView(), active);

    TNavBookView* book = NewBook(u"book"_s);
    TReadingPlanSession session;
    session.Sid = 7;
    // Raised as a book view would raise it, so the window's own connection is tested too. The
    // Bible given differs from the default, and its name must turn up in the logged chapter call.
    book->Events.OnShowVerses(book, VerseIndexToVsRefArray(Index(19, 23, 1)), &session, second);
    for (TNavBibleView* target : {first, other}) {
        EXPECT_EQ(target->Shown, QStringList{u"chapter %1 second"_s.arg(Index(19, 23, 1))});
        EXPECT_EQ(target->Session, 7);
        EXPECT_TRUE(target->FlagWhileShown) << "moved as verse targets";
    }
    EXPECT_TRUE(active->Shown.isEmpty()) << "the targets took the passage";
    EXPECT_EQ(active->Session, 7) << "the active view gets the session too";
    // The flag is static and must be down again after the call; left up, it would make later
    // ordinary moves look like verse target moves.
    EXPECT_FALSE(TReaderNav::VerseTargetNavigation());

    first->Target = other->Target = false;
    // With neither a session nor a Bible the active view gets a plain reference, logged as "ref"
    // and not as "chapter", and stays in its own Bible.
    book->Events.OnShowVerses(book, VerseIndexToVsRefArray(Index(19, 23, 2)), nullptr, nullptr);
    EXPECT_EQ(active->Shown, QStringList{u"ref %1"_s.arg(Index(19, 23, 2))}) << "no target: the active view";
}

TEST_F(ReaderNavTest, AReferenceWithNoBibleViewMakesOne) {
    // Form() builds the window with no views, so this call has to make the Bible view, make it
    // active and still show the verse in it.
    Form().Nav().GotoVerseIndex(Index(43, 3, 16));
    ASSERT_EQ(Form().Views().BibleViews().size(), 1);
    EXPECT_EQ(Bible(Form().Views().BibleViews()[0])->Shown, QStringList{u"ref %1"_s.arg(Index(43, 3, 16))});
    EXPECT_EQ(Form().Views().ActiveBibleView(), Form().Views().BibleViews()[0]);
}

TEST_F(ReaderNavTest, GoingToAVerseBringsAMinimisedWindowBack) {
    NewBible();
    Form().showMinimized();
    Form().Nav().GotoVerseIndex(Index(43, 3, 16));
    EXPECT_FALSE(Form().isMinimized());
    EXPECT_TRUE(Form().isVisible());
    Form().hide(); // minimised to the tray
    Form().Nav().GotoVerseIndex(Index(43, 3, 17));
    EXPECT_TRUE(Form().isVisible());
    // Indexes out of range must do no harm: 0 stands for no verse, and 40000 lies beyond the last
    // verse of the Bible and beyond what 16 bits with a sign can hold.
    EXPECT_NO_THROW(Form().Nav().GotoVerseIndex(0));
    EXPECT_NO_THROW(Form().Nav().GotoVerseIndex(40000));
}

TEST_F(ReaderNavTest, CopyVersesFromAViewsMenuReachesTheWindowWithTheMenusVerse) {
    TNavBibleView* view = NewBible();
    // The view stands at verse 7 while the menu names verse 2, so the check can tell which of the
    // two reached the window.
    view->MoveTo(Index(23, 6, 7), kjv);
    ASSERT_TRUE(view->Events.OnCopyVerse);
    std::vector<int> copies;
    Form().ViewEvents().OnCopyVerses = [&](int verse) { copies.push_back(verse); };
    view->Events.OnCopyVerse(view, Index(23, 6, 2));
    EXPECT_EQ(copies, std::vector<int>{Index(23, 6, 2)}) << "the verse the menu named, not the current one";
}

TEST_F(ReaderNavTest, VerseLinksGoToTheTargetsOrWithCtrlToTheNextView) {
    struct Case {
        const char* what;
        int views;
        bool target; // the last view is a verse target
        bool ctrl;
        bool handled;
        int shownBy; // index of the view that shows the verse, -1 none
        int viewsAfter;
    };
    // handled tells the source whether someone else took the link; where it is false, no view has
    // been asked to show the verse. In the row with three views the index must be 1, the neighbour
    // of the source, and not 2, the last.
    const Case cases[] = {
        {"a target, no Ctrl", 2, true, false, true, 1, 2},
        {"a target and Ctrl: the source shows it", 2, true, true, false, -1, 2},
        {"no target, no Ctrl: the source shows it", 2, false, false, false, -1, 2},
        {"Ctrl with one view: a second one is made", 1, false, true, true, 1, 2},
        {"Ctrl with three views: the one after the source", 3, false, true, true, 1, 3},
    };
    const int verse = Index(45, 8, 28);
    for (const Case& c : cases) {
        // A fresh window for each row, so the views made by one row do not count in the next.
        form.reset();
        for (int i = 0; i < c.views; ++i)
            NewBible();
        auto* source = Bible(Form().Views().BibleViews()[0]);
        Bible(Form().Views().BibleViews().last())->Target = c.target;
        // Set directly and not through MoveTo, so no view change is raised before the link itself.
        source->Verse = Index(1, 1, 1);
        ctrl = c.ctrl;
        bool handled = false;
        source->Events.OnVerseLink(source, VerseIndexToBCV(verse), nullptr, handled);
        EXPECT_EQ(handled, c.handled) << c.what;
        // Must hold before the loop below, which indexes the list up to viewsAfter.
        ASSERT_EQ(Form().Views().BibleViews().size(), c.viewsAfter) << c.what;
        for (int i = 0; i < c.viewsAfter; ++i) {
            const QStringList shown = Bible(Form().Views().BibleViews()[i])->Shown;
            EXPECT_EQ(shown.contains(u"verse %1"_s.arg(verse)), i == c.shownBy) << c.what << ", view " << i;
        }
        EXPECT_EQ(source->Verse, Index(1, 1, 1)) << c.what << ": the source keeps its passage";
    }
    form.reset();
    // The last row left Ctrl held, which would send the link past the target.
    ctrl = false;
    NewBible()->Target = true;
    bool handled = false;
    auto* source = Bible(Form().Views().BibleViews()[0]);
    // The only view is both the source and the target, so it shows the verse itself. Naming a
    // Bible turns the call into the one that takes a volume, hence the name at the end of the log
    // entry.
    source->Events.OnVerseLink(source, VerseIndexToBCV(verse), second, handled);
    EXPECT_EQ(source->Shown, QStringList{u"verse %1 second"_s.arg(verse)}) << "in the link's Bible";
}

// --- What a view's change reaches -----------------------------------------------------------------

TEST_F(ReaderNavTest, LinkedViewsFollowOnceAndTheirEchoesChangeNothingShared) {
    TNavBibleView* a = NewBible();
    TNavBibleView* b = NewBible();
    TNavBibleView* c = NewBible();
    for (TNavBibleView* follower : {b, c}) {
        // The follower holds the link and names the view it follows; the sender knows nothing of
        // it. Following also needs the sync box ticked, which the next line does.
        follower->AddLinkedView(a);
        follower->SetSyncChecked(true);
        follower->Volume = second; // their echoes would name the other Bible
    }
    TNavBookView* book = NewBook(u"book"_s);
    TNavBookView* idleBook = NewBook(u"idle"_s);
    TNavBookView* alwaysBook = NewBook(u"always"_s);
    alwaysBook->LinkAlways = true;
    PanelOf(book)->SetActive(true);
    auto* search = As<TNavSearchView>(Form().Views().NewSearchView(QString(), true));
    ASSERT_EQ(Form().Views().ActiveBookView(), book);

    const int verse = Index(43, 3, 16);
    Form().Nav().txtVRef->clearFocus(); // the box follows while the user is not in it
    // One move sets off a chain: each follower is moved and raises a view change of its own while
    // the sender's is still being handled. The counts below show that these inner changes start no
    // further round.
    a->MoveTo(verse, kjv);
    EXPECT_EQ(b->Follows, 1);
    EXPECT_EQ(c->Follows, 1);
    EXPECT_EQ(b->Verse, verse);
    EXPECT_EQ(a->Follows, 0) << "the echoes do not move the sender back";
    EXPECT_EQ(Form().Nav().stBarCurVerse->text(), GlobalUtils::VerseIndexRangeToDisplayText(verse, 3) + u"-"_s + kjv->ShortTitle());
    EXPECT_EQ(Form().windowTitle(), GlobalUtils::VerseIndexRangeToDisplayText(verse, 3) + u" - Orvanto"_s);
    EXPECT_EQ(Form().Nav().txtVRef->text(), GlobalUtils::VerseIndexRangeToDisplayText(verse, 3)) << "the box follows";
    EXPECT_EQ(Form().Nav().CurrentVolume(), kjv) << "not the echoes' Bible";
    EXPECT_EQ(Form().Nav().GetCurrentVerse().VerseIndex, verse);
    EXPECT_EQ(book->Verses, QList<int>{verse}) << "the active book view follows once";
    EXPECT_TRUE(idleBook->Verses.isEmpty());
    EXPECT_EQ(alwaysBook->Verses, QList<int>{verse}) << "linked even if inactive";
    EXPECT_EQ(search->Changes, 1);
    // Back to zero, so the next move is again treated as one made by the user and not as an echo.
    EXPECT_EQ(TReaderNav::SyncDepth(), 0);
    EXPECT_TRUE(PanelOf(b)->Caption().startsWith(GlobalUtils::VerseIndexRangeToDisplayText(verse, 1)))
        << "a follower's own panel shows its place";

    // A verse target moves no linked view and no book view.
    a->Target = true;
    a->MoveTo(Index(43, 3, 17), kjv);
    EXPECT_EQ(b->Follows, 1);
    EXPECT_EQ(book->Verses.size(), 1);
    EXPECT_EQ(Form().Nav().stBarCurVerse->text(),
              GlobalUtils::VerseIndexRangeToDisplayText(Index(43, 3, 17), 3) + u"-"_s + kjv->ShortTitle());

    // Moved through the verse targets: its own panel, nothing shared.
    Form().Nav().GoToReference(VerseIndexToVsRefArray(Index(1, 1, 1)), true, nullptr, second);
    EXPECT_EQ(a->Verse, Index(1, 1, 1));
    EXPECT_EQ(Form().Nav().GetCurrentVerse().VerseIndex, Index(43, 3, 17));
    EXPECT_EQ(Form().Nav().CurrentVolume(), kjv);
    EXPECT_EQ(Form().Nav().stBarCurVerse->text(),
              GlobalUtils::VerseIndexRangeToDisplayText(Index(43, 3, 17), 3) + u"-"_s + kjv->ShortTitle());
    EXPECT_TRUE(PanelOf(a)->Caption().startsWith(GlobalUtils::VerseIndexRangeToDisplayText(Index(1, 1, 1), 1)));
}

// A view that is not the active one shows its passage anew (a note of its
// chapter saved): only its own caption follows; the reading state, the
// status bar and the book views stay with the active view.
TEST_F(ReaderNavTest, AViewThatIsNotActiveMovesNothingShared) {
    TNavBibleView* other = NewBible();
    TNavBibleView* active = NewBible();
    other->SetActive(false);
    PanelOf(active)->SetActive(true);
    ASSERT_EQ(Form().Views().ActiveBibleView(), active);
    TNavBookView* book = NewBook(u"book"_s);
    PanelOf(book)->SetActive(true);
    // Sets the shared state from the active view first, so there is a known verse, Bible and
    // status text that the other view could spoil.
    active->MoveTo(Index(43, 3, 16), kjv);
    const QString status = Form().Nav().stBarCurVerse->text();

    // Both the verse and the Bible differ from the active view's, so a leak of either one would
    // show in the checks below.
    other->MoveTo(Index(43, 3, 1), second);
    EXPECT_EQ(book->Verses, QList<int>{Index(43, 3, 16)});
    EXPECT_EQ(Form().Nav().GetCurrentVerse().VerseIndex, Index(43, 3, 16));
    EXPECT_EQ(Form().Nav().CurrentVolume(), kjv);
    EXPECT_EQ(Form().Nav().stBarCurVerse->text(), status);
    EXPECT_EQ(Form().Nav().stBarActiveBV->text(), u"Active: "_s + active->toolTip());
    EXPECT_TRUE(PanelOf(other)->Caption().startsWith(GlobalUtils::VerseIndexRangeToDisplayText(Index(43, 3, 1), 1)));
}

TEST_F(ReaderNavTest, EachKindOfViewHasItsTexts) {
    // With the plain name the title ends in "Orvanto"; a name that differs is added in brackets,
    // and the custom caption from the settings follows it.
    TReaderNav::SetCaptionFileName(u"orvanto.1.2.3"_s);
    Config::Write(Settings(), ShellSettings::kCustomCaption, u" [study]"_s);
    TNavBibleView* view = NewBible();
    const QString hint = view->toolTip();
    ASSERT_EQ(hint, u"Bible view [1]"_s);
    const int verse = Index(19, 23, 1);
    const QString full = GlobalUtils::VerseIndexRangeToDisplayText(verse, 1);
    const QString brief = GlobalUtils::VerseIndexRangeToDisplayText(verse, 3);
    const QString caption = brief + u" - Orvanto (orvanto.1.2.3) [study]"_s;
    struct Case {
        TViewType type;
        QString panel, status, caption;
    };
    const Case cases[] = {
        {TViewType::vtSingle, full + u" ("_s + second->ShortTitle() + u") "_s, brief + u"-"_s + second->ShortTitle(),
         caption},
        {TViewType::vtParallel, full, brief, caption},
        {TViewType::vtVerseList, u"Verse list"_s, u"[Verse list]"_s, u"unchanged"_s},
    };
    for (const Case& c : cases) {
        // A marker text, so the verse list row can prove that the title was left alone and not
        // merely set to something similar.
        Form().setWindowTitle(u"unchanged"_s);
        // The type must be set before the move, since MoveTo passes it on and leaves out the Bible
        // unless the type is single.
        view->Type = c.type;
        view->MoveTo(verse, second);
        EXPECT_EQ(PanelOf(view)->Caption(), c.panel + u" - "_s + hint) << int(c.type);
        EXPECT_EQ(Form().Nav().stBarCurVerse->text(), c.status) << int(c.type);
        EXPECT_EQ(Form().windowTitle(), c.caption) << int(c.type);
        EXPECT_EQ(Form().Nav().stBarActiveBV->text(), u"Active: "_s + hint);
        EXPECT_EQ(Form().Nav().CurrentViewType(), c.type);
    }
}

// --- Topic routing --------------------------------------------------------------------------------

TEST_F(ReaderNavTest, DisplayTopicTriesTheBookViewsInItsOrder) {
    const auto dictionary = MakeDictionary();
    ASSERT_TRUE(dictionary);
    TModule* module = dictionary.get();
    TNavBibleView* bible = NewBible();
    TNavBookView* active = NewBook(u"active"_s);
    // In this test the name means a book view and hides the fixture's second Bible.
    TNavBookView* second = NewBook(u"second"_s);
    TNavBookView* third = NewBook(u"third"_s);
    PanelOf(active)->SetActive(true);
    ASSERT_EQ(Form().Views().ActiveBookView(), active);
    third->Linked = true;

    struct Case {
        const char* what;
        IShellView* requester;
        TNavBookView* shows;  // the view that shows it
        const char* call;     // on this call
        QStringList calls;
    };
    // The complete order when every view but the last asked refuses. The search stops at the first
    // view that shows the topic, so each row expects a beginning of this list: for third on "-
    // force" the three "- -" calls fail, the fourth call succeeds, and mid(0, 4) remains.
    const QStringList all = {u"active - -"_s,          u"second - -"_s,          u"third - -"_s,
                             u"third - force"_s,       u"second ask force"_s,    u"third ask force"_s,
                             u"active ask force"_s};
    const Case cases[] = {
        {"the active view as it is", bible, active, "- -", all.mid(0, 1)},
        {"another view as it is", bible, third, "- -", all.mid(0, 3)},
        {"a view that links to the module, forced", bible, third, "- force", all.mid(0, 4)},
        {"any view, forced, asking a Bible view's user", bible, second, "ask force", all.mid(0, 5)},
        {"the active view last", bible, active, "ask force", all},
    };
    for (const Case& c : cases) {
        // Exactly one view accepts exactly one kind of call; everything before it in the order has
        // to be tried and refused.
        for (TNavBookView* view : {active, second, third})
            view->Shows = view == c.shows ? QStringList{QString::fromUtf8(c.call)} : QStringList();
        log.clear();
        questions.clear();
        Form().Topics().DisplayTopic(c.requester, module, nullptr, QString(), 12);
        EXPECT_EQ(log, c.calls) << c.what;
        EXPECT_TRUE(questions.isEmpty()) << c.what;
    }
    // A book-search view's request never asks the views' questions.
    IBookSearchView* search = Form().Views().NewBookSearchView(QString(), true);
    for (TNavBookView* view : {active, second, third})
        view->Shows.clear();
    log.clear();
    // Every view refuses here, so the search runs through to its end; the prepared answer is No,
    // so no view is added either.
    Form().Topics().DisplayTopic(search, module, nullptr, QString(), 12);
    EXPECT_EQ(log.filter(u" ask "_s), QStringList());

    // No module: only the active view's search marks go.
    log.clear();
    Form().Topics().DisplayTopic(bible, nullptr, nullptr, QString(), 0);
    EXPECT_EQ(active->MarksCleared, 1);
    EXPECT_EQ(second->MarksCleared, 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ReaderNavTest, DisplayTopicOffersToAddATabOrToMakeABookView) {
    const auto dictionary = MakeDictionary();
    ASSERT_TRUE(dictionary);
    TNavBibleView* bible = NewBible();
    TNavBookView* active = NewBook(u"active"_s);
    TNavBookView* other = NewBook(u"other"_s);
    PanelOf(active)->SetActive(true);
    other->CanAdd = true;

    answer = IDYES;
    // No view shows the topic by itself, so the user is asked. After Yes the tab is added, and
    // only then does the forced call succeed, which is why it must be the last entry in the log.
    Form().Topics().DisplayTopic(bible, dictionary.get(), nullptr, QString(), 12);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(u"add this module to the shaded book view"_s));
    EXPECT_TRUE(questions[0].contains(dictionary->Title()));
    EXPECT_TRUE(other->Added) << "the one that can take more tabs";
    EXPECT_EQ(log.last(), u"other - force"_s);
    EXPECT_EQ(other->Topic, 12);

    // Nobody can take the module: a new view, when the user agrees.
    other->CanAdd = false;
    other->Added = false;
    other->Shows.clear();
    questions.clear();
    answer = IDNO;
    Form().Topics().DisplayTopic(bible, dictionary.get(), nullptr, QString(), 12);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(u"create a new book view"_s));
    // After No the number of views must not change; the same request with Yes then makes the
    // third.
    EXPECT_EQ(Form().Views().BookViews().size(), 2);
    answer = IDYES;
    Form().Topics().DisplayTopic(bible, dictionary.get(), nullptr, QString(), 12);
    ASSERT_EQ(Form().Views().BookViews().size(), 3);
    TNavBookView* made = Book(Form().Views().BookViews().last());
    EXPECT_TRUE(made->SingleLayout);
    EXPECT_EQ(made->Topic, 12);
}

TEST_F(ReaderNavTest, ALookUpShowsTheTopicWithForceAndTheViewFollowsTheText) {
    const auto dictionary = MakeDictionary();
    ASSERT_TRUE(dictionary);
    TNavBookView* requester = NewBook(u"requester"_s);
    TNavBookView* other = NewBook(u"other"_s);
    // Both views would accept, so the log holds one entry and names the view that was asked first.
    for (TNavBookView* view : {requester, other})
        view->Shows = {u"- force"_s};

    requester->Events.OnLookup(requester, dictionary.get(), 3, u"grace"_s, true);
    EXPECT_EQ(log, QStringList{u"requester - force"_s}) << "with the flag: the requester first";
    EXPECT_EQ(requester->Words, QStringList{u"grace"_s});

    log.clear();
    // The word is marked as coming from elsewhere because the view that shows it is not the one
    // where it was looked up.
    requester->Events.OnLookup(requester, dictionary.get(), 3, u"peace"_s, false);
    EXPECT_EQ(log, QStringList{u"other - force"_s}) << "without: the others first";
    EXPECT_EQ(other->Words, QStringList{u"peace (elsewhere)"_s});

    log.clear();
    other->Shows.clear();
    requester->Events.OnLookup(requester, dictionary.get(), 3, u"hope"_s, false);
    EXPECT_EQ(log, QStringList({u"other - force"_s, u"requester - force"_s})) << "then the requester";

    // Now neither view accepts, so the look-up ends in the offer of a new view, which is declined.
    requester->Shows.clear();
    answer = IDNO;
    requester->Events.OnLookup(requester, dictionary.get(), 3, u"love"_s, true);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(u"create a new book view"_s));
}

// --- The book and search views' events ------------------------------------------------------------

TEST_F(ReaderNavTest, BookViewsFillTheStatusBarAndTheirPanelCaptions) {
    const auto dictionary = MakeDictionary();
    ASSERT_TRUE(dictionary);
    TNavBookView* book = NewBook(u"book"_s);
    const TBCVR range{MakeBCV(43, 3, 16), MakeBCV(43, 3, 18)};
    book->Events.OnVerseChanged(book, range);
    EXPECT_EQ(Form().Nav().stBarCmt->text(), u"Cmt: "_s + GlobalUtils::BCVRToDisplayText(range, 3));
    // Only the first line goes into the status bar, with dots for the rest: "grace\r\nand peace"
    // becomes "grace...".
    book->Events.OnWordChanged(book, u"grace\r\nand peace"_s);
    EXPECT_EQ(Form().Nav().stBarDct->text(), u"Dct: grace..."_s);
    // This text is a signal and not a word: the bar is written again from the last word, which
    // must therefore have been remembered.
    book->Events.OnWordChanged(book, u"_LANG_CHANGE_"_s);
    EXPECT_EQ(Form().Nav().stBarDct->text(), u"Dct: grace..."_s) << "the last text again";

    book->Layout = u"Study"_s;
    book->Events.OnTopicChanged(book, dictionary.get(), u"Aaron"_s);
    EXPECT_EQ(PanelOf(book)->Caption(), u"Aaron ("_s + dictionary->Abbreviation() + u") - Book view [1]: Study"_s);
    EXPECT_EQ(book->toolTip(), PanelOf(book)->Caption());
    // Without a module the topic part falls away, and the caption is just the view's name and its
    // layout.
    book->Events.OnTopicChanged(book, nullptr, QString());
    EXPECT_EQ(PanelOf(book)->Caption(), u"Book view [1]: Study"_s);
}

TEST_F(ReaderNavTest, ARemovedModuleReachesEveryKindOfView) {
    const auto dictionary = MakeDictionary();
    ASSERT_TRUE(dictionary);
    TModule* module = dictionary.get();
    TNavBibleView* bible1 = NewBible();
    TNavBibleView* bible2 = NewBible();
    TNavBookView* book1 = NewBook(u"one"_s);
    TNavBookView* book2 = NewBook(u"two"_s);
    auto* search = As<TNavBookSearchView>(Form().Views().NewBookSearchView(QString(), true));
    // Raised by one book view, yet it must reach both Bible views, both book views, the sender
    // included, and the book search view, each exactly once.
    book1->Events.OnModuleRemoved(book1, module);
    for (TNavBibleView* view : {bible1, bible2})
        EXPECT_EQ(view->Changed, QList<TModule*>{module});
    for (TNavBookView* view : {book1, book2})
        EXPECT_EQ(view->Removed, QList<TModule*>{module});
    EXPECT_EQ(search->Cleared, QList<TModule*>{module});
}

// --- Links and clones -----------------------------------------------------------------------------

TEST_F(ReaderNavTest, SynchronizeWithLinksOneWay) {
    TNavBibleView* a = NewBible();
    TNavBibleView* b = NewBible();
    TNavBibleView* c = NewBible();
    QMenu* menu = a->SyncMenu();
    // The menu gets its entries when it is about to open. Raising the signal by hand fills it
    // without a popup on the screen.
    Q_EMIT menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2) << "the other views";
    EXPECT_EQ(menu->actions()[0]->text(), PanelOf(b)->Caption());
    EXPECT_FALSE(menu->actions()[0]->isChecked());

    // Choosing an entry does two things: it adds the link to this view and ticks its sync box.
    // Without the tick the view would hold the link but not follow.
    menu->actions()[0]->trigger();
    EXPECT_EQ(a->LinkedViews(), QList<IBibleView*>{b});
    EXPECT_TRUE(a->LinkingOn());
    EXPECT_TRUE(b->LinkedViews().isEmpty()) << "one way";
    EXPECT_TRUE(c->LinkedViews().isEmpty());

    b->MoveTo(Index(43, 3, 16), kjv);
    EXPECT_EQ(a->Verse, Index(43, 3, 16)) << "the linked view follows";
    a->MoveTo(Index(1, 1, 1), kjv);
    EXPECT_EQ(b->Verse, Index(43, 3, 16)) << "but not the other way";

    // Raised again so that the entries show the new state; the action is then taken from the menu
    // afresh instead of being kept from the first time.
    Q_EMIT menu->aboutToShow();
    ASSERT_TRUE(menu->actions()[0]->isChecked());
    menu->actions()[0]->trigger();
    EXPECT_TRUE(a->LinkedViews().isEmpty());
    // Removing the last link also switches following off.
    EXPECT_FALSE(a->LinkingOn());
    // Closes the menu in the way it was opened, so that each opening signal chain ends with its
    // counterpart.
    Q_EMIT menu->aboutToHide();
}

TEST_F(ReaderNavTest, ACloneTakesTheStateButALinkIdOfItsOwn) {
    TNavBibleView* source = NewBible();
    // Two kinds of state are set up: a stored value that the clone must take over, and a verse for
    // it to be shown at.
    source->Value = u"state"_s;
    source->Verse = Index(43, 3, 16);
    // A follower of the source shows whether links are kept apart: had the clone taken the
    // source's id, the two could not be told apart as link targets.
    TNavBibleView* follower = NewBible();
    follower->AddLinkedView(source);
    follower->SetSyncChecked(true);
    source->Events.OnNewWindow(source, true, second, TViewType::vtSingle);
    ASSERT_EQ(Form().Views().BibleViews().size(), 3);
    TNavBibleView* clone = Bible(Form().Views().BibleViews().last());
    EXPECT_EQ(clone->Value, u"state"_s);
    EXPECT_NE(clone->Id(), source->Id());
    EXPECT_FALSE(clone->Id().isEmpty());
    // The last word of the log entry is the Bible's name, so this holds for whichever call that
    // takes a volume was used.
    EXPECT_EQ(clone->Shown.last().section(u' ', -1), u"second"_s) << "shown in the Bible given";
    EXPECT_EQ(follower->LinkedViews(), QList<IBibleView*>{source});
}

} // namespace
