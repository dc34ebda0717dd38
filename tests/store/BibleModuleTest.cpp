/*
 * Checks how a Bible text becomes an index and how verses, books and trailing properties are then
 * read through it. Most tests generate a text of numbered lines, write it to a temporary folder
 * and open it with its index beside it, so that they can inspect, damage or remove that index and
 * open the text again. IndexRebuilt tells whether an open had to count the lines or took the
 * stored index. A test that wants a fresh build therefore removes the index first, and one that
 * wants the stored index opens the text twice. Refused texts must leave the index file as it was.
 */
#include "store/TBibleModule.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"
#include "store/BibleTextCheck.h"
#include "store/TBufFileStream.h"
#include "store/TVolume.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <string>
#include <vector>

namespace {

// The whole Bible is the sum of the two testaments: 23145 + 7957 = 31102. Line n of a New
// Testament file is thus verse 23145 + n.
constexpr int WholeBible = 31102;
constexpr int OldTestament = 23145;
constexpr int NewTestament = 7957;

// Verse lines "L1", "L2", ... joined by the line end, with or without one
// after the last line.
std::string Lines(int count, const std::string& eol = "\n", bool finalEol = true) {
    std::string text;
    // The longest line, "L31102" with CR LF, takes 8 bytes, so the text never has to grow.
    text.reserve(size_t(count) * 8);
    for (int i = 1; i <= count; ++i) {
        text += "L" + std::to_string(i);
        // Only the last line may go without its line end.
        if (i < count || finalEol)
            text += eol;
    }
    return text;
}

// Keeps texts and indexes in a temporary folder that is removed with the fixture. Writing the same
// name again replaces the text but leaves its index, which is how the tests get stale ones.
class BibleTextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Write(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        WriteFileAtomically(path, bytes);
        return path;
    }
    QString IndexOf(const QString& name) const { return dir.filePath(name + QStringLiteral(".idx")); }
    // Names the index explicitly, so opening the same file name again meets the index the last
    // open left.
    std::unique_ptr<TBibleModule> Open(const QString& path) {
        return std::make_unique<TBibleModule>(path, true, TBibleModule::TBuildNotification{},
                                              IndexOf(QFileInfo(path).fileName()));
    }
    // A failed ASSERT here leaves only this helper, not the calling test. ReadWrite opens the file
    // without emptying it, so only its time changes.
    static void SetTime(const QString& path, const QDateTime& t) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }

    QTemporaryDir dir;
};

