// What the Bible view shows in the hover pop-up: links at once, plain text
// after the delay, under the view's hover settings.

#include "bibleview/BibleViewHover.h"

#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/BookNames.h"
#include "foundation/lang/ovMessages.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/document/uDataMod.h"
#include "markup/render/TopicRenderer.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TDictionary.h"
#include "store/TVolume.h"
#include "tests/bibleview/BibleViewFixture.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/EmfBytes.h"
#include "tests/support/LanguageTestSupport.h"
#include "tests/support/SlowPictures.h"
#include "tests/support/TestVerses.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <optional>

using namespace BibleViewHover;

namespace {

// The view reads its settings from this section, so a test that writes a setting under it changes
// how the view hovers.
const QString HoverSection = QStringLiteral("tlbx._bible_view_hover");

// Stands in for the hover delay, so that no test has to wait: Start only notes the milliseconds
// asked for, and the test decides with Fire when the time is up.
class FakeTimer final : public IHoverTimer {
public:
    void Start(int ms) override {
        starts.push_back(ms);
        active = true;
    }
    void Stop() override {
        ++stops;
        active = false;
    }
    bool Active() const override { return active; }
    // Does nothing unless the view has started the timer and not stopped it since, as a real timer
    // would. It leaves active as it is; clearing that is up to Stop.
    void Fire() {
        if (active && OnTimeout)
            OnTimeout();
    }
    std::vector<int> starts;
    int stops = 0;
    bool active = false;
};

// A shown view whose surroundings are all under the test's control: the pop-up, the timer, the
// keys held and the cursor. A test puts an item in the reader with ShowItem, hovers it with
// MoveTo, fires the timer if a delay applies and then reads what the pop-up was given.
class BibleViewHoverTest : public EnglishBibleViewFixture {
protected:
    void SetUp() override {
        EnglishBibleViewFixture::SetUp();
        // Without the sample Bibles the view is not made and stays null, which the reset in
        // TearDown allows for.
        if (!Opened())
            return;
        view = NewView(HoverSection);
        popup.showable = true;
        view->HoverPopup = &popup;
        // The view takes ownership of the timer. The bare pointer kept here is good only while the
        // view lives.
        auto owned = std::make_unique<FakeTimer>();
        timer = owned.get();
        view->SetHoverTimer(std::move(owned));
        // Both hooks read the fixture's fields when they are called, so a test may change keys or
        // cursor between two moves.
        view->KeyState = [this] { return keys; };
        view->CursorPos = [this] { return cursor; };
        Show(*view);
        view->ShowChapter(VerseIndexToVsRefArray(John3v16), kjv);
    }
    void TearDown() override {
        // The view goes before the fixture below it takes down the English names and the Bibles
        // that the view was built over.
        view.reset();
        EnglishBibleViewFixture::TearDown();
    }

    TRichViewEdit& Reader() { return view->Reader(); }
    void Set(const QString& key, const QString& value) { GetConfigIni()->WriteString(HoverSection, key, value); }
    // The reader holds one line: a link with the tag and text, or plain
    // text with the tag. Answers a point on it.
    QPoint ShowItem(const std::string& tag, const QString& text, bool link) {
        // Style 0 is the plain text. A link needs a style with Jump set, since it is the style and
        // not the tag that makes an item a link; the first such style of the sheet is taken.
        int style = 0;
        if (link)
            for (int i = 0; i < Reader().Style().TextStyleCount(); ++i)
                if (std::as_const(Reader().Style()).TextStyle(i).Jump) {
                    style = i;
                    break;
                }
        Reader().Clear();
        Reader().Document().AddNL(text, style, 0, tag);
        // The item has a rectangle only once the document is laid out, and GetItemRect below
        // depends on that.
        Reader().Format();
        // The last point a link was considered at is shared by all views: each
        // item is hovered at a point of its own.
        static int n = 0;
        const std::optional<QRect> rect = Reader().GetItemRect(Reader().Document(), 0);
        EXPECT_TRUE(rect.has_value());
        // The shift runs through -2, -1, 0, 1, 2 pixels from the middle and then starts again, so
        // two items hovered one after the other never get the same shift. The cursor field is set
        // too, because the view asks for it through its hook.
        cursor = Reader().DocumentToClient(rect.value_or(QRect()).center()) + QPoint(n++ % 5 - 2, 0);
        return cursor;
    }
    // Calls the view's handler directly, so its effect on the pop-up or the timer can be checked
    // as soon as it returns.
    void MoveTo(const QPoint& at) { view->readerMouseMove(at.x(), at.y()); }

