/*
 * A single table ties each easing name to a function, with the enum value as the index. Evaluate
 * looks up by index, Parse searches by name and returns the index as an enum, and Name goes the
 * other way. Adding a curve therefore means adding an enum value and a table row at the same
 * place.
 */
#include "engine/anim/Ease.h"

#include <tweeny/easing.h>

#include <array>

namespace engine::Easing {
namespace {

using E = tweeny::easing;

// Fixes the range to 0..1 and gives every curve the same plain signature, so that its address fits
// in the table.
template <class Curve>
float Run(float t) {
    return Curve::template run<float>(t, 0.0f, 1.0f);
}

using Fn = float (*)(float);
struct Entry {
    std::string_view name;
    Fn fn;
};

// in the order of the enum
constexpr std::array<Entry, 31> kCurves{{
    {"Linear", &Run<E::linearEasing>},
    {"InSine", &Run<E::sinusoidalInEasing>},
    {"OutSine", &Run<E::sinusoidalOutEasing>},
    {"InOutSine", &Run<E::sinusoidalInOutEasing>},
    {"InQuad", &Run<E::quadraticInEasing>},
    {"OutQuad", &Run<E::quadraticOutEasing>},
    {"InOutQuad", &Run<E::quadraticInOutEasing>},
    {"InCubic", &Run<E::cubicInEasing>},
    {"OutCubic", &Run<E::cubicOutEasing>},
    {"InOutCubic", &Run<E::cubicInOutEasing>},
    {"InQuart", &Run<E::quarticInEasing>},
    {"OutQuart", &Run<E::quarticOutEasing>},
    {"InOutQuart", &Run<E::quarticInOutEasing>},
    {"InQuint", &Run<E::quinticInEasing>},
    {"OutQuint", &Run<E::quinticOutEasing>},
    {"InOutQuint", &Run<E::quinticInOutEasing>},
    {"InExpo", &Run<E::exponentialInEasing>},
    {"OutExpo", &Run<E::exponentialOutEasing>},
    {"InOutExpo", &Run<E::exponentialInOutEasing>},
    {"InCirc", &Run<E::circularInEasing>},
    {"OutCirc", &Run<E::circularOutEasing>},
    {"InOutCirc", &Run<E::circularInOutEasing>},
    {"InBack", &Run<E::backInEasing>},
    {"OutBack", &Run<E::backOutEasing>},
    {"InOutBack", &Run<E::backInOutEasing>},
    {"InElastic", &Run<E::elasticInEasing>},
    {"OutElastic", &Run<E::elasticOutEasing>},
    {"InOutElastic", &Run<E::elasticInOutEasing>},
    {"InBounce", &Run<E::bounceInEasing>},
    {"OutBounce", &Run<E::bounceOutEasing>},
    {"InOutBounce", &Run<E::bounceInOutEasing>},
}};
// This checks the count only; two swapped rows would still compile and give both names the wrong
// curve.
static_assert(static_cast<size_t>(Ease::InOutBounce) + 1 == kCurves.size(), "one curve per Ease");

} // namespace

float Evaluate(Ease ease, float t) {
    // The exponential curves never quite reach their ends (2^-10 off); a tween must
    // start and land exactly, so the ends are pinned for every curve.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    auto i = static_cast<size_t>(ease);
    // A value cast from outside the enum falls back to linear progress instead of reading past the
    // table.
    if (i >= kCurves.size()) return t;
    return kCurves[i].fn(t);
}

// The match is exact and case-sensitive, so "outquad" is not found.
std::optional<Ease> Parse(std::string_view name) {
    for (size_t i = 0; i < kCurves.size(); ++i)
        if (kCurves[i].name == name) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string_view Name(Ease ease) {
    auto i = static_cast<size_t>(ease);
    // The views refer to string literals and stay valid for the whole run; an unknown value gives
    // an empty one.
    return i < kCurves.size() ? kCurves[i].name : std::string_view{};
}

} // namespace engine::Easing
