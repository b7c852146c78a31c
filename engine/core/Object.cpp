/*
 * Gives each object its id and a Lifeline, whose cleared target turns Refs null.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
// Atomic, so objects built on different threads still get distinct ids.
std::atomic<uint64_t> nextId{1};
}

Object::Object() : id_(nextId++), life_(std::make_shared<Lifeline>()) { life_->target = this; }

Object::~Object() { life_->target = nullptr; }

} // namespace engine
