/*
 * Runs each request as a libcurl easy handle inside one shared multi handle. Send fills in a
 * Transfer, starts it and returns the HttpOperation the caller waits on; received bytes are
 * appended straight to that operation's body. Poll, hooked to FrameStart, drives the sockets and
 * hands each completed handle to Finish, which publishes status and error and frees the Transfer.
 * libcurl keeps raw pointers into a Transfer and its operation, so a handle must leave the multi
 * handle before its Transfer is destroyed.
 */
#include "engine/net/HttpClient.h"


#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine {

// Held by unique_ptr, so the addresses given to libcurl stay put while transfers_ grows or
// shrinks.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body; // the request body must outlive the transfer
    // Shared with the caller: the body buffer libcurl writes to survives even if the caller drops
    // its pointer.
    std::shared_ptr<HttpOperation> op;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes before the header list it refers to.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

namespace {

// May run several times for one response. Returning anything but the byte count received would
// make libcurl abort the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* op = static_cast<std::string*>(user);
    op->append(data, size * count);
    return size * count;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

HttpClient::HttpClient() {
    GlobalInit();
    multi_ = curl_multi_init();
    hook_ = Runtime::Get().AddHook(Phase::FrameStart, [this] { Poll(); });
}

HttpClient::~HttpClient() {
    if (Runtime::Exists()) Runtime::Get().RemoveHook(hook_);
    // Detach every handle first, then free the handles, and the multi handle last; that is the
    // order libcurl requires.
    for (auto& t : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    transfers_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::Get() { return Runtime::Get().System<HttpClient>(); }

std::shared_ptr<HttpOperation> HttpClient::Send(HttpRequest request) {
    auto op = std::make_shared<HttpOperation>();
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    t->op = op;
    t->body = std::move(request.body);
    CURL* e = t->easy;
    // Failures to start are reported through an operation that is already done, so callers never
    // get null and need no second error path.
    if (!e || !multi_) {
        op->error_ = "libcurl is not available";
        op->done_ = true;
        return op;
    }
    // libcurl copies string options, so `request` may die when Send returns. CURLOPT_POSTFIELDS is
    // the exception, which is why the body was moved into the Transfer.
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &op->body_);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (request.timeoutMs > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    if (request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
        // An explicit size lets the body contain zero bytes; otherwise libcurl would measure it
        // with strlen.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // no "Expect: 100-continue" round trip for larger posts
    t->headers = curl_slist_append(t->headers, "Expect:");
    for (const std::string& h : request.headers) t->headers = curl_slist_append(t->headers, h.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        op->error_ = "cannot start the transfer";
        op->done_ = true;
        return op;
    }
    transfers_.push_back(std::move(t));
    int running = 0;
    // Gets the transfer going now instead of at the next frame. Even if it ends here, its
    // completion message stays queued until Poll reads it.
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    return op;
}

void HttpClient::Poll() {
    if (transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        // Finish removes the handle, which invalidates `msg`, so nothing may read `msg` after this
        // call.
        if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, static_cast<int>(msg->data.result));
    }
}

void HttpClient::Finish(void* easy, int result) {
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](auto& t) { return t->easy == easy; });
    if (it == transfers_.end()) return;
    // Taking ownership out of the list keeps the Transfer alive to the end of this function, after
    // its handle has been detached.
    std::unique_ptr<Transfer> t = std::move(*it);
    transfers_.erase(it);
    HttpOperation& op = *t->op;
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    op.status_ = code;
    // An HTTP status such as 404 is still CURLE_OK and leaves the error empty. The handle's own
    // buffer is more specific, but may be blank, hence the fallback to the general text.
    if (result != CURLE_OK)
        op.error_ = t->error[0] ? t->error : curl_easy_strerror(static_cast<CURLcode>(result));
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    op.done_ = true;
}

std::string HttpClient::UrlEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 after the shift: 0xC3
    // becomes "%C3".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}

// Fields keep their order and duplicates: {"a", "1 2"}, {"b", "&"} gives "a=1%202&b=%26".
std::string HttpClient::FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += UrlEncode(name);
        out += '=';
        out += UrlEncode(value);
    }
    return out;
}

} // namespace engine
