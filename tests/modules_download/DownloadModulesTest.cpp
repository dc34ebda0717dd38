// The download window against a server on 127.0.0.1, the repository list
// dialogs and the description pane.

#include "ArchiveTestSupport.h"
#include "DownloadTestSupport.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/ui/WebLinks.h"
#include "modules/download/DownloadSettings.h"
#include "modules/download/uFmHtmlBrowser.h"
#include "modules/download/uFrmDownloadModules.h"
#include "modules/download/uFrmDownloadModulesRepositories.h"
#include "modules/download/uFrmFetchWait.h"
#include "modules/download/uFrmInstallModules.h"
#include "store/ModuleFormat.h"
#include "store/TFileManager.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/LargePng.h"
#include "tests/support/ProgramFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>

using namespace DownloadSettings;
using namespace Qt::StringLiterals;

namespace {

// Serves a table of paths (the query ignored), recording every request.
class CatalogueServer {
public:
    // The handler answers from FFiles by the path without its query and gives 404 for a path that
    // was not set. Replies are looked up at the time of the request, so a test can change what an
    // address serves between two loads.
    CatalogueServer()
        : FServer([this](const TServedRequest& request) {
              // One lock covers both the reply table and the record, so Set and Requests can be
              // called from a test while a request is being answered.
              std::lock_guard lock(FLock);
              // Recorded before the lookup and with the query, so requests that end in 404 count
              // too and tests can check the parameters sent.
              FRequests.push_back(request.Path);
              // "/list?supportssl=1" is looked up as "/list". Without a question mark find returns
              // npos, and substr then takes the whole path.
              const std::string path = request.Path.substr(0, request.Path.find('?'));
              const auto found = FFiles.find(path);
              TServedReply reply;
              if (found == FFiles.end()) {
                  reply.Status = 404;
                  reply.Body = "missing";
              } else {
                  reply = found->second;
              }
              return reply;
          }) {}
    // Wraps the text in a reply with the default status and headers, then hands it to the other
    // overload. Setting a path again replaces its earlier reply.
    void Set(const std::string& path, std::string body) {
        TServedReply reply;
        reply.Body = std::move(body);
        Set(path, std::move(reply));
    }
    void Set(const std::string& path, TServedReply reply) {
        std::lock_guard lock(FLock);
        FFiles[path] = std::move(reply);
    }
    // The path is appended as it is, so it must start with a slash to match a key of the table.
    QString URL(const std::string& path) const { return QString::fromStdString(FServer.BaseURL() + path); }
    // Returns a copy made under the lock; requests that come later do not change it.
    std::vector<std::string> Requests() {
        std::lock_guard lock(FLock);
        return FRequests;
    }

private:
    std::mutex FLock;
    std::map<std::string, TServedReply> FFiles;
    std::vector<std::string> FRequests;
    // Must stay the last member: its handler uses the lock, the table and the record, which are
    // therefore constructed before it and destroyed after it.
    TLocalHttpServer FServer;
};

// Runs the download window within the program fixture, with a server offering a list of three
// repositories. The catalogue at index 0 has two modules, the one at index 1 has one, and the one
// at index 2 is empty. Tests replace single replies to provoke other cases.
class TitlesWindow : public ProgramFixture {
protected:
    // Builds from the inside out, as each step needs the one before: the module file, the archive
    // around it, the archive's hash and size, and then the catalogue that states both.
    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
        const QString archive = Root(u"made/b.zip"_s);
        QDir().mkpath(Root(u"made"_s));
        // A book module as the program makes one: the installer opens what
        // it installs.
        TNewModuleInfo info;
        info.Title = u"Book B"_s;
        ModuleFormat::CreateModuleFile(TModuleKind::Book, Root(u"made/b.ovm"_s), info);
        moduleB = Read(Root(u"made/b.ovm"_s));
        WriteTestArchive(archive, {"zip"}, {{"b.ovm", moduleB}});
        const std::string zip = Read(archive);
        // Taken from the archive's bytes as served. If the archive were written again after this,
        // the hash in the catalogue would no longer fit it.
        const QString sum = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::fromStdString(zip), QCryptographicHash::Sha256).toHex());
        // The tags stand side by side without a common root element. Their order gives the indexes
        // 0, 1 and 2 that the tests pass to ChooseRepository.
        server.Set("/list",
                   "<?xml version=\"1.0\"?><repository url=\"" + server.URL("/one/cat.xml").toStdString() +
                       "\" descr=\"First\"/><repository url=\"" + server.URL("/two/cat.xml").toStdString() +
                       "\" descr=\"Second\"/><repository url=\"" + server.URL("/broken.xml").toStdString() +
                       "\" descr=\"Broken\"/>");
        // Module b states its size twice: dlsizekb is a made-up 1536 for the summary text, size is
        // the true length of the archive. The second module has neither size nor hash, and its
        // identifier differs only in case from the "OLD" that MakeWindow reports as installed.
        server.Set("/one/cat.xml",
                   "<modules baseurl=\"" + server.URL("/one").toStdString() +
                       "\"><module identifier=\"b\" type=\"Books\" title=\"Book B\" url=\"b.zip\" "
                       "dlsizekb=\"1536\" size=\"" +
                       std::to_string(zip.size()) + "\" sha256=\"" + sum.toStdString() +
                       "\"/><module identifier=\"old\" title=\"Old\" url=\"/old.zip\"/></modules>");
        server.Set("/one/b.zip", zip);
        // The tests that keep this catalogue use it just as something to switch to; z.zip is not
        // served.
        server.Set("/two/cat.xml",
                   "<modules baseurl=\"http://127.0.0.1:1/\"><module identifier=\"z\" title=\"Z\" "
                   "url=\"z.zip\"/></modules>");
        // A successful reply with nothing but a byte order mark and white space: the request
        // works, yet there is no catalogue in it.
        server.Set("/broken.xml", "\xEF\xBB\xBF \r\n");
    }
    // Undoes SetUp in reverse order: the file manager is finalized while the fixture's program
    // environment still stands.
    void TearDown() override {
        TFileManager::Finalize();
        ProgramFixture::TearDown();
    }
    // Makes a window wired to the test server without loading anything. Tests call
    // LoadRepositories themselves, and settings the window is to find are written before this
    // call. The window gets a pointer to the fixture's installer, which outlives it because the
    // tests hold the window in a local variable.
    std::unique_ptr<TFrmDownloadModules> MakeWindow() {
        auto window = std::make_unique<TFrmDownloadModules>();
        window->SetDefaultOfficialListAddress(server.URL("/list"));
        window->SetInstallWindow([this] { return &installer; });
        window->SetInstalledModules({{u"OLD"_s, 1u << 16}});
        return window;
    }
    // The texts of the recorded message boxes in order. Tests clear boxes before a step, so that
    // comparing the whole list also shows that no further box came.
    QStringList BoxTexts() {
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes)
            texts.append(box.text);
        return texts;
    }
    CatalogueServer server;
    TfrmInstallModules installer;
    // The bytes of the module packed into b.zip, kept to compare with the file that gets
    // installed.
    std::string moduleB;
};

