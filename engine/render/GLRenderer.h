#pragma once
// The OpenGL 3.3 core backend. Needs a current context with GLEW initialised (the
// platform layer's Window makes one). The 3D pass goes to an off-screen buffer when
// the render scale is below 1 and is stretched to the window; the overlay (UI) is
// drawn at full size on top.

#include "engine/render/RenderBackend.h"

#include <memory>

namespace engine {

class GLRenderer final : public RenderBackend {
public:
    GLRenderer();
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    /// false when the shaders did not build (logged once); the lit shader with every
    /// feature is built and checked once the first frame is drawn
    bool ok() const;

    void Render(int width, int height) override;
    /// draws a frame described elsewhere (benchmarks, tests)
    void Draw(const Frame& frame);
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    Stats stats() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
