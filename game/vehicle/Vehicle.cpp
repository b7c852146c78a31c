/*
 * Keeps the vehicle's health, fuel, ammunition and readiness, and sets up its parts from the
 * player's stored record. Awake fills the shared values that the skills, packs and damage code
 * use, then ApplyModule replaces them with figures derived from the record's levels. Damage from
 * crashes, tagged sources and direct calls all ends in the positioned ApplyDamage, which lowers
 * health; Update notices when it has run out and starts the death sequence. Physics steps drive
 * smoke, fire and sounds, and LateUpdate stores the velocity that a later collision is measured
 * against.
 */
#include "game/vehicle/Vehicle.h"

#include "game/audio/AudioBox.h"
#include "game/data/Data.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/anim/Tween.h"
#include "engine/ui/FloatingNumber.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <charconv>

namespace game {

using namespace engine;

namespace {

// ---- module list helpers ---------------------------------------------------------

/// the level a module object's name gives; false when the name is no decimal integer
bool ModuleLevel(const Transform* module, int& level) {
    const std::string& name = module->gameObject()->name;
    if (name.empty()) return false;
    // The whole name must be used up: "12" gives 12, while "2a" stops early and is refused. A
    // number too large for an int fails through ec.
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
    return ec == std::errc() && end == name.data() + name.size();
}

// Returns false in every case, so that a caller can log and fail in one statement.
bool ReportBadModule(const Transform* group, const Transform* module) {
    Log::Error("Vehicle module \"{}\" under ModuleList/{} is not named by a level", module->gameObject()->name,
               group->gameObject()->name);
    return false;
}

/// shows each module of the group iff `level` reaches its number
bool ShowUpTo(const Transform* group, int level) {
    // Level 2 shows modules 0, 1 and 2 and hides 3. A bad name ends the loop, leaving the modules
    // before it already switched.
    for (int i = 0; i < group->childCount(); ++i) {
        Transform* m = group->GetChild(i);
        int n = 0;
        if (!ModuleLevel(m, n)) return ReportBadModule(group, m);
        m->gameObject()->SetActive(level >= n);
    }
    return true;
}

// A null list is accepted and reported like a missing group, so callers need to test only the
// result.
Transform* Group(Transform* list, std::string_view name) {
    Transform* g = list ? list->Find(name) : nullptr;
    if (!g) Log::Error("Vehicle template lacks ModuleList/{}", name);
    return g;
}

/// the level of the first entry of that type; a record without one counts as level 0
int LevelOf(const PlayerData::VehicleData& record, Vehicle::AttributeType type) {
    for (const auto& a : record.attributeList)
        if (a.type == type) return a.value;
    Log::Warning("Vehicle record \"{}\" has no level for attribute {}; taking 0", record.name, static_cast<int>(type));
    return 0;
}

void SetAlpha(ui::Image* image, float a) {
    Color c = image->color;
    c.a = a;
    image->color = c;
}

} // namespace

// ---- damage ----------------------------------------------------------------------------

void Vehicle::ApplyDamage(float damage, Vector3 position) {
    // Nothing after the finish can hurt the vehicle, and neither the flash nor the number appears.
    if (VehicleRunLink::IsFinished()) return;
    // Each hit costs at least 1, even when the damage passed in is zero or negative.
    float n = std::max(1.0f, damage);
    health -= n;

    if (ui::Image* mask = VehicleRunLink::BloodMask()) {
        // a hit of half the full health flashes fully for a second; small hits briefly and faintly
        float a = Mathf::Clamp(2 * n / baseHealth, 0.2f, 1.0f);
        // A fade still running from an earlier hit would overwrite the new opacity, so it is ended
        // first. The value a serves as both starting opacity and fade time: with 300 full health,
        // a hit of 90 gives 0.6 and fades over 0.6 s.
        Tween::Kill(mask);
        SetAlpha(mask, a);
        Tween::ToAlpha(
            mask, [mask] { return mask->color; }, [mask](Color c) { mask->color = c; }, 0.0f, a);
    }

    // With 300 full health the big number starts at a hit of 45.
    const ui::FloatingNumberTemplate* look =
        n >= 0.15f * baseHealth ? VehicleRunLink::DamageNumberBig() : VehicleRunLink::DamageNumber();
    if (look) ui::FloatingNumber::Spawn(*look, n, position);
}

// For damage without a known place: the number appears 1 above the player's vehicle, or above the
// controller if there is no such vehicle. With neither, it is placed from the world origin.
void Vehicle::ApplyDamage(float damage) {
    Vector3 at{};
    if (Vehicle* v = VehicleRunLink::PlayerVehicle()) at = v->transform()->position();
    else if (VehicleController* c = controller.get()) at = c->transform()->position();
    ApplyDamage(damage, at + Vector3(0, 1, 0));
}

void Vehicle::ApplyDamage(float damage, std::string_view tag) {
    const float now = Time::time;
    // The first call for a tag hurts at once. After a hit at 0 s, calls at 0.1, 0.2 and 0.3 s do
    // nothing, while one at 0.6 s hurts again.
    auto it = damageTime.find(std::string(tag));
    if (it == damageTime.end()) {
        ApplyDamage(damage);
        damageTime.emplace(std::string(tag), now);
        return;
    }
    // the source must have been quiet for more than 0.2 s; every call restarts the wait
    if (now - it->second > 0.2f) ApplyDamage(damage);
    it->second = now;
}

// The message goes by name to the skill object and whatever lies below it, so this code need not
// know which skill is fitted.
void Vehicle::ActiveSkill() {
    if (Skill* s = skill.get()) s->BroadcastMessage("ActiveSkill");
}

void Vehicle::DeactiveSkill() {
    if (Skill* s = skill.get()) s->BroadcastMessage("DectiveSkill");
}

// ---- modules -----------------------------------------------------------------------------

PlayerData::VehicleData* Vehicle::Record() const {
    // An instance named "Truck(Clone)" must match the record "Truck"; repeated suffixes are
    // removed too. The pointer returned leads into the player's vehicleList, so don't keep it
    // across changes to that list. Null means the player has no record of this name.
    std::string name = gameObject()->name;
    static constexpr std::string_view kClone = "(Clone)";
    for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at))
        name.erase(at, kClone.size());
    for (auto& v : Data::Player().vehicleList)
        if (v.name == name) return &v;
    return nullptr;
}

