// The vehicle add-ons over the vehicle package: the speed-banded boost and
// downforce, the wheels' surface dust, the driving behaviour and camera
// framing, and the live-value mirror.
#include <cmath>
#include <string>

#include "engine/physics/components/colliders.h"
#include "engine/render/model/render_model.h"
#include "game/vehicle/custom_controls.h"
#include "game/vehicle/rcc_behaviour_changer.h"
#include "game/vehicle/wheel_trigger_handler.h"
#include "services/vehicle/driving_scene_manager.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

// --- Boost ----------------------------------------------------------------------------

// A floating body (no gravity, no drag, no ground) and a controller whose
// read-outs the test sets (disabled, so nothing drives or overwrites them).
class BoostTest : public GameTest {
 protected:
  static constexpr float kMass = 2000.f;
  // Four different values, so the measured change of velocity shows which band was used: over 0.02
  // s they give 0.06, 0.04, 0.02 and 0.01 m/s.
  static constexpr float kHigh = 3.f, kMed = 2.f, kLow = 1.f, kReverse = 0.5f;

  // Works for both boost classes because they name these fields alike. The downforce is left out,
  // as only one of them is tested for it, so that one keeps its default.
  template <class Boost>
  Boost* Make(float yaw = 0.f) {
    auto scope = engine.Build();
    eng::GameObject* go = engine.CreateObject("Vehicle");
    go->transform().SetRotation(eng::QuatFromEuler(eng::Vec3(0.f, yaw, 0.f)));
    rb = go->AddComponent<eng::Rigidbody>();
    rb->mass = kMass;
    rb->useGravity = false;
    // Each step starts from zero velocity, and a body at rest could fall asleep and ignore the
    // next push.
    rb->neverSleep = true;
    car = go->AddComponent<svc::CarController>();
    car->SetEnabled(false);
    auto* b = go->AddComponent<Boost>();
    b->rb = rb;
    b->rccCarController = car;
    b->forwardAcceleration_High = kHigh;
    b->forwardAcceleration_Med = kMed;
    b->forwardAcceleration_Low = kLow;
    b->ReverseAcceleration = kReverse;
    return b;
  }
  // The velocity change of one physics step (a 0.02 s frame runs exactly one).
  eng::Vec3 Step(float speedKmh, int direction, float throttle) {
    // The read-outs must be in place before the frame, as the boost reads them during it. The
    // velocity is zeroed so that what is returned is the change itself, not a sum over earlier
    // steps.
    car->speed = speedKmh;
    car->direction = direction;
    car->engineThrottle = throttle;
    rb->SetVelocity(eng::Vec3(0.f));
    engine.Frame(0.02);
    return rb->velocity();
  }

  eng::Rigidbody* rb = nullptr;
  svc::CarController* car = nullptr;
};

// Shared by both band tests, which differ only in their limits.
struct BandCase {
  float speed;
  float accel;  // the band's acceleration it should use
};

TEST_F(BoostTest, BandLimitsOfTheTractorBoostAreStrict) {
  Make<CustomControls>();
  Frames(1);
  // Each limit is tried exactly and 0.01 above: 12 km/h still gets the low value, 0.02 m/s per
  // step, while 12.01 gets the medium one, 0.04. The same holds at 19 and 19.01.
  for (const BandCase c : {BandCase{0.f, kLow}, BandCase{12.f, kLow}, BandCase{12.01f, kMed}, BandCase{19.f, kMed},
                           BandCase{19.01f, kHigh}, BandCase{40.f, kHigh}}) {
    EXPECT_NEAR(Step(c.speed, 1, 1.f).z, c.accel * 0.02f, 1e-5f) << c.speed << " km/h";
  }
}

TEST_F(BoostTest, BandLimitsOfTheOffRoadBoostAreStrict) {
  Make<OffRoad_RT_CustomControls>();
  Frames(1);
  // The off-road limits are 28 and 45 km/h, so the tractor's limits would put 28 in the wrong
  // band.
  for (const BandCase c : {BandCase{0.f, kLow}, BandCase{28.f, kLow}, BandCase{28.01f, kMed}, BandCase{45.f, kMed},
                           BandCase{45.01f, kHigh}, BandCase{70.f, kHigh}}) {
    EXPECT_NEAR(Step(c.speed, 1, 1.f).z, c.accel * 0.02f, 1e-5f) << c.speed << " km/h";
  }
}

