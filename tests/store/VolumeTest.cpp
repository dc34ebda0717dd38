/*
 * Checks a single volume: how its line index and side index are built, reused and thrown away,
 * when it opens, and what its verses look like after code page conversion, replacement rules and
 * formatting. A test writes a text made by BibleText, opens it and compares verses, cache files or
 * rows of the side index. OpenVolume opens the text at once, while a TVolume made from
 * ReadBibleListing waits for its first use. The caches depend on the path and time of the text, so
 * tests move file times or write new text to force or rule out a rebuild. Two tests read one
 * volume from several threads, which share only that volume and the stored highlights.
 */
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "markup/tags/HtmlFmt.h"
#include "store/BibleListing.h"
#include "store/StoreSettings.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "store/TBibleHL.h"
#include "store/TVolume.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/store/VolumeTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <thread>

namespace {

// The whole Bible has 31102 verses and the New Testament 7957, so 23145 verses come before this
// one.
constexpr int MatthewOne = 23146; // Matthew 1:1, the first verse of a ".nt" text

class VolumeTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
    }

    // The query runs over a connection of its own that ends with the call, so the side index is
    // not held open when the test goes on to replace it.
    static std::vector<std::string> SideRows(const QString& path, const std::string& sql) {
        TSqlConnection db = sql_open(path);
        return Rows(db.get(), sql);
    }
};

TEST_F(VolumeTest, SideIndexBuiltOnFirstOpenAndReusedUntilTheTextChanges) {
    // The first verse holds a heading, a cross-reference and a paragraph mark, and the last verse
    // another paragraph mark. A build that stopped one verse short would miss the last one.
    const std::string tagged = BibleText(NewTestamentLines, {{1, "<TS>Genealogy<Ts>The book<RX 1.5.1><CM>"},
                                                             {NewTestamentLines, "The grace<CI>"}});
    const QString bible = WriteBible(QStringLiteral("n.nt"), tagged);
    const QString side = MakeCacheFileName(bible, QStringLiteral(".idx3"));
    const TBCV matthew = MakeBCV(40, 1, 1);
    const TBCV revelation = MakeBCV(66, 22, 21);
    {
        auto volume = OpenVolume(bible);
        EXPECT_TRUE(volume->Module().IndexRebuilt());
        EXPECT_EQ(volume->SideIndexPath(), side);
        EXPECT_TRUE(volume->HasXrefs());
        EXPECT_TRUE(volume->HasHeadings());
        EXPECT_TRUE(volume->HasParagraphs());
        // The tag RX 1.5.1 becomes a pair: the verse it stands in, Matthew 1:1, and its target,
        // book 1, chapter 5, verse 1.
        EXPECT_EQ(volume->GetXrefsInRange(matthew, MakeBCV(40, 1, 25)), (TBCVRs{{matthew, MakeBCV(1, 5, 1)}}));
        EXPECT_EQ(volume->GetHeadings()->Description(), QStringLiteral("n"));
    }
    // The build walked the volume's verses, the last included.
    EXPECT_EQ(SideRows(side, "select vi, pos, level, content from headings"),
              (std::vector<std::string>{std::to_string(matthew) + "|1|1|Genealogy"}));
    // The paragraph type tells the tags apart: CM in the first verse is stored as 1 and CI in the
    // last as 3.
    EXPECT_EQ(SideRows(side, "select vi, typ from paragraphs order by vi"),
              (std::vector<std::string>{std::to_string(matthew) + "|1", std::to_string(revelation) + "|3"}));

    // Unchanged text: the side index is opened, never written.
    const QDateTime past = QDateTime::currentDateTime().addDays(-1);
    // The side index is dated back a day, so that a write of any kind would show in its time; the
    // bytes are kept for the same comparison.
    SetTime(side, past);
    const std::string sideBytes = Read(side);
    {
        auto volume = OpenVolume(bible);
        EXPECT_FALSE(volume->Module().IndexRebuilt());
        EXPECT_TRUE(volume->HasXrefs());
    }
    EXPECT_EQ(QFileInfo(side).lastModified(), past);
    EXPECT_EQ(Read(side), sideBytes);

    // A damaged side index is made again from the text.
    Write(side, "not a database");
    {
        auto volume = OpenVolume(bible);
        // IndexRebuilt speaks of the line index, which is still good; only the side index is made
        // anew, as the headings show.
        EXPECT_FALSE(volume->Module().IndexRebuilt());
        EXPECT_TRUE(volume->HasHeadings());
    }

    // Touching the text rebuilds both indexes.
    SetTime(side, past);
    // The text gets a time an hour ahead, so its time is sure to differ from the one its indexes
    // were built for, even if the steps before took less than the clock can tell.
    SetTime(bible, QDateTime::currentDateTime().addSecs(3600));
    {
        auto volume = OpenVolume(bible);
        EXPECT_TRUE(volume->Module().IndexRebuilt());
        EXPECT_TRUE(volume->HasXrefs());
    }
    // The side index was dated back again above, so any other time means that it was written anew.
    EXPECT_NE(QFileInfo(side).lastModified(), past);

    // A text without any of those tags has no side index at all.
    Write(bible, BibleText(NewTestamentLines));
    auto plain = OpenVolume(bible);
    EXPECT_TRUE(plain->Module().IndexRebuilt());
    // Building the line index for the new text also removes the side index of the old one, which
    // would otherwise go on giving headings that the text no longer has.
    EXPECT_FALSE(QFileInfo::exists(side));
    EXPECT_EQ(plain->GetXrefs(), nullptr);
    EXPECT_FALSE(plain->HasXrefs());
    EXPECT_FALSE(plain->HasHeadings());
    EXPECT_TRUE(plain->GetXrefsInRange(matthew, revelation).empty());
}