// Hides every module, then builds up armor, fuel, weapon, speed, pick-up reach and skill in that
// order. A missing group or badly named module ends the setup there, so later parts stay hidden
// and their values unchanged. Without a record all modules stay hidden.
void Vehicle::ApplyModule() {
    Transform* list = transform()->Find("ModuleList");
    if (list)
        for (int g = 0; g < list->childCount(); ++g) {
            Transform* group = list->GetChild(g);
            for (int m = 0; m < group->childCount(); ++m) group->GetChild(m)->gameObject()->SetActive(false);
        }

    PlayerData::VehicleData* record = Record();
    if (!record) return;

    // A paint index the record cannot have got from this vehicle leaves the paint as it is;
    // the rest of the vehicle is still set up.
    if (record->paint >= 0 && record->paint < static_cast<int>(paintMaterials.size())) {
        for (auto& mesh : meshs)
            if (mesh) mesh->SetSharedMaterial(paintMaterials[static_cast<size_t>(record->paint)]);
    } else {
        Log::Warning("Vehicle \"{}\": paint {} is not one of its {} paints", record->name, record->paint,
                     paintMaterials.size());
    }

    Transform* armorGroup = Group(list, "Armor");
    if (!armorGroup) return;
    armor = static_cast<float>(LevelOf(*record, AttributeType::Armor));
    if (!ShowUpTo(armorGroup, static_cast<int>(armor))) return;
    // Level 0 gives 150 and level 2 gives 450. Health is refilled too, so applying modules also
    // repairs the vehicle.
    baseHealth = 150 * armor + 150;
    health = baseHealth;

    Transform* fuelGroup = Group(list, "Fuel");
    if (!fuelGroup) return;
    int fuelLevel = LevelOf(*record, AttributeType::Fuel);
    if (!ShowUpTo(fuelGroup, fuelLevel)) return;
    // Level 3 gives 290, and the tank is filled.
    baseFuel = 30.0f * static_cast<float>(fuelLevel) + 200;
    fuel = baseFuel;

    Transform* weaponGroup = Group(list, "Weapon");
    if (!weaponGroup) return;
    int weaponLevel = LevelOf(*record, AttributeType::Weapon);
    // one gun: the last module in child order that the level reaches
    Transform* gun = nullptr;
    // Child order decides, not the largest number: at level 2, children named 0, 2, 1 yield module
    // 1.
    for (int i = 0; i < weaponGroup->childCount(); ++i) {
        Transform* m = weaponGroup->GetChild(i);
        int n = 0;
        if (!ModuleLevel(m, n)) {
            ReportBadModule(weaponGroup, m);
            return;
        }
        if (n <= weaponLevel) {
            m->gameObject()->SetActive(false);
            gun = m;
        }
    }
    // If the level reaches no gun, ammunition keeps its earlier value. Otherwise level 2 gives 200
    // rounds.
    if (gun) {
        gun->gameObject()->SetActive(true);
        baseAmmo = 50.0f * static_cast<float>(weaponLevel) + 100;
        ammo = baseAmmo;
    }

    Transform* speedGroup = Group(list, "Speed");
    if (!speedGroup) return;
    int speedLevel = LevelOf(*record, AttributeType::Speed);
    if (!ShowUpTo(speedGroup, speedLevel)) return;
    // Level 5 gives a top speed of 16.
    if (VehicleController* c = controller.get()) c->maxForwardSpeed = 1.2f * static_cast<float>(speedLevel) + 10;

    int lootLevel = LevelOf(*record, AttributeType::Loot);
    if (SphereCollider* sphere = supplementSphereCollider.get())
        sphere->SetRadius(sphere->radius() + static_cast<float>(lootLevel));

    Transform* skillGroup = Group(list, "Skill");
    if (!skillGroup) return;
    Transform* ordinary = skillGroup->Find("1");
    Transform* upgraded = skillGroup->Find("2");
    // Both variants must exist, even though only one of them will be shown.
    if (!ordinary || !upgraded) {
        Log::Error("Vehicle template lacks ModuleList/Skill/{}", ordinary ? "2" : "1");
        return;
    }
    ordinary->gameObject()->SetActive(false);
    upgraded->gameObject()->SetActive(false);
    (IsMax() ? upgraded : ordinary)->gameObject()->SetActive(true);
}

