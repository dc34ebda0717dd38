// The maintenance actions over a user commentary: every verse reference
// made a link (link records untouched), a topic that fails, a failure
// outside the topics rolled back, the conversion to RTF, and the refusals.

#include "modules/manage/ModuleActions.h"

#include "modules/manage/uFrmModuleProperties.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/TRichViewEdit.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"
#include "tests/modules_manage/ModuleManageFixture.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/SlowPictures.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace ModuleActions;

namespace {

// Topic 1 has two references to find, topic 2 has none, and topic 3 is a link record: lines of
// keys and values, not RTF. An update then gives its row in bible_refs the type "meta", by which
// the actions tell it from text.
const char* const CommentarySql =
    "insert into content(topic_id, data) values(1, '{\\rtf1 See Rom 8:28 and Gen 1:1.\\par}');"
    "insert into content(topic_id, data) values(2, '{\\rtf1 Nothing to link here.\\par}');"
    "insert into content(topic_id, data) values(3, 'meta=_ovmgc_\r\ntype=link\r\nid=1');"
    "update bible_refs set content_type = 'meta' where topic_id = 3;";

// Opens two modules that the actions treat differently: notes is a commentary with three topics
// and "user" 1, words has a subject and "user" 0. The runner tests call TModuleActionRunner
// directly, while the dialog tests go through TfrmModuleProperties and answer its boxes from the
// queue in asked.
class ModuleActionsTest : public ModuleManageFixture {
protected:
    // The base goes first, since it puts the English messages in force and creates the box
    // recorder that the dialog tests use.
    void SetUp() override {
        ModuleManageFixture::SetUp();
        OpenModules({{.Name = u"notes"_s,
                      .Kind = TModuleKind::Commentary,
                      .Comments = {{43, 3, 16, 16}, {43, 3, 17, 17}, {43, 3, 18, 18}},
                      .Config = {{"user", "1"}},
                      .Sql = CommentarySql},
                     {.Name = u"words"_s, .Subjects = {"alpha"}, .Config = {{"user", "0"}}}});
        work.resize(600, 400);
    }
    // Looked up by name at each call and used without a check for null, so the modules must have
    // been opened before.
    static TModule& Notes() { return *Module(u"notes"_s); }
    static TModule& Words() { return *Module(u"words"_s); }

