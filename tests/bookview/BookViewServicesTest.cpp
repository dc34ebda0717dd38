// The book view's editor services on a user's module: the clean-up of what
// was pasted or dropped, a reference typed linked as one undo step, the
// Tab key, and the live spelling's answers.

#include "bookview/BookViewSettings.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmBookmarks.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/api/ShellServices.h"
#include "store/TDictionary.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/richtext/DocDump.h"
#include "tests/support/FileChooserAnswer.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PictureWait.h"
#include "tools/repo_server/LocalHttpServer.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Stands in for the program's study tools, so that the tests decide what the detection does to the
// text and can see when it was called. The two flags switch its edits on and off; the counter and
// the recorded caret and undo group tell a test what the view asked for.
class ServicesStudyTools final : public IStudyTools {
public:
    void CreateClipboardMonitor(QWidget*) override {}
    void StartSpellChecker() override {}
    void WaitForSpellDictionaries() override {}
    bool SpellCheckerReady() override { return true; }
    // Answers from the word alone and reads no member, so it does not matter which thread asks
    // while the live spelling runs.
    bool CheckWord(const QString& word, const QString&) override {
        return word != u"Helo"_qs && word != u"NIVv"_qs;
    }
    void DetectVerseRefsInEditor(TRichViewEdit& editor, int, int) override {
        // Counted even when linkAll is off, so a test can check that the detection was asked for
        // without having its text changed.
        ++wholeDetections;
        if (linkAll) {
            // Links the whole text, as the detection changes it: an edit.
            editor.SelectAll();
            editor.SetSelectionTag("ov:B43C3V16_AUTODETECT_");
            editor.Deselect();
        }
    }
    // Links the seven characters before the caret, as the detection would
    // link "Jn 3:16".
    void DetectVerseRefAtCaret(TRichViewEdit& editor, int, int) override {
        // Recorded before the flag is looked at: tests wait for this value to leave -1, also when
        // no link is wanted.
        caretAtDetection = GetLinearCaretPos(editor);
        if (!linkAtCaret)
            return;
        // Read before this method makes its own edit, so it is the undo group that the view has
        // already opened around the call.
        groupAtDetection = editor.UndoGroupName();
        // There must be at least seven characters before the caret, and they are replaced whatever
        // they say. Tests with other text switch linkAtCaret off.
        SetLinearSelection(editor, caretAtDetection - 7, 7);
        editor.InsertStringTag(u"Jn 3:16"_qs, "ov:B43C3V16_AUTODETECT_");
    }
    // Takes the link style off the item, as the detection's own does.
    bool RemoveAutoDetectedLink(TRichViewEdit& editor, TRVDocument& part, int itemNo) override {
        editor.BeginEditing(part);
        // Offsets count from 1 and the end lies behind the last character, so 1 to size + 1
        // selects the whole item. The style is changed through the editor and not in the document,
        // which is what lets Undo bring it back.
        editor.SetSelection(itemNo, 1, itemNo, int(part.GetItemText(itemNo).size()) + 1);
        editor.ApplyTextStyle(0);
        return true;
    }
    int wholeDetections = 0;
    bool linkAll = false;
    int caretAtDetection = -1;
    bool linkAtCaret = true;
    QString groupAtDetection;
};

class BookViewServicesTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        StartPortable();
        // The module file has to exist before the module manager is created, since the manager is
        // expected to find it in the program's Modules folder; the assertion below checks that it
        // did.
        const QString folder = Program(QStringLiteral("Modules/"));
        QDir().mkpath(folder);
        TNewModuleInfo info;
        info.ContentType = "rvf";
        info.Title = u"My notes"_qs;
        info.Abbreviation = u"Notes"_qs;
        TDictionary::CreateNew(folder + u"notes.ovm"_qs, info);
        TFileManager::Initialize();
        CreateModuleManager();
        ASSERT_TRUE(Module(u"notes"_qs));
        previous = SetStudyTools(&tools);
        view = std::make_unique<TFmBookView>();
        view->resize(900, 500);
        view->SetTabsLayout(nullptr);
        view->show();
        // Reads the member at each call, so a test can press or release Shift by setting held,
        // even after the view is built.
        view->KeyState = [this] { return held; };
        topic = Notes().AddTopic(u"Grace"_qs, {}, QString(), 0, false, false, {});
        ASSERT_TRUE(view->SelectTab(&Notes()));
        view->DisplayTopic(topic, &Notes(), TFmBookView::dtNewEntry);
        ASSERT_FALSE(Reader().ReadOnly());
    }
    void TearDown() override {
        // The view is destroyed while its study tools are still registered and its module still
        // exists.
        view.reset();
        SetStudyTools(previous);
        BookViewFixture::TearDown();
    }
    TDictionary& Notes() const { return *static_cast<TDictionary*>(Module(u"notes"_qs)); }
    TRichViewEdit& Reader() const { return *view->Editor(); }
    // A style like the first with the link flag and (or) an underline.
    int AddStyle(bool jump, bool underline) {
        TRVTextStyle style = Reader().Style().TextStyle(0);
        style.Jump = jump;
        if (underline)
            style.Style |= fsUnderline;
        style.Standard = false;
        // Appended without looking for an equal style, so two calls with the same flags give two
        // different indexes. The test of foreign links depends on that.
        Reader().Style().TextStyles().push_back(style);
        return Reader().Style().TextStyleCount() - 1;
    }

    ServicesStudyTools tools;
    IStudyTools* previous = nullptr;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    std::unique_ptr<TFmBookView> view;
    int topic = 0;
};

