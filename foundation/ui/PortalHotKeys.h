#pragma once
// The desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts
// on the session bus) behind IGlobalHotKeys; made by MakePortalHotKeys.
//
// Whether the portal has the interface is asked first (its "version"),
// without waiting: until it answers the keys are only kept. The keys
// registered are bound together in one session of the portal: a moment
// after the set changes the session is made (CreateSession), and
// the keys are bound with the user's keys as their preferred triggers
// (BindShortcuts, "CTRL+SHIFT+L"); the desktop may ask the user and gives
// the triggers it chose. A later change closes the session and binds the
// new set in a new one, as each session binds once. The portal's Activated
// signal of a bound key of the session calls the handler. Requests are
// answered by the Response signal of their request object, whose path is
// known before the call (the bus name and the request's token).

#include "foundation/ui/GlobalHotKeys.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <memory>

class QDBusMessage;

class TPortalHotKeys final : public QObject, public IGlobalHotKeys {
    Q_OBJECT
public:
    // The fallback (none: nothing) takes the keys when the portal lacks
    // the interface.
    TPortalHotKeys(const QDBusConnection& bus, std::unique_ptr<IGlobalHotKeys> fallback);
    ~TPortalHotKeys() override;
    TPortalHotKeys(const TPortalHotKeys&) = delete;
    TPortalHotKeys& operator=(const TPortalHotKeys&) = delete;

    bool Register(int id, int key) override;
    void Unregister(int id) override;
    // False once the portal answered that it lacks the interface (and
    // there is no fallback that has keys).
    bool Available() const override;

private Q_SLOTS:
    void OnResponse(uint response, const QVariantMap& results);
    void OnActivated(const QDBusMessage& message);
    void OnSessionClosed(const QVariantMap& details);

private:
    enum class TStep { None, CreateSession, BindShortcuts };
    enum class TPortal { Unknown, Ready, Missing };

    // A moment after the set changed: the set bound anew.
    void ScheduleSync();
    void Sync();
    void CloseSession();
    // Calls the method; its options (the last argument) hold its token.
    void Request(TStep step, const QString& method, const QList<QVariant>& arguments);
    void ListenForResponse(const QString& path, bool on);
    // The request's end: the next step, or the next sync when the set
    // changed meanwhile.
    void Done();
    QString ShortcutId(int id) const;
    QString NewToken();

    QDBusConnection FBus;
    std::unique_ptr<IGlobalHotKeys> FFallback;
    TPortal FPortal = TPortal::Unknown;
    std::map<int, int> FKeys; // id -> key
    QString FSession;
    TStep FPending = TStep::None;
    QString FRequestPath;
    bool FChanged = false;
    bool FScheduled = false;
    int FTokens = 0;
};
