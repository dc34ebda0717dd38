// The Bible view's context menu (as data and as shown), the verse commands
// it runs and the shared verse menu, over the sample Bible.

#include "bibleview/BibleViewContextMenu.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/TDraggedVerses.h"
#include "bibleview/TdataModPopupVerses.h"
#include "bibleview/XrefDialogs.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/PolyglotWidgetAdapters.h"
#include "foundation/versification/BookNames.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/render/VerseCopy.h"
#include "markup/rtf/uFilters.h"
#include "platform/docking/MenuItems.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/StoreSettings.h"
#include "store/TBXrefs.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "tests/bibleview/BibleViewFixture.h"
#include "tests/bibleview/RecordingVerseListFrame.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/LanguageTestSupport.h"
#include "tests/support/TestVerses.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace BibleViewMenu;

namespace {

// Exercises the verse menu at three levels: the context menu as plain data, the popup a real view
// shows, and the popup shared between views. Data tests fill a TMenuClick and inspect what
// BuildContextMenu returns. Command tests set a TMenuContext on the view, run a command and look
// at the pending copy, the recording list frame or the fake dialogs. The shared menu reaches views
// and editors through the fake host, so the host must be installed, and its lists filled, before
// FillPopup. Fixture teardown empties that menu before the views go.
const QString VerseMenuSection = QStringLiteral("tlbx._bible_view_menu");
// Book 43, chapter 3, verse 1 as a verse index. It is the verse expected when a chapter is copied
// whole, or when a click gives no usable verse.
const int John3v1 = GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 1);
const int John3 = GlobalUtils::ChapterIndexOfVerseIndex(John3v16);

// The main window's side: the views and editors it lists, the active view
// and the dock guide.
class FakeHost final : public IVerseMenuHost {
public:
    // Returns the list as it stands at the call. A test that adds a view or an editor has to call
    // FillPopup again before the shared menu reflects it.
    TViewInfos BibleViewInfos() override { return bibleViews; }
    TViewInfos EditableBookViewInfos() override { return editors; }
    // Despite its name this creates nothing: it hands back the view SetUp stored, which the
    // fixture owns and the host merely points to.
    IBibleView* GetOrCreateActiveBibleView() override { return active; }
    TVolumePtr CurrentBibleVolume() override { return current; }
    // Keeps each rectangle instead of drawing a guide, so a test can count how often one was asked
    // for.
    void ShowDockGuide(const QRect& rect) override { guides.push_back(rect); }
    void HideDockGuide() override { ++hidden; }
    TViewInfos bibleViews, editors;
    TfmBibleView* active = nullptr;
    TVolumePtr current;
    std::vector<QRect> guides;
    int hidden = 0;
};

// Answers the cross reference dialogs at once with results a test sets beforehand, and notes the
// arguments it was given. No window opens, so the commands run straight through.
class FakeXrefDialogs final : public IXrefDialogs {
public:
    TAddXrefResult AddXref(const TVolumePtr&, TBCV source, const QString& section) override {
        ++adds;
        addSource = source;
        addSection = section;
        // Works on a copy, so the scripted answer stays as the test wrote it. The set is looked up
        // during the call because it may not exist yet when the test fills in addResult. With no
        // user data manager, no sets, or an answer not accepted, Set stays as scripted, and a null
        // there is how the failure test gets its error.
        TAddXrefResult result = addResult;
        if (UserDataManager() && UserDataManager()->GetXrefsCount() > 0 && result.Accepted && !result.Set)
            result.Set = UserDataManager()->GetXrefs(0);
        return result;
    }
    bool DeleteXref(const TBCVR& pair, const std::vector<std::shared_ptr<TBXrefs>>&) override {
        // The pair is noted before the scripted answer is given, so a refused deletion is recorded
        // too.
        deleted.push_back(pair);
        return deleteOk;
    }
    int adds = 0;
    TBCV addSource = 0;
    QString addSection;
    TAddXrefResult addResult;
    std::vector<TBCVR> deleted;
    bool deleteOk = true;
};

// Records what reaches a book view.
class EditorWindow : public QWidget {
public:
    // Counts the paste event and still passes it to QWidget, so the window otherwise behaves as an
    // ordinary one.
    bool event(QEvent* e) override {
        if (e->type() == PasteToEditorEvent)
            ++pastes;
        return QWidget::event(e);
    }
    int pastes = 0;
};

