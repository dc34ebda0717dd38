// "New study view" in the program as it starts: the new view starts from the
// study view active before it (or from the last one closed) and shows at
// once what the Bible's verse asks of it, as the views that were there do.

#include "ProgramRun.h"
#include "bibleview/uFmBibleView.h"
#include "bookview/uFmBookView.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ActionList.h"
#include "shell/nav/ReaderNav.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/TCommentary.h"
#include "store/TModuleManager.h"

#include <QAction>

using namespace Qt::Literals::StringLiterals;

namespace {

int John3(int verse) {
    return GlobalUtils::BookChapterVerseToVerseIndex(43, 3, verse);
}

TBCVR John3Range(int verse) {
    return TBCVR{MakeBCV(43, 3, verse), 0};
}

struct TNote {
    int Verse;
    const char* Words;
};
const TNote NotesOfJohn3[] = {{16, "Sixteen"}, {17, "Seventeen"}};

class NewStudyViewTest : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        Write(Program(u"compact"_s), "");
        WriteBible(u"test.ont"_s, BibleText(WholeBibleLines, {}, "short.title=Test\n"));
    }

    // The user's verse notes, made at the first start.
    static TCommentary* Notes() {
        for (TModule* module : ModuleManager()->Modules())
            if (auto* notes = dynamic_cast<TCommentary*>(module); notes && notes->GetIsUserModule())
                return notes;
        return nullptr;
    }

    static QString Shown(IBookView* view) {
        QString text;
        const TRVDocument& doc = view->Editor()->Document();
        for (int i = 0; i < doc.ItemCount(); ++i)
            text += doc.GetItemText(i);
        return text.trimmed();
    }

    // The Bible at the verse of John 3, followed by the active study view.
    static void ShowVerse(TMainReaderForm& form, int verse) {
        auto* bible = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        ASSERT_NE(bible, nullptr);
        bible->ShowVerseInVolume(John3(verse), VolumeManager()->FindByName(u"test"_s));
        ASSERT_EQ(form.Nav().GetCurrentVerse().VerseIndex, John3(verse));
    }

    // The study view of the layout, on the verse notes (a note on John 3:16
    // and one on 3:17) at John 3:16.
    static TFmBookView* NotesAt16(TMainReaderForm& form) {
        TCommentary* notes = Notes();
        EXPECT_TRUE(notes && !form.Views().BookViews().isEmpty());
        if (!notes || form.Views().BookViews().isEmpty())
            return nullptr;
        for (const TNote& note : NotesOfJohn3) {
            TRVStyle sheet;
            TRVDocument words(sheet);
            words.AddNL(QString::fromLatin1(note.Words), 0, 0);
            notes->SaveTopicContent(notes->AddTopicForRange(John3Range(note.Verse)), SaveRVF(words),
                                    QString::fromLatin1(note.Words));
        }
        ShowVerse(form, 16);
        auto* book = dynamic_cast<TFmBookView*>(form.Views().ActiveBookView());
        EXPECT_TRUE(book && book->SelectTab(notes));
        if (!book)
            return nullptr;
        EXPECT_EQ(Shown(book).toStdString(), "Sixteen");
        return book;
    }

    static IBookView* NewStudyView(TMainReaderForm& form) {
        const qsizetype before = form.Views().BookViews().size();
        form.Actions().Find("actNewBookView")->trigger();
        EXPECT_EQ(form.Views().BookViews().size(), before + 1);
        IBookView* made = form.Views().BookViews().last();
        EXPECT_EQ(form.Views().ActiveBookView(), made);
        return made;
    }
};

// Made beside the view on the notes, whose tabs the user kept to the notes
// alone, the new view starts from it: its tabs, and the note of the verse
// (it started from nothing: the tabs of every module).
TEST_F(NewStudyViewTest, StartsFromTheActiveViewAtTheVerse) {
    Run([&](TMainReaderForm& form) {
        form.resize(1180, 924);
        TFmBookView* first = NotesAt16(form);
        ASSERT_NE(first, nullptr);
        first->SetSingleModuleLayout(Notes());
        ASSERT_EQ(first->TabModules(), QList<TModule*>{Notes()});
        IBookView* made = NewStudyView(form);
        EXPECT_EQ(made->TabModules(), QList<TModule*>{Notes()});
        EXPECT_EQ(made->CurrentModule(), Notes());
        EXPECT_EQ(made->CurrentTopicId(), Notes()->FindTopicByRange(John3Range(16)));
        EXPECT_EQ(Shown(made).toStdString(), "Sixteen");

        // It follows on as the others do.
        ShowVerse(form, 17);
        EXPECT_EQ(Shown(made).toStdString(), "Seventeen");
    });
}

// The last study view closed is what the next starts from; the Bible moved
// on since, the new view shows the verse the Bible shows now, not the
// closed view's (it showed the closed view's note until the passage
// changed).
TEST_F(NewStudyViewTest, FromAClosedViewShowsTheVerseOfNow) {
    Run([&](TMainReaderForm& form) {
        form.resize(1180, 924);
        ASSERT_NE(NotesAt16(form), nullptr);
        IBookView* closed = NewStudyView(form);
        ASSERT_EQ(Shown(closed).toStdString(), "Sixteen");
        TViewHost::PanelOf(closed->Frame())->close();
        QCoreApplication::processEvents();
        ASSERT_EQ(form.Views().BookViews().size(), 1);

        ShowVerse(form, 17);
        IBookView* made = NewStudyView(form);
        EXPECT_EQ(made->CurrentModule(), Notes());
        EXPECT_EQ(Shown(made).toStdString(), "Seventeen");
    });
}

} // namespace
