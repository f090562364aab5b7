/*
 * Performs calls that are given as text: a target, an operation name and a fixed argument.
 * SceneEvent stores object ids, not pointers, so Invoke and Validate look each target up afresh
 * and can report one that is gone. Both rely on Resolve to turn the target and name into a
 * component's operation or an object's SetActive; Invoke gets there through CallOperation, while
 * Validate makes its checks without calling anything.
 */
#include "engine/core/scene_event.h"

#include "engine/core/component.h"
#include <stdexcept>

#include "engine/core/engine.h"

namespace eng {
namespace {

// Splits "Component.Operation" into its two halves; a bare name has no component part.
std::pair<std::string_view, std::string_view> SplitOperation(std::string_view op) {
  // The last dot splits the name, so "A.B.Run" gives "A.B" and "Run".
  const std::size_t dot = op.rfind('.');
  if (dot == std::string_view::npos) return {{}, op};
  return {op.substr(0, dot), op.substr(dot + 1)};
}

// Either setActive is true and `object` is set, or `op` holds the operation found on `component`.
// With setActive false and `op` null nothing matched, even if `component` is set, so callers test
// those two.
struct Resolved {
  Component* component = nullptr;
  const OperationInfo* op = nullptr;
  bool setActive = false;
  GameObject* object = nullptr;
};

Resolved Resolve(Object* target, std::string_view operation) {
  Resolved r;
  auto [typeName, opName] = SplitOperation(operation);
  // A component type that declares its own SetActive operation keeps it; only otherwise does the
  // call move on to the object.
  if (auto* c = dynamic_cast<Component*>(target); c && opName == "SetActive" && typeName.empty() &&
                                                  !c->type().FindOperation(opName)) {
    // "SetActive" on a component means its object, as a scene editor offers it.
    target = c->gameObject();
  }
  if (auto* c = dynamic_cast<Component*>(target)) {
    // When the name asks for a type this component is not, another component of that type on the
    // same object takes the call.
    if (!typeName.empty() && !c->type().IsA(typeName)) {
      c = c->gameObject()->GetComponentByTypeName(typeName);
      if (!c) return r;
    }
    r.component = c;
    r.op = c->type().FindOperation(opName);
    return r;
  }
  auto* go = dynamic_cast<GameObject*>(target);
  if (!go) return r;
  // The object's own SetActive comes before any component operation of that name; a component type
  // in front of the dot is needed to reach the latter.
  if ((typeName.empty() || typeName == "GameObject") && opName == "SetActive") {
    r.setActive = true;
    r.object = go;
    return r;
  }
  // The first component in the object's order that has the operation wins, so with a bare name
  // that order decides between two candidates.
  for (const auto& c : go->components()) {
    if (!typeName.empty() && !c->type().IsA(typeName)) continue;
    if (const OperationInfo* op = c->type().FindOperation(opName)) {
      r.component = c.get();
      r.op = op;
      return r;
    }
  }
  return r;
}

// Int and Float stand in for each other and an Int passes as a Bool, but a Bool does not pass as
// an Int. An empty value fits an Object parameter.
bool ArgumentFits(ValueKind wanted, const Value& given) {
  switch (wanted) {
    case ValueKind::None: return true;  // a fixed argument is ignored by a no-argument call
    case ValueKind::Bool: return given.kind() == ValueKind::Bool || given.kind() == ValueKind::Int;
    case ValueKind::Int:
    case ValueKind::Float: return given.kind() == ValueKind::Int || given.kind() == ValueKind::Float;
    case ValueKind::String: return given.kind() == ValueKind::String;
    case ValueKind::Object: return given.kind() == ValueKind::Object || given.isNone();
  }
  return false;
}

std::string TargetName(const Object* o) {
  if (auto* go = dynamic_cast<const GameObject*>(o)) return go->name();
  if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject()->name();
  return "none";
}

}  // namespace

SceneEvent& SceneEvent::Add(const Object* target, std::string operation, Value argument) {
  calls_.push_back(EventCall{target ? target->id() : ObjectId{}, std::move(operation), std::move(argument)});
  return *this;
}

// `error` may be null when the caller only needs the result.
bool CallOperation(Object* target, std::string_view operation, const Value& argument, std::string* error) {
  if (!target) {
    if (error) *error = "the target is gone";
    return false;
  }
  Resolved r = Resolve(target, operation);
  if (r.setActive) {
    bool ok = false;
    const bool v = argument.AsBool(&ok);
    if (!ok) {
      if (error) *error = "SetActive needs a bool argument";
      return false;
    }
    r.object->SetActive(v);
    return true;
  }
  if (!r.op) {
    if (error) *error = Cat("'", TargetName(target), "' has no operation '", operation, "'");
    return false;
  }
  if (!ArgumentFits(r.op->argument, argument)) {
    if (error) *error = Cat(operation, " takes ", ToString(r.op->argument), ", given ", ToString(argument.kind()));
    return false;
  }
  try {
    // Only std::invalid_argument becomes a false return; any other exception passes on to the
    // caller.
    r.op->call(*r.component, argument);
  } catch (const std::invalid_argument& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

void SceneEvent::Invoke() const {
  // Copy: a call may edit the list it belongs to.
  const std::vector<EventCall> calls = calls_;
  for (const EventCall& call : calls) {
    // Looked up when its turn comes and not before the loop, since an earlier call in the list may
    // have destroyed the target.
    Object* target = Object::Resolve(call.target);
    if (!target) {
      LogWarning(Cat("Scene event call '", call.operation, "' skipped: its target is gone"));
      continue;
    }
    Engine* engine = Engine::CurrentOrNull();
    auto run = [&] {
      std::string error;
      if (!CallOperation(target, call.operation, call.argument, &error)) {
        LogError(Cat("Scene event call failed: ", error));
      }
    };
    if (engine) {
      engine->Guarded(target, "scene event", run);
    } else {
      run();
    }
  }
}

// Carries on after a problem, so one pass logs the faults of the whole list.
bool SceneEvent::Validate(std::string_view owner) const {
  bool ok = true;
  for (const EventCall& call : calls_) {
    Object* target = Object::Resolve(call.target);
    if (!target) {
      LogError(Cat(owner, ": event call '", call.operation, "' has no target"));
      ok = false;
      continue;
    }
    Resolved r = Resolve(target, call.operation);
    if (r.setActive) {
      // Only a value of kind Bool passes here, whereas CallOperation leaves the decision to
      // AsBool.
      if (call.argument.kind() != ValueKind::Bool) {
        LogError(Cat(owner, ": SetActive on '", TargetName(target), "' needs a bool argument"));
        ok = false;
      }
      continue;
    }
    if (!r.op) {
      LogError(Cat(owner, ": '", TargetName(target), "' has no operation '", call.operation, "'"));
      ok = false;
      continue;
    }
    if (!ArgumentFits(r.op->argument, call.argument)) {
      LogError(Cat(owner, ": ", call.operation, " on '", TargetName(target), "' takes ",
                   ToString(r.op->argument), ", given ", ToString(call.argument.kind())));
      ok = false;
    }
  }
  return ok;
}

}  // namespace eng
