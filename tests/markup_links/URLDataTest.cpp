/*
 * Parses link targets with ParseURL and ParseURLList and checks what the resulting link objects
 * report. Bible links are checked for references, popup mode and volume; module links for the
 * module found, the topic and the validity that follows from it. The module tests run against fake
 * look-ups installed by their fixture, while the tests before it run with no fake installed, and
 * the last one uses real Bible files and the volume manager. The Ctrl key is replaced through a
 * hook, because one popup mode depends on its state while a link is parsed.
 */
#include "markup/links/ovURLs.h"

#include "foundation/base/ScopedHook.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins the ranges with single spaces in link order, so one comparison covers their number, order
// and content. A link without ranges gives an empty string.
std::string RangesText(const IURLData& link) {
    std::string text;
    for (const TBCVR& range : link.GetRanges())
        text += (text.empty() ? "" : " ") + BCVRToDottedStr(range);
    return text;
}

// The Ctrl key as the test sets it.
class CtrlKey {
public:
    bool down = false;

private:
    // The lambda reads the flag through this at each call, so a test can change the key between
    // two parses. The object must therefore stay where it was constructed.
    TScopedHook<TCtrlKeyTest> FHook{SetCtrlKeyTest, [this] { return down; }};
};

TEST(BibleLinks, ReferencesPopupAndSession) {
    // Unreadable references are skipped without spoiling the rest: 1.1.1,bad,2.3 gives 1.1.1 and
    // 2.3.0, a chapter without a verse taking verse 0. A link with no readable reference is
    // invalid. An unknown popup value such as 7 leaves the mode at Always.
    const struct {
        const char* target;
        bool valid;
        const char* ranges;
        // The mode is what the target asks for; popup below is the decision made from it. They
        // differ in kind for popup=2, where the mode is WithCtrl and the decision depends on the
        // key.
        TPopupMode mode;
        bool popup;
        int session;
    } cases[] = {
        {"ov://bible.*?id=43.3.16-43.3.18", true, "43.3.16-43.3.18", TPopupMode::Always, true, 0},
        {"ov://bible.X?43.3.16;45.1.1&popup=0", true, "43.3.16 45.1.1", TPopupMode::Never, false, 0},
        {"ov://bible.X?43.3.16;45.1.1&popup=7", true, "43.3.16 45.1.1", TPopupMode::Always, true, 0},
        {"ov://bible.*?id=1.1.1,bad,2.3,40.5.3-40.5.12&popup=2&rpsid=17", true, "1.1.1 2.3.0 40.5.3-40.5.12",
         TPopupMode::WithCtrl, false, 17},
        {"ov://*?45.1.1", true, "45.1.1", TPopupMode::Always, true, 0},
        {"ov://bible.*?id=43_3_16", true, "43.3.16", TPopupMode::Always, true, 0},
        {"ov://bible.*?nothing", false, "", TPopupMode::Always, true, 0},
        {"ov://bible.*", false, "", TPopupMode::Always, true, 0},
        // No URL part: the whole target is read, and "|" separates references.
        {"see ov://bible.*?1.1.1|1.1.2|_IGNORE_", true, "1.1.1 1.1.2", TPopupMode::Always, true, 0},
        {"_NOLINK_|_IGNORE_", false, "", TPopupMode::Always, true, 0},
        // Damaged UTF-8 after a well-formed character: no link, and no error.
        {"ov://bible.*?1.1.1&\xC3\xA9\xFF", false, "", TPopupMode::Always, true, 0},
        {"", false, "", TPopupMode::Always, true, 0},
    };
    // The key stays up for the whole table, which is why the popup=2 row expects no popup.
    const CtrlKey ctrl;
    for (const auto& c : cases) {
        const IURLDataPtr link = ParseURL(c.target, {});
        EXPECT_EQ(link->IsValid(), c.valid) << c.target;
        EXPECT_FALSE(link->IsModuleLink()) << c.target;
        EXPECT_EQ(RangesText(*link), c.ranges) << c.target;
        // The single range is the first of the list, or a default-constructed one when the list is
        // empty.
        EXPECT_EQ(link->GetRange(), link->GetRanges().empty() ? TBCVR() : link->GetRanges().front()) << c.target;
        EXPECT_EQ(link->GetPopupMode(), c.mode) << c.target;
        EXPECT_EQ(link->ShowAsPopup(), c.popup) << c.target;
        EXPECT_EQ(link->GetReadingPlanSessionId(), c.session) << c.target;
        EXPECT_EQ(link->GetVolume(), nullptr) << c.target;
    }
}

