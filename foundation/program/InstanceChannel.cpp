#include "foundation/program/InstanceChannel.h"

#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connection that has not sent a whole request by then is dropped.
constexpr int ServerIdleMs = 10000;

std::mutex& OwnNamesLock() {
    static std::mutex lock;
    return lock;
}
std::multiset<QString>& OwnNames() {
    static std::multiset<QString> names;
    return names;
}

QByteArray UInt32Bytes(uint32_t value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

QString InstanceSocketPath(const QString& name) {
    return GlobalUtils::GetTempFolder() + name;
}

bool PeerIsThisUser(intptr_t socketDescriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (socketDescriptor < 0 ||
        getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == geteuid();
}

// --- Frames -------------------------------------------------------------------

void TFrameReader::Append(const QByteArray& bytes) {
    if (!FFailed)
        FBuffer += bytes;
}

bool TFrameReader::Next(QByteArray& payload) {
    if (FFailed || FBuffer.size() < 4)
        return false;
    const uint32_t length = qFromBigEndian<uint32_t>(FBuffer.constData());
    if (length > uint32_t(MaxInstanceFrameLength)) {
        FFailed = true;
        FBuffer.clear();
        return false;
    }
    if (FBuffer.size() - 4 < qsizetype(length))
        return false;
    payload = FBuffer.mid(4, qsizetype(length));
    FBuffer.remove(0, 4 + qsizetype(length));
    return true;
}

QByteArray MakeFrame(const QByteArray& payload) {
    return UInt32Bytes(uint32_t(payload.size())) + payload;
}

// --- Server -------------------------------------------------------------------

struct TInstanceServer::Impl {
    // A request that came before the program attached its handler: it is
    // answered once the handler is there.
    struct THeld {
        QPointer<QLocalSocket> socket;
        uint32_t kind = 0;
        QByteArray data;
    };

    enum class TListen { Listening, Owned, Failed };
    TListen Listen();

    QString name;
    std::unique_ptr<QLocalServer> server;
    TInstanceRequestHandler handler;
    std::vector<THeld> held;
    int lock = -1;

    void Accept() {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!PeerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Dropped when no whole request came by then; a request held
            // for the handler keeps its connection. What came is read first:
            // after a long stall of this program the timer and the request
            // are due together.
            auto* idle = new QTimer(socket);
            idle->setSingleShot(true);
            auto reader = std::make_shared<TFrameReader>();
            QObject::connect(idle, &QTimer::timeout, socket, [this, socket, reader, idle] {
                if (!Read(*socket, *reader, *idle))
                    socket->abort();
            });
            idle->start(ServerIdleMs);
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, socket, reader, idle] { Read(*socket, *reader, *idle); });
        }
    }

    // Reads what came and serves the whole requests; true when one came.
    bool Read(QLocalSocket& socket, TFrameReader& reader, QTimer& idle) {
        reader.Append(socket.readAll());
        QByteArray request;
        bool served = false;
        while (reader.Next(request)) {
            if (request.size() < 4) {
                socket.abort();
                return true;
            }
            served = true;
            const uint32_t kind = qFromBigEndian<uint32_t>(request.constData());
            if (kind != InstanceRequestIdentify && (!handler || !held.empty())) {
                idle.stop();
                held.push_back(THeld{&socket, kind, request.mid(4)});
                continue;
            }
            Reply(socket, Answer(kind, request.mid(4)));
        }
        if (reader.Failed())
            socket.abort();
        return served;
    }

    static void Reply(QLocalSocket& socket, const std::optional<QByteArray>& reply) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return;
        socket.write(MakeFrame((reply ? QByteArray(1, '\1') + *reply : QByteArray(1, '\0'))));
        // The reply leaves now, not when the event loop comes back here:
        // what the handler queued (an examination, a dialog) runs first
        // and must not keep the sender waiting.
        socket.flush();
    }

    // The requests held until the handler came, in the order they came.
    void AnswerHeld() {
        while (handler && !held.empty()) {
            const THeld request = held.front();
            held.erase(held.begin());
            const std::optional<QByteArray> reply = Answer(request.kind, request.data);
            if (request.socket)
                Reply(*request.socket, reply);
        }
    }

    std::optional<QByteArray> Answer(uint32_t kind, const QByteArray& data) {
        if (kind == InstanceRequestIdentify)
            return QByteArray::number(QCoreApplication::applicationPid());
        if (!handler)
            return std::nullopt;
        try {
            return handler(kind, data);
        } catch (const std::exception&) {
            // The other instance hears that the request failed.
            DebugLogCaught(QStringLiteral("Instance request ") + QString::number(kind) +
                           QStringLiteral(" failed"));
            return std::nullopt;
        }
    }
};

TInstanceServer::TInstanceServer(QString name) : d(std::make_unique<Impl>()) {
    d->name = std::move(name);
}

TInstanceServer::~TInstanceServer() {
    if (d->lock < 0)
        return;
    d->server.reset();
    close(d->lock);
    std::lock_guard guard(OwnNamesLock());
    OwnNames().erase(OwnNames().find(d->name));
}