// Compares sums over all attributes: maxima of 5, 5 and 5 need a record whose levels add up to at
// least 15. ApplyModule picks the upgraded skill by this.
bool Vehicle::IsMax() const {
    const PlayerData::VehicleData* record = Record();
    if (!record) return false;
    int most = 0, now = 0;
    for (const auto& a : maxAttributeList) most += a.value;
    for (const auto& a : record->attributeList) now += a.value;
    return now >= most;
}

int64_t Vehicle::UpgradePrice(int level) const {
    // the markup is applied in single precision and rounded half to even, as the prices
    // in the showroom have always been shown
    const int64_t base = static_cast<int64_t>(upgradeCost) * (static_cast<int64_t>(level) + 1);
    // A cost of 100 at level 2 with markup 1.5 gives 450. At cost 5, level 0 and markup 0.5, the
    // price of 2.5 becomes 2.
    const float price = upgradeCostMarkup * static_cast<float>(base);
    // anything past this is unaffordable anyway; it must only not wrap to a small number
    constexpr float kCeiling = 9.0e18f;
    // Written as a negated comparison so that NaN also lands here and yields the largest price,
    // instead of reaching the integer conversion.
    if (!(price < kCeiling)) return price < 0 ? 0 : INT64_MAX;
    if (price <= 0) return 0;
    return static_cast<int64_t>(std::nearbyint(price));
}

