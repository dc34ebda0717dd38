// A note on a verse in the program as it starts: two Bible views open on one
// chapter, the note made through the link of its verse's page in the book
// view that follows the active one. It keeps its verse and what was typed,
// each piece where the caret was: after "Save changes now" and after a link
// from the hyperlink dialog, whose saving first re-renders both Bible views;
// and in a second book view on the same note, each view going on from what
// the other saved. The topic box names the note shown, and none when the
// page shows none. A picture put into a note in the narrow book view of the
// Default layout shows in its box, its words on their own line.

#include "ProgramRun.h"
#include "ReaderSteps.h"
#include "bibleview/TVerseSelectEdit.h"
#include "bibleview/uFmBibleView.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmHyperlink.h"
#include "bookview/uFrmNewComment.h"
#include "foundation/sql/ovSQLite3.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ActionList.h"
#include "shell/nav/ReaderNav.h"
#include "shell/layouts/LayoutText.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TModuleManager.h"
#include "store/TTypedReferences.h"
#include "tests/richview/WindowPicture.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PictureWait.h"
#include "tests/support/SlowPictures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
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

// The Default layout's book view at the top right, narrow beside the
// Bible, on John 3:16's new note. A picture put in after words on a line,
// wider than what is left of it (wider than the view, or narrower), begins
// the next line: the words keep a line of their own height (Qt gave their
// line the picture's height, the words floating half-way down, and the view
// showed blank there), the caret stands after the picture and stays in view
// once the picture's size has come (laid out as a small square until then,
// the view stayed where the words' line began), and back at the start the
// picture fills its box right under the words.
TEST_F(VerseNoteTest, APictureWiderThanTheRestOfTheLineBeginsTheNextInANarrowView) {
    Run([&](TMainReaderForm& form) {
        form.resize(1180, 924);
        QString arrangement;
        for (const LayoutText::TPredefinedLayout& layout : LayoutText::PredefinedLayouts())
            if (layout.Name == u"Default"_s)
                arrangement = layout.Text;
        ASSERT_TRUE(form.Layouts().ApplyLayout(arrangement));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const TVolumePtr test = VolumeManager()->FindByName(u"test"_s);
        auto* bible = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        ASSERT_TRUE(test && bible);
        bible->ShowVerseInVolume(Index(43, 3, 16), test);
        TFmBookView* book = nullptr;
        for (IBookView* view : form.Views().BookViews()) {
            auto* found = dynamic_cast<TFmBookView*>(view);
            if (found && (!book || found->mapTo(&form, QPoint()).y() < book->mapTo(&form, QPoint()).y()))
                book = found;
        }
        ASSERT_TRUE(book && VerseNotes() && book->SelectTab(VerseNotes()));
        ClickText(*book->Editor(), u"Click here"_s);
        ASSERT_EQ(book->CurrentTopicId(), VerseNotes()->FindTopicByRange(John316));
        // The view active, as the click makes it: the window's editing
        // commands act on its note.
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(book);
        ASSERT_TRUE(panel);
        panel->SetActive(true);
        QCoreApplication::processEvents();
        TRichViewEdit& reader = *book->Editor();
        QWidget& view = *reader.viewport();
        ASSERT_GT(view.mapTo(&form, QPoint()).x(), form.width() / 2);
        ASSERT_LT(view.width(), 800);

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QRgb colour = qRgb(0, 0, 255);
        const struct {
            const char* Name;
            QSize Size;
        } cases[] = {{"wider than the view", {800, 600}},
                     {"narrower than the view", {view.width() - 40, 160}}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            const QString path = folder.filePath(QString::fromLatin1(c.Name) + u".png"_s);
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(WithHelperMark(SlowPictures::Raster(c.Size.width(), c.Size.height(), QColor(colour), "PNG"),
                                          "slow 300"));
            }
            Press(reader, Qt::Key_A, Qt::ControlModifier);
            Press(reader, Qt::Key_Delete, {});
            Type(reader, u"Some words before "_s);
            form.ChoosePictureFile = [&] { return path; };
            form.Actions().Action("rvActionInsertPicture")->trigger();

            const auto picture = [&]() -> std::pair<int, const TRVPictureItem*> {
                const TRVDocument& doc = reader.Document();
                for (int i = 0; i < doc.ItemCount(); ++i)
                    if (const auto* found = dynamic_cast<const TRVPictureItem*>(&doc.GetItem(i)))
                        return {i, found};
                return {-1, nullptr};
            };
            ASSERT_TRUE(picture().second);
            ASSERT_TRUE(WaitUntil([&] { return picture().second->Natural == c.Size; }));
            QCoreApplication::processEvents();
            TRVDocument& doc = reader.Document();
            const int pictureNo = picture().first;
            ASSERT_EQ(pictureNo, 1);
            const std::optional<QRect> words = reader.GetItemRect(doc, 0);
            const std::optional<QRect> box = reader.GetItemRect(doc, pictureNo);
            ASSERT_TRUE(words && box);
            EXPECT_LT(words->height(), 40) << "the words' line as tall as the picture";
            EXPECT_EQ(box->left(), words->left()) << "the picture does not begin a line";
            EXPECT_LE(box->top() - words->bottom(), 4) << "blank between the words and the picture";

            // The text edit tells its caret in its viewport's coordinates.
            QWidget* edit = reader.focusProxy();
            ASSERT_TRUE(edit);
            const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            EXPECT_TRUE(view.rect().contains(caret.center())) << "the caret out of view";
            EXPECT_NEAR(caret.left(), reader.DocumentToClient(box->topLeft()).x() + c.Size.width(), 1)
                << "the caret not after the picture";

            Press(reader, Qt::Key_Home, Qt::ControlModifier);
            QRect seen;
            EXPECT_TRUE(WaitUntil([&] {
                seen = QRect(view.mapTo(&form, reader.DocumentToClient(box->topLeft())), c.Size) &
                       QRect(view.mapTo(&form, QPoint()), view.size());
                if (seen.height() < 40)
                    return false;
                const QImage shot = WindowPicture(form, 1);
                for (int y = seen.top(); y <= seen.bottom(); ++y)
                    for (int x = seen.left(); x <= seen.right(); ++x)
                        if (shot.pixel(x, y) != colour)
                            return false;
                return true;
            })) << "the picture fills what is seen of its box";
        }
    });
}

