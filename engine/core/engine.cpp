/*
 * Runs the life of a scene: it creates and wakes objects, drives their callbacks frame by frame,
 * and tears them down. Refresh and Deactivate move a component between its states, guarded by
 * flags on the component, and the per-frame lists hold those that have started and are enabled.
 * Destroys and scene loads are only noted when requested and carried out near the end of Frame,
 * where no callback pass is walking the lists. Work is queued by object id, not by pointer, so an
 * entry whose object has gone is skipped. The static helpers at the end forward to the current
 * engine.
 */
#include "engine/core/engine.h"

#include "engine/core/input_tap.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace eng {
namespace {

// Top of a chain of live engines linked through previous_; the constructor pushes onto it and the
// destructor pops.
Engine* g_current = nullptr;

// These values index lists_, holes_, listSlot_ and kListBits alike, so the order of the bits below
// must match.
enum List { kListUpdate = 0, kListFixed = 1, kListLate = 2 };
constexpr unsigned kListBits[3] = {kUpdate, kFixedUpdate, kLateUpdate};

// A nonzero seed is used as given, which makes a run's random sequence repeatable; 0 takes the
// steady clock's tick count.
uint64_t SeedFrom(uint64_t seed) {
  if (seed != 0) return seed;
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::string Describe(const Object* who) {
  if (!who) return "engine";
  if (auto* c = dynamic_cast<const Component*>(who)) {
    return c->type().name() + " on '" + c->gameObject()->name() + "'";
  }
  if (auto* go = dynamic_cast<const GameObject*>(who)) return "'" + go->name() + "'";
  return "object";
}

}  // namespace

// The seed is read from config_, since the parameter has been moved from by then. The schedulers
// are bound to clock_ itself, and previous_ takes the old g_current before the body replaces it.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      routines_(clock_),
      delayed_(clock_),
      app_(*this),
      rng_(SeedFrom(config_.seed)),
      previous_(g_current) {
  g_current = this;
  if (!config_.dataDir.empty()) {
    prefs_.SetFile(config_.dataDir / "prefs.json");
    prefs_.Load();
    // What the player does reaches the disk within about a second, also when
    // the game is killed without a pause or quit notice.
    prefs_.EnableWriteBehind();
  }
}

Engine::~Engine() {
  // Tear the scene down with its callbacks so components can let go of
  // services cleanly, then drop whatever is left.
  ++building_;  // no waking of anything created while tearing down
  // Ids go in directly, so roots kept across scene loads are torn down too. A root that was
  // already queued appears twice, and its second id no longer resolves.
  for (auto& r : roots_) pendingDestroy_.push_back(r->id());
  FlushDestroys();
  // Catches objects that OnDestroy callbacks created during the flush. Modules go after the
  // objects, so those callbacks could still reach them.
  roots_.clear();
  modules_.clear();
  if (g_current == this) g_current = previous_;
}

Engine& Engine::Current() {
  if (!g_current) throw NullReference("NullReferenceException: no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

// --- Objects ----------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = go.get();
  raw->creationOrder_ = ++creationCounter_;
  ++objectCount_;
  StructureChanged();
  if (parent) {
    raw->parent_ = parent;
    // A child made under an inactive parent starts inactive, so Refresh leaves its components
    // unwoken until the hierarchy becomes active.
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(go));
  } else {
    roots_.push_back(std::move(go));
  }
  return raw;
}

// Takes the owning pointer out of the parent's children or the roots and hands it to the caller,
// who then decides when the object dies. Returns null if the object is not in that list.
std::unique_ptr<GameObject> Engine::DetachOwned(GameObject* go) {
  StructureChanged();
  auto& list = go->parent_ ? go->parent_->children_ : roots_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == go) {
      std::unique_ptr<GameObject> owned = std::move(*it);
      list.erase(it);
      return owned;
    }
  }
  return nullptr;
}

void Engine::Destroy(GameObject* object) {
  if (!object || object->destroyPending_) return;
  // The flag makes a repeated Destroy do nothing, and RunPendingStarts reads it to skip Start for
  // something already doomed.
  object->destroyPending_ = true;
  pendingDestroy_.push_back(object->id());
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  pendingDestroy_.push_back(component->id());
}

