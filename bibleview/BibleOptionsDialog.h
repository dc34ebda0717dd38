#pragma once
// The Bible view options dialog as the views call it: shown modally for a
// view's settings section, on the page the caller asks for. The preferences
// subsystem installs the real dialog; until it does, the views ask nothing
// of it.

#include <QString>

// The pages a caller may open the dialog on.
enum class TBibleOptionsPage {
    Default,            // the page it was left on
    InlineCommentaries, // the commentaries shown inline
    LookupDictionaries, // the dictionaries of the hover look-ups
};

class IBibleOptionsDialog {
public:
    virtual ~IBibleOptionsDialog() = default;
    // Shows the dialog modally for the section; answers whether the user
    // accepted it.
    virtual bool Show(const QString& section, TBibleOptionsPage page) = 0;
};

// The dialog the views use; none until one is installed. Returns the
// previous one (for TScopedHook).
IBibleOptionsDialog* SetBibleOptionsDialog(IBibleOptionsDialog* dialog);
IBibleOptionsDialog* BibleOptionsDialog();