TEST_F(BoostTest, ChangeScalesWithThrottleAndIgnoresMass) {
  Make<CustomControls>();
  Frames(1);
  // 15 km/h lies in the tractor's medium band, so full throttle gives 2 x 0.02 = 0.04 m/s and half
  // throttle 0.02.
  const float full = Step(15.f, 1, 1.f).z;
  EXPECT_NEAR(Step(15.f, 1, 0.5f).z, full * 0.5f, 1e-6f) << "half throttle, half the change";
  EXPECT_NEAR(Step(15.f, -1, 0.5f).z, Step(15.f, -1, 1.f).z * 0.5f, 1e-6f);
  // With four times the mass a plain force would give only a quarter, 0.01 m/s; the change has to
  // stay at 0.04.
  rb->SetMass(kMass * 4.f);
  EXPECT_NEAR(Step(15.f, 1, 1.f).z, full, 1e-6f) << "a direct change of velocity";
}

TEST_F(BoostTest, NothingWithoutThrottleOrWhileStill) {
  Make<CustomControls>();
  Frames(1);
  for (int direction : {1, -1, 0}) {
    // The exact zero vector covers the vertical part too: at 15 km/h without throttle there is no
    // downforce either, although the speed alone would call for some.
    EXPECT_EQ(Step(15.f, direction, 0.f), eng::Vec3(0.f)) << direction;
  }
  EXPECT_EQ(Step(15.f, 1, -1.f), eng::Vec3(0.f)) << "no negative throttle";
  EXPECT_EQ(Step(15.f, 0, 1.f), eng::Vec3(0.f)) << "direction 0 does nothing";
}

TEST_F(BoostTest, ReversingPushesBackwardsWithoutDownforce) {
  Make<CustomControls>();
  Frames(1);
  const eng::Vec3 dv = Step(8.f, -1, 1.f);
  // A reverse acceleration of 0.5 over 0.02 s gives 0.01 m/s backwards. Forward driving at this
  // speed would also press the body down by 0.008 m/s, which the next check rules out.
  EXPECT_NEAR(dv.z, -kReverse * 0.02f, 1e-6f);
  EXPECT_NEAR(dv.y, 0.f, 1e-7f);
}

TEST_F(BoostTest, DownforceGrowsWithSpeedForTheTractor) {
  CustomControls* b = Make<CustomControls>();
  Frames(1);
  EXPECT_NEAR(Step(0.f, 1, 1.f).y, 0.f, 1e-7f) << "none at a standstill";
  // -up x downforce x speed as a force on the body for one step.
  EXPECT_NEAR(Step(30.f, 1, 1.f).y, -b->downforce * 30.f / kMass * 0.02f, 1e-5f);
  // The downforce, unlike the push, is a force divided by the mass: 100 x 30 / 2000 x 0.02 = 0.03
  // m/s down. A fifth of the throttle leaves it unchanged.
  EXPECT_NEAR(Step(30.f, 1, 0.2f).y, -b->downforce * 30.f / kMass * 0.02f, 1e-5f) << "downforce is not scaled by throttle";
  // Pins the component's default, on which the sums above depend since the fixture does not set
  // it.
  EXPECT_FLOAT_EQ(b->downforce, 100.f);
}

TEST_F(BoostTest, OffRoadBoostHasNoDownforce) {
  Make<OffRoad_RT_CustomControls>();
  Frames(1);
  // At 50 km/h the tractor's rule would give 0.05 m/s downwards, far outside this tolerance.
  EXPECT_NEAR(Step(50.f, 1, 1.f).y, 0.f, 1e-7f);
}

TEST_F(BoostTest, PushesAlongTheVehiclesOwnHeading) {
  // A quarter turn points the vehicle's forward axis along world x, so a push along world z would
  // fail both checks.
  Make<CustomControls>(90.f);
  Frames(1);
  const eng::Vec3 dv = Step(5.f, 1, 1.f);
  EXPECT_NEAR(dv.x, kLow * 0.02f, 1e-5f);
  EXPECT_NEAR(dv.z, 0.f, 1e-6f);
}

TEST_F(BoostTest, SpeedMirrorsTheControllerEachFrame) {
  CustomControls* b = Make<CustomControls>();
  // Set before the first frame, so one frame is enough to show the copy.
  car->speed = 23.5f;
  Frames(1);
  EXPECT_FLOAT_EQ(b->speed, 23.5f);
}

TEST_F(BoostTest, MissingBodyIsReportedOnce) {
  CustomControls* b = Make<CustomControls>();
  b->rb.reset();
  // Throttle and direction ask for a push, so each of the ten frames has a reason to need the
  // missing body; still only one line may appear.
  car->engineThrottle = 1.f;
  car->direction = 1;
  Frames(10);
  EXPECT_EQ(LogLines("needs its rb and rccCarController"), 1);
}

