// The program as main() puts it together (its services around the real
// start-up, in this process on a program folder of its own): what the
// services install reaches the user's commands. A Ctrl copy from the search
// results, a verse list and a Bible view opens the Copy verses dialog; the
// dialogs are owned by the main window; a Bible's own font is used; a font
// chosen on the "Bible texts" page and the toolbar's highlighting of the
// Bible text are there after Exit and a new start.

#include "ProgramRun.h"
#include "bibleview/BibleOptionsDialog.h"
#include "bibleview/BibleViewContextMenu.h"
#include "bibleview/uFmBibleView.h"
#include "bibleview/uFmVerseList.h"
#include "bibleview/uFrmCopyVerses.h"
#include "bookview/uFrmBookMargins.h"
#include "bookview/uFrmBookmarks.h"
#include "bookview/uFrmCustomizeTabs.h"
#include "bookview/uFrmExportTopics.h"
#include "bookview/uFrmHyperlink.h"
#include "bookview/uFrmNewComment.h"
#include "bookview/uFrmNewDctEntry.h"
#include "bookview/uFrmNewFolder.h"
#include "bookview/uFrmSnippets.h"
#include "bookview/uFrmUpdateSubject.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/ovFontUtils.h"
#include "foundation/ui/ovForms.h"
#include "markup/render/VerseCopy.h"
#include "markup/ui/uHtmlViewer.h"
#include "modules/bibles/BibleTextsModel.h"
#include "modules/bibles/uFmBibleTexts.h"
#include "modules/download/uFrmDownloadModules.h"
#include "modules/download/uFrmDownloadModulesRepositories.h"
#include "modules/download/uFrmInstallModules.h"
#include "modules/manage/uFrmModuleProperties.h"
#include "modules/manage/uFrmNewModule.h"
#include "prefs/appearance/uFrmMigrateV2Notes.h"
#include "prefs/appearance/uSplashScreen.h"
#include "prefs/options/uFrmStrongMorphAdvanced.h"
#include "prefs/preferences/uFrmClipViewOptions.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "prefs/print/uFrmPageSetup.h"
#include "prefs/print/uFrmPrintPreview.h"
#include "prefs/skins/SkinManager.h"
#include "program/ProgramServices.h"
#include "search/views/SearchResultsModel.h"
#include "search/views/uFmBibleSearch.h"
#include "search/views/uFrmDefineRanges.h"
#include "shell/ActionList.h"
#include "shell/nav/ReaderNav.h"
#include "shell/api/ShellServices.h"
#include "shell/rules/ShellRulesSettings.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"
#include "shell/window/ProgramMain.h"
#include "shell/window/uFrmCustomWelcome.h"
#include "shell/window/uFrmWelcome.h"
#include "store/TBibleHL.h"
#include "studytools/clipboard/uFrmClipboardViewer.h"
#include "studytools/crossrefs/uFrmAddXref.h"
#include "studytools/crossrefs/uFrmDelXRef.h"
#include "studytools/crossrefs/uFrmManageXrefsFiles.h"
#include "studytools/crossrefs/uFrmNewXRefSet.h"
#include "studytools/crossrefs/uFrmOrganizeXRefs.h"
#include "studytools/crossrefs/uFrmViewXRefs.h"
#include "studytools/readingplans/uFrmDROptions.h"
#include "studytools/readingplans/uFrmNewReadingPlan.h"
#include "studytools/readingplans/uFrmRPPreview.h"
#include "tests/support/ModalAnswer.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QProcess>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

