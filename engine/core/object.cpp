#include "engine/core/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace eng {
namespace {

struct Slot {
  Object* ptr = nullptr;
  uint32_t generation = 1;
};

struct ObjectTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stands for "none"
  std::vector<uint32_t> free;
  std::size_t live = 0;
};

ObjectTable& table() {
  static ObjectTable t;
  return t;
}

}  // namespace

Object::Object() {
  ObjectTable& t = table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].ptr = this;
  id_ = ObjectId{index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  ObjectTable& t = table();
  Slot& s = t.slots[id_.index];
  s.ptr = nullptr;
  if (++s.generation == 0) s.generation = 1;
  t.free.push_back(id_.index);
  --t.live;
}

Object* Object::Resolve(ObjectId id) noexcept {
  const ObjectTable& t = table();
  if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.ptr : nullptr;
}

std::size_t Object::LiveCount() noexcept { return table().live; }

std::string Demangle(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void ThrowNullReference(const std::type_info& type) {
  throw NullReference("NullReferenceException: reference to " + Demangle(type) + " is not set or was destroyed");
}

void ThrowIndexOutOfRange(std::size_t index, std::size_t size) {
  throw IndexOutOfRange("IndexOutOfRangeException: index " + std::to_string(index) + " outside a list of " +
                        std::to_string(size));
}

}  // namespace eng
