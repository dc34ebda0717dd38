/*
 * Checks the pictures the program shares, then the print and open dialogs kept by one shared
 * module. The dialog tests go through DataModule::Shared(), which returns the same object each
 * time, so a change to its open dialog would still be there in a later test. Choosing a file
 * borrows that dialog for a window, and a modal answer set up beforehand closes it so the call can
 * return. The translation test builds a module of its own, because it puts in another language
 * manager and changes the captions.
 */
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/ui/PolyglotWidgetAdapters.h"
#include "markup/ui/DataModDialogs.h"
#include "markup/ui/SharedImages.h"
#include "tests/support/FileChooserAnswer.h"
#include "tests/support/LanguageTestSupport.h"
#include "tests/support/ModalAnswer.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <gtest/gtest.h>

namespace {

using namespace SharedImages;

// Every list has the size and number of pictures the data module gives it;
// the places commands use are drawn, the others are transparent.
TEST(SharedImageLists, SizesCountsAndDrawnPlaces) {
    // An empty drawn list means that no place may have a visible pixel. Where places are listed,
    // just those are checked for a picture, since the condition in the loop leaves out the rest.
    const struct {
        TImageList list;
        int width, height, count;
        std::vector<int> drawn;
    } lists[] = {
        {TImageList::imgList, 40, 40, 5, {diLeft, diRight, diTop, diBottom, diMiddle}},
        {TImageList::imgListPNG16X16, 16, 16, 33, {siHistoryBack, siPrevChapter, siNewTestamentBook}},
        {TImageList::imgListPNGSearch, 16, 16, 15, {siSearchBible, siSearchCopy}},
        {TImageList::imgListPNGFormatting, 16, 16, 35, {}},
        {TImageList::imgLstViewsIcons,
         15,
         15,
         5,
         {viBibleView, viBookView, viBibleSearch, viBookSearch, viVerseList}},
        {TImageList::imgLstBorderIcons, 14, 14, 54, {}},
        {TImageList::imgList10x10, 10, 10, 1, {0}},
    };
    // One pixel with alpha above 0 is enough to count as drawn, and the search stops there. A
    // fully transparent image is scanned to its end and gives false.
    const auto drawn = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 0)
                    return true;
        return false;
    };
    for (const auto& l : lists) {
        const TImageListShape shape = ListShape(l.list);
        SCOPED_TRACE(shape.Name);
        EXPECT_EQ(shape.Count, l.count);
        const QList<QImage>& images = Images(l.list);
        // This must stop the test on a mismatch, because the loop below indexes the images up to
        // the expected count.
        ASSERT_EQ(images.size(), l.count);
        for (int i = 0; i < l.count; ++i) {
            EXPECT_EQ(images[i].size(), QSize(l.width, l.height)) << i;
            const bool expected = std::find(l.drawn.begin(), l.drawn.end(), i) != l.drawn.end();
            if (expected || l.drawn.empty()) {
                EXPECT_EQ(drawn(images[i]), expected) << i;
            }
        }
        // Copies of a QIcon share their cache key, while icons built separately have different
        // ones, so equal keys show that both calls gave the same stored icon. The next check asks
        // for the place one past the last, for example 5 in a list of 5, and expects a null icon.
        EXPECT_EQ(Icon(l.list, 0).cacheKey(), Icon(l.list, 0).cacheKey()) << "one icon a place";
        EXPECT_TRUE(Icon(l.list, l.count).isNull());
    }
    // The small list is the list of the same name.
    EXPECT_EQ(SmallIcon(siZoomIn).cacheKey(), Icon(TImageList::imgListPNG16X16, siZoomIn).cacheKey());
    // Each dock kind shows its own place.
    const QList<QImage>& docks = Images(TImageList::imgList);
    // Starting j after i compares each pair once and never a picture with itself: 5 pictures give
    // 10 comparisons.
    for (int i = 0; i < docks.size(); ++i)
        for (int j = i + 1; j < docks.size(); ++j)
            EXPECT_NE(docks[i], docks[j]) << i << " " << j;
}