class ProgramRunTest : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        // Two installed families: the Bible's own font and the one the user
        // chooses for it.
        const TTntStringList& fonts = FontUtils::GetFontNames();
        for (int i = 0; i < fonts.Count() && chosenFont.isEmpty(); ++i)
            if (fonts[i] != "Default"_L1 && !fonts[i].contains(u'['))
                (ownFont.isEmpty() ? ownFont : chosenFont) = fonts[i];
        Write(Program(u"compact"_s), "");
        WriteBible(u"test.ont"_s,
                   BibleText(WholeBibleLines, {{1, "In the beginning God created the heaven and the earth."}},
                             "short.title=Test\nfont=" + ownFont.toStdString() + ",No Such Font\n"));
    }

    static TVolumePtr TestBible() { return VolumeManager()->FindByName(u"test"_s); }

    // Runs the command; the modal dialog it opens is handed to the answer,
    // then closed.
    static void WithModal(const std::function<void()>& command, const std::function<void(QWidget&)>& answer) {
        const TModalAnswer watch([&](QWidget& modal) {
            answer(modal);
            if (modal.isVisible())
                modal.close();
            return true;
        });
        command();
    }

    // Runs the command with Ctrl held. Answers the class name of the modal
    // dialog it opens ("" when none opened).
    static QString ModalOfCtrlCopy(const std::function<void()>& command) {
        CopyVerses::TCopyVerseHooks hooks = CopyVerses::SetCopyVerseHooks({});
        const CopyVerses::TCopyVerseHooks installed = hooks;
        hooks.Modifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
        CopyVerses::SetCopyVerseHooks(hooks);
        QString opened;
        WithModal(command, [&](QWidget& modal) {
            opened = dynamic_cast<TfrmCopyVerses*>(&modal)
                         ? u"TfrmCopyVerses"_s
                         : QString::fromLatin1(modal.metaObject()->className());
        });
        CopyVerses::SetCopyVerseHooks(installed);
        return opened;
    }

    QString ownFont, chosenFont;
};

TEST_F(ProgramRunTest, CtrlCopiesOpenTheCopyDialogAndCopiesUseTheViewsSection) {
    if (ownFont.isEmpty() || chosenFont.isEmpty())
        GTEST_SKIP() << "fewer than two fonts installed";
    Run([&](TMainReaderForm& form) {
        auto* bibleView = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        ASSERT_NE(bibleView, nullptr);
        const QString section = "tlbx."_L1 + bibleView->objectName();
        const TVolumePtr bible = TestBible();
        ASSERT_TRUE(bible);

        // The copy dialog and the active view's section are the program's.
        const CopyVerses::TCopyVerseHooks hooks = CopyVerses::SetCopyVerseHooks({});
        CopyVerses::SetCopyVerseHooks(hooks);
        ASSERT_TRUE(hooks.ShowDialog);
        ASSERT_TRUE(hooks.ActiveViewSection);
        EXPECT_EQ(hooks.ActiveViewSection(), section);

        // The Bible view's copy of its chapter.
        EXPECT_EQ(
            ModalOfCtrlCopy([&] { bibleView->VerseCommandClick(BibleViewMenu::cmdCopyChapter, bible); }),
            u"TfrmCopyVerses"_s);

        // The search results.
        form.Actions().Find("actNewSearchView")->trigger();
        QApplication::processEvents();
        ASSERT_FALSE(form.Views().SearchViews().isEmpty());
        auto* search = dynamic_cast<TfmBibleSearch*>(form.Views().SearchViews().last());
        ASSERT_NE(search, nullptr);
        search->Search(u"beginning"_s, nullptr);
        search->WaitForSearch();
        QApplication::processEvents();
        TSearchResultsModel& results = search->Results();
        ASSERT_GT(results.rowCount(), 0);
        const QModelIndex hit = results.index(0, 0, results.index(0, 0, results.index(0, 0)));
        ASSERT_TRUE(hit.isValid());
        EXPECT_EQ(ModalOfCtrlCopy([&] { search->CopyOrAddRows(hit, true); }), u"TfrmCopyVerses"_s);

        // The Bible view's verse list: "Copy all".
        bibleView->EnsureVerseList(false);
        auto* list = dynamic_cast<TfmVerseList*>(bibleView->VerseList());
        ASSERT_NE(list, nullptr);
        list->AddEntry(VerseIndexToBCVR(1), bible, true);
        EXPECT_EQ(ModalOfCtrlCopy([&] { list->CopyAll(); }), u"TfrmCopyVerses"_s);

        // Without Ctrl the copy goes to the clipboard at once, rendered with
        // the display options of the active view, not those of [general].
        CopyVerses::SetStoredSection(QString());
        search->CopyOrAddRows(hit, true);
        EXPECT_EQ(CopyVerses::StoredSection(), section);
        ASSERT_TRUE(CopyVerses::PendingCopy());
    });
}

