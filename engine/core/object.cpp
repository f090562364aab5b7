/*
 * Gives each object a slot in a shared table and takes it back on destruction. Freed slots are
 * reused, and the generation number tells the new occupant from the old, so a stale id resolves to
 * null.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace eng {
namespace detail {
constinit const ObjectSlot* g_objectSlots = nullptr;
constinit std::size_t g_objectSlotCount = 0;
}  // namespace detail
namespace {

using Slot = detail::ObjectSlot;

struct ObjectTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stands for "none"
  std::vector<uint32_t> free;
  std::size_t live = 0;
  // Past the end of the program nothing resolves any more.
  ~ObjectTable() { detail::g_objectSlotCount = 0; }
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
    // Growing the vector may move its storage, so the pointer used by Resolve is published again.
    detail::g_objectSlots = t.slots.data();
    detail::g_objectSlotCount = t.slots.size();
  }
  t.slots[index].ptr = this;
  id_ = ObjectId{index, t.slots[index].generation};
  ++t.live;
}

// The base destructor runs last, so the id still resolves while derived destructors run.
Object::~Object() {
  ObjectTable& t = table();
  Slot& s = t.slots[id_.index];
  s.ptr = nullptr;
  // An id {5, 1} stops matching once slot 5 moves to generation 2. Wrapping skips 0, the
  // generation of an empty ObjectId.
  if (++s.generation == 0) s.generation = 1;
  t.free.push_back(id_.index);
  --t.live;
}

std::size_t Object::LiveCount() noexcept { return table().live; }

std::string Demangle(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns malloc'ed memory, hence std::free as the deleter.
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
