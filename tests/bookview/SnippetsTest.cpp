// Snippets: the date-time language of the placeholders in two locales, the
// expansion of a value, the recent list and the descriptions refused; the
// dialog over a settings object of its own.

#include "bookview/Snippets.h"

#include "bookview/BookViewSettings.h"
#include "bookview/uFrmSnippets.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/system/MessageBoxService.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/support/DialogEnds.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Thursday, 5 March 2026, 14:07:09.
const QDateTime When(QDate(2026, 3, 5), QTime(14, 7, 9));

// The texts are UTF-8 and are read as such, because "März" is not plain ASCII.
struct FormatCase {
    const char* Format;
    const char* English; // en_US
    const char* German;  // de_DE
};

TEST(SnippetsFormat, TheLanguageInTwoLocales) {
    // "/" becomes the locale's date separator, so "m/mm" is 3/03 in English and 3.03 in German.
    // Minutes are "n", as "m" is the month. An am/pm or A/P sign switches the hour to twelve, so
    // 14 becomes 2. Letters that are no field, as in "of", are copied.
    const FormatCase cases[] = {
        {"yy", "26", "26"},
        {"yyyy", "2026", "2026"},
        {"m/mm", "3/03", "3.03"},
        {"mmm", "Mar", "März"},
        {"mmmm", "March", "März"},
        {"d dd", "5 05", "5 05"},
        {"ddd", "Thu", "Do."},
        {"dddd", "Thursday", "Donnerstag"},
        {"h:nn:ss", "14:07:09", "14:07:09"},
        {"hh:n:s", "14:7:9", "14:7:9"},
        {"h:nn am/pm", "2:07 pm", "2:07 pm"},
        {"h A/P", "2 P", "2 P"},
        {"dd.mm.yyyy", "05.03.2026", "05.03.2026"},
        {"of", "of", "of"},
    };
    // Both locales are named outright, so the results do not depend on the settings of the
    // machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const FormatCase& c : cases) {
        const QString format = QString::fromUtf8(c.Format);
        EXPECT_EQ(Snippets::FormatDateTime(format, When, english), QString::fromUtf8(c.English)) << c.Format;
        EXPECT_EQ(Snippets::FormatDateTime(format, When, german), QString::fromUtf8(c.German)) << c.Format;
    }
    // The regional short and long forms come from the locale.
    EXPECT_EQ(Snippets::FormatDateTime(u"ddddd"_qs, When, german),
              german.toString(When.date(), QLocale::ShortFormat));
    EXPECT_EQ(Snippets::FormatDateTime(u"dddddd"_qs, When, english),
              english.toString(When.date(), QLocale::LongFormat));
    EXPECT_EQ(Snippets::FormatDateTime(u"t"_qs, When, english),
              english.toString(When.time(), QLocale::ShortFormat));
    // The long time must come without a time zone.
    EXPECT_FALSE(Snippets::FormatDateTime(u"tt"_qs, When, english).contains(u"UTC"_qs));
    // Midnight and noon on the twelve-hour clock.
    EXPECT_EQ(Snippets::FormatDateTime(u"h am/pm"_qs, QDateTime(When.date(), QTime(0, 5)), english),
              u"12 am"_qs);
    EXPECT_EQ(Snippets::FormatDateTime(u"h am/pm"_qs, QDateTime(When.date(), QTime(12, 5)), english),
              u"12 pm"_qs);
}

TEST(SnippetsFormat, ValuesAreExpanded) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The doubled backslash in the source is a single one in the value, followed by the letter n.
    // Expansion turns those two characters into a carriage return and line feed.
    EXPECT_EQ(Snippets::ExpandSnippet(u"Dated %dd.mm.yyyy%\\nAmen"_qs, When, english),
              u"Dated 05.03.2026\r\nAmen"_qs);
    // Percent signs are paired from left to right, so the hyphen lies between two placeholders and
    // is copied.
    EXPECT_EQ(Snippets::ExpandSnippet(u"%yy%-%yy%"_qs, When, english), u"26-26"_qs);
    // The text between the two signs is a format: " of 50" has no field.
    EXPECT_EQ(Snippets::ExpandSnippet(u"100% of 50%"_qs, When, english), u"100 of 50"_qs);
    // A sign without a partner opens no placeholder and stays in the text.
    EXPECT_EQ(Snippets::ExpandSnippet(u"50% off"_qs, When, english), u"50% off"_qs);
    // The typed "\r" gives a line feed alone, unlike "\n" above, which gives two characters.
    EXPECT_EQ(Snippets::ExpandSnippet(u"a\\tb\\rc"_qs, When, english), u"a\tb\nc"_qs);
}

