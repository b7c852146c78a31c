/*
 * Checks that the buffer holds a whole four-channel picture, then hands it to stb_image_write,
 * whose code is compiled privately into this unit.
 */
#include "engine/platform/Screenshot.h"

#include "engine/core/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    // The product is formed in size_t so that large sizes do not overflow int; 2 x 2 pixels need
    // 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        Log::Error("No picture to write to {}", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("Could not write the picture {}", path);
        return false;
    }
    return true;
}

} // namespace engine
