/*
 * Turns member pointers into type-erased accessors that read, write and call a component's members
 * by name through Value. The first StaticType call of a class runs MakeType, which builds the base
 * type first, lets the class's Bind add fields and operations through a TypeBuilder, and then
 * registers the result. Field and argument traits decide at compile time which C++ types can cross
 * into Value and how strictly they convert. Lists get per-index accessors, and lists of records
 * also get a table of the record's own fields.
 */
#pragma once
// Compile-time helpers that describe a component type to the registry.
//
//   class GameManager : public eng::Component {
//     FH_COMPONENT(GameManager, eng::Component)
//    public:
//     static void Bind(eng::TypeBuilder<GameManager>& t) {
//       t.field("Win", &GameManager::Win).op("Pause", &GameManager::Pause);
//     }
//   };
#include <atomic>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_event.h"
#include "engine/core/type_info.h"

namespace eng {

// An object of type U for `o`: the object itself, its scene object, or the
// first U component on it.
template <class U>
U* CastObject(Object* o) {
  // Null in gives null out, so a caller that must tell "no object" from "wrong type" has to test
  // for null first.
  if (!o) return nullptr;
  if constexpr (std::is_same_v<U, GameObject>) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    return nullptr;
  } else if constexpr (std::is_base_of_v<Component, U>) {
    if (auto* u = dynamic_cast<U*>(o)) return u;
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->template GetComponent<U>();
    // A component of another type stands for its scene object, so the search moves to its siblings
    // there.
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject()->template GetComponent<U>();
    return nullptr;
  } else {
    return dynamic_cast<U*>(o);
  }
}

namespace detail {

// The fallback for types with no conversion: it has no Get or Set, and its kind makes
// FillAccessors skip them. In the specialisations below, Set returns false and leaves the field as
// it was when the value does not convert.
template <class F>
struct FieldTraits {
  static constexpr FieldKind kind = FieldKind::Other;
};
template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static Value Get(const bool& v) { return Value(v); }
  static bool Set(bool& v, const Value& x) {
    bool ok = false;
    // An int is taken as well, with 2 becoming true; a float or a string is refused.
    bool b = x.AsBool(&ok);
    if (ok) v = b;
    return ok;
  }
};
template <>
struct FieldTraits<int> {
  static constexpr FieldKind kind = FieldKind::Int;
  static Value Get(const int& v) { return Value(v); }
  static bool Set(int& v, const Value& x) {
    // AsInt would also turn a bool into 0 or 1, so the kinds are tested here to keep bools out of
    // int fields. A float is cut toward zero: 2.7 stores 2.
    if (x.kind() != ValueKind::Int && x.kind() != ValueKind::Float) return false;
    v = x.AsInt();
    return true;
  }
};
template <>
struct FieldTraits<float> {
  static constexpr FieldKind kind = FieldKind::Float;
  static Value Get(const float& v) { return Value(v); }
  static bool Set(float& v, const Value& x) {
    bool ok = false;
    // An int is widened, so 3 stores 3.0; a bool is refused.
    float f = x.AsFloat(&ok);
    if (ok) v = f;
    return ok;
  }
};
template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
  static Value Get(const std::string& v) { return Value(v); }
  static bool Set(std::string& v, const Value& x) {
    bool ok = false;
    std::string s = x.AsString(&ok);
    if (ok) v = std::move(s);
    return ok;
  }
};
// Enumerations read and write as their numbers.
template <class E>
  requires std::is_enum_v<E>
struct FieldTraits<E> {
  static constexpr FieldKind kind = FieldKind::Int;
  static Value Get(const E& v) { return Value(static_cast<int>(v)); }
  static bool Set(E& v, const Value& x) {
    if (x.kind() != ValueKind::Int && x.kind() != ValueKind::Float) return false;
    // The number is not checked against the enumerators, so code that switches on the field must
    // cope with other values.
    v = static_cast<E>(x.AsInt());
    return true;
  }
};
// Fields shared with a worker thread: read and written whole, atomically.
template <class V>
  requires(std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float>)
