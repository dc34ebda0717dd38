/*
 * Tests the INI classes, the string hash and the hashed list through files in a temporary folder
 * and through objects without a file. Most INI tests write exact bytes, load them and compare the
 * resulting lines, or change an object, save it and compare the bytes on disk. The classes differ
 * in when they touch the disk: on an explicit update, with each write, or when the object is
 * destroyed. The hash and list tests pin the rule that the last duplicate answers, which the INI
 * lookups follow as well.
 */
#include "foundation/base/FileIO.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntHashedStringList.h"
#include "foundation/ini/TTntIniFile.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/ini/TTntMemIniFile_V2.h"
#include "foundation/text/TTntStringHash.h"
#include "foundation/ini/TbsINIFile.h"
#include "foundation/text/TextUtils.h"
#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <vector>

namespace {

QString U16(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// Adds no byte order mark; callers put it in front themselves.
std::string Utf16LE(std::u16string_view s) {
    return GlobalUtils::WideToRawBytes(U16(s));
}

// Writes the high byte of each code unit first. The two halves of a surrogate pair keep their
// order.
std::string Utf16BE(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) {
        out += char(c >> 8);
        out += char(c & 0xFF);
    }
    return out;
}

// Gives each test its own temporary folder, so file names can be reused between tests.
class IniFile : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Replaces the file if it exists and returns its full path, ready for a constructor.
    QString Write(const QString& name, const std::string& bytes) const {
        WriteFileAtomically(Path(name), bytes);
        return Path(name);
    }
    // Copies the object's lines into a list that can be compared at once. An empty entry follows
    // each section, just as in a saved file.
    static QStringList Lines(TTntMemIniFile& ini) {
        TTntStringList lines;
        ini.GetStrings(lines);
        QStringList out;
        for (int i = 0; i < lines.Count(); ++i)
            out << lines[i];
        return out;
    }

    QTemporaryDir dir;
};

// The same settings in every encoding a file may come in.
TEST_F(IniFile, LoadsTheSameContentFromEveryEncoding) {
    // Mixes four line ends: CR LF, LF, CR and U+2028. The spaces around "=" are expected to go, so
    // "k2 = v2" loads as "k2=v2".
    const std::u16string text = u"[Main]\r\nname=caf\u00E9\nk2 = v2\r[Other]\u2028x=1\r\n";
    TTntMemIniFile reference(Write(QStringLiteral("le.ini"), "\xFF\xFE" + Utf16LE(text)));
    const QStringList expected{QStringLiteral("[Main]"), U16(u"name=caf\u00E9"), QStringLiteral("k2=v2"),
                               QString(), QStringLiteral("[Other]"), QStringLiteral("x=1"), QString()};
    EXPECT_EQ(Lines(reference), expected);
    // The ANSI copy has LF in place of U+2028, because code page 1252 has no such character. It
    // carries no mark, unlike the other files.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"be.ini", "\xFE\xFF" + Utf16BE(text)},
        {"utf8.ini", "\xEF\xBB\xBF" + WideToUTF8(U16(text))},
        {"ansi.ini", GlobalUtils::WideToCodePage(U16(text).replace(QChar(0x2028), u'\n'), 1252)},
    };
    for (const auto& f : files) {
        TTntMemIniFile ini(Write(QString::fromLatin1(f.name), f.bytes));
        EXPECT_EQ(Lines(ini), expected) << f.name;
    }
}

TEST_F(IniFile, SavedFileHasBomCrLfAndABlankLineAfterEachSection) {
    // The file does not exist yet, so the object starts empty and WriteString creates the section.
    TTntMemIniFile ini(Path(QStringLiteral("out.ini")));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("key"), U16(u"\u05D0"));
    // A section without keys is still saved, with its own blank line.
    ini.AddSection(QStringLiteral("Empty"));
    ini.UpdateFile();
    const std::string expected = "\xFF\xFE" + Utf16LE(u"[Main]\r\nkey=\u05D0\r\n\r\n[Empty]\r\n\r\n");
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("out.ini"))), expected);
}

