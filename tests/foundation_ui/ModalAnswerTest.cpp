// The tests' own answerer of modal dialogs: it answers a dialog that did not
// close at the first answer, or that opens late or after another box, and
// a dialog that never closes fails the test after the bound instead of
// hanging it.

#include "tests/support/ModalAnswer.h"

#include "tests/support/FileChooserAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A dialog that ignores the first accepts (a check that fails, a model
// that has not read its folder yet).
class TStubbornDialog : public QDialog {
public:
    explicit TStubbornDialog(int ignored) : FIgnored(ignored) {}
    void accept() override {
        ++Accepts;
        if (Accepts > FIgnored)
            QDialog::accept();
    }
    int Accepts = 0;

private:
    int FIgnored;
};

class TStubbornFileDialog : public QFileDialog {
public:
    TStubbornFileDialog() {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
    }
    void accept() override {
        if (++Accepts > 1)
            QFileDialog::accept();
    }
    int Accepts = 0;
};

// Runs the event loop for a while, as a program does before it opens a
// dialog.
void Busy(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until the condition holds (or a bound passed).
bool Until(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

} // namespace

TEST(ModalAnswer, ADialogThatStaysOpenIsAnsweredAgain) {
    TStubbornDialog dialog(2);
    int answers = 0;
    const TModalAnswer answer(TModalAnswer::Of<QDialog>([&](QDialog& d) {
        ++answers;
        d.accept();
    }));
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Accepts, 3);
    EXPECT_EQ(answers, 3);
    EXPECT_TRUE(Until([&] { return !answer.Watching(); })) << "one dialog taken: it stops";
    EXPECT_EQ(answer.Taken(), 1);
}

// The file chooser of the program: one that ignored the first accept, one
// that opens late and after a message box (answered by another answerer).
TEST(ModalAnswer, TheFileChooserIsAnsweredUntilItCloses) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.png"));
    QFile(file).open(QIODevice::WriteOnly);
    {
        TStubbornFileDialog files;
        files.setDirectory(dir.path());
        files.setNameFilter(QStringLiteral("Pictures (*.png *.wmf)"));
        const TFileChooserAnswer answer(file);
        ASSERT_EQ(files.exec(), QDialog::Accepted);
        EXPECT_EQ(files.Accepts, 2);
        EXPECT_EQ(files.selectedFiles(), QStringList{file});
        EXPECT_TRUE(answer.Lists(QStringLiteral("b.wmf")));
    }
    {
        const TFileChooserAnswer answer(file);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Go on?"), QStringLiteral("Go on?"),
                        QMessageBox::Yes | QMessageBox::No);
        const TModalAnswer yes(
            TModalAnswer::Of<QMessageBox>([](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); }));
        Busy(50);
        EXPECT_EQ(box.exec(), QMessageBox::Yes);
        Busy(50);
        EXPECT_FALSE(answer.Answered());
        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setFileMode(QFileDialog::ExistingFile);
        files.setDirectory(dir.path());
        ASSERT_EQ(files.exec(), QDialog::Accepted);
        EXPECT_EQ(files.selectedFiles(), QStringList{file});
        EXPECT_TRUE(Until([&] { return answer.Answered(); }));
    }
}

// A dialog that no answer closes, and a box nobody answers: each fails the
// test after the bound and is closed, so the loop ends.
TEST(ModalAnswer, ADialogThatNeverClosesFailsTheTestAfterTheBound) {
    TStubbornDialog dialog(1000000);
    int result = -1;
    QElapsedTimer clock;
    clock.start();
    EXPECT_NONFATAL_FAILURE(
        {
            const TModalAnswer answer(TModalAnswer::Of<QDialog>([](QDialog& d) { d.accept(); }), 1, 300);
            result = dialog.exec();
        },
        "stayed open 300 ms though it was answered");
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_GT(dialog.Accepts, 1);
    EXPECT_LT(clock.elapsed(), TModalAnswer::BoundMs);

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unexpected"), QStringLiteral("Nobody answers this"),
                    QMessageBox::Ok);
    EXPECT_NONFATAL_FAILURE(
        {
            const TModalAnswer none(TModalAnswer::Of<QFileDialog>([](QFileDialog& d) { d.reject(); }), 1,
                                    300);
            box.exec();
        },
        "\"Unexpected\" stayed open 300 ms, not answered");
    EXPECT_FALSE(box.isVisible());
}

// A progress dialog nobody answers stands for work a loaded machine takes
// longer to do: it is waited for past the bound, not failed and closed; the
// work's end closes it.
TEST(ModalAnswer, AnUnansweredProgressDialogIsWaitedForPastTheBound) {
    constexpr int bound = 300;
    const TModalAnswer answer(TModalAnswer::Of<QMessageBox>([](QMessageBox& b) { b.accept(); }), 1, bound);
    QProgressDialog progress(QStringLiteral("Working"), QStringLiteral("Cancel"), 0, 0);
    progress.setMinimumDuration(0);
    QElapsedTimer clock;
    clock.start();
    bool stillOpen = false;
    QTimer work;
    QObject::connect(&work, &QTimer::timeout, [&] {
        if (clock.elapsed() < 3 * bound)
            return;
        stillOpen = progress.isVisible();
        progress.done(7); // the work ended
    });
    work.start(20);
    EXPECT_EQ(progress.exec(), 7);
    EXPECT_TRUE(stillOpen) << "closed at the bound";
}
