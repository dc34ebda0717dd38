#pragma once
// The program's rich-text editor: tells, after its document has been
// cleared, whoever set OnAfterClear (the reading-plan page lets go of its
// drawing state then).

#include "platform/richview/TRichViewEdit.h"

class TRichViewEditEx : public TRichViewEdit {
    Q_OBJECT
public:
    explicit TRichViewEditEx(QWidget* parent = nullptr);

    void Clear() override;

    const TRVNotifyEvent& OnAfterClear() const { return FOnAfterClear; }
    void SetOnAfterClear(TRVNotifyEvent handler) { FOnAfterClear = std::move(handler); }

private:
    TRVNotifyEvent FOnAfterClear;
};
