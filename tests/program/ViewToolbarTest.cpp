// The toolbars a reader clicks, after the program's real start-up: a Bible
// view's own toolbar acts on that view and makes it the active one, also
// when another view was active; its drop-downs list what they choose from;
// the window's Bible formatting toolbar is there for the active Bible view
// from the first start; the commands of both toolbars show pictures and fit
// the window at the size a first start gives it.

#include "ProgramRun.h"
#include "bibleview/uFmBibleView.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ActionList.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

class ViewToolbarTest : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        Write(Program(u"compact"_s), "");
        WriteBible(u"test.ont"_s, BibleText(WholeBibleLines, {{1, "In the beginning God created the heaven."}},
                                            "short.title=Test\n"));
    }

    // The size a first start gives the window on a screen of 1280 x 1024
    // (its work area less 100 pixels each way), its bars laid out.
    static void UsualSize(TMainReaderForm& form) {
        form.resize(1180, 924);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

    static QList<TfmBibleView*> BibleViews(TMainReaderForm& form) {
        QList<TfmBibleView*> views;
        for (IBibleView* view : form.Views().BibleViews())
            views << dynamic_cast<TfmBibleView*>(view);
        return views;
    }

    // The window at its usual size with a second Bible view, made by the
    // button of the window's toolbar, the active one.
    static QList<TfmBibleView*> TwoViews(TMainReaderForm& form) {
        UsualSize(form);
        Click(*form.tlbxApp, u"actNewBibleView"_s);
        return BibleViews(form);
    }

    // Makes the view the active one as a click in it does, through its
    // panel.
    static void Activate(TfmBibleView& view) {
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(&view);
        ASSERT_NE(panel, nullptr);
        panel->SetActive(true);
    }

    // Clicks the toolbar's button of the action as the mouse does: in its
    // middle, or on its drop-down arrow.
    static void Click(QToolBar& bar, const QString& name, Qt::MouseButton mouse = Qt::LeftButton,
                      bool arrow = false) {
        QToolButton* button = nullptr;
        for (QAction* action : bar.actions())
            if (action->objectName() == name)
                button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible()) << name.toStdString();
        const QPoint at = arrow ? QPoint(button->width() - 3, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, mouse, {}, at);
    }

    // The entries of the menu the click opens, the menu closed again; none
    // when it opens no menu. A menu shown in a loop of its own is read in
    // that loop.
    static QStringList MenuOf(const std::function<void()>& click) {
        QStringList entries;
        bool read = false;
        const auto take = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || read)
                return;
            read = true;
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isVisible())
                    entries << action->text();
            menu->close();
        };
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, take);
        watch.start(10);
        click();
        take();
        return entries;
    }
};

// A first start makes a Bible view, then a book view (whose activation shows
// the book formatting toolbar); the window shown, the Bible view's panel is
// the active one and the Bible formatting toolbar is there for it.
TEST_F(ViewToolbarTest, AFirstStartShowsTheBibleFormattingToolbarForTheActiveBibleView) {
    Run([&](TMainReaderForm& form) {
        ASSERT_FALSE(form.Views().BookViews().isEmpty());
        IBibleView* active = form.Views().ActiveBibleView();
        ASSERT_NE(active, nullptr);
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(active->Frame());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->Active());
        EXPECT_FALSE(form.tlbxFmt->isHidden());
        EXPECT_TRUE(form.tlbxFormat->isHidden());
        EXPECT_TRUE(form.Actions().Action("cmdFmtBackColor")->isEnabled());
    });
}

