/*
 * Varies scenery by drawing random numbers and writing the results to children, materials, meshes
 * or the transform. RandomChild acts in Awake and the others in Start, each independently. The
 * draws come from one seeded sequence, so adding, dropping or reordering a draw changes what the
 * same seed gives everything after it.
 */
#include "game/front/dressing/RandomDressing.h"

#include "game/front/dressing/ArrayExtension.h"

#include "engine/render/Renderer.h"

#include <cmath>

namespace game {

using namespace engine;

namespace {

// Depth first, the object before its children. An inactive child is skipped with its whole
// subtree, so what a RandomChild has already hidden keeps its material.
void MeshRenderersOf(GameObject* g, std::vector<MeshRenderer*>& out) {
    if (auto* r = g->GetComponent<MeshRenderer>()) out.push_back(r);
    Transform* t = g->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (child->activeSelf()) MeshRenderersOf(child, out);
    }
}

bool IsZero(Vector3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

} // namespace

void RandomChild::Awake() {
    Transform* t = transform();
    const int n = t->childCount();
    if (n == 0) return;
    for (int i = 0; i < n; ++i) t->GetChild(i)->gameObject()->SetActive(false);
    // The upper bound is excluded: three children give 0, 1 or 2.
    t->GetChild(Random::Range(0, n))->gameObject()->SetActive(true);
}

void RandomMeshRenderer::Start() {
    // One draw serves all the renderers, so the parts of an object match. The skinned renderer
    // below draws its material anew and may differ.
    if (const auto* m = ArrayExtension::Any(materialSeed)) {
        std::vector<MeshRenderer*> renderers;
        MeshRenderersOf(gameObject(), renderers);
        for (MeshRenderer* r : renderers) r->SetSharedMaterial(*m);
    }
    if (auto* skinned = GetComponent<SkinnedMeshRenderer>()) {
        if (const auto* mesh = ArrayExtension::Any(meshSeed)) skinned->SetSharedMesh(*mesh);
        if (const auto* m = ArrayExtension::Any(materialSeed)) skinned->SetSharedMaterial(*m);
    }
    if (auto* filter = GetComponent<MeshFilter>())
        if (const auto* mesh = ArrayExtension::Any(meshSeed)) filter->SetSharedMesh(*mesh);
}

void RandomRotation::Start() {
    const float y = transform()->eulerAngles().y;
    // The upper bound is excluded, hence the + 1: a step of 2 gives -2 to 2.
    const int n = Random::Range(-step, step + 1);
    transform()->SetEulerAngles({0, y + static_cast<float>(n), 0});
}

void RandomScale::Start() {
    const Vector3 s = transform()->localScale();
    const float x = Random::Range(1.0f, multipler.x);
    const float y = Random::Range(1.0f, multipler.y);
    const float z = Random::Range(1.0f, multipler.z);
    transform()->SetLocalScale({s.x * x, s.y * y, s.z * z});
}

void RandomTransform::Start() {
    Transform* t = transform();
    // A zero radius skips the block and so takes no draws from the sequence.
    if (const Vector3 r = randomPosition.radius; !IsZero(r)) {
        const float x = Random::Range(-r.x, r.x);
        const float y = Random::Range(-r.y, r.y);
        const float z = Random::Range(-r.z, r.z);
        t->SetPosition(t->position() + Vector3{x, y, z});
    }
    if (const Vector3 m = randomRotation.multiplier; !IsZero(m)) {
        auto draw = [&](float limit) {
            // With a limit of 2 and a degree of 90, a draw of 1.4 rounds to 1 and turns the axis
            // by 90 degrees.
            float r = Random::Range(-limit, limit);
            // nearbyint rounds halves to even in the default rounding mode
            return randomRotation.roundToInt ? std::nearbyint(r) : r;
        };
        const float x = draw(m.x);
        const float y = draw(m.y);
        const float z = draw(m.z);
        t->SetEulerAngles(t->eulerAngles() + Vector3{x, y, z} * randomRotation.degree);
    }
    if (const Vector3 m = randomScale.multiplier; !(m.x == 1 && m.y == 1 && m.z == 1)) {
        const Vector3 s = t->localScale();
        // Equal components are a fixed factor and draw nothing: 2 on each axis doubles the size.
        if (m.x == m.y && m.y == m.z) {
            t->SetLocalScale(s * m.x);
        } else {
            const float x = Random::Range(1.0f, m.x);
            const float y = Random::Range(1.0f, m.y);
            const float z = Random::Range(1.0f, m.z);
            // The drawn growth is added to the present scale: with s.x = 2 and m.x = 3 the result
            // lies between 4 and 8.
            t->SetLocalScale({s.x + s.x * x, s.y + s.y * y, s.z + s.z * z});
        }
    }
}

} // namespace game