bool Engine::DestroyPendingNow() {
  // Flushing in the middle of a pass or frame would free components whose callbacks may still be
  // on the stack.
  if (iterating_ > 0 || building_ > 0 || clock_.inFixedStep || inFrame_) return false;
  FlushDestroys();
  CompactLists();
  return true;
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // PerformSceneLoad looks at the flag on roots only, so on a child it would have no effect.
  if (object->parent_) {
    LogWarning(Cat("DontDestroyOnLoad only works for root objects: '", object->name(), "' has a parent"));
    return;
  }
  object->dontDestroyOnLoad_ = true;
}

// Visits parents before children. The index loops re-read the size at each step, so fn may create
// objects: a growing vector would invalidate iterators, while the objects themselves stay put
// behind their unique_ptr.
void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> visit = [&](GameObject& go) {
    fn(go);
    for (std::size_t i = 0; i < go.children().size(); ++i) visit(*go.children()[i]);
  };
  for (std::size_t i = 0; i < roots_.size(); ++i) visit(*roots_[i]);
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& go) {
    // The walk cannot be cut short, so the !found test is what keeps the first match in scene
    // order.
    if (!found && go.activeInHierarchy() && go.CompareTag(tag)) found = &go;
  });
  return found;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject& go) {
    if (go.activeInHierarchy() && go.CompareTag(tag)) out.push_back(&go);
  });
  return out;
}

GameObject* Engine::FindByPath(std::string_view path) const {
  if (path.empty()) return nullptr;
  const std::size_t slash = path.find('/');
  // For "Canvas/PausePanel" the slash is at 6, giving root "Canvas" and "PausePanel" for Find.
  // Without a slash, npos makes substr return the whole path.
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name() != rootName) continue;
    if (slash == std::string_view::npos) return r.get();
    // Roots may share a name, so a failed search below one moves on to the next instead of giving
    // up.
    if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

std::vector<Component*> Engine::FindComponentsByTypeName(std::string_view typeName, bool includeInactive) const {
  std::vector<Component*> out;
  ForEachObject([&](GameObject& go) {
    // Skips this object's components only; ForEachObject still goes on to its children.
    if (!includeInactive && !go.activeInHierarchy()) return;
    for (const auto& c : go.components()) {
      if (c->type().IsA(typeName)) out.push_back(c.get());
    }
  });
  return out;
}

// --- Lifecycle ----------------------------------------------------------------

Engine::BuildScope::~BuildScope() {
  // Inner scopes only lower the count; the outermost one does the waking.
  if (--e_->building_ > 0) return;
  // Wake in creation order. Awake may activate or create more objects; those
  // are woken as they appear, and the flags keep anything from waking twice.
  std::vector<ObjectId> queue;
  // Swapped into a local because an Awake may open and close a scope of its own, which would fill
  // and drain buildQueue_ during this loop.
  queue.swap(e_->buildQueue_);
  for (ObjectId id : queue) {
    if (auto* c = dynamic_cast<Component*>(Object::Resolve(id))) e_->Refresh(*c);
  }
}

void Engine::OnComponentAdded(Component& c) {
  c.creationOrder_ = ++creationCounter_;
  if (building_ > 0) {
    buildQueue_.push_back(c.id());
    return;
  }
  Refresh(c);
}

// Brings each component in line with the object's active flag. The flag is read again for each
// component, so if a callback switches the object back, the remaining components follow the new
// state.
void Engine::OnHierarchyActiveChanged(GameObject& go) {
  // Index loop: callbacks may add components to this object.
  for (std::size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (go.activeInHierarchy_) {
      Refresh(c);
    } else {
      Deactivate(c, /*stopRoutines=*/true);
    }
  }
}

void Engine::OnEnabledChanged(Component& c) {
  if (c.enabled_) {
    Refresh(c);
  } else {
    Deactivate(c, /*stopRoutines=*/false);  // disabling alone keeps routines
  }
}

