/*
 * Wraps, reads and lists strings as objects; the run-time cast turns null or another object type
 * into the empty string.
 */
#include "foundation/text/ovStringTypes.h"

std::unique_ptr<IWStringImpl> NewIWString(const QString& text) {
    return std::make_unique<IWStringImpl>(text);
}

QString IWStringValue(const TObject* obj) {
    const auto* value = dynamic_cast<const IWStringImpl*>(obj);
    return value ? value->GetValue() : QString();
}

void AddIWString(IWStrings& list, const QString& text) {
    list.push_back(std::make_shared<IWStringImpl>(text));
}
