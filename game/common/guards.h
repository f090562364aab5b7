#pragma once
// Lookups that scene data may leave unset. Like the managed runtime the game
// was designed on, going through a missing one aborts the current operation
// with a logged NullReference instead of crashing.
#include "engine/core/engine.h"
#include "engine/physics/components/rigidbody.h"

namespace game {

// The rigid body of a vehicle object; throws NullReference when the object
// or its body is missing.
inline eng::Rigidbody& BodyOf(const eng::Ref<eng::GameObject>& object) {
  eng::Rigidbody* body = object->GetComponent<eng::Rigidbody>();
  if (!body) eng::ThrowNullReference(typeid(eng::Rigidbody));
  return *body;
}
inline eng::Rigidbody& BodyOf(eng::GameObject* object) { return BodyOf(eng::Ref<eng::GameObject>(object)); }

// The spot for a level index from a spot array, clamped to the last one with
// a warning when the index runs past it (after the last level of a mode is
// won) and to the first one when it is negative (a damaged save); null with a
// warning when there is no spot at all.
eng::GameObject* SpotAt(const std::vector<eng::Ref<eng::GameObject>>& spots, int index, const char* arrayName);

}  // namespace game