// Follows the whole path: list, catalogue, switching repositories, ticking, downloading and
// installing. The steps build on each other, so their order matters.
TEST_F(TitlesWindow, TicksDownloadsAndInstallsByItself) {
    int restarts = 0;
    // Counts the restarts the installer asks for in place of carrying them out.
    installer.SetRestart([&] { ++restarts; });
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    EXPECT_EQ(window->Repositories().size(), 3);
    EXPECT_EQ(window->ActiveRepository(), 0);
    ASSERT_EQ(window->Grid().Modules().size(), 2);
    // Loading makes exactly two requests: the list, then the catalogue of the first repository.
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "/list?supportssl=1");
    // The value of lcid is left open by checking just the start and the end of the address.
    EXPECT_TRUE(requests[1].starts_with("/one/cat.xml?lcid=") && requests[1].ends_with("&supportssl=1"))
        << requests[1];

    // Another repository's catalogue clears the ticks.
    ASSERT_TRUE(window->Grid().SetTicked(0, true));
    window->ChooseRepository(1);
    EXPECT_EQ(window->ActiveRepository(), 1);
    // The active repository is saved by its description, not by its index.
    EXPECT_EQ(Config::Read(kActiveRepository), u"Second"_s);
    EXPECT_TRUE(window->Grid().Selection().isEmpty());
    // An empty catalogue keeps the grid and the active repository.
    window->ChooseRepository(2);
    // The failed load shows one message. That index 1 and module z are still there below shows
    // that the old state is kept until a new catalogue has been read.
    EXPECT_EQ(BoxTexts(), QStringList{GetMessageText("rc_dlm_modinfofail")});
    EXPECT_EQ(window->ActiveRepository(), 1);
    EXPECT_EQ(window->Grid().Modules().value(0).Identifier, u"z"_s);

    // Returning to the first repository loads its catalogue anew with nothing ticked, so the
    // download click below has to ask for a choice and must leave the installer's queue empty.
    window->ChooseRepository(0);
    boxes.clear();
    window->cmdDownloadClick();
    EXPECT_EQ(BoxTexts(), QStringList{GetMessageText("rc_dlm_selectone")});
    EXPECT_TRUE(installer.Queue().isEmpty());

    ASSERT_TRUE(window->Grid().SetTicked(0, true));
    // 1536 KB / 1024 = 1.50 MB, from the dlsizekb attribute of the catalogue.
    EXPECT_TRUE(window->SummaryText().contains(u"<b>1.50 MB</b>"_s)) << window->SummaryText().toStdString();
    boxes.clear();
    answer = IDYES;
    window->cmdDownloadClick();
    // Equal bytes show that the archive was fetched, unpacked and put in the folder for books
    // without a change to the module.
    EXPECT_EQ(Read(GetCommonDataFolder() + u"Books/b.ovm"_s), moduleB);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(window->isVisible());
}

// Replaces the download step with a function that returns the files without a result path, as
// after an abort. The same function shows what the window asks for.
TEST_F(TitlesWindow, AbortedDownloadReachesNoInstaller) {
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    ASSERT_TRUE(window->Grid().SetTicked(0, true));
    TDownloadFileInfos asked;
    // Receives the ticked files as the window would download them. The window goes by the returned
    // list, in which an empty ResultPath marks a file that did not arrive.
    window->SetRunDownloads([&](const TDownloadFileInfos& files) {
        asked = files;
        TDownloadFileInfos result = files;
        for (TDownloadFileInfo& file : result)
            file.ResultPath.clear(); // aborted: the window deleted what arrived
        return result;
    });
    // An entry from an earlier run. The queue must be empty at the end, so the click has to clear
    // it even when nothing new arrives.
    installer.AddFile(u"/stale/file.zip"_s);
    window->cmdDownloadClick();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Url, server.URL("/one/b.zip"));
    // Size and hash are carried from the catalogue into the request; a SHA-256 of 32 bytes is 64
    // hex digits.
    EXPECT_TRUE(asked[0].Size.has_value());
    EXPECT_EQ(asked[0].Sha256.size(), 64);
    EXPECT_TRUE(installer.Queue().isEmpty());
    EXPECT_FALSE(installer.isVisible());
}

