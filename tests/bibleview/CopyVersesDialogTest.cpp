/*
 * Drives the verse-copying dialog through its own edits, buttons and methods over one generated
 * Bible, and checks what reaches its widgets, the settings and the clipboard. The fixture collects
 * message boxes in boxes, replies with answer and takes copied data into clipboard, so tests read
 * their results there. Most tests call Prepare first; settings written beforehand show up in the
 * edits then. The last test goes through the application's own clipboard instead.
 */
#include "bibleview/uFrmCopyVerses.h"

#include "bibleview/TBibleMenu.h"

#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichView.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/TestVerses.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString CopyVersesDialogSection = QLatin1String(CopyVersesSection);

// Both ends lie in one chapter. Without lastVerse the second end is 0, which stands for a single
// verse: Range(43, 3, 16) gives 43:3:16 and 0, Range(1, 1, 1, 3) gives 1:1:1 to 1:1:3.
TBCVR Range(int book, int chapter, int verse, int lastVerse = 0) {
    return {MakeBCV(book, chapter, verse), lastVerse ? MakeBCV(book, chapter, lastVerse) : 0};
}

// A whole Bible whose verses read "vN" (N its line), the dialog over it, the
// message boxes recorded and answered, and a clipboard that keeps what the
// copy puts on it.
class CopyVersesDialogTest : public VolumeFixture {
protected:
    // The Bible must be on disk before the file and volume managers start, since FindByName looks
    // it up right after. The message handler and the copy hooks are set before the dialog is made,
    // and what they replace is kept for TearDown.
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        WriteBible(QStringLiteral("fix.ont"), BibleText(WholeBibleLines, {}, "short.title=FIX\n"));
        TFileManager::Initialize();
        CreateVolumeManager();
        fix = VolumeManager()->FindByName(QStringLiteral("fix"));
        ASSERT_TRUE(fix);
        previousBox = SetMessageBoxHandler([this](const TMessageBoxRequest& box) {
            boxes.push_back(box.text);
            return answer;
        });
        CopyVerses::TCopyVerseHooks hooks;
        // The hook takes ownership of the data: a second copy frees the first, and returning true
        // reports that the clipboard accepted it.
        hooks.PutOnClipboard = [this](QMimeData* data) {
            clipboard.reset(data);
            return true;
        };
        previousHooks = CopyVerses::SetCopyVerseHooks(hooks);
        dialog = std::make_unique<TfrmCopyVerses>();
    }
    // The dialog goes first, then a copy still pending is finished while the test's hooks and the
    // volumes are there. The hooks and the message handler capture this fixture, so the earlier
    // ones must be back before it is destroyed.
    void TearDown() override {
        dialog.reset();
        CopyVerses::RenderPendingCopyForExit();
        CopyVerses::SetCopyVerseHooks(previousHooks);
        SetMessageBoxHandler(previousBox);
        VolumeFixture::TearDown();
    }

    TTntMemIniFileEx& Ini() { return *GetConfigIni(); }
    void Prepare(const TBCVR& range) { dialog->Prepare(range, fix, QStringLiteral("tlbx.view"), {fix}); }
    QString Preview() { return SaveText(dialog->reader->Document()); }

    TVolumePtr fix;
    std::unique_ptr<TfrmCopyVerses> dialog;
    std::vector<QString> boxes;
    // Given to each message box until a test changes it, so questions are agreed to by default.
    int answer = IDYES;
    TMessageBoxHandler previousBox;
    CopyVerses::TCopyVerseHooks previousHooks;
    std::unique_ptr<QMimeData> clipboard;
};

