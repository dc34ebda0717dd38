// The page margins dialog over a book view's reader.

#include "bookview/BookViewSettings.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmBookMargins.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "foundation/program/ovGlobals.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/support/DialogEnds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Each test starts with the dialog already open over a view of its own. The view hands out the
// dialog, and the same one is used each time the action is triggered.
class MarginsDialogTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        OpenModules({});
        view = std::make_unique<TFmBookView>();
        // Set before the dialog opens, because it takes its values from the reader then. The four
        // numbers differ, so a mixed-up side shows.
        view->reader->SetMargins(7, 8, 9, 10);
        view->cmdReaderMargins->trigger();
        dialog = view->MarginsDialog();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        // The view goes before the base class takes its surroundings down. The dialog pointer must
        // not be used after this.
        view.reset();
        BookViewFixture::TearDown();
    }
    // The rectangle is only a holder for four numbers. setCoords stores them as given, whereas the
    // QRect constructor would take the last two as width and height.
    QRect Margins() const {
        QRect r;
        r.setCoords(view->reader->LeftMargin(), view->reader->TopMargin(), view->reader->RightMargin(),
                    view->reader->BottomMargin());
        return r;
    }
    static QRect Coords(int l, int t, int r, int b) {
        QRect rect;
        rect.setCoords(l, t, r, b);
        return rect;
    }

    std::unique_ptr<TFmBookView> view;
    TfrmBookMargins* dialog = nullptr;
};

TEST_F(MarginsDialogTest, EqualValuesMirrorAndCancelRestores) {
    EXPECT_EQ(dialog->spnTop->value(), 8);
    // Ticking the box is saved at once. It evens out no pair by itself: after the top edit, left
    // and right are still 7 and 9, and they meet only when one of them is edited.
    dialog->chkEqual->setChecked(true);
    EXPECT_TRUE(Config::Read(BookViewSettings::kMarginsEqual));
    dialog->spnTop->setValue(12);
    EXPECT_EQ(dialog->spnBottom->value(), 12);
    EXPECT_EQ(Margins(), Coords(7, 12, 9, 12));
    dialog->spnRight->setValue(3);
    EXPECT_EQ(Margins(), Coords(3, 12, 3, 12));
    dialog->reject();
    EXPECT_EQ(Margins(), Coords(7, 8, 9, 10));

    // Without equal values each edit stands alone; OK keeps the margins.
    view->cmdReaderMargins->trigger();
    // The box was ticked and saved above, so it is cleared before single edits are tried.
    dialog->chkEqual->setChecked(false);
    dialog->spnLeft->setValue(20);
    EXPECT_EQ(Margins(), Coords(20, 8, 9, 10));
    dialog->cmdOK->click();
    EXPECT_EQ(Margins(), Coords(20, 8, 9, 10));
}

// Moved, the dialog keeps its place whichever way it ends.
TEST_F(MarginsDialogTest, KeepsItsPlaceWhicheverWayItEnds) {
    int moved = 0;
    for (const DialogEnds::TEnd& end : DialogEnds::All) {
        SCOPED_TRACE(end.Name);
        view->cmdReaderMargins->trigger();
        ASSERT_TRUE(dialog->isVisible());
        // Each ending gets its own spot, (30, 20), then (50, 30) and so on, so a placement saved
        // in an earlier round cannot pass for this one.
        dialog->move(30 + 20 * moved, 20 + 10 * moved);
        ++moved;
        const QRect placed(dialog->pos(), dialog->size());
        DialogEnds::End(*dialog, end.Way, dialog->cmdOK, dialog->cmdCancel);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(DialogEnds::SavedPlacement(*GetConfigIni(), u"BookMargins"_qs), placed);
    }
}

TEST_F(MarginsDialogTest, WheelStepsTheEditUnderThePointerByOne) {
    dialog->chkEqual->setChecked(false);
    dialog->show();
    const QPoint centre = dialog->spnLeft->mapToGlobal(dialog->spnLeft->rect().center());
    // The wheel reaches the spin edit's text box first, as under the pointer.
    QWidget* box = dialog->spnLeft->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    // Only the sign of the delta counts: 240 is two notches but still one step. From 7 the edit
    // goes 8, 9, 8, 9, which is the margin checked below.
    for (const int delta : {120, 120, -120, 240}) {
        const int before = dialog->spnLeft->value();
        QWheelEvent wheel(QPointF(box->mapFromGlobal(centre)), QPointF(centre), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        EXPECT_EQ(dialog->spnLeft->value(), before + (delta > 0 ? 1 : -1)) << delta;
    }
    EXPECT_EQ(view->reader->LeftMargin(), 9);
    // There is no spin edit at the dialog's corner, so the wheel is reported as not used.
    EXPECT_FALSE(dialog->WheelAt(dialog->mapToGlobal(QPoint(1, 1)), 120));
}

TEST_F(MarginsDialogTest, ResetDefaults) {
    dialog->lblDefaultsClick();
    EXPECT_EQ(Margins(), Coords(5, 5, 5, 0));
    EXPECT_EQ(dialog->spnBottom->value(), 0);
}

} // namespace
