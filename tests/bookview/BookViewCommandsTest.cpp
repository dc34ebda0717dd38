// The book view's commands: the topic selector with its drop-down and the
// B, C and V buttons, the module tab bar's menus and search box, the
// reader's menu (find, lookup, jump, bookmarks) and the pictures.

#include "bibleview/TVerseSelectEdit.h"
#include "bookview/TModuleTabBar.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFmBookView.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/sql/ovSQLite3.h"
#include "platform/docking/FormPopup.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/ShellServices.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/richtext/DocDump.h"
#include "tests/support/PictureWait.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds the SQL that stores one topic's text as a small RTF document. The text goes in as it
// stands, so it must hold no single quote and its braces must balance. A second call for the same
// id replaces the text, which the kept-size picture test uses to rewrite a topic.
std::string Content(int id, const char* text) {
    return "insert or replace into content(topic_id, data) values(" + std::to_string(id) + ", '{\\rtf1 " +
           text + "}');";
}

// What the module menu and the picture viewer are asked for.
class RecordingManagement final : public IModuleManagement {
public:
    TInstallHandOver HandOverInstallRequest(TInstanceServer&) override { return TInstallHandOver::None; }
    void RemoveStalePortableRegistration() override {}
    bool IsModuleFileTypeRegistered() override { return true; }
    void RegisterModuleFileTypes(const QString&) override {}
    void MarkRegistrationPortable() override {}
    void UnregisterModuleFileTypes() override {}
    void StartAutoUpdateCheck(QWidget*) override {}
    void SignalUpdateCheckStop() override {}
    // Keeps the pointer instead of opening a dialog, so a test can tell which module the menu
    // acted on.
    void ShowModuleProperties(QWidget*, TModule* module) override { Shown.push_back(module); }
    std::vector<TModule*> Shown;
};

class RecordingTools final : public IStudyTools {
public:
    void CreateClipboardMonitor(QWidget*) override {}
    void StartSpellChecker() override {}
    void WaitForSpellDictionaries() override {}
    // Notes the natural width, the topic and the picture's number. The width tells pictures apart,
    // so tests that look at it give their pictures different widths.
    void ShowPicture(const TRVPictureItem& picture, TModule*, int topicId, int number) override {
        Pictures.push_back({picture.NaturalWidth(), topicId, number});
    }
    std::vector<std::array<int, 3>> Pictures;
};

// Opens a fixed set of small modules and one shown view for each test. The modules differ in what
// the commands depend on: the kind, the user flag, the allowance to resize pictures, and the
// subjects or verses of their topics. The tests mostly call the view's handlers directly and then
// read the state of its actions, instead of opening real menus.
class BookViewCommandsTest : public BookViewFixture {
protected:
    // The base has to be set up before modules are opened, and the modules have to be there before
    // the view is made. The content ids follow the order of the subjects or comments, so in "cmt"
    // topic 3 is Romans 8:28 and topic 5 is John 3:16.
    void SetUp() override {
        BookViewFixture::SetUp();
        OpenModules({
            {.Name = u"pages"_qs, .Abbreviation = u"Pg"_qs, .Subjects = {"Page"}},
            {.Name = u"dct"_qs,
             .Abbreviation = u"Nave"_qs,
             .Subjects = {"Faith", "Genealogy", "Love"},
             .Config = {{"user", "0"}},
             .Sql = Content(1, "faith\\par hope and love\\par charity\\par")},
            {.Name = u"gen"_qs, .Kind = TModuleKind::Book, .Abbreviation = u"Gen"_qs, .Subjects = {"One"}},
            // Romans: the book, chapter 8, 8:28; John 3 and 3:16.
            {.Name = u"cmt"_qs,
             .Kind = TModuleKind::Commentary,
             .Abbreviation = u"Notes"_qs,
             .Comments = {{45, 0, 0, 0}, {45, 8, 0, 0}, {45, 8, 28, 28}, {43, 3, 0, 0}, {43, 3, 16, 16}},
             .Config = {{"user", "0"}},
             .Sql = Content(1, "On Romans") + Content(2, "On Romans 8") +
                    Content(3, "All things work together") + Content(4, "On John 3") +
                    Content(5, "God so loved")},
            {.Name = u"mine"_qs,
             .Abbreviation = u"Mine"_qs,
             .Subjects = {"Pictures"},
             .Config = {{"user", "1"}},
             .Sql = Content(1, "pictures")},
            {.Name = u"still"_qs,
             .Abbreviation = u"Still"_qs,
             .Subjects = {"Map"},
             .Config = {{"user", "0"}, {"images.allow.autoresize", "0"}},
             .Sql = Content(1, "map")},
        });
        // The assertion tests the value just assigned, so a module that did not open ends SetUp
        // here and the test body does not run with a null module.
        for (const char16_t* id : {u"pages", u"dct", u"gen", u"cmt", u"mine", u"still"})
            ASSERT_TRUE(modules[QString::fromUtf16(id)] = Module(QString::fromUtf16(id)));
        view = NewView();
    }
    // The view goes before the base is torn down, since it still refers to the modules opened
    // there.
    void TearDown() override {
        view.reset();
        BookViewFixture::TearDown();
    }
    // Makes a view of a fixed size and shows it, as the tests send it keys and clicks and ask for
    // the visibility of its child widgets. A test can make a second view this way beside the
    // fixture's own.
    std::unique_ptr<TFmBookView> NewView() {
        auto made = std::make_unique<TFmBookView>();
        made->resize(900, 500);
        made->SetTabsLayout(nullptr);
        made->show();
        return made;
    }
    // Looks the module up by the name it was opened under. An unknown name gives null, because the
    // hash's operator[] inserts an empty entry for it.
    TModule* M(const char16_t* id) { return modules[QString::fromUtf16(id)]; }
    // Shows the module's topic.
    void Show(const char16_t* id, int topic) {
        ASSERT_TRUE(view->SelectTab(M(id)));
        view->DisplayTopic(topic, M(id), 0);
        ASSERT_EQ(view->CurrentTopicId(), topic);
    }
    // Reduces the proposals to their texts, in the same order, so that a test can compare the
    // first one or the whole list.
    QStringList Texts(const TTypedProposals& items) const {
        QStringList texts;
        for (const TTypedProposal& item : items)
            texts << item.Text;
        return texts;
    }
    // Fills the lookup menu through its popup handler, as if it were opening, and returns the
    // captions. PrepareReaderMenu has to run first, because the entries are for the word it found.
    QStringList Lookups() const {
        view->cmdLookupPopup(view->cmdLookup);
        QStringList texts;
        for (QAction* item : view->cmdLookup->actions())
            texts << item->text();
        return texts;
    }
    // The middle of the reader's item (of the document).
    QPoint ItemPoint(int itemNo) const {
        // The item's rectangle is in document coordinates and the handlers want client ones. An
        // item without a rectangle gives (0, 0), which is a point of the view all the same, so
        // callers must pass an item that is laid out.
        const std::optional<QRect> box = view->reader->GetItemRect(view->reader->Document(), itemNo);
        return box ? view->reader->DocumentToClient(box->center()) : QPoint();
    }
    // Appends a plain green picture to the topic shown and lays the document out again, so that
    // ItemPoint can find it. The result refers to the document's own item, not to a copy: a change
    // to its Width is a change to the document. The tag carries the picture's own allowance, such
    // as "autosize=1".
    TRVPictureItem& AddPicture(int width, int height, const std::string& tag = {}) {
        TRVDocument& document = view->reader->Document();
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const int item = document.AddPicture(u"picture"_qs, image, 0, tag);
        view->reader->Format();
        return static_cast<TRVPictureItem&>(document.GetItem(item));
    }

