#pragma once
// Plain data shared by the physics world, its events and its queries. Nothing
// here depends on Bullet: game code and components only ever see these types.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace eng::phys {

// Handles are an index plus a generation. Generation 0 never names anything, so
// a default-constructed handle is null, and a destroyed object's handle stops
// matching as soon as its slot is reused or freed.
struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsNull() const { return generation == 0; }
  friend bool operator==(BodyId, BodyId) = default;
};
struct ColliderId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsNull() const { return generation == 0; }
  friend bool operator==(ColliderId, ColliderId) = default;
};
struct JointId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsNull() const { return generation == 0; }
  friend bool operator==(JointId, JointId) = default;
};
struct VehicleId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsNull() const { return generation == 0; }
  friend bool operator==(VehicleId, VehicleId) = default;
};

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, ConvexHull, TriangleMesh };

// Sizes are final world sizes: the caller folds any object scale in.
struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  glm::vec3 halfExtents{0.5f};     // Box
  float radius = 0.5f;             // Sphere, Capsule
  float cylinderHeight = 1.0f;     // Capsule: distance between the cap centres, along local Y
  std::vector<glm::vec3> vertices; // ConvexHull, TriangleMesh
  std::vector<uint32_t> indices;   // TriangleMesh: three per triangle

  static ShapeDesc Box(glm::vec3 halfExtents);
  static ShapeDesc Sphere(float radius);
  static ShapeDesc Capsule(float radius, float cylinderHeight);
  static ShapeDesc ConvexHull(std::vector<glm::vec3> points);
  // Triangle meshes collide only on static and kinematic bodies; on a dynamic
  // body the convex hull of the same vertices stands in (with a warning).
  static ShapeDesc TriangleMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
};

struct ColliderDesc {
  ShapeDesc shape;
  Pose localPose;            // relative to the body's pose
  bool isTrigger = false;
  bool enabled = true;
  // A trigger normally ignores static colliders (the ground, props). Set this on
  // a trigger carried by a moving body that must report them too.
  bool triggerSeesStatic = false;
  uint64_t userData = 0;
};

// Axis locks, in world axes, combinable with |.
namespace freeze {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kPositionX = 1 << 0;
inline constexpr uint8_t kPositionY = 1 << 1;
inline constexpr uint8_t kPositionZ = 1 << 2;
inline constexpr uint8_t kRotationX = 1 << 3;
inline constexpr uint8_t kRotationY = 1 << 4;
inline constexpr uint8_t kRotationZ = 1 << 5;
inline constexpr uint8_t kPosition = kPositionX | kPositionY | kPositionZ;
inline constexpr uint8_t kRotation = kRotationX | kRotationY | kRotationZ;
inline constexpr uint8_t kAll = kPosition | kRotation;
}  // namespace freeze

inline constexpr uint32_t kAllLayers = 0xffffffffu;

inline float DampingFromDrag(float drag) { return drag > 0.0f ? 1.0f - std::exp(-drag) : 0.0f; }

struct BodyDesc {
  Pose pose;
  float mass = 0.0f;          // 0 = static
  bool kinematic = false;     // held in place, moved only through its pose
  bool enabled = true;
  bool useGravity = true;
  bool neverSleep = false;
  // Share of velocity lost per second, 0..1: v *= (1 - damping)^dt. A
  // drag coefficient D in 1/s, as PhysX and Unity use it, is DampingFromDrag(D).
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  float friction = 0.5f;
  float restitution = 0.0f;
  uint8_t freeze = freeze::kNone;
  uint8_t layer = 0;              // 0..31
  uint32_t collidesWith = kAllLayers;  // layers this body pairs with (both sides must agree)
  uint64_t userData = 0;
};

enum class ForceMode : uint8_t {
  Force,           // newtons, spread over the next step
  Acceleration,    // m/s², spread over the next step, mass ignored
  Impulse,         // N·s, applied at once
  VelocityChange,  // m/s, applied at once, mass ignored
};

enum class AxisMotion : uint8_t { Locked, Limited, Free };

struct JointAxis {
  AxisMotion motion = AxisMotion::Locked;
  float lower = 0.0f;  // metres (linear) or radians (angular), for Limited
  float upper = 0.0f;
};

// A 6-DoF joint. Axes 0..2 are linear X, Y, Z and 3..5 angular X, Y, Z, in
// the joint frame; limits are how far `body`'s frame may move from (or turn
// about) its anchor on the connected body or the world.
struct JointDesc {
  BodyId body;
  BodyId connected;          // null = the world
  Pose frameInBody;
  // The same anchor in the connected body's space (world space with no body).
  Pose frameInConnected;
  // Take frameInConnected from the bodies' current poses instead, so the joint
  // starts satisfied wherever the bodies are.
  bool autoConnectedFrame = false;
  bool collideConnected = false;
  std::array<JointAxis, 6> axes{};
};

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

// One (trigger collider, other collider) pair. When both colliders are
// triggers the pair is reported once, with the lower id as `trigger`.
struct TriggerEvent {
  ContactPhase phase = ContactPhase::Enter;
  ColliderId trigger;
  ColliderId other;
  BodyId triggerBody;
  BodyId otherBody;
  uint64_t triggerUserData = 0;
  uint64_t otherUserData = 0;
};

// Two solid colliders that started touching this step; `a` has the lower id.
struct CollisionEvent {
  ColliderId a;
  ColliderId b;
  BodyId bodyA;
  BodyId bodyB;
  uint64_t userDataA = 0;
  uint64_t userDataB = 0;
  glm::vec3 point{0.0f};             // world space
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // from b towards a
  glm::vec3 relativeVelocity{0.0f};  // a minus b at the point, before the step
};

struct StepEvents {
  // Exits first, then enters, then stays; each group ordered by collider ids.
  std::vector<TriggerEvent> triggers;
  std::vector<CollisionEvent> collisions;
};

struct RaycastHit {
  BodyId body;
  ColliderId collider;
  uint64_t colliderUserData = 0;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

struct WorldSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  int solverIterations = 10;
};

// Counters for benchmarks and debugging.
struct WorldStats {
  int bodies = 0;
  int colliders = 0;
  int collisionObjects = 0;   // Bullet objects currently in the world
  int broadphasePairs = 0;
  int manifolds = 0;
  int triggerPairs = 0;
  int touchingPairs = 0;
};

}  // namespace eng::phys
