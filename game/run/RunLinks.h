#pragma once
// What the run needs of modules that are wired in by the content rather than linked
// here: the impact sounds of the scene.

#include <functional>

namespace game {

struct RunLinks {
    /// silences (true) or lets through (false) the impact sounds; unset: nothing to do
    static inline std::function<void(bool)> muteImpacts;
};

} // namespace game
