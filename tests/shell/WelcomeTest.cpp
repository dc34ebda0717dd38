/*
 * Exercises the welcome screen, on which the user picks, previews and applies a window layout. The
 * fixture opens the real form over a fake layout store and recorded message boxes, with texts from
 * a language folder written for the test. Mouse and key events are sent to the form's labels by
 * name; the tests then compare the calls the store received, the boxes asked and the form's
 * visibility. The main rule under test is that a preview is undone on leaving, while Go keeps the
 * chosen layout.
 */
#include "shell/rules/WelcomeRules.h"
#include "shell/window/uFrmWelcome.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/system/MessageBoxService.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richview/TRichView.h"
#include "tests/support/LanguageTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Stands in for the program's layouts and records each request. Applying by id also changes the
// current text, so a screen that read the user's layout only after a preview would put back the
// wrong one.
class FakeLayouts final : public IWelcomeLayouts {
public:
    QString BuildLayoutText() override { return current; }
    void ApplyLayout(const QString& text) override {
        applied.push_back(text);
        current = text;
    }
    void ApplyLayoutById(int id, bool preview) override {
        byId.emplace_back(id, preview);
        current = QStringLiteral("layout %1").arg(id);
    }
    QString current = QStringLiteral("the user's own");
    std::vector<QString> applied;
    std::vector<std::pair<int, bool>> byId;
};

// The screen over the built-in English texts; message boxes are answered
// by the test and recorded.
class WelcomeScreen : public LanguageFolderTest {
protected:
    // The base class goes first, and the English texts must be written before the folder is chosen
    // by name.
    void SetUp() override {
        LanguageFolderTest::SetUp();
        WriteBuiltInEnglish();
        UseFolder(QStringLiteral("english"));
        previousBoxes = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            boxes.push_back(request.text);
            return answer;
        });
    }
    // The form is destroyed while the message box handler and the translation manager it was
    // opened with are still in place.
    void TearDown() override {
        form.reset();
        SetMessageBoxHandler(previousBoxes);
        LanguageFolderTest::TearDown();
    }
    // Opens a new screen and drops the one before, so a reference from an earlier call is dead
    // afterwards. The texts are translated and the mode is set before the form is shown.
    TfrmWelcome& Open(bool firstRun) {
        form = std::make_unique<TfrmWelcome>(layouts);
        // The test's translation manager stands for the program's.
        form->polTr->SetManager(&manager);
        form->polTr->Translate();
        form->SetFirstRunMode(firstRun);
        form->show();
        QApplication::processEvents();
        return *form;
    }
    QLabel* Label(const char* name) { return form->findChild<QLabel*>(QLatin1String(name)); }
    // Sends only the release, without a press, as that is the event the labels act on.
    void Release(QWidget* widget) {
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }
    void Escape() {
        QTest::keyPress(form.get(), Qt::Key_Escape);
        QTest::keyRelease(form.get(), Qt::Key_Escape);
    }
    // Joins the texts of the document's items, because a description is split into several items
    // and a phrase is searched for in the whole.
    QString DescriptionText() {
        QString text;
        const TRVDocument& document = form->Description().Document();
        for (int i = 0; i < document.ItemCount(); ++i)
            text += document.GetItemText(i);
        return text;
    }

    FakeLayouts layouts;
    std::unique_ptr<TfrmWelcome> form;
    TMessageBoxHandler previousBoxes;
    std::vector<QString> boxes;
    int answer = IDYES;
};

TEST_F(WelcomeScreen, OpensOnDefaultAndTheChoiceFollowsTheMouse) {
    TfrmWelcome& screen = Open(false);
    EXPECT_EQ(screen.Choice(), Welcome::DefaultLayout);
    EXPECT_TRUE(Label("imgSSDefault")->isVisible());
    EXPECT_FALSE(Label("imgSSBeginner")->isVisible());
    EXPECT_TRUE(DescriptionText().contains(QStringLiteral("The Default layout"))) << DescriptionText().toStdString();

    // The event is sent by hand, so the choice changes without a real mouse pointer.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Label("lblTabBasic"), &enter);
    EXPECT_EQ(screen.Choice(), Welcome::BasicLayout);
    EXPECT_TRUE(Label("imgSSBasic")->isVisible());
    EXPECT_FALSE(Label("imgSSDefault")->isVisible());
    EXPECT_TRUE(DescriptionText().contains(QStringLiteral("The Basic layout")));
    // The tab picture moves behind the chosen label and starts 5 pixels to its left.
    EXPECT_EQ(Label("imgTab")->x(), Label("lblTabBasic")->x() - 5);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Label("lblTabBasic"), &leave);
    EXPECT_EQ(screen.Choice(), Welcome::BasicLayout) << "leaving keeps the last tab";
}