struct FieldTraits<std::atomic<V>> {
  static constexpr FieldKind kind = FieldTraits<V>::kind;
  static Value Get(const std::atomic<V>& v) { return FieldTraits<V>::Get(v.load()); }
  static bool Set(std::atomic<V>& v, const Value& x) {
    // The loaded value is only a starting point: the result comes from x alone, so load and store
    // need not form one atomic step. A refused value stores nothing.
    V t = v.load();
    if (!FieldTraits<V>::Set(t, x)) return false;
    v.store(t);
    return true;
  }
};
template <class U>
struct FieldTraits<Ref<U>> {
  static constexpr FieldKind kind = FieldKind::Object;
  static const std::type_info& Type() { return typeid(U); }
  static Value Get(const Ref<U>& v) { return Value::Of(v.get()); }
  // None, or an object that no longer exists, clears the reference and counts as success. A value
  // of another kind, or a live object that yields no U, fails and keeps the old reference.
  static bool Set(Ref<U>& v, const Value& x) {
    bool ok = false;
    ObjectId id = x.AsObject(&ok);
    if (!ok) return false;
    Object* o = Object::Resolve(id);
    if (!o) {
      v.reset();
      return true;
    }
    U* u = CastObject<U>(o);
    if (!u) return false;
    v = Ref<U>(u);
    return true;
  }
};

// Declared but not defined, so binding an operation whose argument type has no specialisation
// fails to compile, where an unsupported field type merely becomes Other.
template <class A>
struct ArgTraits;
template <>
struct ArgTraits<bool> {
  static constexpr ValueKind kind = ValueKind::Bool;
  static bool Convert(const Value& v, bool* ok) { return v.AsBool(ok); }
};
template <>
struct ArgTraits<int> {
  static constexpr ValueKind kind = ValueKind::Int;
  // Looser than an int field: a bool passes too, so true arrives as 1.
  static int Convert(const Value& v, bool* ok) { return v.AsInt(ok); }
};
template <>
struct ArgTraits<float> {
  static constexpr ValueKind kind = ValueKind::Float;
  static float Convert(const Value& v, bool* ok) { return v.AsFloat(ok); }
};
template <>
struct ArgTraits<std::string> {
  static constexpr ValueKind kind = ValueKind::String;
  static std::string Convert(const Value& v, bool* ok) { return v.AsString(ok); }
};
// A string_view argument is handed a string that lives for the call.
template <>
struct ArgTraits<std::string_view> {
  static constexpr ValueKind kind = ValueKind::String;
  static std::string Convert(const Value& v, bool* ok) { return v.AsString(ok); }
};
template <class U>
struct ArgTraits<U*> {
  static constexpr ValueKind kind = ValueKind::Object;
  // The caller sets ok to true beforehand. The paths that return null without touching it mean a
  // valid "no object", while a wrong kind or an object that yields no U clears it.
  static U* Convert(const Value& v, bool* ok) {
    if (v.isNone()) return nullptr;
    if (v.kind() != ValueKind::Object) {
      *ok = false;
      return nullptr;
    }
    Object* o = v.AsLiveObject();
    if (!o) return nullptr;  // a reference that has gone passes as none
    U* u = CastObject<U>(o);
    *ok = u != nullptr;
    return u;
  }
};
template <class U>
struct ArgTraits<Ref<U>> {
  static constexpr ValueKind kind = ValueKind::Object;
  static Ref<U> Convert(const Value& v, bool* ok) { return Ref<U>(ArgTraits<U*>::Convert(v, ok)); }
};

template <class V>
struct IsVector : std::false_type {};
template <class E, class Al>
struct IsVector<std::vector<E, Al>> : std::true_type {};