// Each text has the same 31102 verses and differs in its line ends, its mark or what follows the
// verses. With CR LF a verse loses only its line end, while a CR with no LF behind it stays part
// of the verse.
TEST_F(BibleTextTest, LineEndsAndByteOrderMark) {
    const struct {
        const char* name;
        std::string text;
        bool utf8;
        uint32_t firstOffset;
        std::string trailing;
    } cases[] = {
        {"LF", Lines(WholeBible), false, 0, ""},
        {"CR LF: the block is the LF after the last CR", Lines(WholeBible, "\r\n"), false, 0, "\n"},
        {"no final line end", Lines(WholeBible, "\n", false), false, 0, ""},
        {"UTF-8 mark", "\xEF\xBB\xBF" + Lines(WholeBible), true, 3, ""},
        {"a lone CR is data", Lines(WholeBible - 1) + "L31102\rX\n", false, 0, ""},
        {"properties after the verses", Lines(WholeBible) + "lang=eng\n", false, 0, "lang=eng\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QStringLiteral("b.ont"), c.text);
        // The cases share one file name; without the index of the case before, the open has to
        // build its own.
        QFile::remove(IndexOf(QStringLiteral("b.ont")));
        auto m = Open(path);
        EXPECT_TRUE(m->IndexRebuilt());
        EXPECT_EQ(m->IsUtf8(), c.utf8);
        EXPECT_EQ(m->GetKind(), bkWholeBible);
        EXPECT_EQ(m->GetVerse(1), "L1");
        EXPECT_EQ(m->GetVerse(2), "L2");
        EXPECT_EQ(m->GetVerse(23146), "L23146");
        // Only the lone CR case contains "\rX"; the others end in the plain line.
        EXPECT_EQ(m->GetVerse(WholeBible), c.text.find("\rX") != std::string::npos ? "L31102\rX" : "L31102");
        EXPECT_EQ(m->GetTrailingProperties(), c.trailing);

        const std::string index = ReadFileBytes(IndexOf(QStringLiteral("b.ont")));
        // A header of 22 bytes and 6 bytes for each verse line: 22 + 6 * 31102 = 186634.
        ASSERT_EQ(index.size(), 186634u);
        // The header starts with nine letters and the version byte 5, then the UTF-8 flag and the
        // kind, which is 2 for a whole Bible.
        EXPECT_EQ(index.substr(0, 12), std::string("OVIDXBMOD\x05", 10) + char(c.utf8) + '\x02');
        // The first entry follows the header with its offset, low byte first. Two bytes are enough
        // to tell 0 from 3, the length of the UTF-8 mark.
        EXPECT_EQ(uint8_t(index[22]) | uint8_t(index[23]) << 8, c.firstOffset);
    }
}

// An index entry keeps the length of a line in two bytes. A longer line is cut so that its text
// and line end come to 32767 together: 32766 + 1 with LF, 32765 + 2 with CR LF.
TEST_F(BibleTextTest, OverlongLinesAreCut) {
    const std::string longLine(40000, 'x');
    for (const std::string eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol.size());
        const QString path = Write(QStringLiteral("long.ont"), longLine + eol + Lines(WholeBible - 1, eol));
        QFile::remove(IndexOf(QStringLiteral("long.ont")));
        auto m = Open(path);
        EXPECT_EQ(m->GetVerse(1).size(), eol.size() == 1 ? 32766u : 32765u);
        // The next line still starts after the real line end, not where the cut falls. The long
        // line is verse 1, so "L1" becomes verse 2.
        EXPECT_EQ(m->GetVerse(2), "L1");
        EXPECT_EQ(m->GetVerse(WholeBible), "L31101");
    }
}

// Verses and books keep their whole-Bible numbers in a file with one testament. A verse of the
// other testament reads as empty, but a book of it throws, as does a number outside 1 to 31102 or
// a book above 66.
TEST_F(BibleTextTest, TestamentFiles) {
    auto nt = Open(Write(QStringLiteral("b.nt"), Lines(NewTestament)));
    EXPECT_EQ(nt->GetKind(), bkNewTestament);
    EXPECT_EQ(nt->GetVerse(23145), "");
    EXPECT_EQ(nt->GetVerse(1), "");
    EXPECT_EQ(nt->GetVerse(23146), "L1"); // Matthew 1:1
    EXPECT_EQ(nt->GetVerse(WholeBible), "L7957");
    EXPECT_EQ(nt->LoadBook(40)->Text().substr(0, 6), "L1\nL2\n");
    EXPECT_THROW(nt->LoadBook(39), ERangeError);
    // The same layout as for a whole Bible: 22 + 6 * 7957 = 47764, and 22 + 6 * 23145 = 138892 for
    // the Old Testament below.
    EXPECT_EQ(ReadFileBytes(IndexOf(QStringLiteral("b.nt"))).size(), 47764u);

    auto ot = Open(Write(QStringLiteral("b.ot"), Lines(OldTestament)));
    EXPECT_EQ(ot->GetKind(), bkOldTestament);
    EXPECT_EQ(ot->GetVerse(OldTestament), "L23145");
    EXPECT_EQ(ot->GetVerse(23146), "");
    EXPECT_THROW(ot->LoadBook(40), ERangeError);
    EXPECT_EQ(ReadFileBytes(IndexOf(QStringLiteral("b.ot"))).size(), 138892u);

    EXPECT_THROW(ot->GetVerse(0), ERangeError);
    EXPECT_THROW(ot->GetVerse(WholeBible + 1), ERangeError);
    EXPECT_THROW(ot->LoadBook(67), ERangeError);
}

