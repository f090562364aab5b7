#include "engine/physics/components/physics_system.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace eng {

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<phys::PhysicsWorld>()) {}
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Of(Engine& engine) {
  if (PhysicsSystem* p = engine.GetModule<PhysicsSystem>()) return *p;
  PhysicsSystem* made = engine.AddModule(std::make_unique<PhysicsSystem>());
  made->engine_ = &engine;
  return *made;
}

Collider* PhysicsSystem::ResolveCollider(phys::ColliderId id, uint64_t userData) {
  if (!engine_) return ResolveComponent<Collider>(Unpack(userData));
  if (id.index >= resolved_.size()) resolved_.resize(id.index + 1);
  Resolved& r = resolved_[id.index];
  const uint64_t version = engine_->structureVersion();
  if (r.version != version || r.userData != userData) {
    r.collider = ResolveComponent<Collider>(Unpack(userData));
    r.userData = userData;
    r.version = version;
  }
  return r.collider;
}

void PhysicsSystem::Register(Rigidbody* rb) {
  if (std::find(bodies_.begin(), bodies_.end(), rb) == bodies_.end()) bodies_.push_back(rb);
}
void PhysicsSystem::Unregister(Rigidbody* rb) { bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end()); }
void PhysicsSystem::RegisterStatic(Collider* c) {
  if (std::find(statics_.begin(), statics_.end(), c) == statics_.end()) statics_.push_back(c);
  planStale_ = true;
}
void PhysicsSystem::UnregisterStatic(Collider* c) {
  statics_.erase(std::remove(statics_.begin(), statics_.end(), c), statics_.end());
  planStale_ = true;
}

void PhysicsSystem::PlanStatics(const Engine& engine) {
  staticPlan_.clear();
  staticRuns_.clear();
  for (Collider* c : statics_) {
    const Transform* t = &c->transform();
    const Transform* parent = t->parent();
    int32_t run = -1;
    if (parent) {
      if (staticRuns_.empty() || staticRuns_.back() != parent) staticRuns_.push_back(parent);
      run = static_cast<int32_t>(staticRuns_.size()) - 1;
    }
    staticPlan_.push_back(StaticEntry{c, t, run});
  }
  runStamps_.assign(staticRuns_.size(), 0);
  planVersion_ = engine.structureVersion();
  planStale_ = false;
}

void PhysicsSystem::SyncBeforeStep() {
  // Objects that game code moved since the last step are teleported there.
  for (Rigidbody* rb : bodies_) {
    if (!rb->isActiveAndEnabled() || rb->body_.IsNull()) continue;
    if (rb->movedKinematically_) world_->MoveKinematic(rb->body_, rb->kinematicTarget_);
    const uint64_t stamp = rb->transform().changeCount();
    if (stamp == rb->syncedStamp_) continue;
    const Transform& t = rb->transform();
    world_->SetPose(rb->body_, phys::Pose{t.position(), t.rotation()});
    rb->syncedStamp_ = stamp;
  }
  if (statics_.empty()) return;
  // Static colliders come in long runs under one parent (a fence, a field of
  // props): the newest stamp of the parent chain is taken once a run instead of
  // walking the chain for every collider, the same value as changeCount().
  const Engine& engine = statics_.front()->engine();
  if (planStale_ || planVersion_ != engine.structureVersion()) PlanStatics(engine);
  for (std::size_t r = 0; r < staticRuns_.size(); ++r) runStamps_[r] = staticRuns_[r]->changeCount();
  for (const StaticEntry& e : staticPlan_) {
    Collider* c = e.collider;
    const uint64_t own = e.transform->ownChangeStamp();
    const uint64_t stamp = e.run < 0 ? own : std::max(own, runStamps_[static_cast<std::size_t>(e.run)]);
    if (stamp == c->syncedStamp_) continue;
    if (c->ownBody_.IsNull() || !c->gameObject()->activeInHierarchy()) continue;
    const Transform& t = *e.transform;
    world_->SetPose(c->ownBody_, phys::Pose{t.position(), t.rotation()});
    c->syncedStamp_ = stamp;
  }
}

namespace {

bool SameBits(const phys::Pose& a, const phys::Pose& b) { return std::memcmp(&a, &b, sizeof(phys::Pose)) == 0; }

// No other body and no static collider below `rb`: nothing whose sync reads the
// stamps of `rb`'s transform. Inactive ones count too (activating one is no
// structure change).
bool NothingSyncedBelow(const Rigidbody& rb) {
  const auto below = [&rb](const GameObject& go, const auto& self) -> bool {
    for (const auto& c : go.components()) {
      if (auto* other = ComponentCast<Rigidbody>(c.get()); other && other != &rb) return false;
      if (auto* col = ComponentCast<Collider>(c.get()); col && col->attachedRigidbody() != &rb) return false;
    }
    for (const auto& child : go.children()) {
      if (!self(*child, self)) return false;
    }
    return true;
  };
  return below(*rb.gameObject(), below);
}

}  // namespace