    // The editor the runner is given to work in; no test here shows it.
    TRichViewEdit work;
};

// Three topics are counted but two are done: the link record is passed over and counts neither as
// done nor as failed.
TEST_F(ModuleActionsTest, DetectAllLinksEveryTopicButTheLinkRecords) {
    const std::string record = Stored(Notes(), 3);
    TModuleActionRunner runner(Notes(), work);
    std::vector<int> steps;
    bool skipping = false;
    // The callback looks into the run while it goes on. It packs index and count into one number,
    // so topic 2 of 3 is 23, and notes the value the shared SkipExistingLinks has at that moment.
    runner.OnTopic = [&](int index, int count) {
        steps.push_back(index * 10 + count);
        skipping = ovDetectVerseRefs::SkipExistingLinks;
    };
    // With false as its first argument the run leaves existing links alone; the rollback test
    // below passes true to overwrite them.
    const TTopicRun run = runner.DetectVerseRefs(false, false);
    EXPECT_TRUE(run.Committed);
    EXPECT_EQ(run.Error, QString());
    EXPECT_EQ(run.CompactError, QString());
    EXPECT_EQ(run.Topics, 3);
    EXPECT_EQ(run.Done, 2);
    EXPECT_EQ(run.Failed, 0);
    // The link record is reported as well, so the progress still reaches 3 of 3.
    EXPECT_EQ(steps, (std::vector<int>{13, 23, 33}));
    EXPECT_TRUE(skipping);
    // The flag is shared state outside the runner, so the run must put it back or later detection
    // would skip links too.
    EXPECT_FALSE(ovDetectVerseRefs::SkipExistingLinks);
    const std::string first = Stored(Notes(), 1);
    // %3D is an escaped equals sign, so the target reads id=45.8.28: book 45, chapter 8, verse 28,
    // for Rom 8:28.
    EXPECT_NE(first.find("tag=ov://bible.*?id%3D45.8.28|_AUTODETECT_|"), std::string::npos) << first;
    EXPECT_NE(first.find("tag=ov://bible.*?id%3D1.1.1|_AUTODETECT_|"), std::string::npos) << first;
    EXPECT_EQ(Stored(Notes(), 3), record);
    EXPECT_EQ(Notes().GetTopicContentType(1, false), "rvf");
    // Topic 2 had nothing to link but is stored in the new format too, in line with the type the
    // module now has.
    EXPECT_EQ(Notes().GetTopicContentType(2, false), "rvf");
    EXPECT_EQ(Notes().GetTopicContentType(3, false), "meta");
    EXPECT_EQ(Notes().ContentType(), "rvf");
}

TEST_F(ModuleActionsTest, ATopicThatCannotBeReadIsSkipped) {
    // The type says "rvf" but the data cannot be read as that, so loading topic 2 fails.
    sql_exec(Notes().Connection(), "update bible_refs set content_type = 'rvf' where topic_id = 2;"
                                   "update content set data = '-1 7 x' where topic_id = 2;");
    const std::string broken = Stored(Notes(), 2);
    TModuleActionRunner runner(Notes(), work);
    const TTopicRun run = runner.DetectVerseRefs(false, false);
    // A topic that fails is counted and the run goes on to commit the others; compare the next
    // test, where the failure comes from outside the topics.
    EXPECT_TRUE(run.Committed);
    EXPECT_EQ(run.Done, 1);
    EXPECT_EQ(run.Failed, 1);
    // The data must be left exactly as it was, since storing what little was read would destroy
    // the topic.
    EXPECT_EQ(Stored(Notes(), 2), broken);
    EXPECT_NE(Stored(Notes(), 1).find("ov://bible"), std::string::npos);
}

TEST_F(ModuleActionsTest, AFailureOutsideTheTopicsRollsBack) {
    const std::string first = Stored(Notes(), 1);
    TModuleActionRunner runner(Notes(), work);
    // The throw comes at index 3, when topic 1 has already had its turn. Its old text below
    // therefore shows a rollback and not a run that never began.
    runner.OnTopic = [](int index, int) {
        EXPECT_TRUE(ovDetectVerseRefs::SkipExistingLinks == false) << "overwrite asked";
        if (index == 3)
            throw std::runtime_error("status failed");
    };
    const TTopicRun run = runner.DetectVerseRefs(true, false);
    EXPECT_FALSE(run.Committed);
    // The exception does not leave DetectVerseRefs: its text comes back in the result.
    EXPECT_EQ(run.Error, u"status failed"_s);
    EXPECT_EQ(Stored(Notes(), 1), first);
    // The type has to go back together with the data, or the old text would be read in the wrong
    // format.
    EXPECT_EQ(Notes().GetTopicContentType(1, false), Notes().ContentType());
    EXPECT_NE(Notes().ContentType(), "meta");
    EXPECT_FALSE(ovDetectVerseRefs::SkipExistingLinks);
}

TEST_F(ModuleActionsTest, ConvertingToRtf) {
    TModuleActionRunner runner(Notes(), work);
    // Nothing in "rvf" yet: nothing to do, nothing changes.
    const TTopicRun none = runner.ConvertToRtf();
    // The conversion counts just the topics of type "rvf". The fixture's topics are RTF or a link
    // record, so there are none and no commit is made.
    EXPECT_EQ(none.Topics, 0);
    EXPECT_FALSE(none.Committed);
    // Detection stores the two text topics as "rvf", which gives the conversion something to do.
    ASSERT_TRUE(runner.DetectVerseRefs(false, false).Committed);
    const TTopicRun run = runner.ConvertToRtf();
    EXPECT_TRUE(run.Committed);
    EXPECT_EQ(run.Topics, 2);
    EXPECT_EQ(Notes().GetTopicContentType(1, false), "rtf");
    // A search backwards from position 0 can match at the start alone, so this asks whether the
    // data begins with the RTF header.
    EXPECT_EQ(Stored(Notes(), 1).rfind("{\\rtf", 0), 0u);
    EXPECT_EQ(Notes().GetTopicContentType(3, false), "meta");
    EXPECT_EQ(Notes().ContentType(), "rtf");
}

// The GUI thread, which converts the topics, cannot wait for a picture: a
// picture still on its way is waited for with the window answering, so
// that it is stored whole. A BMP is stored as its own bytes beside its PNG,
// a GIF that cannot be decoded (no PNG can be made of it) as its bytes
// alone: its topic stayed as it was, and an About holding it lost it.
TEST_F(ModuleActionsTest, ConvertingToRtfKeepsEveryPicture) {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    // Builds a document of one text and one picture and stores it as the topic's data. The type is
    // not touched here, which is why the update further down has to set it.
    const auto store = [](int topic, const QByteArray& bytes, const char* format) {
        TRVStyle sheet;
        TRVDocument document(sheet);
        document.AddNL(u"Before"_s, 0, 0);
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(bytes, QString::fromLatin1(format)));
        // Continue keeps the picture in the paragraph of "Before", so the document has one
        // paragraph with two items.
        picture->Start = TRVItemStart::Continue;
        document.AddItem({}, std::move(picture));
        Notes().StoreTopicData(topic, SaveRVF(document));
    };
    // The GIF signature takes 6 bytes, width and height of 16 take 2 each with the low byte first,
    // and 7 bytes that are no image follow: 17 in all. The length is given because of the zeros
    // among them.
    const QByteArray damaged("GIF89a\x10\0\x10\0garbage", 17);
    store(1, bmp, "bmp");
    store(2, damaged, "gif");
    // The conversion chooses topics by their type, so without this the stored RVF would be passed
    // over.
    sql_exec(Notes().Connection(), "update bible_refs set content_type = 'rvf' where topic_id in (1, 2);");

