/*
 * Exercises the type registry: fields are read, written and indexed by name, and operations are
 * called by name, with Value as the common currency. Gadget binds a field of each kind the tests
 * check and operations with differing arguments, while Hopper and TurboGadget supply a component
 * to refer to and a derived type. The fixture gives each test a fresh gadget, a hopper on an
 * object of its own and a bare object. Two value tables then run through FieldInfo's set and get
 * and through CallOperation, covering both accepted conversions and refusals. A destroyed object
 * goes away at the end of a frame, so the tests run one before they look for null.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_event.h"
#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::HasSubstr;

// Target for references and for calls that cross components. Its capacity starts at 10, Empty
// makes it 0 and Gadget::Fill makes it 99, so the number shows which call reached it.
class Hopper : public Component {
  FH_COMPONENT(Hopper, Component)
 public:
  static void Bind(TypeBuilder<Hopper>& t) { t.field("capacity", &Hopper::capacity).op("Empty", &Hopper::Empty); }
  int capacity = 10;
  void Empty() { capacity = 0; }
};

// Every kind of field and operation the registry binds.
class Gadget : public Component {
  FH_COMPONENT(Gadget, Component)
 public:
  // Static, so it outlives a single test; the fixture clears it before building each gadget.
  static Ref<Gadget> Instance;
  static void Bind(TypeBuilder<Gadget>& t) {
    // Hands over the address of the static and not its present value, so the type can report
    // whichever gadget is held at the time it is asked.
    t.singleton(&Instance)
        .field("armed", &Gadget::armed)
        .field("count", &Gadget::count)
        .field("speed", &Gadget::speed)
        .field("label", &Gadget::label)
        .field("Panel", &Gadget::Panel)
        .field("Hop", &Gadget::Hop)
        .field("flags", &Gadget::flags)
        .field("levels", &Gadget::levels)
        .field("limits", &Gadget::limits)
        .field("names", &Gadget::names)
        .field("Lamps", &Gadget::Lamps)
        .field("Hoppers", &Gadget::Hoppers)
        .field("OnFire", &Gadget::OnFire)
        .field("mode", &Gadget::mode)
        .op("Reset", &Gadget::Reset)
        .op("SetArmed", &Gadget::SetArmed)
        .op("Add", &Gadget::Add)
        .op("SetSpeed", &Gadget::SetSpeed)
        .op("SetLabel", &Gadget::SetLabel)
        .op("Hide", &Gadget::Hide)
        .op("Fill", &Gadget::Fill);
  }
  // The first gadget to wake keeps the place. A later one, such as the TurboGadget that inherits
  // this method, leaves Instance alone while it still refers to something.
  void Awake() override {
    if (!Instance) Instance = this;
  }

  // Bound like a plain integer: its kind is Int, Value(2) stores Blink, and names such as "On" are
  // refused.
  enum class Mode : int32_t { Off = 0, On = 1, Blink = 2 };
  bool armed = false;
  int count = 0;
  Mode mode = Mode::Off;
  // The float values compared in these tests, such as 1.5, 2.25 and 75.5, have exact binary forms,
  // so plain equality is enough.
  float speed = 1.5f;
  std::string label = "gadget";
  Ref<GameObject> Panel;
  Ref<Hopper> Hop;
  // std::vector<bool> packs its elements and hands out proxies instead of bool references, so this
  // list covers a case that the other element types do not.
  std::vector<bool> flags{true, false};
  std::vector<int> levels{1, 2, 3};
  std::vector<float> limits{60.f, 75.5f};
  std::vector<std::string> names{"a", "b"};
  std::vector<Ref<GameObject>> Lamps;
  std::vector<Ref<Hopper>> Hoppers;
  SceneEvent OnFire;

  // Sets -1 and not 0, because 0 is the starting count and would not show that the call took
  // place.
  void Reset() { count = -1; }
  void SetArmed(bool v) { armed = v; }
  int Add(int n) { return count += n; }
  void SetSpeed(float s) { speed = s; }
  void SetLabel(const std::string& s) { label = s; }
  // Stores the pointer before testing it, so a null argument leaves a trace in hidden as well.
  // Fill follows the same order.
  void Hide(GameObject* go) {
    hidden = go;
    if (go) go->SetActive(false);
  }
  void Fill(Hopper* h) {
    filled = h;
    if (h) h->capacity = 99;
  }
  GameObject* hidden = nullptr;
  Hopper* filled = nullptr;
};
Ref<Gadget> Gadget::Instance;

// Inherits Gadget's registry entries and adds one of its own.
class TurboGadget : public Gadget {
  FH_COMPONENT(TurboGadget, Gadget)
 public:
  // Gadget's entries are not bound again here. A lookup on this type has to reach them through the
  // base named in FH_COMPONENT.
  static void Bind(TypeBuilder<TurboGadget>& t) {
    t.field("boost", &TurboGadget::boost).op("Boost", &TurboGadget::Boost);
  }
  float boost = 2.f;
  void Boost() { speed *= boost; }
};

class RegistryTest : public EngineTest {
 protected:
  // Instance is cleared first because Awake claims it only when it is empty; a leftover that still
  // tested true would keep the new gadget out. The hopper sits on a separate object, so the
  // gadget's own object starts without one, which the "Hopper.Reset" refusal relies on.
  RegistryTest() {
    Gadget::Instance.reset();
    gadget = engine.CreateObject("gadget")->AddComponent<Gadget>();
    hopperObject = engine.CreateObject("hopper");
    hopper = hopperObject->AddComponent<Hopper>();
    plain = engine.CreateObject("plain");
  }
  // Looks on Gadget's own type, so entries bound by TurboGadget are out of its reach.
  const FieldInfo& Field(std::string_view name) {
    const FieldInfo* f = Gadget::StaticType().FindField(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
  }
  Gadget* gadget;
  GameObject* hopperObject;
  Hopper* hopper;
  GameObject* plain;
};

TEST_F(RegistryTest, TypesAreFoundByName) {
  EXPECT_EQ(types::Find("Gadget"), &Gadget::StaticType());
  EXPECT_EQ(types::Find("NoSuchType"), nullptr);
  // Registered by hand before the lookup by name, so the result does not depend on another test
  // having created a TurboGadget earlier.
  RegisterType<TurboGadget>();
  EXPECT_EQ(types::Find("TurboGadget"), &TurboGadget::StaticType());
  EXPECT_EQ(TurboGadget::StaticType().base(), &Gadget::StaticType());
  EXPECT_TRUE(TurboGadget::StaticType().IsA("Gadget"));
  // IsA climbs from a type to its bases and does not go down: a TurboGadget is a Gadget, but not
  // the other way round.
  EXPECT_FALSE(Gadget::StaticType().IsA("TurboGadget"));
}

// For a list, kind describes the element and isList carries the rest: "levels" is Int with isList
// true, "count" is Int with it false.
TEST_F(RegistryTest, FieldKinds) {
  struct Want {
    const char* name;
    FieldKind kind;
    bool list;
  };
  for (const Want& w : {Want{"armed", FieldKind::Bool, false}, Want{"count", FieldKind::Int, false},
                        Want{"speed", FieldKind::Float, false}, Want{"label", FieldKind::String, false},
                        Want{"Panel", FieldKind::Object, false}, Want{"Hop", FieldKind::Object, false},
                        Want{"flags", FieldKind::Bool, true}, Want{"levels", FieldKind::Int, true},
                        Want{"limits", FieldKind::Float, true}, Want{"names", FieldKind::String, true},
                        Want{"Lamps", FieldKind::Object, true}, Want{"Hoppers", FieldKind::Object, true},
                        Want{"OnFire", FieldKind::Event, false}, Want{"mode", FieldKind::Int, false}}) {
    const FieldInfo& f = Field(w.name);
    EXPECT_EQ(f.kind, w.kind) << w.name;
    EXPECT_EQ(f.isList, w.list) << w.name;
  }
  // Scene objects and components share the kind Object, so objectType is what tells a GameObject
  // field from a Hopper field.
  EXPECT_EQ(*Field("Panel").objectType, typeid(GameObject));
  EXPECT_EQ(*Field("Hoppers").objectType, typeid(Hopper));
  EXPECT_EQ(Gadget::StaticType().FindField("nope"), nullptr);
}

struct SetCase {
  const char* name;
  // googletest finds this friend by argument-dependent lookup when it prints the parameter, so a
  // failure shows the case name instead of the raw bytes of the struct.
  friend void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }
  const char* field;
  Value given;
  bool accepted;
  Value readBack;  // after the set (the old value when refused)
};

class FieldSetTest : public RegistryTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(FieldSetTest, ByName) {
  const SetCase& c = GetParam();
  const FieldInfo& f = Field(c.field);
  // The set has to come before the read below. Each case gets its own fixture, so the old value
  // expected after a refusal is the default from Gadget: "speed" given none still reads 1.5.
  EXPECT_EQ(f.set(*gadget, c.given), c.accepted);
  EXPECT_EQ(f.get(*gadget), c.readBack) << f.get(*gadget).ToString();
}

// The conversions are not symmetric. Bool takes an int but not a float, while Int takes a float
// but not a bool. A float going into an int is cut and not rounded, so 7.9 is stored as 7. Strings
// convert to nothing else and nothing else converts to them. Refused rows give a value that would
// show if it had been stored. The names become part of the test names, so they must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Each, FieldSetTest,
                         ::testing::Values(SetCase{"BoolFromBool", "armed", Value(true), true, Value(true)},
                                           SetCase{"BoolFromInt", "armed", Value(1), true, Value(true)},
                                           SetCase{"BoolFromString", "armed", Value("yes"), false, Value(false)},
                                           SetCase{"BoolFromFloat", "armed", Value(1.f), false, Value(false)},
                                           SetCase{"IntFromInt", "count", Value(7), true, Value(7)},
                                           SetCase{"IntFromFloat", "count", Value(7.9f), true, Value(7)},
                                           SetCase{"IntFromString", "count", Value("7"), false, Value(0)},
                                           SetCase{"IntFromBool", "count", Value(true), false, Value(0)},
                                           SetCase{"FloatFromFloat", "speed", Value(2.25f), true, Value(2.25f)},
                                           SetCase{"FloatFromInt", "speed", Value(3), true, Value(3.f)},
                                           SetCase{"FloatFromNone", "speed", Value(), false, Value(1.5f)},
                                           SetCase{"StringFromString", "label", Value("tractor"), true,
                                                   Value("tractor")},
                                           SetCase{"StringFromInt", "label", Value(5), false, Value("gadget")},
                                           SetCase{"EnumFromInt", "mode", Value(2), true, Value(2)},
                                           SetCase{"EnumFromString", "mode", Value("On"), false, Value(0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, ObjectFieldsTakeObjectsComponentsOrNone) {
  const FieldInfo& panel = Field("Panel");
  const FieldInfo& hop = Field("Hop");
  // A scene object field given a component holds the component's object.
  EXPECT_TRUE(panel.set(*gadget, Value::Of(hopper)));
  EXPECT_EQ(gadget->Panel.get(), hopperObject);
  EXPECT_EQ(panel.get(*gadget), Value::Of(hopperObject));
  // A component field given an object holds that object's component of the type.
  EXPECT_TRUE(hop.set(*gadget, Value::Of(hopperObject)));
  EXPECT_EQ(gadget->Hop.get(), hopper);
  // An object without one is refused and the field keeps its value.
  EXPECT_FALSE(hop.set(*gadget, Value::Of(plain)));
  // The refused set must leave the earlier hopper in place and not clear it, which would look the
  // same as being given none.
  EXPECT_EQ(gadget->Hop.get(), hopper);
  EXPECT_FALSE(hop.set(*gadget, Value(3)));
  EXPECT_FALSE(panel.set(*gadget, Value("hopper")));
  // None (or a reference to something gone) clears it.
  EXPECT_TRUE(hop.set(*gadget, Value()));
  EXPECT_FALSE(gadget->Hop);
  // An empty reference reads back as an object value with no live object behind it, so the check
  // asks for the object and the text. ListFieldsByIndex compares the same kind of read with
  // Value(ObjectId{}).
  EXPECT_EQ(hop.get(*gadget).AsLiveObject(), nullptr);
  EXPECT_EQ(hop.get(*gadget).ToString(), "none");
}

TEST_F(RegistryTest, ObjectFieldReadsNoneOnceTargetDestroyed) {
  gadget->Panel = plain;
  EXPECT_EQ(Field("Panel").get(*gadget).ToString(), "plain");
  // Destroy only marks the object; it goes at the end of the next frame. Nothing writes to Panel
  // in between, so the reads below depend on the reference noticing by itself.
  engine.Destroy(plain);
  Frames(1);
  EXPECT_EQ(Field("Panel").get(*gadget).AsLiveObject(), nullptr);
  EXPECT_EQ(Field("Panel").get(*gadget).ToString(), "none");
}

TEST_F(RegistryTest, ListFieldsByIndex) {
  // Both lists start empty, and setAt does not grow a list, so they need elements before index 0
  // can be written.
  gadget->Lamps = {plain, hopperObject};
  gadget->Hoppers = {hopper};
  // The after value is kept apart from given because a write may convert: Lamps is given the
  // hopper component and reads back hopperObject.
  struct ListCase {
    const char* field;
    std::size_t size;
    std::size_t index;
    Value before, given, after;
  };
  for (const ListCase& c : {
           ListCase{"flags", 2, 1, Value(false), Value(true), Value(true)},
           ListCase{"levels", 3, 2, Value(3), Value(30), Value(30)},
           ListCase{"limits", 2, 0, Value(60.f), Value(61.5f), Value(61.5f)},
           ListCase{"names", 2, 1, Value("b"), Value("bee"), Value("bee")},
           ListCase{"Lamps", 2, 0, Value::Of(plain), Value::Of(hopper), Value::Of(hopperObject)},
           ListCase{"Hoppers", 1, 0, Value::Of(hopper), Value(), Value(ObjectId{})},
       }) {
    const FieldInfo& f = Field(c.field);
    ASSERT_TRUE(f.isList);
    EXPECT_EQ(f.size(*gadget), c.size) << c.field;
    EXPECT_EQ(f.getAt(*gadget, c.index), c.before) << c.field;
    EXPECT_TRUE(f.setAt(*gadget, c.index, c.given)) << c.field;
    // Reads the element again through the registry. For "levels", index 2 goes from 3 to 30 while
    // the size stays 3.
    EXPECT_EQ(f.getAt(*gadget, c.index), c.after) << c.field;
    // Past the end: none to read, nothing written, nothing grown.
    EXPECT_TRUE(f.getAt(*gadget, c.size).isNone()) << c.field;
    EXPECT_TRUE(f.getAt(*gadget, 1000).isNone()) << c.field;
    // An index equal to the size is the nearest one out of range, so an off-by-one check or an
    // append would show up here. The size check that follows confirms the list did not grow.
    EXPECT_FALSE(f.setAt(*gadget, c.size, c.given)) << c.field;
    EXPECT_EQ(f.size(*gadget), c.size) << c.field;
  }
  // A wrong kind leaves the element alone.
  EXPECT_FALSE(Field("levels").setAt(*gadget, 0, Value("x")));
  EXPECT_EQ(gadget->levels[0], 1);
  // The plain object has no Hopper, so it is refused here just as it is for the single "Hop"
  // field.
  EXPECT_FALSE(Field("Hoppers").setAt(*gadget, 0, Value::Of(plain)));
}

// The accepted rows leave error as an empty string, which the test does not read for them.
struct OpCase {
  const char* name;
  const char* op;
  Value argument;
  bool accepted;
  const char* error;  // part of the message when refused
};

class OperationTest : public RegistryTest, public ::testing::WithParamInterface<OpCase> {};

TEST_P(OperationTest, CallsByName) {
  const OpCase& c = GetParam();
  std::string error;
  EXPECT_EQ(CallOperation(gadget, c.op, c.argument, &error), c.accepted);
  if (c.accepted) {
    // The string starts empty and must still be empty after a success, so a caller may treat any
    // text in it as a refusal.
    EXPECT_EQ(error, "");
  } else {
    // Matching a part lets a row name just the piece that matters, such as the wanted and given
    // kinds.
    EXPECT_THAT(error, HasSubstr(c.error));
  }
}

// Arguments convert by the same rules as field writes: Add takes 4.0 but not true. None needs
// care: it suits Reset, which takes nothing, and Hide, where it means a null object, but SetArmed
// refuses it. Reset also ignores a spare argument. In a dotted name the part before the dot picks
// a component; the gadget's object has no Hopper, so "Hopper.Reset" is refused and quoted whole.
INSTANTIATE_TEST_SUITE_P(
    Args, OperationTest,
    ::testing::Values(
        OpCase{"NoArgument", "Reset", Value(), true, ""},
        OpCase{"NoArgumentIgnoresFixed", "Reset", Value(5), true, ""},
        OpCase{"Bool", "SetArmed", Value(true), true, ""}, OpCase{"BoolFromInt", "SetArmed", Value(1), true, ""},
        OpCase{"Int", "Add", Value(4), true, ""}, OpCase{"IntFromFloat", "Add", Value(4.f), true, ""},
        OpCase{"Float", "SetSpeed", Value(3.5f), true, ""}, OpCase{"FloatFromInt", "SetSpeed", Value(3), true, ""},
        OpCase{"String", "SetLabel", Value("barn"), true, ""}, OpCase{"ObjectNone", "Hide", Value(), true, ""},
        OpCase{"BoolGivenFloat", "SetArmed", Value(1.f), false, "SetArmed takes bool, given float"},
        OpCase{"BoolGivenNothing", "SetArmed", Value(), false, "SetArmed takes bool, given none"},
        OpCase{"IntGivenString", "Add", Value("4"), false, "Add takes int, given string"},
        OpCase{"IntGivenBool", "Add", Value(true), false, "Add takes int, given bool"},
        OpCase{"FloatGivenString", "SetSpeed", Value("fast"), false, "takes float, given string"},
        OpCase{"StringGivenInt", "SetLabel", Value(5), false, "SetLabel takes string, given int"},
        OpCase{"ObjectGivenInt", "Hide", Value(3), false, "Hide takes object, given int"},
        OpCase{"Unknown", "Explode", Value(), false, "'gadget' has no operation 'Explode'"},
        OpCase{"UnknownComponent", "Hopper.Reset", Value(), false, "has no operation 'Hopper.Reset'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, OperationsReceiveTheirArguments) {
  std::string error;
  ASSERT_TRUE(CallOperation(gadget, "SetArmed", Value(true), &error));
  ASSERT_TRUE(CallOperation(gadget, "Add", Value(4), &error));
  // The 2.9 is cut to 2, so the count ends at 4 + 2 = 6; rounding would have given 7.
  ASSERT_TRUE(CallOperation(gadget, "Add", Value(2.9f), &error));
  ASSERT_TRUE(CallOperation(gadget, "SetSpeed", Value(3), &error));
  ASSERT_TRUE(CallOperation(gadget, "SetLabel", Value("barn"), &error));
  EXPECT_TRUE(gadget->armed);
  EXPECT_EQ(gadget->count, 6);
  EXPECT_EQ(gadget->speed, 3.f);
  EXPECT_EQ(gadget->label, "barn");
  // Comes last because it overwrites the count that the calls to Add built up.
  ASSERT_TRUE(CallOperation(gadget, "Reset", Value(), &error));
  EXPECT_EQ(gadget->count, -1);
}

TEST_F(RegistryTest, ObjectArgumentsArriveAsTheWantedType) {
  std::string error;
  // A component given where a scene object is wanted passes its object.
  ASSERT_TRUE(CallOperation(gadget, "Hide", Value::Of(hopper), &error)) << error;
  EXPECT_EQ(gadget->hidden, hopperObject);
  EXPECT_FALSE(hopperObject->activeSelf());
  // A scene object given where a component is wanted passes its component.
  ASSERT_TRUE(CallOperation(gadget, "Fill", Value::Of(hopperObject), &error)) << error;
  EXPECT_EQ(gadget->filled, hopper);
  EXPECT_EQ(hopper->capacity, 99);
  // A reference to something destroyed arrives as null.
  engine.Destroy(plain);
  // Built after Destroy but before the frame ends, while the pointer is still good. After the
  // frame only this Value may be used, not plain.
  const Value gone = Value::Of(plain);
  Frames(1);
  ASSERT_TRUE(CallOperation(gadget, "Hide", gone, &error)) << error;
  // hidden still held hopperObject from the first call, so null here proves that Hide ran and was
  // not skipped.
  EXPECT_EQ(gadget->hidden, nullptr);
}

TEST_F(RegistryTest, CallOnAnObjectFindsTheComponentWithIt) {
  GameObject* go = gadget->gameObject();
  // A second Hopper, placed beside the gadget; the fixture's own hopper stays on its separate
  // object and is not touched.
  go->AddComponent<Hopper>();
  std::string error;
  // The target is the object, so its components are searched for the operation. Add is found on
  // the Gadget and Empty, below, on the Hopper.
  ASSERT_TRUE(CallOperation(go, "Add", Value(2), &error)) << error;
  EXPECT_EQ(gadget->count, 2);
  ASSERT_TRUE(CallOperation(go, "Empty", Value(), &error)) << error;
  EXPECT_EQ(go->GetComponent<Hopper>()->capacity, 0);
  // From a component to another component on the same object.
  ASSERT_TRUE(CallOperation(gadget, "Hopper.Empty", Value(), &error)) << error;
  // A null target is reported as a refusal with its own message. The same error string serves each
  // call, so every refusal has to replace the text before it.
  EXPECT_FALSE(CallOperation(nullptr, "Reset", Value(), &error));
  EXPECT_EQ(error, "the target is gone");
  EXPECT_FALSE(CallOperation(plain, "Reset", Value(), &error));
  EXPECT_THAT(error, HasSubstr("'plain' has no operation 'Reset'"));
}

TEST_F(RegistryTest, BaseTypeEntriesAreFoundFromADerivedType) {
  // The fixture's gadget already holds Instance, so waking this one does not change the singleton.
  auto* turbo = engine.CreateObject("turbo")->AddComponent<TurboGadget>();
  const TypeInfo& t = TurboGadget::StaticType();
  ASSERT_NE(t.FindField("count"), nullptr);
  ASSERT_NE(t.FindField("boost"), nullptr);
  EXPECT_EQ(Gadget::StaticType().FindField("boost"), nullptr);
  // A field found through the derived type but bound by the base is applied straight to the
  // derived object.
  EXPECT_TRUE(t.FindField("count")->set(*turbo, Value(12)));
  EXPECT_EQ(turbo->count, 12);
  EXPECT_EQ(t.FindField("boost")->get(*turbo), Value(2.f));
  std::string error;
  ASSERT_TRUE(CallOperation(turbo, "Add", Value(3), &error)) << error;
  // The prefix may name a base type: "Gadget" matches a TurboGadget. Speed becomes 2 here and
  // Boost then doubles it to 4, so these two calls must keep their order.
  ASSERT_TRUE(CallOperation(turbo, "Gadget.SetSpeed", Value(2.f), &error)) << error;
  ASSERT_TRUE(CallOperation(turbo, "Boost", Value(), &error)) << error;
  EXPECT_EQ(turbo->count, 15);
  EXPECT_EQ(turbo->speed, 4.f);
  // The two are the fixture's gadget and this turbo, which matches through its base.
  EXPECT_EQ(engine.FindComponentsByTypeName("Gadget", false).size(), 2u) << "a TurboGadget is a Gadget";
}

TEST_F(RegistryTest, SingletonGetterFollowsTheInstance) {
  const TypeInfo& t = Gadget::StaticType();
  EXPECT_EQ(t.Instance(), gadget);
  EXPECT_EQ(Hopper::StaticType().Instance(), nullptr) << "no singleton registered";
  engine.Destroy(gadget->gameObject());
  Frames(1);
  // No code here resets Instance; the reference itself stops yielding the gadget once it is
  // destroyed, and the type reports that.
  EXPECT_EQ(t.Instance(), nullptr);
}

}  // namespace
}  // namespace eng::testing