void PhysicsSystem::SyncAfterStep() {
  for (Rigidbody* rb : bodies_) {
    if (!rb->isActiveAndEnabled() || rb->body_.IsNull()) continue;
    if (rb->isKinematic && !rb->movedKinematically_) continue;
    rb->movedKinematically_ = false;
    const phys::Pose p = world_->GetPose(rb->body_);
    Transform& t = rb->transform();
    // A body at rest (asleep, or held) keeps the pose this step wrote last time:
    // when nothing moved its transform or a parent since, writing it again gives
    // the transform the same values and only a new stamp, which nothing reads
    // unless a body or static collider sits below it.
    if (rb->written_ && t.changeCount() == rb->writtenStamp_ && SameBits(p, rb->writtenPose_)) {
      const uint64_t version = rb->engine().structureVersion();
      if (rb->leafVersion_ != version) {
        rb->leaf_ = NothingSyncedBelow(*rb);
        rb->leafVersion_ = version;
      }
      if (rb->leaf_) continue;
    }
    t.SetPositionAndRotation(p.position, p.rotation);
    rb->syncedStamp_ = t.changeCount();
    rb->writtenStamp_ = rb->syncedStamp_;
    rb->writtenPose_ = p;
    rb->written_ = true;
  }
}

void PhysicsSystem::FixedStep(float dt) {
  SyncBeforeStep();
  const phys::StepEvents& events = world_->Step(dt);
  SyncAfterStep();
  Dispatch(events);
}

namespace {

template <class T>
T* Resolve(uint64_t packed) {
  return ResolveComponent<T>(PhysicsSystem::Unpack(packed));
}

bool Live(const Collider* c) { return c && c->enabled() && c->gameObject()->activeInHierarchy(); }

unsigned CallsTaken(const GameObject& go) {
  unsigned calls = 0;
  for (const auto& c : go.components()) {
    if (c->Handles(kContactCallbacks)) {
      for (unsigned bit : {kTriggerEnter, kTriggerStay, kTriggerExit, kCollisionEnter}) {
        if (c->Handles(bit)) calls |= bit;
      }
    }
  }
  return calls;
}

}  // namespace

// Whether a trigger call for `c` would reach any component: those of its own
// object and of its body's object, as DeliverTrigger sends them. What they take
// changes only with the structure (components added or destroyed) or the body.
bool PhysicsSystem::Heard(Collider& c, unsigned callback) {
  const uint64_t version = c.engine().structureVersion();
  if (c.heardVersion_ != version || !(c.heardBody_ == c.attached_.id())) {
    const GameObject* own = c.gameObject();
    unsigned calls = CallsTaken(*own);
    if (const Rigidbody* rb = c.attachedRigidbody(); rb && rb->gameObject() != own) calls |= CallsTaken(*rb->gameObject());
    c.heard_ = calls;
    c.heardVersion_ = version;
    c.heardBody_ = c.attached_.id();
  }
  return (c.heard_ & callback) != 0;
}

void PhysicsSystem::Send(GameObject* go, phys::ContactPhase phase, Collider& other) {
  if (!go || !go->activeInHierarchy()) return;
  // Over ids: a handler may add or destroy components. Objects carry a few
  // components, so the ids fit on the stack and a step allocates nothing.
  // While the engine's structure version stands, nothing was added or destroyed
  // and the components are where they were: no need to look them up again.
  struct Target {
    Component* ptr;
    ObjectId id;
  };
  constexpr std::size_t kInline = 16;
  std::array<Target, kInline> inlineTargets;
  std::vector<Target> moreTargets;
  const std::size_t n = go->components().size();
  Target* targets = inlineTargets.data();
  if (n > kInline) {
    moreTargets.resize(n);
    targets = moreTargets.data();
  }
  const unsigned wanted = phase == phys::ContactPhase::Enter  ? kTriggerEnter
                         : phase == phys::ContactPhase::Stay ? kTriggerStay
                                                             : kTriggerExit;
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Only those that take the call: the rest would run the empty default.
    Component* c = go->components()[i].get();
    if (c->Handles(wanted)) targets[count++] = Target{c, c->id()};
  }
  const Engine& engine = go->engine();
  const uint64_t version = engine.structureVersion();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = engine.structureVersion() == version ? targets[i].ptr : ResolveComponent<Component>(targets[i].id);
    if (!c || !c->enabled()) continue;
    Engine& e = c->engine();
    switch (phase) {
      case phys::ContactPhase::Enter: e.Guarded(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); }); break;
      case phys::ContactPhase::Stay: e.Guarded(c, "OnTriggerStay", [&] { c->OnTriggerStay(other); }); break;
      case phys::ContactPhase::Exit: e.Guarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(other); }); break;
    }
  }
}

