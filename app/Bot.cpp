#include "app/Bot.h"

#include "game/run/GameController.h"
#include "game/run/ReplayRecorder.h"
#include "game/run/GameProfile.h"
#include "game/enemies/BossHelicopter.h"
#include "game/enemies/Character.h"
#include "game/enemies/Hazards.h"
#include "game/vehicle/Skill.h"
#include "game/vehicle/RocketSkill.h"
#include "game/vehicle/TankSkill.h"
#include "game/vehicle/TurboSkill.h"
#include "game/vehicle/HitReceiver.h"
#include "game/vehicle/Gun.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/Supplement.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

namespace deadline::app {

using namespace engine;

Vector2 Bot::Steer(Vector3 position, Vector3 velocity) {
    // aim at a point on the centre line ahead; farther ahead at speed, so it does not weave
    // well off the line (after a pack, a knock from a body) it heads back sooner: narrow
    // stretches such as bridges leave no room beside the centre
    float ahead = std::clamp(8 + 0.6f * std::max(0.0f, velocity.z) - 2 * std::max(0.0f, std::abs(position.x) - 2),
                             5.0f, 30.0f);
    float x = -position.x - 0.35f * velocity.x;
    Vector2 v{x / ahead, 1};
    return v.magnitude() > 1 ? v / v.magnitude() : v;
}

Vector2 Bot::SteerTo(Vector3 position, Vector3 velocity, float x, float z) {
    // get onto the pack's line well before it: the stick maps small angles to little steering
    float ahead = std::clamp(0.15f * (z - position.z), 2.0f, 5.0f);
    float dx = x - position.x - 0.35f * velocity.x;
    Vector2 v{dx / ahead, 1};
    return v.magnitude() > 1 ? v / v.magnitude() : v;
}

bool Bot::Needs(int type) {
    using game::Vehicle;
    switch (static_cast<game::Supplement::Type>(type)) {
        case game::Supplement::Type::Fuel: return Vehicle::fuel < 0.5f * Vehicle::baseFuel;
        case game::Supplement::Type::Repair: return Vehicle::health < 0.5f * Vehicle::baseHealth;
        case game::Supplement::Type::Ammo: return Vehicle::ammo < 0.5f * Vehicle::baseAmmo;
        case game::Supplement::Type::Loot: return true;
        default: return false;
    }
}

int Bot::BossReserve() {
    const game::GameProfile* profile = game::GameController::gameProfile;
    if (!profile || !profile->boss || game::GameController::bossKillCount > 0) return 0;
    game::ShootingControl* aim = game::ShootingControl::Instance;
    const float damage = aim && aim->gun ? aim->gun->damage : 0;
    if (damage <= 0) return 0;
    // the boss in the air, else the one still to come; its first zero only breaks it off,
    // and one more hit in its last rocket pass brings it down
    float health = 0;
    if (game::BossHelicopter* boss = game::BossHelicopter::current.get(); boss && !boss->isDead)
        health = boss->finalAttack ? 0 : boss->health;
    else if (auto* templ = profile->boss.Get<game::BossHelicopter>())
        health = templ->health;
    else
        return 0;
    return static_cast<int>(std::ceil((std::ceil(health / damage) + 1) * kBossMissFactor)) + kBossSpareShots;
}

bool Bot::FindPack(Vector3 position, Vector3& pack) {
    constexpr float kLook = 40;
    // what is no ground: the vehicle's own colliders and zombies, standing, dead or clinging
    constexpr int kGround = ~((1 << 3) | (1 << 6) | (1 << 17) | (1 << 8) | (1 << 9) | (1 << 12));
    // most of the time no pack lies where one could be taken: the sphere query (the whole
    // road's colliders) is asked only when one might
    auto within = [&](const game::Supplement& s) {
        if (s.followTarget || !Needs(static_cast<int>(s.type))) return false;
        const Vector3 p = s.transform()->position();
        const float dz = p.z - position.z, dx = p.x - position.x;
        return !(dz < 4 || dz > kLook || std::abs(dx) > 0.5f * dz + 2 || std::abs(p.y - position.y) > 2);
    };
    // Packs are triggers on a layer or two: the road, the scenery and the zombies' bones in
    // reach need no contact test. The layers asked are those the physics world last saw
    // the colliders of such packs on (no other can be taken); a pack with a solid collider
    // too is looked for among everything.
    bool candidate = false, solidPack = false;
    uint32_t packLayers = 0;
    for (const game::Supplement* s : game::Supplement::All()) {
        if (!s->gameObject() || s->IsDestroyPending() || !within(*s)) continue;
        candidate = true;
        for (const auto& component : s->gameObject()->components()) {
            const Collider* c = component->As<Collider>();
            if (!c) continue;
            solidPack |= !c->isTrigger();
            packLayers |= 1u << c->cachedLayer;
        }
    }
    if (!candidate) return false;
    const Vector3 centre = position + Vector3{0, 0, kLook / 2};
    if (solidPack)
        Physics::OverlapSphereNonAlloc(centre, kLook / 2, nearby_, ~0, QueryTriggerInteraction::Collide);
    else
        Physics::OverlapSphereTriggersNonAlloc(centre, kLook / 2, nearby_, static_cast<int>(packLayers));
    // a pack that restores a resource running low comes before loot
    float best = 2 * kLook;
    for (Collider* c : nearby_) {
        if (!c->CompareTag("Supplement")) continue;
        auto* s = c->GetComponent<game::Supplement>();
        if (!s || s->followTarget || !Needs(static_cast<int>(s->type))) continue;
        const Vector3 p = c->transform()->position();
        const float dz = p.z - position.z, dx = p.x - position.x;
        const float score = dz + (s->type == game::Supplement::Type::Loot ? kLook : 0);
        // ahead, within a turn the car makes at speed, and not up on a roof
        if (dz < 4 || dz > kLook || score >= best || std::abs(dx) > 0.5f * dz + 2 || std::abs(p.y - position.y) > 2)
            continue;
        // no gap or drop on the way: ground under three points of the line
        bool ground = true;
        for (float share : {0.35f, 0.7f, 1.0f}) {
            Vector3 at = position + Vector3{dx, 0, dz} * share;
            RaycastHit hit;
            if (!Physics::Raycast(at + Vector3{0, 3, 0}, Vector3::down(), hit, 6, kGround) ||
                hit.point.y < position.y - 1.5f) {
                ground = false;
                break;
            }
        }
        if (!ground) continue;
        // nothing to crash into on the way: a sphere of the car's height swept to the pack
        RaycastHit block;
        const Vector3 way{dx, 0, dz};
        // nor a living body to be knocked about by
        constexpr int kBlocking = kGround | (1 << 8);
        if (Physics::SphereCast(position + Vector3{0, 0.6f, 0}, 1.2f, way, block, way.magnitude(), kBlocking)) continue;
        // and room around it and on the way back to the centre line: a pack by a wall or before a
        // narrow bridge is not worth the crash after the turn
        if (!Physics::OverlapBox(p + Vector3{0, 1.4f, 1}, {3, 0.9f, 4}, Quaternion::identity(), kBlocking).empty() ||
            !Physics::OverlapBox({p.x / 2, p.y + 1.4f, p.z + 15}, {std::abs(p.x) / 2 + 1.5f, 0.9f, 15},
                                 Quaternion::identity(), kGround)
                 .empty())
            continue;
        best = score;
        pack = p;
    }
    return best < 2 * kLook;
}

bool Bot::FindMine(Vector3 position, Vector3& mine, float& aside) {
    constexpr float kLook = 30;
    Physics::OverlapSphereNonAlloc(position + Vector3{0, 0, kLook / 2}, kLook / 2, nearby_,
                                   1 << game::Vehicle::kNoCrashLayer, QueryTriggerInteraction::Collide);
    float best = kLook;
    for (Collider* c : nearby_) {
        if (!c->GetComponent<game::ZombieLandmine>()) continue;
        const Vector3 p = c->transform()->position();
        const float dz = p.z - position.z;
        if (dz < 1 || dz >= best || std::abs(p.x - position.x) > kMineClearance) continue;
        best = dz;
        mine = p;
    }
    if (best >= kLook) return false;
    // the asphalt is 10 m wide: pass on the side of the centre line when there is room
    aside = mine.x > 0 ? mine.x - kMineClearance : mine.x + kMineClearance;
    return true;
}

bool Bot::FindFuelPack(Vector3 position, Vector3& pack, float& aside) {
    constexpr float kLook = 60;
    // the sphere's reach plus the pack's own trigger
    const game::Vehicle* vehicle = game::GameController::playerVehicle.get();
    const SphereCollider* sphere = vehicle ? vehicle->supplementSphereCollider.get() : nullptr;
    const float reach = (sphere ? sphere->radius() : 3.0f) + 1.2f;
    const float clearance = reach + kFuelPackClearance;
    fuelClearance_ = clearance;
    // the stretch of x the car covers from where it is back to the centre line
    const float lo = std::min(position.x, 0.0f), hi = std::max(position.x, 0.0f);
    float best = kLook;
    fuelPacksX_.clear();
    for (const game::Supplement* s : game::Supplement::All()) {
        if (s->type != game::Supplement::Type::Fuel || s->followTarget || !s->gameObject() || s->IsDestroyPending())
            continue;
        const Vector3 p = s->transform()->position();
        const float dz = p.z - position.z;
        if (dz < -reach || dz >= kLook || std::abs(p.y - position.y) > 3) continue;
        fuelPacksX_.push_back(p.x);
        const float off = p.x < lo ? lo - p.x : p.x > hi ? p.x - hi : 0;
        if (off >= clearance || dz >= best) continue;
        best = dz;
        pack = p;
    }
    if (best >= kLook) return false;
    // where no pack in sight reaches, with ground along the way past the nearest: no gap,
    // drop or wall
    constexpr int kGround = ~((1 << 3) | (1 << 6) | (1 << 17) | (1 << 8) | (1 << 9) | (1 << 12));
    auto road = [&](float x) {
        for (float dz : {-6.0f, 0.0f, 4.0f}) {
            RaycastHit hit;
            if (!Physics::Raycast({x, position.y + 3, pack.z + dz}, Vector3::down(), hit, 6, kGround) ||
                std::abs(hit.point.y - position.y) > 1.5f)
                return false;
        }
        return true;
    };
    auto clear = [&](float x) {
        return std::none_of(fuelPacksX_.begin(), fuelPacksX_.end(),
                            [&](float px) { return std::abs(px - x) < clearance - 0.01f; }) &&
               road(x) && road(x + (x > 0 ? 1.0f : -1.0f));
    };
    // the nearest such x to the car; the side toward the centre first
    float found = 0, bestShift = 1e9f;
    for (float px : fuelPacksX_)
        for (float x : {px - clearance, px + clearance}) {
            const float shift = std::abs(x - position.x) + 0.1f * std::abs(x);
            if (shift < bestShift && clear(x)) {
                bestShift = shift;
                found = x;
            }
        }
    if (bestShift < 1e9f) {
        aside = found;
        return true;
    }
    // no such room: as far off the nearest pack as the ground goes
    const float toCentre = pack.x > 0 ? -1.0f : 1.0f;
    for (float gap = clearance - 1; gap > 0; gap -= 1)
        for (float side : {toCentre, -toCentre})
            if (road(pack.x + side * gap)) {
                aside = pack.x + side * gap;
                return true;
            }
    return false;
}

bool Bot::FuelPackNear(float x) const {
    return std::any_of(fuelPacksX_.begin(), fuelPacksX_.end(),
                       [&](float px) { return std::abs(px - x) < fuelClearance_; });
}

void Bot::Attach(Runtime& runtime) {
    Input::SetGamepadConnected(true);
    runtime.AddHook(Phase::FrameStart, [this] { Step(); });
}

void Bot::Step() {
    // the window reads the real controllers before every frame; the bot's pad stays plugged in
    Input::SetGamepadConnected(true);
    Vector2 stick{};
    game::GameController* gc = game::GameController::Instance;
    VehicleController* c = game::Vehicle::controller.get();
    Rigidbody* body = c ? c->rigidbody() : nullptr;
    if (gc && body && !game::GameController::isFinished && !game::GameController::isGameover) {
        // a reset lifts the car for a second, held still with the stick pushed, so the button
        // comes back during the lift; pressed again, it hops the car along the road lift after
        // lift. Only a car that still stands after a second back on the ground is reset again.
        sinceLanding_ = body->isKinematic() ? 0 : sinceLanding_ + Time::deltaTime;
        if (gc->resetBtn && gc->resetBtn->activeInHierarchy() && sinceLanding_ > 1) {
            if (auto* b = gc->resetBtn->GetComponent<ui::Button>()) {
                game::ReplayRecorder::NotePress(b->gameObject());
                b->Press();
                ++resets_;
            }
        }
        const float dt = Time::deltaTime;
        const float speed = body->velocity().magnitude();
        if (reverseLeft_ > 0) {
            // back straight out, then try again
            reverseLeft_ -= dt;
            stick = {0, -1};
        } else {
            Vector3 pack, mine, fuelPack;
            float aside = 0, fuelAside = 0;
            const bool seeking = style_.seekPacks && FindPack(body->position(), pack);
            const bool passing = !style_.seekPacks && FindFuelPack(body->position(), fuelPack, fuelAside);
            // a mine in the way comes first: round it, then back to the line
            if (FindMine(body->position(), mine, aside)) {
                // a driver who never takes fuel rounds it on the other side when a fuel pack lies on this one
                const float other = 2 * mine.x - aside;
                if (!style_.seekPacks && FuelPackNear(aside) && !FuelPackNear(other)) aside = other;
                stick = SteerTo(body->position(), body->velocity(), aside, mine.z);
            }
            // and passes the fuel packs by
            else if (passing)
                stick = SteerTo(body->position(), body->velocity(), fuelAside, fuelPack.z);
            // the pick-up reach takes a pack from a metre and a half away: keep that much nearer the centre
            else if (seeking)
                stick = SteerTo(body->position(), body->velocity(),
                                pack.x - std::clamp(pack.x, -kReachMargin, kReachMargin), pack.z);
            else
                stick = Steer(body->position(), body->velocity());
            // near the top speed the engine adds little but still burns fuel: coast; to turn, a touch
            // firm enough to pass the pad's dead zone, or a coasting car drifts off its line
            if (style_.coast && c->forwardSpeed() > kCruiseShare * c->maxForwardSpeed) {
                const Vector2 way = stick.normalized();
                stick = way * (std::abs(way.x) > kStraight ? kSteerStick : kCoastStick);
            }
            stuckTime_ = speed < 0.8f ? stuckTime_ + dt : 0;
            if (stuckTime_ > 2) {
                stuckTime_ = 0;
                reverseLeft_ = 1.5f;
            }
        }
    }
    Input::SetGamepadAxis(GamepadAxis::LeftX, stick.x);
    Input::SetGamepadAxis(GamepadAxis::LeftY, stick.y);
    Aim();
    UseSkill();
}

int Bot::SkillAmmo() {
    game::Skill* skill = game::Vehicle::skill.get();
    if (!skill) return 0;
    if (auto* r = skill->GetComponentInChildren<game::RocketSkill>()) return r->ammo;
    if (auto* t = skill->GetComponentInChildren<game::TankSkill>()) return t->ammo;
    return 0;
}

void Bot::UseSkill() {
    game::Skill* skill = game::Vehicle::skill.get();
    VehicleController* c = game::Vehicle::controller.get();
    Rigidbody* body = c ? c->rigidbody() : nullptr;
    game::GameController* gc = game::GameController::Instance;
    bool want = false;
    if (skill && skill->type == game::Skill::Types::Active && body && gc && !game::GameController::isFinished &&
        !game::GameController::isGameover) {
        const Vector3 at = body->position();
        const bool turbo = skill->GetComponentInChildren<game::TurboSkill>() != nullptr;
        if (turbo) {
            // keep holding while boosting; start only when the line is near and the road ahead is clear
            const float behind = gc->deadLine ? at.z - gc->deadLine->transform()->position().z : 1e9f;
            const bool clear = !Physics::Raycast(at + Vector3(0, 0.5f, 2.5f), body->transform()->forward(), 25, 1);
            want = (skillHeld_ || game::Vehicle::skillReady == 1) && behind < 35 && clear &&
                   game::Vehicle::fuel > 0.3f * game::Vehicle::baseFuel;
        } else if (game::Vehicle::skillReady == 1 && game::Vehicle::ammo >= SkillAmmo()) {
            // a group: two living bodies or more in a lane 12 m wide, 12 to 45 m ahead
            Physics::OverlapSphereNonAlloc(at + Vector3(0, 0, 28), 18, nearby_, 1 << game::Character::kAliveLayer);
            int group = 0;
            for (Collider* col : nearby_) {
                const Vector3 p = col->bounds().center;
                if (p.z > at.z + 12 && p.z < at.z + 45 && std::abs(p.x - at.x) < 6) ++group;
            }
            want = group >= 2;
        }
    }
    if (want && !skillHeld_) ++skillPresses_;
    // a shot is a tap: press on one frame, let go on the next
    skillHeld_ = want && !(skillHeld_ && !skill->GetComponentInChildren<game::TurboSkill>());
    Input::SetGamepadButton(GamepadButton::South, skillHeld_);
}

bool Bot::AimAtBoss(Camera& cam, game::ShootingControl& aim) {
    game::BossHelicopter* boss = game::BossHelicopter::current.get();
    if (!boss || boss->isDead || !boss->hitReceiver || !boss->hitReceiver->lockonObject) return false;
    const Vector3 screen = cam.WorldToScreenPoint(boss->hitReceiver->lockonObject->transform()->position());
    if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > Screen::width() || screen.y > Screen::height())
        return false;
    // only where a press reaches the aiming area, never a button above it
    auto under = ui::EventSystem::Get().RaycastAll({screen.x, screen.y});
    if (under.empty() || under.front().gameObject != aim.gameObject()) return false;
    // once locked on, holding the button is enough. Before that: a pointer moved with the
    // button held drags the sign on by the movement, so the pointer is put on the boss
    // with the button up and pressed the frame after
    if (aim.lockedReceiver != boss->hitReceiver) {
        const Vector2 at{screen.x, screen.y};
        if (Vector2::Distance(Input::mousePosition(), at) >= 1) {
            Input::SetMousePosition(at);
            Input::SetMouseButton(0, false);
            return true;
        }
    }
    Input::SetMouseButton(0, true);
    ++aimedFrames_;
    return true;
}

