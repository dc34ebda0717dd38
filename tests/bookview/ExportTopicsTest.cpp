// Topic export: the format of a file name and the extension of the chosen
// type, the save dialog's folders, headings and their outline
// levels, link topics, links made plain, the file kept whole when the export
// refuses or is cancelled, and the dialog's choices.

#include "bookview/TopicExport.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmExportTopics.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/support/FileChooserAnswer.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SlowPictures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using TopicExport::TFormat;

TEST(TopicExportRules, FormatByExtensionInLowerCase) {
    const struct {
        const char* Name;
        TFormat Format;
    } cases[] = {{"a.docx", TFormat::Docx},           {"a.RTF", TFormat::Rtf},
                 {"a.html", TFormat::Html},           {"dir.x/a.HTM", TFormat::Html},
                 {"a.txt", TFormat::Unsupported},     {"docx", TFormat::Unsupported},
                 {"a.docx.bak", TFormat::Unsupported}};
    for (const auto& c : cases)
        EXPECT_EQ(TopicExport::FormatOf(QString::fromUtf8(c.Name)), c.Format) << c.Name;
}

TEST(TopicExportRules, TypedNameTakesTheChosenTypesExtension) {
    const struct {
        const char* Name;
        int Type;
        const char* Result;
    } cases[] = {{"notes-export", 2, "notes-export.html"},
                 {"notes-export", 1, "notes-export.rtf"},
                 {"dir.v2/notes", 0, "dir.v2/notes.docx"},
                 {"notes.rtf", 2, "notes.rtf"},
                 {"notes.txt", 0, "notes.txt"},
                 {"", 2, ""}};
    const QStringList types = TopicExport::FileTypeFilters();
    for (const auto& c : cases)
        EXPECT_EQ(TopicExport::WithTypeExtension(QString::fromUtf8(c.Name), types[c.Type]),
                  QString::fromUtf8(c.Result))
            << c.Name << " " << c.Type;
}

TEST(TopicExportRules, HeadingLevelIsDepthUpToTen) {
    for (int depth : {1, 2, 9, 10})
        EXPECT_EQ(TopicExport::HeadingLevel(depth), depth);
    EXPECT_EQ(TopicExport::HeadingLevel(14), 10);
    TRVStyle sheet;
    TopicExport::PrepareStyle(sheet);
    for (int level = 1; level <= 10; ++level) {
        const TRVParaStyle& p = sheet.ParaStyle(TopicExport::HeadingParaStyle(level));
        EXPECT_EQ(p.OutlineLevel, level);
        EXPECT_EQ(p.Background.Color, RGB(242, 242, 242));
        EXPECT_EQ(p.Options, rvpaoKeepLinesTogether | rvpaoKeepWithNext);
    }
    EXPECT_EQ(sheet.TextStyle(TopicExport::tsSubjectBold).Style, fsBold);
}

TEST(TopicExportRules, LinksRemovedAndTheirStylesReset) {
    for (const bool reset : {false, true}) {
        TRVStyle sheet;
        TRVTextStyle link;
        link.Jump = true;
        link.Color = RGB(0, 0, 255);
        link.Style = fsUnderline | fsItalic;
        const int style = sheet.AddTextStyle(link);
        TRVDocument doc(sheet);
        doc.AddNL(QStringLiteral("see "), 0, 0);
        doc.Add(QStringLiteral("there"), style, "http://example.org");
        EXPECT_EQ(TopicExport::RemoveHyperlinks(doc, reset), 1);
        EXPECT_TRUE(doc.GetItemTag(1).empty());
        EXPECT_EQ(sheet.TextStyle(style).Jump, !reset);
        EXPECT_EQ(sheet.TextStyle(style).Color, reset ? RGB(0, 0, 0) : RGB(0, 0, 255));
        EXPECT_EQ(sheet.TextStyle(style).Style, reset ? fsItalic : fsUnderline | fsItalic);
    }
}