// --- Wheel surfaces -------------------------------------------------------------------

eng::Color Rgba255(int r, int g, int b, int a) {
  // Turns byte channels into the 0 to 1 range of the engine's colours.
  return eng::Color(static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f,
                    static_cast<float>(a) / 255.f);
}

// One row per surface tag, with the colour of the near dust and of the cloud below it.
struct SurfaceLook {
  const char* tag;
  eng::Color kinker, dust;
};
// Other tests use rows by index (0 for _Ground, 2 for _Mud, 3 for _Road), so the order must be
// kept. In the last two rows both colours differ only in alpha, so alpha has to be compared as
// well.
const SurfaceLook kLooks[] = {
    {"_Ground", Rgba255(38, 77, 23, 255), Rgba255(40, 67, 30, 234)},
    {"_Dirt", Rgba255(137, 90, 61, 255), Rgba255(111, 65, 37, 234)},
    {"_Mud", Rgba255(173, 128, 71, 255), Rgba255(173, 128, 71, 234)},
    {"_Road", Rgba255(125, 120, 115, 255), Rgba255(125, 120, 115, 234)},
};
// A pure blue that no surface uses, so any colour written by the handler shows up as a difference.
const eng::Color kUntouched(0.f, 0.f, 1.f, 1.f);

class WheelSurfaceTest : public GameTest {
 protected:
  WheelSurfaceTest() {
    // The flag and the count are static, shared by all wheels and kept from test to test, so each
    // test has to start them from a known state.
    wheelTriggerHandler::index_ = false;
    wheelTriggerHandler::_Temp = 0;
  }
  // A wheel as the prefab builds it: [0] near dust with the cloud below it,
  // [1] the splash (left out with `splash` false).
  wheelTriggerHandler* Wheel(bool splash = true) {
    auto scope = engine.Build();
    eng::GameObject* w = engine.CreateObject("Wheel");
    // The creation order matters, because the handler finds its emitters by child index and not by
    // name.
    eng::GameObject* kinker = engine.CreateObject("Dust_Kinker", w);
    kinker->AddComponent<eng::ParticleSystem>()->startColor = kUntouched;
    engine.CreateObject("Dust", kinker)->AddComponent<eng::ParticleSystem>()->startColor = kUntouched;
    if (splash) {
      eng::GameObject* s = engine.CreateObject("WaterSplash", w);
      // The splash neither plays on its own nor starts active, so when it does, the handler caused
      // it.
      s->AddComponent<eng::ParticleSystem>()->playOnAwake = false;
      s->SetActive(false);
    }
    return w->AddComponent<wheelTriggerHandler>();
  }
  // Only the tag matters to these tests. The trigger methods are called directly with this
  // collider, so no bodies have to overlap and the number of calls is exact.
  eng::Collider& Surface(const std::string& tag) {
    auto scope = engine.Build();
    eng::GameObject* go = engine.CreateObject(tag);
    go->SetTag(tag);
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    return *box;
  }
  // Compares both emitters at once; the reason is printed with a failure, as many loops share this
  // helper.
  static void ExpectLook(const wheelTriggerHandler& w, const eng::Color& kinker, const eng::Color& dust, const char* why) {
    EXPECT_EQ(w.dust_kinker->startColor, kinker) << why;
    EXPECT_EQ(w.dust->startColor, dust) << why;
  }
  // Wipes out the last recolouring, so that the next call has to write the colours again to be
  // noticed.
  static void Paint(wheelTriggerHandler& w) {
    w.dust_kinker->startColor = kUntouched;
    w.dust->startColor = kUntouched;
  }
};

TEST_F(WheelSurfaceTest, StartFindsTheEmittersByChildIndex) {
  wheelTriggerHandler* w = Wheel();
  wheelTriggerHandler* single = Wheel(false);
  // The emitters are looked up when the component starts, so they are empty until this frame has
  // run.
  Frames(1);
  EXPECT_EQ(w->dust_kinker->gameObject()->name(), "Dust_Kinker");
  EXPECT_EQ(w->dust->gameObject()->name(), "Dust");
  ASSERT_TRUE(w->water);
  EXPECT_EQ(w->water->gameObject()->name(), "WaterSplash");
  // With no second child the splash stays empty, which is a valid setup and not an error.
  EXPECT_FALSE(single->water);
}

