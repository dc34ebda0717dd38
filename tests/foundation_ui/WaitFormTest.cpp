/*
 * Checks the please-wait window: its default texts, immediate repainting of a new message, fixed
 * size, centring on the main form and translation. SharedWaitForm hands out one common window,
 * whose lifetime is tested in a separate program; the other tests make a TfrmWait of their own.
 */
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/ui/PolyglotWidgetAdapters.h"
#include "foundation/ui/ovForms.h"
#include "foundation/ui/uWait.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // The filter is not removed again; Qt drops it when this object is destroyed.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // Returns false so that the event still reaches the widget and it really paints.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Qt paints only windows that are exposed, and exposure arrives as an event. Without this wait,
// SetMessage could not cause a paint. The loop has no time limit.
void ShowExposed(QWidget& widget) {
    widget.show();
    while (!widget.windowHandle()->isExposed())
        QCoreApplication::processEvents();
}

} // namespace

TEST(WaitForm, TheMessageIsRepaintedAtOnce) {
    TfrmWait* form = SharedWaitForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(SharedWaitForm(), form);
    EXPECT_EQ(form->lblWait->text(), QStringLiteral("Please, wait..."));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Work in progress"));
    ShowExposed(*form);
    // Installed after the window is exposed, so the paints of the first showing that came before
    // are not counted.
    PaintCounter paints(form->lblWait);
    form->SetMessage(QStringLiteral("Compressing the module..."));
    // No event loop ran: the label painted inside SetMessage.
    EXPECT_EQ(form->lblWait->text(), QStringLiteral("Compressing the module..."));
    EXPECT_GE(paints.count, 1);
    form->hide();
}

// The shared window goes with every application object, not only the first.
TEST(WaitForm, TheSharedWindowGoesWithEachApplicationObject) {
    // Only one application object can exist at a time and this test program already has one, so
    // two in a row need another process.
    QProcess probe;
    probe.start(QStringLiteral(WAIT_FORM_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    // The exit code names the run, 1 or 2, whose window outlived its application; 3 means no
    // window was made.
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
}

TEST(WaitForm, ALongMessageWrapsInsideTheFixedWindow) {
    TfrmWait form;
    // Twelve words of 40 letters and a space, 492 characters, which can break only at the spaces.
    form.SetMessage(QString(40, u'x').append(u' ').repeated(12));
    form.show();
    EXPECT_EQ(form.size(), QSize(307, 68));
    EXPECT_TRUE(form.lblWait->wordWrap());
    EXPECT_LE(form.lblWait->width(), 307);
}

TEST(WaitForm, CentredOnTheMainForm) {
    QWidget main;
    main.setGeometry(100, 80, 600, 400);
    main.show();
    SetApplicationMainForm(&main);
    TfrmWait form;
    form.show();
    EXPECT_EQ(form.frameGeometry().center(), main.frameGeometry().center());
    // Withdrawn before the local widget goes out of scope, so no pointer to it stays behind.
    SetApplicationMainForm(nullptr);
}

TEST(WaitForm, TranslatedWhenMadeFromItsSectionOfTheLanguageFile) {
    RegisterPolyglotWidgetAdapters();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("deutsch.lng")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The quotes belong to the file's syntax and are not part of the texts expected below.
    file.write("[TfrmWait]\nCaption='In Arbeit'\nlblWait.Caption='Bitte warten...'\n");
    file.close();
    TbsPolyglotManager manager;
    const QString savedDir = manager.LangsDir();
    const QString savedLang = manager.CurrentLang();
    manager.SetLangsDir(dir.path());
    manager.SetCurrentLang(QStringLiteral("deutsch"));
    // Must come before the form is made, since the form takes its translation during construction.
    SetPolyglotManager(&manager);
    {
        // The inner block ends the form's life while the manager is still set.
        TfrmWait form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("In Arbeit"));
        EXPECT_EQ(form.lblWait->text(), QStringLiteral("Bitte warten..."));
    }
    SetPolyglotManager(nullptr);
    manager.SetLangsDir(savedDir);
    manager.SetCurrentLang(savedLang);
    FreeEnglishMessages();
}
