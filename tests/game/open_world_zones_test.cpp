// The open world's trigger components: the vehicles' entry triggers, the
// popups, the typed zones, the delayed events, pedestrians, animals and props.
#include "content/prefabs/sound.h"
#include "engine/physics/components/joint.h"
#include "game/open_world/animals_sounds.h"
#include "game/open_world/collision_handler.h"
#include "game/open_world/event_delay_script.h"
#include "game/open_world/npc1.h"
#include "game/open_world/popup_trigger.h"
#include "game/open_world/trigger_event.h"
#include "game/open_world/vehicle_helpers.h"
#include "game/sound/sound_manager.h"
#include "services/paths/spline_path.h"
#include "services/vehicle/trailer.h"
#include "tests/game/open_world_support.h"

namespace game::testing {
namespace {

using eng::Vec3;
using Phase = eng::phys::ContactPhase;

// Zones and bodies are built at the origin, and Deliver hands a contact between them to the
// physics system, so a test decides exactly when an entry or a leave happens. The component on the
// zone reacts by changing the shared controller, its own flags or the objects wired to its events,
// and those are what the tests read. Most tests run a frame before the first contact so that the
// components have started. The derived fixtures add one kind of zone each.
class ZonesTest : public OpenWorldTest {
 protected:
  // A body of `tag` to walk or drive into zones (the physics' view of it).
  eng::Collider* Body(const std::string& tag) {
    // Each call makes a new object, so two calls with the same tag stand for two different
    // visitors. Keep the pointer when the same one has to leave again.
    auto scope = engine.Build();
    eng::GameObject* go = engine.CreateObject(tag + "Body");
    go->SetTag(tag);
    return go->AddComponent<eng::BoxCollider>();
  }
  eng::GameObject* ZoneObject(const char* name) {
    auto scope = engine.Build();
    eng::GameObject* go = engine.CreateObject(name);
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(4.f);
    return go;
  }
  bool Deliver(Phase phase, eng::GameObject* zone, eng::Collider* other) {
    // Uses the collider that GetComponent finds first, so it suits zones with a single collider.
    // PedestrianTest has its own version for that reason.
    return eng::PhysicsSystem::Of(engine).DeliverTrigger(phase, *zone->GetComponent<eng::Collider>(), *other);
  }
  // A scene event that counts its firings.
  struct Counter {
    eng::GameObject* object;
    int Count() const { return object->activeSelf() ? 1 : 0; }
  };
};

// --- Entry triggers ------------------------------------------------------------------------

TEST_F(ZonesTest, EntryTriggerServesFarmerUntilHeLeaves) {
  Frames(1);
  eng::GameObject* zone = driven.entry->gameObject();
  eng::Collider* farmer = Body("Farmer");
  // The contact itself is accepted, which shows that the door stays shut by the trigger's own
  // choice and not because nothing arrived.
  EXPECT_TRUE(Deliver(Phase::Enter, zone, Body("Player")));
  EXPECT_FALSE(gm->Enter_Door->activeSelf()) << "only the farmer";
  Deliver(Phase::Enter, zone, farmer);
  EXPECT_TRUE(driven.entry->isEnter);
  EXPECT_TRUE(gm->Enter_Door->activeSelf());
  EXPECT_EQ(gm->currentOpenWorldSelectedTracter.get(), driven.root);
  EXPECT_EQ(gm->CurrecntCustomizationCamera.get(), driven.camera);
  EXPECT_EQ(gm->OpenWorld_WinCutScene.get(), driven.cutScene);
  EXPECT_EQ(LogLines("Data assigned to index 1 for car: Driven"), 1);
  // A marker value: had the second entry been handled, it would have put the driven vehicle back
  // into this slot.
  gm->currentOpenWorldSelectedTracter = offered.root;
  Deliver(Phase::Enter, zone, farmer);
  EXPECT_EQ(gm->currentOpenWorldSelectedTracter.get(), offered.root) << "a second entry before a leave is ignored";
  Deliver(Phase::Exit, zone, farmer);
  EXPECT_FALSE(driven.entry->isEnter);
  EXPECT_FALSE(gm->Enter_Door->activeSelf());
  EXPECT_FALSE(gm->currentOpenWorldSelectedTracter);
  EXPECT_FALSE(gm->currentTractorPickTrigger);
  // Leaving resets the offer, yet the controller's lasting camera and cut scene slots still hold
  // this vehicle's objects.
  EXPECT_EQ(gm->Cam_Customization.get(), driven.camera);
  EXPECT_EQ(gm->WinCutScene.get(), driven.cutScene);
  EXPECT_EQ(LogLines("All data in CurrentTriggerTrackterData has been reset."), 1);
}

TEST_F(ZonesTest, TrolleyHitchNearbyShowsTheHint) {
  Frames(1);
  eng::GameObject* zone = ZoneObject("HitchHint");
  {
    auto scope = engine.Build();
    zone->AddComponent<HiluxCollisionPopup>();
  }
  // The hint depends on the tag of the hitch. The player's vehicle on its own does not bring it
  // up.
  eng::Collider* hitch = Body("TrolleyPick");
  Deliver(Phase::Enter, zone, Body("Player"));
  EXPECT_FALSE(gm->PickTractor_Popup->activeSelf());
  Deliver(Phase::Enter, zone, hitch);
  EXPECT_TRUE(gm->PickTractor_Popup->activeSelf());
  Deliver(Phase::Exit, zone, hitch);
  EXPECT_FALSE(gm->PickTractor_Popup->activeSelf());
}

// Freezing holds x, z and all rotation but leaves y free, so the vehicle can still settle on the
// ground. RotateTractor must leave that mask as it is, and unfreezing clears it completely.
TEST_F(ZonesTest, FreezeHoldsAllButVerticalMovement) {
  Frames(1);
  PlayerHandler* h = nullptr;
  {
    auto scope = engine.Build();
    h = driven.root->AddComponent<PlayerHandler>();
    h->CarRig = driven.body;
  }
  namespace freeze = eng::RigidbodyConstraints;
  h->FreezCar();
  EXPECT_EQ(driven.body->constraints, freeze::kPositionX | freeze::kPositionZ | freeze::kRotation);
  h->RotateTractor();
  EXPECT_EQ(driven.body->constraints, freeze::kPositionX | freeze::kPositionZ | freeze::kRotation);
  h->UnFreezCar();
  EXPECT_EQ(driven.body->constraints, freeze::kNone);
}

// --- Popups -----------------------------------------------------------------------------------

class PopupTest : public ZonesTest {
 protected:
  PopupTest() {
    // ZoneObject opens and closes its own build scope, so it runs before this constructor opens
    // one.
    zone = ZoneObject("PopupZone");
    auto scope = engine.Build();
    popup = engine.CreateObject("Popup");
    engine.CreateObject("Sign", zone);
    engine.CreateObject("Ring", zone);
    trigger = zone->AddComponent<PopupTrigger>();
    trigger->popup = popup;
  }
  // The zone's two children, Sign and Ring, are its markers. One of them being off is enough for
  // false.
  bool Markers() const { return zone->GetChild(0)->activeSelf() && zone->GetChild(1)->activeSelf(); }
  // Looks at the collider and not at the object: while the zone is not sensing, its object stays
  // active and its timers run on.
  bool Sensing() const { return zone->GetComponent<eng::BoxCollider>()->enabled(); }
  eng::GameObject* zone = nullptr;
  eng::GameObject* popup = nullptr;
  PopupTrigger* trigger = nullptr;
};

// The farmer's entry hides the markers and stops the sensing but leaves the vehicle rolling. The
// two come back separately, the sensing after 10 s and the markers after 25 s, checked at 10.05 s
// and 25.05 s.
TEST_F(PopupTest, FarmerOpensPopupLoggingTwice) {
  Frames(1);
  EXPECT_FALSE(popup->activeSelf()) << "hidden when the scene starts";
  Deliver(Phase::Enter, zone, Body("Farmer"));
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_TRUE(trigger->isPlayerInside);
  EXPECT_EQ(LogLines("Player entered the trigger zone. Popup enabled."), 2);
  EXPECT_FALSE(driven.body->IsKinematic());
  EXPECT_FALSE(Markers());
  EXPECT_FALSE(Sensing());
  Seconds(10.05);
  EXPECT_TRUE(Sensing()) << "sensing again after 10 s, the popup still up";
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_FALSE(Markers());
  Seconds(15.0);
  EXPECT_TRUE(Markers()) << "the markers are back 25 s after opening";
}

TEST_F(PopupTest, VehicleStopsForTwoSecondsThenRollsOn) {
  Frames(1);
  Deliver(Phase::Enter, zone, Body("Hilux"));
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_EQ(LogLines("Player entered the trigger zone. Popup enabled."), 1);
  // The body that entered is a separate object. The one that is stopped is the controller's
  // current vehicle.
  EXPECT_TRUE(driven.body->IsKinematic());
  Seconds(1.95);
  EXPECT_TRUE(driven.body->IsKinematic());
  Seconds(0.1);
  EXPECT_FALSE(driven.body->IsKinematic());
}

TEST_F(PopupTest, LeavingClosesButNotWhileTheZoneIsOff) {
  Frames(1);
  eng::Collider* tractor = Body("Player");
  Deliver(Phase::Enter, zone, tractor);
  // The zone's own collider went off: the physics' leave for it is no one leaving.
  trigger->OnTriggerExit(*tractor);
  EXPECT_TRUE(popup->activeSelf());
  // Waits out the 10 s without sensing, after which a leave counts again.
  Seconds(10.05);
  Deliver(Phase::Exit, zone, Body("Farmer"));
  EXPECT_FALSE(popup->activeSelf()) << "any farmer or vehicle leaving closes it";
  EXPECT_FALSE(trigger->isPlayerInside);
  EXPECT_EQ(LogLines("Player exited the trigger zone. Popup disabled."), 1);
  // The popup is already closed, so a further leave must not log a second time.
  Deliver(Phase::Exit, zone, tractor);
  EXPECT_EQ(LogLines("Player exited the trigger zone. Popup disabled."), 1) << "once";
}

TEST_F(PopupTest, MissingPopupIsReportedWhenTheSceneStarts) {
  // Removed before the first frame, so the component finds it missing when it starts.
  trigger->popup.reset();
  Frames(1);
  EXPECT_EQ(LogLines("the popup object is not assigned"), 1);
  Deliver(Phase::Enter, zone, Body("Farmer"));
  // Without a popup the entry is still recorded, and nothing fails on the missing object.
  EXPECT_TRUE(trigger->isPlayerInside);
}

// --- Typed zones -----------------------------------------------------------------------------

class TypedZoneTest : public ZonesTest {
 protected:
  // Wires the enter and exit events each to an inactive object that they switch on, so an active
  // object means that its event has fired. Each call replaces fired and exited, so they describe
  // the latest zone.
  TriggerEvent* Typed(TriggerEvent::TriggerType type) {
    eng::GameObject* z = ZoneObject("Typed");
    auto scope = engine.Build();
    auto* t = z->AddComponent<TriggerEvent>();
    t->triggerType = type;
    fired = engine.CreateObject("Fired");
    fired->SetActive(false);
    exited = engine.CreateObject("Exited");
    exited->SetActive(false);
    t->OnTrigger.Add(fired, "SetActive", eng::Value(true));
    t->OnExitTrigger.Add(exited, "SetActive", eng::Value(true));
    return t;
  }
  eng::GameObject* fired = nullptr;
  eng::GameObject* exited = nullptr;
};

// One zone type with the tag it answers to, and whether leaving it fires the exit event.
struct TypedCase {
  const char* name;
  TriggerEvent::TriggerType type;
  const char* matching;  // the tag that fires it
  bool exitFires;
};

class TypedTagZones : public TypedZoneTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedTagZones, FireOnTheirTagOnly) {
  const TypedCase& c = GetParam();
  TriggerEvent* t = Typed(c.type);
  Frames(1);
  // A tag that must not fire the zone: the truck's for the Player zone and the player's for the
  // others.
  eng::Collider* other = Body(std::string(c.matching) == "Player" ? "Hilux" : "Player");
  Deliver(Phase::Enter, t->gameObject(), other);
  EXPECT_FALSE(fired->activeSelf());
  eng::Collider* match = Body(c.matching);
  Deliver(Phase::Enter, t->gameObject(), match);
  EXPECT_TRUE(fired->activeSelf());
  // The bucket zone switches itself off on its first hit, so no leave is delivered to it and its
  // exitFires value is not used.
  if (c.type == TriggerEvent::TriggerType::Bucket) {
    EXPECT_FALSE(t->gameObject()->activeSelf()) << "a bucket zone fires once";
  } else {
    Deliver(Phase::Exit, t->gameObject(), match);
    EXPECT_EQ(exited->activeSelf(), c.exitFires);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, TypedTagZones,
    ::testing::Values(TypedCase{"Player", TriggerEvent::TriggerType::Player, "Player", true},
                      TypedCase{"Bucket", TriggerEvent::TriggerType::Bucket, "Bucket", false},
                      TypedCase{"Tractor", TriggerEvent::TriggerType::Tractor, "Tractor", true},
                      TypedCase{"Hilux", TriggerEvent::TriggerType::Hilux, "Hilux", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TypedZoneTest, PlayerAndHiluxZonesPlayTheAttachSound) {
  {
    auto scope = engine.Build();
    content::BuildSoundManager(engine);
  }
  Frames(1);
  ASSERT_TRUE(SoundManager::Instance);
  TriggerEvent* t = Typed(TriggerEvent::TriggerType::Hilux);
  Frames(1);
  // Cleared after the frames, so sounds played while the scene starts are not counted.
  recorder->ClearEvents();
  Deliver(Phase::Enter, t->gameObject(), Body("Hilux"));
  int starts = 0;
  // The comparison yields 0 or 1, so the sum counts the starts of the attach clip.
  for (const auto& e : recorder->events()) starts += e.kind == eng::audio::RecordingBackend::Event::Kind::Start && e.clip == "attach";
  EXPECT_EQ(starts, 1);
}

TEST_F(TypedZoneTest, TrafficZoneRemovesTheVehicle) {
  TriggerEvent* t = Typed(TriggerEvent::TriggerType::Trafic);
  eng::GameObject* car = nullptr;
  eng::Collider* body = nullptr;
  {
    auto scope = engine.Build();
    car = engine.CreateObject("TrafficCar");
    // The tag and the collider sit on a child, while the zone removes the parent, so the whole car
    // goes and not just its body.
    eng::GameObject* child = engine.CreateObject("Body", car);
    child->SetTag("Trafic");
    body = child->AddComponent<eng::BoxCollider>();
  }
  // The reference turns empty once the object is destroyed. The plain pointer could not be checked
  // safely after that.
  eng::Ref<eng::GameObject> carRef(car);
  Frames(1);
  Deliver(Phase::Enter, t->gameObject(), body);
  Frames(1);
  EXPECT_FALSE(carRef) << "destroyed at the end of the frame";
  Deliver(Phase::Enter, t->gameObject(), Body("Trafic"));  // no parent: nothing to remove
  Frames(1);
  EXPECT_FALSE(fired->activeSelf()) << "the traffic zone fires no event";
}

TEST_F(TypedZoneTest, UnknownTypeWarnsForEveryBody) {
  TriggerEvent* t = Typed(TriggerEvent::TriggerType::Unknown);
  Frames(1);
  // The warning does not depend on the tag: three different bodies give three lines.
  for (const char* tag : {"Player", "Farmer", "Untagged"}) Deliver(Phase::Enter, t->gameObject(), Body(tag));
  EXPECT_EQ(LogLines("Unknown trigger type encountered."), 3);
  EXPECT_FALSE(fired->activeSelf());
}

TEST_F(TypedZoneTest, AttachPointZoneFiresForAnyHitch) {
  TriggerEvent* t = Typed(TriggerEvent::TriggerType::TrailerAttachPoint);
  eng::Collider* hitch = nullptr;
  {
    auto scope = engine.Build();
    eng::GameObject* h = engine.CreateObject("Hitch");
    // The zone recognises the hitch by this component. The object is given no tag.
    h->AddComponent<svc::TrailerAttachPoint>();
    hitch = h->AddComponent<eng::BoxCollider>();
  }
  Frames(1);
  Deliver(Phase::Enter, t->gameObject(), Body("Player"));
  EXPECT_FALSE(fired->activeSelf());
  Deliver(Phase::Enter, t->gameObject(), hitch);
  EXPECT_TRUE(fired->activeSelf());
}

// The detach does several things at once: it freezes the trolley, empties the joint, disables the
// trailer and fires the event. The clean-up follows 100 s later, checked at 99.9 s and 100.1 s.
TEST_F(TypedZoneTest, TrolleyDetachSequence) {
  TriggerEvent* t = Typed(TriggerEvent::TriggerType::Trolly);
  t->gameObject()->transform().SetPosition(Vec3(0.f, 0.f, 40.f));  // away from the hitched pair
  eng::GameObject* trolley = nullptr;
  svc::Trailer* trailer = nullptr;
  eng::ConfigurableJoint* joint = nullptr;
  {
    auto scope = engine.Build();
    trolley = engine.CreateObject("Trolley");
    trolley->SetTag("Trolly");
    trolley->transform().SetPosition(Vec3(0.f, 0.6f, -4.f));
    trolley->AddComponent<eng::Rigidbody>()->mass = 600.f;
    trolley->AddComponent<eng::BoxCollider>();
    joint = trolley->AddComponent<eng::ConfigurableJoint>();
    trailer = trolley->AddComponent<svc::Trailer>();
    trailer->attachedTo = driven.root->AddComponent<svc::TrailerAttachPoint>();
  }
  // The trailer needs frames to hook itself to the attach point. The assertion below makes sure
  // that there is a connection for the zone to undo.
  Frames(2);
  ASSERT_TRUE(joint->connectedBody);
  Deliver(Phase::Enter, t->gameObject(), trolley->GetComponent<eng::Collider>());
  EXPECT_TRUE(trolley->GetComponent<eng::Rigidbody>()->IsKinematic());
  EXPECT_FALSE(joint->connectedBody) << "unhooked from the tractor";
  EXPECT_FALSE(trailer->enabled());
  EXPECT_TRUE(fired->activeSelf());
  // Switched off by hand so that finding it on again at the end shows the delayed step at work.
  t->gameObject()->GetComponent<eng::BoxCollider>()->SetEnabled(false);  // as a scene action may
  Seconds(99.9);
  EXPECT_TRUE(trolley->activeSelf());
  Seconds(0.2);
  EXPECT_FALSE(trolley->activeSelf()) << "gone 100 s after the detach";
  EXPECT_TRUE(t->gameObject()->GetComponent<eng::BoxCollider>()->enabled()) << "and the zone senses again";
}

// This trolley has the tag and a collider but no rigid body, joint or trailer. Each missing part
// is passed over and the event still fires.
TEST_F(TypedZoneTest, BareTrolleySkipsMissingSteps) {
  TriggerEvent* t = Typed(TriggerEvent::TriggerType::Trolly);
  Frames(1);
  eng::Collider* bare = Body("Trolly");
  Deliver(Phase::Enter, t->gameObject(), bare);
  EXPECT_TRUE(fired->activeSelf());
  EXPECT_EQ(LogLines("NullReference"), 0);
}

// --- Delayed events ---------------------------------------------------------------------------

class DelayedTest : public ZonesTest {
 protected:
  DelayedTest() {
    eng::GameObject* z = ZoneObject("Scripted");
    auto scope = engine.Build();
    script = z->AddComponent<EventDelayScript>();
    // The pairs hold pointers to the script's own events, so Add wires the real ones. The order
    // Start, Mid, End is also the index order of counters and of the numbers that Fired returns.
    for (auto [event, name] : {std::pair{&script->OnStartEvent, "Start"}, std::pair{&script->OnMidEvent, "Mid"},
                                std::pair{&script->OnEndEvent, "End"}}) {
      eng::GameObject* counter = engine.CreateObject(name);
      counters.push_back(counter->AddComponent<eng::Animator>());
      event->Add(counter, "Animator.SetTrigger", eng::Value(std::string("fired")));
    }
  }
  // How often each event fired: the animator keeps a trigger per firing.
  std::vector<int> Fired() {
    // Triggers are used up as they are read, and the totals are kept in the member array. The
    // result is therefore the count since the test began, not since the last call.
    std::vector<int> n;
    for (std::size_t i = 0; i < counters.size(); ++i) {
      while (counters[i]->ConsumeTrigger("fired")) ++fired[i];
      n.push_back(fired[i]);
    }
    return n;
  }
  EventDelayScript* script = nullptr;
  std::vector<eng::Animator*> counters;
  int fired[3] = {0, 0, 0};
};

// Each delay starts when the previous event fires: 1 s, then 2 s, then 3 s, which puts the events
// at 1, 3 and 6 s. The checks fall at 0.95, 1.05, 3.05 and 6.05 s.
TEST_F(DelayedTest, FiresOneTwoAndThreeSecondsApart) {
  Frames(1);
  Deliver(Phase::Enter, script->gameObject(), Body("Farmer"));
  EXPECT_FALSE(script->isSequenceRunning) << "only the player's vehicle starts it";
  Deliver(Phase::Enter, script->gameObject(), Body("Player"));
  EXPECT_TRUE(script->isSequenceRunning);
  Seconds(0.95);
  EXPECT_EQ(Fired(), (std::vector<int>{0, 0, 0}));
  Seconds(0.1);
  EXPECT_EQ(Fired(), (std::vector<int>{1, 0, 0}));
  // If this entry started a second sequence, the later counts would exceed 1.
  Deliver(Phase::Enter, script->gameObject(), Body("Player"));  // running: ignored
  Seconds(2.0);
  EXPECT_EQ(Fired(), (std::vector<int>{1, 1, 0}));
  Seconds(3.0);
  EXPECT_EQ(Fired(), (std::vector<int>{1, 1, 1}));
  EXPECT_FALSE(script->isSequenceRunning);
}

TEST_F(DelayedTest, ZeroDelaysFireWithinTheEntry) {
  script->startDelay = 0.f;
  // A negative delay is treated like zero. With no wait left, all three events fire inside the
  // Deliver call, before another frame runs.
  script->midDelay = -1.f;
  script->endDelay = 0.f;
  Frames(1);
  Deliver(Phase::Enter, script->gameObject(), Body("Player"));
  EXPECT_EQ(Fired(), (std::vector<int>{1, 1, 1}));
  EXPECT_FALSE(script->isSequenceRunning);
}

TEST_F(DelayedTest, SkipFiresAllAndStopsTheSequence) {
  Frames(1);
  script->TriggerEventSequence();
  Seconds(1.05);
  EXPECT_EQ(Fired(), (std::vector<int>{1, 0, 0}));
  // The skip comes at 1.05 s, when the first event has already fired. It fires all three
  // regardless, hence the 2.
  script->SkipEventSequence();
  EXPECT_EQ(Fired(), (std::vector<int>{2, 1, 1})) << "the first event fires a second time";
  EXPECT_FALSE(script->isSequenceRunning);
  // The stopped sequence had its remaining events due at 3 s and 6 s. This wait goes past both.
  Seconds(6.0);
  EXPECT_EQ(Fired(), (std::vector<int>{2, 1, 1})) << "nothing of the stopped sequence fires after the skip";
}

// --- Pedestrians ----------------------------------------------------------------------------

class PedestrianTest : public ZonesTest {
 protected:
  PedestrianTest() {
    auto scope = engine.Build();
    eng::GameObject* pathObject = engine.CreateObject("Path");
    path = pathObject->AddComponent<svc::SplinePath>();
    // The path keeps the walker 40 or more away from the vehicle at the origin, so the scene's own
    // vehicle does not disturb it.
    path->points = {Vec3(0, 0, 40), Vec3(20, 0, 40), Vec3(20, 0, 60), Vec3(0, 0, 60)};
    walker = engine.CreateObject("Pedestrian");
    body = walker->AddComponent<eng::Rigidbody>();
    // The path moves the walker while it is alive. The hit releases the body to physics by
    // clearing this flag and the rotation lock and turning gravity on.
    body->isKinematic = true;
    body->useGravity = false;
    body->constraints = eng::RigidbodyConstraints::kRotation;
    walker->AddComponent<eng::CapsuleCollider>();
    // The walker has two colliders: the solid capsule that gets hit and this wider trigger that
    // notices vehicles.
    auto* aware = walker->AddComponent<eng::SphereCollider>();
    aware->isTrigger = true;
    aware->radius = 6.f;
    anim = walker->AddComponent<eng::Animator>();
    mover = walker->AddComponent<svc::SplineFollower>();
    mover->path = path;
    mover->speed = 2.f;
    npc = walker->AddComponent<NPC1>();
    npc->AlertObj = engine.CreateObject("Alert", walker);
    npc->AlertObj->SetActive(false);
    npc->DeathObj = engine.CreateObject("Dead", walker);
    npc->DeathObj->SetActive(false);
    npc->Baloon = engine.CreateObject("Balloon", walker);
    npc->Baloon->transform().SetLocalPosition(Vec3(0.3f, 1.f, 0.f));
    npc->ScreamSound = walker->AddComponent<eng::AudioSource>();
    // Screams counts the starts of this clip, so the two names have to match.
    npc->ScreamSound->clipName = "pop";
  }
  eng::GameObject* Zone() const { return walker; }
  // Names the sphere explicitly, because the walker's capsule was added first and is not the
  // trigger. This version hides the three-argument Deliver of the base class.
  bool Deliver(Phase phase, eng::Collider* other) {
    return eng::PhysicsSystem::Of(engine).DeliverTrigger(phase, *walker->GetComponent<eng::SphereCollider>(), *other);
  }
  eng::Collision HitBy(eng::Collider* c) {
    eng::Collision col;
    col.collider = c;
    // Both the collider and its object are filled in, as the handler may look at either for the
    // tag.
    col.gameObject = c->gameObject();
    return col;
  }
  int Screams() const {
    int n = 0;
    for (const auto& e : recorder->events()) n += e.kind == eng::audio::RecordingBackend::Event::Kind::Start && e.clip == "pop";
    return n;
  }
  svc::SplinePath* path = nullptr;
  eng::GameObject* walker = nullptr;
  eng::Rigidbody* body = nullptr;
  eng::Animator* anim = nullptr;
  svc::SplineFollower* mover = nullptr;
  NPC1* npc = nullptr;
};

TEST_F(PedestrianTest, WatchesAVehicleThenWalksOn) {
  Frames(2);
  EXPECT_EQ(npc->Anim.get(), anim) << "its own animator, taken at the start";
  eng::Collider* car = Body("Player");
  // 5 to the side of the walker's start, within the awareness radius of 6.
  car->transform().SetPosition(Vec3(-5.f, 0.f, 40.f));
  Deliver(Phase::Enter, car);
  EXPECT_TRUE(mover->paused);
  EXPECT_TRUE(npc->Alert);
  EXPECT_TRUE(anim->GetBool("alert"));
  EXPECT_TRUE(npc->AlertObj->activeSelf());
  EXPECT_EQ(npc->PlayerCar.get(), car->gameObject());
  EXPECT_TRUE(npc->BaloonFly);
  EXPECT_EQ(npc->Baloon->parent(), nullptr) << "the balloon is let go";
  const float balloonY = npc->Baloon->transform().position().y;
  Frames(10);
  // Ten frames at 0.02 each make the expected rise of 0.2.
  EXPECT_NEAR(npc->Baloon->transform().position().y - balloonY, 0.2f, 1e-4f) << "0.02 a frame";
  const eng::Vec3 d = car->transform().position() - walker->transform().position();
  const eng::Vec3 f = walker->transform().forward();
  // Height is taken out first, since the walker turns about the vertical axis alone. A product
  // above 0.999 means within about 2.6 degrees.
  EXPECT_GT(glm::dot(glm::normalize(eng::Vec3(d.x, 0.f, d.z)), f), 0.999f) << "it faces the vehicle";
  Deliver(Phase::Exit, car);
  EXPECT_FALSE(npc->Alert);
  EXPECT_FALSE(anim->GetBool("alert"));
  EXPECT_FALSE(npc->AlertObj->activeSelf());
  Seconds(0.95);
  EXPECT_TRUE(mover->paused);
  Seconds(0.1);
  EXPECT_FALSE(mover->paused) << "walking again 1 s after the vehicle left";
}

TEST_F(PedestrianTest, VehicleBackCancelsTheResume) {
  Frames(2);
  eng::Collider* car = Body("Hilux");
  Deliver(Phase::Enter, car);
  Deliver(Phase::Exit, car);
  Seconds(0.5);
  Deliver(Phase::Enter, car);
  // That makes 1.5 s since the vehicle left, past the 1 s after which the walker would have moved
  // on.
  Seconds(1.0);
  EXPECT_TRUE(mover->paused);
}

TEST_F(PedestrianTest, DiesExactlyOnceWhenHit) {
  Frames(2);
  recorder->ClearEvents();
  eng::Collider* truck = Body("Hilux");
  npc->OnCollisionEnter(HitBy(Body("Farmer")));
  EXPECT_FALSE(npc->Die) << "the farmer walking into it does nothing";
  npc->OnCollisionEnter(HitBy(truck));
  EXPECT_TRUE(npc->Die);
  EXPECT_TRUE(npc->Collided);
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_EQ(body->constraints, eng::RigidbodyConstraints::kNone);
  EXPECT_TRUE(body->useGravity);
  EXPECT_TRUE(npc->DeathObj->activeSelf());
  EXPECT_TRUE(anim->GetBool("die"));
  // The lookup by walker finds no mover at once, while the component itself is checked after a
  // frame has run.
  EXPECT_EQ(svc::SplineFollower::On(walker), nullptr) << "its mover is removed for good";
  EXPECT_EQ(Screams(), 1);
  npc->OnCollisionEnter(HitBy(truck));
  // A different vehicle makes no difference: once dead, the walker ignores hits from all of them.
  npc->OnCollisionEnter(HitBy(Body("Player")));
  EXPECT_EQ(Screams(), 1) << "a second hit plays no scream";
  Frames(1);
  EXPECT_EQ(walker->GetComponent<svc::SplineFollower>(), nullptr);
}

TEST_F(PedestrianTest, DeadStillAlertsButDoesNotTurn) {
  Frames(2);
  npc->OnCollisionEnter(HitBy(Body("Player")));
  Frames(1);
  // Taken after a frame, so the change of pose from dying is not mistaken for turning.
  const eng::Quat before = walker->transform().rotation();
  Deliver(Phase::Enter, Body("Hilux"));
  EXPECT_FALSE(npc->Alert) << "the pickup truck is not noticed any more";
  eng::Collider* tractor = Body("Player");
  // Well off to the side, so a walker that still turned would show it clearly.
  tractor->transform().SetPosition(Vec3(40.f, 0.f, 0.f));
  Deliver(Phase::Enter, tractor);
  EXPECT_TRUE(npc->Alert);
  EXPECT_TRUE(npc->AlertObj->activeSelf());
  // Called directly and without a physics step, so a difference in rotation could come from the
  // component alone and not from the body tumbling.
  npc->Update();
  const eng::Quat after = walker->transform().rotation();
  EXPECT_NEAR(std::abs(glm::dot(before, after)), 1.f, 1e-5f);
}

TEST_F(PedestrianTest, WithoutABalloonNothingRises) {
  // Cleared before the first frame, so the walker never has a balloon to let go.
  npc->Baloon.reset();
  Frames(2);
  Deliver(Phase::Enter, Body("Player"));
  EXPECT_FALSE(npc->BaloonFly);
}

// --- Animals --------------------------------------------------------------------------------

TEST_F(ZonesTest, AnimalCallsOutAtMostOnceEveryHalfSecond) {
  eng::GameObject* zone = ZoneObject("Sheep");
  AnimalsSounds* animal = nullptr;
  {
    auto scope = engine.Build();
    animal = zone->AddComponent<AnimalsSounds>();
    animal->AnimalSound = zone->AddComponent<eng::AudioSource>();
    animal->AnimalSound->clipName = "sheep";
  }
  Frames(1);
  recorder->ClearEvents();
  auto starts = [&] {
    int n = 0;
    for (const auto& e : recorder->events()) n += e.kind == eng::audio::RecordingBackend::Event::Kind::Start && e.clip == "sheep";
    return n;
  };
  // The truck neither makes the animal call nor starts the pause, since the farmer is heard right
  // after it.
  Deliver(Phase::Enter, zone, Body("Hilux"));
  EXPECT_EQ(starts(), 0) << "the truck does not count";
  Deliver(Phase::Enter, zone, Body("Farmer"));
  Seconds(0.3);
  Deliver(Phase::Enter, zone, Body("Player"));
  EXPECT_EQ(starts(), 1);
  // The calls come at 0, 0.3 and 0.55 s. The middle one is dropped and does not restart the half
  // second, or the last one would be dropped too.
  Seconds(0.25);
  Deliver(Phase::Enter, zone, Body("Player"));
  EXPECT_EQ(starts(), 2);
}

}  // namespace
}  // namespace game::testing
