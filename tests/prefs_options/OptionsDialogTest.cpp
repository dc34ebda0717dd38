// The options dialog on screen (offscreen): the page a showing opens, the
// posted page message, controls that write their keys, reordered lists,
// and the dictionary choice per Bible with its in-cell editor.

#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/ui/ovColorButton.h"
#include "prefs/options/uFrmOptions.h"
#include "prefs/options/uFrmStrongMorphAdvanced.h"
#include "shell/api/MainMessages.h"
#include "tests/prefs_options/FakeOptionsSources.h"
#include "tests/support/FileChooserAnswer.h"
#include "tests/support/MetafileBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace BibleOptionKeys;

namespace {

// Drives the real dialog and the dictionary grid through their widgets, found by object name, and
// compares the ini text and the messages sent. The usual path is to store keys, open the form,
// change controls, apply, and read the keys back. Keys that a page reads have to be stored before
// that page is loaded, and page requests posted to the form take effect once events are processed.
// The grid's form is tested without the ini, from the volumes and dictionaries handed to it.
const QString DialogView = QStringLiteral("tlbx._bible_view_3");

class OptionsDialog : public ::testing::Test {
protected:
    OptionsDialog() {
        FillSampleSources(Sources);
        Form.SetSettings(&Ini);
        Form.SetIniSection(DialogView);
        // Stands in for the main window: it records the message and answers 0, so a test can
        // compare exactly what was sent.
        Form.Model().SendToMainWindow = [this](int message) {
            Sent.push_back(message);
            return intptr_t(0);
        };
    }
    // Hides the form while the ini, the sources and Sent still exist. Sent is declared after Form
    // and so is destroyed before it, yet the message callback writes to it.
    ~OptionsDialog() override { Form.hide(); }

