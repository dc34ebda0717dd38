#pragma once
// Every action the main window makes, found by its object name. The window
// owns the actions (they are its children, so findChild finds them too);
// the list indexes them and knows each one's group, which decides where its
// keys act: Window actions are held by the window, so their shortcuts work
// while they are in no visible menu; the book editor's actions lend their
// keys only to the editor they are aimed at, so Ctrl+C in a Bible view stays
// the view's.
//
// A name the list does not hold is a programming error: Action() throws
// ERangeError. Find() is for the few actions another part may not have made
// yet.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <vector>

class QAction;
class QWidget;

class TActionList {
public:
    enum class TGroup {
        Menu,   // reached through menus and toolbars
        Window, // keys that act anywhere in the window
        Editor, // keys that act only in the bound editor
    };

    explicit TActionList(QWidget& owner);
    TActionList(const TActionList&) = delete;
    TActionList& operator=(const TActionList&) = delete;

    // A new action of the window, named and in the group.
    QAction* Add(const QString& name, const QString& text, TGroup group = TGroup::Menu);
    QAction* Add(const char* name, const QString& text, TGroup group = TGroup::Menu) {
        return Add(QString::fromLatin1(name), text, group);
    }
    // An action made elsewhere (of a class of its own), already named; the
    // window becomes its owner. A second action of a name throws ERangeError.
    QAction* Add(QAction* action, TGroup group = TGroup::Menu);
    // The action of the name, made now when there is none.
    QAction* Ensure(const char* name, const QString& text, TGroup group = TGroup::Menu);

    // The action of the name; ERangeError when there is none.
    QAction* Action(const QString& name) const;
    QAction* Action(const char* name) const { return Action(QString::fromLatin1(name)); }
    // The action of the name as the class it was made of; ERangeError when
    // there is none or it is of another class.
    template <class A>
    A* As(const char* name) const {
        auto* action = dynamic_cast<A*>(Action(name));
        if (!action)
            WrongClass(name);
        return action;
    }
    // The action of the name, or none.
    QAction* Find(const QString& name) const;
    QAction* Find(const char* name) const { return Find(QString::fromLatin1(name)); }
    // The group's actions in the order they were added.
    QList<QAction*> Group(TGroup group) const;

    // The action's keys; it joins the Window group.
    void SetWindowShortcuts(const char* name, const QList<QKeySequence>& keys);
    // The Editor group's keys act in the editor (none: nowhere) and no
    // longer in the one before.
    void AttachEditorKeys(QWidget* editor);
    QWidget* EditorKeysHolder() const { return FEditor; }

private:
    struct TEntry {
        QPointer<QAction> Action;
        TGroup Group;
    };
    [[noreturn]] static void WrongClass(const char* name);
    void Join(TEntry& entry, TGroup group);
    const TEntry* Entry(const QString& name) const;

    QWidget& FOwner;
    std::vector<TEntry> FEntries;
    QHash<QString, size_t> FByName;
    QPointer<QWidget> FEditor;
};
