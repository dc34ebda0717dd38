// A note on a verse in the program as it starts: two Bible views open on one
// chapter, the note made through the link of its verse's page in the book
// view that follows the active one. It keeps its verse and what was typed,
// each piece where the caret was: after "Save changes now" and after a link
// from the hyperlink dialog, whose saving first re-renders both Bible views;
// and in a second book view on the same note, each view going on from what
// the other saved. The topic box names the note shown, and none when the
// page shows none.

#include "ProgramRun.h"
#include "ReaderSteps.h"
#include "bibleview/TVerseSelectEdit.h"
#include "bibleview/uFmBibleView.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmHyperlink.h"
#include "bookview/uFrmNewComment.h"
#include "foundation/sql/ovSQLite3.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ActionList.h"
#include "shell/nav/ReaderNav.h"
#include "shell/views/ViewHost.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TModuleManager.h"
#include "store/TTypedReferences.h"
#include "tests/support/ModalAnswer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

int Index(int book, int chapter, int verse) {
    return GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse);
}

const TBCVR John316{MakeBCV(43, 3, 16), 0};

class VerseNoteTest : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        Write(Program(u"compact"_s), "");
        WriteBible(u"test.ont"_s, BibleText(WholeBibleLines, {}, "short.title=Test\n"));
    }

    // The user's verse notes, made at the first start.
    static TCommentary* VerseNotes() {
        for (TModule* module : ModuleManager()->Modules())
            if (auto* notes = dynamic_cast<TCommentary*>(module); notes && notes->GetIsUserModule())
                return notes;
        return nullptr;
    }

    // What the module keeps as the note's text (the book search's data).
    static QString Stored(TCommentary& notes, int topic) {
        TSqlStatement read = sql_prepare(notes.Connection(), "select data from content_search where topic_id=?");
        sql_bind_int(read.get(), 1, topic);
        const QByteArray bytes = sql_step(read.get()) ? sql_column_blob(read.get(), 0) : QByteArray();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }

    // Keys as the user presses them, into the reader that has the focus.
    static void Type(TRichViewEdit& reader, const QString& text) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && (focused == &reader || reader.isAncestorOf(focused)));
        QTest::keyClicks(focused, text);
    }
    static void Press(TRichViewEdit& reader, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && (focused == &reader || reader.isAncestorOf(focused)));
        QTest::keyClick(focused, key, modifiers);
    }

    // Two Bible views on John 3: the first at verse 1, the second, made last
    // and active, at verse 16. The book view shows the verse notes and, from
    // the link of the page of John 3:16, its new note.
    static TFmBookView* NewNote(TMainReaderForm& form) {
        // The size a first start gives the window on a screen of 1280 x 1024.
        form.resize(1180, 924);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const TVolumePtr test = VolumeManager()->FindByName(u"test"_s);
        auto* first = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        EXPECT_TRUE(test && first);
        if (!test || !first)
            return nullptr;
        first->ShowVerseInVolume(Index(43, 3, 1), test);
        form.Actions().Find("actNewBibleView")->trigger();
        auto* second = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        EXPECT_TRUE(second && second != first);
        if (!second || second == first)
            return nullptr;
        second->ShowVerseInVolume(Index(43, 3, 16), test);
        EXPECT_EQ(form.Nav().GetCurrentVerse().VerseIndex, Index(43, 3, 16));

        auto* book = form.Views().BookViews().isEmpty()
                         ? nullptr
                         : dynamic_cast<TFmBookView*>(form.Views().BookViews().first());
        EXPECT_TRUE(book && VerseNotes());
        if (!book || !VerseNotes() || !book->SelectTab(VerseNotes()))
            return nullptr;
        ClickText(*book->Editor(), u"Click here"_s);
        EXPECT_EQ(book->CurrentModule(), VerseNotes());
        EXPECT_EQ(book->CurrentTopicId(), VerseNotes()->FindTopicByRange(John316));
        return book;
    }
};