TEST_F(IniFile, WrittenContentLoadsBackFromEachEncoding) {
    const QString path = Path(QStringLiteral("round.ini"));
    {
        TTntMemIniFile ini(path);
        // The last character lies outside the 16-bit range, so the surrogate pair has to survive
        // each encoding.
        ini.WriteString(QStringLiteral("A"), QStringLiteral("greek"), U16(u"\u03B1\u03B2 \U0001F600"));
        ini.WriteInteger(QStringLiteral("A"), QStringLiteral("n"), -42);
        ini.WriteBool(QStringLiteral("B"), QStringLiteral("on"), true);
        // An empty value still makes a key, which ValueExists must find after loading.
        ini.WriteString(QStringLiteral("B"), QStringLiteral("empty"), QString());
        ini.UpdateFile();
    }
    TTntMemIniFile saved(path);
    const QStringList lines = Lines(saved);
    const QString text = U16(u"") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The saved file is UTF-16LE, so the same lines are now offered as UTF-8 and as UTF-16BE.
    const std::string copies[] = {"\xEF\xBB\xBF" + WideToUTF8(text),
                                  "\xFE\xFF" + Utf16BE(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                                                       size_t(text.size())))};
    for (const auto& bytes : copies) {
        TTntMemIniFile copy(Write(QStringLiteral("copy.ini"), bytes));
        EXPECT_EQ(Lines(copy), lines);
        // Section and key are asked for in another letter case on purpose, since lookups ignore
        // case.
        EXPECT_EQ(copy.ReadString(QStringLiteral("a"), QStringLiteral("GREEK"), QString()),
                  U16(u"\u03B1\u03B2 \U0001F600"));
        EXPECT_EQ(copy.ReadInteger(QStringLiteral("A"), QStringLiteral("n"), 0), -42);
        EXPECT_TRUE(copy.ReadBool(QStringLiteral("B"), QStringLiteral("on"), false));
        EXPECT_TRUE(copy.ValueExists(QStringLiteral("B"), QStringLiteral("EMPTY")));
    }
}

TEST_F(IniFile, ParsingRules) {
    // Lines before the first section, blank lines and ";" lines are dropped on loading. Lines with
    // "#" are kept as ordinary lines, so "#hidden=1" is a readable key.
    TTntMemIniFile ini(Write(QStringLiteral("rules.ini"), "orphan=1\r\n"
                                                          "[ Main ]\r\n"
                                                          "  key =  value with  spaces  \r\n"
                                                          "; comment=skipped\r\n"
                                                          "#note\r\n"
                                                          "#hidden=1\r\n"
                                                          "\r\n"
                                                          "[Dup]\r\n"
                                                          "a=first\r\n"
                                                          "[Alone]\r\n"
                                                          "[Dup]\r\n"
                                                          "a=second\r\n"
                                                          "a=third\r\n"));
    const QString main = QStringLiteral("Main");
    // Only the outer spaces go; the two inside the value stay.
    EXPECT_EQ(ini.ReadString(main, QStringLiteral("key"), QString()), QStringLiteral("value with  spaces"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("#hidden"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(main, QStringLiteral("orphan"), QStringLiteral("none")), QStringLiteral("none"));
    TTntStringList names;
    ini.ReadSection(main, names);
    // The count covers each kept line of the section: "key", "#note" and "#hidden".
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(names[1], QString()); // "#note" has no name
    // A repeated section or key: the last one answers and takes writes.
    EXPECT_EQ(ini.ReadString(QStringLiteral("dup"), QStringLiteral("a"), QString()), QStringLiteral("third"));
    ini.WriteString(QStringLiteral("Dup"), QStringLiteral("b"), QStringLiteral("new"));
    // A section without lines counts as missing here, although its header stays in the list and
    // would be saved.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Alone")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Nowhere")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Dup")));
    // Repeated sections are not merged and repeated keys are not removed. The new "b" goes to the
    // second [Dup], the one that answers lookups.
    const QStringList expected{QStringLiteral("[Main]"),   QStringLiteral("key=value with  spaces"),
                               QStringLiteral("#note"),    QStringLiteral("#hidden=1"),
                               QString(),                  QStringLiteral("[Dup]"),
                               QStringLiteral("a=first"),  QString(),
                               QStringLiteral("[Alone]"),  QString(),
                               QStringLiteral("[Dup]"),    QStringLiteral("a=second"),
                               QStringLiteral("a=third"),  QStringLiteral("b=new"),
                               QString()};
    EXPECT_EQ(Lines(ini), expected);
}

TEST_F(IniFile, WritingReplacesTheKeyLineWithTheNewSpelling) {
    // With an empty file name the object lives in memory only.
    TTntMemIniFile ini{QString()};
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("other"), QStringLiteral("2"));
    // The line keeps its place before "other" but takes the new spelling of the key. The section
    // header keeps the spelling it was created with.
    ini.WriteString(QStringLiteral("s"), QStringLiteral("KEY"), QStringLiteral("3"));
    EXPECT_EQ(Lines(ini), (QStringList{QStringLiteral("[S]"), QStringLiteral("KEY=3"), QStringLiteral("other=2"),
                                       QString()}));
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("key"));
    // Deleting what does not exist is allowed and changes nothing.
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("missing"));
    ini.DeleteKey(QStringLiteral("Missing"), QStringLiteral("x"));
    ini.EraseSection(QStringLiteral("missing"));
    EXPECT_EQ(Lines(ini), (QStringList{QStringLiteral("[S]"), QStringLiteral("other=2"), QString()}));
    ini.EraseSection(QStringLiteral("s"));
    EXPECT_TRUE(Lines(ini).isEmpty());
    // An empty file name is never written.
    EXPECT_NO_THROW(ini.UpdateFile());
}

