// The Challenge panel as the player meets it: the start buttons for the vehicle on show,
// the own best row, and the board from the real service, sorted by the tabs, the chosen
// tab remembered across restarts; and the board's offline state.

#include "tests/content/MenuDriver.h"
#include "tests/content/TextFit.h"
#include "tests/server/LoopbackServer.h"

#include "engine/net/HttpClient.h"
#include "game/data/SaveLoad.h"
#include "game/world/WorldController.h"
#include "server/GuardedServer.h"
#include "server/LeaderboardService.h"

#include "engine/render/Textures.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace engine;
using game::WorldController;
using menu_test::MenuDriver;

// Prefix of the panel lookups in the fixture's tests; the parts below it are appended with a
// leading slash.
constexpr const char* kPanel = "Canvas/Modes/Challenge";

std::string TextAt(const std::string& path) {
    GameObject* g = GameObject::Find(path);
    auto* t = g ? g->GetComponent<ui::Text>() : nullptr;
    return t ? t->text : "<none>";
}

/// the rows on show, top down
std::vector<GameObject*> Rows() {
    // An empty result can mean no controller, no content object or no rows, so a test that expects
    // an empty board also needs to check what is shown in its place, as the offline test does.
    std::vector<GameObject*> rows;
    WorldController* w = WorldController::Instance;
    if (!w || !w->leaderboardContent) return rows;
    Transform* c = w->leaderboardContent->transform();
    // Children that are inactive or waiting to be destroyed are skipped; otherwise rows already on
    // their way out would be counted beside their replacements.
    for (int i = 0; i < c->childCount(); ++i)
        if (GameObject* g = c->GetChild(i)->gameObject(); g->activeSelf() && !g->IsDestroyPending()) rows.push_back(g);
    return rows;
}

// The lookup is relative to the row, since each row has cells of the same names and a search by
// full path could not tell the rows apart.
std::string Cell(GameObject* row, const char* name) {
    Transform* t = row->transform()->Find(name);
    auto* text = t ? t->GetComponent<ui::Text>() : nullptr;
    return text ? text->text : "<none>";
}