bool TInstanceServer::Listen() {
    return d->Listen() == Impl::TListen::Listening;
}

TInstanceServer::Impl::TListen TInstanceServer::Impl::Listen() {
    if (server && server->isListening())
        return TListen::Listening;
    // The lock beside the socket belongs to the listening instance while it
    // lives (the system drops it with the process), so a socket without it
    // was left behind and is replaced.
    const QString path = InstanceSocketPath(name);
    const int file = open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return TListen::Failed;
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        const bool owned = errno == EWOULDBLOCK;
        close(file);
        return owned ? TListen::Owned : TListen::Failed;
    }
    QLocalServer::removeServer(path);
    server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        server.reset();
        close(file);
        return TListen::Failed;
    }
    lock = file;
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] { Accept(); });
    std::lock_guard guard(OwnNamesLock());
    OwnNames().insert(name);
    return TListen::Listening;
}

bool TInstanceServer::IsListening() const {
    return d->server && d->server->isListening();
}

void TInstanceServer::SetRequestHandler(TInstanceRequestHandler handler) {
    d->handler = std::move(handler);
    // What came before is answered from the event loop, as a request that
    // comes now would be.
    if (d->handler && !d->held.empty() && d->server)
        QTimer::singleShot(0, d->server.get(), [impl = d.get()] { impl->AnswerHeld(); });
}

// --- Client -------------------------------------------------------------------

namespace {

enum class TSendResult { NoInstance, Answered, Unanswered };

// Sends the request and reads the reply; after the whole request was
// written, the reply is waited for up to replyMs while the other end keeps
// the connection.
TSendResult SendAndRead(const QString& name, uint32_t kind, const QByteArray& data, int timeoutMs,
                        int replyMs, TInstanceReply& result) {
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketPath(name));
    if (!socket.waitForConnected(timeoutMs) || !PeerIsThisUser(socket.socketDescriptor()))
        return TSendResult::NoInstance;
    socket.write(MakeFrame(UInt32Bytes(kind) + data));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs))
            return TSendResult::NoInstance;
    TFrameReader reader;
    QByteArray reply;
    const QDeadlineTimer deadline(replyMs);
    while (!reader.Next(reply)) {
        if (reader.Failed())
            return TSendResult::NoInstance;
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            // Gone without a word, or still busy with something else.
            if (socket.state() != QLocalSocket::ConnectedState)
                return TSendResult::NoInstance;
            if (deadline.hasExpired())
                return TSendResult::Unanswered;
            continue;
        }
        reader.Append(socket.readAll());
    }
    if (reply.isEmpty())
        return TSendResult::NoInstance;
    result = TInstanceReply{reply[0] == '\1', reply.mid(1)};
    return TSendResult::Answered;
}

} // namespace

std::optional<TInstanceReply> SendInstanceRequest(const QString& name, uint32_t kind, const QByteArray& data,
                                                  int timeoutMs) {
    TInstanceReply reply;
    if (SendAndRead(name, kind, data, timeoutMs, timeoutMs, reply) != TSendResult::Answered)
        return std::nullopt;
    return reply;
}

bool HandOverInstanceRequest(const QString& name, uint32_t kind, const QByteArray& data, int timeoutMs,
                             int patienceMs) {
    TInstanceReply reply;
    return SendAndRead(name, kind, data, timeoutMs, std::max(timeoutMs, patienceMs), reply) !=
           TSendResult::NoInstance;
}

bool TInstanceServer::HandOverOrListen(uint32_t kind, const QByteArray& data, int timeoutMs, int patienceMs) {
    const QDeadlineTimer deadline(std::max(patienceMs, 0));
    for (;;) {
        switch (d->Listen()) {
        case Impl::TListen::Listening:
            return false;
        case Impl::TListen::Failed:
            // Nobody owns the name, and this process cannot listen under
            // it: there is nobody to wait for.
            return HandOverInstanceRequest(d->name, kind, data, timeoutMs, patienceMs);
        case Impl::TListen::Owned:
            break;
        }
        // The owner listens, or is starting and listens in a moment, or
        // ended a moment ago (the name is free at the next turn).
        const int left = int(std::max<qint64>(deadline.remainingTime(), 1));
        TInstanceReply reply;
        if (SendAndRead(d->name, kind, data, std::min(timeoutMs, left), left, reply) != TSendResult::NoInstance)
            return true;
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(20, deadline.remainingTime())));
    }
}

int64_t InstanceProcessId(const QString& name) {
    const std::optional<TInstanceReply> reply = SendInstanceRequest(name, InstanceRequestIdentify, {});
    if (!reply || !reply->Handled)
        return 0;
    bool ok = false;
    const qint64 pid = reply->Data.toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool IsOwnInstanceName(const QString& name) {
    std::lock_guard guard(OwnNamesLock());
    return OwnNames().count(name) > 0;
}
