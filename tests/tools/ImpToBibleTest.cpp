// The sample-Bible tool's reader of the export: damaged exports end in the
// tool's own error, never in a library exception.

#include "ImpToBible.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A footnote stands at the word it follows, with the blank after it.
TEST(OsisToTags, NotesFollowTheirWord) {
    // The blank before a note goes, and one blank stands after it if text follows. In "said, "
    // with the note directly before "next", the blank moves behind the note, so the words do not
    // run together; at the end of the text it is dropped. Two notes in a row stand without a blank
    // between them, and a blank inside the closing quote goes as well.
    const std::pair<const char*, const char*> cases[] = {
        {"word<note placement=\"foot\">a note</note> next", "word<RF>a note<Rf> next"},
        {"earth.</q> <note placement=\"foot\">or, land.</note> And", "earth.<RF>or, land.<Rf> And"},
        {"said, <note placement=\"foot\">n</note>next", "said,<RF>n<Rf> next"},
        {"end. <note placement=\"foot\">n</note>", "end.<RF>n<Rf>"},
        {"a <note placement=\"foot\">one</note> <note placement=\"foot\">two</note> b",
         "a<RF>one<Rf><RF>two<Rf> b"},
        {"<q who=\"Jesus\">a cause </q> <note placement=\"foot\">NU omits</note> will",
         "<FR>a cause<Fr><RF>NU omits<Rf> will"},
    };
    for (const auto& [osis, tags] : cases)
        EXPECT_EQ(OsisToTags(osis, false), tags) << osis;
}

TEST(ImpToVerseLines, DamagedExportsAreTheToolsClearError) {
    // The message is only a part of the expected error. 99999999999 is a well-formed number but
    // too large for a 32-bit int, so it tests the range rather than the digits.
    const struct {
        const char* name;
        std::string imp;
        const char* message;
    } cases[] = {
        {"last key without a line end", "$$$Genesis 1:1", "the export holds"},
        {"non-numeric verse", "$$$Gen 1:x\ntext\n", "not a verse key: $$$Gen 1:x"},
        {"non-numeric chapter", "$$$Gen x:1\ntext\n", "not a verse key: $$$Gen x:1"},
        {"number out of range", "$$$Gen 1:99999999999\n", "not a verse key"},
        {"negative verse", "$$$Gen 1:-1\n", "not a verse key"},
        {"not a key", "text\n", "expected an entry key"},
    };
    for (const auto& c : cases) {
        try {
            ImpToVerseLines(c.imp);
            // The two library exceptions derive from std::logic_error, so the handler for
            // std::runtime_error would not take them. Catching them here names the case and lets
            // the loop go on with the next one.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::out_of_range& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        } catch (const std::invalid_argument& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

} // namespace

namespace {

TEST(OsisRefToRange, VersesRangesAndWhatIsNoReference) {
    // A last verse of 0 means a single place, and verse 0 a whole chapter, as for Ps.23. What
    // cannot be resolved, such as verse 999 of John 3 or an empty string, gives the empty range
    // and no exception.
    const struct {
        const char* ref;
        TBCVR range;
    } cases[] = {
        {"John.3.16", {MakeBCV(43, 3, 16), 0}},
        {"Exod.6.16-Exod.6.20", {MakeBCV(2, 6, 16), MakeBCV(2, 6, 20)}},
        {"1John.5.20", {MakeBCV(62, 5, 20), 0}},
        {"Bible:Ps.23", {MakeBCV(19, 23, 0), 0}},
        {"Ps.34.8-Ps.34.1", {MakeBCV(19, 34, 8), 0}}, // a backward end is dropped
        {"Tob.1.1", {}},                               // no book of the versification
        {"John.x.1", {}},
        {"John.3.999", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OsisRefToRange(c.ref), c.range) << c.ref;
}

TEST(ImpVerses, BooksAreKnownByTheirNamesAndOthersLeftOut) {
    // Of the six entries four are kept: the module heading and Tobit go. Matthew 0:0 stays as the
    // book's introduction, with chapter and verse 0, and III John is found as book 64.
    const std::string imp = "$$$[ Module Heading ]\n\n$$$Malachi 4:6\nm\n$$$Tobit 1:1\nt\n"
                            "$$$Matthew 0:0\nintro\n$$$Matthew 1:1\nv\n$$$III John 1:15\nx\n";
    const std::vector<TImpVerse> verses = ImpVerses(imp);
    // Has to stop the test on a wrong count, because the loop indexes expected by the position in
    // verses, and verses[3] is read after it.
    ASSERT_EQ(verses.size(), 4u);
    const int expected[][3] = {{39, 4, 6}, {40, 0, 0}, {40, 1, 1}, {64, 1, 15}};
    for (size_t i = 0; i < verses.size(); ++i) {
        EXPECT_EQ(verses[i].Book, expected[i][0]) << i;
        EXPECT_EQ(verses[i].Chapter, expected[i][1]) << i;
        EXPECT_EQ(verses[i].Verse, expected[i][2]) << i;
    }
    EXPECT_EQ(verses[3].Text, "x\n");
}

} // namespace

namespace {

// The export handed over entry by entry as mod2imp writes it holds the same
// entries as the whole export, whatever pieces the pipe cut it into.
TEST(ExportModule, EntriesReadAsTheyComeAreTheWholeExports) {
    std::string found;
    // The names are tried as alternatives: the unknown first one is passed over, and found tells
    // which module was exported. The test needs mod2imp and the StrongsGreek module on the
    // machine.
    const std::string whole = ExportModule({"NoSuchModule", "StrongsGreek"}, "sword-dict-strongs-greek", found);
    EXPECT_EQ(found, "StrongsGreek");
    const std::vector<TImpEntry> expected = ImpEntries(whole);
    size_t count = 0;
    const std::string streamed =
        ExportModuleEntries({"StrongsGreek"}, "sword-dict-strongs-greek", [&](const TImpEntry& entry) {
            // Guards the index below. It leaves only the callback, before count grows, so surplus
            // entries show up as failures here and not in the final count, which reveals a stream
            // that ends early.
            ASSERT_LT(count, expected.size());
            EXPECT_EQ(entry.Key, expected[count].Key);
            EXPECT_EQ(entry.Text, expected[count].Text) << entry.Key;
            ++count;
        });
    EXPECT_EQ(streamed, "StrongsGreek");
    EXPECT_EQ(count, expected.size());
    // Without a lower bound, two empty exports would agree and pass.
    EXPECT_GT(count, 5000u);

    try {
        // With no module known, the callback must not run at all; the error names the modules
        // tried and the package.
        ExportModuleEntries({"NoSuchModule"}, "a package", [](const TImpEntry&) { ADD_FAILURE() << "an entry"; });
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "mod2imp knows none of the modules NoSuchModule (packages a package)");
    }
}

} // namespace