// Takes a component as far through Awake, OnEnable and the Start queue as its state allows. Each
// flag is set before its callback runs, so a nested call from inside that callback does not repeat
// it. A disabled component on an active object still gets Awake, but not OnEnable.
void Engine::Refresh(Component& c) {
  GameObject& go = *c.gameObject_;
  if (!go.activeInHierarchy_) return;
  if (building_ > 0 && !c.awoken_) return;  // woken when the build scope closes
  if (!c.awoken_) {
    c.awoken_ = true;
    Guarded(&c, "Awake", [&] { c.Awake(); });
    // Awake may have deactivated the object or disabled the component.
    if (!go.activeInHierarchy_) return;
  }
  if (c.enabled_ && !c.onEnableCalled_) {
    c.onEnableCalled_ = true;
    Guarded(&c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.onEnableCalled_) return;  // OnEnable turned it off again
    // A component that has started before goes straight back to the per-frame lists. A new one
    // waits for RunPendingStarts, so its Start comes before its first Update.
    if (c.started_) {
      AddToLists(c);
    } else if (!c.startQueued_) {
      c.startQueued_ = true;
      pendingStarts_.push_back(c.id());
    }
  }
}

void Engine::Deactivate(Component& c, bool stopRoutines) {
  // Done before the early return below: a component disabled earlier has onEnableCalled_ false but
  // may still have routines, which must stop when its object is deactivated.
  if (stopRoutines) {
    routines_.StopAll(c);
  }
  if (!c.onEnableCalled_) return;
  c.onEnableCalled_ = false;
  // The id stays in pendingStarts_; RunPendingStarts skips it because this flag is clear. If the
  // component is enabled again first, the id is queued twice and only the first entry starts it.
  c.startQueued_ = false;
  RemoveFromLists(c);
  Guarded(&c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::RunPendingStarts() {
  // Start may enable more components; keep going until none is waiting.
  while (!pendingStarts_.empty()) {
    startsProcessing_.clear();
    // New entries from Start callbacks land in the emptied pendingStarts_, so the loop below never
    // walks a vector that is growing.
    startsProcessing_.swap(pendingStarts_);
    for (ObjectId id : startsProcessing_) {
      auto* c = static_cast<Component*>(Object::Resolve(id));
      if (!c || !c->startQueued_ || c->started_) continue;
      c->startQueued_ = false;
      if (!c->isActiveAndEnabled()) continue;
      // Something destroyed before its first frame (a second copy of a
      // singleton, say) never starts.
      if (c->destroyPending_ || c->gameObject_->destroyPendingInTree()) continue;
      c->started_ = true;
      Guarded(c, "Start", [&] { c->Start(); });
      // Start may have disabled the component. If it also enabled it again, Refresh has already
      // listed it and AddToLists leaves it alone.
      if (c->onEnableCalled_) AddToLists(*c);
    }
  }
  startsProcessing_.clear();
}

// Enters the component in each list whose callback bit it has. listSlot_ remembers its position so
// removal needs no search; a negative slot means not listed, which also prevents double entries.
void Engine::AddToLists(Component& c) {
  for (int l = 0; l < 3; ++l) {
    if ((c.callbacks_ & kListBits[l]) && c.listSlot_[l] < 0) {
      c.listSlot_[l] = static_cast<int>(lists_[l].size());
      lists_[l].push_back(&c);
    }
  }
}

// Leaves a null in place of the entry instead of erasing it, so the indices of a running RunList
// and the other components' slots stay valid until CompactLists.
void Engine::RemoveFromLists(Component& c) {
  for (int l = 0; l < 3; ++l) {
    if (c.listSlot_[l] >= 0) {
      lists_[l][static_cast<std::size_t>(c.listSlot_[l])] = nullptr;
      c.listSlot_[l] = -1;
      ++holes_[l];
    }
  }
}

// Closes the holes while keeping call order, and rewrites the slots: [A, null, B] becomes [A, B],
// with B's slot going from 2 to 1. It must not run during RunList, whose index would then skip
// entries.
void Engine::CompactLists() {
  for (int l = 0; l < 3; ++l) {
    if (holes_[l] == 0) continue;
    auto& list = lists_[l];
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!list[i]) continue;
      list[i]->listSlot_[l] = static_cast<int>(out);
      list[out++] = list[i];
    }
    list.resize(out);
    holes_[l] = 0;
  }
}