// The export dialog over the modules a test opens, writing to target.
class ExportDialogFixture : public BookViewFixture {
protected:
    void MakeDialog() {
        dialog = std::make_unique<TFrmExportTopics>();
        dialog->PickFileName = [this] { return target; };
    }
    void TearDown() override {
        dialog.reset();
        BookViewFixture::TearDown();
    }
    QByteArray Written() const {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<TFrmExportTopics> dialog;
    QString target;
};

// Two dictionaries: "Alpha" with a child "Child", a link topic and a
// second top-level topic; "Beta" with one.
class ExportTopicsTest : public ExportDialogFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        OpenModules({
            {.Name = u"one"_qs,
             .Abbreviation = u"First"_qs,
             .Subjects = {"Alpha", "Linked", "Child", "Omega"},
             .Sql = "update topics set content_type='meta' where id=2;"
                    "update content set data='meta=_ovmgc_' || char(13) || 'type=link' || char(13) || 'id=1' "
                    "where topic_id=2;"
                    "update topics set pid=1 where id=3;"},
            {.Name = u"two"_qs, .Abbreviation = u"Second"_qs, .Subjects = {"Beta", "Bravo", "Gamma"}},
        });
        one = Module(u"one"_qs);
        two = Module(u"two"_qs);
        ASSERT_TRUE(one && two);
        one->LoadTopicList(TopicHierarchyLevel);
        two->LoadTopicList(TopicHierarchyLevel);
        MakeDialog();
    }
    QString Docx2Txt() const {
        QProcess run;
        run.start(QStandardPaths::findExecutable(QStringLiteral("docx2txt")), {target, QStringLiteral("-")});
        run.waitForFinished(30000);
        return QString::fromUtf8(run.readAllStandardOutput());
    }

    TModule* one = nullptr;
    TModule* two = nullptr;
};

TEST_F(ExportTopicsTest, OneModuleHeadingsWithoutAbbreviationLinkTopicSkipped) {
    target = Program(QStringLiteral("one.html"));
    dialog->Prepare({one}, {{1, 2, 3}}, true);
    dialog->optSelected->setChecked(true);
    RecordedBoxes boxes;
    dialog->cmdExportClick();
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
    const QString html = QString::fromUtf8(Written());
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<h1 [^>]*><span [^>]*>Alpha</span></h1>"))));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<h2 [^>]*><span [^>]*>Child</span></h2>"))));
    EXPECT_FALSE(html.contains(QStringLiteral("Linked")));
    EXPECT_FALSE(html.contains(QStringLiteral("[First]")));
    EXPECT_FALSE(html.contains(QStringLiteral("Omega"))) << "only the chosen topics";
    // The headings' face, "Default" unless the settings name one, is a
    // real family in the file.
    const QString family = QFontInfo(QGuiApplication::font()).family();
    ASSERT_FALSE(family.isEmpty());
    EXPECT_FALSE(html.contains(QStringLiteral("'Default'")));
    EXPECT_TRUE(
        html.contains(QRegularExpression(QStringLiteral("<h1 [^>]*><span style=\"font-family:'%1'[^>]*>Alpha")
                                             .arg(QRegularExpression::escape(family)))))
        << html.toStdString();
}

TEST_F(ExportTopicsTest, TwoModulesInWordOutlineLevelsEqualDepths) {
    if (QStandardPaths::findExecutable(QStringLiteral("docx2txt")).isEmpty())
        GTEST_SKIP() << "docx2txt is not installed (scripts/setup installs it)";
    target = Program(QStringLiteral("two.docx"));
    dialog->Prepare({one, two}, {{}, {}}, true);
    ASSERT_TRUE(dialog->optAll->isChecked());
    dialog->cmdExportClick();
    const QString text = Docx2Txt();
    for (const char* expected : {"[First] Alpha", "[First] Child", "[First] Omega", "[Second] Beta"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Linked")));
    // Tree order, and the outline level of each heading is its depth.
    EXPECT_LT(text.indexOf(QStringLiteral("Child")), text.indexOf(QStringLiteral("Omega")));
    QProcess unzip;
    unzip.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile; "
                        "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode())"),
         target});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QStringList paragraphs =
        QString::fromUtf8(unzip.readAllStandardOutput()).split(QStringLiteral("<w:p>"));
    const auto level = [&](const QString& subject) {
        for (const QString& p : paragraphs)
            if (p.contains(u'>' + subject + u'<')) {
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("<w:outlineLvl w:val=\"(\\d)\"/>")).match(p);
                return m.hasMatch() ? m.captured(1).toInt() + 1 : 0;
            }
        return -1;
    };
    EXPECT_EQ(level(QStringLiteral("Alpha")), 1);
    EXPECT_EQ(level(QStringLiteral("Child")), 2);
    EXPECT_EQ(level(QStringLiteral("Omega")), 1);
    EXPECT_EQ(level(QStringLiteral("Beta")), 1);
}

