#pragma once
// Output through OpenAL Soft: one device and context, a pool of AL sources that the
// engine's voices map onto, and one AL buffer per clip that is playing or has played.

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>

namespace engine::OpenALBackend {

/// Opens `device` (empty: the default one) with up to `voices` sources. Null, with the
/// reason in `error`, when no device or context can be had.
std::unique_ptr<AudioBackend> Open(const std::string& device, int voices, std::string& error);

} // namespace engine::OpenALBackend