// Two texts of one name in two folders: each keeps its own cache files, so
// opening one neither rebuilds the other's indexes nor takes the side index
// from under a volume that has it open.
TEST_F(VolumeTest, SameNamedTextsElsewhereKeepTheirCaches) {
    const std::string text = BibleText(NewTestamentLines, {{1, "<TS>Genealogy<Ts>The book"}});
    const QString here = WriteBible(QStringLiteral("n.nt"), text);
    const QString there = Root(QStringLiteral("Elsewhere/n.nt"));
    Write(there, text);
    // This volume stays open while the text of the same name is opened, so that a shared cache
    // file would be pulled away from under it.
    auto open = OpenVolume(here);
    ASSERT_TRUE(QFileInfo::exists(open->SideIndexPath()));
    EXPECT_TRUE(OpenVolume(there)->Module().IndexRebuilt());
    EXPECT_TRUE(QFileInfo::exists(open->SideIndexPath()));
    // Closed first, so that the next opening has to rely on the files that were left on disk.
    open.reset();
    auto again = OpenVolume(here);
    EXPECT_FALSE(again->Module().IndexRebuilt());
    EXPECT_TRUE(again->HasHeadings());
}

TEST_F(VolumeTest, NewTestamentRange) {
    auto volume = OpenVolume(WriteBible(QStringLiteral("n.nt"), BibleText(NewTestamentLines)));
    EXPECT_EQ(volume->GetTestaments(), 1);
    EXPECT_EQ(volume->GetFirstVerseIndex(), MatthewOne);
    EXPECT_EQ(volume->GetLastVerseIndex(), 31102);
    EXPECT_FALSE(volume->HasVerse(MatthewOne - 1));
    EXPECT_TRUE(volume->HasVerse(MatthewOne));
    // A verse that the text does not cover but the Bible has gives an empty string; a number past
    // the end of the Bible, 31103, throws.
    EXPECT_EQ(volume->GetVerseText(1), "");
    // The line is found by counting from the first verse: 31102 - 23146 + 1 = 7957.
    EXPECT_EQ(volume->GetVerseText(31102), "v7957");
    EXPECT_THROW(volume->GetVerseText(31103), ERangeError);
    EXPECT_EQ(volume->Name(), QStringLiteral("n"));
}

