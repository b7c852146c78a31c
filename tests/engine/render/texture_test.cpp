#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Each level of a mip chain is the mean of what lies under its pixels; an odd side
// folds its last row or column into the pixel before instead of dropping it.
TEST(Texture, HalvingAveragesEveryTexelUnderAPixel) {
    struct Case {
        int w, h;
        std::vector<uint8_t> red; // the source's red channel, row by row
        int dw, dh;
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {2, 2, {0, 100, 200, 100}, 1, 1, {100}},
        {4, 2, {0, 10, 200, 100, 20, 30, 40, 50}, 2, 1, {15, 98}},
        {4, 1, {0, 10, 200, 100}, 2, 1, {5, 150}},
        {3, 1, {0, 30, 90}, 1, 1, {40}},
        {5, 1, {10, 20, 30, 60, 90}, 2, 1, {15, 60}},
        {1, 3, {30, 60, 90}, 1, 1, {60}},
        {1, 1, {77}, 1, 1, {77}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> src;
        for (uint8_t r : c.red) src.insert(src.end(), {r, 0, 255, 255});
        std::vector<uint8_t> dst = {1, 2, 3};
        int dw = 0, dh = 0;
        HalveRgba8(src.data(), c.w, c.h, dst, dw, dh);
        ASSERT_EQ(dw, c.dw) << c.w << "x" << c.h;
        ASSERT_EQ(dh, c.dh) << c.w << "x" << c.h;
        ASSERT_EQ(dst.size(), c.want.size() * 4);
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(dst[i * 4], c.want[i]) << c.w << "x" << c.h << " pixel " << i;
            EXPECT_EQ(dst[i * 4 + 1], 0);
            EXPECT_EQ(dst[i * 4 + 2], 255);
            EXPECT_EQ(dst[i * 4 + 3], 255);
        }
    }
}

} // namespace
