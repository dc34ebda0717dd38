/*
 * Keeps the installed dialog in one plain pointer, null at first and never deleted here.
 */
#include "bibleview/BibleOptionsDialog.h"

#include <utility>

namespace {

IBibleOptionsDialog* Dialog = nullptr;

} // namespace

IBibleOptionsDialog* SetBibleOptionsDialog(IBibleOptionsDialog* dialog) { return std::exchange(Dialog, dialog); }

IBibleOptionsDialog* BibleOptionsDialog() { return Dialog; }