// Stands in for the layouts of the main window.
class TNoLayouts final : public IWelcomeLayouts {
public:
    QString BuildLayoutText() override { return {}; }
    void ApplyLayout(const QString&) override {}
    void ApplyLayoutById(int, bool) override {}
};

QWindow* OwnerWindow(QWidget& dialog) {
    return dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr;
}

TEST_F(ProgramRunTest, DialogsAreOwnedByTheMainWindow) {
    QWidget* mainForm = nullptr;
    QWindow* mainWindow = nullptr;
    // The dialog classes with the window that owned each one (its class
    // name when it is not a dialog of the program's base class).
    std::map<QString, QWindow*> owners;
    QStringList notBaseForms;
    const auto note = [&](const QString& name, QWidget& dialog) {
        if (!dynamic_cast<TOVForm*>(&dialog))
            notBaseForms << name;
        owners[name] = OwnerWindow(dialog);
    };
    Run([&](TMainReaderForm& form) {
        mainForm = ApplicationMainForm();
        EXPECT_EQ(mainForm, &form);
        mainWindow = form.windowHandle();
        // F5: the Copy verses dialog.
        QAction* copyVerses = form.Actions().Find("actCopyVerses");
        ASSERT_NE(copyVerses, nullptr);
        WithModal([&] { copyVerses->trigger(); }, [&](QWidget& modal) { note(u"TfrmCopyVerses"_s, modal); });

        // File > Print > the Bible view: the print preview, and its page
        // setup.
        auto* print = form.findChild<QMenu*>(u"cmdPrint"_s);
        ASSERT_NE(print, nullptr);
        Q_EMIT print->aboutToShow();
        ASSERT_FALSE(print->actions().isEmpty());
        WithModal([&] { print->actions().first()->trigger(); },
                  [&](QWidget& preview) {
                      note(u"TfrmPrintPreview"_s, preview);
                      if (auto* window = dynamic_cast<TfrmPrintPreview*>(&preview))
                          WithModal([&] { window->PageSetupClick(); },
                                    [&](QWidget& setup) { note(u"TfrmPageSetup"_s, setup); });
                  });

        // Tools > Bible view options and Preferences.
        ASSERT_NE(BibleOptionsDialog(), nullptr);
        WithModal([&] { BibleOptionsDialog()->Show(u"general"_s, TBibleOptionsPage::Default); },
                  [&](QWidget& modal) { note(u"TfrmOptions"_s, modal); });
        WithModal([&] { Appearance().ShowPreferences(&form, nullptr); },
                  [&](QWidget& modal) { note(u"TfrmClipViewOptions"_s, modal); });

        // The others, made by another window of the program as their
        // callers do; each is owned by the main window once its window
        // exists.
        QDialog opener;
        opener.show();
        TTntCustomIniFile& ini = form.Settings();
        TNoLayouts layouts;
        using TMake = std::function<QWidget*(QWidget*)>;
        const std::vector<std::pair<QString, TMake>> dialogs = {
            {u"TFrmExportTopics"_s, [](QWidget* o) { return new TFrmExportTopics(o); }},
            {u"TfrmAddXref"_s, [](QWidget* o) { return new TfrmAddXref(o); }},
            {u"TfrmBookMargins"_s, [](QWidget* o) { return new TfrmBookMargins(o); }},
            {u"TfrmBookmarks"_s, [](QWidget* o) { return new TfrmBookmarks(o); }},
            {u"TfrmChooseDevotionals"_s, [](QWidget* o) { return new TfrmChooseDevotionals(o); }},
            {u"TfrmCustomWelcome"_s, [&](QWidget* o) { return new TfrmCustomWelcome(o, ini); }},
            {u"TfrmCustomizeBookTabs"_s, [&](QWidget* o) { return new TfrmCustomizeBookTabs(ini, o); }},
            {u"TfrmDROptions"_s, [](QWidget* o) { return new TfrmDROptions(o); }},
            {u"TfrmDefineRanges"_s, [](QWidget* o) { return new TfrmDefineRanges(o); }},
            {u"TfrmDelXRef"_s, [](QWidget* o) { return new TfrmDelXRef(o); }},
            {u"TfrmHtmlViewer"_s, [](QWidget* o) { return new TfrmHtmlViewer(o); }},
            {u"TfrmHyperlink"_s, [](QWidget* o) { return new TfrmHyperlink(o); }},
            {u"TfrmInstallModules"_s, [](QWidget* o) { return new TfrmInstallModules(o); }},
            {u"TfrmManageXrefsFiles"_s, [](QWidget* o) { return new TfrmManageXrefsFiles(o); }},
            {u"TfrmMigrateV2Notes"_s, [](QWidget* o) { return new TfrmMigrateV2Notes(o); }},
            {u"TfrmModuleProperties"_s, [](QWidget* o) { return new TfrmModuleProperties(o); }},
            {u"TfrmNewComment"_s, [](QWidget* o) { return new TfrmNewComment(o); }},
            {u"TfrmNewDctEntry"_s, [](QWidget* o) { return new TfrmNewDctEntry(o); }},
            {u"TfrmNewFolder"_s, [](QWidget* o) { return new TfrmNewFolder(o); }},
            {u"TfrmNewModule"_s, [](QWidget* o) { return new TfrmNewModule(o); }},
            {u"TfrmNewReadingPlan"_s, [](QWidget* o) { return new TfrmNewReadingPlan(o); }},
            {u"TfrmNewXRefSet"_s, [](QWidget* o) { return new TfrmNewXRefSet(o); }},
            {u"TfrmOrganizeXRefs"_s, [](QWidget* o) { return new TfrmOrganizeXRefs(o); }},
            {u"TfrmSnippets"_s, [&](QWidget* o) { return new TfrmSnippets(ini, {}, o); }},
            {u"TfrmSplash"_s, [](QWidget* o) { return new TfrmSplash(o); }},
            {u"TfrmStrongMorphAdvanced"_s, [](QWidget* o) { return new TfrmStrongMorphAdvanced(o); }},
            {u"TfrmUpdateSubject"_s, [](QWidget* o) { return new TfrmUpdateSubject(o); }},
            {u"TfrmViewXRefs"_s, [](QWidget* o) { return new TfrmViewXRefs(o); }},
            {u"TfrmWelcome"_s, [&](QWidget* o) { return new TfrmWelcome(layouts, o); }},
            // Of Add Titles, not among the base class's list.
            {u"TFrmDownloadModules"_s, [](QWidget* o) { return new TFrmDownloadModules(o); }},
            {u"TfrmDownloadModulesRepositories"_s,
             [](QWidget* o) { return new TfrmDownloadModulesRepositories(o); }},
            {u"TfrmNewDownloadRepository"_s, [](QWidget* o) { return new TfrmNewDownloadRepository(o); }},
        };
        for (const auto& [name, make] : dialogs) {
            std::unique_ptr<QWidget> dialog(make(&opener));
            dialog->winId();
            note(name, *dialog);
        }

        // The reading plan's preview alone is not owned by the main window.
        TfrmRPPreview preview;
        EXPECT_FALSE(preview.OwnedByMainForm());
        preview.winId();
        EXPECT_NE(OwnerWindow(preview), mainWindow);
    });
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_EQ(notBaseForms.join(u' ').toStdString(), "");
    // All of the list but the reading plan's preview (the program has no
    // donation dialog), and the three of Add Titles.
    EXPECT_EQ(owners.size(), 37u);
    QStringList notOwned;
    for (const auto& [name, owner] : owners)
        if (owner != mainWindow)
            notOwned << name;
    EXPECT_EQ(notOwned.join(u' ').toStdString(), "");
    // Gone with the window.
    EXPECT_EQ(ApplicationMainForm(), nullptr);
}

