/*
 * Checks the translation of a whole form, from the language file to the text on its widgets. The
 * fixture writes an English and a German file into a temporary directory and points the manager
 * there. TfrmLanguageTest builds and names its widgets, and then its translator finds them by the
 * names used in the file's keys. A language change in the manager makes the translator run again
 * without help from the form, which afterTranslate counts. Hint wrapping is checked both on the
 * form and by itself.
 */
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/ui/PolyglotWidgetAdapters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>

// A form as every form of the program is made: components named as the
// language file's keys name them, and a translator set up in the
// constructor.
class TfrmLanguageTest : public QDialog {
    Q_OBJECT
public:
    // The widgets must exist and have their names before Translate runs, since the keys find them
    // by name. The form keeps using the manager through its translator, so the manager has to
    // outlive it.
    explicit TfrmLanguageTest(TbsPolyglotManager& manager) {
        lblName = Named(new QLabel(QStringLiteral("Name"), this), "lblName");
        auto* group = Named(new QGroupBox(this), "grpOptions");
        chkWhole = Named(new QCheckBox(group), "chkWhole");
        cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
        cbMode = Named(new QComboBox(this), "cbMode");
        // The numbers 1 and 2 are item data, which lets a test see whether renaming an item keeps
        // them.
        cbMode->addItem(QStringLiteral("All"), 1);
        cbMode->addItem(QStringLiteral("Any"), 2);
        vt = Named(new QTreeWidget(this), "vt");
        vt->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
        tabs = new QTabWidget(this);
        // The page carries the name, not the tab widget, so a Caption for tsGeneral has to end up
        // as the text of its tab.
        tabs->addTab(Named(new QWidget, "tsGeneral"), QStringLiteral("General"));
        auto* translator = new TbsPolyglotTranslator(this);
        // Set before the first pass, so that this pass is counted as well.
        translator->AfterTranslate = [this](TbsPolyglotTranslator&) { ++afterTranslate; };
        // Just one pass may come out of this call and the next together, because the tests expect
        // a count of 1 after construction.
        translator->SetManager(&manager);
        translator->Translate();
    }

    template <typename T>
    static T* Named(T* widget, const char* name) {
        // Returning the widget in its own type lets creation, naming and assignment share one
        // expression.
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    QLabel* lblName;
    QCheckBox* chkWhole;
    QPushButton* cmdOK;
    QComboBox* cbMode;
    QTreeWidget* vt;
    QTabWidget* tabs;
    int afterTranslate = 0;
};

namespace {

// Has single blanks and no line breaks, so its wrapped lines joined with blanks must give the same
// text again.
const char* const LongHint =
    "Finds the verses in which all of the typed words occur, in any order and anywhere in the verse, "
    "and shows them in the list below together with the number of matches of every word.";

class FormTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before any form is made, and runs anew for each test, so registering twice must do
        // no harm.
        RegisterPolyglotWidgetAdapters();
        ASSERT_TRUE(dir.isValid());
        // Some keys test tolerance: CHKWHOLE differs from the widget's name in case, "nobody" and
        // "cmdOK.Nothing.Deeper" lead nowhere, and columns 2 and -1 lie outside the two columns.
        Write("english.lng", std::string("[TfrmLanguageTest]\n"
                                         "Caption='Search options'\n"
                                         "lblName.Caption='&Name:'\n"
                                         "lblName.Hint='") + LongHint + "'\n"
                                         "grpOptions.Caption='Options'\n"
                                         "CHKWHOLE.Caption='Whole words'\n"
                                         "cmdOK.Caption='OK'\n"
                                         "cmdOK.Default=True\n"
                                         "cmdOK.Nothing.Deeper='x'\n"
                                         "nobody.Caption='x'\n"
                                         "cbMode.Items='All words','Any word'\n"
                                         "vt.Header.Columns.(0).Text='Book'\n"
                                         "vt.Header.Columns.(1).Hint='Verses found'\n"
                                         "vt.Header.Columns.(2).Text='Beyond the last'\n"
                                         "vt.Header.Columns.(-1).Text='Before the first'\n"
                                         "tsGeneral.Caption='General'\n");
        // Leaves out cmdOK and column 1 and gives three items where the form has two, so that both
        // keeping old texts and replacing a whole item list are tried.
        Write("deutsch.lng", "[TfrmLanguageTest]\n"
                             "Caption='Suchoptionen'\n"
                             "lblName.Caption='&Name:'\n"
                             "lblName.Hint='Kurz'\n"
                             "grpOptions.Caption='Optionen'\n"
                             "chkWhole.Caption='Ganze W\xC3\xB6rter'\n"
                             "cbMode.Items='Alle W\xC3\xB6rter','Ein Wort','Drei'\n"
                             "vt.Header.Columns.(0).Text='Buch'\n"
                             "tsGeneral.Caption='Allgemein'\n");
        savedDir = manager.LangsDir();
        savedLang = manager.CurrentLang();
        // The directory comes first, because the language chosen next is to be read from there.
        manager.SetLangsDir(dir.path());
        manager.SetCurrentLang(QStringLiteral("english"));
    }

