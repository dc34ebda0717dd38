/*
 * Keeps one entry per added action in a vector, plus a hash from name to vector position, so
 * lookup goes by name while groups list in the order of adding. Both Add overloads end in the one
 * taking a QAction, which checks the name, takes ownership and lets Join wire the keys to the
 * window or the bound editor. Entries hold guarded pointers, so a deleted action reads as absent.
 */
#include "shell/ActionList.h"

#include "foundation/base/ovExceptions.h"

#include <QAction>
#include <QWidget>

TActionList::TActionList(QWidget& owner) : FOwner(owner) {}

QAction* TActionList::Add(const QString& name, const QString& text, TGroup group) {
    auto* action = new QAction(text, &FOwner);
    action->setObjectName(name);
    return Add(action, group);
}

QAction* TActionList::Add(QAction* action, TGroup group) {
    const QString name = action->objectName();
    // Find gives null for a deleted action, so its name can be used again: the hash then points at
    // the new entry, and the dead one stays in the vector, skipped by Group.
    if (name.isEmpty() || Find(name))
        throw ERangeError(QStringLiteral("Action '%1' listed twice or without a name").arg(name));
    if (action->parent() != &FOwner)
        action->setParent(&FOwner);
    FByName.insert(name, FEntries.size());
    // The hash took the size before this push, which is the new entry's index: 0 for the first
    // action, 1 for the second.
    FEntries.push_back({action, TGroup::Menu});
    Join(FEntries.back(), group);
    return action;
}

QAction* TActionList::Ensure(const char* name, const QString& text, TGroup group) {
    if (QAction* action = Find(name))
        return action;
    return Add(name, text, group);
}

const TActionList::TEntry* TActionList::Entry(const QString& name) const {
    const auto at = FByName.constFind(name);
    return at == FByName.cend() ? nullptr : &FEntries[*at];
}

QAction* TActionList::Find(const QString& name) const {
    const TEntry* entry = Entry(name);
    return entry ? entry->Action.data() : nullptr;
}

QAction* TActionList::Action(const QString& name) const {
    QAction* action = Find(name);
    if (!action)
        throw ERangeError(QStringLiteral("The main window has no action '%1'").arg(name));
    return action;
}

void TActionList::WrongClass(const char* name) {
    throw ERangeError(QStringLiteral("The main window's action '%1' is of another class").arg(QLatin1String(name)));
}

QList<QAction*> TActionList::Group(TGroup group) const {
    QList<QAction*> actions;
    for (const TEntry& entry : FEntries)
        if (entry.Group == group && entry.Action)
            actions << entry.Action.data();
    return actions;
}

void TActionList::Join(TEntry& entry, TGroup group) {
    entry.Group = group;
    QAction* action = entry.Action;
    switch (group) {
    case TGroup::Menu:
        break;
    case TGroup::Window:
        if (!FOwner.actions().contains(action))
            FOwner.addAction(action);
        break;
    case TGroup::Editor:
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (FEditor)
            FEditor->addAction(action);
        break;
    }
}

void TActionList::SetWindowShortcuts(const char* name, const QList<QKeySequence>& keys) {
    QAction* action = Action(name);
    action->setShortcuts(keys);
    // Action has already thrown if the name is unknown, so the iterator can be dereferenced.
    const auto at = FByName.constFind(QLatin1String(name));
    TEntry& entry = FEntries[*at];
    if (entry.Group != TGroup::Window)
        Join(entry, TGroup::Window);
}

void TActionList::AttachEditorKeys(QWidget* editor) {
    if (FEditor == editor)
        return;
    const QList<QAction*> actions = Group(TGroup::Editor);
    for (QAction* action : actions) {
        // The guarded pointer is null when the old editor was deleted, which leaves nothing to
        // detach. Editor actions added while no editor was bound get attached in this loop too.
        if (FEditor)
            FEditor->removeAction(action);
        if (editor)
            editor->addAction(action);
    }
    FEditor = editor;
}