// ---- lifecycle -------------------------------------------------------------------------------

Rigidbody* Vehicle::Body() const {
    VehicleController* c = _controller.get();
    return c ? c->rigidbody() : nullptr;
}

int Vehicle::GroundedWeelCount() const {
    VehicleController* c = _controller.get();
    return c ? c->GroundedWheelCount() : 0;
}

// Invoked by name 5 s after death: until then the wreck can still roll and tumble, afterwards
// forces no longer move it.
void Vehicle::DeadDelayHandle() {
    if (Rigidbody* rb = Body()) rb->SetIsKinematic(true);
}

// The order matters: ApplyModule comes last because it sets the controller's top speed and
// overwrites the starting health, fuel and ammunition. Those starting values remain if no record
// is found.
void Vehicle::Awake() {
    _controller = GetComponentInChildren<VehicleController>();
    if (!_controller) Log::Error("Vehicle \"{}\" has no VehicleController; it cannot drive", gameObject()->name);
    controller = _controller;
    placedAt = Time::time;
    health = baseHealth;
    fuel = baseFuel;
    ammo = baseAmmo;
    smoke = _smoke;
    fire = _fire;
    skill = _skill;
    skillReady = 1;
    ApplyModule();
}

void Vehicle::Update() {
    // isDead makes this run once. Ending the skill here stops a boost whose button is still held.
    if (health <= 0 && !isDead) {
        isDead = true;
        DeactiveSkill();
        Invoke("DeadDelayHandle", 5);
    }
    if (isDead) return;
    VehicleController* c = _controller.get();
    if (!c) return;
    // reversing (negative throttle) gives fuel back; nothing clamps it here
    fuel -= c->throttleInput * fuelConsumption * Time::deltaTime;
    Rigidbody* rb = c->rigidbody();
    float speed = rb ? rb->velocity().magnitude() : 0.0f;
    // Where the vehicle would be in one second at its present speed along its nose: 12 ahead at
    // speed 12.
    futurePosition = transform()->position() + transform()->forward() * speed;
}

void Vehicle::LateUpdate() {
    // Kept so that OnCollisionEnter can compare the speed after an impact with the one from before
    // it.
    if (Rigidbody* rb = Body()) lastV = rb->velocity();
}

void Vehicle::FixedUpdate() {
    float share = health / baseHealth;
    // With 300 full health, smoke shows from 150 down and fire from 60 down; a repair above these
    // hides them again. SetActive is called only on a change.
    if (GameObject* s = smoke.get(); s && s->activeSelf() != (share <= 0.5f)) s->SetActive(share <= 0.5f);
    if (GameObject* f = fire.get(); f && f->activeSelf() != (share <= 0.2f)) f->SetActive(share <= 0.2f);

    VehicleController* c = _controller.get();
    if (AudioSource* road = audioRoad.get()) {
        // Zeroed first, so a standing vehicle or one without a controller or wheels makes no road
        // noise.
        road->pitch = 0;
        road->volume = 0;
        Rigidbody* rb = c ? c->rigidbody() : nullptr;
        float speed = rb ? rb->velocity().magnitude() : 0.0f;
        size_t wheels = c ? c->wheels.size() : 0;
        if (speed > 0 && wheels > 0) {
            // full noise (3) from 15 m/s on with every wheel down; silent in the air
            float grounded = static_cast<float>(c->GroundedWheelCount()) / static_cast<float>(wheels);
            // At speed 5 with all wheels down this gives 0.5 * 2 = 1; with two of four down it
            // gives 0.5.
            float k = Mathf::Clamp(speed / 10, 0.0f, 1.5f) * (grounded * 2);
            road->pitch = k;
            road->volume = k;
        }
    }
    if (AudioSource* engineSound = audioEngine.get()) {
        Rigidbody* rb = c ? c->rigidbody() : nullptr;
        // The floor of 1 keeps the division below from dividing by zero.
        const float top = c ? std::max(1.0f, c->maxForwardSpeed) : 1.0f;
        const float speed = rb ? rb->velocity().magnitude() : 0.0f;
        // a wreck's engine is dead
        const EngineSound sound = isDead ? EngineSound{engineIdlePitch, 0}
                                         : EngineSoundFor(c ? c->throttleInput : 0.0f, speed / top);
        engineSound->pitch = sound.pitch;
        engineSound->volume = sound.volume;
    }
    if (Animator* a = characterAnimator.get(); a && c) a->SetFloat("InputH", c->steerInput);
}