// The save dialog on screen: it starts in the documents folder, then in the
// folder saved into last; a name typed without extension takes the chosen
// type's.
TEST_F(ExportTopicsTest, SaveDialogChosenTypeAndLastFolder) {
    const QString documents = Root(QStringLiteral("home/Documents"));
    const QString out = Root(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(documents) && QDir().mkpath(out));
    dialog->PickFileName = nullptr;
    dialog->Prepare({one}, {{1}}, true);
    QString startedIn;
    const auto answer = [&](bool save) {
        return TModalAnswer::Of<QFileDialog>([&, save](QFileDialog& files) {
            startedIn = files.directory().absolutePath();
            if (!save) {
                files.reject();
                return;
            }
            files.selectNameFilter(QStringLiteral("HTML File (*.html)"));
            ChooseInFileDialog(files, out + QStringLiteral("/notes-export"));
        });
    };
    RecordedBoxes boxes;
    {
        const TModalAnswer saving(answer(true));
        dialog->cmdExportClick();
    }
    EXPECT_EQ(startedIn, documents);
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/notes-export.html")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/notes-export.docx")));

    const TModalAnswer cancelling(answer(false));
    dialog->cmdExportClick();
    EXPECT_EQ(startedIn, out);
}

TEST_F(ExportTopicsTest, RefusedExtensionOrOverwriteLeavesTheFileWhole) {
    const struct {
        const char* Name;
        QList<int> Answers;
        int Boxes;
    } cases[] = {{"keep.txt", {}, 1}, {"keep.rtf", {IDNO}, 1}};
    for (const auto& c : cases) {
        target = Program(QString::fromUtf8(c.Name));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        dialog->Prepare({one}, {{1}}, true);
        RecordedBoxes boxes;
        boxes.Answers = c.Answers;
        dialog->cmdExportClick();
        EXPECT_EQ(boxes.Texts.size(), c.Boxes) << c.Name;
        EXPECT_EQ(Written(), QByteArray("precious")) << c.Name;
    }
    // Yes to the question replaces the file.
    RecordedBoxes boxes;
    boxes.Answers = {IDYES};
    dialog->cmdExportClick();
    EXPECT_TRUE(Written().startsWith("{\\rtf1"));
}

TEST_F(ExportTopicsTest, EscAndYesWritesTheTopicsConvertedSoFar) {
    target = Program(QStringLiteral("part.html"));
    dialog->Prepare({one, two}, {{1, 4}, {1}}, false);
    int checks = 0;
    dialog->EscPressed = [&] { return ++checks == 2; };
    RecordedBoxes boxes;
    boxes.Answers = {IDYES};
    dialog->cmdExportClick();
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0], QStringLiteral("Abort export?"));
    const QString html = QString::fromUtf8(Written());
    EXPECT_TRUE(html.contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(html.contains(QStringLiteral("Omega")));
    EXPECT_FALSE(html.contains(QStringLiteral("Beta")));
}

TEST_F(ExportTopicsTest, AGroupNodeStandsForItsTopics) {
    two->UnloadTopics();
    two->LoadTopicList(1); // grouped on the first letter
    int groupB = 0;
    for (int i = 0; i < two->GetChildTopicCount(0); ++i)
        if (two->GetTopicCaption(two->GetChildTopicId(0, i)).startsWith(u'B'))
            groupB = two->GetChildTopicId(0, i);
    ASSERT_TRUE(two->IsGroupTopic(groupB));
    EXPECT_EQ(TopicExport::WithGroupsExpanded(*two, {3, groupB, 1}), (std::vector<int>{3, 1, 2}));
}

TEST_F(ExportTopicsTest, SearchViewCannotChooseAllTopics) {
    dialog->Prepare({one, two}, {{1, 3}, {1}}, false);
    EXPECT_FALSE(dialog->optAll->isEnabled());
    EXPECT_TRUE(dialog->optSelected->isChecked());
    EXPECT_EQ(dialog->optSelected->text(), QStringLiteral("Export selected topics (3)"));
    dialog->chkRemoveHyperlinks->setChecked(false);
    EXPECT_FALSE(dialog->chkResetHyperlinkStyle->isEnabled());
}

TEST_F(ExportTopicsTest, TopicsTreeHandsTheSelectedTopicsOfTheModule) {
    TFmBookView view;
    TModules modules;
    std::vector<std::vector<int>> ids;
    bool allowAll = false;
    view.ExportTopics = [&](QWidget*, const TModules& m, const std::vector<std::vector<int>>& i, bool all) {
        modules = m;
        ids = i;
        allowAll = all;
    };
    view.SetTabsLayout(nullptr);
    ASSERT_TRUE(view.SelectTab(one));
    ASSERT_TRUE(view.DisplayTopic(4, one, 0));
    view.actExportTopics->trigger();
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0], one);
    EXPECT_TRUE(allowAll);
    ASSERT_EQ(ids.size(), 1u);
}