TEST_F(IniFile, IntegerAndBooleanValues) {
    TTntMemIniFile ini{QString()};
    // Hex comes with "0x", "0X" or "$", and $FFFFFFFF wraps to -1. A prefix without valid digits,
    // a fraction, other text or a number beyond 32 bits returns the default, 99.
    const struct {
        const char* stored;
        int expected;
    } ints[] = {
        {"12", 12}, {"-7", -7}, {"0x1F", 31}, {"0X10", 16}, {"$ff", 255}, {"$FFFFFFFF", -1},
        {"0x", 99}, {"$", 99}, {"0xG1", 99}, {"abc", 99}, {"", 99}, {"99999999999", 99}, {"1.5", 99},
    };
    for (const auto& c : ints) {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QString::fromLatin1(c.stored));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 99), c.expected) << c.stored;
    }
    // The default is true, so "yes", "true" and "0x" give true only because they are not numbers.
    // Zero, also as "0x0", is the one value here that reads as false.
    const struct {
        const char* stored;
        bool expected;
    } bools[] = {{"1", true}, {"0", false}, {"5", true}, {"0x0", false}, {"0x", true},
                 {"yes", true}, {"true", true}};
    for (const auto& c : bools) {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("b"), QString::fromLatin1(c.stored));
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("b"), true), c.expected) << c.stored;
    }
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("b"), false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("b"), QString()), QStringLiteral("0"));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("b"), true));
}

TEST_F(IniFile, BinaryDateAndFloatValues) {
    TTntMemIniFile ini{QString()};
    QBuffer source;
    // The length is given because the data begins with a NUL byte, at which a plain string would
    // end.
    source.setData(QByteArray("\x00\x01\xAB\xFF", 4));
    source.open(QIODevice::ReadOnly);
    // Writing starts at the current position, so the leading 00 is left out and three bytes are
    // stored.
    source.seek(1);
    ini.WriteBinaryStream(QStringLiteral("S"), QStringLiteral("bin"), source);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("bin"), QString()), QStringLiteral("01ABFF"));
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    // Leaves the position at 2. The three bytes read go in from there, and the position comes back
    // to 2 so that the caller can read them.
    target.write("xy");
    EXPECT_EQ(ini.ReadBinaryStream(QStringLiteral("S"), QStringLiteral("bin"), target), 3);
    EXPECT_EQ(target.pos(), 2);
    EXPECT_EQ(target.data(), QByteArray("xy\x01\xAB\xFF", 5));
    EXPECT_EQ(ini.ReadBinaryStream(QStringLiteral("S"), QStringLiteral("missing"), target), 0);

    // Whole days and the fraction of a day add up to one value.
    const TDateTime when = EncodeDate(2012, 6, 30) + EncodeTime(12, 5, 7, 0);
    ini.WriteDateTime(QStringLiteral("S"), QStringLiteral("when"), when);
    // The tolerance is in days: 1e-8 is just under a millisecond.
    EXPECT_NEAR(ini.ReadDateTime(QStringLiteral("S"), QStringLiteral("when"), 0), when, 1e-8);
    // A date without a time is a whole number, so it must come back exactly.
    ini.WriteDate(QStringLiteral("S"), QStringLiteral("day"), EncodeDate(1999, 12, 31));
    EXPECT_EQ(ini.ReadDate(QStringLiteral("S"), QStringLiteral("day"), 0), EncodeDate(1999, 12, 31));
    ini.WriteTime(QStringLiteral("S"), QStringLiteral("time"), EncodeTime(23, 59, 58, 0));
    EXPECT_NEAR(ini.ReadTime(QStringLiteral("S"), QStringLiteral("time"), 0), EncodeTime(23, 59, 58, 0), 1e-8);
    ini.WriteFloat(QStringLiteral("S"), QStringLiteral("f"), 1.0 / 3);
    EXPECT_NEAR(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("f"), 0), 1.0 / 3, 1e-14);
    // None of these is a date or a number; "31/31/31" has no possible month in any field order.
    // Each read then returns its default.
    for (const char* bad : {"", "not a date", "31/31/31"}) {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("bad"), QString::fromLatin1(bad));
        EXPECT_EQ(ini.ReadDate(QStringLiteral("S"), QStringLiteral("bad"), 5.0), 5.0) << bad;
        EXPECT_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("bad"), 2.5), 2.5) << bad;
    }
}