bool PhysicsSystem::DeliverTrigger(phys::ContactPhase phase, Collider& trigger, Collider& other) {
  if (!Live(&trigger) || !Live(&other)) return false;
  if (phase == phys::ContactPhase::Enter) ++triggerEnters_;
  if (phase == phys::ContactPhase::Exit) ++triggerExits_;
  const ObjectId otherId = other.id();
  const ObjectId triggerId = trigger.id();
  const Engine& engine = trigger.engine();
  const uint64_t version = engine.structureVersion();
  // Each side hears of the other; a collider on a child of a body also tells
  // the body's object, as the physics would. A handler may destroy either
  // collider: once anything was added or destroyed they are looked up again.
  auto sendSide = [&](Collider* knownSelf, ObjectId selfId, Collider* knownPeer, ObjectId peerId) {
    const bool standing = engine.structureVersion() == version;
    auto* self = standing ? knownSelf : ResolveComponent<Collider>(selfId);
    auto* peer = standing ? knownPeer : ResolveComponent<Collider>(peerId);
    if (!self || !peer) return;
    GameObject* own = self->gameObject();
    Send(own, phase, *peer);
    if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != own) {
      Send(rb->gameObject(), phase, *peer);
    }
  };
  sendSide(&trigger, triggerId, &other, otherId);
  sendSide(&other, otherId, &trigger, triggerId);
  return true;
}

void PhysicsSystem::Dispatch(const phys::StepEvents& events) {
  // Copy: handlers may change the world, which refills the event lists.
  triggerScratch_.assign(events.triggers.begin(), events.triggers.end());
  collisionScratch_.assign(events.collisions.begin(), events.collisions.end());
  for (const phys::TriggerEvent& ev : triggerScratch_) {
    auto* trigger = ResolveCollider(ev.trigger, ev.triggerUserData);
    auto* other = ResolveCollider(ev.other, ev.otherUserData);
    if (!trigger || !other) continue;
    // Most pairs stay overlapping step after step (zones, a vehicle's own wheel
    // triggers) and nothing on either side takes the call: nothing to deliver.
    // Stays are not counted, so skipping them changes nothing.
    if (ev.phase == phys::ContactPhase::Stay && !Heard(*trigger, kTriggerStay) && !Heard(*other, kTriggerStay)) continue;
    if (ev.phase == phys::ContactPhase::Exit) {
      // A collider switched off or destroyed still lets the other side know.
      ++triggerExits_;
      for (auto [self, peer] : {std::pair{trigger, other}, std::pair{other, trigger}}) {
        GameObject* own = self->gameObject();
        Send(own, ev.phase, *peer);
        if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != own) Send(rb->gameObject(), ev.phase, *peer);
      }
      continue;
    }
    DeliverTrigger(ev.phase, *trigger, *other);
  }
  for (const phys::CollisionEvent& ev : collisionScratch_) {
    auto* a = Resolve<Collider>(ev.userDataA);
    auto* b = Resolve<Collider>(ev.userDataB);
    if (!a || !b) continue;
    for (auto [self, peer, sign] : {std::tuple{a, b, 1.f}, std::tuple{b, a, -1.f}}) {
      Collision col;
      col.collider = peer;
      col.gameObject = peer->gameObject();
      col.rigidbody = peer->attachedRigidbody();
      col.relativeVelocity = ev.relativeVelocity * sign;
      col.point = ev.point;
      GameObject* own = self->attachedRigidbody() ? self->attachedRigidbody()->gameObject() : self->gameObject();
      if (!own->activeInHierarchy()) continue;
      // By id: a handler may add or destroy components. The ids sit at the end of a
      // kept list (by index, as a handler could reach here again) so nothing is allocated.
      const std::size_t mark = targetScratch_.size();
      for (const auto& c : own->components()) {
        if (c->Handles(kCollisionEnter)) targetScratch_.push_back(c->id());
      }
      for (std::size_t i = mark; i < targetScratch_.size(); ++i) {
        auto* c = ResolveComponent<Component>(targetScratch_[i]);
        if (c && c->enabled()) c->engine().Guarded(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(col); });
      }
      targetScratch_.resize(mark);
    }
  }
}

}  // namespace eng
