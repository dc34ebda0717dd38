// Topic editing in the book view on the user's own modules, made as the
// program makes them: comments typed and saved, a save the file refuses,
// verse references moved, topics deleted, and the topic entry dialogs.

#include "bibleview/TVerseSelectEdit.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmNewComment.h"
#include "bookview/uFrmNewDctEntry.h"
#include "bookview/uFrmUpdateSubject.h"
#include "foundation/sql/ovSQLite3.h"
#include "markup/ui/frmFindDialogEx.h"
#include "markup/ui/ovRvActionsFind.h"
#include "platform/docking/DockablePanel.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVParaDialogs.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/support/PictureWait.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SlowPictures.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives one book view through its own commands against three freshly made user modules (a
// dictionary, a book and a commentary) and checks the page, the module's database and the message
// boxes afterwards. A typical test selects a module's tab, displays or creates a topic, types over
// it, runs a command and then reads the result back from the page or by SQL from the module's
// file. Nothing waits for a user: dialogs are answered through the view's ExecDialog hook, held
// keys come from the fixture, and RecordedBoxes collects the messages. A topic must be on show and
// writable before text is typed, because the typing helper asserts it.
const TBCV JohnNext = MakeBCV(43, 3, 17);
// Where comments are moved, 3:17 is the verse already taken and this one is the free target.
const TBCV JohnAfterNext = MakeBCV(43, 3, 18);

// Holds the program setup, the view and the helpers the tests share. The module accessors look a
// module up by id at each call, so they work only while it is loaded; a test that deletes a module
// has to note its path and pointer first.
class BookViewEditingTest : public BookViewFixture {
protected:
    // The order matters: the module files are written first, then the file and module managers are
    // created and must know the files, and the view comes last because it makes its tabs from
    // loaded modules.
    void SetUp() override {
        BookViewFixture::SetUp();
        StartPortable();
        const QString folder = Program(QStringLiteral("Modules/"));
        QDir().mkpath(folder);
        TNewModuleInfo info;
        // Asks for rich text in the RVF format, which the first saving test checks again in the
        // stored bytes. The same info object is reused for the book, with just its title and
        // abbreviation changed.
        info.ContentType = "rvf";
        info.Title = u"My notes"_qs;
        info.Abbreviation = u"Notes"_qs;
        TDictionary::CreateNew(folder + u"notes.ovm"_qs, info);
        info.Title = u"My book"_qs;
        info.Abbreviation = u"Book"_qs;
        TBook::CreateNew(folder + u"book.ovm"_qs, info);
        TCommentary::CreateNew(folder + u"mycmt.ovm"_qs, u"My comments"_qs, QString(), QString(), "rvf");
        TFileManager::Initialize();
        CreateModuleManager();
        // The ids are the file names without their extension, so notes.ovm is found as "notes". A
        // fatal failure here ends SetUp and gtest skips the test body, so the accessors below are
        // not reached with a missing module.
        for (const char* id : {"notes", "book", "mycmt"})
            ASSERT_TRUE(Module(QString::fromLatin1(id))) << id;

        view = std::make_unique<TFmBookView>();
        view->resize(900, 500);
        view->SetTabsLayout(nullptr);
        view->show();
        // The view asks this hook for the modifier keys instead of the real keyboard. It reads the
        // member at the time of the call, so a test changes the keys by assigning to held.
        view->KeyState = [this] { return held; };
    }
    void TearDown() override {
        // The view refers to the modules, so it has to go before the base class tears the rest
        // down.
        view.reset();
        BookViewFixture::TearDown();
    }

    // The three casts are unchecked; they hold because SetUp created each id with the matching
    // class.
    TCommentary& Cmt() const { return *static_cast<TCommentary*>(Module(u"mycmt"_qs)); }
    TDictionary& Notes() const { return *static_cast<TDictionary*>(Module(u"notes"_qs)); }
    TBook& Book() const { return *static_cast<TBook*>(Module(u"book"_qs)); }
    TRichViewEdit& Reader() const { return *view->Editor(); }

