#include "game/run/GameProfile.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

int Saturate(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// ceil to int that cannot overflow on a modder's giant numbers
int CeilToInt(float v) {
    if (std::isnan(v)) return 0;
    const float c = std::ceil(v);
    if (c >= 2147483648.0f) return INT_MAX;
    if (c <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(c);
}

} // namespace

engine::GameObject* ResolveTemplate(const std::string& path) {
    if (path.empty()) return nullptr;
    return engine::Resources::LoadObject(path);
}

engine::GameObject* TemplateRef::Get() const { return ResolveTemplate(path); }

void GameProfile::ComputeEstimates() {
    // integer division first: 450 m at one pack per 200 m counts 2 packs
    const int64_t loot =
        lootPackDistance == 0 ? 0 : static_cast<int64_t>(length) / lootPackDistance * lootPackReward;
    // single precision on purpose: in double, 0.2f x 3 x 1130 lands just above 678 and rounds up to 679
    const int kill = CeilToInt(zombieOnRoad.Evaluate(1) * static_cast<float>(length) * static_cast<float>(killReward));
    estimateLootPackReward = CeilToInt(static_cast<float>(loot) * 0.5f);
    estimateKillReward = CeilToInt(static_cast<float>(kill) * 0.5f);
    estimateLevelReward =
        Saturate(int64_t{estimateKillReward} + levelReward + int64_t{estimateLootPackReward});
    estimateBouns = CeilToInt(bonus * 3.0f * static_cast<float>(estimateLevelReward));
    estimateReward = Saturate(int64_t{estimateBouns} + estimateLevelReward);
    estimateVIPReward = Saturate(int64_t{estimateLevelReward} + estimateReward);
}

} // namespace game