TEST_F(WelcomeScreen, FromTheHelpMenuEscAfterAPreviewRestoresWithoutAQuestion) {
    TfrmWelcome& screen = Open(false);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Label("lblTabBasic"), &enter);
    Release(Label("lblPreview"));
    // The second value marks a preview; the Go button sends false there.
    EXPECT_EQ(layouts.byId, (std::vector<std::pair<int, bool>>{{Welcome::BasicLayout, true}}));
    EXPECT_TRUE(boxes.empty()) << "no preview tip outside the first run";

    Escape();
    EXPECT_TRUE(boxes.empty());
    // What comes back is the text from before the preview, exactly once.
    EXPECT_EQ(layouts.applied, std::vector<QString>{QStringLiteral("the user's own")});
    EXPECT_FALSE(screen.isVisible());
}

TEST_F(WelcomeScreen, InTheFirstRunClosingAsksAndNoKeepsTheScreen) {
    TfrmWelcome& screen = Open(true);
    Release(Label("lblPreview"));
    // The second preview must not bring the tip again, so a single box is expected after both.
    Release(Label("lblPreview"));
    ASSERT_EQ(boxes.size(), 1u) << "the preview tip comes once";
    EXPECT_EQ(boxes[0], GetMessageText("rc_welcome_preview"));

    answer = IDNO;
    // Refusing the question keeps the form open and also leaves the preview as it is, so nothing
    // has been applied yet.
    Release(Label("lblCancel"));
    EXPECT_EQ(boxes.back(), GetMessageText("rc_welcome_cancel"));
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(layouts.applied.empty());

    answer = IDYES;
    // Closing the window takes the same path as the Cancel label: it asks, and on Yes restores the
    // layout.
    screen.close();
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(layouts.applied, std::vector<QString>{QStringLiteral("the user's own")}) << "the preview undone";

    // The tip stays shown for the rest of the run.
    boxes.clear();
    // This is a new form, so the fact that the tip was shown must be kept outside the form object.
    TfrmWelcome& again = Open(true);
    Release(Label("lblPreview"));
    EXPECT_TRUE(boxes.empty());
    (void)again;
}

TEST_F(WelcomeScreen, GoAppliesTheChoiceAsFromTheMenuAndExplainsInTheFirstRun) {
    TfrmWelcome& screen = Open(true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Label("lblTabBeginner"), &enter);
    Release(Label("lblGo"));
    EXPECT_EQ(layouts.byId, (std::vector<std::pair<int, bool>>{{Welcome::BeginnerLayout, false}}));
    EXPECT_FALSE(screen.isVisible());
    // Going ahead closes the form too, but this close must not restore the old layout over the
    // chosen one.
    EXPECT_TRUE(layouts.applied.empty()) << "nothing put back";
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), GetMessageText("rc_welcome_info"));
}

// A translation's description: "%%" is one percent sign, the caption stands
// for "%s", and a picture the screen does not have is left out.
TEST_F(WelcomeScreen, TranslatedDescriptionsAndUnknownPictures) {
    // The file gives its own name for the default tab, so the test can see that the description
    // takes the translated caption.
    WriteFile(QStringLiteral("test.lng"),
              "[_main_]\nname='Test'\n\n[tfrmwelcome]\nlblTabDefault.text='Standard'\n\n"
              "[welcome-default-description]\n<p>%s: 100%% <img src=\"no-such-picture\">"
              "<img src=\"gear\"> ready</p>\n");
    manager.SetLangsDir(QString()); // the folder is listed again
    UseFolder(QStringLiteral("test"));
    Open(false);
    EXPECT_EQ(Label("lblTabDefault")->text(), QStringLiteral("Standard"));
    // From "%s: 100%%" the caption gives "Standard" and the doubled sign becomes one.
    EXPECT_TRUE(DescriptionText().contains(QStringLiteral("Standard: 100% "))) << DescriptionText().toStdString();
    const TRVDocument& document = form->Description().Document();
    int pictures = 0;
    for (int i = 0; i < document.ItemCount(); ++i)
        pictures += document.GetItem(i).StyleNo() == rvsPicture ? 1 : 0;
    // The text names two pictures and only one is known, so exactly one picture item may remain.
    EXPECT_EQ(pictures, 1) << "only the gear";
}

} // namespace