TEST_F(BookViewServicesTest, PastedForeignLinksLoseTagAndLinkStyle) {
    // Two equal styles under two indexes: only the foreign link uses the first, while the web and
    // the verse link share the second. That shows which style loses its link flag and which must
    // keep it.
    const int link = AddStyle(true, false);
    const int ownLink = AddStyle(true, false);
    TRVDocument& doc = Reader().Document();
    doc.Clear();
    doc.AddNL(u"Before "_qs, 0, 0);
    doc.Add(u"foreign"_qs, link, "page.html");
    doc.Add(u" web"_qs, ownLink, "http://example.org");
    doc.Add(u" verse"_qs, ownLink, "ov:B43C3V16");
    // A checkpoint is no item of its own; it belongs to the item added next. Here that is " end",
    // item 4, so the document has five items and the checkpoint is looked for at index 4.
    doc.AddNamedCheckpoint(u"_OV_VLIDX12"_qs);
    doc.Add(u" end"_qs, 0);
    Reader().Format();
    view->AfterDropCleanup(0, 1);
    TRVDocument& after = Reader().Document();
    ASSERT_EQ(after.ItemCount(), 5);
    EXPECT_EQ(after.GetItemTag(1), "");
    EXPECT_FALSE(Reader().Style().TextStyle(link).Jump);
    EXPECT_EQ(after.GetItemTag(2), "http://example.org");
    EXPECT_EQ(after.GetItemTag(3), "ov:B43C3V16");
    EXPECT_TRUE(Reader().Style().TextStyle(ownLink).Jump);
    EXPECT_EQ(after.GetCheckpoint(4), nullptr);
}

TEST_F(BookViewServicesTest, ShiftDropTurnsUnderlinedReferencesIntoLinks) {
    const int underlined = AddStyle(false, true);
    TRVDocument& doc = Reader().Document();
    doc.Clear();
    doc.AddNL(u"See "_qs, 0, 0);
    // A reference standing alone gets a blank for its underscore. The underlined run further down
    // has more words behind its reference and must stay as it is.
    doc.Add(u"1Jn_3:16"_qs, underlined);
    doc.Add(u" and "_qs, 0);
    doc.Add(u"Jn_3:16 said in a long run"_qs, underlined);
    Reader().Format();
    held = Qt::ShiftModifier;
    view->AfterDropCleanup(0, 1);
    EXPECT_EQ(Reader().Document().GetItemText(1), u"1Jn 3:16"_qs);
    EXPECT_EQ(Reader().Document().GetItemText(3), u"Jn_3:16 said in a long run"_qs);
    EXPECT_EQ(tools.wholeDetections, 1);
}

TEST_F(BookViewServicesTest, APasteAtAParagraphStartIsCleanedFromTheItemBefore) {
    TRVDocument& doc = Reader().Document();
    doc.Clear();
    doc.AddNL(u"First"_qs, 0, 0);
    doc.AddNL(u"Second"_qs, 0, 0);
    Reader().Format();
    Reader().SetSelectionBounds(Reader().Document(), 1, 1, 1, 1);
    // The handler is called by hand and pastes nothing itself; it prepares a clean-up that runs
    // later from the event queue. The text inserted next plays the part of the paste. Its tag is
    // still there at the assertion and goes only while WaitFor lets events run.
    view->readerPaste();
    // What the paste brings: a foreign link at the caret.
    Reader().InsertStringTag(u"pasted"_qs, "foreign.html");
    ASSERT_EQ(Reader().Document().GetItemTag(1), "foreign.html");
    ASSERT_TRUE(WaitFor([this] { return Reader().Document().GetItemTag(1).empty(); }));
    // Inserted at the start of the second paragraph, the new text takes index 1 and pushes
    // "Second" on to 2.
    EXPECT_EQ(Reader().Document().GetItemText(1), u"pasted"_qs);
    EXPECT_TRUE(Reader().Modified());
}