// Fills the accessors of `f` (a FieldInfo or a RecordFieldInfo) for a member of
// type F. `mut(owner)` and `cref(owner)` give the member of the owner that the
// accessors are handed (a component, or a record's address).
template <class F, class Info, class Mut, class CRef>
void FillAccessors(Info& f, Mut mut, CRef cref) {
  // A supported type gets get and set, and a vector gets the list accessors. For other types f
  // keeps its defaults with empty functions, so users must test an accessor before calling it.
  if constexpr (FieldTraits<F>::kind != FieldKind::Other) {
    using Tr = FieldTraits<F>;
    f.kind = Tr::kind;
    if constexpr (Tr::kind == FieldKind::Object) f.objectType = &Tr::Type();
    // The owner parameter is generic because a FieldInfo passes a component and a RecordFieldInfo
    // passes a bare record address.
    f.get = [cref](auto&& o) { return Tr::Get(cref(o)); };
    f.set = [mut](auto&& o, const Value& v) { return Tr::Set(mut(o), v); };
  } else if constexpr (IsVector<F>::value) {
    using E = typename F::value_type;
    // Length and resizing work even when the elements themselves cannot be read as a Value, as in
    // a list of records.
    f.isList = true;
    f.size = [cref](auto&& o) { return cref(o).size(); };
    // Growing the list has to make new elements; without a default constructor resize stays empty.
    if constexpr (std::is_default_constructible_v<E>) {
      f.resize = [mut](auto&& o, std::size_t n) {
        mut(o).resize(n);
        return true;
      };
    }
    if constexpr (FieldTraits<E>::kind != FieldKind::Other) {
      using Tr = FieldTraits<E>;
      // This is the kind of one element; isList is what tells a list of ints from a single int.
      f.kind = Tr::kind;
      if constexpr (Tr::kind == FieldKind::Object) f.objectType = &Tr::Type();
      f.getAt = [cref](auto&& o, std::size_t i) {
        const F& list = cref(o);
        // An index past the end reads as none, which for object lists looks the same as an empty
        // reference.
        return i < list.size() ? Tr::Get(list[i]) : Value();
      };
      f.setAt = [mut](auto&& o, std::size_t i, const Value& v) {
        F& list = mut(o);
        if (i >= list.size()) return false;
        // Set works on a copy because an element of a bool vector is a proxy that cannot bind to
        // bool&. The entry is written back only after the conversion succeeds.
        E e = list[i];
        if (!Tr::Set(e, v)) return false;
        list[i] = e;
        return true;
      };
    } else {
      f.kind = FieldKind::Other;
    }
  }
}

// The type of &T::Update names the class that declares it, so it differs from the Component form
// once T or a base in between overrides it; inherited overrides therefore count too. Each callback
// must be accessible here and not overloaded, or the comparison does not compile.
template <class T>
constexpr unsigned CallbackMask() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) m |= kTriggerEnter;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>) m |= kTriggerStay;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>) m |= kTriggerExit;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>) {
    m |= kCollisionEnter;
  }
  return m;
}

}  // namespace detail

// Describes the fields of a plain record type that components keep in lists,
// so scripts can read and set an entry's fields by name:
//
//   struct PlayerData {
//     eng::Ref<eng::GameObject> Car;
//     template <class R>
//     static void Bind(eng::RecordBuilder<R>& r) { r.field("Car", &R::Car); }
//   };
template <class R>
class RecordBuilder {
 public:
  // Keeps a reference, so the vector must outlive the builder; entries are appended in the order
  // Bind names them.
  explicit RecordBuilder(std::vector<RecordFieldInfo>& fields) : fields_(fields) {}

  // The member may come from a base C of the record. The accessors still cast the address to R
  // first, since it points at the whole record and a base may sit at an offset inside it.
  template <class F, class C>
    requires std::is_base_of_v<C, R>
  RecordBuilder& field(std::string name, F C::*member) {
    RecordFieldInfo f;
    f.name = std::move(name);
    detail::FillAccessors<F>(
        f, [member](void* p) -> F& { return static_cast<R*>(p)->*member; },
        [member](const void* p) -> const F& { return static_cast<const R*>(p)->*member; });
    fields_.push_back(std::move(f));
    return *this;
  }

 private:
  std::vector<RecordFieldInfo>& fields_;
};

namespace detail {
// True when E has a Bind that accepts its builder; TypeBuilder uses this to decide whether a
// list's entries are described field by field.
template <class E>
concept BindableRecord = requires(RecordBuilder<E>& b) { E::Bind(b); };
}  // namespace detail

