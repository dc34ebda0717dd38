/*
 * Keeps a set of wanted global hot keys and binds it through a chain of session bus calls, none of
 * which waits for its answer. Register and Unregister edit FKeys and schedule Sync, which asks for
 * a session; OnResponse follows with the binding, and Done starts over if the set changed on the
 * way. FPending and FRequestPath describe the one request in flight, and FSession the session
 * whose activations count. When the version query fails, the kept keys and the later calls go to
 * the fallback. MakePortalHotKeys decides beforehand whether the portal is tried at all.
 */
#include "foundation/ui/PortalHotKeys.h"

#include "foundation/system/DebugLog.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// One shortcut as the portal takes and gives it: (sa{sv}).
struct TPortalShortcut {
    QString Id;
    QVariantMap Options;
};

// Fields are written in the order the reading operator takes them. Qt also runs this operator at
// registration to work out the D-Bus signature, so a change of fields changes what is announced on
// the bus.
QDBusArgument& operator<<(QDBusArgument& argument, const TPortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.Id << shortcut.Options;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TPortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.Id >> shortcut.Options;
    argument.endStructure();
    return argument;
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template of the global
// namespace, and before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(TPortalShortcut)

namespace {

// The static's initialiser runs once per process, so further objects cost nothing. The list is
// registered besides its element because the list is what travels as a call argument.
void RegisterPortalTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<TPortalShortcut>();
        qDBusRegisterMetaType<QList<TPortalShortcut>>();
        return true;
    }();
    (void)registered;
}

// A handle the portal answers as a string or as an object path.
QString HandleText(const QVariant& value) {
    // toString gives nothing for a variant that holds an object path, so that type is unwrapped
    // first. A missing value ends as an empty string, which OnResponse takes as having no session.
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

// Capital letters and digits have a trigger: 'L' gives "CTRL+SHIFT+L", while 'l' gives an empty
// string. Register refuses a key by that empty result.
QString PortalTrigger(int key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return QStringLiteral("CTRL+SHIFT+") + QChar(key);
    return QString();
}

TPortalHotKeys::TPortalHotKeys(const QDBusConnection& bus, std::unique_ptr<IGlobalHotKeys> fallback)
    : FBus(bus), FFallback(std::move(fallback)) {
    // Has to come before the first shortcut list is put into a message, as Qt cannot marshal an
    // unregistered type.
    RegisterPortalTypes();
    // The handler is looked up at each press, not copied here, so one set after construction is
    // still called.
    if (FFallback)
        FFallback->OnHotKey = [this](int id) {
            if (OnHotKey)
                OnHotKey(id);
        };
    // Activated comes from the portal's main object, not from a session, so one subscription lasts
    // for this object's life and OnActivated sorts out the session.
    FBus.connect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                 SLOT(OnActivated(QDBusMessage)));
    // Whether the portal has the interface: a portal without it (or one
    // that does not start) has no such property. Asked without waiting, as
    // a portal may take long to start.
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalService, PortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << ShortcutsInterface << QStringLiteral("version");
    // Both the watcher and the connection below hang on this object, so if it is destroyed before
    // the answer, the lambda does not run.
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher->isError()) {
            DebugLog(QStringLiteral("No global shortcuts portal: ") + watcher->error().message());
            // Final: nothing leads away from Missing, and from here Register and Unregister talk
            // to the fallback directly. A key that Register accepted while waiting can still be
            // dropped here if the fallback refuses it.
            FPortal = TPortal::Missing;
            // The keys kept go to the fallback, as far as it takes them.
            for (auto key = FKeys.begin(); key != FKeys.end();)
                key = FFallback && FFallback->Register(key->first, key->second) ? std::next(key)
                                                                                : FKeys.erase(key);
            return;
        }
        FPortal = TPortal::Ready;
        // Keys registered while the answer was awaited left FChanged set, as their own Sync
        // returned early. This call takes them up.
        Sync();
    });
}

TPortalHotKeys::~TPortalHotKeys() {
    // The path is empty when no request is in flight, and the session is empty when none is open;
    // both calls then do nothing.
    ListenForResponse(FRequestPath, false);
    CloseSession();
    FBus.disconnect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                    SLOT(OnActivated(QDBusMessage)));
}

// While the portal is not Missing, true means the key is kept for binding, not that the desktop
// has granted it. Registering an id again replaces its key. Id 0 and keys without a trigger are
// refused.
bool TPortalHotKeys::Register(int id, int key) {
    if (FPortal == TPortal::Missing)
        return FFallback && FFallback->Register(id, key);
    if (id == 0 || PortalTrigger(key).isEmpty())
        return false;
    FKeys[id] = key;
    ScheduleSync();
    return true;
}

void TPortalHotKeys::Unregister(int id) {
    if (FPortal == TPortal::Missing) {
        if (FFallback)
            FFallback->Unregister(id);
        return;
    }
    // An id that was not registered changes nothing and must not cost a new session.
    if (FKeys.erase(id))
        ScheduleSync();
}