void Engine::RunList(int l) {
  ++iterating_;
  // Components added during the pass get their first call next frame.
  const std::size_t n = lists_[l].size();
  for (std::size_t i = 0; i < n; ++i) {
    // Read from the list afresh each time: an earlier callback may have nulled this slot, or grown
    // the vector and moved its storage.
    Component* c = lists_[l][i];
    if (!c) continue;
    // Caught per component, so a throw ends only that one call; the component stays listed and is
    // called again on the next pass.
    try {
      switch (l) {
        case kListUpdate: c->Update(); break;
        case kListFixed: c->FixedUpdate(); break;
        default: c->LateUpdate(); break;
      }
    } catch (const std::exception& e) {
      LogFailure(c, l == kListUpdate ? "Update" : l == kListFixed ? "FixedUpdate" : "LateUpdate", e.what());
    } catch (...) {
      LogFailure(c, l == kListUpdate ? "Update" : l == kListFixed ? "FixedUpdate" : "LateUpdate",
                 "unknown exception");
    }
  }
  --iterating_;
}

// --- Destruction ----------------------------------------------------------------

void Engine::DestroyComponentNow(Component* c) {
  Deactivate(*c, /*stopRoutines=*/true);
  delayed_.CancelAll(*c);
  // A component that never woke gets no OnDestroy, so Awake and OnDestroy stay paired.
  if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
  routines_.StopAll(*c);  // OnDestroy may not start routines that outlive it
  StructureChanged();
  auto& list = c->gameObject_->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == c) {
      // Erasing the owning pointer frees the component; c must not be used after this.
      list.erase(it);
      break;
    }
  }
}

void Engine::DestroyNow(GameObject* go) {
  // Callbacks first, over the whole tree, while every object still exists.
  std::function<void(GameObject&)> teardown = [&](GameObject& g) {
    // Two passes per object: all its components get OnDisable before the first OnDestroy, so an
    // OnDestroy finds its siblings already switched off. Children follow their parent.
    for (std::size_t i = 0; i < g.components_.size(); ++i) {
      Component& c = *g.components_[i];
      Deactivate(c, /*stopRoutines=*/true);
      delayed_.CancelAll(c);
    }
    for (std::size_t i = 0; i < g.components_.size(); ++i) {
      Component& c = *g.components_[i];
      if (c.awoken_) Guarded(&c, "OnDestroy", [&] { c.OnDestroy(); });
      routines_.StopAll(c);
    }
    for (std::size_t i = 0; i < g.children_.size(); ++i) teardown(*g.children_[i]);
  };
  teardown(*go);
  std::function<std::size_t(const GameObject&)> count = [&](const GameObject& g) {
    std::size_t n = 1;
    for (const auto& c : g.children_) n += count(*c);
    return n;
  };
  // Counted while the tree is still whole: an object with two childless children takes 3 off the
  // total.
  objectCount_ -= count(*go);
  // Unlinked first and freed after, so the scene no longer lists the object while its destructors
  // run.
  std::unique_ptr<GameObject> owned = DetachOwned(go);
  owned.reset();
}

// Repeats until nothing is queued, because OnDestroy may destroy more. The swap keeps those new
// ids out of the vector being walked.
void Engine::FlushDestroys() {
  while (!pendingDestroy_.empty()) {
    destroyProcessing_.clear();
    destroyProcessing_.swap(pendingDestroy_);
    for (ObjectId id : destroyProcessing_) {
      Object* o = Object::Resolve(id);
      if (!o) continue;  // went with a parent already
      if (GameObject* go = o->AsGameObject()) {
        DestroyNow(go);
      } else if (Component* c = o->AsComponent()) {
        DestroyComponentNow(c);
      }
    }
  }
  destroyProcessing_.clear();
}

// --- Scenes ------------------------------------------------------------------

