// The toolbars a reader clicks, after the program's real start-up: a Bible
// view's own toolbar acts on that view and makes it the active one, also
// when another view was active; its drop-downs list what they choose from;
// the window's Bible formatting toolbar is there for the active Bible view
// from the first start and after a restart, the book view's after a click
// into a book view, the Bible view's again after a click into the Bible
// text or its caption, and its highlighter marks the Bible text; the
// commands of both toolbars show pictures and fit the window at the size a
// first start gives it, the book toolbar's with the commands a reader looks
// for first. The book toolbar, lent to a floating book view while that is
// worked in, is the window's again once the Bible view is, so closing the
// view or choosing a layout leaves it to the window. What every chevron
// shows lies on the screen.

#include "ProgramRun.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/uFmBibleView.h"
#include "bookview/uFmBookView.h"
#include "foundation/base/TTagData.h"
#include "foundation/versification/ovConst.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ActionList.h"
#include "shell/layouts/LayoutText.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/TBibleHL.h"
#include "store/TLayouts.h"
#include "store/TModuleManager.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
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

// The highlighter ("ab") of the formatting toolbar the window shows, none
// when the toolbar shown has none (the book view's).
QToolButton* ShownHighlighter(TMainReaderForm& form) {
    for (QToolBar* bar : {form.tlbxFmt, form.tlbxFormat})
        if (bar && bar->isVisible())
            for (QAction* action : bar->actions())
                if (action->objectName() == "cmdFmtBackColor"_L1)
                    return qobject_cast<QToolButton*>(bar->widgetForAction(action));
    return nullptr;
}

// A click of the left button, as the reader's mouse makes it, near the
// widget's top left corner (clear of the links of a text).
void ClickInto(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();
}

QWidget* TextOf(TRichViewEdit& reader) {
    return reader.viewport();
}

QWidget* BookText(IBookView* view) {
    for (TRichViewEdit* reader : view->Frame()->findChildren<TRichViewEdit*>())
        if (reader->isVisible())
            return TextOf(*reader);
    return nullptr;
}

// Which formatting toolbar the window shows.
const char* ShownFormatting(TMainReaderForm& form) {
    const bool bible = !form.tlbxFmt->isHidden(), book = !form.tlbxFormat->isHidden();
    return bible && !book ? "Bible" : book && !bible ? "book" : bible ? "both" : "none";
}

// The first text item of the document holding the words, -1 when none does.
int ItemHolding(const TRVDocument& doc, const QString& words) {
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItem(i).IsText() && doc.GetItemText(i).contains(words))
            return i;
    return -1;
}

// A first start, then a restart: the reader selects a word of the verse
// and clicks the highlighter beside the reference box; the range is in the
// highlight table and painted, and after the restart the toolbar is the
// Bible's still and the word painted.
TEST_F(ViewToolbarTest, TheHighlighterShownMarksTheBibleTextAtAFirstStartAndAfterARestart) {
    const auto marked = [](TfmBibleView& view) {
        TTagDataList marks;
        const TVolumePtr test = VolumeManager()->FindByName(u"test"_s);
        if (view.Highlights() && test)
            view.Highlights()->GetVerseMarks(test->Name(), MakeBCV(1, 1, 1), marks);
        return std::count_if(marks.begin(), marks.end(),
                             [](const TTagData& mark) { return mark.Kind == TTagData::kindBackground; });
    };
    const auto painted = [](TfmBibleView& view) {
        const TRVDocument& doc = view.Reader().Document();
        const int item = ItemHolding(doc, u"beginning"_s);
        return item >= 0 && doc.Style().TextStyle(doc.GetItemStyle(item)).BackColor != clNone;
    };
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "a first start");
        Run([&](TMainReaderForm& form) {
            auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
            ASSERT_NE(view, nullptr);
            EXPECT_STREQ(ShownFormatting(form), "Bible");
            view->ShowVerseInVolume(1, VolumeManager()->FindByName(u"test"_s));
            if (restart) {
                EXPECT_TRUE(painted(*view));
                return;
            }
            TRVDocument& doc = view->Reader().Document();
            const int item = ItemHolding(doc, u"beginning"_s);
            ASSERT_GE(item, 0);
            const int at = int(doc.GetItemText(item).indexOf(u"beginning"_s));
            view->Reader().SetSelectionBounds(doc, item, at + 1, item, at + 1 + 9);
            QToolButton* highlighter = ShownHighlighter(form);
            ASSERT_NE(highlighter, nullptr) << "the toolbar shown is the " << ShownFormatting(form) << " one";
            QTest::mouseClick(highlighter, Qt::LeftButton, {}, highlighter->rect().center());
            EXPECT_EQ(marked(*view), 1);
            EXPECT_TRUE(painted(*view));
        });
    }
}