// Gives the tests a view showing John 3:16, with the host, the dialogs and the questions to the
// user replaced by recorders. The fakes are members declared before the views that point to them,
// so they outlive those views.
class VerseMenuTest : public EnglishBibleViewFixture {
protected:
    void SetUp() override {
        EnglishBibleViewFixture::SetUp();
        // Without the sample Bibles nothing further is built and view stays null; teardown copes
        // with that, since resetting an empty pointer does nothing.
        if (!Opened())
            return;

        // Copies run through replaced hooks. Modifiers is fixed to no keys, so a key held down
        // while the tests run cannot change what a command copies. The hooks in force before are
        // kept for teardown.
        CopyVerses::TCopyVerseHooks hooks = DroppingCopyHooks();
        hooks.Modifiers = [] { return Qt::KeyboardModifiers(); };
        previousHooks = CopyVerses::SetCopyVerseHooks(hooks);

        view = MakeView();
        // The host is given to the shared menu first and then filled with raw pointers to the
        // view; ownership stays with the fixture.
        TdataModPopupVerses::SetHost(&host);
        host.active = view.get();
        host.bibleViews = {{view.get(), QStringLiteral("First view")}};
        view->ShowChapter(VerseIndexToVsRefArray(John3v16), kjv);
    }
    void TearDown() override {
        // The shared menu outlives the test: it lets the test's Bibles go.
        TdataModPopupVerses::Instance().FillPopup({}, nullptr, {});
        // The host points to the views, so it is taken away from the shared menu before they are
        // destroyed.
        TdataModPopupVerses::SetHost(nullptr);
        other.reset();
        view.reset();
        CopyVerses::SetCopyVerseHooks(previousHooks);
        FreeUserDataManager();
        EnglishBibleViewFixture::TearDown();
    }

    // Makes a shown view wired to the fixture's fakes; the caller owns it. Views made here share
    // one settings section, one dialog fake and one list of questions, so a test with two views
    // cannot tell from those which view was the source.
    std::unique_ptr<TfmBibleView> MakeView() {
        auto made = NewView(VerseMenuSection);
        made->XrefDialogs = &dialogs;
        // The commands are watched on the plain frame, which keeps what it is given.
        made->CreateVerseList = [](TfmBibleView& owner) -> std::unique_ptr<IVerseListFrame> {
            return std::make_unique<TRecordingVerseListFrame>(&owner);
        };
        // Keeps the text and answers no, without opening a message box that would stop the test.
        // The flag passed along is ignored.
        made->AskUser = [this](const QString& text, bool) {
            asked.push_back(text);
            return false;
        };
        Show(*made);
        return made;
    }
    void Set(const QString& section, const QString& key, const QString& value) {
        GetConfigIni()->WriteString(section, key, value);
    }
    // Null when the view has no list yet or its frame is of another type, so callers assert on the
    // result before they read Entries.
    TRecordingVerseListFrame* List(TfmBibleView& v) {
        return dynamic_cast<TRecordingVerseListFrame*>(v.VerseList());
    }
    // A point in the middle of the verse's first line.
    QPoint VersePoint(int verse) {
        // The verse is found by its named checkpoint in the laid-out text. A missing checkpoint
        // fails the expectation but does not end the test; the position then falls back to the top
        // of the document.
        TRichViewEdit& reader = view->Reader();
        const auto y = reader.GetCheckpointY(QString::fromStdString(DocumentMarkers::VerseCheckpointName(verse)));
        EXPECT_TRUE(y.has_value());
        // The checkpoint's document position is turned into client coordinates, which take
        // scrolling into account. Half a line height is added because the checkpoint marks the top
        // of the line, where a click could land on the verse before.
        return QPoint(reader.viewport()->width() / 2,
                      reader.DocumentToClient(QPoint(0, y.value_or(0))).y() + reader.fontMetrics().height() / 2);
    }
    // A click in John 3 of the view's Bible on an item with the tag and word.
    TMenuClick Click(const std::string& tag, const QString& word) {
        // Describes a click on verse 16 without a view or a mouse. Tests change single fields
        // afterwards, such as ClickedVerse for a click above the text or BibleViews for more than
        // one view.
        TMenuClick click;
        click.ChapterIndex = John3;
        click.ClickedVerse = 16;
        click.HasItem = true;
        click.ItemTag = tag;
        click.SelectionOrWord = word;
        click.CurrentVolume = kjv;
        click.DefaultVolume = kjv;
        click.BibleViews = {QStringLiteral("First view")};
        return click;
    }
    // Runs the command first and then reads the pending copy, so tests can check its ranges,
    // volumes, header and footer as data.
    std::shared_ptr<const TPendingCopy> CopyAfter(const std::function<void()>& command) {
        command();
        return CopyVerses::PendingCopy();
    }

    // Filled by SetUp with the hooks it replaced, and put back by TearDown so that later tests do
    // not run with this fixture's.
    CopyVerses::TCopyVerseHooks previousHooks;
    FakeHost host;
    FakeXrefDialogs dialogs;
    // Tests that need a second view fill other; in the remaining ones it is null. Both are
    // released in TearDown, before the base fixture closes down.
    std::unique_ptr<TfmBibleView> view, other;
    QStringList asked;
};

// ---- The menu as data -------------------------------------------------------

