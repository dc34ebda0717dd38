/*
 * Gives the form translator access to QObjects by property and component name. PolyglotObjectOf
 * wraps an object; its Property asks the registered resolvers in order and then the Qt
 * meta-object, and returns a TPolyglotProperty whose functions do the writing later. The resolvers
 * and the hint wrapper live in one registry behind a mutex and are copied out before they are
 * called. Objects are held through QPointer, so one deleted in the meantime is skipped rather than
 * written to.
 */
#include "foundation/lang/PolyglotProperties.h"

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <mutex>
#include <vector>

namespace {

struct TRegistry {
    std::mutex lock;
    std::vector<TPolyglotPropertyResolver> resolvers;
    THintWrapper hintWrapper;
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

TPolyglotProperty FromMetaProperty(QObject* object, const QMetaProperty& meta) {
    TPolyglotProperty p;
    const QMetaType type = meta.metaType();
    // Tested before writability, because a key only passes through a nested object and does not
    // replace it. The pointer is read when Object is called, so the object current at that time is
    // used.
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        QPointer<QObject> owner(object);
        p.Kind = TPolyglotPropertyKind::Object;
        p.Object = [owner, meta]() -> std::unique_ptr<TPolyglotObject> {
            if (!owner)
                return nullptr;
            return PolyglotObjectOf(meta.read(owner).value<QObject*>());
        };
        return p;
    }
    // A read-only property comes back as Kind None, so the translator goes on to look for a
    // component of that name.
    if (!meta.isWritable())
        return p;
    QPointer<QObject> target(object);
    if (meta.isEnumType()) {
        p.Kind = TPolyglotPropertyKind::Enumeration;
        p.Write = [target, meta](const QVariant& value) {
            bool ok = false;
            const QByteArray name = value.toString().trimmed().toLatin1();
            const QMetaEnum e = meta.enumerator();
            // A flag type accepts several names joined by "|"; a plain enumeration accepts one. An
            // unknown name leaves ok false and the property unchanged.
            const int v = e.isFlag() ? e.keysToValue(name.constData(), &ok) : e.keyToValue(name.constData(), &ok);
            if (ok && target)
                meta.write(target, v);
        };
        return p;
    }
    switch (type.id()) {
    case QMetaType::Bool:
        // Booleans are the enumeration False, True.
        p.Kind = TPolyglotPropertyKind::Enumeration;
        p.Write = [target, meta](const QVariant& value) {
            const QString name = value.toString().trimmed();
            const bool isTrue = name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            if (target && (isTrue || name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0))
                meta.write(target, isTrue);
        };
        return p;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        p.Kind = TPolyglotPropertyKind::Integer;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        p.Kind = TPolyglotPropertyKind::Float;
        break;
    case QMetaType::QByteArray:
        p.Kind = TPolyglotPropertyKind::String;
        break;
    case QMetaType::QString:
        p.Kind = TPolyglotPropertyKind::WideString;
        break;
    case QMetaType::QStringList:
        p.Kind = TPolyglotPropertyKind::WideStrings;
        break;
    default:
        return p;
    }
    p.Write = [target, meta](const QVariant& value) {
        if (target)
            meta.write(target, value);
    };
    return p;
}

class TQObjectTarget : public TPolyglotObject {
public:
    explicit TQObjectTarget(QObject* object) : FObject(object) {}

    TPolyglotProperty Property(const QString& name) override {
        if (!FObject)
            return {};
        std::vector<TPolyglotPropertyResolver> resolvers;
        {
            auto& registry = Registry();
            std::lock_guard lock(registry.lock);
            // Copied so that resolvers run without the lock: std::mutex is not recursive, and a
            // resolver that came back to Property or WrapHint would block for good.
            resolvers = registry.resolvers;
        }
        for (const auto& resolve : resolvers) {
            TPolyglotProperty p = resolve(FObject, name);
            if (p.Kind != TPolyglotPropertyKind::None)
                return p;
        }
        const QMetaObject* meta = FObject->metaObject();
        // A scan by hand, because QMetaObject::indexOfProperty minds case. Inherited properties
        // have the lower indexes, so a base class wins between names that differ only in case.
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (QLatin1String(property.name()).compare(name, Qt::CaseInsensitive) == 0)
                return FromMetaProperty(FObject, property);
        }
        return {};
    }

    // Breadth first, so a direct child wins over a deeper namesake.
    QObject* Component(const QString& name) override {
        if (!FObject)
            return nullptr;
        QObjectList level = FObject->children();
        while (!level.isEmpty()) {
            QObjectList next;
            for (QObject* child : level) {
                // An empty name would match the first unnamed child; TranslateKey stops at an
                // empty segment before asking.
                if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
                    return child;
                next.append(child->children());
            }
            level = next;
        }
        return nullptr;
    }

private:
    QPointer<QObject> FObject;
};

} // namespace

std::unique_ptr<TPolyglotObject> PolyglotObjectOf(QObject* object) {
    if (!object)
        return nullptr;
    return std::make_unique<TQObjectTarget>(object);
}

void AddPolyglotPropertyResolver(TPolyglotPropertyResolver resolver) {
    auto& registry = Registry();
    std::lock_guard lock(registry.lock);
    // Order of registration is precedence: the first resolver that answers with a kind other than
    // None wins.
    registry.resolvers.push_back(std::move(resolver));
}

THintWrapper SetHintWrapper(THintWrapper wrapper) {
    auto& registry = Registry();
    std::lock_guard lock(registry.lock);
    return std::exchange(registry.hintWrapper, std::move(wrapper));
}

QString WrapHint(const QString& text) {
    THintWrapper wrapper;
    {
        auto& registry = Registry();
        std::lock_guard lock(registry.lock);
        // Called outside the lock as well, so a wrapper may itself call SetHintWrapper or
        // WrapHint.
        wrapper = registry.hintWrapper;
    }
    return wrapper ? wrapper(text) : text;
}
