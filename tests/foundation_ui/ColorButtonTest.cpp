/*
 * Drives the colour button through its menu actions, its palette and the colour dialog, and checks
 * the resulting colour, the order of the callbacks and the painted swatch. Events turns the
 * callbacks into one string, so that their order and number are compared together. RunOther
 * answers the modal dialog with a function. The dialog and the custom colours are shared by the
 * buttons, and one test expects both to be null at its start, so no earlier test in the same
 * process may open the dialog.
 */
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/CustomColorSet.h"
#include "foundation/ui/ovColorButton.h"
#include "tests/support/ModalAnswer.h"

#include <QColorDialog>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Records the button's events in order.
struct Events {
    // The callbacks keep the address of this object, so it must stay in place, uncopied, for as
    // long as the button can fire them.
    explicit Events(TOvColorButton& button) {
        button.OnChange = [this](TOvColorButton&) { log += "change "; };
        button.OnCustomColorsChanged = [this](TOvColorButton&) { log += "custom "; };
        button.OnPopuplateCustomColors = [this](TOvColorButton&) { log += "populate "; };
    }
    std::string log;
};

// Runs "Other..." with the user's answer given while the dialog is open.
void RunOther(TOvColorButton& button, const std::function<void(QColorDialog&)>& user) {
    // This has to be ready before the trigger, which stays inside the modal dialog until somebody
    // closes it.
    const TModalAnswer answer(TModalAnswer::Of<QColorDialog>(user));
    button.OtherItem()->trigger();
}

TEST(ColorButton, DefaultEntryAndPalette) {
    TOvColorButton button;
    Events events(button);
    button.SetColor(RGB(255, 0, 0));
    button.DefaultItem()->trigger(); // the default is no colour
    EXPECT_EQ(button.Color(), clNone);
    button.SetColorDefault(RGB(0, 0, 128));
    button.DefaultItem()->trigger();
    EXPECT_EQ(button.Color(), RGB(0, 0, 128));
    button.Palette()->PickCell(2, 2);
    EXPECT_EQ(button.Color(), RGB(153, 204, 0));
    // The three entries come from the two default picks and the palette pick. SetColor and
    // SetColorDefault report nothing.
    EXPECT_EQ(events.log, "change change change ");
    EXPECT_EQ(button.sizeHint(), QSize(33, 19));
}

TEST(ColorButton, OtherColourDialogIsSharedAndReportsWhatChanged) {
    TOvColorButton first, second;
    EXPECT_EQ(TOvColorButton::ColorDialog(), nullptr);
    EXPECT_EQ(TOvColorButton::CustomColorsAccess(), nullptr);

    Events events(first);
    first.SetColor(RGB(255, 0, 0));
    // The host fills the custom colours it keeps, as the dialog writes them.
    first.OnPopuplateCustomColors = [&](TOvColorButton&) {
        // This callback replaces the one Events installed, so it has to log the call itself.
        events.log += "populate ";
        TTntStringList& custom = *TOvColorButton::CustomColorsAccess();
        // Filling only an empty list keeps what the dialog stored in an earlier run.
        if (custom.IsEmpty())
            for (int i = 0; i < 16; ++i)
                custom.Add(QStringLiteral("Color") + QChar(u'A' + i) + QStringLiteral("=FFFFFF"));
    };

    RunOther(first, [](QColorDialog& d) {
        EXPECT_EQ(d.currentColor(), QColor(255, 0, 0));
        d.setCurrentColor(Qt::blue);
        d.reject();
    });
    EXPECT_EQ(first.Color(), RGB(255, 0, 0));
    EXPECT_EQ(events.log, "populate ");

    events.log.clear();
    RunOther(first, [](QColorDialog& d) {
        d.setCurrentColor(Qt::blue);
        d.accept();
    });
    EXPECT_EQ(first.Color(), RGB(0, 0, 255));
    EXPECT_EQ(events.log, "populate change ");

    events.log.clear();
    RunOther(first, [](QColorDialog& d) {
        QColorDialog::setCustomColor(3, QColor(0, 128, 255));
        d.accept();
    });
    // The user left the current colour alone here, yet accepting still reports a change, and it
    // does so before the custom colours.
    EXPECT_EQ(events.log, "populate change custom ");
    // Custom colour 3 is the fourth entry, ColorD. The value is written blue first: (0, 128, 255)
    // becomes FF, 80, 00.
    EXPECT_EQ(TOvColorButton::CustomColorsAccess()->Values(QStringLiteral("ColorD")), QStringLiteral("FF8000"));

    QColorDialog* shared = TOvColorButton::ColorDialog();
    RunOther(second, [&](QColorDialog& d) {
        EXPECT_EQ(&d, shared);
        d.reject();
    });
}

int CountPixels(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color.rgb();
    return count;
}

TEST(ColorButton, SwatchShowsTheColourOrAHatchForNone) {
    TOvColorButton button;
    button.resize(33, 19);
    const QColor shadow = button.palette().color(QPalette::Dark);

    button.SetColor(RGB(255, 0, 0));
    const QImage red = button.grab().toImage();
    EXPECT_GT(CountPixels(red, Qt::red), 40);

    button.SetColor(clNone);
    const QImage none = button.grab().toImage();
    EXPECT_EQ(CountPixels(none, Qt::red), 0);
    // The red picture may hold dark pixels of the frame too, so only the surplus over it counts as
    // hatch.
    EXPECT_GT(CountPixels(none, shadow), CountPixels(red, shadow) + 40);
}

} // namespace
