#include "studytools/StudyTools.h"

#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/ui/SkinnedBorder.h"
#include "markup/render/TopicRenderer.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "store/TReadingPlan.h"
#include "studytools/pictures/uFmMapView.h"
#include "studytools/pictures/uFrmMapView.h"
#include "studytools/readingplans/uFmReadingPlanProperties.h"
#include "studytools/spelling/SpellingSettings.h"
#include "studytools/spelling/ovSpell.h"
#include "tests/store/ModuleTestSupport.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PictureWait.h"

#include <QBuffer>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class StudyTools : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
    TTntMemIniFileEx ini{dir.filePath(u"config.ini"_s)};
};

TEST_F(StudyTools, TheCheckerIsTheProgramsWhileTheToolsLive) {
    {
        TStudyTools tools(&ini);
        EXPECT_EQ(SpellChecker(), &tools.Checker());
        EXPECT_FALSE(tools.SpellingAvailable()) << "not started";
        tools.AddWordToDictionary(u"Orvanto"_s);
        EXPECT_TRUE(tools.CheckWord(u"Orvanto"_s));
        tools.IgnoreWordForRun(u"zzyzx"_s);
        EXPECT_TRUE(tools.CheckWord(u"zzyzx"_s));
        tools.ClearIgnoredWords();
        EXPECT_FALSE(tools.CheckWord(u"zzyzx"_s));
        Config::Write(ini, SpellingSettings::kCustomDictionaryPath, dir.filePath(u"customdct.txt"_s));
    }
    EXPECT_EQ(SpellChecker(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"customdct.txt"_s))) << "a word was added: saved at the end";
}

TEST_F(StudyTools, PictureViewerStateIsWhatItShows) {
    const QString path = dir.filePath(u"media.ovm"_s);
    TSqlConnection db =
        ModuleFormat::CreateModuleFile(TModuleKind::Media, path, {u"Maps"_s, QString(), QString(), QString(), "rtf"});
    db.reset();
    auto module = TTestModule::Open(TModuleKind::Media, path);

    TStudyTools tools(&ini);
    QString id;
    int topic = 0, number = 0;
    EXPECT_FALSE(tools.PictureViewerState(id, topic, number)) << "never made";
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    tools.ShowPicture(TRVPictureItem(image), module.get(), 5, 2);
    ASSERT_TRUE(tools.PictureViewerIfMade());
    EXPECT_EQ(tools.PictureViewerIfMade()->Frame()->Viewer()->Bitmap().size(), QSize(30, 20));
    ASSERT_TRUE(tools.PictureViewerState(id, topic, number));
    EXPECT_EQ(id, module->Id());
    EXPECT_EQ(topic, 5);
    EXPECT_EQ(number, 2);
    tools.PictureViewerIfMade()->close();
    EXPECT_FALSE(tools.PictureViewerState(id, topic, number)) << "hidden";
}

// The book view's picture comes to the viewer as its bytes: while it is
// drawn the status says so, and once it has come, its source.
TEST_F(StudyTools, ViewerSaysAPictureIsBeingDrawnUntilItComes) {
    const QString path = dir.filePath(u"media.ovm"_s);
    TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::Media, path,
                                                       {u"Maps"_s, QString(), QString(), QString(), "rtf"});
    InsertTopics(db.get(), {{5, "Map", 0, 0, "", "a map"}});
    db.reset();
    auto module = TTestModule::Open(TModuleKind::Media, path);
    module->LoadTopicList(FlatTopicLevel);

    TStudyTools tools(&ini);
    TRVPictureItem picture;
    picture.Data = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    picture.Format = u"wmf"_s;
    tools.ShowPicture(picture, module.get(), 5, 2);
    ASSERT_TRUE(tools.PictureViewerIfMade());
    const TfmMapView& frame = *tools.PictureViewerIfMade()->Frame();
    const QString source = u"%1: Map (#2)"_s.arg(module->Abbreviation());
    EXPECT_TRUE(frame.PictureComing());
    EXPECT_EQ(frame.StatusText(),
              u"\"%1\" is being drawn: it shows here as soon as it is there."_s.arg(source));
    ASSERT_TRUE(WaitUntil([&frame] { return !frame.PictureComing(); }));
    EXPECT_EQ(frame.StatusText(), source);
    EXPECT_EQ(frame.Viewer()->Bitmap().size(), QSize(96, 48));
}

