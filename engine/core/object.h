#pragma once
// Every engine object (scene objects and components) owns a slot in one
// table; references hold {index, generation} and resolve through it, so a
// reference to something destroyed tests as absent instead of dangling.
#include <cstddef>
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class Component;
class GameObject;
class Object;

struct ObjectId {
  uint32_t index = 0;  // 0 = none
  uint32_t generation = 0;
  explicit operator bool() const noexcept { return index != 0; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

namespace detail {
struct ObjectSlot {
  Object* ptr = nullptr;
  uint32_t generation = 1;
};
// The object table's slots as the lookup sees them (object.cpp keeps the table):
// plain globals, so a reference resolves inline, without a call or a guard.
extern constinit const ObjectSlot* g_objectSlots;
extern constinit std::size_t g_objectSlotCount;
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const noexcept { return id_; }
  // What this object is, without a dynamic_cast (the physics hands out objects
  // by id many times a step).
  virtual Component* AsComponent() noexcept { return nullptr; }
  virtual GameObject* AsGameObject() noexcept { return nullptr; }

  // The live object behind `id`, or null once it has been destroyed.
  static Object* Resolve(ObjectId id) noexcept {
    if (id.index == 0 || id.index >= detail::g_objectSlotCount) return nullptr;
    const detail::ObjectSlot& s = detail::g_objectSlots[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
  }
  static std::size_t LiveCount() noexcept;

 private:
  ObjectId id_;
};

// Thrown when game code goes through an absent reference or indexes past the
// end of a list. The engine catches it at every callback boundary, logs it and
// keeps playing, the way a managed runtime would abort just that callback.
class NullReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class IndexOutOfRange : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

std::string Demangle(const std::type_info& type);

[[noreturn]] void ThrowNullReference(const std::type_info& type);
[[noreturn]] void ThrowIndexOutOfRange(std::size_t index, std::size_t size);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}  // NOLINT
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

  T* get() const noexcept { return static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const {
    T* p = get();
    if (!p) ThrowNullReference(typeid(T));
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const noexcept { return get() != nullptr; }
  bool alive() const noexcept { return get() != nullptr; }
  ObjectId id() const noexcept { return id_; }
  void reset() noexcept { id_ = {}; }

  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a.alive(); }
  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) noexcept { return a.get() == b; }

 private:
  ObjectId id_;
};

// Bounds-checked element access for lists that scene data fills: an index past
// the end throws IndexOutOfRange (logged by the engine) instead of corrupting memory.
template <class V, std::integral I>
decltype(auto) At(V& v, I i) {
  if constexpr (std::is_signed_v<I>) {
    if (i < 0) ThrowIndexOutOfRange(static_cast<std::size_t>(-static_cast<long long>(i)), v.size());
  }
  if (static_cast<std::size_t>(i) >= v.size()) ThrowIndexOutOfRange(static_cast<std::size_t>(i), v.size());
  return v[static_cast<std::size_t>(i)];
}

}  // namespace eng