TEST_F(VerseMenuTest, SearchesFollowTheClickedWordAndItsFlags) {
    // Each case pairs an item tag and a clicked word with the search word expected and the entries
    // that must or must not appear.
    struct Case {
        const char* name;
        std::string tag;
        QString word;
        QString searchWord;
        std::vector<QString> present, absent;
    };
    // A tag is a row of fields parted by bars. When the word equals its own code, the plain search
    // already covers it: V-AAI-3S becomes m/V-AAI-3S and mnuFindMorph is left out, and G25 drops
    // mnuFindStrong1 in the same way. The word "loved" differs from its codes, so each gets an
    // entry of its own, but without a lemma field there is no lemma search. In the last case the
    // text is cut at the carriage return, leaving "world".
    const std::vector<Case> cases = {
        {"word that is its own morphology code", "|_MORPH_V-AAI-3S|", QStringLiteral("V-AAI-3S"),
         QStringLiteral("m/V-AAI-3S"), {QStringLiteral("mnuFind")}, {QStringLiteral("mnuFindMorph")}},
        {"Strong's number equal to the word", "ov://[strong]?t=G25|_STRONG_G25|_IGNORE_", QStringLiteral("G25"),
         QStringLiteral("G25"), {QStringLiteral("mnuFind"), QStringLiteral("mnuLookup")},
         {QStringLiteral("mnuFindStrong1")}},
        {"word with a Strong's number and a code", "|_STRONG_G25|_STRONG2_G26|_MORPH_V-AAI-3S|",
         QStringLiteral("loved"), QStringLiteral("loved"),
         {QStringLiteral("mnuFindStrong1"), QStringLiteral("mnuFindStrong2"), QStringLiteral("mnuFindMorph"),
          QStringLiteral("mnuLookupStrong1"), QStringLiteral("mnuLookupMorph")},
         {QStringLiteral("mnuFindLemma")}},
        {"plain word", "", QStringLiteral("world\rnext line"), QStringLiteral("world"),
         {QStringLiteral("mnuLookupWord")}, {QStringLiteral("mnuLookup"), QStringLiteral("mnuFindStrong1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TContextMenuModel model = BuildContextMenu(Click(c.tag, c.word));
        EXPECT_EQ(model.Context.SearchWord, c.searchWord);
        // Expectations rather than assertions, so that one run reports every entry a case gets
        // wrong.
        for (const QString& name : c.present)
            EXPECT_TRUE(FindEntry(model.Entries, name)) << name.toStdString();
        for (const QString& name : c.absent)
            EXPECT_FALSE(FindEntry(model.Entries, name)) << name.toStdString();
    }
}

// The lemma is the same in both halves; what differs is the percent sign before the code. %N-NSM
// gives m/logos%*, while N-NSM gives m/logos@*.
TEST_F(VerseMenuTest, LemmaSearchFollowsTheMorphologyKind) {
    TContextMenuModel model = BuildContextMenu(Click("|_MORPH_%N-NSM|_LEMMA_logos|", QStringLiteral("Word")));
    EXPECT_EQ(model.Context.LemmaTerm, QStringLiteral("m/logos%*"));
    const TMenuEntry* lemma = FindEntry(model.Entries, QStringLiteral("mnuLookupLemma"));
    ASSERT_TRUE(lemma);
    EXPECT_FALSE(lemma->Approximate);
    model = BuildContextMenu(Click("|_MORPH_N-NSM|_LEMMA_logos|", QStringLiteral("Word")));
    EXPECT_EQ(model.Context.LemmaTerm, QStringLiteral("m/logos@*"));
}

TEST_F(VerseMenuTest, ClickAboveTheFirstVerseKeepsAContextVerseOfTheChapter) {
    TMenuClick click = Click("", QString());
    // Verse 0 stands for a click above the first verse, where the click itself names no verse. The
    // earlier context verse, John 3:16, lies in the clicked chapter and is therefore kept.
    click.ClickedVerse = 0;
    click.PreviousContextVerse = John3v16;
    EXPECT_EQ(BuildContextMenu(click).Context.ContextVerse, John3v16);
    // Genesis 1:1 is outside John 3, so it cannot serve as the context verse and the chapter's
    // first verse takes its place.
    click.PreviousContextVerse = Genesis1v1;
    EXPECT_EQ(BuildContextMenu(click).Context.ContextVerse, John3v1);
    // With a real verse under the mouse the earlier context no longer matters: verse 17 gives the
    // index after John 3:16, although Genesis 1:1 is still set as the previous one.
    click.ClickedVerse = 17;
    EXPECT_EQ(BuildContextMenu(click).Context.ContextVerse, John3v16 + 1);
}

TEST_F(VerseMenuTest, OnlyUserCrossReferencesOfferTheirDeletion) {
    const TBCV source = VerseIndexToBCV(John3v16);
    // The low bits of the value count the verses that follow the first, so 1:1 with 2 added covers
    // verses 1 to 3.
    const TBCV target = MakeBCV(1, 1, 1) | 2; // Genesis 1:1-3
    // The field after _XREF_ holds both ends as decimal numbers, source first, with a colon
    // between them.
    const std::string tag = "ov://bible.*?1.1.1-1.1.3|_XREF_" + std::to_string(source) + ":" + std::to_string(target);
    TMenuClick click = Click(tag, QStringLiteral("a"));
    std::vector<TBCVR> asked;
    // The menu data knows nothing about the sets; it asks through this callback whether a user set
    // holds the pair. The test keeps the pairs to show that it asks once, with the ends in the
    // order of the tag.
    click.UserXrefHeld = [&](const TBCVR& pair) {
        asked.push_back(pair);
        return true;
    };
    TContextMenuModel model = BuildContextMenu(click);
    ASSERT_TRUE(FindEntry(model.Entries, QStringLiteral("mnuDeleteXref")));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].First, source);
    EXPECT_EQ(asked[0].Last, target);
    // The other end of the reference is the clicked one.
    EXPECT_EQ(model.Context.ClickedRange.First, MakeBCV(1, 1, 1));
    // Verse indexes count from 1 at Genesis 1:1, so the end of the range, Genesis 1:3, is index 3.
    EXPECT_EQ(BCVToVerseIndex(model.Context.ClickedRange.Last), 3);
    EXPECT_TRUE(FindEntry(model.Entries, QStringLiteral("mnuAddRefToList")));

    click.UserXrefHeld = [](const TBCVR&) { return false; }; // a set that comes with the Bible
    EXPECT_FALSE(FindEntry(BuildContextMenu(click).Entries, QStringLiteral("mnuDeleteXref")));
}

// The view asks every user set it lays over the text, not only the first;
// a set that comes with a Bible never offers its references for deletion.
TEST_F(VerseMenuTest, AnyShownUserSetHoldingTheReferenceOffersItsDeletion) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Makes a set in the temporary folder; the flag tells a user's set from one belonging to a
    // Bible.
    const auto set = [&](const char* file, bool user) {
        return std::make_shared<TBXrefs>(folder.filePath(QString::fromLatin1(file)), nullptr, "xrefs", true,
                                         QString(), user);
    };
    const TBCVR pair{VerseIndexToBCV(John3v16), MakeBCV(1, 1, 1)};
    const auto empty = set("first.ovm", true), holding = set("second.ovm", true), bibles = set("bible.ovm", false);
    holding->AddXref(pair.First, pair.Last);
    bibles->AddXref(pair.First, pair.Last);
    // The reference sits in the second set in one case and in the first in another, so a search
    // that looked at one position would fail. The Bible's set holds the same pair and still must
    // not count.
    const struct {
        const char* name;
        std::vector<std::shared_ptr<TBXrefs>> sets;
        bool offered;
    } cases[] = {
        {"the second user set holds it", {empty, holding}, true},
        {"the first user set holds it", {holding, empty}, true},
        {"no user set holds it", {empty}, false},
        {"only a Bible's set holds it", {empty, bibles}, false},
        {"no set", {}, false},
    };
    for (const auto& c : cases) {
        view->ParsingHelper().FormatOptions.OverlayXrefs = c.sets;
        EXPECT_EQ(view->UserSetHoldsXref(pair), c.offered) << c.name;
    }
    // Empties the overlay whatever the last case was, so the view keeps no set whose folder is
    // removed when the test returns.
    view->ParsingHelper().FormatOptions.OverlayXrefs.clear();
}

