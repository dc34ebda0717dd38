// Footnotes in the user's own topics: read from RTF they show a numbered
// mark whose hover shows the note, and they stay notes through an edit, a
// save and a restart; a topic saved with its notes as paragraphs stays so.

#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookView.h"
#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TDictionary.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/bookview/BookViewFixture.h"

#include <gtest/gtest.h>

namespace {

// Topic 1: a footnote read from RTF. Topic 2: stored by an earlier version
// with the note as a paragraph behind a line.
const std::string FootnoteTopic = "{\\rtf1\\ansi\\pard In the beginning{\\super\\chftn}"
                                  "{\\footnote\\pard{\\super\\chftn} Or: at first.} God created.\\par}";
// The mark is ordinary superscript text (style 1) and the note an ordinary paragraph behind a
// break item, so no item here is of a note kind. `%20` stands for a blank: the last item is shown
// as "The note.".
const std::string NoteAsParagraph = "20306 1 0\r\n"
                                    "text name=Normal\r\ntext name=Mark subsup=2\r\npara name=Plain\r\n"
                                    "doc\r\n"
                                    "item kind=text style=0 text=Text para=0 start=p\r\n"
                                    "item kind=text style=1 text=1 para=0 start=c\r\n"
                                    "item kind=break para=0 start=p\r\n"
                                    "item kind=text style=0 text=The%20note. para=0 start=p\r\n"
                                    "end\r\n";

class BookViewNotesTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        // Both topics are pasted into SQL between single quotes, so neither text may contain an
        // apostrophe. Only topic 2 has its content type changed to rvf.
        OpenModules({{.Name = u"mine"_qs,
                      .Subjects = {"Creation", "Older"},
                      .Config = {{"user", "1"}},
                      .Sql = "update content set data='" + FootnoteTopic +
                             "' where topic_id=1; update content set data='" + NoteAsParagraph +
                             "' where topic_id=2; update topics set content_type='rvf' where id=2;"}});
        popup.showable = true;
        RegisterHoverPopup([this] { return &popup; });
        Open();
    }
    void TearDown() override {
        // The view goes first, while the pop-up and the modules it works with still exist. The
        // registered callback captures this fixture, so it is cleared before the fixture is gone.
        view.reset();
        ForgetHoverPopup(&popup);
        RegisterHoverPopup(nullptr);
        BookViewFixture::TearDown();
    }

    void Open() {
        view = std::make_unique<TFmBookView>();
        view->resize(900, 500);
        view->SetTabsLayout(nullptr);
        view->show();
        view->KeyState = [] { return Qt::NoModifier; };
        ASSERT_TRUE(view->SelectTab(Mine()));
        ASSERT_TRUE(view->DisplayTopic(1, Mine(), 0));
    }
    static TModule* Mine() { return Module(u"mine"_qs); }
    TRVDocument& Page() const { return view->Editor()->Document(); }
    // The item of the page's first note; -1 for none.
    int NoteItem() const {
        for (int i = 0; i < Page().ItemCount(); ++i)
            if (NoteOf(Page().GetItem(i)))
                return i;
        return -1;
    }
    // The item must be a note, because the result of NoteOf is dereferenced unchecked. Callers
    // first assert the index that NoteItem gave, which also rules out its -1.
    std::string NoteText(int item) const {
        return WideToUTF8(SaveText(NoteOf(Page().GetItem(item))->Document()));
    }

    std::unique_ptr<TFmBookView> view;
    FakeHoverPopup popup;
};

TEST_F(BookViewNotesTest, AFootnoteShowsItsMarkAndItsNoteOnHover) {
    ASSERT_FALSE(view->Editor()->ReadOnly());
    // The topic splits into the text "In the beginning" as item 0, the note as item 1 and the rest
    // of the sentence behind it.
    const int item = NoteItem();
    ASSERT_EQ(item, 1);
    EXPECT_EQ(NumberNotes(Page()).front().Mark(), u"1"_qs);
    const std::optional<QRect> mark = view->Editor()->GetItemRect(Page(), item);
    ASSERT_TRUE(mark && mark->width() > 0);

    // GetItemRect answers in document coordinates while the mouse handler takes the reader's
    // client coordinates, so the centre of the mark has to be converted first.
    const QPoint at = view->Editor()->DocumentToClient(mark->center());
    view->readerMouseMove(Qt::NoButton, at.x(), at.y());
    ASSERT_EQ(popup.kinds, std::vector<THoverContentKind>{THoverContentKind::Book});
    EXPECT_EQ(popup.shownFor, std::vector<QWidget*>{view->Editor()});
    EXPECT_EQ(popup.content.Key, 1);
    EXPECT_EQ(popup.content.Module, Mine());
    EXPECT_EQ(SaveText(popup.reader->Document()), u"Or: at first."_qs);
    view->readerMouseMove(Qt::NoButton, at.x(), at.y());
    EXPECT_EQ(popup.kinds.size(), 1u) << "the same note is not loaded again";

    // Off the note, the pop-up goes.
    const QPoint text = view->Editor()->DocumentToClient(view->Editor()->GetItemRect(Page(), 0)->center());
    view->readerMouseMove(Qt::NoButton, text.x(), text.y());
    EXPECT_FALSE(popup.visible);
}

TEST_F(BookViewNotesTest, AnEditedFootnoteStaysANoteAfterSaveAndRestart) {
    // Offsets in an item count from 1, so this puts the caret before the first letter. The
    // inserted text joins item 0, and the note keeps its index 1 for the checks after the restart.
    view->Editor()->SetSelectionBounds(Page(), 0, 1, 0, 1);
    view->Editor()->InsertText(u"Now "_qs);
    ASSERT_TRUE(view->Editor()->Modified());
    view->CommitEdits();
    EXPECT_FALSE(view->Editor()->Modified());
    // Committing the edit stores the topic as rvf, although it was read from RTF; the note then
    // has to survive in that format as an item of its own kind.
    EXPECT_EQ(Mine()->GetTopicContentType(1, false), "rvf");
    const std::optional<QByteArray> data = Mine()->ReadTopicContent(1, false);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->contains("kind=footnote"));

    // The view is released before the module manager it reads from. With a new manager and view,
    // the text below must come from what was stored. Mine() looks the module up at each call, so
    // no pointer from before the restart is used.
    view.reset();
    FreeModuleManager();
    CreateModuleManager();
    Open();
    const int item = NoteItem();
    ASSERT_EQ(item, 1);
    EXPECT_EQ(WideToUTF8(Page().GetItemText(0)), "Now In the beginning");
    EXPECT_EQ(NoteText(item), "Or: at first.");
    EXPECT_EQ(NumberNotes(Page()).size(), 1u);
}

TEST_F(BookViewNotesTest, NotesSavedAsParagraphsStayParagraphs) {
    ASSERT_TRUE(view->DisplayTopic(2, Mine(), 0));
    EXPECT_EQ(NoteItem(), -1);
    // "Text" and the superscript "1" share a paragraph and join as "Text1". The break leaves the
    // empty line between them and the note.
    EXPECT_EQ(SaveText(Page()), u"Text1\r\n\r\nThe note."_qs);
}

} // namespace