TEST_F(TitlesWindow, NoRepositoryAtAll) {
    auto window = MakeWindow();
    // Overrides the address MakeWindow has set. The path is not in the server's table, so the list
    // request gets a 404, and with no user repository either nothing is left to load.
    window->SetDefaultOfficialListAddress(server.URL("/nothing"));
    EXPECT_FALSE(window->LoadRepositories());
    EXPECT_EQ(BoxTexts(), QStringList{GetMessageText("rc_dlm_repinfofail")});
    // Adding one loads its catalogue at once.
    boxes.clear();
    // Takes the place of running the dialog: it fills in one repository, and true stands for OK.
    window->SetEditRepositoriesDialog([&](TfrmDownloadModulesRepositories& dialog) {
        dialog.SetRepositories({TDLRepository{server.URL("/one/cat.xml"), u"Mine"_s}});
        return true;
    });
    window->cmdEditRepositoriesClick();
    EXPECT_EQ(window->ActiveRepository(), 0);
    EXPECT_EQ(window->Grid().Modules().size(), 2);
    // The user's repositories are stored under numbers starting at 1, so the first one is found at
    // "1" although its index in the window is 0.
    EXPECT_EQ(Config::Read(kRepositoryDescription.For(u"1"_s)), u"Mine"_s);
}

// A tag of 3 MB in the repository list and in a catalogue is passed over:
// the window lists the records beside it, without a message.
TEST_F(TitlesWindow, HugeTagsArePassedOver) {
    // 3,000,000 spaces, then "/ >" with a space inside, so the tag does not close with "/>". One
    // such tag stands on each side of the good record, to show that reading goes on after it and
    // that nothing is lost before it.
    const std::string huge = "<repository " + std::string(3000000, ' ') + "/ >";
    server.Set("/list", huge + "<repository url=\"" + server.URL("/one/cat.xml").toStdString() +
                            "\" descr=\"First\"/>" + huge);
    server.Set("/one/cat.xml", "<modules baseurl=\"http://127.0.0.1:1/\"><module " +
                                   std::string(3000000, 'a') +
                                   "/ ><module identifier=\"b\" title=\"B\" url=\"b.zip\"/></modules>");
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    EXPECT_TRUE(boxes.empty()) << BoxTexts().join(u'\n').toStdString();
    EXPECT_EQ(window->ActiveRepository(), 0);
    ASSERT_EQ(window->Grid().Modules().size(), 1);
    EXPECT_EQ(window->Grid().Modules()[0].Identifier, u"b"_s);
}

TEST_F(TitlesWindow, NeedUpdateRequestEmptiesTheSearch) {
    // Written before the window is made, so there is a saved search that the request has to
    // override.
    Config::Write(kSearchText, u"Book"_s);
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    // Called before show: the wish has to survive until the window appears and then win over the
    // saved search text and filter.
    window->RequestNeedUpdateView();
    window->show();
    EXPECT_TRUE(window->txtFilter->text().isEmpty());
    EXPECT_EQ(window->Filter().Mode(), TVisibilityMode::NeedUpdate);
    EXPECT_TRUE(window->cmdVisNeedUpdate->isChecked());
    window->close();
}

TEST_F(TitlesWindow, SavedColumnWidthsOutOfRangeAreIgnored) {
    // One item per column in column order, each "position:width". Item 2 has a width beyond the
    // range, item 6 names position 8 where the last one is 7, and item 7 has no number for its
    // width. Bad items are skipped one by one: the good widths of columns 0 and 5 still apply.
    Config::Write(kColumnWidths, u"0:30,1:5,2:1000,3:24,4:200,5:90,8:150,7:x"_s);
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    // The width of column 2 before the window is shown, kept to compare with the width afterwards.
    const int type = window->vt->header()->sectionSize(2);
    window->show();
    QHeaderView* header = window->vt->header();
    EXPECT_EQ(header->sectionSize(0), 30);
    EXPECT_EQ(header->sectionSize(5), 90);
    EXPECT_EQ(header->sectionSize(2), type) << "width 1000";
    EXPECT_EQ(header->visualIndex(6), 6) << "position 8 is beyond the columns";
    window->close();
    // Closing wrote them back, one item per column.
    EXPECT_EQ(Config::Read(kColumnWidths).split(u',').size(), 8);
}