TEST_F(BibleTextTest, EmptyVersesAndBookBoundaries) {
    std::string text = Lines(WholeBible);
    // Verse 2 (Genesis 1:2) empty.
    text.replace(text.find("\nL2\n"), 4, "\n\n");
    auto m = Open(Write(QStringLiteral("e.ont"), text));
    EXPECT_EQ(m->GetVerse(2), "");
    EXPECT_EQ(m->GetVerse(1533), "L1533"); // Genesis 50:26, the book's last verse
    EXPECT_EQ(m->GetVerse(1534), "L1534"); // Exodus 1:1
    // Going back over the boundary must give the first book again, not the text of the book read
    // last.
    EXPECT_EQ(m->GetVerse(1533), "L1533");
}

// Opened from its cached index, a text is read verse by verse at first and
// whole later: every verse reads the same either way, and a text cut short
// since the open is reported by the first read that misses its bytes.
TEST_F(BibleTextTest, VersesReadTheSameBeforeAndAfterTheWholeTextIsRead) {
    std::string text = Lines(WholeBible);
    text.replace(text.find("\nL2\n"), 4, "\n\n");
    const QString path = Write(QStringLiteral("w.ont"), text);
    // This open builds the index and lets the module go; the next one finds the index current,
    // which is the state where verses are read one by one.
    ASSERT_TRUE(Open(path)->IndexRebuilt());
    auto m = Open(path);
    ASSERT_FALSE(m->IndexRebuilt());
    const std::vector<int> verses = {1, 2, 1533, 1534, 23145, 23146, 31102};
    // 700 reads in all, to take the module past the change to the whole text. The loop does not
    // depend on the read at which that happens.
    for (int round = 0; round < 100; ++round)
        for (const int verse : verses)
            ASSERT_EQ(m->GetVerse(verse), verse == 2 ? "" : "L" + std::to_string(verse)) << round << ' ' << verse;

    // Opened before the cut, because an open after it would find another size than the one
    // indexed.
    auto cut = Open(path);
    ASSERT_TRUE(QFile::resize(path, qint64(text.size() / 2)));
    // Verse 1 lies in the half that is left, and verse 31102 in the half that is gone.
    EXPECT_EQ(cut->GetVerse(1), "L1");
    EXPECT_THROW(cut->GetVerse(31102), EFileError);
    // Once the whole text is read, the cut is reported whatever the verse.
    bool reported = false;
    // The bytes of verse 1 are still there, so an error here can only come from reading the whole
    // text. The loop ends at the first one.
    for (int i = 0; i < 300 && !reported; ++i)
        try {
            cut->GetVerse(1);
        } catch (const EFileError&) {
            reported = true;
        }
    EXPECT_TRUE(reported);
}