// Clicks into the views: a book view's text shows the book toolbar, the
// Bible text or the Bible view's caption the Bible's again; so does a
// layout applied while the book view was active, the Bible view's reader
// having the focus after it.
TEST_F(ViewToolbarTest, AClickIntoAViewShowsItsFormattingToolbar) {
    Run([&](TMainReaderForm& form) {
        auto* bible = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        ASSERT_NE(bible, nullptr);
        TTbxDockablePanelEx* biblePanel = TViewHost::PanelOf(bible->Frame());
        ASSERT_NE(biblePanel, nullptr);
        ASSERT_FALSE(form.Views().BookViews().isEmpty());
        IBookView* book = form.Views().BookViews().first();
        QWidget* bookText = BookText(book);
        // The caption's text (its first button opens the window menu).
        auto* captionItem = qobject_cast<QWidgetAction*>(biblePanel->CaptionLabelItem());
        ASSERT_NE(captionItem, nullptr);
        QWidget* caption = captionItem->defaultWidget();
        const struct {
            const char* Name;
            QWidget* Clicked;
            const char* Shown;
        } clicks[] = {
            {"the book text", bookText, "book"},
            {"the Bible text", TextOf(bible->Reader()), "Bible"},
            {"the book text again", bookText, "book"},
            {"the Bible view's caption", caption, "Bible"},
            {"the Bible text, its view active", TextOf(bible->Reader()), "Bible"},
        };
        for (const auto& click : clicks) {
            SCOPED_TRACE(click.Name);
            ClickInto(click.Clicked);
            EXPECT_STREQ(ShownFormatting(form), click.Shown);
        }
        EXPECT_TRUE(biblePanel->Active());

        ClickInto(bookText);
        ASSERT_STREQ(ShownFormatting(form), "book");
        const QString layout = form.Layouts().BuildLayoutText();
        ASSERT_TRUE(form.Layouts().ApplyLayout(layout));
        QApplication::processEvents();
        EXPECT_STREQ(ShownFormatting(form), "Bible");
        ASSERT_NE(ShownHighlighter(form), nullptr);
    });
}

// The predefined layouts as the build puts them beside the Bibles.
void WritePredefinedLayouts(const QString& path) {
    TLayouts layouts(path, nullptr, "layouts", true, u"Predefined layouts"_s);
    for (const LayoutText::TPredefinedLayout& layout : LayoutText::PredefinedLayouts())
        layouts.AddLayout(layout.Name, layout.Text, false);
}

// Chooses the predefined layout as its menu item does.
void ChoosePredefinedLayout(TMainReaderForm& form, int position) {
    QMenu* menu = form.Layouts().cmdPredefinedLayouts;
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->actions().size(), position);
    menu->actions().at(position - 1)->trigger();
    QApplication::processEvents();
}

// The first book view's panel floated, as a drag of its caption does.
TTbxDockablePanelEx* FloatBookView(TMainReaderForm& form) {
    if (form.Views().BookViews().isEmpty())
        return nullptr;
    TTbxDockablePanelEx* panel = TViewHost::PanelOf(form.Views().BookViews().first()->Frame());
    if (panel)
        panel->SetFloating(true);
    return panel;
}

