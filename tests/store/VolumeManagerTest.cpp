/*
 * Checks how the volume manager finds Bible texts, ranks them, opens them at their first use,
 * looks them up by name and tells its observers about changes. A test writes texts and settings
 * first and creates the manager afterwards, because the folders are walked during that creation.
 * It then compares the manager's lists, the stored settings, the cache files and the messages that
 * the fake start-up services recorded. The manager is a global object, while its volumes are
 * shared pointers, so a volume that a test still holds outlives both a reload and the manager. A
 * second fixture, at the end, runs the same start with a cache folder that cannot be made.
 */
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/ovConst.h"
#include "store/StoreSettings.h"
#include "store/TBHeadings.h"
#include "store/TVolumeManager.h"
#include "tests/store/VolumeTestSupport.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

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

    // Acts as one start of the program. Texts and settings must be written before the call to
    // count in it, and a test may call it again to see what a later start makes of changed files.
    TVolumeManager& Manager() {
        TFileManager::Initialize();
        return CreateVolumeManager();
    }

    static QStringList Names(const TVolumes& volumes) {
        QStringList names;
        // A null volume appears as "-", so a list with a hole in it fails the comparison instead
        // of crashing the test.
        for (const TVolumePtr& volume : volumes)
            names.append(volume ? volume->Name() : QStringLiteral("-"));
        return names;
    }
};

TEST_F(VolumeManagerTest, DiscoveryKeepsWhatOpensAndReportsTheRest) {
    const QString good = WriteNt(QStringLiteral("good"), "short.title=Good\n");
    const QString broken = WriteBible(QStringLiteral("broken.nt"), "only a line\n");
    const QString badProperty = WriteNt(QStringLiteral("bad"), "visible=yes\n");
    const QString newer = WriteNt(QStringLiteral("newer"), "requires=4.0\n");
    // Planted before the manager exists, this letters cache belongs to no text that was ever
    // opened. It has to be gone after the first use below.
    Write(MakeCacheFileName(good, QStringLiteral(".ltrs.bin")), "stale");
    ASSERT_TRUE(NoBibleFound());

    TVolumeManager& manager = Manager();
    EXPECT_FALSE(NoBibleFound());
    EXPECT_EQ(Names(manager.Volumes()), QStringList{QStringLiteral("good")});
    EXPECT_EQ(manager.DefaultVolume(), manager.Volumes().front());
    // One step for each file found, the three refused ones included: four files at 25 make 100.
    EXPECT_EQ(services.progress, (std::vector<int>{25, 25, 25, 25}));
    // Listed, not indexed: nothing is built at start-up.
    EXPECT_TRUE(services.statusTexts.empty());
    const QString lineIndex = QFileInfo(MakeCacheFileName(good, QStringLiteral(".idx"))).fileName();
    const QString listing = QFileInfo(MakeCacheFileName(good, QStringLiteral(".list"))).fileName();
    // The .idx file is the line index, written when a volume is opened; listing the text leaves
    // only the .list file.
    EXPECT_FALSE(CacheFilesOf(good).contains(lineIndex));
    EXPECT_FALSE(manager.Volumes().front()->IsOpen());
    // At the first use, whatever was cached for an old text goes; the new
    // line index and the listing stay.
    EXPECT_EQ(manager.Volumes().front()->GetVerseText(23146), "v1");
    EXPECT_EQ(CacheFilesOf(good), (QStringList{lineIndex, listing}));

    // Reported to the start-up, never shown by the store itself.
    EXPECT_TRUE(boxes.empty());
    const auto& reports = services.reports;
    // One report for each refused file, in the order of the names (bad, broken, newer) and not in
    // the order in which the test wrote them.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].problem, TStartupProblem::BibleNotOpened);
    // Only the start of this message is compared, up to the line break before the reason; the next
    // report is compared whole.
    EXPECT_TRUE(reports[0].message.startsWith(QStringLiteral("There was an error opening the Bible file ") +
                                              badProperty + QStringLiteral(":\r\n")))
        << reports[0].message.toStdString();
    EXPECT_EQ(reports[1].problem, TStartupProblem::BibleNotOpened);
    EXPECT_EQ(reports[1].message, FormatMessage(GetMessageText("rc_error_opening_bible_file"),
                                                {broken, QStringLiteral("The file is not a Bible text: it ends after line 1.")}));
    EXPECT_EQ(reports[2].problem, TStartupProblem::BibleRequiresNewer);
    EXPECT_EQ(reports[2].message, FormatMessage(GetMessageText("rc_msg_requires_newer_ver"), {newer}));
}