// Small buffers come from the heap, large ones are mapped on their own
// around an aligned stretch: every byte asked for is there, and the
// memory is given back whole (the sanitizers and a second round see to it).
TEST(TextBufferTest, EverySizeHoldsItsBytes) {
    for (int round = 0; round < 2; ++round)
        for (const size_t size : {size_t(0), size_t(1), size_t(300'000), size_t(1) << 20, (size_t(2) << 20) + 1,
                                  size_t(7'100'000)}) {
            TTextBuffer buffer = MakeTextBuffer(size);
            // A size of 0 must give a pointer too.
            ASSERT_NE(buffer.get(), nullptr) << size;
            // A step just under 4096 touches every 4 KiB page, and the remainder by 251 gives
            // neighbouring samples different values.
            for (size_t i = 0; i < size; i += 4093)
                buffer[i] = char(i % 251);
            if (size > 0)
                buffer[size - 1] = 'z';
            // Stops before the last byte, which now holds 'z' instead of the pattern. For size 1
            // it checks nothing, and the line after it checks the 'z'.
            for (size_t i = 0; i + 1 < size; i += 4093)
                ASSERT_EQ(buffer[i], char(i % 251)) << size << ' ' << i;
            if (size > 0) {
                EXPECT_EQ(buffer[size - 1], 'z') << size;
            }
        }
}

// A book handed out stays as it was while its holder keeps it, however
// many books are read after it.
TEST_F(BibleTextTest, BooksHeldOutliveTheCache) {
    auto m = Open(Write(QStringLiteral("h.ont"), Lines(WholeBible)));
    const std::shared_ptr<const TBookBytes> genesis = m->LoadBook(1);
    // A copy of the bytes: comparing the held text with itself would not show a buffer that was
    // used again for another book.
    const std::string copy(genesis->Text());
    for (int book = 2; book <= 20; ++book)
        EXPECT_EQ(m->LoadBook(book)->Text().substr(0, 1), "L") << book;
    EXPECT_EQ(genesis->Text(), copy);
    EXPECT_EQ(genesis->Text().substr(0, 6), "L1\nL2\n");
    // Its verses read from the book itself.
    EXPECT_EQ(genesis->FirstVerse(), 1);
    EXPECT_EQ(genesis->LastVerse(), 1533);
    EXPECT_EQ(genesis->Verse(2), "L2");
    EXPECT_EQ(genesis->Verse(1533), "L1533");
    // A verse outside the book is empty, not an error.
    EXPECT_EQ(genesis->Verse(1534), "");
    EXPECT_EQ(m->GetVerse(1533), "L1533");
}

// The open converts the file on disk, not just its bytes in memory: afterwards the text itself
// starts with the UTF-8 mark. Both byte orders must give the same verses.
TEST_F(BibleTextTest, Utf16FilesAreRewrittenAsUtf8) {
    // "é" and U+1D11E (a surrogate pair) in the first verse.
    const std::u16string first = u"\u00E9\U0001D11E";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        std::u16string wide = u"\uFEFF" + first + u"\n";
        // Drops "L1\n", whose place the special first verse takes. What is left is plain ASCII, so
        // each byte widens to one UTF-16 unit.
        const std::string rest = Lines(WholeBible).substr(3);
        wide += std::u16string(rest.begin(), rest.end());
        std::string bytes;
        for (char16_t c : wide) {
            const char lo = char(c & 0xFF), hi = char(c >> 8);
            bytes += bigEndian ? hi : lo;
            bytes += bigEndian ? lo : hi;
        }
        const QString path = Write(QStringLiteral("u.ont"), bytes);
        QFile::remove(IndexOf(QStringLiteral("u.ont")));
        auto m = Open(path);
        EXPECT_TRUE(m->IsUtf8());
        EXPECT_EQ(m->GetVerse(1), "\xC3\xA9\xF0\x9D\x84\x9E");
        EXPECT_EQ(m->GetVerse(2), "L2");
        EXPECT_EQ(ReadFileBytes(path).substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("u.ont*")}, QDir::Files),
                  (QStringList{QStringLiteral("u.ont"), QStringLiteral("u.ont.idx")})); // no temporary left
    }
}