    // Held by name to the end of the test, so that it covers the conversion and the reading back
    // alike.
    const PictureHelper::TWithoutWaiting guiThread;
    TModuleActionRunner runner(Notes(), work);
    const TTopicRun run = runner.ConvertToRtf();
    EXPECT_TRUE(run.Committed);
    EXPECT_EQ(run.Done, 2);
    EXPECT_EQ(run.Failed, 0);

    const struct {
        int Topic;
        QByteArray Bytes;
        const char* Format;
    } topics[] = {{1, bmp, "bmp"}, {2, damaged, "gif"}};
    for (const auto& t : topics) {
        SCOPED_TRACE(t.Format);
        ASSERT_EQ(Notes().GetTopicContentType(t.Topic, false), "rtf");
        TRVStyle sheet;
        TRVDocument back(sheet);
        // Reading the RTF back shows what a user would get: the text and the picture, with its
        // format and its bytes unchanged.
        ASSERT_TRUE(LoadRTF(back, Stored(Notes(), t.Topic)));
        ASSERT_EQ(back.ItemCount(), 2) << Stored(Notes(), t.Topic).substr(0, 500);
        const auto* picture = dynamic_cast<const TRVPictureItem*>(&back.GetItem(1));
        ASSERT_NE(picture, nullptr) << Stored(Notes(), t.Topic).substr(0, 500);
        EXPECT_EQ(picture->Format, QString::fromLatin1(t.Format));
        EXPECT_TRUE(picture->Data == t.Bytes);
    }
    // Other readers take the BMP's PNG.
    static const QRegularExpression pict(uR"(\\pngblip\\picw12\\pich8[^{]*\{[^}]*\}\s*([0-9a-f\s]*)\})"_s);
    // After the PNG's size the pattern steps over the group with the BMP's own bytes and captures
    // the hex digits that follow, which are the PNG itself.
    const QRegularExpressionMatch m = pict.match(QString::fromStdString(Stored(Notes(), 1)));
    ASSERT_TRUE(m.hasMatch()) << Stored(Notes(), 1).substr(0, 500);
    // Images are equal just when their formats are too, so the decoded PNG is brought to RGB32
    // before it is compared.
    EXPECT_EQ(QImage::fromData(QByteArray::fromHex(m.captured(1).toLatin1()), "PNG").convertToFormat(QImage::Format_RGB32),
              image);
}

