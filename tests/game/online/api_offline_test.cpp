// The same client with nothing listening at the endpoint.

#include "ApiTestSupport.h"

#include "tests/server/LoopbackServer.h"

#include <gtest/gtest.h>

using game::Api;

namespace {

// An environment's SetUp runs before the first test, which matters because the endpoint is read
// once per process.
class NoServiceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        int port = testing_support::ClosedPort();
        // A fatal failure here makes the framework skip the tests, so none runs against a missing
        // port.
        ASSERT_GT(port, 0);
        ::setenv("DEADLINE_ENDPOINT", ("http://127.0.0.1:" + std::to_string(port) + "/game/kvr/").c_str(), 1);
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new NoServiceEnvironment);

class ApiOffline : public testing_support::ApiWorld {};

} // namespace

// Run returning true only says that the routine ended within its time limit; the empty list shows
// the callback was not invoked.
TEST_F(ApiOffline, RefusedConnectionCallsNothing) {
    ASSERT_TRUE(Run(Api::Get("api.php?action=GetLog&vehicle=Golf", caller->Callback())));
    ASSERT_TRUE(Run(Api::Post("api.php?action=AddLog", "U2FsdGVkX1==", caller->Callback())));
    EXPECT_TRUE(caller->answers.empty());
}