// The header draws itself: lines in light blue, captions in slate blue at
// their places; the columns take the widths their texts need, the state
// column a fixed one; a column clicked the first time sorts descending.
TEST_F(TitlesWindow, GridHeaderAndColumns) {
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    window->resize(1000, 500);
    window->show();
    QTreeView* vt = window->vt;
    QHeaderView* header = vt->header();
    EXPECT_EQ(header->sectionSize(3), 26);
    EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::Fixed);
    EXPECT_EQ(header->sectionResizeMode(4), QHeaderView::Interactive);
    EXPECT_EQ(header->sectionSize(6), 150);
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "the catalogue's order";
    const QFontMetrics metrics(vt->font());
    // Pairs of header section and a text that must fit into it. "000.0 MB" and the formatted date
    // are sample texts that need not occur in the catalogue.
    const std::pair<int, QString> texts[] = {
        {5, u"000.0 MB"_s},
        {5, window->Grid().CellText(0, 4)},
        {7, u"Last updated"_s},
        {7, GlobalUtils::FormatDateLocale(DATE_SHORTDATE, EncodeDate(2024, 9, 28))},
    };
    // The 8 pixels are room for margins: a text 60 wide needs a section of more than 68.
    for (const auto& [column, text] : texts)
        EXPECT_LT(metrics.horizontalAdvance(text) + 8, header->sectionSize(column)) << text.toStdString();

    // The checks below use widget coordinates as pixel positions, which holds at a device pixel
    // ratio of 1.
    const QImage image = header->grab().toImage();
    const QRgb base = header->palette().color(QPalette::Base).rgb(), line = qRgb(221, 233, 246);
    // The columns of a section that hold caption ink.
    auto ink = [&](int section) {
        QList<int> xs;
        const int left = header->sectionViewportPosition(section);
        for (int x = left; x < left + header->sectionSize(section) - 1; ++x)
            for (int y = 1; y < image.height(); ++y)
                if (image.pixel(x, y) != base && image.pixel(x, y) != line) {
                    xs.append(x - left);
                    // One such pixel is enough for this column; without the break a position would
                    // be listed several times.
                    break;
                }
        return xs;
    };
    const int title = header->sectionViewportPosition(4), size = header->sectionViewportPosition(5);
    EXPECT_EQ(image.pixel(title + 40, 0), line) << "the line along the top";
    // The separator is the last pixel column of its section. It is present at half height but not
    // in row 1, so it does not touch the line along the top.
    EXPECT_EQ(image.pixel(title + header->sectionSize(4) - 1, image.height() / 2), line) << "the separator";
    EXPECT_EQ(image.pixel(title + header->sectionSize(4) - 1, 1), base) << "the separator stops short";
    const QList<int> titleInk = ink(4), sizeInk = ink(5);
    ASSERT_FALSE(titleInk.isEmpty());
    ASSERT_FALSE(sizeInk.isEmpty());
    EXPECT_NEAR(titleInk.first(), 5, 1) << "left-aligned, 5 from the left";
    // Counts the free pixels right of the caption: with a section 90 wide and the last ink at 69,
    // 90 - 1 - 69 = 20.
    EXPECT_NEAR(header->sectionSize(5) - 1 - sizeInk.last(), 20, 2) << "right-aligned, 20 from the right";
    // Smoothed letter edges are mixed with the background, so the darkest pixel is the one that
    // has the pure text colour. The search starts at white, 765. The line colour adds up to 700
    // and the expected caption colour to 294, so a line cannot be taken for the caption.
    int darkest = 255 * 3;
    QRgb caption = base;
    for (int y = 0; y < image.height(); ++y)
        for (int x = size; x < size + header->sectionSize(5); ++x)
            if (const QRgb p = image.pixel(x, y); qRed(p) + qGreen(p) + qBlue(p) < darkest) {
                darkest = qRed(p) + qGreen(p) + qBlue(p);
                caption = p;
            }
    EXPECT_EQ(caption, qRgb(76, 96, 122));

    // Without grouping, row 0 of the model is a module, which the check of the order below relies
    // on.
    window->Grid().SetGroupColumn(-1);
    // A click as the mouse makes it.
    const QPointF at(size + 10, header->height() / 2);
    // Press and release go to the viewport at the same place, since the header takes the pair as a
    // click. The release reports no held button, because the button is already up by then.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &click);
    }
    EXPECT_EQ(header->sortIndicatorSection(), 5);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Book B states a size and the other module none, so descending order puts it first.
    EXPECT_EQ(vt->model()->index(0, 4).data().toString(), u"Book B"_s) << "the larger one first";
    window->close();
}

// Every title is whole, its abbreviation after it, grouped or not: the
// title column as wide as the longest title needs, and as the rest of the
// grid when that is more.
TEST_F(TitlesWindow, TitlesAreWhole) {
    const QString longTitle = u"Matthew Henry's Concise Commentary (abridged) on the Whole Bible"_s;
    server.Set("/one/cat.xml", "<modules baseurl=\"" + server.URL("/one").toStdString() +
                                   "\"><module identifier=\"mhcc\" abbr=\"MHCC\" lang=\"en\" title=\"" +
                                   longTitle.toStdString() +
                                   "\" url=\"m.zip\"/><module identifier=\"s\" lang=\"de\" title=\"Short\" "
                                   "url=\"s.zip\"/></modules>");
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    window->resize(700, 400);
    window->show();
    QTreeView* vt = window->vt;
    QHeaderView* header = vt->header();
    const QFontMetrics metrics(vt->font());
    // The title and its abbreviation in brackets, plus 8 pixels for the margins.
    const int needed = metrics.horizontalAdvance(longTitle) + metrics.horizontalAdvance(u"(MHCC)"_s) + 8;
    // The summed width of the visible columns except column 4, the title. Hidden ones are skipped,
    // as grouping may hide a column.
    const auto othersWidth = [header] {
        int width = 0;
        for (int column = 0; column < header->count(); ++column)
            if (column != 4 && !header->isSectionHidden(column))
                width += header->sectionSize(column);
        return width;
    };
    // -1 is no grouping. The sum may exceed the viewport here, as a long title makes the grid
    // scroll and is not cut off.
    for (const int group : {-1, 0, 1}) {
        SCOPED_TRACE(group);
        window->SetGroupColumn(group);
        // Lets pending layout work run before the widths are measured.
        QApplication::processEvents();
        EXPECT_GE(header->sectionSize(4), needed);
        EXPECT_GE(othersWidth() + header->sectionSize(4), vt->viewport()->width()) << "no gap at the right";
    }
    // Short titles leave the title the rest of the grid, as it grows.
    window->txtFilter->setText(u"Short"_s);
    window->SetGroupColumn(-1);
    window->resize(1100, 400);
    QApplication::processEvents();
    // Exactly equal, not just at least: with the long title filtered out, the title column takes
    // what the others leave, and there is nothing to scroll.
    EXPECT_EQ(othersWidth() + header->sectionSize(4), vt->viewport()->width());
    window->close();
}

// A catalogue of that many modules, each with a file of its own.
std::string CatalogueOf(int modules) {
    std::string body = "<modules baseurl=\"http://127.0.0.1:1/\">";
    for (int i = 0; i < modules; ++i)
        body += "<module identifier=\"m" + std::to_string(i) + "\" title=\"T" + std::to_string(i) +
                "\" url=\"m" + std::to_string(i) + ".zip\"/>";
    return body + "</modules>";
}

