/*
 * Checks that registered builders supply templates, clones and scenes, and that preferences
 * survive a reload from disk. Loading a resource runs its builder once and keeps the result as a
 * dormant template; instantiating that template runs the builder again for a live copy. Scene
 * builders run when a switch takes effect, normally at the end of a frame. The preference tests
 * work on a temporary directory and unload the values in memory whenever the next read has to come
 * from the file.
 */
#include "tests/support/World.h"

#include <filesystem>
#include <limits>
#include <fstream>
#include <unistd.h>

using namespace engine;
using testing_support::World;

namespace {

// The length tells one template from another; awakes stays 0 on a template and becomes 1 on a live
// copy.
class RoadPiece : public Behaviour {
public:
    float length = 0;
    int awakes = 0;
    void Awake() override { ++awakes; }
};

// Counts runs of the Road/Straight builder alone. It is shared by all tests here, so
// RegisterFixtures sets it back to zero.
int buildCount = 0;

void RegisterFixtures() {
    // The registry is static and outlives a test, so it is emptied before the names are registered
    // again.
    Resources::ClearRegistry();
    buildCount = 0;
    Resources::Register("Road/Straight", [] {
        ++buildCount;
        GameObject* g = GameObject::Create("Straight");
        g->AddComponent<RoadPiece>()->length = 30;
        // A child object, so that a clone can be checked for the whole hierarchy and not just its
        // root.
        GameObject::Create("Kerb", g->transform());
        return g;
    });
    Resources::Register("Road/Bridge", [] {
        GameObject* g = GameObject::Create("Bridge");
        g->AddComponent<RoadPiece>()->length = 60;
        return g;
    });
    Resources::Register("Vehicles/Golf", [] { return GameObject::Create("Golf"); });
    // A scene builder returns nothing; the objects it creates while running make up the scene.
    SceneManager::Register("First", [] { GameObject::Create("first-thing"); });
    SceneManager::Register("Second", [] { GameObject::Create("second-thing")->AddComponent<RoadPiece>(); });
}

} // namespace

class Templates : public World {
protected:
    void SetUp() override { RegisterFixtures(); }
};

TEST_F(Templates, TemplateIsReadOnlyAndNeverAwakened) {
    RoadPiece* t = Resources::Load<RoadPiece>("Road/Straight");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->length, 30);
    EXPECT_EQ(t->awakes, 0);
    EXPECT_FALSE(t->gameObject()->activeSelf());
    EXPECT_TRUE(t->gameObject()->isTemplate());
    EXPECT_EQ(Resources::Load<RoadPiece>("Road/Straight"), t) << "built once";
    EXPECT_EQ(buildCount, 1);
    EXPECT_EQ(GameObject::Find("Straight"), nullptr) << "templates live outside every scene";
    Tick(2);
    EXPECT_EQ(t->awakes, 0);
}

TEST_F(Templates, InstantiateBuildsAFreshAwakenedClone) {
    RoadPiece* t = Resources::Load<RoadPiece>("Road/Straight");
    // Given a component, Instantiate clones the whole object and returns the matching component of
    // the clone.
    RoadPiece* a = Instantiate(t, Vector3{0, 0, 45}, Quaternion::identity());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, t);
    EXPECT_EQ(a->gameObject()->name, "Straight(Clone)");
    EXPECT_EQ(a->awakes, 1);
    EXPECT_TRUE(a->gameObject()->activeInHierarchy());
    EXPECT_EQ(a->transform()->position().z, 45);
    EXPECT_NE(a->transform()->Find("Kerb"), nullptr);
    // One run for the template and one for the clone: the clone is built anew, not copied from the
    // template.
    EXPECT_EQ(buildCount, 2);

    GameObject* g = Instantiate(Resources::LoadObject("Vehicles/Golf"));
    EXPECT_EQ(g->name, "Golf(Clone)");
}

TEST_F(Templates, LoadAllListsAFolderInRegistrationOrder) {
    auto pieces = Resources::LoadAll<RoadPiece>("Road");
    ASSERT_EQ(pieces.size(), 2u);
    // Registration order is visible here, since sorting by name would put Bridge (60) before
    // Straight (30).
    EXPECT_EQ(pieces[0]->length, 30);
    EXPECT_EQ(pieces[1]->length, 60);
    // The folder has an entry, but Golf carries no RoadPiece and is filtered out.
    EXPECT_TRUE(Resources::LoadAll<RoadPiece>("Vehicles").empty());
}

TEST_F(Templates, UnknownNamesLogOnceAndGiveNull) {
    Log::Capture capture;
    EXPECT_EQ(Resources::LoadObject("Vehicles/Tank"), nullptr);
    EXPECT_EQ(Resources::Load<RoadPiece>("Road/Nowhere"), nullptr);
    // The cast gives the null a type, from which the overload is chosen.
    EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
    GameObject* plain = GameObject::Create("plain");
    // An ordinary live object is not a template, so it cannot be instantiated.
    EXPECT_EQ(Instantiate(plain), nullptr);
    SceneManager::LoadScene("NoSuchScene");
    EXPECT_EQ(SceneManager::LoadSceneAsync("NoSuchScene"), nullptr);
    EXPECT_EQ(capture.Count("Vehicles/Tank"), 1);
    // One line from LoadScene and one from LoadSceneAsync.
    EXPECT_EQ(capture.Count("NoSuchScene"), 2);
    Tick();
    EXPECT_NE(GameObject::Find("plain"), nullptr) << "a bad load request changes nothing";
}

