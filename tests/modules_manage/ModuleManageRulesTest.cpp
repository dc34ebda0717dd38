// The rules without widgets of the new-module and properties dialogs.

#include "modules/manage/ModuleManageRules.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ModuleManageRules;

namespace {

// The four-blank case checks more than the two-blank one: a single pass that turns each pair of
// blanks into one would leave two of the four.
TEST(NewModuleRules, TitlesBecomeFileNames) {
    const struct {
        QString Title, Expected;
    } cases[] = {
        {u"a/b:c"_s, u"a b c"_s},
        {u"My notes"_s, u"My notes"_s},
        {u"a?*b"_s, u"a b"_s}, // two marks, two blanks, one blank
        {u"two  blanks"_s, u"two blanks"_s},
        {u"four    blanks"_s, u"four blanks"_s},
        {u"x<y>z|q"_s, u"x y z q"_s},
        {u"a\\b\"c"_s, u"a b c"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameFromTitle(c.Title), c.Expected) << c.Title.toStdString();
}

TEST(NewModuleRules, TheProposedPathFollowsKindAndFolders) {
    const QString user = u"/home/u/Orvanto/"_s;
    // Stands in for the disk, so the rule is tested without creating folders. Names are compared
    // exactly, so a path asked for without its closing slash counts as missing. The list is
    // captured by value because the returned function outlives the parameter.
    const auto with = [](QStringList folders) {
        return [folders](const QString& folder) { return folders.contains(folder); };
    };
    const auto both = with({user + u"Commentaries/"_s, user + u"Books/"_s});
    const auto books = with({user + u"Books/"_s});
    const auto none = with({});
    // A commentary prefers "Commentaries" and falls back to "Books"; a dictionary goes to "Books"
    // even when "Commentaries" exists. With neither folder the file lies in the user folder
    // itself. Without a kind there is no middle suffix, and a blank title gives "..." instead of a
    // path.
    const struct {
        QString Title;
        std::optional<TNewModuleKind> Kind;
        std::function<bool(const QString&)> Exists;
        QString Expected;
    } cases[] = {
        {u"My notes"_s, TNewModuleKind::Commentary, both, user + u"Commentaries/My notes.cmt.ovm"_s},
        {u"My notes"_s, TNewModuleKind::Commentary, books, user + u"Books/My notes.cmt.ovm"_s},
        {u"a/b:c"_s, TNewModuleKind::Dictionary, both, user + u"Books/a b c.dct.ovm"_s},
        {u"Maps"_s, TNewModuleKind::Media, none, user + u"Maps.map.ovm"_s},
        {u"Plain"_s, std::nullopt, books, user + u"Books/Plain.ovm"_s},
        {u"   "_s, TNewModuleKind::Book, both, u"..."_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposedPath(user, c.Title, c.Kind, c.Exists), c.Expected) << c.Title.toStdString();
}

TEST(NewModuleRules, KindSwitchesAndChosenFiles) {
    // A suffix is exchanged when it names a known kind; "abc" does not, so that name stays whole,
    // as does the "..." of an empty title.
    EXPECT_EQ(SwitchKindSuffix(u"/u/Books/x.cmt.ovm"_s, TNewModuleKind::Dictionary), u"/u/Books/x.dct.ovm"_s);
    EXPECT_EQ(SwitchKindSuffix(u"/u/Books/x.abc.ovm"_s, TNewModuleKind::Book), u"/u/Books/x.abc.ovm"_s);
    EXPECT_EQ(SwitchKindSuffix(u"..."_s, TNewModuleKind::Book), u"..."_s);
    // The kind goes in when ".ovm" is the name's one suffix. A name with a suffix of its own keeps
    // it, and a bare name gets ".ovm" without a kind.
    EXPECT_EQ(ChosenModuleFile(u"/r/Notes.ovm"_s, TNewModuleKind::Book), u"/r/Notes.gbk.ovm"_s);
    EXPECT_EQ(ChosenModuleFile(u"/r/Notes.x.ovm"_s, TNewModuleKind::Book), u"/r/Notes.x.ovm"_s);
    EXPECT_EQ(ChosenModuleFile(u"/r/Notes"_s, TNewModuleKind::Book), u"/r/Notes.ovm"_s);
    // The dot in the folder "r.d" must not be taken for a suffix of the file.
    EXPECT_EQ(ChosenModuleFile(u"/r.d/Notes.ovm"_s, TNewModuleKind::Commentary), u"/r.d/Notes.cmt.ovm"_s);
}

TEST(NewModuleRules, AFileLiesBelowAFolderByWholeNames) {
    // The folder may come with or without its closing slash, and case does not count. The ".." is
    // resolved before comparing: /home/u/Orvanto/../x/a.ovm is /home/u/x/a.ovm, outside the
    // folder. An empty folder holds nothing.
    const struct {
        QString File, Folder;
        bool Below;
    } cases[] = {
        {u"/home/u/Orvanto/Books/a.ovm"_s, u"/home/u/Orvanto/"_s, true},
        {u"/home/u/Orvanto/a.ovm"_s, u"/home/u/Orvanto"_s, true},
        {u"/home/u/orvanto/BOOKS/a.ovm"_s, u"/home/u/Orvanto/"_s, true},
        {u"/home/u/Orvanto Books/a.ovm"_s, u"/home/u/Orvanto/"_s, false},
        {u"/home/u/Orvanto Books/a.ovm"_s, u"/home/u/Orvanto"_s, false},
        {u"/home/u/a.ovm"_s, u"/home/u/Orvanto/"_s, false},
        {u"/home/u/Orvanto/../x/a.ovm"_s, u"/home/u/Orvanto/"_s, false},
        {u"/home/u/a.ovm"_s, QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBelowFolder(c.File, c.Folder), c.Below)
            << c.File.toStdString() << " in " << c.Folder.toStdString();
    EXPECT_EQ(MatchingRoot(u"/b/x.ovm"_s, {u"/a/"_s, u"/b/"_s}), u"/b/"_s);
}

TEST(NewModuleRules, OKNeedsTitleAbbreviationAndKind) {
    EXPECT_TRUE(CanCreate(u"T"_s, u"A"_s, true));
    EXPECT_FALSE(CanCreate(u"  "_s, u"A"_s, true));
    EXPECT_FALSE(CanCreate(u"T"_s, u" "_s, true));
    EXPECT_FALSE(CanCreate(u"T"_s, u"A"_s, false));
}

TEST(ModulePropertiesRules, SizeTexts) {
    // A fixed locale keeps the decimal point and the digit grouping the same on every machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 1536 / 1024 gives 1.5 KB, and 5,767,168 / 1,048,576 gives 5.5 MB. From 1 GiB on the size is
    // given in plain bytes. The last size needs more than 32 bits: cut to 32 it would be 0.
    const struct {
        int64_t Size;
        QString Expected;
    } cases[] = {
        {500, u"500 bytes (500 bytes)"_s},
        {1536, u"1.5 KB (1,536 bytes)"_s},
        {5 * 1024 * 1024 + 512 * 1024, u"5.5 MB (5,767,168 bytes)"_s},
        {int64_t(1) << 30, u"1,073,741,824 bytes (1,073,741,824 bytes)"_s},
        {int64_t(5) << 32, u"21,474,836,480 bytes (21,474,836,480 bytes)"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteSizeText(c.Size, &english), c.Expected) << c.Size;
}

TEST(ModulePropertiesRules, LanguageValuesAndVersionDates) {
    // The part before the dash is trimmed and stored alone if it is a known code, matched by case.
    // Otherwise the text is stored whole, as "xyz" and "ENG" show.
    EXPECT_EQ(LanguageToStore(u"eng - English"_s), u"eng"_s);
    EXPECT_EQ(LanguageToStore(u" eng -x"_s), u"eng"_s);
    EXPECT_EQ(LanguageToStore(u"xyz - Mine"_s), u"xyz - Mine"_s);
    EXPECT_EQ(LanguageToStore(u"ENG - English"_s), u"ENG - English"_s);
    EXPECT_EQ(LanguageToStore(u"eng"_s), u"eng"_s);

    EXPECT_EQ(VersionDateText(QDate(2009, 3, 5)), u"2009-3-5"_s);
    // Today is passed in, so the results do not depend on the clock.
    const QDate today(2026, 12, 14);
    EXPECT_EQ(VersionDateOrToday(u"2009-3-5"_s, today), QDate(2009, 3, 5));
    EXPECT_EQ(VersionDateOrToday(u"2009-03-05"_s, today), QDate(2009, 3, 5));
    // Besides unreadable and incomplete texts, a day that does not exist and years up to 1900 fall
    // back to today; 1901-1-1 is the first date taken as it stands.
    for (const QString& stored :
         {u""_s, u"1900-12-31"_s, u"1899-1-1"_s, u"2009-2-30"_s, u"junk"_s, u"2009-3"_s})
        EXPECT_EQ(VersionDateOrToday(stored, today), today) << stored.toStdString();
    EXPECT_EQ(VersionDateOrToday(u"1901-1-1"_s, today), QDate(1901, 1, 1));
}

TEST(ModulePropertiesRules, WebLinksEncodeTheirValues) {
    // A bare "&" would end the title value early, so it becomes %26. A blank becomes %20, and "á"
    // its two UTF-8 bytes, %C3%A1.
    EXPECT_EQ(UpdateLinkPath(u"my id"_s, 2, 7, u"Notes & más"_s),
              u"/app/updatemodules/index.php?single=1&id=my%20id&ver=2.7&title=Notes%20%26%20m%C3%A1s"_s);
    EXPECT_EQ(CheckAttributePath(u"author"_s, u"J. Smith"_s),
              u"/app/checkattr?name=author&value=J.%20Smith"_s);
    // The language goes out as the whole text shown, not cut to its code as LanguageToStore does
    // for the module.
    EXPECT_EQ(CheckAttributePath(u"lang"_s, u"eng - English"_s),
              u"/app/checkattr?name=lang&value=eng%20-%20English"_s);
    EXPECT_EQ(RequestIdPath(), u"/app/reqmodid"_s);
}

} // namespace