// The viewer's skinned border follows the main window's, also when the
// viewer is made after the main window switched it.
TEST_F(StudyTools, ViewerTakesTheMainWindowsBorder) {
    TStudyTools tools(&ini);
    tools.SetPictureViewerSkinnedBorder(true);
    EXPECT_FALSE(tools.PictureViewerIfMade()) << "not made for it";
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    tools.ShowPicture(TRVPictureItem(image), nullptr, 0, 0);
    ASSERT_TRUE(tools.PictureViewerIfMade());
    TfrmMapView& viewer = *tools.PictureViewerIfMade();
    ASSERT_TRUE(viewer.SkinnedBorder().IsOn());
    EXPECT_EQ(viewer.SkinnedBorder().TitleBar()->lblCaption->text(), viewer.windowTitle());
    EXPECT_TRUE(viewer.windowFlags() & Qt::FramelessWindowHint);
    tools.SetPictureViewerSkinnedBorder(false);
    EXPECT_FALSE(viewer.SkinnedBorder().IsOn());
    EXPECT_TRUE(viewer.isVisible());
}

// The viewer steps through a module's metafile pictures: a WMF topic, an RTF
// topic holding a WMF without the placeable header (its size in the RTF),
// a damaged EMF and a sound WMF that asks more work than a drawing may,
// each of which the status bar names with why it is not shown.
TEST_F(StudyTools, ViewerShowsMetafilePicturesAndSaysWhyOneIsNot) {
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    const std::string rtf = "{\\rtf1 {\\pict\\wmetafile8\\picw5080\\pich2540 " + wmf.mid(22).toHex().toStdString() + "}}";
    const QString path = dir.filePath(u"media.ovm"_s);
    TSqlConnection db =
        ModuleFormat::CreateModuleFile(TModuleKind::Media, path, {u"Maps"_s, QString(), QString(), QString(), "rtf"});
    InsertTopics(db.get(),
                 {{1, "Plain", 0, 0, "wmf", wmf.toStdString()},
                  {2, "In text", 0, 1, "", rtf},
                  {3, "Broken", 0, 2, "emf", MetafileBytes::Emf(5292, 2646, 0).left(100).toStdString()},
                  {4, "Busy", 0, 3, "wmf", MetafileBytes::WmfBeyondTheBudget().toStdString()}});
    db.reset();
    auto module = TTestModule::Open(TModuleKind::Media, path);
    module->LoadTopicList(FlatTopicLevel);

    Metafile::Drawings().Clear();
    TfrmMapView viewer(&ini);
    viewer.show(); // as the study tools show it: each picture smaller than the view, no miniature asked
    const TImgView32& view = *viewer.Frame()->Viewer();
    // A step shows the picture as it comes (and its miniature, where it is
    // larger than the view).
    const auto step = [&viewer](bool forward) {
        forward ? viewer.NextImage() : viewer.PrevImage();
        EXPECT_TRUE(WaitUntil([&viewer] {
            return !viewer.Frame()->PictureComing() && !viewer.Frame()->AsksOnTheirWay();
        }));
    };
    viewer.SetSource(module.get(), 1, 0);
    step(true);
    EXPECT_EQ(view.Bitmap().size(), QSize(96, 48));
    EXPECT_EQ(view.Bitmap().pixelColor(48, 24), QColor(Qt::red));
    step(true);
    EXPECT_EQ(viewer.SourceTopic(), 2);
    EXPECT_FALSE(view.Bitmap().isNull()) << "drawn from the RTF's picture";
    step(true);
    EXPECT_EQ(viewer.SourceTopic(), 3);
    EXPECT_TRUE(view.Bitmap().isNull());
    EXPECT_EQ(viewer.Frame()->StatusText(), u"\"%1: Broken (#1)\" cannot be shown: the picture is damaged."_s.arg(module->Abbreviation()));
    step(true);
    EXPECT_EQ(viewer.SourceTopic(), 4);
    EXPECT_TRUE(view.Bitmap().isNull());
    EXPECT_EQ(viewer.Frame()->StatusText(),
              u"\"%1: Busy (#1)\" cannot be shown: the picture is too complex to draw."_s.arg(
                  module->Abbreviation()));
    step(false);
    EXPECT_EQ(viewer.Frame()->StatusText(),
              u"\"%1: Broken (#1)\" cannot be shown: the picture is damaged."_s.arg(module->Abbreviation()))
        << "the reason of the picture shown";
    step(false);
    EXPECT_FALSE(view.Bitmap().isNull()) << "back to a good one";

    // Each picture was drawn once, the refused ones tried once, and the
    // miniature of the one larger than the view (the RTF's, 1024 x 512);
    // shown again, they are the drawings made, and the reasons with them.
    EXPECT_EQ(Metafile::Drawings().Counts().Misses, 5);
    step(false);
    EXPECT_EQ(viewer.SourceTopic(), 1);
    for (int i = 0; i < 3; ++i)
        step(true);
    EXPECT_EQ(viewer.SourceTopic(), 4);
    EXPECT_EQ(viewer.Frame()->StatusText(),
              u"\"%1: Busy (#1)\" cannot be shown: the picture is too complex to draw."_s.arg(
                  module->Abbreviation()));
    EXPECT_EQ(Metafile::Drawings().Counts().Misses, 5);
    EXPECT_GE(Metafile::Drawings().Counts().Hits, 4);

    // The book view's double click hands the reason over with the picture.
    TStudyTools tools(&ini);
    TRVPictureItem refused;
    refused.Refusal = Metafile::TRefusal::TooComplex;
    tools.ShowPicture(refused, module.get(), 4, 1);
    ASSERT_TRUE(tools.PictureViewerIfMade());
    EXPECT_EQ(tools.PictureViewerIfMade()->Frame()->StatusText(),
              u"\"%1: Busy (#1)\" cannot be shown: the picture is too complex to draw."_s.arg(
                  module->Abbreviation()));
}

} // namespace