Vehicle::EngineSound Vehicle::EngineSoundFor(float throttle, float speedShare) const {
    // The absolute value makes reversing as loud as driving forward.
    const float t = Mathf::Clamp(std::abs(throttle), 0.0f, 1.0f);
    // A boost can pass the top speed: 24 against a top of 16 is a share of 1.5, held at 1.2 here.
    const float s = Mathf::Clamp(speedShare, 0.0f, 1.2f);
    return {engineIdlePitch + engineSpeedPitch * s + engineThrottlePitch * t,
            Mathf::Clamp(engineIdleVolume + engineThrottleVolume * t, 0.0f, 1.0f)};
}

void Vehicle::OnCollisionEnter(const Collision& collision) {
    if (GameObject* other = collision.gameObject;
        other && (other->layer == kDeadBodyLayer || other->layer == kNoCrashLayer))
        return;
    // The pause runs from the last crash that did damage, since lastCollision is set only at the
    // very end; light touches and NoDamage parts don't restart it.
    if (Time::time < lastCollision + antiCollisionDuration) return;
    // a vehicle just placed drops onto the road: that landing is no crash, whatever the clock says
    if (Time::time < placedAt + settleDuration) return;
    Rigidbody* rb = Body();
    if (!rb) return;
    // Damage grows with the change in velocity, not with the speed itself: a change of 4 at
    // collisionDamage 5 costs 20.
    float d = (lastV - rb->velocity()).magnitude() * collisionDamage;
    if (d <= 1) return;
    if (d > 60) {
        game::AudioBox::Play("ui/vehicle_crash");
        CameraShaker::ShakeAll(crashShake);
    }
    // Only the first contact decides whether the part that was hit takes damage, and where the
    // number appears.
    const ContactPoint* first = collision.contacts.empty() ? nullptr : &collision.contacts.front();
    if (first && first->thisCollider && first->thisCollider->CompareTag("NoDamage")) return;
    // Uses the same finish test and minimum as ApplyDamage, so the crash total matches the health
    // taken.
    if (!VehicleRunLink::IsFinished()) damageByCrash += std::max(1.0f, d);
    ApplyDamage(d, first ? first->point : transform()->position());
    lastCollision = Time::time;
}

// Compares bounding volumes, not exact shapes. Triggers are left out, which is what excludes the
// pick-up sphere.
bool Vehicle::SolidPartInside(const Collider* zone) const {
    Bounds area = zone->bounds();
    for (Collider* c : gameObject()->GetComponentsInChildren<Collider>())
        if (c->registered() && !c->isTrigger() && c->bounds().Intersects(area)) return true;
    return false;
}

void Vehicle::OnTriggerEnter(Collider* other) {
    if (!other) return;
    // The pick-up sphere reaches far around the vehicle; only the vehicle itself dies in a
    // kill zone, not its reach brushing one (under a bridge, beside a cliff).
    if (other->CompareTag("Dead") && SolidPartInside(other)) health = 0;
    if (other->CompareTag("Supplement")) {
        GameObject* pack = other->gameObject();
        pack->layer = kCollectingLayer;
        // Taken out of the scenery before the message is sent, so the flight no longer depends on
        // its old parent.
        pack->transform()->SetParent(nullptr, true);
        Vehicle* target = VehicleRunLink::PlayerVehicle();
        GameObject* follow = target ? target->gameObject() : gameObject();
        // Calls Supplement::FollowTarget by its registered name. The pack flies to the player's
        // vehicle, or to this one when none is set.
        pack->SendMessage("FollowTarget", MessageArg(follow));
    }
}

} // namespace game