    FakeHoverPopup popup;
    FakeTimer* timer = nullptr;
    Qt::KeyboardModifiers keys;
    QPoint cursor;
    std::unique_ptr<TfmBibleView> view;
};

TEST_F(BibleViewHoverTest, DefaultsShowLinksAtOnceAndPlainTextNever) {
    MoveTo(ShowItem("|_STRONG_G25|_MORPH_V-AAI|", QStringLiteral("loved"), false));
    // The wait starts, by default after 300 ms, although the lookup is off; it is at the time-out
    // that nothing is found to show.
    ASSERT_EQ(timer->starts, std::vector<int>{300});
    timer->Fire();
    EXPECT_EQ(int(popup.shownFor.size()), 0);

    const std::string xref = "ov://bible.*?43.3.17|_XREF_1:2";
    MoveTo(ShowItem(xref, QStringLiteral("verse link text"), true));
    EXPECT_EQ(int(popup.shownFor.size()), 1);
    EXPECT_EQ(popup.content.Range.First, MakeBCV(43, 3, 17));
    // The one start is that of the plain text above; the link reached the pop-up without adding
    // another.
    EXPECT_EQ(timer->starts.size(), 1u); // no wait for a link
    EXPECT_GT(popup.reader->Document().ItemCount(), 0);

    // The same link again is not shown again.
    view->readerMouseMove(cursor.x() + 1, cursor.y());
    EXPECT_EQ(int(popup.shownFor.size()), 1);
}

TEST_F(BibleViewHoverTest, EveryMoveOverPlainTextRestartsTheWait) {
    Config::Write(BibleViewSettings::kViewLookupDelay.For(HoverSection), 500);
    const QPoint at = ShowItem("", QStringLiteral("plain words"), false);
    MoveTo(at);
    MoveTo(at + QPoint(1, 0));
    // The second move, one pixel further over the same text, starts the full 500 ms again instead
    // of letting the first wait run on.
    EXPECT_EQ(timer->starts, (std::vector<int>{500, 500}));
    EXPECT_GE(timer->stops, 2);
}

TEST_F(BibleViewHoverTest, CrossReferencesWaitForCtrlWhenAsked) {
    Config::Write(BibleViewSettings::kViewXrefsCtrl.For(HoverSection), true);
    // The _XREF_ part of the tag is what makes this a cross-reference; the link to verse 18 below
    // lacks it and is shown without the key.
    MoveTo(ShowItem("ov://bible.*?43.3.17|_XREF_1:2", QStringLiteral("cross reference text"), true));
    EXPECT_EQ(int(popup.shownFor.size()), 0);
    keys = Qt::ControlModifier;
    // Pressing Ctrl alone shows nothing in this test: the keys are read at the next move. The
    // refused hover must not count as already shown, or this move over the same link would be
    // ignored.
    view->readerMouseMove(cursor.x() + 1, cursor.y());
    EXPECT_EQ(int(popup.shownFor.size()), 1);

    // Other verse links need no Ctrl.
    keys = Qt::NoModifier;
    MoveTo(ShowItem("ov://bible.*?43.3.18", QStringLiteral("another verse link"), true));
    EXPECT_EQ(int(popup.shownFor.size()), 2);
}

TEST_F(BibleViewHoverTest, PlainTextLinkShowsItsText) {
    // The tag is no address, so the tag itself is the text to show, and it comes as content of
    // kind Book.
    MoveTo(ShowItem("A note of the translator", QStringLiteral("* translator note"), true));
    EXPECT_EQ(int(popup.shownFor.size()), 1);
    ASSERT_FALSE(popup.kinds.empty());
    EXPECT_EQ(popup.kinds.back(), THoverContentKind::Book);
    EXPECT_GE(popup.content.Key, 0);
    // A command link does something at a click but has nothing to show, so the count stays at 1.
    MoveTo(ShowItem("cmd:scrollToTop", QStringLiteral("back to the top"), true));
    EXPECT_EQ(int(popup.shownFor.size()), 1);
}

TEST_F(BibleViewHoverTest, LookupPlans) {
    THoverSettings lookup;
    lookup.Lookup = true;
    // Passed as a function, so the plan can ask for the word under the mouse when it needs one.
    // With a usable _LEMMA_ tag the lemma is taken in its place.
    const auto word = [] { return QStringLiteral("world"); };
    // One row of the table: the tag and settings that go in, and the plan expected. Word and
    // approximate are compared only where searches is true; in the other rows they are fillers.
    struct Case {
        const char* name;
        std::string tag;
        THoverSettings settings;
        TViewType viewType;
        TVolumePtr volume;
        QString word;
        bool approximate;
        std::vector<std::string> urls;
        bool searches;
    };
    THoverSettings morph;
    morph.MorphInstead = true;
    // Differs from morph only in asking for Ctrl. The call below passes false for the key, so this
    // row must give no address.
    THoverSettings morphCtrl = morph;
    morphCtrl.MorphCtrl = true;
    THoverSettings strongs;
    strongs.StrongsInstead = true;
    // Keeps the lookup on but sets the lemma aside, so a word carrying a lemma is searched as it
    // is written, and approximately.
    THoverSettings noLemma = lookup;
    noLemma.LookupLemma = false;
    const std::vector<Case> cases = {
        {"defaults look nothing up", "|_STRONG_G25|_MORPH_V|_LEMMA_agapao|", {}, TViewType::vtSingle, kjv, {}, true,
         {}, false},
        {"a lemma is looked up exactly", "|_LEMMA_agapao|", lookup, TViewType::vtSingle, kjv,
         QStringLiteral("agapao"), false, {}, true},
        {"a plain word approximately", "", lookup, TViewType::vtSingle, kjv, QStringLiteral("world"), true, {}, true},
        {"the lemma ignored when asked", "|_LEMMA_agapao|", noLemma, TViewType::vtSingle, kjv,
         QStringLiteral("world"), true, {}, true},
        {"morphology without a dictionary", "|_MORPH_V-AAI|_MORPH2_N|", morph, TViewType::vtSingle, kjv, {}, true,
         {"ov://[morph]?t=V-AAI", "ov://[morph]?t=N"}, false},
        {"morphology only with Ctrl", "|_MORPH_V-AAI|", morphCtrl, TViewType::vtSingle, kjv, {}, true, {}, false},
        {"no morphology in the verse list", "|_MORPH_V-AAI|", morph, TViewType::vtVerseList, kjv, {}, true, {}, false},
        {"Strong's numbers without a dictionary", "|_STRONG_G25|_STRONG3_G26|", strongs, TViewType::vtSingle, kjv, {},
         true, {"ov://[strong]?t=G25", "ov://[strong]?t=G26"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TLookupPlan plan = PlanLookup(c.tag, c.settings, false, c.viewType, c.volume, word);
        EXPECT_EQ(plan.SearchDictionaries, c.searches);
        // Addresses are compared in order: a tag with _STRONG_G25 and _STRONG3_G26 must give G25
        // first and then G26, each as an address of its own.
        EXPECT_EQ(plan.Urls, c.urls);
        if (c.searches) {
            EXPECT_EQ(plan.Word, c.word);
            EXPECT_EQ(plan.Approximate, c.approximate);
        }
    }
}

TEST_F(BibleViewHoverTest, LemmaAndSourceWordEntriesCarryTheirScriptFont) {
    THoverSettings morph;
    morph.MorphInstead = true;
    const TLookupPlan plan =
        PlanLookup("|_LEMMA_\xce\xb1\xce\xb3\xce\xb1\xcf\x80\xce\xb1\xcf\x89|_LEMHOM_2|_ORIGWORD_abc|", morph, false,
                   TViewType::vtSingle, kjv, {});
    // Three tag parts make two entries: the _LEMHOM_ number gets no entry but is added to that of
    // the lemma.
    ASSERT_EQ(plan.Urls.size(), 2u);
    // RTF counts \fs in half points: the lemma stands in font 1 at 14 points and its number (2) in
    // font 0 at 10. The source word abc gets the larger size but no change of font.
    EXPECT_NE(plan.Urls[0].find("} \\f1\\fs28 "), std::string::npos) << plan.Urls[0];
    EXPECT_NE(plan.Urls[0].find(" \\f0\\fs20 (2)"), std::string::npos) << plan.Urls[0];
    EXPECT_NE(plan.Urls[1].find("} \\fs28 abc"), std::string::npos) << plan.Urls[1];
}

TEST_F(BibleViewHoverTest, ParallelColumnsUseTheirOwnDictionariesWhenAsked) {
    THoverSettings settings;
    settings.Lookup = true;
    const auto word = [] { return QStringLiteral("world"); };
    TLookupPlan plan = PlanLookup("|modid:second", settings, false, TViewType::vtParallel, second, word);
    // By default a parallel column shares the dictionaries of the view; only with LookupSame off
    // does the plan name the column's own volume.
    EXPECT_FALSE(plan.ColumnModules);
    settings.LookupSame = false;
    plan = PlanLookup("|modid:second", settings, false, TViewType::vtParallel, second, word);
    EXPECT_TRUE(plan.ColumnModules);
    EXPECT_EQ(plan.ColumnVolume, second);
    EXPECT_TRUE(plan.SearchDictionaries);
    // A column whose Bible is not shown looks nothing up.
    plan = PlanLookup("", settings, false, TViewType::vtParallel, nullptr, word);
    EXPECT_FALSE(plan.SearchDictionaries);
}

TEST_F(BibleViewHoverTest, LookupKeysTellContentApart) {
    // Only the addresses of these two matter: they stand for two different modules.
    const int a = 1, b = 2;
    const std::vector<TKeyEntry> one{{&a, 5, {}}};
    EXPECT_EQ(LookupContentKey(one), LookupContentKey(one));
    // Each of the three comparisons changes one part of the entry, the module, the topic or the
    // text, and each change alone must give another key. The pop-up's repeated hovers are told
    // apart by such keys.
    EXPECT_NE(LookupContentKey(one), LookupContentKey({{&b, 5, {}}}));
    EXPECT_NE(LookupContentKey(one), LookupContentKey({{&a, 6, {}}}));
    EXPECT_NE(LookupContentKey(one), LookupContentKey({{&a, 5, QStringLiteral("note")}}));
    EXPECT_GE(LookupContentKey(one), 0);
}

// A topic of three paragraphs with a checkpoint before the second and one
// before the third.
std::string TopicWithCheckpoints() {
    // Saved as RTF, while TopicWithPictures below saves in the program's own format, so excerpts
    // are made from both kinds of topic.
    TRVStyle sheet = MakeBookDefStyle();
    TRVDocument document(sheet);
    document.AddNL(QStringLiteral("Opening words."), 0, 0);
    document.AddNamedCheckpoint(QStringLiteral("one"));
    document.AddNL(QStringLiteral("The part asked for."), 0, 0);
    document.AddNamedCheckpoint(QStringLiteral("two"));
    document.AddNL(QStringLiteral("Closing words."), 0, 0);
    return SaveRTF(document);
}

// Loads the topic into an empty document and answers its plain text, so a test can look for words
// without reading the stored markup.
QString TopicText(TModule& module, int topicId) {
    TRVStyle sheet = MakeBookDefStyle();
    TRVDocument document(sheet);
    RvBookUtil::TTopicLoad load;
    load.Module = &module;
    load.TopicId = topicId;
    RvBookUtil::LoadTopic(document, load);
    return SaveText(document);
}

TEST(HoverExcerpt, KeepsThePartBetweenTheCheckpoints) {
    TMemDictionary source;
    const int topic = source.AddEntry(QStringLiteral("love"), TopicWithCheckpoints());
    ASSERT_GT(topic, 0);
    const TRVStyle sheet = MakeBookDefStyle();
    struct Case {
        const char* from;
        const char* to;
        bool made;
    };
    // _NEXT_ ends the part at the checkpoint that follows, here "two", so the first two cases keep
    // the same text. A name that is not found, or an end that stands before the start, gives no
    // dictionary at all.
    for (const Case& c : {Case{"one", "two", true}, Case{"one", "_NEXT_", true}, Case{"one", "missing", false},
                          Case{"missing", "two", false}, Case{"two", "one", false}}) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        TExcerpt excerpt =
            MakeExcerpt(sheet, source, topic, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        ASSERT_EQ(excerpt.Dictionary != nullptr, c.made);
        if (!c.made)
            continue;
        // The excerpt is a topic in a small dictionary of its own and keeps the caption of the
        // topic it was cut from.
        EXPECT_EQ(excerpt.Dictionary->GetTopicCaption(excerpt.TopicId), QStringLiteral("love"));
        const QString text = TopicText(*excerpt.Dictionary, excerpt.TopicId);
        EXPECT_TRUE(text.contains(QStringLiteral("The part asked for."))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Opening"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Closing"))) << text.toStdString();
    }
    EXPECT_FALSE(MakeExcerpt(sheet, source, topic + 100, QStringLiteral("one"), QStringLiteral("two")).Dictionary)
        << "a topic that is not there";
}

// The pictures of a topic between its checkpoints, of every kind a topic
// holds: those a writer has to convert (GIF, BMP) and those it keeps as
// they are (PNG, EMF), one at a set size.
struct TExcerptPicture {
    const char* Name;
    QByteArray Bytes;
    const char* Format;
    // Both stay 0 for a picture without a set size. Only the BMP has one, 24 by 16 for a raster of
    // 12 by 8, so a size lost on the way would be noticed.
    int Width = 0;
    int Height = 0;
};

std::vector<TExcerptPicture> ExcerptPictures() {
    using SlowPictures::Raster;
    return {{"GIF", Raster(6, 4, Qt::red, "GIF"), "gif"},
            {"BMP", Raster(12, 8, Qt::green, "BMP"), "bmp", 24, 16},
            {"PNG", Raster(5, 5, Qt::blue, "PNG"), "png"},
            {"EMF", EmfBytes::Picture({}, 40, 20), "emf"}};
}

// The topic, stored in the program's own format as a module stores it:
// a picture before the first checkpoint, then the pictures, a link to the
// module itself and Hebrew text, then closing words.
std::string TopicWithPictures(const std::vector<TExcerptPicture>& pictures) {
    TRVStyle sheet = MakeBookDefStyle();
    TRVDocument document(sheet);
    const auto add = [&document](const TExcerptPicture& p) {
        auto item = std::make_unique<TRVPictureItem>();
        item->Data = p.Bytes;
        item->Format = QString::fromLatin1(p.Format);
        item->Width = p.Width;
        item->Height = p.Height;
        // Keeps the picture in the paragraph of the item before it rather than opening a new one.
        item->Start = TRVItemStart::Continue;
        document.AddItem({}, std::move(item));
    };
    document.AddNL(QStringLiteral("Opening words."), 0, 0);
    // Lies before the first checkpoint and so outside the range; if it slipped into the excerpt,
    // the count of pictures in the test below would be five instead of four.
    add({"outside", SlowPictures::Raster(3, 3, Qt::black, "GIF"), "gif"});
    document.AddNamedCheckpoint(QStringLiteral("one"));
    document.AddNL(QStringLiteral("Pictures:"), 0, 0);
    for (const TExcerptPicture& p : pictures)
        add(p);
    // Finds the first link style. The search has no end of its own and relies on the book's sheet
    // having such a style.
    int jump = 0;
    while (!std::as_const(sheet).TextStyle(jump).Jump)
        ++jump;
    document.AddNL(QStringLiteral("See also"), jump, 0, "ov://[self]?tid=1");
    document.AddNL(QString::fromUtf8("\327\220\327\224\327\221\327\224"), 0, 0);
    document.AddNamedCheckpoint(QStringLiteral("two"));
    document.AddNL(QStringLiteral("Closing words."), 0, 0);
    return SaveRVF(document);
}

// Each picture of the range reaches the pop-up as the topic holds it, with
// its bytes, format and set size, never as a note of a picture not written,
// though the GUI thread, which makes the excerpt, never waits for a
// picture to be converted. Links to the module itself still lead there and
// Hebrew text still reads right to left.
TEST(HoverExcerpt, KeepsEveryPictureAsTheTopicHoldsIt) {
    // Not used by name again: it is its lifetime that counts, from before the excerpt is made
    // until the test ends.
    const SlowPictures::TStillBeingDrawn guiThread;
    const std::vector<TExcerptPicture> pictures = ExcerptPictures();
    // Makes sure first that the bytes really are of the format named, or the comparisons at the
    // end would prove nothing.
    for (const TExcerptPicture& p : pictures)
        ASSERT_EQ(TRVPictureItem::FormatOf(p.Bytes), QString::fromLatin1(p.Format)) << p.Name;
    TMemDictionary source;
    const int topic = source.AddEntry(QStringLiteral("love"), TopicWithPictures(pictures), "rvf");
    ASSERT_GT(topic, 0);
    ASSERT_EQ(source.GetTopicContentType(topic, true), "rvf");
    const TRVStyle sheet = MakeBookDefStyle();
    TExcerpt excerpt = MakeExcerpt(sheet, source, topic, QStringLiteral("one"), QStringLiteral("two"));
    ASSERT_TRUE(excerpt.Dictionary);

    // Shown as the pop-up shows it.
    TRVStyle popupSheet = MakeBookDefStyle();
    TRVDocument shown(popupSheet);
    ASSERT_TRUE(RvBookUtil::AddLookupEntries(shown, {{excerpt.Dictionary.get(), excerpt.TopicId, {}, QStringLiteral("Source")}},
                                             {}));
    std::vector<const TRVPictureItem*> found;
    QString text;
    std::string selfLink;
    bool hebrewRightToLeft = false;
    // The callback gets the document that holds the item, so text, tag and style are asked of part
    // and not of shown. Items are recognised by their text because the pop-up adds a heading,
    // which shifts their positions. Returning true goes on to the next item.
    RvForEachItem(shown, 0, -1, true, [&](TRVDocument& part, int i) {
        if (const auto* picture = dynamic_cast<const TRVPictureItem*>(&part.GetItem(i))) {
            found.push_back(picture);
            return true;
        }
        text += part.GetItemText(i) + u'\n';
        if (part.GetItemText(i) == QStringLiteral("See also"))
            selfLink = part.GetItemTag(i);
        if (part.GetItemText(i).startsWith(QChar(0x05D0)))
            hebrewRightToLeft = part.Style().TextStyle(part.GetItemStyle(i)).BiDiMode == TRVBiDiMode::RightToLeft;
        return true;
    });
    ASSERT_EQ(found.size(), pictures.size()) << text.toStdString();
    for (size_t k = 0; k < pictures.size(); ++k) {
        const TExcerptPicture& p = pictures[k];
        SCOPED_TRACE(p.Name);
        EXPECT_EQ(found[k]->Data, p.Bytes);
        EXPECT_EQ(found[k]->Format, QString::fromLatin1(p.Format));
        EXPECT_EQ(found[k]->Width, p.Width);
        EXPECT_EQ(found[k]->Height, p.Height);
    }
    // These messages are the notes put in place of a picture that could not be written; one of
    // them in the text would mean a picture was replaced.
    for (const char* note : {"rc_picture_out_pending", "rc_picture_out_damaged", "rc_picture_out_too_complex",
                             "rc_picture_out_failed"})
        EXPECT_FALSE(text.contains(GetMessageText(note))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Opening"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Closing"))) << text.toStdString();
    // The excerpt lives in another dictionary, where [self] would lead to the excerpt's own
    // module. The address must therefore name the source by its id, with the topic number
    // unchanged.
    EXPECT_EQ(selfLink, "ov://" + WideToUTF8(source.Id()) + "?tid=1");
    EXPECT_TRUE(hebrewRightToLeft);
}