    // Joins the page's text items into one string, with a line feed where an item begins a new
    // line. Items that are not text, such as pictures and tables, add no text of their own.
    QString PageText() const {
        QString text;
        TRVDocument& page = Reader().Document();
        for (int i = 0; i < page.ItemCount(); ++i) {
            // The first item also starts a line, but a break there would put an empty line at the
            // front of the result.
            if (i > 0 && page.IsFromNewLine(i))
                text += u'\n';
            if (page.GetItem(i).IsText())
                text += page.GetItemText(i);
        }
        return text;
    }
    // Typed over the whole document.
    void Type(const QString& text) {
        // A failed ASSERT leaves just this helper, not the calling test, so a read-only page is
        // reported here and the later checks still run.
        ASSERT_FALSE(Reader().ReadOnly());
        // With everything selected, the inserted text replaces what was there, including the
        // placeholder of a new comment.
        Reader().SelectAll();
        Reader().InsertText(text);
        ASSERT_TRUE(Reader().Modified());
    }
    // The stored data of the topic and its plain text for the book search.
    static QByteArray Stored(TModule& module, const char* table, int topic) {
        // The table name is joined into the SQL because SQLite cannot bind an identifier; the
        // topic id is bound. The query runs on the module's own connection, so it sees what the
        // module itself has written.
        TSqlStatement read =
            sql_prepare(module.Connection(), std::string("select data from ") + table + " where topic_id=?");
        sql_bind_int(read.get(), 1, topic);
        // A missing row and an empty value both come back as an empty array, so isEmpty() on the
        // result does not tell one from the other.
        return sql_step(read.get()) ? sql_column_blob(read.get(), 0) : QByteArray();
    }
    // The search table keeps plain text as UTF-16, two bytes to a unit, so the byte count is
    // halved: the 26 characters of "For God so loved the world" are read from 52 bytes.
    static QString SearchText(TModule& module, int topic) {
        const QByteArray bytes = Stored(module, "content_search", topic);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // A dialog run by the view: the handler fills it, the answer is OK.
    template <class TDialog>
    void Answer(std::function<void(TDialog&)> fill) {
        // The hook stays in place until it is assigned again. It keeps its own copy of fill, but
        // what fill captured by reference must still exist when the command runs the dialog.
        view->ExecDialog = [fill](QDialog& dialog) {
            auto* typed = dynamic_cast<TDialog*>(&dialog);
            // A dialog of another type is cancelled without running fill, so the test's variables
            // keep their old values and its checks fail instead of the wrong dialog being
            // accepted.
            if (!typed)
                return int(QDialog::Rejected);
            fill(*typed);
            return int(QDialog::Accepted);
        };
    }
    // The verse-reference dialog as shown, with a reference picked.
    static void Pick(TfrmNewComment& dialog, const QString& reference) {
        // The hook answers in place of a dialog on the screen, so the show handler has to be
        // called by hand before anything is entered.
        dialog.TntFormShow();
        TTypedProposals items;
        dialog.txtRefPopulate(reference, items);
        ASSERT_FALSE(items.empty()) << reference.toStdString();
        // Takes the first proposal, as a user would from the list; the text alone does not count
        // as a picked reference.
        dialog.txtRefSelectedItem(items, 0);
    }
    // A comment on each verse, in the commentary's list.
    std::vector<int> Comments(std::initializer_list<TBCV> verses) {
        // The ids come back in the order of the verses, so ids[0] belongs to the first verse
        // given. The 0 as the end of the range makes it a single verse.
        std::vector<int> ids;
        for (TBCV verse : verses)
            ids.push_back(Cmt().AddTopicForRange(TBCVR{verse, 0}));
        return ids;
    }
    // The view is synchronised by verse index, so the book, chapter and verse value is converted
    // first.
    void Follow(TBCV verse) { view->SyncToVerse(BCVToVerseIndex(verse)); }

    // Starts empty for every test, since gtest builds a new fixture object each time.
    Qt::KeyboardModifiers held = Qt::NoModifier;
    // Owned here, and replaced in the picture test to stand for a restart of the program. Reader()
    // goes through this pointer, so it follows the replacement.
    std::unique_ptr<TFmBookView> view;
};

// ---- Saving ---------------------------------------------------------------------------------------

TEST_F(BookViewEditingTest, ANewCommentTypedAndLeftIsSavedWithItsSearchText) {
    // Collects the message boxes raised while it is in scope. Where a test has queued no answer,
    // the delete and unsaved-changes questions come back as No.
    RecordedBoxes boxes;
    ASSERT_TRUE(view->SelectTab(&Cmt()));
    Follow(John316.First);
    // This handler works out the command's visibility and caption from the verse being followed;
    // calling it directly saves opening a menu.
    view->actNewTopicCmtUpdate();
    EXPECT_TRUE(view->actNewTopicCmt->isVisible());
    EXPECT_EQ(view->actNewTopicCmt->text(), u"New topic on [John 3:16]"_qs);

    QList<TBCVR> changed;
    view->Events().OnCommentaryEntryChanged = [&](IBookView*, TModule*, const TBCVR& range) {
        changed << range;
    };
    // Creates the comment in the commentary at once, before anything is typed, which is why it can
    // be looked up by its range on the next line.
    view->actNewTopicCmtExecute();
    const int topic = Cmt().FindTopicByRange(John316);
    ASSERT_NE(topic, 0);
    EXPECT_EQ(view->CurrentTopicId(), topic);
    EXPECT_EQ(PageText(), u"Enter your comments here"_qs);
    Type(u"For God so loved the world"_qs);

    // Following another verse leaves the comment: it is saved.
    Follow(JohnNext);
    // John 3:17 has no comment, so following it leaves the view without a topic.
    EXPECT_EQ(view->CurrentTopicId(), 0);
    // One save writes two tables: the formatted text goes to content and the bare words to
    // content_search.
    const QByteArray data = Stored(Cmt(), "content", topic);
    EXPECT_TRUE(IsRVFData(std::string_view(data.constData(), size_t(data.size()))));
    EXPECT_EQ(SearchText(Cmt(), topic), u"For God so loved the world"_qs);
    EXPECT_EQ(changed.size(), 2) << "made, then saved";
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();

    // And it is there when the verse is followed again.
    Follow(John316.First);
    EXPECT_EQ(view->CurrentTopicId(), topic);
    EXPECT_EQ(PageText(), u"For God so loved the world"_qs);
    EXPECT_FALSE(Reader().ReadOnly());
    EXPECT_FALSE(Reader().Modified());
}

// A new comment whose placeholder was never replaced must not be stored as if the user had written
// it. The topic itself stays, with no content and no search text.
TEST_F(BookViewEditingTest, ThePlaceholderAloneIsSavedEmpty) {
    ASSERT_TRUE(view->SelectTab(&Cmt()));
    Follow(John316.First);
    // The main window has the views follow the verse again when a comment
    // changes: the new entry is shown all the same.
    view->Events().OnCommentaryEntryChanged = [this](IBookView*, TModule*, const TBCVR&) {
        Follow(John316.First);
    };
    view->actNewTopicCmtExecute();
    const int topic = view->CurrentTopicId();
    ASSERT_NE(topic, 0);
    EXPECT_EQ(PageText(), u"Enter your comments here"_qs);
    EXPECT_FALSE(Reader().ReadOnly());
    // The new entry counts as changed although nothing was typed.
    EXPECT_TRUE(Reader().Modified());
    // The entry counts as modified, so this does save, but it writes empty data in place of the
    // placeholder's words; a search therefore cannot hit them.
    view->CommitEdits();
    EXPECT_FALSE(Reader().Modified());
    EXPECT_TRUE(Stored(Cmt(), "content", topic).isEmpty());
    EXPECT_TRUE(SearchText(Cmt(), topic).isEmpty());
    EXPECT_FALSE(Cmt().TopicHasContent(topic));
}

// Makes a save fail inside SQLite and follows the text through three steps: a failed commit, a
// refused change of topic, and a commit that works once the file accepts writes.
TEST_F(BookViewEditingTest, AFailedSaveKeepsTheTextAndTriesAgain) {
    RecordedBoxes boxes;
    const int topic = Notes().AddTopic(u"Grace"_qs, {}, QString(), 0, false, false, {});
    ASSERT_NE(topic, 0);
    ASSERT_TRUE(view->SelectTab(&Notes()));
    view->DisplayTopic(topic, &Notes(), TFmBookView::dtNewEntry);
    Type(u"Unmerited favour"_qs);

    // query_only makes SQLite refuse every write on this connection while reads go on working,
    // which gives a failed save without touching the file's permissions.
    sql_exec(Notes().Connection(), "pragma query_only=1");
    view->CommitEdits();
    EXPECT_EQ(boxes.Texts, QStringList{u"An error occur while trying to update the content."_qs});
    // The modified flag has to survive the failure, because it is what makes a later commit try
    // again.
    EXPECT_TRUE(Reader().Modified());
    EXPECT_EQ(PageText(), u"Unmerited favour"_qs);

    // Leaving the topic asks first; No stays with the text.
    boxes.Texts.clear();
    const int other = Notes().AddTopic(u"Peace"_qs, {}, QString(), 0, false, false, {});
    // No answer is queued, so the question comes back as No: the call returns false and the view
    // stays where it was.
    EXPECT_FALSE(view->DisplayTopic(other, &Notes(), 0));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].startsWith(u"The changes to this topic could not be saved."_qs));
    EXPECT_EQ(view->CurrentTopicId(), topic);
    EXPECT_EQ(PageText(), u"Unmerited favour"_qs);

    // Once the file takes it, the next commit saves.
    sql_exec(Notes().Connection(), "pragma query_only=0");
    // Nothing is typed again before this commit; the text still on the page and its modified flag
    // are enough.
    view->CommitEdits();
    EXPECT_FALSE(Reader().Modified());
    EXPECT_EQ(SearchText(Notes(), topic), u"Unmerited favour"_qs);
    EXPECT_TRUE(Notes().TopicHasContent(topic));
}

