/*
 * Runs a small HTTP/1.0 server on the loopback address, plain or over TLS, whose replies come from
 * a handler its owner supplies. The constructor binds the port and starts an accepting thread,
 * which gives each connection a thread of its own; there the request is read, passed to the
 * handler and answered, and the connection closes after that one reply. A shared stop flag ends
 * the accept loop and cuts paced replies short, and the destructor joins the threads. Beside the
 * server stand a maker of self-signed certificates and a helper that answers requests from a
 * folder.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string Lower(std::string text) {
    // The unsigned char matters: std::tolower is undefined for the negative values a plain char
    // can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Copies the bytes out, because the pointer belongs to the BIO and dies with BIO_free.
std::string Pem(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, size_t(size));
}

// One connection, plain or TLS.
class TConnection {
public:
    TConnection(int socket, SSL_CTX* context) : FSocket(socket) {
        if (context) {
            FSsl = SSL_new(context);
            SSL_set_fd(FSsl, socket);
            // After a failed handshake FSsl is null, which would otherwise mean a plain
            // connection; FBroken is what keeps Read and Write from using the socket unencrypted.
            if (SSL_accept(FSsl) != 1) {
                SSL_free(FSsl);
                FSsl = nullptr;
                FBroken = true;
            }
        }
    }
    ~TConnection() {
        if (FSsl) {
            // The TLS closing message needs the socket still open. SSL_set_fd leaves the
            // descriptor with the caller, so it is closed separately afterwards.
            SSL_shutdown(FSsl);
            SSL_free(FSsl);
        }
        ::close(FSocket);
    }
    bool Broken() const { return FBroken; }
    // Bytes read, 0 at the end or on an error.
    long Read(char* buffer, size_t size) {
        if (FBroken)
            return 0;
        // A client that never sends does not hold the server.
        pollfd p{FSocket, POLLIN, 0};
        // Bytes already decrypted inside the SSL object do not make the socket readable, so
        // polling for them could wait the full 5 seconds in vain.
        if (!FSsl || SSL_pending(FSsl) == 0)
            if (::poll(&p, 1, 5000) <= 0)
                return 0;
        const long n = FSsl ? SSL_read(FSsl, buffer, int(size)) : ::recv(FSocket, buffer, size, 0);
        return n > 0 ? n : 0;
    }
    bool Write(const char* data, size_t size) {
        // One call may take just part of the data, so the loop goes on from where it stopped; a
        // failure marks the connection broken for later calls too.
        while (size > 0 && !FBroken) {
            const long n = FSsl ? SSL_write(FSsl, data, int(size)) : ::send(FSocket, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                FBroken = true;
            else {
                data += n;
                size -= size_t(n);
            }
        }
        return !FBroken;
    }

private:
    int FSocket;
    SSL* FSsl = nullptr;
    bool FBroken = false;
};

bool ReadRequest(TConnection& connection, TServedRequest& request) {
    std::string data;
    char buffer[4096];
    size_t end;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        const long n = connection.Read(buffer, sizeof buffer);
        // The limit is tested before the append, so the data collected here stays within 65536 +
        // 4096 = 69632 bytes.
        if (n <= 0 || data.size() > 65536)
            return false;
        data.append(buffer, size_t(n));
    }
    std::istringstream head(data.substr(0, end));
    std::string line;
    std::getline(head, line);
    std::istringstream first(line);
    // For "GET /a HTTP/1.1" this gives "GET" and "/a"; the protocol version is not looked at.
    first >> request.Method >> request.Path;
    while (std::getline(head, line)) {
        // getline splits at the line feed and leaves the carriage return. The last header line has
        // none, as the head was cut before its line end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.Headers.emplace_back(line.substr(0, colon), value);
    }
    // The last read may have brought the start of the body along with the head; those bytes must
    // be kept, as they will not come again.
    request.Body = data.substr(end + 4);
    // Without the header the text is empty and the length 0, so nothing more is waited for.
    const size_t length = size_t(std::strtoul(request.Header("content-length").c_str(), nullptr, 10));
    while (request.Body.size() < length && length < (size_t(1) << 24)) {
        const long n = connection.Read(buffer, sizeof buffer);
        if (n <= 0)
            return false;
        request.Body.append(buffer, size_t(n));
    }
    return !request.Method.empty();
}

} // namespace

// Names are compared without regard to case and the first match wins. An absent header and an
// empty one both give an empty string.
std::string TServedRequest::Header(const std::string& name) const {
    const std::string wanted = Lower(name);
    for (const auto& [key, value] : Headers)
        if (Lower(key) == wanted)
            return value;
    return {};
}

TServerCertificate MakeLoopbackCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), long(::time(nullptr) & 0x7fffffff));
    // Starting a minute in the past tolerates a slightly slow clock at the client; the certificate
    // then lasts a day.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, and the key signs its own certificate, so a client has
    // to be given this certificate as its trust anchor.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        // X509_add_ext stores a copy, so the extension made here is still ours to free.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    X509_sign(certificate, key, EVP_sha256());

    TServerCertificate result;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    result.CertificatePem = Pem(bio);
    BIO_free(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    result.KeyPem = Pem(bio);
    BIO_free(bio);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return result;
}

struct TLocalHttpServer::TTls {
    SSL_CTX* Context = nullptr;
    ~TTls() { SSL_CTX_free(Context); }
};

TLocalHttpServer::TLocalHttpServer(THandler handler, std::optional<TServerCertificate> tls, uint16_t port)
    : FHandler(std::move(handler)) {
    // A client that hangs up mid-reply must not end the process.
    ::signal(SIGPIPE, SIG_IGN);
    if (tls) {
        FTls = std::make_unique<TTls>();
        FTls->Context = SSL_CTX_new(TLS_server_method());
        BIO* bio = BIO_new_mem_buf(tls->CertificatePem.data(), int(tls->CertificatePem.size()));
        X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        bio = BIO_new_mem_buf(tls->KeyPem.data(), int(tls->KeyPem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        // Setting the key after the certificate also makes OpenSSL check that the two belong
        // together. The context holds its own references, so both are freed below whatever the
        // outcome.
        const bool ok = certificate && key && SSL_CTX_use_certificate(FTls->Context, certificate) == 1 &&
                        SSL_CTX_use_PrivateKey(FTls->Context, key) == 1;
        X509_free(certificate);
        EVP_PKEY_free(key);
        if (!ok)
            throw std::runtime_error("the server's certificate or key is not usable");
    }
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    // With port 0 the system picks a free port; getsockname then overwrites the address with the
    // real one, which FPort and BaseURL report.
    if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListen, 16) != 0 || ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed by hand.
        if (FListen >= 0)
            ::close(FListen);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
    }
    FPort = ntohs(address.sin_port);
    // Started last, since the thread uses the listening socket, the TLS context and the handler at
    // once.
    FAcceptor = std::thread([this] { AcceptLoop(); });
}

TLocalHttpServer::~TLocalHttpServer() {
    FStop = true;
    // The acceptor is joined before the listening socket is closed and the list taken, so no
    // connection thread can be added after the swap.
    FAcceptor.join();
    ::close(FListen);
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(FLock);
        connections.swap(FConnections);
    }
    for (std::thread& connection : connections)
        connection.join();
}

std::string TLocalHttpServer::BaseURL() const {
    return std::string(FTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPort);
}

void TLocalHttpServer::AcceptLoop() {
    while (!FStop) {
        pollfd p{FListen, POLLIN, 0};
        // The 50 ms limit is what lets the loop notice FStop when no client comes.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int socket = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::lock_guard lock(FLock);
        FConnections.emplace_back([this, socket] { Serve(socket); });
    }
}

void TLocalHttpServer::Serve(int socket) {
    TConnection connection(socket, FTls ? FTls->Context : nullptr);
    TServedRequest request;
    if (connection.Broken() || !ReadRequest(connection, request))
        return;
    // Runs on the connection's own thread, so the handler may be called several times at once and
    // must guard what it shares. An exception leaving it would end the process.
    const TServedReply reply = FHandler(request);
    ++FServed;
    std::string head = "HTTP/1.0 " + std::to_string(reply.Status) + " " + Reason(reply.Status) + "\r\n";
    for (const auto& [name, value] : reply.Headers)
        head += name + ": " + value + "\r\n";
    // The announced length may differ from the body's on purpose of the reply: 150 announced for a
    // body of 100 bytes looks to the client like a transfer broken off. With no length at all, the
    // closing connection marks the end.
    if (reply.AnnounceLength)
        head += "Content-Length: " + std::to_string(reply.AnnouncedLength.value_or(int64_t(reply.Body.size()))) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!connection.Write(head.data(), head.size()))
        return;
    const size_t chunk = reply.ChunkSize ? reply.ChunkSize : std::max<size_t>(reply.Body.size(), 1);
    // A body of 10 bytes with chunks of 4 goes out as 4, 4 and 2. The pause also follows the last
    // chunk, and a pause of 25 ms takes three steps, about 30 ms.
    for (size_t at = 0; at < reply.Body.size() && !FStop; at += chunk) {
        if (!connection.Write(reply.Body.data() + at, std::min(chunk, reply.Body.size() - at)))
            return;
        // Slept in short steps, so that stopping the server is quick.
        for (auto slept = std::chrono::milliseconds(0); slept < reply.ChunkPause && !FStop;
             slept += std::chrono::milliseconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TServedReply ServeFolderFile(const std::string& folder, const TServedRequest& request) {
    TServedReply notFound;
    notFound.Status = 404;
    notFound.Body = "not found";
    // The query is dropped, but percent escapes are not decoded: "/a%20b?x=1" looks for a file
    // named "a%20b".
    std::string path = request.Path.substr(0, request.Path.find('?'));
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return notFound;
    // No part may climb out of the folder.
    std::istringstream parts(path.substr(1));
    std::string part;
    // Whole parts are compared, so "/a/../b" is refused while "/a..b" is an ordinary name.
    while (std::getline(parts, part, '/'))
        if (part == "..")
            return notFound;
    std::error_code error;
    // The error_code form returns false for a missing path instead of throwing; folders also end
    // here as 404.
    if (!std::filesystem::is_regular_file(folder + path, error))
        return notFound;
    std::ifstream file(folder + path, std::ios::binary);
    if (!file)
        return notFound;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    TServedReply reply;
    reply.Body = bytes.str();
    reply.Headers.emplace_back("Content-Type", "application/octet-stream");
    return reply;
}