TEST_F(VerseMenuTest, AddToListIsOneItemWithOneViewAndASubmenuWithSeveral) {
    TMenuClick click = Click("", QStringLiteral("a"));
    const TContextMenuModel one = BuildContextMenu(click);
    const TMenuEntry* single = FindEntry(one.Entries, QStringLiteral("mnuAddToList"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->Kind, TEntryKind::Command);
    // The entry carries the command number that VerseCommandClick takes.
    EXPECT_EQ(single->Tag, cmdAddToList);
    EXPECT_EQ(single->Shortcut, QStringLiteral("Ctrl+L"));

    click.BibleViews = {QStringLiteral("Other"), QStringLiteral("This")};
    // ThisView is an index into BibleViews, so the clicked view is the second of the two.
    click.ThisView = 1;
    const TContextMenuModel model = BuildContextMenu(click);
    const TMenuEntry* multi = FindEntry(model.Entries, QStringLiteral("mnuAddToList"));
    ASSERT_TRUE(multi);
    ASSERT_EQ(multi->Kind, TEntryKind::Submenu);
    ASSERT_EQ(multi->Children.size(), 2u);
    // The view's own entry is moved to the front and has the shortcut. Menu order thus differs
    // from the host's order: the second child is "Other", whose ViewIndex is 0. Code that acts on
    // an entry must use ViewIndex, not the position in the menu.
    EXPECT_EQ(multi->Children[0].Caption, QStringLiteral("This"));
    EXPECT_EQ(multi->Children[0].Shortcut, QStringLiteral("Ctrl+L"));
    EXPECT_EQ(multi->Children[1].ViewIndex, 0);
    const TMenuEntry* show = FindEntry(model.Entries, QStringLiteral("mnuShowInView"));
    ASSERT_TRUE(show);
    ASSERT_EQ(show->Children.size(), 1u); // only the other view
    EXPECT_EQ(show->Children[0].Verse, John3v16);
}

TEST_F(VerseMenuTest, ShownMenuHasPicturesAndTheViewsOptionActions) {
    // Looks the entry up in the current menu at each call, because showing the context menu again
    // may put another widget in place.
    const auto item = [this](const char* name) {
        QMenu* menu = view->ContextMenuWidget();
        return menu ? menu->findChild<QAction*>(QLatin1String(name)) : nullptr;
    };
    // Counts by object name among the top-level actions, so a switch present twice shows up as 2
    // and a lost one as 0.
    const auto viewerIcons = [this] {
        int count = 0;
        for (QAction* action : view->ContextMenuWidget()->actions())
            count += action->objectName() == QLatin1String("actShowHideViewerIcons");
        return count;
    };
    view->ShowContextMenu(VersePoint(16));
    ASSERT_TRUE(view->ContextMenuWidget());
    for (const char* name : {"mnuAddXref", "mnuCopyVerses", "mnuCloseView"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(item(name));
        EXPECT_FALSE(item(name)->icon().isNull());
    }
    EXPECT_TRUE(item("mnuCopyVerse")->icon().isNull());
    EXPECT_EQ(viewerIcons(), 1) << "the menu's own switch while the view gives no options";
    view->ContextMenuWidget()->close();

    QAction options(QStringLiteral("Bible view options..."));
    options.setObjectName(QStringLiteral("actOptions"));
    QMenu displayOptions;
    displayOptions.addAction(QStringLiteral("Footnotes"));
    options.setMenu(&displayOptions);
    QAction icons(QStringLiteral("Show/Hide viewer icons"));
    icons.setObjectName(QStringLiteral("actShowHideViewerIcons"));
    // The null between the two actions must be skipped, which the test sees by finding the icons
    // switch directly after the options entry. The same action objects are expected in the menu,
    // not copies, since they are looked up by address.
    view->OptionActions = [&] { return std::vector<QAction*>{&options, nullptr, &icons}; };
    view->ShowContextMenu(VersePoint(16));
    const QList<QAction*> shown = view->ContextMenuWidget()->actions();
    const qsizetype at = shown.indexOf(&options);
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, shown.size());
    EXPECT_EQ(shown[at + 1], &icons);
    EXPECT_EQ(viewerIcons(), 1) << "the view's switch replaces the menu's own";
    view->ContextMenuWidget()->close();
    // The callback refers to actions that are local to this test, while the view lives on until
    // teardown.
    view->OptionActions = nullptr;
}

TEST_F(VerseMenuTest, ParallelCopiesCarryTheClickedColumnsBible) {
    TMenuClick click = Click("|modid:second", QStringLiteral("a"));
    click.ViewType = TViewType::vtParallel;
    // In a parallel view there is no single current Bible here, so the one under the mouse has to
    // decide. The copy entries carry that volume and name it in brackets at the end of their
    // captions, and searches use it too, although DefaultVolume is still the other Bible.
    click.CurrentVolume = nullptr;
    click.VolumeUnderMouse = second;
    const TContextMenuModel model = BuildContextMenu(click);
    for (const char* name : {"mnuCopyVerse", "mnuCopyChapter", "mnuCopyUntil"}) {
        const TMenuEntry* entry = FindEntry(model.Entries, QString::fromLatin1(name));
        ASSERT_TRUE(entry) << name;
        EXPECT_EQ(entry->Volume, second) << name;
        EXPECT_TRUE(entry->Caption.endsWith(QStringLiteral("[") + second->ShortTitle() + QStringLiteral("]"))) << name;
    }
    EXPECT_EQ(model.Context.SearchVolume, second);
}

TEST_F(VerseMenuTest, LookupWithoutADictionaryShowsNoMatch) {
    view->ShowContextMenu(VersePoint(16));
    QMenu* menu = view->ContextMenuWidget();
    ASSERT_TRUE(menu);
    QMenu* lookup = menu->findChild<QMenu*>(QStringLiteral("mnuLookupWord"));
    ASSERT_TRUE(lookup);
    // The submenu is filled when it is about to show. Sending the signal by hand fills it without
    // opening it on screen.
    Q_EMIT lookup->aboutToShow();
    ASSERT_EQ(lookup->actions().size(), 1);
    auto* label = qobject_cast<TLabelItem*>(lookup->actions().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Caption(), QStringLiteral("[no match]"));
    // The click position was on verse 16, and the view keeps that verse as the context for
    // commands chosen from the menu.
    EXPECT_EQ(view->MenuContext().ContextVerse, John3v16);
    menu->hide();
}

// ---- Verse commands -------------------------------------------------------------

TEST_F(VerseMenuTest, CopiesLeaveOutHeaderAndFooterAsTheKeysSay) {
    // Both parts are switched on in the settings, so whatever is missing from a copy was left out
    // by the command itself.
    Set(QStringLiteral("CopyVerses"), QStringLiteral("header"), QStringLiteral("1"));
    Set(QStringLiteral("CopyVerses"), QStringLiteral("footer"), QStringLiteral("1"));
    TMenuContext context;
    context.ContextVerse = John3v16;
    view->SetMenuContext(context);
    struct Case {
        int tag;
        bool header, footer;
    };
    // A single verse is copied bare, while a chapter keeps its header and loses just the footer.
    // The chapter copy also starts at John 3:1, although the context verse is 16.
    for (const Case& c : {Case{cmdCopyVerse, false, false}, Case{cmdCopyChapter, true, false}}) {
        SCOPED_TRACE(c.tag);
        const auto copy = CopyAfter([&] { view->VerseCommandClick(c.tag); });
        ASSERT_TRUE(copy);
        EXPECT_EQ(!copy->Header.isEmpty(), c.header);
        EXPECT_EQ(!copy->Footer.isEmpty(), c.footer);
        EXPECT_EQ(BCVToVerseIndex(copy->Range.First), c.tag == cmdCopyVerse ? John3v16 : John3v1);
    }
    EXPECT_FALSE(CopyVerses::CopyStartedByKeyboard());
}

TEST_F(VerseMenuTest, CopyVersesHandsOnTheVerseTheMenuWasOpenedOnNotTheCurrentOne) {
    // The current verse has to differ from the context verse for the test to mean anything: the
    // view stands on 3:16 and the menu context is set to 3:18.
    ASSERT_EQ(view->VerseAbsolute(), John3v16);
    std::vector<int> asked;
    TBibleViewEvents events;
    events.OnCopyVerse = [&](IBibleView*, int verse) { asked.push_back(verse); };
    view->SetEvents(events);
    TMenuContext context;
    context.ContextVerse = John3v16 + 2;
    view->SetMenuContext(context);
    view->VerseCommandClick(cmdCopyVerses);
    EXPECT_EQ(asked, std::vector<int>{John3v16 + 2});
    // Drops the handler, which writes to a local vector, before that vector goes out of scope.
    view->SetEvents({});
}

TEST_F(VerseMenuTest, CopyFromTheSecondParallelColumnCopiesItsBible) {
    // Two columns are shown, and the second Bible is passed with the command. Taking the first
    // column's Bible instead would make both copies fail the check.
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {kjv, second}, {});
    TMenuContext context;
    context.ContextVerse = John3v16;
    view->SetMenuContext(context);
    auto copy = CopyAfter([&] { view->VerseCommandClick(cmdCopyVerse, second); });
    ASSERT_TRUE(copy && !copy->Volumes.empty());
    EXPECT_EQ(copy->Volumes.front(), second);
    // The argument is the last verse of the copy, so with the context at 3:16 the range ends at
    // 3:18.
    copy = CopyAfter([&] { view->CopyUntilVerseClick(John3v16 + 2, second); });
    ASSERT_TRUE(copy && !copy->Volumes.empty());
    EXPECT_EQ(copy->Volumes.front(), second);
    EXPECT_EQ(BCVToVerseIndex(copy->Range.Last), John3v16 + 2);
}