// The book view floated, the program started again: the start activates
// the floating book view (its toolbar goes into the view), then the Bible
// view. The book toolbar is the window's again, and the layout that closes
// the floating view leaves it to the window (it went with the view's panel,
// and the layout's activation of the Bible view hid it freed).
TEST_F(ViewToolbarTest, AStartWithAFloatingBookViewLeavesTheBookToolbarToTheWindow) {
    Run([&](TMainReaderForm& form) { ASSERT_NE(FloatBookView(form), nullptr); });
    WritePredefinedLayouts(Program(u"Bibles/default.layouts.ovm"_s));
    Run([&](TMainReaderForm& form) {
        ASSERT_FALSE(form.Views().BookViews().isEmpty());
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(form.Views().BookViews().first()->Frame());
        ASSERT_TRUE(panel && panel->Floating());
        QPointer<QToolBar> book = form.tlbxFormat;
        ASSERT_EQ(book->parentWidget(), &form) << "the book toolbar was left in the floating book view";
        EXPECT_STREQ(ShownFormatting(form), "Bible");
        ChoosePredefinedLayout(form, 1);
        ASSERT_TRUE(book) << "the book toolbar went with the floating book view";
        EXPECT_EQ(book->parentWidget(), &form);
        EXPECT_STREQ(ShownFormatting(form), "Bible");
    });
}