void TPortalHotKeys::ScheduleSync() {
    FChanged = true;
    if (FScheduled)
        return;
    FScheduled = true;
    // A zero timer fires when control is back in the event loop, so ten Register calls in a row
    // lead to one Sync with ten keys, not to ten sessions.
    QTimer::singleShot(0, this, [this] {
        FScheduled = false;
        Sync();
    });
}

void TPortalHotKeys::Sync() {
    // One request at a time: the change is taken up when it ends (or when
    // the portal answered that it has the interface).
    if (FPortal != TPortal::Ready || FPending != TStep::None || !FChanged)
        return;
    // Cleared before the request goes out, so a change made during the request sets it again and
    // is noticed when the request ends.
    FChanged = false;
    // Comes before the test for an empty set, so that removing the last key releases the shortcuts
    // without making a new session.
    CloseSession();
    if (FKeys.empty())
        return;
    // The session and the request each need a token of their own. On the first run the session
    // takes number 1, its CreateSession request 2 and the BindShortcuts request 3.
    const QString sessionToken = NewToken();
    Request(TStep::CreateSession, QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("handle_token"), NewToken()},
                         {QStringLiteral("session_handle_token"), sessionToken}}});
}

void TPortalHotKeys::CloseSession() {
    if (FSession.isEmpty())
        return;
    // Unsubscribed before Close is sent, so that a Closed signal caused by it cannot reach
    // OnSessionClosed, which clears FSession whatever it holds by then.
    FBus.disconnect(PortalService, FSession, SessionInterface, QStringLiteral("Closed"), this,
                    SLOT(OnSessionClosed(QVariantMap)));
    FBus.send(
        QDBusMessage::createMethodCall(PortalService, FSession, SessionInterface, QStringLiteral("Close")));
    FSession.clear();
}

QString TPortalHotKeys::NewToken() {
    return QStringLiteral("orvanto%1").arg(++FTokens);
}

// The name the portal knows a key by. Binding and OnActivated both use it, so it has to give the
// same text in both places. Without a name, id 7 becomes "hotkey7".
QString TPortalHotKeys::ShortcutId(int id) const {
    const auto found = FDescriptions.find(id);
    return found != FDescriptions.end() && !found->second.Name.isEmpty() ? found->second.Name
                                                                         : QStringLiteral("hotkey%1").arg(id);
}

// Both branches name the same signal and slot, as a disconnect removes only the subscription that
// matches its connect. An empty path is ignored, so callers can pass FRequestPath unchecked.
void TPortalHotKeys::ListenForResponse(const QString& path, bool on) {
    if (path.isEmpty())
        return;
    if (on)
        FBus.connect(PortalService, path, RequestInterface, QStringLiteral("Response"), this,
                     SLOT(OnResponse(uint, QVariantMap)));
    else
        FBus.disconnect(PortalService, path, RequestInterface, QStringLiteral("Response"), this,
                        SLOT(OnResponse(uint, QVariantMap)));
}

// The reply to the call carries only the request's path or an error; the result comes later to
// OnResponse. One request at a time may run, as there is one FPending and one FRequestPath. The
// arguments must not be empty, since the last one is read for the token.
void TPortalHotKeys::Request(TStep step, const QString& method, const QList<QVariant>& arguments) {
    // The request's path is known before the call, so its answer cannot
    // come before the program listens: the bus name without its colon and
    // with underscores for dots, and the request's token (in the options,
    // the last argument).
    const QString token = arguments.last().toMap().value(QStringLiteral("handle_token")).toString();
    // For the bus name ":1.42" this gives "1.42" and the next line "1_42", so the path ends in
    // "/request/1_42/" and the token.
    QString sender = FBus.baseService().mid(1);
    sender.replace(u'.', u'_');
    FRequestPath = PortalPath + QStringLiteral("/request/") + sender + u'/' + token;
    FPending = step;
    ListenForResponse(FRequestPath, true);
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            DebugLog(QStringLiteral("Global shortcuts portal: %1 failed: %2")
                         .arg(method, reply.error().message()));
            // A failed call is ended here, as OnResponse would end an answered one. With FPending
            // left set, Sync would return early from then on. The same set is not tried again
            // until something changes.
            ListenForResponse(FRequestPath, false);
            FRequestPath.clear();
            FPending = TStep::None;
            Done();
            return;
        }
        // An older portal may answer another path than the one foreseen.
        const QString path = reply.value().path();
        if (FPending != TStep::None && path != FRequestPath) {
            ListenForResponse(FRequestPath, false);
            FRequestPath = path;
            ListenForResponse(FRequestPath, true);
        }
    });
}

