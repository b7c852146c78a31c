/*
 * Stores pictures as tightly packed RGBA bytes and reads, writes, samples and shrinks them on the
 * CPU. Pixel writes change memory alone; Apply raises the version by which users of the picture
 * see a change, so a batch of writes ends with one Apply, as Fill and Checker do. HalveRgba8 works
 * on bare buffers and makes one mip level per call.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

namespace engine {

namespace {
std::atomic<uint64_t> nextTextureId{1};

// Rounds to the nearest step instead of cutting off: 0.5 gives 127.5, stored as 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
} // namespace

// Sides below 1 become 1, so there is at least one pixel to read. The buffer is sized from the
// clamped members, which works because they are declared before pixels_.
Texture2D::Texture2D(int width, int height, std::string n)
    : name(std::move(n)), width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 255), id_(nextTextureId++) {}

void Texture2D::SetPixel(int x, int y, Color c) {
    // Writes outside the picture are dropped, while GetPixel clamps to the nearest edge pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    auto wrap = [this](int i, int n) {
        if (wrapMode == TextureWrapMode::Clamp) return std::clamp(i, 0, n - 1);
        // The remainder of a negative number is negative in C++, hence the second step: -1 with n
        // = 4 gives -1, then 3.
        return ((i % n) + n) % n;
    };
    // Pixel centres lie at half steps. At u = 0 and width 4, fx is -0.5, so x0 is -1 and tx 0.5:
    // Repeat blends columns 3 and 0 equally, Clamp reads column 0 twice. A plain cast would round
    // -0.5 up to 0 and make tx negative.
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color c00 = GetPixel(wrap(x0, width_), wrap(y0, height_));
    Color c10 = GetPixel(wrap(x0 + 1, width_), wrap(y0, height_));
    Color c01 = GetPixel(wrap(x0, width_), wrap(y0 + 1, height_));
    Color c11 = GetPixel(wrap(x0 + 1, width_), wrap(y0 + 1, height_));
    return Color::Lerp(Color::Lerp(c00, c10, tx), Color::Lerp(c01, c11, tx), ty);
}

void Texture2D::Fill(Color c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
    Apply();
}

std::shared_ptr<Texture2D> Texture2D::Checker(int size, int cells, Color a, Color b) {
    assert(size > 0 && cells > 0 && "a checker needs a size and at least one cell");
    auto t = std::make_shared<Texture2D>(size, size, "Checker");
    // Asking for more cells than pixels would give 0 here and a division by zero below, so a
    // square is at least one pixel wide.
    int cell = std::max(1, size / cells);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? b : a);
    t->Apply();
    return t;
}

const std::shared_ptr<Texture2D>& Texture2D::White() {
    static const std::shared_ptr<Texture2D> white = std::make_shared<Texture2D>(1, 1, "White");
    return white;
}

// `src` must not point into `dst`, since the resize may move that memory. A 1 x 1 source gives 1 x
// 1 again, so a caller building a chain has to stop there itself.
void HalveRgba8(const uint8_t* src, int w, int h, std::vector<uint8_t>& dst, int& dw, int& dh) {
    dw = std::max(1, w / 2);
    dh = std::max(1, h / 2);
    dst.resize(static_cast<size_t>(dw) * dh * 4);
    if (w % 2 == 0 && h % 2 == 0) {
        // the usual case, two by two (a glyph page's chain is made whenever a glyph is added)
        const size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < dh; ++y) {
            const uint8_t* a = src + static_cast<size_t>(2 * y) * row;
            const uint8_t* b = a + row;
            uint8_t* out = &dst[static_cast<size_t>(y) * dw * 4];
            // Adding 2 before the shift rounds the mean: 0, 0, 1, 1 sums to 2 and gives 1.
            for (int x = 0; x < dw; ++x, a += 8, b += 8, out += 4)
                for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) >> 2);
        }
        return;
    }
    // the source columns [first, end) under each destination column
    auto span = [](int i, int n, int dn) { return std::pair{static_cast<int>(static_cast<int64_t>(i) * n / dn),
                                                            static_cast<int>(static_cast<int64_t>(i + 1) * n / dn)}; };
    for (int y = 0; y < dh; ++y) {
        auto [y0, y1] = span(y, h, dh);
        for (int x = 0; x < dw; ++x) {
            auto [x0, x1] = span(x, w, dw);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* row = src + (static_cast<size_t>(sy) * w + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, row += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += row[c];
            }
            const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
            uint8_t* out = &dst[(static_cast<size_t>(y) * dw + x) * 4];
            for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
}

} // namespace engine
