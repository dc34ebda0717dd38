/*
 * Covers the font combo box from its plain functions up to the shown widget. Table tests check
 * completion, typing keys, popup size and list placement with bare values. The FontCombo fixture
 * types, clicks and moves the focus in an active window and collects the reported fonts in one
 * list. Its tests rely on the box remembering the text it had when the focus came in, which
 * decides what is restored and what counts as changed. One further test attaches the list delegate
 * to a plain QComboBox and opens it.
 */
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/ovFontUtils.h"
#include "foundation/ui/ovSpTbxFontCombo.h"
#include "foundation/ui/ovSpTbxFontComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TTntStringList List(std::initializer_list<const char*> names) {
    TTntStringList list;
    for (const char* name : names)
        list.Add(QString::fromUtf8(name));
    return list;
}

QStringList Q(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* name : names)
        out << QString::fromUtf8(name);
    return out;
}

// Gives the same type that Q builds, so that whole lists can be compared in one check.
QStringList Strings(const TTntStringList& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list[i];
    return out;
}

// An item matches when it begins with the typed text in any case, and the shortest match wins.
// "ari" fits items 2, 3 and 4 with 16, 11 and 5 characters, so the answer is 4. Text longer than
// an item does not match it, and no match gives -1.
TEST(FontComboBox, CompletionIsTheShortestMatchingItem) {
    const TTntStringList items =
        List({"Times New Roman", "Qwertyuiopasdfg", "Arial Unicode MS", "arial black", "Arial", "Qwer", "Abc1", "abc2"});
    struct Case {
        const char* typed;
        int index;
    } cases[] = {
        {"qw", 5},    // 4 characters beat 15
        {"ari", 4},   // "Arial"
        {"ARIAL", 4}, // as long as the typed text: at once
        {"arial b", 3},
        {"ab", 6},    // equally short: the first
        {"zz", -1},
        {"Arial Unicode MS and more", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontCompletionIndex(items, QString::fromUtf8(c.typed)), c.index) << c.typed;
}

// The key's text alone cannot decide: Left and Right have none and count as typing, while
// Backspace, Delete and Return carry a control character and do not.
TEST(FontComboBox, TypingKeys) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool typing;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", true},
        {Qt::Key_5, Qt::NoModifier, "5", true},
        {Qt::Key_Space, Qt::NoModifier, " ", true},
        {Qt::Key_Left, Qt::NoModifier, "", true},
        {Qt::Key_Right, Qt::NoModifier, "", true},
        {Qt::Key_Plus, Qt::KeypadModifier, "+", true},
        {Qt::Key_Period, Qt::NoModifier, ".", true},
        {Qt::Key_Eacute, Qt::NoModifier, "\xc3\xa9", true},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", false},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", false},
        {Qt::Key_Up, Qt::NoModifier, "", false},
        {Qt::Key_Home, Qt::NoModifier, "", false},
        {Qt::Key_Return, Qt::NoModifier, "\r", false},
        {Qt::Key_Shift, Qt::ShiftModifier, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTypingKey(c.key, c.modifiers, QString::fromUtf8(c.text)), c.typing) << c.key;
}

