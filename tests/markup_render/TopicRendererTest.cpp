/*
 * Loads topics from small module files made on the fly into a rich-text document and checks the
 * text, styles, link tags and pictures that arrive there. A module file is written through one
 * connection, closed and opened again as a module, and its topics then go through LoadTopic into a
 * document that shares a style sheet with the test. Loading appends to the document and also
 * changes the sheet, so tests clear the document where they need a fresh result. Other tests call
 * the helpers for font tables, titles, lookup entries and stepping between pictures directly.
 */
#include "markup/render/TopicRenderer.h"

#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/LinksSettings.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVTextWriter.h"
#include "store/TCommentary.h"
#include "tests/store/ModuleTestSupport.h"
#include "tests/support/LanguageTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <climits>
#include <functional>

namespace {

// Different widths give different bytes, which lets a test tell by comparison which topic a
// picture came from.
std::string PngBytes(int width) {
    QImage image(width, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file name whose ending could tell it.
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The book names and reference patterns of English, for the references in
// topics; module files in a folder of their own.
class TopicTest : public EnglishBookNamesTest {
protected:
    std::unique_ptr<TTestModule> Module(TModuleKind kind, const std::vector<TopicRow>& topics) {
        // The counter gives each module of a test its own file: m1.ovm, then m2.ovm.
        const QString path = files.filePath(QStringLiteral("m%1.ovm").arg(++count));
        TSqlConnection db = ModuleFormat::CreateModuleFile(
            kind, path, {QStringLiteral("Test Title"), QString(), QString(), QString(), "rtf"});
        InsertTopics(db.get(), topics);
        // Lets go of the writing connection before the module opens the same file.
        db.reset();
        auto module = TTestModule::Open(kind, path);
        module->LoadTopicList(FlatTopicLevel);
        // A new file counts as the user's own, and for such a module styles stay unprotected and
        // fonts are not replaced. The tests start from the other case and switch the flag back
        // where they need it.
        EXPECT_TRUE(module->SetIsUserModule(false)) << "made as the user's own";
        return module;
    }
    // Does not clear the document, so a second call adds to what is there. Links to the module
    // itself are resolved in each load made through here; tests that need other options fill in a
    // TTopicLoad themselves.
    bool Load(TModule* module, int topic, bool fixFonts = false, TRVBiDiMode* direction = nullptr) {
        RvBookUtil::TTopicLoad load;
        load.Module = module;
        load.TopicId = topic;
        load.ResolveSelfLinks = true;
        load.FixFonts = fixFonts;
        return RvBookUtil::LoadTopic(doc, load, direction);
    }
    // Compares the whole text of an item, so a test that finds "bold" also proves that the word
    // became an item of its own.
    int Find(const QString& text) const {
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItemText(i) == text)
                return i;
        // Records the failure without leaving the test, as an ASSERT cannot be used in a function
        // that returns a value. The caller goes on with -1.
        ADD_FAILURE() << "no item " << text.toStdString();
        return -1;
    }
    const TRVTextStyle& StyleOf(int item) const { return sheet.TextStyle(doc.GetItemStyle(item)); }
    QString Text() const {
        QString text;
        for (int i = 0; i < doc.ItemCount(); ++i)
            text += doc.GetItemText(i);
        return text;
    }

    QTemporaryDir files;
    int count = 0;
    // Must stay above doc, which is constructed from it.
    TRVStyle sheet = MakeBookDefStyle();
    TRVDocument doc{sheet};
};

TEST_F(TopicTest, WholeRtfKeptAndFragmentsWrapped) {
    // Complete RTF brings its own font table and size, and both must survive; the second topic is
    // a bare fragment that needs a header around it before it can be read.
    const std::string whole = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Courier New;}}\\f0\\fs30 Kept}";
    auto module = Module(TModuleKind::Book, {{1, "Whole", 0, 0, "", whole}, {2, "Part", 0, 1, "", "Hello {\\b bold}"}});
    ASSERT_TRUE(Load(module.get(), 1));
    EXPECT_EQ(Text(), QStringLiteral("Kept"));
    EXPECT_EQ(StyleOf(0).FontName, QStringLiteral("Courier New"));
    // Sizes are held in half points, as in RTF: \fs30 is 15 point.
    EXPECT_EQ(StyleOf(0).SizeDouble, 30);

    doc.Clear();
    ASSERT_TRUE(Load(module.get(), 2));
    EXPECT_EQ(Text(), QStringLiteral("Hello bold"));
    // The fragment names no size; its 20 comes from the \fs20 the wrapper puts before the body,
    // which makes 10 point.
    EXPECT_EQ(StyleOf(Find(QStringLiteral("bold"))).SizeDouble, 20);
    EXPECT_TRUE(StyleOf(Find(QStringLiteral("bold"))).Style & fsBold);

    const std::string wrapped = RvBookUtil::WrapRtfBody("Hello {\\b bold}", {});
    // A search from the end limited to position 0 succeeds only if the text starts with this
    // header. The check stops before the name of font 0, which is left open here.
    EXPECT_EQ(wrapped.rfind("{\\rtf1\\ansi\\ansicpg0\\uc1\\deff0\\deflang0\\deflangfe0{\\fonttbl{\\f0\\fnil ", 0), 0u);
    // Character sets 161 and 177 are Greek and Hebrew, so these two fonts keep fixed places in the
    // table, f1 and f2.
    EXPECT_NE(wrapped.find("{\\f1\\fnil\\fcharset161 Gentium;}{\\f2\\fnil\\fcharset177 Cardo;}"), std::string::npos);
    EXPECT_NE(wrapped.find("{\\f13\\fnil\\fcharset128 "), std::string::npos);
    // The lone semicolon leaves colour 0 as the automatic one, so black is colour 1 and blue is
    // colour 2.
    EXPECT_NE(wrapped.find("{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue255;"), std::string::npos);
    // Of the two closing braces the first ends the bold group of the body and the second ends the
    // whole document. The body itself must come through unchanged.
    const std::string end = "}\\fs20\\uc1 Hello {\\b bold}}";
    EXPECT_EQ(wrapped.substr(wrapped.size() - end.size()), end);
}

