#pragma once
// Listener lists of the UI widgets (a slider's value, an input field's text,
// a button's code listeners). Two kinds of listener share one list, called
// in the order they were added:
//   - bound: a target component and the name of one of its registered
//     operations, taking the value. Comparable: the same target and name
//     added twice is called twice, and RemoveListener removes every match.
//   - callbacks: a plain function, removable by the token AddCallback gave.
//
// Editing a list while it notifies is safe: a listener removed during a
// notification is not called later in it; one added during it is called
// from the next notification on. A listener that throws is logged and the
// rest still run. A bound listener whose target is gone is skipped.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_event.h"
#include "engine/core/type_builder.h"

namespace eng::ui {

namespace detail {

// Runs `fn` through the current engine's guard, or a local one without an engine.
void RunGuarded(const Object* who, const char* what, const std::function<void()>& fn) noexcept;
// Checks that `target` has the operation and that it takes an argument of
// `kind` (None: no argument). Logs why not.
bool CheckBoundListener(const Component* target, std::string_view operation, ValueKind kind);

template <class... Args>
class ListenerList {
 public:
  using Fn = std::function<void(Args...)>;

  void AddBound(const Component* target, std::string operation) {
    Entry e;
    e.token = nextToken_++;
    e.target = target->id();
    e.operation = std::move(operation);
    entries_.push_back(std::move(e));
  }

  int AddCallback(Fn fn) {
    if (!fn) {
      LogWarning("UI listener: an empty callback was not added");
      return 0;
    }
    const int token = nextToken_++;
    Entry e;
    e.token = token;
    e.fn = std::make_shared<const Fn>(std::move(fn));
    entries_.push_back(std::move(e));
    return token;
  }

  void RemoveBound(ObjectId target, std::string_view operation) {
    for (Entry& e : entries_) {
      if (!e.fn && e.target == target && e.operation == operation) Remove(e);
    }
    CompactIfIdle();
  }

  void RemoveToken(int token) {
    for (Entry& e : entries_) {
      if (e.token == token && e.fn) Remove(e);
    }
    CompactIfIdle();
  }

  bool HasBound(ObjectId target, std::string_view operation) const {
    for (const Entry& e : entries_) {
      if (!e.removed && !e.fn && e.target == target && e.operation == operation) return true;
    }
    return false;
  }

  void Clear() {
    for (Entry& e : entries_) Remove(e);
    CompactIfIdle();
  }

  std::size_t size() const {
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.removed ? 0 : 1;
    return n;
  }

  void Invoke(Args... args) const {
    ++depth_;
    // Entries added from here on sit past `n`; removed ones are only marked
    // until the outermost notification ends, so indexes stay valid.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (entries_[i].removed) continue;
      if (entries_[i].fn) {
        std::shared_ptr<const Fn> fn = entries_[i].fn;  // the list may grow while it runs
        RunGuarded(nullptr, "UI listener", [&] { (*fn)(args...); });
        continue;
      }
      const ObjectId targetId = entries_[i].target;
      Object* target = Object::Resolve(targetId);
      if (!target) {
        if (!entries_[i].warned) {
          entries_[i].warned = true;
          LogWarning(Cat("UI listener '", entries_[i].operation, "' skipped: its target is gone"));
        }
        continue;
      }
      const std::string operation = entries_[i].operation;
      RunGuarded(target, "UI listener", [&] {
        std::string error;
        if (!CallOperation(target, operation, MakeValue(args...), &error)) {
          LogError(Cat("UI listener '", operation, "' failed: ", error));
        }
      });
    }
    if (--depth_ == 0) CompactIfIdle();
  }

 private:
  struct Entry {
    int token = 0;
    ObjectId target;
    std::string operation;
    std::shared_ptr<const Fn> fn;  // null for a bound listener
    bool removed = false;
    mutable bool warned = false;
  };

  static Value MakeValue() { return Value(); }
  template <class A>
  static Value MakeValue(const A& a) {
    return Value(a);
  }

  void Remove(Entry& e) {
    e.removed = true;
    dirty_ = true;
  }

  void CompactIfIdle() const {
    if (depth_ > 0 || !dirty_) return;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    dirty_ = false;
  }

  mutable std::vector<Entry> entries_;
  mutable int depth_ = 0;
  mutable bool dirty_ = false;
  int nextToken_ = 1;
};

}  // namespace detail

template <class T>
class ValueEvent {
 public:
  // A bound listener: `operation` ("Op" or "Component.Op") of `target`,
  // taking a T. A target without such an operation is refused with an error
  // log line, so a misspelt name shows when the scene is built.
  void AddListener(const Component* target, std::string operation) {
    if (!detail::CheckBoundListener(target, operation, eng::detail::ArgTraits<T>::kind)) return;
    list_.AddBound(target, std::move(operation));
  }
  // Removes every bound listener with this target and operation.
  void RemoveListener(const Component* target, std::string_view operation) {
    if (target) list_.RemoveBound(target->id(), operation);
  }
  bool HasListener(const Component* target, std::string_view operation) const {
    return target && list_.HasBound(target->id(), operation);
  }
  // A code listener; the token removes it (0 for an empty function).
  int AddCallback(std::function<void(T)> fn) { return list_.AddCallback(std::move(fn)); }
  void RemoveCallback(int token) { list_.RemoveToken(token); }
  void Invoke(T value) const { list_.Invoke(std::move(value)); }
  std::size_t listenerCount() const { return list_.size(); }
  void Clear() { list_.Clear(); }

 private:
  detail::ListenerList<T> list_;
};

}  // namespace eng::ui
