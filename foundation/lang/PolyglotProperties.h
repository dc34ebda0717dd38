#pragma once
// What the form translator sets. A key such as "cmdOK.Caption" or
// "vt.Header.Columns.(0).Text" walks from the form through its components
// (QObjects found by objectName) into properties. A property is a Qt
// property of the object (its name compared without regard to case) or an
// adapter: the names the language files use that Qt spells otherwise
// ("Caption", "Hint", "Items", "Header", ...) are supplied by resolvers that
// the widget layer registers; resolvers are asked before Qt's properties.

#include <QString>
#include <functional>
#include <memory>

class QObject;
class QVariant;
class TPolyglotObject;

enum class TPolyglotPropertyKind {
    None,        // no such property: the key is ignored
    Integer,     // Write gets an int
    Enumeration, // Write gets the value's name as a QString
    Float,       // Write gets a double
    String,      // 8-bit text: Write gets a QByteArray
    WideString,  // Write gets a QString
    WideStrings, // a list of texts: Write gets a QStringList
    Collection,  // numbered items: Count and Item
    Object,      // a nested object: Object
};

struct TPolyglotProperty {
    TPolyglotPropertyKind Kind = TPolyglotPropertyKind::None;
    std::function<void(const QVariant&)> Write;
    std::function<int()> Count;
    std::function<std::unique_ptr<TPolyglotObject>(int)> Item;
    std::function<std::unique_ptr<TPolyglotObject>()> Object;
};

// Anything a key walks into.
class TPolyglotObject {
public:
    virtual ~TPolyglotObject() = default;
    virtual TPolyglotProperty Property(const QString& name) = 0;
    // The component of that name that the key continues in; none by default.
    virtual QObject* Component(const QString& /*name*/) { return nullptr; }
};

// A QObject as the translator sees it: resolvers first, then Qt properties;
// its components are its descendants, the nearest of that objectName
// (without regard to case) first.
std::unique_ptr<TPolyglotObject> PolyglotObjectOf(QObject* object);

// A resolver answers for the properties it knows and gives Kind None for
// the rest. Registered once at start-up, before any form is translated.
using TPolyglotPropertyResolver = std::function<TPolyglotProperty(QObject* object, const QString& name)>;
void AddPolyglotPropertyResolver(TPolyglotPropertyResolver resolver);

// Hints (keys ending in ".hint") are wrapped into lines that fit the hint
// window; the widget layer installs the wrapper that measures them. The
// default leaves the text as it is. Returns the previous wrapper.
using THintWrapper = std::function<QString(const QString&)>;
THintWrapper SetHintWrapper(THintWrapper wrapper);
QString WrapHint(const QString& text);