TEST_F(WheelSurfaceTest, EnterAndLeaveApplyTheColours) {
  wheelTriggerHandler* w = Wheel();
  Frames(1);
  for (const SurfaceLook& look : kLooks) {
    eng::Collider& s = Surface(look.tag);
    Paint(*w);
    // Cleared before the enter and again before the leave, so that each call has to set the flag
    // itself.
    wheelTriggerHandler::index_ = false;
    w->OnTriggerEnter(s);
    ExpectLook(*w, look.kinker, look.dust, look.tag);
    EXPECT_TRUE(wheelTriggerHandler::index_) << look.tag;
    Paint(*w);
    wheelTriggerHandler::index_ = false;
    w->OnTriggerExit(s);
    ExpectLook(*w, look.kinker, look.dust, "leaving applies the colours of the surface left");
    EXPECT_TRUE(wheelTriggerHandler::index_) << "leaving re-arms";
  }
}

// Stays recolour until the count all wheels share reaches 9 (5 on a road),
// including the stay that reaches it.
struct StayCase {
  const char* tag;
  int limit;
};

TEST_F(WheelSurfaceTest, StaysAreRationedByTheSharedCount) {
  for (const StayCase c : {StayCase{"_Ground", 9}, StayCase{"_Dirt", 9}, StayCase{"_Mud", 9}, StayCase{"_Road", 5}}) {
    wheelTriggerHandler* a = Wheel();
    wheelTriggerHandler* b = Wheel();
    Frames(1);
    eng::Collider& s = Surface(c.tag);
    // The limit is reached by counting up from here, so every surface has to begin at zero.
    wheelTriggerHandler::_Temp = 0;
    a->OnTriggerEnter(s);
    int recoloured = 0;
    // Twelve stays go past the largest limit. On _Ground stays 1 to 9 recolour and the ninth
    // clears the flag and the count; stays 10 to 12 find the flag off and change nothing. If each
    // wheel had its own count, all twelve would recolour.
    for (int i = 0; i < 12; ++i) {
      wheelTriggerHandler& w = (i % 2) ? *b : *a;  // both wheels advance the same count
      Paint(w);
      w.OnTriggerStay(s);
      if (w.dust->startColor != kUntouched) ++recoloured;
    }
    EXPECT_EQ(recoloured, c.limit) << c.tag;
    EXPECT_FALSE(wheelTriggerHandler::index_) << c.tag;
    // The count goes back to zero when the limit is reached, so the next arming gets a full
    // ration.
    EXPECT_EQ(wheelTriggerHandler::_Temp, 0) << c.tag;
  }
}

TEST_F(WheelSurfaceTest, ReArmedStaysGoOnFromTheSharedCount) {
  wheelTriggerHandler* a = Wheel();
  wheelTriggerHandler* b = Wheel();
  Frames(1);
  eng::Collider& grass = Surface("_Ground");
  eng::Collider& road = Surface("_Road");
  a->OnTriggerEnter(grass);
  // Uses up three of the nine stays allowed on _Ground and leaves the flag on.
  for (int i = 0; i < 3; ++i) a->OnTriggerStay(grass);
  EXPECT_EQ(wheelTriggerHandler::_Temp, 3);
  // Another wheel's enter re-arms without resetting the count: two more
  // road stays reach the road's limit of 5.
  b->OnTriggerEnter(road);
  EXPECT_EQ(wheelTriggerHandler::_Temp, 3);
  // The fourth stay overall, one short of the road's limit. The limit belongs to the surface of
  // the current stay, so the three grass stays count towards the road's five.
  b->OnTriggerStay(road);
  EXPECT_TRUE(wheelTriggerHandler::index_);
  b->OnTriggerStay(road);
  EXPECT_FALSE(wheelTriggerHandler::index_);
  // Disarmed: staying changes nothing until some wheel enters or leaves.
  Paint(*a);
  a->OnTriggerStay(grass);
  ExpectLook(*a, kUntouched, kUntouched, "disarmed");
  // The leave sets the flag for all wheels, so the other wheel's next stay recolours although it
  // never left its own surface.
  b->OnTriggerExit(road);
  a->OnTriggerStay(grass);
  ExpectLook(*a, kLooks[0].kinker, kLooks[0].dust, "re-armed by a leave");
}