// A dictionary whose first topic is a picture (a BMP, 12 x 8 pixels, green)
// that the tests' picture helper draws slowly.
class ExportPicturesTest : public ExportDialogFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        picture = SlowPictures::Marked(SlowPictures::Raster(12, 8, Qt::green, "BMP"), "slow 300");
        OpenModules({{.Name = u"pictures"_qs,
                      .Subjects = {"Map", "Text"},
                      .Sql = "update topics set content_type='bmp' where id=1;"
                             "update content set data=X'" + picture.toHex().toStdString() + "' where topic_id=1;"}});
        module = Module(u"pictures"_qs);
        ASSERT_TRUE(module);
        module->LoadTopicList(TopicHierarchyLevel);
        MakeDialog();
    }

    QByteArray picture;
    TModule* module = nullptr;
};

// A topic whose picture is still being drawn when it is exported (the
// loader left it on its way) is written whole in every format: the export
// waits for it with the window answering.
TEST_F(ExportPicturesTest, APictureStillBeingDrawnIsExportedWhole) {
    const SlowPictures::TStillBeingDrawn onTheirWay;
    const struct {
        const char* Name;
        const char* Holds; // what the file holds of the picture, as PNG of its pixels
    } cases[] = {
        {"pictures.rtf", "\\pngblip\\picw12\\pich8"},
        {"pictures.docx", "word/media/image1.png"},
        {"pictures.html", "data:image/png;base64,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        target = Program(QString::fromLatin1(c.Name));
        dialog->Prepare({module}, {{1}}, true);
        dialog->optSelected->setChecked(true);
        RecordedBoxes boxes;
        dialog->cmdExportClick();
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
        EXPECT_TRUE(Written().contains(c.Holds)) << Written().left(3000).toStdString();
    }
}

// A topic of slow maps (WMFs as RTF carries them, of no size of their own:
// the library draws such a one at most 1024 pixels a side), each shown at
// 2000 x 1500, exported to Word and then to HTML: the pictures are drawn
// together by several helpers, each once for both files, and written at
// the size they take.
TEST_F(ExportPicturesTest, MapsDrawnOnceForBothFilesSeveralAtOnceAtTheSizeTheyTake) {
    constexpr int Maps = 3;
    dialog->LoadTopic = [](TRVDocument& document, TModule&, int) {
        for (int i = 0; i < Maps; ++i) {
            auto item = std::make_unique<TRVPictureItem>();
            const QByteArray wmf = MetafileBytes::Wmf(4000, 3000, 1440, 0x00A000).mid(22);
            // Bytes of its own before the mark, so that each is a picture of its own.
            item->Data = SlowPictures::Marked(wmf + "\n" + QByteArray::number(i), "slow 400");
            item->Format = QStringLiteral("wmf");
            item->Width = 2000;
            item->Height = 1500;
            document.AddItem({}, std::move(item));
        }
        return true;
    };
    Metafile::Drawings().Clear();
    PictureHelper::EndIdleHelpers(); // the helpers started now are the export's
    const PictureHelper::TCounts before = PictureHelper::Counts();
    for (const char* name : {"maps.docx", "maps.html"}) {
        SCOPED_TRACE(name);
        target = Program(QString::fromLatin1(name));
        dialog->Prepare({module}, {{1}}, true);
        dialog->optSelected->setChecked(true);
        RecordedBoxes boxes;
        dialog->cmdExportClick();
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
    }
    const PictureHelper::TCounts after = PictureHelper::Counts();
    EXPECT_EQ(after.Requests + after.DrawnHere - before.Requests - before.DrawnHere, Maps)
        << "each drawn once for both files";
    EXPECT_GE(after.Started - before.Started, 2) << "drawn together by several helpers";

    // The HTML's pictures: PNG at the size they take.
    const QString html = QString::fromUtf8(Written());
    const QRegularExpression png(QStringLiteral("data:image/png;base64,([A-Za-z0-9+/=]+)"));
    int pictures = 0;
    for (auto match = png.globalMatch(html); match.hasNext(); ++pictures) {
        const QImage image = QImage::fromData(QByteArray::fromBase64(match.next().captured(1).toLatin1()), "PNG");
        EXPECT_EQ(image.size(), QSize(2000, 1500));
        EXPECT_EQ(image.pixelColor(1000, 750), QColor(0, 0xA0, 0));
    }
    EXPECT_EQ(pictures, Maps);
}

// The export of a picture that does not come shows its progress; Cancel,
// or the dialog closed, writes nothing (the file there stays whole) and
// says nothing more. The dialog stays for another export.
TEST_F(ExportPicturesTest, CancelOrCloseWhileAPictureIsAwaitedWritesNothing) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "the dialog closed");
        target = Program(QStringLiteral("kept.html"));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        // The picture kept as its bytes, nothing asked yet: it hangs once
        // the export asks.
        dialog->LoadTopic = [](TRVDocument& document, TModule&, int) {
            auto item = std::make_unique<TRVPictureItem>();
            item->Data = SlowPictures::Marked(SlowPictures::Raster(4, 4, Qt::blue, "BMP"), "hang");
            item->Format = QStringLiteral("bmp");
            document.AddItem({}, std::move(item));
            return true;
        };
        dialog->Prepare({module}, {{1}}, true);
        dialog->optSelected->setChecked(true);
        dialog->show();
        bool shown = false;
        TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& progress) {
            shown = true;
            if (!cancel)
                dialog->close();
            else if (auto* button = progress.findChild<QPushButton*>())
                button->click();
        }));
        RecordedBoxes boxes;
        boxes.Answers = {IDYES}; // overwrite
        dialog->cmdExportClick();
        EXPECT_TRUE(shown);
        ASSERT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join(u'|').toStdString();
        EXPECT_EQ(Written(), QByteArray("precious"));
    }
}

