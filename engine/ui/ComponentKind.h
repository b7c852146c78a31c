#pragma once
// What the UI walks need to know of a component: whether it is one of the few types
// they treat specially. A component's kind depends on its class only, so it is worked
// out once per class (the casts that find it are slow) and then read from a table
// keyed by the class's type_info.

#include "engine/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace engine::ui {

enum ComponentKind : uint8_t {
    kKindRect = 1,       ///< RectTransform
    kKindGroup = 2,      ///< CanvasGroup
    kKindMask = 4,       ///< RectMask
    kKindCanvas = 8,     ///< Canvas
    kKindGraphic = 16,   ///< derives from Graphic
    kKindLayout = 32,    ///< implements ILayoutController
    kKindBehaviour = 64, ///< derives from Behaviour
};

namespace detail {
struct KindSlot {
    const std::type_info* type = nullptr;
    uint8_t kind = 0;
};
/// a direct-mapped cache in front of the full table (type_info objects lie side by side)
inline constexpr size_t kKindCacheSlots = 512;
inline constinit thread_local KindSlot kindCache[kKindCacheSlots] = {};
inline size_t KindCacheIndex(const std::type_info* t) {
    return (reinterpret_cast<uintptr_t>(t) >> 4) & (kKindCacheSlots - 1);
}
uint8_t KindOfSlow(const Component& c);
} // namespace detail

/// Grows whenever a component the canvases keep pointers to (a rectangle, a graphic, a
/// group, a mask, a canvas, a layout controller) is made or goes away, or a layout
/// controller starts or stops: a canvas rebuilds what it keeps of its tree when the
/// number moved since it last looked.
inline uint64_t uiStructureGeneration = 1;
inline void NoteUiStructureChange() { ++uiStructureGeneration; }

/// the ComponentKind bits of `c`'s class
inline uint8_t KindOf(const Component& c) {
    const std::type_info* t = &typeid(c);
    const detail::KindSlot& s = detail::kindCache[detail::KindCacheIndex(t)];
    return s.type == t ? s.kind : detail::KindOfSlow(c);
}

} // namespace engine::ui