void Engine::PerformSceneLoad() {
  const int index = *scenes_.pending_;
  // Cleared before any callback runs, so a request stored in pending_ during this load is kept for
  // a later frame and not wiped.
  scenes_.pending_.reset();
  for (auto& [type, m] : modules_) m->BeforeSceneUnload();
  for (const auto& r : roots_) {
    // Destroy only queues the root, so roots_ does not change under this loop.
    if (!r->dontDestroyOnLoad_) Destroy(r.get());
  }
  FlushDestroys();
  // Set between teardown and build: OnDestroy callbacks still see the old scene as active, and the
  // builder and Awake see the new one.
  scenes_.active_ = SceneInfo{scenes_.entries_[static_cast<std::size_t>(index)].name, index};
  ++scenes_.loadCount_;
  LogInfo(Cat("Loading scene '", scenes_.active_.name, "' (build number ", index, ")"));
  {
    // The closing brace wakes what was built, so Awake and OnEnable have run before the events are
    // checked and Start is called. If the builder throws, the objects it had already made stay and
    // are woken too.
    BuildScope scope(*this);
    const SceneBuilder& builder = scenes_.entries_[static_cast<std::size_t>(index)].builder;
    try {
      builder(*this);
    } catch (const std::exception& e) {
      LogError(Cat("Building scene '", scenes_.active_.name, "' failed: ", e.what()));
    } catch (...) {
      LogError(Cat("Building scene '", scenes_.active_.name, "' failed: unknown exception"));
    }
  }
  sceneProblems_ = ValidateSceneEvents();
  RunPendingStarts();
  for (auto& [type, m] : modules_) m->AfterSceneLoad();
}

int Engine::ValidateSceneEvents() const {
  int problems = 0;
  ForEachObject([&](GameObject& go) {
    for (const auto& c : go.components()) {
      // Climbs the base types so that events declared in a base class are checked as well.
      for (const TypeInfo* t = &c->type(); t; t = t->base()) {
        for (const FieldInfo& f : t->fields()) {
          if (f.kind != FieldKind::Event || !f.event) continue;
          if (const SceneEvent* ev = f.event(*c)) {
            if (!ev->Validate(Cat(c->type().name(), ".", f.name, " on '", go.name(), "'"))) ++problems;
          }
        }
      }
    }
  });
  return problems;
}

// --- Frame --------------------------------------------------------------------

void Engine::SetTimeScale(float scale) {
  // An infinite scale would make the fixed-step loop in Frame endless, and NaN would spoil
  // clock_.time for good. Zero is accepted and halts scaled time.
  if (!std::isfinite(scale) || scale < 0) {
    LogWarning(Cat("Time scale ", scale, " refused; it must be a finite value of at least 0"));
    return;
  }
  clock_.timeScale = scale;
}

void Engine::Frame(double realDt, const std::function<void()>& render) {
  // Written as a negation so that NaN, which fails each comparison, becomes 0 along with negative
  // values.
  if (!(realDt >= 0)) realDt = 0;
  // A recording hears the frame's length; what the frame does is not outside input.
  InputTap::FrameScope tap(realDt);
  // Clears inFrame_ on each way out, including an exception; otherwise DestroyPendingNow would go
  // on refusing.
  struct InFrame {
    bool& flag;
    explicit InFrame(bool& f) : flag(f) { flag = true; }
    ~InFrame() { flag = false; }
  } inFrame(inFrame_);
  Clock& k = clock_;
  ++k.frameCount;
  k.unscaledDeltaTime = static_cast<float>(realDt);
  k.unscaledTime += realDt;
  // Only scaled time is clamped. With a maximum of 0.1 and a scale of 0.5, a 0.4 s frame gives
  // deltaTime 0.05 while unscaledDeltaTime stays 0.4.
  const double clamped = std::min(realDt, static_cast<double>(k.maximumDeltaTime));
  k.deltaTime = static_cast<float>(clamped * k.timeScale);
  k.time += static_cast<double>(k.deltaTime);

  RunPendingStarts();

  // Physics: as many fixed steps as the scaled time covers.
  k.fixedAccumulator += static_cast<double>(k.deltaTime);
  const double step = k.fixedDeltaTime;
  const auto physicsStart = std::chrono::steady_clock::now();
  // With a step of 0.02 and an empty accumulator, a deltaTime of 0.05 runs two steps and carries
  // 0.01 over. The 1e-9 lets a sum that rounding left just short of a step count as one. The scale
  // is tested each time round, so a FixedUpdate that sets it to 0 stops the remaining steps.
  while (k.timeScale > 0 && k.fixedAccumulator + 1e-9 >= step) {
    k.fixedAccumulator -= step;
    k.fixedTime += step;
    ++k.physicsSteps;
    k.inFixedStep = true;
    RunList(kListFixed);
    for (auto& [type, m] : modules_) {
      EngineModule* mod = m.get();
      Guarded(nullptr, "physics step", [&] { mod->FixedStep(k.fixedDeltaTime); });
    }
    k.inFixedStep = false;
  }
  // The tolerance above can leave a tiny negative remainder.
  if (k.fixedAccumulator < 0) k.fixedAccumulator = 0;
  k.physicsMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - physicsStart).count();

  RunList(kListUpdate);
  delayed_.RunDue();
  routines_.ResumeDue();
  RunList(kListLate);
  for (auto& [type, m] : modules_) {
    EngineModule* mod = m.get();
    Guarded(nullptr, "frame update", [&] { mod->FrameUpdate(realDt); });
  }
  if (render) Guarded(nullptr, "render", render);
  routines_.ResumeEndOfFrame();
  // Destroys go before a scene load, and compaction after both, since each of them can leave holes
  // in the lists.
  FlushDestroys();
  if (scenes_.pending_) PerformSceneLoad();
  CompactLists();
  // Unscaled time keeps advancing at time scale 0, so the store's timing does not stall in a
  // paused game.
  prefs_.Update(k.unscaledTime);
}