TEST(SnippetsStore, DescriptionsThatCannotBeKeysAreRefused) {
    // A description serves as a key in the settings, so "=" and brackets are out. So are the
    // prefixes "pos." and "MRU.", in either case, since the dialog's own entries use them.
    for (const char* name : {"", "a=b", "[x]", "x]", "pos.Left", "MRU.1", "mru.x", " padded", "tab\tin"})
        EXPECT_FALSE(Snippets::IsValidDescription(QString::fromUtf8(name))) << name;
    // Only the prefix with its dot is reserved, so "posh" and "Pos" are allowed.
    for (const char* name : {"Signature", "Dated stamp", "posh", "Pos", "100% sure"})
        EXPECT_TRUE(Snippets::IsValidDescription(QString::fromUtf8(name))) << name;
}

TEST(SnippetsStore, ListSortedWithoutReservedKeysAndTheRecentList) {
    TTntMemIniFile ini{QString()};
    for (const char* key : {"beta", "Alpha", "gamma", "pos.Left", "MRU.1"})
        Config::Write(ini, BookViewSettings::kSnippet.For(QString::fromUtf8(key)),
                      u"v-"_qs + QString::fromUtf8(key));
    // Empties the first recent entry, so that the list built below starts from nothing.
    Config::Write(ini, BookViewSettings::kSnippetRecent.For(u"1"_qs), QString());
    const auto list = Snippets::LoadSnippets(ini);
    // Five keys were written, but "pos.Left" and "MRU.1" are not snippets and are left out.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].first, u"Alpha"_qs);
    EXPECT_EQ(list[1].first, u"beta"_qs);
    EXPECT_EQ(list[2].second, u"v-gamma"_qs);

    // A, B, C, A leaves A, C, B.
    for (const char* name : {"Alpha", "beta", "gamma", "Alpha"})
        Snippets::UpdateRecent(ini, QString::fromUtf8(name));
    // Each use moves a name to the front without doubling it: after gamma the list is gamma, beta,
    // Alpha, and using Alpha again gives Alpha, gamma, beta.
    EXPECT_EQ(Snippets::RecentSnippets(ini), (QStringList{u"Alpha"_qs, u"gamma"_qs, u"beta"_qs}));
    // A deleted snippet leaves the list when the dialog closes (its entry
    // only; the next insertion closes the gap).
    Config::Delete(ini, BookViewSettings::kSnippet.For(u"gamma"_qs));
    // Without a name the call only clears entries whose snippet is gone. The others keep their
    // places, so beta stays third behind a gap.
    Snippets::UpdateRecent(ini);
    EXPECT_EQ(Snippets::RecentSnippets(ini), (QStringList{u"Alpha"_qs, QString(), u"beta"_qs}));
    Snippets::UpdateRecent(ini, u"beta"_qs);
    EXPECT_EQ(Snippets::RecentSnippets(ini), (QStringList{u"beta"_qs, u"Alpha"_qs, QString()}));
}

TEST(SnippetsStore, RecentEntriesOfTheCurrentDateAndTime) {
    TTntMemIniFile ini{QString()};
    Config::Write(ini, BookViewSettings::kSnippet.For(u"Sig"_qs), u"Yours"_qs);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(Snippets::RecentEntryText(ini, u"Sig"_qs, When, english), u"Yours"_qs);
    EXPECT_EQ(Snippets::RecentEntryText(ini, u"Current_Date"_qs, When, english),
              english.toString(When.date(), QLocale::ShortFormat));
    // A name that is neither a snippet nor one of the special entries comes back as it is, even if
    // it begins like one of them.
    EXPECT_EQ(Snippets::RecentEntryText(ini, u"Currently"_qs, When, english), u"Currently"_qs);
}

