/*
 * Turns a recorded run into a compact byte string and back. WriteReplay serialises the run with a
 * Writer, compresses it with zlib and puts a plain header in front; ReadReplay checks the header,
 * inflates the rest and walks it with a Reader. Fields are known by their position alone, so
 * Payload and ReadPayload must change together, along with the format version. Pointer positions,
 * axis values and even frame times are stored as differences, so both sides have to update their
 * Channels in the same order. The first failure in a Reader is kept and becomes the error message.
 */
#include "game/run/ReplayFile.h"

#include "engine/core/Time.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <bit>
#include <cmath>
#include <cstring>

namespace game {

// Summed in double, as ReadPayload does for its length limit, so that many small float times add
// up with little rounding loss.
double Replay::Duration() const {
    double t = 0;
    for (const ReplayFrame& f : frames) t += f.dt;
    return t;
}

namespace {

constexpr char kMagic[4] = {'D', 'L', 'R', 'P'};
// The magic, a 16-bit format version and the 32-bit size of the uncompressed payload: 10 bytes
// that stay uncompressed.
constexpr size_t kOuterHeader = 4 + 2 + 4;
// The reader refuses longer lists, so this limit and the next must stay above what a recorded run
// can hold.
constexpr uint32_t kMaxSettings = 64;
constexpr uint32_t kMaxLevels = 32;
/// every key, button, axis and finger at once is fewer
constexpr uint32_t kMaxHeld = 256;
/// pointer ids the reader accepts: the mouse (-1) and fingers 0..kMaxFinger
constexpr int kMaxFinger = 31;
// Shares its byte with the input event types, so the numbers of those types must not reach it.
constexpr uint8_t kPressCode = 0x40;
/// the frame byte: bit 0 "same frame time as before", the rest the event count (127: more follows)
constexpr uint8_t kSameTime = 1;
// The largest count that seven bits hold doubles as the escape: 130 events are written as 127 and
// then 3, and exactly 127 as 127 and then 0.
constexpr uint32_t kCountInByte = 127;

/// Pointer positions and axis values are whole steps of the input layer (it quantises what
/// it is given), written as the change in steps from the channel's previous value: a small
/// move is a byte. A frame time that is a whole number of the clock's steps (a windowed
/// run's) is written as the change in steps from the last such time, any other (a fixed
/// step, a time cut to the longest frame) as its bits; one the same as the frame before
/// costs nothing.
struct Channels {
    std::array<int64_t, static_cast<size_t>(engine::GamepadAxis::Count)> axis{};
    // One x and y pair for each id from -1 to kMaxFinger, hence the two extra slots.
    std::array<std::array<int64_t, 2>, kMaxFinger + 2> pointer{};
    // The bits of the previous frame's time. They start as those of 0.0f, so a first frame of zero
    // length already counts as "same".
    uint32_t dt = 0;
    // The last frame time written in steps; a time written as raw bits leaves it alone.
    int64_t dtSteps = 0;
    // The id is not checked here: WriteEvent clamps it and ReadEvent refuses one out of range
    // before calling.
    std::array<int64_t, 2>& Pointer(int id) { return pointer[static_cast<size_t>(id + 1)]; }
};
/// the furthest a pointer can be from the origin, pixels
constexpr double kMaxPointer = 1 << 20;

// Appends to one growing string. Fixed-width numbers go lowest byte first whatever the machine's
// own order, so files can move between machines.
class Writer {
public:
    std::string out;
    void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) { Fixed(v, 2); }
    void U32(uint32_t v) { Fixed(v, 4); }
    void U64(uint64_t v) { Fixed(v, 8); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02. Values below 128 take one byte and the largest take ten.
    void Var(uint64_t v) {
        while (v >= 0x80) {
            U8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1,
    // -2 become 0, 1, 2, 3.
    void SVar(int64_t v) { Var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void Str(std::string_view s) {
        Var(s.size());
        out.append(s);
    }
    /// `v` in whole `steps`, as the change from `last`
    void Steps(float v, int steps, int64_t& last) {
        // The difference is taken between rounded totals, not rounded itself, so rounding errors
        // do not pile up over a long series of moves.
        const auto n = static_cast<int64_t>(std::llround(static_cast<double>(v) * steps));
        SVar(n - last);
        last = n;
    }

private:
    void Fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// A failed read records its reason and returns zero or an empty string, so a caller may read
// several fields and test ok() once. Loops have to test it themselves to stop early. The input is
// a view, and its bytes must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    std::string error;
    bool ok() const { return error.empty(); }
    // Keeps the first reason, as later failures tend to follow from it. Returning false lets a
    // caller fail and leave in one statement.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    bool atEnd() const { return pos_ == in_.size(); }

    uint8_t U8() {
        if (pos_ >= in_.size()) {
            Fail("the file ends early");
            return 0;
        }
        return static_cast<uint8_t>(in_[pos_++]);
    }
    uint64_t Fixed(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
        return v;
    }
    uint16_t U16() { return static_cast<uint16_t>(Fixed(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Fixed(4)); }
    uint64_t U64() { return Fixed(8); }
    float F32(const char* what) { return Finite(std::bit_cast<float>(U32()), what); }
    uint64_t Var() {
        uint64_t v = 0;
        // The shift runs from 0 to 63, which allows the ten bytes a 64-bit value can need; an
        // eleventh is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = U8();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
            if (!ok()) return 0;
        }
        Fail("a number runs too long");
        return 0;
    }
    int64_t SVar() {
        const uint64_t v = Var();
        // Undoes Writer::SVar: an odd value flips every bit of its half, so 3 becomes 1 and then
        // -2.
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    /// a count no greater than `limit`
    uint32_t Count(uint64_t limit, const char* what) {
        const uint64_t v = Var();
        if (v > limit) {
            Fail(std::string("too many ") + what);
            return 0;
        }
        return static_cast<uint32_t>(v);
    }
    std::string Str(size_t limit, const char* what) {
        const uint64_t n = Var();
        if (!ok()) return {};
        // The limit is tested before the text is copied, so a damaged length cannot cause a large
        // allocation.
        if (n > limit) {
            Fail(std::string(what) + " is too long");
            return {};
        }
        // Compared with what is left rather than by adding to pos_, so the test cannot wrap
        // around.
        if (n > in_.size() - pos_) {
            Fail("the file ends early");
            return {};
        }
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    /// a value of whole `steps` no further than `limit` from zero, as a change from `last`
    float Steps(int steps, double limit, int64_t& last, const char* what) {
        const int64_t d = SVar();
        const double bound = limit * steps;
        if (!ok()) return 0;
        // Two positions within the bound differ by at most twice the bound, so a larger change is
        // refused first. That order also keeps last + d from overflowing.
        if (d > 2 * bound || d < -2 * bound || std::fabs(static_cast<double>(last + d)) > bound) {
            Fail(std::string(what) + " is out of range");
            return 0;
        }
        // Moved on only after the check, so the channel stays within its bound for the next
        // change.
        last += d;
        return static_cast<float>(static_cast<double>(last) / steps);
    }
    float Finite(float v, const char* what) {
        if (!std::isfinite(v)) {
            Fail(std::string(what) + " is not a number");
            return 0;
        }
        return v;
    }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

// Writes a kind byte and then just the fields that kind uses. ReadEvent has to consume the same
// bytes and touch the same channels, or every later difference would be applied to a wrong base.
void WriteEvent(Writer& w, const ReplayEvent& ev, Channels& ch) {
    using T = engine::InputEventType;
    if (ev.kind == ReplayEvent::Kind::Press) {
        w.U8(kPressCode);
        w.Str(ev.path);
        return;
    }
    const engine::InputEvent& e = ev.input;
    w.U8(static_cast<uint8_t>(e.type));
    switch (e.type) {
        case T::KeyDown:
        case T::KeyUp: w.U8(static_cast<uint8_t>(e.key)); break;
        case T::PointerDown:
        case T::PointerMove:
        case T::PointerUp: {
            // Ids above kMaxFinger share the last finger's channel. In the byte below, the mouse
            // with button 2 gives 0x80, and finger 0 with button 0 gives 1.
            const int id = std::clamp(e.pointerId, -1, kMaxFinger);
            // the pointer (-1 .. kMaxFinger as 0 ..) and the mouse button in one byte
            w.U8(static_cast<uint8_t>((id + 1) | (std::clamp(e.mouseButton, 0, 2) << 6)));
            auto& last = ch.Pointer(id);
            w.Steps(e.position.x, engine::Input::kPointerSteps, last[0]);
            w.Steps(e.position.y, engine::Input::kPointerSteps, last[1]);
            break;
        }
        case T::Scroll:
            // Scroll amounts are written as plain float bits and use no channel.
            w.F32(e.position.x);
            w.F32(e.position.y);
            break;
        case T::ButtonDown:
        case T::ButtonUp: w.U8(static_cast<uint8_t>(e.button)); break;
        case T::Axis:
            w.U8(static_cast<uint8_t>(e.axis));
            w.Steps(e.value, engine::Input::kAxisSteps, ch.axis[static_cast<size_t>(e.axis)]);
            break;
        case T::Text: w.Str(e.text); break;
    }
}

// Returns false with the reason in the reader. Each number is checked before it is cast to an enum
// or used as an index.
bool ReadEvent(Reader& r, ReplayEvent& ev, Channels& ch) {
    using T = engine::InputEventType;
    const uint8_t code = r.U8();
    if (!r.ok()) return false;
    if (code == kPressCode) {
        ev.kind = ReplayEvent::Kind::Press;
        ev.path = r.Str(kReplayMaxText, "a button's path");
        // The writer does not refuse an empty path, so this is where one is caught.
        if (r.ok() && ev.path.empty()) return r.Fail("a press names no button");
        return r.ok();
    }
    // Relies on Text being the highest event type; a type added after it would be refused until
    // this bound moves.
    if (code > static_cast<uint8_t>(T::Text)) return r.Fail("an event of unknown kind");
    engine::InputEvent& e = ev.input;
    e.type = static_cast<T>(code);
    switch (e.type) {
        case T::KeyDown:
        case T::KeyUp: {
            const uint8_t k = r.U8();
            // Zero is refused along with everything from Count upwards.
            if (k == 0 || k >= static_cast<uint8_t>(engine::Key::Count)) return r.Fail("an unknown key");
            e.key = static_cast<engine::Key>(k);
            break;
        }
        case T::PointerDown:
        case T::PointerMove:
        case T::PointerUp: {
            const uint8_t packed = r.U8();
            // Six bits less one give -1 to 62, so only the upper end needs a test before the id
            // picks a channel.
            const int id = (packed & 0x3f) - 1;
            if (id > kMaxFinger) return r.Fail("a pointer id out of range");
            e.pointerId = id;
            const int b = packed >> 6;
            // Two bits can also hold 3, which stands for no button the writer emits.
            if (b > 2) return r.Fail("an unknown mouse button");
            e.mouseButton = b;
            auto& last = ch.Pointer(e.pointerId);
            e.position.x = r.Steps(engine::Input::kPointerSteps, kMaxPointer, last[0], "a pointer position");
            e.position.y = r.Steps(engine::Input::kPointerSteps, kMaxPointer, last[1], "a pointer position");
            break;
        }
        case T::Scroll:
            e.position.x = r.F32("a scroll");
            e.position.y = r.F32("a scroll");
            break;
        case T::ButtonDown:
        case T::ButtonUp: {
            const uint8_t b = r.U8();
            if (b >= static_cast<uint8_t>(engine::GamepadButton::Count)) return r.Fail("an unknown controller button");
            e.button = static_cast<engine::GamepadButton>(b);
            break;
        }
        case T::Axis: {
            const uint8_t a = r.U8();
            // Has to come before the value is read, because the number indexes the axis channels.
            if (a >= static_cast<uint8_t>(engine::GamepadAxis::Count)) return r.Fail("an unknown controller axis");
            e.axis = static_cast<engine::GamepadAxis>(a);
            e.value = r.Steps(engine::Input::kAxisSteps, 1, ch.axis[a], "an axis value");
            break;
        }
        case T::Text: e.text = r.Str(kReplayMaxText, "a typed text"); break;
    }
    return r.ok();
}

void WriteCheckpoint(Writer& w, const ReplayCheckpoint& c) {
    w.Var(c.frame);
    w.U64(c.vehicleHash);
    w.SVar(c.kills);
    w.SVar(c.lootG);
    w.F32(c.distance);
    w.F32(c.time);
}

// Numbers are stored in the 64-bit signed form, so one that does not fit is refused here instead
// of being cut down.
int32_t Int32(Reader& r, const char* what) {
    const int64_t v = r.SVar();
    if (v < INT32_MIN || v > INT32_MAX) {
        r.Fail(std::string(what) + " is out of range");
        return 0;
    }
    return static_cast<int32_t>(v);
}

// Builds the uncompressed body. Lists are a count followed by their entries, and the order of the
// statements is the file format.
std::string Payload(const Replay& rep) {
    Writer w;
    w.Str(rep.gameVersion);
    w.U64(rep.seed);
    w.U64(rep.seedInc);
    w.U64(rep.effectsSeed);
    w.U64(rep.effectsInc);
    // The clocks keep their exact bits, so reading gives back the same doubles with no rounding.
    for (double t : {rep.time, rep.unscaledTime, rep.fixedTime, rep.fixedAccumulator}) w.U64(std::bit_cast<uint64_t>(t));
    w.SVar(rep.frameCount);
    w.F32(rep.timeScale);
    w.Str(rep.record);
    w.Str(rep.stage);
    w.U64(rep.stageHash);
    w.Str(rep.flag);
    w.F32(rep.carryHealth);
    w.F32(rep.carryFuel);
    w.F32(rep.carryAmmo);
    w.Str(rep.vehicle);
    w.Var(rep.levels.size());
    for (auto [type, level] : rep.levels) {
        w.SVar(type);
        w.SVar(level);
    }
    w.SVar(rep.paint);
    w.Var(rep.settings.size());
    for (const ReplaySetting& s : rep.settings) {
        w.Str(s.key);
        // The type goes before the value because it tells the reader which of the three encodings
        // follows.
        w.U8(static_cast<uint8_t>(s.type));
        switch (s.type) {
            case ReplaySetting::Type::Int: w.SVar(s.intValue); break;
            case ReplaySetting::Type::Float: w.F32(s.floatValue); break;
            case ReplaySetting::Type::String: w.Str(s.stringValue); break;
        }
    }
    {
        // The held inputs have channels of their own, so the first frame's differences start from
        // zero and not from a held pointer or axis. The reader separates them in the same way.
        Channels heldCh;
        w.Var(rep.held.size());
        for (const engine::InputEvent& e : rep.held) WriteEvent(w, ReplayEvent::Of(e), heldCh);
    }

    w.Var(rep.frames.size());
    Channels ch;
    for (const ReplayFrame& f : rep.frames) {
        // Bits are compared, not values, so a repeated time is restored exactly and 0.0 and -0.0
        // stay distinct.
        const uint32_t bits = std::bit_cast<uint32_t>(f.dt);
        const bool same = bits == ch.dt;
        const size_t n = f.events.size();
        // Three events at an unchanged frame time give the byte 7: 3 shifted up by one, plus the
        // flag.
        w.U8(static_cast<uint8_t>((same ? kSameTime : 0) | (std::min<size_t>(n, kCountInByte) << 1)));
        if (n >= kCountInByte) w.Var(n - kCountInByte);
        if (!same) {
            const double steps = static_cast<double>(f.dt) * engine::Time::kFrameTimeSteps;
            // The step form is used just for times in range that are a whole number of steps;
            // anything else would lose its exact value.
            if (f.dt >= 0 && f.dt <= kReplayMaxFrameTime && steps == std::floor(steps)) {
                // even: the change in steps
                const auto n = static_cast<int64_t>(steps);
                // The sign is folded in as in SVar, then one more shift leaves the lowest bit 0 to
                // mark the step form. Three steps more gives 6 and is written as 12; one step less
                // gives 1 and is written as 2.
                w.Var(static_cast<uint64_t>(((n - ch.dtSteps) << 1) ^ ((n - ch.dtSteps) >> 63)) << 1);
                ch.dtSteps = n;
            } else {
                // An odd tag cannot come from the step form, so 1 announces raw bits. dtSteps is
                // left as it was, and the reader leaves it too.
                w.Var(1);
                w.F32(f.dt);
            }
        }
        // Updated for both forms, since the "same" flag refers to the frame before however its
        // time was written.
        ch.dt = bits;
        for (const ReplayEvent& e : f.events) WriteEvent(w, e, ch);
    }

    w.Var(rep.checkpoints.size());
    for (const ReplayCheckpoint& c : rep.checkpoints) WriteCheckpoint(w, c);

    const ReplayOutcome& o = rep.outcome;
    w.U8(static_cast<uint8_t>((o.finished ? 1 : 0) | (o.gameOver ? 2 : 0)));
    w.Str(o.reason);
    w.F32(o.distance);
    w.F32(o.time);
    w.SVar(o.kills);
    w.SVar(o.lootG);
    w.SVar(o.totalRewardG);
    w.SVar(o.totalBonusG);
    w.U64(o.vehicleHash);
    // The move is needed because a member of a local object would otherwise be copied on return.
    return std::move(w.out);
}

// Mirrors Payload field by field and checks ranges on the way. When it returns false `rep` may be
// partly filled, and ReadReplay then drops it.
bool ReadPayload(Reader& r, Replay& rep) {
    rep.gameVersion = r.Str(128, "the game version");
    rep.seed = r.U64();
    rep.seedInc = r.U64();
    rep.effectsSeed = r.U64();
    rep.effectsInc = r.U64();
    for (double* t : {&rep.time, &rep.unscaledTime, &rep.fixedTime, &rep.fixedAccumulator}) {
        *t = std::bit_cast<double>(r.U64());
        // Phrased as a negation so that a NaN, which fails both comparisons, is refused as well.
        if (!(*t >= 0 && *t <= kReplayMaxClock)) return r.Fail("the run's clock is out of range");
    }
    rep.frameCount = r.SVar();
    if (rep.frameCount < 0 || rep.frameCount > static_cast<int64_t>(kReplayMaxClock) * 1000)
        return r.Fail("the run's frame count is out of range");
    rep.timeScale = r.F32("the time scale");
    if (r.ok() && (rep.timeScale < 0 || rep.timeScale > 100)) return r.Fail("the time scale is out of range");
    rep.record = r.Str(kReplayMaxRecord, "the player record");
    rep.stage = r.Str(128, "the stage name");
    rep.stageHash = r.U64();
    rep.flag = r.Str(64, "the scene flag");
    rep.carryHealth = r.F32("the carried health");
    rep.carryFuel = r.F32("the carried fuel");
    rep.carryAmmo = r.F32("the carried ammunition");
    rep.vehicle = r.Str(128, "the vehicle name");
    const uint32_t levels = r.Count(kMaxLevels, "attribute levels");
    for (uint32_t i = 0; i < levels && r.ok(); ++i) {
        const int32_t type = Int32(r, "an attribute");
        const int32_t level = Int32(r, "a level");
        rep.levels.emplace_back(type, level);
    }
    rep.paint = Int32(r, "the paint");
    const uint32_t settings = r.Count(kMaxSettings, "settings");
    for (uint32_t i = 0; i < settings && r.ok(); ++i) {
        ReplaySetting s;
        s.key = r.Str(128, "a setting's key");
        const uint8_t type = r.U8();
        // Checked before the cast, so the switch below meets only the three known types.
        if (type > static_cast<uint8_t>(ReplaySetting::Type::String)) return r.Fail("a setting of unknown type");
        s.type = static_cast<ReplaySetting::Type>(type);
        switch (s.type) {
            case ReplaySetting::Type::Int: s.intValue = Int32(r, "a setting"); break;
            case ReplaySetting::Type::Float: s.floatValue = r.F32("a setting"); break;
            case ReplaySetting::Type::String: s.stringValue = r.Str(kReplayMaxText, "a setting"); break;
        }
        rep.settings.push_back(std::move(s));
    }
    // Catches a failure in any field read so far, before the held inputs are looked at.
    if (!r.ok()) return false;
    {
        Channels heldCh;
        const uint32_t held = r.Count(kMaxHeld, "inputs held at the start");
        for (uint32_t i = 0; i < held && r.ok(); ++i) {
            ReplayEvent e;
            if (!ReadEvent(r, e, heldCh)) return false;
            // A press names a button by its path and is no input that can be held down.
            if (e.kind != ReplayEvent::Kind::Input) return r.Fail("a press among the inputs held at the start");
            rep.held.push_back(e.input);
        }
        if (!r.ok()) return false;
    }

    const uint32_t frames = r.Count(kReplayMaxFrames, "frames");
    if (!r.ok()) return false;
    // every frame takes at least a byte, so a count is never believed beyond what the
    // payload can hold; the vector grows as frames are really read
    Channels ch;
    double duration = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        ReplayFrame f;
        const uint8_t head = r.U8();
        uint64_t n = head >> 1;
        if (n == kCountInByte) n += r.Var();
        // Tested before the event list is sized, so a damaged count cannot claim much memory.
        if (n > kReplayMaxEventsPerFrame) return r.Fail("too many events in frame " + std::to_string(i));
        if (head & kSameTime) {
            // On the very first frame this gives zero, the starting value on the writer's side
            // too.
            f.dt = std::bit_cast<float>(ch.dt);
        } else {
            const uint64_t tag = r.Var();
            if (tag == 1) {
                f.dt = r.F32("a frame time");
            } else if (tag & 1) {
                return r.Fail("frame " + std::to_string(i) + " has an unknown kind of frame time");
            } else {
                const uint64_t z = tag >> 1;
                // Undoes the writer's folding: a tag of 12 gives z = 6 and a change of 3 steps.
                const auto d = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
                constexpr int64_t kMaxSteps = static_cast<int64_t>(kReplayMaxFrameTime) * engine::Time::kFrameTimeSteps;
                // The change is bounded before it is added, so the sum cannot overflow; the
                // resulting time must then lie between zero and the longest frame.
                if (d < -kMaxSteps || d > kMaxSteps || ch.dtSteps + d < 0 || ch.dtSteps + d > kMaxSteps)
                    return r.Fail("frame " + std::to_string(i) + " has an impossible frame time");
                ch.dtSteps += d;
                f.dt = static_cast<float>(static_cast<double>(ch.dtSteps) / engine::Time::kFrameTimeSteps);
            }
            // Both forms renew the bits that a later "same" frame repeats, while dtSteps moved in
            // the step form alone.
            ch.dt = std::bit_cast<uint32_t>(f.dt);
        }
        if (!r.ok()) return false;
        // Matters for the raw form, whose bits can spell a negative or overlong time; the step
        // form was bounded above.
        if (!(f.dt >= 0) || f.dt > kReplayMaxFrameTime)
            return r.Fail("frame " + std::to_string(i) + " has an impossible frame time");
        duration += f.dt;
        // Each frame may be within its limit and the sum still too long, so the total is checked
        // as it grows.
        if (duration > kReplayMaxDuration) return r.Fail("the run is longer than any run can be");
        f.events.resize(static_cast<size_t>(n));
        for (ReplayEvent& e : f.events)
            if (!ReadEvent(r, e, ch)) {
                // The event's own reason comes first, which gives messages such as "an unknown key
                // in frame 12".
                r.error += " in frame " + std::to_string(i);
                return false;
            }
        rep.frames.push_back(std::move(f));
    }

    // One checkpoint per kCheckpointFrames frames and one over, so a run shorter than that may
    // still have one.
    const uint32_t checkpoints = r.Count(frames / Replay::kCheckpointFrames + 1, "checkpoints");
    uint32_t lastFrame = 0;
    for (uint32_t i = 0; i < checkpoints && r.ok(); ++i) {
        ReplayCheckpoint c;
        const uint64_t at = r.Var();
        // Frames must exist and strictly rise. The first checkpoint has no predecessor, so it may
        // sit at frame 0.
        if (at >= frames || (i > 0 && at <= lastFrame)) return r.Fail("a checkpoint out of order");
        c.frame = lastFrame = static_cast<uint32_t>(at);
        c.vehicleHash = r.U64();
        c.kills = Int32(r, "a kill count");
        c.lootG = Int32(r, "a loot sum");
        c.distance = r.F32("a distance");
        c.time = r.F32("a time");
        rep.checkpoints.push_back(c);
    }

    ReplayOutcome& o = rep.outcome;
    const uint8_t flags = r.U8();
    // Two flags are defined, finished as 1 and gameOver as 2, so 3 is the highest value.
    if (flags > 3) return r.Fail("an unknown outcome");
    o.finished = flags & 1;
    o.gameOver = flags & 2;
    o.reason = r.Str(64, "the reason");
    o.distance = r.F32("the distance");
    o.time = r.F32("the time");
    o.kills = Int32(r, "the kills");
    o.lootG = Int32(r, "the loot");
    o.totalRewardG = Int32(r, "the reward");
    o.totalBonusG = Int32(r, "the bonus");
    o.vehicleHash = r.U64();
    // A payload has to be used up exactly; bytes left over mean that it does not match this
    // layout.
    if (r.ok() && !r.atEnd()) return r.Fail("stray bytes after the run");
    return r.ok();
}

} // namespace

// Returns an empty string when compression fails, so a caller must check for that before saving
// the result.
std::string WriteReplay(const Replay& replay) {
    const std::string payload = Payload(replay);
    // The worst case for this payload size. The buffer is made that large, compress2 puts the real
    // size in packedSize, and the resize at the end trims the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(payload.size()));
    std::string out(kOuterHeader + packedSize, '\0');
    std::memcpy(out.data(), kMagic, 4);
    // The numbers go through a Writer so that they get the same byte order as the payload.
    Writer head;
    head.U16(Replay::kFormatVersion);
    head.U32(static_cast<uint32_t>(payload.size()));
    std::memcpy(out.data() + 4, head.out.data(), head.out.size());
    if (compress2(reinterpret_cast<Bytef*>(out.data() + kOuterHeader), &packedSize,
                  reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(kOuterHeader + packedSize);
    return out;
}

// Yields either a replay or an error text. The cheap checks on size, magic and version come before
// any memory is reserved for the payload.
ReplayRead ReadReplay(std::string_view bytes) {
    ReplayRead result;
    auto fail = [&](std::string why) {
        result.error = std::move(why);
        return result;
    };
    if (bytes.size() > kReplayMaxFileBytes) return fail("the file is too large to be a replay");
    if (bytes.size() < kOuterHeader || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return fail("not a replay file");
    // This reader sees just the six bytes after the magic; the length test above guarantees that
    // they exist.
    Reader head(bytes.substr(4, kOuterHeader - 4));
    const uint16_t version = head.U16();
    const uint32_t size = head.U32();
    // Older formats are not converted: any other number is refused, and the message says which
    // side is newer.
    if (version != Replay::kFormatVersion)
        return fail("replay format " + std::to_string(version) + " is not the one this game reads (" +
                    std::to_string(Replay::kFormatVersion) + "): it was recorded by " +
                    (version < Replay::kFormatVersion ? "an older" : "a newer") + " version of the game");
    // The size comes from the file, so it is limited before a string of that length is created.
    if (size > kReplayMaxPayloadBytes) return fail("the replay claims more data than any run makes");

    // inflate into exactly the size announced: a stream that wants more, or ends short,
    // is damaged, however it was made
    std::string payload(size, '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return fail("cannot start decompressing");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + kOuterHeader));
    z.avail_in = static_cast<uInt>(bytes.size() - kOuterHeader);
    z.next_out = reinterpret_cast<Bytef*>(payload.data());
    z.avail_out = static_cast<uInt>(payload.size());
    // One call is enough because the whole input and an output buffer of the announced size are
    // ready.
    int rc = inflate(&z, Z_FINISH);
    // The stream must have reached its end, filled the buffer exactly and left no input behind;
    // each test catches a different kind of damage.
    const bool whole = rc == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0;
    // Runs before the result is judged, so zlib's state is released on both paths.
    inflateEnd(&z);
    if (!whole) return fail("the replay's data is damaged or cut short");

    Replay rep;
    Reader r(payload);
    if (!ReadPayload(r, rep)) return fail(r.error.empty() ? "the replay is damaged" : r.error);
    result.replay = std::move(rep);
    return result;
}

} // namespace game