// Writes straight into the TypeInfo it was given, and each method returns the builder so that
// calls chain.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& field(std::string name, F C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    // An event is exposed only as a pointer to the member, with no get or set, so it cannot be
    // assigned by name.
    if constexpr (std::is_same_v<F, SceneEvent>) {
      f.kind = FieldKind::Event;
      // The cast is unchecked here and in the other accessors: the component passed must be a T or
      // derive from it, which holds when the field was found through that object's own type.
      f.event = [member](const Component& c) -> const SceneEvent* { return &(static_cast<const T&>(c).*member); };
    } else {
      detail::FillAccessors<F>(
          f, [member](Component& c) -> F& { return static_cast<T&>(c).*member; },
          [member](const Component& c) -> const F& { return static_cast<const T&>(c).*member; });
      if constexpr (detail::IsVector<F>::value) {
        using E = typename F::value_type;
        if constexpr (detail::BindableRecord<E>) {
          // The address points into the vector's storage, so it is good only until the list is
          // resized or reassigned.
          f.recordAt = [member](Component& c, std::size_t i) -> void* {
            F& list = static_cast<T&>(c).*member;
            return i < list.size() ? static_cast<void*>(&list[i]) : nullptr;
          };
          RecordBuilder<E> records(f.recordFields);
          // The record's fields are described once for the whole list, not per entry. This must
          // come before f is moved into the type below.
          E::Bind(records);
        }
      }
    }
    info_.AddField(std::move(f));
    return *this;
  }

  // Any return type is accepted and the result dropped; a value passed by the caller is ignored.
  template <class R, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& op(std::string name, R (C::*fn)()) {
    OperationInfo o;
    o.name = std::move(name);
    o.argument = ValueKind::None;
    o.call = [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); };
    info_.AddOperation(std::move(o));
    return *this;
  }

  // The argument type is looked up without const and reference, so a const std::string& parameter
  // uses the std::string conversion.
  template <class R, class C, class A>
    requires std::is_base_of_v<C, T>
  TypeBuilder& op(std::string name, R (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    using Tr = detail::ArgTraits<Arg>;
    OperationInfo o;
    o.name = std::move(name);
    o.argument = Tr::kind;
    o.call = [fn](Component& c, const Value& v) {
      // Must start as true, because the object conversions leave it alone when they succeed with
      // null.
      bool ok = true;
      auto arg = Tr::Convert(v, &ok);
      // Thrown before the method runs, so a bad argument changes nothing on the component: the
      // string "abc" given to an int operation ends here.
      if (!ok) throw std::invalid_argument(std::string("argument ") + v.ToString() + " is not a " + ToString(Tr::kind));
      (static_cast<T&>(c).*fn)(arg);
    };
    info_.AddOperation(std::move(o));
    return *this;
  }

  // The type's static instance reference, for "the registered instance".
  TypeBuilder& singleton(Ref<T>* instance) {
    // The reference is read at each call, so the getter follows a replaced or cleared instance.
    // Its address is kept for the life of the type, hence a static.
    info_.SetInstanceGetter([instance]() -> Component* { return instance->get(); });
    return *this;
  }

 private:
  TypeInfo& info_;
};

// Runs inside the initialisation of T's StaticType, so T's Bind must not call T::StaticType
// itself: that would re-enter a static still being made.
template <class T>
const TypeInfo& MakeType(const char* name) {
  using Base = typename T::BaseType;
  const TypeInfo* base = nullptr;
  // Component ends the chain with a null base. Any other base is built and registered before this
  // type.
  if constexpr (!std::is_same_v<Base, Component>) base = &Base::StaticType();
  auto* info = new TypeInfo(name, base, typeid(T));  // lives for the whole process
  info->callbacks = detail::CallbackMask<T>();
  if constexpr (requires(TypeBuilder<T>& b) { T::Bind(b); }) {
    TypeBuilder<T> builder(*info);
    T::Bind(builder);
  }
  // Registered last, so a lookup by name finds the type with its fields and operations already in
  // place.
  types::Register(*info);
  return *info;
}

// Makes a type known by name before any instance exists.
template <class T>
void RegisterType() {
  (void)T::StaticType();
}

}  // namespace eng

// The local static makes MakeType run once, at the first call, even with several threads. The
// registered name is T as written in the macro call. It ends in a private section, so a class must
// open public again before its Bind.
#define FH_COMPONENT(T, BaseT)                                                  \
 public:                                                                        \
  using BaseType = BaseT;                                                       \
  static const ::eng::TypeInfo& StaticType() {                                  \
    static const ::eng::TypeInfo& info = ::eng::MakeType<T>(#T);                \
    return info;                                                                \
  }                                                                             \
  const ::eng::TypeInfo& type() const override { return StaticType(); }         \
                                                                                \
 private:
