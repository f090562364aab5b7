// Turns the contact manifolds of one step into de-duplicated trigger and
// collision events.
//
// Bullet keeps one manifold per pair of collision objects (per child pair for
// compounds) and may keep reporting a pair after its shapes separate, until
// its bounds stop overlapping; a pair only counts while a contact point is at
// or below zero distance. A solid pair that already touches keeps touching as
// long as any point remains within the contact margin, so a resting body does
// not flicker in and out at zero distance and re-enter every few steps.
#include <algorithm>

#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/overlap.h"
#include "engine/physics/internal/world_impl.h"

namespace eng::phys::internal {
namespace {

// Triggers and solid touches both carry a key, so these work on either. SameKey is only useful on
// a list already sorted by key, because std::unique compares neighbours.
constexpr auto ByKey = [](const auto& a, const auto& b) { return a.key < b.key; };
constexpr auto SameKey = [](const auto& a, const auto& b) { return a.key == b.key; };

// Returns the squared distance, which is enough for comparing candidates. A point 3 outside on x
// and 4 outside on y gives 25, and a point inside the box gives 0.
float DistanceToBox(const btVector3& p, const btVector3& mn, const btVector3& mx) {
  const btVector3 clamped(std::clamp(p.x(), mn.x(), mx.x()), std::clamp(p.y(), mn.y(), mx.y()),
                          std::clamp(p.z(), mn.z(), mx.z()));
  return (p - clamped).length2();
}

// Velocity of the body's material at a world point: linear plus angular cross arm. It reads the
// stored preLinear and preAngular rather than the body's current velocities, which the solver has
// already changed once contacts are resolved.
btVector3 VelocityAt(const BodyRec& b, const btVector3& point) {
  if (b.motion == Motion::Static) return {0, 0, 0};
  const btVector3 arm = point - b.rb->getCenterOfMassPosition();
  return b.preLinear + b.preAngular.cross(arm);
}

}  // namespace

// Maps a contact on a body to the slot of the solid collider that made it. It returns kNoSlot only
// when the body has no solid colliders, and callers must check for that before using the slot as
// an index.
uint32_t WorldImpl::SolidColliderAt(uint32_t slot, int partId, int index,
                                    const btVector3& point) const {
  const BodyRec& b = bodies[slot];
  if (b.solidChildren.empty()) return kNoSlot;
  if (b.solidChildren.size() == 1) return b.solidChildren[0];
  // Compounds tag contacts with the child index; a triangle-mesh child
  // overwrites it with its triangle, so pick the mesh child nearest the point.
  if (partId < 0) {
    // solidChildren must be in the same order as the compound's children for this lookup to hold.
    // An index outside the list falls back to the first collider.
    if (index >= 0 && static_cast<size_t>(index) < b.solidChildren.size()) {
      return b.solidChildren[static_cast<size_t>(index)];
    }
    return b.solidChildren[0];
  }
  uint32_t best = b.solidChildren[0];
  float bestDistance = BT_LARGE_FLOAT;
  for (uint32_t c : b.solidChildren) {
    const ColliderRec& col = colliders[c];
    // Only a mesh can have set a part id, so other children are not candidates. Nearness is
    // measured to each mesh's world bounds, not its triangles; on a tie the earlier child stays.
    if (!col.built.isMesh) continue;
    btVector3 mn, mx;
    col.built.shape->getAabb(b.rb->getWorldTransform() * col.local, mn, mx);
    const float d = DistanceToBox(point, mn, mx);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

SimDispatcher::SimDispatcher(WorldImpl& w, btCollisionConfiguration* config)
    : btCollisionDispatcher(config), owner(w) {
  // Every overlapping broadphase pair now passes through NearCallback, which reaches the world
  // through the owner reference.
  setNearCallback(&WorldImpl::NearCallback);
}

void WorldImpl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // A user index 2 of 0 or more marks a sensor. When the direct test has dealt with the pair,
  // returning here skips Bullet's narrow phase, so no contact points are generated for it. Solid
  // pairs go straight to the default callback, as they need contacts for the solver.
  if ((a->getUserIndex2() >= 0 || b->getUserIndex2() >= 0) &&
      static_cast<SimDispatcher&>(dispatcher).owner.TestSimpleTriggerPair(a, b)) {
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The result says whether the pair was dealt with here, not whether it overlaps. True with no
// overlap is the normal outcome for shapes that are merely near each other; false sends the pair
// on to Bullet.
bool WorldImpl::TestSimpleTriggerPair(const btCollisionObject* a, const btCollisionObject* b) {
  const btCollisionShape* sa = a->getCollisionShape();
  const btCollisionShape* sb = b->getCollisionShape();
  auto simple = [](const btCollisionShape* s) {
    if (IsSimpleShape(s)) return true;
    if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* compound = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      if (!IsSimpleShape(compound->getChildShape(i))) return false;
    }
    return true;
  };
  // One complex child is enough to hand the whole pair to Bullet, so a pair is never tested partly
  // here and partly through manifolds.
  if (!simple(sa) || !simple(sb)) return false;
  // Same rule as Bullet's: two resting objects are not re-tested (their pair
  // keeps its state, see CollectEvents).
  if (!dispatcher->needsCollision(a, b)) return true;

  const uint32_t b0 = static_cast<uint32_t>(a->getUserIndex());
  const uint32_t b1 = static_cast<uint32_t>(b->getUserIndex());
  const bool sensor0 = a->getUserIndex2() >= 0;
  const bool sensor1 = b->getUserIndex2() >= 0;
  // Sensors are never compounds; a solid side may be.
  auto forEachPart = [&](const btCollisionObject* obj, const btCollisionShape* s, uint32_t body,
                         bool sensor, auto&& fn) {
    // A lone shape is one part. For a sensor the collider slot is stored on the object itself; for
    // a solid it is the body's first solid child, or kNoSlot, which the overlap test below skips.
    if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
      const uint32_t c = sensor ? static_cast<uint32_t>(obj->getUserIndex2())
                                : (bodies[body].solidChildren.empty() ? kNoSlot : bodies[body].solidChildren[0]);
      fn(c, s, obj->getWorldTransform());
      return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(s);
    const std::vector<uint32_t>& children = bodies[body].solidChildren;
    // Child i of the compound is taken to be solidChildren[i]. The second bound stops the loop if
    // the list is shorter than the compound.
    for (int i = 0; i < compound->getNumChildShapes() && static_cast<size_t>(i) < children.size(); ++i) {
      fn(children[static_cast<size_t>(i)], compound->getChildShape(i),
         obj->getWorldTransform() * compound->getChildTransform(i));
    }
  };
  // Tests each part of one side against each part of the other. A compound of three boxes against
  // one sensor takes three tests and can yield three trigger pairs, one per solid collider.
  forEachPart(a, sa, b0, sensor0, [&](uint32_t c0, const btCollisionShape* s0, const btTransform& t0) {
    forEachPart(b, sb, b1, sensor1, [&](uint32_t c1, const btCollisionShape* s1, const btTransform& t1) {
      if (c0 != kNoSlot && c1 != kNoSlot && SimpleShapesOverlap(s0, t0, s1, t1)) {
        AddTriggerPair(c0, b0, sensor0, c1, b1, sensor1);
      }
    });
  });
  return true;
}

// Puts the pair into one fixed order, so the same two colliders give the same key whichever way
// round they arrive. At least one side must be a sensor. If a solid comes first and a sensor
// second, the sides are exchanged; two sensors with keys 9 and 5 are stored with 5 as the trigger.
void WorldImpl::AddTriggerPair(uint32_t c0, uint32_t b0, bool sensor0, uint32_t c1, uint32_t b1,
                               bool sensor1) {
  const ColliderId id0 = IdOfCollider(c0);
  const ColliderId id1 = IdOfCollider(c1);
  // Trigger side: the sensor; with two sensors, the lower id.
  const bool firstIsTrigger = !sensor1 || (sensor0 && KeyOf(id0) < KeyOf(id1));
  TriggerPair pair;
  pair.trigger = firstIsTrigger ? id0 : id1;
  pair.other = firstIsTrigger ? id1 : id0;
  pair.triggerBody = IdOfBody(firstIsTrigger ? b0 : b1);
  pair.otherBody = IdOfBody(firstIsTrigger ? b1 : b0);
  pair.triggerUserData = colliders[pair.trigger.index].userData;
  pair.otherUserData = colliders[pair.other.index].userData;
  pair.key = {KeyOf(pair.trigger), KeyOf(pair.other)};
  scratchTriggers.push_back(pair);
}

// scratchTriggers already holds the pairs the near callback resolved.
void WorldImpl::CollectEvents() {
  // Works in two stages: the manifolds are first reduced to keyed pairs, then the sorted pairs are
  // compared with those kept from the previous step. That comparison is what tells enter, stay and
  // exit apart.
  scratchTouches.clear();

  const int manifoldCount = dispatcher->getNumManifolds();
  for (int m = 0; m < manifoldCount; ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const int points = manifold->getNumContacts();
    if (points == 0) continue;
    // Distance is negative when shapes penetrate, so the deepest point is the one with the
    // smallest distance. It alone decides whether the pair touches and supplies the point and
    // normal.
    int deepest = 0;
    for (int p = 1; p < points; ++p) {
      if (manifold->getContactPoint(p).getDistance() <
          manifold->getContactPoint(deepest).getDistance()) {
        deepest = p;
      }
    }
    const btManifoldPoint& pt = manifold->getContactPoint(deepest);
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    const int body0 = o0->getUserIndex();
    const int body1 = o1->getUserIndex();
    // A negative user index means no body record belongs to the object; cast to unsigned it would
    // index far outside bodies.
    if (body0 < 0 || body1 < 0) continue;
    const int sensor0 = o0->getUserIndex2();
    const int sensor1 = o1->getUserIndex2();
    const uint32_t b0 = static_cast<uint32_t>(body0);
    const uint32_t b1 = static_cast<uint32_t>(body1);

    if (sensor0 >= 0 || sensor1 >= 0) {
      // If even the deepest point is above zero, the shapes are near but apart.
      if (pt.getDistance() > 0.0f) continue;
      const uint32_t c0 = sensor0 >= 0 ? static_cast<uint32_t>(sensor0)
                                       : SolidColliderAt(b0, pt.m_partId0, pt.m_index0,
                                                         pt.getPositionWorldOnA());
      const uint32_t c1 = sensor1 >= 0 ? static_cast<uint32_t>(sensor1)
                                       : SolidColliderAt(b1, pt.m_partId1, pt.m_index1,
                                                         pt.getPositionWorldOnB());
      if (c0 == kNoSlot || c1 == kNoSlot) continue;
      AddTriggerPair(c0, b0, sensor0 >= 0, c1, b1, sensor1 >= 0);
      continue;
    }

    const uint32_t c0 = SolidColliderAt(b0, pt.m_partId0, pt.m_index0, pt.getPositionWorldOnA());
    const uint32_t c1 = SolidColliderAt(b1, pt.m_partId1, pt.m_index1, pt.getPositionWorldOnB());
    if (c0 == kNoSlot || c1 == kNoSlot) continue;
    ColliderId id0 = IdOfCollider(c0);
    ColliderId id1 = IdOfCollider(c1);
    // Ordering the sides by key makes the pair comparable between steps, since Bullet may report
    // either object first. Everything that depends on the side has to follow the swap, including
    // the signs of the normal and the relative velocity.
    const bool swap = KeyOf(id1) < KeyOf(id0);
    TouchPair t;
    // Points above zero are still recorded, because they can keep an existing touch alive. Only a
    // deep one can start a touch.
    t.deep = pt.getDistance() <= 0.0f;
    t.a = swap ? id1 : id0;
    t.b = swap ? id0 : id1;
    t.bodyA = IdOfBody(swap ? b1 : b0);
    t.bodyB = IdOfBody(swap ? b0 : b1);
    t.key = {KeyOf(t.a), KeyOf(t.b)};
    // Bullet's normal points from body1 towards body0.
    const btVector3 point = pt.getPositionWorldOnB();
    t.point = point;
    t.normal = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
    // Velocity of body 0 minus that of body 1. After the sign change for a swap it reads as the
    // velocity of a relative to b, matching a normal that points from b towards a.
    const btVector3 relative = VelocityAt(bodies[b0], point) - VelocityAt(bodies[b1], point);
    t.relVelocity = swap ? -relative : relative;
    scratchTouches.push_back(t);
  }

  // --- triggers ---
  std::sort(scratchTriggers.begin(), scratchTriggers.end(), ByKey);
  // A mesh or compound can produce several manifolds for the same two colliders, which would
  // otherwise raise the same event more than once.
  scratchTriggers.erase(std::unique(scratchTriggers.begin(), scratchTriggers.end(), SameKey),
                        scratchTriggers.end());
  auto makeEvent = [](ContactPhase phase, const TriggerPair& p) {
    return TriggerEvent{phase,       p.trigger,         p.other,         p.triggerBody,
                        p.otherBody, p.triggerUserData, p.otherUserData};
  };
  // A pair between two resting objects is not re-tested by Bullet, so it
  // keeps the state it had rather than reading as an exit.
  auto objectOf = [&](ColliderId id) -> const btCollisionObject* {
    const ColliderRec* c = FindCollider(id, nullptr);
    // A collider that is gone or disabled yields null, so its pair does not count as asleep and
    // can end with an exit.
    if (!c || !c->enabled) return nullptr;
    return c->trigger ? c->sensor.get() : bodies[c->body].rb.get();
  };
  auto asleep = [&](const TriggerPair& p) {
    const btCollisionObject* t = objectOf(p.trigger);
    const btCollisionObject* o = objectOf(p.other);
    return t && o && !t->isActive() && !o->isActive();
  };

  std::vector<TriggerEvent>& out = events.triggers;
  // Exits queued before this call are sent with this step's events, then the queue is emptied so
  // that they go out once.
  for (const TriggerPair& p : pendingExits) out.push_back(makeEvent(ContactPhase::Exit, p));
  pendingExits.clear();
  nextPairs.clear();
  enterEvents.clear();
  stayEvents.clear();
  size_t oi = 0, ni = 0;
  // Walks two lists sorted by key side by side. With old keys 1 and 3 and new keys 2 and 3, key 1
  // exits unless asleep, 2 enters and 3 stays. Pairs are added to nextPairs in key order, so it is
  // already sorted for the next step.
  while (oi < triggerPairs.size() || ni < scratchTriggers.size()) {
    const bool oldOnly = ni == scratchTriggers.size() ||
                         (oi < triggerPairs.size() && triggerPairs[oi].key < scratchTriggers[ni].key);
    const bool newOnly = !oldOnly && (oi == triggerPairs.size() ||
                                      scratchTriggers[ni].key < triggerPairs[oi].key);
    if (oldOnly) {
      const TriggerPair& old = triggerPairs[oi++];
      if (asleep(old)) {
        // The sleeping pair must be carried over; otherwise it would be reported as a new enter
        // once one of the objects wakes.
        nextPairs.push_back(old);
        stayEvents.push_back(makeEvent(ContactPhase::Stay, old));
      } else {
        out.push_back(makeEvent(ContactPhase::Exit, old));
      }
    } else if (newOnly) {
      nextPairs.push_back(scratchTriggers[ni]);
      enterEvents.push_back(makeEvent(ContactPhase::Enter, scratchTriggers[ni++]));
    } else {
      nextPairs.push_back(scratchTriggers[ni]);
      stayEvents.push_back(makeEvent(ContactPhase::Stay, scratchTriggers[ni++]));
      ++oi;
    }
  }
  // Queued exits were placed ahead of those found by the merge, so the list needs sorting by key.
  // Enters and stays are appended afterwards, already in order, which puts exits before enters and
  // enters before stays.
  std::sort(out.begin(), out.end(), [](const TriggerEvent& a, const TriggerEvent& b) {
    const PairKey ka{KeyOf(a.trigger), KeyOf(a.other)};
    const PairKey kb{KeyOf(b.trigger), KeyOf(b.other)};
    return ka < kb;
  });
  out.insert(out.end(), enterEvents.begin(), enterEvents.end());
  out.insert(out.end(), stayEvents.begin(), stayEvents.end());
  triggerPairs.swap(nextPairs);

  // --- solid contacts ---
  std::sort(scratchTouches.begin(), scratchTouches.end(),
            [](const TouchPair& a, const TouchPair& b) {
              if (a.key != b.key) return a.key < b.key;
              return a.deep && !b.deep;  // keep the penetrating entry of a key
            });
  scratchTouches.erase(std::unique(scratchTouches.begin(), scratchTouches.end(), SameKey),
                       scratchTouches.end());
  nextTouching.clear();
  size_t ti = 0;
  // Both lists are sorted by key, so ti only moves forward. Pairs that were touching but have no
  // contact point now are not carried over, and no event is raised for that.
  for (const TouchPair& t : scratchTouches) {
    while (ti < touching.size() && touching[ti].key < t.key) ++ti;
    const bool wasTouching = ti < touching.size() && touching[ti].key == t.key;
    // A known pair is kept at any distance without a new event. For example, a new pair at 0.01 is
    // ignored, at -0.001 it raises an event, and back at 0.01 it still counts as touching.
    if (wasTouching) {
      nextTouching.push_back(t);
    } else if (t.deep) {
      nextTouching.push_back(t);
      CollisionEvent e;
      e.a = t.a;
      e.b = t.b;
      e.bodyA = t.bodyA;
      e.bodyB = t.bodyB;
      e.userDataA = colliders[t.a.index].userData;
      e.userDataB = colliders[t.b.index].userData;
      e.point = ToGlm(t.point);
      e.normal = ToGlm(t.normal);
      e.relativeVelocity = ToGlm(t.relVelocity);
      events.collisions.push_back(e);
    }
  }
  // The new list becomes the reference for the next step, and the old one's storage is reused.
  touching.swap(nextTouching);
}

}  // namespace eng::phys::internal
