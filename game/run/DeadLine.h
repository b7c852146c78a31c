#pragma once
// The arithmetic of the run's time pressure and of the stuck detector, kept apart from
// the run controller so that each rule can be checked on its own numbers.
//
// The pace line is where a run at the stage's minimum pace would be:
// minMeterPerSec × (timeCount − deadTimeBuffer) metres, negative during the grace time.
// The dead line trails the farther of the pace line and the vehicle by the buffer, and
// never moves back.

#include <string>

namespace game {

struct DeadLine {
    /// metres along the road of the pace line
    static float Pace(float minMeterPerSec, float timeCount, int deadTimeBuffer);
    /// z the dead line must reach: the farther of pace and body, less the buffer
    static float Target(float pace, float bodyZ, int deadLineBuffer);
    /// the line's new z: moved up to the target, never back
    static float Advance(float lineZ, float target);
    /// share of the stage the pace has come along, held within 0..1; 0 for a stage without length
    static float DeadBarFill(float pace, int deadLineBuffer, int length);
    /// damage of one tick behind the line: 0.0005 × baseHealth × d² with d metres behind; 0 when not behind
    static float Damage(float lineZ, float bodyZ, float baseHealth);
    /// the far-effect locator of a tick of `damage`: a light knock below a tenth of the base health
    static std::string Sound(float damage, float baseHealth);

    /// Stuck factor after one running frame. `stick` is the magnitude of the driving
    /// stick, `speed` the body's speed (m/s), `upY` the y of the body's up vector and
    /// `dt` the frame time. Pushing hard without moving, or lying tilted and still,
    /// each add 3 per second; any other use of the stick clears it; a released stick
    /// leaves it as it was.
    static float BlockingFactor(float factor, float stick, float speed, float upY, float dt);
    /// the reset button shows from this factor on
    static constexpr float kShowReset = 1;
};

} // namespace game
