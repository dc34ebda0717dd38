/*
 * Checks how a list of named actions over one window finds them, refuses misuse and hands out
 * their shortcut keys. Actions are stored under their object names, and a strict lookup throws
 * where Find gives null. Keys of the window group go on the window itself, while those of the
 * editor group follow whichever editor was bound last.
 */
#include "foundation/base/ovExceptions.h"
#include "shell/ActionList.h"

#include <QAction>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TGroup = TActionList::TGroup;

// Adds nothing to QAction; it is only a class that the plain action stored under "actExit" is not.
class TOtherAction : public QAction {
public:
    using QAction::QAction;
};

TEST(ActionList, AnUnknownOrRepeatedNameIsAnError) {
    QWidget window;
    TActionList actions(window);
    QAction* exit = actions.Add("actExit", u"E&xit"_s);
    EXPECT_EQ(actions.Action("actExit"), exit);
    EXPECT_EQ(exit->parent(), &window);
    EXPECT_EQ(window.findChild<QAction*>(u"actExit"_s), exit) << "found by object name as well";
    EXPECT_THROW(actions.Action("actExitt"), ERangeError);
    EXPECT_EQ(actions.Find("actExitt"), nullptr);
    EXPECT_THROW(actions.Add("actExit", u"again"_s), ERangeError);
    // The window is the parent of the refused action, so it still gets deleted.
    EXPECT_THROW(actions.Add(new QAction(&window)), ERangeError) << "no name";
    EXPECT_THROW(actions.As<TOtherAction>("actExit"), ERangeError) << "of another class";
    EXPECT_EQ(actions.Ensure("actExit", u"other"_s), exit);

    delete exit;
    EXPECT_THROW(actions.Action("actExit"), ERangeError) << "an action that went is no longer found";
}

TEST(ActionList, WindowKeysActAnywhereAndEditorKeysOnlyInTheBoundEditor) {
    QWidget window;
    auto* first = new QWidget(&window);
    auto* second = new QWidget(&window);
    TActionList actions(window);
    QAction* copy = actions.Add("rvActionCopy", u"Copy"_s, TGroup::Editor);
    QAction* search = actions.Add("actSearch", u"Search"_s);
    EXPECT_EQ(copy->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    EXPECT_FALSE(window.actions().contains(search));

    // Qt fires a shortcut only for an action added to some widget, so giving the keys also has to
    // put the action on the window.
    actions.SetWindowShortcuts("actSearch", {QKeySequence(Qt::Key_F3)});
    EXPECT_TRUE(window.actions().contains(search));
    EXPECT_EQ(actions.Group(TGroup::Window), QList<QAction*>{search});
    EXPECT_EQ(search->shortcut(), QKeySequence(Qt::Key_F3));

    actions.AttachEditorKeys(first);
    EXPECT_TRUE(first->actions().contains(copy));
    actions.AttachEditorKeys(second);
    EXPECT_FALSE(first->actions().contains(copy)) << "the editor before gives the keys back";
    EXPECT_TRUE(second->actions().contains(copy));
    QAction* paste = actions.Add("rvActionPaste", u"Paste"_s, TGroup::Editor);
    EXPECT_TRUE(second->actions().contains(paste)) << "one made later joins the bound editor";
    actions.AttachEditorKeys(nullptr);
    EXPECT_TRUE(second->actions().isEmpty());
    EXPECT_EQ(actions.EditorKeysHolder(), nullptr);
}

} // namespace