// Moved and sized, the dialog keeps its place whichever way it is closed,
// and each close keeps the recent list.
TEST(SnippetsDialog, KeepsItsPlaceWhicheverWayItCloses) {
    TTntMemIniFile ini{QString()};
    TRichViewEdit editor;
    int moved = 0;
    for (const DialogEnds::TEnd& end : DialogEnds::Closing) {
        SCOPED_TRACE(end.Name);
        // A new dialog is made in each round over the same settings object, so only what was saved
        // there passes from one round to the next.
        TfrmSnippets dialog(ini, [&editor] { return &editor; });
        dialog.show();
        dialog.move(30 + 20 * moved, 20 + 10 * moved);
        // The size changes from round to round as well, so a saved position with an old size would
        // be noticed.
        dialog.resize(dialog.width() + 10 * moved, dialog.height() + 10 * moved);
        ++moved;
        const QRect placed(dialog.pos(), dialog.size());
        // The dialog has no OK button, hence the null; only the ways of closing it are tried.
        DialogEnds::End(dialog, end.Way, nullptr, dialog.btnClose);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(DialogEnds::SavedPlacement(ini, Snippets::Section), placed);
    }
}

TEST(SnippetsDialog, AddInsertAndDelete) {
    TTntMemIniFile ini{QString()};
    // Declared before the editor, which is given its address, so that it is destroyed after the
    // editor.
    TRVStyle style;
    TRichViewEdit editor;
    editor.SetStyle(&style);
    editor.Format();
    TfrmSnippets dialog(ini, [&editor] { return &editor; });
    // A fixed clock makes the inserted date predictable.
    dialog.Now = [] { return When; };
    QStringList boxes;
    // Answers yes to whatever the dialog asks and keeps the text, so refusals can be counted.
    dialog.MessageBox = [&boxes](const QString& text, int) {
        boxes << text;
        return IDYES;
    };
    // With nothing stored, row 1 is the empty row for a new snippet. Once "Signed" is added it
    // takes row 1, and the empty row is row 2. Add stays disabled until something has been typed.
    dialog.SelectRow(1);
    EXPECT_FALSE(dialog.cmdSnippetsAdd->isEnabled());
    dialog.edName->setText(u"Signed"_qs);
    dialog.edValue->setText(u"Signed %yyyy-mm-dd%"_qs);
    EXPECT_TRUE(dialog.cmdSnippetsAdd->isEnabled());
    dialog.cmdSnippetsAddClick();
    // The value is stored with its placeholder as typed. The date is worked out only on insertion,
    // so each insertion can give a different one.
    EXPECT_EQ(Config::Read(ini, BookViewSettings::kSnippet.For(u"Signed"_qs)), u"Signed %yyyy-mm-dd%"_qs);
    dialog.SelectRow(1);
    EXPECT_TRUE(dialog.cmdSnippetsUpdate->isEnabled());
    dialog.btnInsertClick();
    EXPECT_EQ(editor.Document().GetItemText(0), u"Signed 2026-03-05"_qs);
    EXPECT_EQ(Snippets::RecentSnippets(ini).value(0), u"Signed"_qs);

    // A refused name is not written.
    dialog.SelectRow(2);
    dialog.edName->setText(u"a=b"_qs);
    dialog.edValue->setText(u"x"_qs);
    dialog.cmdSnippetsAddClick();
    // The "=" makes the name unfit as a key. One box says so, and the count of stored snippets
    // stays at 1.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(Snippets::LoadSnippets(ini).size(), 1u);

    dialog.SelectRow(1);
    dialog.cmdSnippetsDeleteClick();
    EXPECT_TRUE(Snippets::LoadSnippets(ini).empty());
    // Inserting "Signed" had put it first in the recent list. After the deletion and this call its
    // entry must be empty.
    dialog.MenuFavs();
    EXPECT_TRUE(Snippets::RecentSnippets(ini).value(0).isEmpty());
}

} // namespace
