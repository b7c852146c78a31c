// An endpoint that would send the challenge log in the clear over the network is refused.

#include "ApiTestSupport.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

using game::Api;

namespace {

// The variable has to be in place before the first Api call, since its value is read once per
// process.
class PlainHttpEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ::setenv("DEADLINE_ENDPOINT", "http://scores.example.com/game/kvr/", 1); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PlainHttpEnvironment);

class ApiRefused : public testing_support::ApiWorld {};

} // namespace

TEST_F(ApiRefused, PlainHttpToAnotherHostSendsNothing) {
    // The capture must exist before the first request. Two requests follow, and exactly one
    // "refused" entry is expected from them.
    engine::Log::Capture log;
    ASSERT_TRUE(Run(Api::Post("api.php?action=AddLog", "U2FsdGVkX1==", caller->Callback())));
    ASSERT_TRUE(Run(Api::Get("api.php?action=GetLog&vehicle=Golf", caller->Callback())));
    EXPECT_TRUE(caller->answers.empty());
    // Looking the client up, rather than calling Get, keeps the check itself from asking for one.
    EXPECT_EQ(runtime.FindSystem<engine::HttpClient>(), nullptr) << "no transfer was started";
    EXPECT_EQ(log.Count("refused"), 1);
}