    // Filled in SetUp and keyed by the module's name; read through M().
    QHash<QString, TModule*> modules;
    // Owned here so that TearDown can choose the moment it goes.
    std::unique_ptr<TFmBookView> view;
};

// ---- The topic selector ----------------------------------------------------------------------

TEST_F(BookViewCommandsTest, TheSelectorCompletesToTheModulesTopics) {
    ASSERT_TRUE(view->SelectTab(M(u"cmt")));
    TTypedProposals items;
    // The handler is called directly with what a user would type, and fills the list it is given.
    view->edtTopicsPopulate(u"Jn 3"_qs, items);
    ASSERT_FALSE(items.empty());
    // A proposal's value is the topic id. Topics 4 and 5 are the comments on John 3 and 3:16, so
    // an id from Romans would mean that the reference was not understood.
    for (const TTypedProposal& item : items)
        EXPECT_TRUE(item.Value == 4 || item.Value == 5) << item.Text.toStdString();
    // Chosen, the topic shows and the text is selected.
    view->edtTopicsSelectedItem(items, int(items.size()) - 1);
    EXPECT_EQ(view->CurrentTopicId(), items.back().Value);
    EXPECT_TRUE(view->edtTopics->hasSelectedText());

    ASSERT_TRUE(view->SelectTab(M(u"dct")));
    view->edtTopicsPopulate(u"ge"_qs, items);
    // value(0) gives an empty string for an empty list, so a missing proposal fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(Texts(items).value(0), u"Genealogy"_qs);
    // Typed into the box, the list under it shows them.
    view->edtTopics->setFocus();
    view->edtTopics->clear();
    // Real key strokes this time, so the way from the edit box to its drop-down list is covered as
    // well as the handler.
    QTest::keyClicks(view->edtTopics, u"fa"_qs);
    EXPECT_EQ(Texts(view->edtTopics->ListBox().Items()).value(0), u"Faith"_qs);
}

TEST_F(BookViewCommandsTest, BAndCGoUpAndVComesBack) {
    Show(u"cmt", 3); // Romans 8:28
    // The buttons are numbered 1 to 3 for book, chapter and verse; the numbers on either side, 0
    // and 4, give null.
    QAction* b = view->GetBCVButton(1);
    QAction* c = view->GetBCVButton(2);
    QAction* v = view->GetBCVButton(3);
    EXPECT_EQ(view->GetBCVButton(0), nullptr);
    EXPECT_EQ(view->GetBCVButton(4), nullptr);
    ASSERT_TRUE(b && c && v);
    EXPECT_TRUE(b->isVisible() && c->isVisible() && v->isVisible());
    EXPECT_EQ(c->toolTip(),
              u"Chapter level comments\r\nClick to see comments for the associated Bible Chapter"_qs);
    EXPECT_TRUE(b->isEnabled() && c->isEnabled() && v->isEnabled());

    // Topic 1 is the comment on the book, 2 the one on chapter 8 and 3 the one on verse 28, so the
    // three clicks should show 1, 2 and 3.
    b->trigger();
    EXPECT_EQ(view->CurrentTopicId(), 1);
    // The buttons still start from Romans 8:28.
    EXPECT_TRUE(c->isEnabled() && v->isEnabled());
    c->trigger();
    EXPECT_EQ(view->CurrentTopicId(), 2);
    v->trigger();
    EXPECT_EQ(view->CurrentTopicId(), 3);

    // A book-level comment on its own: no chapter, no verse.
    view->DisplayTopic(1, M(u"cmt"), 0);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(c->isEnabled());
    EXPECT_FALSE(v->isEnabled());

    // Only for commentaries, and only while the option is on.
    view->cmdShowBCVButtons->trigger();
    EXPECT_FALSE(b->isVisible());
    view->cmdShowBCVButtons->trigger();
    EXPECT_TRUE(b->isVisible());
    // The option is on again here, so it is the dictionary's kind that hides the button.
    ASSERT_TRUE(view->SelectTab(M(u"dct")));
    EXPECT_FALSE(b->isVisible());
}