TEST_F(VerseMenuTest, AddingToTheOwnListFollowsTheJumpSetting) {
    TMenuContext context;
    context.ContextVerse = John3v16;
    view->SetMenuContext(context);
    // With the jump turned off the verse still reaches the list, but the view stays on the
    // chapter. Turned on, the same command also switches the view to the list.
    Config::Write(BibleViewSettings::kJumpToVerseListOnAdd, false);
    view->VerseCommandClick(cmdAddToList);
    EXPECT_EQ(view->ViewType(), TViewType::vtSingle);
    ASSERT_TRUE(List(*view));
    ASSERT_EQ(List(*view)->Entries.size(), 1u);
    EXPECT_EQ(BCVToVerseIndex(List(*view)->Entries[0].Range.First), John3v16);
    EXPECT_EQ(List(*view)->Entries[0].Volume, kjv);

    Config::Write(BibleViewSettings::kJumpToVerseListOnAdd, true);
    view->VerseCommandClick(cmdAddToList);
    EXPECT_EQ(view->ViewType(), TViewType::vtVerseList);
}

TEST_F(VerseMenuTest, VersesDroppedOnASingleViewGoToItsList) {
    TDraggedVerses dragged;
    // The verses carry their own Bible, which differs from the one the view shows. The list has to
    // keep the dragged one.
    dragged.Add(John3v16, 0, second);
    dragged.Add(John3v16 + 1, 0, second);
    QMimeData plain;
    // Plain text is refused even when it reads like a reference; what decides is the kind of data
    // dragged.
    plain.setText(QStringLiteral("John 3:16"));
    EXPECT_FALSE(TfmBibleView::AcceptsDrop(&plain));
    ASSERT_TRUE(TfmBibleView::AcceptsDrop(&dragged));
    view->DropVerses(&dragged);
    EXPECT_EQ(view->ViewType(), TViewType::vtVerseList);
    ASSERT_TRUE(List(*view));
    // Verses 16 and 17 follow each other but remain two entries.
    ASSERT_EQ(List(*view)->Entries.size(), 2u);
    EXPECT_EQ(List(*view)->Entries[1].Volume, second);
}

