#include "store/TVolumeManager.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "store/TBHeadings.h"
#include "store/TDraggedVerses.h"
#include "tests/store/VolumeTestSupport.h"

#include <QFileInfo>

namespace {

class VolumeManagerTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
    }

    // New Testament texts are the quickest to index.
    QString WriteNt(const QString& name, const std::string& properties = {}, const std::map<int, std::string>& lines = {}) {
        return WriteBible(name + QStringLiteral(".nt"), BibleText(NewTestamentLines, lines, properties));
    }

    TVolumeManager& Manager() {
        TFileManager::Initialize();
        return CreateVolumeManager();
    }

    static QStringList Names(const TVolumes& volumes) {
        QStringList names;
        for (const TVolume* volume : volumes)
            names.append(volume ? volume->Name() : QStringLiteral("-"));
        return names;
    }

    void SetGeneral(const QString& key, const QString& value) {
        GetConfigIni()->WriteString(QStringLiteral("general"), key, value);
    }
};

TEST_F(VolumeManagerTest, DiscoveryKeepsWhatOpensAndReportsTheRest) {
    const QString good = WriteNt(QStringLiteral("good"), "short.title=Good\n");
    const QString broken = WriteBible(QStringLiteral("broken.nt"), "only a line\n");
    const QString badProperty = WriteNt(QStringLiteral("bad"), "visible=yes\n");
    const QString newer = WriteNt(QStringLiteral("newer"), "requires=4.0\n");
    Write(MakeCacheFileName(good, QStringLiteral(".ltrs.bin")), "stale");
    ASSERT_TRUE(NoBibleFound());

    TVolumeManager& manager = Manager();
    EXPECT_FALSE(NoBibleFound());
    EXPECT_EQ(Names(manager.Volumes()), QStringList{QStringLiteral("good")});
    EXPECT_EQ(manager.DefaultVolume(), manager.Volumes().front());
    EXPECT_EQ(services.progress, (std::vector<int>{25, 25, 25, 25}));
    EXPECT_EQ(services.statusTexts,
              (std::vector<QString>{QStringLiteral("Building index for \"bad.nt\""),
                                    QStringLiteral("Building index for \"good.nt\""),
                                    QStringLiteral("Building index for \"newer.nt\"")}));
    // Whatever was cached for an old text goes; the new line index stays.
    EXPECT_EQ(CacheFilesOf(good), QStringList{QFileInfo(MakeCacheFileName(good, QStringLiteral(".idx"))).fileName()});

    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("There was an error opening the Bible file ") + badProperty +
                                         QStringLiteral(":\r\n")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral(" (EConvertError)"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("Bible file contains less lines than expected [") + broken))
        << boxes[1].text.toStdString();
    EXPECT_EQ(boxes[2].text, FormatMessage(GetMessageText("rc_msg_requires_newer_ver"), {newer}));
}

