// The module properties' OK, waiting for the pictures of the About behind
// its progress dialog, and the main window's close box clicked meanwhile or
// just before the wait (on a real X display: the test of the same name runs
// under xvfb-run): the wait finishes, what the user typed is stored, then
// the program ends.

#include "ProgramRun.h"
#include "foundation/sql/ovSQLite3.h"
#include "shell/api/ShellServices.h"
#include "modules/manage/uFrmModuleProperties.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/ModuleFormat.h"
#include "store/TModuleManager.h"
#include "tests/support/CloseBox.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/SlowPictures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

class ModulePropertiesOnX11 : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        Write(Program(u"compact"_s), "");
        WriteBible(u"test.ont"_s, BibleText(WholeBibleLines, {{1, "In the beginning God created the heaven."}},
                                            "short.title=Test\n"));
    }

    // A dictionary the user made, added to the running program's modules.
    QString MakeUserModule() {
        const QString path = Program(u"Modules/mine.ovm"_s);
        QDir().mkpath(QFileInfo(path).path());
        TNewModuleInfo info;
        info.Title = u"Old title"_s;
        info.Abbreviation = u"mine"_s;
        info.ContentType = "rtf";
        {
            TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::Dictionary, path, info);
            sql_exec_params(db.get(), "delete from config where name=?", {std::string("user")});
            sql_exec_params(db.get(), "insert into config(name, value) values(?,?)",
                            {std::string("user"), std::string("1")});
        }
        return path;
    }

    // A value of the module file's config.
    static std::string StoredConfig(const QString& path, const char* name) {
        TSqlConnection db = sql_open_readonly(path);
        TSqlStatement read = sql_prepare(db.get(), "select value from config where name=?");
        sql_bind_text(read.get(), 1, name);
        return sql_step(read.get()) ? sql_column_text(read.get(), 0) : std::string();
    }

    // When the main window's close box is clicked while OK waits.
    enum class TCloseAt { WithOK, WhenTheProgressShows };

    // OK over a changed title, description and About whose picture comes
    // once the progress dialog shows, the close box clicked at the moment
    // given: the edits are stored and the program ends by itself once the
    // wait is done.
    void OKWithTheCloseBox(TCloseAt at) {
        if (QGuiApplication::platformName() != "xcb"_L1)
            GTEST_SKIP() << "the close box is the X11 window manager's";
        QString path;
        bool clicked = false, progress = false, stored = false, ended = false;
        const QString drawNow = Program(u"draw-now"_s);
        Run([&](TMainReaderForm& form) {
            path = MakeUserModule();
            TModule* module = ModuleManager()->AddModuleFile(path);
            ASSERT_NE(module, nullptr);
            // The picture is still being drawn when OK writes the About: it
            // comes once the progress dialog has shown.
            const SlowPictures::TStillBeingDrawn drawing;
            bool typed = false;
            TModalAnswer answer(
                [&](QWidget& modal) {
                    if (auto* window = dynamic_cast<TfrmModuleProperties*>(&modal)) {
                        if (typed)
                            return true;
                        typed = true;
                        window->txtTitle->setText(u"New title"_s);
                        window->txtDescription->setText(u"New description"_s);
                        auto picture = std::make_unique<TRVPictureItem>();
                        const QByteArray until = "until " + drawNow.toLocal8Bit();
                        const QByteArray png = SlowPictures::Raster(12, 8, Qt::green, "PNG");
                        EXPECT_TRUE(picture->LoadFromData(SlowPictures::Marked(png, until.constData()), u"png"_s));
                        window->reader->Document().AddItem({}, std::move(picture));
                        window->reader->Format();
                        window->reader->SetModified(true);
                        // OK runs its own loop: clicked from the dialog's
                        // loop, the close box in the same step, so that
                        // the window system's close comes once the wait
                        // has begun, before its progress shows.
                        QTimer::singleShot(0, window->cmdOK, [&form, window, at, &clicked] {
                            if (at == TCloseAt::WithOK)
                                clicked = CloseBox::Click(form);
                            window->cmdOK->click();
                        });
                        return true;
                    }
                    if (qobject_cast<QProgressDialog*>(&modal)) {
                        progress = true;
                        if (at == TCloseAt::WhenTheProgressShows && !clicked)
                            clicked = CloseBox::Click(form);
                        if (!QFileInfo::exists(drawNow))
                            Write(drawNow, "");
                        return true;
                    }
                    return false;
                },
                0);
            ModuleManagement().ShowModuleProperties(&form, module);
            stored = module->Title() == u"New title"_s;
            // The close is carried out once the wait is done: the window
            // closes, and the program's end ends this loop too.
            QElapsedTimer bound;
            bound.start();
            while (form.isVisible() && bound.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            ended = !form.isVisible();
        });
        EXPECT_TRUE(progress) << "no progress dialog";
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(stored);
        EXPECT_TRUE(ended) << "the program stayed open after the wait";
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(StoredConfig(path, "title"), "New title");
        EXPECT_EQ(StoredConfig(path, "description"), "New description");
        EXPECT_NE(StoredConfig(path, "about").find("\\pict"), std::string::npos);
    }
};

TEST_F(ModulePropertiesOnX11, ACloseBoxWhileOKWaitsForTheAboutsPicturesKeepsWhatWasTyped) {
    OKWithTheCloseBox(TCloseAt::WhenTheProgressShows);
}

// Clicked with OK, the close comes while the wait takes no input, before
// its progress shows (the properties window still blocking the main one: it
// was dropped, and the program stayed open after storing).
TEST_F(ModulePropertiesOnX11, ACloseBoxClickedWithOKEndsTheProgramOnceTheAboutIsStored) {
    OKWithTheCloseBox(TCloseAt::WithOK);
}

} // namespace