// Topics whose pictures were never shown, each kind a module holds (GIF,
// PNG without a size, EMF, WMF): converted on the GUI thread, which does
// not wait for them, every one is stored as a picture (as many \pict groups as
// pictures), none as a note.
TEST_F(ModuleActionsTest, ConvertingToRtfKeepsGifPngAndMetafiles) {
    const QColor green(0, 160, 0);
    // The first entry goes to topic 1 and the second to topic 2, raster pictures apart from
    // metafiles. The metafiles' 0x0000A000 is the same green: its bytes are blue, green and red
    // from the high end, and A0 is 160.
    const std::vector<std::vector<QByteArray>> topics = {
        {SlowPictures::Raster(20, 10, green, "GIF"), SlowPictures::Raster(20, 10, green, "PNG")},
        {MetafileBytes::Emf(2646, 1323, 0x0000A000), MetafileBytes::Wmf(1500, 750, 1440, 0x0000A000)},
    };
    for (size_t t = 0; t < topics.size(); ++t) {
        TRVStyle sheet;
        TRVDocument document(sheet);
        document.AddNL(u"Before"_s, 0, 0);
        for (const QByteArray& bytes : topics[t]) {
            auto picture = std::make_unique<TRVPictureItem>();
            // The format is worked out from the bytes themselves, so one loop serves all four
            // kinds.
            ASSERT_TRUE(picture->LoadFromData(bytes, TRVPictureItem::FormatOf(bytes)));
            picture->Start = TRVItemStart::Continue;
            document.AddItem({}, std::move(picture));
        }
        Notes().StoreTopicData(int(t) + 1, SaveRVF(document));
    }
    sql_exec(Notes().Connection(), "update bible_refs set content_type = 'rvf' where topic_id in (1, 2);");

    const PictureHelper::TWithoutWaiting guiThread;
    TModuleActionRunner runner(Notes(), work);
    const TTopicRun run = runner.ConvertToRtf();
    EXPECT_TRUE(run.Committed);
    EXPECT_EQ(run.Done, 2);
    for (int topic = 1; topic <= 2; ++topic) {
        SCOPED_TRACE(topic);
        ASSERT_EQ(Notes().GetTopicContentType(topic, false), "rtf");
        const std::string rtf = Stored(Notes(), topic);
        int picts = 0;
        // The groups are counted in the text itself, without relying on the reader. Going on from
        // at + 1 keeps the same group from being found twice.
        for (size_t at = rtf.find("{\\pict"); at != std::string::npos; at = rtf.find("{\\pict", at + 1))
            ++picts;
        EXPECT_EQ(picts, 2) << rtf.substr(0, 800);
        EXPECT_EQ(rtf.find("still being drawn"), std::string::npos);
        TRVStyle sheet;
        TRVDocument back(sheet);
        ASSERT_TRUE(LoadRTF(back, rtf));
        // placeholder
        EXPECT_EQ(back.ItemCount(), 3);
    }
}

