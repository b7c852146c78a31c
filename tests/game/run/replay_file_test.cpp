/*
 * Checks that a recorded run survives being written to bytes and read back, and that unfit bytes
 * are refused with a reason. Header and PlayedRun build runs, WriteReplay and ReadReplay carry
 * them there and back, and ExpectSame compares the two, floats by their bits where frames are
 * concerned. For the refusals, Unpack and Pack open and close the compressed container, so a test
 * can alter the payload inside an otherwise well-formed file. The container is four letters, a
 * two-byte version and a four-byte payload size, followed by zlib data from byte 10.
 */
#include "game/run/ReplayFile.h"

#include "engine/core/Time.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using engine::InputEvent;
using engine::InputEventType;
using game::Replay;
using game::ReplayEvent;
using game::ReplayFrame;

namespace {

// A replay with no frames. The four seed values differ from each other, so a reader or writer that
// swapped two of them would be caught.
Replay Header() {
    Replay r;
    r.gameVersion = "0.1.0";
    r.seed = 0x1234'5678'9abc'def0ull;
    r.seedInc = 0x55;
    r.effectsSeed = 0x0fed'cba9'8765'4321ull;
    r.effectsInc = 0x77;
    r.stage = "1.3";
    r.stageHash = 0xfeed'beefull;
    r.vehicle = "Golf";
    r.levels = {{0, 2}, {1, 0}, {2, 5}, {3, 1}, {4, 0}, {5, 3}};
    r.paint = 2;
    game::ReplaySetting aim;
    aim.key = "aimSensitivity";
    aim.type = game::ReplaySetting::Type::Float;
    aim.floatValue = 1.25f;
    r.settings.push_back(aim);
    // These are the inputs already active when the run starts. They mix a key, pointers with a
    // negative and a positive id, and an axis, so the different event forms are all stored once
    // outside the frames.
    r.held = {InputEvent::KeyEvent(engine::Key::W, true), InputEvent::Pointer(InputEventType::PointerMove, -1, {320.5f, 200}),
              InputEvent::Pointer(InputEventType::PointerDown, 3, {100, 90}),
              InputEvent::AxisEvent(engine::GamepadAxis::LeftX, 0.5f)};
    return r;
}

/// a run of `frames` frames as a player would make them: a stick that wanders, the aiming
/// finger down and up, a skill key, the reset button pressed by its path
Replay PlayedRun(int frames) {
    Replay r = Header();
    for (int i = 0; i < frames; ++i) {
        ReplayFrame f;
        // Neither step is a multiple of 1/65536 s, the grid of measured frame times, so these
        // times must be kept exactly by some other means than a count of grid steps.
        f.dt = i % 7 == 0 ? 1.0f / 30.0f : 1.0f / 60.0f;
        const float t = static_cast<float>(i) / 60.0f;
        // the input layer's steps, as it delivers them
        const float stick = engine::Input::QuantizeAxis(std::sin(t));
        f.events.push_back(ReplayEvent::Of(InputEvent::AxisEvent(engine::GamepadAxis::LeftX, stick)));
        const float y = engine::Input::QuantizePointer(300 + t);
        if (i % 30 == 0) f.events.push_back(ReplayEvent::Of(InputEvent::Pointer(InputEventType::PointerDown, -1, {640, y})));
        if (i % 30 == 15) f.events.push_back(ReplayEvent::Of(InputEvent::Pointer(InputEventType::PointerUp, -1, {641.5f, 301})));
        if (i % 600 == 5) f.events.push_back(ReplayEvent::Of(InputEvent::KeyEvent(engine::Key::Space, true)));
        if (i % 900 == 9) f.events.push_back(ReplayEvent::Pressed("Canvas/ResetBtn"));
        r.frames.push_back(std::move(f));
        // Frame 0 gets a checkpoint too, so a one-frame run has one and an empty run has none. The
        // values grow with i, which makes a misplaced checkpoint visible.
        if (i % Replay::kCheckpointFrames == 0)
            r.checkpoints.push_back({static_cast<uint32_t>(i), 77u * i, i / 100, i / 50, t * 10, t});
    }
    r.outcome = {true, false, "", 412.5f, frames / 60.0f, frames / 100, 30, 1200, 340, 0xabcdefull};
    return r;
}

// Sizes are asserted before the loops index both sides. The checks on frames are assertions as
// well, so the first difference ends the comparison instead of printing one failure for each of
// many thousand frames.
void ExpectSame(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.gameVersion, b.gameVersion);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.seedInc, b.seedInc);
    EXPECT_EQ(a.effectsSeed, b.effectsSeed);
    EXPECT_EQ(a.effectsInc, b.effectsInc);
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(a.stageHash, b.stageHash);
    EXPECT_EQ(a.vehicle, b.vehicle);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.paint, b.paint);
    EXPECT_EQ(a.settings, b.settings);
    ASSERT_EQ(a.held.size(), b.held.size());
    for (size_t i = 0; i < a.held.size(); ++i) {
        EXPECT_EQ(a.held[i].type, b.held[i].type);
        EXPECT_EQ(a.held[i].key, b.held[i].key);
        EXPECT_EQ(a.held[i].pointerId, b.held[i].pointerId);
        EXPECT_EQ(a.held[i].position, b.held[i].position);
        EXPECT_EQ(a.held[i].value, b.held[i].value);
    }
    EXPECT_EQ(a.checkpoints, b.checkpoints);
    EXPECT_TRUE(a.outcome == b.outcome);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) {
        // Comparing bits is stricter than comparing floats: 0 and -0 are equal as floats but
        // differ here.
        ASSERT_EQ(std::bit_cast<uint32_t>(a.frames[i].dt), std::bit_cast<uint32_t>(b.frames[i].dt)) << "frame " << i;
        ASSERT_EQ(a.frames[i].events.size(), b.frames[i].events.size()) << "frame " << i;
        for (size_t j = 0; j < a.frames[i].events.size(); ++j) {
            const ReplayEvent& x = a.frames[i].events[j];
            const ReplayEvent& y = b.frames[i].events[j];
            ASSERT_EQ(x.kind, y.kind);
            ASSERT_EQ(x.path, y.path);
            ASSERT_EQ(x.input.type, y.input.type);
            ASSERT_EQ(x.input.key, y.input.key);
            ASSERT_EQ(x.input.pointerId, y.input.pointerId);
            ASSERT_EQ(std::bit_cast<uint32_t>(x.input.value), std::bit_cast<uint32_t>(y.input.value));
            ASSERT_EQ(std::bit_cast<uint32_t>(x.input.position.x), std::bit_cast<uint32_t>(y.input.position.x));
            ASSERT_EQ(std::bit_cast<uint32_t>(x.input.position.y), std::bit_cast<uint32_t>(y.input.position.y));
        }
    }
}

