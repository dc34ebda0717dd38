/*
 * Checks the topics tree of the book view from its plain rules up to real drags between modules.
 * The first tests call the rule functions with tables of facts and need no window or module. The
 * later ones share a fixture that makes a book, a dictionary and a commentary on disk; a test
 * loads a module's topic list, gives the module to a frame and then reads the frame's model or
 * calls its drop method. Outcomes are read back from the modules as well as from the tree, and
 * message boxes are answered by a recorder declared in the test.
 */
#include "bookview/TopicsTreeRules.h"
#include "bookview/uFmBookTopics.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/sql/ovSQLite3.h"
#include "platform/richtext/RVDocument.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/support/RecordedBoxes.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace TopicsTreeRules;

namespace {

// ---- Rules --------------------------------------------------------------------------------

TEST(TopicsTreeRules, CommentaryCaptionsArePaddedByTheirTrailingBlanks) {
    struct Case {
        const char* caption;
        bool commentary;
        const char* shown;
    };
    // The number of trailing blanks sets the indent: n blanks become 2n blanks on both sides.
    // "Romans 1:1  " has two, so it gains four in front and ends in four; "Romans 1 " has one and
    // gets two and two. Without the commentary flag the same caption comes back untouched.
    const Case cases[] = {
        {"Romans 1:1  ", true, "    Romans 1:1    "},
        {"Romans 1 ", true, "  Romans 1  "},
        {"Romans", true, "Romans"},
        {"Romans 1:1  ", false, "Romans 1:1  "},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodeText(QString::fromUtf8(c.caption), c.commentary), QString::fromUtf8(c.shown))
            << c.caption;
    EXPECT_EQ(ChildCountText(3), u"[3]"_qs);
    // A topic without children gets an empty text and not "[0]", so leaves show no count at all.
    EXPECT_EQ(ChildCountText(0), QString());
}

// Rules overlap in several rows, and those rows fix which one wins. Missing content beats the bold
// of a parent, and a group is italic and grey even where its caption, "Romans 2 " with one
// trailing blank, would make it a bold chapter. A commentary branch of verses stays plain although
// it has children, unlike a dictionary parent.
TEST(TopicsTreeRules, CaptionStyles) {
    using C = TCaptionColor;
    struct Case {
        const char* name;
        TNodeFacts node;
        TCaptionStyle style;
    };
    const Case cases[] = {
        {"dictionary topic", {.Caption = u"Abel"_qs}, {}},
        {"dictionary parent", {.HasChildren = true, .Caption = u"Abel"_qs}, {.Bold = true}},
        {"empty topic", {.HasChildren = true, .HasContent = false, .Caption = u"Abel"_qs}, {.Italic = true}},
        {"group",
         {.Level = 1, .HasChildren = true, .Group = true, .Caption = u"A"_qs},
         {.Italic = true, .Color = C::Grey}},
        {"flat commentary: verse", {.Commentary = true, .Caption = u"Romans 1:1  "_qs}, {}},
        {"flat commentary: chapter", {.Commentary = true, .Caption = u"Romans 1 "_qs}, {.Bold = true}},
        {"flat commentary: book",
         {.Commentary = true, .Caption = u"Romans"_qs},
         {.Bold = true, .Color = C::Blue}},
        {"tree commentary: verses",
         {.Commentary = true, .Level = 1, .HasChildren = true, .Caption = u"Romans 1:1-3  "_qs},
         {}},
        {"tree commentary: chapter",
         {.Commentary = true, .Level = 1, .Caption = u"Romans 1 "_qs},
         {.Bold = true, .Color = C::Black}},
        {"tree commentary: book",
         {.Commentary = true, .Level = 1, .Caption = u"Romans"_qs},
         {.Bold = true, .Color = C::Blue}},
        {"tree commentary: missing chapter",
         {.Commentary = true, .Level = 2, .Group = true, .Caption = u"Romans 2 "_qs},
         {.Italic = true, .Color = C::Grey}},
        {"tree commentary: empty verse",
         {.Commentary = true, .Level = 2, .HasContent = false, .Caption = u"Romans 2:1"_qs},
         {.Italic = true}},
    };
    // Fields that a row leaves out keep the defaults of the style type and are still compared, so
    // a style that is bold by mistake fails even where the row names only a colour.
    for (const Case& c : cases) {
        const TCaptionStyle style = CaptionStyle(c.node);
        EXPECT_EQ(style.Bold, c.style.Bold) << c.name;
        EXPECT_EQ(style.Italic, c.style.Italic) << c.name;
        EXPECT_EQ(style.Color, c.style.Color) << c.name;
    }
}

// The answer depends on the kind of the target first and on the mark second. A dictionary takes
// topics beside a topic or nowhere in particular, but not onto one; a commentary looks at whether
// the drag stays in its own tree; a book refuses a topic dropped into the branch being dragged. In
// the last row the kind is a reading plan, which is refused elsewhere, yet the drop is accepted
// because there is no module to object.
TEST(TopicsTreeRules, WhichDropsAreAccepted) {
    using K = TModuleKind;
    using M = TDropMark;
    struct Case {
        const char* name;
        TDropQuery query;
        bool accepted;
    };
    const Case cases[] = {
        {"dictionary, onto a topic", {.Target = K::Dictionary, .Mark = M::OnNode}, false},
        {"dictionary, above a topic", {.Target = K::Dictionary, .Mark = M::Above}, true},
        {"dictionary, below a topic", {.Target = K::Dictionary, .Mark = M::Below}, true},
        {"dictionary, nowhere", {.Target = K::Dictionary, .Mark = M::Nowhere}, true},
        {"commentary, same tree", {.Target = K::Commentary, .SameTree = true, .Mark = M::Below}, false},
        {"commentary, other tree", {.Target = K::Commentary, .Mark = M::OnNode}, true},
        {"book, onto a topic", {.Target = K::Book, .SameTree = true, .Mark = M::OnNode}, true},
        {"book, onto its own branch",
         {.Target = K::Book, .SameTree = true, .Mark = M::OnNode, .OntoDraggedBranch = true},
         false},
        {"media, onto a topic", {.Target = K::Media, .Mark = M::OnNode}, true},
        {"reading plan", {.Target = K::ReadingPlan, .Mark = M::Nowhere}, false},
        {"not the user's module", {.Target = K::Book, .TargetIsUserModule = false, .Mark = M::Below}, false},
        {"no module", {.HasModule = false, .Target = K::ReadingPlan}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceptsDrop(c.query), c.accepted) << c.name;
}

TEST(TopicsTreeRules, MoveCopyAttachAndCursor) {
    // The arguments are "same tree" and "Ctrl held", and the drop moves when exactly one of them
    // is true. Dragging within a tree moves and Ctrl turns that into a copy; dragging to another
    // tree copies and Ctrl turns that into a move.
    EXPECT_TRUE(DropMoves(true, false));
    EXPECT_FALSE(DropMoves(true, true));
    EXPECT_FALSE(DropMoves(false, false));
    EXPECT_TRUE(DropMoves(false, true));
    EXPECT_EQ(AttachModeFor(TDropMark::OnNode), TAttachMode::FirstChild);
    EXPECT_EQ(AttachModeFor(TDropMark::Below), TAttachMode::After);
    EXPECT_EQ(AttachModeFor(TDropMark::Above), TAttachMode::Before);
    // A drop that hits no topic shares its mode with a drop above one, so the mode alone can't
    // tell the two apart.
    EXPECT_EQ(AttachModeFor(TDropMark::Nowhere), TAttachMode::Before);
    EXPECT_FALSE(ShowsCopyCursor(true, true));
    EXPECT_TRUE(ShowsCopyCursor(true, false));
    EXPECT_TRUE(ShowsCopyCursor(false, true));
}

// ---- Model and frame over modules ------------------------------------------------------------

class TopicsTreeTest : public BookViewFixture {
protected:
    // The test framework calls just this override, so the base set-up has to be called by hand.
    // Topic ids follow the position in Subjects, counted from 1, and the SQL relies on that when
    // it hangs topics under their parents.
    void SetUp() override {
        BookViewFixture::SetUp();
        // A book: Acts (1) holds Introduction (2) and Acts 1 (3), which holds
        // Grace (4); Romans (5) stands alone and has no content.
        OpenModules({
            {.Name = u"bk"_qs,
             .Kind = TModuleKind::Book,
             .Subjects = {"Acts", "Introduction", "Acts 1", "Grace", "Romans"},
             .Sql = "update topics set pid=1 where id in (2,3); update topics set pid=3 where id=4;"
                    "delete from content where topic_id=5;"},
            {.Name = u"nave"_qs, .Subjects = {"Abel", "Abraham", "Babel"}, .Config = {{"user", "0"}}},
            {.Name = u"cmt"_qs,
             .Kind = TModuleKind::Commentary,
             .Comments = {{45, 0, 0, 0}, {45, 1, 0, 0}, {45, 1, 1, 1}}},
        });
        bk = Module(u"bk"_qs);
        nave = Module(u"nave"_qs);
        // A fatal failure in the set-up keeps the test body from running, so the tests can use
        // both pointers without checking them again.
        ASSERT_TRUE(bk && nave);
    }

    // A user module made by the program's module creator.
    template <class TKind>
    std::unique_ptr<TKind> NewModule(const QString& name, const std::vector<QString>& subjects) {
        // The caller owns the result, while a frame is handed a bare pointer to it. Tests
        // therefore declare the module before the frame, so that the frame is destroyed first.
        TNewModuleInfo info;
        info.Title = name;
        info.Abbreviation = name;
        info.ContentType = "rtf";
        QDir().mkpath(Program(u"User"_qs));
        auto module = TKind::CreateNew(Program(u"User/"_qs + name + u".ovm"_qs), info);
        for (const QString& subject : subjects)
            module->AddTopic(subject, "{\\rtf1 " + subject.toStdString() + "}", subject, 0, false, false, {});
        // Level 0 gives the flat list. A test that needs a hierarchy or groups has to load the
        // list again with another level before it passes the module to a frame.
        module->LoadTopicList(0);
        return module;
    }
    // Needs its own helper because the commentary's creator takes separate arguments and no info
    // record. The new commentary starts without any comment.
    std::unique_ptr<TCommentary> NewCommentary(const QString& name) {
        QDir().mkpath(Program(u"User"_qs));
        auto module = TCommentary::CreateNew(Program(u"User/"_qs + name + u".ovm"_qs), name, {}, {}, "rtf");
        module->LoadTopicList(0);
        return module;
    }
    // Lists one level only, the direct children of the parent in their current order; parent 0
    // stands for the top level. Deeper topics need a second call with their parent's id.
    static QStringList Captions(const TModule& module, int parent = 0) {
        QStringList captions;
        for (int i = 0; i < module.GetChildTopicCount(parent); ++i)
            captions << module.GetTopicCaption(module.GetChildTopicId(parent, i));
        return captions;
    }
    // Returns the first match in tree order, or 0 if there is none. Once a topic has been copied
    // within its module the caption is no longer unique, so ids have to be fetched before the copy
    // is made.
    static int TopicNamed(const TModule& module, const QString& caption) {
        for (const int id : module.GetTopicIdsInTreeOrder())
            if (module.GetTopicCaption(id) == caption)
                return id;
        return 0;
    }

    // Both belong to the module manager, which the fixture frees on tear-down; tests must not
    // delete them.
    TModule* bk = nullptr;
    TModule* nave = nullptr;
};

TEST_F(TopicsTreeTest, TheModelShowsTheHierarchyWithItsCounts) {
    bk->LoadTopicList(TopicHierarchyLevel);
    TfmBookTopics frame;
    frame.LoadModule(bk);
    const TTopicsModel& model = *frame.Model();
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex acts = model.index(0, 0);
    EXPECT_EQ(acts.data().toString(), u"Acts"_qs);
    // The count covers direct children only: Acts has Introduction and Acts 1, and Grace, one
    // level further down, is not added.
    EXPECT_EQ(acts.data(TTopicsModel::ChildCountRole).toString(), u"[2]"_qs);
    EXPECT_TRUE(acts.data(Qt::FontRole).value<QFont>().bold());
    ASSERT_EQ(model.rowCount(acts), 2);
    const QModelIndex chapter = model.index(1, 0, acts);
    EXPECT_EQ(chapter.data().toString(), u"Acts 1"_qs);
    EXPECT_EQ(chapter.data(TTopicsModel::ChildCountRole).toString(), u"[1]"_qs);
    const QModelIndex grace = model.index(0, 0, chapter);
    EXPECT_EQ(grace.data().toString(), u"Grace"_qs);
    EXPECT_EQ(grace.data(TTopicsModel::ChildCountRole).toString(), QString());
    // The way up must match the way down: parent() has to give back the very index that the child
    // was asked from, or the view loses track of its branches.
    EXPECT_EQ(model.parent(grace), chapter);
    EXPECT_EQ(model.parent(chapter), acts);
    // Romans has no content: italic, not bold.
    const QFont romans = model.index(1, 0).data(Qt::FontRole).value<QFont>();
    EXPECT_TRUE(romans.italic());
    EXPECT_FALSE(romans.bold());
    // Nothing is copied: the tree follows the module's own list.
    bk->UnloadTopics();
    EXPECT_EQ(model.index(0, 0).data().toString(), QString());
}

TEST_F(TopicsTreeTest, GroupedDictionaryAndCommentaryTree) {
    nave->LoadTopicList(1);
    TfmBookTopics frame;
    frame.LoadModule(nave);
    const TTopicsModel& model = *frame.Model();
    // Level 1 groups on the first letter, so three topics become two rows: A with Abel and
    // Abraham, and B with Babel.
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex groupA = model.index(0, 0);
    EXPECT_EQ(groupA.data(TTopicsModel::ChildCountRole).toString(), u"[2]"_qs);
    EXPECT_EQ(groupA.data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
    EXPECT_EQ(model.index(1, 0, groupA).data().toString(), u"Abraham"_qs);

    TModule* cmt = Module(u"cmt"_qs);
    cmt->LoadTopicList(0);
    frame.LoadModule(cmt);
    ASSERT_EQ(frame.Model()->rowCount(), 3);
    // A verse's caption ends in two blanks, a chapter's in one; a book
    // stands out in blue.
    const QString book = frame.Model()->index(0, 0).data().toString();
    EXPECT_FALSE(book.startsWith(u' '));
    EXPECT_EQ(frame.Model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(frame.Model()->index(1, 0).data().toString(), u"  "_qs + book + u" 1  "_qs);
    EXPECT_TRUE(frame.Model()->index(2, 0).data().toString().startsWith(u"    "_qs + book + u" 1"_qs));
    EXPECT_FALSE(frame.Model()->index(2, 0).data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(TopicsTreeTest, SelectTopicOpensAnUnexpandedBranch) {
    bk->LoadTopicList(TopicHierarchyLevel);
    TfmBookTopics frame;
    frame.resize(200, 300);
    frame.show();
    frame.LoadModule(bk);
    // Closes every branch first, so that the expanded state checked below can only come from
    // SelectTopic. Grace (4) lies in Acts 1 (3), which lies in Acts (1), and both have to open.
    frame.CollapseAll();
    frame.SelectTopic(4);
    EXPECT_EQ(frame.FocusedTopic(), 4);
    EXPECT_EQ(frame.SelectedTopics(), QList<int>{4});
    EXPECT_TRUE(frame.vt->isExpanded(frame.Model()->IndexOfTopic(3)));
    EXPECT_TRUE(frame.vt->isExpanded(frame.Model()->IndexOfTopic(1)));
    // Unknown ids change nothing.
    frame.SelectTopic(99);
    EXPECT_EQ(frame.FocusedTopic(), 4);
}

TEST_F(TopicsTreeTest, HoveredTopicsGoToTheSharedPopup) {
    FakeHoverPopup popup;
    popup.showable = true;
    // The registered function hands out the address of a local object. It has to be withdrawn at
    // the end of the test, before that object goes out of scope.
    RegisterHoverPopup([&popup] { return &popup; });
    nave->LoadTopicList(0);
    TfmBookTopics frame;
    frame.resize(200, 300);
    frame.show();
    frame.LoadModule(nave);
    // Lets the pending show and layout events run, since the mouse positions are taken from the
    // rectangles of the rows.
    QApplication::processEvents();
    QTreeView& view = *frame.vt;
    // Sends the move straight to the viewport, four pixels inside the row's top left corner, with
    // no button down, so the result does not depend on the real mouse.
    const auto moveTo = [&view](int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint point = view.visualRect(view.model()->index(row, 0)).topLeft() + QPoint(4, 4);
        QMouseEvent move(QEvent::MouseMove, QPointF(point), view.viewport()->mapToGlobal(QPointF(point)),
                         Qt::NoButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(view.viewport(), &move);
    };
    moveTo(1);
    ASSERT_EQ(popup.shownFor, std::vector<QWidget*>{&view});
    // The key is the topic's id and not its row: row 1 is Abraham, whose id is 2.
    EXPECT_EQ(popup.content.Key, 2);
    EXPECT_EQ(popup.content.Module, nave);
    EXPECT_EQ(popup.kinds, std::vector<THoverContentKind>{THoverContentKind::Book});
    EXPECT_GT(popup.reader->Document().ItemCount(), 0);
    // The topic it shows already is not filled again.
    moveTo(1);
    EXPECT_EQ(popup.shownFor.size(), 1u);
    // Hover mode 2 wants Ctrl held.
    frame.SetHoverMode(2);
    // Goes to another row on purpose. On row 1 the popup would stay unfilled anyway because it
    // shows that topic already; on row 0 only the missing Ctrl can explain it.
    moveTo(0);
    EXPECT_EQ(popup.shownFor.size(), 1u);
    ForgetHoverPopup(&popup);
    RegisterHoverPopup(nullptr);
}

// ---- Dropping ------------------------------------------------------------------------------

TEST_F(TopicsTreeTest, ABookTopicNamingABookBecomesItsComment) {
    bk->LoadTopicList(TopicHierarchyLevel);
    auto notes = NewCommentary(u"notes"_qs);
    TfmBookTopics source;
    TfmBookTopics target;
    source.LoadModule(bk);
    target.LoadModule(notes.get());
    int dropped = 0;
    target.OnDnDOccured = [&](TfmBookTopics*, TfmBookTopics* from, TfmBookTopics* to, TModule* fromModule,
                              TModule* toModule) {
        ++dropped;
        EXPECT_EQ(from, &source);
        EXPECT_EQ(to, &target);
        EXPECT_EQ(fromModule, bk);
        EXPECT_EQ(toModule, notes.get());
    };
    RecordedBoxes boxes;
    // Target 0 with the mark Nowhere names no place in the tree; the comment's place comes from
    // the subject "Romans", read as a verse reference. The last argument asks for a copy.
    ASSERT_TRUE(target.DropTopics(source, {5}, 0, TDropMark::Nowhere, false));
    EXPECT_TRUE(boxes.Texts.isEmpty());
    // Chapter 0 and verse 0 stand for the book as a whole, and a result of 0 means that no comment
    // has that range.
    const int made = notes->FindTopicByRange({MakeBCV(45, 0, 0), 0});
    EXPECT_NE(made, 0);
    EXPECT_EQ(dropped, 1);
    // The copy is the commentary's, the book keeps its topic.
    EXPECT_TRUE(bk->TopicExists(5));
    EXPECT_EQ(target.Model()->rowCount(), 1);
}

TEST_F(TopicsTreeTest, AnUnconvertibleSubjectAsksAndDeselectsItsParents) {
    bk->LoadTopicList(TopicHierarchyLevel);
    auto notes = NewCommentary(u"notes"_qs);
    TfmBookTopics source;
    TfmBookTopics target;
    source.LoadModule(bk);
    target.LoadModule(notes.get());
    source.SelectTopics({1, 5});
    RecordedBoxes boxes;
    boxes.Answers = {IDYES};
    // Acts holds "Introduction" and "Grace", which name no verses: Acts
    // stays behind with them, asked once.
    ASSERT_TRUE(target.DropTopics(source, {1, 5}, 0, TDropMark::Nowhere, false));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0], GetMessageText("rc_bookview_dnd_cannot_convert"));
    // The drop changes the selection in the source tree: Acts was selected before and is gone now,
    // so only what was really copied stays selected.
    EXPECT_EQ(source.SelectedTopics(), QList<int>{5});
    EXPECT_EQ(notes->FindTopicByRange({MakeBCV(44, 0, 0), 0}), 0);
    EXPECT_NE(notes->FindTopicByRange({MakeBCV(45, 0, 0), 0}), 0);

    // No: nothing at all.
    RecordedBoxes refuse;
    source.SelectTopics({1});
    EXPECT_FALSE(target.DropTopics(source, {1}, 0, TDropMark::Nowhere, false));
    EXPECT_EQ(refuse.Texts.size(), 1);
    EXPECT_EQ(notes->FindTopicByRange({MakeBCV(44, 0, 0), 0}), 0);
}

TEST_F(TopicsTreeTest, OverwritingCommentsAsksFirst) {
    TModule* cmt = Module(u"cmt"_qs);
    cmt->LoadTopicList(0);
    auto notes = NewCommentary(u"notes"_qs);
    // Puts a comment on the same verse as the commentary's third row, book 45, chapter 1, verse 1,
    // so that exactly one comment is in the way.
    notes->AddTopicForRange({MakeBCV(45, 1, 1), 0});
    TfmBookTopics source;
    TfmBookTopics target;
    source.LoadModule(cmt);
    target.LoadModule(notes.get());
    const int verse = cmt->GetChildTopicId(0, 2);
    RecordedBoxes boxes;
    EXPECT_FALSE(target.DropTopics(source, {verse}, 0, TDropMark::Nowhere, false));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(u"1 existing comments"_qs)) << boxes.Texts[0].toStdString();
    // The second button is the default, so pressing Enter at once does not choose the first one.
    EXPECT_TRUE(boxes.Flags[0] & MB_DEFBUTTON2);
}

TEST_F(TopicsTreeTest, AnErrorWithUndoRollsBothModulesBack) {
    auto from = NewModule<TDictionary>(u"from"_qs, {u"Good"_qs, u"Bad"_qs});
    auto to = NewModule<TDictionary>(u"to"_qs, {u"Kept"_qs});
    // Makes the database itself refuse one subject, which lets the drop fail in the middle of its
    // work. "Bad" has to come second in the dragged list: with it first, nothing would have been
    // done yet that could be undone.
    sql_exec(to->Connection(), "create trigger refuse before insert on topics when new.subject='Bad' "
                               "begin select raise(abort, 'refused'); end;");
    TfmBookTopics source;
    TfmBookTopics target;
    source.LoadModule(from.get());
    target.LoadModule(to.get());
    RecordedBoxes boxes;
    boxes.Answers = {IDYES};
    const int good = TopicNamed(*from, u"Good"_qs);
    const int bad = TopicNamed(*from, u"Bad"_qs);
    EXPECT_FALSE(target.DropTopics(source, {good, bad}, 0, TDropMark::Nowhere, true));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(u"Failed to add topic"_qs)) << boxes.Texts[0].toStdString();
    // Good was copied and taken from its module before Bad failed: both undone.
    EXPECT_EQ(Captions(*to), QStringList{u"Kept"_qs});
    EXPECT_EQ(Captions(*from), (QStringList{u"Good"_qs, u"Bad"_qs}));
    // The trees must agree with the restored modules too, not just the modules with their files.
    EXPECT_EQ(target.Model()->rowCount(), 1);
    EXPECT_EQ(source.Model()->rowCount(), 2);
}

TEST_F(TopicsTreeTest, CopiesInOneDictionaryKeepTheirOrder) {
    auto dct = NewModule<TDictionary>(u"dct"_qs, {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs});
    TfmBookTopics frame;
    frame.LoadModule(dct.get());
    const int a = TopicNamed(*dct, u"A"_qs);
    const int b = TopicNamed(*dct, u"B"_qs);
    const int d = TopicNamed(*dct, u"D"_qs);
    frame.SelectTopics({a, b});
    // Ctrl held within one tree: a copy, placed below D.
    ASSERT_TRUE(frame.DropTopics(frame, {a, b}, d, TDropMark::Below, DropMoves(true, true)));
    EXPECT_EQ(Captions(*dct), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"A"_qs, u"B"_qs}));
    // Above C: the copies stand together in their order, also once reloaded.
    const int c = TopicNamed(*dct, u"C"_qs);
    ASSERT_TRUE(frame.DropTopics(frame, {a, b}, c, TDropMark::Above, false));
    // Loading the list again shows that the order was stored, and not merely kept in the list in
    // memory.
    dct->LoadTopicList(0);
    EXPECT_EQ(Captions(*dct),
              (QStringList{u"A"_qs, u"B"_qs, u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"A"_qs, u"B"_qs}));
    // A plain drag moves: D goes to the top.
    ASSERT_TRUE(frame.DropTopics(frame, {d}, a, TDropMark::Above, DropMoves(true, false)));
    dct->LoadTopicList(0);
    EXPECT_EQ(Captions(*dct).first(), u"D"_qs);
    // Six topics and two more copies make eight. A ninth would mean that D was copied to the top
    // and also left in its old place.
    EXPECT_EQ(Captions(*dct).size(), 8);
}

TEST_F(TopicsTreeTest, MovingOutOfAModuleNotTheUsersCopies) {
    nave->LoadTopicList(0);
    auto mine = NewModule<TDictionary>(u"mine"_qs, {});
    TfmBookTopics source;
    TfmBookTopics target;
    source.LoadModule(nave);
    target.LoadModule(mine.get());
    const int abel = TopicNamed(*nave, u"Abel"_qs);
    // Asks for a move, but the source is marked as not the user's own, so Abel is copied and also
    // stays where it was.
    ASSERT_TRUE(target.DropTopics(source, {abel}, 0, TDropMark::Nowhere, true));
    EXPECT_TRUE(nave->TopicExists(abel));
    EXPECT_EQ(Captions(*mine), QStringList{u"Abel"_qs});
    const int copy = TopicNamed(*mine, u"Abel"_qs);
    // Missing content turns into an empty array here, so it fails the comparison instead of
    // throwing.
    EXPECT_EQ(mine->ReadTopicContent(copy, false).value_or(QByteArray()), QByteArray("{\\rtf1 Abel}"));
    // Nothing lands in a module the user did not make.
    EXPECT_FALSE(source.DropTopics(target, {copy}, 0, TDropMark::Nowhere, false));
}

TEST_F(TopicsTreeTest, BookTopicsMoveWithTheirBranches) {
    auto book = NewModule<TBook>(u"mybook"_qs, {u"One"_qs, u"Two"_qs, u"Three"_qs});
    // The helper loaded the flat list; nesting shows only after this second load, which has to
    // come before the frame gets the module.
    book->LoadTopicList(TopicHierarchyLevel);
    TfmBookTopics frame;
    frame.LoadModule(book.get());
    const int one = TopicNamed(*book, u"One"_qs);
    const int two = TopicNamed(*book, u"Two"_qs);
    const int three = TopicNamed(*book, u"Three"_qs);
    // Three under Two, then Two (with Three) under One as its first child.
    ASSERT_TRUE(frame.DropTopics(frame, {three}, two, TDropMark::OnNode, true));
    // Only Two is named in the drag. That Three is still found under it afterwards shows that a
    // branch moves as a whole.
    ASSERT_TRUE(frame.DropTopics(frame, {two}, one, TDropMark::OnNode, true));
    EXPECT_EQ(Captions(*book), QStringList{u"One"_qs});
    EXPECT_EQ(Captions(*book, one), QStringList{u"Two"_qs});
    EXPECT_EQ(Captions(*book, two), QStringList{u"Three"_qs});
    // One onto its own grandchild: refused, nothing changes.
    EXPECT_FALSE(frame.DropTopics(frame, {one}, three, TDropMark::OnNode, true));
    EXPECT_EQ(Captions(*book), QStringList{u"One"_qs});
    // A dictionary grouped on initials takes no drops.
    auto grouped = NewModule<TDictionary>(u"grouped"_qs, {u"Alpha"_qs});
    grouped->LoadTopicList(1);
    TfmBookTopics target;
    target.LoadModule(grouped.get());
    RecordedBoxes boxes;
    EXPECT_FALSE(target.DropTopics(frame, {two}, 0, TDropMark::Nowhere, false));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0], GetMessageText("rc_bookview_dnd_dct_groupinitials"));
}

} // namespace
