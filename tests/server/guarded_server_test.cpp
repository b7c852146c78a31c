// The service's front door against clients that send too slowly, too much, or nothing at all.

#include "LoopbackServer.h"

#include "server/GuardedServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using leaderboard::GuardedServer;
using leaderboard::GuardOptions;
using Clock = std::chrono::steady_clock;

namespace {

double MillisecondsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

/// a raw connection to the server, from `from` (any address of 127/8)
class Raw {
public:
    // Binds to `from` before connecting, with port 0 so that the system picks one; the server then
    // sees that address as the client's. A successful connect only means that the kernel has
    // queued the connection, not that the server has accepted it yet.
    Raw(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Raw() { ::close(fd_); }
    Raw(const Raw&) = delete;

    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a connection the server has closed into a false result;
    // without it SIGPIPE would end the whole test program.
    bool Send(std::string_view s) { return ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size()); }
    /// what arrives until the server closes or `ms` pass; `closed` tells which
    std::string Read(int ms, bool* closed = nullptr, std::string_view until = {}) {
        std::string got;
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        if (closed) *closed = false;
        for (;;) {
            // Checked before waiting, so the call returns as soon as the text is in, without
            // waiting for the close. Bytes that came along behind the text are returned too.
            if (!until.empty() && got.find(until) != std::string::npos) return got;
            // The time left is worked out anew in each round, so a server that sends a byte now
            // and then cannot stretch the call beyond `ms`.
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left <= 0) return got;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) return got;
            char buf[4096];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Zero is an orderly end and a negative result an error such as a reset; both count as
            // closed. A timeout in poll leaves `closed` false.
            if (n <= 0) {
                if (closed) *closed = true;
                return got;
            }
            got.append(buf, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// A guarded server with two small routes. They are registered in the constructor, so a test can
// still add its own before it calls Start.
struct Guarded {
    testing_support::BasicLoopbackServer<GuardedServer> http;
    explicit Guarded(GuardOptions o) : http(o) {
        http.server.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
        http.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        // Error answers also tell the client that the connection ends, in line with the tests that
        // expect a close after a refusal.
        http.server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            res.set_header("Connection", "close");
        });
    }
};

std::string Status(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// Raises the soft limit only, and no further than the hard one. Both ends of each connection live
// in this process, so 600 clients alone need about 1200 descriptors.
void RaiseFileLimit(rlim_t want) {
    rlimit l{};
    if (::getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur < want) {
        l.rlim_cur = std::min(want, l.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &l);
    }
}

} // namespace

TEST(GuardedServer, AnswersANormalClientQuicklyWhileSlowAndIdleClientsHangOn) {
    RaiseFileLimit(4096);
    // Both limits lie above the 614 hanging clients, so nobody is refused and only the speed is
    // tested. With two workers, a server that gave each connection a worker would be stuck on the
    // first two slow clients.
    Guarded g(GuardOptions{.connectionsPerAddress = 1000, .connections = 1000, .workers = 2});
    ASSERT_TRUE(g.http.Start(true));
    const int port = g.http.port();

    // 600 clients that connect and say nothing, 14 that send a header line now and then
    std::vector<std::unique_ptr<Raw>> idle;
    for (int i = 0; i < 600; ++i) idle.push_back(std::make_unique<Raw>(port));
    std::vector<std::unique_ptr<Raw>> slow;
    for (int i = 0; i < 14; ++i) {
        slow.push_back(std::make_unique<Raw>(port));
        // The request line goes out without the empty line that ends a head, so these requests
        // stay unfinished however many header lines follow.
        slow.back()->Send("GET /ping HTTP/1.1\r\n");
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int line = 0; !done; ++line) {
            for (auto& s : slow) s->Send("X-Line-" + std::to_string(line) + ": 1\r\n");
            // The pause of about 200 ms between lines is cut into steps of 10 ms, so that the
            // thread notices `done` soon and the join at the end is short.
            for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double worst = 0;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        Raw client(port, "127.0.0.2");
        ASSERT_TRUE(client.connected());
        // The request asks for a close because Read returns early only then; on a kept-alive
        // connection it would wait its full 2000 ms and spoil the timing. The measured time covers
        // connecting, the answer and the close.
        client.Send("GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        bool closed = false;
        std::string answer = client.Read(2000, &closed);
        worst = std::max(worst, MillisecondsSince(t0));
        EXPECT_EQ(Status(answer), "HTTP/1.1 200 OK") << answer;
        EXPECT_NE(answer.find("pong"), std::string::npos);
    }
    EXPECT_LT(worst, 100) << "slowest answer in ms";

    // one kept-alive client, many requests on its one connection, some sent in one go
    httplib::Client keep("127.0.0.1", port);
    keep.set_keep_alive(true);
    keep.set_tcp_nodelay(true);
    for (int i = 0; i < 30; ++i) {
        auto r = keep.Post("/echo", "body " + std::to_string(i), "text/plain");
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->body, "body " + std::to_string(i));
    }
    Raw piped(port, "127.0.0.3");
    // Three requests in one write. The body "abc" runs straight into the next GET, so only its
    // Content-Length of 3 tells where the third request begins, and bytes read beyond one request
    // must be kept for the next.
    piped.Send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\nPOST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
               "GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    bool closed = false;
    std::string three = piped.Read(2000, &closed);
    EXPECT_TRUE(closed);
    size_t answers = 0;
    for (size_t at = three.find("HTTP/1.1 200"); at != std::string::npos; at = three.find("HTTP/1.1 200", at + 1))
        ++answers;
    EXPECT_EQ(answers, 3u) << three;
    EXPECT_NE(three.find("abc"), std::string::npos);

    done = true;
    trickle.join();
}

TEST(GuardedServer, RefusesBrokenAndOversizedRequestsAtOnceAndCloses) {
    // With one worker, a bad request that held it would also delay the cases after it.
    Guarded g(GuardOptions{.requestSeconds = 0.4, .headerCount = 64, .workers = 1});
    ASSERT_TRUE(g.http.Start(true));
    std::string manyHeaders = "GET /ping HTTP/1.1\r\n";
    for (int i = 0; i < 50000; ++i) manyHeaders += "X: y\r\n";
    manyHeaders += "\r\n";
    struct Case {
        const char* name;
        std::string request;
        std::string status;
        /// ms within which the answer and the close must come (the library's own
        /// handling kept a worker 5 s on each of these)
        double within;
    };
    // The first five can be judged from what has arrived, so their 250 ms lie below the 400 ms a
    // request may take. The last two are incomplete, which shows only when those 400 ms are over;
    // 600 leaves some room for the answer.
    const Case cases[] = {
        {"malformed request line", "garbage\r\n\r\n", "HTTP/1.1 400 Bad Request", 250},
        {"50,000 headers", manyHeaders, "HTTP/1.1 431 Request Header Fields Too Large", 250},
        {"one huge header", "GET /ping HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large", 250},
        {"chunked body", "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "HTTP/1.1 411 Length Required", 250},
        {"conflicting lengths", "POST /echo HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
         "HTTP/1.1 400 Bad Request", 250},
        {"body announced, never sent", "PUT /ping HTTP/1.1\r\nContent-Length: 10\r\n\r\n", "HTTP/1.1 408 Request Timeout",
         600},
        {"head never finished", "GET /ping HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 408 Request Timeout", 600},
    };
    for (const Case& c : cases) {
        Raw raw(g.http.port());
        const auto t0 = Clock::now();
        raw.Send(c.request);
        bool closed = false;
        std::string answer = raw.Read(3000, &closed);
        EXPECT_EQ(Status(answer), c.status) << c.name << ": " << answer.substr(0, 200);
        EXPECT_TRUE(closed) << c.name;
        EXPECT_LT(MillisecondsSince(t0), c.within) << c.name;
    }

    // a client that asks before it sends its body is told to go on, once
    Raw raw(g.http.port());
    raw.Send("POST /echo HTTP/1.1\r\nContent-Length: 5\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n");
    // Read stops at the empty line, and the exact comparison shows that nothing but the interim
    // answer came before the body was sent.
    EXPECT_EQ(raw.Read(1000, nullptr, "\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    raw.Send("hello");
    std::string answer = raw.Read(1000);
    EXPECT_EQ(Status(answer), "HTTP/1.1 200 OK") << answer;
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;
    EXPECT_NE(answer.find("hello"), std::string::npos);
}

TEST(GuardedServer, TurnsAwayConnectionsBeyondItsLimitsWithA503) {
    Guarded g(GuardOptions{.connectionsPerAddress = 3, .connections = 5, .workers = 1});
    ASSERT_TRUE(g.http.Start(true));
    const int port = g.http.port();
    // Opens one more connection from the given address and returns its status line. The connection
    // closes when the lambda returns, so it takes no lasting place among those held.
    auto answerOf = [&](const char* from) {
        auto raw = std::make_unique<Raw>(port, from);
        const auto t0 = Clock::now();
        raw->Send("GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        std::string a = Status(raw->Read(2000));
        EXPECT_LT(MillisecondsSince(t0), 250) << from;
        return a;
    };
    std::vector<std::unique_ptr<Raw>> held;
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<Raw>(port, "127.0.0.1"));
    // The server counts a connection only once it has accepted it, so it gets a moment to do so
    // before the next one is judged.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(answerOf("127.0.0.1"), "HTTP/1.1 503 Service Unavailable");
    // Three are held, all by the first address, so this is the fourth of five and the first of its
    // own address.
    EXPECT_EQ(answerOf("127.0.0.2"), "HTTP/1.1 200 OK") << "another address still gets in";
    for (int i = 0; i < 2; ++i) held.push_back(std::make_unique<Raw>(port, "127.0.0.2"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // This address holds nothing itself; the total of 3 + 2 = 5 is what refuses it.
    EXPECT_EQ(answerOf("127.0.0.3"), "HTTP/1.1 503 Service Unavailable") << "five held in all";
    held.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(answerOf("127.0.0.1"), "HTTP/1.1 200 OK") << "closed connections no longer count";
    EXPECT_GE(g.http.server.refusals().busy.load(), 2u);
}

// As many greedy clients as workers, each with a further request always waiting. If a worker
// stayed with a connection while it had requests, the third client would never get a turn.
TEST(GuardedServer, ClientsThatNeverPauseDoNotKeepTheWorkersFromOthers) {
    Guarded g(GuardOptions{.workers = 2});
    // an answer that takes a while, as a log does while it waits for its commit
    g.http.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content("pong", "text/plain");
    });
    ASSERT_TRUE(g.http.Start(true));
    const int port = g.http.port();
    // two clients that always have their next request in by the time the last is answered
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> greedy;
    for (int i = 0; i < 2; ++i)
        greedy.emplace_back([&] {
            Raw raw(port);
            const std::string ask = "GET /slow HTTP/1.1\r\nHost: x\r\n\r\n";
            // Two requests to begin with and one more per answer keep one in reserve, so the
            // server finds the next request already there when it finishes the last.
            raw.Send(ask + ask);
            std::string got;
            while (!done) {
                got += raw.Read(20, nullptr, "pong");
                // One read may bring several answers or a part of one. Each complete "pong" is cut
                // off and counted, and the rest stays in `got` for the next round.
                for (size_t at; (at = got.find("pong")) != std::string::npos;) {
                    got.erase(0, at + 4);
                    ++answered;
                    raw.Send(ask);
                }
            }
        });
    while (answered < 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    httplib::Client other("127.0.0.1", port);
    other.set_keep_alive(true);
    other.set_read_timeout(2, 0);
    double worst = 0;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        auto r = other.Get("/ping");
        worst = std::max(worst, MillisecondsSince(t0));
        if (!r) {
            ADD_FAILURE() << "no answer to request " << i;
            // Leaves the loop rather than the test, because the greedy threads must still be told
            // to stop and be joined; destroying a running std::thread ends the program.
            break;
        }
        EXPECT_EQ(r->body, "pong");
    }
    done = true;
    for (auto& t : greedy) t.join();
    EXPECT_LT(worst, 100) << "slowest answer in ms";
}