TEST(DataModDialogs, OpenFiltersFromNamePatternPairs) {
    using DataModule::OpenFilters;
    // The text is read as name and pattern in turn, split at the bars. The first name already ends
    // in its pattern and stays as it is. The second has none, so its pattern is added in brackets,
    // with the semicolon turned into the blank that Qt expects: *.bmp;*.dib becomes (*.bmp *.dib).
    EXPECT_EQ(
        OpenFilters(QStringLiteral("PNG images (*.png)|*.png|Bitmap images|*.bmp;*.dib")),
        (QStringList{QStringLiteral("PNG images (*.png)"), QStringLiteral("Bitmap images (*.bmp *.dib)")}));
    // A name with no pattern after it makes no filter, and neither does a null string. Both give
    // an empty list.
    EXPECT_EQ(OpenFilters(QStringLiteral("Name without pattern")), QStringList());
    EXPECT_EQ(OpenFilters(QString()), QStringList());
}

TEST(DataModDialogs, PrintDialogAllowsPageNumbersOpenDialogOpensExistingFiles) {
    DataModule::TdataMod& module = DataModule::Shared();
    EXPECT_EQ(&module, &DataModule::Shared());
    // Both pointers are followed below, so a missing dialog has to end the test here.
    ASSERT_TRUE(module.printDialog && module.dlgOpen);
    EXPECT_TRUE(module.printDialog->testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_EQ(module.printDialog->printer(), &module.Printer());
    EXPECT_EQ(module.dlgOpen->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(module.dlgOpen->acceptMode(), QFileDialog::AcceptOpen);
    // The object name matters beyond this lookup: the language file addresses the dialog by it, as
    // in dlgOpen.Caption.
    EXPECT_EQ(module.findChild<QFileDialog*>(QStringLiteral("dlgOpen")), module.dlgOpen);
}

// The shared open dialog over a window: the filters given, the file chosen;
// afterwards it is the module's again. Cancel gives nothing.
TEST(DataModDialogs, ChooseFileToOpenGivesTheChosenFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/icon.png");
    QFile file(path);
    // The dialog accepts existing files, so an empty one is created before it is chosen.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget window;
    QFileDialog* dialog = DataModule::Shared().dlgOpen;
    QStringList filters;
    {
        // The answer has to be in place before ChooseFileToOpen, which does not return until the
        // dialog is closed. The filters are read while the dialog is shown, and the enclosing
        // block ends this answer before the cancelling one is set up.
        const TModalAnswer answer(TModalAnswer::Of<QFileDialog>([&](QFileDialog& shown) {
            EXPECT_EQ(&shown, dialog);
            filters = shown.nameFilters();
            ChooseInFileDialog(shown, path);
        }));
        EXPECT_EQ(DataModule::ChooseFileToOpen(&window, QStringLiteral("PNG images|*.png"), dir.path()),
                  path);
    }
    EXPECT_EQ(filters, QStringList{QStringLiteral("PNG images (*.png)")});
    // A QWidget deletes its children, so a dialog still belonging to the local window would be
    // destroyed with it and leave the shared module with a dangling pointer.
    EXPECT_EQ(dialog->parent(), &DataModule::Shared());
    const TModalAnswer cancel(TModalAnswer::Of<QFileDialog>([](QFileDialog& shown) { shown.reject(); }));
    EXPECT_EQ(DataModule::ChooseFileToOpen(&window, QStringLiteral("PNG images|*.png")), QString());
}

// The module's translator reads the section [TdataMod] through the
// program's manager, the dialogs by their names, when the language changes.
class DataModTranslation : public LanguageFolderTest {};

TEST_F(DataModTranslation, DialogsTranslatedFromTheModulesSection) {
    RegisterPolyglotWidgetAdapters();
    WriteFile(QStringLiteral("test.lng"),
              "[TdataMod]\ndlgOpen.Caption='Ouvrir un fichier'\nprintDialog.Caption='Imprimer'\n");
    DataModule::TdataMod module;
    EXPECT_EQ(module.polTr->Manager(), GetPolyglotManager());
    // The manager is exchanged before UseFolder, so that the language change made there reaches
    // this module's translator. The check above shows that a new module starts with the program's
    // manager.
    module.polTr->SetManager(&manager);
    UseFolder(QStringLiteral("test"));
    EXPECT_EQ(module.dlgOpen->windowTitle(), u"Ouvrir un fichier");
    EXPECT_EQ(module.printDialog->windowTitle(), u"Imprimer");
}

} // namespace
