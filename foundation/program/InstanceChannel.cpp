#include "foundation/program/InstanceChannel.h"

#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
QString OwnNameKey(const TInstanceAddress& address) {
    return address.Name + u'\n' + address.OwnerFile;
}

QByteArray UInt32Bytes(uint32_t value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// --- Owner files ----------------------------------------------------------------

// The owner file with its folder's links resolved, so that every start
// names it alike.
QString CanonicalOwnerFile(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

QString SocketName(const TInstanceAddress& address) {
    if (address.OwnerFile.isEmpty())
        return address.Name;
    const QByteArray mark = QCryptographicHash::hash(QFile::encodeName(CanonicalOwnerFile(address.OwnerFile)),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    return address.Name + u'.' + QString::fromLatin1(mark);
}

constexpr int LockFileFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;

// The file whose lock makes the owner, open.
struct TOwnerLock {
    TOwnerLock() = default;
    TOwnerLock(const TOwnerLock&) = delete;
    TOwnerLock& operator=(const TOwnerLock&) = delete;
    ~TOwnerLock() { Close(); }
    void Close() {
        if (Fd >= 0)
            close(Fd);
        Fd = -1;
    }
    int Release() { return std::exchange(Fd, -1); }
    int Fd = -1;
    // The address's owner file, which names where the owner listens; else
    // the lock beside the socket.
    bool InOwnerFile = false;
};

// The address's owner file can serve when it is a plain file of this user.
// Root (a start through sudo that kept the user's folders) honours the
// user's file too, and gives one it made in a user's folder to that user,
// whose own starts must go on opening it.
bool UsableOwnerFile(int fd, const QString& path, bool made) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (geteuid() != 0)
        return info.st_uid == geteuid();
    struct stat folder {};
    if (made && stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0 &&
        folder.st_uid != 0 && fchown(fd, folder.st_uid, folder.st_gid) != 0)
        DebugLog(QStringLiteral("The instance lock ") + path + QStringLiteral(" stays root's"));
    return true;
}

// Opens the address's lock: its owner file when that can serve (made when
// create is set and it is missing), else the lock file beside the socket in
// this process's temporary folder.
void OpenOwnerLock(const TInstanceAddress& address, bool create, TOwnerLock& lock) {
    if (!address.OwnerFile.isEmpty()) {
        const QByteArray path = QFile::encodeName(address.OwnerFile);
        int fd = open(path.constData(), LockFileFlags);
        bool made = false;
        if (fd < 0 && errno == ENOENT && create) {
            fd = open(path.constData(), LockFileFlags | O_CREAT | O_EXCL, 0600);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST)
                fd = open(path.constData(), LockFileFlags);
        }
        if (fd >= 0 && UsableOwnerFile(fd, address.OwnerFile, made)) {
            lock.Fd = fd;
            lock.InOwnerFile = true;
            return;
        }
        if (fd >= 0)
            close(fd);
        // A missing file that was not to be made: a start that could make it
        // owns it now or will; one that could not uses the lock beside the
        // socket, where this looks next.
    }
    lock.Fd = open(QFile::encodeName(InstanceSocketPath(address) + QStringLiteral(".lock")).constData(),
                   LockFileFlags | (create ? O_CREAT : 0), 0600);
    lock.InOwnerFile = false;
}

// Where the owner of the file said it listens. Empty while it said nothing
// (it is starting, or gone).
QString RecordedSocketPath(int fd) {
    char buffer[MaxInstanceOwnerLine + 1];
    const ssize_t size = pread(fd, buffer, sizeof buffer, 0);
    return size > 0 ? InstanceOwnerSocketPath(QByteArray(buffer, size)) : QString();
}

// Where the instance of the address listens, as this process finds it;
// empty when no owner says.
QString ListeningPath(const TInstanceAddress& address) {
    TOwnerLock lock;
    OpenOwnerLock(address, false, lock);
    if (!lock.InOwnerFile)
        return InstanceSocketPath(address);
    return RecordedSocketPath(lock.Fd);
}

// --- Socket paths ---------------------------------------------------------------

// A socket's address in a folder of this user's alone (none but the user
// may enter it), with the folder held open: the path itself when it fits
// the address, else the folder reached through /proc/self/fd, whose path
// is short whatever the folder's.
class TSocketPlace {
public:
    explicit TSocketPlace(const QString& path) {
        const QByteArray bytes = QFile::encodeName(path);
        const qsizetype slash = bytes.lastIndexOf('/');
        FName = bytes.mid(slash + 1);
        if (slash < 0 || FName.isEmpty() || FName == "." || FName == "..")
            return;
        const QByteArray folder = slash == 0 ? QByteArray("/") : bytes.left(slash);
        FFolder = open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        if (FFolder < 0 || fstat(FFolder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
            (info.st_mode & 077) != 0)
            return;
        FAddress.sun_family = AF_UNIX;
        const QByteArray reached = size_t(bytes.size()) < sizeof FAddress.sun_path
                                       ? bytes
                                       : "/proc/self/fd/" + QByteArray::number(FFolder) + '/' + FName;
        if (size_t(reached.size()) >= sizeof FAddress.sun_path)
            return;
        std::memcpy(FAddress.sun_path, reached.constData(), size_t(reached.size()));
        FLength = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(reached.size()) + 1);
    }
    ~TSocketPlace() {
        if (FFolder >= 0)
            close(FFolder);
    }
    TSocketPlace(const TSocketPlace&) = delete;
    TSocketPlace& operator=(const TSocketPlace&) = delete;

    bool Valid() const { return FLength > 0; }
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&FAddress); }
    socklen_t Length() const { return FLength; }
    // The socket file, when there is one, goes.
    void RemoveSocket() const {
        struct stat info {};
        if (fstatat(FFolder, FName.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(info.st_mode))
            unlinkat(FFolder, FName.constData(), 0);
    }
    // Only the user reaches the socket (its folder keeps the others out, too).
    void Restrict() const { fchmodat(FFolder, FName.constData(), 0600, 0); }

private:
    int FFolder = -1;
    QByteArray FName;
    sockaddr_un FAddress{};
    socklen_t FLength = 0;
};

