/*
 * Tests the dialog in which a user types Bible ranges to limit a search. Static helpers turn
 * ranges into a stored text and back, and check names. In the dialog, each change of the typed
 * text is parsed at once, which updates the ranges, the list, the text colour and the OK button.
 * OK stores the range under its name when saving is ticked, LoadRange brings it back, and the
 * delete menu removes it. As in the other search tests, answer must be set before a question is
 * asked and boxes holds the messages.
 */
#include "search/views/uFrmDefineRanges.h"

#include "tests/search_views/SearchViewFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A chapter or verse of 0 means the whole book or chapter, so Range(41, 1, 0) is all of Mark 1.
// Without a second book the end is 0, the form that typed single references have.
TBCVR Range(int b1, int c1, int v1, int b2 = 0, int c2 = 0, int v2 = 0) {
    return {MakeBCV(b1, c1, v1), b2 ? MakeBCV(b2, c2, v2) : 0};
}

} // namespace

TEST(DefineRanges, StoredFormRoundTrips) {
    // One verse or chapter reads back with its end set to its start.
    const TBCVRs ranges{Range(41, 1, 0), Range(42, 2, 0, 42, 4, 0), Range(43, 3, 16, 43, 3, 16)};
    // Bars separate the ranges and a dash joins start and end. The end is left out when it is 0 or
    // equals the start, which is why the two cannot be told apart after reading.
    const std::string text = TfrmDefineRanges::RangesToText(ranges);
    EXPECT_EQ(text, "41.1.0|42.2.0-42.4.0|43.3.16");
    EXPECT_EQ(TfrmDefineRanges::ParseRangesText(QString::fromStdString(text)),
              TBCVRs({Range(41, 1, 0, 41, 1, 0), Range(42, 2, 0, 42, 4, 0), Range(43, 3, 16, 43, 3, 16)}));
    EXPECT_TRUE(TfrmDefineRanges::ParseRangesText(QString()).empty());
    // One bad piece makes the whole parse throw, even though the piece before it is good.
    // ReadNamedRange, tested below, is the forgiving way in.
    EXPECT_THROW(TfrmDefineRanges::ParseRangesText(QStringLiteral("41.1.0|Mark")), EConvertError);
}

