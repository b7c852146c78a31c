#pragma once
// Internal to engine/physics: how the world drives the vehicles it knows.

namespace engine {
class PhysicsWorld;
class Rigidbody;
class VehicleController;

namespace physics_detail {
void VehiclePreStep(PhysicsWorld& world, VehicleController* v, float dt);
void VehiclePostStep(PhysicsWorld& world, VehicleController* v, float dt);
/// drops the Bullet vehicle (it is rebuilt when the controller next steps)
void DetachVehicle(PhysicsWorld& world, VehicleController* v);
/// the rigid body `rb` leaves the world
void BodyGone(PhysicsWorld& world, VehicleController* v, Rigidbody* rb);
} // namespace physics_detail
} // namespace engine
