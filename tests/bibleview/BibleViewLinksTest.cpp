/*
 * Checks the decisions behind a click in the reader by calling free functions directly, with no
 * view on screen. A link's tag and visible text go into DecideJump, which answers with a kind plus
 * a number, text or parsed link; the other tests cover address checks, file lookup beside a
 * module, finding the module of a document item, and the terms a word click sends. Table rows feed
 * the parameterised tests, while links into modules and files run against fake modules and a
 * temporary folder that are rebuilt for each test.
 */
#include "bibleview/BibleViewLinks.h"

#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/versification/ovConst.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/support/LanguageTestSupport.h"
#include "tests/support/TestVerses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace BibleViewLinks;

namespace {

// The word-click test writes its settings under this section and passes the same name to
// WordClickTerms; with two different names the defaults would be tested instead.
const QString LinksSection = QStringLiteral("view");

// ---- Following a link ------------------------------------------------------

struct JumpCase {
    // Becomes part of the test's name, so it must be unique within the table and hold nothing but
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* target;
    const char* itemText;
    // Decides between two results for _ACTIVATEONCLICK_: with the pop-up visible it is activated,
    // without it the same target falls through to a file name.
    bool popupVisible;
    TJumpKind kind;
    int number;       // chapter or verse index
    const char* text; // address or file name
};

// The rows with Jn 3:16 and John 3:16 are resolved by book name, hence the base fixture with the
// English names.
class DecideJumpTest : public EnglishBookNamesTest, public ::testing::WithParamInterface<JumpCase> {};

// All three fields are compared for each row, so a kind that carries no number or text has to
// leave them at 0 and empty.
TEST_P(DecideJumpTest, Decision) {
    const JumpCase& c = GetParam();
    const TJumpDecision jump = DecideJump(c.target, QString::fromUtf8(c.itemText), c.popupVisible, LinksSection);
    EXPECT_EQ(jump.Kind, c.kind);
    EXPECT_EQ(jump.Number, c.number);
    EXPECT_EQ(jump.Text, QString::fromUtf8(c.text));
}


// The rows pin the order of the tests as well as their results. An empty target stays None even
// though the item text is a reference, because replacing an empty tag is LinkTarget's job. A
// target starting with cmd: ends there: an unknown command is None and its reference is not
// followed. Chapter numbers run from 1 to 1189, so 0 and 1190 are refused. Flags before the bar
// and surrounding quotes are stripped from an address, and a target that matches nothing else
// comes back unchanged as a file name.
INSTANTIATE_TEST_SUITE_P(
    Targets, DecideJumpTest,
    ::testing::Values(
        JumpCase{"Empty", "", "Jn 3:16", false, TJumpKind::None, 0, ""},
        JumpCase{"AnchorInTheDocument", "#Jn 3:16", "Jn 3:16", false, TJumpKind::None, 0, ""},
        JumpCase{"FirstChapter", "cmd:viewCh:1", "", false, TJumpKind::ViewChapter, 1, ""},
        JumpCase{"LastChapter", "cmd:viewCh:1189", "", false, TJumpKind::ViewChapter, 1189, ""},
        JumpCase{"ChapterZero", "cmd:viewCh:0", "", false, TJumpKind::None, 0, ""},
        JumpCase{"ChapterPastTheBible", "cmd:viewCh:1190", "", false, TJumpKind::None, 0, ""},
        JumpCase{"ChapterNotANumber", "cmd:viewCh:x1", "", false, TJumpKind::None, 0, ""},
        JumpCase{"ParallelSelect", "cmd:parallelSelectBible", "", false, TJumpKind::ParallelSelect, 0, ""},
        JumpCase{"ScrollToTop", "cmd:scrollToTop", "", false, TJumpKind::ScrollToTop, 0, ""},
        JumpCase{"ReadingClose", "cmd:rpClose", "", false, TJumpKind::ReadingPlanClose, 0, ""},
        JumpCase{"ReadingDone", "cmd:rpDone", "", false, TJumpKind::ReadingPlanDone, 0, ""},
        JumpCase{"UnknownCommandDoesNothing", "cmd:Jn 3:16", "Jn 3:16", false, TJumpKind::None, 0, ""},
        JumpCase{"CommandsAreCaseSensitive", "CMD:rpDone", "", false, TJumpKind::File, 0, "CMD:rpDone"},
        JumpCase{"ActivatePopup", "x|_ACTIVATEONCLICK_", "", true, TJumpKind::ActivatePopup, 0, ""},
        JumpCase{"ActivateWithoutPopup", "_ACTIVATEONCLICK_", "", false, TJumpKind::File, 0, "_ACTIVATEONCLICK_"},
        JumpCase{"AddressAfterFlags", "_X_|https://example.org/a?b=1", "", false, TJumpKind::Address, 0,
                 "https://example.org/a?b=1"},
        JumpCase{"QuotedAddress", "'_X_|https://example.org/a'", "", false, TJumpKind::Address, 0,
                 "https://example.org/a"},
        JumpCase{"Mail", "mailto:someone@example.org", "", false, TJumpKind::Address, 0, "mailto:someone@example.org"},
        JumpCase{"FileAddressRefused", "file:///etc/passwd", "", false, TJumpKind::None, 0, ""},
        JumpCase{"OtherSchemeRefused", "smb://host/share", "", false, TJumpKind::None, 0, ""},
        JumpCase{"ScriptSchemeRefused", "javascript://%0Aalert(1)", "", false, TJumpKind::None, 0, ""},
        JumpCase{"SavedVerseListOpensInTheList", "vl:1", "My list", false, TJumpKind::None, 0, ""},
        JumpCase{"ReferenceInTheTarget", "Jn 3:16", "see", false, TJumpKind::Reference, John3v16, ""},
        JumpCase{"ReferenceInTheText", "_X_", "John 3:16", false, TJumpKind::Reference, John3v16, ""},
        JumpCase{"AnythingElseIsAFile", "notes/map.pdf", "the map", false, TJumpKind::File, 0, "notes/map.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

// The item text stands in for an empty tag alone; a tag that is present wins even when the text is
// a readable reference.
TEST(LinkTarget, EmptyTagTakesTheItemText) {
    EXPECT_EQ(LinkTarget("", QStringLiteral("Jn 3:16")), "Jn 3:16");
    EXPECT_EQ(LinkTarget("cmd:rpDone", QStringLiteral("Jn 3:16")), "cmd:rpDone");
}

class OvLinkTest : public ::testing::Test {
protected:
    TFakeMarkupModules modules;
};

TEST_F(OvLinkTest, BibleModuleAndInMemoryLinks) {
    // 43.3 names a chapter without a verse, so the range starts at verse 0 and not at verse 1.
    const TJumpDecision chapter = DecideJump("ov://bible.*?43.3", {}, false, LinksSection);
    ASSERT_EQ(chapter.Kind, TJumpKind::BibleLink);
    EXPECT_EQ(chapter.Url->GetRange().First, MakeBCV(43, 3, 0)) << "the view expands the chapter";

    // The t=a part is looked up among the module's words and yields id 7, and what follows the #
    // is handed on as the anchor.
    modules.AddDictionary(TModuleKind::Dictionary, QStringLiteral("dict")).words[QStringLiteral("a")] = 7;
    const TJumpDecision topic = DecideJump("ov://dct.dict?t=a#anchor", {}, false, LinksSection);
    ASSERT_EQ(topic.Kind, TJumpKind::ModuleTopic);
    EXPECT_EQ(topic.Url->GetTopicId(), 7);
    EXPECT_EQ(topic.Url->GetAnchorStart(), QStringLiteral("anchor"));

    // Word and id are the same as in the dictionary above, so the different result can come from
    // the module's name alone.
    modules.AddDictionary(TModuleKind::Dictionary, QStringLiteral("_mem_obj_notes")).words[QStringLiteral("a")] = 7;
    EXPECT_EQ(DecideJump("ov://dct._mem_obj_notes?t=a", {}, false, LinksSection).Kind, TJumpKind::None)
        << "links into in-memory modules serve the pop-up only";
    // A Bible link whose place cannot be read ends as None; it must not fall through to the file
    // case.
    EXPECT_EQ(DecideJump("ov://bible.*?nothing", {}, false, LinksSection).Kind, TJumpKind::None);
}

TEST(OpenableAddress, OnlyWebAndMail) {
    for (const char* address : {"http://a.org", "https://a.org/x", "ftp://a.org/f", "mailto:a@b.org"})
        EXPECT_TRUE(IsOpenableAddress(QUrl(QString::fromUtf8(address)))) << address;
    for (const char* address : {"file:///etc/passwd", "https://", "ssh://a.org", "x-scheme-handler://a", "a.org", ""})
        EXPECT_FALSE(IsOpenableAddress(QUrl(QString::fromUtf8(address)))) << address;
}

// ---- Files beside a module -------------------------------------------------

class LinkedFileTest : public ::testing::Test {
protected:
    // Builds a module folder with secret.txt beside it, one level up, so that a path can leave the
    // folder and still reach an existing file.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("module/sub")));
        folder = dir.filePath(QStringLiteral("module"));
        for (const char* name : {"module/sub/map.pdf", "module/run.sh", "module/app.desktop", "module/tool", "secret.txt"})
            Write(QString::fromUtf8(name));
        // The permissions change after Write has closed the file, since they take writing away.
        // The name has no extension, which leaves the execute bit as the one sign of a program.
        QFile(dir.filePath(QStringLiteral("module/tool"))).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        // The link itself lies inside the module folder and its target outside, so comparing the
        // unresolved path would let it through.
        QFile::link(dir.filePath(QStringLiteral("secret.txt")), dir.filePath(QStringLiteral("module/escape.txt")));
    }
    void Write(const QString& name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(LinkedFileTest, OnlyPlainFilesInsideTheModuleFolder) {
    // A backslash counts as a folder separator. The result is a canonical path, so the expected
    // one is canonicalised too; the temporary folder may itself be reached through a link.
    const std::optional<QString> map = LinkedFilePath(QStringLiteral("sub\\map.pdf"), folder);
    ASSERT_TRUE(map);
    EXPECT_EQ(*map, QFileInfo(dir.filePath(QStringLiteral("module/sub/map.pdf"))).canonicalFilePath());

    // Apart from missing.pdf and the empty name, these entries exist on disk, so a refusal comes
    // from a rule and not from a failed lookup. run.sh and app.desktop get no execute permission
    // here; their names have to give them away.
    const struct {
        const char* name;
        const char* why;
    } refused[] = {
        {"../secret.txt", "leaves the folder"},
        {"escape.txt", "a link that leads out"},
        {"run.sh", "a script"},
        {"app.desktop", "a desktop entry"},
        {"tool", "an executable"},
        {"missing.pdf", "no such file"},
        {"sub", "a folder"},
        {"", "no name"},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(LinkedFilePath(QString::fromUtf8(r.name), folder)) << r.why;
    EXPECT_FALSE(LinkedFilePath(dir.filePath(QStringLiteral("secret.txt")), folder)) << "an absolute path outside";
    // The file that was accepted above is refused once the folder is empty, so a document without
    // a module opens nothing.
    EXPECT_FALSE(LinkedFilePath(QStringLiteral("sub/map.pdf"), QString())) << "no module";
}

// 40000 items take the index past 32767, the largest signed 16-bit value, so a search that counts
// in 16 bits would miss the module at item 0.
TEST(ModuleIdBefore, NearestCheckpointWithoutAnItemLimit) {
    TRVStyle style;
    TRVDocument doc(style);
    doc.AddNL(QStringLiteral("a"), 0, 0);
    doc.SetCheckpointInfo(0, QStringLiteral("_OV_MODID:first"), {}, false);
    for (int i = 1; i < 40000; ++i)
        doc.AddNL(QStringLiteral("x"), 0, 0);
    // A checkpoint of another kind lies nearer to the end than the module's and has to be skipped.
    doc.SetCheckpointInfo(5, QStringLiteral("_OV_VLIDX:3"), {}, false);
    EXPECT_EQ(ModuleIdBefore(doc, 39999), QStringLiteral("first")) << "past item 32767";
    doc.SetCheckpointInfo(35000, QStringLiteral("_OV_MODID:second"), {}, false);
    EXPECT_EQ(ModuleIdBefore(doc, 39999), QStringLiteral("second"));
    // 34999 is one item before the second module's checkpoint, so the search goes back to the
    // first.
    EXPECT_EQ(ModuleIdBefore(doc, 34999), QStringLiteral("first"));

    TRVDocument bare(style);
    bare.AddNL(QStringLiteral("a"), 0, 0);
    EXPECT_TRUE(ModuleIdBefore(bare, 0).isEmpty());
}

// ---- Word clicks -------------------------------------------------------------

struct WordCase {
    const char* name;
    // Settings written before the click; an empty list leaves the defaults in force.
    std::vector<std::pair<const char*, const char*>> keys;
    const char* tag;
    const char* word; // the selection or the word under the pointer
    // Compared with its order, since the terms are sent one after another.
    std::vector<const char*> expected;
};

class WordClickTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordClickTest, TermsSent) {
    TTntMemIniFile ini(QString{});
    for (const auto& [key, value] : GetParam().keys)
        ini.WriteString(LinksSection, QString::fromUtf8(key), QString::fromUtf8(value));
    std::vector<QString> expected;
    for (const char* term : GetParam().expected)
        expected.push_back(QString::fromUtf8(term));
    EXPECT_EQ(WordClickTerms(GetParam().tag, ini, LinksSection, [&] { return QString::fromUtf8(GetParam().word); }),
              expected);
}

// Flags are separated by bars. This tag offers a Strong's number, a morphology code and a lemma
// for one word, which lets the settings alone decide what is sent.
const char* const WordTag = "verse:43.3.16|_STRONG_G25|_MORPH_V-AAI-3S|_LEMMA_agapao";
const std::vector<std::pair<const char*, const char*>> PopupsOff;
// With these two set, the Strong's number and the morphology code are sent as terms too; by
// default they are left out.
const std::vector<std::pair<const char*, const char*>> PopupsOn = {{"dbv.strongs.instead.popup", "1"},
                                                                  {"dbv.morph.instead.popup", "1"}};

// Digits in the order setting name the kinds of term: 4 is the word and 3 the lemma. With 4321 and
// "all" off, sending stops after the word. With x43 the x is skipped, 4 is unchecked, and agapao
// remains. In the bare-number row 25, 3 and 16 are all dropped, even with both settings on. In the
// last row the first Strong's flag holds no number, so the search goes on to H430, and the empty
// word adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Settings, WordClickTest,
    ::testing::Values(
        WordCase{"DefaultsSendLemmaAndWord", PopupsOff, WordTag, "loved", {"agapao", "loved"}},
        WordCase{"StrongsAndMorphWhenInsteadOfPopups", PopupsOn, WordTag, "loved",
                 {"G25", "V-AAI-3S", "agapao", "loved"}},
        WordCase{"OrderAndOnlyTheFirst",
                 {{"dbv.lookupoptions.order", "4321"}, {"dbv.lookupoptions.all", "0"}},
                 WordTag,
                 "loved",
                 {"loved"}},
        WordCase{"UncheckedKindsAndStrayCharactersSkipped",
                 {{"dbv.lookupoptions.order", "x43"}, {"dbv.lookupoptions.checked.4", "0"}},
                 WordTag,
                 "loved",
                 {"agapao"}},
        WordCase{"CommentaryLinkSendsNothing", PopupsOff, "ov://cmt.x?tid=1|_CMTLINK_|_LEMMA_a", "word", {}},
        WordCase{"BareNumbersNeverSent", PopupsOn, "_STRONG_25|_LEMMA_3", "16", {}},
        WordCase{"LaterStrongFlag", PopupsOn, "_STRONG_IN_ORIG_|_STRONG3_H430", "", {"H430"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
