// Verse references of the user's texts made into links: at the caret, in a
// whole text, and taken back by Backspace; with the book names of the
// built-in English language file.

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/uUtils.h"
#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/TRichViewEdit.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"
#include "tests/support/LanguageTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace dvr = ovDetectVerseRefs;

namespace {

// Runs the verse reference detection on a real rich text editor and checks the document it leaves
// behind. A test fills the editor, puts the caret at the end, runs the detection and compares the
// text and tag of the link items with the expected string. The fixture lends its own settings and
// modifier keys to the detection code, which holds them outside any editor, so they are installed
// before a test and taken away after it. The recorder stands in for the status line while a whole
// text is searched.
class StatusRecorder final : public Utils::IStatusTextReceiver {
public:
    void ShowStatusText(const QString& text) override { Shown << text; }
    void RestoreStatusText() override { ++Restored; }
    // Keeps the texts in the order of the calls, repeats included, so a test can compare the whole
    // progress and not just its last step.
    QStringList Shown;
    int Restored = 0;
};

class DetectVerseRefs : public EnglishBookNamesTest {
protected:
    void SetUp() override {
        EnglishBookNamesTest::SetUp();
        dvr::SetLinkSettings(&settings);
        // The lambda reads the member at each call, so a test changes the pressed modifiers by
        // assigning keys. It captures this fixture, which is why the previous source has to come
        // back in TearDown.
        previousKeys = dvr::SetKeyStateSource([this] { return keys; });
        TRVTextStyle bold;
        bold.Style = fsBold;
        // Bold makes style 1 differ from style 0, so a test can tell whether a link kept the look
        // of the text it was made from.
        editor.Style().AddTextStyle(bold); // 1
        editor.resize(600, 300);
    }
    void TearDown() override {
        dvr::SetKeyStateSource(previousKeys);
        // The settings are a member of the fixture, so the pointer must be gone before the fixture
        // is destroyed.
        dvr::SetLinkSettings(nullptr);
        dvr::SkipExistingLinks = false;
        // This value is shared by the whole program and the whole text detection leaves it at 2;
        // without the reset it would reach the tests that run later.
        SetCharsPerLineBreak(1);
        EnglishBookNamesTest::TearDown();
    }

    // The text as the document, the caret at its end (or at the given
    // place of the last item).
    void Type(const QString& text, int style = 0) {
        editor.Clear();
        editor.Document().AddNL(text, style, 0);
        editor.Format();
        CaretAtEnd();
    }
    // Needs at least one item in the document. Offsets count from 1, so size + 1 is the place
    // after the last character: 14 for the 13 characters of "see Jn 3:16, ". Start and end are the
    // same, so nothing is selected.
    void CaretAtEnd() {
        TRVDocument& doc = editor.Document();
        const int last = doc.ItemCount() - 1;
        const int end = doc.GetItemText(last).size() + 1;
        editor.SetSelectionBounds(doc, last, end, last, end);
    }
    // Book 0 and chapter 0 mean that no context is given, so numbers without a book name stay
    // plain.
    TBCVRs Detect(int book = 0, int chapter = 0) {
        TBCVRs refs;
        dvr::DetectVerseRefAtCaret(editor, book, chapter, refs);
        return refs;
    }
    // "text=tag" of every link item, joined by " | ".
    std::string Links() {
        std::string out;
        const TRVDocument& doc = editor.Document();
        for (int i = 0; i < doc.ItemCount(); ++i) {
            const int style = doc.GetItemStyle(i);
            // A negative number refers to no text style and must be ruled out before the lookup.
            // The Jump flag decides, so links made by the user are listed as well as automatic
            // ones.
            if (style < 0 || !std::as_const(doc.Style()).TextStyle(style).Jump)
                continue;
            if (!out.empty())
                out += " | ";
            out += WideToUTF8(doc.GetItemText(i)) + "=" + doc.GetItemTag(i);
        }
        return out;
    }

