#pragma once
// The translator a form carries (objectName "polTr", the form as its
// parent): Translate applies the language file's section named after the
// form's class to the form. Every form, in its constructor, sets the
// translator's manager to the program's manager and calls Translate; the
// manager calls it again after every change of language.

#include "foundation/lang/TbsPolyglotManager.h"

#include <QObject>
#include <functional>

class TbsPolyglotTranslator : public QObject, public IPolyglotTranslator {
public:
    using TNotifyEvent = std::function<void(TbsPolyglotTranslator& sender)>;

    // The owner is the form (frame, data module) the translator translates.
    explicit TbsPolyglotTranslator(QObject* owner);
    ~TbsPolyglotTranslator() override;

    TbsPolyglotManager* Manager() const { return FManager; }
    // Leaves the old manager and joins the new one (none: joins nothing).
    void SetManager(TbsPolyglotManager* manager) override;

    // BeforeTranslate; the owner translated when there are an owner and a
    // manager; AfterTranslate in any case. Forms re-arrange their controls
    // after translated captions in AfterTranslate.
    void Translate() override;

    TNotifyEvent BeforeTranslate;
    TNotifyEvent AfterTranslate;

private:
    TbsPolyglotManager* FManager = nullptr;
};
