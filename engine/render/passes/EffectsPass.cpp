/*
 * Builds world batches from particle systems and lines, and point light data from particle lights,
 * whenever RenderWorld calls one of the two sources that Install registers. Both callbacks work on
 * one Installed object, so they share its per-frame lists and its scratch vectors, which are
 * refilled for each system or line and keep their capacity between calls. Each system or line with
 * something to show becomes one batch of plain triangles, with colours and texture coordinates
 * already in the vertices.
 */
#include "engine/render/passes/EffectsPass.h"

#include "engine/render/RenderWorld.h"
#include "engine/render/effects/LineRenderer.h"
#include "engine/render/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct Installed : RuntimeSystem {
    int world = 0, lights = 0;
    // the systems and lines of this frame, found once for every view
    int frame = -1;
    std::vector<ParticleSystem*> systems;
    std::vector<LineRenderer*> lines;
    std::vector<ParticleLight> lightScratch;
    std::vector<LineVertex> ribbon;
    std::vector<std::pair<float, const Particle*>> order;

    // Whichever callback runs first in a frame fills both lists and later ones reuse them, so a
    // system enabled after that waits for the next frame.
    void Refresh() {
        if (frame == Time::frameCount) return;
        frame = Time::frameCount;
        ParticleSystem::CollectEnabled(systems);
        LineRenderer::CollectEnabled(lines);
    }

    void Draw(const FrameView& v, std::vector<WorldBatch>& out) {
        Refresh();
        // the camera's right and up in world space: the rows of the view matrix
        Vector3 right{v.view[0][0], v.view[1][0], v.view[2][0]};
        Vector3 up{v.view[0][1], v.view[1][1], v.view[2][1]};
        for (ParticleSystem* ps : systems) {
            if (ps->particleCount() == 0) continue;
            auto* look = ps->GetComponent<ParticleSystemRenderer>();
            WorldBatch b;
            b.texture = look && look->texture ? look->texture : EffectsPass::Puff();
            b.additive = look && look->additive;
            float sizeScale = look ? look->sizeScale : 1;
            // blended particles go back to front
            order.clear();
            // Squared distance gives the same order as distance without the root. The stored
            // pointers stay valid because no particle is added or removed before the quads are
            // built.
            for (const Particle& p : ps->particles())
                order.push_back({(ps->WorldPosition(p) - v.eye).sqrMagnitude(), &p});
            if (!b.additive)
                std::sort(order.begin(), order.end(), [](auto& a, auto& c) { return a.first > c.first; });
            b.vertices.reserve(order.size() * 6);
            for (auto& [d, p] : order) {
                Vector3 c = ps->WorldPosition(*p);
                // Size is a diameter, so the corners lie half of it from the centre: size 2 at
                // scale 1 gives h = 1 and a quad 2 wide.
                float h = p->size * sizeScale * 0.5f;
                Vector3 r = right * h, u = up * h;
                Color col = p->color;
                WorldVertex q[4] = {{c - r - u, {0, 0}, col}, {c - r + u, {0, 1}, col}, {c + r + u, {1, 1}, col},
                                    {c + r - u, {1, 0}, col}};
                for (int i : {0, 1, 2, 0, 2, 3}) b.vertices.push_back(q[i]);
            }
            out.push_back(std::move(b));
        }
        for (LineRenderer* line : lines) {
            line->BuildRibbon(v.eye, ribbon);
            if (ribbon.size() < 4) continue;
            auto* style = line->GetComponent<LineRendererStyle>();
            WorldBatch b;
            b.additive = style && style->additive;
            // Vertices come in pairs across the line, and neighbouring quads share a pair: 6
            // vertices give i = 0 and 2, so two quads.
            for (size_t i = 0; i + 3 < ribbon.size(); i += 2) {
                const LineVertex* s = &ribbon[i];
                // s[3] goes before s[2] so the corners run round the quad's outline, as the two
                // triangles below expect.
                WorldVertex q[4] = {{s[0].position, {0, 0}, s[0].color}, {s[1].position, {0, 1}, s[1].color},
                                    {s[3].position, {1, 1}, s[3].color}, {s[2].position, {1, 0}, s[2].color}};
                for (int k : {0, 1, 2, 0, 2, 3}) b.vertices.push_back(q[k]);
            }
            out.push_back(std::move(b));
        }
    }

    void Lights(std::vector<PointLightData>& out) {
        Refresh();
        for (ParticleSystem* ps : systems) {
            if (!ps->lights.enabled || ps->particleCount() == 0) continue;
            ps->GetLights(lightScratch);
            // Intensity is folded into the colour, and lights at zero or below are dropped. The
            // floor of 0.01 keeps the range above zero.
            for (const ParticleLight& l : lightScratch)
                if (l.intensity > 0) out.push_back({l.position, l.color * l.intensity, std::max(0.01f, l.range)});
        }
    }
};

} // namespace

const std::shared_ptr<Texture2D>& EffectsPass::Puff() {
    static const std::shared_ptr<Texture2D> puff = [] {
        const int n = 32;
        auto t = std::make_shared<Texture2D>(n, n, "Puff");
        t->wrapMode = TextureWrapMode::Clamp;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                // Falls from the centre to 0 at the inscribed circle, so the corners are clear.
                // The curve below flattens both ends: 0.5 stays 0.5, 0.25 becomes about 0.16.
                float a = Mathf::Clamp01(1 - std::sqrt(dx * dx + dy * dy));
                t->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
            }
        t->Apply();
        return t;
    }();
    return puff;
}

void EffectsPass::Install() {
    Installed& s = Runtime::Get().System<Installed>();
    // A nonzero id means the sources are registered; adding them again would draw everything
    // twice.
    if (s.world) return;
    s.world = RenderWorld::Get().AddWorldSource([&s](const FrameView& v, std::vector<WorldBatch>& out) { s.Draw(v, out); });
    s.lights = RenderWorld::Get().AddLightSource([&s](std::vector<PointLightData>& out) { s.Lights(out); });
}

} // namespace engine