void TPortalHotKeys::OnResponse(uint response, const QVariantMap& results) {
    // The step is copied and the state cleared first, because the code below can start the next
    // request, which fills the same fields.
    const TStep step = FPending;
    ListenForResponse(FRequestPath, false);
    FRequestPath.clear();
    FPending = TStep::None;
    // Only 0 is success. A refused binding leaves an open session without shortcuts, which is
    // closed; a refused CreateSession has left none to close.
    if (response != 0) {
        DebugLog(QStringLiteral("Global shortcuts portal: the request was refused (%1)").arg(response));
        if (step == TStep::BindShortcuts)
            CloseSession();
        Done();
        return;
    }
    if (step == TStep::CreateSession) {
        FSession = HandleText(results.value(QStringLiteral("session_handle")));
        if (FSession.isEmpty()) {
            DebugLog(QStringLiteral("Global shortcuts portal: no session"));
            Done();
            return;
        }
        FBus.connect(PortalService, FSession, SessionInterface, QStringLiteral("Closed"), this,
                     SLOT(OnSessionClosed(QVariantMap)));
        // FSession is set by now, so the Sync that Done starts closes this unused session before
        // it makes another.
        if (FChanged) {
            // The set changed meanwhile: it is bound in a new session.
            Done();
            return;
        }
        QList<TPortalShortcut> shortcuts;
        for (const auto& [id, key] : FKeys) {
            // The text is for the user to read; a key without one shows its shortcut id instead.
            const auto found = FDescriptions.find(id);
            const QString text = found != FDescriptions.end() ? found->second.Text : QString();
            shortcuts.append({ShortcutId(id),
                              {{QStringLiteral("description"), text.isEmpty() ? ShortcutId(id) : text},
                               {QStringLiteral("preferred_trigger"), PortalTrigger(key)}}});
        }
        // The options stay last, where Request looks for the token. The session goes back as an
        // object path even if it was answered as a string.
        Request(TStep::BindShortcuts, QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(FSession)), QVariant::fromValue(shortcuts), QString(),
                 QVariantMap{{QStringLiteral("handle_token"), NewToken()}}});
        return;
    }
    if (step == TStep::BindShortcuts) {
        // What the desktop made of them, for the debug log.
        const QList<TPortalShortcut> bound =
            qdbus_cast<QList<TPortalShortcut>>(results.value(QStringLiteral("shortcuts")));
        // The triggers are logged but not stored: a press is recognised by its shortcut id,
        // whatever keys the desktop assigned.
        for (const TPortalShortcut& shortcut : bound)
            DebugLog(QStringLiteral("Global shortcut %1: %2")
                         .arg(shortcut.Id,
                              shortcut.Options.value(QStringLiteral("trigger_description")).toString()));
    }
    Done();
}

// Callers clear FPending before this, as Sync would otherwise return at once.
void TPortalHotKeys::Done() {
    if (FChanged)
        Sync();
}

void TPortalHotKeys::OnActivated(const QDBusMessage& message) {
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QList<QVariant> arguments = message.arguments();
    // Drops presses that belong to another session, such as a late one from a session that Sync
    // has just closed.
    if (arguments.size() < 2 || FSession.isEmpty() ||
        arguments[0].value<QDBusObjectPath>().path() != FSession)
        return;
    const QString shortcut = arguments[1].toString();
    for (const auto& [id, key] : FKeys)
        if (ShortcutId(id) == shortcut) {
            if (OnHotKey)
                OnHotKey(id);
            // Leaves the loop at once, since the handler may have called Register or Unregister
            // and so changed the map being walked.
            return;
        }
}

void TPortalHotKeys::OnSessionClosed(const QVariantMap&) {
    // The desktop ended the session: the keys are bound anew at the next
    // change.
    FBus.disconnect(PortalService, FSession, SessionInterface, QStringLiteral("Closed"), this,
                    SLOT(OnSessionClosed(QVariantMap)));
    // With FSession empty, OnActivated ignores further presses and the next Sync sends no Close to
    // a session that is gone. FKeys keeps the set for that Sync.
    FSession.clear();
}

// Counts as available while the answer is still awaited, since keys are accepted then.
bool TPortalHotKeys::Available() const {
    return FPortal != TPortal::Missing || (FFallback && FFallback->Available());
}

std::unique_ptr<IGlobalHotKeys> MakePortalHotKeys(std::unique_ptr<IGlobalHotKeys> fallback) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return fallback;
    // The bus itself answers whether a portal runs or can be started.
    QDBusConnectionInterface& names = *bus.interface();
    // The second question is asked only when no portal is running yet.
    if (!names.isServiceRegistered(PortalService).value() &&
        !names.activatableServiceNames().value().contains(PortalService))
        return fallback;
    // A portal that can be reached may still lack the shortcuts interface, so the fallback goes
    // along for the constructor's query to decide.
    return std::make_unique<TPortalHotKeys>(bus, std::move(fallback));
}
