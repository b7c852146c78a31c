#include "game/vehicle/HitReceiver.h"

namespace game {

using namespace engine;

// a template instance is whole when it awakes, so the body is there whichever came first
void HitReceiver::Awake() { rb = GetComponent<Rigidbody>(); }

void HitReceiver::Hit(float damage, Vector3 /*hitPosition*/, Vector3 force) {
    Ref<HitReceiver> self(this);
    SendMessageUpwards("ApplyDamage", damageRatio * damage);
    // the message may have killed the body, which turns this bone loose, or removed it
    if (!self) return;
    if (rb && !rb->isKinematic()) rb->AddForce(force, ForceMode::Force);
}

} // namespace game
