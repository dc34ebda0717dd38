#include "store/BibleListing.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"
#include "store/BibleTextCheck.h"
#include "store/TBibleProperties.h"
#include "tests/store/VolumeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>


namespace {

class BibleListingTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
    }

    QString CachePath(const QString& text) const { return MakeCacheFileName(text, QStringLiteral(".list")); }
    // What the checks say of a New Testament text; empty when it passes.
    static QString ChecksMessage(const QString& path) {
        try {
            CheckBibleText(path, NewTestamentLines);
        } catch (const EBibleTextError& e) {
            return e.Message();
        }
        return {};
    }
};

// The lines of a block that reading the properties takes, in order: two
// blocks that agree on them say the same.
std::vector<std::string> LinesRead(const std::string& block) {
    std::vector<std::string> lines;
    for (std::string& line : TBibleProperties::SplitPropertyLines(block))
        if (TBibleProperties::LineUse(line) != TBibleProperties::TLineUse::None)
            lines.push_back(std::move(line));
    return lines;
}

// The block the listing finds (read from the end of the text where that
// shows it beyond doubt, else after counting the lines) says what the one
// the line index places after the last verse line says, whatever the line
// ends and whatever the block holds.
TEST_F(BibleListingTest, FindsTheBlockTheLineIndexFinds) {
    const std::string longLine(40000, 'x');
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"line feeds", BibleText(NewTestamentLines, {}, "short.title=LF\norder=2\n")},
        {"no mark", BibleText(NewTestamentLines, {}, "short.title=Plain\n", false)},
        {"CR LF", [] {
             std::string text = "\xEF\xBB\xBF";
             for (int line = 1; line <= NewTestamentLines; ++line)
                 text += "v" + std::to_string(line) + "\r\n";
             return text + "short.title=CRLF\r\nid=x\r\n";
         }()},
        {"no block", BibleText(NewTestamentLines)},
        {"last line ends the file", BibleText(NewTestamentLines).substr(0, BibleText(NewTestamentLines).size() - 1)},
        {"several reads", [] {
             std::string text = "\xEF\xBB\xBF";
             for (int line = 1; line <= NewTestamentLines; ++line)
                 text += "v" + std::to_string(line) + std::string(size_t(line % 97), 'x') + "\n";
             return text + "short.title=Long text\n";
         }()},
        {"a last line longer than an index entry holds",
         BibleText(NewTestamentLines, {{NewTestamentLines, longLine}}, "short.title=Long\n")},
        {"empty lines around the block", BibleText(NewTestamentLines, {}, "\n\nshort.title=E\n\norder=3\n\n")},
        {"keys nothing reads", BibleText(NewTestamentLines, {}, "copyright=none\nshort.title=K\nsource=x\n")},
        {"a line without a key between properties", BibleText(NewTestamentLines, {}, "short.title=A\n# note\nid=a\n")},
        {"continued values", BibleText(NewTestamentLines, {}, "about=one\\\ntwo\\\n\nthree\nid=c\n")},
        {"rules", BibleText(NewTestamentLines, {}, "tag.rule1=a b c\nverse.rule=\"x\" \"y\"\nT=z\n")},
        {"a verse before the block that looks like a property",
         BibleText(NewTestamentLines, {{NewTestamentLines - 3, "order=5"}}, "short.title=V\n")},
        {"a verse that ends in a backslash", BibleText(NewTestamentLines, {{NewTestamentLines, "v\\"}}, "id=b\n")},
        {"a block longer than the first read",
         BibleText(NewTestamentLines, {}, "about=" + std::string(100000, 'a') + "\nshort.title=Big\n")},
        {"a lone carriage return", BibleText(NewTestamentLines, {}, "short.title=R\rid=r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteBible(QStringLiteral("t.nt"), c.text);
        QFile::remove(CachePath(path));
        const TBibleListing listing = ReadBibleListing(path);
        TBibleModule module(path, true, {}, Program(QStringLiteral("t.idx")));
        EXPECT_EQ(LinesRead(listing.Properties), LinesRead(module.GetTrailingProperties()));
        EXPECT_EQ(listing.Utf8, module.IsUtf8());
        EXPECT_FALSE(listing.Utf16);
        QFile::remove(Program(QStringLiteral("t.idx")));
    }
}