// Ctrl+Z after a paste takes back the paste, its clean-up and the links
// detected after it (with Shift) at once.
TEST_F(BookViewServicesTest, PasteAndItsCleanUpAreUndoneInOneStep) {
    // Makes the detection change the document, so that the round with Shift has one more edit for
    // the single Ctrl+Z to take back. The plain round asks for no detection.
    tools.linkAll = true;
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "with Shift" : "plain");
        TRVDocument& doc = Reader().Document();
        doc.Clear();
        doc.AddNL(u"Before"_qs, 0, 0);
        Reader().Format();
        const std::string before = DumpPart(Reader().Document());
        // Offset 7 is behind the sixth letter of "Before", which is linear position 6, where the
        // caret has to be again after the undo.
        Reader().SetSelectionBounds(Reader().Document(), 0, 7, 0, 7);

        // Another topic's text: a foreign link, a verse-position checkpoint
        // and an underlined reference.
        TRVStyle sheet = Reader().Style();
        TRVTextStyle link = sheet.TextStyle(0);
        link.Jump = true;
        const int linkStyle = sheet.AddTextStyle(link);
        TRVTextStyle underlined = sheet.TextStyle(0);
        underlined.Style |= fsUnderline;
        const int underlinedStyle = sheet.AddTextStyle(underlined);
        // The copied text has its own style sheet with two styles that were added only there, so
        // the paste must bring the styles over as well as the text.
        TRVDocument copied(sheet);
        copied.AddNL(u" linked"_qs, linkStyle, 0, "page.html");
        copied.AddNamedCheckpoint(u"_OV_VLIDX7"_qs);
        copied.Add(u" Jn_3:16"_qs, underlinedStyle);
        // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(RVClipboard::MimeRvf), QByteArray::fromStdString(SaveRVF(copied)));
        QGuiApplication::clipboard()->setMimeData(data);

        held = shift ? Qt::ShiftModifier : Qt::NoModifier;
        const int detections = tools.wholeDetections;
        Reader().Paste();
        // The paste brings a checkpoint and the clean-up, which runs later, removes it. Its
        // absence is therefore the sign that the clean-up has finished.
        ASSERT_TRUE(WaitFor([&] {
            const TRVDocument& now = Reader().Document();
            for (int i = 0; i < now.ItemCount(); ++i)
                if (now.GetCheckpoint(i))
                    return false;
            return true;
        }));
        if (shift) {
            EXPECT_EQ(tools.wholeDetections, detections + 1);
            EXPECT_EQ(Reader().Document().GetItemTag(0), "ov:B43C3V16_AUTODETECT_");
        } else {
            EXPECT_EQ(Reader().Document().GetItemTag(1), "");
        }

        // The key is sent to the widget that has the focus on the reader's behalf, so that it
        // takes the way of a real key press.
        QTest::keyClick(Reader().focusProxy(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(DumpPart(Reader().Document()), before);
        EXPECT_EQ(GetLinearCaretPos(Reader()), 6) << "where the paste went";
        EXPECT_FALSE(Reader().Modified());
    }
}

TEST_F(BookViewServicesTest, AReferenceTypedIsLinkedAsOneUndoStep) {
    Reader().SelectAll();
    // The blank is already in the text because readerKeyPress only reports the key and does not
    // type it. The text has 13 characters; the detection must run at 12, where the seven before
    // the caret, from 5 on, are "Jn 3:16".
    Reader().InsertText(u"Read Jn 3:16 "_qs);
    view->readerKeyPress(u" "_qs);
    ASSERT_TRUE(WaitFor([this] { return tools.caretAtDetection >= 0; }));
    EXPECT_EQ(tools.caretAtDetection, 12) << "before the blank just typed";
    EXPECT_EQ(tools.groupAtDetection, u"Auto-detect verse reference"_qs);
    EXPECT_EQ(GetLinearCaretPos(Reader()), 13) << "back after the blank";
    EXPECT_EQ(Reader().Document().GetItemTag(1), "ov:B43C3V16_AUTODETECT_");
    // A single undo removes the link and keeps the typed words, which shows that the link is a
    // step separate from the typing.
    Reader().Undo();
    EXPECT_EQ(Reader().GetSelText(), QString());
    EXPECT_EQ(GetLinearText(Reader(), 0, GetLinearTextLength(Reader())), u"Read Jn 3:16 "_qs);
    for (int i = 0; i < Reader().Document().ItemCount(); ++i)
        EXPECT_EQ(Reader().Document().GetItemTag(i), "") << i;

    // Other characters, and a reader that is read-only, post nothing.
    tools.caretAtDetection = -1;
    view->readerKeyPress(u"x"_qs);
    Reader().SetReadOnly(true);
    view->readerKeyPress(u" "_qs);
    // Runs whatever the two key presses could have posted; without it the check for -1 would pass
    // even if a detection were waiting in the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(tools.caretAtDetection, -1);
}

TEST_F(BookViewServicesTest, TakingBackADetectedLinkCanBeUndone) {
    const int link = AddStyle(true, false);
    TRVDocument& doc = Reader().Document();
    doc.Clear();
    doc.AddNL(u"See "_qs, 0, 0);
    doc.Add(u"Jn 3:16"_qs, link, "ov:B43C3V16_AUTODETECT_");
    Reader().Format();
    // The menu is prepared for a point in client coordinates, so the middle of the link is taken
    // in the document and converted.
    const QPoint point = Reader().DocumentToClient(Reader().GetItemRect(Reader().Document(), 1)->center());
    ASSERT_TRUE(view->PrepareReaderMenu(point.x(), point.y()));
    ASSERT_TRUE(view->actUndoVREF->isVisible());
    view->actUndoVREF->trigger();
    EXPECT_EQ(Reader().Document().GetItemStyle(1), 0);
    Reader().Undo();
    EXPECT_EQ(Reader().Document().GetItemStyle(1), link);
}

TEST_F(BookViewServicesTest, TabGoesIntoTheTextOfAnEditableTopicWithoutShift) {
    view->UpdateWantTabs();
    EXPECT_TRUE(Reader().WantTabs());
    held = Qt::ShiftModifier;
    view->UpdateWantTabs();
    EXPECT_FALSE(Reader().WantTabs());
    held = Qt::NoModifier;
    // The setting alone now keeps Tab out of the text: no modifier is held and the topic can still
    // be edited.
    Config::Write(BookViewSettings::kWantTabs, false);
    view->UpdateWantTabs();
    EXPECT_FALSE(Reader().WantTabs());
}

