// The hyperlink dialog: the two link shapes it writes, read back to the same
// choices, and the dialog's own rules (first use, OK, read-only text, the
// warning about a module without an id).

#include "bibleview/TVerseSelectEdit.h"
#include "bookview/BookViewSettings.h"
#include "bookview/HyperlinkRules.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFrmHyperlink.h"
#include "foundation/system/MessageBoxService.h"
#include "markup/links/StoreMarkupModules.h"
#include "markup/ui/ovRvActionsInsertHyperlinkEx.h"
#include "platform/docking/FormPopup.h"
#include "store/TModule.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/support/ModalAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace HyperlinkRules;

namespace {

// Both ends are real verses of one chapter, so links built from this range carry two full
// references joined by a hyphen.
const TBCVR John316To18{MakeBCV(43, 3, 16), MakeBCV(43, 3, 18)};

// An empty Bible id is written as "*". Popup mode 1 is the default and stays out of the link,
// while 0 and 2 are written as "&popup=". A range becomes a single reference when its end equals
// its start or is 0. Verse 0 is kept as it is, so chapter 1 of book 1 gives "1.1.0".
TEST(HyperlinkRules, BibleLinks) {
    struct Case {
        TBibleLinkChoice Choice;
        const char* Link;
    } cases[] = {
        {{QString(), John316, 1}, "ov://bible.*?id=43.3.16"},
        {{QStringLiteral("kjv"), John316To18, 1}, "ov://bible.kjv?id=43.3.16-43.3.18"},
        {{QString(), {MakeBCV(43, 3, 16), MakeBCV(43, 3, 16)}, 0}, "ov://bible.*?id=43.3.16&popup=0"},
        {{QString(), {MakeBCV(1, 1, 0), 0}, 2}, "ov://bible.*?id=1.1.0&popup=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildBibleLink(c.Choice), QString::fromLatin1(c.Link));
}

// The kind chooses the prefix before the module id: dct, cmt, bk or map. Reading plans and virtual
// books get no prefix, only the id. Parameters come before the "#" part, and an anchor end follows
// its start after a hyphen.
TEST(HyperlinkRules, TopicLinks) {
    // Sets only kind, id and topic number. The plain rows therefore also pin the defaults of
    // TTopicLinkChoice: link by topic id, popup mode left out, no anchor.
    const auto topic = [](TModuleKind kind, const char* id, int topicId) {
        TTopicLinkChoice choice;
        choice.Kind = kind;
        choice.ModuleId = QString::fromLatin1(id);
        choice.TopicId = topicId;
        return choice;
    };
    // Self outweighs kind and id: D1 is filled in here, yet the link names neither "dct" nor "D1".
    TTopicLinkChoice self = topic(TModuleKind::Dictionary, "D1", 25);
    self.Self = true;
    // With UseTopicId off, topic id 3 is ignored and the caption goes into "t". Its "&" and "="
    // must be escaped, or "t=A&B=C" would read as t=A followed by a second parameter B=C.
    TTopicLinkChoice byCaption = topic(TModuleKind::Dictionary, "D1", 3);
    byCaption.UseTopicId = false;
    byCaption.Caption = QStringLiteral("A&B=C");
    byCaption.PopupMode = 0;
    // For a commentary "t" holds the verse reference instead of a caption. An end of kind Next has
    // no name, so it shows only as the hyphen after "intro".
    TTopicLinkChoice byRange = topic(TModuleKind::Commentary, "C1", 3);
    byRange.UseTopicId = false;
    byRange.VerseRange = John316;
    byRange.AnchorStart = QStringLiteral("intro");
    byRange.EndKind = TAnchorEnd::Next;
    // The popup parameter has to stand before the "#", since whatever follows that sign belongs to
    // the anchor.
    TTopicLinkChoice named = topic(TModuleKind::Book, "B1", 7);
    named.PopupMode = 2;
    named.AnchorStart = QStringLiteral("b1");
    named.EndKind = TAnchorEnd::Named;
    named.AnchorEnd = QStringLiteral("b4");
    // A start without an end writes no hyphen, which is what tells it apart from Next. Anchor
    // names are escaped like captions.
    TTopicLinkChoice startOnly = topic(TModuleKind::Media, "M1", 2);
    startOnly.AnchorStart = QStringLiteral("x=y");
    struct Case {
        TTopicLinkChoice Choice;
        const char* Link;
    } cases[] = {
        {self, "ov://[self]?tid=25"},
        {byCaption, "ov://dct.D1?t=A%26B%3DC&popup=0"},
        {byRange, "ov://cmt.C1?t=43.3.16#intro-"},
        {named, "ov://bk.B1?tid=7&popup=2#b1-b4"},
        {startOnly, "ov://map.M1?tid=2#x%3Dy"},
        {topic(TModuleKind::ReadingPlan, "P1", 4), "ov://P1?tid=4"},
        {topic(TModuleKind::VirtualBook, "V1", 5), "ov://V1?tid=5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildTopicLink(c.Choice), QString::fromLatin1(c.Link));
}

// Opens five small modules and puts a module lookup and a message box handler of its own in place
// for the length of each test. Both refer to members of the fixture, so they must be taken out
// again before it is destroyed.
class HyperlinkDialogTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        // Topics are numbered from 1 in the order listed, so in D1 Isaac is 2 and "A&B=C" is 3.
        // The update statement gives D1's first topic the bookmarks intro, b2 and b3, in that
        // order; the bookmark test counts on both the names and the order. C1 holds one comment,
        // on John 3:16 alone.
        OpenModules(
            {{QStringLiteral("D1"),
              TModuleKind::Dictionary,
              {},
              {"Abraham", "Isaac", "A&B=C"},
              {},
              {},
              "update content set data='{\\rtf1 {\\*\\bkmkstart intro}{\\*\\bkmkend intro}Intro\\par "
              "{\\*\\bkmkstart b2}{\\*\\bkmkend b2}Two\\par {\\*\\bkmkstart b3}{\\*\\bkmkend b3}Three}' "
              "where topic_id=1"},
             {QStringLiteral("C1"), TModuleKind::Commentary, {}, {}, {{43, 3, 16, 16}}},
             {QStringLiteral("B1"),
              TModuleKind::Book,
              {},
              {"One", "Two", "Three", "Four", "Five", "Six", "Seven"}},
             {QStringLiteral("M1"), TModuleKind::Media, {}, {"Map"}},
             {QStringLiteral("U1"), TModuleKind::Dictionary, {}, {"Own"}}});
        previousModules = SetMarkupModules(&markupModules);
        // Notes the text and answers OK at once, so no box can stop the run waiting for a click.
        previousBoxes = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
    }
    // Undoes SetUp in reverse order. The handler captures this and the lookup is a member, so
    // either one left installed would dangle once the fixture is gone.
    void TearDown() override {
        SetMessageBoxHandler(previousBoxes);
        SetMarkupModules(previousModules);
        BookViewFixture::TearDown();
    }

    TStoreMarkupModules markupModules;
    IMarkupModules* previousModules = nullptr;
    TMessageBoxHandler previousBoxes;
    // Texts of the message boxes in the order they were shown, so a test can check both how many
    // came and what they said.
    QStringList boxes;
};

// Every shape the dialog writes reads back to the choices that made it.
TEST_F(HyperlinkDialogTest, BuiltLinksReadBackToTheirChoices) {
    TModule* d1 = Module(QStringLiteral("D1"));
    TModule* c1 = Module(QStringLiteral("C1"));
    TModule* b1 = Module(QStringLiteral("B1"));
    TModule* m1 = Module(QStringLiteral("M1"));
    // The module whose text holds the link. ReadLink needs it to turn "[self]" back into a module.
    TModule* holding = Module(QStringLiteral("U1"));
    ASSERT_TRUE(d1 && c1 && b1 && m1 && holding);

    // The three choices cover each popup mode, and the middle one covers a range of verses. Volume
    // stays null because "*" names no particular Bible.
    for (const TBibleLinkChoice& choice :
         {TBibleLinkChoice{QString(), John316, 1}, TBibleLinkChoice{QString(), John316To18, 0},
          TBibleLinkChoice{QString(), John316, 2}}) {
        const TLinkReading reading = ReadLink(BuildBibleLink(choice).toStdString(), holding);
        EXPECT_EQ(reading.Target, TLinkTarget::Bible);
        EXPECT_EQ(reading.Range, choice.Range);
        EXPECT_EQ(reading.PopupMode, choice.PopupMode);
        EXPECT_EQ(reading.Volume, nullptr);
    }

    // A media module reads back with the target Book, as a book does, and only Module tells the
    // two apart. The last row links to the holding module itself and must read back as Self,
    // although that module is a dictionary.
    struct Case {
        TModule* Module;
        TLinkTarget Target;
        int TopicId;
        int PopupMode;
        TAnchorEnd EndKind;
    } cases[] = {
        {d1, TLinkTarget::Dictionary, 2, 1, TAnchorEnd::None},
        {c1, TLinkTarget::Commentary, 1, 0, TAnchorEnd::Next},
        {b1, TLinkTarget::Book, 7, 2, TAnchorEnd::Named},
        {m1, TLinkTarget::Book, 1, 1, TAnchorEnd::None},
        {holding, TLinkTarget::Self, 1, 1, TAnchorEnd::Next},
    };
    for (const Case& c : cases) {
        TTopicLinkChoice choice;
        choice.Kind = c.Module->GetModuleKind();
        choice.ModuleId = c.Module->Id();
        // The id is filled in for the holding module as well, but BuildTopicLink writes "[self]"
        // instead, and the reading must still come back with this same module.
        choice.Self = c.Module == holding;
        choice.TopicId = c.TopicId;
        choice.PopupMode = c.PopupMode;
        // D1 gets a start although its row has no end, so a start standing alone is covered too.
        // That leaves M1 as the one row without any anchor.
        if (c.EndKind != TAnchorEnd::None || c.Module == d1) {
            choice.AnchorStart = QStringLiteral("start");
            choice.EndKind = c.EndKind;
            // The end name stays empty unless the kind is Named. A Next link carries no end name,
            // so a name set here could not be read back and the last comparison would fail.
            choice.AnchorEnd = c.EndKind == TAnchorEnd::Named ? QStringLiteral("end") : QString();
        }
        const QString link = BuildTopicLink(choice);
        // Adds the built link to the message of any failed check in this round.
        SCOPED_TRACE(link.toStdString());
        const TLinkReading reading = ReadLink(link.toStdString(), holding);
        EXPECT_EQ(reading.Target, c.Target);
        EXPECT_EQ(reading.Module, c.Module);
        EXPECT_EQ(reading.TopicId, c.TopicId);
        EXPECT_EQ(reading.PopupMode, c.PopupMode);
        EXPECT_EQ(reading.AnchorStart, choice.AnchorStart);
        EXPECT_EQ(reading.EndKind, choice.EndKind);
        EXPECT_EQ(reading.AnchorEnd, choice.AnchorEnd);
    }
    // Inline text opens in the manual option; a text that is no link reads as nothing.
    EXPECT_EQ(ReadLink("ov://D1?tid=1&txt=%7B%5Crtf1%20x%7D", holding).Target, TLinkTarget::Manual);
    EXPECT_EQ(ReadLink("not a link", holding).Target, TLinkTarget::None);
}

// One dialog is prepared again and again, so each InitFromLink must replace the option, topic and
// popup left by the call before it.
TEST_F(HyperlinkDialogTest, PreparationSelectsTheOptionOfTheLink) {
    TfrmHyperlink dialog;
    TModule* holding = Module(QStringLiteral("U1"));
    // First use: the Bible option with the default Bible, nothing to accept.
    dialog.InitFromLink({}, nullptr, 0);
    EXPECT_TRUE(dialog.optModBible->isChecked());
    EXPECT_EQ(dialog.cmbBible->currentIndex(), 0);
    // No holding module was passed, so there is nothing "the current module" could mean.
    EXPECT_FALSE(dialog.optModCur->isEnabled());
    EXPECT_FALSE(dialog.cmdOK->isEnabled());
    EXPECT_EQ(dialog.cmbDct->count(), 2); // D1 and U1
    // The book list also offers media modules, in line with ReadLink giving them the target Book.
    EXPECT_EQ(dialog.cmbBk->count(), 2);  // B1 and M1
    EXPECT_EQ(dialog.cmbCmt->count(), 1);

    // Each part of the link lands in its own control: tid=2 is D1's second topic, Isaac, popup=0
    // is the first popup entry, and the bare hyphen after "a" is the next bookmark.
    dialog.InitFromLink("ov://dct.D1?tid=2&popup=0#a-", holding, 1);
    EXPECT_TRUE(dialog.optModDct->isChecked());
    EXPECT_EQ(dialog.TargetModule(), Module(QStringLiteral("D1")));
    EXPECT_EQ(dialog.edtTopics->text(), QStringLiteral("Isaac"));
    EXPECT_EQ(dialog.cmbPopup->currentIndex(), 0);
    EXPECT_EQ(dialog.cmbBkms2->currentText(), QStringLiteral("[Next bookmark]"));
    // The option depends on there being a holding module, not on where the link leads, so it is
    // enabled here although the link goes to D1.
    EXPECT_TRUE(dialog.optModCur->isEnabled());
    EXPECT_TRUE(dialog.optModCur->text().endsWith(QStringLiteral(" (U1)")));

    dialog.InitFromLink("ov://[self]?tid=1", holding, 1);
    EXPECT_TRUE(dialog.optModCur->isChecked());
    EXPECT_EQ(dialog.TargetModule(), holding);

    dialog.InitFromLink("ov://bible.*?id=43.3.16-43.3.18", holding, 1);
    EXPECT_TRUE(dialog.optModBible->isChecked());
    EXPECT_TRUE(dialog.lblRef->text().startsWith(QStringLiteral("Recognized: ")));

    // A link with inline text fits none of the module options. The manual option takes it, and the
    // target line can then be edited directly.
    dialog.InitFromLink("ov://D1?tid=1&txt=%7B%5Crtf1%20x%7D", holding, 1);
    EXPECT_TRUE(dialog.optModMan->isChecked());
    EXPECT_FALSE(dialog.txtTarget->isReadOnly());
}

// Choosing a topic writes its link and the default text; a choice through
// the dictionary list of the holding module is still "[self]".
TEST_F(HyperlinkDialogTest, ChosenTopicBuildsLinkAndDefaultText) {
    TfrmHyperlink dialog;
    TModule* holding = Module(QStringLiteral("U1"));
    dialog.InitFromLink({}, holding, 0);
    // Setting widgets from code does not send the signals of a user's click or choice, so
    // optModClick and cmbChange are called by hand below, in the order a user would cause them.
    dialog.optModDct->setChecked(true);
    dialog.cmbDct->setCurrentIndex(dialog.cmbDct->findText(Module(QStringLiteral("D1"))->GetCaption()));
    dialog.optModClick(dialog.optModDct);
    dialog.cmbChange();
    // Topic 3 is "A&B=C". The default text joins the module's caption and the topic's caption with
    // a colon, unescaped, while the link needs only the number.
    dialog.ChooseTopic(3);
    EXPECT_EQ(dialog.txtTarget->text(), QStringLiteral("ov://dct.D1?tid=3"));
    EXPECT_EQ(dialog.txtText->text(), QStringLiteral("D1: A&B=C"));
    EXPECT_TRUE(dialog.cmdOK->isEnabled());
    // click() toggles the box, which is checked at the start, so the same topic is now linked by
    // its escaped caption instead of its number.
    dialog.chkUseTopicID->click();
    EXPECT_EQ(dialog.txtTarget->text(), QStringLiteral("ov://dct.D1?t=A%26B%3DC"));

    // Changing the module drops the chosen topic, so OK stays disabled until a topic of the new
    // module is chosen.
    dialog.cmbDct->setCurrentIndex(dialog.cmbDct->findText(holding->GetCaption()));
    dialog.cmbChange();
    EXPECT_FALSE(dialog.cmdOK->isEnabled());
    // Put back before the next choice, so that the link carries "tid=1" and not the caption.
    dialog.chkUseTopicID->setChecked(true);
    dialog.ChooseTopic(1);
    EXPECT_EQ(dialog.txtTarget->text(), QStringLiteral("ov://[self]?tid=1"));
    EXPECT_EQ(dialog.txtText->text(), QStringLiteral("U1: Own"));
    // Text the user typed stays.
    dialog.txtText->setText(QStringLiteral("mine"));
    // QLineEdit::setText does not emit textEdited, which Qt keeps for changes made by the user.
    // Emitting it by hand makes "mine" count as typed, and the next ChooseTopic must then leave it
    // alone.
    dialog.txtText->textEdited(QStringLiteral("mine"));
    dialog.ChooseTopic(1);
    EXPECT_EQ(dialog.txtText->text(), QStringLiteral("mine"));
}

TEST_F(HyperlinkDialogTest, ModuleWithoutIdIsWarnedAboutOncePerRun) {
    TfrmHyperlink dialog;
    dialog.InitFromLink("ov://dct.D1?tid=1", Module(QStringLiteral("U1")), 0);
    // The warning hangs on D1 having no id of its own, so this is settled before OK is tried.
    ASSERT_FALSE(Module(QStringLiteral("D1"))->HasId());
    // The missing text is complained about first and keeps the dialog open: one box, and result()
    // still 0. The warning about the id does not come until there is a text.
    dialog.txtText->setText(QString());
    dialog.cmdOKClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("You have not entered any text")));
    EXPECT_EQ(dialog.result(), 0);
    dialog.txtText->setText(QStringLiteral("Abraham"));
    // OK is run twice, yet the count rises only from 1 to 2, so the second OK brings no further
    // warning.
    dialog.cmdOKClick();
    dialog.cmdOKClick();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("The module you have selected to link to")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Through the shell's interface: a text that may not change disables the
// default text and Delete; Delete ends with OK and no target.
TEST_F(HyperlinkDialogTest, RunHandsBackTextTargetAndColours) {
    THyperlinkDialogService service;
    TrvActionInsertHyperlinkEx action;
    QString text = QStringLiteral("see");
    QString target = QStringLiteral("ov://bible.*?id=43.3.16");
    // Filled in while the dialog is open, because Run does not return before the dialog has ended.
    bool readOnlyShown = false;
    {
        // Must exist before Run, which blocks until something answers the dialog. The inner scope
        // removes this answer before the one that presses Delete is set up.
        const TModalAnswer ok(TModalAnswer::Of<TfrmHyperlink>([&](TfrmHyperlink& dialog) {
            readOnlyShown = dialog.txtText->isReadOnly() && !dialog.cmdDelete->isEnabled() &&
                            !dialog.cmdDefaultText->isEnabled();
            // setCurrentIndex does not emit activated, so it is emitted by hand. The dialog then
            // rewrites its target, and index 2 adds "&popup=2".
            dialog.cmbPopup->setCurrentIndex(2);
            dialog.cmbPopup->activated(2);
            dialog.cmdOK->click();
        }));
        ASSERT_TRUE(service.Run(nullptr, nullptr, 0, false, text, target, action));
    }
    EXPECT_TRUE(readOnlyShown);
    EXPECT_EQ(text, QStringLiteral("see"));
    EXPECT_EQ(target, QStringLiteral("ov://bible.*?id=43.3.16&popup=2"));

    // This time the text may change, so Delete is enabled. On a disabled button click() does
    // nothing, and the dialog would stay open.
    const TModalAnswer remove(
        TModalAnswer::Of<TfrmHyperlink>([](TfrmHyperlink& dialog) { dialog.cmdDelete->click(); }));
    ASSERT_TRUE(service.Run(nullptr, nullptr, 0, true, text, target, action));
    EXPECT_TRUE(target.isEmpty());
}

// The bookmarks of the chosen topic: start, then next or a later end.
TEST_F(HyperlinkDialogTest, BookmarksOfTheTopicMakeTheAnchor) {
    TfrmHyperlink dialog;
    dialog.InitFromLink("ov://dct.D1?tid=1#b2-", Module(QStringLiteral("U1")), 0);
    // One leading entry and the three bookmarks, so index 1 is intro, 2 is b2 and 3 is b3. The
    // message shows the first bookmark if the count is wrong.
    ASSERT_EQ(dialog.cmbBkms->count(), 4) << dialog.cmbBkms->itemText(1).toStdString();
    EXPECT_EQ(dialog.cmbBkms->currentData().toString(), QStringLiteral("b2"));
    EXPECT_EQ(dialog.cmbBkms2->currentIndex(), 1);
    // Only bookmarks after the start are offered as an end. From b2 that leaves b3 alone.
    EXPECT_EQ(dialog.cmbBkms2->count(), 3); // none, next, b3
    dialog.cmbBkms->setCurrentIndex(1);
    // Has to come before the end is chosen. Starting at intro, the end list grows to none, next,
    // b2 and b3, so index 3 exists only after this call.
    dialog.cmbBkms->activated(1);
    dialog.cmbBkms2->setCurrentIndex(3);
    dialog.cmbBkms2->activated(3);
    EXPECT_EQ(dialog.txtTarget->text(), QStringLiteral("ov://dct.D1?tid=1#intro-b3"));
    // Taking the end away removes the hyphen as well, since "#intro-" would mean up to the next
    // bookmark.
    dialog.cmbBkms2->setCurrentIndex(0);
    dialog.cmbBkms2->activated(0);
    EXPECT_EQ(dialog.txtTarget->text(), QStringLiteral("ov://dct.D1?tid=1#intro"));
}

// The module is chosen but no topic yet, so the first popup opens at its starting height of 230
// and at least as wide as the edit it belongs to.
TEST_F(HyperlinkDialogTest, TopicTreePopupPicksTheTopicAndKeepsItsSize) {
    TfrmHyperlink dialog;
    dialog.InitFromLink({}, Module(QStringLiteral("U1")), 0);
    dialog.optModDct->setChecked(true);
    dialog.cmbDct->setCurrentIndex(dialog.cmbDct->findText(Module(QStringLiteral("D1"))->GetCaption()));
    dialog.optModClick(dialog.optModDct);
    dialog.cmbChange();
    dialog.edtTopicsButtonClick();
    ASSERT_TRUE(dialog.popupTopics->IsPoppedUp());
    EXPECT_EQ(dialog.FTopicTree->Module(), Module(QStringLiteral("D1")));
    EXPECT_EQ(dialog.popupTopics->height(), 230);
    EXPECT_GE(dialog.popupTopics->width(), dialog.edtTopics->width());
    // Stands for the user dragging the popup's edge. Both numbers differ from the starting size,
    // so the later checks cannot pass by chance.
    dialog.popupTopics->resize(dialog.edtTopics->width() + 40, 222);
    // One pick does it all: it closes the popup, fills the edit, rebuilds link and default text,
    // and leaves the popup's height in the settings.
    dialog.TopicTreeChange(2);
    EXPECT_FALSE(dialog.popupTopics->IsPoppedUp());
    EXPECT_EQ(dialog.edtTopics->text(), QStringLiteral("Isaac"));
    EXPECT_EQ(dialog.txtTarget->text(), QStringLiteral("ov://dct.D1?tid=2"));
    EXPECT_EQ(dialog.txtText->text(), QStringLiteral("D1: Isaac"));
    EXPECT_EQ(Config::Read(BookViewSettings::kLinkTopicsPopupHeight), 222);

    // Opened again: its last size, the chosen topic selected.
    dialog.edtTopicsButtonClick();
    EXPECT_EQ(dialog.popupTopics->size(), QSize(dialog.edtTopics->width() + 40, 222));
    EXPECT_EQ(dialog.FTopicTree->FocusedTopic(), 2);
    // Nothing is picked this time, so the popup is closed here, before the dialog goes.
    dialog.popupTopics->ClosePopup();
}

// A book or a chapter typed alone links to the whole chapter; a verse
// typed links to that verse.
TEST_F(HyperlinkDialogTest, TypedReferenceLinksWholeChapterUnlessVerseTyped) {
    // Verse 0 stands for the whole chapter. A book alone means its first chapter, so "Genesis"
    // gives 1.1.0 and "Gen 3" gives 1.3.0.
    const struct {
        const char* Typed;
        const char* Link;
    } cases[] = {{"Genesis", "ov://bible.*?id=1.1.0"},
                 {"Gen 3", "ov://bible.*?id=1.3.0"},
                 {"Jn 3:16", "ov://bible.*?id=43.3.16"},
                 {"Jn 3:16-18", "ov://bible.*?id=43.3.16-43.3.18"}};
    TfrmHyperlink dialog;
    dialog.InitFromLink({}, nullptr, 0);
    for (const auto& c : cases) {
        // A fresh list for each case. txtRefPopulate fills it, and txtRefSelectedItem takes the
        // first proposal out of the same list, which is why an empty one must end the test before
        // that.
        TTypedProposals items;
        dialog.txtRefPopulate(QString::fromUtf8(c.Typed), items);
        ASSERT_FALSE(items.empty()) << c.Typed;
        dialog.txtRefSelectedItem(items, 0);
        EXPECT_EQ(dialog.txtTarget->text(), QString::fromUtf8(c.Link)) << c.Typed;
    }
}

} // namespace