TEST_F(ProgramRunTest, BibleFontsAreInstalledFontsAndAChosenOneSurvivesARestart) {
    if (ownFont.isEmpty() || chosenFont.isEmpty())
        GTEST_SKIP() << "fewer than two fonts installed";
    Run([&](TMainReaderForm& form) {
        const TVolumePtr bible = TestBible();
        ASSERT_TRUE(bible);
        // The module's own font, installed; the other name is not.
        EXPECT_EQ(bible->GetFontName(), ownFont);
        // The user chooses another on the "Bible texts" page and presses OK.
        bool chose = false;
        WithModal([&] { Appearance().ShowPreferences(&form, bible); },
                  [&](QWidget& modal) {
                      auto* dialog = dynamic_cast<TfrmClipViewOptions*>(&modal);
                      ASSERT_NE(dialog, nullptr);
                      EXPECT_EQ(dialog->ActivePageName(), u"tabTexts"_s);
                      auto* grid = dialog->BibleTexts().findChild<QTreeView*>();
                      ASSERT_NE(grid, nullptr);
                      QAbstractItemModel* model = grid->model();
                      for (int row = 0; row < model->rowCount(); ++row)
                          if (dialog->BibleTexts().Rows()[size_t(row)].Volume == bible)
                              chose =
                                  model->setData(model->index(row, TBibleTextsModel::colFont), chosenFont);
                      dialog->findChild<QPushButton*>(u"cmdOK"_s)->click();
                  });
        EXPECT_TRUE(chose);
        EXPECT_EQ(bible->GetFontName(), chosenFont);
    });
    // Exit, then a new start reads the choice back.
    Run([&](TMainReaderForm&) {
        const TVolumePtr bible = TestBible();
        ASSERT_TRUE(bible);
        EXPECT_EQ(bible->GetFontName(), chosenFont);
    });
}