namespace {

// The topic loader draws a plan's pages through the study tools' hook: the
// calendar and list views into the program's editor, the statistics as the
// control item "frm"; another view, or no hook, gets nothing.
TEST_F(StudyTools, PlanTopicsAreDrawnIntoTheView) {
    const QString path = dir.filePath(u"plan.rdp.ovm"_s);
    auto plan = TReadingPlan::CreateNew(path, u"P"_s, u"Plan"_s, {}, "rvf");
    plan->BuildSchedule({{{MakeBCV(43, 1, 0), 0}}}, {EncodeDate(2026, 5, 4)});
    plan->LoadSessions(true);
    TRichViewEditEx editor;
    RvBookUtil::TTopicLoad load;
    load.Module = plan.get();
    load.TopicId = 1;
    load.View = &editor;
    EXPECT_FALSE(RvBookUtil::LoadTopic(editor.Document(), load)) << "no hook";
    TScopedHook<RvBookUtil::TPlanTopicRenderer> hook{RvBookUtil::SetPlanTopicRenderer,
                                                     TStudyTools::RenderPlanTopic};
    ASSERT_TRUE(RvBookUtil::LoadTopic(editor.Document(), load));
    TRVDocument* part = nullptr;
    int item = 0;
    EXPECT_TRUE(editor.FindCheckpoint(u"bkm-2026-05"_s, part, item));
    load.TopicId = 3;
    ASSERT_TRUE(RvBookUtil::LoadTopic(editor.Document(), load));
    ASSERT_EQ(editor.Document().ItemCount(), 1);
    EXPECT_EQ(editor.Document().GetItemName(0), u"frm"_s);
    auto* frame = qobject_cast<TfmReadingPlanProperties*>(
        static_cast<const TRVControlItem&>(editor.Document().GetItem(0)).Control());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Plan(), plan.get());
    editor.Clear();
    TRichView plain;
    load.TopicId = 1;
    load.View = &plain;
    EXPECT_FALSE(RvBookUtil::LoadTopic(plain.Document(), load)) << "the pages need the program's editor";
}

} // namespace
