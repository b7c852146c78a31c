#pragma once
// What draws a frame: the OpenGL backend in a window, or nothing at all headless.

#include "engine/render/RenderWorld.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /// draws the runtime's frame into the current target of width x height pixels
    virtual void Render(int width, int height) = 0;
    /// the last frame as RGBA8, top row first; false when there is no picture
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
        (void)rgba, (void)width, (void)height;
        return false;
    }
    /// items, instanced draws and triangles of the last frame
    struct Stats {
        int items = 0, drawCalls = 0, triangles = 0;
    };
    virtual Stats stats() const { return {}; }
};

/// Headless: draws nothing and touches no GPU, so a run behaves as with a window.
class NullRenderer final : public RenderBackend {
public:
    void Render(int, int) override { ++frames; }
    int frames = 0;
};

} // namespace engine
