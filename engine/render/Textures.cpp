/*
 * Finds textures by name or by number in one process-wide registry behind a mutex. Find answers
 * from the known names first, then from the set of names already found missing, and only then goes
 * to disk through Load, whose result it keeps. Handles live in a separate map that owns its
 * textures, so a handle works for pictures that were never given a name.
 */
#include "engine/render/Textures.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace engine {

namespace {
struct Registry {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<Texture2D>> byKey;
    std::map<uint64_t, std::shared_ptr<Texture2D>> byHandle;
    std::set<std::string> missing;
};
Registry& R() {
    static Registry r;
    return r;
}
} // namespace

void Textures::Register(const std::string& key, std::shared_ptr<Texture2D> texture) {
    std::lock_guard g(R().lock);
    R().byKey[key] = std::move(texture);
    // A name looked up too early may be marked missing; clearing the mark keeps the two
    // collections from disagreeing.
    R().missing.erase(key);
}

std::shared_ptr<Texture2D> Textures::Find(const std::string& key) {
    {
        std::lock_guard g(R().lock);
        auto it = R().byKey.find(key);
        if (it != R().byKey.end()) return it->second;
        // A failed name is not tried on disk again, so a file added later is not seen until
        // Register supplies the key.
        if (R().missing.count(key)) return nullptr;
    }
    // The lock is released while the disk is read, so other lookups need not wait for decoding.
    std::string base = Application::assetsPath() + "/" + key;
    std::error_code ec;
    std::shared_ptr<Texture2D> t;
    for (const std::string& path : {base, base + ".png"})
        if (std::filesystem::is_regular_file(path, ec) && (t = Load(path))) break;
    std::lock_guard g(R().lock);
    if (t) {
        t->name = key;
        // Kept under the key as asked for: "ui/ring" and "ui/ring.png" may read the same file but
        // become two textures.
        R().byKey[key] = t;
    } else if (R().missing.insert(key).second) {
        Log::Warning("No picture named {}", key);
    }
    return t;
}

uint64_t Textures::Handle(const std::shared_ptr<Texture2D>& texture) {
    // Texture ids start at 1, which leaves 0 free to mean no texture.
    if (!texture) return 0;
    std::lock_guard g(R().lock);
    R().byHandle[texture->id()] = texture;
    return texture->id();
}

std::shared_ptr<Texture2D> Textures::FromHandle(uint64_t handle) {
    std::lock_guard g(R().lock);
    auto it = R().byHandle.find(handle);
    return it == R().byHandle.end() ? nullptr : it->second;
}

void Textures::Release(uint64_t handle) {
    std::lock_guard g(R().lock);
    // Repeated Handle calls for one texture share a single entry, so one Release ends them all;
    // pointers already fetched stay valid.
    R().byHandle.erase(handle);
}

std::shared_ptr<Texture2D> Textures::Load(const std::string& path) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1); // our rows run bottom up
    // The final 4 makes stb_image deliver RGBA whatever the file holds, so the buffer has the w *
    // h * 4 bytes copied below; n receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::Warning("Could not read the picture {}: {}", path, stbi_failure_reason());
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(w, h, path);
    std::memcpy(t->mutablePixels().data(), data, static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    t->Apply();
    return t;
}

} // namespace engine
