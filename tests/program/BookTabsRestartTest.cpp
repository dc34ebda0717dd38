// The book view's module tab and topic over File > Exit, in the program as it
// starts: the tab the reader chose and the topic open in it come back at the
// next start, also when the page showed no topic of its own yet (a topic to
// choose, a note or a subject begun and typed into), docked or floating.

#include "ProgramRun.h"
#include "ReaderSteps.h"
#include "bibleview/uFmBibleView.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmNewDctEntry.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/nav/ReaderNav.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TModuleManager.h"
#include "tests/support/ModalAnswer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The user's own modules the first start makes.
TModule* UserModule(TModuleKind kind) {
    for (TModule* module : ModuleManager()->Modules())
        if (module->GetIsUserModule() && module->GetModuleKind() == kind)
            return module;
    return nullptr;
}
TModule* VerseNotes() {
    return UserModule(TModuleKind::Commentary);
}
TModule* SubjectNotes() {
    return UserModule(TModuleKind::Book);
}

// Keys as the user presses them, into the reader, which has the focus of
// its window (the main window, or the view's own while it floats), that
// window active again as the dialog's close or a click makes it.
void TypeInto(TRichViewEdit& reader, const QString& text) {
    reader.window()->activateWindow();
    QApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && (focused == &reader || reader.isAncestorOf(focused)));
    QTest::keyClicks(focused, text);
}

struct TLeftCase {
    const char* what;
    // What the reader does in the book view before Exit.
    std::function<void(TFmBookView&)> steps;
    TModule* (*module)();
    const char* topic; // the topic's caption, "" for none
    const char* shown; // what the reader shows after the restart (its start)
};

const TLeftCase LeftCases[] = {
    {"the subject notes chosen, no topic yet",
     [](TFmBookView& book) { ASSERT_TRUE(book.SelectTab(SubjectNotes())); }, SubjectNotes, "",
     "Please, select a topic to display"},
    {"a new subject typed into",
     [](TFmBookView& book) {
         ASSERT_TRUE(book.SelectTab(SubjectNotes()));
         {
             const TModalAnswer name(TModalAnswer::Of<TfrmNewDctEntry>([](TfrmNewDctEntry& dialog) {
                 dialog.txtSubject->setText(u"Grace"_s);
                 dialog.accept();
             }));
             book.NewTopic();
         }
         TypeInto(*book.Editor(), u"Grace upon grace."_s);
     },
     SubjectNotes, "Grace", "Grace upon grace."},
    {"a verse note begun from its link and typed into",
     [](TFmBookView& book) {
         ASSERT_TRUE(book.SelectTab(VerseNotes()));
         ClickText(*book.Editor(), u"Click here"_s);
         TypeInto(*book.Editor(), u"All things work together."_s);
     },
     VerseNotes, "Rom 8:28", "All things work together."},
};

class BookTabsRestartTest : public ProgramRun, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        Write(Program(u"compact"_s), "");
        WriteBible(u"test.ont"_s, BibleText(WholeBibleLines, {}, "short.title=Test\n"));
    }

    static TFmBookView* BookView(TMainReaderForm& form) {
        return form.Views().BookViews().isEmpty()
                   ? nullptr
                   : dynamic_cast<TFmBookView*>(form.Views().BookViews().first());
    }
};

TEST_P(BookTabsRestartTest, TheTabAndTopicLeftComeBack) {
    const TLeftCase& left = LeftCases[std::get<0>(GetParam())];
    const bool floating = std::get<1>(GetParam());
    SCOPED_TRACE(left.what);
    QString topic;
    Run([&](TMainReaderForm& form) {
        form.resize(1180, 924);
        QCoreApplication::processEvents();
        auto* bible = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        TFmBookView* book = BookView(form);
        ASSERT_TRUE(bible && book && VerseNotes() && SubjectNotes());
        if (floating)
            TViewHost::PanelOf(book->Frame())->SetFloating(true);
        bible->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(45, 8, 28),
                                 VolumeManager()->FindByName(u"test"_s));
        left.steps(*book);
        ASSERT_EQ(book->CurrentModule(), left.module());
        topic = book->CurrentTopicId() != 0 ? book->CurrentModule()->GetTopicCaption(book->CurrentTopicId())
                                            : QString();
        ASSERT_EQ(topic.trimmed().toStdString(), left.topic);
    });
    Run([&](TMainReaderForm& form) {
        TFmBookView* book = BookView(form);
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(TViewHost::PanelOf(book->Frame())->Floating(), floating);
        EXPECT_EQ(form.Nav().GetCurrentVerse().VerseIndex,
                  GlobalUtils::BookChapterVerseToVerseIndex(45, 8, 28));
        ASSERT_EQ(book->CurrentModule(), left.module())
            << "came back as "
            << (book->CurrentModule() ? book->CurrentModule()->Id().toStdString() : "no tab");
        const int id = book->CurrentTopicId();
        EXPECT_EQ((id != 0 ? book->CurrentModule()->GetTopicCaption(id) : QString()).toStdString(),
                  topic.toStdString());
        EXPECT_TRUE(ReaderText(*book->Editor()).startsWith(QString::fromUtf8(left.shown)))
            << ReaderText(*book->Editor()).toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(DockedAndFloating, BookTabsRestartTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(LeftCases))),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return "Case" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Floating" : "Docked");
                         });

} // namespace
