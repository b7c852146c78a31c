#pragma once
// RIFF WAVE files: clips written for listening and measuring, and WAVs read back
// (OpenAL Soft's wave-file output among them).

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine::WavFile {

/// The clip as 16-bit PCM WAV bytes.
std::string Encode(const AudioClip& clip);
/// Writes Encode(clip) to `path` atomically; false (with `error`) on failure.
bool Write(const AudioClip& clip, const std::string& path, std::string* error = nullptr);

/// Decodes 8/16/24/32-bit PCM or 32-bit float WAV, plain or WAVE_FORMAT_EXTENSIBLE,
/// mono or stereo. Null with the reason in `error` for anything else, a truncated file
/// or sizes that do not add up.
std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name, std::string& error);
/// Reads and decodes a file; null (one log line) when it cannot.
std::shared_ptr<AudioClip> Read(const std::string& path);

} // namespace engine::WavFile