// What stores a module's RTF, run as the program runs it from the module
// properties ("Convert module content to rtf", the About stored on OK),
// keeps a GIF or BMP shown smaller than it is at its own pixels; a copy
// writes it at the size it takes. Read back, each takes the size it is
// shown at, and the conversion still checks that every picture came back.
TEST_F(ModuleActionsTest, StoredRtfKeepsAPicturesOwnPixelsACopyTheSizeItTakes) {
    // The three ways RTF is written out here. The first two end in the module, the third on the
    // clipboard.
    enum class TRoad { Convert, About, Copy };
    const struct {
        TRoad Road;
        const char* Name;
        // True where the RTF is kept in the module, which decides both the pixel size expected of
        // the PNG and the size expected after reading back.
        bool Stored;
    } roads[] = {{TRoad::Convert, "the topics converted to RTF", true},
                 {TRoad::About, "the About stored on OK", true},
                 {TRoad::Copy, "a copy", false}};
    // Five times smaller each way, so a picture written at the wrong one of the two sizes cannot
    // pass.
    const QSize own(300, 200), shown(60, 40);
    for (const auto& road : roads)
        for (const char* kind : {"GIF", "BMP"}) {
            SCOPED_TRACE(std::string(kind) + " in " + road.Name);
            TRVStyle sheet;
            TRVDocument document(sheet);
            document.AddNL(u"Before"_s, 0, 0);
            auto picture = std::make_unique<TRVPictureItem>();
            const QByteArray bytes = SlowPictures::Raster(own.width(), own.height(), Qt::green, kind);
            ASSERT_TRUE(picture->LoadFromData(bytes, TRVPictureItem::FormatOf(bytes)));
            picture->Width = shown.width();
            picture->Height = shown.height();
            picture->Start = TRVItemStart::Continue;
            document.AddItem({}, std::move(picture));
            const std::string rvf = SaveRVF(document);

            // One of the three branches fills this, and the same checks then follow for all of
            // them.
            std::string rtf;
            TfrmModuleProperties window(nullptr);
            if (road.Road == TRoad::Convert) {
                Notes().StoreTopicData(1, rvf);
                // Set by hand, because the dialog's conversion takes just the topics that are
                // "rvf".
                Notes().SetTopicContentType(1, "rvf");
                window.LoadModule(&Notes());
                window.cmbActions->setCurrentIndex(int(TModuleAction::ConvertToRtf));
                window.cmbActionsChange();
                // The queue answers Yes three times; a box beyond that would get No.
                asked->Answers = {IDYES, IDYES, IDYES};
                window.cmdExecuteActionClick();
                ASSERT_EQ(Notes().GetTopicContentType(1, false), "rtf");
                rtf = Stored(Notes(), 1);
            } else if (road.Road == TRoad::About) {
                window.LoadModule(&Notes());
                window.reader->Clear();
                ASSERT_TRUE(LoadRVF(window.reader->Document(), rvf));
                window.reader->Format();
                // The document was loaded by code and not typed by a user, so it is marked as
                // changed before OK is pressed.
                window.reader->SetModified(true);
                window.cmdOKClick();
                rtf = Notes().About();
            } else {
                // The data object comes back as a plain pointer, and the unique_ptr takes over its
                // deletion.
                const std::unique_ptr<QMimeData> data(RVClipboard::MakeCopyMimeData(rvf, nullptr));
                ASSERT_TRUE(data);
                rtf = data->data(QLatin1String(RVClipboard::MimeRtf)).toStdString();
            }

            // Stored, the picture's own bytes go beside its PNG.
            static const QRegularExpression pict(
                uR"(\{\\pict\\pngblip\\picw(\d+)\\pich(\d+)\\picwgoal(\d+)\\pichgoal(\d+))"
                uR"((?:\{\\\*\\ovpictdata\\\w+blip(?:\\picw\d+\\pich\d+)?\s*[0-9a-f\s]*\})?\s*([0-9a-f\s]*)\})"_s);
            // Groups 1 and 2 are the PNG's pixels, 3 and 4 its goals and 5 its hex digits. The
            // group with the picture's own bytes is optional in the pattern, so that one pattern
            // serves stored RTF and copies.
            const QRegularExpressionMatch m = pict.match(QString::fromStdString(rtf));
            ASSERT_TRUE(m.hasMatch()) << rtf.substr(0, 600);
            const QSize png = road.Stored ? own : shown;
            EXPECT_EQ(QSize(m.captured(1).toInt(), m.captured(2).toInt()), png);
            EXPECT_EQ(QImage::fromData(QByteArray::fromHex(m.captured(5).toLatin1()), "PNG").size(), png);
            // Goals are in twips, 1440 to the inch, which makes 15 to a pixel at 96 pixels to the
            // inch: 60 by 40 becomes 900 by 600.
            EXPECT_EQ(QSize(m.captured(3).toInt(), m.captured(4).toInt()), shown * 15) << "its goals";
            TRVStyle backSheet;
            TRVDocument back(backSheet);
            ASSERT_TRUE(LoadRTF(back, rtf));
            ASSERT_EQ(RVPictureOut::PictureCount(back), 1);
            // The picture is looked for among the items, so the check does not depend on its
            // position.
            for (int i = 0; i < back.ItemCount(); ++i)
                if (const auto* read = dynamic_cast<const TRVPictureItem*>(&back.GetItem(i))) {
                    // A stored PNG of 300 by 200 needs an explicit 60 by 40 to be shown as before.
                    // In a copy the pixels already match the goals, so no size is set and both
                    // fields stay 0.
                    EXPECT_EQ(QSize(read->Width, read->Height), road.Stored ? shown : QSize(0, 0))
                        << "written out at the size it takes, it is its own size";
                }
        }
}