// Every line of the steps' texts shows, whatever size the dialog is given:
// a wrapped tip gets the height of its lines, a tip on one line its width.
TEST_F(CopyVersesDialogTest, TheStepsShowEveryLineOfTheirTexts) {
    Prepare(Range(43, 3, 16));
    dialog->show();
    QApplication::processEvents();
    // {1, 1} asks for far less room than the texts need, so the dialog has to hold itself at a
    // size that still shows them.
    const QSize sizes[] = {{743, 498}, {1, 1}, {1400, 300}, {760, 900}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        dialog->resize(size);
        QApplication::processEvents();
        for (const char* name : {"lblRangeHint", "lblHeaderTip", "lblStep4Tip"}) {
            const auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
            ASSERT_TRUE(label) << name;
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
            } else {
                EXPECT_GE(label->width(), label->sizeHint().width()) << name;
            }
            EXPECT_LE(label->mapTo(dialog.get(), QPoint(0, label->height())).y(), dialog->height()) << name;
        }
    }
}

// The stored style decides whether the stored patterns count. With style 4 the edits take that
// format's own patterns and the stored before text is passed over; style 15 is the custom entry,
// which reads it.
TEST_F(CopyVersesDialogTest, StoredStyleAgainstCustomPatterns) {
    Ini().WriteString(CopyVersesDialogSection, QStringLiteral("before"), QStringLiteral("\"X\""));
    Ini().WriteInteger(CopyVersesDialogSection, QStringLiteral("style"), 4);
    Prepare(Range(43, 3, 16));
    EXPECT_EQ(dialog->txtBefore->text(), QStringLiteral("(%c:%v) "));
    EXPECT_EQ(dialog->txtAfter->text(), QStringLiteral(" "));
    EXPECT_EQ(dialog->cmbFormats->currentIndex(), 4);
    Ini().WriteInteger(CopyVersesDialogSection, QStringLiteral("style"), 15);
    Prepare(Range(43, 3, 16));
    EXPECT_EQ(dialog->txtBefore->text(), QStringLiteral("X"));
    EXPECT_EQ(dialog->cmbFormats->currentIndex(), 15);
}

// Typing looks up a format whose patterns match: "(%c:%v) " before and " " after, with an empty
// chapter pattern, is entry 4. One further character matches no entry, and the list goes to 15,
// custom.
TEST_F(CopyVersesDialogTest, TypedPatternsSelectTheirFormat) {
    Prepare(Range(43, 3, 16));
    dialog->txtChapter->clear();
    dialog->txtBefore->setText(QStringLiteral("(%c:%v) "));
    dialog->txtAfter->setText(QStringLiteral(" "));
    EXPECT_EQ(dialog->cmbFormats->currentIndex(), 4);
    dialog->txtAfter->setText(QStringLiteral(" ;"));
    EXPECT_EQ(dialog->cmbFormats->currentIndex(), 15);
    // Choosing a format fills the edits from its pattern.
    dialog->cmbFormats->setCurrentIndex(9);
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the test sends
    // it itself.
    Q_EMIT dialog->cmbFormats->activated(9);
    EXPECT_EQ(dialog->txtBefore->text(), QStringLiteral("%v "));
    EXPECT_EQ(dialog->txtChapter->text(), QStringLiteral("%n%b %c%n"));
    EXPECT_EQ(dialog->cmbFormats->currentIndex(), 9);
}

TEST_F(CopyVersesDialogTest, SteppingTheRange) {
    // isFrom picks the end to step, and up steps it towards the first verse. The numbers are verse
    // indexes counted from 1.
    struct Case {
        const char* name;
        int from, to;
        bool isFrom, up;
        int expectedFrom, expectedTo;
    };
    const int last = BibleVerseCount;
    const Case cases[] = {
        {"From past To drags To along", 10, 10, true, false, 11, 11},
        {"From back", 10, 12, true, true, 9, 12},
        {"From stays at 1", 1, 5, true, true, 1, 5},
        {"To below From drags From along", 10, 10, false, true, 9, 9},
        {"To stays at the last verse", 5, last, false, false, 5, last},
        {"From past the last verse", last, last, true, false, last, last},
    };
    // In the first case From goes from 10 to 11, past To at 10, so To follows to 11 and the range
    // stays in order. At either end of the Bible a step changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(VerseIndexesToBCVR(c.from, c.to));
        dialog->StepRange(c.isFrom, c.up);
        EXPECT_EQ(dialog->From(), c.expectedFrom);
        EXPECT_EQ(dialog->To(), c.expectedTo);
    }
    // With no range, one step down of To lands on verse 1 and From comes with it.
    dialog->ResetRange();
    dialog->StepRange(false, false);
    EXPECT_EQ(dialog->From(), 1);
    EXPECT_EQ(dialog->To(), 1);
}