// Ctrl+S saves the note (the Bible views show it anew: its mark in John 3);
// what is typed after it follows what was typed before.
TEST_F(VerseNoteTest, TypingAfterASaveGoesOnAtTheCaret) {
    Run([&](TMainReaderForm& form) {
        TFmBookView* book = NewNote(form);
        ASSERT_NE(book, nullptr);
        TRichViewEdit& reader = *book->Editor();
        Type(reader, u"God loves the world."_s);
        Press(reader, Qt::Key_S, Qt::ControlModifier);
        Type(reader, u" So much."_s);
        EXPECT_EQ(ReaderText(reader).toStdString(), "God loves the world. So much.");
        book->CommitEdits();
        const int topic = VerseNotes()->FindTopicByRange(John316);
        EXPECT_EQ(book->CurrentTopicId(), topic);
        EXPECT_EQ(Stored(*VerseNotes(), topic).toStdString(), "God loves the world. So much.");
    });
}

// The hyperlink dialog (Ctrl+K) saves the note before it opens; its link
// lands at the caret, between the words typed before and after it.
TEST_F(VerseNoteTest, ALinkFromTheHyperlinkDialogLandsAtTheCaret) {
    Run([&](TMainReaderForm& form) {
        TFmBookView* book = NewNote(form);
        ASSERT_NE(book, nullptr);
        TRichViewEdit& reader = *book->Editor();
        Type(reader, u"See "_s);
        {
            const TModalAnswer link(TModalAnswer::Of<TfrmHyperlink>([](TfrmHyperlink& dialog) {
                dialog.optModMan->setChecked(true);
                dialog.optModClick(dialog.optModMan);
                dialog.txtTarget->setText(u"ov://bible.*?id=45.5.8"_s);
                dialog.txtText->setText(u"Rom 5:8"_s);
                dialog.cmdOK->click();
            }));
            Press(reader, Qt::Key_K, Qt::ControlModifier);
        }
        // The window active again, as the dialog's close makes it.
        form.activateWindow();
        QApplication::processEvents();
        Type(reader, u" too."_s);
        EXPECT_EQ(ReaderText(reader).toStdString(), "See Rom 5:8 too.");
        book->CommitEdits();
        EXPECT_EQ(Stored(*VerseNotes(), VerseNotes()->FindTopicByRange(John316)).toStdString(), "See Rom 5:8 too.");
    });
}

// A note on another verse of the chapter, made with "New topic..." (Ctrl+N)
// while the Bible stays on John 3:16: saving it (its mark shown anew in the
// Bible view) leaves the view on it, its topic box naming it, and what is
// typed next goes into it.
TEST_F(VerseNoteTest, ANoteOnAnotherVerseStaysShownWhenSaved) {
    Run([&](TMainReaderForm& form) {
        TFmBookView* book = NewNote(form);
        ASSERT_NE(book, nullptr);
        TRichViewEdit& reader = *book->Editor();
        Type(reader, u"Sixteen."_s);
        {
            const TModalAnswer pick(TModalAnswer::Of<TfrmNewComment>([](TfrmNewComment& dialog) {
                TTypedProposals items;
                dialog.txtRefPopulate(u"John 3:17"_s, items);
                ASSERT_FALSE(items.empty());
                dialog.txtRefSelectedItem(items, 0);
                dialog.cmdOK->click();
            }));
            Press(reader, Qt::Key_N, Qt::ControlModifier);
        }
        form.activateWindow();
        QApplication::processEvents();
        const int seventeen = VerseNotes()->FindTopicByRange(TBCVR{MakeBCV(43, 3, 17), 0});
        ASSERT_NE(seventeen, 0);
        ASSERT_EQ(book->CurrentTopicId(), seventeen);
        Type(reader, u"Seventeen."_s);
        Press(reader, Qt::Key_S, Qt::ControlModifier);
        Type(reader, u" More."_s);
        EXPECT_EQ(book->CurrentTopicId(), seventeen);
        EXPECT_EQ(book->edtTopics->text().toStdString(), "Jn 3:17");
        book->CommitEdits();
        EXPECT_EQ(Stored(*VerseNotes(), seventeen).toStdString(), "Seventeen. More.");
        EXPECT_EQ(Stored(*VerseNotes(), VerseNotes()->FindTopicByRange(John316)).toStdString(), "Sixteen.");
    });
}