TEST(DefineRanges, UsableRangeNames) {
    // A name becomes a key in the settings, so equals signs, brackets, tabs and line breaks are
    // refused along with blank names. Semicolons and ampersands are allowed.
    const struct {
        const char* name;
        bool usable;
    } cases[] = {
        {"Gospels", true},  {"Paul & co.", true}, {"Ruth; Esther", true}, {"", false},
        {"   ", false},     {"a=b", false},       {"[Search]", false},    {"end]", false},
        {"two\nlines", false}, {"tab\there", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmDefineRanges::IsUsableRangeName(QString::fromLatin1(c.name)), c.usable) << c.name;
}

class DefineRangesTest : public SearchViewFixture {
protected:
    // The dialog is made only once the base fixture has opened what it needs.
    void SetUp() override {
        SearchViewFixture::SetUp();
        if (Opened())
            dialog = std::make_unique<TfrmDefineRanges>();
    }
    void TearDown() override {
        // Destroyed before the base fixture takes down what the dialog was built on.
        dialog.reset();
        SearchViewFixture::TearDown();
    }
    // Setting the text counts as typing: the dialog has parsed it by the time this returns.
    void Type(const QString& text) { dialog->memoRanges->setPlainText(text); }
    QStringList ListLines() const {
        QStringList lines;
        for (int i = 0; i < dialog->lstRanges->count(); ++i)
            lines << dialog->lstRanges->item(i)->text();
        return lines;
    }
    // The dialog marks an error by the text colour alone, so the palette is what has to be asked.
    bool Red() const { return dialog->memoRanges->palette().color(QPalette::Text) == QColor(Qt::red); }

    std::unique_ptr<TfrmDefineRanges> dialog;
    const QString Ranges = TfrmDefineRanges::RangesSection;
    // The saved range of a name.
    static Config::TString Named(const QString& name) { return SearchViewsSettings::kNamedRange.For(name); }
};

TEST_F(DefineRangesTest, ReadsEachLineAndItsPieces) {
    // An error does not stop the reading: good pieces still count, and a line without any
    // reference still takes a row in the list. Blank lines are skipped, and a semicolon may end a
    // line but not start one or follow another. Empty text is no error and leaves OK enabled.
    const struct {
        const char* name;
        const char* text;
        TBCVRs ranges;
        int lines;
        bool error;
    } cases[] = {
        {"TwoPiecesOneLine", "Mark 1; Lk 2 - Lk 4", {Range(41, 1, 0), Range(42, 2, 0, 42, 4, 0)}, 1, false},
        {"TrailingSemicolon", "Mark 1;", {Range(41, 1, 0)}, 1, false},
        {"TwoLines", "Jn 3:16\n\n  Gen - Rev  ", {Range(43, 3, 16), Range(1, 0, 0, 66, 0, 0)}, 2, false},
        {"DoubleSemicolon", "Mark 1;; Lk 2", {Range(41, 1, 0), Range(42, 2, 0)}, 1, true},
        {"LeadingSemicolon", "; Mark 1", {Range(41, 1, 0)}, 1, true},
        {"NoReference", "Mark 1\n%%%", {Range(41, 1, 0)}, 2, true},
        {"Empty", "", {}, 0, false},
    };
    for (const auto& c : cases) {
        Type(QString::fromUtf8(c.text));
        EXPECT_EQ(dialog->ParsedRanges(), c.ranges) << c.name;
        EXPECT_EQ(dialog->lstRanges->count(), c.lines) << c.name;
        EXPECT_EQ(Red(), c.error) << c.name;
        EXPECT_EQ(dialog->cmdOK->isEnabled(), !c.error) << c.name;
    }
    Type(QStringLiteral("Mark 1; Lk 2 - Lk 4"));
    // The list shows the short form and not the typed text: "Lk 2 - Lk 4" becomes "Lk 2-4".
    EXPECT_EQ(ListLines(), QStringList({QStringLiteral(" \u2022 Mk 1; Lk 2-4")}));
}

TEST_F(DefineRangesTest, DisplayTextIsCutBeforeItPassesTheLimit) {
    const TBCVRs ranges{Range(41, 1, 0), Range(42, 2, 0), Range(43, 3, 16), Range(1, 1, 1)};
    EXPECT_EQ(TfrmDefineRanges::RangesDisplayText(ranges, 50), QStringLiteral("Mk 1; Lk 2; Jn 3:16; Gen 1:1"));
    // "Mk 1; Lk 2" has 10 characters and the next range would bring it to 19, over the limit of
    // 12. The closing dots are not counted, so the result may be longer than the limit.
    EXPECT_EQ(TfrmDefineRanges::RangesDisplayText(ranges, 12), QStringLiteral("Mk 1; Lk 2; ..."));
    // Never after the last range.
    EXPECT_EQ(TfrmDefineRanges::RangesDisplayText({Range(41, 1, 0)}, 3), QStringLiteral("Mk 1"));
}

TEST_F(DefineRangesTest, AStoredRangeThatDoesNotReadKeepsWhatCameBeforeAndSaysSo) {
    Config::Write(Ini(), Named(QStringLiteral("broken")), QStringLiteral("41.1.0|42.2.0|oops|43.1.1"));
    // Reading stops at "oops": the two ranges before it are kept, while 43.1.1 after it is dropped
    // although it would read.
    EXPECT_EQ(TfrmDefineRanges::ReadNamedRange(Ini(), Named(QStringLiteral("broken"))),
              TBCVRs({Range(41, 1, 0, 41, 1, 0), Range(42, 2, 0, 42, 2, 0)}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Failed to read search range from ini file: ")));
    EXPECT_TRUE(TfrmDefineRanges::ReadNamedRange(Ini(), Named(QStringLiteral("missing"))).empty());
}

TEST_F(DefineRangesTest, SavingRefusesNamesTheSettingsCannotKeep) {
    Type(QStringLiteral("Mark 1"));
    // Ticking the box opens the name field and proposes the display text of the ranges as a name.
    dialog->chkSave->click();
    EXPECT_TRUE(dialog->txtName->isEnabled());
    EXPECT_EQ(dialog->txtName->text(), QStringLiteral("Mk 1"));
    // The prompt shown in the name field is refused too, so it cannot end up as a name by
    // accident.
    for (const QString& name : {GetMessageText("rc_searchrange_entername"), QStringLiteral("  "),
                                QStringLiteral("a=b"), QStringLiteral("[x]"), QStringLiteral("x\ty")}) {
        boxes.clear();
        dialog->txtName->setText(name);
        EXPECT_FALSE(dialog->cmdOKClick()) << name.toStdString();
        ASSERT_EQ(boxes.size(), 1u) << name.toStdString();
        EXPECT_EQ(boxes[0].text, GetMessageText("rc_searchrange_invalidname"));
    }
    // None of the refused attempts may have written a key.
    TTntStringList keys;
    Ini().ReadSection(Ranges, keys);
    EXPECT_EQ(keys.Count(), 0);
    // Not saving: any name does.
    dialog->chkSave->click();
    // The field still holds the last refused name, but with saving off it is not checked, and the
    // dialog reports no name.
    EXPECT_TRUE(dialog->cmdOKClick());
    EXPECT_TRUE(dialog->GetRangeName().isEmpty());
}

TEST_F(DefineRangesTest, ADuplicateNameIsAskedAbout) {
    // A different stored value, so that the checks below can tell whether it was replaced.
    Config::Write(Ini(), Named(QStringLiteral("Gospels")), QStringLiteral("40.1.0"));
    Type(QStringLiteral("Mark 1"));
    dialog->chkSave->click();
    // The blanks around the name are trimmed before the comparison; otherwise this would pass as a
    // new name.
    dialog->txtName->setText(QStringLiteral(" Gospels "));
    answer = IDNO;
    EXPECT_FALSE(dialog->cmdOKClick());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("\"Gospels\"")));
    // After No the dialog stays open with the trimmed name selected, ready to be typed over, and
    // the stored range is untouched.
    EXPECT_EQ(dialog->txtName->selectedText(), QStringLiteral("Gospels"));
    EXPECT_EQ(Config::Read(Ini(), Named(QStringLiteral("Gospels"))), QStringLiteral("40.1.0"));

    answer = IDYES;
    EXPECT_TRUE(dialog->cmdOKClick());
    EXPECT_EQ(Config::Read(Ini(), Named(QStringLiteral("Gospels"))), QStringLiteral("41.1.0"));
    EXPECT_EQ(dialog->GetRangeName(), QStringLiteral("Gospels"));
}

TEST_F(DefineRangesTest, LoadsASavedRangeOrTheUnnamedOne) {
    Config::Write(Ini(), Named(QStringLiteral("Two")), QStringLiteral("41.1.0|42.2.0-42.4.0"));
    dialog->LoadRange(QStringLiteral("Two"), {});
    EXPECT_TRUE(dialog->chkSave->isChecked());
    EXPECT_EQ(dialog->txtName->text(), QStringLiteral("Two"));
    EXPECT_EQ(dialog->memoRanges->toPlainText(), QStringLiteral("Mk 1\nLk 2-4"));
    // The ranges are parsed from the text in the box, one range per line, so Mark 1 has an end of
    // 0 here although the stored form reads back with its end set.
    EXPECT_EQ(dialog->ParsedRanges(), TBCVRs({Range(41, 1, 0), Range(42, 2, 0, 42, 4, 0)}));

    // A name that is not stored changes nothing: the former text stays and the ranges passed along
    // are ignored. They are used only with an empty name, as the next call shows.
    dialog->LoadRange(QStringLiteral("unknown"), {Range(43, 3, 16)});
    EXPECT_EQ(dialog->memoRanges->toPlainText(), QStringLiteral("Mk 1\nLk 2-4"));

    dialog->LoadRange(QString(), {Range(43, 3, 16)});
    EXPECT_FALSE(dialog->chkSave->isChecked());
    EXPECT_FALSE(dialog->txtName->isEnabled());
    EXPECT_EQ(dialog->txtName->text(), GetMessageText("rc_searchrange_entername"));
    EXPECT_EQ(dialog->memoRanges->toPlainText(), QStringLiteral("Jn 3:16"));
    EXPECT_TRUE(dialog->GetRangeName().isEmpty());
}

TEST_F(DefineRangesTest, SavedRangesCanBeDeletedAfterAsking) {
    // Written as b before a: the menu follows the order of the settings and does not sort.
    Config::Write(Ini(), Named(QStringLiteral("b")), QStringLiteral("41.1.0"));
    Config::Write(Ini(), Named(QStringLiteral("a")), QStringLiteral("42.1.0"));
    // The delete menu is ready for use once the dialog is shown, after both ranges were written.
    dialog->show();
    ASSERT_EQ(dialog->mnuDelete->actions().size(), 2);
    EXPECT_EQ(dialog->mnuDelete->actions()[0]->text(), QStringLiteral("b"));
    answer = IDNO;
    dialog->DeleteRangeClick(dialog->mnuDelete->actions()[0]);
    EXPECT_TRUE(Config::Exists(Ini(), Named(QStringLiteral("b"))));
    answer = IDYES;
    // The first action is fetched anew for each call because the menu changes with a deletion:
    // this call removes b and the next one a. With the last range the whole section goes, and the
    // delete button is disabled.
    dialog->DeleteRangeClick(dialog->mnuDelete->actions()[0]);
    dialog->DeleteRangeClick(dialog->mnuDelete->actions()[0]);
    EXPECT_FALSE(Ini().SectionExists(Ranges));
    EXPECT_FALSE(dialog->cmdDelete->isEnabled());
    dialog->hide();
}