// Expects a well-formed file of at least 10 bytes, as WriteReplay makes it. The size is copied out
// with memcpy because offset 6 is not aligned for a 32-bit read.
std::string Unpack(const std::string& file) {
    uint32_t size = 0;
    std::memcpy(&size, file.data() + 6, 4);
    std::string out(size, '\0');
    // In and out value for zlib: the room available before the call, the bytes written after it.
    uLongf n = size;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                         reinterpret_cast<const Bytef*>(file.data() + 10), file.size() - 10), Z_OK);
    return out;
}

// The reverse of Unpack. It writes a matching version and size, so a changed payload gets past the
// container checks and reaches the checks on its content.
std::string Pack(const std::string& payload) {
    // The buffer starts at zlib's worst case; compress then sets n to the real length, and the
    // resize below cuts off the unused tail.
    uLongf n = compressBound(payload.size());
    std::string out(10 + n, '\0');
    std::memcpy(out.data(), "DLRP", 4);
    const uint16_t version = Replay::kFormatVersion;
    const auto size = static_cast<uint32_t>(payload.size());
    std::memcpy(out.data() + 4, &version, 2);
    std::memcpy(out.data() + 6, &size, 4);
    compress(reinterpret_cast<Bytef*>(out.data() + 10), &n, reinterpret_cast<const Bytef*>(payload.data()), payload.size());
    out.resize(10 + n);
    return out;
}

} // namespace

