#pragma once
// Inside the docking library: which form a widget belongs to.

class QWidget;

// Whether the widget is part of the form itself, not of a view inside one
// of its dockable panels.
bool BelongsToForm(const QWidget* form, const QWidget* widget);
