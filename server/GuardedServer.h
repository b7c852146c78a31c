#pragma once
// An httplib::Server that no client can starve. The library on its own hands every
// accepted connection to a worker thread, which then waits on that client for as long as
// bytes keep trickling in: a dozen slow or silent clients hold every worker, and a request
// with thousands of header lines is read to its end.
//
// Here one poller thread owns every connection while it is idle or still sending. It reads
// what arrives without blocking, and a request reaches a worker only once all of it, head and
// body, is in memory; the worker then runs the library's own request handling over that
// buffer. The poller bounds what a client may do:
//   - the whole request within `requestSeconds` of its first byte (408 after that),
//   - a silent connection closed after `idleSeconds`,
//   - the request line and headers at most `headerBytes`, at most `headerCount` lines (431),
//   - a body only with Content-Length (411 otherwise),
//   - at most `connectionsPerAddress` connections from one address and `connections` in all,
//     and at most `queueLimit` complete requests waiting for a worker: beyond these the
//     client gets a 503 at once instead of waiting.
// Behind a proxy every client shares the proxy's address: raise `connectionsPerAddress`
// there and let the proxy limit its clients.

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace leaderboard {

struct GuardOptions {
    /// seconds from a request's first byte until all of it must be in
    double requestSeconds = 5;
    /// seconds a connection may stay silent between requests (and before its first)
    double idleSeconds = 5;
    /// seconds a worker waits for a client to take an answer
    double writeSeconds = 2;
    /// request line plus headers, bytes
    size_t headerBytes = 8192;
    /// header lines
    size_t headerCount = 64;
    /// largest body that is read in; a longer one is left to the handlers to refuse
    size_t bodyBytes = 16 * 1024;
    int connectionsPerAddress = 32;
    int connections = 1024;
    /// complete requests waiting for a worker
    size_t queueLimit = 512;
    /// worker threads; 0: one per core
    int workers = 0;
    /// requests served on one kept-alive connection before it is closed
    size_t keepAliveRequests = 100000;
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(GuardOptions options = {});
    ~GuardedServer() override;

    const GuardOptions& guard() const { return options_; }

    /// what the poller turned away since the start (tests, the log)
    struct Refusals {
        /// 503: too many connections or requests
        std::atomic<uint64_t> busy{0};
        /// 431, 411, 400 answered by the poller itself
        std::atomic<uint64_t> malformed{0};
        /// 408: a request not complete in time
        std::atomic<uint64_t> slow{0};
    };
    const Refusals& refusals() const { return refusals_; }

private:
    // the library's accept loop calls this for every new connection; here it only registers it
    bool process_and_close_socket(socket_t sock) override;

    struct Gate;
    GuardOptions options_;
    Refusals refusals_;
    std::unique_ptr<Gate> gate_;
};

} // namespace leaderboard
