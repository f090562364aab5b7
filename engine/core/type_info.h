#pragma once
// Runtime description of a component type: its name, the fields that scene
// data and scripts may read or set by name, and its bindable operations.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/value.h"

namespace eng {

class Component;
class SceneEvent;

enum class FieldKind { Bool, Int, Float, String, Object, Event, Other };

// A field of a plain record kept in a component's list (a vehicle record, say),
// reached through the record's address.
struct RecordFieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Other;
  bool isList = false;
  const std::type_info* objectType = nullptr;

  std::function<Value(const void*)> get;
  std::function<bool(void*, const Value&)> set;
  std::function<std::size_t(const void*)> size;
  std::function<Value(const void*, std::size_t)> getAt;
  std::function<bool(void*, std::size_t, const Value&)> setAt;
  std::function<bool(void*, std::size_t)> resize;
};

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Other;
  bool isList = false;
  // For object fields: the referenced type (GameObject or a component type).
  const std::type_info* objectType = nullptr;

  std::function<Value(const Component&)> get;
  std::function<bool(Component&, const Value&)> set;
  std::function<std::size_t(const Component&)> size;
  std::function<Value(const Component&, std::size_t)> getAt;
  std::function<bool(Component&, std::size_t, const Value&)> setAt;
  // Lists: a new length; new entries are default-made.
  std::function<bool(Component&, std::size_t)> resize;
  std::function<const SceneEvent*(const Component&)> event;

  // Lists of records (element types with a Bind(RecordBuilder&) of their own):
  // the address of an entry (null past the end) and the record's fields.
  std::function<void*(Component&, std::size_t)> recordAt;
  std::vector<RecordFieldInfo> recordFields;
  const RecordFieldInfo* FindRecordField(std::string_view field) const {
    for (const RecordFieldInfo& f : recordFields) {
      if (f.name == field) return &f;
    }
    return nullptr;
  }
};

struct OperationInfo {
  std::string name;
  ValueKind argument = ValueKind::None;
  std::function<void(Component&, const Value&)> call;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, const TypeInfo* base, const std::type_info& cppType)
      : name_(std::move(name)), base_(base), cppType_(&cppType) {}

  const std::string& name() const { return name_; }
  const TypeInfo* base() const { return base_; }
  const std::type_info& cppType() const { return *cppType_; }
  bool IsA(std::string_view typeName) const;

  // Search this type and then its bases.
  const FieldInfo* FindField(std::string_view name) const;
  const OperationInfo* FindOperation(std::string_view name) const;
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<OperationInfo>& operations() const { return operations_; }

  // The registered singleton instance of this type, if the type has one.
  Component* Instance() const { return instance_ ? instance_() : nullptr; }

  // Which engine callbacks the type overrides; only those are scheduled.
  unsigned callbacks = 0;

  void AddField(FieldInfo f) { fields_.push_back(std::move(f)); }
  void AddOperation(OperationInfo op) { operations_.push_back(std::move(op)); }
  void SetInstanceGetter(std::function<Component*()> g) { instance_ = std::move(g); }

 private:
  std::string name_;
  const TypeInfo* base_;
  const std::type_info* cppType_;
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
  std::function<Component*()> instance_;
};

namespace types {
// Every type whose description has been built, by name.
const TypeInfo* Find(std::string_view name);
void Register(const TypeInfo& type);
std::vector<const TypeInfo*> All();
}  // namespace types

enum Callback : unsigned {
  kUpdate = 1u << 0,
  kFixedUpdate = 1u << 1,
  kLateUpdate = 1u << 2,
  // Contact notifications: the physics skips components that do not take them.
  kTriggerEnter = 1u << 3,
  kTriggerStay = 1u << 4,
  kTriggerExit = 1u << 5,
  kCollisionEnter = 1u << 6,
  kContactCallbacks = kTriggerEnter | kTriggerStay | kTriggerExit | kCollisionEnter,
};

}  // namespace eng
