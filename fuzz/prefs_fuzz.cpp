// The preferences file reader against arbitrary text: no crash, no exception, a reason
// for every refusal, and what was read writes a file that reads back the same.

#include "engine/core/PlayerPrefs.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto stored = engine::PlayerPrefs::Parse(text, &error);
    if (!stored) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto again = engine::PlayerPrefs::Parse(engine::PlayerPrefs::Write(*stored), &error);
    if (!again || again->ints != stored->ints || again->floats != stored->floats || again->strings != stored->strings)
        std::abort();
    return 0;
}