TEST_F(CopyVersesDialogTest, PageDownOnTheFromButtonSteps) {
    Prepare(Range(43, 3, 16));
    dialog->show();
    dialog->sbFrom->setFocus();
    QApplication::processEvents();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(dialog->sbFrom, &key);
    EXPECT_EQ(dialog->From(), VerseAt(43, 3, 17));
    EXPECT_EQ(dialog->To(), VerseAt(43, 3, 17));
    EXPECT_EQ(dialog->lblRangeCount->text(), QStringLiteral("(1 verses)"));
    dialog->hide();
}

TEST_F(CopyVersesDialogTest, TheRangeButtonsPickVersesInTheBibleMenuWithinTheOtherEnd) {
    Prepare(Range(43, 3, 16));
    dialog->show();
    TBibleMenu* menu = dialog->BibleMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->OnVerseClick);

    // To: not before From.
    Q_EMIT dialog->sbTo->pressed();
    EXPECT_TRUE(menu->IsOpen());
    // The other end is the limit, and 0 means none on that side: while To is picked, verses may
    // not come before 3:16.
    EXPECT_EQ(menu->RangeFromVerseIndex(), VerseAt(43, 3, 16));
    EXPECT_EQ(menu->RangeToVerseIndex(), 0);
    menu->OnVerseClick(*menu, 43, 3, 20);
    menu->CloseMenu();
    EXPECT_EQ(dialog->From(), VerseAt(43, 3, 16));
    EXPECT_EQ(dialog->To(), VerseAt(43, 3, 20));
    EXPECT_EQ(dialog->lblRangeCount->text(), QStringLiteral("(5 verses)"));

    // From: not after To; the limit of the last opening is gone.
    Q_EMIT dialog->sbFrom->pressed();
    EXPECT_EQ(menu->RangeFromVerseIndex(), 0);
    EXPECT_EQ(menu->RangeToVerseIndex(), VerseAt(43, 3, 20));
    menu->OnVerseClick(*menu, 43, 3, 1);
    menu->CloseMenu();
    EXPECT_EQ(dialog->From(), VerseAt(43, 3, 1));
    EXPECT_EQ(dialog->To(), VerseAt(43, 3, 20));
    dialog->hide();
}

// The button tells which edit the placeholder goes into. In "ab" with the caret at 1, "%v" gives
// "a%vb" and leaves the caret behind it, at 1 + 2 = 3.
TEST_F(CopyVersesDialogTest, PlaceholdersGoInAtTheCaret) {
    Prepare(Range(43, 3, 16));
    dialog->txtBefore->setText(QStringLiteral("ab"));
    dialog->txtBefore->setCursorPosition(1);
    dialog->PlaceholderChosen(dialog->cmdFmtBefore, QStringLiteral("%v"));
    EXPECT_EQ(dialog->txtBefore->text(), QStringLiteral("a%vb"));
    EXPECT_EQ(dialog->txtBefore->cursorPosition(), 3);
    dialog->txtFooterFormat->setText(QStringLiteral("x"));
    dialog->txtFooterFormat->setCursorPosition(0);
    dialog->PlaceholderChosen(dialog->cmdFooterFormat, QStringLiteral("%r"));
    EXPECT_EQ(dialog->txtFooterFormat->text(), QStringLiteral("%rx"));
    // A button of no edit inserts nothing.
    dialog->PlaceholderChosen(dialog->cmdResetRange, QStringLiteral("%n"));
    EXPECT_EQ(dialog->txtBefore->text(), QStringLiteral("a%vb"));
}