// The status area as the program has it: told the export now writes its
// file, an Esc is posted to the dialog, so that it waits for the first
// events the writing's wait serves, before its progress dialog shows.
class TEscAsTheWritingBegins final : public Utils::IStatusTextReceiver {
public:
    explicit TEscAsTheWritingBegins(QWidget& dialog) : FDialog(dialog), FBefore(Utils::SetStatusTextReceiver(this)) {}
    ~TEscAsTheWritingBegins() override { Utils::SetStatusTextReceiver(FBefore); }
    TEscAsTheWritingBegins(const TEscAsTheWritingBegins&) = delete;
    TEscAsTheWritingBegins& operator=(const TEscAsTheWritingBegins&) = delete;

    void ShowStatusText(const QString& text) override {
        const QString writing = GetMessageText("rc_msg_exporttopics_writing_file");
        if (!text.startsWith(writing.left(writing.indexOf(u'%'))))
            return;
        QWidget* focus = FDialog.focusWidget() ? FDialog.focusWidget() : &FDialog;
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        ++Posted;
    }
    void RestoreStatusText() override {}
    int Posted = 0;

private:
    QWidget& FDialog;
    Utils::IStatusTextReceiver* FBefore;
};

// An Esc pressed while the progress dialog is coming (the picture awaited,
// the wait taking no input before its dialog shows) is the dialog's Cancel:
// nothing is written, no dialog shows, the export's dialog stays. It was
// lost (Qt drops what was meant for the windows the dialog blocks) or
// closed the export's dialog, and the file was written.
TEST_F(ExportPicturesTest, EscPressedWhileTheProgressIsComingCancels) {
    target = Program(QStringLiteral("kept.html"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    dialog->LoadTopic = [](TRVDocument& document, TModule&, int) {
        auto item = std::make_unique<TRVPictureItem>();
        item->Data = SlowPictures::Marked(SlowPictures::Raster(4, 4, Qt::blue, "BMP"), "hang");
        item->Format = QStringLiteral("bmp");
        document.AddItem({}, std::move(item));
        return true;
    };
    dialog->Prepare({module}, {{1}}, true);
    dialog->optSelected->setChecked(true);
    dialog->show();
    bool shown = false;
    TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& progress) {
        shown = true;
        if (auto* button = progress.findChild<QPushButton*>())
            button->click();
    }));
    TEscAsTheWritingBegins esc(*dialog);
    RecordedBoxes boxes;
    boxes.Answers = {IDYES}; // overwrite
    dialog->cmdExportClick();
    EXPECT_EQ(esc.Posted, 1);
    EXPECT_FALSE(shown) << "the progress dialog shown";
    EXPECT_EQ(Written(), QByteArray("precious"));
    EXPECT_TRUE(dialog->isVisible()) << "the export's dialog stays";
    ASSERT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join(u'|').toStdString();
}

} // namespace
