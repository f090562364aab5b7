#pragma once
// A list of calls set up in scene data: target, operation, fixed argument;
// firing it performs the calls in list order.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"

namespace eng {

class Object;

struct EventCall {
  ObjectId target;        // a scene object or a component
  std::string operation;  // "Operation" or "Component.Operation"; "SetActive" on a scene object
  Value argument;
};

class SceneEvent {
 public:
  SceneEvent& Add(const Object* target, std::string operation, Value argument = {});
  void Clear() { calls_.clear(); }
  bool empty() const { return calls_.empty(); }
  std::size_t size() const { return calls_.size(); }
  const std::vector<EventCall>& calls() const { return calls_; }

  // Performs every call in order. A call whose target is gone is skipped
  // with a warning; a call that fails is logged and the rest still run.
  void Invoke() const;

  // Checks that every target exists and has the named operation with a
  // matching argument; each problem is logged at error level with `owner`.
  bool Validate(std::string_view owner) const;

 private:
  std::vector<EventCall> calls_;
};

// Runs one named operation on a target (scene object or component), as a
// scene event or a script would. Returns false, with `error` set, when the
// target lacks the operation or the argument does not fit.
bool CallOperation(Object* target, std::string_view operation, const Value& argument, std::string* error);

}  // namespace eng
