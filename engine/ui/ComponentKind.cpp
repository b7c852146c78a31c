/*
 * Works out a component's kind bits from its class and remembers them, per thread, in a hash table
 * that grows. KindOfSlow takes the lookups that miss the direct-mapped cache, asks the table and
 * writes the answer into the cache slot. Classify runs just when the table has no entry for that
 * type_info.
 */
#include "engine/ui/ComponentKind.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <typeinfo>
#include <vector>

namespace engine::ui {
namespace {

uint8_t Classify(const Component& c) {
    const std::type_info& type = typeid(c);
    uint8_t k = 0;
    // The typeid tests match the exact class, so a class derived from one of these four would not
    // get its bit; the casts below accept derived classes.
    if (type == typeid(RectTransform)) k |= kKindRect;
    if (type == typeid(CanvasGroup)) k |= kKindGroup;
    if (type == typeid(RectMask)) k |= kKindMask;
    if (type == typeid(Canvas)) k |= kKindCanvas;
    if (dynamic_cast<const Graphic*>(&c)) k |= kKindGraphic;
    if (dynamic_cast<const ILayoutController*>(&c)) k |= kKindLayout;
    if (dynamic_cast<const Behaviour*>(&c)) k |= kKindBehaviour;
    return k;
}

/// open addressing on the type_info's address; a class seen through two type_info
/// objects (two shared libraries) simply takes two slots with the same answer
struct KindTable {
    struct Slot {
        const std::type_info* type = nullptr;
        uint8_t kind = 0;
    };
    // The size must stay a power of two, because size - 1 serves as the mask.
    std::vector<Slot> slots = std::vector<Slot>(256);
    size_t used = 0;

    static size_t Hash(const std::type_info* t, size_t mask) {
        auto v = reinterpret_cast<uintptr_t>(t);
        return ((v >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    }

    uint8_t Find(const Component& c) {
        const std::type_info* t = &typeid(c);
        const size_t mask = slots.size() - 1;
        for (size_t i = Hash(t, mask);; i = (i + 1) & mask) {
            Slot& s = slots[i];
            if (s.type == t) return s.kind;
            if (!s.type) {
                const uint8_t k = Classify(c);
                // At least half the slots stay empty, which ends every probe: with 256 slots the
                // 129th entry makes 2 * 129 > 256 and doubles the table. Grow frees the storage s
                // refers to, so Insert probes afresh.
                if (2 * (used + 1) > slots.size()) {
                    Grow();
                    Insert(t, k);
                } else {
                    s = {t, k};
                    ++used;
                }
                return k;
            }
        }
    }

    void Insert(const std::type_info* t, uint8_t k) {
        const size_t mask = slots.size() - 1;
        size_t i = Hash(t, mask);
        while (slots[i].type) i = (i + 1) & mask;
        slots[i] = {t, k};
        ++used;
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.size() * 2, Slot{});
        used = 0;
        for (const Slot& s : old)
            if (s.type) Insert(s.type, s.kind);
    }
};

} // namespace

namespace detail {

uint8_t KindOfSlow(const Component& c) {
    thread_local KindTable table;
    const uint8_t k = table.Find(c);
    kindCache[KindCacheIndex(&typeid(c))] = {&typeid(c), k};
    return k;
}

} // namespace detail

} // namespace engine::ui
