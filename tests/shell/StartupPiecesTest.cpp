// The splash, the main window's help-file choice and exception handler, and
// the file types the first instance registers for the desktop.

#include "../support/ProgramFixture.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/system/DebugLog.h"
#include "shell/window/uFrmStartup.h"
#include "shell/uMainReaderForm.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The three steps add up to 116. QProgressBar ignores a value outside its range, so a sum beyond
// the maximum has to be cut before it is set, or the bar would stay where it was.
TEST(Splash, GaugeStopsAtItsMaximumAndStatusLineShowsTheText) {
    TfrmStartup splash;
    splash.AddProgress(3);
    EXPECT_EQ(splash.prBar->value(), 3);
    splash.AddProgress(73);
    splash.AddProgress(40);
    EXPECT_EQ(splash.prBar->value(), splash.prBar->maximum());
    // A QLabel left to detect the format itself would take this for rich text and swallow the
    // tags.
    splash.SetStatusText(u"Loading <b>Bibles</b>"_s);
    EXPECT_EQ(splash.lblStatus->text(), u"Loading <b>Bibles</b>"_s);
    EXPECT_EQ(splash.lblStatus->textFormat(), Qt::PlainText);
    EXPECT_EQ(splash.lblStatus->text(), u"Loading <b>Bibles</b>"_s);
}

TEST(Splash, BlueOfThePictureIsSeeThrough) {
    TfrmStartup splash;
    const QPixmap picture = TfrmStartup::SplashPicture();
    // The window is two pixels larger each way, which leaves a frame of one pixel around the
    // picture.
    EXPECT_EQ(splash.size(), picture.size() + QSize(2, 2));
    // The picture's corner is pure blue, its middle is not.
    ASSERT_EQ(picture.toImage().pixelColor(0, 0), QColor(Qt::blue));
    // With that frame, the picture's pixel (0, 0) lies at (1, 1) of the window.
    EXPECT_FALSE(splash.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(splash.mask().contains(QPoint(splash.width() / 2, splash.height() / 2)));
}

TEST(Splash, VersionShownOnceVisible) {
    TfrmStartup splash;
    splash.ShowSplash();
    // Only the prefix is compared, so the test holds for whatever version the program carries.
    EXPECT_TRUE(splash.lblVersion->text().startsWith(u"Version "_s));
    EXPECT_TRUE(splash.isVisible());
}

class MainWindowPieces : public ProgramFixture {};

// The name with ".en" wins over the one with "_en", and that over the plain one. A file for
// another language is not taken, even when it is the only one there.
TEST_F(MainWindowPieces, HelpFileFollowsTheLanguage) {
    struct Case {
        QStringList present;
        QString expected;
    };
    // The built-in English file's langid 1033 is "en".
    const Case cases[] = {
        {{}, QString()},
        {{u"orvanto.chm"_s}, u"orvanto.chm"_s},
        {{u"orvanto.chm"_s, u"orvanto_en.chm"_s}, u"orvanto_en.chm"_s},
        {{u"orvanto.chm"_s, u"orvanto_en.chm"_s, u"orvanto.en.chm"_s}, u"orvanto.en.chm"_s},
        {{u"orvanto.de.chm"_s}, QString()},
    };
    Start();
    // The program is started once for all cases, so the search has to look at the folder on each
    // call; a remembered answer would fail the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present.join(u' ').toStdString());
        // Clears what the case before left behind, so that only the files of this case are
        // present.
        for (const QString& name : QDir(Program()).entryList({u"*.chm"_s}))
            QFile::remove(Program(name));
        for (const QString& name : c.present)
            Write(Program(name), "chm");
        // The answer is the bare file name, without its folder.
        EXPECT_EQ(TMainReaderForm::FindHelpFile(), c.expected);
    }
}

TEST_F(MainWindowPieces, ExceptionsAreShownInDebugModeOrWhenDataWasNotSaved) {
    struct Case {
        bool debug;
        bool fileError;
        bool shown;
    };
    // The braces after QString keep this from being read as a function declaration. The file is
    // declared before the form that gets it and so outlives it.
    TTntMemIniFile ini(QString{});
    TMainReaderForm form(ini);
    for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
        // The fixture collects the message boxes; emptying the list makes the count belong to this
        // case alone.
        boxes.clear();
        SetDebugMode(c.debug);
        if (c.fileError)
            form.OnException(EFileError(u"Cannot write notes.ovm"_s));
        else
            form.OnException(Exception(u"Something broke"_s));
        EXPECT_EQ(boxes.size(), c.shown ? 1u : 0u);
    }
    // Debug mode is not part of the form and would otherwise stay on for the tests that follow.
    SetDebugMode(false);
}

} // namespace