TEST_F(BibleTextTest, Utf16ConversionToAnotherFile) {
    // The length is given because the text holds NUL bytes. The literal is split because the "a"
    // would otherwise be read as another digit of the escape before it.
    const QString le = Write(QStringLiteral("le.txt"), std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE", 8));
    const QString plain = Write(QStringLiteral("plain.txt"), "abc");
    const QString tiny = Write(QStringLiteral("tiny.txt"), "a");
    const QString out = dir.filePath(QStringLiteral("out.txt"));

    EXPECT_TRUE(ConvertUtf16FileToUtf8(le, out));
    EXPECT_EQ(ReadFileBytes(out), "a\xF0\x9F\x98\x80"); // no mark; U+1F600 in four bytes
    // A text without a UTF-16 mark is copied as it is, and converting it in place leaves it
    // unchanged.
    EXPECT_TRUE(ConvertUtf16FileToUtf8(plain, out));
    EXPECT_EQ(ReadFileBytes(out), "abc");
    EXPECT_TRUE(ConvertUtf16FileToUtf8(plain, QString()));
    EXPECT_EQ(ReadFileBytes(plain), "abc");
    // One byte is too short to hold a mark; like a missing file, it gives false and no exception.
    EXPECT_FALSE(ConvertUtf16FileToUtf8(tiny, QString()));
    EXPECT_FALSE(ConvertUtf16FileToUtf8(dir.filePath(QStringLiteral("missing")), QString()));

    // A lone surrogate becomes U+FFFD.
    const QString lone = Write(QStringLiteral("lone.txt"), std::string("\xFF\xFE\x00\xD8" "b\0", 6));
    // Converted in place, the file gets the UTF-8 mark, unlike the separate output above.
    EXPECT_TRUE(ConvertUtf16FileToUtf8(lone, QString()));
    EXPECT_EQ(ReadFileBytes(lone), "\xEF\xBB\xBF\xEF\xBF\xBD" "b");
}

// An index stays current while the size of the text is the same and its time differs by no more
// than two seconds. The notification counts the builds: one at first, one for the time and one for
// the size.
TEST_F(BibleTextTest, StaleIndexesAreRebuilt) {
    const QString path = Write(QStringLiteral("s.ont"), Lines(WholeBible));
    const QDateTime t0(QDate(2024, 1, 1), QTime(12, 0, 0), QTimeZone::utc());
    SetTime(path, t0);
    int builds = 0;
    auto open = [&] {
        return TBibleModule(path, true, [&](TBibleModule&) { ++builds; }, IndexOf(QStringLiteral("s.ont")))
            .IndexRebuilt();
    };
    EXPECT_TRUE(open());
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(open());
    EXPECT_EQ(builds, 1);

    SetTime(path, t0.addSecs(2)); // one DOS unit
    EXPECT_FALSE(open());
    // Four seconds from the time in the index. The open at two seconds must not have moved that
    // time forward, or this would again be only two away.
    SetTime(path, t0.addSecs(4));
    EXPECT_TRUE(open());

    WriteFileAtomically(path, Lines(WholeBible) + "x=1\n");
    SetTime(path, t0.addSecs(4)); // same time, other size
    EXPECT_TRUE(open());
    EXPECT_FALSE(open());
    EXPECT_EQ(builds, 3);
}

// Each case changes a good index in one way and leaves the text alone, so only the checks of the
// index itself can notice. The rebuild must give back the good index byte for byte.
TEST_F(BibleTextTest, DamagedOrHostileIndexesAreRebuilt) {
    const QString path = Write(QStringLiteral("h.ont"), Lines(WholeBible) + "about=x\n");
    const QString index = IndexOf(QStringLiteral("h.ont"));
    Open(path);
    const std::string good = ReadFileBytes(index);
    auto entryAt = [](int line) { return size_t(22 + 6 * (line - 1)); };
    // Works on a copy, so the good index stays intact for the other cases.
    auto setOffset = [&](std::string s, int line, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[entryAt(line) + size_t(i)] = char((v >> (8 * i)) & 0xFF);
        return s;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"other magic", "X" + good.substr(1)},
        {"version 4", good.substr(0, 9) + '\x04' + good.substr(10)},
        {"other kind", good.substr(0, 11) + '\x01' + good.substr(12)},
        {"truncated", good.substr(0, good.size() - 6)},
        {"longer", good + "xxxxxx"},
        {"empty", ""},
        {"offsets out of order", setOffset(good, 100, 10)},
        {"last line past the end", setOffset(good, WholeBible, 0x7FFFFFF0)},
        {"first line not at the start", setOffset(good, 1, 1)},
        {"length past the next line", good.substr(0, entryAt(5) + 4) + "\xFF\x7F" + good.substr(entryAt(5) + 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileAtomically(index, c.bytes);
        auto m = Open(path);
        EXPECT_TRUE(m->IndexRebuilt());
        EXPECT_EQ(m->GetVerse(5), "L5");
        EXPECT_EQ(m->GetTrailingProperties(), "about=x\n");
        EXPECT_EQ(ReadFileBytes(index), good);
    }
}

TEST_F(BibleTextTest, TooFewLines) {
    const struct {
        const char* name;
        std::string text;
        // The last line counted, with or without a line end of its own; 0 for an empty text.
        int lastLine;
    } cases[] = {
        {"LF", Lines(WholeBible - 1), WholeBible - 1},
        {"no final LF", Lines(WholeBible - 1, "\n", false), WholeBible - 1},
        {"UTF-8 mark", "\xEF\xBB\xBF" + Lines(WholeBible - 1), WholeBible - 1},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QStringLiteral("few.ont"), c.text);
        // Stands in for an earlier index: a refused text must not overwrite or remove it.
        WriteFileAtomically(IndexOf(QStringLiteral("few.ont")), "old");
        try {
            Open(path);
            ADD_FAILURE() << "no exception";
        } catch (const EBibleTextError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The file is not a Bible text: it ends after line %1.").arg(c.lastLine));
        }
        EXPECT_EQ(ReadFileBytes(IndexOf(QStringLiteral("few.ont"))), "old");
    }
    EXPECT_THROW(Open(dir.filePath(QStringLiteral("missing.ont"))), EFOpenError);
}

// Bytes that no Bible text holds in its verse lines: the file is refused
// with the line, before any index is written.
TEST_F(BibleTextTest, UnreadableTextIsRefused) {
    std::string noise(200000, '\0');
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat after a few steps.
        // The unsigned arithmetic wraps by definition.
        c = char(seed >> 16);
    }
    auto withLine = [](int line, const std::string& bytes, bool utf8) {
        std::string text = (utf8 ? "\xEF\xBB\xBF" : "") + Lines(NewTestament);
        size_t start = utf8 ? 3 : 0;
        for (int i = 1; i < line; ++i)
            start = text.find('\n', start) + 1;
        return text.replace(start, text.find('\n', start) - start, bytes);
    };
    // The noise without a mark gets 7957 line feeds behind it, so it is refused for its bytes and
    // not for too few lines. Bytes above 127 are letters in a text without a mark, but must form
    // valid UTF-8 after one. What follows the verse lines is not checked.
    const struct {
        const char* name;
        std::string text;
        int line; // 0: the text is read
    } cases[] = {
        {"random bytes after a UTF-8 mark", "\xEF\xBB\xBF" + noise, 1},
        {"random bytes without a mark", noise + std::string(NewTestament, '\n'), 1},
        {"a NUL in a verse", withLine(7, std::string("a\0b", 3), false), 7},
        {"an escape sequence", withLine(3, "\x1B[2J", false), 3},
        {"a cut UTF-8 sequence", withLine(5, "caf\xC3", true), 5},
        {"an overlong UTF-8 form", withLine(9, "\xC0\xAF", true), 9},
        {"a UTF-16 surrogate in UTF-8", withLine(2, "\xED\xA0\x80", true), 2},
        {"code-page letters without a mark", withLine(4, "caf\xE9\tna\xEFve\r", false), 0},
        {"UTF-8 letters", withLine(4, "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80", true), 0},
        {"anything after the verse lines", Lines(NewTestament) + std::string("x\0\x01", 3), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QStringLiteral("damaged.nt"), c.text);
        // Removed first, so that its absence after a refusal shows that none was written.
        QFile::remove(IndexOf(QStringLiteral("damaged.nt")));
        if (c.line == 0) {
            EXPECT_NO_THROW(Open(path));
            continue;
        }
        try {
            Open(path);
            ADD_FAILURE() << "no exception";
        } catch (const EBibleTextError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The file is not a Bible text: line %1 is not readable text.").arg(c.line));
        }
        EXPECT_FALSE(QFileInfo::exists(IndexOf(QStringLiteral("damaged.nt"))));
    }
}