void Engine::LogFailure(const Object* who, const char* what, const char* message) noexcept {
  // Building the text can itself throw, and an exception leaving this noexcept function would end
  // the program, so the message is dropped instead.
  try {
    LogError(Cat(message, " (", Describe(who), ", ", what, ")"));
  } catch (...) {
  }
}

// --- Static helpers -------------------------------------------------------------

float Time::deltaTime() {
  const Clock& k = Engine::Current().clock();
  // Inside a fixed step this gives the step length, so movement code using deltaTime works in both
  // FixedUpdate and Update.
  return k.inFixedStep ? k.fixedDeltaTime : k.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::Current().clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Engine::Current().clock().fixedDeltaTime; }
double Time::time() { return Engine::Current().clock().time; }
double Time::unscaledTime() { return Engine::Current().clock().unscaledTime; }
float Time::timeScale() { return Engine::Current().clock().timeScale; }
void Time::SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
uint64_t Time::frameCount() { return Engine::Current().clock().frameCount; }

void SceneManager::LoadScene(std::string_view name) { Engine::Current().scenes().Load(name); }
void SceneManager::LoadScene(int buildIndex) { Engine::Current().scenes().Load(buildIndex); }
const SceneInfo& SceneManager::GetActiveScene() { return Engine::Current().scenes().active(); }

// Like the other helpers here, these go through Engine::Current and so throw NullReference when no
// engine is running.
int32_t Prefs::GetInt(std::string_view key, int32_t def) { return Engine::Current().prefs().GetInt(key, def); }
float Prefs::GetFloat(std::string_view key, float def) { return Engine::Current().prefs().GetFloat(key, def); }
std::string Prefs::GetString(std::string_view key, std::string_view def) {
  return Engine::Current().prefs().GetString(key, def);
}
void Prefs::SetInt(std::string_view key, int32_t v) { Engine::Current().prefs().SetInt(key, v); }
void Prefs::SetFloat(std::string_view key, float v) { Engine::Current().prefs().SetFloat(key, v); }
void Prefs::SetString(std::string_view key, std::string_view v) { Engine::Current().prefs().SetString(key, v); }
int32_t Prefs::AddInt(std::string_view key, int64_t delta) { return Engine::Current().prefs().AddInt(key, delta); }
bool Prefs::HasKey(std::string_view key) { return Engine::Current().prefs().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Engine::Current().prefs().DeleteKey(key); }
void Prefs::Save() { Engine::Current().prefs().Save(); }

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty or reversed range returns the minimum without drawing a number, so the seeded
  // sequence does not advance. It also keeps maxExclusive - 1 from underflowing; Range(0, 3)
  // yields 0, 1 or 2.
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(Engine::Current().rng());
}
float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(Engine::Current().rng());
}
float Random::value() { return Range(0.f, 1.f); }

}  // namespace eng
