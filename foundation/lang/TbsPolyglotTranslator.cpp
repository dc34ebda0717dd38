/*
 * Keeps a translator's manager pointer and the manager's list in step under the core's manager
 * lock, and hands the parent object to the core for translation between two events.
 */
#include "foundation/lang/TbsPolyglotTranslator.h"

#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"

#include <mutex>

TbsPolyglotTranslator::TbsPolyglotTranslator(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("polTr"));
}

// Leaving the manager here keeps its list free of a pointer to a destroyed translator.
TbsPolyglotTranslator::~TbsPolyglotTranslator() {
    SetManager(nullptr);
}

void TbsPolyglotTranslator::SetManager(TbsPolyglotManager* manager) {
    if (manager == FManager)
        return;
    TbsCorePolyglot* core = GetCorePolyglot();
    // Stays empty when the core is already gone; the switch then goes on without a lock.
    std::unique_lock<std::recursive_mutex> lock;
    if (core)
        lock = std::unique_lock(core->ManagerLock());
    if (FManager)
        FManager->RemoveTranslator(this);
    FManager = manager;
    if (FManager)
        FManager->AddTranslator(this);
}

void TbsPolyglotTranslator::Translate() {
    if (BeforeTranslate)
        BeforeTranslate(*this);
    if (QObject* owner = parent(); owner && FManager)
        if (TbsCorePolyglot* core = GetCorePolyglot())
            core->TranslateComponent(owner);
    if (AfterTranslate)
        AfterTranslate(*this);
}