// The fonts the caller hands in make the font table of a wrapped body; the
// study font stands for scripts that name none.
TEST_F(TopicTest, HandedDownFontsReachTheFontTable) {
    // Each case changes some of the default fonts and lists the table entries that must result.
    // The study font fills f0 and the scripts without a name, but leaves f1 and f2 alone, because
    // Greek and Hebrew have defaults of their own.
    struct {
        const char* name;
        std::function<void(TTopicFonts&)> change;
        std::vector<std::string> entries;
    } const cases[] = {
        {"defaults",
         [](TTopicFonts&) {},
         {"{\\f1\\fnil\\fcharset161 Gentium;}", "{\\f2\\fnil\\fcharset177 Cardo;}"}},
        {"study font",
         [](TTopicFonts& f) { f.Study = QStringLiteral("Study Face"); },
         {"{\\f0\\fnil Study Face;}", "{\\f3\\fnil\\fcharset0 Study Face;}",
          "{\\f13\\fnil\\fcharset128 Study Face;}"}},
        {"Greek and Hebrew",
         [](TTopicFonts& f) {
             f.Greek = QStringLiteral("Greek Face");
             f.Hebrew = QStringLiteral("Hebrew Face");
         },
         {"{\\f1\\fnil\\fcharset161 Greek Face;}", "{\\f2\\fnil\\fcharset177 Hebrew Face;}"}},
        {"one script",
         [](TTopicFonts& f) {
             f.Study = QStringLiteral("Study Face");
             // The scripts follow the first three fonts, so index 10 lands in f13. Index 9, left
             // unset, falls back to the study font in f12.
             f.Scripts[10] = QStringLiteral("Japanese Face");
         },
         {"{\\f12\\fnil\\fcharset163 Study Face;}", "{\\f13\\fnil\\fcharset128 Japanese Face;}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no change carries over to the next.
        TTopicFonts fonts;
        c.change(fonts);
        const std::string wrapped = RvBookUtil::WrapRtfBody("x", fonts);
        for (const std::string& entry : c.entries)
            EXPECT_NE(wrapped.find(entry), std::string::npos) << entry << " in " << wrapped;
    }
}

TEST_F(TopicTest, TopicFontsAreReadByTheCaller) {
    TTntMemIniFile ini(QString{});
    // The study font has no default and stays empty until it is set, whereas Greek falls back to
    // Gentium.
    EXPECT_EQ(RvBibleUtil::ReadTopicFonts(&ini).Study, std::nullopt);
    EXPECT_EQ(RvBibleUtil::ReadTopicFonts(&ini).Greek, QStringLiteral("Gentium"));
    Config::Write(ini, LinksSettings::kFontStudyName, QStringLiteral("Study Face"));
    Config::Write(ini, StoreSettings::kFontHebrewName, QStringLiteral("Hebrew Face"));
    Config::Write(ini, LinksSettings::kFontThaiName, QStringLiteral("Thai Face"));
    const TTopicFonts fonts = RvBibleUtil::ReadTopicFonts(&ini);
    EXPECT_EQ(fonts.Study, std::optional(QStringLiteral("Study Face")));
    EXPECT_EQ(fonts.Hebrew, QStringLiteral("Hebrew Face"));
    // Index 5 belongs to Thai. Its neighbour, checked next, stays empty, so the setting reached
    // one slot only.
    EXPECT_EQ(fonts.Scripts[5], std::optional(QStringLiteral("Thai Face")));
    EXPECT_EQ(fonts.Scripts[6], std::nullopt);
}

TEST_F(TopicTest, TextWithoutModuleIsTheContent) {
    RvBookUtil::TTopicLoad load;
    // Without a module or topic the text is itself the RTF body: the group in it is read as
    // markup, and the accented letter must survive the conversion.
    load.Text = QStringLiteral(u"caf\u00E9 {\\i x}");
    EXPECT_TRUE(RvBookUtil::LoadTopic(doc, load));
    EXPECT_EQ(Text(), QStringLiteral(u"caf\u00E9 x"));
    EXPECT_EQ(StyleOf(0).Protection, 0) << "no module, nothing protected";
}

// A topic's endnotes are numbered 1, 2 whatever the document asks; a raw
// load keeps the document's numbering.
TEST_F(TopicTest, EndnotesNumberedDecimal) {
    // \ftnalt turns a footnote into an endnote, and \chftn stands for its automatic number, once
    // in the text and once at the head of the note. Both places must show the same number.
    const std::string body = "Word{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} first}"
                             " and{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} second}.";
    // The first topic is a complete document that asks for small Roman numerals through \aftnnrlc;
    // the second is a bare body that asks for nothing. Both must come out alike in either mode.
    auto module = Module(TModuleKind::Book, {{1, "Notes", 0, 0, "", "{\\rtf1\\aftnnrlc " + body + "}"},
                                             {2, "Body", 0, 1, "", body}});
    for (const bool raw : {false, true}) {
        for (const int topic : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "topic " << topic << (raw ? " raw" : ""));
            doc.Clear();
            // Filled in by hand, because the Load helper has no way to ask for a raw load.
            RvBookUtil::TTopicLoad load;
            load.Module = module.get();
            load.TopicId = topic;
            load.Raw = raw;
            ASSERT_TRUE(RvBookUtil::LoadTopic(doc, load));
            // The notes' marks, then the notes after the text.
            const QString text = SaveText(doc);
            // Raw loads give i and ii, other loads 1 and 2, so the text starts with "Wordi" or
            // "Word1".
            const QString numbers = raw ? QStringLiteral("i") : QStringLiteral("1");
            EXPECT_TRUE(text.startsWith(QStringLiteral("Word") + numbers)) << text.toStdString();
            EXPECT_TRUE(text.contains(numbers + QStringLiteral(" first"))) << text.toStdString();
            EXPECT_TRUE(text.contains(raw ? QStringLiteral("ii second") : QStringLiteral("2 second")));
        }
    }
}

TEST_F(TopicTest, StylesProtectedForModulesNotTheUsersOwn) {
    auto module = Module(TModuleKind::Dictionary, {{1, "One", 0, 0, "", "text"}, {2, "Empty", 0, 1}});
    // Both loads report failure, yet the loops below find the sheet fully protected: the
    // protection does not wait for content to arrive.
    EXPECT_FALSE(Load(module.get(), 2)) << "no content";
    EXPECT_FALSE(Load(module.get(), 99)) << "no topic";
    for (const TRVTextStyle& style : sheet.TextStyles())
        EXPECT_EQ(style.Protection, rvprModifyProtect | rvprDeleteProtect | rvprConcateProtect | rvprParaStartProtect
                                        | rvprSticking | rvprStickToTop | rvprStickToBottom);
    for (const TRVParaStyle& style : sheet.ParaStyles())
        EXPECT_TRUE(style.Options & rvpaoReadOnly);

    // For the user's own module the same sheet must lose its protection again, so loading has to
    // clear the flags as well as set them.
    ASSERT_TRUE(module->SetIsUserModule(true));
    EXPECT_TRUE(Load(module.get(), 1));
    for (const TRVTextStyle& style : sheet.TextStyles())
        EXPECT_EQ(style.Protection, 0);
    for (const TRVParaStyle& style : sheet.ParaStyles())
        EXPECT_FALSE(style.Options & rvpaoReadOnly);
}

TEST_F(TopicTest, ReferencesAndLinks) {
    // One topic holds each kind of reference: a short one with an underscore, marked ones between
    // # and |, one of which names no known book, Greek text, and links with a placeholder text, a
    // [self] target and a web address.
    const std::string rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil\\fcharset161 Gentium;}}"
        "plain {\\b Ge_1:1} mid {\\i #Gen 1:1|} {\\i #Xyz 9:9|} {\\f1 abg} "
        "{\\field{\\*\\fldinst HYPERLINK \"ov://bible.*?43.3.16\"}{\\fldrslt [vref]}} "
        "{\\field{\\*\\fldinst HYPERLINK \"ov://[self]?t=5\"}{\\fldrslt self}} "
        "{\\field{\\*\\fldinst HYPERLINK \"http://example.org\"}{\\fldrslt web}}}";
    auto module = Module(TModuleKind::Book, {{1, "One", 0, 0, "", rtf}});
    ASSERT_TRUE(Load(module.get(), 1));

    const TRVTextStyle& shortRef = StyleOf(Find(QStringLiteral("Ge 1:1")));
    EXPECT_TRUE(shortRef.Jump);
    // TColor keeps blue in the highest of its three bytes, so 0xFF0000 is blue and the 0x000080
    // used for Greek and Hebrew is a dark red.
    EXPECT_EQ(shortRef.Color, TColor(0xFF0000));
    EXPECT_TRUE(shortRef.Style & fsBold) << "a short reference keeps its look";

    // The marks around the reference are gone from the text, and so is the italic, unlike the bold
    // of the short reference above.
    const TRVTextStyle& hashRef = StyleOf(Find(QStringLiteral("Gen 1:1")));
    EXPECT_TRUE(hashRef.Jump);
    EXPECT_FALSE(hashRef.Style & fsItalic);
    // A marked text that cannot be read as a reference keeps its marks and stays plain text.
    EXPECT_FALSE(StyleOf(Find(QStringLiteral("#Xyz 9:9|"))).Jump) << "no reference, no link";

    EXPECT_EQ(StyleOf(Find(QStringLiteral("abg"))).Color, TColor(0x000080)) << "Greek text";

    // The placeholder [vref] is replaced by the display form of the link's own target.
    const int vref = Find(GlobalUtils::BCVRToDisplayText({MakeBCV(43, 3, 16), 0}, 3));
    // Stops here if the item is missing, since the lines below use the index.
    ASSERT_GE(vref, 0);
    EXPECT_EQ(doc.GetItemTag(vref), "ov://bible.*?43.3.16");
    // The literal pins the display form, which the search above took from the same library.
    EXPECT_EQ(doc.GetItemText(vref), QStringLiteral("Jn 3:16"));
    EXPECT_EQ(StyleOf(vref).Color, TColor(0xFF0000)) << "a link in the text colour turns blue";

    // The [self] in the target becomes the module's id while the rest of the link stays; the web
    // link below passes unchanged.
    EXPECT_EQ(doc.GetItemTag(Find(QStringLiteral("self"))), "ov://" + module->Id().toStdString() + "?t=5");
    EXPECT_EQ(doc.GetItemTag(Find(QStringLiteral("web"))), "http://example.org");
}