TEST_F(BookViewCommandsTest, TheDropDownKeepsItsSizePerBibleView) {
    QString section = u"tlbx.bibleview.1"_qs;
    TBookViewEvents events;
    // The lambda holds the section by reference. Assigning to the variable later therefore changes
    // the answer for both views, as if they had moved to another Bible view.
    events.OnGetBibleContext = [&section](IBookView*, TVolumePtr&, QString& s) { s = section; };
    view->SetEvents(events);
    Show(u"dct", 2);
    view->ShowTopicsPopup(true);
    ASSERT_TRUE(view->TopicsPopupVisible());
    EXPECT_GE(view->popupTopics->width(), 350);
    EXPECT_EQ(view->PopupTopics()->FocusedTopic(), 2);
    // The new size is set while the drop-down is open and has to be kept by the time it is closed.
    // The second view opens its own afterwards and should find 520 x 333 under the same section.
    view->popupTopics->resize(520, 333);
    view->ShowTopicsPopup(false);
    EXPECT_FALSE(view->TopicsPopupVisible());

    auto other = NewView();
    other->SetEvents(events);
    ASSERT_TRUE(other->SelectTab(M(u"dct")));
    other->ShowTopicsPopup(true);
    EXPECT_EQ(other->popupTopics->size(), QSize(520, 333));
    other->ShowTopicsPopup(false);
    // Under another section the size just kept must not be found.
    section = u"tlbx.bibleview.2"_qs;
    other->ShowTopicsPopup(true);
    EXPECT_NE(other->popupTopics->size(), QSize(520, 333));
    other->ShowTopicsPopup(false);

    // A click on a topic of the drop-down shows it.
    view->ShowTopicsPopup(true);
    QTreeView* tree = view->PopupTopics()->vt;
    // Row 2 is the third subject, "Love", whose topic id is 3. visualRect gives viewport
    // coordinates, so the click goes to the viewport and not to the tree itself.
    const QModelIndex love = view->PopupTopics()->Model()->index(2, 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(love).center());
    EXPECT_FALSE(view->TopicsPopupVisible());
    EXPECT_EQ(view->CurrentTopicId(), 3);
}

// ---- The module tab bar ----------------------------------------------------------------------

TEST_F(BookViewCommandsTest, ALayoutWithoutTheCurrentModuleClearsTheView) {
    Show(u"dct", 1);
    // Makes sure there is something to clear; an empty reader would pass the check below for
    // nothing.
    ASSERT_GT(view->reader->Document().ItemCount(), 0);
    auto layout = std::make_unique<TTabsLayout>();
    // The new layout has the commentary alone, so the dictionary on show loses its tab.
    layout->Add(TTabsLayout::NewItem(u"cmt"_qs, {}, true, u"Notes"_qs, M(u"cmt")));
    // The view takes the layout over. With its module gone it must drop the module, the text, the
    // topic tree's module and the selector's text together, or one of them would still point at
    // the old topic.
    view->ApplyLayout(std::move(layout));
    EXPECT_EQ(view->CurrentModule(), nullptr);
    EXPECT_EQ(view->reader->Document().ItemCount(), 0);
    EXPECT_EQ(view->fmTopics->Module(), nullptr);
    EXPECT_TRUE(view->edtTopics->text().isEmpty());
}

TEST_F(BookViewCommandsTest, AModuleSetIsCheckedWhileItIsShown) {
    TTabsLayout study;
    study.Add(TTabsLayout::NewItem(u"dct"_qs, {}, true, u"Nave"_qs, M(u"dct")));
    // Module sets are found in the configuration by a common prefix followed by their name, which
    // is the caption the menu shows.
    study.SaveToIni(*GetConfigIni(), TTabsLayout::LayoutPrefix + u"Study"_qs);
    // Runs the popup handler on each call and looks the item up anew, so the check mark is the
    // current one and no action is kept from an earlier opening of the menu. Gives null when the
    // set is not listed.
    const auto studyItem = [this]() -> QAction* {
        view->cmdOptionsPopup();
        for (QAction* item : view->cmdOptions->menu()->actions())
            if (item->text() == u"Study"_qs)
                return item;
        return nullptr;
    };
    ASSERT_TRUE(studyItem());
    EXPECT_FALSE(studyItem()->isChecked());
    studyItem()->trigger();
    EXPECT_EQ(view->LayoutCaption(), u"Study"_qs);
    EXPECT_EQ(view->TabModules(), QList<TModule*>{M(u"dct")});
    EXPECT_TRUE(studyItem()->isChecked());
    // Listed once however often the menu opens.
    int listed = 0;
    for (QAction* item : view->cmdOptions->menu()->actions())
        listed += item->text() == u"Study"_qs;
    EXPECT_EQ(listed, 1);

    // Saved again elsewhere: read again by the name, exactly as written.
    study.Add(TTabsLayout::NewItem(u"cmt"_qs, {}, true, u"Notes"_qs, M(u"cmt")));
    study.SaveToIni(*GetConfigIni(), TTabsLayout::LayoutPrefix + u"Study"_qs);
    view->ReloadLayoutIfShown(u"study"_qs);
    // The saved set has two modules by now. One tab still means that "study" was not taken for
    // "Study" and nothing was read.
    EXPECT_EQ(view->TabModules().size(), 1);
    view->ReloadLayoutIfShown(u"Study"_qs);
    EXPECT_EQ(view->TabModules(), (QList<TModule*>{M(u"dct"), M(u"cmt")}));
}

