// The export of a module's topics into a folder, flat and nested: the file
// names, what is left out, and names that must not leave the folder.

#include "ModuleTestSupport.h"
#include "foundation/base/FileIO.h"

#include <QDir>
#include <QDirIterator>

namespace {

class TopicExportTest : public ModuleTest {
protected:
    // Each entry starts with id, subject, parent id and order: {12, "Grace", 3, 7} is exported as
    // order_00007 id_12 pid_3. Five of the eight topics yield a file. The two link records, one to
    // topic 12 and one to the absent 99, and the topic without content do not.
    std::unique_ptr<TTestModule> Module() {
        auto module =
            MakeModule(TModuleKind::Book, {{3, "Parent", 0, 1, {}, std::string("parent")},
                                           {12, "Grace", 3, 7, {}, std::string("grace")},
                                           {20, "Sub", 12, 8, {}, std::string("sub")},
                                           {13, "Why?", 0, 123456, {}, std::string("why")},
                                           {14, "Link", 0, 9, "meta", LinkRecord(12)},
                                           {15, "Dangling", 0, 10, "meta", LinkRecord(99)},
                                           {16, "Empty", 0, 11},
                                           {17, " ../../evil ", 0, 12, "png", std::string("\x89PNG", 4)}});
        module->LoadTopicList(TopicHierarchyLevel);
        return module;
    }

    // The folder has to be made first, as the export refuses a missing one instead of creating it.
    QString Target() {
        const QString target = PathOf(QStringLiteral("out"));
        QDir().mkpath(target);
        return target;
    }

    // The files under the folder, relative, sorted.
    static QStringList FilesUnder(const QString& folder) {
        // Folders are not listed, so an empty one would go unnoticed. The sort is needed because
        // QDirIterator promises no order.
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
};

TEST_F(TopicExportTest, FlatNamesCarryOrderIdParentAndSubject) {
    const auto module = Module();
    const QString target = Target();
    ASSERT_TRUE(module->ExportTopicsToFolder(target, false));
    // The order is padded to five digits but never cut, so 123456 stays whole and sorts as text
    // after 00012. Characters unfit for a file name become a percent sign and their decimal code,
    // "/" giving %47 and "?" giving %63, and outer spaces are dropped. That turns " ../../evil "
    // into "..%47..%47evil", a plain name with no separator left.
    EXPECT_EQ(FilesUnder(target), (QStringList{
                                      QStringLiteral("order_00001 id_3 pid_0 subj_Parent.rtf"),
                                      QStringLiteral("order_00007 id_12 pid_3 subj_Grace.rtf"),
                                      QStringLiteral("order_00008 id_20 pid_12 subj_Sub.rtf"),
                                      QStringLiteral("order_00012 id_17 pid_0 subj_..%47..%47evil.png"),
                                      QStringLiteral("order_123456 id_13 pid_0 subj_Why%63.rtf"),
                                  }));
    EXPECT_EQ(ReadFileBytes(target + QStringLiteral("/order_00007 id_12 pid_3 subj_Grace.rtf")), "grace");
    EXPECT_EQ(ReadFileBytes(target + QStringLiteral("/order_00012 id_17 pid_0 subj_..%47..%47evil.png")),
              std::string("\x89PNG", 4));
    // Nothing beside the folder.
    EXPECT_EQ(QDir(PathOf(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("out"), QStringLiteral("test.ovm")}));
}

TEST_F(TopicExportTest, NestedFoldersFollowTheHierarchy) {
    const auto module = Module();
    const QString target = Target() + u'/'; // a trailing separator is no second one
    ASSERT_TRUE(module->ExportTopicsToFolder(target, true));
    // A topic with children gets a folder and puts its own file inside under the same name; one
    // without goes straight into its parent's folder. So Grace, the parent of Sub, has a folder,
    // while Sub is only a file.
    EXPECT_EQ(FilesUnder(target), (QStringList{
                                      QStringLiteral("00001_Parent/00001_Parent.rtf"),
                                      QStringLiteral("00001_Parent/00007_Grace/00007_Grace.rtf"),
                                      QStringLiteral("00001_Parent/00007_Grace/00008_Sub.rtf"),
                                      QStringLiteral("00012_..%47..%47evil.png"),
                                      QStringLiteral("123456_Why%63.rtf"),
                                  }));
    EXPECT_EQ(ReadFileBytes(target + QStringLiteral("00001_Parent/00007_Grace/00008_Sub.rtf")), "sub");
}

TEST_F(TopicExportTest, AFileThatCannotBeWrittenIsReportedAndTheRestFollow) {
    const auto module = Module();
    const QString target = Target();
    // A folder where one file should go.
    QDir().mkpath(target + QStringLiteral("/order_00007 id_12 pid_3 subj_Grace.rtf"));
    // Must be in place before the export, so that the failure message is recorded and answered
    // instead of shown.
    MessageBoxRecorder boxes;
    // A single failed file does not turn the result to false.
    EXPECT_TRUE(module->ExportTopicsToFolder(target, false));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Failed so save file: ") + target +
                                  QStringLiteral("/order_00007 id_12 pid_3 subj_Grace.rtf"));
    // Five files less the blocked one; the folder standing in its place is not counted.
    EXPECT_EQ(FilesUnder(target).size(), 4);
}

TEST_F(TopicExportTest, NothingWithoutTheFolderOrTheTopics) {
    const auto module = Module();
    EXPECT_FALSE(module->ExportTopicsToFolder(PathOf(QStringLiteral("missing")), false));
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("missing"))));
    // With no topics loaded the export still succeeds and just writes nothing, whereas a missing
    // folder makes it return false.
    module->UnloadTopics();
    const QString target = Target();
    EXPECT_TRUE(module->ExportTopicsToFolder(target, true));
    EXPECT_TRUE(FilesUnder(target).isEmpty());
}

} // namespace
