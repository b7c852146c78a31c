#pragma once
// Textures by name, for UI sprites and raw images. A key is either registered in
// code (generated pictures) or names a PNG under the assets folder ("ui/ring" reads
// assets/ui/ring.png). Process-wide, like the files they come from.

#include "engine/render/Texture2D.h"

#include <memory>
#include <string>

namespace engine {

class Textures {
public:
    static void Register(const std::string& key, std::shared_ptr<Texture2D> texture);
    /// the registered texture, else the PNG of that name; null (one log line per key) when neither
    static std::shared_ptr<Texture2D> Find(const std::string& key);
    /// a number that stands for the texture in a UI raw image; the registry keeps the
    /// texture alive until Release
    static uint64_t Handle(const std::shared_ptr<Texture2D>& texture);
    /// the texture of a handle, or null for none or a released one
    static std::shared_ptr<Texture2D> FromHandle(uint64_t handle);
    static void Release(uint64_t handle);
    /// reads a PNG (or any picture stb_image knows); null when it cannot
    static std::shared_ptr<Texture2D> Load(const std::string& path);
};

} // namespace engine