    TTntMemIniFileEx settings{QString()};
    TRichViewEdit editor;
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    dvr::TKeyStateSource previousKeys;
};

TEST_F(DetectVerseRefs, TheReferenceBeforeTheCaretBecomesALink) {
    const struct {
        const char* text;
        // The context for numbers alone: "3:16 " gives nothing with 0, 0 and John 3:16 with 43, 3.
        int book, chapter;
        const char* links;
    } cases[] = {
        // Only the characters the parser read: the comma and blanks stay plain.
        {"see Jn 3:16, ", 0, 0, "Jn 3:16=ov://bible.*?id=43.3.16|_AUTODETECT_|"},
        // The numeral prefix belongs to the reference.
        {"read ii Cor 5:17 ", 0, 0, "ii Cor 5:17=ov://bible.*?id=47.5.17|_AUTODETECT_|"},
        {"(Gen 1:1-3", 0, 0, "Gen 1:1-3=ov://bible.*?id=1.1.1-1.1.3|_AUTODETECT_|"},
        // A word of 25 letters is no book word, nor is any tail of it.
        {"Abcdefghijklmnopqrstuvwxy 3:16 ", 0, 0, ""},
        {"xxxxxxxxxxxxxxxxxxxxxJohn 3:16 ", 0, 0, ""},
        // Numbers alone need a context book.
        {"3:16 ", 0, 0, ""},
        {"3:16 ", 43, 3, "3:16=ov://bible.*?id=43.3.16|_AUTODETECT_|"},
        // Dashes, the no-break space and the full-width colon read as plain marks.
        {"Rom\u00A08\uFF1A28\u201330 ", 0, 0,
         "Rom\u00A08\uFF1A28\u201330=ov://bible.*?id=45.8.28-45.8.30|_AUTODETECT_|"},
        {"nothing here ", 0, 0, ""},
    };
    for (const auto& c : cases) {
        Type(QString::fromUtf8(c.text));
        Detect(c.book, c.chapter);
        EXPECT_EQ(Links(), c.links) << c.text;
        EXPECT_EQ(editor.CurTextStyleNo(), 0) << c.text; // typing goes on in the user's style
        // Making the link splits the text into several items, yet the caret must stay behind the
        // same character, so its place is counted over the whole text.
        EXPECT_EQ(GetLinearCaretPos(editor), QString::fromUtf8(c.text).size()) << c.text;
    }
}

TEST_F(DetectVerseRefs, TheLinkStyleComesFromTheSettingsAndGoesBackToItsOrigin) {
    settings.WriteInteger(SettingsSections::General, u"bookview.link.color"_s, 0x00FF00);
    settings.WriteBool(SettingsSections::General, u"bookview.link.underline"_s, true);
    // The bold style 1 is used here so that the link has to add its underline to a style already
    // set, and so that the origin checked below is not 0.
    Type(u"see John 3:16 "_s, 1);
    Detect();
    const TRVDocument& doc = editor.Document();
    ASSERT_EQ(Links(), "John 3:16=ov://bible.*?id=43.3.16|_AUTODETECT_|");
    const TRVTextStyle& link = std::as_const(editor.Style()).TextStyle(doc.GetItemStyle(1));
    EXPECT_EQ(link.Color, TColor(0x00FF00));
    // No hover colour was written to the settings, so this is the one used when there is none.
    EXPECT_EQ(link.HoverColor, TColor(0x000080));
    EXPECT_EQ(link.Style, fsBold | fsUnderline);
    // The link style remembers the style it was made from; taking a link back relies on this
    // number.
    EXPECT_EQ(link.NextStyleNo, 1);
    EXPECT_FALSE(link.Standard);
    // A second link of the same style reuses it.
    const int styles = editor.Style().TextStyleCount();
    Type(u"and Rom 8:28 "_s, 1);
    Detect();
    EXPECT_EQ(editor.Style().TextStyleCount(), styles);
}

TEST_F(DetectVerseRefs, OnlyTheLast51CharactersBeforeTheLastLetterAreMatched) {
    // 136 + 10 = 146 characters, far more than the window holds, but the 8 characters of "Rom
    // 8:28" end just before the last blank and so lie wholly inside it.
    QString line = QString(136, u'x') + u" Rom 8:28 "_s;
    ASSERT_EQ(line.size(), 146);
    Type(line);
    Detect();
    EXPECT_EQ(Links(), "Rom 8:28=ov://bible.*?id=45.8.28|_AUTODETECT_|");
    // A word that ends more than 51 characters before the last letter is
    // outside the window: "John" here would only be read whole from 0.
    Type(u"John"_s + QString(60, u' ') + u"3:16 zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz 3:16 "_s);
    Detect();
    EXPECT_EQ(Links(), "");
}

TEST_F(DetectVerseRefs, ExistingLinksAreLeftAloneUnlessAltOrAutomatic) {
    // The tag names another verse than the text (15 against 16), so the tag alone shows whether
    // the detection replaced the link.
    auto userLink = [this](const std::string& tag) {
        editor.Clear();
        TRVTextStyle jump;
        jump.Jump = true;
        const int style = editor.Style().AddTextStyleIfNeeded(jump);
        editor.Document().AddNL(u"see "_s, 0, 0);
        editor.Document().Add(u"John 3:16"_s, style, tag);
        editor.Format();
        CaretAtEnd();
    };
    const std::string user = "ov://bible.*?id=43.3.15";
    userLink(user);
    Detect();
    EXPECT_EQ(Links(), "John 3:16=" + user);

    keys = Qt::AltModifier;
    userLink(user);
    Detect();
    EXPECT_EQ(Links(), "John 3:16=ov://bible.*?id=43.3.16|_AUTODETECT_|");

    // Alt is still held here: skipping wins over it, and it covers automatic links too.
    dvr::SkipExistingLinks = true;
    userLink(user);
    Detect();
    EXPECT_EQ(Links(), "John 3:16=" + user);
    userLink("ov://bible.*?id=43.3.1|_AUTODETECT_|");
    Detect();
    EXPECT_EQ(Links(), "John 3:16=ov://bible.*?id=43.3.1|_AUTODETECT_|");

    dvr::SkipExistingLinks = false;
    keys = Qt::NoModifier;
    // Works on the automatic link left by the step above. Without Alt and without skipping it is
    // still renewed, from 43.3.1 to 43.3.16.
    Detect();
    EXPECT_EQ(Links(), "John 3:16=ov://bible.*?id=43.3.16|_AUTODETECT_|");
}

TEST_F(DetectVerseRefs, BackspaceAfterAutomaticLinksMakesThemPlainOnce) {
    // Two automatic links directly one after the other, after a user's link.
    editor.Clear();
    TRVTextStyle jump;
    jump.Jump = true;
    const int userLink = editor.Style().AddTextStyleIfNeeded(jump);
    // Made from style 1, which is therefore the style both links must return to.
    const int linkStyle = dvr::LinkStyleFor(editor.Style(), 1);
    editor.Document().AddNL(u"see "_s, 0, 0);
    editor.Document().Add(u"here"_s, userLink, "ov://bible.*?id=1.1.1");
    editor.Document().Add(u"John 3:16"_s, linkStyle, dvr::AutoLinkTag({MakeBCV(43, 3, 16), 0}));
    editor.Document().Add(u"; 17"_s, linkStyle, dvr::AutoLinkTag({MakeBCV(43, 3, 17), 0}));
    editor.Format();
    CaretAtEnd();
    int key = Qt::Key_Backspace;
    // The key is passed by reference and set to 0 when it has been used up, so the editor does not
    // delete a character as well.
    dvr::HandleAutoLinkBackspace(editor, key);
    EXPECT_EQ(key, 0);
    // Both went back to the style they were made from; the user's link stays.
    EXPECT_EQ(Links(), "here=ov://bible.*?id=1.1.1");
    const TRVDocument& doc = editor.Document();
    ASSERT_EQ(doc.ItemCount(), 4);
    EXPECT_EQ(doc.GetItemText(2) + doc.GetItemText(3), u"John 3:16; 17"_s);
    EXPECT_EQ(doc.GetItemStyle(2), 1);
    EXPECT_EQ(doc.GetItemStyle(3), 1);
    // 4 + 4 + 9 + 4 characters: no text was deleted and the caret is still at the end.
    EXPECT_EQ(GetLinearCaretPos(editor), 21);
    key = Qt::Key_Backspace;
    dvr::HandleAutoLinkBackspace(editor, key);
    EXPECT_EQ(key, Qt::Key_Backspace); // plain text now: deletes as usual

    // A user's own link keeps the key.
    editor.Clear();
    editor.Document().AddNL(u"John 3:16"_s, userLink, 0, "ov://bible.*?id=43.3.16");
    editor.Format();
    CaretAtEnd();
    key = Qt::Key_Backspace;
    dvr::HandleAutoLinkBackspace(editor, key);
    EXPECT_EQ(key, Qt::Key_Backspace);
}

TEST_F(DetectVerseRefs, AnAutomaticLinkCanBeTakenBackAfterSavingAndReopening) {
    Type(u"see John 3:16 "_s, 1);
    Detect();
    const std::string saved = SaveRVF(editor.Document());
    TRichViewEdit reopened;
    // The extra style shifts the numbers, so the style numbers in the saved text, the link's
    // origin among them, cannot simply be taken over on loading.
    reopened.Style().AddTextStyle(TRVTextStyle{}); // a sheet unlike the first
    ASSERT_TRUE(LoadRVF(reopened.Document(), saved));
    reopened.Format();
    TRVDocument& doc = reopened.Document();
    int link = -1;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItemText(i) == u"John 3:16"_s)
            link = i;
    ASSERT_GE(link, 0);
    const int origin = std::as_const(reopened.Style()).TextStyle(doc.GetItemStyle(link)).NextStyleNo;
    ASSERT_GE(origin, 0);
    // The origin may have another number in this sheet, so it is recognised by its bold look.
    EXPECT_EQ(std::as_const(reopened.Style()).TextStyle(origin).Style, fsBold);
    EXPECT_TRUE(dvr::RemoveAutoDetectedLink(reopened, doc, link));
    EXPECT_EQ(reopened.Document().GetItemStyle(link), origin);
    // Not an automatic link (any more): nothing happens.
    EXPECT_FALSE(dvr::RemoveAutoDetectedLink(reopened, reopened.Document(), link));
}

