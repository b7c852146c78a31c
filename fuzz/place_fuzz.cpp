// The stored on-screen place against arbitrary text: no crash, no exception, only finite
// places, and a place that was read writes a text that reads back to the same place.

#include "game/data/StoredPlace.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto place = game::ParseStoredPlace(text);
    if (!place) return 0;
    if (!std::isfinite(place->x) || !std::isfinite(place->y)) std::abort();
    const auto again = game::ParseStoredPlace(game::WriteStoredPlace({place->x, place->y, 0}));
    if (!again || again->x != place->x || again->y != place->y) std::abort();
    return 0;
}
