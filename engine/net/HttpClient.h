#pragma once
// Web requests without blocking a frame: libcurl's multi interface, polled once per
// frame (FrameStart) on the main thread. A request is an operation that a routine awaits:
//
//   auto op = HttpClient::Get().Send({.url = "http://127.0.0.1:8080/x"});
//   co_await op;
//   if (op->status() == 200) Use(op->body());
//
// Transfers go on to their end even when nobody waits for them any more, so a request
// that was sent is never cut off by a scene change.

#include "engine/core/Coroutine.h"
#include "engine/core/Runtime.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    /// "GET" or "POST"
    std::string method = "GET";
    /// http:// or https:// only; redirects are not followed
    std::string url;
    std::string body;
    /// "Name: value" lines
    std::vector<std::string> headers;
    /// milliseconds for the whole transfer; 0 waits as long as it takes
    long timeoutMs = 0;
};

class HttpOperation : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    /// the HTTP status; 0 when no answer came (refused, unreachable, bad URL)
    long status() const { return status_; }
    /// what arrived of the body (all of it unless `error` says otherwise)
    const std::string& body() const { return body_; }
    /// libcurl's reason when the transfer failed; "" when it completed
    const std::string& error() const { return error_; }

private:
    friend class HttpClient;
    bool done_ = false;
    long status_ = 0;
    std::string body_;
    std::string error_;
};

class HttpClient : public RuntimeSystem {
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// the client of the live runtime
    static HttpClient& Get();

    /// Starts a transfer at once; the operation completes in a later Poll.
    std::shared_ptr<HttpOperation> Send(HttpRequest request);
    /// Moves every transfer on without waiting and completes those that ended. The
    /// runtime calls it each frame; tests and tools without frames may call it too.
    void Poll();
    /// transfers not yet completed
    size_t inFlight() const { return transfers_.size(); }

    /// percent-encoding of everything but A-Z a-z 0-9 "-._~"
    static std::string UrlEncode(std::string_view text);
    /// an application/x-www-form-urlencoded body
    static std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

private:
    struct Transfer;
    void Finish(void* easy, int result);

    void* multi_ = nullptr;
    int hook_ = 0;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

} // namespace engine