// Damaged files load what can be read and never crash.
TEST_F(IniFile, MalformedFilesLoadWhatCanBeRead) {
    // A byte left over from a 16-bit unit is dropped, and a UTF-8 sequence cut short becomes one
    // U+FFFD. Text after a NUL is lost, so "y=1" does not appear. "[A" is no header, so the key
    // after it belongs to no section and is dropped too, while "[]" is a section with an empty
    // name.
    const struct {
        const char* name;
        std::string bytes;
        QStringList expected;
    } cases[] = {
        {"odd byte count", "\xFF\xFE" + Utf16LE(u"[A]\r\nk=v") + "\x41",
         {QStringLiteral("[A]"), QStringLiteral("k=v"), QString()}},
        {"NUL ends the text", std::string("[A]\r\nk=v\r\nx", 11) + std::string("\0y=1\r\n", 6),
         {QStringLiteral("[A]"), QStringLiteral("k=v"), QStringLiteral("x"), QString()}},
        {"only a BOM", "\xFF\xFE", {}},
        {"half a BOM", "\xFE", {}},
        {"cut inside UTF-8", "\xEF\xBB\xBF[A]\nk=\xE2\x80", {QStringLiteral("[A]"), U16(u"k=\uFFFD"), QString()}},
        {"unterminated header", "[A\r\nk=v\r\n", {}},
        {"empty header", "[]\r\n=v\r\n", {QStringLiteral("[]"), QStringLiteral("=v"), QString()}},
    };
    for (const auto& c : cases) {
        TTntMemIniFile ini(Write(QStringLiteral("bad.ini"), c.bytes));
        EXPECT_EQ(Lines(ini), c.expected) << c.name;
    }
    // The bytes look random but are the same in each run: 0, 138, 25 and so on, passing through
    // all values from 0 to 250.
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919) % 251);
    // The same bytes are read once without a mark and once under each mark, so each decoder gets
    // them.
    for (const char* bom : {"", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"})
        EXPECT_NO_THROW(TTntMemIniFile(Write(QStringLiteral("noise.ini"), bom + noise)));
}

TEST_F(IniFile, FileErrors) {
    // A missing file is an empty object; one that cannot be read is an error.
    TTntMemIniFile missing(Path(QStringLiteral("none.ini")));
    EXPECT_TRUE(Lines(missing).isEmpty());
    // A folder under the file's name exists but cannot be read as a file, whatever rights the user
    // has.
    QDir(dir.path()).mkdir(QStringLiteral("folder.ini"));
    try {
        TTntMemIniFile unreadable(Path(QStringLiteral("folder.ini")));
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        // Only the start of the message is compared; what follows the path is left open.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"") + Path(QStringLiteral("folder.ini"))));
    }
    // A failed save leaves memory and the old file alone.
    TTntMemIniFile ini(Path(QStringLiteral("no/such/folder.ini")));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    // The parent folder does not exist, so the file cannot be created.
    EXPECT_THROW(ini.UpdateFile(), EFCreateError);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("v"));
}