void Bot::Aim() {
    game::ShootingControl* aim = game::ShootingControl::Instance;
    VehicleController* c = game::Vehicle::controller.get();
    Camera* cam = Camera::main();
    bool fire = false;
    if (aim && aim->gun && c && c->rigidbody() && cam && !game::GameController::isFinished &&
        !game::GameController::isGameover && game::GameController::visibility > 0) {
        const Vector3 from = c->rigidbody()->position();
        // on a boss stage ammunition is short: only zombies in the vehicle's way or about to
        // reach it are shot, and none once no more than the boss's shots are left
        const int reserve = BossReserve();
        const bool keepForBoss = reserve > 0 && game::Vehicle::ammo <= static_cast<float>(reserve);
        Physics::OverlapSphereNonAlloc(from, game::GameController::visibility, nearby_,
                                       1 << game::Character::kAliveLayer);
        candidates_.clear();
        for (Collider* col : nearby_) {
            // where it is rules out most, and costs less than finding its body
            const Vector3 at = col->bounds().center;
            if (at.z < from.z + 3) continue; // ahead only
            if (reserve > 0 && (keepForBoss || at.z > from.z + kBossStageZombieRange ||
                                std::abs(at.x - from.x) > kBossStageLane))
                continue;
            auto* body = col->GetComponentInParent<game::Character>();
            if (!body || body->isDead || body->health <= 0) continue;
            const Vector3 screen = cam->WorldToScreenPoint(at);
            if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > Screen::width() ||
                screen.y > Screen::height())
                continue;
            candidates_.push_back({Vector3::Distance(at, from), {screen.x, screen.y}});
        }
        // the boss comes first while it offers its lock-on point (in its attack area)
        if (AimAtBoss(*cam, *aim)) return;
        std::stable_sort(candidates_.begin(), candidates_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        for (const Candidate& candidate : candidates_) {
            // only where a press reaches the aiming area, never a button above it
            auto under = ui::EventSystem::Get().RaycastAll(candidate.screen);
            if (under.empty() || under.front().gameObject != aim->gameObject()) continue;
            Input::SetMousePosition(candidate.screen);
            fire = true;
            break;
        }
    }
    // with a rocket or shell skill the gun keeps back what one use costs
    if (fire) {
        const int skillAmmo = SkillAmmo();
        if (skillAmmo > 0 && game::Vehicle::ammo <= static_cast<float>(skillAmmo)) fire = false;
    }
    Input::SetMouseButton(0, fire);
    if (fire) ++aimedFrames_;
}

} // namespace deadline::app