/// ticks (with real time passing, for the network) until `done`
template <class F>
bool Await(MenuDriver& d, F done) {
    // Gives up after 3000 ticks, which is at least three seconds of real time. The condition is
    // asked again after the loop, so one that came true on the last tick still counts; it must
    // therefore be free of side effects.
    for (int i = 0; i < 3000 && !done(); ++i) {
        d.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

/// the record of a player who has finished the campaign and owns the Golf
void CampaignDone(float runningMeter, float bestMeter, float bestSeconds) {
    // Changes the first vehicle whatever it is and adds a Golf only to an empty list. The best
    // record has a fixed 5 kills and 2 loot, which differ on purpose-built boards from what the
    // service is given. A running meter above zero stands for a challenge in progress.
    game::PlayerData& p = game::Data::Player();
    p.gameEnd = true;
    p.name = "Me";
    if (p.vehicleList.empty()) p.vehicleList.push_back({.name = "Golf"});
    p.vehicleList[0].nowChallenge.totalMeter = runningMeter;
    p.vehicleList[0].bestChallenge = {.totalMeter = bestMeter, .totalTime = bestSeconds, .totalKill = 5, .totalLoot = 2};
    p.Save();
}

TEST(LeaderboardColumns, ShowKilometresSpeedAndPlainCounts) {
    // 12340 m is 12.34 km and 600 s a sixth of an hour, so 74.04 km/h before the factor 1.2; the
    // result is rounded to 89, not cut to 88.
    WorldController::Columns c = WorldController::FormatColumns(12340, 600, 1234, 7);
    EXPECT_EQ(c.distance, "12.34");
    EXPECT_EQ(c.speed, "89") << "12.34 / (600 / 3600) x 1.2 = 88.848";
    EXPECT_EQ(c.kill, "1234") << "no group separators";
    EXPECT_EQ(c.loot, "7");
    EXPECT_EQ(WorldController::FormatColumns(500, 0, 0, 0).speed, "0") << "a record without time has no speed";
    // The sizes fall by 4 a rank from 32 to 20. The same step would give 16 at rank 5, but 18 is
    // the floor and holds for rank 40 as well.
    for (auto [rank, size] : {std::pair{1, 32}, {2, 28}, {3, 24}, {4, 20}, {5, 18}, {40, 18}})
        EXPECT_EQ(WorldController::RankFontSize(40, rank), size) << rank;
}

TEST(LeaderboardColumns, SortingIsDescendingAndStableAndAnUnknownKeyKeepsTheServicesOrder) {
    using E = game::ChallengeServerData;
    // The speeds in m/s are a 10, b 5, c 0 for its missing time and d 30, hence "dabc". Three
    // entries share 3 kills, so "bacd" holds only if equal entries keep the order a, c, d.
    const std::vector<E> service = {{.guid = "a", .total_meter = 100, .total_time = 10, .total_kill = 3, .total_loot = 9},
                                    {.guid = "b", .total_meter = 300, .total_time = 60, .total_kill = 5, .total_loot = 1},
                                    {.guid = "c", .total_meter = 200, .total_time = 0, .total_kill = 3, .total_loot = 4},
                                    {.guid = "d", .total_meter = 900, .total_time = 30, .total_kill = 3, .total_loot = 0}};
    const struct {
        const char* key;
        const char* order;
    } cases[] = {{"Distance", "dbca"}, {"Speed", "dabc"}, {"Kill", "bacd"}, {"Loot", "acbd"}, {"Tab", "abcd"}};
    for (const auto& c : cases) {
        // Sorting works in place, so each case starts from a fresh copy; the expected order of
        // ties and of the unknown key "Tab" depends on the service's order.
        std::vector<E> entries = service;
        WorldController::SortEntries(entries, c.key);
        std::string got;
        for (const E& e : entries) got += e.guid;
        EXPECT_EQ(got, c.order) << c.key;
    }
}

/// Each test starts its own service and points the game at it; the game reads its endpoint
/// once per process, so these tests run in a process each (as ctest runs every test).
class ChallengePanel : public ::testing::Test {
protected:
    // Declaration order matters here: the database path is built from the driver's directory, so
    // the driver comes first. Destruction runs backwards, so the server goes before the service
    // and the service before its store.
    MenuDriver d;
    std::string db = (std::filesystem::path(d.dir.path) / "lb.sqlite3").string();
    std::unique_ptr<leaderboard::LeaderboardStore> store;
    std::unique_ptr<leaderboard::LeaderboardService> service;
    testing_support::BasicLoopbackServer<leaderboard::GuardedServer> http;

    // Must run before the game first needs its endpoint, because a value set later in the same
    // process would not be read. The ASSERT macros require a function that returns void, as do
    // those in the helpers below.
    void Serve() {
        std::string error;
        store = leaderboard::LeaderboardStore::Open(db, &error);
        ASSERT_TRUE(store) << error;
        // The service gets the game's own key, so it can decrypt the records that Post encrypts
        // through SaveLoad.
        service = std::make_unique<leaderboard::LeaderboardService>(
            *store, leaderboard::ServiceOptions{.countryHeader = "X-Country", .passPhrase = game::SaveLoad::encryptionKey});
        // The service is registered before the server starts, so its handlers are in place for the
        // first request.
        service->Register(http.server);
        ASSERT_TRUE(http.Start(true));
        // the game reads its endpoint once per process; each test runs in a process of its own
        ::setenv("DEADLINE_ENDPOINT", http.Url("/game/kvr/").c_str(), 1);
    }
    // Hands the record straight to the service, without HTTP, which lets the test pass the country
    // as an argument instead of a header. The vehicle is always "Golf", so the board has rows only
    // while that vehicle is on show.
    void Post(const std::string& guid, const std::string& name, float meter, float seconds, int kills,
              const std::string& country) {
        game::PlayerData::VehicleData::Challenge log{.guid = guid, .vehicle = "Golf", .playerName = name,
                                                     .device = "Linux", .totalMeter = meter, .totalTime = seconds,
                                                     .totalKill = kills};
        // The body has the form of a posted field. URL encoding keeps characters such as + or & in
        // the encrypted text from being taken as form syntax.
        leaderboard::Reply r =
            service->AddLog("data=" + HttpClient::UrlEncode(game::SaveLoad::Encrypt(log.ToJson())), country, "now");
        ASSERT_EQ(r.status, 200) << r.body;
    }
    // The endpoint has to be set before this call. A second call opens the scene anew, which the
    // test of the remembered tab uses as its restart.
    void OpenChallenge() {
        d.Open("World");
        d.Seconds(0.6f);
        ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Challenge"));
    }
};

TEST_F(ChallengePanel, ListsTheServicesBoardSortsByTheTabsAndRemembersTheTab) {
    Serve();
    CampaignDone(0, 12340, 600);
    // The service's entry carries the same guid as the local player, which is what ties the row to
    // the player for the highlight and the own ranking.
    const std::string me = game::Data::Player().guid;
    // Each tab tested has a different leader: Ana by distance with 30 km, Me by kills with 60, and
    // the third player by speed with 9 km in 300 s.
    Post("11111111-1111-4111-8111-111111111111", "Ana", 30000, 1800, 4, "de");
    Post(me, "Me", 12340, 600, 60, "");
    Post("22222222-2222-4222-8222-222222222222", "<b>Bold</b>", 9000, 300, 9, "XX");
    OpenChallenge();
    EXPECT_TRUE(GameObject::Find(std::string(kPanel) + "/Leaderboard/List/Loading")) << "loading at once";
    ASSERT_TRUE(Await(d, [] { return Rows().size() == 3; })) << Rows().size();

    std::vector<GameObject*> rows = Rows();
    EXPECT_EQ(Cell(rows[0], "Name"), "Ana");
    EXPECT_EQ(Cell(rows[0], "Distance"), "30.00");
    // 30 km in half an hour is 60 km/h, times 1.2.
    EXPECT_EQ(Cell(rows[0], "Speed"), "72");
    EXPECT_EQ(Cell(rows[1], "Ranking"), "2");
    EXPECT_EQ(Cell(rows[2], "Name"), "<b>Bold</b>");
    EXPECT_FALSE(rows[2]->transform()->Find("Name")->GetComponent<ui::Text>()->richText) << "names are never markup";
    // Goes from the image's texture handle back to the texture, whose name tells which flag was
    // chosen.
    auto flag = [](GameObject* row) {
        auto t = Textures::FromHandle(row->transform()->Find("Flag/Image")->GetComponent<ui::RawImage>()->texture.id);
        return t ? t->name : "<none>";
    };
    EXPECT_EQ(flag(rows[0]), "de");
    EXPECT_EQ(flag(rows[1]), "unknown") << "no country: the neutral flag";
    EXPECT_EQ(flag(rows[2]), "unknown") << "a code without a flag";
    EXPECT_TRUE(rows[1]->transform()->Find("Highlight")->gameObject()->activeSelf()) << "the player's own row";
    EXPECT_FALSE(rows[0]->transform()->Find("Highlight")->gameObject()->activeSelf());
    const std::string own = std::string(kPanel) + "/Leaderboard/SelfBest/";
    EXPECT_EQ(TextAt(own + "Ranking"), "2");
    EXPECT_EQ(TextAt(own + "Distance"), "12.34");
    EXPECT_EQ(TextAt(own + "Speed"), "89");
    // The local record's 5 kills, not the 60 posted to the service: the own row takes its figures
    // from the record and its ranking from the board.
    EXPECT_EQ(TextAt(own + "Kill"), "5");
    // The running meter is 0, so there is nothing to continue and no need to ask before a new
    // start.
    EXPECT_TRUE(GameObject::Find(std::string(kPanel) + "/Actions/New"));
    EXPECT_FALSE(GameObject::Find(std::string(kPanel) + "/Actions/Continue"));
    EXPECT_FALSE(GameObject::Find(std::string(kPanel) + "/Actions/AskNew"));

    ASSERT_TRUE(d.Click(std::string(kPanel) + "/Leaderboard/Heads/SortTabs/Kill"));
    d.Tick();
    // The rows are fetched again, since pointers taken before the sort need not match the new
    // order or still be on show.
    rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Cell(rows[0], "Name"), "Me");
    EXPECT_EQ(Cell(rows[0], "Ranking"), "1");
    // First place comes from the 60 posted kills; the 5 in the local record would rank behind the
    // 9 of the third player.
    EXPECT_EQ(TextAt(own + "Ranking"), "1");

    ASSERT_TRUE(d.Click(std::string(kPanel) + "/Leaderboard/Heads/SortTabs/Speed"));
    d.Tick();
    EXPECT_EQ(Cell(Rows()[0], "Name"), "<b>Bold</b>") << "108 km/h x 1.2";

    // a restart: the next visit sorts by speed and shows that tab chosen
    PlayerPrefs::Unload();
    OpenChallenge();
    ASSERT_TRUE(Await(d, [] { return Rows().size() == 3; }));
    EXPECT_EQ(Cell(Rows()[0], "Name"), "<b>Bold</b>");
    auto tab = [](const char* name) {
        return GameObject::Find(std::string(kPanel) + "/Leaderboard/Heads/SortTabs/" + name)->GetComponent<ui::Button>();
    };
    // The chosen tab is the one that cannot be pressed, so its interactable flag shows which
    // sorting was restored.
    EXPECT_FALSE(tab("Speed")->interactable);
    EXPECT_TRUE(tab("Distance")->interactable);
    EXPECT_EQ(tab("Speed")->transform()->Find("Text")->GetComponent<ui::Text>()->color, Color::white());
}

TEST_F(ChallengePanel, WithoutAServiceTheBoardSaysSoAndARunningChallengeAsksBeforeANewOne) {
    ::setenv("DEADLINE_ENDPOINT", ("http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/game/kvr/").c_str(), 1);
    // A running meter above zero brings up Continue and AskNew in place of New. 1200.5 is exact in
    // binary, so the comparison at the end of the test can ask for equality.
    CampaignDone(1200.5f, 0, 0);
    OpenChallenge();
    const std::string list = std::string(kPanel) + "/Leaderboard/List/";
    // The offline note appears once the request has failed, so it has to be awaited with real time
    // passing.
    ASSERT_TRUE(Await(d, [&] { return GameObject::Find(list + "Offline") != nullptr; }));
    EXPECT_FALSE(GameObject::Find(list + "Loading"));
    EXPECT_TRUE(Rows().empty());
    // The record still holds 5 kills and 2 loot from CampaignDone, yet those cells show "?" too.
    for (const char* f : {"Ranking", "Distance", "Speed", "Kill", "Loot"})
        EXPECT_EQ(TextAt(std::string(kPanel) + "/Leaderboard/SelfBest/" + f), "?") << f;
    // a tab pressed with no board chooses the tab and leaves the note
    ASSERT_TRUE(d.Click(std::string(kPanel) + "/Leaderboard/Heads/SortTabs/Loot"));
    d.Tick();
    EXPECT_TRUE(GameObject::Find(list + "Offline"));
    EXPECT_FALSE(GameObject::Find(list + "Loading"));
    EXPECT_EQ(WorldController::LeaderboardSorting(), "Loot");

    EXPECT_FALSE(GameObject::Find(std::string(kPanel) + "/Actions/New"));
    EXPECT_TRUE(GameObject::Find(std::string(kPanel) + "/Actions/Continue"));
    // AskNew opens the question and starts nothing by itself; answering No must close it and leave
    // the running challenge as it was.
    ASSERT_TRUE(d.Click(std::string(kPanel) + "/Actions/AskNew"));
    d.Tick();
    ASSERT_TRUE(GameObject::Find(std::string(kPanel) + "/ConfirmNew"));
    ASSERT_TRUE(d.Click(std::string(kPanel) + "/ConfirmNew/Card/No"));
    d.Tick();
    EXPECT_FALSE(GameObject::Find(std::string(kPanel) + "/ConfirmNew"));
    EXPECT_EQ(game::Data::Player().vehicleList[0].nowChallenge.totalMeter, 1200.5f) << "nothing replaced";
}

TEST_F(ChallengePanel, AVehicleNotOwnedOffersNoStartAndNoOwnRowButStillShowsItsBoard) {
    Serve();
    CampaignDone(0, 500, 60);
    Post("11111111-1111-4111-8111-111111111111", "Ana", 3000, 300, 4, "fr");
    d.Open("World");
    d.Seconds(0.6f);
    // the vehicle on show is one the record does not hold
    game::Data::Player().vehicleList.clear();
    // The list is emptied after the scene has opened, then the Golf is selected again so that the
    // menu works from the changed record. The name must match the one Post uses, or the board
    // would stay empty.
    WorldController::Instance->SelectVehicle("Golf", false);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Challenge"));
    d.Tick();
    for (const char* hidden : {"Actions/New", "Actions/Continue", "Actions/AskNew", "Leaderboard/SelfBest"})
        EXPECT_FALSE(GameObject::Find(std::string(kPanel) + "/" + hidden)) << hidden;
    EXPECT_TRUE(GameObject::Find(std::string(kPanel) + "/Actions/NoVehicle"));
    ASSERT_TRUE(Await(d, [] { return Rows().size() == 1; }))
        << Rows().size() << " offline " << (GameObject::Find(std::string(kPanel) + "/Leaderboard/List/Offline") != nullptr)
        << " vehicle " << TextAt(std::string(kPanel) + "/Leaderboard/Vehicle/Name");
    EXPECT_EQ(Cell(Rows()[0], "Name"), "Ana");
}

} // namespace

