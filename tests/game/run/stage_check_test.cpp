/*
 * Tests how stage profiles are loaded from a folder and how they are then checked, field by field
 * and against each other. Files written to a temporary folder go through GameProfiles::LoadAll,
 * which collects issues that Validate and StageCheck::All also take into account; other tests
 * build profiles in memory and pass them straight to StageCheck. Template paths are resolved
 * through the Resources registry, and road pieces are followed through the roadSeeds hook. The
 * registry, the profiles and the hooks are static, so they must be set before a check and cleared
 * between tests.
 */
#include "game/run/GameProfiles.h"
#include "game/run/StageCheck.h"
#include "game/vehicle/Supplement.h"
#include "engine/physics/Collider.h"
#include "tests/support/World.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
using game::GameProfile;
using game::GameProfiles;
using game::StageCheck;
using game::StageCheckOptions;
using game::StageCheckReport;
using game::StageIssue;

namespace {

// stands in for a road piece: the paths of the pieces that may follow it
class Piece : public Behaviour {
public:
    std::vector<std::string> next;
};

// The factory keeps its own copy of the list, so a piece can name followers that are registered
// later, or never.
void RegisterPiece(const std::string& path, std::vector<std::string> next) {
    Resources::Register(path, [next] {
        GameObject* g = GameObject::Create("piece");
        g->AddComponent<Piece>()->next = next;
        return g;
    });
}

// The road hook's three answers differ: nullopt means the object is no road piece, an empty list
// means a road piece without followers, and a null entry means a path without a template. The null
// keeps its place in the list, so a message can give the entry's index.
std::optional<std::vector<GameObject*>> ReadPieces(GameObject* g) {
    Piece* p = g->GetComponent<Piece>();
    if (!p) return std::nullopt;
    std::vector<GameObject*> out;
    for (const auto& path : p->next) out.push_back(Resources::IsTemplate(path) ? Resources::LoadObject(path) : nullptr);
    return out;
}

// The least that passes the checks: name, file and start piece, with defaults for the rest. A test
// that breaks one field can therefore expect a single failure.
GameProfile Valid(const std::string& name = "1.1") {
    GameProfile p;
    p.name = name;
    p.file = "stages/" + name + ".json";
    p.startRoadModule.path = "Road/Start";
    return p;
}

// The part is looked up in the whole message, file and field included; an empty part accepts any
// issue of that field.
bool Has(const std::vector<StageIssue>& list, const std::string& field, const std::string& part = "") {
    for (const auto& i : list)
        if (i.field == field && i.ToString().find(part) != std::string::npos) return true;
    return false;
}

std::string Joined(const std::vector<StageIssue>& list) {
    std::string s;
    for (const auto& i : list) s += i.ToString() + "\n";
    return s;
}

// Resets on both sides of a test, since registry, profiles and road hook are static: leftovers
// would turn "not checked" notes into failures, or the reverse.
class Stages : public testing_support::World {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        Resources::ClearRegistry();
        GameProfiles::Clear();
        StageCheck::roadSeeds = nullptr;
    }
    StageCheckReport CheckOne(const GameProfile& p, bool fullBuild = false) {
        StageCheckReport r;
        StageCheck::Profile(p, StageCheckOptions{.fullBuild = fullBuild}, r);
        return r;
    }
};

// Gives each test its own folder. The process id keeps parallel runs apart and the test name keeps
// tests apart; clearing it first drops what an earlier process with the same id may have left.
class StageFolder : public Stages {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        Stages::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("deadline-stages-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Stages::TearDown();
    }
    // The stream is a temporary, so the file is flushed and closed before the next statement loads
    // it.
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
};

} // namespace