TEST_F(ModuleActionsTest, CustomFixesRunInOneTransaction) {
    // Topic 1 is stored with an endnote numbered as its document said (i,
    // ii...). Topic 2 cannot be read: it is skipped, never stored empty.
    // Topic 3 is a link record.
    {
        TRVStyle sheet;
        TRVDocument withEndnote(sheet);
        ASSERT_TRUE(
            LoadRTF(withEndnote, "{\\rtf1 See Rom 8:28{\\chftn{\\footnote\\ftnalt{\\chftn} Paul.}}.\\par}"));
        // Checks the starting point: if the mark were not "i" here, finding "1" at the end would
        // prove nothing about the fixes.
        ASSERT_EQ(NumberNotes(withEndnote).at(0).Mark(), u"i"_s);
        Notes().StoreTopicData(1, SaveRVF(withEndnote));
    }
    sql_exec(Notes().Connection(), "update bible_refs set content_type = 'rvf' where topic_id in (1, 2);"
                                   "update content set data = '-1 7 x' where topic_id = 2;");
    // Taken after the setup and before the first run, so they serve for both the failed run and
    // the one that commits.
    const std::string first = Stored(Notes(), 1);
    const std::string broken = Stored(Notes(), 2);
    const std::string record = Stored(Notes(), 3);
    const std::string contentType = Notes().ContentType();

    // A statement of the fixes that fails rolls the whole run back.
    sql_exec(Notes().Connection(), "create trigger refuse before update on bible_refs "
                                   "begin select raise(abort, 'refused'); end;");
    TModuleActionRunner runner(Notes(), work);
    const TTopicRun failed = runner.CustomFixes();
    EXPECT_FALSE(failed.Committed);
    // The database's own message must reach the result, so that the user can be told why nothing
    // was changed.
    EXPECT_TRUE(failed.Error.contains(u"refused"_s)) << failed.Error.toStdString();
    EXPECT_EQ(Stored(Notes(), 1), first);
    EXPECT_EQ(Notes().GetTopicContentType(2, false), "rvf");
    EXPECT_EQ(Notes().ContentType(), contentType);

    // With the trigger gone the same runner is used again, which shows that a failed run does not
    // spoil it.
    sql_exec(Notes().Connection(), "drop trigger refuse;");
    const TTopicRun run = runner.CustomFixes();
    EXPECT_TRUE(run.Committed);
    EXPECT_EQ(run.Error, QString());
    EXPECT_EQ(run.Topics, 3);
    EXPECT_EQ(Stored(Notes(), 2), broken);
    EXPECT_EQ(Notes().GetTopicContentType(2, false), "rvf") << "the module's type, the topic's reset";
    EXPECT_EQ(Notes().GetTopicContentType(3, false), "meta");
    EXPECT_EQ(Notes().ContentType(), "rvf");
    TRVStyle sheet;
    TRVDocument fixed(sheet);
    ASSERT_TRUE(LoadRVF(fixed, Stored(Notes(), 1)));
    // Item 0 is read next, so an empty document has to stop the test here.
    ASSERT_GT(fixed.ItemCount(), 0);
    // An item holds just the number of its paragraph style; the style itself is in the sheet the
    // document was loaded with.
    const TRVParaStyle& para = sheet.ParaStyle(fixed.GetItem(0).ParaNo);
    EXPECT_EQ(para.LineSpacingType, TRVLineSpacingType::AtLeast);
    EXPECT_EQ(para.LineSpacing, 20);
    EXPECT_EQ(para.SpaceAfter, 8);
    // Endnotes are numbered in decimal.
    const std::vector<TRVNoteNumber> notes = NumberNotes(fixed);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Note->Kind, TRVNoteKind::Endnote);
    EXPECT_EQ(notes[0].Mark(), u"1"_s);
    // The link record stays a link (read, it would be its target's text).
    EXPECT_EQ(Stored(Notes(), 3), record);
    // The three topics add up as one fixed, one that could not be read and the link record, which
    // counts as neither.
    EXPECT_EQ(run.Done, 1);
    EXPECT_EQ(run.Failed, 1);
}

