#include "platform/richview/ovRichViewEditEx.h"

TRichViewEditEx::TRichViewEditEx(QWidget* parent) : TRichViewEdit(parent) {}

void TRichViewEditEx::Clear() {
    TRichViewEdit::Clear();
    // A copy: the handler may put another one in while it runs.
    if (const TRVNotifyEvent handler = FOnAfterClear)
        handler(this);
}
