/*
 * Converts a screen place to JSON text and back; every refusal on reading comes out as an empty
 * optional.
 */
#include "game/data/StoredPlace.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace game {

std::optional<engine::Vector2> ParseStoredPlace(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Malformed text gives a discarded value instead of an exception; that is no object, so the
    // next check refuses it too.
    auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return std::nullopt;
    // z is written but not required here.
    auto x = j.find("x"), y = j.find("y");
    if (x == j.end() || y == j.end() || !x->is_number() || !y->is_number()) return std::nullopt;
    const double px = x->get<double>(), py = y->get<double>();
    // beyond a float's range the place would become infinite
    constexpr double kMax = 3.0e38;
    if (!std::isfinite(px) || !std::isfinite(py) || std::abs(px) > kMax || std::abs(py) > kMax) return std::nullopt;
    return engine::Vector2{static_cast<float>(px), static_cast<float>(py)};
}

std::string WriteStoredPlace(engine::Vector3 p) {
    nlohmann::json j = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
    return j.dump();
}

} // namespace game