TEST_F(VerseMenuTest, DeletingACrossReferenceNeedsAPair) {
    int changed = 0;
    view->Events().OnChapterContentChanged = [&](IBibleView*) { ++changed; };
    TMenuContext context;
    // Zeros on both sides make no pair, so the command must stop before it reaches the dialog.
    context.XrefText = "ov://bible.*?1.1.1|_XREF_0:0";
    view->SetMenuContext(context);
    view->DeleteXrefClick();
    EXPECT_TRUE(dialogs.deleted.empty());

    // Here both ends are set, 16 and 1, so the dialog is asked once and the view reports its
    // content as changed.
    context.XrefText = "x|_XREF_16:1|";
    view->SetMenuContext(context);
    view->DeleteXrefClick();
    ASSERT_EQ(dialogs.deleted.size(), 1u);
    EXPECT_EQ(changed, 1);
    // When the dialog reports failure, the content counts as unchanged and no second notice is
    // sent.
    dialogs.deleteOk = false;
    view->DeleteXrefClick();
    EXPECT_EQ(changed, 1);
}

TEST_F(VerseMenuTest, FirstCrossReferenceMakesTheUserSet) {
    // Starts with a manager that holds no sets; teardown frees it.
    CreateUserDataManager();
    ASSERT_EQ(UserDataManager()->GetXrefsCount(), 0);
    int changed = 0;
    view->Events().OnChapterContentChanged = [&](IBibleView*) { ++changed; };
    TMenuContext context;
    context.ContextVerse = John3v16;
    view->SetMenuContext(context);
    // The answer is accepted but names no set, so the fake fills in the manager's first one if it
    // exists by then. The target covers Genesis 1:1 and 1:2.
    dialogs.addResult = {true, MakeBCV(1, 1, 1) | 1, nullptr, true};
    view->VerseCommandClick(cmdAddXref);

    ASSERT_EQ(UserDataManager()->GetXrefsCount(), 1);
    EXPECT_EQ(dialogs.addSource, VerseIndexToBCV(John3v16));
    EXPECT_EQ(dialogs.addSection, VerseMenuSection);
    // The reference must be stored in the new set, the set must be entered in the overlay list of
    // this view's section, and the view must announce one change. No message may reach the user.
    EXPECT_TRUE(UserDataManager()->GetXrefs(0)->XrefExists({VerseIndexToBCV(John3v16), MakeBCV(1, 1, 1) | 1}));
    EXPECT_FALSE(Config::Read(*GetConfigIni(), StoreSettings::kViewXrefsOverlayUserList.For(VerseMenuSection))
                     .isEmpty());
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(VerseMenuTest, FailedCrossReferenceAdditionIsReported) {
    TMenuContext context;
    context.ContextVerse = John3v16;
    view->SetMenuContext(context);
    // Accepted, but the last flag is false and the set is null. The error goes through AskUser,
    // where the fixture records it.
    dialogs.addResult = {true, MakeBCV(1, 1, 1), nullptr, false}; // no set to add to
    view->VerseCommandClick(cmdAddXref);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Unexpected error adding cross reference.")});
}

// ---- The shared verse menu ---------------------------------------------------------

TEST_F(VerseMenuTest, SharedMenuCaptionAndItemsFollowTheViews) {
    TdataModPopupVerses& menu = TdataModPopupVerses::Instance();
    // Psalm 119 from verse 1 to 176, given as one range, with no volumes passed. The caption is
    // then expected to name the Bible the active view shows.
    const TBCVR long_ = VerseIndexesToBCVR(GlobalUtils::BookChapterVerseToVerseIndex(19, 119, 1),
                                           GlobalUtils::BookChapterVerseToVerseIndex(19, 119, 176));
    menu.FillPopup({long_}, nullptr, {});
    const QString caption = menu.lblVerses->Caption();
    EXPECT_TRUE(caption.endsWith(QStringLiteral(" [") + kjv->ShortTitle() + QStringLiteral("]")))
        << caption.toStdString();
    EXPECT_TRUE(caption.startsWith(GlobalUtils::BCVRToDisplayText(long_, 1))) << caption.toStdString();
    EXPECT_TRUE(menu.mnuPasteToList->isVisible());
    EXPECT_FALSE(menu.mnuPasteToListMulti->menuAction()->isVisible());
    // The host lists no editors yet, so there is nowhere to send verses.
    EXPECT_FALSE(menu.mnuSendToEditor->menuAction()->isEnabled());

    other = MakeView();
    EditorWindow editor;
    host.bibleViews.push_back({other.get(), QStringLiteral("Second view")});
    host.editors = {{&editor, QStringLiteral("My notes")}};
    // The second view and the editor take effect with this call. From two views on, the single
    // item gives way to the submenu, with one action for each view.
    menu.FillPopup({VerseIndexToBCVR(John3v16)}, nullptr, {second});
    EXPECT_FALSE(menu.mnuPasteToList->isVisible());
    EXPECT_TRUE(menu.mnuPasteToListMulti->menuAction()->isVisible());
    EXPECT_EQ(menu.mnuPasteToListMulti->actions().size(), 2);
    ASSERT_TRUE(menu.mnuSendToEditor->menuAction()->isEnabled());

    menu.SendToEditorClick(menu.mnuSendToEditor->actions().front());
    // Lets waiting events run, so the paste has reached the editor window before it is counted.
    QApplication::processEvents();
    EXPECT_EQ(editor.pastes, 1);
    // Selecting a view's item without clicking it asks the host to mark that view with the dock
    // guide.
    menu.ViewItemSelect(menu.mnuPasteToListMulti->actions().back());
    EXPECT_EQ(host.guides.size(), 1u);
}

TEST_F(VerseMenuTest, SharedMenuFollowsTheLanguage) {
    RegisterPolyglotWidgetAdapters(); // as the program does at start
    TbsPolyglotManager& manager = names.Manager();
    // Kept so that the end of the test can put it back; the manager is global, and later tests
    // would otherwise run with this fixture's.
    TbsPolyglotManager* const programManager = GetPolyglotManager();
    SetPolyglotManager(&manager);
    // A menu of this test's own, built after the manager is in place, so that the shared one is
    // left alone.
    TdataModPopupVerses menu;
    EXPECT_EQ(menu.mnuCopy->text(), QStringLiteral("Copy"));

    // A local folder that hides the fixture's second view of the same name for the rest of this
    // test.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    QFile file(other.filePath(QStringLiteral("deutsch.lng")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[TDataModPopupVerses]\n"
               "mnuCopy.Caption='Kopieren'\n"
               "mnuSendToEditor.Caption='Kopieren und im Editor einsetzen'\n"
               "mnuPasteToList.Caption='Zur Liste'\n"
               "mnuPasteToListMulti.Caption='Zur Liste von'\n");
    // Closing writes out the buffered text; the manager could otherwise find an incomplete file.
    file.close();
    manager.SetLangsDir(other.path());
    // The menu is not rebuilt: the existing items have to change their texts. Submenus keep theirs
    // as a title, which is why both kinds are checked.
    manager.SetCurrentLang(QStringLiteral("deutsch"));
    EXPECT_EQ(menu.mnuCopy->text(), QStringLiteral("Kopieren"));
    EXPECT_EQ(menu.mnuSendToEditor->title(), QStringLiteral("Kopieren und im Editor einsetzen"));
    EXPECT_EQ(menu.mnuPasteToList->text(), QStringLiteral("Zur Liste"));
    EXPECT_EQ(menu.mnuPasteToListMulti->title(), QStringLiteral("Zur Liste von"));

    // Goes back to the fixture's language folder while the temporary one still exists, which also
    // shows that the texts change back.
    manager.SetLangsDir(names.Folder());
    manager.SetCurrentLang(QStringLiteral("english"));
    EXPECT_EQ(menu.mnuCopy->text(), QStringLiteral("Copy"));
    EXPECT_EQ(menu.mnuPasteToListMulti->title(), QStringLiteral("Add to list"));
    SetPolyglotManager(programManager);
}