TEST_F(VolumeManagerTest, NoUsableBibleIsReported) {
    WriteBible(QStringLiteral("broken.nt"), "only a line\n");
    const QString newer = WriteNt(QStringLiteral("newer"), "requires=4.0\n");
    TVolumeManager& manager = Manager();
    // Files were found but none can be used. That leaves the list empty and the default null, yet
    // it does not end the program, unlike a search that finds no file and a user who declines to
    // pick a folder.
    EXPECT_EQ(manager.Count(), 0);
    EXPECT_EQ(manager.DefaultVolume(), nullptr);
    EXPECT_FALSE(manager.Terminated());
    ASSERT_EQ(services.reports.size(), 3u);
    EXPECT_EQ(services.reports[1].message,
              FormatMessage(GetMessageText("rc_msg_requires_newer_ver"), {newer}));
    // The summary comes after the reports on the single files, so the user reads the causes first.
    EXPECT_EQ(services.reports[2].problem, TStartupProblem::NoValidBibles);
    EXPECT_EQ(services.reports[2].message, GetMessageText("rc_msg_no_valid_bibles"));
}

// Damaged texts beside a good one: each is reported once, by its path and a
// reason in the user's words (never a class or a library's code), and the
// good one opens.
TEST_F(VolumeManagerTest, DamagedTextsBesideAGoodOne) {
    const QString good = WriteNt(QStringLiteral("good"));
    // Cut in the middle of a line, which counts as the last one.
    const std::string cutText = BibleText(NewTestamentLines).substr(0, 4000);
    const QString cut = WriteBible(QStringLiteral("cut.nt"), cutText);
    // An unfinished last line has no line feed to count, so one is added for it: "a\nb" has one
    // line feed and two lines.
    const auto cutLines = std::count(cutText.begin(), cutText.end(), '\n') + (cutText.back() != '\n' ? 1 : 0);
    std::string noise(100000, '\0');
    uint32_t seed = 7;
    for (char& c : noise) {
        // The fixed seed gives the same bytes in every run, and unsigned arithmetic wraps around
        // at 32 bits without undefined behaviour.
        seed = seed * 1103515245u + 12345u;
        // The byte is taken from bits 16 to 23, because the lowest bits of such a generator repeat
        // after very few steps.
        c = char(seed >> 16);
    }
    // With the UTF-8 mark in front, the noise is already refused while the texts are listed. The
    // same noise without the mark, given enough lines, passes the listing.
    const QString marked = WriteBible(QStringLiteral("marked.nt"), "\xEF\xBB\xBF" + noise);
    // As many lines as a New Testament: listed, and refused at its first use.
    const QString unmarked = WriteBible(QStringLiteral("unmarked.nt"), noise + std::string(NewTestamentLines, '\n'));

    TVolumeManager& manager = Manager();
    EXPECT_EQ(Names(manager.Volumes()), (QStringList{QStringLiteral("good"), QStringLiteral("unmarked")}));
    // Two reports for three damaged texts: the unmarked one is in the list, and its damage comes
    // to light only when a verse is asked for.
    ASSERT_EQ(services.reports.size(), 2u);
    const QString paths[] = {cut, marked};
    for (size_t i = 0; i < 2; ++i) {
        const QString& message = services.reports[i].message;
        SCOPED_TRACE(message.toStdString());
        EXPECT_EQ(services.reports[i].problem, TStartupProblem::BibleNotOpened);
        EXPECT_TRUE(message.startsWith(QStringLiteral("There was an error opening the Bible file ") + paths[i] +
                                       QStringLiteral(":\r\nThe file is not a Bible text: ")));
        EXPECT_FALSE(message.contains(QStringLiteral("Exception")) || message.contains(QStringLiteral("PCRE")));
    }
    EXPECT_TRUE(services.reports[0].message.endsWith(QStringLiteral("it ends after line %1.").arg(cutLines)));
    EXPECT_TRUE(services.reports[1].message.endsWith(QStringLiteral("line 1 is not readable text.")));

    const TVolumePtr damaged = manager.FindByName(QStringLiteral("unmarked"));
    try {
        damaged->GetVerseText(23146);
        // Reached only when nothing was thrown; without it a text that opened would pass the test
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const EVolumeOpenError& e) {
        EXPECT_EQ(e.Message(), FormatMessage(GetMessageText("rc_error_opening_bible_file"),
                                             {unmarked, QStringLiteral("The file is not a Bible text: line 1 is not readable text.")}));
    }
    // A volume that cannot be opened has no side-index tables to find.
    EXPECT_EQ(manager.FindHeadingsTable(QStringLiteral("unmarked")), nullptr);
    EXPECT_EQ(manager.FindParagraphsTable(QStringLiteral("unmarked")), nullptr);
    // The table lookups open only the volume of the name asked for.
    EXPECT_EQ(manager.FindHeadingsTable(QStringLiteral("good")), nullptr);
    EXPECT_TRUE(manager.FindByName(QStringLiteral("good"))->IsOpen());
    EXPECT_EQ(manager.FindParagraphsTable(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(manager.FindByName(QStringLiteral("good"))->GetVerseText(23147), "v2");
}

// A start lists every Bible but opens none; the next start reads the list
// from the listing caches, and a Bible opened once is not indexed again.
TEST_F(VolumeManagerTest, BiblesAreOpenedWhenFirstUsed) {
    const QString first = WriteNt(QStringLiteral("first"), "short.title=A\n", {{1, "<TS>Genealogy<Ts>The book"}});
    const QString second = WriteNt(QStringLiteral("second"), "short.title=B\n");
    {
        // The block ends the use of the manager's reference and lets go of the headings table
        // before the manager is freed below.
        TVolumeManager& manager = Manager();
        ASSERT_EQ(Names(manager.Volumes()), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        for (const TVolumePtr& volume : manager.Volumes())
            EXPECT_FALSE(volume->IsOpen());
        // Asking for the headings opens the first volume and builds its indexes; the second stays
        // closed and so has no .idx file.
        const std::shared_ptr<TBHeadings> headings = manager.FindHeadingsTable(QStringLiteral("first"));
        ASSERT_NE(headings, nullptr);
        EXPECT_TRUE(headings->HasRows());
        EXPECT_FALSE(manager.FindByName(QStringLiteral("second"))->IsOpen());
    }
    EXPECT_TRUE(QFileInfo::exists(MakeCacheFileName(first, QStringLiteral(".idx"))));
    EXPECT_FALSE(QFileInfo::exists(MakeCacheFileName(second, QStringLiteral(".idx"))));
    // A new start is imitated by taking both down in the reverse of the order in which Manager()
    // makes them.
    FreeVolumeManager();
    TFileManager::Finalize();

    TVolumeManager& again = Manager();
    EXPECT_EQ(again.DefaultVolume()->ShortTitle(), QStringLiteral("A"));
    EXPECT_EQ(again.DefaultVolume()->GetVerseText(23147), "v2");
    // GetVerseText above has opened the volume, so this tells that the opening took the .idx file
    // of the first start instead of building it again.
    EXPECT_FALSE(again.DefaultVolume()->Module().IndexRebuilt());
}

TEST_F(VolumeManagerTest, OrderAndDefault) {
    // Only x2 names an order of its own, and its title A comes before b and c. So where x2 stands
    // depends on the number alone: 5 puts it first and 5000000 last.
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
        // The second round writes over the same three files, and the new manager must rank them by
        // what they hold then.
        WriteNt(QStringLiteral("x1"), "short.title=b\n");
        WriteNt(QStringLiteral("x2"), std::string("short.title=A\n") + c.orderOfA);
        WriteNt(QStringLiteral("x3"), "short.title=c\n");
        TVolumeManager& manager = Manager();
        EXPECT_EQ(Names(manager.Volumes()), c.expected);
        // Volumes without an order get one above 1000000, rising by title: b gets 1000001 and c
        // gets 1000002. An order in a text therefore sorts before them unless it is larger than
        // that.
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
        // The title "0" puts b ahead in the sorted list, yet a is the one shown, so the first
        // found is not the same as the first listed.
        EXPECT_EQ(Names(manager.Volumes()), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        EXPECT_EQ(Names(manager.VisibleVolumes()), QStringList{QStringLiteral("a")});
        EXPECT_TRUE(manager.IsVisible(manager.FindByName(QStringLiteral("a"))));
        EXPECT_FALSE(manager.IsVisible(manager.FindByName(QStringLiteral("b"))));
        // The default is taken from the visible volumes, not from the front of the whole list,
        // which is b.
        EXPECT_EQ(manager.DefaultVolume()->Name(), QStringLiteral("a"));
    }
    // A stored default is the default even when hidden.
    WriteNt(QStringLiteral("a"), "");
    // The stored value differs from the name in case and has an extension, and still leads to b.
    // It must be written before the manager is created.
    Config::Write(StoreSettings::kDefaultVolume, QStringLiteral("B.nt"));
    TVolumeManager& manager = Manager();
    EXPECT_EQ(manager.DefaultVolume()->Name(), QStringLiteral("b"));
    manager.SetDefaultVolume(manager.FindByName(QStringLiteral("a")));
    // What is stored is the bare name, without the extension.
    EXPECT_EQ(Config::Read(StoreSettings::kDefaultVolume), QStringLiteral("a"));
    EXPECT_EQ(manager.DefaultVolume()->Name(), QStringLiteral("a"));
}

TEST_F(VolumeManagerTest, LookupsAndVolumeLists) {
    WriteNt(QStringLiteral("abc"), "id=one\n");
    // The comma in this name rules out the comma as a separator in the lists below, and its
    // heading makes it the one volume here with a headings table.
    WriteNt(QStringLiteral("a,b"), "", {{1, "<TS>Heading<Ts>v1"}});
    WriteNt(QStringLiteral("c"));
    TVolumeManager& manager = Manager();
    const TVolumePtr abc = manager.FindByName(QStringLiteral("abc"));
    const TVolumePtr ab = manager.FindByName(QStringLiteral("a,b"));
    const TVolumePtr c = manager.FindByName(QStringLiteral("c"));
    ASSERT_TRUE(abc && ab && c);

    // Names match in any case, and a lower-case .nt, .ot or .ont at the end is dropped whichever
    // one the file has. An upper-case ending is not dropped, so "abc.NT" finds nothing.
    const struct {
        const char* name;
        TVolumePtr expected;
    } names[] = {
        {"abc", abc}, {"ABC", abc}, {"abc.nt", abc}, {"abc.ot", abc}, {"abc.ont", abc}, {"abc.NT", nullptr},
        {"ab", nullptr},
    };
    for (const auto& n : names)
        EXPECT_EQ(manager.FindByName(QString::fromLatin1(n.name)), n.expected) << n.name;
    EXPECT_EQ(manager.FindByPath(abc->GetFileName()), abc);
    // Paths, unlike names, are compared with their case.
    EXPECT_EQ(manager.FindByPath(abc->GetFileName().toUpper()), nullptr);
    EXPECT_EQ(manager.FindById(QStringLiteral("one")), abc);
    EXPECT_EQ(Names(manager.Volumes()), (QStringList{QStringLiteral("a,b"), QStringLiteral("abc"), QStringLiteral("c")}));
    // Neither "a,b" nor "c" has an id, so both match an empty one; the first in list order is
    // returned.
    EXPECT_EQ(manager.FindById(QString()), ab);
    EXPECT_EQ(manager.FindHeadingsTable(QStringLiteral("a,b")).get(), ab->GetHeadings());
    EXPECT_EQ(manager.FindHeadingsTable(QStringLiteral("abc")), nullptr);

    // The separator is the first character no name holds.
    const QString text = TVolumeManager::VolumesToText({ab, c});
    // The text is the marker, the separator that was chosen, and then the names joined by it. With
    // "a,b" among the names the comma is taken, so the bar is used.
    EXPECT_EQ(text, QStringLiteral("__SEPARATOR__|a,b|c"));
    EXPECT_EQ(TVolumeManager::VolumesToText({abc, c}), QStringLiteral("__SEPARATOR__,abc,c"));
    EXPECT_EQ(TVolumeManager::VolumesToText({}), QStringLiteral("__SEPARATOR__"));

    // A text that begins with the marker names its own separator, and the one passed in is
    // ignored. Plain text is split at the separator passed in. An unknown name is dropped, or
    // replaced by the fallback if there is one: "x,abc" with the fallback c gives c and abc.
    const struct {
        const char* name;
        QString text;
        QChar separator;
        TVolumePtr fallback;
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
        // The list starts with a volume in it to show that parsing replaces what was there;
        // otherwise the empty set would give abc.
        TVolumes parsed{abc};
        manager.ParseVolumeList(l.text, l.separator, parsed, l.fallback);
        EXPECT_EQ(parsed, l.expected);
    }

    TVolumes merged;
    // The second list decides the order and the first adds what is lacking. Here "c,x,abc" gives c
    // and abc without the unknown x; below, "c" gives c, and abc follows from the first list.
    manager.MergeVolumeLists(QStringLiteral("abc,c"), QStringLiteral("c,x,abc"), merged);
    EXPECT_EQ(merged, (TVolumes{c, abc}));
    manager.MergeVolumeLists(QStringLiteral("abc,c"), QStringLiteral("c"), merged);
    EXPECT_EQ(merged, (TVolumes{c, abc}));
    // The first of equal volumes keeps its place, so c, abc, c, ab, abc becomes c, abc, ab.
    EXPECT_EQ(TVolumeManager::RemoveDuplicates({c, abc, c, ab, abc}), (TVolumes{c, abc, ab}));
    EXPECT_EQ(TVolumeManager::MakeVolumes(nullptr), TVolumes{});
}

TEST_F(VolumeManagerTest, NoBibleReachesThePrompt) {
    const QString folder = Root(QStringLiteral("Elsewhere"));
    const QString empty = Root(QStringLiteral("Empty"));
    QDir().mkpath(empty);
    // The folders are the answers of the picker, in turn. In the first case one is ready but never
    // asked for, since the user declines; in the second there is none, which stands for a
    // cancelled picker.
    const struct {
        const char* name;
        bool pickFolder;
        std::vector<QString> folders;
        bool terminated;
        size_t prompts;
    } cases[] = {
        {"the user says no", false, {folder}, true, 0},
        {"the user cancels the folder picker", true, {}, true, 1},
        {"a folder without Bibles asks again", true, {empty, folder}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Bible lies outside every folder the registry walks.
        Restart();
        Write(Root(QStringLiteral("Elsewhere/e.nt")), BibleText(NewTestamentLines));
        // Fresh services drop the questions, prompts and terminations recorded in the round
        // before.
        services = FakeStartupServices();
        services.pickFolder = c.pickFolder;
        services.folders = c.folders;

        TVolumeManager& manager = Manager();
        EXPECT_EQ(manager.Terminated(), c.terminated);
        EXPECT_EQ(services.terminations, c.terminated ? 1 : 0);
        EXPECT_EQ(NoBibleFound(), c.terminated);
        ASSERT_FALSE(services.questions.empty());
        EXPECT_EQ(services.questions[0], GetMessageText("rc_msg_no_bible_found"));
        // The question comes before each picker, so the two counts agree, except that a user who
        // says no is asked once and sees no picker: 1 question and 0 prompts.
        EXPECT_EQ(services.questions.size(), std::max<size_t>(c.prompts, 1));
        EXPECT_EQ(services.prompts.size(), c.prompts);
        if (!c.terminated) {
            EXPECT_EQ(services.prompts.back(), GetMessageText("rc_msg_bible_files_path"));
            EXPECT_EQ(Names(manager.Volumes()), QStringList{QStringLiteral("e")});
            // The folder that held a Bible is stored for later starts, not the empty one picked
            // before it.
            EXPECT_EQ(Config::Read(StoreSettings::kVolumeRootPaths), folder);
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
    const TVolumePtr old = manager.FindByName(QStringLiteral("b"));
    manager.SetDefaultVolume(old);
    // The title is overridden in the settings and the text stays untouched; the volumes already
    // made do not notice until one is reloaded.
    GetConfigIni()->WriteString(QStringLiteral("bible:b"), QStringLiteral("short.title"), QStringLiteral("0 first"));
    // The manager's own entry as the argument: replaced in place while in use.
    const TVolumePtr fresh = manager.ReloadVolume(manager.Volumes()[1]);
    EXPECT_EQ(manager.FindByName(QStringLiteral("b")), fresh);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->ShortTitle(), QStringLiteral("0 first"));
    EXPECT_EQ(old->ShortTitle(), QStringLiteral("B"));
    // The place is kept although the new title "0 first" would sort before "A". GetVisibleByTitle
    // below sorts by the titles as they are now and puts b first.
    EXPECT_EQ(Names(manager.Volumes()), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("h")}));
    EXPECT_EQ(manager.VisibleVolumes(), (TVolumes{manager.Volumes()[0], fresh}));
    EXPECT_EQ(manager.DefaultVolume(), fresh);
    EXPECT_EQ(Names(manager.GetVisibleByTitle()), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    const TVolumePtr hidden = manager.FindByName(QStringLiteral("h"));
    // A hidden volume is not read again: the same object comes back and stays in the list.
    EXPECT_EQ(manager.ReloadVolume(hidden), hidden);
    EXPECT_EQ(manager.FindByName(QStringLiteral("h")), hidden);
}

// Holds a volume as a view does, follows the manager's changes and lets go
// of the volume when it leaves the lists.
class VolumeHolder : public IVolumeObserver {
public:
    VolumeHolder(TVolumeManager& manager, TVolumePtr held)
        : volume(std::move(held)), subscription(manager.Subscribe(*this)) {}

    // The kind is noted for each notice, but the held volume changes only if the notice is about
    // that very object. A reload names the old object in Replaced and the new one in Volume, so
    // the holder compares with the first and takes the second.
    void VolumeChanged(const TVolumeChange& change) override {
        changes.push_back(change.Kind);
        if (change.Kind == TVolumeChangeKind::Reloaded && change.Replaced == volume)
            volume = change.Volume;
        if (change.Kind == TVolumeChangeKind::Removed && change.Volume == volume) {
            volume.reset();
            // Leaving while being told.
            subscription.Reset();
        }
    }

    TVolumePtr volume;
    std::vector<TVolumeChangeKind> changes;
    // Declared last, the subscription is made when the volume and the list of changes exist, and
    // it is destroyed before them.
    TVolumeSubscription subscription;
};

TEST_F(VolumeManagerTest, HoldersOfAVolumeOutliveItsReload) {
    WriteNt(QStringLiteral("a"));
    const QString b = WriteNt(QStringLiteral("b"), "", {{1, "before"}});
    TVolumeManager& manager = Manager();
    VolumeHolder view(manager, manager.FindByName(QStringLiteral("b")));
    VolumeHolder other(manager, manager.FindByName(QStringLiteral("a")));
    VolumeHolder closed(manager, manager.FindByName(QStringLiteral("b")));
    closed.subscription.Reset();
    // A holder that is told nothing (a drag under way): its volume stays whole.
    const TVolumePtr dragged = manager.FindByName(QStringLiteral("b"));
    constexpr int MatthewOne = 23146;
    // The view has shown the volume, so it is open (a volume is opened at
    // its first use, and reads the text as it is then).
    EXPECT_EQ(view.volume->GetVerseText(MatthewOne), "before");

    Write(b, BibleText(NewTestamentLines, {{1, "after"}}));
    // The argument is the very member that VolumeChanged overwrites while this call is running.
    manager.ReloadVolume(view.volume);
    EXPECT_EQ(view.changes, std::vector<TVolumeChangeKind>{TVolumeChangeKind::Reloaded});
    EXPECT_EQ(view.volume, manager.FindByName(QStringLiteral("b")));
    EXPECT_EQ(view.volume->GetVerseText(MatthewOne), "after");
    EXPECT_EQ(other.volume, manager.FindByName(QStringLiteral("a")));
    EXPECT_TRUE(closed.changes.empty());
    // After leaving, this holder is told nothing and keeps the old object, the same one as the
    // dragged volume.
    EXPECT_EQ(closed.volume, dragged);
    // The old volume still gives its own text, although the file under it has been rewritten.
    EXPECT_EQ(dragged->GetVerseText(MatthewOne), "before");

    manager.SortVolumes();
    EXPECT_EQ(view.changes.back(), TVolumeChangeKind::Reordered);

    // Freed, the manager announces every volume as removed.
    FreeVolumeManager();
    EXPECT_EQ(view.changes.back(), TVolumeChangeKind::Removed);
    EXPECT_EQ(view.volume, nullptr);
    EXPECT_EQ(other.volume, nullptr);
    // The manager is gone, yet the shared pointer keeps this volume alive and able to read further
    // verses.
    EXPECT_EQ(dragged->GetVerseText(MatthewOne + 1), "v2");
}

} // namespace

namespace {

// A program whose cache folder cannot be made: a file has its name (as when
// the data folder is read-only or the home folder is missing; a file in the
// way stops the superuser too).
class UnwritableCacheTest : public VolumeFixture {
protected:
    // StartPortable is left to the test, so that the file in the way exists before the program
    // settles on a cache folder.
    void SetUp() override {
        VolumeFixture::SetUp();
        Write(Program(QStringLiteral("Cache")), "not a folder");
    }
};

} // namespace

TEST_F(UnwritableCacheTest, BiblesOpenWithATemporaryCacheAndOneMessageSaysWhy) {
    StartPortable();
    const QString blocked = Program(QStringLiteral("Cache/"));
    const QString temporary = GetCacheFolder();
    EXPECT_NE(temporary, blocked);
    EXPECT_TRUE(QFileInfo(temporary).isDir());

    WriteBible(QStringLiteral("good.nt"), BibleText(NewTestamentLines));
    TFileManager::Initialize();
    TVolumeManager& manager = CreateVolumeManager();
    // An assertion and not an expectation: with no volume listed, the default is null and the
    // lines below would use it.
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.DefaultVolume()->GetVerseText(GlobalUtils::BookChapterVerseToVerseIndex(40, 1, 1)), "v1");
    EXPECT_TRUE(QFileInfo::exists(manager.DefaultVolume()->Module().IndexPath()));
    EXPECT_TRUE(manager.DefaultVolume()->Module().IndexPath().startsWith(temporary));

    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].problem, TStartupProblem::CacheNotWritable);
    // The message names the blocked folder, the system's reason and the folder used instead. The
    // reason is ENOTDIR because a part of the path, Cache, is a file.
    EXPECT_EQ(services.reports[0].message,
              FormatMessage(GetMessageText("rc_msg_cache_folder_unwritable"),
                            {blocked, QString::fromLocal8Bit(std::strerror(ENOTDIR)), temporary}));

    // The temporary cache lasts for this run only.
    FreeVolumeManager();
    // The manager goes first, since its volume has its index in the temporary folder, which is
    // removed here.
    ResetGlobals();
    EXPECT_FALSE(QFileInfo::exists(temporary));
}
