// The record reader against arbitrary JSON: no crash, only RecordFormatError for bad
// text, and a record that was read writes a text that reads back to the same record.

#include "game/data/PlayerData.h"
#include "game/online/ChallengeServerData.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <class T>
void RoundTrip(std::string_view text) {
    T record;
    try {
        game::ReadRecord(text, record);
    } catch (const game::RecordFormatError&) {
        return;
    }
    std::string written = game::WriteRecord(record);
    T again;
    try {
        game::ReadRecord(written, again);
    } catch (const game::RecordFormatError&) {
        std::abort();
    }
    if (game::WriteRecord(again) != written) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    RoundTrip<game::PlayerData>(text);
    RoundTrip<game::ChallengeServerDataSet>(text);
    return 0;
}