// A note of a line of words and pictures with blank lines between them and
// after them, all of it copied with Ctrl+A and Ctrl+C: the clipboard holds
// the program's own format and RTF, with each picture's bytes and size (Enter
// in an empty paragraph left it no paragraph of the note: the whole note had
// no bounds, and the copy came as Qt's HTML, each picture a name no other
// program knows at 8 x 8).
TEST_F(VerseNoteTest, ACopyOfANoteWithBlankLinesHoldsItsPictures) {
    Run([&](TMainReaderForm& form) {
        TFmBookView* book = NewNote(form);
        ASSERT_NE(book, nullptr);
        TRichViewEdit& reader = *book->Editor();
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        struct {
            QString Path;
            QSize Size;
            QByteArray Bytes;
        } pictures[] = {{folder.filePath(u"wide.png"_s), {60, 40}, {}}, {folder.filePath(u"small.png"_s), {30, 20}, {}}};
        for (auto& picture : pictures) {
            picture.Bytes = SlowPictures::Raster(picture.Size.width(), picture.Size.height(), QColor(Qt::red), "PNG");
            QFile file(picture.Path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(picture.Bytes);
        }
        Type(reader, u"A line of words "_s);
        for (const auto& picture : pictures) {
            form.ChoosePictureFile = [&] { return picture.Path; };
            form.Actions().Action("rvActionInsertPicture")->trigger();
            Press(reader, Qt::Key_Return, {});
            Press(reader, Qt::Key_Return, {});
        }
        EXPECT_EQ(ReaderText(reader).toStdString(), "A line of words \n\n\n\n") << "a blank line gone";
        // Shown, their own sizes come.
        reader.viewport()->repaint();
        ASSERT_TRUE(WaitUntil([] { return PictureHelper::Counts().OnTheirWay == 0; }));
        QCoreApplication::processEvents();

        Press(reader, Qt::Key_A, Qt::ControlModifier);
        Press(reader, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copy = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(copy);
        ASSERT_TRUE(copy->hasFormat(QLatin1String(RVClipboard::MimeRvf))) << copy->formats().join(u' ').toStdString();
        ASSERT_TRUE(copy->hasFormat(QLatin1String(RVClipboard::MimeRtf)));
        TRVStyle sheet;
        TRVDocument pasted(sheet);
        ASSERT_TRUE(LoadRVF(pasted, copy->data(QLatin1String(RVClipboard::MimeRvf)).toStdString()));
        std::vector<const TRVPictureItem*> found;
        for (int i = 0; i < pasted.ItemCount(); ++i)
            if (const auto* picture = dynamic_cast<const TRVPictureItem*>(&pasted.GetItem(i)))
                found.push_back(picture);
        ASSERT_EQ(found.size(), std::size(pictures));
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i]->Data, pictures[i].Bytes) << i;
        EXPECT_EQ(pasted.GetItemText(0).toStdString(), "A line of words ");
        // Each at its own size in the RTF a word processor takes.
        const QByteArray rtf = copy->data(QLatin1String(RVClipboard::MimeRtf));
        for (const auto& picture : pictures)
            EXPECT_TRUE(rtf.contains(QByteArray("\\picw" + QByteArray::number(picture.Size.width()) + "\\pich" +
                                                QByteArray::number(picture.Size.height()))))
                << picture.Path.toStdString();
    });
}

} // namespace
