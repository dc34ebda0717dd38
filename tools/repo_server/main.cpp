// repo_server FOLDER [--port N] [--tls CA_FILE] [--rate KB_PER_SECOND]:
// serves the files of the folder over HTTP on 127.0.0.1 (a GET or POST of
// "/a/b" answers the file "a/b"), until it is stopped (Ctrl+C, SIGTERM).
// With --tls it speaks HTTPS with a certificate made at start and writes
// that certificate to CA_FILE, for clients to trust; --rate trickles every
// reply so that progress and speed can be watched. It prints the base
// address on its first line.

#include "LocalHttpServer.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t GStop = 0;
void OnSignal(int) { GStop = 1; }

int Usage() {
    std::fprintf(stderr, "usage: repo_server FOLDER [--port N] [--tls CA_FILE] [--rate KB_PER_SECOND]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string folder = argv[1];
    unsigned long port = 0, rate = 0;
    std::string caFile;
    for (int i = 2; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--port") && hasValue)
            port = std::strtoul(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--tls") && hasValue)
            caFile = argv[++i];
        else if (!std::strcmp(argv[i], "--rate") && hasValue)
            rate = std::strtoul(argv[++i], nullptr, 10);
        else
            return Usage();
    }
    if (port > 65535)
        return Usage();
    std::optional<TServerCertificate> tls;
    if (!caFile.empty()) {
        tls = MakeLoopbackCertificate();
        std::ofstream(caFile) << tls->CertificatePem;
    }
    try {
        TLocalHttpServer server(
            [&](const TServedRequest& request) {
                TServedReply reply = ServeFolderFile(folder, request);
                if (rate > 0) {
                    // Ten chunks a second.
                    reply.ChunkSize = std::max<size_t>(rate * 1024 / 10, 1);
                    reply.ChunkPause = std::chrono::milliseconds(100);
                }
                std::printf("%s %s -> %d\n", request.Method.c_str(), request.Path.c_str(), reply.Status);
                std::fflush(stdout);
                return reply;
            },
            tls, uint16_t(port));
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::printf("%s\n", server.BaseURL().c_str());
        std::fflush(stdout);
        while (!GStop)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "repo_server: %s\n", e.what());
        return 1;
    }
    return 0;
}