    // Showing alone is not enough: a page request posted earlier is handled only when the events
    // run.
    void Open() {
        Form.show();
        QApplication::processEvents();
    }
    template <typename T>
    T* Find(const char* name) {
        T* widget = Form.findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QString Stored(const char* key) {
        return Ini.ReadString(DialogView, QLatin1String(key), QStringLiteral("<none>"));
    }

    QTemporaryDir Dir;
    TTntMemIniFile Ini{Dir.filePath(QStringLiteral("config.ini"))};
    TFakeSources Sources;
    TfrmOptions Form{Sources};
    std::vector<int> Sent;
};

TEST_F(OptionsDialog, FirstShowingOpensTheFirstPage) {
    Ini.WriteString(DialogView, QStringLiteral("dbv.woj"), QStringLiteral("0"));
    Open();
    EXPECT_EQ(Form.PagesWidget()->currentIndex(), pgBible);
    EXPECT_EQ(Form.Categories()->currentIndex().row(), pgBible);
    EXPECT_FALSE(Find<QCheckBox>("chkBWOJ")->isChecked());
    EXPECT_FALSE(Find<TOvColorButton>("clrBWOJ")->isEnabled());
    EXPECT_EQ(Find<TOvColorButton>("clrLink")->ColorDefault(), 2931325);
    // Node 1's page, loaded too: its two groups of options apart.
    EXPECT_TRUE(Find<QCheckBox>("chkBVerseInView")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("optBVerseCenter")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("optBParHor")->isChecked());

    // The colour button follows its check box at once, before anything is applied.
    Find<QCheckBox>("chkBWOJ")->click();
    EXPECT_TRUE(Find<TOvColorButton>("clrBWOJ")->isEnabled());
    // With false the page is saved and the dialog stays open; with true it closes as well, and the
    // loaded pages are dropped. The whole page is written, so keys of untouched controls such as
    // dbv.par.vertical appear too.
    Form.ApplyClick(false);
    EXPECT_EQ(Stored("dbv.woj"), QStringLiteral("1"));
    EXPECT_EQ(Stored("dbv.par.vertical"), QStringLiteral("0"));
    EXPECT_EQ(Stored("dbv.verse.in.view"), QStringLiteral("1"));
    EXPECT_EQ(Sent, std::vector<int>{WM_OV_REFRESHBIBLEVIEWS});
    EXPECT_TRUE(Form.isVisible());
    Form.ApplyClick(true);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_FALSE(Form.Model().IsLoaded(pgBible));
}

TEST_F(OptionsDialog, PostedPageMessage) {
    Open();
    Form.hide();
    // Posted while the form is hidden; the next showing opens on this page instead of the one last
    // used.
    Form.PostShowPage(pgBibleCmts);
    Open();
    EXPECT_EQ(Form.PagesWidget()->currentIndex(), pgBibleCmts);
    EXPECT_EQ(Form.Categories()->currentIndex().row(), pgBibleCmts);
    EXPECT_EQ(Find<QListWidget>("lstBInlineCmts")->count(), 3);
    Form.hide();
    // Posting 0 does not ask for the first page: the dialog reopens on the page it showed before.
    Form.PostShowPage(0);
    Open();
    EXPECT_EQ(Form.PagesWidget()->currentIndex(), pgBibleCmts);
}

TEST_F(OptionsDialog, ClickingACategoryLoadsItsPage) {
    Open();
    // Changing the tree's current index is enough to switch the stacked widget and load the page.
    Form.Categories()->setCurrentIndex(Form.Categories()->model()->index(pgCmtLinks, 0));
    EXPECT_EQ(Form.PagesWidget()->currentIndex(), pgCmtLinks);
    EXPECT_TRUE(Form.Model().IsLoaded(pgCmtLinks));
    QListWidget* list = Find<QListWidget>("lstBCmtLinks");
    ASSERT_EQ(list->count(), 3);
    // The list starts as mhc, jfb, gill. After the move it is gill, mhc, jfb; jfb is unchecked, so
    // the key gets "gill,mhc", the checked ids in list order.
    list->item(2)->setCheckState(Qt::Checked); // gill
    list->item(0)->setCheckState(Qt::Checked); // mhc
    // What a drag does: the item moves with its check.
    QListWidgetItem* moved = list->takeItem(2);
    list->insertItem(0, moved);
    Form.ApplyClick(true);
    EXPECT_EQ(Stored("dbv.cmt.links.list"), QStringLiteral("gill,mhc"));
}

TEST_F(OptionsDialog, DictionariesPage) {
    Ini.WriteString(DialogView, QStringLiteral("dbv.lookup"), QStringLiteral("1"));
    Ini.WriteString(DialogView, QStringLiteral("dbv.lookup.mods.1"), QStringLiteral("_all_volumes_|strong"));
    Form.PostShowPage(pgBibleDcts);
    Open();
    QListWidget* list = Find<QListWidget>("lstBDcts");
    // The three dictionaries and the map book, which is listed although it is not a dictionary;
    // strong is in row 1.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_FALSE(Find<QComboBox>("cmbBDcts")->isEnabled());
    list->item(0)->setCheckState(Qt::Checked);
    Form.ApplyClick(true);
    // The ids follow the list, not the order of checking: isbe in row 0 comes before strong, which
    // was checked already.
    EXPECT_EQ(Stored("dbv.lookup.mods.1"), QStringLiteral("_all_volumes_|isbe|strong"));
}

// The background picture's chooser lists metafiles with the other pictures
// the view draws; the one chosen there is the view's picture, tiled.
TEST_F(OptionsDialog, TheBackgroundChooserListsMetafiles) {
    const QString wmf = Dir.filePath(QStringLiteral("paper.wmf"));
    {
        QFile file(wmf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MetafileBytes::Wmf(1440, 1440, 1440, 0x00FFFF));
    }
    Open();
    // The answer has to exist before the action is triggered, because the chooser is opened and
    // answered inside trigger(). It also keeps the filter, which is checked below.
    const TFileChooserAnswer answer(wmf);
    Find<QAction>("mnuBackgroundSelect")->trigger();
    for (const char* name : {"paper.png", "paper.jpg", "paper.wmf", "paper.emf"})
        EXPECT_TRUE(answer.Lists(QLatin1String(name))) << name << " in " << answer.Filter.toStdString();
    EXPECT_EQ(Find<QLabel>("lblBackgroundImagePath")->text(), wmf);
    Form.ApplyClick(true);
    EXPECT_EQ(Stored("dbv.background.image"), wmf);
    EXPECT_EQ(Stored("dbv.background.style"), QStringLiteral("2"));
}

// The language file's list of eleven captions names the categories; a list
// of another length leaves the built-in captions.
TEST_F(OptionsDialog, TranslatedCategoryCaptions) {
    QStringList texts;
    for (int i = 0; i < PageCount; ++i)
        texts << QStringLiteral("Seite %1").arg(i);
    Form.CategoryTexts()->clear();
    Form.CategoryTexts()->addItems(texts);
    Open();
    const QAbstractItemModel* tree = Form.Categories()->model();
    // Row 7 stands for the whole list: its caption comes from item 7, counted from 0.
    EXPECT_EQ(tree->index(7, 0).data().toString(), QStringLiteral("Seite 7"));
    Form.hide();
    // takeItem hands the item to the caller, hence the delete. Ten captions remain, one too few,
    // so the next showing goes back to the built-in ones.
    delete Form.CategoryTexts()->takeItem(0);
    Open();
    EXPECT_EQ(tree->index(7, 0).data().toString(), QStringLiteral("Inline commentaries"));
}

TEST_F(OptionsDialog, CategoryRows) {
    const QColor face(212, 208, 200);
    // Even rows are white and odd rows a lighter shade of the face colour. Selecting a row takes
    // 20 off the channel: 255 becomes 235 on an even row, and the odd row's red drops by the same
    // amount.
    EXPECT_EQ(TCategoryDelegate::RowColor(face, 0, false), QColor(Qt::white));
    EXPECT_EQ(TCategoryDelegate::RowColor(face, 0, true), QColor(235, 235, 235));
    const QColor odd = TCategoryDelegate::RowColor(face, 1, false);
    EXPECT_GT(odd.lightness(), face.lightness());
    const QColor oddSelected = TCategoryDelegate::RowColor(face, 1, true);
    EXPECT_EQ(oddSelected.red(), odd.red() - 20);
}

TEST(StrongMorphDialog, CellEditorChoosesADictionary) {
    TfrmStrongMorphAdvanced form;
    TDictionaryChoiceVolume kjv;
    kjv.Name = QStringLiteral("kjv");
    kjv.ShortTitle = QStringLiteral("KJV");
    form.SetChoiceVolumes({kjv}, {Dictionary("sg", true), Dictionary("rm", false, true)});
    form.show();
    QApplication::processEvents();
    QTreeWidget* grid = form.Grid();
    ASSERT_EQ(grid->topLevelItemCount(), 1);
    // A click on the Bible's own column edits nothing; one on the Strong's
    // column opens the editor once the click is handled.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->topLevelItem(0)).topLeft() + QPoint(5, 3));
    QApplication::processEvents();
    EXPECT_FALSE(form.Editor());
    const QRect strongs = grid->visualRect(grid->model()->index(0, 1));
    // Only the press is sent. The editor is not created inside the mouse handler but by a queued
    // event, so it is still null until the events are processed.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, strongs.center());
    EXPECT_FALSE(form.Editor());
    QApplication::processEvents();
    ASSERT_TRUE(form.Editor());
    EXPECT_EQ(form.Editor()->count(), 2);
    EXPECT_EQ(form.Editor()->currentIndex(), 0);
    form.Editor()->hidePopup();
    form.Editor()->setCurrentIndex(1);
    // Ending the edit removes the editor and takes over its choice: the grid shows the
    // dictionary's caption, while the stored value is its id.
    form.EndEdit();
    EXPECT_FALSE(form.Editor());
    EXPECT_EQ(grid->topLevelItem(0)->text(1), QStringLiteral("Caption of sg"));
    EXPECT_EQ(form.Choice().StoredValues()[0].Strongs, QStringLiteral("sg"));
}

} // namespace
