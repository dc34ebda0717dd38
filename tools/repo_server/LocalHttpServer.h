#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for tests and the repo_server tool:
// it listens on a port of its own (0: any free one), answers each request
// through the handler on a thread of its own and closes the connection.
// With a certificate and key it speaks TLS. A reply can announce a length
// other than its body's, leave the length out, or trickle its body in
// chunks. It binds the loopback address only and never connects anywhere.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct TServedRequest {
    std::string Method;
    std::string Path; // with the query
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // The value of the header (name without regard to case); empty: none.
    std::string Header(const std::string& name) const;
};

struct TServedReply {
    int Status = 200;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // Content-Length: the body's size unless set; none when not announced.
    bool AnnounceLength = true;
    std::optional<int64_t> AnnouncedLength;
    // The body in chunks of this size with a pause after each (0: at once).
    size_t ChunkSize = 0;
    std::chrono::milliseconds ChunkPause{0};
};

struct TServerCertificate {
    std::string CertificatePem;
    std::string KeyPem;
};

// A self-signed certificate for the name "127.0.0.1" (an IP address and
// DNS name), valid from now for a day, with a fresh key.
TServerCertificate MakeLoopbackCertificate();

class TLocalHttpServer {
public:
    using THandler = std::function<TServedReply(const TServedRequest&)>;

    // Throws std::runtime_error when it cannot listen.
    explicit TLocalHttpServer(THandler handler, std::optional<TServerCertificate> tls = std::nullopt,
                              uint16_t port = 0);
    ~TLocalHttpServer();
    TLocalHttpServer(const TLocalHttpServer&) = delete;
    TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

    uint16_t Port() const { return FPort; }
    // "http://127.0.0.1:port" or "https://...".
    std::string BaseURL() const;
    // Requests answered so far.
    int Served() const { return FServed; }

private:
    struct TTls;
    void AcceptLoop();
    void Serve(int socket);

    THandler FHandler;
    std::unique_ptr<TTls> FTls;
    int FListen = -1;
    uint16_t FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FServed{0};
    std::thread FAcceptor;
    std::mutex FLock;
    std::vector<std::thread> FConnections; // guarded by FLock
};

// Serves the files of a folder: GET and POST of "/a/b" answer the file
// "a/b" below the folder (the query ignored); 404 for anything else,
// including paths that would leave the folder.
TServedReply ServeFolderFile(const std::string& folder, const TServedRequest& request);