// The keys go through the view's own key handling, as the user's do: Tab
// changes a list paragraph's level at its start and is a tab in the text.
TEST_F(BookViewServicesTest, TabTypedInTheReaderChangesTheListLevelAndTypesATab) {
    TRVDocument& doc = Reader().Document();
    doc.Clear();
    doc.AddNL(u"one"_qs, 0, 0);
    doc.AddNL(u"two"_qs, 0, 0);
    Reader().Format();
    // Tab reaches the text only while the reader wants tabs, so this has to come before the keys
    // are sent.
    view->UpdateWantTabs();
    Reader().SelectAll();
    ASSERT_TRUE(Reader().ApplyListFormat(TRVListKind::Decimal, 1));
    QWidget* keys = Reader().focusProxy() ? Reader().focusProxy() : &Reader();

    Reader().SetSelectionBounds(doc, 1, 1, 1, 1);
    QTest::keyClick(keys, Qt::Key_Tab);
    EXPECT_EQ(Reader().CurListLevel(), 1);

    // Offset 2 lies between "o" and "n". Away from the paragraph's start, the same key leaves the
    // level alone and gives "o", a tab and "ne".
    Reader().SetSelectionBounds(doc, 0, 2, 0, 2);
    QTest::keyClick(keys, Qt::Key_Tab);
    Reader().SelectAll();
    EXPECT_TRUE(Reader().GetSelText().contains(u"o\tne"_qs)) << qPrintable(Reader().GetSelText());
    EXPECT_TRUE(Reader().WantTabs());
}