TEST_F(BookViewCommandsTest, TopicsReadAgainReachTheTree) {
    Show(u"dct", 2);
    ASSERT_EQ(view->fmTopics->Model()->rowCount(), 3);
    // Written straight into the database, past the view, so the tree keeps its three rows until it
    // is told to read the topics again.
    sql_exec(M(u"dct")->Connection(), "insert into topics(id, subject, rel_order) values(9, 'Hope', 9)");
    view->ReloadModuleTopics(M(u"dct"));
    EXPECT_EQ(view->fmTopics->Model()->rowCount(), 4);
    // Reading again must keep the reader's topic and the tree's focus where they were, although
    // the rows are new.
    EXPECT_EQ(view->CurrentTopicId(), 2);
    EXPECT_EQ(view->fmTopics->FocusedTopic(), 2);
}

TEST_F(BookViewCommandsTest, TheSearchBoxListsAbbreviationsFirst) {
    // "pages" comes first on the bar and its title holds "ge".
    const TModules found = view->edtVolCandidates(u"ge"_qs);
    ASSERT_GE(found.size(), 2u);
    // "Gen" starts with the typed text, while "pages" has it in the middle and comes later
    // although its tab is first. The dictionary has a topic "Genealogy", but topics do not count
    // here.
    EXPECT_EQ(found[0], M(u"gen"));
    EXPECT_TRUE(ModuleInArray(M(u"pages"), found));
    EXPECT_FALSE(ModuleInArray(M(u"dct"), found));

    // A choice selects the module's tab.
    view->activateWindow();
    // The box changes its width with the focus, and a widget gets the focus only in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->edtVol->setFocus();
    EXPECT_EQ(view->edtVol->width(), 35);
    QTest::keyClicks(view->edtVol, u"ge"_qs);
    QTest::keyClick(view->edtVol, Qt::Key_Return);
    // The choice need not take effect within the key stroke, so the test waits for the module
    // instead of checking at once.
    EXPECT_TRUE(WaitFor([this] { return view->CurrentModule() == M(u"gen"); }));
    EXPECT_TRUE(view->edtVol->text().isEmpty());
    // The reader has the focus now, and the box its narrow width.
    EXPECT_EQ(view->edtVol->width(), 15);
}

TEST_F(BookViewCommandsTest, TheModuleMenuActsOnTheRightClickedModule) {
    RecordingManagement management;
    // Declared after the object it installs, so the hook is destroyed first and never outlives
    // what it points to.
    TScopedHook<IModuleManagement*> hook{SetModuleManagement, &management};
    std::vector<TModule*> changed;
    TBookViewEvents events;
    // Stands in for the program: it notes the module and has the view that sent the event refresh
    // its tab.
    events.OnModuleChanged = [&](IBookView* sender, TModule* module) {
        changed.push_back(module);
        static_cast<TFmBookView*>(sender)->RefreshModuleDisplay(module);
    };
    view->SetEvents(events);
    auto layout = std::make_unique<TTabsLayout>();
    layout->Add(TTabsLayout::NewItem(u"dct"_qs, {}, true, u"Nave"_qs, M(u"dct")));
    // An item without a module is a group. The two items after it name "G" as their parent, so
    // they share one button on the bar.
    layout->Add(TTabsLayout::NewItem(u"G"_qs, {}, true, u"Group"_qs, nullptr));
    layout->Add(TTabsLayout::NewItem(u"pages"_qs, u"G"_qs, true, u"Pg"_qs, M(u"pages")));
    layout->Add(TTabsLayout::NewItem(u"cmt"_qs, u"G"_qs, true, u"Notes"_qs, M(u"cmt")));
    view->ApplyLayout(std::move(layout));
    ASSERT_TRUE(view->SelectTab(M(u"cmt")));
    // The dictionary is made current last, so that the menu's module, the commentary, is a
    // different one. A command that used the current module would be caught.
    ASSERT_TRUE(view->SelectTab(M(u"dct")));
    QAction* group = nullptr;
    QAction* nave = nullptr;
    // The bar's actions are found by what their items hold, a group flag or a module, and not by
    // position.
    for (const TFmBookView::TTabItem* item : view->ListTabItems(false)) {
        if (item->Group)
            group = item->Action;
        if (item->Module == M(u"dct"))
            nave = item->Action;
    }
    ASSERT_TRUE(group && nave);

    // The group stands for the commentary checked in it last.
    view->CheckModuleTab(M(u"cmt"), nullptr);
    // For a group the handler has to choose one of several modules before it opens the menu.
    ASSERT_TRUE(view->tlbxModulesMouseDown(group, QPoint(10, 10)));
    EXPECT_EQ(TFmBookView::MenuModule(), M(u"cmt"));
    EXPECT_EQ(view->lblModuleOptions->text(), u"Options for [Notes]"_qs);
    view->popupModule->close();
    // The menu is closed already, as it is when a clicked command runs, so the module it was
    // opened for must outlast it.
    view->actBookProperties->trigger();
    EXPECT_EQ(management.Shown, std::vector<TModule*>{M(u"cmt")});
    EXPECT_EQ(changed, std::vector<TModule*>{M(u"cmt")});

    // A right click on the tab itself.
    QToolButton* button = view->TabBar().TabButton(nave);
    ASSERT_TRUE(button);
    // A press without a release, since the menu opens on the press.
    QTest::mousePress(button, Qt::RightButton);
    EXPECT_EQ(TFmBookView::MenuModule(), M(u"dct"));
    EXPECT_TRUE(view->popupModule->isVisible());
    EXPECT_EQ(view->edtBookAbbrev->text(), u"Nave"_qs);
    view->popupModule->close();

    // An empty abbreviation is refused; another one reaches the tab.
    EXPECT_FALSE(view->edtBookAbbrevAcceptText(QString()));
    EXPECT_EQ(M(u"dct")->Abbreviation(), u"Nave"_qs);
    EXPECT_TRUE(view->edtBookAbbrevAcceptText(u"N&V"_qs));
    EXPECT_EQ(M(u"dct")->Abbreviation(), u"N&V"_qs);
    // Qt reads a single & in an action's text as the mark of a shortcut key, so the tab doubles it
    // to show one. The two spaces belong to the tab's caption.
    EXPECT_EQ(nave->text(), u"N&&V  "_qs);

    // A module that goes is no longer the menu's.
    view->RemoveModuleTab(M(u"dct"));
    EXPECT_EQ(TFmBookView::MenuModule(), nullptr);
}