// A listening socket at the place, a socket left there before replaced;
// -1 when it cannot be made.
int ListenAt(const TSocketPlace& place) {
    place.RemoveSocket();
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (bind(fd, place.Address(), place.Length()) != 0) {
        close(fd);
        return -1;
    }
    place.Restrict();
    if (listen(fd, SOMAXCONN) != 0) {
        close(fd);
        place.RemoveSocket();
        return -1;
    }
    return fd;
}

// A connection to the socket at the path; -1 when nobody listens there (or
// the path is not in a folder of this user's alone). A listener whose queue
// is full is tried again for up to timeoutMs.
int ConnectTo(const QString& path, int timeoutMs) {
    if (path.isEmpty())
        return -1;
    const TSocketPlace place(path);
    if (!place.Valid())
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    while (connect(fd, place.Address(), place.Length()) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || deadline.hasExpired()) {
            close(fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fd;
}

} // namespace

QByteArray InstanceOwnerLine(const QString& socketPath) {
    return QFile::encodeName(socketPath) + '\n';
}

QString InstanceOwnerSocketPath(const QByteArray& bytes) {
    if (bytes.size() < 2 || bytes.size() > MaxInstanceOwnerLine || !bytes.startsWith('/') ||
        !bytes.endsWith('\n'))
        return {};
    const QByteArray line = bytes.chopped(1);
    return line.contains('\n') || line.contains('\0') ? QString() : QFile::decodeName(line);
}

QString InstanceSocketPath(const TInstanceAddress& address) {
    return GlobalUtils::GetTempFolder() + SocketName(address);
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

    explicit Impl(TInstanceAddress at) : address(std::move(at)) {}

    enum class TListen { Listening, Owned, Failed };
    TListen Listen();
    void Stop();

    TInstanceAddress address;
    // While listening: the lock, the socket's place, the listening socket
    // and its watch, and the parent of the connections.
    int lock = -1;
    bool inOwnerFile = false;
    std::unique_ptr<TSocketPlace> place;
    int listener = -1;
    std::unique_ptr<QObject> connections;
    std::unique_ptr<QSocketNotifier> notifier;
    TInstanceRequestHandler handler;
    std::vector<THeld> held;

    void Accept() {
        for (;;) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return; // none waiting (or none to be had now)
            }
            if (!PeerIsThisUser(fd)) {
                close(fd);
                continue;
            }
            auto* socket = new QLocalSocket(connections.get());
            if (!socket->setSocketDescriptor(fd)) {
                close(fd);
                delete socket;
                continue;
            }
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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

TInstanceServer::TInstanceServer(TInstanceAddress address) : d(std::make_unique<Impl>(std::move(address))) {}

TInstanceServer::~TInstanceServer() {
    d->Stop();
}

// The socket goes, then the word in the owner file, then the lock: a start
// that finds the lock held meanwhile finds no socket and tries again.
void TInstanceServer::Impl::Stop() {
    if (lock < 0)
        return;
    notifier.reset();
    connections.reset();
    close(listener);
    listener = -1;
    place->RemoveSocket();
    place.reset();
    if (inOwnerFile && ftruncate(lock, 0) != 0)
        DebugLog(QStringLiteral("The instance lock ") + address.OwnerFile + QStringLiteral(" not emptied"));
    close(lock);
    lock = -1;
    std::lock_guard guard(OwnNamesLock());
    OwnNames().erase(OwnNames().find(OwnNameKey(address)));
}

bool TInstanceServer::Listen() {
    return d->Listen() == Impl::TListen::Listening;
}

TInstanceServer::Impl::TListen TInstanceServer::Impl::Listen() {
    if (lock >= 0)
        return TListen::Listening;
    // The lock belongs to the listening instance while it lives (the system
    // drops it with the process), so a socket left without it was left
    // behind and is replaced, and what the owner file says of an owner gone
    // is said anew.
    TOwnerLock owner;
    OpenOwnerLock(address, true, owner);
    if (owner.Fd < 0)
        return TListen::Failed;
    if (flock(owner.Fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? TListen::Owned : TListen::Failed;
    if (owner.InOwnerFile && ftruncate(owner.Fd, 0) != 0)
        return TListen::Failed;
    const QString path = InstanceSocketPath(address);
    auto at = std::make_unique<TSocketPlace>(path);
    const int fd = at->Valid() ? ListenAt(*at) : -1;
    if (fd < 0) {
        DebugLog(QStringLiteral("Cannot listen as the instance at ") + path);
        return TListen::Failed;
    }
    if (owner.InOwnerFile) {
        const QByteArray line = InstanceOwnerLine(path);
        if (line.size() > MaxInstanceOwnerLine ||
            pwrite(owner.Fd, line.constData(), size_t(line.size()), 0) != line.size()) {
            close(fd);
            at->RemoveSocket();
            return TListen::Failed;
        }
    }
    inOwnerFile = owner.InOwnerFile;
    lock = owner.Release();
    place = std::move(at);
    listener = fd;
    connections = std::make_unique<QObject>();
    notifier = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, connections.get(), [this] { Accept(); });
    std::lock_guard guard(OwnNamesLock());
    OwnNames().insert(OwnNameKey(address));
    return TListen::Listening;
}

bool TInstanceServer::IsListening() const {
    return d->lock >= 0;
}

void TInstanceServer::SetRequestHandler(TInstanceRequestHandler handler) {
    d->handler = std::move(handler);
    // What came before is answered from the event loop, as a request that
    // comes now would be.
    if (d->handler && !d->held.empty() && d->connections)
        QTimer::singleShot(0, d->connections.get(), [impl = d.get()] { impl->AnswerHeld(); });
}

// --- Client -------------------------------------------------------------------

namespace {

enum class TSendResult { NoInstance, Answered, Unanswered };

// Sends the request and reads the reply; after the whole request was
// written, the reply is waited for up to replyMs while the other end keeps
// the connection.
TSendResult SendAndRead(const TInstanceAddress& address, uint32_t kind, const QByteArray& data, int timeoutMs,
                        int replyMs, TInstanceReply& result) {
    const int fd = ConnectTo(ListeningPath(address), timeoutMs);
    if (fd < 0)
        return TSendResult::NoInstance;
    QLocalSocket socket;
    if (!PeerIsThisUser(fd) || !socket.setSocketDescriptor(fd)) {
        close(fd);
        return TSendResult::NoInstance;
    }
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

std::optional<TInstanceReply> SendInstanceRequest(const TInstanceAddress& address, uint32_t kind,
                                                  const QByteArray& data, int timeoutMs) {
    TInstanceReply reply;
    if (SendAndRead(address, kind, data, timeoutMs, timeoutMs, reply) != TSendResult::Answered)
        return std::nullopt;
    return reply;
}

bool HandOverInstanceRequest(const TInstanceAddress& address, uint32_t kind, const QByteArray& data,
                             int timeoutMs, int patienceMs) {
    TInstanceReply reply;
    return SendAndRead(address, kind, data, timeoutMs, std::max(timeoutMs, patienceMs), reply) !=
           TSendResult::NoInstance;
}

TInstanceServer::THandOver TInstanceServer::HandOverOrListen(uint32_t kind, const QByteArray& data,
                                                             int timeoutMs, int patienceMs) {
    const QDeadlineTimer deadline(std::max(patienceMs, 0));
    for (;;) {
        switch (d->Listen()) {
        case Impl::TListen::Listening:
            return THandOver::Listening;
        case Impl::TListen::Failed:
            // Nobody owns the address, and this process cannot listen
            // there: there is nobody to wait for.
            return HandOverInstanceRequest(d->address, kind, data, timeoutMs, patienceMs)
                       ? THandOver::HandedOver
                       : THandOver::Alone;
        case Impl::TListen::Owned:
            break;
        }
        // The owner listens, or is starting and listens in a moment, or
        // ended a moment ago (the address is free at the next turn).
        const int left = int(std::max<qint64>(deadline.remainingTime(), 1));
        TInstanceReply reply;
        if (SendAndRead(d->address, kind, data, std::min(timeoutMs, left), left, reply) != TSendResult::NoInstance)
            return THandOver::HandedOver;
        if (deadline.hasExpired())
            return THandOver::Unanswered;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(20, deadline.remainingTime())));
    }
}

int64_t InstanceProcessId(const TInstanceAddress& address) {
    const std::optional<TInstanceReply> reply = SendInstanceRequest(address, InstanceRequestIdentify, {});
    if (!reply || !reply->Handled)
        return 0;
    bool ok = false;
    const qint64 pid = reply->Data.toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool IsOwnInstance(const TInstanceAddress& address) {
    std::lock_guard guard(OwnNamesLock());
    return OwnNames().count(OwnNameKey(address)) > 0;
}