// A UTF-16 text whose UTF-8 form cannot be written is not indexed as
// 8-bit text.
TEST_F(BibleTextTest, FailedUtf16RewriteStopsTheBuild) {
    std::string text = "\xFF\xFE";
    // The ASCII text widened to UTF-16, low byte first. As UTF-8 it would take 146645 bytes with
    // its mark, more than the limit below allows.
    for (const char c : Lines(NewTestament) + "about=" + std::string(100000, 'x') + "\n") {
        text += c;
        text += '\0';
    }
    const QString path = Write(QStringLiteral("w.nt"), text);
    std::string error;
    {
        // Room for the index (47 764 bytes), none for the UTF-8 text.
        FileSizeLimit limit(120000);
        try {
            Open(path);
        } catch (const EFileError& e) {
            error = e.what();
        }
    }
    // The error has to name both the encoding and the file, and the UTF-16 text has to be whole
    // afterwards.
    EXPECT_NE(error.find("UTF-16"), std::string::npos) << error;
    EXPECT_NE(error.find(QFile::encodeName(path).toStdString()), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(path), text);
    EXPECT_FALSE(QFileInfo::exists(IndexOf(QStringLiteral("w.nt"))));
}

// The index holds sizes and offsets in 32 bits. (The file is sparse: no
// disk space is used.)
TEST_F(BibleTextTest, TextTooLargeForTheIndexIsRefused) {
    const QString path = Write(QStringLiteral("big.nt"), Lines(NewTestament));
    // One byte more than a signed 32-bit number holds. The cast comes before the addition, which
    // would overflow in 32 bits.
    ASSERT_TRUE(QFile::resize(path, qint64(INT32_MAX) + 1));
    WriteFileAtomically(IndexOf(QStringLiteral("big.nt")), "old");
    try {
        Open(path);
        ADD_FAILURE() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The Bible file \"%1\" is too large (2147483648 bytes; at most 2147483647)")
                                   .arg(path));
    }
    EXPECT_EQ(ReadFileBytes(IndexOf(QStringLiteral("big.nt"))), "old");
}

