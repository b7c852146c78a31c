// The vehicle sheet reader against arbitrary text: no crash, no exception, a reason for
// every refusal, and a sheet that was read holds only what its checks allow.

#include "content/vehicles/VehicleSheet.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto sheet = content::VehicleSheet::Parse(text, "Fuzz.json", &error);
    if (!sheet) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto& s = *sheet;
    if (s.title.empty() || s.unlockCost < 0 || s.upgradeCost < 0 || s.unlockCost > 1000000000 ||
        s.upgradeCost > 1000000000 || s.paints.empty() || s.maxAttributeList.size() != 6 ||
        s.nowAttributeList.size() != 6)
        std::abort();
    for (const auto* list : {&s.maxAttributeList, &s.nowAttributeList})
        for (const auto& a : *list)
            if (a.value < 0 || a.value > 10) std::abort();
    // the numbers are the file's own, not a conversion of something out of range
    const auto doc = nlohmann::json::parse(text);
    if (doc.at("unlockCost") != s.unlockCost || doc.at("upgradeCost") != s.upgradeCost) std::abort();
    for (size_t i = 1; i < s.guns.size(); ++i)
        if (s.guns[i].level <= s.guns[i - 1].level) std::abort();
    return 0;
}