TEST(ReplayFile, RunsOfEveryLengthReadBackBitForBit) {
    struct Case {
        const char* name;
        int frames;
    } cases[] = {{"an empty run", 0}, {"a run that ends in its first frame", 1}, {"a minute", 3600},
                 {"thirty minutes", 30 * 60 * 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Replay run = PlayedRun(c.frames);
        // The longest case is 30 x 60 x 60 = 108000 frames, so it also shows that the size limits
        // leave room for half an hour of play.
        const std::string file = game::WriteReplay(run);
        const game::ReplayRead read = game::ReadReplay(file);
        ASSERT_TRUE(read.replay) << read.error;
        ExpectSame(run, *read.replay);
    }
}

TEST(ReplayFile, AWindowsFrameTimesReadBackExactlyInAboutAByteEach) {
    // a minute at a wavering 60 Hz as the window's clock gives it, with now and then a
    // frame cut to the longest and a stretch at the fixed step of a headless run
    Replay run = Header();
    for (int i = 0; i < 3600; ++i) {
        // Times swing between about 0.0137 and 0.0197 s and are rounded to the clock's grid, while
        // the two lines below bring in times off that grid.
        float dt = engine::Time::QuantizeFrameTime(1.0f / 60 + 0.003f * std::sin(i * 0.7f));
        if (i % 500 == 7) dt = 1.0f / 3;
        // Placed after the long-frame line, so the fixed step wins where both apply, as at frame
        // 2007.
        if (i >= 2000 && i < 2300) dt = 1.0f / 60;
        run.frames.push_back({dt, {}});
    }
    const std::string bytes = game::WriteReplay(run);
    const game::ReplayRead read = game::ReadReplay(bytes);
    ASSERT_TRUE(read.replay) << read.error;
    ASSERT_EQ(read.replay->frames.size(), run.frames.size());
    for (size_t i = 0; i < run.frames.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(read.replay->frames[i].dt), std::bit_cast<uint32_t>(run.frames[i].dt)) << i;
    // Subtracting the size of a file without frames leaves the cost of the frames themselves: at
    // most 5400 bytes for 3600 frames, or one and a half bytes each.
    EXPECT_LT(bytes.size() - game::WriteReplay(Header()).size(), 3600u * 3 / 2);

    using engine::Time;
    // Negative and not-a-number times become 0, and 5 s is cut to 1 s. The last two pairs show
    // rounding to the nearest step: 0.4 of a step goes to 0 and 0.6 to a whole one.
    for (auto [given, kept] : {std::pair{-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {5.0f, 1.0f},
                               {1.0f / 65536 * 0.4f, 0.0f}, {1.0f / 65536 * 0.6f, 1.0f / 65536}})
        EXPECT_EQ(Time::QuantizeFrameTime(given), kept) << given;
}

TEST(ReplayFile, TheSmallestFrameTimeAndTheInputLayersExtremesSurvive) {
    Replay run = Header();
    using engine::Input;
    // a negative zero is never delivered: the input layer makes it zero
    EXPECT_EQ(std::bit_cast<uint32_t>(Input::QuantizeAxis(-0.0f)), 0u);
    const float stops[] = {Input::QuantizeAxis(-1), Input::QuantizeAxis(1), Input::QuantizeAxis(1.0f / 4096), 0};
    int i = 0;
    // Each frame time is paired with one entry of stops through i, so both lists need the same
    // length. The smallest positive float is far below the clock's grid and still has to come back
    // unchanged.
    for (float dt : {0.0f, std::numeric_limits<float>::denorm_min(), 1.0f / 60.0f, 1.0f}) {
        const float v = stops[i++];
        // The pointer's x runs through -16383.9375, 16383.9375, about 4 and 0 as v changes, while
        // y stays one sixteenth below zero.
        run.frames.push_back({dt, {ReplayEvent::Of(InputEvent::AxisEvent(engine::GamepadAxis::LeftY, v)),
                                   ReplayEvent::Of(InputEvent::Pointer(InputEventType::PointerMove, 5,
                                                                       {Input::QuantizePointer(16383.9375f * v), -0.0625f}))}});
    }
    const game::ReplayRead read = game::ReadReplay(game::WriteReplay(run));
    ASSERT_TRUE(read.replay) << read.error;
    ExpectSame(run, *read.replay);
}

TEST(ReplayFile, DamagedOrAbsurdFilesAreRefusedWithAReason) {
    const std::string good = game::WriteReplay(PlayedRun(300));
    const std::string payload = Unpack(good);
    // The values go through the normal writer, which stores them as given; the refusal has to come
    // from the reader.
    auto withFrames = [](std::vector<ReplayFrame> frames) {
        Replay r = Header();
        r.frames = std::move(frames);
        return game::WriteReplay(r);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string wrongVersion = good;
    // Byte 4 is the low byte of the version. The 9 must differ from the current format, and a
    // number one below the current has its own message.
    wrongVersion[4] = 9;
    std::string olderVersion = good;
    olderVersion[4] = static_cast<char>(Replay::kFormatVersion - 1);
    std::string bomb = good;
    // Announces a payload of 1 GiB, so the file is refused for its claimed size and not for the
    // data that follows.
    const uint32_t huge = 1u << 30;
    std::memcpy(bomb.data() + 6, &huge, 4);
    std::string shortAnnounced = good;
    // One byte less than the data unpacks to, so zlib runs out of room and the file counts as
    // damaged.
    const auto less = static_cast<uint32_t>(payload.size() - 1);
    std::memcpy(shortAnnounced.data() + 6, &less, 4);

    // Rows go from the outside inwards: container, payload length, then single values. The
    // oversized file is four bytes over the limit, because the letters come on top of a full
    // allowance. The payload cut by 3 bytes ends inside its closing eight-byte hash. In the
    // seven-hour run each frame lasts 1 s, which is allowed by itself, so it is the sum of 25200 s
    // that is refused.
    struct Case {
        const char* name;
        std::string file;
        const char* says;
    } cases[] = {
        {"nothing at all", "", "not a replay file"},
        {"another file", "PNG\x0d\x0a\x1a\x0a and more bytes", "not a replay file"},
        {"another format version", wrongVersion, "replay format 9 is not the one this game reads"},
        {"a file of the format before", olderVersion, "recorded by an older version of the game"},
        {"cut in the compressed data", good.substr(0, good.size() / 2), "damaged or cut short"},
        {"a size beyond any run", bomb, "more data than any run"},
        {"less announced than packed", shortAnnounced, "damaged or cut short"},
        {"too large a file", std::string("DLRP") + std::string(game::kReplayMaxFileBytes, 'x'), "too large"},
        {"payload cut short", Pack(payload.substr(0, payload.size() - 3)), "ends early"},
        {"stray bytes after the run", Pack(payload + "x"), "stray bytes"},
        {"a frame time of five seconds", withFrames({{5.0f, {}}}), "impossible frame time"},
        {"a negative frame time", withFrames({{-0.01f, {}}}), "impossible frame time"},
        {"a frame time that is not a number", withFrames({{nan, {}}}), "not a number"},
        {"an axis beyond its stop", withFrames({{0.01f, {ReplayEvent::Of(InputEvent::AxisEvent(engine::GamepadAxis::LeftX, 3))}}}), "out of range in frame 0"},
        {"a pointer beyond any screen", withFrames({{0.01f, {ReplayEvent::Of(InputEvent::Pointer(InputEventType::PointerMove, 0, {3e6f, 1}))}}}), "a pointer position is out of range"},
        {"a press of nothing", withFrames({{0.01f, {ReplayEvent::Pressed("")}}}), "names no button"},
        {"a run of seven hours", withFrames(std::vector<ReplayFrame>(7 * 3600, ReplayFrame{1.0f, {}})), "longer than any run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const game::ReplayRead read = game::ReadReplay(c.file);
        EXPECT_FALSE(read.replay);
        // The reason is checked as well as the refusal, so a file turned away by the wrong check
        // fails the test.
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
    }
}

TEST(ReplayFile, AFrameCountBeyondThePayloadEndsTheReadingAtOnce) {
    // the frame count is believed only as far as bytes follow: a claim of millions of
    // frames with none behind it fails on the first missing byte, without reserving them
    Replay r = Header();
    std::string payload = Unpack(game::WriteReplay(r));
    // the empty run ends: frame count 0, checkpoint count 0, the outcome (flags, an empty
    // reason, two floats, four small numbers, the hash)
    const size_t frameCountAt = payload.size() - (1 + 1 + 1 + 1 + 8 + 4 + 8);
    // Confirms that the offset points at a zero count before the byte is replaced.
    ASSERT_EQ(payload[frameCountAt], 0);
    // Read seven bits per byte, lowest first, this is 127 + 127 x 128 + 63 x 16384 = 1048575. One
    // byte becomes three, and Pack announces the new size, so the container still matches; 23
    // bytes are left to serve as frames.
    payload.replace(frameCountAt, 1, "\xff\xff\x3f"); // a little over a million
    const game::ReplayRead read = game::ReadReplay(Pack(payload));
    EXPECT_FALSE(read.replay);
    EXPECT_NE(read.error.find("ends early"), std::string::npos) << read.error;
}