// A second book view on the same note: what is typed in one view and then
// in the other is all kept, each view going on from what the other saved.
TEST_F(VerseNoteTest, TwoBookViewsOnOneNoteKeepWhatEachTyped) {
    Run([&](TMainReaderForm& form) {
        TFmBookView* first = NewNote(form);
        ASSERT_NE(first, nullptr);
        Type(*first->Editor(), u"God loves the world."_s);
        form.Actions().Find("actNewBookView")->trigger();
        ASSERT_EQ(form.Views().BookViews().size(), 2);
        auto* second = dynamic_cast<TFmBookView*>(form.Views().BookViews().last());
        ASSERT_TRUE(second && second != first && second->SelectTab(VerseNotes()));
        // John 3:16 asked again in the reference box: the new view, the
        // active one, follows.
        form.Nav().GoToReference(VerseIndexToVsRefArray(Index(43, 3, 16)), false, nullptr, nullptr);
        ASSERT_EQ(second->CurrentTopicId(), VerseNotes()->FindTopicByRange(John316));
        ASSERT_EQ(first->CurrentTopicId(), second->CurrentTopicId());

        // Into each view in turn, to the end of the note, as the user clicks.
        const auto typeAtEnd = [](TFmBookView& view, const QString& text) {
            TRichViewEdit& reader = *view.Editor();
            QTest::mouseClick(reader.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            Press(reader, Qt::Key_End, Qt::ControlModifier);
            Type(reader, text);
        };
        typeAtEnd(*second, u" Second."_s);
        typeAtEnd(*first, u" First."_s);
        EXPECT_EQ(ReaderText(*first->Editor()).toStdString(), "God loves the world. Second. First.");
        first->CommitEdits();
        second->CommitEdits();
        EXPECT_EQ(Stored(*VerseNotes(), VerseNotes()->FindTopicByRange(John316)).toStdString(),
                  "God loves the world. Second. First.");
    });
}

// The topic box names the note shown; a page that shows none (another
// verse without a note, a tab without a topic) leaves it empty, and the
// note shown again names it again (it kept naming the note of John 3:16
// beside the page of a verse that has none).
TEST_F(VerseNoteTest, TheTopicBoxNamesOnlyTheNoteShown) {
    struct Case {
        const char* what;
        std::function<void(TMainReaderForm&, TFmBookView&)> leave;
    };
    const Case cases[] = {
        {"the Bible moved to a verse without a note",
         [](TMainReaderForm& form, TFmBookView&) {
             form.Nav().GoToReference(VerseIndexToVsRefArray(Index(43, 3, 19)), false, nullptr, nullptr);
         }},
        {"the tab of the subject notes, which have no topic",
         [](TMainReaderForm&, TFmBookView& book) {
             TModule* subjects = nullptr;
             for (TModule* module : ModuleManager()->Modules())
                 if (dynamic_cast<TDictionary*>(module) && module->GetIsUserModule())
                     subjects = module;
             ASSERT_TRUE(subjects && book.SelectTab(subjects));
         }},
    };
    Run([&](TMainReaderForm& form) {
        TFmBookView* book = NewNote(form);
        ASSERT_NE(book, nullptr);
        Type(*book->Editor(), u"Sixteen."_s);
        book->CommitEdits();
        ASSERT_EQ(book->edtTopics->text().toStdString(), "Jn 3:16");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.leave(form, *book);
            EXPECT_EQ(book->CurrentTopicId(), 0);
            EXPECT_EQ(book->edtTopics->text().toStdString(), "");

            // Back on the note.
            ASSERT_TRUE(book->SelectTab(VerseNotes()));
            form.Nav().GoToReference(VerseIndexToVsRefArray(Index(43, 3, 16)), false, nullptr, nullptr);
            EXPECT_EQ(ReaderText(*book->Editor()).toStdString(), "Sixteen.");
            EXPECT_EQ(book->edtTopics->text().toStdString(), "Jn 3:16");
        }
    });
}

} // namespace
