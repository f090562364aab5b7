#pragma once
// A small tagged value passed to bound operations and read from fields by
// name (scene data, scene events, scenario scripts).
#include <string>
#include <variant>

#include "engine/core/object.h"

namespace eng {

enum class ValueKind { None, Bool, Int, Float, String, Object };
const char* ToString(ValueKind kind);

class Value {
 public:
  Value() = default;
  Value(bool v) : v_(v) {}                // NOLINT
  Value(int v) : v_(v) {}                 // NOLINT
  Value(float v) : v_(v) {}               // NOLINT
  Value(double v) : v_(static_cast<float>(v)) {}  // NOLINT
  Value(const char* v) : v_(std::string(v)) {}    // NOLINT
  Value(std::string v) : v_(std::move(v)) {}      // NOLINT
  Value(ObjectId v) : v_(v) {}            // NOLINT
  static Value Of(const Object* o) { return Value(o ? o->id() : ObjectId{}); }

  ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
  bool isNone() const { return kind() == ValueKind::None; }

  // Conversions used when binding: numbers convert between int and float;
  // anything else reports failure through `ok`.
  bool AsBool(bool* ok = nullptr) const;
  int AsInt(bool* ok = nullptr) const;
  float AsFloat(bool* ok = nullptr) const;
  std::string AsString(bool* ok = nullptr) const;
  ObjectId AsObject(bool* ok = nullptr) const;
  Object* AsLiveObject() const { return Object::Resolve(AsObject()); }

  // Human-readable form: true/false, decimal numbers, the string itself,
  // an object's name (or "none").
  std::string ToString() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, bool, int, float, std::string, ObjectId> v_;
};

}  // namespace eng
