#pragma once
// An RGBA8 picture held in memory; the GL backend uploads it again whenever its
// version changes. Textures are shared between materials and UI images.

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture2D {
public:
    /// a width x height picture of opaque white
    Texture2D(int width, int height, std::string name = "Texture");

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    int width() const { return width_; }
    int height() const { return height_; }
    /// row 0 is the bottom row, like texture coordinates
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    /// bilinear look-up at texture coordinates (repeat or clamp by wrapMode)
    Color GetPixelBilinear(float u, float v) const;
    void Fill(Color c);
    /// marks the pixels as changed so that the GPU copy follows
    void Apply() { ++version_; }

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() { return pixels_; }
    uint64_t version() const { return version_; }
    /// unique per texture, for caches keyed by texture
    uint64_t id() const { return id_; }

    /// a two-colour checker of `cells` x `cells` squares
    static std::shared_ptr<Texture2D> Checker(int size, int cells, Color a, Color b);
    /// opaque white 1x1, for untextured materials and plain UI rectangles
    static const std::shared_ptr<Texture2D>& White();

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    uint64_t id_;
};

/// The next level of a mip chain of a w x h RGBA8 picture: max(1, w/2) x max(1, h/2)
/// pixels, each the mean of the source pixels under it (two by two; three where an odd
/// side leaves one over). `dst` is resized; its old contents are not read.
void HalveRgba8(const uint8_t* src, int w, int h, std::vector<uint8_t>& dst, int& dw, int& dh);

} // namespace engine
