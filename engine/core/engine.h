#pragma once
// The engine: owns the scene objects, the clock, routines, delayed calls,
// scenes, the preference store and the application services, and runs
// frames in the order written down in FRAME_ORDER.md.
#include <cassert>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scenes.h"
#include "engine/core/type_info.h"
#include "engine/prefs/pref_store.h"

namespace eng {

// Engine parts that hook into the frame (physics, audio, UI, tweens...).
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  // Simulation of one fixed step, after the components' per-step calls.
  virtual void FixedStep(float /*dt*/) {}
  // Once a frame after the late per-frame calls, before rendering.
  virtual void FrameUpdate(double /*realDt*/) {}
  // Before the objects of the outgoing scene are destroyed / after the new
  // scene has started.
  virtual void BeforeSceneUnload() {}
  virtual void AfterSceneLoad() {}
};

struct EngineConfig {
  std::filesystem::path dataDir;  // empty: preferences kept in memory only
  uint64_t seed = 0;              // 0: seeded from the clock
  bool quietStderr = false;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that game code's static helpers use (the newest one alive).
  static Engine& Current();
  static Engine* CurrentOrNull();

  // --- Objects -------------------------------------------------------------
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Takes effect at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Carries out the pending destroys now, as the end of a frame would. For tools
  // and scenario scripts between frames; refused (false) while a frame, a build
  // or a callback pass is running.
  bool DestroyPendingNow();
  // Keeps the object's whole tree across scene loads (root objects only).
  void DontDestroyOnLoad(GameObject* object);

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // Active objects only, in scene order.
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // A root by name, then children by name ("Canvas/PausePanel"); inactive
  // objects are found too.
  GameObject* FindByPath(std::string_view path) const;
  // Depth-first over every object in scene order.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // Fills `out` (cleared first), so a caller that keeps the vector allocates nothing.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  // Components whose type is (or derives from) `typeName`, in scene order.
  std::vector<Component*> FindComponentsByTypeName(std::string_view typeName, bool includeInactive) const;

  // While a build scope is open, new components are not woken; closing the
  // outermost scope wakes them in creation order. Scene builders run inside
  // one, so every field is set before any Awake.
  class BuildScope {
   public:
    explicit BuildScope(Engine& e) : e_(&e) { ++e_->building_; }
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Engine* e_;
  };
  BuildScope Build() { return BuildScope(*this); }
  bool building() const { return building_ > 0; }

  // --- Frames --------------------------------------------------------------
  // One frame of `realDt` seconds; `render` runs at the render point.
  void Frame(double realDt, const std::function<void()>& render = {});
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  void SetTimeScale(float scale);

  // --- Services ------------------------------------------------------------
  Scenes& scenes() { return scenes_; }
  PrefStore& prefs() { return prefs_; }
  RoutineScheduler& routines() { return routines_; }
  DelayedCalls& delayedCalls() { return delayed_; }
  Application& app() { return app_; }
  std::mt19937_64& rng() { return rng_; }
  const std::filesystem::path& dataDir() const { return config_.dataDir; }

  template <class M>
  M* AddModule(std::unique_ptr<M> module);
  template <class M>
  M* GetModule() const;

  // Runs `fn`, logging and swallowing what it throws: one failing callback
  // must not stop the game.
  template <class F>
  void Guarded(const Object* who, const char* what, F&& fn) noexcept;

  // Lifecycle plumbing used by GameObject and Component.
  void OnComponentAdded(Component& c);
  void OnHierarchyActiveChanged(GameObject& go);
  void OnEnabledChanged(Component& c);

  std::size_t objectCount() const { return objectCount_; }
  // Raised whenever an object is created, destroyed, re-parented or reordered, or a
  // component added or destroyed: a cache of the scene's shape (the UI sync's list
  // of canvases and rectangles) is good while this stays the same.
  uint64_t structureVersion() const { return structureVersion_; }
  void StructureChanged() { ++structureVersion_; }
  // Checks the scene events of every component (targets and operation
  // names); each problem is logged. Run after every scene load.
  int ValidateSceneEvents() const;
  int sceneProblems() const { return sceneProblems_; }

 private:
  friend class GameObject;
  void Refresh(Component& c);
  void Deactivate(Component& c, bool stopRoutines);
  void RunPendingStarts();
  void RunList(int list);
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void CompactLists();
  void FlushDestroys();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void PerformSceneLoad();
  void LogFailure(const Object* who, const char* what, const char* message) noexcept;
  std::unique_ptr<GameObject> DetachOwned(GameObject* go);

  EngineConfig config_;
  Clock clock_;
  RoutineScheduler routines_;
  DelayedCalls delayed_;
  Scenes scenes_;
  PrefStore prefs_;
  Application app_;
  std::mt19937_64 rng_;

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::size_t objectCount_ = 0;
  uint64_t structureVersion_ = 0;
  uint64_t creationCounter_ = 0;
  int building_ = 0;
  bool inFrame_ = false;
  std::vector<ObjectId> buildQueue_;
  std::vector<ObjectId> pendingStarts_, startsProcessing_;
  std::vector<Component*> lists_[3];
  std::size_t holes_[3] = {0, 0, 0};
  int iterating_ = 0;
  std::vector<ObjectId> pendingDestroy_, destroyProcessing_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineModule>>> modules_;
  Engine* previous_ = nullptr;
  int sceneProblems_ = 0;
};