// Return in the empty list paragraph after the last one ends the list: the
// paragraph stays, out of the list, with the caret in it (the check for a
// reference typed, after every Return, goes through the caret's item).
TEST_F(BookViewServicesTest, ReturnInAnEmptyListParagraphEndsTheList) {
    tools.linkAtCaret = false;
    TRVDocument& doc = Reader().Document();
    doc.Clear();
    doc.AddNL(u"one"_qs, 0, 0);
    doc.AddNL(u"two"_qs, 0, 0);
    Reader().Format();
    Reader().SelectAll();
    ASSERT_TRUE(Reader().ApplyListFormat(TRVListKind::Decimal, 1));
    QWidget* keys = Reader().focusProxy() ? Reader().focusProxy() : &Reader();
    Reader().SetSelectionBounds(doc, 1, 4, 1, 4);
    // Sends the events posted by the key press as well, so the check for a reference has run
    // before the caret position is read.
    const auto typeReturn = [&] {
        QTest::keyClick(keys, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        return GetLinearCaretPos(Reader());
    };
    const int first = typeReturn();
    EXPECT_EQ(Reader().CurListKind(), TRVListKind::Decimal);
    // The second Return adds no paragraph: the caret stays at the same linear position and only
    // the list format goes. Undo and Redo below switch just that format.
    EXPECT_EQ(typeReturn(), first);
    EXPECT_EQ(Reader().CurListKind(), TRVListKind::None);
    Reader().Undo();
    EXPECT_EQ(Reader().CurListKind(), TRVListKind::Decimal);
    Reader().Redo();
    EXPECT_EQ(Reader().CurListKind(), TRVListKind::None);
    QTest::keyClicks(keys, u"end"_qs);
    // The typed word lands in the paragraph that left the list, so there are three items and not
    // four.
    ASSERT_EQ(doc.ItemCount(), 3) << DumpPart(doc);
    EXPECT_EQ(doc.GetItemText(2), u"end"_qs);
    EXPECT_EQ(doc.GetItemText(0), u"one"_qs);
}

TEST_F(BookViewServicesTest, SpellingIgnoresCapitalsNumbersAndLinksByDefault) {
    // The check works from options that were read beforehand, so each change of the settings needs
    // this call before it has an effect.
    TFmBookView::UpdateSpellingOptions();
    EXPECT_FALSE(TFmBookView::readerSpellingCheck(u"NIV"_qs, false));
    EXPECT_FALSE(TFmBookView::readerSpellingCheck(u"3rd"_qs, false));
    EXPECT_FALSE(TFmBookView::readerSpellingCheck(u"Helo"_qs, true));
    EXPECT_TRUE(TFmBookView::readerSpellingCheck(u"Helo"_qs, false));
    EXPECT_FALSE(TFmBookView::readerSpellingCheck(u"Hello"_qs, false));
    Config::Write(BookViewSettings::kSpellIgnoreLinks, false);
    TFmBookView::UpdateSpellingOptions();
    EXPECT_TRUE(TFmBookView::readerSpellingCheck(u"Helo"_qs, true));
    // The options are static and outlive this test, so the default is put back and read again for
    // the tests that follow.
    Config::Write(BookViewSettings::kSpellIgnoreLinks, true);
    TFmBookView::UpdateSpellingOptions();
}

TEST_F(BookViewServicesTest, LiveSpellingUnderlinesWhileSettingsChange) {
    const int link = AddStyle(true, false);
    TRVDocument& doc = Reader().Document();
    doc.Clear();
    doc.AddNL(u"Helo NIV 3rd "_qs, 0, 0);
    doc.Add(u"Helo"_qs, link, "ov:B1C1V1");
    doc.Add(u" again Helo"_qs, 0);
    // Two hundred more lines give the checker enough work for the settings to change while it is
    // still busy.
    for (int i = 0; i < 200; ++i)
        doc.AddNL(u"Some plain words here and Helo there"_qs, 0, 0);
    Reader().Format();
    view->RestartLiveSpelling();
    ASSERT_TRUE(Reader().LiveSpellingActive());
    // The preferences change while the worker checks.
    for (int round = 0; round < 5; ++round) {
        Reader().CheckSpellingNow();
        Config::Write(BookViewSettings::kSpellIgnoreUppercase, round % 2 == 0);
        view->RestartLiveSpelling();
    }
    // The last round already leaves this setting on; writing it again makes the final count
    // independent of the number of rounds. CheckSpellingNow then gives a complete result to count.
    Config::Write(BookViewSettings::kSpellIgnoreUppercase, true);
    TFmBookView::UpdateSpellingOptions();
    Reader().CheckSpellingNow();
    const auto& lines = Reader().Underlines();
    ASSERT_EQ(lines.size(), 202u) << "the two plain ones of the first line and one a line after";
    EXPECT_EQ(lines[0].Start, 0);
    EXPECT_EQ(lines[0].End, 4);
    // The first line has 13 characters, the linked "Helo" runs from 13 to 17 and is ignored, and "
    // again " takes seven more, so the next misspelling starts at 24.
    EXPECT_EQ(lines[1].Start, 24);
    Reader().StopLiveSpelling();
    EXPECT_TRUE(Reader().Underlines().empty());
}

TEST_F(BookViewServicesTest, ABookmarkIsInsertedAtTheCaretAndUpdatedThere) {
    TRVDocument& doc = Reader().Document();
    doc.Clear();
    doc.AddNL(u"Grace and peace"_qs, 0, 0);
    Reader().Format();
    Reader().SetSelectionBounds(Reader().Document(), 0, 7, 0, 7);
    QString name = u"grace"_qs;
    // Takes the place of running the dialog: it gets the dialog ready built, fills in the fields
    // as a user would and returns the code of the button pressed.
    view->ExecDialog = [&name](QDialog& dialog) {
        auto& bookmarks = dynamic_cast<TfrmBookmarks&>(dialog);
        bookmarks.txtName->setText(name);
        bookmarks.txtSubject->setText(u"Greeting"_qs);
        return int(brInsert);
    };
    view->cmdBookmarkClick();
    TRVDocument& after = Reader().Document();
    // The caret stood behind "Grace ", so inserting the bookmark splits the text there and the
    // checkpoint belongs to the second half.
    ASSERT_EQ(after.ItemCount(), 2);
    EXPECT_EQ(after.GetItemText(0), u"Grace "_qs);
    EXPECT_EQ(after.GetItemText(1), u"and peace"_qs);
    ASSERT_NE(after.GetCheckpoint(1), nullptr);
    EXPECT_EQ(after.GetCheckpoint(1)->Name, u"grace"_qs);
    EXPECT_EQ(TfrmBookmarks::GetBookmarkSubject(after.GetCheckpoint(1)->Tag), u"Greeting"_qs);
    EXPECT_TRUE(Reader().Modified());

    // At the checkpoint the dialog offers it, and "Update" renames it.
    Reader().SetSelectionBounds(Reader().Document(), 1, 1, 1, 1);
    QString shown;
    view->ExecDialog = [&shown](QDialog& dialog) {
        auto& bookmarks = dynamic_cast<TfrmBookmarks&>(dialog);
        // The offered name is noted before the field is overwritten, so the check below sees what
        // the dialog found at the caret.
        shown = bookmarks.txtName->text();
        EXPECT_TRUE(bookmarks.cmdUpdate->isEnabled());
        bookmarks.txtName->setText(u"peace"_qs);
        return int(brUpdate);
    };
    view->cmdBookmarkClick();
    EXPECT_EQ(shown, u"grace"_qs);
    ASSERT_NE(Reader().Document().GetCheckpoint(1), nullptr);
    EXPECT_EQ(Reader().Document().GetCheckpoint(1)->Name, u"peace"_qs);
}

TEST_F(BookViewServicesTest, BookmarkCommandsAreOneStepOfTheEditorsUndo) {
    // The expected texts come from DumpPart: P starts a paragraph, C continues it, and cp gives a
    // checkpoint's name and tag. A bookmark made or changed in the dialog has the tag "subject="
    // even without a subject, while the "old" one set directly has an empty tag. Inserting at
    // offset 3 splits "Grace " into "Gr" and "ace ".
    const struct {
        const char* name;
        int item, offset; // the caret
        std::function<int(TfrmBookmarks&)> answer;
        const char* after;
    } cases[] = {
        {"insert", 0, 3,
         [](TfrmBookmarks& dialog) {
             dialog.txtName->setText(u"gr"_qs);
             return int(brInsert);
         },
         "P p0 t0 'Gr'\nC p0 t0 'ace ' cp=gr/subject=\nC p0 t0 'and peace' cp=old/\n"},
        {"update", 1, 1,
         [](TfrmBookmarks& dialog) {
             dialog.txtName->setText(u"renamed"_qs);
             return int(brUpdate);
         },
         "P p0 t0 'Grace '\nC p0 t0 'and peace' cp=renamed/subject=\n"},
        {"delete", 1, 1,
         [](TfrmBookmarks& dialog) {
             // Deleting goes through the button's own handler, and the code returned is the one
             // the dialog set itself.
             dialog.cmdDeleteClick();
             return dialog.result();
         },
         "P p0 t0 'Grace '\nC p0 t0 'and peace'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRVDocument& doc = Reader().Document();
        doc.Clear();
        doc.AddNL(u"Grace "_qs, 0, 0);
        doc.AddNamedCheckpoint(u"old"_qs);
        doc.Add(u"and peace"_qs, 0);
        Reader().Format();
        // Each command must be a single step: one Undo gives exactly this state again, and one
        // Redo the expected result.
        const std::string before = DumpPart(Reader().Document());
        Reader().SetSelectionBounds(Reader().Document(), c.item, c.offset, c.item, c.offset);
        view->ExecDialog = [&c](QDialog& dialog) { return c.answer(dynamic_cast<TfrmBookmarks&>(dialog)); };
        view->cmdBookmarkClick();
        EXPECT_EQ(DumpPart(Reader().Document()), c.after);
        Reader().Undo();
        EXPECT_EQ(DumpPart(Reader().Document()), before);
        Reader().Redo();
        EXPECT_EQ(DumpPart(Reader().Document()), c.after);
    }
}

TEST_F(BookViewServicesTest, ATableIsInsertedWithTheSizeChosenAndTheChoiceKept) {
    view->ExecDialog = [](QDialog& dialog) {
        // The fields are found by object name and used unchecked, so renaming them in the dialog
        // breaks this test.
        dialog.findChild<QSpinBox*>(u"spnRows"_qs)->setValue(2);
        dialog.findChild<QSpinBox*>(u"spnCols"_qs)->setValue(4);
        return int(QDialog::Accepted);
    };
    view->rvActionInsertTable1Execute();
    const TRVTableItem* table = nullptr;
    for (int i = 0; i < Reader().Document().ItemCount() && !table; ++i)
        table = dynamic_cast<const TRVTableItem*>(&Reader().Document().GetItem(i));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(table->ColCount(), 4);
    EXPECT_EQ(table->BestWidth, -100);
    EXPECT_TRUE(Reader().Modified());
    EXPECT_EQ(Config::Read(BookViewSettings::kTableColCount, 0), 4);
    // The next time the dialog starts with the last choice.
    int shownRows = 0;
    view->ExecDialog = [&shownRows](QDialog& dialog) {
        shownRows = dialog.findChild<QSpinBox*>(u"spnRows"_qs)->value();
        // Cancelled, so no second table is inserted and only the starting value is looked at.
        return int(QDialog::Rejected);
    };
    view->rvActionInsertTable1Execute();
    EXPECT_EQ(shownRows, 2);
}

TEST_F(BookViewServicesTest, ABackgroundPictureIsChosenPlacedAndRemoved) {
    // On the screen, as the user chooses it (before, the picture waits for
    // the first paint).
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QString picture = Program(u"paper.png"_qs);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(picture));
    // Answers in place of the file chooser with the picture just saved.
    view->PickBackgroundFile = [&picture](const QString&) { return picture; };
    view->cmdBackgroundSelectClick();
    EXPECT_EQ(view->BackgroundImage(), u"paper.png"_qs) << "kept relative to the program folder";
    EXPECT_EQ(view->BackgroundStyle(), 2);
    // The picture is read after the command has returned, so its name and style can be checked at
    // once but the bitmap has to be waited for.
    EXPECT_TRUE(WaitUntil([this] { return !Reader().BackgroundBitmap().isNull(); })) << "shown once read";
    // The same command takes both kinds of choice: 4 centres the picture, and 0 removes it
    // together with its file name.
    view->cmdBackgroundClick(4);
    EXPECT_EQ(Reader().BackgroundStyle(), TBackgroundStyle::bsCentered);
    view->cmdBackgroundClick(0);
    EXPECT_TRUE(view->BackgroundImage().isEmpty());
    EXPECT_TRUE(Reader().BackgroundBitmap().isNull());
}

// The chooser lists metafiles with the other pictures; one chosen there is
// drawn under the text.
TEST_F(BookViewServicesTest, TheBackgroundChooserListsAndDrawsMetafiles) {
    const QString picture = Program(u"paper.wmf"_qs);
    {
        // The inner block closes the file, so that all its bytes are on disk before the view reads
        // it.
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MetafileBytes::Wmf(1440, 1440, 1440, 0x00FFFF)); // yellow
    }
    // Without a function here the view opens its real file chooser, which the answer object below
    // then serves. That way the chooser's own filter can be examined.
    view->PickBackgroundFile = nullptr;
    const TFileChooserAnswer answer(picture);
    view->cmdBackgroundSelectClick();
    for (const char* name : {"paper.png", "paper.wmf", "paper.emf"})
        EXPECT_TRUE(answer.Lists(QLatin1String(name))) << name << " in " << answer.Filter.toStdString();
    EXPECT_EQ(view->BackgroundImage(), u"paper.wmf"_qs);
    ASSERT_TRUE(WaitUntil([this] { return !Reader().BackgroundBitmap().isNull(); }));
    const QImage drawn = Reader().BackgroundBitmap();
    ASSERT_EQ(drawn.size(), QSize(96, 96));
    EXPECT_EQ(drawn.pixelColor(48, 48), QColor(Qt::yellow));

    // Colours chosen later lay the same picture on them: the file is not
    // read or drawn again.
    const qint64 reads = RvBackgroundFileReads();
    const qint64 drawings = PicturesDrawn();
    view->SetReaderColor(RGB(0, 0, 128));
    view->SetReaderColor(clNone);
    EXPECT_EQ(RvBackgroundFileReads(), reads);
    EXPECT_EQ(PicturesDrawn(), drawings);
    EXPECT_EQ(Reader().BackgroundBitmap().pixelColor(48, 48), QColor(Qt::yellow));

    // A view restored before its window shows (its picture, then its
    // colour) reads and draws its picture once, after its first paint.
    const QString other = Program(u"other.wmf"_qs);
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MetafileBytes::Wmf(1440, 1440, 1440, 0xFF0000)); // blue
    }
    TTntMemIniFile ini{QString()};
    ini.WriteString(u"tlbx._book_view_9"_qs, u"bkv.background.image"_qs, u"other.wmf"_qs);
    ini.WriteString(u"tlbx._book_view_9"_qs, u"bkv.background.style"_qs, u"2"_qs);
    // A second view with its settings loaded before it is shown. The counters still include the
    // first view, so exactly one more reading and one more drawing belong to this one.
    TFmBookView restored;
    restored.resize(600, 400);
    restored.SetTabsLayout(nullptr);
    restored.LoadSettings(ini, u"tlbx._book_view_9"_qs);
    EXPECT_EQ(RvBackgroundFileReads(), reads) << "nothing read before the window shows";
    restored.show();
    TRichView& reader = *restored.Editor();
    ASSERT_TRUE(WaitUntil([&reader] { return !reader.BackgroundBitmap().isNull(); }));
    EXPECT_EQ(reader.BackgroundBitmap().pixelColor(48, 48), QColor(Qt::blue));
    EXPECT_EQ(RvBackgroundFileReads(), reads + 1);
    EXPECT_EQ(PicturesDrawn(), drawings + 1);
}