TEST_F(TopicTest, GreekAndHebrewColourCanBeSwitchedOff) {
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil\\fcharset177 Cardo;}}a {\\f1 hb}}";
    auto module = Module(TModuleKind::Book, {{1, "One", 0, 0, "", rtf}});
    ASSERT_TRUE(Load(module.get(), 1));
    EXPECT_EQ(StyleOf(Find(QStringLiteral("hb"))).Color, TColor(0x000080));
    // The direction of the module is the switch: once it is right-to-left, Hebrew is its ordinary
    // text and no longer gets the special colour.
    ASSERT_TRUE(module->SetRightToLeft(true));
    // Without this, Find would return the item of the first load.
    doc.Clear();
    ASSERT_TRUE(Load(module.get(), 1));
    EXPECT_NE(StyleOf(Find(QStringLiteral("hb"))).Color, TColor(0x000080)) << "Hebrew in a right-to-left module";
}

TEST_F(TopicTest, NativeFormatRightToLeft) {
    // The stored document has a style sheet of its own, apart from the one the test loads into.
    TRVStyle source;
    TRVDocument stored(source);
    stored.AddNL(QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD"), 0, 0, "ov://[self]?t=2");
    stored.AddNL(QStringLiteral("left"), 0, 0);
    // The first topic is stored in the native format, the second carries the same format name but
    // damaged data.
    auto module = Module(TModuleKind::Book, {{1, "One", 0, 0, "rvf", SaveRVF(stored)}, {2, "Bad", 0, 1, "rvf", "1 2 3\rjunk"}});
    ASSERT_TRUE(module->SetRightToLeft(true));
    // Starts as unspecified, so that the value seen after the load must have come from it.
    TRVBiDiMode direction = TRVBiDiMode::Unspecified;
    ASSERT_TRUE(Load(module.get(), 1, false, &direction));
    EXPECT_EQ(direction, TRVBiDiMode::RightToLeft);
    const int hebrew = Find(QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD"));
    // Direction is set on the text, on its paragraph and on the alignment; the Latin item further
    // down keeps its text direction unspecified even in this module.
    EXPECT_EQ(StyleOf(hebrew).BiDiMode, TRVBiDiMode::RightToLeft);
    EXPECT_EQ(sheet.ParaStyle(doc.GetItemPara(hebrew)).BiDiMode, TRVBiDiMode::RightToLeft);
    EXPECT_EQ(sheet.ParaStyle(doc.GetItemPara(hebrew)).Alignment, TRVAlignment::Right);
    EXPECT_EQ(doc.GetItemTag(hebrew), "ov://" + module->Id().toStdString() + "?t=2");
    EXPECT_EQ(StyleOf(Find(QStringLiteral("left"))).BiDiMode, TRVBiDiMode::Unspecified);

    // A refused load must leave the document as it was, with no part of the damaged topic added.
    const int items = doc.ItemCount();
    EXPECT_FALSE(Load(module.get(), 2)) << "damaged data is refused";
    EXPECT_EQ(doc.ItemCount(), items);
}

TEST_F(TopicTest, FontsThatCannotBeShownBecomeTheStudyFont) {
    // Replaces the check for installed fonts, so the result does not depend on the machine that
    // runs the test.
    const TScopedHook<RvBookUtil::TFontInstalledCheck> installed(
        RvBookUtil::SetFontInstalledCheck, [](const QString& name) { return name == u"Installed Face"; });
    // Three fonts for three outcomes: one installed, one missing, and one missing but named in the
    // module's list of fonts to keep.
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Installed Face;}{\\f1\\fnil Missing Face;}"
                            "{\\f2\\fnil Kept Face;}}\\f0 a {\\f1 b} {\\f2 c}}";
    auto module = Module(TModuleKind::Book, {{1, "One", 0, 0, "", rtf}});
    // Written in lower case on purpose of the comparison: the list must match "Kept Face" whatever
    // the case.
    ASSERT_TRUE(module->SetPreserveFontsList({QStringLiteral("kept face")}));
    ASSERT_TRUE(module->SetPreserveFonts(false));
    // Loads the topic afresh and joins the font names of its three letters into one string. The
    // first item is "a " with its space, because the blank before the next group belongs to it.
    const auto fontsAfterLoad = [&](bool fixFonts) -> QString {
        doc.Clear();
        EXPECT_TRUE(Load(module.get(), 1, fixFonts));
        return StyleOf(Find(QStringLiteral("a "))).FontName + u'|' + StyleOf(Find(QStringLiteral("b"))).FontName
             + u'|' + StyleOf(Find(QStringLiteral("c"))).FontName;
    };
    // Only here is a font replaced. It takes a request to fix fonts, a module that neither
    // preserves its fonts nor is the user's own, and a font that is neither installed nor listed.
    EXPECT_EQ(fontsAfterLoad(true), QStringLiteral("Installed Face|Tahoma|Kept Face"));
    EXPECT_EQ(fontsAfterLoad(false), QStringLiteral("Installed Face|Missing Face|Kept Face"));
    ASSERT_TRUE(module->SetPreserveFonts(true));
    EXPECT_EQ(fontsAfterLoad(true), QStringLiteral("Installed Face|Missing Face|Kept Face"));
    // Switched off again, so that the last check rests on the user module flag alone.
    ASSERT_TRUE(module->SetPreserveFonts(false));
    ASSERT_TRUE(module->SetIsUserModule(true));
    EXPECT_EQ(fontsAfterLoad(true), QStringLiteral("Installed Face|Missing Face|Kept Face"));
}

TEST_F(TopicTest, Pictures) {
    // Two topics with pictures of different widths stand around one without any, and the last one
    // claims to be a picture but is not.
    auto module = Module(TModuleKind::Media, {{1, "A", 0, 0, "png", PngBytes(4)},
                                              {2, "B", 0, 1, "", "no pictures"},
                                              {3, "C", 0, 2, "png", PngBytes(7)},
                                              {4, "D", 0, 3, "png", "not a picture"}});
    ASSERT_TRUE(Load(module.get(), 1));
    ASSERT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(static_cast<const TRVPictureItem&>(doc.GetItem(0)).Data, QByteArray::fromStdString(PngBytes(4)))
        << "its bytes, decoded by nothing";
    EXPECT_FALSE(Load(module.get(), 4)) << "data that does not decode";

    // The document is not cleared: it now holds the picture of A, this text and then the picture
    // of C, as items 0, 1 and 2.
    doc.AddNL(QStringLiteral("text"), 0, 0);
    ASSERT_TRUE(Load(module.get(), 3));
    EXPECT_EQ(RvBookUtil::PictureOrdinal(doc, 0), 1);
    EXPECT_EQ(RvBookUtil::PictureOrdinal(doc, 1), 0) << "not a picture";
    // Ordinals count pictures from 1 and skip other items, so item 2 is the second picture.
    EXPECT_EQ(RvBookUtil::PictureOrdinal(doc, 2), 2);

    // Back from the first picture of C: B has none, so the last one of A.
    int topic = 3, ordinal = 1;
    TRVPictureItem picture;
    // topic and ordinal are both input and output: they give the place to start from and are moved
    // to the picture found, which is why the next call can go on from there.
    auto holder = RvBookUtil::StepPicture(*module, false, true, topic, ordinal, &picture);
    ASSERT_TRUE(holder);
    EXPECT_EQ(topic, 1);
    EXPECT_EQ(ordinal, 1);
    EXPECT_EQ(picture.Data.toStdString(), PngBytes(4)) << "the picture's own bytes, for the viewer to ask";
    // And forward again to C.
    holder = RvBookUtil::StepPicture(*module, true, true, topic, ordinal, &picture);
    ASSERT_TRUE(holder);
    EXPECT_EQ(topic, 3);
    EXPECT_EQ(picture.Data.toStdString(), PngBytes(7));
    // Back from A: nothing before it.
    topic = 1;
    ordinal = 1;
    // With no picture left in that direction the result is empty.
    EXPECT_FALSE(RvBookUtil::StepPicture(*module, false, true, topic, ordinal, &picture));
}

TEST_F(TopicTest, TitleLineAndLookupEntries) {
    auto module = Module(TModuleKind::Dictionary, {{1, "Word", 0, 0, "", "meaning"}});
    // Already there when the title is added at position 0, so the title has to go in front of it.
    doc.AddNL(QStringLiteral("first"), 0, 0);
    RvBookUtil::AddTopicTitle(doc, *module, 1, {}, 0);
    ASSERT_EQ(doc.ItemCount(), 3);
    EXPECT_EQ(doc.GetItemText(0), QStringLiteral("Word"));
    // The topic's name and the module's title are separate items with styles of their own, 2 and
    // 3.
    EXPECT_EQ(doc.GetItemStyle(0), 2);
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral(" (Test Title)"));
    EXPECT_EQ(doc.GetItemStyle(1), 3);
    EXPECT_EQ(doc.GetItemText(2), QStringLiteral("first"));

    // A note line, the title line, then the content.
    doc.Clear();
    RvBookUtil::TTopicLoad load;
    load.Module = module.get();
    load.TopicId = 1;
    load.AddTitle = true;
    // With a module the text is a note placed above the title, not the content as it is in a load
    // without a module.
    load.Text = QStringLiteral("note");
    ASSERT_TRUE(RvBookUtil::LoadTopic(doc, load));
    // The pieces follow without breaks because Text joins the items as they are: note, name,
    // module title, content.
    EXPECT_EQ(Text(), QStringLiteral("noteWord (Test Title)meaning"));
    EXPECT_EQ(doc.GetItemStyle(0), 1);
    EXPECT_EQ(doc.GetItemPara(0), 1);

    doc.Clear();
    // The first entry points to a topic and gets a heading; the second has no module, so its text
    // is read as the content and gets none.
    EXPECT_TRUE(RvBookUtil::AddLookupEntries(
        doc, {{module.get(), 1, {}}, {nullptr, 0, QStringLiteral("inline {\\b text}")}}, {}));
    EXPECT_EQ(Text(), QStringLiteral("Word (Test Title)meaninginline text"));
    const int heading = Find(QStringLiteral("Word"));
    EXPECT_EQ(doc.GetItemTag(heading), "_MODULE_HEADER_|_NOLINK_");
    EXPECT_FALSE(StyleOf(heading).Jump) << "the heading cannot be clicked";
    // The module has no topic 7, so nothing can be added and the result is false.
    EXPECT_FALSE(RvBookUtil::AddLookupEntries(doc, {{module.get(), 7, {}}}, {}));
}

