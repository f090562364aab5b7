#pragma once
// Base of every behaviour attached to a scene object. The engine drives the
// lifecycle (see FRAME_ORDER.md beside this file):
//   Awake      once, when its object is first active in the scene
//   OnEnable   every time it becomes enabled and active
//   Start      once, before its first frame, after every Awake of the same load
//   FixedUpdate / Update / LateUpdate
//   OnDisable, OnDestroy
// plus trigger, collision and application notifications.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/type_info.h"

namespace eng {

class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const { return gameObject_->transform(); }
  Engine& engine() const { return gameObject_->engine(); }
  const std::string& name() const { return gameObject_->name(); }
  bool CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }
  bool awoken() const { return awoken_; }
  // Whether its type overrides any of these callbacks (Callback bits, type_info.h).
  bool Handles(unsigned callbacks) const { return (callbacks_ & callbacks) != 0; }
  bool started() const { return started_; }

  virtual const TypeInfo& type() const = 0;
  Component* AsComponent() noexcept final { return this; }

  // Engine callbacks. Public so the engine can see which a type overrides;
  // game code does not call them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Timed routines owned by this component.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();
  bool IsRunning(RoutineHandle handle) const;

  // Delayed calls of a bound operation (no argument) by name, on scaled time.
  void Invoke(std::string_view operation, float delay);
  void InvokeRepeating(std::string_view operation, float delay, float repeatRate);
  void CancelInvoke(std::string_view operation);
  void CancelInvoke();
  bool IsInvoking(std::string_view operation) const;

 private:
  friend class Engine;
  friend class GameObject;
  friend class RoutineScheduler;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // between OnEnable and OnDisable
  bool destroyPending_ = false;
  bool startQueued_ = false;
  unsigned callbacks_ = 0;
  uint64_t creationOrder_ = 0;
  int listSlot_[3] = {-1, -1, -1};  // position in the update / fixed / late lists
  // Scheduler slots of running routines, the first few in place: a component
  // that runs a routine or two (a coin's effect) allocates nothing for them.
  class RoutineSlots {
   public:
    std::size_t size() const { return n_; }
    uint32_t& operator[](std::size_t i) { return i < kInPlace ? inPlace_[i] : more_[i - kInPlace]; }
    void push_back(uint32_t slot) {
      if (n_ < kInPlace) {
        inPlace_[n_] = slot;
      } else {
        more_.push_back(slot);
      }
      ++n_;
    }
    void pop_back() {
      if (n_ > kInPlace) more_.pop_back();
      --n_;
    }

   private:
    static constexpr std::size_t kInPlace = 4;
    uint32_t inPlace_[kInPlace] = {};
    std::size_t n_ = 0;
    std::vector<uint32_t> more_;
  };
  RoutineSlots routines_;
};

}  // namespace eng

#include "engine/core/type_builder.h"