// The custom patterns put one '<' before each verse, and the verse texts hold none, so counting
// them counts the verses shown. Of the 176 verses asked for, the first and fifty more appear: 51.
TEST_F(CopyVersesDialogTest, ThePreviewShowsAtMostFiftyVersesAfterTheFirst) {
    Ini().WriteInteger(CopyVersesDialogSection, QStringLiteral("style"), 15);
    Ini().WriteString(CopyVersesDialogSection, QStringLiteral("before"), QStringLiteral("\"<%v>\""));
    Ini().WriteString(CopyVersesDialogSection, QStringLiteral("after"), QStringLiteral("\"%n\""));
    Prepare(Range(19, 119, 1, 176));
    const QString preview = Preview();
    EXPECT_EQ(preview.count(u'<'), 51);
    EXPECT_TRUE(preview.contains(QLatin1String("<51>")));
    EXPECT_FALSE(preview.contains(QLatin1String("<52>")));
    dialog->ResetRange();
    EXPECT_TRUE(Preview().trimmed().isEmpty());
}

// In list mode the buttons show the ends of the list. The three neighbouring verses stay three
// ranges in the pending copy instead of being joined, and ResetRange leads back to range mode with
// no verse chosen.
TEST_F(CopyVersesDialogTest, ListModeDisablesTheRangeAndCopiesTheList) {
    Prepare(Range(1, 1, 1, 3));
    dialog->SetLists({fix}, {Range(1, 1, 1), Range(1, 1, 2), Range(1, 1, 3)});
    EXPECT_FALSE(dialog->sbFrom->isEnabled());
    EXPECT_TRUE(dialog->sbFrom->text().contains(QLatin1String("1:1")));
    EXPECT_TRUE(dialog->sbTo->text().contains(QLatin1String("1:3")));
    dialog->cmdCopyClick(dialog->cmdCopy);
    ASSERT_TRUE(clipboard);
    ASSERT_TRUE(CopyVerses::PendingCopy());
    EXPECT_EQ(CopyVerses::PendingCopy()->Ranges.size(), 3u);
    dialog->ResetRange();
    EXPECT_TRUE(dialog->sbFrom->isEnabled());
    EXPECT_EQ(dialog->From(), 0);
}

// Clicking Copy stores the settings even when there is no range, and then puts nothing on the
// clipboard. The blanks around %r must survive the settings file, so the pattern has them on both
// sides.
TEST_F(CopyVersesDialogTest, TheButtonsWriteTheSettingsAndCopyOnlyARange) {
    Prepare({});
    dialog->ResetRange();
    dialog->optFontSize->setValue(14);
    dialog->chkHeader->setChecked(true);
    dialog->txtHeaderFormat->setText(QStringLiteral(" %r "));
    dialog->cmdCopyClick(dialog->cmdCopy);
    EXPECT_FALSE(clipboard);
    const TCopyVerseSettings stored = ReadCopyVerseSettings(Ini());
    EXPECT_EQ(stored.FontSize, 14);
    EXPECT_EQ(stored.HeaderPattern, QStringLiteral(" %r "));
    Prepare(Range(43, 3, 16, 17));
    dialog->cmdCopyClick(dialog->cmdCopy);
    ASSERT_TRUE(clipboard);
    EXPECT_TRUE(clipboard->text().contains(QStringLiteral("3:16-17")));
}

// Names are compared without regard to letter case and kept sorted, so alpha goes before Zeta and
// Zeta sits at index 1. Saving under a name in use asks first.
TEST_F(CopyVersesDialogTest, SavingNamedSets) {
    Prepare(Range(43, 3, 16));
    const auto save = [this](const QString& name) {
        dialog->cbxF5->setEditText(name);
        dialog->cmdF5SaveClick();
    };
    save(QStringLiteral("ab "));
    EXPECT_TRUE(dialog->Sets().empty());
    ASSERT_EQ(boxes.size(), 1u);
    const QString zetaBefore = dialog->txtBefore->text();
    save(QStringLiteral("Zeta"));
    dialog->txtBefore->setText(QStringLiteral("[%v] "));
    save(QStringLiteral("alpha"));
    // With No the old set stays, pattern included. With Yes it is replaced in place, taking the
    // new spelling ZETA, and the count stays at two.
    answer = IDNO;
    save(QStringLiteral("ZETA"));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(dialog->Sets()[1].Settings.Before, zetaBefore);
    answer = IDYES;
    save(QStringLiteral("ZETA"));
    ASSERT_EQ(dialog->Sets().size(), 2u);
    EXPECT_EQ(dialog->Sets()[0].Name, QStringLiteral("alpha"));
    EXPECT_EQ(dialog->Sets()[1].Name, QStringLiteral("ZETA"));
    EXPECT_EQ(dialog->Sets()[1].Settings.Before, QStringLiteral("[%v] "));
}

