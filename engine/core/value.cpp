/*
 * Reads a tagged value as a requested type and renders it as text. Each As method first reports
 * success, tries the alternatives it accepts, and otherwise reports failure and returns false,
 * zero or empty. A caller that passes no ok pointer cannot tell that result from a real one.
 */
#include "engine/core/value.h"

#include <cmath>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/component.h"

namespace eng {

const char* ToString(ValueKind kind) {
  switch (kind) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Object: return "object";
  }
  return "?";
}

namespace {
void Set(bool* ok, bool v) {
  if (ok) *ok = v;
}
}  // namespace

bool Value::AsBool(bool* ok) const {
  Set(ok, true);
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  if (auto* i = std::get_if<int>(&v_)) return *i != 0;
  Set(ok, false);
  return false;
}

int Value::AsInt(bool* ok) const {
  Set(ok, true);
  if (auto* i = std::get_if<int>(&v_)) return *i;
  // Cut toward zero, so -2.7 gives -2; the float must lie within int's range.
  if (auto* f = std::get_if<float>(&v_)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  Set(ok, false);
  return 0;
}

float Value::AsFloat(bool* ok) const {
  Set(ok, true);
  if (auto* f = std::get_if<float>(&v_)) return *f;
  // Large ints lose precision: 16777217 becomes 16777216.
  if (auto* i = std::get_if<int>(&v_)) return static_cast<float>(*i);
  Set(ok, false);
  return 0.f;
}

std::string Value::AsString(bool* ok) const {
  Set(ok, true);
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  Set(ok, false);
  return {};
}

ObjectId Value::AsObject(bool* ok) const {
  Set(ok, true);
  if (auto* o = std::get_if<ObjectId>(&v_)) return *o;
  // None is a valid empty reference, so ok stays true.
  if (std::holds_alternative<std::monostate>(v_)) return {};
  Set(ok, false);
  return {};
}

std::string Value::ToString() const {
  // The kind is the variant's index, so ValueKind and the variant's alternatives must keep the
  // same order.
  switch (kind()) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return std::get<bool>(v_) ? "true" : "false";
    case ValueKind::Int: return std::to_string(std::get<int>(v_));
    case ValueKind::Float: {
      // A stream gives 0.1 where std::to_string would give 0.100000.
      std::ostringstream out;
      out << std::get<float>(v_);
      return out.str();
    }
    case ValueKind::String: return std::get<std::string>(v_);
    case ValueKind::Object: {
      // Looked up at each call, so an object that has since gone prints as none.
      Object* o = Object::Resolve(std::get<ObjectId>(v_));
      if (!o) return "none";
      if (auto* go = dynamic_cast<GameObject*>(o)) return go->name();
      if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject()->name() + " (" + c->type().name() + ")";
      return "object";
    }
  }
  return {};
}

}  // namespace eng
