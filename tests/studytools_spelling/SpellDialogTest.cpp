/*
 * Drives the spelling dialog without a user: its methods are called in place of button clicks, and
 * the current word, the text and the reported actions are checked after them. The dialog sees its
 * text only through ISpellTarget, so a plain string and a rich text editor can both stand behind
 * it. A tiny dictionary written to a temporary folder decides which words are stopped at, so the
 * results do not depend on dictionaries installed on the machine.
 */
#include "studytools/spelling/uFrmSpellDialog.h"

#include "foundation/base/FileIO.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "platform/richview/TRichViewEdit.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/ovRVLinearW.h"
#include "studytools/spelling/ovSpell.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Plain text as the dialog's target, keeping what it selected.
class TTextTarget final : public ISpellTarget {
public:
    explicit TTextTarget(QString text) : Value(std::move(text)) {}
    QString Text() override { return Value; }
    void Select(int start, int length) override { Selected = Value.mid(start, length); }
    // Changes the text in place, so whatever follows shifts when the new word has another length.
    // Text returns the changed value from then on.
    void Replace(int start, int length, const QString& text) override { Value.replace(start, length, text); }
    QString Value;
    QString Selected;
};

// The search may start between words, as at the comma in "one, two", or past the end of the text,
// where it finds nothing.
TEST(SpellWords, WordsOfAText) {
    const struct {
        const char* text;
        int from;
        const char* word;
    } cases[] = {
        {"  don't stop", 0, "don't"},     // an apostrophe inside a word
        {"'quoted' text", 0, "quoted"},   // around it: not part of it
        {"one, two", 3, "two"},
        {"abc1 x", 0, "abc1"},
        {"über-all", 0, "über"},
        {"   ", 0, ""},
        {"end", 5, ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const TSpellWord word = NextSpellWord(text, c.from);
        // Start and Length count QString characters, not bytes of the UTF-8 literal, which matters
        // for "über".
        EXPECT_EQ(text.mid(word.Start, word.Length), QString::fromUtf8(c.word)) << c.text;
    }
}

class SpellDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString stem = dir.filePath(u"en_XX"_s);
        // Hunspell needs an .aff file beside the .dic of the same name. SET gives the encoding and
        // TRY the letters to try when it builds suggestions.
        WriteFileAtomically(stem + u".aff"_s, "SET UTF-8\nTRY esianrtolcdugmphbyfvkw\n");
        // The first line is the number of words. "then" is left out, so the dialog stops at it
        // although it is a correct word.
        WriteFileAtomically(stem + u".dic"_s, "7\nthe\ncat\nsat\non\nmat\nwith\nhat\n");
        checker.SetLibrary(HunspellLibrary());
        checker.LoadDictionaries({stem + u".dic"_s});
    }
    // Declared in order of use: the ini file lies in the folder and the checker keeps to the ini
    // file. They are destroyed in reverse, the folder last.
    QTemporaryDir dir;
    TTntMemIniFileEx ini{dir.filePath(u"config.ini"_s)};
    TRVHunSpellEx checker{&ini};
};

TEST_F(SpellDialog, WalksTheTextAndReportsEachAction) {
    TTextTarget target(u"Teh cat sat on teh mat wiht teh hat, then zzyzx."_s);
    TfrmSpellDialog dialog(checker, target);
    QStringList actions;
    // Writes each action as its number, the word and the replacement, so one comparison covers
    // kind, order and content.
    dialog.OnAction = [&](TSpellAction action, const QString& word, const QString& replacement) {
        actions << QString::number(int(action)) + u':' + word + u'>' + replacement;
    };
    ASSERT_TRUE(dialog.Begin());
    EXPECT_EQ(dialog.CurrentWord(), u"Teh"_s);
    EXPECT_EQ(target.Selected, u"Teh"_s);
    EXPECT_GT(dialog.SuggestionList()->count(), 0);
    dialog.ChangeToEdit()->setText(u"The"_s);
    dialog.ChangeWord();
    EXPECT_EQ(dialog.CurrentWord(), u"teh"_s);
    dialog.ChangeToEdit()->setText(u"the"_s);
    dialog.ChangeAllWords(); // the later "teh" too, without asking
    EXPECT_EQ(dialog.CurrentWord(), u"wiht"_s);
    dialog.IgnoreOnce();
    EXPECT_EQ(dialog.CurrentWord(), u"then"_s);
    dialog.AddToDictionary();
    EXPECT_EQ(dialog.CurrentWord(), u"zzyzx"_s);
    dialog.IgnoreAllWords();
    // An empty current word means that the end of the text has been reached.
    EXPECT_EQ(dialog.CurrentWord(), QString());

    EXPECT_EQ(target.Value, u"The cat sat on the mat wiht the hat, then zzyzx."_s);
    // Changing all is reported once although it replaced two places, and the final entry, without
    // a word, marks the end of the run.
    EXPECT_EQ(actions, (QStringList{u"3:Teh>The"_s, u"4:teh>the"_s, u"0:wiht>"_s, u"2:then>"_s, u"1:zzyzx>"_s,
                                    u"5:>"_s}));
    EXPECT_TRUE(checker.CustomWords().contains(u"then"_s));
    EXPECT_TRUE(checker.CheckWord(u"zzyzx"_s)) << "ignored for the run";
    EXPECT_FALSE(checker.CheckWord(u"wiht"_s)) << "ignored once only";
}

TEST_F(SpellDialog, ChecksARichTextEditor) {
    TRichViewEdit editor;
    editor.Document().AddNL(u"the caat sat"_s, 0, 0);
    // Items added to the document have to be formatted before the editor can select or replace in
    // them.
    editor.Format();
    auto target = MakeEditorSpellTarget(editor);
    TfrmSpellDialog dialog(checker, *target);
    ASSERT_TRUE(dialog.Begin());
    EXPECT_EQ(dialog.CurrentWord(), u"caat"_s);
    dialog.ChangeToEdit()->setText(u"cat"_s);
    dialog.ChangeWord();
    EXPECT_EQ(dialog.CurrentWord(), QString());
    EXPECT_EQ(GetLinearText(editor, 0, -1), u"the cat sat"_s);
}

// The dictionary has only "the" in small letters; the capital at the start of the sentence must
// not make it an error. Begin then returns false and there is no word to show.
TEST_F(SpellDialog, NothingToShowInACorrectText) {
    TTextTarget target(u"The cat sat on the mat."_s);
    TfrmSpellDialog dialog(checker, target);
    EXPECT_FALSE(dialog.Begin());
    EXPECT_EQ(target.Value, u"The cat sat on the mat."_s);
}

} // namespace
