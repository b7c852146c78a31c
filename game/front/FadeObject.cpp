/*
 * Swaps the materials of objects that a box sweep from camera to player touches, and restores them
 * when the sweep misses them. The manager compares the new hits with the list of the previous
 * step: newcomers are held, dropouts are released. The object counts its holders and takes its
 * recorded materials back when the count reaches zero.
 */
#include "game/front/FadeObject.h"

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace game {

using namespace engine;

namespace {

// Inactive children are skipped with everything below them, and so are components about to be
// destroyed; the starting object's own active state is not tested.
void CollectRenderers(GameObject* g, std::vector<Renderer*>& out) {
    for (auto& c : g->components())
        if (auto* r = dynamic_cast<Renderer*>(c.get()); r && !c->IsDestroyPending()) out.push_back(r);
    Transform* t = g->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (child->activeSelf()) CollectRenderers(child, out);
    }
}

} // namespace

void FadeObject::Record() {
    recorded_ = true;
    std::vector<Renderer*> renderers;
    CollectRenderers(gameObject(), renderers);
    meshMaterial.clear();
    meshMaterial.reserve(renderers.size());
    for (Renderer* r : renderers) meshMaterial.emplace_back(Ref<Renderer>(r), r->sharedMaterials());
}

void FadeObject::Start() {
    if (!recorded_) Record();
}

void FadeObject::TryFade() {
    if (faded) return;
    // A sweep may arrive before Start. Recording has to come before the swap, or the fade material
    // would be stored as the original.
    if (!recorded_) Record();
    // The slot count is kept: a renderer with three materials gets the fade material three times.
    // Renderers destroyed since the recording are passed over.
    for (auto& [renderer, materials] : meshMaterial)
        if (Renderer* r = renderer.get())
            r->SetSharedMaterials(std::vector<std::shared_ptr<Material>>(materials.size(), fadeMaterial));
    faded = true;
}

void FadeObject::Resume() {
    if (!gameObject() || IsDestroyPending()) return;
    for (auto& [renderer, materials] : meshMaterial)
        if (Renderer* r = renderer.get()) r->SetSharedMaterials(materials);
    faded = false;
}

void FadeObject::Release() {
    // The count never goes below zero, so a surplus release cannot upset later holds.
    if (holders_ > 0) --holders_;
    if (holders_ == 0) Resume();
}

void FadeObjectManager::OnDisable() {
    for (const Ref<FadeObject>& f : fadeObjectList)
        if (FadeObject* o = f.get()) o->Release();
    // Emptied so that a manager enabled again takes fresh holds instead of releasing old ones
    // twice.
    fadeObjectList.clear();
}

void FadeObjectManager::FixedUpdate() {
    // Also searches again after the player object was destroyed; the sweep starts on the step
    // after it is found.
    if (!player) {
        player = GameObject::FindWithTag(playerTag);
        return;
    }
    Camera* cam = Camera::main();
    if (!cam) return;
    const Vector3 camPos = cam->transform()->position();
    const Vector3 playerPos = player->transform()->position();
    const Vector3 start = camPos + boxCastCenter;
    const Vector3 direction = (playerPos + boxCastCenter) - camPos + boxCastCenter;
    const float distance = Vector3::Distance(camPos, playerPos);
    Physics::BoxCastNonAlloc(start, boxCastSize, direction, hits_, Quaternion::identity(), distance, layerMask,
                             triggers);

    next_.clear();
    for (const RaycastHit& hit : hits_) {
        if (!hit.collider) continue;
        FadeObject* f = hit.collider->gameObject()->GetComponent<FadeObject>();
        if (!f) continue;
        f->TryFade();
        // two colliders of one object fade it once and list it once
        if (std::find(next_.begin(), next_.end(), f) != next_.end()) continue;
        next_.emplace_back(f);
        // Only an object absent from the previous list is held, so each manager has one hold
        // however many steps the object stays in the way.
        if (std::find(fadeObjectList.begin(), fadeObjectList.end(), f) == fadeObjectList.end()) f->Hold();
    }
    for (const Ref<FadeObject>& was : fadeObjectList) {
        FadeObject* f = was.get();
        if (!f) continue; // destroyed since: nothing to give back
        if (std::find(next_.begin(), next_.end(), f) == next_.end()) f->Release();
    }
    // The old list becomes the next step's scratch buffer and keeps its capacity.
    std::swap(fadeObjectList, next_);
}

} // namespace game
