/*
 * Sends requests to a local test server from a coroutine and checks the status, body and error the
 * routine finds once it resumes. Start puts a routine on a new object, and Await ticks frames
 * until the routine has passed its co_await, so results are read after that point. The server runs
 * beside the ticking thread and shares a release flag with the tests, which lets a test keep one
 * answer back while it looks at the frames and the in-flight count. The last test covers the
 * encoding helpers, which need no server.
 */
#include "engine/net/HttpClient.h"
#include "tests/server/LoopbackServer.h"
#include "tests/support/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>

using engine::HttpClient;
using engine::HttpOperation;
using engine::HttpRequest;

namespace {

/// Awaits one request in a routine and keeps what it saw.
class Fetcher : public engine::Behaviour {
public:
    // Null until Fetch has sent the request. It stays set after the routine ends, so that tests
    // can read the result from it.
    std::shared_ptr<HttpOperation> op;
    bool finished = false;
    // Counts the frames in which the request was out but unanswered, which shows that updates ran
    // during the wait.
    int framesWaited = 0;

    engine::Coroutine Fetch(HttpRequest request) {
        op = HttpClient::Get().Send(std::move(request));
        co_await op;
        finished = true;
    }
    void Update() override {
        if (op && !finished) ++framesWaited;
    }
};

class HttpClientTest : public testing_support::World {
protected:
    testing_support::LoopbackServer http;
    // Atomic because the test sets it while a server handler polls it.
    std::atomic<bool> release{false};

    void SetUp() override {
        http.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello body", "text/plain");
        });
        http.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        http.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Joins the header and the body, so one string comparison checks that both arrived
            // unchanged.
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        http.server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Waits for release but gives up after 2000 sleeps, about two seconds or more, so a
            // test that fails early does not leave the handler waiting for good.
            for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            res.set_content("late", "text/plain");
        });
        ASSERT_TRUE(http.Start());
    }

    /// ticks frames until the fetch ends or 5 s of wall time pass
    bool Await(Fetcher& f) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The routine moves on only while frames are ticked, and the short sleep gives the
        // transfer time between them. A timeout returns false instead of failing here, so the
        // caller can add its own message.
        while (!f.finished && std::chrono::steady_clock::now() < deadline) {
            Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return f.finished;
    }

    Fetcher& Start(HttpRequest request) {
        auto* f = engine::GameObject::Create("Fetcher")->AddComponent<Fetcher>();
        f->StartCoroutine(f->Fetch(std::move(request)));
        return *f;
    }
};

} // namespace

TEST_F(HttpClientTest, AnswersReachTheAwaitingRoutine) {
    struct Case {
        HttpRequest request;
        long status;
        std::string body;
    };
    // A 404 is still an answer: it carries its status and body, and the error stays empty. The
    // form body must arrive as written, with %2B neither decoded nor encoded again.
    const Case cases[] = {
        {{.url = http.Url("/hello")}, 200, "hello body"},
        {{.url = http.Url("/missing")}, 404, "nope"},
        {{.method = "POST", .url = http.Url("/echo"), .body = "a=1&b=%2B", .headers = {"Content-Type: application/x-www-form-urlencoded"}},
         200,
         "application/x-www-form-urlencoded|a=1&b=%2B"},
    };
    for (const Case& c : cases) {
        Fetcher& f = Start(c.request);
        ASSERT_TRUE(Await(f)) << c.request.url;
        EXPECT_EQ(f.op->status(), c.status);
        EXPECT_EQ(f.op->body(), c.body);
        EXPECT_EQ(f.op->error(), "");
    }
    EXPECT_EQ(HttpClient::Get().inFlight(), 0u);
}

TEST_F(HttpClientTest, NoAnswerIsStatusZeroWithAReason) {
    // Three ways to get no answer: a refused connection, a scheme that is not HTTP, and text that
    // is no URL. Each must still resume the routine, or Await would time out.
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/x",
        "ftp://127.0.0.1/x",
        "not a url",
    };
    for (const std::string& url : urls) {
        Fetcher& f = Start({.url = url});
        ASSERT_TRUE(Await(f)) << url;
        EXPECT_EQ(f.op->status(), 0) << url;
        EXPECT_NE(f.op->error(), "") << url;
    }
}