// ---------------------------------------------------------------------------

template <class F>
void Engine::Guarded(const Object* who, const char* what, F&& fn) noexcept {
  try {
    fn();
  } catch (const std::exception& e) {
    LogFailure(who, what, e.what());
  } catch (...) {
    LogFailure(who, what, "unknown exception");
  }
}

template <class M>
M* Engine::AddModule(std::unique_ptr<M> module) {
  M* raw = module.get();
  modules_.emplace_back(std::type_index(typeid(M)), std::move(module));
  return raw;
}

template <class M>
M* Engine::GetModule() const {
  for (const auto& [type, m] : modules_) {
    if (type == std::type_index(typeid(M))) return static_cast<M*>(m.get());
  }
  return nullptr;
}

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  std::function<bool(GameObject&)> visit = [&](GameObject& go) {
    if (!includeInactive && !go.activeInHierarchy()) return false;
    if (T* t = go.GetComponent<T>()) {
      found = t;
      return true;
    }
    for (const auto& child : go.children()) {
      if (visit(*child)) return true;
    }
    return false;
  };
  for (const auto& r : roots_) {
    if (visit(*r)) break;
  }
  return found;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  FindObjectsOfType(out, includeInactive);
  return out;
}

template <class T>
void Engine::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  // Depth first in scene order, as ForEachObject goes (without its std::function
  // calls). Children are visited below an inactive object too: while it is being
  // switched off, its children's flags change only after its own callbacks.
  auto visit = [&](auto& self, const GameObject& go) -> void {
    if (includeInactive || go.activeInHierarchy()) {
      for (const auto& c : go.components()) {
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
      }
    }
    for (std::size_t i = 0; i < go.children().size(); ++i) self(self, *go.children()[i]);
  };
  for (std::size_t i = 0; i < roots_.size(); ++i) visit(visit, *roots_[i]);
}

// --- GameObject templates (need the engine) ---------------------------------

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
  (void)T::StaticType();
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  return static_cast<T*>(AttachComponent(std::move(c)));
}

// `c` as a T, or null. Types declared with FH_COMPONENT carry a chain of type
// records up to Component: walking it is a few pointer compares, where a
// dynamic_cast that fails compares type names character by character (the UI
// sync asks every object of the open world for its canvas each frame).
// Interfaces, and a class that inherits its base's record, take dynamic_cast.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (requires { T::StaticType(); }) {
    static const bool ownRecord = T::StaticType().cppType() == typeid(T);
    if (ownRecord) {
      T* found = nullptr;
      if (c) {
        const TypeInfo* want = &T::StaticType();
        for (const TypeInfo* t = &c->type(); t; t = t->base()) {
          if (t == want) {
            found = static_cast<T*>(c);
            break;
          }
        }
      }
      assert(found == dynamic_cast<T*>(c) && "FH_COMPONENT names another base than the class derives from");
      return found;
    }
  }
  return dynamic_cast<T*>(c);
}

// The live component behind `id` as a T, or null.
template <class T>
T* ResolveComponent(ObjectId id) {
  Object* o = Object::Resolve(id);
  return ComponentCast<T>(o ? o->AsComponent() : nullptr);
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = ComponentCast<T>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (T* t = child->template GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren(out, includeInactive);
  return out;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  // Depth first, parents before children: the order callers have always seen.
  auto collect = [&](auto& self, const GameObject& go) -> void {
    if (!includeInactive && !go.activeInHierarchy_) return;
    for (const auto& c : go.components_) {
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    for (const auto& child : go.children_) self(self, *child);
  };
  collect(collect, *this);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* g = this; g; g = g->parent_) {
    if (T* t = g->GetComponent<T>()) return t;
  }
  return nullptr;
}

// Static helpers for game code: the preference store of the current engine.
class Prefs {
 public:
  static int32_t GetInt(std::string_view key, int32_t def = 0);
  static float GetFloat(std::string_view key, float def = 0.f);
  static std::string GetString(std::string_view key, std::string_view def = {});
  static void SetInt(std::string_view key, int32_t v);
  static void SetFloat(std::string_view key, float v);
  static void SetString(std::string_view key, std::string_view v);
  // Adds to a stored counter, held within the 32-bit range (see PrefStore::AddInt);
  // the new value. Every add to a wallet, level key or other count goes through it.
  static int32_t AddInt(std::string_view key, int64_t delta);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void Save();
};

// Seeded random numbers of the current engine.
class Random {
 public:
  // Whole number in [minInclusive, maxExclusive).
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  static float value();
};

}  // namespace eng
