#pragma once
// Renderers: what puts a mesh with its materials on screen.
//
// Materials per renderer, one per sub-mesh slot (our meshes have one sub-mesh, so
// slot 0 is drawn; further slots are kept so that material arrays round-trip).
//   sharedMaterial()/sharedMaterials(): the assets themselves, no copy
//   material()/materials(): this renderer's own copies, made on first use and kept
//     (named "<asset> (Instance)"); changing them changes only this renderer
//   SetSharedMaterial(s)/SetMaterial(s): put materials in the slots as given

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <glm/mat4x4.hpp>

#include <memory>
#include <vector>

namespace engine {

class Renderer : public Behaviour {
public:
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms);

    /// this renderer's own copy of slot 0 (made on first call); null without a material
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> m);
    /// this renderer's own copies of every slot
    std::vector<std::shared_ptr<Material>> materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> ms);

    /// the mesh drawn, or null
    virtual const Mesh* drawnMesh() const = 0;
    /// where the mesh is drawn: this object's transform unless a renderer says otherwise
    virtual Transform* drawnTransform() const { return transform(); }
    /// world bounds of the drawn mesh (a box around the transformed local bounds)
    MeshBounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> owned_; // slot holds a copy made by material()/materials()
};

/// Holds the mesh of a MeshRenderer on the same object.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
    std::shared_ptr<Mesh> mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }

private:
    std::shared_ptr<Mesh> mesh_;
};

/// Draws the MeshFilter's mesh of its object at the object's transform.
class MeshRenderer : public Renderer {
public:
    const Mesh* drawnMesh() const override;

private:
    // the filter found last time: the renderer asks for its mesh every frame
    mutable Ref<MeshFilter> filter_;
};

/// A renderer whose mesh follows a skeleton. Our characters are rigid parts on bone
/// objects, so the mesh simply follows `rootBone` (or this object when unset).
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
    Ref<Transform> rootBone;
    std::vector<Ref<Transform>> bones;

    const Mesh* drawnMesh() const override { return mesh_.get(); }
    Transform* drawnTransform() const override;

private:
    std::shared_ptr<Mesh> mesh_;
};

/// the world box around a local box carried by `localToWorld`
MeshBounds WorldBounds(const MeshBounds& local, const glm::mat4& localToWorld);

/// An object with a MeshFilter holding the shared primitive mesh and a MeshRenderer
/// with `material` (the default material when null).
GameObject* CreatePrimitive(PrimitiveType type, std::shared_ptr<Material> material = nullptr,
                            Transform* parent = nullptr);
/// the plain white lit material that primitives get by default
std::shared_ptr<Material> DefaultMaterial();

} // namespace engine