namespace {

TEST(ChallengeEndPanels, AFinishedLapAndTheGameOverShowTheChallengesTotals) {
    ::setenv("DEADLINE_ENDPOINT", ("http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/game/kvr/").c_str(), 1);
    MenuDriver d;
    game::PlayerData& p = game::Data::Player();
    if (p.vehicleList.empty()) p.vehicleList.push_back({.name = "Golf"});
    // The order of the two flags matters: the second run continues the challenge the first one
    // began, and its expected totals include the first lap.
    for (const char* flag : {"newChallenge", "challenge"}) {
        SCOPED_TRACE(flag);
        // Set before the scene opens, so that the new scene starts with this mode.
        game::SceneLoader::flag = flag;
        d.Open("Game");
        d.Seconds(0.5f);
        game::GameController* gc = game::GameController::Instance;
        ASSERT_TRUE(gc && gc->startError().empty()) << (gc ? gc->startError() : "");
        EXPECT_FALSE(GameObject::Find("Canvas/FinishPanel/Card/ChallengeSummary"));
        // Set in both runs, so the continued challenge ends with 4 + 4 = 8 kills.
        game::GameController::killCount = 4;
        if (std::string(flag) == "newChallenge") {
            // across the finish line of the first lap
            game::GameController::playerVehicle->transform()->SetPosition({0, 1, 650});
            ASSERT_TRUE(d.TickUntil([] { return game::GameController::isFinished; }, 30));
            d.Seconds(1.5f);
            EXPECT_EQ(TextAt("Canvas/FinishPanel/Card/ChallengeSummary"), "Lap 1 done · 0.60 km so far · 4 kills");
        } else {
            // 100 m into the second lap adds 0.10 km to the 0.60 km of the first, giving the 0.70
            // km below. The tick runs a frame at this position before the health drops to zero.
            game::GameController::playerVehicle->transform()->SetPosition({0, 1, 100});
            d.Tick();
            game::Vehicle::health = 0;
            ASSERT_TRUE(d.TickUntil([] { return game::GameController::isGameover; }, 30));
            d.Seconds(1.5f);
            const std::string over = TextAt("Canvas/GameOverPanel/Card/ChallengeSummary");
            EXPECT_EQ(over, "Challenge over: 0.70 km, 8 kills, laps passed: 1");
        }
    }
    // both lines fit their boxes in both languages, with longer numbers than these
    for (const char* path : {"Canvas/FinishPanel/Card/ChallengeSummary", "Canvas/GameOverPanel/Card/ChallengeSummary"}) {
        // Dropping the 7 characters of "Canvas/" makes the path relative to the canvas. The search
        // goes through its transform because the finish panel is not on show in this second run.
        GameObject* g = GameObject::Find("Canvas")->transform()->Find(std::string(path).substr(7))->gameObject();
        for (const char* token : {"Lap", "Distance", "Kills"})
            g->transform()->Find(token)->GetComponent<ui::LocalizationToken>()->SetValue("12,345.67");
        for (const char* language : {"en", "de"}) {
            ASSERT_TRUE(ui::Localization::Get().SetLanguage(language));
            // A frame has to pass after the change of language and values before the text is
            // measured.
            d.Tick();
            auto* t = g->GetComponent<ui::Text>();
            const ui::Rect r = t->GetComponent<ui::RectTransform>()->canvasRect();
            const ui::Rect ink = text_fit::InkOf(*t, r);
            // Only the width is checked, with a tolerance of one unit on either side of the box.
            EXPECT_TRUE(ink.x >= -1 && ink.xMax() <= r.width + 1) << language << ": " << t->plainText();
        }
    }
}

} // namespace
