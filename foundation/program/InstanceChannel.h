#pragma once
// The channel between instances of the program. The running instance listens
// on a local socket in the user's private temporary folder
// (GlobalUtils::GetTempFolder), so each user has his own and no other user
// can reach it: the folder and the socket are the user's alone, and both
// ends check that the peer runs under the same user.
//
// An instance is found through its address: a name and an owner file. The
// listening process holds a lock on the owner file for as long as it listens
// (one owner of the file, whatever else runs) and writes into it where its
// socket lies, so a start finds it whatever temporary folder that start sees
// itself (another runtime folder, none at all). The program's owner file
// lies beside its settings: one instance per settings folder. Without an
// owner file, or when it cannot be used (a folder that cannot be written, a
// file of another user), the lock lies beside the socket, and only starts
// that see the same temporary folder find each other. A socket's path may
// be longer than the 107 bytes the system takes: the socket is then reached
// through its folder held open.
//
// A request is one frame (a 32-bit big-endian length, then that many bytes)
// holding a 32-bit big-endian request kind and its data; the reply is one
// frame holding a "handled" byte (0 or 1) and the reply's data, sent as
// soon as the handler returns (a handler answers at once and queues the
// work the request asks for). Frames longer
// than MaxInstanceFrameLength end the connection. Kind 0 is answered by the
// channel itself with the server's process id in decimal; every other kind
// goes to the request handler that the program attaches.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

constexpr int MaxInstanceFrameLength = 1 << 20;
constexpr uint32_t InstanceRequestIdentify = 0;

// Where an instance is found: the name of its socket and the file whose
// lock makes one owner (none: the lock lies beside the socket). A name alone
// converts to an address.
struct TInstanceAddress {
    TInstanceAddress(QString name, QString ownerFile = QString())
        : Name(std::move(name)), OwnerFile(std::move(ownerFile)) {}
    QString Name;
    QString OwnerFile;
};

// The line an owner file holds: the path of the owner's socket and a line
// end.
QByteArray InstanceOwnerLine(const QString& socketPath);
// The socket's path read back from what an owner file holds; empty unless
// it is one absolute path and a line end, at most MaxInstanceOwnerLine
// bytes (an owner that has not written yet, or a damaged or planted file).
constexpr int MaxInstanceOwnerLine = 4096;
QString InstanceOwnerSocketPath(const QByteArray& bytes);

// Where this process's socket for the address lies (in its own private
// temporary folder): the name, with a mark of the owner file when there is
// one, so that the owners of two files never share a socket.
QString InstanceSocketPath(const TInstanceAddress& address);

// True when the process at the other end of the connected local socket runs
// under this process's user.
bool PeerIsThisUser(intptr_t socketDescriptor);

// Collects the bytes of a stream and hands out its complete frames.
class TFrameReader {
public:
    void Append(const QByteArray& bytes);
    // The next complete frame's payload; false while none is complete or
    // after a frame announced more than MaxInstanceFrameLength bytes.
    bool Next(QByteArray& payload);
    bool Failed() const { return FFailed; }

private:
    QByteArray FBuffer;
    bool FFailed = false;
};

// The payload as a frame.
QByteArray MakeFrame(const QByteArray& payload);

// Answers a request; nullopt when it was not handled.
using TInstanceRequestHandler = std::function<std::optional<QByteArray>(uint32_t kind, const QByteArray& data)>;

// The listening end, on the thread that runs the event loop.
class TInstanceServer {
public:
    explicit TInstanceServer(TInstanceAddress address);
    ~TInstanceServer();
    TInstanceServer(const TInstanceServer&) = delete;
    TInstanceServer& operator=(const TInstanceServer&) = delete;

    // Starts listening. False when another instance owns the address (it
    // holds the lock) or when the socket cannot be made. A socket left
    // behind by an instance that has gone is replaced.
    bool Listen();
    bool IsListening() const;

    // What became of a start's request (HandOverOrListen).
    enum class THandOver {
        // Nobody owned the address: this process listens now, and the
        // request is its own to carry out.
        Listening,
        // Nobody owns the address and this process cannot listen there.
        Alone,
        // The instance that owns the address took the request
        // (HandOverInstanceRequest).
        HandedOver,
        // The address stayed owned for the whole patience and nobody there
        // could be reached: a live program whose channel this process does
        // not reach (another machine, another user, its socket gone).
        Unanswered,
    };
    // A start that brings a request for the instance (a file to install):
    // this process listens when no instance owns the address, or hands the
    // request to the instance that owns it. An owner that is still starting
    // listens within a moment and holds the requests until its handler is
    // attached, so the request waits for it; an owner that ends meanwhile
    // frees the address for this process. After patienceMs with the address
    // owned and nobody taking the request: Unanswered, not listening.
    THandOver HandOverOrListen(uint32_t kind, const QByteArray& data, int timeoutMs, int patienceMs);
    // Requests that came before the handler are held (the sender waits for
    // the reply) and answered from the event loop once it is attached.
    void SetRequestHandler(TInstanceRequestHandler handler);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

struct TInstanceReply {
    bool Handled = false;
    QByteArray Data;
};

// Sends one request to the instance listening at the address and waits for
// its reply, at most timeoutMs for each step (connect, write, read). Nullopt
// when no instance of this user answers. Safe from any thread.
std::optional<TInstanceReply> SendInstanceRequest(const TInstanceAddress& address, uint32_t kind,
                                                  const QByteArray& data, int timeoutMs = 3000);

// Hands the request to the instance listening at the address, for it to act
// on: true when it answered (whatever it answered), and also when it took
// the whole request and still keeps the connection after patienceMs without
// an answer: it lives, and acts on the request once its events run again,
// so a second program must not start in its place. False when no instance
// of this user takes the request, or when it closes the connection without
// an answer (it ended meanwhile). The connection and the write wait at most
// timeoutMs each. Safe from any thread.
bool HandOverInstanceRequest(const TInstanceAddress& address, uint32_t kind, const QByteArray& data,
                             int timeoutMs, int patienceMs);

// The process id of the instance listening at the address; 0 when none
// answers. Safe from any thread.
int64_t InstanceProcessId(const TInstanceAddress& address);

// True when this process listens at the address.
bool IsOwnInstance(const TInstanceAddress& address);