TServedReply Served(std::string body) {
    TServedReply reply;
    reply.Body = std::move(body);
    return reply;
}

// One byte every 100 ms.
TServedReply Dripped(std::string body) {
    TServedReply reply = Served(std::move(body));
    reply.ChunkSize = 1;
    reply.ChunkPause = std::chrono::milliseconds(100);
    return reply;
}

// Turns of the event loop while it lives.
struct LoopTicks {
    LoopTicks() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
        timer.start();
    }
    QTimer timer;
    int ticks = 0;
};

// Sets the bounds very low and gives the second repository one bad reply after another. Each must
// end with a single message and leave the first repository's catalogue in the grid.
TEST_F(TitlesWindow, CatalogueDownloadsEndAtTheirBounds) {
    Config::Write(kCatalogueMaxKB, 1);
    Config::Write(kCatalogueTimeout, 1);
    // What a redirect to the local file would read.
    const QString local = Root(u"local/cat.xml"_s);
    Write(local, CatalogueOf(3));
    // Without an announced length the size cannot be refused up front; the bytes have to be
    // counted as they come in.
    TServedReply unannounced = Served(CatalogueOf(40));
    unannounced.AnnounceLength = false;
    // The redirect leads to a readable catalogue of three modules. If it were followed, the grid
    // would show three instead of the two of the first repository.
    TServedReply redirect = Served("moved");
    redirect.Status = 302;
    redirect.Headers = {{"Location", "file://" + local.toStdString()}};
    // A catalogue refused for its size names that bound, not the connection.
    const QString tooLarge = FormatMessage(GetMessageText("rc_dlm_modinfo_toolarge"),
                                           {u"Second"_s, u"1"_s, u"[DownloadModules] catalogue.max.kb"_s});
    const QString failed = GetMessageText("rc_dlm_modinfofail");
    // Each case breaks one rule. Just the dripping one lasts long enough to count ticks: 10 of
    // them at 20 ms are about 200 ms of a running event loop.
    const struct {
        const char* name;
        TServedReply reply;
        int minTicks; // the event loop ran on while it lasted
        QString message;
    } cases[] = {
        {"dripping past the whole time", Dripped(CatalogueOf(3)), 10, failed},
        {"announced larger", Served(CatalogueOf(40)), 0, tooLarge},
        {"arriving larger", unannounced, 0, tooLarge},
        {"redirected to file:", redirect, 0, failed},
    };
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Set("/two/cat.xml", c.reply);
        boxes.clear();
        LoopTicks loop;
        QElapsedTimer clock;
        clock.start();
        window->ChooseRepository(1);
        // Far below the nearly 20 seconds the dripping reply would need in full, so the load must
        // have been cut off.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_GE(loop.ticks, c.minTicks);
        EXPECT_EQ(BoxTexts(), QStringList{c.message});
        EXPECT_EQ(window->ActiveRepository(), 0);
        EXPECT_EQ(window->Grid().Modules().size(), 2);
    }
    // Within the bounds the same catalogue loads.
    server.Set("/two/cat.xml", CatalogueOf(3));
    window->ChooseRepository(1);
    EXPECT_EQ(window->ActiveRepository(), 1);
    EXPECT_EQ(window->Grid().Modules().size(), 3);
    // So many modules are refused, although the body is within its bound.
    Config::Write(kCatalogueMaxModules, 1);
    boxes.clear();
    // The first repository has two modules against a limit of one. The message names the
    // repository, the limit and the setting to change, and the second repository stays active.
    window->ChooseRepository(0);
    EXPECT_EQ(BoxTexts(), QStringList{FormatMessage(GetMessageText("rc_dlm_modinfo_toomany"),
                                                    {u"First"_s, u"1"_s, u"[DownloadModules] catalogue.max.modules"_s})});
    EXPECT_EQ(window->ActiveRepository(), 1);
}

// Cancelling is not a failure: the wait ends without a message box, and what was loaded before
// stays in use.
TEST_F(TitlesWindow, CancelEndsTheWaitAtOnce) {
    // Cancel in the wait once it shows.
    const auto cancel = [] {
        return TModalAnswer::Of<TfrmFetchWait>([](TfrmFetchWait& wait) { wait.cmdCancel->click(); });
    };
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    server.Set("/two/cat.xml", Dripped(CatalogueOf(3)));
    boxes.clear();
    QElapsedTimer clock;
    {
        // Set up before the call, as ChooseRepository returns only when the wait is over. The
        // inner scope ends the answering, so it cannot reach a later wait.
        const TModalAnswer cancelling(cancel());
        clock.start();
        window->ChooseRepository(1);
    }
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(window->ActiveRepository(), 0);
    EXPECT_EQ(window->Grid().Modules().size(), 2);

    // A cancelled list leaves the user's repositories to choose from.
    Config::Write(kRepositoryUrl.For(u"1"_s), server.URL("/one/cat.xml"));
    Config::Write(kRepositoryDescription.For(u"1"_s), u"Mine"_s);
    // 51 bytes at 100 ms each take about five seconds when not cancelled.
    server.Set("/list", Dripped("<repository url=\"http://127.0.0.1:1/\" descr=\"Far\"/>"));
    {
        const TModalAnswer cancelling(cancel());
        clock.restart();
        // True although the list did not arrive, because the user's own repository gives something
        // to choose from.
        EXPECT_TRUE(window->LoadRepositories());
    }
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(window->Repositories().size(), 1);
    EXPECT_EQ(window->Repositories()[0].Description, u"Mine"_s);
    // No repository is active: after the cancel its catalogue is not fetched either, and the
    // choice is left to the user.
    EXPECT_EQ(window->ActiveRepository(), -1);
}

