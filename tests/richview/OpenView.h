#pragma once
// The view's own tests look under its interface, at the text edit it is
// built on: the caret's place, the hover selections, its text document.

#include <QTextEdit>

template <class TView>
class TOpenView : public TView {
public:
    using TView::TextEdit;
};