// Names are matched without regard to case, and the CR before a line feed is not part of the
// value. The charset decides how the bytes are read only in a text without a UTF-8 mark; a missing
// property is empty.
TEST_F(BibleTextTest, PropertiesInTheFilesEncoding) {
    // "А" (U+0410) is C0 in code page 1251 (charset 204).
    auto ansi = Open(Write(QStringLiteral("p.ont"), Lines(WholeBible) + "Short.Title=\xC0\r\ncharset=204\r\nabout =no\n"));
    EXPECT_EQ(ansi->GetProperty(QStringLiteral("short.title")), QStringLiteral("\u0410"));
    EXPECT_EQ(ansi->GetProperty(QStringLiteral("charset")), QStringLiteral("204"));
    EXPECT_EQ(ansi->GetProperty(QStringLiteral("about")), QString()); // "about " is another name
    EXPECT_EQ(ansi->GetProperty(QStringLiteral("lang")), QString());

    auto utf8 = Open(Write(QStringLiteral("q.ont"), "\xEF\xBB\xBF" + Lines(WholeBible) + "short.title=\xD0\x90\ncharset=204\n"));
    EXPECT_EQ(utf8->GetProperty(QStringLiteral("short.title")), QStringLiteral("\u0410"));
}

using BibleCacheTest = ProgramFixture;

