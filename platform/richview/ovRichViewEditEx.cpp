#include "platform/richview/ovRichViewEditEx.h"

TRichViewEditEx::TRichViewEditEx(QWidget* parent) : TRichViewEdit(parent) {}

void TRichViewEditEx::Clear() {
    TRichViewEdit::Clear();
    if (FOnAfterClear)
        FOnAfterClear(this);
}