// In one run: the floating book view worked in holds the book toolbar; a
// click into the Bible text gives it back, and the next click into the book
// text lends it again. The formatting toolbars hidden (View > Toolbars)
// meanwhile, the view closed gives it back all the same: showing them again
// and a layout find it the window's.
TEST_F(ViewToolbarTest, AFloatingBookViewHoldsTheBookToolbarOnlyWhileItIsWorkedIn) {
    Run([&](TMainReaderForm& form) { ASSERT_FALSE(form.Views().BookViews().isEmpty()); });
    WritePredefinedLayouts(Program(u"Bibles/default.layouts.ovm"_s));
    Run([&](TMainReaderForm& form) {
        auto* bible = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        ASSERT_NE(bible, nullptr);
        TTbxDockablePanelEx* panel = FloatBookView(form);
        ASSERT_NE(panel, nullptr);
        IBookView* view = form.Views().BookViews().first();
        QPointer<QToolBar> book = form.tlbxFormat;
        const struct {
            const char* Name;
            QWidget* Clicked;
            QWidget* Holder;
            const char* Shown;
        } clicks[] = {
            {"the floating book text", BookText(view), view->TopDock(), "book"},
            {"the Bible text", TextOf(bible->Reader()), &form, "Bible"},
            {"the floating book text again", BookText(view), view->TopDock(), "book"},
            {"the Bible text again", TextOf(bible->Reader()), &form, "Bible"},
        };
        for (const auto& click : clicks) {
            SCOPED_TRACE(click.Name);
            ClickInto(click.Clicked);
            ASSERT_EQ(book->parentWidget(), click.Holder);
            EXPECT_STREQ(ShownFormatting(form), click.Shown);
        }
        EXPECT_FALSE(form.tlbxFmt->isHidden());

        ClickInto(BookText(view));
        ASSERT_EQ(book->parentWidget(), view->TopDock());
        QAction* formatting = form.Actions().Action("cmdViewTlbBFmt");
        formatting->trigger();
        ASSERT_STREQ(ShownFormatting(form), "none");
        panel->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(book) << "the hidden book toolbar went with the closed book view";
        EXPECT_EQ(book->parentWidget(), &form);
        formatting->trigger();
        EXPECT_STREQ(ShownFormatting(form), "Bible");
        ChoosePredefinedLayout(form, 3);
        ASSERT_TRUE(book);
        EXPECT_STREQ(ShownFormatting(form), "Bible");
        ASSERT_FALSE(form.Views().BookViews().isEmpty());
        ClickInto(BookText(form.Views().BookViews().first()));
        EXPECT_STREQ(ShownFormatting(form), "book");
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

// Views of every kind made after the start, as their commands make them,
// beside the ones the start made: every chevron of the window's and the
// views' toolbars and of the tab bars hints "More buttons".
TEST_F(ViewToolbarTest, EveryChevronHintsMoreButtonsAlsoInViewsMadeLater) {
    Run([&](TMainReaderForm& form) {
        UsualSize(form);
        for (const char* command : {"actNewBibleView", "actNewBookView", "actNewSearchView", "actNewBookSearchView"})
            form.Actions().Action(command)->trigger();
        QApplication::processEvents();
        QStringList without;
        int chevrons = 0;
        const auto check = [&](const QToolButton* chevron, const QWidget* bar) {
            ++chevrons;
            if (chevron->toolTip() == "More buttons"_L1)
                return;
            // The bar by the names of its holders ("_book_view_dock_2/QToolBar").
            QString path = QString::fromLatin1(bar->metaObject()->className()) + u':' + bar->objectName();
            for (const QObject* holder = bar->parent(); holder; holder = holder->parent())
                if (!holder->objectName().isEmpty())
                    path = holder->objectName() + u'/' + path;
            without << path;
        };
        for (const QToolBar* bar : form.findChildren<QToolBar*>())
            for (const QToolButton* chevron : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"_L1))
                check(chevron, bar);
        for (const TBibleTabBar* bar : form.findChildren<TBibleTabBar*>())
            check(bar->Chevron(), bar);
        EXPECT_GT(chevrons, 20);
        EXPECT_EQ(without.join(u' ').toStdString(), "");
    });
}

// The first book view on the reader's verse notes, clicked into: the window
// shows the book toolbar with every command a user's module has.
bool WorkInTheNotes(TMainReaderForm& form) {
    auto* book = dynamic_cast<TFmBookView*>(form.Views().BookViews().value(0));
    for (TModule* module : ModuleManager()->Modules())
        if (book && module->GetIsUserModule() && module->GetModuleKind() == TModuleKind::Commentary &&
            book->SelectTab(module)) {
            ClickInto(BookText(book));
            return std::string_view(ShownFormatting(form)) == "book";
        }
    return false;
}

// The book toolbar at a first start's width, for the reader's own notes:
// the commands a reader looks for first are on the bar, the rest behind
// its chevron (the clipboard, undo, the font boxes and the size filled the
// bar, and Bold, Italic, Underline, the colours, lists, link and picture
// were behind the chevron).
TEST_F(ViewToolbarTest, TheBookToolbarShowsTheFormattingCommandsFirst) {
    Run([&](TMainReaderForm& form) {
        UsualSize(form);
        ASSERT_TRUE(WorkInTheNotes(form));
        QStringList behind;
        for (const char* name : {"rvActionFontBold", "rvActionFontItalic", "rvActionFontUnderline",
                                 "cmdFmtBackColorBKV", "cmdFmtForeColorBKV", "rvActionParaList",
                                 "rvActionParaBullets", "rvActionInsertHyperlink", "rvActionInsertPicture"}) {
            QAction* action = form.Actions().Find(name);
            ASSERT_NE(action, nullptr) << name;
            EXPECT_TRUE(action->isVisible()) << name;
            if (QWidget* button = form.tlbxFormat->widgetForAction(action); !button || !button->isVisible())
                behind << QLatin1String(name);
        }
        EXPECT_EQ(behind.join(u' ').toStdString(), "");
    });
}

// What a chevron shows at a click as the mouse's (a menu, or its bar grown
// in place): its place on the screen, none when it shows nothing. A menu
// that opens in a loop of its own is measured there and closed.
std::optional<QRect> ChevronShows(QToolButton& chevron) {
    std::optional<QRect> shown;
    const auto take = [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            if (!shown)
                shown = menu->geometry();
            menu->close();
        }
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, take);
    watch.start(10);
    QTest::mouseClick(&chevron, Qt::LeftButton, {}, chevron.rect().center());
    // A bar grown in place is measured once the window has moved it there
    // (an animation of its geometry, the bar's child while it runs); one
    // that would reach past the screen opens a menu instead.
    QWidget* bar = chevron.parentWidget();
    const auto growing = [bar] {
        const QList<QPropertyAnimation*> animations = bar->findChildren<QPropertyAnimation*>();
        return std::any_of(animations.begin(), animations.end(), [](const QPropertyAnimation* animation) {
            return animation->state() == QAbstractAnimation::Running;
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            take();
            return shown || !growing();
        },
        30000));
    // Measured, the bar may still turn out to reach past the screen.
    QCoreApplication::processEvents();
    take();
    if (!shown && chevron.isChecked())
        shown = QRect(bar->mapToGlobal(QPoint()), bar->size());
    if (chevron.isChecked())
        QTest::mouseClick(&chevron, Qt::LeftButton, {}, chevron.rect().center());
    return shown;
}

// Every chevron of the window's toolbars and the views' (the book toolbar
// shown as the reader's notes are worked in), the window placed so that the
// chevron lies at the screen's left edge, then at its bottom right corner:
// what it shows lies wholly on the screen (the book toolbar grown in place
// reached past the screen's edge, its picture button out of reach).
TEST_F(ViewToolbarTest, WhatEveryChevronShowsLiesOnTheScreen) {
    Run([&](TMainReaderForm& form) {
        UsualSize(form);
        ASSERT_TRUE(WorkInTheNotes(form));
        const QRect screen = form.screen()->availableGeometry();
        QList<QToolButton*> chevrons;
        for (QToolBar* bar : form.findChildren<QToolBar*>())
            for (QToolButton* chevron : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"_L1))
                if (chevron->isVisible())
                    chevrons << chevron;
        for (TBibleTabBar* bar : form.findChildren<TBibleTabBar*>())
            if (bar->Chevron()->isVisible())
                chevrons << bar->Chevron();
        ASSERT_FALSE(chevrons.isEmpty());
        ASSERT_TRUE(chevrons.contains(form.tlbxFormat->findChild<QToolButton*>("qt_toolbar_ext_button"_L1)));
        const struct {
            const char* Where;
            std::function<QPoint(const QRect&)> At; // the chevron's place on the screen
        } placements[] = {
            {"at the screen's left edge", [&](const QRect& c) { return QPoint(screen.left() + 2, c.top()); }},
            {"at the screen's bottom right corner",
             [&](const QRect& c) { return screen.bottomRight() - QPoint(c.width() + 2, c.height() + 2); }},
        };
        for (const auto& placement : placements)
            for (QToolButton* chevron : chevrons) {
                const QString bar = chevron->parentWidget()->objectName() + u'/' +
                                    QString::fromLatin1(chevron->parentWidget()->metaObject()->className());
                SCOPED_TRACE(placement.Where + QString(u" "_s + bar).toStdString());
                const QRect now(chevron->mapToGlobal(QPoint()), chevron->size());
                const QRect placed = form.geometry().translated(placement.At(now) - now.topLeft());
                form.setGeometry(placed);
                ASSERT_TRUE(QTest::qWaitFor([&] { return form.geometry() == placed; }, 30000));
                ASSERT_TRUE(screen.contains(QRect(chevron->mapToGlobal(QPoint()), chevron->size())));
                const std::optional<QRect> shown = ChevronShows(*chevron);
                ASSERT_TRUE(shown.has_value()) << "the chevron showed nothing";
                EXPECT_TRUE(screen.contains(*shown))
                    << shown->x() << "," << shown->y() << " " << shown->width() << "x" << shown->height();
            }
    });
}

} // namespace