// A base address of another scheme resolves the files under it, and their
// downloads are refused as any address that is not http or https.
TEST_F(TitlesWindow, OtherSchemesAreRefused) {
    const QString local = Root(u"local/"_s);
    // A real archive lies at the file address, so a missing or broken file cannot be what makes
    // the download fail.
    Write(local + u"m0.zip"_s, Read(Root(u"made/b.zip"_s)));
    auto window = MakeWindow();
    ASSERT_TRUE(window->LoadRepositories());
    for (const std::string& base : {"file://" + local.toStdString(), std::string("ftp://127.0.0.1/")}) {
        SCOPED_TRACE(base);
        server.Set("/two/cat.xml", "<modules baseurl=\"" + base +
                                       "\"><module identifier=\"m0\" title=\"Local\" url=\"m0.zip\" "
                                       "descrurl=\"m0.html\"/></modules>");
        window->ChooseRepository(1);
        ASSERT_EQ(window->Grid().Modules().size(), 1);
        // The base address is joined with the file name even for these schemes; the refusal comes
        // later, at the download.
        EXPECT_EQ(window->Grid().Modules()[0].URL, QString::fromStdString(base) + u"m0.zip"_s);
        ASSERT_TRUE(window->Grid().SetTicked(0, true));
        boxes.clear();
        // Answers the error box with Abort, so the failed download is not tried again and there is
        // one message.
        answer = IDABORT;
        window->cmdDownloadClick();
        EXPECT_EQ(BoxTexts(), QStringList{FormatMessage(GetMessageText("rc_dlf_err"), {u"Local"_s})});
        EXPECT_TRUE(installer.Queue().isEmpty());
    }
}

// --- The repository list dialogs ---------------------------------------------

class RepositoryDialogs : public ::testing::Test {
protected:
    QTemporaryDir folder;
    TTntMemIniFileEx settings{folder.filePath(u"config.ini"_s)};
    // Writes one numbered repository. An empty text makes an incomplete pair, as used for the gap
    // below.
    void Pair(int n, const QString& url, const QString& descr) {
        Config::Write(settings, kRepositoryUrl.For(QString::number(n)), url);
        Config::Write(settings, kRepositoryDescription.For(QString::number(n)), descr);
    }
};

TEST_F(RepositoryDialogs, ReadingStopsAtAGapAndAfter99) {
    Pair(1, u"http://a"_s, u"A"_s);
    // The missing description makes number 2 a gap. Reading ends there, so only A is found and the
    // complete pair 3 is not reached.
    Pair(2, u"http://b"_s, {});
    Pair(3, u"http://c"_s, u"C"_s);
    TDLRepositories list = TfrmDownloadModulesRepositories::LoadUserRepositories(settings);
    ASSERT_EQ(list.size(), 1);
    EXPECT_FALSE(list[0].Official);
    // Overwrites the three pairs above and fills the gap; of 100 pairs without a gap, 99 are read.
    for (int n = 1; n <= 100; ++n)
        Pair(n, u"http://x/%1"_s.arg(n), u"X%1"_s.arg(n));
    list = TfrmDownloadModulesRepositories::LoadUserRepositories(settings);
    EXPECT_EQ(list.size(), 99);
}

TEST_F(RepositoryDialogs, DeletingRenumbersAndOfficialOnesStayOut) {
    TfrmDownloadModulesRepositories dialog;
    TDLRepository official{u"http://o"_s, u"Official"_s, true, true, 2};
    dialog.SetRepositories(
        {official, {u"http://1"_s, u"One"_s}, {u"http://2"_s, u"Two"_s}, {u"http://3"_s, u"Three"_s}});
    // Row 0 is the official repository, which can be neither edited nor deleted here. Rows 1 to 3
    // are the user's.
    dialog.lst->setCurrentRow(0);
    EXPECT_FALSE(dialog.cmdEdit->isEnabled());
    EXPECT_FALSE(dialog.cmdDelete->isEnabled());
    dialog.lst->setCurrentRow(2);
    ASSERT_TRUE(dialog.cmdDelete->isEnabled());
    // Confirms the deletion. The handler is global and this fixture does not reset it, so it is
    // taken away again right after the click.
    SetMessageBoxHandler([](const TMessageBoxRequest&) { return IDYES; });
    dialog.cmdDeleteClick();
    SetMessageBoxHandler({});
    // A new one through the details dialog, whose OK waits for both texts.
    dialog.ShowDetails = [](TfrmNewDownloadRepository& details) {
        details.txtDescr->setText(u"  Four "_s);
        EXPECT_FALSE(details.cmdOK->isEnabled());
        details.txtUrl->setText(u" http://4 "_s);
        EXPECT_TRUE(details.cmdOK->isEnabled());
        return true;
    };
    dialog.cmdNewClick();
    // A leftover with a higher number than any entry in the list. Saving has to remove it, or a
    // later, longer list could run into it.
    Pair(7, u"http://stale"_s, u"Stale"_s);
    // One, Three and Four are saved as 1, 2 and 3. Deleting Two leaves no gap, at which reading
    // would stop, and the official repository is not written.
    TfrmDownloadModulesRepositories::SaveUserRepositories(settings, dialog.GetRepositories());
    const TDLRepositories list = TfrmDownloadModulesRepositories::LoadUserRepositories(settings);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Description, u"One"_s);
    EXPECT_EQ(list[1].Description, u"Three"_s);
    EXPECT_EQ(list[2].Description, u"Four"_s);
    EXPECT_EQ(list[2].URL, u"http://4"_s);
    EXPECT_TRUE(Config::Read(settings, kRepositoryUrl.For(u"4"_s)).isEmpty());
    EXPECT_TRUE(Config::Read(settings, kRepositoryUrl.For(u"7"_s)).isEmpty());
}