// The window at its usual size, its Bible view comparing Bibles so that the
// arrangement's items show too.
TEST_F(ViewToolbarTest, TheCommandsShowPicturesAndFitTheWindow) {
    Run([&](TMainReaderForm& form) {
        const QList<TfmBibleView*> views = BibleViews(form);
        ASSERT_EQ(views.size(), 1);
        views[0]->ShowParallel(VerseIndexToVsRefArray(1), {VolumeManager()->FindByName(u"test"_s)}, QString());
        UsualSize(form);
        QStringList withoutPicture, cutOff;
        for (QToolBar* bar : {views[0]->ViewToolbar(), form.tlbxFmt})
            for (QAction* action : bar->actions()) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                if (action->icon().isNull())
                    withoutPicture << action->objectName();
                // A command the bar has no room for is hidden behind its
                // extension's chevron.
                if (QWidget* button = bar->widgetForAction(action); !button || !button->isVisible())
                    cutOff << action->objectName();
            }
        EXPECT_EQ(withoutPicture.join(u' ').toStdString(), "");
        EXPECT_EQ(cutOff.join(u' ').toStdString(), "");
    });
}

// Two Bible views, the second made last and active: each button of the
// first's toolbar acts on the first and makes it the active view.
TEST_F(ViewToolbarTest, AViewsToolbarActsOnItsViewAndActivatesIt) {
    struct TCase {
        const char* button;
        std::function<bool(TfmBibleView&)> done;
    };
    const std::vector<TCase> cases = {
        {"actBibleNextChapter", [](TfmBibleView& v) { return v.VerseAbsolute() == BCVToVerseIndex(MakeBCV(1, 2, 1)); }},
        {"actBibleNextBook", [](TfmBibleView& v) { return v.VerseAbsolute() == BCVToVerseIndex(MakeBCV(2, 1, 1)); }},
        {"actBibleZoomIn", [](TfmBibleView& v) { return v.Reader().PixelsPerInch() > 96; }},
        {"actVerseTarget", [](TfmBibleView& v) { return v.IsVerseTarget(); }},
    };
    Run([&](TMainReaderForm& form) {
        const QList<TfmBibleView*> views = TwoViews(form);
        ASSERT_EQ(views.size(), 2);
        TfmBibleView& reading = *views[0];
        TfmBibleView& other = *views[1];
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.button);
            Activate(other);
            ASSERT_EQ(form.Views().ActiveBibleView(), &other);
            ASSERT_FALSE(c.done(reading));
            Click(*reading.ViewToolbar(), QString::fromLatin1(c.button));
            EXPECT_TRUE(c.done(reading));
            EXPECT_FALSE(c.done(other));
            EXPECT_EQ(form.Views().ActiveBibleView(), &reading);
            EXPECT_TRUE(reading.Active());
            EXPECT_FALSE(other.Active());
        }
    });
}

// The drop-downs of a view that is not the active one (opened at their
// arrows, the toolbar's menu by the right button) list what they choose
// from, and the view becomes the active one. "Synchronize with" lists the
// other view: its message sends the user to that arrow.
TEST_F(ViewToolbarTest, TheDropDownsOfAViewListTheirChoices) {
    Run([&](TMainReaderForm& form) {
        const QList<TfmBibleView*> views = TwoViews(form);
        ASSERT_EQ(views.size(), 2);
        TfmBibleView& reading = *views[0];
        TfmBibleView& other = *views[1];
        Click(*reading.ViewToolbar(), u"actBibleNextChapter"_s);
        struct TCase {
            const char* button;
            Qt::MouseButton mouse;
            QString first;
            qsizetype count;
        };
        const std::vector<TCase> cases = {
            {"actBibleHistoryBack", Qt::LeftButton, u"Genesis 1:1 (Test)"_s, 1},
            {"actBibleNextBook", Qt::LeftButton, u"Exodus"_s, 65},
            {"actSync", Qt::LeftButton, TViewHost::PanelOf(&other)->Caption(), 1},
            {"actGrabMode", Qt::RightButton, u"Show/Hide viewer icons"_s, 1},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.button);
            Activate(other);
            const QStringList entries = MenuOf([&] {
                Click(*reading.ViewToolbar(), QString::fromLatin1(c.button), c.mouse, c.mouse == Qt::LeftButton);
            });
            EXPECT_EQ(entries.value(0).toStdString(), c.first.toStdString());
            EXPECT_EQ(entries.size(), c.count);
            EXPECT_EQ(form.Views().ActiveBibleView(), &reading);
        }
    });
}

} // namespace
