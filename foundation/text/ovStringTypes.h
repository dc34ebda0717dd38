#pragma once
// A wide string in reference-counted object form, for places where only an
// object or an interface fits: the object slot of a string list, or an array
// of interfaces handed between parts of the program.

#include "foundation/base/TObject.h"

#include <QString>
#include <memory>
#include <vector>

class IWString {
public:
    virtual ~IWString() = default;
    virtual QString GetValue() const = 0;
    virtual void SetValue(const QString& value) = 0;
};

using IWStrings = std::vector<std::shared_ptr<IWString>>;

class IWStringImpl : public TObject, public IWString {
public:
    explicit IWStringImpl(QString value) : FValue(std::move(value)) {}
    QString GetValue() const override { return FValue; }
    void SetValue(const QString& value) override { FValue = value; }

private:
    QString FValue;
};

// A new object holding a copy of text; the caller owns it (a string list
// that owns its objects takes it with release()).
std::unique_ptr<IWStringImpl> NewIWString(const QString& text);

// The held text when obj is an IWStringImpl; otherwise the empty string.
QString IWStringValue(const TObject* obj);

void AddIWString(IWStrings& list, const QString& text);
