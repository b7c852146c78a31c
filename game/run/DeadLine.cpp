/*
 * Stateless formulas for the pursuing line and the stuck vehicle: Pace feeds Target, Target feeds
 * Advance, and the line's resulting z decides Damage, which in turn chooses Sound.
 */
#include "game/run/DeadLine.h"

#include <algorithm>

namespace game {

float DeadLine::Pace(float minMeterPerSec, float timeCount, int deadTimeBuffer) {
    // At 6 m/s with a buffer of 6, second 0 gives -36 m and second 16 gives 60 m.
    return minMeterPerSec * (timeCount - static_cast<float>(deadTimeBuffer));
}

float DeadLine::Target(float pace, float bodyZ, int deadLineBuffer) {
    return std::max(pace, bodyZ) - static_cast<float>(deadLineBuffer);
}

float DeadLine::Advance(float lineZ, float target) { return lineZ < target ? target : lineZ; }

float DeadLine::DeadBarFill(float pace, int deadLineBuffer, int length) {
    if (length <= 0) return 0;
    return std::clamp((pace - static_cast<float>(deadLineBuffer)) / static_cast<float>(length), 0.0f, 1.0f);
}

float DeadLine::Damage(float lineZ, float bodyZ, float baseHealth) {
    if (!(bodyZ < lineZ)) return 0;
    const float d = lineZ - bodyZ;
    // 20 m behind with a base health of 1000: 20 × 0.2 × 50 = 200.
    return d * (d / 100) * (baseHealth * 0.05f);
}

std::string DeadLine::Sound(float damage, float baseHealth) {
    return damage < baseHealth * 0.1f ? "far_effect/impact_metal" : "far_effect/vehicle_crash";
}

float DeadLine::BlockingFactor(float factor, float stick, float speed, float upY, float dt) {
    const bool still = speed <= 0.5f;
    // At 0.02 s a frame a hard push adds 0.06, so kShowReset is reached in 17 frames.
    if (stick > 0) factor = stick > 0.9f && still ? factor + 3 * dt : 0;
    // lying on its side or roof: the stick cannot help, so it counts on its own
    if (upY < 0.6f && still) factor += 3 * dt;
    return factor;
}

} // namespace game