TEST_F(StageFolder, LoadsEveryStageFileWithItsIndex) {
    Write("1.1.json", R"({"startRoadModule": "Road/Start", "length": 450, "nextGameProfile": "1.2"})");
    Write("1.2.json", R"({"startRoadModule": "Road/Start", "length": 500})");
    Write("C1.json", R"({"startRoadModule": "Road/Start", "length": 700})");
    Write("notes.txt", "not a stage");
    // Only the index's order and grouping come from here: the file itself does not count as a
    // stage, which is why All() holds 3 profiles below.
    Write("index.json", R"({"campaign": ["1.1", "1.2"], "challenge": ["C1"]})");

    EXPECT_TRUE(GameProfiles::LoadAll(dir.string())) << Joined(GameProfiles::LoadIssues());
    const GameProfile* first = GameProfiles::Find("1.1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "1.1") << "named after its file";
    EXPECT_EQ(first->length, 450);
    EXPECT_EQ(first->estimateLootPackReward, 30) << "estimates are computed on loading";
    EXPECT_EQ(first->nextGameProfile.Get(), GameProfiles::Find("1.2"));
    EXPECT_EQ(Resources::Load<GameProfile>("Stages/1.1"), first) << "also a data asset";

    auto campaign = GameProfiles::Campaign();
    ASSERT_EQ(campaign.size(), 2u);
    EXPECT_EQ(campaign[1]->name, "1.2");
    auto laps = GameProfiles::ChallengeLaps();
    ASSERT_EQ(laps.size(), 1u);
    EXPECT_EQ(laps[0]->name, "C1");
    EXPECT_EQ(GameProfiles::All().size(), 3u);
    EXPECT_EQ(GameProfiles::Find("notes"), nullptr);

    // a reload replaces the profiles; a run that holds the old one can still read it
    Write("1.1.json", R"({"startRoadModule": "Road/Start", "length": 900})");
    GameProfiles::LoadAll(dir.string());
    EXPECT_EQ(GameProfiles::Find("1.1")->length, 900);
    EXPECT_EQ(first->length, 450);
}

TEST_F(StageFolder, ABrokenFileIsReportedAndItsStageRefusesToStart) {
    Write("1.1.json", "{\n  \"length\": 400\n  \"minKPH\": 20\n}\n");
    // Valid JSON with a value of the wrong type: the stage is still created, and the error found
    // on loading comes back from Validate, which is what keeps it from starting.
    Write("1.2.json", R"({"startRoadModule": "Road/Start", "lootPackDistance": "often"})");
    Write("index.json", R"({"campaign": ["1.1", "1.2"], "challenge": ["1.2"], "extra": 1})");

    EXPECT_FALSE(GameProfiles::LoadAll(dir.string()));
    const auto& issues = GameProfiles::LoadIssues();
    EXPECT_EQ(GameProfiles::Find("1.1"), nullptr) << "a file with a syntax error gives no stage";
    bool syntax = false;
    for (const auto& i : issues)
        if (i.file == (dir / "1.1.json").string() && i.line == 3 && i.column == 3) syntax = true;
    EXPECT_TRUE(syntax) << Joined(issues);
    EXPECT_TRUE(Has(issues, "extra", "unknown field"));

    const GameProfile* second = GameProfiles::Find("1.2");
    ASSERT_NE(second, nullptr) << "a bad field keeps its default, the stage is still listed";
    std::vector<std::string> errors;
    EXPECT_FALSE(GameProfiles::Validate(*second, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              (dir / "1.2.json").string() + ":1: lootPackDistance: expected a whole number, found the text \"often\"");

    // The index still lists 1.1, whose file gave no profile, so the broken file shows up a second
    // time as a dangling campaign entry.
    auto report = StageCheck::All({});
    EXPECT_TRUE(Has(report.failures, "campaign[0]", "no stage named '1.1'")) << Joined(report.failures);
}

TEST_F(StageFolder, WhatIsNoStageFileIsNamedNotSkipped) {
    Write("1.1.json", R"({"startRoadModule": "Road/Start"})");
    Write("index.json", R"({"campaign": ["1.1"], "challenge": ["1.1"]})");
    std::filesystem::create_directory(dir / "folder.json");
    // A link's relative target is resolved from the link's own folder, so this one points to
    // itself.
    std::filesystem::create_symlink("loop.json", dir / "loop.json");
    std::filesystem::create_symlink("nowhere", dir / "dangling.json");
    // The line break in the name must appear escaped as \x0a in the message, or one issue would
    // spread over two lines.
    Write("bad\nname.json", R"({"startRoadModule": "Road/Start"})");

    EXPECT_FALSE(GameProfiles::LoadAll(dir.string()));
    const std::string all = Joined(GameProfiles::LoadIssues());
    EXPECT_NE(all.find((dir / "folder.json").string() + ": is a folder"), std::string::npos) << all;
    EXPECT_NE(all.find((dir / "loop.json").string() + ": is a link in a loop"), std::string::npos) << all;
    EXPECT_NE(all.find((dir / "dangling.json").string() + ": is a link that leads to no file"), std::string::npos) << all;
    EXPECT_NE(all.find("bad\\x0aname.json: a stage's file name may not hold a control character"), std::string::npos)
        << all;
    EXPECT_EQ(GameProfiles::Find("bad\nname"), nullptr);
    EXPECT_EQ(GameProfiles::All().size(), 1u);
}

TEST_F(StageFolder, AMissingFolderOrIndexIsAFailure) {
    EXPECT_FALSE(GameProfiles::LoadAll((dir / "nowhere").string()));
    ASSERT_EQ(GameProfiles::LoadIssues().size(), 1u);
    EXPECT_NE(GameProfiles::LoadIssues()[0].reason.find("no such folder"), std::string::npos);

    // Without an index the stage itself is loaded and can be found, yet LoadAll still returns
    // false.
    Write("1.1.json", R"({"startRoadModule": "Road/Start"})");
    EXPECT_FALSE(GameProfiles::LoadAll(dir.string()));
    EXPECT_TRUE(Has(GameProfiles::LoadIssues(), "", "missing"));
    EXPECT_NE(GameProfiles::Find("1.1"), nullptr);
}

TEST_F(Stages, EveryBrokenInvariantNamesItsField) {
    // A start piece that may follow itself is the smallest road without a dead end. Together with
    // the boss template and the road hook it makes the unbroken profile pass, so each failure
    // below comes from the broken field.
    RegisterPiece("Road/Start", {"Road/Start"});
    Resources::Register("Enemies/Boss", [] { return GameObject::Create("Boss"); });
    StageCheck::roadSeeds = ReadPieces;
    ASSERT_TRUE(CheckOne(Valid()).ok()) << Joined(CheckOne(Valid()).failures);

    struct Case {
        const char* field;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*breakIt)(GameProfile&);
        const char* reasonPart;
    };
    const Case cases[] = {
        {"length", [](GameProfile& p) { p.length = 0; }, "0 is outside 1..100000"},
        {"repairPackDistance", [](GameProfile& p) { p.repairPackDistance = 0; }, "outside 10..100000"},
        {"fuelPackDistance", [](GameProfile& p) { p.fuelPackDistance = -200; }, "outside 10..100000"},
        {"ammoPackDistance", [](GameProfile& p) { p.ammoPackDistance = 0; }, "outside"},
        {"lootPackDistance", [](GameProfile& p) { p.lootPackDistance = 2000000000; }, "outside"},
        // numbers a run trusts: the sight distance lays the road behind the start and ends the fog
        {"visibility", [](GameProfile& p) { p.visibility = -100; }, "-100 is outside 20..1000"},
        {"visibility", [](GameProfile& p) { p.visibility = 1000000; }, "outside"},
        {"minKPH", [](GameProfile& p) { p.minKPH = -50; }, "-50 is outside 1..200"},
        {"minKPH", [](GameProfile& p) { p.minKPH = 3e38f; }, "outside"},
        {"zombiePowerRatio", [](GameProfile& p) { p.zombiePowerRatio = -1; }, "outside"},
        {"levelReward", [](GameProfile& p) { p.levelReward = 2147483647; }, "outside 0..1000000"},
        {"killReward", [](GameProfile& p) { p.killReward = -5; }, "outside"},
        {"bonus", [](GameProfile& p) { p.bonus = 3e38f; }, "outside 0..10"},
        {"roadLevel", [](GameProfile& p) { p.roadLevel = -3; }, "outside"},
        {"zombieOnRoad[1].value", [](GameProfile& p) { p.zombieOnRoad = engine::AnimationCurve::Linear(0, 1, 1, -2); },
         "outside 0..10"},
        {"zombieOnRoad[0].time", [](GameProfile& p) { p.zombieOnRoad = engine::AnimationCurve::Constant(-5, 1, 1); },
         "outside 0..1"},
        {"startRoadModule", [](GameProfile& p) { p.startRoadModule.path = "../Road/Start"; }, "leads out of"},
        {"zombie", [](GameProfile& p) { p.zombie.path = "Enemies/../../../etc/passwd"; }, "leads out of"},
        {"boss", [](GameProfile& p) { p.boss.path = "/Enemies/Boss"; }, "leads out of"},
        {"music", [](GameProfile& p) { p.music = "music/map1\nnext"; }, "'music/map1\\x0anext' holds a control"},
        {"startRoadModule", [](GameProfile& p) { p.startRoadModule.path.clear(); }, "needs a start piece"},
        {"bossDeployDistance",
         [](GameProfile& p) {
             // The deploy distance is checked only when there is a boss, so the case has to name
             // one, and a registered one, to avoid a second failure.
             p.boss.path = "Enemies/Boss";
             p.bossDeployDistance = p.length;
         },
         "not before the finish line"},
        {"nextGameProfile", [](GameProfile& p) { p.nextGameProfile.name = "9.9"; }, "no stage named '9.9'"},
        {"jump", [](GameProfile& p) { p.jump = 1.5f; }, "outside 0..1"},
        {"bonusRequirement", [](GameProfile& p) { p.bonusRequirement = -0.1f; }, "outside 0..1"},
    };
    for (const Case& c : cases) {
        GameProfile p = Valid();
        c.breakIt(p);
        auto report = CheckOne(p);
        // Exactly one failure: a broken value must not set off follow-up messages about other
        // fields.
        EXPECT_EQ(report.failures.size(), 1u) << c.field << "\n" << Joined(report.failures);
        EXPECT_TRUE(Has(report.failures, c.field, c.reasonPart)) << c.field << "\n" << Joined(report.failures);
        EXPECT_TRUE(Has(report.failures, c.field, "stages/1.1.json: ")) << "messages start with the file";
    }

    GameProfile late = Valid();
    late.bossDeployDistance = 500;
    EXPECT_TRUE(CheckOne(late).ok()) << "without a boss the deploy distance does not matter";
    late.boss.path = "Enemies/Boss";
    // One metre before the finish is the last distance allowed; a distance equal to the length is
    // among the failing cases above.
    late.bossDeployDistance = late.length - 1;
    EXPECT_TRUE(CheckOne(late).ok());
}

TEST_F(Stages, TemplatesOfAKindNotBuiltYetAreNotedUnlessTheBuildIsFull) {
    GameProfile p = Valid();
    p.zombie.path = "Enemies/Zombie";
    p.endRoadModule.path = "Road/End";

    // Nothing is registered under Enemies/ or Road/ yet, so a missing template is only a note
    // here. The full build below turns the same findings into failures.
    auto lenient = CheckOne(p);
    EXPECT_TRUE(lenient.ok()) << Joined(lenient.failures);
    EXPECT_TRUE(Has(lenient.notes, "zombie", "no templates under 'Enemies/'"));
    EXPECT_TRUE(Has(lenient.notes, "startRoadModule", "'Road/Start' not checked"));

    auto full = CheckOne(p, true);
    EXPECT_TRUE(Has(full.failures, "zombie", "no template is registered at 'Enemies/Zombie'"));
    EXPECT_TRUE(Has(full.failures, "startRoadModule", "no template is registered at 'Road/Start'"));
    EXPECT_TRUE(Has(full.failures, "endRoadModule"));

    // once the folder holds templates, a path must name one of them
    RegisterPiece("Road/Start", {"Road/Start"});
    RegisterPiece("Road/Straight", {"Road/Start"});
    // Road/ now holds templates, so the unregistered Road/End fails even without a full build.
    auto misspelt = CheckOne(p);
    EXPECT_TRUE(Has(misspelt.failures, "endRoadModule", "no template is registered at 'Road/End'"))
        << Joined(misspelt.failures);
    EXPECT_FALSE(Has(misspelt.failures, "startRoadModule"));

    // The path now exists but holds data, which fails even though there is still no template under
    // Enemies/.
    Resources::RegisterAsset<GameProfile>("Enemies/Zombie", std::make_shared<GameProfile>());
    EXPECT_TRUE(Has(CheckOne(p).failures, "zombie", "is a data asset, not a template"));
}

TEST_F(Stages, EveryPieceReachableFromTheStartMustHaveAFollower) {
    GameProfile p = Valid();
    // Road/A and Road/B lead to each other, so the walk from the start has to remember the pieces
    // it has visited in order to end.
    RegisterPiece("Road/Start", {"Road/A", "Road/B"});
    RegisterPiece("Road/A", {"Road/B"});
    RegisterPiece("Road/B", {"Road/A", "Road/B"});
    RegisterPiece("Road/Orphan", {}); // never reached from the start: no harm
    Resources::Register("Road/Decor", [] { return GameObject::Create("Decor"); });

    // The road hook is still null here, so followers cannot be read: a note normally, a failure in
    // a full build.
    auto unread = CheckOne(p);
    EXPECT_TRUE(unread.ok());
    EXPECT_TRUE(Has(unread.notes, "startRoadModule", "seed lists are not checked"));
    EXPECT_TRUE(Has(CheckOne(p, true).failures, "startRoadModule", "seed lists are not checked"));

    StageCheck::roadSeeds = ReadPieces;
    auto good = CheckOne(p);
    EXPECT_TRUE(good.ok()) << Joined(good.failures);
    EXPECT_TRUE(good.notes.empty()) << Joined(good.notes);

    // a second graph with a dead end, a piece that is no road piece and a name with no template
    RegisterPiece("Road/Start2", {"Road/A2"});
    // Each follower is broken in its own way: Dead has no followers, Decor has no Piece component,
    // and Missing has no template and so arrives as a null at index 2. That makes the three
    // failures counted below; the pieces of the first graph add none.
    RegisterPiece("Road/A2", {"Road/Dead", "Road/Decor", "Road/Missing"});
    RegisterPiece("Road/Dead", {});
    p.startRoadModule.path = "Road/Start2";
    auto bad = CheckOne(p);
    EXPECT_TRUE(Has(bad.failures, "startRoadModule", "'Road/Dead' (reached from the start) names no piece"))
        << Joined(bad.failures);
    EXPECT_TRUE(Has(bad.failures, "startRoadModule", "'Road/Decor' (reached from the start) is no road piece"));
    EXPECT_TRUE(Has(bad.failures, "startRoadModule", "'Road/A2' has an empty entry 2"));
    EXPECT_EQ(bad.failures.size(), 3u) << Joined(bad.failures);
}

TEST_F(Stages, TheIndexMustMatchTheCampaignChain) {
    auto add = [](const std::string& name, const std::string& next) {
        GameProfile p = Valid(name);
        p.nextGameProfile.name = next;
        GameProfiles::Add(p);
    };
    add("1.1", "1.2");
    add("1.2", "1.3");
    add("1.3", "");
    add("C1", "");
    // The campaign order repeats the chain of next stages, 1.1 to 1.2 to 1.3.
    GameProfiles::SetIndex({"1.1", "1.2", "1.3"}, {"C1"});
    StageCheckReport ok;
    StageCheck::Index(ok);
    EXPECT_TRUE(ok.ok()) << Joined(ok.failures);

    // Several faults in one list: 1.1 names 1.2 as next but is followed by 1.3, entry 3 repeats
    // 1.1, entry 4 names an unknown stage, and there is no challenge lap. One wrong order can
    // break more than one link, so the messages are looked up and not counted.
    GameProfiles::SetIndex({"1.1", "1.3", "1.2", "1.1", "2.1"}, {});
    StageCheckReport bad;
    StageCheck::Index(bad);
    EXPECT_TRUE(Has(bad.failures, "nextGameProfile", "'1.3' follows '1.1' in the campaign")) << Joined(bad.failures);
    EXPECT_TRUE(Has(bad.failures, "campaign[3]", "listed twice"));
    EXPECT_TRUE(Has(bad.failures, "campaign[4]", "no stage named '2.1'"));
    EXPECT_TRUE(Has(bad.failures, "challenge", "at least one lap profile"));
}

namespace {

// The pack table is static, so the destructor empties it; otherwise later checks would still look
// for these packs.
class PackCheck : public testing_support::World {
protected:
    ~PackCheck() override { StageCheck::packTemplates.clear(); }

    // Each requirement can be left out on its own. The type is ignored when the pack gets no
    // Supplement.
    static void Pack(const std::string& path, bool tagged, bool supplement, int type, bool trigger) {
        Resources::Register(path, [=] {
            GameObject* g = GameObject::Create("pack");
            if (tagged) g->tag = "Supplement";
            g->AddComponent<SphereCollider>(1.0f)->SetIsTrigger(trigger);
            if (supplement) g->AddComponent<game::Supplement>()->type = static_cast<game::Supplement::Type>(type);
            return g;
        });
    }
};

TEST_F(PackCheck, APackTemplateNeedsTheTagATriggerAndASupplementOfItsKind) {
    Pack("Packs/Good", true, true, 1, true);
    Pack("Packs/Untagged", false, true, 0, true);
    Pack("Packs/Bare", true, false, 0, true);
    Pack("Packs/Solid", true, true, 2, false);
    // Each row gives the field, the template's path and the expected type. Good fits the first row
    // and fails the fifth, where its type 1 meets an expected 2; the other four rows each break
    // one rule, so six rows give five failures.
    StageCheck::packTemplates = {{"fuelPack", "Packs/Good", 1},
                                 {"repairPack", "Packs/Untagged", 0},
                                 {"lootPack", "Packs/Bare", 3},
                                 {"ammoPack", "Packs/Solid", 2},
                                 {"ammoPack", "Packs/Good", 2},
                                 {"lootPack", "Packs/Missing", 3}};
    StageCheckReport report;
    StageCheck::Packs(report);
    const std::string all = Joined(report.failures);
    EXPECT_FALSE(Has(report.failures, "fuelPack")) << all;
    // The template's path stands where a stage's message has its file name, followed by the field
    // and the reason.
    EXPECT_TRUE(Has(report.failures, "repairPack", "Packs/Untagged: repairPack: pack 'Packs/Untagged' is not tagged"))
        << all;
    EXPECT_TRUE(Has(report.failures, "lootPack", "pack 'Packs/Bare' has no Supplement")) << all;
    EXPECT_TRUE(Has(report.failures, "ammoPack", "pack 'Packs/Solid' has no trigger")) << all;
    EXPECT_TRUE(Has(report.failures, "ammoPack", "pack 'Packs/Good' gives Fuel, not Ammo")) << all;
    EXPECT_TRUE(Has(report.failures, "lootPack", "no template is registered at 'Packs/Missing'")) << all;
    EXPECT_EQ(report.failures.size(), 5u) << all;
}

} // namespace
