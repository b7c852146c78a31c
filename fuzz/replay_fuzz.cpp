// The replay reader against arbitrary bytes: no crash, no hang, no exception, and a replay
// that was read writes a file that reads back to the same frames and outcome.

#include "game/run/ReplayFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Position and value are compared byte by byte, because == would call a NaN different from itself
// and would take 0.0 and -0.0 as equal. The round trip has to keep the exact bits.
bool SameEvent(const game::ReplayEvent& a, const game::ReplayEvent& b) {
    if (a.kind != b.kind || a.path != b.path) return false;
    const engine::InputEvent& x = a.input;
    const engine::InputEvent& y = b.input;
    return x.type == y.type && x.key == y.key && x.pointerId == y.pointerId && x.mouseButton == y.mouseButton &&
           std::memcmp(&x.position, &y.position, sizeof x.position) == 0 && x.button == y.button &&
           x.axis == y.axis && std::memcmp(&x.value, &y.value, sizeof x.value) == 0 && x.text == y.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const game::ReplayRead read = game::ReadReplay(bytes);
    if (!read.replay) {
        // Refusing the bytes is fine, but only with a reason.
        if (read.error.empty()) std::abort();
        return 0;
    }
    const game::Replay& a = *read.replay;
    // The second read gets the writer's own output, so a refusal here is a failure, unlike a
    // refusal of the raw input.
    const game::ReplayRead again = game::ReadReplay(game::WriteReplay(a));
    if (!again.replay) std::abort();
    const game::Replay& b = *again.replay;
    // The frame counts must match before the loop below uses one index for both replays.
    if (b.frames.size() != a.frames.size() || b.checkpoints != a.checkpoints || !(b.outcome == a.outcome) ||
        b.seed != a.seed || b.stage != a.stage || b.settings != a.settings)
        std::abort();
    for (size_t i = 0; i < a.frames.size(); ++i) {
        if (std::memcmp(&a.frames[i].dt, &b.frames[i].dt, sizeof(float)) != 0) std::abort();
        // Likewise the event counts, before events are compared pairwise.
        if (a.frames[i].events.size() != b.frames[i].events.size()) std::abort();
        for (size_t j = 0; j < a.frames[i].events.size(); ++j)
            if (!SameEvent(a.frames[i].events[j], b.frames[i].events[j])) std::abort();
    }
    return 0;
}