// Prepared index files: written beside a Bible, then placed in the cache
// folder, where the next lookup adopts them; a damaged one is rebuilt.
TEST_F(BibleCacheTest, PreparedIndexFiles) {
    Write(Program(QStringLiteral("compact")), "");
    Start();
    const QString bible = Program(QStringLiteral("Bibles/k.ont"));
    // The title before the first verse gives the text a row for the side index; the second text
    // has none.
    Write(bible, "<TS>Start<Ts>" + Lines(WholeBible));
    const QString out3 = bible + QStringLiteral(".pre.idx3");
    // An old side index in the way must be replaced, not kept.
    Write(out3, "stale");
    const QString out = WritePreparedIndexFiles(bible, QString());
    EXPECT_EQ(out, bible + QStringLiteral(".pre.idx"));
    const QString cached = MakeCacheFileName(bible, QStringLiteral(".idx"));
    EXPECT_TRUE(cached.startsWith(Program(QStringLiteral("Cache/"))));
    EXPECT_EQ(Read(out), Read(cached));
    EXPECT_EQ(Read(out3), Read(MakeCacheFileName(bible, QStringLiteral(".idx3"))));

    // A text without side-index rows leaves no side index to pair with; the
    // rebuild takes the old text's other caches along.
    Write(bible, Lines(WholeBible));
    const QString letters = MakeCacheFileName(bible, QStringLiteral(".ltrs.bin"));
    Write(letters, "stale");
    WritePreparedIndexFiles(bible, QString());
    EXPECT_FALSE(QFileInfo::exists(out3));
    EXPECT_FALSE(QFileInfo::exists(letters));
    const std::string index = Read(cached);
    EXPECT_EQ(Read(out), index);

    const QString prepared = Program(QStringLiteral("Cache/k.ont.pre.idx"));
    std::string hostile = index;
    // The last entry takes the final six bytes, so the third from the end is the top byte of its
    // offset, which now exceeds two billion.
    hostile[hostile.size() - 3] = '\x7F'; // the last verse far past the end of the file
    const struct {
        const char* name;
        std::string bytes;
        bool rebuilt;
    } cases[] = {{"sound", index, false}, {"hostile", hostile, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the prepared copy as the only index there is to take.
        QFile::remove(cached);
        Write(prepared, c.bytes);
        TBibleModule m(bible, true);
        EXPECT_EQ(m.IndexPath(), cached);
        EXPECT_EQ(m.IndexRebuilt(), c.rebuilt);
        // The copy is gone whether it was taken or found damaged, and both ways the cache ends
        // with the same index.
        EXPECT_FALSE(QFileInfo::exists(prepared));
        EXPECT_EQ(m.GetVerse(WholeBible), "L31102");
        EXPECT_EQ(Read(cached), index);
    }

    try {
        WritePreparedIndexFiles(Program(QStringLiteral("none.ont")), QString());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File does not exist: ") + Program(QStringLiteral("none.ont")));
    }
}

// Bytes can be given back only within the buffer. After two reads even one is refused, and the
// position stays where it was; after three, two can go back. The peek at 'd' does not count as
// read, so going back two from three gives 'b' next.
TEST_F(BibleTextTest, BufferedStreamPushBack) {
    const QString path = Write(QStringLiteral("s.bin"), "abcdefgh");
    TBufFileStream s(path);
    uint8_t b = 0;
    ASSERT_TRUE(s.ReadByte(b));
    ASSERT_TRUE(s.ReadByte(b));
    try {
        s.PushBack(1); // only from the fourth byte of a buffer on
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Cannot push back 1 chars to stream");
    }
    ASSERT_TRUE(s.ReadByte(b));
    ASSERT_TRUE(s.ReadByte(b, true));
    EXPECT_EQ(b, 'd');
    EXPECT_EQ(s.Consumed(), 3);
    s.PushBack(2);
    ASSERT_TRUE(s.ReadByte(b));
    EXPECT_EQ(b, 'b');
    ASSERT_TRUE(s.ReadByte(b));
    ASSERT_TRUE(s.ReadByte(b));
    // Only four bytes have been read by now.
    EXPECT_THROW(s.PushBack(5), EInvalidOperation); // before the buffer's start
}

} // namespace
