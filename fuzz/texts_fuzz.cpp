// The localisation table reader against arbitrary text: no crash, no exception, and a
// table that was taken answers every key it holds with its text, in either language.

#include "engine/core/Log.h"
#include "engine/ui/Localization.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsole(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::ui::Localization texts;
    if (!texts.LoadLanguage("en", text)) return 0;
    texts.LoadLanguage("de", text);
    if (!texts.SetLanguage("de") || texts.currentLanguage() != "de") std::abort();
    (void)texts.DisplayName("en");
    // the parser accepted it once, so it does again; every text entry is there as given
    const auto doc = nlohmann::json::parse(text);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto got = texts.Get("en", it.key());
        if (it->is_string() ? (!got || *got != it->get<std::string>()) : got.has_value()) std::abort();
    }
    return 0;
}