    void TearDown() override {
        // Puts the manager back on the old directory and language while the temporary directory
        // still exists, as members are destroyed only after TearDown.
        manager.SetLangsDir(savedDir);
        manager.SetCurrentLang(savedLang);
        FreeEnglishMessages();
    }

    // Writes the bytes unchanged, so an escape such as \xC3\xB6 reaches the file as UTF-8 for "ö".
    void Write(const char* name, const std::string& bytes) {
        QFile file(dir.path() + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    QTemporaryDir dir;
    TbsPolyglotManager manager;
    QString savedDir;
    QString savedLang;
};

TEST_F(FormTranslation, AFormIsTranslatedWhenMadeAndAgainWhenTheLanguageChanges) {
    TfrmLanguageTest form(manager);
    EXPECT_EQ(form.afterTranslate, 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Search options"));
    EXPECT_EQ(form.lblName->text(), QStringLiteral("&Name:"));
    EXPECT_EQ(form.findChild<QGroupBox*>(QStringLiteral("grpOptions"))->title(), QStringLiteral("Options"));
    EXPECT_EQ(form.chkWhole->text(), QStringLiteral("Whole words")); // inside the group box
    // "Default=True" sets a yes-or-no property, so the files can carry more than texts.
    EXPECT_TRUE(form.cmdOK->isDefault());
    EXPECT_EQ(form.cbMode->itemText(1), QStringLiteral("Any word"));
    EXPECT_EQ(form.cbMode->itemData(1).toInt(), 2); // renamed, data kept
    EXPECT_EQ(form.vt->headerItem()->text(0), QStringLiteral("Book"));
    // The file gives this column only a hint, so its designed text stays.
    EXPECT_EQ(form.vt->headerItem()->text(1), QStringLiteral("Value"));
    EXPECT_EQ(form.vt->headerItem()->toolTip(1), QStringLiteral("Verses found"));
    EXPECT_EQ(form.vt->columnCount(), 2); // keys beyond the columns change nothing
    EXPECT_EQ(form.tabs->tabText(0), QStringLiteral("General"));

    // The form is not touched here; its translator has to learn of the change from the manager.
    manager.SetCurrentLang(QStringLiteral("deutsch"));
    EXPECT_EQ(form.afterTranslate, 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Suchoptionen"));
    EXPECT_EQ(form.chkWhole->text(), QStringLiteral("Ganze Wörter"));
    EXPECT_EQ(form.lblName->toolTip(), QStringLiteral("Kurz"));
    ASSERT_EQ(form.cbMode->count(), 3); // another number of items replaces them
    EXPECT_EQ(form.cbMode->itemText(0), QStringLiteral("Alle Wörter"));
    EXPECT_EQ(form.vt->headerItem()->text(0), QStringLiteral("Buch"));
    EXPECT_EQ(form.tabs->tabText(0), QStringLiteral("Allgemein"));
    // What the new language does not name keeps its last text.
    EXPECT_EQ(form.cmdOK->text(), QStringLiteral("OK"));

    // The same name again translates nothing.
    manager.SetCurrentLang(QStringLiteral("deutsch"));
    EXPECT_EQ(form.afterTranslate, 2);
}

TEST_F(FormTranslation, LongHintsAreWrappedToTheHintWidth) {
    TfrmLanguageTest form(manager);
    const QStringList lines = form.lblName->toolTip().split(u'\n');
    ASSERT_GT(lines.size(), 1);
    // Wrapping may only turn blanks into line breaks, so joining the lines must restore the hint
    // with no word lost.
    EXPECT_EQ(lines.join(u' '), QString::fromLatin1(LongHint));
    const QFontMetrics metrics(QToolTip::font());
    // The width is measured in the tooltip font, the one hints are shown in, and the limit is 450
    // pixels.
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 450) << line.toStdString();
}

TEST_F(FormTranslation, FormsKeepTheirDesignedTextsWithoutLanguageFiles) {
    QTemporaryDir empty;
    // English is still the chosen language, but the directory has no file for it. The pass is
    // counted all the same and leaves the texts from the constructor alone.
    manager.SetLangsDir(empty.path());
    TfrmLanguageTest form(manager);
    EXPECT_EQ(form.afterTranslate, 1);
    EXPECT_EQ(form.lblName->text(), QStringLiteral("Name"));
    EXPECT_EQ(form.vt->headerItem()->text(0), QStringLiteral("Name"));
}

TEST(TextWrapping, KeepsLineBreaksAndWrapsLongLines) {
    const QFont font = QToolTip::font();
    // A lone carriage return becomes a line feed, and the empty line before "three" survives.
    EXPECT_EQ(WrapTextToWidth(QStringLiteral("one\rtwo\n\nthree"), font, 450), QStringLiteral("one\ntwo\n\nthree"));
    // At 100 pixels the hint needs many lines, and more than three breaks prove that wrapping goes
    // on past the first one.
    const QString wrapped = WrapTextToWidth(QString::fromLatin1(LongHint), font, 100);
    EXPECT_GT(wrapped.count(u'\n'), 3);
}

} // namespace

#include "FormTranslationTest.moc"