TEST_F(WheelSurfaceTest, WaterSplashesAndTintsTheDustRoadGrey) {
  wheelTriggerHandler* w = Wheel();
  Frames(1);
  eng::Collider& water = Surface("Water");
  w->OnTriggerEnter(water);
  EXPECT_TRUE(w->water->gameObject()->activeSelf());
  ExpectLook(*w, kLooks[3].kinker, kLooks[3].dust, "water tints road-grey");
  EXPECT_TRUE(wheelTriggerHandler::index_);
  EXPECT_EQ(LogLines("Water"), 1);
  // Cleared by hand to see whether the coming stays and the leave set it again.
  wheelTriggerHandler::index_ = false;
  // Entering only activates the splash object; it is the first stay that starts the particles.
  EXPECT_FALSE(w->water->isPlaying());
  w->OnTriggerStay(water);
  EXPECT_TRUE(w->water->isPlaying());
  w->OnTriggerStay(water);
  // One line from the enter and one from each of the two stays; the leave below adds the fourth.
  EXPECT_EQ(LogLines("Water"), 3) << "a line every step in the water";
  // Stays in water do not use up the ration that the ground surfaces share.
  EXPECT_EQ(wheelTriggerHandler::_Temp, 0);
  Paint(*w);
  w->OnTriggerExit(water);
  EXPECT_FALSE(w->water->gameObject()->activeSelf());
  EXPECT_FALSE(w->water->isPlaying());
  ExpectLook(*w, kUntouched, kUntouched, "leaving water leaves the colours");
  EXPECT_FALSE(wheelTriggerHandler::index_) << "stay and leave in water do not touch the flag";
  EXPECT_EQ(LogLines("Water"), 4);
}

TEST_F(WheelSurfaceTest, NoSplashIgnoresWaterAndOtherTags) {
  wheelTriggerHandler* w = Wheel(false);
  Frames(1);
  // Tags must match exactly: Road lacks the underscore and _road differs in case. Without a splash
  // emitter even Water does nothing, neither tinting the dust nor writing a log line.
  for (const char* tag : {"Water", "Player", "Road", "_road"}) {
    eng::Collider& s = Surface(tag);
    w->OnTriggerEnter(s);
    w->OnTriggerStay(s);
    w->OnTriggerExit(s);
    ExpectLook(*w, kUntouched, kUntouched, tag);
  }
  EXPECT_FALSE(wheelTriggerHandler::index_);
  EXPECT_EQ(LogLines("Water"), 0);
}

// A wheel without its emitters (bad scene data) says so once and still
// counts its stays with the other wheels.
TEST_F(WheelSurfaceTest, BareWheelLogsOnceAndCounts) {
  wheelTriggerHandler* bare;
  {
    auto scope = engine.Build();
    // No children at all, so each lookup by index has to cope with an empty list.
    bare = engine.CreateObject("BareWheel")->AddComponent<wheelTriggerHandler>();
  }
  Frames(1);
  EXPECT_FALSE(bare->dust || bare->dust_kinker || bare->water);
  EXPECT_EQ(LogLines("wheelTriggerHandler on 'BareWheel' finds no near dust emitter"), 1);
  eng::Collider& road = Surface("_Road");
  bare->OnTriggerEnter(road);
  EXPECT_TRUE(wheelTriggerHandler::index_);
  // The shared count must advance even though this wheel has nothing to colour, or it would change
  // how long the other wheels keep updating.
  for (int i = 0; i < 5; ++i) bare->OnTriggerStay(road);
  EXPECT_FALSE(wheelTriggerHandler::index_) << "the fifth road stay stops the updates";
  bare->OnTriggerExit(road);
  Frames(2);
  // Counts every line that names the handler, so neither the trigger calls nor the extra frames
  // may have repeated the report.
  EXPECT_EQ(LogLines("wheelTriggerHandler"), 1);
}

TEST_F(WheelSurfaceTest, NewColoursTintOnlyNewParticles) {
  wheelTriggerHandler* w = Wheel();
  Frames(1);
  eng::ParticleSystem& ps = *w->dust;
  // At 60 particles a second and steps of 1/60 s, each call below adds about one particle: roughly
  // five in the mud colour, then five in the grass colour.
  ps.emissionRate = 60.f;
  ps.Play();
  w->OnTriggerEnter(Surface("_Mud"));
  for (int i = 0; i < 5; ++i) ps.Simulate(1.f / 60.f);
  w->OnTriggerEnter(Surface("_Ground"));
  for (int i = 0; i < 5; ++i) ps.Simulate(1.f / 60.f);
  // With at least six particles both batches are present. The front is the oldest one and keeps
  // its first colour, while the newest at the back has the second.
  ASSERT_GE(ps.particles().size(), 6u);
  EXPECT_EQ(ps.particles().front().color, kLooks[2].dust);
  EXPECT_EQ(ps.particles().back().color, kLooks[0].dust);
}