// The first text item of the view's document that holds the text (the
// verse's words), -1 when none does.
int ItemWith(const TRVDocument& doc, const QString& text) {
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItem(i).IsText() && doc.GetItemText(i).contains(text))
            return i;
    return -1;
}

// The toolbar's highlighter on a word and Bold on the whole verse, as the
// reader selects and clicks them in the active Bible view: the ranges are in
// the highlight table at once, and painted when the view is built again
// after Exit and a new start.
TEST_F(ProgramRunTest, TheToolbarsHighlightAndBoldAreKeptAndPaintedAfterARestart) {
    const TBCV verse = MakeBCV(1, 1, 1);
    const QString text = u"In the beginning God created the heaven and the earth."_s;
    Run([&](TMainReaderForm& form) {
        auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        ASSERT_NE(view, nullptr);
        const TVolumePtr bible = TestBible();
        ASSERT_TRUE(bible);
        view->ShowVerseInVolume(1, bible);
        TRichViewEdit& reader = view->Reader();
        TRVDocument& doc = reader.Document();
        const int item = ItemWith(doc, u"beginning"_s);
        ASSERT_GE(item, 0);
        const int at = int(doc.GetItemText(item).indexOf(u"beginning"_s));
        reader.SetSelectionBounds(doc, item, at + 1, item, at + 1 + 9);
        form.Actions().Find("cmdFmtBackColor")->trigger();

        const int whole = ItemWith(doc, u"In the"_s);
        ASSERT_GE(whole, 0);
        const int last = ItemWith(doc, u"earth."_s);
        ASSERT_GE(last, whole);
        const int from = int(doc.GetItemText(whole).indexOf(u"In the"_s));
        const int to = int(doc.GetItemText(last).indexOf(u"earth."_s)) + 6;
        reader.SetSelectionBounds(doc, whole, from + 1, last, to + 1);
        form.Actions().Find("actFmtBold")->trigger();

        ASSERT_TRUE(view->Highlights());
        TTagDataList marks;
        view->Highlights()->GetVerseMarks(bible->Name(), verse, marks);
        std::vector<std::tuple<int, std::string, int, int>> kept;
        for (const TTagData& mark : marks)
            kept.emplace_back(mark.Kind, mark.Value, mark.StartPos, mark.EndPos);
        std::sort(kept.begin(), kept.end());
        const int word = int(text.indexOf(u"beginning"_s));
        // A kind without a value is kept with a blank.
        EXPECT_EQ(kept, (std::vector<std::tuple<int, std::string, int, int>>{
                            {TTagData::kindBackground, "#FFFF00", word, word + 9},
                            {TTagData::kindBold, " ", 0, int(text.size())}}));
    });
    Run([&](TMainReaderForm& form) {
        auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        ASSERT_NE(view, nullptr);
        view->ShowVerseInVolume(1, TestBible());
        const TRVDocument& doc = view->Reader().Document();
        const auto style = [&](const QString& words) -> const TRVTextStyle& {
            return doc.Style().TextStyle(doc.GetItemStyle(std::max(0, ItemWith(doc, words))));
        };
        ASSERT_GE(ItemWith(doc, u"beginning"_s), 0);
        EXPECT_NE(style(u"beginning"_s).BackColor, clNone);
        EXPECT_TRUE(style(u"beginning"_s).Style & fsBold);
        ASSERT_GE(ItemWith(doc, u"earth."_s), 0);
        EXPECT_EQ(style(u"earth."_s).BackColor, clNone);
        EXPECT_TRUE(style(u"earth."_s).Style & fsBold);
    });
}