TEST_F(HttpClientTest, FramesGoOnWhileARequestIsInFlight) {
    // the server holds its answer until released: a client that waited for it inside a
    // frame would either hang here or come back finished
    Fetcher& f = Start({.url = http.Url("/slow")});
    Tick(30);
    EXPECT_FALSE(f.finished);
    // Equal to the number of ticks because the request is already sent when the first Update runs.
    EXPECT_EQ(f.framesWaited, 30);
    EXPECT_EQ(HttpClient::Get().inFlight(), 1u);
    release = true;
    ASSERT_TRUE(Await(f));
    EXPECT_EQ(f.op->body(), "late");
}

TEST_F(HttpClientTest, AStoppedRoutineLeavesTheTransferToFinish) {
    Fetcher& f = Start({.url = http.Url("/slow")});
    // Watches the operation without keeping it alive. With the field reset and the routine
    // stopped, the test holds no owner of its own.
    std::weak_ptr<HttpOperation> op = f.op;
    f.op.reset();
    f.StopAllCoroutines();
    Tick();
    // Stopping the routine does not cancel the transfer, so it still counts as in flight.
    EXPECT_EQ(HttpClient::Get().inFlight(), 1u);
    release = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (HttpClient::Get().inFlight() > 0 && std::chrono::steady_clock::now() < deadline) Tick();
    EXPECT_EQ(HttpClient::Get().inFlight(), 0u);
    // Once the transfer is over, the client must have let go of the operation too.
    EXPECT_TRUE(op.expired());
}

TEST_F(HttpClientTest, HttpsPeersAreVerified) {
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl command not installed";
    std::string dir = (std::filesystem::temp_directory_path() / "deadline-tls-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so it needs the string's writable
    // buffer.
    ASSERT_TRUE(::mkdtemp(dir.data()));
    const std::string key = dir + "/key.pem", cert = dir + "/cert.pem";
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key +
                       " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    {
        // a self-signed certificate: a client that checks its peer must refuse it
        httplib::SSLServer tls(cert.c_str(), key.c_str());
        ASSERT_TRUE(tls.is_valid());
        tls.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
        // Binding before the thread starts makes the port known in time to build the URL.
        int port = tls.bind_to_any_port("127.0.0.1");
        std::thread serving([&] { tls.listen_after_bind(); });
        Fetcher& f = Start({.url = "https://127.0.0.1:" + std::to_string(port) + "/hello"});
        // Kept in a variable and asserted after the join: leaving the scope with the thread still
        // joinable would terminate the program.
        bool done = Await(f);
        tls.stop();
        serving.join();
        ASSERT_TRUE(done);
        EXPECT_EQ(f.op->status(), 0);
        EXPECT_EQ(f.op->body(), "");
        EXPECT_NE(f.op->error(), "");
    }
    std::filesystem::remove_all(dir);
}

TEST(HttpEncoding, PercentEncodesAllButUnreservedCharacters) {
    EXPECT_EQ(HttpClient::UrlEncode("Golf"), "Golf");
    EXPECT_EQ(HttpClient::UrlEncode("A-Z_a.z~09"), "A-Z_a.z~09");
    // A space becomes %20, not the plus sign that form encoding often uses.
    EXPECT_EQ(HttpClient::UrlEncode("a+b/c=d e&f"), "a%2Bb%2Fc%3Dd%20e%26f");
    // Works on bytes: the last letter is two bytes in UTF-8, C3 and AB, and each gets its own
    // escape.
    EXPECT_EQ(HttpClient::UrlEncode("Zoë"), "Zo%C3%AB");
    // Keys are encoded like values, and an empty value keeps its equals sign.
    EXPECT_EQ(HttpClient::FormEncode({{"data", "x+/="}, {"k y", ""}}), "data=x%2B%2F%3D&k%20y=");
}