TEST(Links, PopupModeTwoFollowsCtrlAtParseTime) {
    CtrlKey ctrl;
    for (const char* target : {"ov://bible.*?43.3.16&popup=2", "ov://*.*?txt=abc&popup=2"}) {
        ctrl.down = false;
        // Both links are parsed before either is checked, so the first is queried while the key is
        // already down and must still answer no.
        const IURLDataPtr up = ParseURL(target, {});
        ctrl.down = true;
        const IURLDataPtr down = ParseURL(target, {});
        EXPECT_FALSE(up->ShowAsPopup()) << target;
        EXPECT_TRUE(down->ShowAsPopup()) << target;
        ctrl.down = false;
        EXPECT_TRUE(down->ShowAsPopup()) << target; // decided once
        EXPECT_EQ(down->GetPopupMode(), TPopupMode::WithCtrl) << target;
    }
}

// The first "#", "-" or ":" inside the anchor ends its start, and the remainder is the end: a#b-c
// splits into "a" and "b-c". A separator with nothing after it gives _NEXT_ as the end, while no
// separator at all leaves the end empty.
TEST(Links, Anchors) {
    const struct {
        const char* target;
        const char16_t* start;
        const char16_t* end;
    } cases[] = {
        {"ov://bible.*?1.1.1#12-15", u"12", u"15"},
        {"ov://dct.X?t=a#abc#", u"abc", u"_NEXT_"},
        {"ov://dct.X?t=a#abc", u"abc", u""},
        {"ov://dct.X?t=a#a#b-c", u"a", u"b-c"},
        {"ov://dct.X?t=a#a:b", u"a", u"b"},
        {"ov://dct.X?t=a#x-", u"x", u"_NEXT_"},
        {"ov://dct.X?t=a", u"", u""},
        {"ov://dct.X?t=a#\xCE\xB1\xCE\xB2-\xCE\xB3", u"\u03B1\u03B2", u"\u03B3"},
        // The anchor stops at the first character it cannot hold.
        {"ov://dct.X?t=a#ab cd", u"ab", u""},
    };
    for (const auto& c : cases) {
        const IURLDataPtr link = ParseURL(c.target, {});
        EXPECT_EQ(link->GetAnchorStart(), QString::fromUtf16(c.start)) << c.target;
        EXPECT_EQ(link->GetAnchorEnd(), QString::fromUtf16(c.end)) << c.target;
    }
}

TEST(Links, NextURLsAndFlags) {
    const IURLDataPtr link = ParseURL("ov://a|_IGNORE_|ov://b", {});
    // The flag between the two links is skipped, so the next URL starts directly at the following
    // link.
    EXPECT_EQ(link->GetNextURL(), "ov://b");
    const IURLsData chain = ParseURLList("ov://a|_IGNORE_|ov://b", {});
    // Asserted, not expected, because the elements are indexed right after it.
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1]->GetNextURL(), "");
    for (const IURLDataPtr& element : chain)
        EXPECT_EQ(element->GetTopic(), QString()) << "flags are never read as parts of a link";

    // Four separators stand around three links here: the leading flag and the empty piece after
    // the last "|" must not become elements of their own.
    const IURLsData three = ParseURLList("_X_|ov://bible.*?1.1.1|ov://*.*?txt=a|ov://bible.*?2.2.2|", {});
    ASSERT_EQ(three.size(), 3u);
    // The next URL is the whole remaining chain, not just one link, and it comes without the
    // trailing separator.
    EXPECT_EQ(three[0]->GetNextURL(), "ov://*.*?txt=a|ov://bible.*?2.2.2");
    EXPECT_EQ(RangesText(*three[0]), "1.1.1");
    EXPECT_TRUE(three[1]->HasText());
    EXPECT_EQ(RangesText(*three[2]), "2.2.2");

    // Text without any link still yields one element, so the list is not empty for such input.
    EXPECT_EQ(ParseURLList("no link at all", {}).size(), 1u);
    EXPECT_TRUE(HasInternalURL("x ov://a"));
    // The prefix needs both slashes and is matched by case, unlike the query keys, which are
    // accepted in either case.
    EXPECT_FALSE(HasInternalURL("ov:/a OV://a"));
}