// A picture put into a note (by the picture command, by a paste) without a
// set size opens again at the size it had: the first layout gives it its
// room, and the text after it does not move when it comes (it began as a
// small square, and the line jumped once the picture came, each time the
// topic was opened).
TEST_F(BookViewEditingTest, APictureOpensAgainAtItsSizeAndTheTextStays) {
    RecordedBoxes boxes;
    // Both ways of inserting run through the same steps, so a difference between them shows up
    // under its own trace name.
    const struct {
        const char* Name;
        bool Pasted;
    } cases[] = {{"the picture command", false}, {"a paste", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QSize size(120, 80);
        // Its bytes slow to come through the tests' helper, and its own to
        // this case (the program's pictures keep what came by the bytes).
        const QByteArray png =
            WithHelperMark(SlowPictures::Raster(size.width(), size.height(), QColor(Qt::red), "PNG") + c.Name,
                           "slow 300");
        const int topic = Book().AddTopic(QString::fromUtf8(c.Name), {}, QString(), 0, false, false, {});
        Book().LoadTopicList(0);
        ASSERT_TRUE(view->SelectTab(&Book()));
        view->DisplayTopic(topic, &Book(), TFmBookView::dtNewEntry);
        ASSERT_EQ(view->CurrentTopicId(), topic);
        Type(u"Before after"_qs);
        Reader().setFocus();
        // Puts the caret between the two words, so the picture splits the text and the word
        // "after" ends up in an item behind it. That item is the one watched for movement.
        Reader().SetSelectionBounds(Reader().Document(), 0, 7, 0, 7);
        if (c.Pasted) {
            // The clipboard takes ownership of the mime data, so it is not deleted here.
            auto* mime = new QMimeData;
            mime->setData(u"image/png"_qs, png);
            QGuiApplication::clipboard()->setMimeData(mime);
            Reader().Paste();
        } else {
            TRVPictureItem picture;
            ASSERT_TRUE(picture.LoadFromData(png, u"png"_qs));
            Reader().InsertPicture(picture);
        }
        // Searches the current document at every call and keeps no pointer, because the item is a
        // different object once the view is replaced. It gives null when the page has no picture.
        const auto picture = [this]() -> const TRVPictureItem* {
            const TRVDocument& doc = Reader().Document();
            for (int i = 0; i < doc.ItemCount(); ++i)
                if (const auto* found = dynamic_cast<const TRVPictureItem*>(&doc.GetItem(i)))
                    return found;
            return nullptr;
        };
        ASSERT_TRUE(picture());
        // Shown, it comes, and the note is saved as the user leaves it.
        Reader().viewport()->repaint();
        // Natural becomes 120 x 80 once the bytes have arrived. Waiting for it means the note is
        // saved with the picture's size known.
        ASSERT_TRUE(WaitUntil([&] { return picture()->Natural == size; }));
        view->CommitEdits();
        ASSERT_FALSE(Reader().Modified());
        ASSERT_FALSE(Stored(Book(), "content", topic).isEmpty());

        // The program started again: a new view opens the note.
        view = std::make_unique<TFmBookView>();
        // The assignment above builds the new view first and then destroys the old one. It is set
        // up like the one in SetUp, though without the key hook, which this test does not use.
        view->resize(900, 500);
        view->SetTabsLayout(nullptr);
        view->show();
        ASSERT_TRUE(view->SelectTab(&Book()));
        view->DisplayTopic(topic, &Book(), 0);
        ASSERT_EQ(view->CurrentTopicId(), topic);
        TRVDocument& doc = Reader().Document();
        ASSERT_TRUE(picture());
        // The numbers start at -1 so that an item that is not found fails the assertions below
        // instead of passing for item 0.
        int pictureNo = -1, afterNo = -1;
        for (int i = 0; i < doc.ItemCount(); ++i) {
            if (&doc.GetItem(i) == picture())
                pictureNo = i;
            if (doc.GetItem(i).IsText() && doc.GetItemText(i).contains(u"after"_qs))
                afterNo = i;
        }
        ASSERT_GE(pictureNo, 0);
        ASSERT_GE(afterNo, 0);
        // Both boxes are measured before the page is painted, so they show the first layout, made
        // while the picture's slow bytes are still to come.
        const std::optional<QRect> first = Reader().GetItemRect(doc, pictureNo);
        const std::optional<QRect> textFirst = Reader().GetItemRect(doc, afterNo);
        ASSERT_TRUE(first && textFirst);
        // The item's box holds the picture (and the line's pixel below).
        EXPECT_TRUE(first->width() >= size.width() && first->height() >= size.height())
            << first->width() << " x " << first->height() << ": the placeholder before the picture came";

        // Painted, asked, come: nothing moved.
        Reader().viewport()->repaint();
        ASSERT_TRUE(WaitUntil([] { return PictureHelper::Counts().OnTheirWay == 0; }));
        // A new layout caused by the picture may still be waiting in the event queue; handling it
        // here lets a shift show itself before the boxes are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(Reader().GetItemRect(doc, pictureNo), first);
        EXPECT_EQ(Reader().GetItemRect(doc, afterNo), textFirst);
        EXPECT_EQ(picture()->Natural, size);
    }
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
}

// ---- Verse references --------------------------------------------------------------------------

TEST_F(BookViewEditingTest, ARangeIsNotMovedOntoAComment) {
    RecordedBoxes boxes;
    // ids[0], on 3:16, is the comment to be moved; the one on 3:17 is there to block it.
    const std::vector<int> ids = Comments({John316.First, JohnNext});
    Cmt().LoadTopicList(0);
    ASSERT_TRUE(view->SelectTab(&Cmt()));
    view->DisplayTopic(ids[0], &Cmt(), TFmBookView::dtNewEntry);
    QString shown;
    // The order counts: the two refused moves come first and expect the range to be 3:16 still,
    // and the move to 3:18 comes last because it changes the range.
    struct {
        QString typed;
        const char* message; // none: moved
    } cases[] = {
        {u"John 3:17"_qs, "There is already a comment for John 3:17."},
        // Its own range answers the same.
        {u"John 3:16"_qs, "There is already a comment for John 3:16."},
        {u"John 3:18"_qs, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        boxes.Texts.clear();
        Answer<TfrmNewComment>([&](TfrmNewComment& dialog) {
            Pick(dialog, c.typed);
            shown = dialog.txtRef->text();
        });
        view->actUpdateTopicVREFExecute();
        if (c.message) {
            ASSERT_EQ(boxes.Texts.size(), 1);
            EXPECT_TRUE(boxes.Texts[0].startsWith(QString::fromUtf8(c.message)))
                << boxes.Texts[0].toStdString();
            // A refused move leaves the stored range as it was, even though the dialog itself was
            // answered with OK.
            EXPECT_TRUE(SameBCVR(Cmt().GetTopicVerseRange(ids[0]), John316));
        } else {
            EXPECT_TRUE(boxes.Texts.isEmpty());
            EXPECT_TRUE(SameBCVR(Cmt().GetTopicVerseRange(ids[0]), TBCVR{JohnAfterNext, 0}));
            EXPECT_EQ(view->CurrentTopicId(), ids[0]);
        }
    }
    // The dialog opened on the comment's own range.
    Answer<TfrmNewComment>([&](TfrmNewComment& dialog) {
        dialog.TntFormShow();
        // The dialog offers the present range as selected text, ready to be typed over. The last
        // case above moved the comment, so 3:18 is expected here.
        shown = dialog.txtRef->selectedText();
    });
    view->actUpdateTopicVREFExecute();
    EXPECT_EQ(shown, u"John 3:18"_qs);
}

// ---- Deleting -------------------------------------------------------------------------------------

TEST_F(BookViewEditingTest, DeletingTheFirstTopicShowsTheOneAfterTheLastDeleted) {
    RecordedBoxes boxes;
    std::vector<int> ids;
    // Each subject is added after the one before it, which fixes the order as Alpha, Beta, Gamma,
    // Delta whatever the ids are.
    for (const QString& subject : {u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs, u"Delta"_qs})
        ids.push_back(
            Notes().AddTopic(subject, {}, QString(), ids.empty() ? 0 : ids.back(), false, false, {}));
    ASSERT_TRUE(view->SelectTab(&Notes()));
    view->DisplayTopic(ids[0], &Notes(), TFmBookView::dtForce);
    view->dckPnlBookContents->setVisible(true);
    // Selects Alpha and Beta in the contents tree. The current topic is Alpha, so the view has to
    // find a new one after the deletion.
    view->fmTopics->SelectTopics({ids[0], ids[1]});

    // No: nothing goes.
    view->actDeleteSelTopicsExecute();
    EXPECT_EQ(boxes.Texts, QStringList{u"You are about to delete 2 topic(s). Continue?"_qs});
    EXPECT_TRUE(Notes().TopicExists(ids[0]));

    // The same command runs again with Yes queued; the refused attempt above must have left both
    // the topics and the selection in place.
    boxes.Answers = {IDYES};
    view->actDeleteSelTopicsExecute();
    EXPECT_FALSE(Notes().TopicExists(ids[0]));
    EXPECT_FALSE(Notes().TopicExists(ids[1]));
    // Gamma follows Beta, the last topic deleted, so it takes over the page.
    EXPECT_EQ(view->CurrentTopicId(), ids[2]);

    // One topic: its caption heads the question; with Ctrl, Shift and Alt
    // none is asked.
    boxes.Texts.clear();
    // With nothing selected in the tree the command falls back on the current topic, here Gamma.
    view->fmTopics->SelectTopics({});
    view->actDeleteSelTopicsExecute();
    EXPECT_EQ(boxes.Texts, QStringList{u"[Gamma]\r\n\r\nYou are about to delete 1 topic(s). Continue?"_qs});
    held = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    boxes.Texts.clear();
    view->actDeleteSelTopicsExecute();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_FALSE(Notes().TopicExists(ids[2]));
    EXPECT_EQ(view->CurrentTopicId(), ids[3]);
    // The last one: no topic is left to show.
    view->actDeleteSelTopicsExecute();
    // Id 0 stands for no topic, and as a parent id it stands for the top level, so the count on
    // the next line covers the whole dictionary.
    EXPECT_EQ(view->CurrentTopicId(), 0);
    EXPECT_EQ(Notes().GetChildTopicCount(0), 0);
}

// The commentary counterpart of the dictionary test: each deleted comment is announced with its
// verse range, and the page falls back to a read-only state.
TEST_F(BookViewEditingTest, DeletingEveryCommentEndsWithoutATopic) {
    RecordedBoxes boxes;
    const std::vector<int> ids = Comments({John316.First, JohnNext});
    Cmt().LoadTopicList(0);
    ASSERT_TRUE(view->SelectTab(&Cmt()));
    view->DisplayTopic(ids[0], &Cmt(), TFmBookView::dtNewEntry);
    view->dckPnlBookContents->setVisible(true);
    view->fmTopics->SelectTopics({ids[0], ids[1]});
    QList<TBCVR> changed;
    view->Events().OnCommentaryEntryChanged = [&](IBookView*, TModule*, const TBCVR& range) {
        changed << range;
    };
    boxes.Answers = {IDYES};
    view->actDeleteSelTopicsExecute();
    EXPECT_EQ(Cmt().GetContentRowCount(), 0);
    // One event for each of the two deleted comments, although both went in a single command.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(view->CurrentTopicId(), 0);
    // Without a topic there is nowhere to save text, so the page must not accept any.
    EXPECT_TRUE(Reader().ReadOnly());
    // Nothing left to delete.
    boxes.Texts.clear();
    // With no topic selected or shown the command explains itself and asks no question.
    view->actDeleteSelTopicsExecute();
    EXPECT_EQ(boxes.Texts, QStringList{u"Please, choose the topic that you want to delete first."_qs});
}

// Deleting a parent has three outcomes: Cancel keeps everything, No removes the parent and keeps
// its child, and Yes would take both. The test walks through Cancel and No.
TEST_F(BookViewEditingTest, ABookAsksWhetherSubtopicsGoToo) {
    RecordedBoxes boxes;
    const int parent = Book().AddTopic(u"Part one"_qs, {}, QString(), 0, false, false, {});
    // The fourth argument names the topic the new one is placed by, and the second flag makes it a
    // child of that topic instead of a neighbour.
    const int child = Book().AddTopic(u"Chapter one"_qs, {}, QString(), parent, false, true, {});
    Book().LoadTopicList(0);
    ASSERT_EQ(Book().GetParentTopicId(child), parent);
    ASSERT_TRUE(view->SelectTab(&Book()));
    view->DisplayTopic(parent, &Book(), TFmBookView::dtNewEntry);
    // Silent: the subtopic question is asked all the same; Cancel stops.
    held = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // With the silent keys held the plain confirmation is skipped, so the one box expected below
    // is the subtopic question.
    boxes.Answers = {IDCANCEL};
    view->actDeleteSelTopicsExecute();
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(
        boxes.Texts[0].startsWith(u"At least of one of the selected topics has one or more subtopics."_qs));
    EXPECT_TRUE(Book().TopicExists(parent));
    // No: the child stays, one level up.
    boxes.Answers = {IDNO};
    view->actDeleteSelTopicsExecute();
    EXPECT_FALSE(Book().TopicExists(parent));
    ASSERT_TRUE(Book().TopicExists(child));
    // The parent stood at the top level, so its child moves up to parent 0.
    EXPECT_EQ(Book().GetParentTopicId(child), 0);
    // The child has taken the deleted parent's place and becomes the topic on show.
    EXPECT_EQ(view->CurrentTopicId(), child);
}

// The plain Delete key in the contents tree must do nothing, not even ask; Shift+Delete starts the
// usual delete command.
TEST_F(BookViewEditingTest, OnlyShiftedDeleteInTheTreeDeletes) {
    RecordedBoxes boxes;
    const int topic = Notes().AddTopic(u"Alpha"_qs, {}, QString(), 0, false, false, {});
    ASSERT_TRUE(view->SelectTab(&Notes()));
    view->DisplayTopic(topic, &Notes(), TFmBookView::dtNewEntry);
    view->dckPnlBookContents->setVisible(true);
    QTest::keyClick(view->fmTopics->vt, Qt::Key_Delete);
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_TRUE(Notes().TopicExists(topic));
    boxes.Answers = {IDYES};
    QTest::keyClick(view->fmTopics->vt, Qt::Key_Delete, Qt::ShiftModifier);
    // Shift alone does not silence the question; that takes Ctrl, Shift and Alt together, as
    // reported by the key hook.
    EXPECT_EQ(boxes.Texts.size(), 1);
    EXPECT_FALSE(Notes().TopicExists(topic));
}

// ---- New topics and subjects ---------------------------------------------------------------------

TEST_F(BookViewEditingTest, ANewEntryIsOfferedPositionsOnlyBesideATopic) {
    // Lists what the dialog should offer: Before and After need a current topic, and Child needs a
    // book as well. For each module the case without a topic comes first.
    struct {
        TDictionary* module;
        bool withTopic;
        bool positions;
        bool child;
    } cases[] = {
        {&Notes(), false, false, false},
        {&Notes(), true, true, false},
        {&Book(), false, false, false},
        {&Book(), true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module->Abbreviation().toStdString() + (c.withTopic ? " with a topic" : ""));
        ASSERT_TRUE(view->SelectTab(c.module));
        int current = 0;
        if (c.withTopic) {
            current = c.module->AddTopic(u"Current"_qs, {}, QString(), 0, false, false, {});
            c.module->LoadTopicList(0);
            view->DisplayTopic(current, c.module, TFmBookView::dtNewEntry);
        } else {
            // Selecting a tab may leave a topic on show, so the empty page is asked for
            // explicitly.
            view->ShowNoTopicPage(0, true);
        }
        QString description;
        bool before = false, after = false, child = false;
        // The states are read inside the handler, while the dialog is set up for this command, and
        // checked after the command has returned.
        Answer<TfrmNewDctEntry>([&](TfrmNewDctEntry& dialog) {
            dialog.TntFormShow();
            before = dialog.optBefore->isEnabled();
            after = dialog.optAfter->isEnabled();
            child = dialog.optChild->isEnabled();
            description = dialog.lblCurTopicDescr->text();
            // The leading space is deliberate: the caption compared at the end of the loop must
            // still have it, so a trimmed subject would fail.
            dialog.txtSubject->setText(u" New one"_qs);
        });
        view->actNewTopicExecute();
        EXPECT_EQ(before, c.positions);
        EXPECT_EQ(after, c.positions);
        EXPECT_EQ(child, c.child);
        EXPECT_EQ(description, c.withTopic ? u"Current"_qs : u"[ - ]"_qs);
        // The subject as typed, shown as the current topic.
        ASSERT_NE(view->CurrentTopicId(), current);
        EXPECT_EQ(c.module->GetTopicCaption(view->CurrentTopicId()), u" New one"_qs);
    }
}

// Both subject dialogs enable OK from the text alone, and a text made of white space counts as
// empty.
TEST_F(BookViewEditingTest, ABlankSubjectIsRefused) {
    TfrmNewDctEntry& entry = TfrmNewDctEntry::Instance();
    TfrmUpdateSubject& update = TfrmUpdateSubject::Instance();
    // The dialogs are shared instances that may hold text from earlier use, so their show handlers
    // run first.
    entry.TntFormShow();
    update.FormShow();
    for (const QString& text : {QString(), u"   "_qs, u"\t "_qs}) {
        entry.txtSubject->setText(text);
        update.txtSubject->setText(text);
        EXPECT_FALSE(entry.cmdOK->isEnabled());
        EXPECT_FALSE(update.cmdOK->isEnabled());
    }
    // One visible character is enough, and the spaces around it do not matter.
    entry.txtSubject->setText(u" a "_qs);
    update.txtSubject->setText(u" a "_qs);
    EXPECT_TRUE(entry.cmdOK->isEnabled());
    EXPECT_TRUE(update.cmdOK->isEnabled());
}

// Follows a rename from the dialog to the stored caption and on to the topic box above the page.
TEST_F(BookViewEditingTest, ASubjectIsRenamed) {
    const int topic = Notes().AddTopic(u"Grace"_qs, {}, QString(), 0, false, false, {});
    Notes().LoadTopicList(0);
    ASSERT_TRUE(view->SelectTab(&Notes()));
    view->DisplayTopic(topic, &Notes(), TFmBookView::dtNewEntry);
    QString selected;
    Answer<TfrmUpdateSubject>([&](TfrmUpdateSubject& dialog) {
        dialog.FormShow();
        // The old subject is offered fully selected, so typing replaces it.
        selected = dialog.txtSubject->selectedText();
        dialog.txtSubject->setText(u"Grace alone"_qs);
    });
    view->EditTopicTitle();
    EXPECT_EQ(selected, u"Grace"_qs);
    EXPECT_EQ(Notes().GetTopicCaption(topic), u"Grace alone"_qs);
    EXPECT_EQ(view->edtTopics->text(), u"Grace alone"_qs);
}

// Covers the two meanings of Enter in the reference box: with the candidate list open it picks the
// entry, and once a reference is picked it accepts the dialog.
TEST_F(BookViewEditingTest, EnterPicksTheCandidateThenClosesWithOK) {
    TfrmNewComment& dialog = TfrmNewComment::Instance();
    // The dialog is really shown here, not run through the hook, because the keys and the
    // candidate list need a window on the screen.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.cmdOK->isEnabled());
    dialog.txtRef->setFocus();
    QTest::keyClicks(dialog.txtRef, u"jn 3:16"_qs);
    ASSERT_TRUE(dialog.txtRef->PopupVisible());
    QTest::keyClick(dialog.txtRef, Qt::Key_Return);
    // Waits because the OK button need not be enabled by the time the key call returns. The next
    // check makes sure the same key press did not close the dialog too.
    EXPECT_TRUE(WaitFor([&] { return dialog.cmdOK->isEnabled(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(SameBCVR(dialog.Range(), John316));
    EXPECT_EQ(dialog.lblRef->text(), u"Add/update comment on \"John 3:16\" ?"_qs);
    QTest::keyClick(dialog.txtRef, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The edit commands depend on the kind of module and on whether it belongs to the user. A
// dictionary topic has a subject but no verse reference, so just the first of the two update
// commands is shown.
TEST_F(BookViewEditingTest, TheEditCommandsFollowTheModule) {
    const int topic = Notes().AddTopic(u"Grace"_qs, {}, QString(), 0, false, false, {});
    Notes().LoadTopicList(0);
    ASSERT_TRUE(view->SelectTab(&Notes()));
    view->DisplayTopic(topic, &Notes(), TFmBookView::dtNewEntry);
    // The popup handler brings the commands up to date, so it has to run before their states are
    // read.
    view->cmdEditModulePopup();
    EXPECT_TRUE(view->actUpdateTopicSubject->isVisible());
    EXPECT_FALSE(view->actUpdateTopicVREF->isVisible());
    EXPECT_TRUE(view->actDeleteSelTopics->isEnabled());
    // Not the user's: nothing is offered and the reader stays read-only.
    Notes().SetIsUserModule(false);
    // The topic is already on show; dtForce has it displayed anew so that the changed module flag
    // reaches the page and the commands.
    view->DisplayTopic(topic, &Notes(), TFmBookView::dtForce);
    EXPECT_FALSE(view->actNewTopic->isVisible());
    EXPECT_FALSE(view->actDeleteSelTopics->isVisible());
    EXPECT_TRUE(Reader().ReadOnly());
}

// ---- Find, replace and the paragraph commands --------------------------------------------------------

// Ctrl+F and Ctrl+H show the find and replace dialogs over the topic; what
// "Replace All" changes is saved with the topic. Replacing is for the
// user's modules only: elsewhere Ctrl+H goes on to the window.
TEST_F(BookViewEditingTest, CtrlFFindsAndCtrlHReplacesInTheTopic) {
    RecordedBoxes boxes;
    const int topic = Notes().AddTopic(u"Grace"_qs, {}, QString(), 0, false, false, {});
    ASSERT_TRUE(view->SelectTab(&Notes()));
    view->DisplayTopic(topic, &Notes(), TFmBookView::dtNewEntry);
    Type(u"Grace and peace, grace upon grace"_qs);
    // Moves the caret back to the start, since typing left it at the end and the search for
    // "peace" is to run forward from the beginning.
    Reader().SetSelectionBounds(Reader().Document(), 0, 1, 0, 1);

    int key = Qt::Key_F;
    // The key is passed by reference: the handler sets it to 0 when it has dealt with it and
    // leaves it alone otherwise. The checks on key after each call rest on this.
    view->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0);
    TFindDialogEx* find = view->actFindInTopic->Dialog();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    find->SetFindText(u"peace"_qs);
    find->cmdFind->click();
    EXPECT_EQ(Reader().GetSelText(), u"peace"_qs);

    key = Qt::Key_H;
    view->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0);
    TFindDialogEx* replace = view->actReplaceInTopic->Dialog();
    ASSERT_NE(replace, nullptr);
    // The find above left "peace" selected, and the replace dialog takes it over as its search
    // text.
    EXPECT_EQ(replace->FindText(), u"peace"_qs) << "the selection offered";
    replace->SetFindText(u"grace"_qs);
    replace->SetReplaceText(u"mercy"_qs);
    // The search ignores case, so "Grace", "grace" and "grace" make three. The replacement goes in
    // as written, which is why the saved text begins with a small "mercy".
    replace->cmdReplaceAll->click();
    EXPECT_EQ(boxes.Texts.value(0), u"3 occurrence(s) replaced."_qs);
    view->CommitEdits();
    EXPECT_EQ(SearchText(Notes(), topic), u"mercy and peace, mercy upon mercy"_qs);

    Notes().SetIsUserModule(false);
    view->DisplayTopic(topic, &Notes(), TFmBookView::dtForce);
    EXPECT_FALSE(view->actReplaceInTopic->isEnabled());
    key = Qt::Key_H;
    view->readerKeyDown(key, Qt::ControlModifier);
    // The key comes back unchanged, which leaves Ctrl+H for the window to handle.
    EXPECT_EQ(key, Qt::Key_H);
    key = Qt::Key_F;
    view->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0) << "finding stays";
}

// The reader's menu and the "Edit" submenu offer the paragraph dialogs and
// the window's list and table actions, found by name, for a user's module;
// the table submenu only in a table, with the submenus that have entries.
TEST_F(BookViewEditingTest, TheMenusOfferTheEditingCommandsOfAUserModule) {
    // Stands in for the main window and owns the actions made below, so they are deleted with it
    // at the end of the test.
    QObject window;
    QHash<QString, QAction*> actions;
    // A small choice of names: one list action, two table commands from different groups, and one
    // for each of two table submenus.
    for (const char* name : {"actBulletsNumbering", "actTableInsertRowAbove", "actTableMergeCells",
                             "actTableSelectRow", "actTableCellRotation90"}) {
        auto* action = new QAction(QString::fromLatin1(name), &window);
        actions.insert(QString::fromLatin1(name), action);
    }
    // For a name that is not in the hash, value() gives a null pointer, so the menus have to leave
    // out what the window does not provide.
    view->SetEditorActionLookup([&actions](const QString& name) { return actions.value(name); });
    const int topic = Notes().AddTopic(u"Grace"_qs, {}, QString(), 0, false, false, {});
    ASSERT_TRUE(view->SelectTab(&Notes()));
    view->DisplayTopic(topic, &Notes(), TFmBookView::dtNewEntry);
    Type(u"Before the table"_qs);
    // The table is built in a separate document that uses the reader's style, and is then inserted
    // at the caret.
    TRVDocument part(Reader().Style());
    part.AddItem(u"table"_qs, std::make_unique<TRVTableItem>(2, 2, Reader().Style()));
    Reader().InsertDocument(part);

    // Emits the signal that fills the menu without opening it, and returns the captions a user
    // would see. Separators and hidden entries are left out.
    const auto open = [this] {
        Q_EMIT view->popupReader->aboutToShow();
        QStringList shown;
        for (QAction* item : view->popupReader->actions())
            if (item->isVisible() && !item->isSeparator() && !item->text().isEmpty())
                shown << item->text();
        return shown;
    };
    // Outside the table.
    Reader().SetSelectionBounds(Reader().Document(), 0, 1, 0, 1);
    QStringList shown = open();
    EXPECT_TRUE(shown.contains(u"Paragraph..."_qs));
    EXPECT_TRUE(shown.contains(u"Paragraph Borders and Background..."_qs));
    EXPECT_TRUE(shown.contains(u"actBulletsNumbering"_qs));
    EXPECT_FALSE(shown.contains(u"&Table"_qs));
    EXPECT_TRUE(view->actParagraph->isEnabled());
    EXPECT_TRUE(actions[u"actBulletsNumbering"_qs]->isEnabled());

    // In a cell.
    TRVTableItem* table = nullptr;
    // The loop ends at the first table; items that are not tables give null and are passed over.
    for (int i = 0; i < Reader().Document().ItemCount() && !table; ++i)
        table = Reader().Document().GetTable(i);
    ASSERT_NE(table, nullptr);
    // A cell holds a document of its own, so the caret is set in that document and not in the
    // page's. Cell (1, 1) is the last one of the 2 x 2 table.
    Reader().SetSelectionBounds(table->Cells(1, 1)->Data(), 0, 1, 0, 1);
    shown = open();
    ASSERT_TRUE(shown.contains(u"&Table"_qs));
    QStringList entries;
    for (QAction* item : view->mnuTable->actions())
        if (item->isVisible())
            entries << (item->isSeparator() ? u"-"_qs : item->text());
    // The order is fixed and a separator stands between groups. Submenus whose actions the window
    // lacks do not appear, and no doubled separators are left in their place.
    EXPECT_EQ(entries.join(u'|'),
              u"actTableInsertRowAbove|-|actTableMergeCells|-|&Select|Cell &Rotation"_qs);
    const QMenu* select = view->mnuTable->findChild<QMenu*>(u"mnuTableSelect"_qs);
    ASSERT_NE(select, nullptr);
    // The submenu holds the window's own action object and not a copy, so triggering it runs the
    // window's command.
    EXPECT_EQ(select->actions().value(0), actions[u"actTableSelectRow"_qs]);

    // The paragraph dialog from the menu works on the cell's paragraph.
    view->ExecDialog = [](QDialog& dialog) {
        if (auto* paragraph = dynamic_cast<TrvaParagraphDialog*>(&dialog))
            paragraph->spnLeftIndent->setValue(30);
        return int(QDialog::Accepted);
    };
    view->actParagraph->trigger();
    // The paragraph's style number is asked for after the dialog has been applied, so the check
    // uses whatever style the paragraph has then.
    EXPECT_EQ(Reader().Style().ParaStyle(Reader().CurParaStyleNo()).LeftIndent, 30);

    // The "Edit" submenu: replacing and the list action.
    Q_EMIT view->mnuEdit->aboutToShow();
    EXPECT_TRUE(view->mnuEdit->actions().contains(view->actReplaceInTopic));
    EXPECT_TRUE(view->mnuEdit->actions().contains(actions[u"actBulletsNumbering"_qs]));

    // Not the user's module: disabled, and no table submenu.
    view->CommitEdits();
    Notes().SetIsUserModule(false);
    view->DisplayTopic(topic, &Notes(), TFmBookView::dtForce);
    shown = open();
    EXPECT_FALSE(view->actParagraph->isEnabled());
    EXPECT_FALSE(view->actParaBorder->isEnabled());
    EXPECT_FALSE(actions[u"actBulletsNumbering"_qs]->isEnabled());
    EXPECT_FALSE(shown.contains(u"&Table"_qs));
}

// Deleting a module has to remove its file, its entry in the module manager and its tab, and tell
// the listener once.
TEST_F(BookViewEditingTest, ADeletedModuleLeavesTheViewsAndItsFile) {
    RecordedBoxes boxes;
    const QString path = Notes().Path();
    // Kept for comparison after the deletion, when Notes() can no longer find the module; from
    // then on the test uses the pointer just as an identity.
    TModule* notes = &Notes();
    ASSERT_TRUE(view->SelectTab(notes));
    QAction* tab = view->CurrentTabItem();
    // Pressing on the tab opens the module popup and makes this tab the one the delete command
    // works on. The popup is closed again so that it does not stay open during the test.
    ASSERT_TRUE(view->tlbxModulesMouseDown(tab, QPoint(10, 10)));
    view->popupModule->close();
    QList<TModule*> removed;
    view->Events().OnModuleRemoved = [&](IBookView*, TModule* module) { removed << module; };
    view->actDeleteModuleExecute();
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(u"\r\n    [Notes - My notes]\r\n"_qs))
        << boxes.Texts[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(path)) << "No keeps it";

    boxes.Answers = {IDYES};
    view->actDeleteModuleExecute();
    EXPECT_EQ(removed, QList<TModule*>{notes});
    EXPECT_EQ(Module(u"notes"_qs), nullptr);
    EXPECT_FALSE(view->HasTabForModule(notes));
    // The deleted module was the selected one, and the view does not move on to another tab by
    // itself.
    EXPECT_EQ(view->CurrentModule(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The same module installed again under another folder: two tabs "Notes".
// The delete question names the file that goes, the module box lists each
// with its file, and each tab's hint shows its path.
TEST_F(BookViewEditingTest, ModulesOfOneNameAreToldApartByTheirFiles) {
    RecordedBoxes boxes;
    // The same file name and the same title and abbreviation as the first module, so the folder is
    // the one thing that differs.
    const QString twinPath = Program(u"Books/notes.ovm"_qs);
    QDir().mkpath(QFileInfo(twinPath).path());
    TNewModuleInfo info;
    info.ContentType = "rvf";
    info.Title = u"My notes"_qs;
    info.Abbreviation = u"Notes"_qs;
    TDictionary::CreateNew(twinPath, info);
    TModule* twin = ModuleManager()->AddModuleFile(twinPath);
    ASSERT_TRUE(twin);
    // Run again because the tabs made in SetUp date from before the twin was added.
    view->SetTabsLayout(nullptr);

    for (TModule* module : {static_cast<TModule*>(&Notes()), twin}) {
        SCOPED_TRACE(module->Path().toStdString());
        ASSERT_TRUE(view->SelectTab(module));
        QAction* tab = view->CurrentTabItem();
        // A long path is wrapped onto lines of the hint's width.
        EXPECT_TRUE(view->TabHint(tab).remove(u'\r').contains(module->Path())) << view->TabHint(tab).toStdString();
        ASSERT_TRUE(view->tlbxModulesMouseDown(tab, QPoint(10, 10)));
        view->popupModule->close();
        boxes.Texts.clear();
        // The question is answered No, so both files are still there when the loop reaches the
        // second module and when the module box is filled below.
        view->actDeleteModuleExecute();
        ASSERT_EQ(boxes.Texts.size(), 1);
        // The path in brackets appears because two modules share this name; in the test above,
        // with a single one, the line ends after the title.
        EXPECT_TRUE(boxes.Texts[0].contains(u"\r\n    [Notes - My notes ("_qs + module->Path() + u")]\r\n"_qs))
            << boxes.Texts[0].toStdString();
        EXPECT_TRUE(QFileInfo::exists(module->Path())) << "No keeps it";
    }

    TTypedProposals items;
    // Calls the box's populate handler directly with the typed text, so the proposals can be
    // compared without opening a list.
    view->edtVol->OnPopulate(*view->edtVol, u"notes"_qs, items);
    QStringList texts;
    for (const TTypedProposal& item : items)
        texts << item.Text;
    // Compares the whole list, so both entries must be there, in this order, and nothing else may
    // match.
    EXPECT_EQ(texts, QStringList({u"Notes - My notes ("_qs + Notes().Path() + u')',
                                  u"Notes - My notes ("_qs + twinPath + u')'}));
}

} // namespace
