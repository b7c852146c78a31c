#pragma once
// An HTTP server on a free loopback port, run on a thread of its own for one test
// (or one test program), stopped and joined on destruction.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace testing_support {

template <class Server = httplib::Server>
class BasicLoopbackServer {
public:
    Server server;

    template <class... Args>
    explicit BasicLoopbackServer(Args&&... args) : server(std::forward<Args>(args)...) {}

    /// Binds 127.0.0.1 on a free port and serves until destroyed; false when it cannot
    /// bind. Without `keepAlive` every connection closes after one answer, so that stopping
    /// never waits for an idle client's keep-alive time.
    bool Start(bool keepAlive = false) {
        if (!keepAlive) server.set_keep_alive_max_count(1);
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return server.is_running();
    }
    ~BasicLoopbackServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const { return port_; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int port_ = 0;
    std::thread thread_;
};

using LoopbackServer = BasicLoopbackServer<>;

/// a loopback port that nothing listens on (bound once, then released)
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

} // namespace testing_support