// The height may reach half the work area less the control's height and 5: 600 / 2 - 21 - 5 = 274.
// The width limit in the last case is 1280 / 2 - 5 = 635. The work area's position, 1920 there,
// plays no part in the size.
TEST(FontComboBox, PopupSizeLimits) {
    struct Case {
        QSize wanted;
        QRect workArea;
        int controlHeight;
        QSize size;
    } cases[] = {
        {{300, 450}, {0, 0, 1920, 1040}, 21, {300, 450}},
        {{300, 450}, {0, 0, 800, 600}, 21, {300, 274}},
        {{700, 200}, {1920, 0, 1280, 1024}, 30, {635, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontPopupSize(c.wanted, c.workArea, c.controlHeight), c.size);
}

// A shown window with the combo box and a second field to leave it for.
class FontCombo : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        combo = new TSpTbxFontComboBox(&window);
        other = new QLineEdit(&window);
        layout->addWidget(combo);
        layout->addWidget(other);
        combo->SetRecentFonts(List({"Alpha Font", "Beta Font"}));
        combo->OnFontChanged = [this](TSpTbxFontComboBox&, const QString& font) { changed << font; };
        window.show();
        QApplication::setActiveWindow(&window);
        // Widgets get the keyboard focus only in the active window, and the tests depend on the
        // focus entering and leaving the box.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Enters the field anew with the text in it.
    void Enter(const QString& text) {
        // The focus has to be elsewhere first, or setFocus would be no new entry. The text is set
        // before the entry because the box remembers it at that moment.
        other->setFocus();
        combo->setText(text);
        combo->setFocus();
    }

    // Puts a font at the front of the recent ones, as a choice by the user would, but without
    // OnFontChanged.
    void Choose(const QString& name) {
        combo->setText(name);
        combo->AddRecentFont(name);
    }

    // Owns both fields below as child widgets, so they need no deletion.
    QWidget window;
    TSpTbxFontComboBox* combo = nullptr;
    QLineEdit* other = nullptr;
    // The fonts OnFontChanged reported, in order.
    QStringList changed;
};

TEST_F(FontCombo, RecentFontsStayUniqueAndAtMostTen) {
    EXPECT_EQ(Strings(combo->GetRecentFonts()), Q({"Alpha Font", "Beta Font"}));
    EXPECT_EQ(combo->Items()[0], QStringLiteral("Alpha Font"));
    // The recent fonts stand at the top of the items and are marked by a TRecentFontStub object.
    // With two of them, item 2 is the first ordinary font.
    EXPECT_TRUE(dynamic_cast<TRecentFontStub*>(combo->Items().Objects(1)));
    EXPECT_FALSE(dynamic_cast<TRecentFontStub*>(combo->Items().Objects(2)));

    Choose(QStringLiteral("A"));
    Choose(QStringLiteral("B"));
    Choose(QStringLiteral("A"));
    // Choosing A again moves it to the front and leaves no second A behind.
    EXPECT_EQ(Strings(combo->GetRecentFonts()).mid(0, 3), Q({"A", "B", "Alpha Font"}));

    // Eleven choices overfill the ten places: Font 10 ends up first, Font 1 last, and Font 0 is
    // pushed out with the older names.
    for (int i = 0; i < 11; ++i)
        Choose(QStringLiteral("Font %1").arg(i));
    const QStringList recent = Strings(combo->GetRecentFonts());
    EXPECT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), QStringLiteral("Font 10"));
    EXPECT_EQ(recent.last(), QStringLiteral("Font 1"));
    // Eleven items reach one past the ten recent ones, so a stale copy just below them would be
    // counted too.
    EXPECT_EQ(Strings(combo->Items()).mid(0, 11).count(QStringLiteral("Font 10")), 1);

    combo->setText(QString());
    TTntStringList fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.Add(QStringLiteral("Face %1").arg(i));
    combo->SetRecentFonts(fifteen);
    // SetRecentFonts has a higher limit than AddRecentFont: of 15 names 14 stay, as items 0 to 13,
    // and item 14 is an ordinary font.
    EXPECT_EQ(combo->GetRecentFonts().Count(), 14);
    EXPECT_EQ(combo->Items()[13], QStringLiteral("Face 13"));
    EXPECT_FALSE(dynamic_cast<TRecentFontStub*>(combo->Items().Objects(14)));
}

TEST_F(FontCombo, TypingCompletesAndDeletingDoesNot) {
    combo->SetRecentFonts(List({"Qwertyuiopasdfg", "Qwer"}));
    Enter(QString());
    QTest::keyClicks(combo, QStringLiteral("qw"));
    EXPECT_EQ(combo->text(), QStringLiteral("Qwer"));
    // The added "er" is selected from position 2 on, so the next typed character replaces it. The
    // text also takes over the item's capital Q.
    EXPECT_EQ(combo->selectionStart(), 2);
    EXPECT_EQ(combo->selectedText(), QStringLiteral("er"));
    EXPECT_EQ(combo->List()->currentIndex().row(), 1);

    // Backspace removes the selected "er" and must not complete again, or the user could never
    // shorten the text.
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->text(), QStringLiteral("Qw"));
    QTest::keyClick(combo, Qt::Key_E);
    EXPECT_EQ(combo->text(), QStringLiteral("Qwer"));
}