// --- Driving behaviour and camera framing ---------------------------------------------

class BehaviourTest : public GameTest {
 protected:
  // The changer is given its camera by the fixture but not the manager, so the manager has to
  // exist in the scene before a vehicle is enabled.
  BehaviourTest() {
    auto scope = engine.Build();
    manager = engine.CreateObject("DrivingSceneManager")->AddComponent<svc::DrivingSceneManager>();
    cam = engine.CreateObject("Camera")->AddComponent<svc::FollowCamera>();
  }
  // A vehicle (inactive until Enable) with the changer on it.
  RCC_BehaviourChanger* Vehicle(int type, bool setCamera, float distance, float height = 3.f, bool controller = true) {
    // The vehicle is switched off only after its fields are set. The changer acts on enabling, so
    // a test can still adjust the camera or the controller before it calls Enable.
    auto scope = engine.Build();
    eng::GameObject* go = engine.CreateObject("Vehicle");
    if (controller) go->AddComponent<svc::CarController>();
    auto* c = go->AddComponent<RCC_BehaviourChanger>();
    c->Type = type;
    c->SetCamera = setCamera;
    c->Distance = distance;
    c->Height = height;
    c->Cam = cam;
    go->SetActive(false);
    return c;
  }
  static void Enable(RCC_BehaviourChanger* c) { c->gameObject()->SetActive(true); }
  // Camera distances seen over `seconds`, one entry per change.
  std::vector<float> Distances(double seconds) {
    // Begins with the current distance, so the first entry is the starting point and a camera that
    // never moves gives a list of one.
    std::vector<float> seen{cam->distance};
    // Runs frame by frame at 60 a second so that no step is missed; adding 0.5 rounds to whole
    // frames, so 1.5 s gives 90.
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
      Frames(1);
      if (cam->distance != seen.back()) seen.push_back(cam->distance);
    }
    return seen;
  }

  svc::DrivingSceneManager* manager = nullptr;
  svc::FollowCamera* cam = nullptr;
};

TEST_F(BehaviourTest, EnablingSelectsAndFramesTheCamera) {
  RCC_BehaviourChanger* c = Vehicle(2, true, 6.f, 3.5f);
  Frames(1);
  // Set after the first frame and away from the wanted 6 and 3.5, so the later values can only
  // come from the changer.
  cam->distance = 9.f;
  cam->height = 5.f;
  cam->autoFocus = true;
  Enable(c);
  EXPECT_EQ(c->car.get(), c->gameObject()->GetComponent<svc::CarController>());
  // The behaviour and the auto-focus switch change during the enabling itself, before any frame;
  // only the framing waits.
  EXPECT_EQ(manager->behaviorIndex, 2);
  EXPECT_FALSE(cam->autoFocus);
  // False because the camera starts at 9, farther out than the wanted 6, and so has to come
  // closer.
  EXPECT_FALSE(c->Dis_Chk);
  Seconds(0.45);
  EXPECT_FLOAT_EQ(cam->distance, 9.f) << "half a second first";
  EXPECT_FLOAT_EQ(cam->height, 5.f);
  // At 1.45 s the wait is over and the three one-metre steps from 9 to 6 are done.
  Seconds(1.0);
  EXPECT_FLOAT_EQ(cam->distance, 6.f);
  EXPECT_FLOAT_EQ(cam->height, 3.5f);
  EXPECT_EQ(cam->target.get(), c->gameObject());
}

// A fractional Distance ends on the whole number beyond it, one metre a step.
struct ApproachCase {
  float from, distance;
  std::vector<float> steps;
  // The expected Dis_Chk: true when the camera starts nearer than the wanted distance and has to
  // move out.
  bool closer;
};

TEST_F(BehaviourTest, WholeMetresPastAFractionalDistance) {
  // Moving out rounds up, so 9.5 is passed and the camera stops at 10; moving in rounds down, so
  // 6.5 ends at 6. From 7.5 the first step goes only to the next whole number, 8.
  const ApproachCase cases[] = {
      {7.f, 9.5f, {7.f, 8.f, 9.f, 10.f}, true},
      {9.f, 6.5f, {9.f, 8.f, 7.f, 6.f}, false},
      {7.5f, 9.f, {7.5f, 8.f, 9.f}, true},
  };
  for (const ApproachCase& k : cases) {
    RCC_BehaviourChanger* c = Vehicle(0, true, k.distance);
    Frames(1);
    cam->distance = k.from;
    Enable(c);
    EXPECT_EQ(c->Dis_Chk, k.closer) << k.from << " -> " << k.distance;
    EXPECT_EQ(Distances(1.5), k.steps) << k.from << " -> " << k.distance;
    // Ends this vehicle's reframing, so that it does not move the shared camera during the next
    // case.
    c->gameObject()->SetActive(false);
  }
}

