/*
 * Keeps a renderer's material slots and tells the drawing side which mesh to draw, where, and in
 * what world box. Slots and owned flags are two parallel vectors: the setters write both, and the
 * instance getters copy a shared material on first use and mark its slot. Enabling lists the
 * renderer in RenderWorld, disabling takes it out. bounds() joins the virtuals drawnMesh() and
 * drawnTransform(), and CreatePrimitive assembles a ready object from these pieces.
 */
#include "engine/render/Renderer.h"

#include "engine/render/RenderWorld.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        owned_.push_back(false);
    } else {
        materials_[0] = std::move(m);
        // The slot counts as shared again, so the next material() call copies the new asset
        // instead of handing it out for editing.
        owned_[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
    materials_ = std::move(ms);
    owned_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    // The flag limits copying to the first call; without it each call would put a further copy in
    // the slot.
    if (!owned_[0]) {
        materials_[0] = materials_[0]->CreateInstance();
        owned_[0] = true;
    }
    return materials_[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    SetSharedMaterial(std::move(m));
    // a material handed over this way is the renderer's own from now on
    owned_[0] = materials_[0] != nullptr;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i] && !owned_[i]) {
            materials_[i] = materials_[i]->CreateInstance();
            owned_[i] = true;
        }
    return materials_;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> ms) {
    SetSharedMaterials(std::move(ms));
    for (size_t i = 0; i < materials_.size(); ++i) owned_[i] = materials_[i] != nullptr;
}

MeshBounds WorldBounds(const MeshBounds& b, const glm::mat4& m) {
    // the box around the eight transformed corners, from the centre and half size: each
    // world axis reaches as far as the absolute matrix carries the half size
    glm::vec3 c = glm::vec3(m * glm::vec4(b.center().glm(), 1));
    glm::vec3 h = (b.max - b.min).glm() * 0.5f;
    glm::vec3 e{0.0f};
    // A half size of (1, 2, 3) turned 90 degrees about z has the columns (0, 1, 0), (-1, 0, 0) and
    // (0, 0, 1), so e becomes (2, 1, 3).
    for (int col = 0; col < 3; ++col) e += glm::abs(glm::vec3(m[col])) * h[col];
    return {Vector3{c - e}, Vector3{c + e}};
}

MeshBounds Renderer::bounds() const {
    const Mesh* mesh = drawnMesh();
    Transform* t = drawnTransform();
    if (!mesh) {
        Vector3 p = t->position();
        return {p, p};
    }
    return WorldBounds(mesh->bounds(), t->localToWorldMatrix());
}

void Renderer::OnEnable() { RenderWorld::Get().Add(this); }
void Renderer::OnDisable() { RenderWorld::Get().Remove(this); }

const Mesh* MeshRenderer::drawnMesh() const {
    MeshFilter* f = filter_.get();
    // Looks again when the remembered filter is gone or about to be destroyed; an object without a
    // filter is searched on each call.
    if (!f || f->IsDestroyPending()) {
        f = GetComponent<MeshFilter>();
        filter_ = f;
    }
    return f ? f->sharedMesh().get() : nullptr;
}

Transform* SkinnedMeshRenderer::drawnTransform() const {
    Transform* r = rootBone.get();
    return r ? r : transform();
}

std::shared_ptr<Material> DefaultMaterial() {
    static const std::shared_ptr<Material> m = std::make_shared<Material>("Default-Material", Color{0.8f, 0.8f, 0.8f, 1});
    return m;
}

GameObject* CreatePrimitive(PrimitiveType type, std::shared_ptr<Material> material, Transform* parent) {
    static const char* names[] = {"Cube", "Wedge", "Cylinder", "Cone", "Sphere", "Capsule", "Plane", "Quad"};
    // The name is picked by the enum's value, so the table must keep the order of PrimitiveType.
    GameObject* g = GameObject::Create(names[static_cast<int>(type)], parent);
    g->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMesh(type));
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(material ? std::move(material) : DefaultMaterial());
    return g;
}

} // namespace engine
