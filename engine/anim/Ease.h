#pragma once
// Easing curves by their standard names. The curves are tweeny's (Robert Penner's
// equations); Evaluate maps a normalised time to a normalised progress.

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

namespace Easing {

/// Progress at normalised time t in [0, 1]: 0 at t = 0 and 1 at t = 1 exactly
/// (Back and Elastic leave [0, 1] in between).
float Evaluate(Ease ease, float t);
/// "OutQuad", "InOutCubic", "Linear"... (as content data writes them); none when unknown
std::optional<Ease> Parse(std::string_view name);
std::string_view Name(Ease ease);

} // namespace Easing
} // namespace engine