TEST_F(BehaviourTest, ALargeGapMovesFurtherPerStep) {
  RCC_BehaviourChanger* c = Vehicle(0, true, 100.f);
  Frames(1);
  cam->distance = 0.f;
  Enable(c);
  // Just past the half-second wait, so the first move is in the list and is its second entry.
  const std::vector<float> seen = Distances(0.6);
  ASSERT_GE(seen.size(), 2u);
  // For the small gaps of the other test the same sum adds less than a metre: from 7 towards 9.5
  // it is ceil(7 + 2.5 x 2/60) = ceil(7.08) = 8, hence the single metres there.
  EXPECT_FLOAT_EQ(seen[1], 4.f) << "ceil(0 + 100 x 2/60)";
}

TEST_F(BehaviourTest, AlreadyThereIsFramedAfterHalfASecond) {
  RCC_BehaviourChanger* c = Vehicle(0, true, 8.f, 2.5f);
  Frames(1);
  // No distance to cover, yet the height and the target must still be set, and not before the wait
  // is over.
  cam->distance = 8.f;
  Enable(c);
  Seconds(0.45);
  EXPECT_NE(cam->height, 2.5f);
  Seconds(0.1);
  EXPECT_FLOAT_EQ(cam->height, 2.5f);
  EXPECT_FLOAT_EQ(cam->distance, 8.f);
  EXPECT_EQ(cam->target.get(), c->gameObject());
}

TEST_F(BehaviourTest, WithoutSetCameraAutoFocusFramesIt) {
  RCC_BehaviourChanger* c = Vehicle(1, false, 3.f);
  Frames(1);
  cam->distance = 9.f;
  // Switched off first, so that finding it on proves that the changer did it.
  cam->autoFocus = false;
  Enable(c);
  EXPECT_TRUE(cam->autoFocus);
  EXPECT_EQ(manager->behaviorIndex, 1);
  Seconds(1.5);
  // The Distance of 3 goes unused when SetCamera is false.
  EXPECT_FLOAT_EQ(cam->distance, 9.f) << "the values are left to the camera";
}

TEST_F(BehaviourTest, UncontrollableOnlyUpdatesTheCheck) {
  RCC_BehaviourChanger* c = Vehicle(3, true, 12.f);
  Frames(1);
  // Has to be set while the vehicle is still inactive, since enabling is the moment it is read.
  c->gameObject()->GetComponent<svc::CarController>()->canControl = false;
  cam->distance = 9.f;
  cam->autoFocus = true;
  Enable(c);
  // The comparison of 9 with the wanted 12 is made even for a vehicle that cannot be driven; the
  // behaviour, the auto-focus and the distance stay as they were.
  EXPECT_TRUE(c->Dis_Chk);
  EXPECT_EQ(manager->behaviorIndex, 0);
  EXPECT_TRUE(cam->autoFocus);
  Seconds(1.5);
  EXPECT_FLOAT_EQ(cam->distance, 9.f);
}

TEST_F(BehaviourTest, NoControllerOnItsObjectLeavesEverything) {
  RCC_BehaviourChanger* c = Vehicle(3, true, 12.f, 3.f, false);
  Frames(1);
  cam->autoFocus = true;
  Enable(c);
  EXPECT_FALSE(c->car);
  // Type is 3, so an index still at 0 shows that no behaviour was selected.
  EXPECT_EQ(manager->behaviorIndex, 0);
  EXPECT_TRUE(cam->autoFocus);
  EXPECT_EQ(LogLines("finds no car controller"), 1);
}

TEST_F(BehaviourTest, EveryEnablingRepeatsTheSelection) {
  RCC_BehaviourChanger* c = Vehicle(2, false, 3.f);
  Frames(1);
  Enable(c);
  // Something else picks another behaviour in between; only a second selection on enabling can
  // bring back 2.
  manager->SetBehavior(0);
  c->gameObject()->SetActive(false);
  Enable(c);
  EXPECT_EQ(manager->behaviorIndex, 2);
}