// Pictures of pasted HTML come from the web when their location is http;
// one that cannot be fetched or read is left out, the rest of the paste
// arrives, and one message names what went missing.
TEST_F(BookViewServicesTest, WebPicturesArePastedAndFailuresToldOnce) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    // Serves one real picture and three kinds of failure: a text under a picture's name, a reply
    // too large, and status 404 for any other path. The handler refers to the bytes above, so they
    // must be complete before it serves.
    TLocalHttpServer server([&png](const TServedRequest& request) {
        TServedReply reply;
        if (request.Path == "/pic.png") {
            reply.Body = png.toStdString();
        } else if (request.Path == "/text.png") {
            reply.Body = "no picture here";
        } else if (request.Path == "/huge.png") {
            reply.Body = "x";
            // The length announced is one byte above the limit while the body is a single
            // character, so the limit is tested without sending a large reply.
            reply.AnnouncedLength = TFmBookView::MaxWebPictureSize + 1;
        } else {
            reply.Status = 404;
            reply.Body = "missing";
        }
        return reply;
    });
    std::vector<QString> messages;
    // The handler refers to the local list of messages, so the former handler is put back at the
    // end, before the list goes.
    const TMessageBoxHandler previousBox = SetMessageBoxHandler([&messages](const TMessageBoxRequest& box) {
        messages.push_back(box.text);
        return IDOK;
    });
    const QString base = QString::fromStdString(server.BaseURL());
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<p>Left<img src=\"%1/pic.png\">middle<img src=\"%1/gone.png\">"
                                 "<img src=\"%1/text.png\"><img src=\"%1/huge.png\">right</p>")
                      .arg(base));
    QGuiApplication::clipboard()->setMimeData(mime);
    Reader().SelectAll();
    {
        // As the program pastes: the GUI thread waits for no picture.
        const PictureHelper::TWithoutWaiting notWaiting;
        Reader().Paste();
    }
    const TRVDocument& doc = Reader().Document();
    int pictures = 0;
    QString text;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        // Only a picture item may be cast and asked for its bytes. The texts of all other items
        // are joined, so anything left in place of a failed picture would show up in the
        // comparison below.
        if (doc.GetItemStyle(i) == rvsPicture) {
            ++pictures;
            EXPECT_EQ(static_cast<const TRVPictureItem&>(doc.GetItem(i)).Data, png)
                << "its bytes, which the view draws as it shows them";
        } else {
            text += doc.GetItemText(i);
        }
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(text, u"Leftmiddleright"_qs);
    ASSERT_TRUE(WaitFor([&messages] { return !messages.empty(); }));
    // Three pictures failed, yet there is one message, and it names all three but not the one that
    // arrived.
    ASSERT_EQ(messages.size(), 1u);
    for (const char* name : {"gone.png", "text.png", "huge.png"})
        EXPECT_TRUE(messages[0].contains(QLatin1String(name))) << name;
    EXPECT_FALSE(messages[0].contains(u"pic.png"_qs));
    SetMessageBoxHandler(previousBox);
}