TEST_F(TopicTest, CommentaryTitleLinksItsVerses) {
    const QString path = files.filePath(QStringLiteral("notes.cmt.ovm"));
    TSqlConnection db = ModuleFormat::CreateModuleFile(
        TModuleKind::Commentary, path, {QStringLiteral("Notes"), QString(), QString(), QString(), "rtf"});
    // Links verses 16 to 17 of John 3 to a topic straight in the database, before the commentary
    // is opened on it.
    sql_exec(db.get(), "insert into bible_refs(bi, ci, fvi, tvi) values(43, 3, 16, 17)");
    // Has to come before the next line, which gives the connection away.
    TModuleConfig config = ReadModuleConfig(db.get());
    TCommentary commentary(std::move(db), std::move(config), path);
    // The topic's number is not fixed by the test, so it is looked up by the range entered above.
    const int topic = commentary.FindTopicByRange({MakeBCV(43, 3, 16), MakeBCV(43, 3, 17)});
    ASSERT_GT(topic, 0);
    RvBookUtil::AddTopicTitle(doc, commentary, topic, {});
    ASSERT_EQ(doc.ItemCount(), 2);
    // A commentary topic is titled by the verses it covers, where the dictionary topic above
    // showed its name. The item is also a link to that range and has style 4 instead of 2.
    EXPECT_EQ(doc.GetItemText(0), GlobalUtils::BCVRToDisplayText({MakeBCV(43, 3, 16), MakeBCV(43, 3, 17)}, 3));
    EXPECT_EQ(doc.GetItemTag(0), "ov://bible.*?id=43.3.16-43.3.17");
    EXPECT_EQ(doc.GetItemStyle(0), 4);
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral(" (Notes)"));
}

} // namespace