// --- The description pane ---------------------------------------------------

std::string Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data().toStdString();
}

// Checks how addresses are put together for pages, pictures and links, and then which links are
// opened and by which clicks.
TEST(DescriptionPane, AddressesAndLinks) {
    TfmHtmlBrowser pane;
    pane.ShowPage(u"http://h:81/app/"_s);
    EXPECT_EQ(pane.PageRoot(), u"http://h:81/"_s);
    EXPECT_EQ(pane.PageFolder(), u"http://h:81/"_s) << "no file name: the root";
    pane.ShowPage(u"https://h/app/d/page.html"_s);
    EXPECT_EQ(pane.PageFolder(), u"https://h/app/d/"_s);
    // The blank in front is dropped. A leading slash starts from the page's root, while a bare
    // name starts from its folder.
    EXPECT_EQ(pane.ResolvePictureLocation(u" /img/a.png"_s), u"https://h/img/a.png"_s);
    EXPECT_EQ(pane.ResolvePictureLocation(u"a.png"_s), u"https://h/app/d/a.png"_s);
    // The scheme is recognised in capitals too, and the address is left as written.
    EXPECT_EQ(pane.ResolvePictureLocation(u"HTTP://x/a.png"_s), u"HTTP://x/a.png"_s);
    // The name is the number, a fixed text and the extension. The extension is read without the
    // query, so "v=1.2" does not turn it into ".2".
    EXPECT_EQ(TfmHtmlBrowser::PictureFileName(u"/tmp"_s, 42, u"i/a.gif?v=1.2"_s), u"/tmp/42dlimgfile.gif"_s);
    pane.ShowPage({});

    QStringList opened;
    // Records the addresses in place of opening them. The opener is global, so the previous one is
    // put back at the end of the test.
    const GlobalUtils::TUrlOpener previous = GlobalUtils::SetUrlOpener([&](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
    pane.BaseURL = u"http://base/"_s;
    EXPECT_EQ(pane.LinkAddress(u"www.example.org/x"_s), u"www.example.org/x"_s);
    EXPECT_EQ(pane.LinkAddress(u"mailto:a@b.c"_s), u"http://base/mailto:a@b.c"_s);
    EXPECT_EQ(pane.LinkAddress(u"https://x/y"_s), u"https://x/y"_s);
    // Only web pages and mail leave the program.
    for (const QString& link : {u"https://x/y"_s, u"file:///etc/passwd"_s})
        GlobalUtils::OpenWebLink(pane.LinkAddress(link));
    EXPECT_EQ(opened, QStringList{u"https://x/y"_s});

    // A link opens once when any button is released over it, and not from
    // a place beside it.
    pane.resize(300, 200);
    // Shown at a fixed size, so that the text is laid out and cursorRect gives usable places.
    pane.show();
    pane.ShowHtmlText("<p><a href=\"https://x/link\">a link</a> and text</p>");
    QTextCursor cursor(pane.document());
    // Position 2 is just before "link", inside the anchor. The second place, two before the
    // character count, is just before the last letter of "text", outside it.
    cursor.setPosition(2);
    const QPoint onLink = pane.cursorRect(cursor).center();
    cursor.setPosition(pane.document()->characterCount() - 2);
    const QPoint beside = pane.cursorRect(cursor).center();
    ASSERT_FALSE(pane.anchorAt(onLink).isEmpty());
    const auto click = [&](Qt::MouseButton button, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, pane.viewport()->mapToGlobal(at), button, button, {});
        QCoreApplication::sendEvent(pane.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, pane.viewport()->mapToGlobal(at), button, {}, {});
        QCoreApplication::sendEvent(pane.viewport(), &release);
    };
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        opened.clear();
        click(button, onLink);
        click(button, beside);
        // Comparing the whole list covers both rules: a second opening for one click, or one from
        // the place beside the link, would add an entry.
        EXPECT_EQ(opened, QStringList{u"https://x/link"_s}) << int(button);
    }
    GlobalUtils::SetUrlOpener(previous);
}

TEST(DescriptionPane, LoadingPictureTurns) {
    TfmHtmlBrowser pane;
    pane.resize(300, 200);
    pane.show();
    // An address that is fetched from nowhere stays loading.
    pane.ShowPage(u"ftp://h/page.html"_s);
    EXPECT_TRUE(pane.IsLoading());
    // Reads the loading picture as the document holds it at the moment; a different image on a
    // later call means that it has moved on.
    const auto frame = [&] {
        return pane.document()->resource(QTextDocument::ImageResource, TfmHtmlBrowser::LoadingPicture()).value<QImage>();
    };
    const QImage first = frame();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(RunUntil([&] { return frame() != first; }));
    // Text set directly ends the loading state, though the page never arrived.
    pane.ShowHtmlText("<p>chosen</p>");
    EXPECT_FALSE(pane.IsLoading());
}