// ---- The reader's menu -----------------------------------------------------------------------

TEST_F(BookViewCommandsTest, MenuOffersWordOrSelection) {
    QStringList found;
    std::vector<TModule*> lookedUp;
    TBookViewEvents events;
    // The two find events write to one list, and the prefix tells the search in the Bible from the
    // one in modules.
    events.OnFind = [&found](IBookView*, const QString& text, TModule*) { found << text; };
    events.OnFindInBible = [&found](IBookView*, const QString& text) { found << u"Bible: "_qs + text; };
    events.OnLookup = [&lookedUp](IBookView*, TModule* module, int, const QString&, bool) {
        lookedUp.push_back(module);
    };
    view->SetEvents(events);
    Show(u"dct", 1);
    TRVDocument& document = view->reader->Document();
    ASSERT_GE(document.ItemCount(), 3);

    // Outside a selection: the caret goes there and the word is offered.
    view->reader->SetSelectionBounds(document, 1, 1, 1, 5);
    ASSERT_TRUE(view->PrepareReaderMenu(ItemPoint(0).x(), ItemPoint(0).y()));
    EXPECT_FALSE(view->reader->SelectionExists());
    EXPECT_EQ(view->MenuWord(), u"faith"_qs);
    EXPECT_TRUE(view->cmdFind->isEnabled());
    EXPECT_EQ(view->cmdFind->text(), u"Find \"faith\"..."_qs);
    EXPECT_EQ(view->cmdLookup->title(), u"Lookup \"faith\" in"_qs);
    EXPECT_EQ(view->cmdFindInBible->text(), u"Find \"faith\" in Bible..."_qs);
    // The dictionary is listed because it has a topic "Faith". The hint comes last and is an entry
    // of the menu too, so it appears in the list.
    EXPECT_EQ(Lookups(),
              (QStringList{u"Nave (Faith)"_qs, u"(press CTRL to use the current view, if possible)"_qs}));
    view->cmdLookup->actions().value(0)->trigger();
    EXPECT_EQ(lookedUp, std::vector<TModule*>{M(u"dct")});
    view->cmdFind->trigger();
    view->cmdFindInBible->trigger();
    EXPECT_EQ(found, (QStringList{u"faith"_qs, u"Bible: faith"_qs}));

    // Inside a selection of three lines: the selection, as one line.
    view->reader->SetSelectionBounds(document, 0, 1, 2, 8);
    ASSERT_TRUE(view->PrepareReaderMenu(ItemPoint(1).x(), ItemPoint(1).y()));
    EXPECT_TRUE(view->reader->SelectionExists());
    EXPECT_EQ(view->MenuWord(), u"faith  hope and love  charity"_qs);

    // A word no dictionary has: the hint alone.
    view->reader->Deselect();
    ASSERT_TRUE(view->PrepareReaderMenu(ItemPoint(2).x(), ItemPoint(2).y()));
    EXPECT_EQ(view->MenuWord(), u"charity"_qs);
    EXPECT_EQ(Lookups(), QStringList{u"(press CTRL to use the current view, if possible)"_qs});

    // Off every item: nothing to find.
    ASSERT_TRUE(view->PrepareReaderMenu(5, view->reader->viewport()->height() - 5));
    EXPECT_FALSE(view->cmdFind->isEnabled());
    EXPECT_EQ(view->cmdFind->text(), u"Find \"\"..."_qs);
}

TEST_F(BookViewCommandsTest, BookmarksOfOtherModulesAreOnlyListed) {
    Show(u"dct", 1);
    ASSERT_TRUE(view->PrepareReaderMenu(ItemPoint(0).x(), ItemPoint(0).y()));
    EXPECT_TRUE(view->cmdBookmark->isVisible());
    EXPECT_EQ(view->cmdBookmark->text(), u"Bookmarks..."_qs);
    // The number in the action's data is what the bookmark command passes on as its tag.
    EXPECT_EQ(view->cmdBookmark->data().toInt(), 0);
    // The view's own bookmark command runs unless another is set.
    EXPECT_TRUE(view->cmdBookmark->isEnabled());
    // Starts at -1 because 0 is a valid tag: without it a command that never ran would look like
    // one that passed 0.
    int asked = -1;
    view->ShowBookmarks = [&asked](TFmBookView*, int tag) { asked = tag; };
    // The menu is prepared again so that it is set up with the new handler in place.
    ASSERT_TRUE(view->PrepareReaderMenu(ItemPoint(0).x(), ItemPoint(0).y()));
    view->cmdBookmark->trigger();
    EXPECT_EQ(asked, 0);
}

