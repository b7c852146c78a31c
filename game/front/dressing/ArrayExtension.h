#pragma once
// ArrayExtension::Any: one element of a list or array drawn at random through the
// run's generator (index in [0, count)); null for an empty one.

#include "engine/core/Random.h"

#include <array>
#include <cstddef>
#include <vector>

namespace game::ArrayExtension {

template <class T>
const T* Any(const std::vector<T>& list) {
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

template <class T, size_t N>
const T* Any(const std::array<T, N>& array) {
    if constexpr (N == 0) return nullptr;
    else return &array[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(N)))];
}

} // namespace game::ArrayExtension
