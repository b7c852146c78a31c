// Clips whose samples are made on first use, and the disk cache that keeps rendered
// clips between runs and takes nothing from a file it cannot check.

#include "engine/audio/ClipCache.h"
#include "engine/audio/synth/Synth.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace engine;

namespace {

// Two layers let the key test change or drop one of them, and the fixed seed makes the noise
// repeat, so separate renderings of the same recipe can be compared for equality.
synth::Recipe Beep(uint64_t seed = 7) {
    synth::Recipe r;
    r.name = "beep";
    r.seed = seed;
    synth::Layer tone;
    tone.duration = 0.05f;
    tone.frequency = 660;
    synth::Layer hiss;
    hiss.wave = synth::Wave::Noise;
    hiss.duration = 0.03f;
    hiss.gain = 0.3f;
    r.layers = {tone, hiss};
    return r;
}

TEST(DeferredClip, KnowsItsFormatAtOnceAndMakesItsSamplesOnceWhenFirstAsked) {
    // Atomic because the samples may be made on whichever asking thread comes first.
    std::atomic<int> made{0};
    auto clip = AudioClip::CreateDeferred("later", 2, 22050, 100, [&] {
        ++made;
        return std::vector<float>(150, 0.5f); // short: padded with silence to 100 frames
    });
    ASSERT_NE(clip, nullptr);
    // Counted in frames, not single values: 100 frames of 2 channels make the 200 floats checked
    // below.
    EXPECT_EQ(clip->samples(), 100);
    EXPECT_NEAR(clip->length(), 100 / 22050.0f, 1e-7f);
    EXPECT_FALSE(clip->ready());
    EXPECT_EQ(made, 0);

    // several threads ask at once: one makes, all see the same samples
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i) askers.emplace_back([&] { clip->Prepare(); });
    for (auto& t : askers) t.join();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(clip->ready());
    ASSERT_EQ(clip->data().size(), 200u);
    // Index 149 is the last value the function returned and 150 the first of the 50 zeros added.
    EXPECT_EQ(clip->data()[149], 0.5f);
    EXPECT_EQ(clip->data()[150], 0.0f);

    // Three channels are refused when the clip is created, with a null pointer, before any samples
    // are asked for.
    EXPECT_EQ(AudioClip::CreateDeferred("bad", 3, 22050, 10, [] { return std::vector<float>{}; }), nullptr);

    // a deferred rendering is the rendering
    const synth::Recipe r = Beep();
    auto deferred = synth::RenderDeferred(r);
    auto now = synth::Render(r);
    EXPECT_EQ(deferred->samples(), now->samples());
    // Must come before the call to data(), which makes the samples and would turn ready() true.
    EXPECT_FALSE(deferred->ready());
    EXPECT_EQ(deferred->data(), now->data());
}

TEST(ClipCacheKey, NamesEveryNumberOfTheRecipeButNotItsName) {
    const std::string base = synth::CacheKey(Beep());
    synth::Recipe renamed = Beep();
    renamed.name = "other";
    EXPECT_EQ(synth::CacheKey(renamed), base);
    // Each change is applied to a fresh Beep, so one difference alone has to alter the key. The
    // step from 660 to the next float is about 0.00006, which a key built from rounded decimals
    // would miss.
    const std::function<void(synth::Recipe&)> changes[] = {
        [](synth::Recipe& r) { r.seed = 8; },
        [](synth::Recipe& r) { r.layers[0].frequency = std::nextafter(660.0f, 1000.0f); },
        [](synth::Recipe& r) { r.layers[1].envelope.release += 0.01f; },
        [](synth::Recipe& r) { r.layers[1].filter.q = 2; },
        [](synth::Recipe& r) { r.loop = true; },
        [](synth::Recipe& r) { r.layers.pop_back(); },
    };
    for (const auto& change : changes) {
        synth::Recipe r = Beep();
        change(r);
        EXPECT_NE(synth::CacheKey(r), base);
    }
}