TEST_F(BehaviourTest, SmoothDistanceArrivesAtHalfTimeAndHolds) {
  RCC_BehaviourChanger* c = Vehicle(0, false, 3.f);
  Frames(1);
  Enable(c);
  // Auto-focus would set the distance itself and hide the smooth change. It is switched off after
  // Enable, because enabling without SetCamera turns it on.
  cam->autoFocus = false;
  cam->distance = 8.f;
  c->SetDistance(12.f);
  Seconds(0.5);
  // Half of the second has passed, so the camera is midway between 8 and 12; the tolerance allows
  // for a frame more or less.
  EXPECT_NEAR(cam->distance, 10.f, 0.1f);
  EXPECT_FLOAT_EQ(cam->rotationDamping, 0.02f);
  Seconds(0.6);
  EXPECT_FLOAT_EQ(cam->distance, 12.f);
  // Cleared at 1.1 s, when the distance has already arrived. Finding the target set again shows
  // that the call is still at work after that and aims the camera as its last act.
  cam->target.reset();
  Seconds(1.0);
  EXPECT_FLOAT_EQ(cam->distance, 12.f);
  EXPECT_EQ(cam->target.get(), c->gameObject()) << "pointed at the car at the end";
}

TEST_F(BehaviourTest, SetHeightLeavesTheHeightPassed) {
  RCC_BehaviourChanger* c = Vehicle(0, false, 3.f, 7.f);
  Frames(1);
  Enable(c);
  cam->autoFocus = false;  // auto-focus would frame the car its own way
  cam->height = 4.f;
  c->SetHeight(2.f);
  Seconds(0.5);
  // Midway from 4 to the 2 passed in. The vehicle's own Height is 7, so using it would move the
  // camera up instead.
  EXPECT_NEAR(cam->height, 3.f, 0.05f);
  Seconds(2.f);
  EXPECT_FLOAT_EQ(cam->height, 2.f) << "not Height";
}

TEST_F(BehaviourTest, CameraResetIsImmediate) {
  RCC_BehaviourChanger* c = Vehicle(0, false, 6.5f, 2.5f);
  Frames(1);
  Enable(c);
  // No frame runs between the call and the checks, so a change made over time would fail here.
  c->CameraReset();
  EXPECT_FLOAT_EQ(cam->distance, 6.5f);
  EXPECT_FLOAT_EQ(cam->height, 2.5f);
  EXPECT_EQ(cam->target.get(), c->gameObject());
}

TEST_F(BehaviourTest, DeactivatingTheVehicleEndsTheReframing) {
  RCC_BehaviourChanger* c = Vehicle(0, true, 20.f);
  Frames(1);
  cam->distance = 9.f;
  Enable(c);
  // The half-second wait plus about six frames. The gap of 11 m gives one metre per step, so the
  // camera is on its way but well short of 20.
  Seconds(0.6);
  c->gameObject()->SetActive(false);
  const float at = cam->distance;
  Seconds(1.0);
  EXPECT_FLOAT_EQ(cam->distance, at);
  // Makes sure the move was really cut off midway and had not just finished before the vehicle was
  // switched off.
  EXPECT_LT(at, 20.f);
}

TEST_F(BehaviourTest, ShowRCCValuesMirrorsTheController) {
  ShowRCCValues* show = nullptr;
  svc::CarController* car = nullptr;
  {
    auto scope = engine.Build();
    eng::GameObject* go = engine.CreateObject("Vehicle");
    car = go->AddComponent<svc::CarController>();
    // A disabled controller does not compute its own values, so the ones set below last until they
    // are copied.
    car->SetEnabled(false);
    show = go->AddComponent<ShowRCCValues>();
    show->RCC_Vehicle = car;
  }
  // Every value is different, so two fields copied the wrong way round would be noticed, above all
  // the two engine speeds.
  car->currentGear = 3;
  car->steerAngle = -12.5f;
  car->speed = 27.f;
  car->brakeTorque = 800.f;
  car->engineRPM = 1900.f;
  car->rawEngineRPM = 1750.f;
  Frames(1);
  EXPECT_FLOAT_EQ(show->Gear, 3.f);
  EXPECT_FLOAT_EQ(show->SteeringAngle, -12.5f);
  EXPECT_FLOAT_EQ(show->Speed, 27.f);
  EXPECT_FLOAT_EQ(show->BrakeTorque, 800.f);
  EXPECT_FLOAT_EQ(show->RPM, 1900.f);
  EXPECT_FLOAT_EQ(show->RPM_Raw, 1750.f);
}

}  // namespace
}  // namespace game::testing