// Serves one page with a picture for each case: used twice, missing, local, larger than shown, and
// with sizes that are complete, partial or absurd. After loading, the document's image resources
// are compared by size.
TEST(DescriptionPane, PicturesReplacePlaceholdersAndLeaveNoFile) {
    CatalogueServer server;
    server.Set("/d/page.html", "<p>About this module</p><img src=\"pic.png?v=1\"><img src=\"pic.png?v=1\">"
                               "<img src=\"/missing.png\"><img src=\"file:///etc/hosts\">"
                               "<table><tr><td><img src=\"sized.png\" width=\"120\" height=\"80\"></td></tr></table>"
                               "<img src=\"huge.png\" width=\"1e12\" height=\"30\"><img src=\"half.png\" width=\"70\">"
                               "<img src=\"large.png\" width=\"120\" height=\"80\"><img src=\"wide.png\" width=\"100\">"
                               "<img src=\"own.png\">");
    server.Set("/d/pic.png", Png(7, 5));
    // Pictures far larger than the page shows them: each comes at the size
    // shown, its own pixels never (those of 10000 x 10000 are more than
    // may come into the program at all).
    server.Set("/d/large.png", LargePng::Make(10000, 10000, Qt::red).toStdString());
    server.Set("/d/wide.png", LargePng::Make(8000, 4000, Qt::red).toStdString());
    server.Set("/d/own.png", LargePng::Make(6000, 1500, Qt::red).toStdString());
    // A folder of its own, so that a file left behind by a picture download is noticed.
    QTemporaryDir temp;
    TfmHtmlBrowser pane;
    pane.SetTempFolder(temp.path());
    pane.resize(400, 300);
    pane.show();
    pane.ShowPage(server.URL("/d/page.html"));
    // The page has to arrive first. Before that no picture is pending yet, and waiting for zero
    // alone could end too early.
    ASSERT_TRUE(RunUntil([&] { return pane.toPlainText().contains(u"About this module"_s); }));
    ASSERT_TRUE(RunUntil([&] { return pane.PendingPictures() == 0; }));
    // Pictures are kept under the address as the page writes it, relative and with its query.
    const QImage picture =
        pane.document()->resource(QTextDocument::ImageResource, QUrl(u"pic.png?v=1"_s)).value<QImage>();
    EXPECT_EQ(picture.size(), QSize(7, 5));
    // large.png has both sides given. wide.png has a width of 100, so its height follows as 4000 *
    // 100 / 8000 = 50. own.png has no size given and is held to a width of 4096, which makes its
    // height 1500 * 4096 / 6000 = 1024.
    const struct {
        QString location;
        QSize size;
    } shown[] = {{u"large.png"_s, {120, 80}}, {u"wide.png"_s, {100, 50}}, {u"own.png"_s, {4096, 1024}}};
    for (const auto& p : shown) {
        const QImage came = pane.document()->resource(QTextDocument::ImageResource, QUrl(p.location)).value<QImage>();
        EXPECT_EQ(came.size(), p.size) << p.location.toStdString();
        // A red centre shows that the picture itself came; the size alone could also be that of a
        // placeholder.
        EXPECT_EQ(came.pixel(came.width() / 2, came.height() / 2), qRgb(255, 0, 0)) << p.location.toStdString();
    }
    // The 404 leaves the placeholder in place, at its default size of 50 x 50.
    EXPECT_EQ(pane.document()
                  ->resource(QTextDocument::ImageResource, QUrl(u"/missing.png"_s))
                  .value<QImage>()
                  .size(),
              QSize(50, 50));
    // A placeholder takes the page's size for its picture (within a bound).
    const struct {
        QString location;
        QSize size;
    } placeholders[] = {{u"sized.png"_s, {120, 80}}, {u"huge.png"_s, {4096, 30}}, {u"half.png"_s, {50, 50}}};
    for (const auto& p : placeholders)
        EXPECT_EQ(pane.document()->resource(QTextDocument::ImageResource, QUrl(p.location)).value<QImage>().size(),
                  p.size)
            << p.location.toStdString();
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
    // Adds one for each matching path. The prefix also covers the query that the record keeps.
    int pictureRequests = 0;
    for (const std::string& path : server.Requests())
        pictureRequests += path.starts_with("/d/pic.png");
    EXPECT_EQ(pictureRequests, 1) << "one download for both places";
}

TEST(DescriptionPane, PagesAndPicturesEndAtTheirBounds) {
    CatalogueServer server;
    // A picture of noise, larger than the bound.
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y * 13) % 256, (x + y * 57) % 256));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    noise.save(&png, "PNG");
    ASSERT_GT(png.size(), 1024);
    server.Set("/big.png", png.data().toStdString());
    // Each page breaks one bound: this one is 2055 bytes long but comes at once, the slow one has
    // just 207 bytes but would take about 20 seconds.
    server.Set("/large.html", "<p>" + std::string(2048, 'x') + "</p>");
    server.Set("/slow.html", Dripped("<p>" + std::string(200, 'y') + "</p>"));
    server.Set("/pictured.html", "<p>With a picture</p><img src=\"big.png\">");
    QTemporaryDir temp;
    for (const char* path : {"/large.html", "/slow.html"}) {
        SCOPED_TRACE(path);
        TfmHtmlBrowser pane;
        // At most 1024 bytes and one second. Set before ShowPage, so that the bounds apply to the
        // page's own download.
        pane.SetBounds({1024, std::chrono::seconds(1)});
        pane.ShowPage(server.URL(path));
        EXPECT_TRUE(
            RunUntil([&] { return pane.toPlainText().contains(GetMessageText("rc_html_loaderr")); }, 5000));
    }
    // The page itself is within the bounds here and must show; only its picture is too large.
    TfmHtmlBrowser pane;
    pane.SetBounds({1024, std::chrono::seconds(1)});
    pane.SetTempFolder(temp.path());
    pane.resize(400, 300);
    pane.show();
    pane.ShowPage(server.URL("/pictured.html"));
    ASSERT_TRUE(RunUntil([&] { return pane.toPlainText().contains(u"With a picture"_s); }));
    ASSERT_TRUE(RunUntil([&] { return pane.PendingPictures() == 0; }));
    // The picture is 64 x 64, so a size of 50 x 50 means that the placeholder was kept.
    EXPECT_EQ(
        pane.document()->resource(QTextDocument::ImageResource, QUrl(u"big.png"_s)).value<QImage>().size(),
        QSize(50, 50));
    // A download broken off at the bound must not leave a partial file either.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
