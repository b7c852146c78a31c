/*
 * Buffers HTTP requests in full before a worker thread sees them, within limits on time, size and
 * number. The accept thread registers each socket through Admit, one poller thread collects bytes
 * and judges them with Examine, and a complete request goes through the ready queue to a worker,
 * which runs the library over a BufferedStream. The connection is then closed, served again by
 * that worker or handed back to the poller. One mutex guards the hand-overs and counts, and a pipe
 * wakes the poller. Admit turns sockets away until Start has run; Stop joins the threads before
 * closing what is left.
 */
#include "server/GuardedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace leaderboard {
namespace {

using Clock = std::chrono::steady_clock;

// Fractions survive the conversion: 0.25 becomes 250 ms in the clock's own ticks.
Clock::duration Seconds(double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }

// set by a worker's post-routing step when the answer closes the connection
thread_local bool closeAfterAnswer = false;

// Builds a whole answer without the library, for connections refused before a worker has them. It
// announces "Connection: close", so a caller must close the socket after sending it, as Admit and
// Refuse do.
std::string Canned(int status, std::string_view reason, std::string_view body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    out += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
    if (status == 503) out += "Retry-After: 1\r\n";
    out += "\r\n";
    out += body;
    return out;
}

/// sends what the socket takes now; a client that cannot take a short answer gets none
void SendNow(int fd, std::string_view text) {
    while (!text.empty()) {
        // MSG_DONTWAIT keeps the poller and accept threads from blocking on one client;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        ssize_t n = ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for a negative char, which bytes above 127
               // can be where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Lines are cut at '\n' and so still end in '\r', which is why only the back drops it: " 42\r"
// becomes "42".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

/// the address and port of a socket's own end or its peer's
void AddressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    // Cleared first, so a failed lookup leaves an empty address and port 0 rather than values from
    // an earlier call.
    ip.clear();
    port = 0;
    int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                 : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (r != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// One client socket with its unread bytes and the progress of its current request. It has no
// destructor that closes `fd`, so any path that drops a Connection must close the socket itself.
// It is held by one owner at a time, which is why its fields need no lock.
struct Connection {
    int fd = -1;
    std::string address;
    int port = 0;
    // May run past the current request when a client sends several in a row; the surplus stays for
    // the next round.
    std::string buffer;
    /// bytes of `buffer` that make up the complete request handed to a worker
    size_t requestEnd = 0;
    /// the head's length once its end was seen, and the body it announces
    size_t headEnd = 0;
    size_t bodyLength = 0;
    bool continueSent = false;
    /// close after the answer to this request
    bool closeAfter = false;
    size_t served = 0;
    /// when the request must be in, or the silence ends the connection
    Clock::time_point deadline;
    bool inRequest = false;
};

/// The library's view of one buffered request: reads come from memory, writes go to the
/// socket with a deadline.
class BufferedStream : public httplib::Stream {
public:
    BufferedStream(Connection& c, Clock::duration writeTime) : c_(c), writeTime_(writeTime) {}

    // Bounded by requestEnd, not by the buffer's size, so the library cannot read into a following
    // request that is already buffered.
    bool is_readable() const override { return pos_ < c_.requestEnd; }
    bool is_writable() const override { return !failed; }
    ssize_t read(char* ptr, size_t size) override {
        // Yields 0 once the request is used up, which the library takes as the end of the stream.
        size_t n = std::min(size, c_.requestEnd - pos_);
        std::memcpy(ptr, c_.buffer.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    /// gathered and sent in one go: the library writes an answer's head and body apart
    ssize_t write(const char* ptr, size_t size) override {
        if (failed) return -1;
        // Success here means only that the bytes were gathered. A send error shows up in a later
        // write or in the final Flush, so Work has to call Flush after serving and then look at
        // `failed`.
        out_.append(ptr, size);
        // An answer below 65536 bytes waits for that final Flush; a longer one goes out in pieces,
        // which keeps the memory it takes bounded by the threshold plus one write.
        if (out_.size() >= 64 * 1024 && !Flush()) return -1;
        return static_cast<ssize_t>(size);
    }
    bool Flush() {
        // The deadline covers one Flush, not the whole answer: with 2 seconds to write, an answer
        // sent in three flushes may take up to about 6.
        const Clock::time_point until = Clock::now() + writeTime_;
        size_t done = 0;
        while (done < out_.size() && !failed) {
            ssize_t n = ::send(c_.fd, out_.data() + done, out_.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (!WaitWritable(until)) failed = true;
            } else {
                failed = true;
            }
        }
        // Dropped after a failure too; `failed` stays set, so later writes return -1 and nothing
        // follows a broken part.
        out_.clear();
        return !failed;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.address;
        port = c_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(c_.fd, false, ip, port); }
    socket_t socket() const override { return c_.fd; }

    bool failed = false;

private:
    bool WaitWritable(Clock::time_point until) const {
        for (;;) {
            // Recomputed on each pass, so signals that interrupt poll cannot stretch the wait.
            // Milliseconds are truncated: with 0.4 ms left this is 0, and poll checks once without
            // waiting.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left < 0) return false;
            pollfd p{c_.fd, POLLOUT, 0};
            int r = ::poll(&p, 1, static_cast<int>(left));
            if (r > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
            if (r == 0 || errno != EINTR) return false;
        }
    }

    Connection& c_;
    Clock::duration writeTime_;
    size_t pos_ = 0;
    std::string out_;
};

} // namespace

// The threads and queues behind the server. A live connection sits in exactly one place:
// `incoming`, `waiting`, `ready` or a worker's local variable, and moves between them by
// unique_ptr. It counts in `total` and `perAddress` from Admit until Forget, wherever it is.
struct GuardedServer::Gate {
    using Serve = std::function<bool(httplib::Stream&, bool closeConnection, bool& closed)>;

    Gate(const GuardOptions& o, Refusals& r, Serve s) : options(o), refusals(r), serve(std::move(s)) {}
    ~Gate() { Stop(); }

    // References into the owning GuardedServer, which must outlive the gate; there both are
    // declared before `gate_` and so are destroyed after it.
    const GuardOptions& options;
    Refusals& refusals;
    Serve serve;

    // Guards `running`, `incoming`, `ready`, `perAddress` and `total`. It is not recursive, so
    // Close, Refuse and Forget, which lock it, must not be called while it is held.
    std::mutex mutex;
    std::condition_variable workAvailable;
    bool running = false;
    // Read end and write end of a pipe. The poller includes the read end in its poll, so a byte
    // written there interrupts its wait.
    int wake[2] = {-1, -1};
    std::thread poller;
    std::vector<std::thread> workers;
    // owned by the poller thread
    std::vector<std::unique_ptr<Connection>> waiting;
    // handed over under `mutex`
    std::vector<std::unique_ptr<Connection>> incoming;
    std::deque<std::unique_ptr<Connection>> ready;
    std::unordered_map<std::string, int> perAddress;
    int total = 0;

    void Start() {
        std::lock_guard lock(mutex);
        if (running) return;
        // Non-blocking at both ends: the poller can drain the pipe until it is empty, and Wake
        // cannot hang on a full one. If no pipe can be made, `running` stays false and Admit
        // answers each connection with a 503.
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
        // Set before the threads exist, since Poll and Work return as soon as they find it false.
        // The lock held here also makes them wait until Start is done.
        running = true;
        poller = std::thread([this] { Poll(); });
        // hardware_concurrency may report 0 when the count is unknown; the automatic choice is at
        // least 2 workers.
        int n = options.workers > 0 ? options.workers : static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
        for (int i = 0; i < n; ++i) workers.emplace_back([this] { Work(); });
    }

    void Stop() {
        {
            // The flag changes under the lock, so a worker cannot check it, miss the change and
            // then sleep through the notification. A second call finds it false and returns, which
            // lets the task queue and both destructors call Stop.
            std::lock_guard lock(mutex);
            if (!running) return;
            running = false;
        }
        Wake();
        workAvailable.notify_all();
        // Joined without the lock, because the threads need it to finish. Only after the joins may
        // this thread touch `waiting`, which belongs to the poller. Requests still in `ready` are
        // closed without an answer.
        if (poller.joinable()) poller.join();
        for (auto& w : workers)
            if (w.joinable()) w.join();
        workers.clear();
        std::lock_guard lock(mutex);
        for (auto& c : waiting) ::close(c->fd);
        for (auto& c : incoming) ::close(c->fd);
        for (auto& c : ready) ::close(c->fd);
        waiting.clear();
        incoming.clear();
        ready.clear();
        perAddress.clear();
        total = 0;
        ::close(wake[0]);
        ::close(wake[1]);
        wake[0] = wake[1] = -1;
    }

    void Wake() {
        char b = 1;
        // A full pipe makes the write fail, which does no harm: the bytes already in it will wake
        // the poller just the same.
        if (wake[1] >= 0) [[maybe_unused]] auto n = ::write(wake[1], &b, 1);
    }

    /// the accept thread: counts the connection in or turns it away at once
    void Admit(int fd) {
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        AddressOf(fd, true, c->address, c->port);
        // Sends small answers at once instead of holding them back until earlier data is
        // acknowledged.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        {
            std::lock_guard lock(mutex);
            // Creates an entry of 0 for an address not seen before; the erase below removes it
            // again on refusal, so turned-away addresses do not pile up in the map.
            int& mine = perAddress[c->address];
            if (running && total < options.connections && mine < options.connectionsPerAddress) {
                ++mine;
                ++total;
                c->deadline = Clock::now() + Seconds(options.idleSeconds);
                incoming.push_back(std::move(c));
                // The byte follows the push, under the same lock. If the poller has just emptied
                // `incoming`, the byte ends its next poll at once and the connection is picked up
                // on the pass after.
                Wake();
                return;
            }
            if (mine == 0) perAddress.erase(c->address);
        }
        ++refusals.busy;
        SendNow(fd, Canned(503, "Service Unavailable", "too many connections\n"));
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    // An address leaves the map with its last connection, so the map is no larger than the number
    // of open connections.
    void Forget(Connection& c) {
        std::lock_guard lock(mutex);
        auto it = perAddress.find(c.address);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
        --total;
    }

    // Takes the pointer by value, which leaves the caller's one null; Work relies on that to tell
    // a closed connection from one it still holds.
    void Close(std::unique_ptr<Connection> c) {
        // uncounted before the client can see the close, so that it may connect again at once
        Forget(*c);
        ::shutdown(c->fd, SHUT_RDWR);
        ::close(c->fd);
    }

    void Refuse(std::unique_ptr<Connection> c, int status, std::string_view reason, std::string_view body) {
        SendNow(c->fd, Canned(status, reason, body));
        Close(std::move(c));
    }

    enum class Verdict { Wait, Ready, Refused };

    /// Looks at what has arrived: is the request complete, or broken beyond repair?
    /// On Refused the connection has been answered and closed.
    Verdict Examine(std::unique_ptr<Connection>& c) {
        // An untouched connection stays out of `inRequest`, so its idle deadline keeps running and
        // its expiry is a plain close rather than a 408.
        if (c->buffer.empty()) return Verdict::Wait;
        if (!c->inRequest) {
            c->inRequest = true;
            // Set once, at the first byte. Later bytes do not move it, so sending one byte at a
            // time gains no extra time.
            c->deadline = Clock::now() + Seconds(options.requestSeconds);
        }
        if (c->headEnd == 0) {
            size_t end = c->buffer.find("\r\n\r\n");
            size_t endLength = 4;
            size_t bare = c->buffer.find("\n\n");
            // The earlier blank line wins. In a head with "\r\n" line ends, a "\n\n" inside the
            // body lies after the real end and is ignored; in a head with bare "\n" ends, a later
            // "\r\n\r\n" is.
            if (bare != std::string::npos && (end == std::string::npos || bare < end)) {
                end = bare;
                endLength = 2;
            }
            // Without a blank line everything received is measured, so an endless head is refused
            // as it grows: by default at 8193 bytes. Once the end is known, body bytes that came
            // along no longer count.
            size_t scanned = end == std::string::npos ? c->buffer.size() : end;
            size_t lines = static_cast<size_t>(std::count(c->buffer.begin(), c->buffer.begin() + static_cast<long>(scanned), '\n'));
            if (scanned > options.headerBytes || lines > options.headerCount + 1) {
                ++refusals.malformed;
                Refuse(std::move(c), 431, "Request Header Fields Too Large", "request headers too large\n");
                return Verdict::Refused;
            }
            if (end == std::string::npos) return Verdict::Wait;
            // Non-zero from here on, so later calls skip the search and only compare sizes.
            c->headEnd = end + endLength;
            if (!ReadFraming(*c)) {
                ++refusals.malformed;
                // SIZE_MAX marks a Transfer-Encoding, a body without a usable length; a broken
                // Content-Length leaves bodyLength at 0 and gets the 400. The arguments read `c`
                // while it still owns the connection only because a length is compared before the
                // pointer is given up.
                Refuse(std::move(c), c->bodyLength == SIZE_MAX ? 411 : 400,
                       c->bodyLength == SIZE_MAX ? "Length Required" : "Bad Request",
                       c->bodyLength == SIZE_MAX ? "a request body needs a Content-Length\n"
                                                 : "bad Content-Length\n");
                return Verdict::Refused;
            }
        }
        if (c->bodyLength > options.bodyBytes) {
            // the head alone tells the handlers that the body is too long; nothing more is read
            c->requestEnd = c->headEnd;
            // The body's bytes are still to come or already in the buffer. On a connection kept
            // open they would be taken for the next request. With the default limit of 16384, a
            // Content-Length of 20000 comes this way.
            c->closeAfter = true;
            return Verdict::Ready;
        }
        // Bytes beyond the sum belong to the next request and are left alone. A head of 180 bytes
        // with a length of 20 is ready at 200, even if 300 have arrived.
        if (c->buffer.size() >= c->headEnd + c->bodyLength) {
            c->requestEnd = c->headEnd + c->bodyLength;
            return Verdict::Ready;
        }
        // Reached only while the body is incomplete: a client that asked for the go-ahead may be
        // holding the body back until it gets one.
        if (!c->continueSent && WantsContinue(*c)) {
            c->continueSent = true;
            SendNow(c->fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }
        return Verdict::Wait;
    }

    /// Content-Length and Transfer-Encoding of the head; false for a body that cannot be
    /// framed (bodyLength SIZE_MAX: no length given) or a broken length.
    static bool ReadFraming(Connection& c) {
        std::string_view head(c.buffer.data(), c.headEnd);
        bool haveLength = false;
        size_t length = 0;
        // Starts at the end of the request line, which is therefore not searched for headers.
        size_t pos = head.find('\n');
        while (pos != std::string_view::npos && pos + 1 < head.size()) {
            size_t next = head.find('\n', pos + 1);
            std::string_view line = head.substr(pos + 1, next == std::string_view::npos ? std::string_view::npos : next - pos - 1);
            pos = next;
            size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            std::string_view name = Trim(line.substr(0, colon));
            std::string_view value = Trim(line.substr(colon + 1));
            if (EqualsNoCase(name, "Transfer-Encoding")) {
                c.bodyLength = SIZE_MAX;
                return false;
            }
            if (!EqualsNoCase(name, "Content-Length")) continue;
            // Digits only, so "+5", "-1" and "5, 5" are refused. At most 12 digits also means
            // stoull cannot overflow and throw in the poller thread.
            if (value.empty() || value.size() > 12 ||
                !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                return false;
            size_t v = std::stoull(std::string(value));
            // Repeated lengths are accepted only if they agree: 5 and 5 pass, 5 and 6 do not,
            // since the end of the request would then depend on which one is read.
            if (haveLength && v != length) return false;
            haveLength = true;
            length = v;
        }
        c.bodyLength = length;
        return true;
    }

    /// "Expect: 100-continue": the poller answers it and takes it out of the head, so that
    /// the library does not answer it a second time
    static bool WantsContinue(Connection& c) {
        std::string_view head(c.buffer.data(), c.headEnd);
        size_t pos = head.find('\n');
        while (pos != std::string_view::npos && pos + 1 < head.size()) {
            size_t next = head.find('\n', pos + 1);
            if (next == std::string_view::npos) break;
            std::string_view line = head.substr(pos + 1, next - pos - 1);
            size_t colon = line.find(':');
            if (colon != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, colon)), "Expect") &&
                EqualsNoCase(Trim(line.substr(colon + 1)), "100-continue")) {
                // Removes the line with its '\n': "Expect: 100-continue\r\n" is 22 bytes, and
                // headEnd drops by the same 22, or the body would be looked for in the wrong
                // place. `head` and `line` point into the changed buffer, so the function returns
                // at once.
                c.buffer.erase(pos + 1, next - pos);
                c.headEnd -= next - pos;
                return true;
            }
            pos = next;
        }
        return false;
    }

    // Runs on the poller and does not wait for room. The refusal stands outside the locked block
    // because Refuse ends in Forget, which locks the same mutex.
    void Dispatch(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex);
            if (ready.size() < options.queueLimit) {
                ready.push_back(std::move(c));
                workAvailable.notify_one();
                return;
            }
        }
        ++refusals.busy;
        Refuse(std::move(c), 503, "Service Unavailable", "the service is busy\n");
    }

    void Poll() {
        std::vector<pollfd> fds;
        std::vector<std::unique_ptr<Connection>> keep;
        char chunk[16384];
        // The largest permitted request plus one chunk, 40960 bytes by default. Reading stops
        // there, so a client that sends without pause cannot grow the buffer or keep the poller to
        // itself.
        const size_t room = options.headerBytes + options.bodyBytes + sizeof chunk;
        for (;;) {
            // True when a returned connection already holds bytes. Those were read from the socket
            // earlier, so poll would not report them; this skips the wait and has them examined
            // now.
            bool fresh = false;
            {
                std::lock_guard lock(mutex);
                if (!running) return;
                for (auto& c : incoming) {
                    fresh = fresh || !c->buffer.empty();
                    waiting.push_back(std::move(c));
                }
                incoming.clear();
            }
            const Clock::time_point before = Clock::now();
            Clock::time_point next = before + std::chrono::seconds(1);
            // Slot 0 is the pipe, so waiting[i] belongs to fds[i + 1]; `waiting` must not change
            // until the results have been read.
            fds.assign(1, pollfd{wake[0], POLLIN, 0});
            for (auto& c : waiting) {
                // a connection that is already too full waits for nothing more
                fds.push_back(pollfd{c->fd, static_cast<short>(c->buffer.size() < room ? POLLIN : 0), 0});
                // Polling ends at the nearest deadline, and after about a second at the latest.
                next = std::min(next, c->deadline);
            }
            // a connection back from a worker may hold its next request already
            long timeout = fresh ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(next - before).count() + 1;
            int r = ::poll(fds.data(), fds.size(), static_cast<int>(std::max(0L, timeout)));
            if (r < 0 && errno != EINTR) return;
            if (fds[0].revents & POLLIN)
                while (::read(wake[0], chunk, sizeof chunk) > 0) {
                }

            const Clock::time_point now = Clock::now();
            keep.clear();
            for (size_t i = 0; i < waiting.size(); ++i) {
                std::unique_ptr<Connection> c = std::move(waiting[i]);
                bool gone = false;
                bool arrived = false;
                if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                    while (c->buffer.size() < room) {
                        ssize_t n = ::recv(c->fd, chunk, sizeof chunk, MSG_DONTWAIT);
                        if (n > 0) {
                            c->buffer.append(chunk, static_cast<size_t>(n));
                            arrived = true;
                            continue;
                        }
                        // Only noted here, not acted on: a client may send a complete request and
                        // then shut down its sending side. Such a request is dispatched below
                        // before `gone` is looked at.
                        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) gone = true;
                        break;
                    }
                }
                if ((arrived || (fresh && !c->buffer.empty())) && c->requestEnd == 0) {
                    Verdict v = Examine(c);
                    if (v == Verdict::Ready) {
                        Dispatch(std::move(c));
                        continue;
                    }
                    if (v == Verdict::Refused) continue;
                }
                if (gone) {
                    Close(std::move(c));
                } else if (c->deadline <= now) {
                    // With part of a request in hand the client is told why and counted as slow; a
                    // silent one is just closed.
                    if (c->inRequest) {
                        ++refusals.slow;
                        Refuse(std::move(c), 408, "Request Timeout", "the request took too long\n");
                    } else {
                        Close(std::move(c));
                    }
                } else {
                    keep.push_back(std::move(c));
                }
            }
            // Keeps the storage of both vectors for the next pass; the moved-from pointers now in
            // `keep` are cleared there.
            waiting.swap(keep);
        }
    }

    /// A kept-alive client often sends its next request as soon as it has the answer: the
    /// worker waits a moment for it and serves it itself, sparing two hand-overs. False (and
    /// the connection back to the poller, or closed) when nothing complete came in time.
    bool NextAtOnce(std::unique_ptr<Connection>& c) {
        const Clock::time_point until = Clock::now() + std::chrono::microseconds(200);
        char chunk[16384];
        for (;;) {
            if (!c->buffer.empty()) {
                // Run before any wait, because the next request may already lie behind the one
                // just answered. It also checks the limits after each read, which bounds the
                // buffer here.
                Verdict v = Examine(c);
                if (v == Verdict::Ready) return true;
                if (v == Verdict::Refused) return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{c->fd, POLLIN, 0};
            // ppoll takes nanoseconds; poll's whole milliseconds could not express a wait of 200
            // microseconds.
            timespec wait{0, static_cast<long>(left)};
            if (::ppoll(&p, 1, &wait, nullptr) <= 0) return false;
            ssize_t n = ::recv(c->fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                Close(std::move(c));
                return false;
            }
            if (n > 0) c->buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    void Work() {
        for (;;) {
            std::unique_ptr<Connection> c;
            {
                std::unique_lock lock(mutex);
                // The condition is tested under the lock before sleeping, so a request queued
                // while all workers were busy is found without a notification.
                workAvailable.wait(lock, [this] { return !running || !ready.empty(); });
                if (!running) return;
                c = std::move(ready.front());
                ready.pop_front();
            }
            for (;;) {
                BufferedStream stream(*c, Seconds(options.writeSeconds));
                bool closed = false;
                // The flag belongs to the thread, which serves many connections, so a value left
                // by the previous answer would close the wrong one.
                closeAfterAnswer = false;
                c->served += 1;
                // `served` already includes this request, so with a limit of 3 the third answer is
                // the one that closes.
                const bool closeConnection = c->closeAfter || c->served >= options.keepAliveRequests;
                bool ok = serve(stream, closeConnection, closed);
                // Sends what the stream still holds, for a short answer all of it. It must come
                // before the check below, which reads `stream.failed`.
                stream.Flush();
                if (!ok || closed || closeConnection || closeAfterAnswer || stream.failed) {
                    Close(std::move(c));
                    break;
                }
                // Moves an early next request to the front: 300 bytes with requestEnd at 180 leave
                // 120. The offsets below must be reset with it, as they refer to the erased bytes.
                c->buffer.erase(0, c->requestEnd);
                c->requestEnd = c->headEnd = c->bodyLength = 0;
                c->continueSent = c->inRequest = false;
                c->deadline = Clock::now() + Seconds(options.idleSeconds);
                // keeping the connection would let a few busy clients hold every worker while
                // others wait their turn for as long as those keep sending
                bool othersWaiting;
                {
                    std::lock_guard lock(mutex);
                    othersWaiting = !ready.empty();
                }
                // NextAtOnce gives true only with another complete request in `c`. On false `c`
                // may be null, if it was closed or refused, or still held and due back at the
                // poller.
                if (othersWaiting || !NextAtOnce(c)) break;
            }
            if (!c) continue;
            std::lock_guard lock(mutex);
            // The poller may already have ended, so the socket is closed here rather than queued.
            if (!running) {
                ::close(c->fd);
                continue;
            }
            incoming.push_back(std::move(c));
            Wake();
        }
    }
};

namespace {

/// The library's accept loop hands each new connection to its task queue; this one runs
/// the hand-over at once (it only registers the connection) and stops the gate with the loop.
class Immediate : public httplib::TaskQueue {
public:
    explicit Immediate(std::function<void()> stop) : stop_(std::move(stop)) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { stop_(); }

private:
    std::function<void()> stop_;
};

} // namespace

// Handlers run inside process_request on the gate's worker threads, so they must cope with being
// called in parallel.
GuardedServer::GuardedServer(GuardOptions options) : options_(options) {
    gate_ = std::make_unique<Gate>(options_, refusals_, [this](httplib::Stream& s, bool closeConnection, bool& closed) {
        return process_request(s, closeConnection, closed, [](httplib::Request&) {});
    });
    // The library calls this factory when it begins to accept, so the threads start then and not
    // when the server is constructed.
    new_task_queue = [this] {
        // the library listens with a backlog of 5: a burst of new clients would wait for the
        // kernel's SYN retries, a second and more each. Linux takes a new backlog on a
        // listening socket.
        socket_t listening = svr_sock_;
        if (listening != INVALID_SOCKET) ::listen(listening, std::max(128, options_.connections));
        gate_->Start();
        return new Immediate([this] { gate_->Stop(); });
    };
    // The gate enforces both limits itself; the library gets the same figures for the Keep-Alive
    // header of its answers. The timeout is cut to whole seconds, 2.5 to 2.
    set_keep_alive_max_count(options_.keepAliveRequests);
    set_keep_alive_timeout(static_cast<time_t>(options_.idleSeconds));
    set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        // Runs within `serve` on the worker's own thread and so sets that worker's flag. Work then
        // closes the connection as the answer has announced, instead of waiting for another
        // request.
        if (res.get_header_value("Connection") == "close") closeAfterAnswer = true;
    });
}

// Stops the workers while the whole object still exists, since they call process_request on it.
GuardedServer::~GuardedServer() { gate_->Stop(); }

// Despite its name it neither serves nor waits: the gate owns the socket from here on and closes
// it later, or at once if it turns the client away.
bool GuardedServer::process_and_close_socket(socket_t sock) {
    gate_->Admit(sock);
    return true;
}

} // namespace leaderboard