TEST_F(ModuleActionsTest, TheDialogSaysWhenThereIsNothingToConvert) {
    TfrmModuleProperties window(nullptr);
    window.LoadModule(&Notes());
    window.cmbActions->setCurrentIndex(int(TModuleAction::ConvertToRtf));
    window.cmbActionsChange();
    // Yes to the first two boxes lets the action go ahead; the third box brings the outcome, and
    // the queue is empty by then.
    asked->Answers = {IDYES, IDYES};
    window.cmdExecuteActionClick();
    // The texts are read by index below, so their number has to be right first.
    ASSERT_EQ(asked->Texts.size(), 3);
    EXPECT_TRUE(asked->Texts[0].contains(u" [Convert module content to rtf...]"_s));
    EXPECT_EQ(asked->Texts[2], u"There is nothing to convert."_s);
    // No topic was converted, so topic 1 still has the module's own type.
    EXPECT_EQ(Notes().GetTopicContentType(1, false), Notes().ContentType());
}

TEST_F(ModuleActionsTest, TheDialogDetectsAllReferences) {
    TfrmModuleProperties window(nullptr);
    window.LoadModule(&Notes());
    window.cmbActions->setCurrentIndex(int(TModuleAction::DetectVerseRefs));
    window.cmbActionsChange();
    // Unlike the conversion with nothing to do, this run has a third question, and it needs a Yes
    // as well before topics are changed.
    asked->Answers = {IDYES, IDYES, IDYES};
    window.cmdExecuteActionClick();
    ASSERT_EQ(asked->Texts.size(), 3);
    // The total of 3 includes the link record, although the run then leaves that one as it is.
    EXPECT_TRUE(asked->Texts[2].startsWith(u"There are total 3 topics to convert."_s));
    EXPECT_NE(Stored(Notes(), 1).find("tag=ov://bible.*?id%3D45.8.28|_AUTODETECT_|"), std::string::npos);
}

// Detecting and converting are refused for words, and the two user formatting actions for notes.
// Rebuilding the subject index is refused for notes as well, but through the second key, when the
// action is chosen.
TEST_F(ModuleActionsTest, Refusals) {
    const struct {
        TModuleAction Action;
        bool UserCommentary;
        std::string Refusal, ChoiceRefusal;
    } cases[] = {
        {TModuleAction::PrepareForDistribution, true, "", ""},
        {TModuleAction::DetectVerseRefs, true, "", ""},
        {TModuleAction::DetectVerseRefs, false, "rc_mp_useronly", ""},
        {TModuleAction::ConvertToRtf, false, "rc_mp_useronly", ""},
        {TModuleAction::DeleteUserFormatting, true, "rc_mp_nonuseronly", ""},
        {TModuleAction::DeleteUserFormatting, false, "", ""},
        {TModuleAction::MakeUserFormattingPermanent, true, "rc_mp_nonuseronly", ""},
        {TModuleAction::MakeUserFormattingPermanent, false, "", ""},
        {TModuleAction::RebuildSubjectIndex, true, "", "rc_mp_cmtsonly"},
        {TModuleAction::RebuildSubjectIndex, false, "", ""},
    };
    for (const auto& c : cases) {
        // The flag picks a whole module, so the kind and the "user" setting change together from
        // one case to the other.
        TModule& module = c.UserCommentary ? Notes() : Words();
        EXPECT_EQ(RefusalKey(c.Action, module), c.Refusal) << int(c.Action) << " " << c.UserCommentary;
        EXPECT_EQ(ChoiceRefusalKey(c.Action, module), c.ChoiceRefusal) << int(c.Action);
    }
    // Chosen in the dialog, the refused choice is taken back.
    TfrmModuleProperties window(nullptr);
    window.LoadModule(&Notes());
    window.cmbActions->setCurrentIndex(int(TModuleAction::RebuildSubjectIndex));
    window.cmbActionsChange();
    // An index of -1 means that nothing is selected in the combo box, so the refused action cannot
    // be started from the button either.
    EXPECT_EQ(window.cmbActions->currentIndex(), -1);
    EXPECT_FALSE(window.cmdExecuteAction->isEnabled());
    // The whole list is compared, so a second box would fail the test too.
    EXPECT_EQ(asked->Texts, QStringList{u"This action cannot be executed for commentaries."_s});
}

} // namespace
