/*
 * Checks the common dialog base class and the small layout helpers that move or size controls. The
 * dialog tests cover which window owns a dialog, the font it gets on showing, and how its
 * placement and its clean-up survive every way of ending it. The main form is registered globally,
 * so a scope object sets and clears it around a test. The layout tests run tables of exact pixel
 * results against plain widgets that are never shown.
 */
#include "foundation/ui/ovForms.h"

#include "foundation/ini/TTntMemIniFile.h"
#include "tests/support/DialogEnds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

namespace {

// The main form registered for the length of a test.
class MainFormScope {
public:
    // Shown before it is registered, because its native window, which dialogs take as their owner,
    // exists from then on.
    MainFormScope() {
        form.show();
        SetApplicationMainForm(&form);
    }
    // The destructor's body runs before the member form is destroyed, so the global pointer never
    // refers to a dead widget.
    ~MainFormScope() { SetApplicationMainForm(nullptr); }
    QWidget form;
};

// A dialog whose design names another face, as three of the program's do.
class TfrmTahoma : public TOVForm {
public:
    using TOVForm::TOVForm;
    // Called by the test after construction, the way a form's own setup would set its font before
    // the dialog is first shown.
    void Design() {
        QFont f = font();
        f.setFamily(QStringLiteral("DejaVu Serif"));
        setFont(f);
    }
};

// A dialog that keeps its placement in the settings given and counts the
// clean-ups it was owed.
class TfrmKept : public TOVForm {
public:
    // The settings are held by reference and asked for later through the lambda, so they must
    // outlive the dialog. Passing false keeps any main form out of these tests.
    explicit TfrmKept(TTntCustomIniFile& settings) : TOVForm(nullptr, false) {
        auto* row = new QHBoxLayout(this);
        row->addWidget(new QLineEdit(this));
        row->addWidget(ok = new QPushButton(QStringLiteral("OK"), this));
        row->addWidget(cancel = new QPushButton(QStringLiteral("Cancel"), this));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        KeepPlacement([&settings] { return &settings; }, QStringLiteral("Kept"));
    }
    QPushButton *ok, *cancel;
    // A list instead of a single value, so that a clean-up that runs twice is noticed as well as
    // one with the wrong result.
    std::vector<int> endings;

protected:
    void FormEnding(int result) override { endings.push_back(result); }
};

// Shows the dialog first: windowHandle() is null until the native window has been created, and the
// owner is settled by the time it is visible.
QWindow* OwnerOf(QWidget& dialog) {
    dialog.show();
    return dialog.windowHandle()->transientParent();
}

} // namespace

// Ownership by the main form wins over a parent passed to the constructor. With false as the
// second argument the parent's window, if there is one, is the owner instead.
TEST(OVForm, OwnedByTheMainFormUnlessCreatedOtherwise) {
    MainFormScope main;
    QWidget other;
    other.show();

    TOVForm plain;
    EXPECT_TRUE(plain.OwnedByMainForm());
    EXPECT_EQ(OwnerOf(plain), main.form.windowHandle());

    TOVForm ownedByOther(&other);
    EXPECT_EQ(OwnerOf(ownedByOther), main.form.windowHandle());

    TOVForm notOwned(nullptr, false);
    EXPECT_FALSE(notOwned.OwnedByMainForm());
    EXPECT_NE(OwnerOf(notOwned), main.form.windowHandle());

    TOVForm keepsItsParentWindow(&other, false);
    EXPECT_EQ(OwnerOf(keepsItsParentWindow), other.windowHandle());
}

TEST(OVForm, WithoutAMainFormTheDialogStillOpens) {
    TOVForm dialog;
    dialog.show();
    EXPECT_TRUE(dialog.isVisible());
}

TEST(OVForm, ShowsTheDefaultFaceWhateverItsDesignSays) {
    TfrmTahoma dialog(nullptr, false);
    dialog.Design();
    // Makes sure the other face really was in force before showing; without this the check after
    // show() could pass for no reason.
    ASSERT_EQ(dialog.font().family(), QStringLiteral("DejaVu Serif"));
    dialog.show();
    EXPECT_EQ(dialog.font().family(), QApplication::font().family());
}

// Whichever way the dialog ends, it is where it was left when it shows
// again (also a new one of its kind), and its clean-up ran once.
TEST(OVForm, KeepsItsPlacementAndCleansUpWhicheverWayItEnds) {
    TTntMemIniFile settings{QString()};
    // Gives every way of ending its own rectangle, (40, 30, 420, 160) and then (60, 40, 450, 180),
    // so a placement left from the previous pass cannot satisfy the check.
    int moved = 0;
    for (const DialogEnds::TEnd& end : DialogEnds::All) {
        SCOPED_TRACE(end.Name);
        const QRect left(40 + 20 * moved, 30 + 10 * moved, 420 + 30 * moved, 160 + 20 * moved);
        ++moved;
        TfrmKept dialog(settings);
        dialog.show();
        dialog.setGeometry(left);
        DialogEnds::End(dialog, end.Way, dialog.ok, dialog.cancel);
        EXPECT_FALSE(dialog.isVisible());
        // The OK button is the one way that accepts; every other way, such as closing the window,
        // must report a rejection.
        const int result = end.Way == DialogEnds::TWay::OK ? QDialog::Accepted : QDialog::Rejected;
        EXPECT_EQ(dialog.endings, std::vector<int>{result});

        // A second dialog with the same settings and section shows that the place went through the
        // settings and was not just remembered by the first object.
        TfrmKept again(settings);
        again.show();
        EXPECT_EQ(again.geometry(), left);
        again.reject();
    }
    // Ended without showing: nothing of its place is written, the clean-up
    // still runs.
    TTntMemIniFile untouched{QString()};
    // A dialog that was never shown has no place chosen by the user, and writing one would
    // overwrite a good earlier entry with default numbers.
    TfrmKept hidden(untouched);
    hidden.reject();
    EXPECT_EQ(hidden.endings, std::vector<int>{QDialog::Rejected});
    EXPECT_FALSE(untouched.SectionExists(QStringLiteral("Kept")));
}