TEST_F(IniFile, SetFileNameReloadsOnlyWhenAsked) {
    TTntMemIniFile ini(Write(QStringLiteral("one.ini"), "[A]\nk=1\n"));
    Write(QStringLiteral("two.ini"), "[A]\nk=2\n");
    // Without the reload only the name changes, and the object goes on answering from the old
    // content.
    ini.SetFileName(Path(QStringLiteral("two.ini")), false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    // The name is already the same, yet the file must still be read.
    ini.SetFileName(Path(QStringLiteral("two.ini")), true);
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("2"));
    TTntStringList sections;
    ini.ReadSections(sections);
    // The reload replaces the content; adding to it would have left two [A] sections.
    EXPECT_EQ(sections.Count(), 1);
}

// Entries with the same key stack up: lookups and Modify reach the newest, and Remove takes it off
// so that the one before answers again. Case counts, and -1 means not found.
TEST(StringHash, LastAddedWinsAndRemoveUncoversTheEarlier) {
    TTntStringHash hash(4);
    hash.Add(QStringLiteral("a"), 1);
    hash.Add(QStringLiteral("b"), 2);
    hash.Add(QStringLiteral("a"), 3);
    EXPECT_EQ(hash.ValueOf(u"a"), 3);
    EXPECT_EQ(hash.ValueOf(u"A"), -1);
    EXPECT_TRUE(hash.Modify(u"a", 5));
    EXPECT_EQ(hash.ValueOf(u"a"), 5);
    hash.Remove(u"a");
    EXPECT_EQ(hash.ValueOf(u"a"), 1);
    EXPECT_FALSE(hash.Modify(u"zz", 1));
    hash.Clear();
    EXPECT_EQ(hash.ValueOf(u"b"), -1);
    // A table needs at least one chain.
    EXPECT_THROW(TTntStringHash(0), ERangeError);
    // A very long chain is freed without deep recursion.
    TTntStringHash one(1);
    // Equal keys share a chain however much the table grows, so this one becomes 200000 entries
    // long.
    for (int i = 0; i < 200000; ++i)
        one.Add(QStringLiteral("k"), i);
}

// The chains grow with the content: every key and every duplicate is still
// found as before, the one added last first.
TEST(StringHash, GrowingKeepsEveryEntryAndTheOrderOfDuplicates) {
    TTntStringHash hash(2);
    // Each of the 1000 keys is added five times. For "key7" the values are 7, 1007, 2007, 3007 and
    // 4007, and they must come back from 4007 down.
    for (int i = 0; i < 5000; ++i)
        hash.Add(QStringLiteral("key%1").arg(i % 1000), i);
    for (int k = 0; k < 1000; ++k) {
        const QString key = QStringLiteral("key%1").arg(k);
        for (int added = 4; added >= 0; --added) {
            ASSERT_EQ(hash.ValueOf(key), k + 1000 * added) << key.toStdString();
            hash.Remove(key);
        }
        EXPECT_EQ(hash.ValueOf(key), -1);
    }
    // The hash must still work after it has grown and been emptied again.
    hash.Add(QStringLiteral("again"), 1);
    EXPECT_EQ(hash.ValueOf(u"again"), 1);
}

TEST(HashedStringList, LookupsFollowChangesAndFindTheLastDuplicate) {
    TTntHashedStringList list;
    list.Add(QStringLiteral("Alpha=1"));
    list.Add(QStringLiteral("beta"));
    list.Add(QStringLiteral("ALPHA=2"));
    EXPECT_EQ(list.IndexOfName(QStringLiteral("alpha")), 2);
    EXPECT_EQ(list.IndexOf(QStringLiteral("BETA")), 1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("beta")), -1); // no "=": no name
    EXPECT_EQ(list.Values(QStringLiteral("Alpha")), QStringLiteral("2"));
    // Removing the first line moves the others up, so "ALPHA=2" is now found at 1.
    list.Delete(0);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("alpha")), 1);
    list.Insert(0, QStringLiteral("x=0"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("beta")), 1);
    list.SetStrings(1, QStringLiteral("gamma"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("beta")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("Gamma")), 1);
    // From here "Gamma" no longer matches the stored "gamma". Hashes built while case was ignored
    // must not answer this lookup.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(QStringLiteral("Gamma")), -1);
    list.SetCaseSensitive(false);
    EXPECT_EQ(list.IndexOf(QStringLiteral("GAMMA")), 1) << "hashes follow the case rule";
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(QStringLiteral("gamma")), 1);
    list.SetCaseSensitive(false);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("x")), 0);
    list.Add(QStringLiteral("y:5"));
    // With "=" as the separator, "y:5" has no name. The next line changes the separator, after
    // which the same text has the name "y".
    EXPECT_EQ(list.IndexOfName(QStringLiteral("y")), -1);
    list.SetNameValueSeparator(u':');
    EXPECT_EQ(list.IndexOfName(QStringLiteral("y")), 3) << "and the separator";
    // Upper-casing works code unit by code unit.
    TTntHashedStringList greek;
    // Covers letters beyond ASCII, both Greek and accented Latin.
    greek.Add(U16(u"\u03B1\u03B2\u00E9=1"));
    EXPECT_EQ(greek.IndexOfName(U16(u"\u0391\u0392\u00C9")), 0);
}

