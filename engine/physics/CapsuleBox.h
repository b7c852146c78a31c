#pragma once
// Internal to engine/physics: contacts between a capsule and a box, worked out exactly
// rather than by Bullet's general convex search. A standing body's capsule on a road
// slab is the commonest pair of a crowded stage, and the general search finds one
// point a step, which a capsule lying on its side rocks about; this finds each end's
// contact and the one between them where the body lies across an edge.

class btCollisionDispatcher;

namespace engine::physics_detail {

/// makes the dispatcher use the exact capsule–box contacts for both orders of the pair
void UseCapsuleBoxContacts(btCollisionDispatcher& dispatcher);

} // namespace engine::physics_detail