// A build that fails leaves no index that looks current: the next start
// builds both again.
TEST_F(VolumeTest, FailedSideIndexBuildRollsBack) {
    const std::string text = BibleText(NewTestamentLines, {{1, "<TS>Genealogy<Ts>The book"}});
    const QString bible = WriteBible(QStringLiteral("n.nt"), text);
    // The side index cannot be made where a folder has its name.
    const QString side = MakeCacheFileName(bible, QStringLiteral(".idx3"));
    // A folder under the name of the side index makes the build fail after the text itself has
    // been read without trouble.
    ASSERT_TRUE(QDir().mkpath(side));
    EXPECT_THROW(OpenVolume(bible), Exception);
    // The line index must not stay either. If it did, the next opening would take it as current
    // and skip the build of the side index.
    EXPECT_EQ(CacheFilesOf(bible), QStringList());

    ASSERT_TRUE(QDir(side).removeRecursively());
    auto volume = OpenVolume(bible);
    // A rebuilt line index proves that the failed opening left nothing that the second one could
    // reuse.
    EXPECT_TRUE(volume->Module().IndexRebuilt());
    EXPECT_TRUE(volume->HasHeadings());
}

// A volume made from its listing reads nothing of its verses until it is
// used; the first use, from whichever thread, opens it once.
TEST_F(VolumeTest, ListedVolumeOpensAtItsFirstUse) {
    const QString bible = WriteBible(QStringLiteral("n.nt"),
                                     BibleText(NewTestamentLines, {{1, "<TS>Genealogy<Ts>The book<CM>"}},
                                               "short.title=Listed\norder=3\n"));
    const QString lineIndex = MakeCacheFileName(bible, QStringLiteral(".idx"));
    // The listing supplies the titles, the order, the range of verses and the encoding, so the
    // checks down to the missing line index must pass without opening the text.
    auto volume = std::make_shared<TVolume>(bible, ReadBibleListing(bible), QStringList());
    EXPECT_FALSE(volume->IsOpen());
    EXPECT_EQ(volume->ShortTitle(), QStringLiteral("Listed"));
    EXPECT_EQ(volume->Order(), 3);
    EXPECT_EQ(volume->GetFirstVerseIndex(), MatthewOne);
    EXPECT_FALSE(volume->HasVerse(MatthewOne - 1));
    EXPECT_TRUE(volume->IsUtf8());
    EXPECT_FALSE(QFileInfo::exists(lineIndex));

    // The results have their full size before the threads start, and each thread writes only its
    // own element, so they need no lock.
    std::vector<std::string> texts(8);
    std::vector<std::thread> readers;
    for (size_t i = 0; i < texts.size(); ++i)
        readers.emplace_back([&, i] { texts[i] = volume->GetRawVerseText(MatthewOne + 1 + int(i)); });
    for (std::thread& reader : readers)
        reader.join();
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], "v" + std::to_string(i + 2));
    EXPECT_TRUE(volume->IsOpen());
    EXPECT_TRUE(QFileInfo::exists(lineIndex));
    EXPECT_TRUE(volume->Module().IndexRebuilt());
    ASSERT_TRUE(volume->HasHeadings());
    // The text has one heading, so one row shows that eight simultaneous first uses did not fill
    // the table more than once.
    EXPECT_EQ(SideRows(volume->SideIndexPath(), "select count(*) from headings"), std::vector<std::string>{"1"});
    EXPECT_TRUE(volume->HasParagraphs());
}