TEST_F(FontCombo, EnterReportsOnlyAChangedFont) {
    Enter(QStringLiteral("Alpha Font"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(changed.isEmpty());

    // The box still remembers Alpha Font from its entry, so Enter now finds a different font and
    // reports it.
    combo->setText(QStringLiteral("Beta Font"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(changed, Q({"Beta Font"}));
    EXPECT_EQ(combo->GetRecentFonts()[0], QStringLiteral("Beta Font"));
    EXPECT_FALSE(combo->hasSelectedText());
}

TEST_F(FontCombo, UnknownNamesAndEscapeRestoreTheEnteredText) {
    Enter(QStringLiteral("Alpha Font"));
    combo->setText(QStringLiteral("No such font"));
    // Leaving the field checks the name against the list, and an unlisted one gives way to the
    // remembered text.
    other->setFocus();
    EXPECT_EQ(combo->text(), QStringLiteral("Alpha Font"));

    combo->setFocus();
    combo->setText(QStringLiteral("Beta"));
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(combo->text(), QStringLiteral("Alpha Font"));

    combo->setText(QStringLiteral("  beta font "));
    other->setFocus(); // a listed name (any case, blanks around) stays
    EXPECT_EQ(combo->text(), QStringLiteral("  beta font "));
    // Neither restoring the text nor leaving with a listed name is a choice, so nothing has been
    // reported.
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(FontCombo, ClickInTheListChoosesEvenTheSameFont) {
    Enter(QStringLiteral("Beta Font"));
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_TRUE(combo->PopupVisible());
    EXPECT_EQ(combo->List()->currentIndex().row(), 1);
    QListView* list = combo->List();
    // An item view takes mouse events on its viewport, and visualRect is given in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->currentIndex()).center());
    EXPECT_FALSE(combo->PopupVisible());
    // Enter would stay silent for an unchanged font, but a click in the list reports it.
    EXPECT_EQ(changed, Q({"Beta Font"}));
    EXPECT_EQ(combo->GetRecentFonts()[0], QStringLiteral("Beta Font"));
}

TEST_F(FontCombo, TypingGoesOnWhileTheListIsOpen) {
    Enter(QString());
    combo->OpenPopup();
    QListView* list = combo->List();
    // The keys go to the list, which must hand them on to the text field and follow the completion
    // with its current row.
    QTest::keyClicks(list, QStringLiteral("bet"));
    EXPECT_EQ(combo->text(), QStringLiteral("Beta Font"));
    EXPECT_EQ(list->currentIndex().row(), 1);
    // Up moves from row 1 to row 0, Alpha Font, and Return chooses that one.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(changed, Q({"Alpha Font"}));
}

TEST_F(FontCombo, PopupKeepsTheSizeTheUserGaveIt) {
    combo->OpenPopup();
    QWidget* popup = combo->List()->window();
    EXPECT_EQ(popup->size(), FontPopupSize({300, 450}, combo->screen()->availableGeometry(), combo->height()));
    // Resizes the window as the user would. ClosePopup then takes the size over for the next
    // opening.
    popup->resize(350, 200);
    combo->ClosePopup();
    EXPECT_EQ(combo->PopupWidth(), 350);
    EXPECT_EQ(combo->PopupHeight(), 200);
    combo->OpenPopup();
    EXPECT_EQ(popup->size(), QSize(350, 200));
    combo->SetPopupHeight(5000);
    combo->ClosePopup();
    // Closing has just stored the window's own size, so the height is set once more while the
    // popup is closed.
    combo->SetPopupHeight(5000);
    combo->OpenPopup();
    EXPECT_EQ(popup->height(), combo->screen()->availableGeometry().height() / 2 - combo->height() - 5);
}

} // namespace

namespace {

TEST(FontListDelegate, DroppedListIsFilledWideAndOnScreen) {
    QComboBox combo;
    combo.addItem(QStringLiteral("DejaVu Sans"));
    TDelegate* delegate = AttachComboDelegate(&combo);
    const QRect screen = combo.screen()->geometry();
    // The box sits 100 pixels from the right edge, so a list at least 400 wide must be moved left
    // to fit.
    combo.setGeometry(screen.right() - 100, 10, 90, 24);
    combo.show();
    EXPECT_FALSE(delegate->FontsLoaded());

    combo.showPopup();
    EXPECT_TRUE(delegate->FontsLoaded());
    EXPECT_FALSE(delegate->FirstDropDown());
    // The program's font list (English names where the system's are not
    // plain ASCII), so that a pick passes the store's font check.
    QStringList fonts;
    for (int i = 0; i < FontUtils::GetFontNames().Count(); ++i)
        if (FontUtils::GetFontNames()[i] != QLatin1String("Default"))
            fonts << FontUtils::GetFontNames()[i];
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    EXPECT_EQ(entries, fonts);
    // The refill must not lose the selected font.
    EXPECT_EQ(combo.currentText(), QStringLiteral("DejaVu Sans"));
    QTest::qWait(10); // the list opens once more, measured for the fonts
    const QRect list = combo.view()->window()->geometry();
    EXPECT_TRUE(combo.view()->isVisible());
    EXPECT_GE(list.width(), 400);
    EXPECT_LE(list.right(), screen.right());
}

// The list is moved only if its right side sticks out: 1000 + 400 passes 1280 by 120, so it starts
// at 880. At 880 it just touches the edge and stays.
TEST(FontListDelegate, KeepsTheListInsideTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        QRect list, result;
    } cases[] = {
        {{1000, 50, 400, 300}, {880, 50, 400, 300}},
        {{100, 50, 400, 300}, {100, 50, 400, 300}},
        {{880, 50, 400, 300}, {880, 50, 400, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepDroppedListOnScreen(c.list, screen), c.result);
}

} // namespace