TEST_F(BookViewCommandsTest, JumpToTheCommentsVerse) {
    std::vector<int> shown;
    TBookViewEvents events;
    // Notes the first verse asked for, or 0 for an empty request. A jump from a comment has no
    // reading plan session and names no volume.
    events.OnShowVerses = [&shown](IBookView*, const TVsRefArray& refs, const TReadingPlanSession* session,
                                   const TVolumePtr& volume) {
        EXPECT_EQ(session, nullptr);
        EXPECT_EQ(volume, nullptr);
        shown.push_back(refs.empty() ? 0 : int(refs.front().VerseIndex));
    };
    view->SetEvents(events);
    // A comment on a chapter leads to its first verse, and one on a whole book to verse 1 of
    // chapter 1.
    const struct {
        int Topic;
        TBCV Verse;
    } cases[] = {{3, MakeBCV(45, 8, 28)}, {2, MakeBCV(45, 8, 1)}, {1, MakeBCV(45, 1, 1)}};
    for (const auto& c : cases) {
        Show(u"cmt", c.Topic);
        // The update handler is called by hand; it sets the item's caption and visibility from the
        // topic on show.
        view->actJumpToVerseUpdate();
        EXPECT_TRUE(view->actJumpToVerse->isVisible()) << c.Topic;
        EXPECT_TRUE(view->actJumpToVerse->text().startsWith(u"Go to [Rom"_qs)) << c.Topic;
        // Leaves out whatever showing the topic may have reported, so the list holds the result of
        // the trigger alone.
        shown.clear();
        view->actJumpToVerse->trigger();
        EXPECT_EQ(shown, std::vector<int>{BCVToVerseIndex(c.Verse)}) << c.Topic;
    }
    // A dictionary topic belongs to no verse, so the item has nowhere to go and is hidden.
    Show(u"dct", 1);
    view->actJumpToVerseUpdate();
    EXPECT_FALSE(view->actJumpToVerse->isVisible());
}

TEST_F(BookViewCommandsTest, PrintShowsThePreviewOfTheTopic) {
    int previews = 0;
    // Replaces the preview with a counter, so no dialog opens and holds up the test.
    view->PrintPreview = [&previews](TRichView&) { ++previews; };
    ASSERT_TRUE(view->SelectTab(M(u"dct")));
    // An empty reader has nothing to print, and Print must not open a preview for it.
    view->reader->Clear();
    view->Print();
    EXPECT_EQ(previews, 0);
    // The topic is put back after the reader was emptied behind the view's back, which is why it
    // is displayed with dtForce.
    view->DisplayTopic(1, M(u"dct"), TFmBookView::dtForce);
    view->Print();
    EXPECT_EQ(previews, 1);
}

// ---- Pictures --------------------------------------------------------------------------------

TEST_F(BookViewCommandsTest, FittingNeedsTheModulesOrThePicturesAllowance) {
    Show(u"still", 1);
    // The module forbids fitting in its settings and this picture has no tag of its own, so
    // nothing allows it.
    AddPicture(40, 40);
    view->UpdateAutoResizeCommand();
    EXPECT_FALSE(view->cmdAutoResizeImages->isVisible());
    // One picture with its own allowance is enough to bring the command back, against the module's
    // setting.
    AddPicture(40, 40, "autosize=1");
    view->UpdateAutoResizeCommand();
    EXPECT_TRUE(view->cmdAutoResizeImages->isVisible());

    // A user module has its own commands instead.
    Show(u"mine", 1);
    // The same tag as before, so only the module's user flag makes the difference.
    AddPicture(40, 40, "autosize=1");
    view->UpdateAutoResizeCommand();
    EXPECT_FALSE(view->cmdAutoResizeImages->isVisible());
}

TEST_F(BookViewCommandsTest, AResizeFitsThePicturesOnce) {
    Show(u"dct", 1);
    // Much wider than the view, so there is something to fit. The reference stays in use after the
    // resize to read the fitted size.
    TRVPictureItem& picture = AddPicture(3000, 2000);
    view->UpdateAutoResizeCommand();
    ASSERT_TRUE(view->cmdAutoResizeImages->isVisible());
    ASSERT_TRUE(view->cmdAutoResizeImages->isChecked());
    int reformats = 0;
    // Counts the reformat messages on their way to the view. Returning false passes each event on,
    // so the view still acts on it and the counting changes nothing.
    struct TCounter : QObject {
        int* Count;
        explicit TCounter(int* count) : Count(count) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Type(QEvent::User + WM_OV_BKV_REFORMAT))
                ++*Count;
            return false;
        }
    } counter(&reformats);
    view->installEventFilter(&counter);
    view->resize(800, 450);
    // The reformat is a message of its own that follows the resize, so the event loop has to run
    // before the counter is read.
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_EQ(reformats, 1);
    // A Width of 0 stands for the picture's own size, so a value above 0 shows that the picture
    // was fitted.
    EXPECT_GT(picture.Width, 0);
    EXPECT_LT(picture.Width, view->reader->viewport()->width());
    // The reformat after it fits nothing again.
    QTest::qWait(50);
    EXPECT_EQ(reformats, 1);
    view->removeEventFilter(&counter);
}