TEST_F(BibleViewHoverTest, LinkedEntryBetweenAnchorsShowsOnlyItsExcerpt) {
    TFakeMarkupModules modules;
    TFakeDictionary& dictionary = modules.AddDictionary(TModuleKind::Dictionary, QStringLiteral("dict"));
    const int topic = dictionary.AddTopic(QStringLiteral("love"), TopicWithCheckpoints(), {}, 0, false, false, {});
    ASSERT_GT(topic, 0);
    dictionary.captions[topic] = QStringLiteral("love");

    // What follows the # names the two checkpoints, with a hyphen between them.
    const std::string tag = "ov://dct.dict?tid=" + std::to_string(topic) + "#one-two";
    // Added as plain text, not as a link, so it takes the way through the timer and has to be
    // fired. The address in its tag is shown although the lookup of words is off by default.
    MoveTo(ShowItem(tag, QStringLiteral("loved"), false));
    timer->Fire();
    ASSERT_EQ(int(popup.shownFor.size()), 1);
    const QString shown = SaveText(popup.reader->Document());
    EXPECT_TRUE(shown.contains(QStringLiteral("The part asked for."))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Opening"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Closing"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("(") + dictionary.Title() + QStringLiteral(")")))
        << "the heading names the dictionary the excerpt comes from: " << shown.toStdString();

    // The same excerpt again is not shown again, another one is.
    const qint64 key = popup.content.Key;
    // The time-out does run again here; it is the unchanged content that keeps the pop-up from
    // being shown a second time.
    MoveTo(cursor + QPoint(1, 0));
    timer->Fire();
    EXPECT_EQ(int(popup.shownFor.size()), 1);
    // No checkpoint follows "two", so _NEXT_ runs to the end of the topic and the closing words
    // belong to the part.
    MoveTo(ShowItem("ov://dct.dict?tid=" + std::to_string(topic) + "#two-_NEXT_", QStringLiteral("loved"), false));
    timer->Fire();
    EXPECT_EQ(int(popup.shownFor.size()), 2);
    EXPECT_NE(popup.content.Key, key);
    EXPECT_TRUE(SaveText(popup.reader->Document()).contains(QStringLiteral("Closing words.")));
}

} // namespace