// The next start reads the listing from the cache, until the text changes.
TEST_F(BibleListingTest, CacheServesUntilTheTextChanges) {
    const QString path = WriteBible(QStringLiteral("c.nt"), BibleText(NewTestamentLines, {}, "short.title=One\n"));
    EXPECT_EQ(ReadBibleListing(path).Properties, "short.title=One\n");
    ASSERT_TRUE(QFileInfo::exists(CachePath(path)));

    // Same size and time: the cache is taken as it stands.
    std::string cache = Read(CachePath(path));
    const size_t at = cache.find("One");
    ASSERT_NE(at, std::string::npos);
    cache.replace(at, 3, "Two");
    Write(CachePath(path), cache);
    EXPECT_EQ(ReadBibleListing(path).Properties, "short.title=Two\n");

    // A text of another size: counted again.
    Write(path, BibleText(NewTestamentLines, {}, "short.title=Three\n"));
    EXPECT_EQ(ReadBibleListing(path).Properties, "short.title=Three\n");
    // A damaged cache: counted again.
    Write(CachePath(path), "OVLIST\1");
    EXPECT_EQ(ReadBibleListing(path).Properties, "short.title=Three\n");
}

// A cache that is damaged, or no file at all, is passed over: the text is
// counted again and nothing is lost.
TEST_F(BibleListingTest, DamagedCachesAreCountedAgain) {
    const QString path = WriteBible(QStringLiteral("d.nt"), BibleText(NewTestamentLines, {}, "short.title=Kept\n"));
    ReadBibleListing(path);
    const std::string good = Read(CachePath(path));
    constexpr size_t HeaderSize = 24;
    ASSERT_EQ(good.substr(HeaderSize), "short.title=Kept\n");
    // A block of the given bytes under the good header, its length field
    // made to match.
    const auto withBlock = [&good](const std::string& block) {
        std::string cache = good.substr(0, HeaderSize) + block;
        for (int i = 0; i < 4; ++i)
            cache[20 + size_t(i)] = char((block.size() >> (8 * i)) & 0xFF);
        return cache;
    };
    const struct {
        const char* name;
        std::string cache;
    } cases[] = {
        {"another version", std::string(good).replace(6, 1, "\2")},
        {"a flag that is no flag", std::string(good).replace(7, 1, "\2")},
        {"cut in its block", good.substr(0, good.size() - 1)},
        {"longer than its block", good + "x"},
        {"a block larger than the text", withBlock(std::string(size_t(QFileInfo(path).size()) + 1, 'x'))},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(CachePath(path), c.cache);
        EXPECT_EQ(ReadBibleListing(path).Properties, "short.title=Kept\n");
        EXPECT_EQ(Read(CachePath(path)), good);
    }

    // A folder in the cache's place: counted, and the cache not written.
    QFile::remove(CachePath(path));
    ASSERT_TRUE(QDir().mkpath(CachePath(path)));
    EXPECT_EQ(ReadBibleListing(path).Properties, "short.title=Kept\n");
    EXPECT_TRUE(QFileInfo(CachePath(path)).isDir());
    QDir(CachePath(path)).removeRecursively();
}