TEST_F(VerseMenuTest, SharedMenuCopiesEachVerseAsARangeOfItsOwn) {
    TdataModPopupVerses& menu = TdataModPopupVerses::Instance();
    // One range of three verses goes in, and the copy must hold three ranges, the third starting
    // at John 3:18.
    menu.FillPopup({VerseIndexesToBCVR(John3v16, John3v16 + 2)}, nullptr, {kjv});
    ASSERT_EQ(menu.Verses().size(), 3u);
    const auto copy = CopyAfter([&] { menu.mnuCopyClick(); });
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Ranges.size(), 3u);
    EXPECT_EQ(BCVToVerseIndex(copy->Ranges[2].First), John3v16 + 2);
}

TEST_F(VerseMenuTest, SingleAddToListAddsA300VerseRangeWhole) {
    TdataModPopupVerses& menu = TdataModPopupVerses::Instance();
    const int first = GlobalUtils::BookChapterVerseToVerseIndex(19, 1, 1);
    menu.FillPopup({VerseIndexesToBCVR(first, first + 299)}, nullptr, {kjv});
    // The packed form has the number of further verses in the upper 16 bits and the first verse
    // index in the lower ones. For 300 verses the count is 299, which would not fit into eight
    // bits, so a narrower field would shorten the range.
    ASSERT_EQ(PackedVerseValues(menu.Ranges()), (std::vector<std::uint32_t>{299u << 16 | std::uint32_t(first)}));
    menu.mnuPasteToListClick();
    ASSERT_TRUE(List(*view));
    ASSERT_EQ(List(*view)->Entries.size(), 1u);
    EXPECT_EQ(BCVToVerseIndex(List(*view)->Entries[0].Range.Last), first + 299);
    EXPECT_EQ(view->ViewType(), TViewType::vtVerseList);
}

TEST_F(VerseMenuTest, SubmenuAddToListSkipsAClosedView) {
    other = MakeView();
    host.bibleViews.push_back({other.get(), QStringLiteral("Second view")});
    TdataModPopupVerses& menu = TdataModPopupVerses::Instance();
    menu.FillPopup({VerseIndexToBCVR(John3v16), VerseIndexToBCVR(John3v1)}, nullptr, {second});
    // The actions stand in the host's order, so the last one belongs to the view just added.
    QAction* toOther = menu.mnuPasteToListMulti->actions().back();
    menu.AddToViewListClick(toOther);
    ASSERT_TRUE(List(*other));
    EXPECT_EQ(List(*other)->Entries.size(), 2u);
    EXPECT_EQ(List(*other)->Entries[0].Volume, second);
    // Destroys the view but leaves the menu as filled, so its action still stands for a view that
    // no longer exists.
    other.reset();
    menu.AddToViewListClick(toOther); // the view has gone: nothing happens
}

} // namespace