// A formatting command that can apply nothing says why in the status bar
// and writes nothing: with no selection, and with one that takes in words
// of two verses.
TEST_F(ProgramRunTest, AFormattingCommandThatAppliesNothingSaysWhy) {
    WriteBible(u"test.ont"_s, BibleText(WholeBibleLines,
                                        {{1, "In the beginning God created the heaven and the earth."},
                                         {2, "And the earth was without form, and void."}},
                                        "short.title=Test\n"));
    Run([&](TMainReaderForm& form) {
        auto* view = dynamic_cast<TfmBibleView*>(form.Views().ActiveBibleView());
        ASSERT_NE(view, nullptr);
        const TVolumePtr bible = TestBible();
        ASSERT_TRUE(bible);
        view->ShowVerseInVolume(1, bible);
        TRichViewEdit& reader = view->Reader();
        TRVDocument& doc = reader.Document();
        const int first = ItemWith(doc, u"beginning"_s);
        const int second = ItemWith(doc, u"without"_s);
        ASSERT_GE(first, 0);
        ASSERT_GT(second, first);
        const auto twoVerses = [&] {
            reader.SetSelectionBounds(doc, first, int(doc.GetItemText(first).indexOf(u"beginning"_s)) + 1, second,
                                      int(doc.GetItemText(second).indexOf(u"without"_s)) + 1 + 7);
        };
        const auto none = [&] { reader.SetSelectionBounds(doc, first, 1, first, 1); };
        struct TCase {
            std::function<void()> select;
            const char* action;
            const char* message;
        };
        const std::vector<TCase> cases = {{none, "cmdFmtBackColor", "rc_fmt_no_selection"},
                                          {none, "actFmtBold", "rc_fmt_no_selection"},
                                          {twoVerses, "cmdFmtBackColor", "rc_fmt_two_verses"},
                                          {twoVerses, "actFmtItalic", "rc_fmt_two_verses"}};
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.action) + " " + c.message);
            form.Nav().stBarMain->clear();
            c.select();
            form.Actions().Find(c.action)->trigger();
            EXPECT_EQ(form.Nav().stBarMain->text(), GetMessageText(c.message));
            EXPECT_FALSE(GetMessageText(c.message).isEmpty());
        }
        ASSERT_TRUE(view->Highlights());
        for (const int verse : {1, 2}) {
            TTagDataList marks;
            view->Highlights()->GetVerseMarks(bible->Name(), MakeBCV(1, 1, verse), marks);
            EXPECT_TRUE(marks.empty()) << "verse " << verse;
        }
    });
}

// The clipboard monitor switched off (in the tray menu, as in the
// Preferences) is said in the status bar, at once and at the next start;
// switched on again, the note goes.
TEST_F(ProgramRunTest, AClipboardMonitorSwitchedOffIsSaidInTheStatusBar) {
    const auto said = [](TMainReaderForm& form) {
        QLabel* label = form.Nav().stBarClip;
        return label && !label->isHidden() ? label->text() : QString();
    };
    Run([&](TMainReaderForm& form) {
        EXPECT_EQ(said(form), QString());
        QAction* monitor = form.Actions().Action("mnuTrayClipMon");
        monitor->setChecked(true);
        monitor->trigger();
        EXPECT_EQ(said(form), GetMessageText("rc_clip_monitor_off"));
        EXPECT_FALSE(said(form).isEmpty());
    });
    Run([&](TMainReaderForm& form) {
        EXPECT_EQ(said(form), GetMessageText("rc_clip_monitor_off"));
        QAction* monitor = form.Actions().Action("mnuTrayClipMon");
        monitor->setChecked(false);
        monitor->trigger();
        EXPECT_EQ(said(form), QString());
    });
}