// A picture whose own size its topic kept (RTF's \picw and \pich) is
// fitted from that size until its own comes, then fitted anew from its own:
// a PNG of 4 x 3 kept as 8000 x 6000 stayed at the size fitted from 8000 x
// 6000 (75 x 56 in a short view).
TEST_F(BookViewCommandsTest, APictureFittedFromAKeptSizeIsFittedAnewFromItsOwn) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // The picture is written to memory as a PNG, since the topic's RTF carries it as hexadecimal
    // text.
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    // Replaces the text of topic 3 before it is first shown. The kept size of 8000 x 6000 is far
    // from the real 4 x 3, so a width fitted from the one cannot be mistaken for the other.
    sql_exec(M(u"dct")->Connection(), Content(3, ("Before\\par {\\pict\\pngblip\\picw8000\\pich6000 " +
                                                  png.toHex().toStdString() + "}\\par After")
                                                     .c_str()));
    Show(u"dct", 3);
    TRVDocument& document = view->reader->Document();
    // Looks for the picture by its style, so the test does not rely on how the text around it is
    // split into items.
    int at = 0;
    while (at < document.ItemCount() && document.GetItemStyle(at) != rvsPicture)
        ++at;
    ASSERT_LT(at, document.ItemCount());
    const auto& picture = static_cast<const TRVPictureItem&>(document.GetItem(at));
    ASSERT_TRUE(view->cmdAutoResizeImages->isVisible() && view->cmdAutoResizeImages->isChecked());
    // Nothing but the kept size can give a width above 4 here, as the picture itself is 4 wide.
    EXPECT_GT(picture.Width, 4) << "fitted from the kept size at first";
    ASSERT_TRUE(WaitUntil([&] { return picture.Natural == QSize(4, 3); })) << "its own size comes";
    // The second wait is separate because the new fitting may come after the size does. A 4 x 3
    // picture needs no fitting, so both measures go back to 0.
    EXPECT_TRUE(WaitUntil([&] { return picture.Width == 0 && picture.Height == 0; })) << "shown at its own size";
}

TEST_F(BookViewCommandsTest, OriginalSizeAndFitToPageOfAUsersPicture) {
    Show(u"mine", 1);
    // Small enough for the page and with no size set. Both commands would change nothing, so they
    // are shown but disabled.
    AddPicture(30, 30);
    TRVDocument& document = view->reader->Document();
    const int last = document.ItemCount() - 1;
    ASSERT_TRUE(view->SetImageItem(&document, last));
    view->cmdImagePopup();
    EXPECT_TRUE(view->cmdImageOriginalSize->isVisible());
    EXPECT_FALSE(view->cmdImageOriginalSize->isEnabled());
    EXPECT_FALSE(view->cmdImageFitToPage->isEnabled());

    // At 4000 wide it does not fit the page, yet it still has its original size, so this time only
    // the fitting is enabled.
    auto& wide = static_cast<TRVPictureItem&>(AddPicture(4000, 100));
    const int wideItem = document.ItemCount() - 1;
    ASSERT_TRUE(view->SetImageItem(&document, wideItem));
    view->cmdImagePopup();
    EXPECT_FALSE(view->cmdImageOriginalSize->isEnabled());
    EXPECT_TRUE(view->cmdImageFitToPage->isEnabled());
    view->cmdImageFitToPage->trigger();
    EXPECT_GT(wide.Width, 0);
    EXPECT_LT(wide.Width, 4000);
    // Fitting a user's picture changes the topic itself, so the reader must count it as a change
    // to be saved.
    EXPECT_TRUE(view->reader->Modified());
    // The commands take their enabled state from the picture when the menu opens, so the handler
    // has to run again. After the fitting the two have changed places.
    view->cmdImagePopup();
    EXPECT_TRUE(view->cmdImageOriginalSize->isEnabled());
    EXPECT_FALSE(view->cmdImageFitToPage->isEnabled());
    view->cmdImageOriginalSize->trigger();
    // The original size is kept as 0 in both measures and not as 4000 x 100.
    EXPECT_EQ(wide.Width, 0);
    EXPECT_EQ(wide.Height, 0);

    // The allowance goes into the tag and is shown from it.
    view->cmdAutosizeImageClick(false);
    EXPECT_EQ(document.GetItemTag(wideItem), "autosize=0");
    view->cmdAutosizeImagePopup();
    EXPECT_TRUE(view->cmdAutosizeImageNever->isChecked());
    view->cmdAutosizeImageClick(std::nullopt);
    EXPECT_EQ(document.GetItemTag(wideItem), "");
    view->cmdAutosizeImagePopup();
    EXPECT_TRUE(view->cmdAutosizeImageFollowMod->isChecked());

    // Other modules have only the viewer.
    Show(u"dct", 1);
    AddPicture(30, 30);
    ASSERT_TRUE(view->SetImageItem(&view->reader->Document(), view->reader->Document().ItemCount() - 1));
    view->cmdImagePopup();
    EXPECT_FALSE(view->cmdImageOriginalSize->isVisible());
    EXPECT_FALSE(view->cmdAutosizeImage->menuAction()->isVisible());
}

