/*
 * Puts the listener on the engine's list while it is enabled.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioEngine.h"

namespace engine {

void AudioListener::OnEnable() { AudioEngine::Get().AddListener(this); }
void AudioListener::OnDisable() { AudioEngine::Get().RemoveListener(this); }

} // namespace engine