// Web and local-file locations bring pictures; others give no picture and
// no message, and a local file that is no picture, or too large, says so.
TEST_F(BookViewServicesTest, OnlyWebAndLocalPictureLocationsAreRead) {
    QString error;
    // Neither data nor an error text means that the location was passed over, which is different
    // from a failure. A file URL that names a host counts among these, as it is not a local file.
    for (const char* location :
         {"ftp://127.0.0.1/a.png", "data:image/png;base64,AA==", "file://host/a.png"}) {
        EXPECT_TRUE(TFmBookView::readerImportPicture(QUrl(QLatin1String(location)), &error).Data.isEmpty())
            << location;
        EXPECT_TRUE(error.isEmpty()) << location;
    }
    QFile large(Program(u"large.png"_qs));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // Resizing gives the file its length, one byte above the limit, without writing the content.
    ASSERT_TRUE(large.resize(TFmBookView::MaxWebPictureSize + 1));
    large.close();
    QFile text(Program(u"text.png"_qs));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    for (const QString& name : {u"text.png"_qs, u"large.png"_qs, u"missing.png"_qs}) {
        // Cleared for each name, since the message of the one before would otherwise let the check
        // below pass.
        error.clear();
        EXPECT_TRUE(
            TFmBookView::readerImportPicture(QUrl::fromLocalFile(Program(name)), &error).Data.isEmpty())
            << name.toStdString();
        EXPECT_FALSE(error.isEmpty()) << name.toStdString();
    }
}