TEST_F(VolumeManagerTest, OrderAndDefault) {
    const struct {
        const char* name;
        const char* orderOfA;
        QStringList expected;
    } cases[] = {
        {"titles rank the volumes without an order", "order=5\n",
         {QStringLiteral("x2"), QStringLiteral("x1"), QStringLiteral("x3")}},
        {"a high order comes last", "order=5000000\n",
         {QStringLiteral("x1"), QStringLiteral("x3"), QStringLiteral("x2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNt(QStringLiteral("x1"), "short.title=b\n");
        WriteNt(QStringLiteral("x2"), std::string("short.title=A\n") + c.orderOfA);
        WriteNt(QStringLiteral("x3"), "short.title=c\n");
        TVolumeManager& manager = Manager();
        EXPECT_EQ(Names(manager.Volumes()), c.expected);
        EXPECT_EQ(manager.FindByName(QStringLiteral("x1"))->Order(), 1000001);
        EXPECT_EQ(manager.FindByName(QStringLiteral("x3"))->Order(), 1000002);
        // Later sorts keep those places.
        manager.SortVolumes();
        EXPECT_EQ(Names(manager.Volumes()), c.expected);
        EXPECT_EQ(manager.DefaultVolume(), manager.Volumes().front());
    }
}

TEST_F(VolumeManagerTest, VisibilityAndTheStoredDefault) {
    WriteNt(QStringLiteral("a"), "visible=0\n");
    WriteNt(QStringLiteral("b"), "visible=0\nshort.title=0\n");
    {
        // Every volume hidden: the first found is shown.
        TVolumeManager& manager = Manager();
        EXPECT_EQ(Names(manager.Volumes()), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        EXPECT_EQ(Names(manager.VisibleVolumes()), QStringList{QStringLiteral("a")});
        EXPECT_TRUE(manager.IsVisible(manager.FindByName(QStringLiteral("a"))));
        EXPECT_FALSE(manager.IsVisible(manager.FindByName(QStringLiteral("b"))));
        EXPECT_EQ(manager.DefaultVolume()->Name(), QStringLiteral("a"));
    }
    // A stored default is the default even when hidden.
    WriteNt(QStringLiteral("a"), "");
    SetGeneral(QStringLiteral("vol.default"), QStringLiteral("B.nt"));
    TVolumeManager& manager = Manager();
    EXPECT_EQ(manager.DefaultVolume()->Name(), QStringLiteral("b"));
    manager.SetDefaultVolume(manager.FindByName(QStringLiteral("a")));
    EXPECT_EQ(ConfigReadString(QStringLiteral("vol.default"), QString(), QString()), QStringLiteral("a"));
    EXPECT_EQ(manager.DefaultVolume()->Name(), QStringLiteral("a"));
}

TEST_F(VolumeManagerTest, LookupsAndVolumeLists) {
    WriteNt(QStringLiteral("abc"), "id=one\n");
    WriteNt(QStringLiteral("a,b"), "", {{1, "<TS>Heading<Ts>v1"}});
    WriteNt(QStringLiteral("c"));
    TVolumeManager& manager = Manager();
    TVolume* abc = manager.FindByName(QStringLiteral("abc"));
    TVolume* ab = manager.FindByName(QStringLiteral("a,b"));
    TVolume* c = manager.FindByName(QStringLiteral("c"));
    ASSERT_TRUE(abc && ab && c);

    const struct {
        const char* name;
        TVolume* expected;
    } names[] = {
        {"abc", abc}, {"ABC", abc}, {"abc.nt", abc}, {"abc.ot", abc}, {"abc.ont", abc}, {"abc.NT", nullptr},
        {"ab", nullptr},
    };
    for (const auto& n : names)
        EXPECT_EQ(manager.FindByName(QString::fromLatin1(n.name)), n.expected) << n.name;
    EXPECT_EQ(manager.FindByPath(abc->GetFileName()), abc);
    EXPECT_EQ(manager.FindByPath(abc->GetFileName().toUpper()), nullptr);
    EXPECT_EQ(manager.FindById(QStringLiteral("one")), abc);
    EXPECT_EQ(Names(manager.Volumes()), (QStringList{QStringLiteral("a,b"), QStringLiteral("abc"), QStringLiteral("c")}));
    EXPECT_EQ(manager.FindById(QString()), ab);
    EXPECT_EQ(manager.FindHeadingsTable(QStringLiteral("a,b")), ab->GetHeadings());
    EXPECT_EQ(manager.FindHeadingsTable(QStringLiteral("abc")), nullptr);

    // The separator is the first character no name holds.
    const QString text = TVolumeManager::VolumesToText({ab, c});
    EXPECT_EQ(text, QStringLiteral("__SEPARATOR__|a,b|c"));
    EXPECT_EQ(TVolumeManager::VolumesToText({abc, c}), QStringLiteral("__SEPARATOR__,abc,c"));
    EXPECT_EQ(TVolumeManager::VolumesToText({}), QStringLiteral("__SEPARATOR__"));

    const struct {
        const char* name;
        QString text;
        QChar separator;
        TVolume* fallback;
        TVolumes expected;
    } lists[] = {
        {"own separator wins", text, u',', nullptr, {ab, c}},
        {"with a fallback", text, u';', abc, {ab, c}},
        {"empty set", QStringLiteral("__SEPARATOR__"), u',', nullptr, {}},
        {"plain list, unknown name dropped", QStringLiteral("x,abc"), u',', nullptr, {abc}},
        {"plain list, fallback for the unknown", QStringLiteral("x,abc"), u',', c, {c, abc}},
        {"repeats stay, quotes go", QStringLiteral("c|\"abc\"|c"), u'|', nullptr, {c, abc, c}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        TVolumes parsed{abc};
        manager.ParseVolumeList(l.text, l.separator, parsed, l.fallback);
        EXPECT_EQ(parsed, l.expected);
    }

    TVolumes merged;
    manager.MergeVolumeLists(QStringLiteral("abc,c"), QStringLiteral("c,x,abc"), merged);
    EXPECT_EQ(merged, (TVolumes{c, abc}));
    manager.MergeVolumeLists(QStringLiteral("abc,c"), QStringLiteral("c"), merged);
    EXPECT_EQ(merged, (TVolumes{c, abc}));
    EXPECT_EQ(TVolumeManager::RemoveDuplicates({c, abc, c, ab, abc}), (TVolumes{c, abc, ab}));
    EXPECT_EQ(TVolumeManager::MakeVolumes(nullptr), TVolumes{});
}

TEST_F(VolumeManagerTest, NoBibleReachesThePrompt) {
    const QString folder = Root(QStringLiteral("Elsewhere"));
    const QString empty = Root(QStringLiteral("Empty"));
    QDir().mkpath(empty);
    const struct {
        const char* name;
        int answer;
        std::vector<QString> folders;
        bool terminated;
        size_t prompts;
    } cases[] = {
        {"the user says no", IDNO, {folder}, true, 0},
        {"the user cancels the folder picker", IDYES, {}, true, 1},
        {"a folder without Bibles asks again", IDYES, {empty, folder}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Bible lies outside every folder the registry walks.
        Restart();
        Write(Root(QStringLiteral("Elsewhere/e.nt")), BibleText(NewTestamentLines));
        boxes.clear();
        answer = c.answer;
        services = FakeStartupServices();
        services.folders = c.folders;

        TVolumeManager& manager = Manager();
        EXPECT_EQ(manager.Terminated(), c.terminated);
        EXPECT_EQ(services.terminations, c.terminated ? 1 : 0);
        EXPECT_EQ(NoBibleFound(), c.terminated);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].text, GetMessageText("rc_msg_no_bible_found"));
        EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONINFORMATION);
        EXPECT_EQ(services.prompts.size(), c.prompts);
        if (!c.terminated) {
            EXPECT_EQ(services.prompts.back(), GetMessageText("rc_msg_bible_files_path"));
            EXPECT_EQ(Names(manager.Volumes()), QStringList{QStringLiteral("e")});
            EXPECT_EQ(ConfigReadString(QStringLiteral("volume.root.paths"), QString(), QString()), folder);
        } else {
            EXPECT_EQ(manager.Count(), 0);
        }
    }
}

TEST_F(VolumeManagerTest, ReloadVolumeKeepsItsPlace) {
    WriteNt(QStringLiteral("a"), "short.title=A\n");
    WriteNt(QStringLiteral("b"), "short.title=B\n");
    WriteNt(QStringLiteral("h"), "short.title=H\nvisible=0\n");
    TVolumeManager& manager = Manager();
    TVolume* old = manager.FindByName(QStringLiteral("b"));
    manager.SetDefaultVolume(old);
    GetConfigIni()->WriteString(QStringLiteral("bible:b"), QStringLiteral("short.title"), QStringLiteral("0 first"));
    manager.ReloadVolume(old);
    TVolume* fresh = manager.FindByName(QStringLiteral("b"));
    EXPECT_EQ(fresh->ShortTitle(), QStringLiteral("0 first"));
    EXPECT_EQ(Names(manager.Volumes()), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("h")}));
    EXPECT_EQ(manager.VisibleVolumes(), (TVolumes{manager.Volumes()[0], fresh}));
    EXPECT_EQ(manager.DefaultVolume(), fresh);
    EXPECT_EQ(Names(manager.GetVisibleByTitle()), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    TVolume* hidden = manager.FindByName(QStringLiteral("h"));
    manager.ReloadVolume(hidden);
    EXPECT_EQ(manager.FindByName(QStringLiteral("h")), hidden);
}

TEST(DraggedVerses, FoundInTheDropData) {
    auto dragged = std::make_unique<TDraggedVerses>();
    dragged->Add(26137, 7, nullptr);
    const QMimeData& data = *dragged;
    const TDraggedVerses* found = TDraggedVerses::FromMimeData(&data);
    ASSERT_EQ(found, dragged.get());
    ASSERT_EQ(found->Items().size(), 1u);
    EXPECT_EQ(found->Items()[0].VerseIndex, 26137);
    EXPECT_EQ(found->Items()[0].Value, 7);
    QMimeData other;
    other.setText(QStringLiteral("John 3:16"));
    EXPECT_EQ(TDraggedVerses::FromMimeData(&other), nullptr);
}

} // namespace