TEST(ModuleLinks, AnyModuleAndInlineText) {
    const struct {
        const char* target;
        const char* text; // GetText
        const char* cmd;
    } cases[] = {
        {"ov://*.*?txt=abc", "abc", ""},
        {"ov://*.*?txt=a+b%2Bc%zz%", "a b+c%zz%", ""},
        {"ov://*.*?txt=%C3%A9t%C3%A9", "\\u233?t\\u233?", ""},
        {"ov://*.*?TXT=first&txt=second&Cmd=Go", "first", "Go"},
    };
    for (const auto& c : cases) {
        const IURLDataPtr link = ParseURL(c.target, {});
        EXPECT_TRUE(link->IsValid()) << c.target;
        EXPECT_TRUE(link->IsModuleLink()) << c.target;
        EXPECT_EQ(link->GetModule(), nullptr) << c.target;
        EXPECT_TRUE(link->HasText()) << c.target;
        EXPECT_EQ(link->GetText(), c.text) << c.target;
        EXPECT_EQ(link->GetCmd(), c.cmd) << c.target;
    }
}

// Modules that cannot be found leave the caller's validity, and nothing of
// the query is read.
TEST(ModuleLinks, UnknownModulesTakeTheDefaultValidity) {
    // Without a dot, "bible" is read as a module id, so its reference yields no range. The last
    // target asks for popup=0, yet the popup default must survive, which shows the query was left
    // alone.
    for (const char* target : {"ov://bible?43.3.16", "ov://dct.X?t=a%3Db", "ov://cmt.X?tid=5", "ov://[strong]?t=G1",
                               "ov://[morph]?t=V", "ov://X?tid=5&popup=0"}) {
        // Both defaults are tried, since with one alone a fixed answer could pass unnoticed.
        for (bool defaultValid : {false, true}) {
            const IURLDataPtr link = ParseURL(target, {nullptr, QString(), defaultValid});
            EXPECT_EQ(link->IsValid(), defaultValid) << target;
            EXPECT_TRUE(link->IsModuleLink()) << target;
            EXPECT_EQ(link->GetModule(), nullptr) << target;
            EXPECT_EQ(link->GetTopic(), QString()) << target;
            EXPECT_EQ(link->GetTopicId(), 0) << target;
            EXPECT_TRUE(link->ShowAsPopup()) << target;
            EXPECT_TRUE(link->GetRanges().empty()) << target;
        }
    }
}

class ModuleLinkTest : public ::testing::Test {
protected:
    // Must stay the first member: the references below are initialised from it in declaration
    // order. They stay valid when more modules are added, because the fake holds each module
    // through its own pointer.
    TFakeMarkupModules modules;
    TFakeDictionary& dictionary = modules.AddDictionary(TModuleKind::Dictionary, QStringLiteral("X"));
    TPlainModule& commentary = modules.AddCommentary(QStringLiteral("C"));
    TFakeDictionary& book = modules.AddDictionary(TModuleKind::Book, QStringLiteral("B"));
    TFakeDictionary& media = modules.AddDictionary(TModuleKind::Media, QStringLiteral("M"));
    TFakeDictionary& holder = modules.AddDictionary(TModuleKind::Book, QStringLiteral("H"));
    CtrlKey ctrl;

    // "grace" is topic 9 in the dictionary and 2 in the holder, and is absent from the book, so
    // the topic id tells which module's index was asked.
    void SetUp() override {
        dictionary.words = {{QStringLiteral("a=b"), 7}, {QStringLiteral("\u00E9t\u00E9"), 8}, {QStringLiteral("grace"), 9}};
        dictionary.captions = {{9, QStringLiteral("Grace")}};
        book.words = {{QStringLiteral("chapter one"), 3}};
        holder.words = {{QStringLiteral("grace"), 2}};
        modules.commentaryTopics.push_back({{&commentary, DottedStrToBCVR("43.3.16")}, 31});
    }
};