TEST_F(CopyVersesDialogTest, SteppingThroughSetsWrapsAndLoadsThem) {
    Prepare(Range(43, 3, 16));
    for (const char* before : {"a ", "b ", "c "}) {
        dialog->txtBefore->setText(QString::fromLatin1(before));
        dialog->cbxF5->setEditText(QStringLiteral("set ") + QString::fromLatin1(before).trimmed());
        dialog->cmdF5SaveClick();
    }
    // Nothing is selected, so a step back goes to the last of the three sets; the step forward
    // from there wraps to the first. Its "a " belongs to no listed format, so the formats show 15.
    dialog->cbxF5->setCurrentIndex(-1);
    dialog->StepSet(false);
    EXPECT_EQ(dialog->cbxF5->currentIndex(), 2);
    EXPECT_EQ(dialog->txtBefore->text(), QStringLiteral("c "));
    dialog->StepSet(true);
    EXPECT_EQ(dialog->cbxF5->currentIndex(), 0);
    EXPECT_EQ(dialog->txtBefore->text(), QStringLiteral("a "));
    EXPECT_EQ(dialog->cmbFormats->currentIndex(), 15);
}

TEST_F(CopyVersesDialogTest, DeletingSets) {
    dialog->cbxF5->setEditText(QStringLiteral("keep"));
    dialog->cmdF5SaveClick();
    dialog->cbxF5->setEditText(QStringLiteral("nosuch"));
    dialog->cmdF5DeleteClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), QStringLiteral("The set 'nosuch' does not exist."));
    EXPECT_EQ(dialog->Sets().size(), 1u);
    answer = IDNO;
    // KEEP finds keep, as letter case is ignored. After No the name stays in the edit, so the next
    // click asks about the same set.
    dialog->cbxF5->setEditText(QStringLiteral("KEEP"));
    dialog->cmdF5DeleteClick();
    EXPECT_EQ(dialog->Sets().size(), 1u);
    answer = IDYES;
    dialog->cmdF5DeleteClick();
    EXPECT_TRUE(dialog->Sets().empty());
    EXPECT_TRUE(dialog->cbxF5->currentText().isEmpty());
    // Closing writes the sets: none left, no set section left.
    Ini().WriteString(QStringLiteral("CopyVerses:4"), QStringLiteral("name"), QStringLiteral("old"));
    // The section planted above belongs to no set held by the dialog, and writing has to remove
    // it.
    dialog->WriteCopyVerseSets();
    EXPECT_TRUE(ReadCopyVerseSets(Ini()).empty());
}

// The application's clipboard (offscreen) carries the copy and renders it
// when asked.
TEST_F(CopyVersesDialogTest, TheApplicationClipboardTakesTheCopy) {
    // Empty hooks send the copy to the application's clipboard; the fixture's own are kept in fake
    // and put back at the end.
    const CopyVerses::TCopyVerseHooks fake = CopyVerses::SetCopyVerseHooks({});
    TPendingCopy request;
    request.Volumes = {fix};
    request.Range = Range(43, 3, 16);
    request.Before = QStringLiteral("%v ");
    ASSERT_TRUE(CopyVerses::OfferCopy(request));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/rtf")));
    // Asking for the text makes the copy render: "%v " gives "16 " and the verse text begins with
    // v.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("16 v")));
    QGuiApplication::clipboard()->clear();
    CopyVerses::SetCopyVerseHooks(fake);
}

} // namespace