// Each picture command of a user's topic is an edit of the reader: the
// user's next edit keeps it, and undo takes it back.
TEST_F(BookViewCommandsTest, PictureCommandsAreEditsOfTheReader) {
    // Each row gives the picture's state before and after one command. Three rows change the tag
    // and two the size, and both are checked in all rows, so a command that touches the other one
    // fails as well.
    const struct {
        const char* name;
        std::string tag; // of the picture before
        bool sized;      // the picture has a size of its own before
        std::function<void(TFmBookView&)> command;
        std::string tagAfter;
        bool sizedAfter;
    } cases[] = {
        {"fit to page", "", false, [](TFmBookView& v) { v.cmdImageFitToPage->trigger(); }, "", true},
        {"original size", "", true, [](TFmBookView& v) { v.cmdImageOriginalSize->trigger(); }, "", false},
        {"always", "", false, [](TFmBookView& v) { v.cmdAutosizeImageClick(true); }, "autosize=1", false},
        {"never", "autosize=1", false, [](TFmBookView& v) { v.cmdAutosizeImageClick(false); }, "autosize=0",
         false},
        {"as the module", "autosize=0", false, [](TFmBookView& v) { v.cmdAutosizeImageClick(std::nullopt); },
         "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(u"mine", 1);
        TRVPictureItem& added = AddPicture(4000, 100, c.tag);
        // Half the natural size, so there is a set size to go back from. It is written straight
        // into the item, and the layout has to be done again for it.
        if (c.sized) {
            added.Width = 2000;
            added.Height = 50;
            view->reader->Format();
        }
        TRichViewEdit& reader = *view->reader;
        // Taken after the picture was added and sized, so that undoing the command must lead back
        // to this state and not to the topic as it was read.
        const std::string before = DumpPart(reader.Document());
        const int picture = reader.Document().ItemCount() - 1;
        ASSERT_TRUE(view->SetImageItem(&reader.Document(), picture));
        // Sets the commands' enabled state for this picture. A trigger on a disabled action does
        // nothing.
        view->cmdImagePopup();
        c.command(*view);

        // The user types on.
        SetLinearCaretPos(reader, 0);
        QTest::keyClicks(reader.focusProxy(), u"x"_qs);
        const TRVDocument& after = reader.Document();
        // The picture is looked up again by its place, because the edits may have put another item
        // object there than the one added.
        const auto& shown = static_cast<const TRVPictureItem&>(after.GetItem(after.ItemCount() - 1));
        EXPECT_EQ(after.GetItemTag(after.ItemCount() - 1), c.tagAfter);
        // "Has a size of its own" means a width between 0 and the natural 4000. After "original
        // size" the width is 0, so the result is false.
        EXPECT_EQ(shown.Width > 0 && shown.Width < 4000, c.sizedAfter) << shown.Width;
        EXPECT_TRUE(reader.Modified());

        reader.Undo(); // the typing
        // The second step takes back the picture command. If the command had made no undo step,
        // the text would still differ from the dump.
        reader.Undo();
        EXPECT_EQ(DumpPart(reader.Document()), before);
    }
}

TEST_F(BookViewCommandsTest, ThePictureButtonComesOverAPicture) {
    Show(u"dct", 1);
    AddPicture(60, 60);
    const int picture = view->reader->Document().ItemCount() - 1;
    // The handler gets the position directly, so the test does not depend on where the real mouse
    // is. Over text no button may come.
    view->readerMouseMove(Qt::NoButton, ItemPoint(0).x(), ItemPoint(0).y());
    EXPECT_FALSE(view->cmdImgView->isVisible());
    view->readerMouseMove(Qt::NoButton, ItemPoint(picture).x(), ItemPoint(picture).y());
    ASSERT_TRUE(view->cmdImgView->isVisible());
    // The timer runs from the moment the button shows.
    EXPECT_TRUE(view->tmrImageButton->isActive());
    // The reader's menu has the picture's items too.
    ASSERT_TRUE(view->PrepareReaderMenu(ItemPoint(picture).x(), ItemPoint(picture).y()));
    EXPECT_TRUE(view->cmdImage->menuAction()->isVisible());
    ASSERT_TRUE(view->PrepareReaderMenu(ItemPoint(0).x(), ItemPoint(0).y()));
    EXPECT_FALSE(view->cmdImage->menuAction()->isVisible());
    // A resize or another topic takes the button away.
    view->readerMouseMove(Qt::NoButton, ItemPoint(picture).x(), ItemPoint(picture).y());
    view->resize(820, 480);
    // Lets what the resize has posted arrive before the button is looked at.
    QApplication::processEvents();
    EXPECT_FALSE(view->cmdImgView->isVisible());
    view->readerMouseMove(Qt::NoButton, ItemPoint(picture).x(), ItemPoint(picture).y());
    view->DisplayTopic(2, M(u"dct"), 0);
    EXPECT_FALSE(view->cmdImgView->isVisible());
}

TEST_F(BookViewCommandsTest, ADoubleClickShowsThePictureInTheViewer) {
    RecordingTools tools;
    TScopedHook<IStudyTools*> hook{SetStudyTools, &tools};
    Show(u"dct", 1);
    // Two pictures of different widths, so the record shows which of them was opened.
    AddPicture(30, 30);
    AddPicture(60, 30);
    TRVDocument& document = view->reader->Document();
    const int second = document.ItemCount() - 1;
    QTest::mouseDClick(view->reader->viewport(), Qt::LeftButton, {}, ItemPoint(second));
    ASSERT_EQ(tools.Pictures.size(), 1u);
    // The natural width 60 names the second picture, 1 is the topic, and 2 is the picture's number
    // in it, counted from 1.
    EXPECT_EQ(tools.Pictures[0], (std::array<int, 3>{60, 1, 2}));
    // Elsewhere than on a picture: nothing.
    QTest::mouseDClick(view->reader->viewport(), Qt::LeftButton, {}, ItemPoint(0));
    EXPECT_EQ(tools.Pictures.size(), 1u);
    // The picture's menu item too.
    ASSERT_TRUE(view->SetImageItem(&document, second));
    view->cmdImageView->trigger();
    EXPECT_EQ(tools.Pictures.size(), 2u);
}

} // namespace