TEST_F(ModuleLinkTest, KindsTopicsAndValidity) {
    // A dictionary's t value is percent-decoded, so a%3Db finds "a=b" as topic 7, but a bare query
    // and a book's t value are taken literally: chapter%20one misses, while "chapter one" finds
    // topic 3. With tid alone the topic text is the dictionary's caption, and a given t replaces
    // it. Commentary topics are found by verse range, and topic id 0 counts as not found.
    const struct {
        const char* target;
        // Null means that no module of the kind named in the prefix has that id, though another
        // kind may.
        TModule* module;
        bool valid;
        const char16_t* topic;
        int topicId;
    } cases[] = {
        {"ov://dct.X?t=a%3Db", &dictionary, true, u"a=b", 7},
        {"ov://dct.X?%C3%A9t%C3%A9", &dictionary, false, u"%C3%A9t%C3%A9", 0},
        {"ov://dct.X?\xC3\xA9t\xC3\xA9", &dictionary, true, u"\u00E9t\u00E9", 8},
        {"ov://dct.X?t=nothing", &dictionary, false, u"nothing", 0},
        {"ov://dct.X?tid=9", &dictionary, true, u"Grace", 9},
        {"ov://dct.X?tid=9&t=given", &dictionary, true, u"given", 9},
        {"ov://dct.X?tid=x9", &dictionary, false, u"", 0},
        {"ov://X?t=grace", &dictionary, true, u"grace", 9},
        {"ov://dct.X", &dictionary, false, u"", 0},
        {"ov://cmt.C?tid=0", &commentary, false, u"", 0},
        {"ov://cmt.C?tid=4", &commentary, true, u"", 4},
        {"ov://cmt.C?t=43.3.16", &commentary, true, u"43.3.16", 31},
        {"ov://cmt.C?t=43.3.17", &commentary, false, u"43.3.17", 0},
        {"ov://bk.B?tid=3", &book, true, u"", 3},
        {"ov://book.B?t=grace", &book, false, u"grace", 0},
        {"ov://book.B?t=chapter%20one", &book, false, u"chapter%20one", 0},
        {"ov://book.B?t=chapter one", &book, true, u"chapter one", 3},
        {"ov://bk.B?tid=3", &book, true, u"", 3},
        {"ov://map.M?tid=1", &media, true, u"", 1},
        {"ov://media.M?tid=1", &media, true, u"", 1},
        // The kind narrows the look-up.
        {"ov://cmt.X?tid=1", nullptr, false, u"", 0},
        {"ov://dct.B?tid=1", nullptr, false, u"", 0},
    };
    for (const auto& c : cases) {
        // The default validity is false, so a valid result must come from a topic that was found.
        // The holder is passed to show that it does not step in for a named module.
        const IURLDataPtr link = ParseURL(c.target, {&holder, QString(), false});
        EXPECT_EQ(link->GetModule(), c.module) << c.target;
        EXPECT_EQ(link->IsValid(), c.valid) << c.target;
        EXPECT_TRUE(link->IsModuleLink()) << c.target;
        EXPECT_FALSE(link->IsSelfLink()) << c.target;
        EXPECT_EQ(link->GetTopic(), QString::fromUtf16(c.topic)) << c.target;
        EXPECT_EQ(link->GetTopicId(), c.topicId) << c.target;
    }
}

TEST_F(ModuleLinkTest, CommandAndStandInTargets) {
    // A command link is valid by itself and does not count as a module link, yet it still reports
    // the holder as its module.
    const IURLDataPtr command = ParseURL("ov://[cmd]?cmd=ListTopics", {&holder, QString(), false});
    EXPECT_TRUE(command->IsValid());
    EXPECT_FALSE(command->IsModuleLink());
    EXPECT_EQ(command->GetModule(), &holder);
    EXPECT_EQ(command->GetCmd(), "ListTopics");
    // Neither a holder nor a topic look-up is needed for a command to be valid.
    EXPECT_TRUE(ParseURL("ov://[cmd]?tid=3&cmd=AddNewComment", {})->IsValid());

    const IURLDataPtr self = ParseURL("ov://[self]?t=grace", {&holder, QString(), false});
    EXPECT_TRUE(self->IsSelfLink());
    EXPECT_EQ(self->GetModule(), &holder);
    EXPECT_EQ(self->GetTopicId(), 2) << "a book finds its topic through its word index";
    EXPECT_TRUE(self->IsValid());
    // The holder's kind decides how the topic is looked up: in a commentary "grace" matches no
    // stored range, so the link is invalid.
    EXPECT_FALSE(ParseURL("ov://[self]?t=grace", {&commentary, QString(), false})->IsValid());
    // With no holder there is no module to resolve, so the query is not read and the topic id
    // stays 0 despite tid=2.
    const IURLDataPtr selfWithoutHolder = ParseURL("ov://[self]?tid=2", {nullptr, QString(), true});
    EXPECT_TRUE(selfWithoutHolder->IsSelfLink());
    EXPECT_TRUE(selfWithoutHolder->IsValid()) << "the caller's default";
    EXPECT_EQ(selfWithoutHolder->GetTopicId(), 0);

    modules.strongDictionary = &dictionary;
    const IURLDataPtr strong = ParseURL("ov://[strong]?t=grace", {nullptr, QStringLiteral("tlbx.view1"), false});
    EXPECT_EQ(strong->GetModule(), &dictionary);
    EXPECT_EQ(strong->GetTopicId(), 9);
    EXPECT_TRUE(strong->IsValid());
    // Counted before the [morph] link is parsed, because the fake records the sections of both
    // default dictionaries in the same list.
    ASSERT_EQ(modules.sections.size(), 1u);
    EXPECT_EQ(modules.sections[0], QStringLiteral("tlbx.view1"));
    EXPECT_EQ(ParseURL("ov://[morph]?t=grace", {})->GetModule(), nullptr);

    // A module whose id is a stand-in is found by its id first.
    TFakeDictionary& named = modules.AddDictionary(TModuleKind::Book, QStringLiteral("[self]"));
    // This case has to come last: once a module with the id "[self]" exists, the earlier [self]
    // links would resolve to it and not to the holder.
    const IURLDataPtr found = ParseURL("ov://[self]?tid=1", {&holder, QString(), false});
    EXPECT_EQ(found->GetModule(), &named);
    EXPECT_FALSE(found->IsSelfLink());
}