TEST(LayoutHelpers, EachMovesOrSizesOneControlOnly) {
    QWidget parent;
    parent.resize(300, 200);
    auto* anchor = new QWidget(&parent);
    auto* control = new QWidget(&parent);
    const QRect anchorAt(20, 30, 100, 25);
    // The anchor ends at x 120 and y 55. To its right there is a gap of 10, giving 130; below it a
    // gap of 6, giving 61; and to its left also 6, giving 20 - 6 - 50 = -36. Aligned right edges
    // give 120 - 50 = 70.
    const struct {
        const char* what;
        std::function<void()> apply;
        QRect expected;
    } cases[] = {
        {"PlaceRightOf", [&] { PlaceRightOf(anchor, control); }, QRect(130, 5, 50, 20)},
        {"PlaceAfterX", [&] { PlaceAfterX(77, control); }, QRect(87, 5, 50, 20)},
        {"PlaceLeftOf (control first)", [&] { PlaceLeftOf(control, anchor); }, QRect(-36, 5, 50, 20)},
        {"PlaceBelow", [&] { PlaceBelow(anchor, control); }, QRect(5, 61, 50, 20)},
        {"AlignRightEdges", [&] { AlignRightEdges(anchor, control); }, QRect(70, 5, 50, 20)},
        {"EnsureMinWidth grows", [&] { EnsureMinWidth(control, 80); }, QRect(5, 5, 80, 20)},
        {"EnsureMinWidth never shrinks", [&] { EnsureMinWidth(control, 30); }, QRect(5, 5, 50, 20)},
    };
    for (const auto& c : cases) {
        // Both widgets go back to their starting places, so no case builds on the one before it.
        anchor->setGeometry(anchorAt);
        control->setGeometry(5, 5, 50, 20);
        c.apply();
        EXPECT_EQ(control->geometry(), c.expected) << c.what;
        EXPECT_EQ(anchor->geometry(), anchorAt) << c.what;
    }
}

TEST(LayoutHelpers, FitWidthToParentPullsOnlyOverlongControlsInside) {
    QWidget parent;
    parent.resize(300, 200);
    auto* control = new QWidget(&parent);
    // The parent is 300 wide. 100 + 200 just fits and stays, while 100 + 201 goes over and becomes
    // 300 - 10 - 100 = 190. The left edge is kept, so a control starting at 250 is left with 40.
    const struct {
        int left, width, expectedWidth;
    } cases[] = {
        {100, 200, 200}, // ends exactly at the parent's edge
        {100, 150, 150},
        {100, 201, 190}, // one pixel beyond: ten inside afterwards
        {250, 400, 40},
    };
    for (const auto& c : cases) {
        control->setGeometry(c.left, 0, c.width, 20);
        FitWidthToParent(control);
        EXPECT_EQ(control->width(), c.expectedWidth) << c.left << "+" << c.width;
    }
    QWidget orphan;
    orphan.resize(500, 10);
    // Without a parent there is no edge to fit to, so the width must stay as it is.
    FitWidthToParent(&orphan);
    EXPECT_EQ(orphan.width(), 500);
}

TEST(LayoutHelpers, AutoSizeButtonFitsTheCaptionPlusTwenty) {
    QPushButton button(QStringLiteral("&Cancel"));
    // Measured without the "&", which marks the shortcut key and takes no room in the caption.
    const int fitted = button.fontMetrics().horizontalAdvance(QStringLiteral("Cancel")) + 20;
    EXPECT_EQ(ButtonContentWidth(&button) + 20, fitted);

    button.resize(300, 25);
    AutoSizeButton(&button, true);
    EXPECT_EQ(button.width(), 300); // grow only: never narrower
    AutoSizeButton(&button, false);
    EXPECT_EQ(button.width(), fitted);
    button.resize(10, 25);
    AutoSizeButton(&button, true);
    EXPECT_EQ(button.width(), fitted);

    QPixmap glyph(16, 16);
    glyph.fill(Qt::red);
    button.setIcon(QIcon(glyph));
    button.setIconSize(QSize(16, 16));
    // An icon adds its own width of 16 and a gap of 4. The 20 is taken off because
    // ButtonContentWidth leaves out the margin that AutoSizeButton adds.
    EXPECT_EQ(ButtonContentWidth(&button), fitted - 20 + 16 + 4);
}