TEST_F(Templates, SceneLoadReplacesObjectsButKeepsSurvivors) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
    GameObject* keeper = GameObject::Create("keeper");
    // Has to come before the switch, which destroys every object not marked this way, such as
    // first-thing.
    DontDestroyOnLoad(keeper);
    Ref<GameObject> first(GameObject::Find("first-thing"));
    ASSERT_TRUE(first);

    SceneManager::LoadScene("Second");
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "First") << "the switch waits for the end of the frame";
    Tick();
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "Second");
    EXPECT_FALSE(first);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    RoadPiece* p = GameObject::Find("second-thing")->GetComponent<RoadPiece>();
    // Objects built for a scene are awakened, unlike those built as templates.
    EXPECT_EQ(p->awakes, 1);
}

TEST_F(Templates, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    SceneManager::LoadSceneNow("First");
    auto op = SceneManager::LoadSceneAsync("Second");
    ASSERT_NE(op, nullptr);
    // Set before the first Tick, or the switch could go through without waiting.
    op->allowSceneActivation = false;
    Tick(10);
    // Ten frames are enough to reach the limit; progress stays at 0.9 until activation is allowed.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "First");
    op->allowSceneActivation = true;
    Tick();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "Second");
}

class Prefs : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's files.
    std::string dir = (std::filesystem::temp_directory_path() / ("deadline-prefs-" + std::to_string(::getpid()))).string();
    void SetUp() override {
        std::filesystem::remove_all(dir);
        Application::SetPersistentDataPath(dir);
        // Drops values read from an earlier path, so the first access of the test reads from the
        // new directory.
        PlayerPrefs::Unload();
    }
    void TearDown() override {
        PlayerPrefs::Unload();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(Prefs, ValuesSurviveARestart) {
    PlayerPrefs::SetInt("FirstPlayArrow", 1);
    PlayerPrefs::SetFloat("volume", 0.1f);
    PlayerPrefs::SetString("name", "Zoë");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Unload(); // what a new process would see
    EXPECT_EQ(PlayerPrefs::GetInt("FirstPlayArrow"), 1);
    // Compared exactly: the float must come back from the file with the same value.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Zoë");
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    // A key found under another type counts as missing, and the caller's default is returned.
    EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1) << "a float key is no int";
    PlayerPrefs::DeleteKey("name");
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

TEST_F(Prefs, DamagedFileIsKeptAsideAndDefaultsUsed) {
    std::filesystem::create_directories(dir);
    std::string path = dir + "/prefs.json";
    { std::ofstream(path) << "{ not json"; }
    // The file is read on first access, so the capture has to be in place before GetInt.
    Log::Capture capture;
    EXPECT_EQ(PlayerPrefs::GetInt("FirstPlayArrow", 0), 0);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The damaged file is renamed, not deleted; the copy is recognised by its prefix, as the rest
    // of its name varies.
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
    PlayerPrefs::SetInt("FirstPlayArrow", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(Prefs, AnEntryThatCannotBeAValueIsLeftOutAndTheRestKept) {
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/prefs.json";
    // text is the whole file; bad is the one key in it that must be dropped and named in the log.
    // The cases cover 1e20 as an int, 1e300 as a float, null, and values of the wrong JSON type.
    const struct {
        const char* text;
        const char* bad;
    } cases[] = {
        {R"({"ints": {"screenWidth": 1e20, "Keep": 3}, "floats": {"Volume": 0.25}, "strings": {"name": "Zoe"}})", "screenWidth"},
        {R"({"ints": {"Keep": 3}, "floats": {"RenderScale": 1e300, "Volume": 0.25}, "strings": {"name": "Zoe"}})", "RenderScale"},
        // what a NaN turned into when it was still saved
        {R"({"ints": {"Keep": 3}, "floats": {"RenderScale": null, "Volume": 0.25}, "strings": {"name": "Zoe"}})", "RenderScale"},
        {R"({"ints": {"Keep": "3x"}, "floats": {"Volume": 0.25}, "strings": {"name": "Zoe"}})", "Keep"},
        {R"({"ints": {"Keep": 3}, "floats": {"Volume": 0.25}, "strings": {"name": "Zoe", "lang": 7}})", "lang"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        { std::ofstream(path, std::ios::trunc) << c.text; }
        // Forgets the previous case, so that HasKey below reads the file just written.
        PlayerPrefs::Unload();
        Log::Capture capture;
        EXPECT_FALSE(PlayerPrefs::HasKey(c.bad));
        // In one case Keep is itself the bad entry, so its value cannot be checked there.
        if (std::string(c.bad) != "Keep") {
            EXPECT_EQ(PlayerPrefs::GetInt("Keep"), 3);
        }
        EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.25f);
        EXPECT_EQ(PlayerPrefs::GetString("name"), "Zoe");
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].text.find(c.bad), std::string::npos) << "the line names the key";
        EXPECT_TRUE(std::filesystem::exists(path)) << "nothing else of the file was lost, so nothing is kept aside";
    }
}

TEST_F(Prefs, ANaNOrInfinityIsRefusedAndTheOldValueStaysThroughARestart) {
    PlayerPrefs::SetFloat("RenderScale", 0.75f);
    Log::Capture capture;
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
        PlayerPrefs::SetFloat("RenderScale", bad);
    // Each refused value logs a line of its own; repeats are not merged.
    EXPECT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(PlayerPrefs::GetFloat("RenderScale"), 0.75f);
    PlayerPrefs::SetFloat("Fresh", std::numeric_limits<float>::quiet_NaN());
    // With no old value to fall back on, a refused value does not create the key.
    EXPECT_FALSE(PlayerPrefs::HasKey("Fresh"));
    PlayerPrefs::SetInt("Keep", 4);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Unload();
    EXPECT_EQ(PlayerPrefs::GetFloat("RenderScale"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetInt("Keep"), 4);
}
