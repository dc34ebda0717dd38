/*
 * Tests fill the reply table through Set and read back what was asked through Requests, while the
 * server passes its requests to Answer; one mutex guards both the table and the record. RunUntil
 * keeps the calling thread's Qt events moving, so asynchronous work can finish while a test waits
 * for it.
 */
#pragma once
// A server answering from a table of replies by path (404 for the others;
// a path may fail a given number of times first), recording the requests;
// and running the event loop until something holds.

#include "LocalHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <map>
#include <mutex>

class TableServer {
public:
    TableServer() : FServer([this](const TServedRequest& request) { return Answer(request); }) {}

    void Set(const std::string& path, TServedReply reply, int failuresFirst = 0) {
        std::lock_guard lock(FLock);
        FReplies[path] = {std::move(reply), failuresFirst};
    }
    std::string URL(const std::string& path) const { return FServer.BaseURL() + path; }
    std::vector<TServedRequest> Requests() {
        std::lock_guard lock(FLock);
        return FRequests;
    }

    static TServedReply Reply(std::string body, int status = 200) {
        TServedReply reply;
        reply.Status = status;
        reply.Body = std::move(body);
        return reply;
    }
    static TServedReply Trickle(size_t size, std::chrono::milliseconds pause = std::chrono::milliseconds(20)) {
        TServedReply reply = Reply(std::string(size, 'x'));
        reply.ChunkSize = 1024;
        reply.ChunkPause = pause;
        return reply;
    }

private:
    TServedReply Answer(const TServedRequest& request) {
        std::lock_guard lock(FLock);
        FRequests.push_back(request);
        const auto found = FReplies.find(request.Path);
        // With failuresFirst 2 the count is 2, then 1, then 0 when tested: two requests get 500
        // and the third gets the stored reply. An unknown path gets 404 without touching a count.
        if (found == FReplies.end() || found->second.second-- > 0)
            return Reply("missing", found == FReplies.end() ? 404 : 500);
        return found->second.first;
    }

    std::mutex FLock;
    std::map<std::string, std::pair<TServedReply, int>> FReplies;
    std::vector<TServedRequest> FRequests;
    // Declared last, so it is built after and destroyed before the lock and tables its handler
    // uses.
    TLocalHttpServer FServer;
};

template <class Predicate>
bool RunUntil(Predicate predicate, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!predicate() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked again, so a condition met in the last pass counts even past the deadline; the
    // predicate must bear repeated calls.
    return predicate();
}
