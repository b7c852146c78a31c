/*
 * Builds the four supply packs in code and registers a builder for each under its resource path. A
 * pack is a root object carrying the trigger, the Supplement and the still parts, with a child
 * that holds the crate and its icon. Hover moves only that child, so the bobbing and turning never
 * shift the trigger, the beam or the ring. The pack's type selects its colours, its crate and,
 * through the registration, its path, so those must stay in step.
 */
#include "content/packs/Packs.h"

#include "game/vehicle/Supplement.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/render/effects/ParticleSystem.h"

#include <cmath>
#include <memory>

namespace content::packs {

using namespace engine;
using game::Supplement;

void Hover::Start() {
    // Read once, as the middle of the bob: Update writes the local position from it, so later
    // changes to this object's own local position are lost. Move the parent instead. The phase
    // comes from the world position, so the pack should stand in its place by now.
    rest_ = transform()->localPosition();
    // packs laid side by side do not bob in step
    phase_ = std::fmod(std::abs(transform()->position().x * 1.7f + transform()->position().z * 0.31f), 6.2832f);
}

void Hover::Update() {
    // The rate is in bobs per second, 6.2832 being one full turn. The single subtraction below
    // keeps the phase small, which is enough while a frame advances it by less than a turn.
    phase_ += rate * 6.2832f * Time::deltaTime;
    if (phase_ > 6.2832f) phase_ -= 6.2832f;
    // Set from rest_ rather than added to the present position, so rounding errors cannot make the
    // pack drift.
    transform()->SetLocalPosition(rest_ + Vector3{0, height * std::sin(phase_), 0});
    transform()->Rotate({0, spin * Time::deltaTime, 0});
}

namespace {

// One row per pack type, found by the type's integer value; the rows of kLooks must keep the order
// of Supplement::Type.
struct Look {
    const char* name;
    Color body;
    Color trim;
    /// the pillar's and the sparks' colour
    Color glow;
};

// Four colours that stay apart in grey fog: green, red, yellow, gold-white.
constexpr Look kLooks[] = {
    {"Repair", {0.18f, 0.7f, 0.32f, 1}, {0.95f, 0.97f, 0.95f, 1}, {0.35f, 1, 0.45f, 1}},
    {"Fuel", {0.82f, 0.14f, 0.1f, 1}, {0.2f, 0.2f, 0.22f, 1}, {1, 0.35f, 0.2f, 1}},
    {"Ammo", {0.45f, 0.47f, 0.2f, 1}, {0.95f, 0.75f, 0.2f, 1}, {1, 0.85f, 0.2f, 1}},
    {"Loot", {1, 0.78f, 0.15f, 1}, {1, 0.95f, 0.6f, 1}, {1, 0.92f, 0.5f, 1}},
};

std::shared_ptr<Material> Paint(const std::string& name, Color c, float glow = 0) {
    auto m = std::make_shared<Material>(name, c);
    if (glow > 0) {
        m->EnableKeyword("_EMISSION");
        m->SetColor("_EmissionColor", Color(c.r * glow, c.g * glow, c.b * glow, 1));
    }
    return m;
}

// Position, angles and size are all local to the parent, so a part follows whatever moves it.
GameObject* Part(Transform* parent, PrimitiveType type, std::shared_ptr<Material> m, Vector3 at, Vector3 size,
                 Vector3 euler = {}) {
    GameObject* g = CreatePrimitive(type, std::move(m), parent);
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalEulerAngles(euler);
    g->transform()->SetLocalScale(size);
    return g;
}

// ---- the crates and their icons (a unit of about 1.2 m) ----

void RepairLook(Transform* t, const Look& l) {
    auto body = Paint("Pack Repair", l.body, 0.35f);
    auto cross = Paint("Pack Repair Cross", l.trim, 0.8f);
    Part(t, PrimitiveType::Cube, body, {0, 0.5f, 0}, {1.1f, 0.8f, 1.1f});
    // the red-cross icon stands on the lid and shows on every side
    Part(t, PrimitiveType::Cube, cross, {0, 1.25f, 0}, {0.75f, 0.22f, 0.22f});
    Part(t, PrimitiveType::Cube, cross, {0, 1.25f, 0}, {0.22f, 0.75f, 0.22f});
    // These two bars are 1.14 long against a body 1.1 wide, so their ends stand 0.02 proud of the
    // side faces; flush ends would flicker against the crate.
    Part(t, PrimitiveType::Cube, cross, {0, 0.5f, 0}, {1.14f, 0.18f, 0.5f});
    Part(t, PrimitiveType::Cube, cross, {0, 0.5f, 0}, {0.5f, 0.18f, 1.14f});
}

void FuelLook(Transform* t, const Look& l) {
    auto can = Paint("Pack Fuel", l.body, 0.4f);
    // No glow is passed, so the cap and handle stay dark beside the glowing can.
    auto dark = Paint("Pack Fuel Cap", l.trim);
    auto drop = Paint("Pack Fuel Drop", {1, 0.8f, 0.2f, 1}, 0.9f);
    // a jerrycan: tall, flat, a handle and a spout
    Part(t, PrimitiveType::Cube, can, {0, 0.65f, 0}, {0.9f, 1.1f, 0.45f});
    Part(t, PrimitiveType::Cube, dark, {-0.1f, 1.28f, 0}, {0.5f, 0.12f, 0.16f});
    // The tilt of -20 about z leans the spout outwards, away from the handle.
    Part(t, PrimitiveType::Cylinder, dark, {0.3f, 1.3f, 0}, {0.16f, 0.1f, 0.16f}, {0, 0, -20});
    // the drop icon above it
    Part(t, PrimitiveType::Sphere, drop, {0, 1.75f, 0}, {0.34f, 0.34f, 0.34f});
    // The cone sits on the upper part of the sphere and gives the drop its point.
    Part(t, PrimitiveType::Cone, drop, {0, 2.0f, 0}, {0.3f, 0.3f, 0.3f});
}

void AmmoLook(Transform* t, const Look& l) {
    auto box = Paint("Pack Ammo", l.body, 0.3f);
    auto brass = Paint("Pack Ammo Brass", l.trim, 0.7f);
    // a long ammunition box with three rounds standing on it
    Part(t, PrimitiveType::Cube, box, {0, 0.35f, 0}, {1.3f, 0.6f, 0.7f});
    Part(t, PrimitiveType::Cube, brass, {0, 0.67f, 0}, {0.5f, 0.06f, 0.18f});
    // The rounds share one x for case and tip; change both heights together or the tips come away.
    for (float x : {-0.35f, 0.0f, 0.35f}) {
        Part(t, PrimitiveType::Cylinder, brass, {x, 1.05f, 0}, {0.2f, 0.32f, 0.2f});
        Part(t, PrimitiveType::Cone, brass, {x, 1.45f, 0}, {0.2f, 0.16f, 0.2f});
    }
}

void LootLook(Transform* t, const Look& l) {
    auto gold = Paint("Pack Loot", l.body, 0.55f);
    auto shine = Paint("Pack Loot Shine", l.trim, 1.0f);
    // a money sack with a big coin standing over it
    Part(t, PrimitiveType::Sphere, gold, {0, 0.55f, 0}, {1.0f, 0.95f, 1.0f});
    Part(t, PrimitiveType::Cone, gold, {0, 1.05f, 0}, {0.45f, 0.3f, 0.45f});
    // Turned 90 about x, the thin cylinder stands on its edge and shows its round face sideways
    // instead of up.
    Part(t, PrimitiveType::Cylinder, shine, {0, 1.7f, 0}, {0.75f, 0.06f, 0.75f}, {90, 0, 0});
}

// Needs the Supplement already on the root, since its pointer is used unchecked at the end to
// store the effect.
void Sparks(GameObject* root, Color c) {
    GameObject* g = GameObject::Create("Sparks", root->transform());
    g->transform()->SetLocalPosition({0, 0.3f, 0});
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.startLifetime = MinMax::Between(0.8f, 1.3f);
    ps->main.startSpeed = MinMax::Between(0.8f, 1.6f);
    ps->main.startSize = MinMax::Between(0.08f, 0.16f);
    ps->main.startColor = MinMaxColor(c);
    // Seven sparks a second living at most 1.3 seconds make about 9 at once, just under this cap.
    // A higher rate or longer life needs a higher cap.
    ps->main.maxParticles = 10;
    ps->emission.rateOverTime = 7;
    ps->shape.angle = 20;
    ps->shape.radius = 0.5f;
    ps->shape.rotation = {-90, 0, 0}; // up
    root->GetComponent<Supplement>()->effect = ps;
}

// A new type needs a row in kLooks, a case in the switch and a line in Register. The row is read
// first, by index and with no range check.
GameObject* Build(Supplement::Type type) {
    const Look& l = kLooks[static_cast<int>(type)];
    GameObject* root = GameObject::Create(std::string("Pack ") + l.name);
    root->tag = "Supplement";
    // Centred 0.9 up with radius 1.2, the trigger spans from 0.3 below the root to 2.1 above it.
    root->AddComponent<SphereCollider>(1.2f, Vector3{0, 0.9f, 0})->SetIsTrigger(true);
    auto* supplement = root->AddComponent<Supplement>();
    supplement->type = type;
    supplement->followSpeed = 0.45f;

    GameObject* look = GameObject::Create("Look", root->transform());
    // This lift becomes the resting height that Hover reads in Start.
    look->transform()->SetLocalPosition({0, 0.15f, 0});
    switch (type) {
        case Supplement::Type::Repair: RepairLook(look->transform(), l); break;
        case Supplement::Type::Fuel: FuelLook(look->transform(), l); break;
        case Supplement::Type::Ammo: AmmoLook(look->transform(), l); break;
        case Supplement::Type::Loot: LootLook(look->transform(), l); break;
    }
    look->AddComponent<Hover>();

    // a pillar of light in the pack's colour: what the eye finds first through the fog
    auto beam = Paint(std::string("Pack Beam ") + l.name, {l.glow.r, l.glow.g, l.glow.b, 0.28f}, 1.0f);
    // The alpha of 0.28 is meant for blending, so the material is marked transparent; unlit, its
    // colour does not depend on the scene's lights.
    beam->transparent = true;
    beam->lit = false;
    Part(root->transform(), PrimitiveType::Cylinder, beam, {0, 3.5f, 0}, {0.55f, 3.5f, 0.55f});
    auto ring = Paint(std::string("Pack Ring ") + l.name, {l.glow.r, l.glow.g, l.glow.b, 0.45f}, 1.0f);
    ring->transparent = true;
    ring->lit = false;
    Part(root->transform(), PrimitiveType::Cylinder, ring, {0, 0.03f, 0}, {2.2f, 0.02f, 2.2f});

    Sparks(root, l.glow);
    return root;
}

} // namespace

// Pairs paths with types by position, so kPaths must run Repair, Fuel, Ammo, Loot. What is
// registered is a function that builds a fresh pack at each call, not a finished object.
void Register() {
    Resources::Register(kPaths[0], [] { return Build(Supplement::Type::Repair); });
    Resources::Register(kPaths[1], [] { return Build(Supplement::Type::Fuel); });
    Resources::Register(kPaths[2], [] { return Build(Supplement::Type::Ammo); });
    Resources::Register(kPaths[3], [] { return Build(Supplement::Type::Loot); });
}

} // namespace content::packs