// Where the line index that the first open would use is current for the
// text, the block is read where that index places it, as the open will read
// it: a prepared copy before the cache file, and neither moved. The text
// here keeps its size and time but gained a line at its start, so a count
// would place the block one line earlier.
TEST_F(BibleListingTest, ACurrentLineIndexPlacesTheBlock) {
    const std::string indexed = BibleText(NewTestamentLines, {}, "short.title=Indexed\n");
    std::string shifted = indexed;
    ASSERT_EQ(shifted.substr(3, 3), "v1\n");
    shifted.replace(3, 3, "\n\n1");
    const std::string counted = "v" + std::to_string(NewTestamentLines) + "\nshort.title=Indexed\n";
    enum class Index { Cached, Prepared, DamagedPrepared };
    const struct {
        const char* name;
        Index index;
        std::string block;
    } cases[] = {
        {"the cache file", Index::Cached, "short.title=Indexed\n"},
        {"a prepared copy", Index::Prepared, "short.title=Indexed\n"},
        // The open adopts the copy, finds it damaged and indexes the text;
        // the listing reads the end of the text, which says the same.
        {"a damaged prepared copy beside a current cache file", Index::DamagedPrepared, counted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteBible(QStringLiteral("i.nt"), indexed);
        const QString cached = MakeCacheFileName(path, QStringLiteral(".idx"));
        const QString prepared = PreparedCacheFileName(path, QStringLiteral(".idx"));
        QFile::remove(cached);
        QFile::remove(prepared);
        QFile::remove(CachePath(path));
        if (c.index != Index::Prepared)
            TBibleModule(path, true);
        if (c.index != Index::Cached)
            TBibleModule(path, false).BuildIndex(prepared);
        if (c.index == Index::DamagedPrepared)
            Write(prepared, Read(prepared).substr(0, 100));
        const QDateTime time = QFileInfo(path).lastModified();
        Write(path, shifted);
        SetTime(path, time);

        const TBibleListing listing = ReadBibleListing(path);
        if (c.index == Index::DamagedPrepared)
            EXPECT_EQ(LinesRead(listing.Properties), LinesRead(c.block));
        else
            EXPECT_EQ(listing.Properties, c.block);
        EXPECT_TRUE(listing.Utf8);
        EXPECT_EQ(QFileInfo::exists(prepared), c.index != Index::Cached);
        EXPECT_EQ(QFileInfo::exists(cached), c.index != Index::Prepared);
        EXPECT_EQ(TBibleModule(path, true).GetTrailingProperties(), c.block);
    }
}

// A text that is cut or unreadable is listed from its end, as any other;
// its first use finds it damaged and says so as the checks do, every time,
// and the file stays as it was.
TEST_F(BibleListingTest, DamagedTextsAreFoundAtTheirFirstUse) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut", BibleText(NewTestamentLines).substr(0, 20000) + "\nshort.title=Cut\n"},
        {"unreadable", BibleText(NewTestamentLines, {{2, "v\x01"}}, "short.title=Bad\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteBible(QStringLiteral("s.nt"), c.text);
        const QString expected = ChecksMessage(path);
        ASSERT_FALSE(expected.isEmpty());
        TBibleListing listing;
        ASSERT_NO_THROW(listing = ReadBibleListing(path));
        TVolume volume(path, listing, {});
        EXPECT_EQ(volume.ShortTitle().toStdString(), c.name == std::string("cut") ? "Cut" : "Bad");
        for (int use = 0; use < 2; ++use) {
            try {
                volume.GetVerseText(23146); // Matthew 1:1
                ADD_FAILURE() << "no exception";
            } catch (const EVolumeOpenError& e) {
                EXPECT_TRUE(e.Message().contains(expected)) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
            }
        }
        EXPECT_EQ(ReadFileBytes(path), c.text);
    }
}

// A text too short for the line feeds of its verse lines is counted at
// once, and refused as the checks refuse it; one that is not there cannot
// be listed.
TEST_F(BibleListingTest, ShortTextsAreRefusedAsTheChecksRefuseThem) {
    for (const std::string& text : {std::string(), BibleText(NewTestamentLines).substr(0, 3000),
                                    std::string("\xEF\xBB\xBFv1\nv\x01\n")}) {
        SCOPED_TRACE(text);
        const QString path = WriteBible(QStringLiteral("s.nt"), text);
        const QString expected = ChecksMessage(path);
        ASSERT_FALSE(expected.isEmpty());
        try {
            ReadBibleListing(path);
            ADD_FAILURE() << "no exception";
        } catch (const EBibleTextError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
        EXPECT_FALSE(QFileInfo::exists(CachePath(path)));
    }
    EXPECT_THROW(ReadBibleListing(Program(QStringLiteral("Bibles/none.nt"))), EFileError);
    // A UTF-16 text is only flagged: it is opened, and rewritten, at once.
    const QString wide = WriteBible(QStringLiteral("w.nt"), std::string("\xFF\xFEv\0\n\0", 6));
    EXPECT_TRUE(ReadBibleListing(wide).Utf16);
}

// A last verse line that reads as a property cannot be told from the block
// by its end: the listing takes it for one until the Bible's first open,
// which lists the text as indexed for the next start.
TEST_F(BibleListingTest, TheFirstOpenListsTheTextAsIndexed) {
    const QString path =
        WriteBible(QStringLiteral("p.nt"), BibleText(NewTestamentLines, {{NewTestamentLines, "id=verse"}}, "short.title=P\n"));
    const TBibleListing guessed = ReadBibleListing(path);
    EXPECT_EQ(LinesRead(guessed.Properties), (std::vector<std::string>{"id=verse", "short.title=P"}));
    TVolume(path, guessed, {}).Open();
    EXPECT_EQ(LinesRead(ReadBibleListing(path).Properties), std::vector<std::string>{"short.title=P"});
}

} // namespace