// Appends and in-place replacements update the hashes instead of dropping
// them: every lookup answers as a walk over the lines would, duplicates
// included (the last line with the text or name wins).
TEST(HashedStringList, KeptHashesAnswerAsTheLinesDo) {
    TTntHashedStringList list;
    // The plain reference answer: walks from the end, so the last duplicate is found first. A line
    // without "=" has no name and is skipped when searching by name.
    const auto lastIndex = [&](const QString& key, bool byName) {
        for (int i = list.Count() - 1; i >= 0; --i) {
            const QString& line = list[i];
            const qsizetype at = line.indexOf(u'=');
            if (byName ? at >= 0 && line.left(at).compare(key, Qt::CaseInsensitive) == 0
                       : line.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    const QStringList keys = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const QStringList texts = {QStringLiteral("a=1"), QStringLiteral("A=2"), QStringLiteral("b=1"),
                               QStringLiteral("a"),   QStringLiteral("c=1"), QStringLiteral("B")};
    uint32_t seed = 7;
    // A small generator with a fixed seed, so a failing step can be repeated. It uses the upper
    // bits because the low bits of such a generator repeat quickly. n must not be zero.
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    for (int step = 0; step < 400; ++step) {
        const QString text = texts[next(int(texts.size()))];
        // The empty check comes first, because next(list.Count()) below would divide by zero on an
        // empty list. Otherwise about one step in three appends and the rest replace a line.
        if (list.IsEmpty() || next(3) == 0)
            list.Add(text);
        else
            list.SetStrings(next(list.Count()), text);
        // Each lookup is repeated after each change, so a stale hash shows at the step that caused
        // it. Full lines such as "a=1" are also tried as names and must not be found.
        for (const QString& key : keys + texts) {
            ASSERT_EQ(list.IndexOfName(key), lastIndex(key, true)) << "step " << step << " name " << key.toStdString();
            ASSERT_EQ(list.IndexOf(key), lastIndex(key, false)) << "step " << step << " text " << key.toStdString();
        }
    }
}

TEST_F(IniFile, V2FollowsTheFileAndWritesThrough) {
    const QString path = Write(QStringLiteral("v2.ini"), "[A]\r\nk=1\r\n");
    TTntMemIniFile_V2 ini(path);
    EXPECT_EQ(ini.FileDate(), QFileInfo(path).lastModified().toMSecsSinceEpoch()) << "milliseconds, nothing mixed in";
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    // The file changes without the object being told; the next read has to notice by itself.
    Write(QStringLiteral("v2.ini"), "[A]\r\nk=22\r\n[B]\r\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("22"));
    ini.WriteString(QStringLiteral("B"), QStringLiteral("n"), QStringLiteral("3"));
    // A separate object reads the file, which shows that the write reached the disk without
    // UpdateFile.
    EXPECT_EQ(TTntMemIniFile(path).ReadString(QStringLiteral("B"), QStringLiteral("n"), QString()),
              QStringLiteral("3"));
    QFile::remove(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    // Once the file is gone the object is empty and its date falls back to 0.
    EXPECT_EQ(ini.FileDate(), 0);
}

TEST_F(IniFile, ProfileVariantCutsLongValuesAndReportsRefusedWrites) {
    const QString path = Path(QStringLiteral("profile.ini"));
    {
        TTntIniFile ini(path);
        // The value is longer than a read returns: 3000 characters go in and 2047 come out.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("long"), QString(3000, u'x'));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("long"), QString()).size(), 2047);
        TTntStringList values;
        ini.ReadSectionValues(QStringLiteral("S"), values);
        ASSERT_EQ(values.Count(), 2);
        // The limit applies to the value alone, so the line with "long=" in front is longer than
        // 2047.
        EXPECT_EQ(values[0], QStringLiteral("long=") + QString(2047, u'x'));
        EXPECT_EQ(values[1], QStringLiteral("a=1"));
        ini.DeleteKey(QStringLiteral("S"), QStringLiteral("long"));
    }
    // Opened after the block has ended, so the first object is gone before the file is read.
    TTntMemIniFile onDisk(path);
    EXPECT_EQ(Lines(onDisk), (QStringList{QStringLiteral("[S]"), QStringLiteral("a=1"), QString()}));

    // Creating the object on a path that cannot be written is no error; the first write is.
    TTntIniFile refused(Path(QStringLiteral("no/folder.ini")));
    try {
        refused.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to ") + Path(QStringLiteral("no/folder.ini")));
    }
    EXPECT_THROW(refused.EraseSection(QStringLiteral("S")), EIniFileException);
    // Deleting a key stays silent where writing a value and erasing a section throw.
    EXPECT_NO_THROW(refused.DeleteKey(QStringLiteral("S"), QStringLiteral("k")));
}

// Catches message boxes, so the tests can check the text and never wait for a user.
class LanguageFile : public IniFile {
protected:
    void SetUp() override {
        previous = SetMessageBoxHandler([this](const TMessageBoxRequest& r) {
            boxes << r.text;
            return IDOK;
        });
    }
    // The handler refers to this fixture, so the previous one must be back before the fixture is
    // destroyed.
    void TearDown() override { SetMessageBoxHandler(previous); }

    TMessageBoxHandler previous;
    QStringList boxes;
};

TEST_F(LanguageFile, ReadsBytesWithTheLanguageFileRules) {
    // The literals are split after \xA7 because the "a" that follows would be read as another hex
    // digit.
    const QString path = Write(QStringLiteral("x.lng"), "\xEF\xBB\xBF[First]\r\n"
                                                        "[_main_]\r\n"
                                                        "Name = 'Fran\xC3\xA7" "ais'\r\n"
                                                        "; skipped=1\r\n"
                                                        "[welcome]\r\n"
                                                        "Line one\r\n"
                                                        "  line two = x  \r\n");
    TbsINIFile lng(path);
    // The mark belongs to the first line, which is then no section header.
    EXPECT_FALSE(lng.SectionExists("First"));
    // The quotes belong to the value and the UTF-8 bytes come back unchanged.
    EXPECT_EQ(lng.ReadString("_MAIN_", "name", ""), "'Fran\xC3\xA7" "ais'");
    EXPECT_EQ(lng.ReadString("_main_", "skipped", "d"), "d");
    // The whole section comes as one text with CR LF after each line. Outer spaces and those
    // around "=" are gone.
    EXPECT_EQ(lng.ReadSectionText("Welcome"), "Line one\r\nline two=x\r\n");
    EXPECT_TRUE(lng.ValueExists("welcome", "LINE TWO"));
    std::vector<std::string> sections;
    lng.ReadSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"_main_", "welcome"}));
    // Loading trims lines, but that does not count as a change.
    EXPECT_FALSE(lng.Modified());
}

TEST_F(LanguageFile, WritesBackOnlyWhenModifiedAndReportsReadOnlyFiles) {
    const std::string original = "[A]\r\nk=1\r\n";
    const QString path = Write(QStringLiteral("w.lng"), original);
    { TbsINIFile untouched(path); }
    // Saving would have added a blank line after the section, so equal bytes show that nothing was
    // written.
    EXPECT_EQ(ReadFileBytes(path), original);
    {
        TbsINIFile lng(path);
        lng.WriteString("A", "k", "2");
        EXPECT_TRUE(lng.Modified());
        lng.UpdateFile();
        EXPECT_FALSE(lng.Modified());
        // These two changes come after UpdateFile and are saved when the object is destroyed at
        // the end of the block.
        lng.DeleteKey("A", "k");
        lng.WriteString("B", "\xC3\xA9", "\xC3\xA9");
    }
    // Deleting the last key leaves the empty section [A] in the file.
    EXPECT_EQ(ReadFileBytes(path), "[A]\r\n\r\n[B]\r\n\xC3\xA9=\xC3\xA9\r\n\r\n");
    EXPECT_TRUE(boxes.isEmpty());

    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    {
        TbsINIFile lng(path);
        lng.EraseSection("A");
    }
    // The failed save happens as the object is destroyed, and it is reported by one message box.
    // The file keeps its old bytes.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("File \"%1\" is read-only").arg(path)});
    EXPECT_EQ(ReadFileBytes(path), "[A]\r\n\r\n[B]\r\n\xC3\xA9=\xC3\xA9\r\n\r\n");
    { TbsINIFile unchanged(path); }
    // The count stays at 1: an unchanged object does not try to save, so the read-only file does
    // not matter.
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(LanguageFile, AFileGoneSinceLoadingIsWrittenAgain) {
    const QString path = Write(QStringLiteral("gone.lng"), "[A]\r\nk=1\r\n");
    {
        TbsINIFile lng(path);
        // Nothing was changed in the object, but the missing file alone is reason enough to write
        // it again.
        QFile::remove(path);
    }
    EXPECT_EQ(ReadFileBytes(path), "[A]\r\nk=1\r\n\r\n");
    const QString never = Path(QStringLiteral("never.lng"));
    { TbsINIFile empty(never); }
    // No file was there and nothing was added, so no empty file may appear.
    EXPECT_FALSE(QFile::exists(never));
}

} // namespace

namespace {

// Joins the lines of one section with "|", so content and order are compared in one go.
QString SectionText(TTntMemIniFile& ini, const QString& section) {
    TTntStringList lines;
    ini.ReadSectionValues(section, lines);
    return GlobalUtils::JoinStringsW(lines, u"|");
}

} // namespace

TEST(CopyIniSection, ReplacesTheTargetWithTheSourceKeyLinesInOrder) {
    // The braces matter: with QString() this line would declare a function and not an object.
    TTntMemIniFile source(QString{});
    TTntStringList lines;
    // [copy] already holds another key and another value for "b", so leftovers of either would
    // show. "#note" has no "=" and is not copied.
    lines.SetText(QStringLiteral("[view]\nb=2\n#note\na=1\n[copy]\nold=x\nb=9\n"));
    source.SetStrings(lines);

    // Within one object, to a new and to an existing section.
    GlobalUtils::CopyIniSection(source, QStringLiteral("view"), nullptr, QStringLiteral("fresh"));
    // A null source means that both sections belong to the first object.
    EXPECT_EQ(SectionText(source, QStringLiteral("fresh")), QStringLiteral("b=2|a=1"));
    GlobalUtils::CopyIniSection(source, QStringLiteral("view"), nullptr, QStringLiteral("copy"));
    EXPECT_EQ(SectionText(source, QStringLiteral("copy")), QStringLiteral("b=2|a=1"));

    // Between objects.
    TTntMemIniFile target(QString{});
    target.WriteString(QStringLiteral("v2"), QStringLiteral("z"), QStringLiteral("0"));
    // The source section is found although its case differs, and the old "z" in the target is gone
    // afterwards.
    GlobalUtils::CopyIniSection(target, QStringLiteral("VIEW"), &source, QStringLiteral("v2"));
    EXPECT_EQ(SectionText(target, QStringLiteral("v2")), QStringLiteral("b=2|a=1"));
}

TEST(CopyIniSection, MissingSourceOrTheSameSectionChangesNothing) {
    TTntMemIniFile ini(QString{});
    ini.WriteString(QStringLiteral("target"), QStringLiteral("k"), QStringLiteral("v"));
    // A missing source must leave the target alone and not empty it.
    GlobalUtils::CopyIniSection(ini, QStringLiteral("missing"), nullptr, QStringLiteral("target"));
    EXPECT_EQ(SectionText(ini, QStringLiteral("target")), QStringLiteral("k=v"));
    // The same section under another spelling, with the object named explicitly. Clearing the
    // target before copying would destroy the source here.
    GlobalUtils::CopyIniSection(ini, QStringLiteral("target"), &ini, QStringLiteral("Target"));
    EXPECT_EQ(SectionText(ini, QStringLiteral("target")), QStringLiteral("k=v"));
}