TEST_F(ModuleLinkTest, QueryKeys) {
    // An explicit tid beats the word index, which would give 7 for "a=b". Keys ignore case and the
    // first t wins, so "other" is dropped.
    const IURLDataPtr link =
        ParseURL("ov://dct.X?T=a%3Db&tid=12&vid=43.3.16-43.3.18&popup=0&t=other&cmd=x", {});
    EXPECT_EQ(link->GetTopic(), QStringLiteral("a=b"));
    EXPECT_EQ(link->GetTopicId(), 12);
    EXPECT_EQ(BCVRToDottedStr(link->GetRange()), "43.3.16-43.3.18");
    EXPECT_EQ(link->GetPopupMode(), TPopupMode::Never);
    EXPECT_FALSE(link->ShowAsPopup());
    EXPECT_EQ(link->GetCmd(), "x");
    EXPECT_FALSE(link->HasText());

    // Values outside 0 to 2, text, an empty value and a bare key all leave the mode at its
    // default, Always.
    for (const char* popup : {"popup=3", "popup=-1", "popup=x", "popup=", "popup"}) {
        const IURLDataPtr kept = ParseURL(std::string("ov://dct.X?tid=1&") + popup, {});
        EXPECT_EQ(kept->GetPopupMode(), TPopupMode::Always) << popup;
        EXPECT_TRUE(kept->ShowAsPopup()) << popup;
    }
}

TEST_F(ModuleLinkTest, AnUnreadableWordIndexLeavesTheLinkInvalid) {
    // The fake now throws from its word search. Parsing must absorb the exception and keep the
    // module, but report topic 0 where "grace" would otherwise give 9.
    dictionary.failWordIndex = true;
    const IURLDataPtr link = ParseURL("ov://dct.X?t=grace", {});
    EXPECT_EQ(link->GetModule(), &dictionary);
    EXPECT_FALSE(link->IsValid());
    EXPECT_EQ(link->GetTopicId(), 0);
}

class BibleLinkVolumes : public VolumeFixture {};

// The two files collide on purpose: one is named kjv, the other carries the id kjv. The link
// bible.kjv must reach the first, since names are tried before ids, and only KJV-ID depends on the
// id look-up.
TEST_F(BibleLinkVolumes, ByNameThenById) {
    StartPortable();
    WriteBible(QStringLiteral("kjv.nt"), BibleText(NewTestamentLines, {}, "id=KJV-ID\n"));
    WriteBible(QStringLiteral("other.nt"), BibleText(NewTestamentLines, {}, "id=kjv\n"));
    // The Bible files are written before the managers start, so that they are there to be found.
    TFileManager::Initialize();
    CreateVolumeManager();
    const TVolumePtr kjv = VolumeManager()->FindByName(QStringLiteral("kjv"));
    const TVolumePtr other = VolumeManager()->FindByName(QStringLiteral("other"));
    // Without this check a missing volume would compare equal to a link that found none.
    ASSERT_TRUE(kjv && other);

    const struct {
        const char* target;
        // Null stands for a link that should have no volume, as with "*" or an unknown name.
        const TVolumePtr* volume;
    } cases[] = {
        {"ov://bible.kjv?43.3.16", &kjv},
        {"ov://bible.KJV?43.3.16", &kjv},
        {"ov://bible.kjv.nt?43.3.16", &kjv},
        {"ov://bible.KJV-ID?43.3.16", &kjv},
        {"ov://bible.other?43.3.16", &other},
        {"ov://bible.*?43.3.16", nullptr},
        {"ov://bible.missing?43.3.16", nullptr},
    };
    for (const auto& c : cases) {
        const IURLDataPtr link = ParseURL(c.target, {});
        EXPECT_EQ(link->GetVolume(), c.volume ? *c.volume : nullptr) << c.target;
        // Validity follows from the reference and not from the volume, so a link to a missing
        // Bible is still valid.
        EXPECT_TRUE(link->IsValid()) << c.target;
    }
}

} // namespace