TEST_F(DetectVerseRefs, AWholeTextIsOneUndoStepWithItsProgress) {
    StatusRecorder status;
    Utils::IStatusTextReceiver* previous = Utils::SetStatusTextReceiver(&status);
    editor.Clear();
    editor.Document().AddNL(u"First John 3:16 and Rom 8:28."_s, 0, 0);
    editor.Document().AddNL(u"Then 1 Cor 13:4-7, chapter 99 of nothing."_s, 0, 0);
    editor.Format();
    CaretAtEnd();
    const std::string before = SaveRVF(editor.Document());
    dvr::DetectVerseRefsInEditor(editor, false, 0, 0);
    // Lets queued events run while the recorder is still installed, so that a status call waiting
    // there reaches it.
    QApplication::processEvents();
    Utils::SetStatusTextReceiver(previous);
    // "First" is not read as a numeral: the link covers "John 3:16" and names book 43.
    EXPECT_EQ(Links(), "John 3:16=ov://bible.*?id=43.3.16|_AUTODETECT_| | "
                       "Rom 8:28=ov://bible.*?id=45.8.28|_AUTODETECT_| | "
                       "1 Cor 13:4-7=ov://bible.*?id=46.13.4-46.13.7|_AUTODETECT_|");
    // Five numeric runs: 0, 20, 40, 60, 80 percent; never 100.
    EXPECT_EQ(
        status.Shown,
        (QStringList{u"Initializing auto-detection operation..."_s, u"Auto detecting verse references: 0%"_s,
                     u"Auto detecting verse references: 20%"_s, u"Auto detecting verse references: 40%"_s,
                     u"Auto detecting verse references: 60%"_s, u"Auto detecting verse references: 80%"_s}));
    EXPECT_EQ(status.Restored, 1);
    EXPECT_EQ(CharsPerLineBreak(), 2);
    editor.Undo();
    EXPECT_EQ(Links(), "");
    // Comparing the saved form also catches styles and items that a single undo would leave
    // changed, which the list of links cannot show.
    EXPECT_EQ(SaveRVF(editor.Document()), before);
}

