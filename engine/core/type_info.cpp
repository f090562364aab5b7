/*
 * Resolves field and operation names along a type's base chain, and keeps one process-wide table
 * from type name to description. The table has no lock, so registration must not overlap with
 * other use of it.
 */
#include "engine/core/type_info.h"

#include <map>

#include "engine/core/log.h"

namespace eng {

bool TypeInfo::IsA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base_) {
    if (t->name_ == typeName) return true;
  }
  return false;
}

// The most derived type is searched first, so its field hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_) {
    for (const FieldInfo& f : t->fields_) {
      if (f.name == name) return &f;
    }
  }
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_) {
    for (const OperationInfo& o : t->operations_) {
      if (o.name == name) return &o;
    }
  }
  return nullptr;
}

namespace types {
namespace {
// Created on first use, so types can register during static initialisation. The transparent
// comparison allows lookup by string_view without building a string.
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
  static std::map<std::string, const TypeInfo*, std::less<>> r;
  return r;
}
}  // namespace

const TypeInfo* Find(std::string_view name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

void Register(const TypeInfo& type) {
  // The first type keeps a contested name; registering the same type again is silent.
  auto [it, inserted] = registry().emplace(type.name(), &type);
  if (!inserted && it->second != &type) LogError(Cat("Two component types are named '", type.name(), "'"));
}

std::vector<const TypeInfo*> All() {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, t] : registry()) out.push_back(t);
  return out;
}

}  // namespace types
}  // namespace eng