// A picture pasted goes in at the caret, as data on the clipboard (its
// bytes, or a picture the platform decoded) or as a local file that pasted
// HTML names.
TEST_F(BookViewServicesTest, PicturesPastedGoInAtTheCaret) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString file = Program(u"pic.png"_qs);
    ASSERT_TRUE(image.save(file, "PNG"));
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray png = read.readAll();
    // Each case fills the clipboard data in its own way and gives the text expected afterwards,
    // with "|" where a new paragraph starts, so a picture that landed in the wrong paragraph would
    // show.
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        const char* shown; // the items' texts, "#" for a picture
    };
    const Case cases[] = {
        {"PNG data", [&](QMimeData& mime) { mime.setData(u"image/png"_qs, png); }, "Top line|Before #after"},
        {"decoded picture", [&](QMimeData& mime) { mime.setImageData(image); }, "Top line|Before #after"},
        {"HTML naming a local file",
         [&](QMimeData& mime) {
             mime.setHtml(u"<p>one <img src=\"%1\"> two</p>"_qs.arg(QUrl::fromLocalFile(file).toString()));
         },
         "Top line|Before one # twoafter"},
        // A picture given in the page itself: its bytes, fetched from nowhere.
        {"HTML with the picture in it",
         [&](QMimeData& mime) {
             // readerImportPicture gives nothing for a data location, as the test above shows, so
             // these bytes have to reach the document by another way than that function.
             mime.setHtml(u"<p>one <img src=\"data:image/png;base64,%1\"> two</p>"_qs.arg(
                 QString::fromLatin1(png.toBase64())));
         },
         "Top line|Before one # twoafter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRVDocument& doc = Reader().Document();
        doc.Clear();
        doc.AddNL(u"Top line"_qs, 0, 0);
        doc.AddNL(u"Before after"_qs, 0, 0);
        Reader().Format();
        Reader().setFocus();
        // Offset 8 is behind the seven characters of "Before ", so the paste has to split this
        // item and leave "after" on the other side.
        Reader().SetSelectionBounds(Reader().Document(), 1, 8, 1, 8);
        // New for each case, because the clipboard owns the data once it is set and may delete it
        // when the next is put there.
        auto* mime = new QMimeData;
        c.fill(*mime);
        QGuiApplication::clipboard()->setMimeData(mime);
        Reader().Paste();
        const TRVDocument& now = Reader().Document();
        QString shown;
        for (int i = 0; i < now.ItemCount(); ++i) {
            // The first item always starts a paragraph and gets no separator.
            if (i > 0 && now.GetItem(i).Start == TRVItemStart::ParaStart)
                shown += u'|';
            shown += now.GetItemStyle(i) == rvsPicture ? u"#"_qs : now.GetItemText(i);
        }
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    }
}

// A recent snippet goes into the main window's active book view when it
// is editable, else into the view whose menu was used.
TEST_F(BookViewServicesTest, RecentSnippetsGoIntoTheActiveEditableBookView) {
    // A snippet's text is stored under its name, and the list of recent ones holds only that name,
    // so both entries are needed for the menu to offer the text.
    Config::Write(BookViewSettings::kSnippet.For(u"Greeting"_qs), u"Hello there"_qs);
    Config::Write(BookViewSettings::kSnippetRecent.For(u"1"_qs), u"Greeting"_qs);
    TFmBookView other;
    other.SetTabsLayout(nullptr);
    ASSERT_TRUE(other.SelectTab(&Notes()));
    const int second = Notes().AddTopic(u"Hope"_qs, {}, QString(), 0, false, false, {});
    other.DisplayTopic(second, &Notes(), TFmBookView::dtNewEntry);
    ASSERT_FALSE(other.Editor()->ReadOnly());
    IBookView* active = &other;
    // The finder refers to a local variable, so the former finder has to be back in place before
    // this test ends.
    const TActiveBookViewFinder previousFinder = SetActiveBookViewFinder([&active] { return active; });
    const auto text = [](TRichViewEdit& editor) {
        QString all;
        for (int i = 0; i < editor.Document().ItemCount(); ++i)
            all += editor.Document().GetItemText(i);
        return all;
    };
    // The menu is built from the stored list first; the click then chooses its entry by position,
    // 0 being the first.
    view->UpdateSnippetMenu();
    view->popSnippetClick(0);
    EXPECT_TRUE(text(*other.Editor()).contains(u"Hello there"_qs));
    EXPECT_FALSE(text(Reader()).contains(u"Hello there"_qs));

    // The other view is still the active one, but now read-only, so the same click falls back to
    // the view whose menu was used.
    other.Editor()->SetReadOnly(true);
    view->popSnippetClick(0);
    EXPECT_TRUE(text(Reader()).contains(u"Hello there"_qs));
    SetActiveBookViewFinder(previousFinder);
}

} // namespace