TEST_F(DetectVerseRefs, ASelectionLimitsTheWholeTextDetection) {
    editor.Clear();
    editor.Document().AddNL(u"John 3:16 and Rom 8:28 and Gen 1:1"_s, 0, 0);
    editor.Format();
    // "John 3:16 " takes up the first 10 characters, so the references before and after the
    // selection must stay plain.
    SetLinearSelection(editor, 10, 12); // "and Rom 8:28"
    dvr::DetectVerseRefsInEditor(editor, true, 0, 0);
    EXPECT_EQ(Links(), "Rom 8:28=ov://bible.*?id=45.8.28|_AUTODETECT_|");
    int start = 0, length = 0;
    GetLinearSelection(editor, start, length);
    // The new link splits the selected item, but the selection must still cover the same 12
    // characters.
    EXPECT_EQ(start, 10);
    EXPECT_EQ(length, 12);
}

TEST(RefPunctuation, EveryMarkIsReplacedInPlace) {
    const struct {
        char16_t from;
        char16_t to;
    } cases[] = {
        {0x00B4, u'\''}, {u'<', u'\''},  {0x2018, u'\''}, {0x2019, u'\''}, {0x00AD, u'-'},
        {0x2013, u'-'},  {0x00A0, u' '}, {0x2011, u'-'},  {0x2012, u'-'},  {0x2014, u'-'},
        {0x2015, u'-'},  {0xFF1A, u':'}, {u'a', u'a'},    {u'>', u'>'},
    };
    for (const auto& c : cases) {
        // The mark stands twice, so replacing just the first one would fail. One character gives
        // one character, which keeps positions in the result valid for the original text.
        const QString text = u"x"_s + QChar(c.from) + u"y"_s + QChar(c.from);
        EXPECT_EQ(dvr::NormaliseRefPunctuation(text), u"x"_s + QChar(c.to) + u"y"_s + QChar(c.to))
            << int(c.from);
    }
}

} // namespace