// The clipboard monitor as the program's start-up makes it, on a real X
// display (xvfb-run, see CMakeLists.txt): three copies made by another
// program each show it with their references; the first-use box over it,
// answered OK with the pointer moved onto the OK as a click moves it, leaves
// it showing.
class ClipboardMonitorOnX11 : public ProgramRunTest {
protected:
    // Runs the event loops until done() holds; false after a bound only a
    // fault reaches.
    static bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer bound;
        bound.start();
        while (!done()) {
            if (bound.elapsed() > 30000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }
    static TfrmClipboardViewer* Monitor() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* monitor = qobject_cast<TfrmClipboardViewer*>(widget))
                return monitor;
        return nullptr;
    }
    static std::vector<QString> Shown(const TfrmClipboardViewer& monitor) {
        std::vector<QString> texts;
        for (const TClipRef& ref : monitor.Entries())
            texts.push_back(ref.Text);
        return texts;
    }
};

TEST_F(ClipboardMonitorOnX11, CopiesFromAnotherProgramShowTheMonitorAndTheFirstUseBoxLeavesItShowing) {
    if (QGuiApplication::platformName() != "xcb"_L1)
        GTEST_SKIP() << "the clipboard of another program needs a real X display";
    Run([&](TMainReaderForm&) {
        TfrmClipboardViewer* monitor = Monitor();
        ASSERT_NE(monitor, nullptr);
        struct TCopy {
            QString text;
            std::vector<QString> refs;
        };
        const std::vector<TCopy> copies = {{u"Read John 3:16 today"_s, {u"John 3:16"_s}},
                                           {u"See Romans 8:28 and Ps 23:1"_s, {u"Romans 8:28"_s, u"Ps 23:1"_s}},
                                           {u"Genesis 1:1 is the start"_s, {u"Genesis 1:1"_s}}};
        std::vector<std::unique_ptr<QProcess>> owners;
        bool boxAnswered = false;
        for (const TCopy& copy : copies) {
            SCOPED_TRACE(copy.text.toStdString());
            // The reader closed the monitor of the copy before; the pointer
            // rests where the reader copied.
            monitor->HideMonitor();
            QCursor::setPos(60, 60);
            WaitFor([] { return QCursor::pos() == QPoint(60, 60); });
            // The first showing brings the first-use box: its OK is clicked
            // with the pointer on it, away from the monitor.
            QRect monitorFrame;
            QPoint ok;
            TModalAnswer answer([&](QWidget& box) {
                QAbstractButton* button = box.findChild<QAbstractButton*>();
                if (!button)
                    return false;
                monitorFrame = monitor->frameGeometry();
                ok = button->mapToGlobal(button->rect().center());
                QCursor::setPos(ok);
                WaitFor([&] { return QCursor::pos() == ok; });
                button->click();
                boxAnswered = true;
                return true;
            });
            owners.push_back(std::make_unique<QProcess>());
            owners.back()->start(QStringLiteral(COPYTEXT), {copy.text, u"--hold"_s, u"60"_s});
            ASSERT_TRUE(owners.back()->waitForStarted());
            ASSERT_TRUE(WaitFor([&] { return monitor->isVisible() && Shown(*monitor) == copy.refs; }))
                << "visible " << monitor->isVisible() << ", " << Shown(*monitor).size() << " references";
            if (&copy == &copies.front()) {
                ASSERT_TRUE(WaitFor([&] { return boxAnswered && !QApplication::activeModalWidget(); }));
                ASSERT_FALSE(monitorFrame.adjusted(-10, -10, 10, 10).contains(ok)) << "the OK lies on the monitor";
                // Two ticks of the watch of the pointer: it looks once in two.
                monitor->MouseTick();
                monitor->MouseTick();
                EXPECT_TRUE(monitor->isVisible()) << "the first-use box's OK closed the monitor";
            }
        }
        EXPECT_TRUE(boxAnswered);
        for (const std::unique_ptr<QProcess>& owner : owners) {
            owner->kill();
            owner->waitForFinished();
        }
    });
}

} // namespace