// A text damaged past its line count is found at its first use: that use
// and every later one, on any thread, get the message the start-up gives
// for a Bible it cannot open; nothing is left behind.
TEST_F(VolumeTest, DamageFoundAtTheFirstUseIsReportedInTheStartupsWords) {
    const QString bible = WriteBible(QStringLiteral("d.nt"), BibleText(NewTestamentLines, {{5, "v\x01"}}));
    auto volume = std::make_shared<TVolume>(bible, ReadBibleListing(bible), QStringList());
    const QString expected = FormatMessage(GetMessageText("rc_error_opening_bible_file"),
                                           {bible, QStringLiteral("The file is not a Bible text: line 5 is not readable text.")});
    std::vector<QString> messages(4);
    std::vector<std::thread> readers;
    for (size_t i = 0; i < messages.size(); ++i)
        readers.emplace_back([&, i] {
            try {
                volume->GetVerseText(MatthewOne);
            } catch (const EVolumeOpenError& e) {
                messages[i] = e.Message();
            }
        });
    for (std::thread& reader : readers)
        reader.join();
    // A thread that met no exception leaves its message empty and so fails here.
    for (const QString& message : messages)
        EXPECT_EQ(message, expected);
    // Each of these ways into the volume needs it open, so each has to throw the same message
    // again, long after the first failure.
    const std::function<void()> uses[] = {
        [&] { volume->GetRawVerseText(MatthewOne); }, [&] { volume->GetXrefs(); },
        [&] { volume->HasParagraphs(); },             [&] { volume->GetUsedLetters(); },
        [&] { volume->Module(); },
    };
    for (const auto& use : uses) {
        try {
            use();
            ADD_FAILURE() << "no exception";
        } catch (const EVolumeOpenError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
    // The volume stays closed but still knows its name, which does not depend on the verses.
    EXPECT_FALSE(volume->IsOpen());
    EXPECT_EQ(volume->Name(), QStringLiteral("d"));
    // Only the listing is left, since it was made before the damage was found; no index of the
    // damaged text remains.
    EXPECT_EQ(CacheFilesOf(bible), QStringList{QFileInfo(MakeCacheFileName(bible, QStringLiteral(".list"))).fileName()});
}

TEST_F(VolumeTest, VerseTextWithRulesAndFormatting) {
    // The first rule can be switched off by its toggle "tb" and is marked for searches; the second
    // is neither. So mode 1 applies both, mode 2 only the first, and mode 0 none.
    const std::string properties = "verse.rule=\"beginning\" \"START\" \"toggle=tb onsearch=1\"\n"
                                   "verse.rule.2=\"In \" \"IN \"\n";
    auto volume = OpenVolume(WriteBible(
        QStringLiteral("n.nt"), BibleText(NewTestamentLines, {{1, "<TS>Head<Ts>In the beginning"}}, properties)));
    TBibleHL highlights(Program(QStringLiteral("my.bhls.ovm")), nullptr, "highlight", true, QString());
    // Offsets count the characters of the verse without its heading, from 0, and the end is not
    // included: 3 to 6 is "the" in "In the beginning".
    highlights.SaveVerseMarks(QStringLiteral("n"), MakeBCV(40, 1, 1), {TTagData("#ff0000", 3, 6, 2)});
    const TTagDataList bold{TTagData("", 0, 2, 4)};
    // A rule stays when the filter returns true for its toggle, so here only the rule for
    // "beginning" is left out.
    const TBibleProperties::TRuleFilter withoutTb = [](const std::string& toggle) { return toggle != "tb"; };

    // Stored highlights and format items both count on the plain verse. In the last case the
    // highlight still hits "the", although the bold tags are put in before it.
    const struct {
        const char* name;
        TBibleHL* highlights;
        TBibleProperties::TRuleFilter filter;
        const TTagDataList* items;
        int mode;
        std::string expected;
    } cases[] = {
        {"no rules", nullptr, {}, nullptr, 0, "<TS>Head<Ts>In the beginning"},
        {"all rules", nullptr, {}, nullptr, 1, "<TS>Head<Ts>IN the START"},
        {"search rules", nullptr, {}, nullptr, 2, "<TS>Head<Ts>In the START"},
        {"a rule switched off", nullptr, withoutTb, nullptr, 1, "<TS>Head<Ts>IN the beginning"},
        {"format items", nullptr, {}, &bold, 0, "<TS>Head<Ts><b>In</b> the beginning"},
        {"stored highlight", &highlights, {}, nullptr, 0,
         "<TS>Head<Ts>In <span style=\"background:#ff0000\">the</span> beginning"},
        {"both", &highlights, {}, &bold, 0,
         "<TS>Head<Ts><b>In</b> <span style=\"background:#ff0000\">the</span> beginning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(volume->GetVerseText(MatthewOne, c.highlights, c.filter, c.items, c.mode), c.expected);
    }
    // The question takes no highlights table: the volume remembers the marks it read from the
    // table in the calls above.
    EXPECT_TRUE(volume->IsVerseMarked(MatthewOne));
    EXPECT_FALSE(volume->IsVerseMarked(MatthewOne + 1));
}

TEST_F(VolumeTest, VerseHoldingAJoinedTokensFormShowsWithItsFormatting) {
    // Damaged text that already looks like a joined block: the verse shows,
    // its formatting counted over the text as it stands.
    auto volume = OpenVolume(WriteBible(
        QStringLiteral("n.nt"), BibleText(NewTestamentLines, {{1, "In<RF>note<Rf> the<RF~..~Rf> beginning"}})));
    // The range 0 to 2 covers "In", ahead of the note and of the odd block, so everything after
    // the bold tags must come back unchanged.
    const TTagDataList bold{TTagData("", 0, 2, 4)};
    EXPECT_EQ(volume->GetVerseText(MatthewOne, nullptr, {}, &bold),
              "<b>In</b><RF>note<Rf> the<RF~..~Rf> beginning");
}

TEST_F(VolumeTest, ApplyVerseFormatSavesAndMarks) {
    auto volume = OpenVolume(WriteBible(QStringLiteral("n.nt"), BibleText(NewTestamentLines)));
    TBibleHL highlights(Program(QStringLiteral("my.bhls.ovm")), nullptr, "highlight", true, QString());
    const int verse = MatthewOne + 1; // "v2"
    // The change is both written to the table and noted in this object, which is why the verse
    // counts as marked without having been read.
    volume->ApplyVerseFormat(highlights, verse, TTagData::kindBold, "", 0, 1);
    EXPECT_TRUE(volume->IsVerseMarked(verse));
    EXPECT_EQ(volume->GetVerseText(verse, &highlights, {}, nullptr, 0), "<b>v</b>2");

    // Another volume object reads the marks from the table.
    auto again = OpenVolume(volume->GetFileName());
    EXPECT_EQ(again->GetVerseText(verse, &highlights, {}, nullptr, 0), "<b>v</b>2");

    // The value NoValue takes the bold away from the same range; an empty value, as above, sets
    // it.
    volume->ApplyVerseFormat(highlights, verse, TTagData::kindBold, std::string(HtmlFmt::NoValue), 0, 1);
    EXPECT_FALSE(volume->IsVerseMarked(verse));
    EXPECT_EQ(volume->GetVerseText(verse, &highlights, {}, nullptr, 0), "v2");
    // Marks read before the change stay until they are reset.
    EXPECT_TRUE(again->IsVerseMarked(verse));
    // Each volume object keeps its own record of the marks. After the reset the next verse read
    // with highlights fetches them from the table again, so the order of these three lines
    // matters.
    again->ResetMarkedVerses();
    EXPECT_EQ(again->GetVerseText(verse, &highlights, {}, nullptr, 0), "v2");
    EXPECT_FALSE(again->IsVerseMarked(verse));
}

TEST_F(VolumeTest, CodePageTextComesOutAsUtf8) {
    // "А" (U+0410) is C0 in code page 1251 (charset 204).
    auto volume = OpenVolume(WriteBible(QStringLiteral("c.nt"),
                                        BibleText(NewTestamentLines, {{1, "\xC0<FI>\xC0<Fi>"}},
                                                  "charset=204\nabout=\xC0 <b>x</b>\n", false)));
    EXPECT_FALSE(volume->IsUtf8());
    // The range 0 to 1 takes in the whole letter although it has two bytes in UTF-8, so offsets
    // count characters and not bytes of the result.
    const TTagDataList italic{TTagData("", 0, 1, 5)};
    EXPECT_EQ(volume->GetVerseText(MatthewOne), "\xD0\x90<FI>\xD0\x90<Fi>");
    EXPECT_EQ(volume->GetVerseText(MatthewOne, nullptr, {}, &italic), "<i>\xD0\x90</i><FI>\xD0\x90<Fi>");
    // The raw text is the bytes of the file as they stand; only GetVerseText and the about text
    // convert them.
    EXPECT_EQ(volume->GetRawVerseText(MatthewOne), "\xC0<FI>\xC0<Fi>");
    EXPECT_EQ(volume->GetAboutHtml(), "<html><head><meta HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; "
                                      "charset=UTF-8\"></head><body>\xD0\x90 <b>x</b></body></html>");
}

TEST_F(VolumeTest, AboutText) {
    // The about text is wrapped in a page only if it has tags but no html tag of its own. Plain
    // text and whole pages come back as they are, and a text without one gives an empty string.
    const struct {
        const char* name;
        std::string about;
        std::string expected;
    } cases[] = {
        {"none", "", ""},
        {"plain text", "about=A Bible\n", "A Bible"},
        {"a whole page", "about=<html><b>x</b></html>\n", "<html><b>x</b></html>"},
        {"tags only", "about=<p>x\n",
         "<html><head><meta HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=UTF-8\"></head><body><p>x"
         "</body></html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto volume = OpenVolume(WriteBible(QStringLiteral("a.nt"), BibleText(NewTestamentLines, {}, c.about)));
        EXPECT_EQ(volume->GetAboutHtml(), c.expected);
    }
}

TEST_F(VolumeTest, DictionaryChoice) {
    auto volume = OpenVolume(WriteBible(QStringLiteral("d.nt"), BibleText(NewTestamentLines, {}, "strongs.dct=sd\n")));
    EXPECT_EQ(volume->GetStrongsDictionary(), QStringLiteral("sd"));
    EXPECT_TRUE(volume->IsStrongsDictionaryDefault());
    EXPECT_FALSE(volume->IsMorphDictionaryDefault()); // the module names none

    const struct {
        const char* id;
        const char* effective;
        bool isDefault;
    } cases[] = {
        {"_view_default_", "", false},
        {"other", "other", false},
        {"_module_default_", "sd", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        volume->SetStrongsDictionary(QString::fromLatin1(c.id));
        EXPECT_EQ(volume->GetStrongsDictionary(), QString::fromLatin1(c.effective));
        EXPECT_EQ(volume->IsStrongsDictionaryDefault(), c.isDefault);
        // The settings keep the id as it was chosen, not the name it resolves to, so a module
        // default follows the text if its dictionary changes.
        EXPECT_EQ(Config::Read(StoreSettings::kBibleStrongsDictionary.For(QStringLiteral("d")), QString()),
                  QString::fromLatin1(c.id));
    }
    volume->SetMorphDictionary(QStringLiteral("_module_default_"));
    EXPECT_EQ(volume->GetMorphDictionary(), QString());

    // Saved at once (as while Shift is held down), the choice reaches the file.
    auto onDisk = [] {
        TTntMemIniFileEx file(ConfigFilePath());
        return Config::Read(file, StoreSettings::kBibleMorphDictionary.For(QStringLiteral("d")), QString());
    };
    // The choice made just before is held in memory only; without the second argument nothing is
    // written yet.
    EXPECT_EQ(onDisk(), QString());
    volume->SetMorphDictionary(QStringLiteral("morphs"), true);
    EXPECT_EQ(onDisk(), QStringLiteral("morphs"));
}

TEST_F(VolumeTest, UsedLettersComputedOnceThenRead) {
    std::string text = "\xEF\xBB\xBF";
    for (int line = 1; line <= NewTestamentLines; ++line)
        text += line == 2 ? "B\xC3\xA9" "1<RF>q<Rf>\n" : "<FI>a<Fi>b\n";
    const QString bible = WriteBible(QStringLiteral("l.nt"), text);
    // The groups are parted by zero characters, so the length must be given or the string would
    // end at the first one: 2 + 1 + 1 + 1 + 2 + 1 + 1 = 9 bytes.
    const QString expected = QString::fromUtf8("ab\0B\0\xC3\xA9\0" "1", 9);
    EXPECT_EQ(OpenVolume(bible)->GetUsedLetters(), expected);

    const QString cache = MakeCacheFileName(bible, QStringLiteral(".ltrs.bin"));
    // The cache holds the same string as UTF-16 with the low byte first: eight characters, zeros
    // included, make 16 bytes. The literal is split before the 1, which would otherwise join the
    // \0 as an octal escape.
    EXPECT_EQ(Read(cache), std::string("a\0b\0\0\0B\0\0\0\xE9\0\0\0" "1\0", 16));
    // Letters that the text does not contain are planted, so getting them back proves that the
    // cache was read and nothing was counted again.
    Write(cache, std::string("x\0y\0", 4));
    EXPECT_EQ(OpenVolume(bible)->GetUsedLetters(), QStringLiteral("xy"));
}

TEST_F(VolumeTest, LetterGroups) {
    // The size is in bytes of UTF-8. In the second case the groups and the zeros between them add
    // up to 2 + 1 + 2 + 1 + 3 + 1 + 3 + 1 + 1 = 15. No characters at all give a single zero, not
    // an empty string.
    const struct {
        const char* characters;
        const char* expected;
        int expectedSize;
    } cases[] = {
        {"1aBb\xC3\xA9", "ab\0B\0\xC3\xA9\0" "1", 9},
        // Greek: lower without accents, upper, accented lower; then a CJK
        // ideograph among the other letters and a blank among the rest.
        {" \xCE\xB1\xCE\x91\xE1\xBC\x80\xE4\xB8\x80", "\xCE\xB1\0\xCE\x91\0\xE1\xBC\x80\0\xE4\xB8\x80\0 ", 15},
        {"", "\0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        EXPECT_EQ(TVolume::GroupLetters(QString::fromUtf8(c.characters)),
                  QString::fromUtf8(c.expected, c.expectedSize));
    }
}

TEST_F(VolumeTest, ChooseVolumeForVerse) {
    auto whole = OpenVolume(WriteBible(QStringLiteral("w.ont"), BibleText(WholeBibleLines)));
    auto nt = OpenVolume(WriteBible(QStringLiteral("n.nt"), BibleText(NewTestamentLines)));
    const TVolumePtr w = whole;
    const TVolumePtr n = nt;
    const TBCV genesis = MakeBCV(1, 1, 1), john = MakeBCV(43, 3, 16);
    // Without a key the default volume is chosen, with Alt or Ctrl the current one; Ctrl is
    // ignored when only Alt counts, and reversed swaps the two. If the chosen volume lacks the
    // verse, the other takes its place, as for Genesis, which the New Testament n does not hold.
    const struct {
        const char* name;
        TVolumePtr current;
        TVolumePtr defaultVolume;
        Qt::KeyboardModifiers keys;
        bool altOnly;
        bool reversed;
        TBCV verse;
        TVolumePtr expected;
    } cases[] = {
        {"no current volume", nullptr, n, Qt::AltModifier, false, false, john, n},
        {"no key: the default", n, w, Qt::NoModifier, false, false, john, w},
        {"Alt: the current", n, w, Qt::AltModifier, false, false, john, n},
        {"Ctrl: the current", n, w, Qt::ControlModifier, false, false, john, n},
        {"Ctrl does not count when Alt only", n, w, Qt::ControlModifier, true, false, john, w},
        {"reversed: no key gives the current", n, w, Qt::NoModifier, false, true, john, n},
        {"reversed: Alt gives the default", n, w, Qt::AltModifier, false, true, john, w},
        {"only the current holds the verse", w, n, Qt::NoModifier, false, false, genesis, w},
        {"only the current holds it, Alt", w, n, Qt::AltModifier, false, false, genesis, w},
        {"only the default holds the verse", n, w, Qt::AltModifier, false, false, genesis, w},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The call takes altOnly and the verse before the keys, unlike the order of the columns in
        // the table.
        EXPECT_EQ(
            TVolume::ChooseVolumeForVerse(c.current, c.defaultVolume, c.altOnly, c.verse, c.keys, c.reversed),
            c.expected);
    }
}

// Two readers on two threads at once (two panes, a search beside a view),
// each taking turns between two books, with stored highlights and format
// items: every verse comes out whole and as it is stored.
TEST_F(VolumeTest, VersesReadOnTwoThreadsAtOnce) {
    auto volume = OpenVolume(WriteBible(QStringLiteral("w.ont"), BibleText(WholeBibleLines)));
    TBibleHL highlights(Program(QStringLiteral("my.bhls.ovm")), nullptr, "highlight", true, QString());
    const int exodusOne = FirstVerseOfBook(2), johnOne = FirstVerseOfBook(43);
    // Exodus 1:1 is the only verse with a stored mark, so it alone comes out bold when read with
    // the highlights; a mark that turned up elsewhere would be a fault.
    highlights.SaveVerseMarks(QStringLiteral("w"), VerseIndexToBCV(exodusOne), {TTagData("", 0, 1, 4)});
    const TTagDataList italic{TTagData("", 0, 1, 5)};

    // Each reader collects its mismatches in its own list, which is looked at only after the other
    // thread has ended.
    struct Reader {
        int firstBook, secondBook;
        std::vector<std::string> faults;
    };
    // The first reader changes between books 1 and 40, the second between 2 and 43, so both keep
    // leaving the book they have just read. Only the second meets the marked verse.
    std::vector<Reader> readers{{1, 40, {}}, {2, 43, {}}};
    auto read = [&](Reader& reader) {
        for (int i = 0; i < 400; ++i) {
            const int book = i % 2 ? reader.secondBook : reader.firstBook;
            // Two rounds in a row use the same offset in the two books: rounds 0 and 1 read the
            // first verse of each, rounds 2 and 3 the second. In 400 rounds each of the 20 verses
            // of a book is read ten times.
            const int verse = FirstVerseOfBook(book) + (i / 2) % 20;
            // In a whole Bible the line number is the verse index, so the text expected follows
            // from the index alone.
            const std::string plain = "v" + std::to_string(verse);
            const struct {
                std::string text, expected;
            } reads[] = {
                {volume->GetVerseText(verse), plain},
                {volume->GetVerseText(verse, &highlights),
                 verse == exodusOne ? "<b>" + plain.substr(0, 1) + "</b>" + plain.substr(1) : plain},
                {volume->GetVerseText(verse, nullptr, {}, &italic),
                 "<i>" + plain.substr(0, 1) + "</i>" + plain.substr(1)},
                {volume->GetRawVerseText(verse), plain},
            };
            for (const auto& r : reads)
                if (r.text != r.expected)
                    reader.faults.push_back(r.text + " for " + r.expected);
        }
    };
    // A thread copies its arguments, so the reader is passed by std::ref for its faults to be seen
    // here. The first reader runs on the calling thread at the same time.
    std::thread other(read, std::ref(readers[1]));
    read(readers[0]);
    other.join();
    for (const Reader& reader : readers)
        EXPECT_EQ(reader.faults, std::vector<std::string>()) << reader.firstBook;
    EXPECT_TRUE(volume->IsVerseMarked(exodusOne));
    EXPECT_FALSE(volume->IsVerseMarked(johnOne));
}

// The sample Bible, when it has been made: every verse read through the
// volume, with its side index built from the text's tags.
TEST_F(VolumeTest, SampleBibleReadThroughTheVolume) {
    const QString path = SampleBibleFile();
    // The sample is not always there; without it the test is skipped and does not fail.
    if (path.isEmpty())
        GTEST_SKIP() << "no sample Bible";
    auto kjv = OpenVolume(path);
    EXPECT_EQ(kjv->ShortTitle(), QStringLiteral("KJV"));
    EXPECT_TRUE(kjv->HasHeadings());
    EXPECT_TRUE(kjv->HasParagraphs());
    int verses = 0;
    for (int v = 1; v <= 31102; ++v)
        verses += kjv->GetVerseText(v).empty() ? 0 : 1;
    // Every verse from 1 to the last must have some text, so the count equals the highest index.
    EXPECT_EQ(verses, 31102);
    // Verse 26137 is John 3:16: 23145 verses before Matthew, 2900 in Matthew, Mark and Luke, 76 in
    // the first two chapters of John, and 16 more.
    EXPECT_NE(kjv->GetVerseText(26137).find("For<WG1063> God<WG2316> so<WG3779> loved<WG25>"), std::string::npos);
}

} // namespace