// Gives each test a cache folder of its own below a new temporary directory. The "clips" folder
// does not exist yet when it is set, so the first Store has to make it.
class ClipCacheTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "deadline-cache-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so it needs the string's
        // own buffer, and dir can be taken from it only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        ClipCache::SetFolder((dir / "clips").string());
    }
    void TearDown() override {
        // The folder is static state shared by the whole process, so it is reset before the
        // directory is deleted; otherwise later tests would inherit a path that is gone.
        ClipCache::SetFolder("");
        std::filesystem::remove_all(dir);
    }
    // A missing file reads as an empty string, which is why callers check that the result is not
    // empty.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Write(const std::string& path, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes can be
        // read back by the next call.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST_F(ClipCacheTest, ASecondRenderingReadsTheFileAndADamagedFileIsRenderedAnew) {
    const synth::Recipe r = Beep();
    const std::vector<float> expected = synth::RenderSamples(r);
    const std::string key = synth::CacheKey(r);
    const std::string path = ClipCache::PathOf(key);
    ASSERT_FALSE(path.empty());

    // Asking for data() is what renders and stores, so the file can be read only after this line.
    EXPECT_EQ(synth::RenderDeferred(r)->data(), expected);
    const std::string good = Bytes(path);
    ASSERT_FALSE(good.empty()) << "stored after rendering";
    EXPECT_EQ(ClipCache::Load(key, 1, r.frequency, synth::FrameCount(r)), expected);
    // what is read is what is in the file: a file that checks out is taken as it stands
    {
        // Samples the recipe would never give, but of the right count. Getting them back proves
        // that the clip came from the file and not from the synth.
        std::vector<float> quiet(expected.size(), 0.25f);
        ASSERT_TRUE(ClipCache::Store(key, 1, r.frequency, quiet));
        EXPECT_EQ(synth::RenderDeferred(r)->data(), quiet);
        Write(path, good);
    }

    // The samples are the last part of the file, four bytes each, so what remains in front is the
    // header. With 1000 mono samples, for instance, payload is the file size less 4000.
    const size_t payload = good.size() - expected.size() * sizeof(float);
    const float outOfRange = 7;
    // Each entry turns a good file into one that Load must refuse for a different reason. The
    // flipped bit is in the second byte of the third sample, low in its mantissa on a
    // little-endian machine, so the value stays plausible and only the checksum can tell. The key
    // case alters one character of the key text kept in the header.
    const struct {
        const char* what;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"cut short", [](std::string b) { return b.substr(0, b.size() - 5); }},
        {"one more byte", [](std::string b) { return b + "x"; }},
        {"a sample flipped", [&](std::string b) { b[payload + 9] ^= 0x40; return b; }},
        {"a wrong magic", [](std::string b) { b[0] = 'X'; return b; }},
        {"another recipe's key", [](std::string b) { b[b.find("synth") + 6] ^= 1; return b; }},
        {"a sample out of range, checksum and all",
         [&](std::string b) {
             std::vector<float> s(expected);
             // With the checksum made to match below, only a check of the sample values themselves
             // can refuse this file.
             s[3] = outOfRange;
             std::string body(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(float));
             // the checksum is FNV-1a over the samples' bytes, as the cache writes it
             uint64_t h = 1469598103934665603ull;
             // The bytes are taken as unsigned char because a negative char would be sign-extended
             // and disturb the upper bits of h. The multiplication wraps modulo 2^64, as the hash
             // intends.
             for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
             // The checksum is the last eight bytes of the header, so it is cut off here and the
             // new one put between head and samples, which leaves the file size unchanged.
             std::string head = b.substr(0, payload - sizeof h);
             return head + std::string(reinterpret_cast<const char*>(&h), sizeof h) + body;
         }},
        {"empty", [](std::string) { return std::string(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(path, c.damage(good));
        // Load has to be tried before RenderDeferred, which replaces the damaged file with a good
        // one.
        EXPECT_EQ(ClipCache::Load(key, 1, r.frequency, synth::FrameCount(r)), std::nullopt);
        EXPECT_EQ(synth::RenderDeferred(r)->data(), expected);
        // Comparing whole files works because the header, like the samples, comes out the same for
        // the same recipe.
        EXPECT_EQ(Bytes(path), good) << "the entry was made again";
    }

    // a folder that cannot be made leaves the cache off without harm
    ClipCache::SetFolder("/proc/no-such-place/clips");
    // Not even root can make a directory under /proc, so Store fails whatever user runs the test,
    // and the clip is rendered directly instead.
    EXPECT_FALSE(ClipCache::Store(key, 1, r.frequency, expected));
    EXPECT_EQ(synth::RenderDeferred(r)->data(), expected);
}

// An entry goes only if no key names it and it has been unused for longer than the grace period.
// Each file set up here breaks one of the conditions for removal, except stale and deadTemp, which
// meet them all.
TEST_F(ClipCacheTest, PruningRemovesEntriesNoKeyNamesOnceUnusedAndNothingElse) {
    namespace fs = std::filesystem;
    const std::vector<float> samples(64, 0.5f);
    const std::string kept = "kept", stale = "stale", recent = "recent", reread = "reread";
    for (const std::string& k : {kept, stale, recent, reread}) ASSERT_TRUE(ClipCache::Store(k, 1, 22050, samples));
    const fs::path folder = ClipCache::Folder();
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    auto age = [&](const fs::path& p) { fs::last_write_time(p, longAgo); };
    // recent is left out and keeps the time of its writing. reread is aged like the others, so
    // only the Load that follows can save it.
    for (const std::string& k : {kept, stale, reread}) age(ClipCache::PathOf(k));
    // read since: in use by whoever reads it, though this start's keys do not name it
    ASSERT_TRUE(ClipCache::Load(reread, 1, 22050, 64));

    // a temporary of a writer that is gone, and one of this process
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output the child inherited from the test process.
    // The parent then waits for it, since a child not yet reaped would still count as an existing
    // process.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // The number after "tmp-" is the writer's process id, which tells an abandoned temporary from
    // one still being written. Both are aged below, so age alone cannot explain why ownTemp
    // survives.
    const fs::path deadTemp = folder / ("0123456789abcdef.clip.tmp-" + std::to_string(child) + "-0");
    const fs::path ownTemp = folder / ("0123456789abcdef.clip.tmp-" + std::to_string(::getpid()) + "-3");
    // what the cache did not write: other names, a folder and a link named like an entry
    const fs::path notes = folder / "notes.txt", upper = folder / "0123456789ABCDEF.clip";
    // Both names have the form of a real entry, so pruning must look at the kind of file as well
    // as the name.
    const fs::path dirLike = folder / "1111111111111111.clip", linkLike = folder / "2222222222222222.clip";
    const fs::path outside = dir / "outside.clip";
    for (const fs::path& p : {deadTemp, ownTemp, notes, upper, outside}) Write(p.string(), "x");
    fs::create_directory(dirLike);
    fs::create_symlink(outside, linkLike);
    // Runs after all the writing, which would renew the times. linkLike is missing because
    // last_write_time follows links and would only set the time of outside again.
    for (const fs::path& p : {deadTemp, ownTemp, notes, upper, dirLike, outside}) age(p);

    // A key without a file is normal, as when a clip has not been rendered yet, and must neither
    // fail nor count.
    const std::vector<std::string> keys = {kept, "never stored"};
    // The two are stale and deadTemp.
    EXPECT_EQ(ClipCache::Prune(keys), 2);
    EXPECT_FALSE(fs::exists(ClipCache::PathOf(stale))) << "named by no key and unused for a month";
    EXPECT_FALSE(fs::exists(deadTemp));
    for (const fs::path& p : {fs::path(ClipCache::PathOf(kept)), fs::path(ClipCache::PathOf(recent)),
                              fs::path(ClipCache::PathOf(reread)), ownTemp, notes, upper, dirLike, outside})
        EXPECT_TRUE(fs::exists(p)) << p;
    // exists() would follow the link and report on its target, so the link itself is checked this
    // way.
    EXPECT_TRUE(fs::is_symlink(linkLike));
    EXPECT_EQ(ClipCache::Load(kept, 1, 22050, 64), samples) << "a kept entry still reads";

    // with no grace, what no key names goes at once; with the cache off nothing is looked at
    EXPECT_EQ(ClipCache::Prune(keys, std::chrono::seconds(0)), 2);
    EXPECT_TRUE(fs::exists(ClipCache::PathOf(kept)));
    EXPECT_FALSE(fs::exists(ClipCache::PathOf(recent)));
    ClipCache::SetFolder("");
    EXPECT_EQ(ClipCache::Prune(keys, std::chrono::seconds(0)), 0);
}

TEST(ClipCacheFolder, FollowsXdgCacheHomeElseHome) {
    const char* oldXdg = std::getenv("XDG_CACHE_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied at once because setenv may invalidate the pointers getenv returned. Afterwards the
    // pointers serve only to tell whether a variable was set.
    const std::string keep = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    ::setenv("XDG_CACHE_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(ClipCache::DefaultFolder(), "/tmp/xdg/deadline/clips");
    ::setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    // A relative XDG_CACHE_HOME counts as unset, so the path is built from HOME with ".cache"
    // added.
    EXPECT_EQ(ClipCache::DefaultFolder(), "/home/someone/.cache/deadline/clips");
    if (oldXdg) ::setenv("XDG_CACHE_HOME", keep.c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
    if (oldHome) ::setenv("HOME", keepHome.c_str(), 1);
}

} // namespace
