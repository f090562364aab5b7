/*
 * Builds the playable open world on top of the core scene objects: vehicles, farmer, pick points,
 * missions, zones, animals, people, props, traffic and coins. Small helpers each make one kind of
 * object, and BuildOpenWorld wires the results into GameManager, the UI and the triggers.
 * Behaviour is mostly wired as data: a trigger has a type and a list of targets with the name of
 * the method to call on them. The map and the UI are made first, because the later sections place
 * things by the map's landmarks and switch the UI's popups and toasts. The player begins on foot,
 * so the vehicle camera, its canvas and the direction arrow are switched off at the very end.
 */
#include "content/open_world/open_world_scene.h"

#include <cmath>

#include "content/gameplay/level_events.h"
#include "content/open_world/farm_map.h"
#include "content/open_world/open_world_ui.h"
#include "content/open_world/shapes.h"
#include "content/open_world/world_parts.h"
#include "content/prefabs/assets.h"
#include "content/prefabs/motion.h"
#include "content/prefabs/world.h"
#include "engine/audio/components/audio_source.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/rigidbody.h"
#include "content/open_world/static_batch.h"
#include "engine/render/meshgen.h"

#include <glm/gtc/matrix_transform.hpp>
#include "engine/ui/ui_builder.h"
#include "game/level/game_manager.h"
#include "game/level/level_controller.h"
#include "game/level/level_manager.h"
#include "game/open_world/animals_sounds.h"
#include "game/open_world/collision_handler.h"
#include "game/open_world/enter_exit_tractor.h"
#include "game/open_world/event_delay_script.h"
#include "game/open_world/npc1.h"
#include "game/open_world/popup_trigger.h"
#include "game/open_world/trackter_data.h"
#include "game/open_world/trigger_event.h"
#include "game/open_world/vehicle_helpers.h"
#include "game/vehicle/vehicle_records.h"
#include "services/character/third_person_camera.h"
#include "services/character/third_person_controller.h"
#include "services/paths/spline_path.h"
#include "services/vehicle/follow_camera.h"
#include "services/vehicle/path_driver.h"
#include "services/vehicle/trailer_coupler.h"

namespace content {
namespace pal = eng::palette;
namespace mg = eng::meshgen;
using eng::Vec3;
using game::TriggerEvent;

namespace {

// The emissive strength is written on the material after SharedMaterial returns it, so uses that
// share a name should pass the same strength, as the two AlertGlow calls do.
eng::MaterialPtr Glow(const char* name, eng::Color color, float emissive) {
  auto m = SharedMaterial(name, color);
  m->emissive = emissive;
  return m;
}

// A trigger volume on its own object.
eng::GameObject* Zone(eng::Engine& e, eng::GameObject* parent, const std::string& name, Vec3 at, Vec3 size,
                      float yaw = 0.f) {
  eng::GameObject* go = e.CreateObject(name, parent);
  Place(go, at, yaw);
  auto* box = go->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  // The object's origin stays at ground level and the box is raised by half its height: a size.y
  // of 3 covers 0 to 3 m above the given point. Callers therefore pass ground positions, not box
  // centres.
  box->center = Vec3(0.f, size.y * 0.5f, 0.f);
  return go;
}

// --- Figures ---------------------------------------------------------------------------------

struct Limbs {
  eng::GameObject* model = nullptr;
  FigureMotion* motion = nullptr;
};

// Each limb is an empty pivot object at the hip or shoulder with its mesh as a child, so turning
// the pivot swings the limb about its joint instead of about its middle. FigureMotion sits on the
// root, not on the model, and is handed the four pivots; left is negative x.
Limbs AddFigure(eng::Engine& e, eng::GameObject* root, const shapes::FigureLook& look) {
  Limbs l;
  const auto mat = shapes::PropMaterial();
  l.model = e.CreateObject("Model", root);
  AddMesh(l.model, "Torso", shapes::FigureTorso(look), mat);
  auto limb = [&](const char* name, Vec3 pivot, const eng::MeshPtr& mesh) {
    eng::GameObject* p = e.CreateObject(name, l.model);
    p->transform().SetLocalPosition(pivot);
    AddMesh(p, "Mesh", mesh, mat);
    return p;
  };
  l.motion = root->AddComponent<FigureMotion>();
  l.motion->legLeft = limb("LegLeft", {-0.12f, 0.88f, 0.f}, shapes::FigureLeg(look));
  l.motion->legRight = limb("LegRight", {0.12f, 0.88f, 0.f}, shapes::FigureLeg(look));
  l.motion->armLeft = limb("ArmLeft", {-0.33f, 1.42f, 0.f}, shapes::FigureArm(look));
  l.motion->armRight = limb("ArmRight", {0.33f, 1.42f, 0.f}, shapes::FigureArm(look));
  return l;
}

// The farmer comes without a camera link: BuildOpenWorld sets the controller's cameraObject once
// the on-foot camera exists.
eng::GameObject* BuildFarmer(eng::Engine& e, Vec3 at, float yaw) {
  eng::GameObject* farmer = e.CreateObject("Farmer");
  farmer->SetTag("Farmer");
  Place(farmer, at, yaw);
  auto* rb = farmer->AddComponent<eng::Rigidbody>();
  rb->mass = 80.f;
  // Friction is zero, so rubbing along walls does not slow the body; stopping on the ground must
  // then come from whatever sets its velocity.
  rb->friction = 0.f;
  rb->angularDrag = 0.f;
  rb->neverSleep = true;
  // With all rotation constrained, contacts cannot tip the upright capsule over.
  rb->constraints = eng::RigidbodyConstraints::kRotation;
  auto* capsule = farmer->AddComponent<eng::CapsuleCollider>();
  capsule->radius = 0.35f;
  capsule->height = 1.8f;
  // Half of the 1.8 m height, which puts the bottom of the capsule at the object's origin, so the
  // farmer is placed by his feet.
  capsule->center = Vec3(0.f, 0.9f, 0.f);
  farmer->AddComponent<svc::ThirdPersonController>();
  farmer->AddComponent<eng::Animator>();
  AddFigure(e, farmer, shapes::FarmerLook());
  return farmer;
}

// --- Vehicles ----------------------------------------------------------------------------------

struct Equipped {
  game::Enter_ExitTractor* entry = nullptr;
  eng::GameObject* camera = nullptr;
  eng::GameObject* cutScene = nullptr;
  // Index 0 is the body and index 1 the rims; BuildOpenWorld sizes GameManager's current list to
  // the same two entries.
  std::vector<game::OpenWorldTrackterData> records;
};

// The confetti is a child of the vehicle and so travels with it. It is returned inactive, and its
// emitters run only once something activates the returned object.
eng::GameObject* CutScene(eng::Engine& e, eng::GameObject* vehicle) {
  eng::GameObject* cut = e.CreateObject("WinCutScene", vehicle);
  cut->transform().SetLocalPosition(Vec3(0.f, 3.5f, 0.f));
  const eng::Color colors[3] = {eng::Color::Hex("#FFD54F"), eng::Color::Hex("#29B6F6"), eng::Color::Hex("#E53935")};
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* burst = e.CreateObject("Confetti" + std::to_string(i), cut);
    // The three bursts stand at x -2, 0 and 2, side by side above the vehicle.
    burst->transform().SetLocalPosition(Vec3(static_cast<float>(i - 1) * 2.f, 0.f, 0.f));
    auto* ps = burst->AddComponent<eng::ParticleSystem>();
    ps->emissionRate = 40.f;
    ps->startSpeed = 4.f;
    ps->spread = 2.f;
    ps->gravity = -4.f;
    ps->startSize = 0.3f;
    ps->endSize = 0.2f;
    ps->startColor = colors[i];
    // The end colour keeps the same red, green and blue with zero alpha, so particles fade out
    // without shifting towards another colour.
    ps->endColor = eng::Color(colors[i].r, colors[i].g, colors[i].b, 0.f);
  }
  cut->SetActive(false);
  return cut;
}

// Makes a vehicle an open-world one: its entry trigger on the first child,
// the driver in the cab, its customization camera and win cut-scene, its
// records (body, then rims), the hitch's sensor, and its freeze handle.
Equipped Equip(eng::Engine& e, const VehicleParts& v, bool tractor, eng::GameObject* cutScene = nullptr) {
  Equipped q;
  eng::GameObject* root = v.root;
  game::OpenWorldTrackterData body, rims;
  // Both records name the same vehicle and differ only in their renderers, which lets body and
  // rims be treated separately.
  body.Car = root;
  rims.Car = root;
  for (eng::MeshRenderer* r : v.bodyMeshes) body.MeshRenderCarbody.push_back(r);
  for (eng::MeshRenderer* r : v.rimMeshes) rims.MeshRenderCarbody.push_back(r);
  q.records = {body, rims};

  eng::GameObject* driver = e.CreateObject("Driver", root);
  // The seat differs by vehicle: in the middle and behind the origin for a tractor, left of centre
  // and ahead of it for the pickup truck. The farm hand's driver uses the same tractor seat, so
  // the two should change together.
  driver->transform().SetLocalPosition(tractor ? Vec3(0.f, 1.45f, -0.85f) : Vec3(-0.42f, 1.1f, 0.35f));
  AddMesh(driver, "Figure", shapes::SeatedDriver(shapes::FarmerLook()), shapes::PropMaterial());
  // The cab starts empty; the entry component receives this object below and can show the driver
  // from there.
  driver->SetActive(false);

  q.camera = e.CreateObject("CustomizationCamera", root);
  q.camera->transform().SetLocalPosition(Vec3(4.5f, 2.6f, 4.5f));
  // From its place at (4.5, 2.6, 4.5) this direction leads to (0, 1.2, 0), so the camera looks at
  // the middle of the vehicle 1.2 m up. Moving the camera means changing this vector too.
  q.camera->transform().SetLocalRotation(eng::LookRotation(Vec3(-4.5f, -1.4f, -4.5f)));
  q.camera->AddComponent<eng::Camera>()->depth = 5;
  q.camera->SetActive(false);
  // A caller that already has a cut-scene passes it in, as is done for the parked tractor; with
  // null, a confetti one is built on the vehicle.
  q.cutScene = cutScene ? cutScene : CutScene(e, root);

  if (v.hitch) {
    // The hitch is what a trolley's drawbar and the trolley hint sense.
    eng::GameObject* hitch = v.hitch->gameObject();
    // The tag goes on the hitch object itself, so a trigger touching the sensor sees the hitch
    // rather than the vehicle's root.
    hitch->SetTag("TrolleyPick");
    auto* sensor = hitch->AddComponent<eng::BoxCollider>();
    sensor->isTrigger = true;
    sensor->size = Vec3(0.5f, 0.5f, 0.6f);
  }
  // The handler is added only when the root has a rigidbody, so CarRig is never left pointing at
  // nothing.
  if (auto* rb = root->GetComponent<eng::Rigidbody>()) root->AddComponent<game::PlayerHandler>()->CarRig = rb;

  eng::GameObject* trigger = e.CreateObject("EnterExit", root);
  auto* box = trigger->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  // The box is wider than the vehicle so that someone standing beside it is already inside; the
  // pickup truck's is 1.8 m longer than the tractor's.
  box->size = tractor ? Vec3(5.2f, 2.6f, 5.6f) : Vec3(5.2f, 2.6f, 7.4f);
  box->center = Vec3(0.f, 1.3f, tractor ? 0.1f : 0.f);
  q.entry = trigger->AddComponent<game::Enter_ExitTractor>();
  q.entry->Driver = driver;
  q.entry->Trackter = root;
  q.entry->Camera_Customization = q.camera;
  q.entry->WinCutScene = q.cutScene;
  q.entry->openWorldTrackterData = q.records;
  // The trigger is created after the driver and the camera, and would otherwise come last among
  // the children. Any child added in front of it later would break the first-child rule stated
  // above.
  trigger->SetAsFirstSibling();
  return q;
}

// What a pick point shows of the vehicle it offers: the vehicle itself waits
// inactive until picked, so a copy of its looks stands on the ring (it goes
// with the pick point when the vehicle is taken).
void DisplayCopy(eng::Engine& e, eng::GameObject* vehicle, eng::GameObject* parent) {
  // The copy is a child of the pick point, not of the vehicle, so it stays visible when the
  // vehicle is deactivated. It carries only meshes and materials: no colliders, scripts or
  // physics.
  eng::GameObject* display = e.CreateObject("Display", parent);
  // The vehicle's local pose can be reused because both objects have the same parent, the pick
  // point.
  display->transform().SetLocalPositionAndRotation(vehicle->transform().localPosition(), vehicle->transform().localRotation());
  // Read once, while the vehicle is in its final pose; it turns world transforms into the
  // vehicle's own space.
  const eng::Mat4 toVehicle = vehicle->transform().worldToLocalMatrix();
  for (eng::MeshRenderer* r : vehicle->GetComponentsInChildren<eng::MeshRenderer>(true)) {
    if (r->gameObject()->name() == "Figure") continue;  // no driver in a waiting vehicle
    // The part's transform relative to the vehicle, however deep it sits in the hierarchy. This
    // lets the copy be one flat list of parts directly under the display object.
    const eng::Mat4 m = toVehicle * r->transform().localToWorldMatrix();
    eng::GameObject* part = e.CreateObject(r->gameObject()->name(), display);
    // The matrix is split back into position, rotation and scale. The fourth column is the
    // position; the first three are the axes, normalised because a quaternion can only be taken
    // from unscaled ones. This holds for parts that are neither sheared, mirrored nor scaled to
    // zero.
    part->transform().SetLocalPositionAndRotation(eng::Vec3(m[3]), glm::quat_cast(glm::mat3(glm::normalize(eng::Vec3(m[0])),
                                                                                             glm::normalize(eng::Vec3(m[1])),
                                                                                             glm::normalize(eng::Vec3(m[2])))));
    // The length of each axis column is the scale along that axis: a part squashed to half its
    // width has a first column of length 0.5.
    part->transform().SetLocalScale(eng::Vec3(glm::length(eng::Vec3(m[0])), glm::length(eng::Vec3(m[1])), glm::length(eng::Vec3(m[2]))));
    auto* copy = part->AddComponent<eng::MeshRenderer>();
    // Mesh and material are shared with the vehicle, not duplicated, so a change made to the
    // material itself shows on both, while giving one renderer another material does not.
    copy->mesh = r->mesh;
    copy->sharedMaterial = r->sharedMaterial;
  }
}

// --- Trolleys ------------------------------------------------------------------------------------

void MakeCouplable(eng::Engine& e, const TrolleyParts& t, game::GameManager* gm, eng::GameObject* toast) {
  // The coupling zone is a separate child 2.2 m ahead of the trolley's origin. With its depth of
  // 1.2 m it reaches from 1.6 to 2.8 m, so only a hitch backed up to the front of the trolley can
  // touch it.
  eng::GameObject* drawbar = e.CreateObject("Coupling", t.root);
  drawbar->transform().SetLocalPosition(Vec3(0.f, 0.6f, 2.2f));
  auto* box = drawbar->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->size = Vec3(1.4f, 1.2f, 1.2f);
  // The coupler sits on the child, so it has to be told which trailer it belongs to.
  drawbar->AddComponent<svc::TrailerCoupler>()->trailer = t.trailer;
  auto* hooked = drawbar->AddComponent<TriggerEvent>();
  // The same box serves both components: the coupler handles the trailer, while this event resets
  // the camera and shows the toast.
  hooked->triggerType = TriggerEvent::TriggerType::TrailerAttachPoint;
  hooked->OnTrigger.Add(gm, "ResetCam");
  hooked->OnTrigger.Add(toast, "SetActive", eng::Value(true));
}

// --- Pedestrians -------------------------------------------------------------------------------

shapes::FigureLook WalkerLook(int i) {
  // The palettes are indexed with the remainders 5 and 3 written out below, so a changed number of
  // colours needs a changed divisor. The index must not be negative.
  static const glm::vec3 shirts[] = {{0.12f, 0.53f, 0.9f}, {0.98f, 0.75f, 0.18f}, {0.56f, 0.14f, 0.67f},
                                     {0.2f, 0.62f, 0.33f}, {0.95f, 0.45f, 0.6f}};
  static const glm::vec3 trousers[] = {{0.25f, 0.25f, 0.3f}, {0.4f, 0.28f, 0.18f}, {0.1f, 0.3f, 0.6f}};
  static const glm::vec3 hair[] = {{0.2f, 0.14f, 0.1f}, {0.85f, 0.7f, 0.35f}, {0.5f, 0.3f, 0.15f}};
  shapes::FigureLook l;
  // The key includes the index, so every walker number has its own even where some of its colours
  // repeat.
  l.key = eng::Cat("walker", i);
  l.shirt = shirts[i % 5];
  // Trousers and hair share the same remainder and so change together. Walker 4 gets shirt 4,
  // trousers 1, hair 1 and the lighter skin of even numbers; the full combination repeats only
  // after 30 walkers.
  l.trousers = trousers[i % 3];
  l.hair = hair[i % 3];
  l.skin = i % 2 ? glm::vec3(0.87f, 0.65f, 0.48f) : glm::vec3(1.f, 0.82f, 0.64f);
  l.hatBrim = 0.f;
  return l;
}

// Builds one walker on a footpath. The path must already have its points, because the start
// position is read from it here; the walker keeps the raw path pointer, so the path has to outlive
// it.
eng::GameObject* BuildPedestrian(eng::Engine& e, eng::GameObject* parent, int index, svc::SplinePath* path,
                                 float startAt, bool balloon) {
  eng::GameObject* p = e.CreateObject(eng::Cat("Pedestrian", index), parent);
  p->SetTag("Pedestrian");
  p->transform().SetPosition(path->PointAt(startAt));
  auto* rb = p->AddComponent<eng::Rigidbody>();
  rb->mass = 70.f;
  // The follower moves the walker along the path, so the body is kinematic: vehicles can touch it,
  // but neither gravity nor an impact pushes it off its route.
  rb->isKinematic = true;
  rb->useGravity = false;
  rb->constraints = eng::RigidbodyConstraints::kRotation;
  auto* hit = p->AddComponent<eng::CapsuleCollider>();
  hit->radius = 0.35f;
  hit->height = 1.8f;
  hit->center = Vec3(0.f, 0.9f, 0.f);
  // A second, larger collider beside the solid capsule: an 8 m trigger that notices things before
  // they reach the walker. Code handling contacts must tell the two apart by isTrigger.
  auto* aware = p->AddComponent<eng::SphereCollider>();
  aware->isTrigger = true;
  aware->radius = 8.f;
  aware->center = Vec3(0.f, 1.f, 0.f);
  p->AddComponent<eng::Animator>();
  AddFigure(e, p, WalkerLook(index));
  auto* mover = p->AddComponent<svc::SplineFollower>();
  mover->path = path;
  // The same distance that placed the walker above, so the first step does not jump to another
  // part of the path.
  mover->distance = startAt;
  // Speeds cycle through 1.2, 1.3 and 1.4, so walkers do not all move in step.
  mover->speed = 1.2f + 0.1f * static_cast<float>(index % 3);

  auto* npc = p->AddComponent<game::NPC1>();
  eng::GameObject* alert = e.CreateObject("Alert", p);
  alert->transform().SetLocalPosition(Vec3(0.f, 2.15f, 0.f));
  AddMesh(alert, "Mark", shapes::AlertMark(), Glow("AlertGlow", eng::Color(1.f, 1.f, 1.f, 1.f), 0.6f));
  alert->AddComponent<Spin>()->degreesPerSecond = 180.f;
  // The alert mark and the dizzy stars both start hidden, and NPC1 is given a pointer to each.
  alert->SetActive(false);
  npc->AlertObj = alert;
  eng::GameObject* dead = e.CreateObject("Dizzy", p);
  dead->transform().SetLocalPosition(Vec3(0.f, 2.f, 0.f));
  AddMesh(dead, "Stars", shapes::DizzyStars(), Glow("AlertGlow", eng::Color(1.f, 1.f, 1.f, 1.f), 0.6f));
  dead->AddComponent<Spin>()->degreesPerSecond = 240.f;
  dead->SetActive(false);
  npc->DeathObj = dead;
  auto* scream = p->AddComponent<eng::AudioSource>();
  scream->clip = ScreamClip();
  npc->ScreamSound = scream;
  if (balloon) {
    static const glm::vec3 colours[] = {{0.9f, 0.15f, 0.15f}, {0.2f, 0.5f, 0.95f}, {1.f, 0.8f, 0.1f}, {0.6f, 0.2f, 0.8f}};
    eng::GameObject* b = e.CreateObject("Balloon", p);
    b->transform().SetLocalPosition(Vec3(0.36f, 0.85f, 0.1f));
    AddMesh(b, "Model", shapes::Balloon(colours[index % 4]), shapes::PropMaterial());
    npc->Baloon = b;
  }
  return p;
}

// --- Animals -----------------------------------------------------------------------------------

void BuildAnimal(eng::Engine& e, eng::GameObject* parent, shapes::Animal kind, const char* clip, Vec3 at, float yaw) {
  // Indexed by the enum's value, so the order must match shapes::Animal, and a new kind needs its
  // name at the same position.
  static const char* names[] = {"Cow", "Sheep", "Pig", "Chicken", "Dog"};
  eng::GameObject* a = e.CreateObject(names[static_cast<int>(kind)], parent);
  Place(a, at, yaw);
  eng::GameObject* model = e.CreateObject("Model", a);
  AddMesh(model, "Mesh", shapes::AnimalMesh(kind), shapes::PropMaterial());
  model->AddComponent<Graze>();
  // Only cows and pigs get a solid body; sheep, chickens and the dog have no collider but the
  // sound trigger and do not block anyone. The box is on the model, so it follows the object that
  // Graze is attached to.
  if (kind == shapes::Animal::Cow || kind == shapes::Animal::Pig) {
    auto* body = model->AddComponent<eng::BoxCollider>();
    body->size = kind == shapes::Animal::Cow ? Vec3(0.9f, 1.4f, 2.2f) : Vec3(0.6f, 0.9f, 1.2f);
    body->center = Vec3(0.f, body->size.y * 0.5f, 0.f);
  }
  auto* voice = a->AddComponent<eng::AudioSource>();
  voice->clipName = clip;
  voice->volume = 0.7f;
  // The 6 m trigger is on the animal's root, next to the AnimalsSounds component, and apart from
  // the solid box on the model.
  auto* near = a->AddComponent<eng::SphereCollider>();
  near->isTrigger = true;
  near->radius = 6.f;
  a->AddComponent<game::AnimalsSounds>()->AnimalSound = voice;
}

// --- Loose props ---------------------------------------------------------------------------------

eng::GameObject* BuildLooseProp(eng::Engine& e, eng::GameObject* parent, shapes::Loose kind, Vec3 at, float yaw) {
  // Indexed by the enum's value like the animal names; the fifth entry, Bale, is the name for
  // SmallBale.
  static const char* names[] = {"Crate", "Barrel", "Cone", "MilkCan", "Bale"};
  eng::GameObject* p = e.CreateObject(names[static_cast<int>(kind)], parent);
  // The prop is built with a tag and a collider but no rigidbody, so it stands still until
  // something gives it one.
  p->SetTag("Collideable");
  Place(p, at, yaw);
  const eng::MeshPtr mesh = shapes::LooseProp(kind);
  AddMesh(p, "Model", mesh, shapes::PropMaterial());
  const glm::vec3 half = shapes::LooseHalfExtents(kind);
  if (kind == shapes::Loose::Cone) {
    // Cones keep their own shape; knocked loose, it turns convex.
    auto* mc = p->AddComponent<eng::MeshCollider>();
    // The collider takes its own copy of the positions and indices, leaving the drawn mesh
    // untouched.
    for (const eng::Vertex& v : mesh->data.vertices) mc->vertices.push_back(v.position);
    mc->indices = mesh->data.indices;
  } else {
    auto* box = p->AddComponent<eng::BoxCollider>();
    // The shape code gives half extents and the box wants full size, hence the doubling. Raising
    // the centre by half.y rests the box on the prop's origin.
    box->size = half * 2.f;
    box->center = Vec3(0.f, half.y, 0.f);
  }
  return p;
}

eng::GameObject* Marker(eng::Engine& e, eng::GameObject* parent, const char* name, Vec3 local, eng::Color color,
                        bool sign) {
  eng::GameObject* m = e.CreateObject(name, parent);
  m->transform().SetLocalPosition(local);
  if (sign) {
    AddMesh(m, "Sign", shapes::Sign(glm::vec3(color.r, color.g, color.b)), shapes::PropMaterial());
    m->AddComponent<Hover>()->amplitude = 0.1f;
  } else {
    // Created on the first call and reused by every later ring; the function's static keeps it
    // alive until the program ends.
    static const eng::MeshPtr ring = SharedMesh("zonering", [] { return mg::Ring(2.6f, 0.3f, 0.05f, 32); });
    AddMesh(m, "Ring", ring, Glow(eng::Cat("ZoneRing_", name).c_str(), color, 0.8f));
    m->AddComponent<Pulse>();
  }
  return m;
}

}  // namespace

// Expects the core to be filled in already: manager, UI, environment, tractor, trolley, level
// manager and mission goals are used without a null check. The map must supply at least one point
// each for aiRound and highway, since their front and back are read below.
void BuildOpenWorld(eng::Engine& engine, OpenWorldCore& c, const SceneLayout& layout) {
  auto scope = engine.Build();
  game::GameManager& gm = *c.gm;
  const FarmMap map = BuildFarmMap(engine, c.environment);
  BuildWeather(engine, map.weather, map.groundSize, false);
  const OpenWorldUi ui = BuildOpenWorldUi(engine, c.gm, *c.ui);

  // --- The tractor parked by the barn, and its trolley in the yard ----------------------------
  Place(c.tractor.root, map.parkedTractor, map.parkedTractorYaw);
  // StartParked goes on this tractor only; the pick-point vehicles are kept out of play by being
  // inactive instead.
  c.tractor.root->AddComponent<StartParked>();
  const Equipped parked = Equip(engine, c.tractor, true, c.tractorCutScene);
  // Cleared before the trolley is moved, so that it does not arrive in the yard still attached to
  // a vehicle standing elsewhere.
  c.trolley.trailer->attachedTo.reset();
  Place(c.trolley.root, map.trolleyYard + Vec3(0.f, 0.6f, 0.f), 0.f);
  MakeCouplable(engine, c.trolley, c.gm, ui.hitchToast);
  // Two more trolleys stand at 6 and 12 m to the negative x side of the first, making a row of
  // three.
  for (int i = 1; i <= 2; ++i) {
    TrolleyParts t = BuildTrolley(engine, eng::Cat("Trolly", i), nullptr);
    Place(t.root, map.trolleyYard + Vec3(-6.f * static_cast<float>(i), 0.6f, 0.f), 0.f);
    MakeCouplable(engine, t, c.gm, ui.hitchToast);
  }
  eng::GameObject* zones = engine.CreateObject("Zones");
  // Measured from the yard, the zone reaches from x -17 to 5 and z -1.5 to 7.5. That takes in the
  // trolleys at 0, -6 and -12 and the ground in front of their drawbars; a longer row needs a
  // wider zone.
  eng::GameObject* hint = Zone(engine, zones, "TrolleyHint", map.trolleyYard + Vec3(-6.f, 0.f, 3.f), {22.f, 3.f, 9.f});
  hint->AddComponent<game::HiluxCollisionPopup>();

  // --- The farmer and the on-foot view ---------------------------------------------------------
  eng::GameObject* farmer = BuildFarmer(engine, map.farmerSpawn, map.farmerYaw);
  eng::GameObject* footCam = engine.CreateObject("PlayerCamera");
  footCam->AddComponent<eng::Camera>()->farClip = 600.f;
  auto* follow = footCam->AddComponent<svc::ThirdPersonCamera>();
  follow->target = farmer;
  // Camera and controller refer to each other: the camera follows the farmer, and the controller
  // knows the camera he is seen through. Both objects must exist before this link is made.
  farmer->GetComponent<svc::ThirdPersonController>()->cameraObject = footCam;

  gm.Player = farmer;
  gm.Camera_Player = footCam;
  gm.Canvas_Player = ui.canvasPlayer;
  gm.Enter_Door = ui.enterDoor;
  gm.Exit_Door = ui.exitButton;
  gm.PickTractor_Popup = ui.pickTractorPopup;
  gm.OpenWorldTracterSelectPopupPanel = ui.tracterSelectPanel;
  gm.OpenWorldVehiclePick = ui.vehiclePickPanel;
  gm.OpenWorldHiluxPick = ui.hiluxPickPanel;
  // One slot for the body record and one for the rims, matching the order Equip writes them in.
  gm.currentTriggerTrackterData.resize(2);
  // The parked tractor's customization camera is the starting value, since it is the one vehicle
  // that is active from the beginning.
  gm.Cam_Customization = parked.camera;

  // --- Pick points ---------------------------------------------------------------------------------
  eng::GameObject* pickups = engine.CreateObject("OpenWorldTracter_PickUps");
  gm.OpenWorldTracter_PickUps = pickups;
  eng::GameObject* particles = engine.CreateObject("Levels_Particles");
  gm.Levels_Particles = particles;
  svc::FollowCamera* vehicleCam = c.rccCam ? c.rccCam->GetComponent<svc::FollowCamera>() : nullptr;
  // Prepares a waiting vehicle for its pick point. The order matters: Equip adds the driver,
  // camera and trigger, the display copy is then taken from the finished vehicle, and only after
  // that is the vehicle switched off.
  auto offer = [&](eng::GameObject* point, const VehicleParts& v, bool tractor, int level) {
    // Taken, it selects its driving behaviour and camera framing.
    AddDrivingBehaviour(v, vehicleCam, tractor ? kTractorFraming : kPickupFraming);
    // The pick point carries the same camera, cut-scene and records as the vehicle's own entry
    // trigger, so they can be reached while the vehicle is still inactive.
    auto* data = point->AddComponent<game::TrackterData>();
    const Equipped q = Equip(engine, v, tractor);
    data->Trackter = v.root;
    data->isTractor = tractor;
    data->Level_Play = level;
    data->Camera_Customization = q.camera;
    data->WinCutScene = q.cutScene;
    data->openWorldTrackterData = q.records;
    DisplayCopy(engine, v.root, point);
    v.root->SetActive(false);
  };
  int n = 0;
  for (const Spot& s : layout.tractorPickPoints) {
    eng::GameObject* point = BuildPickPoint(engine, pickups, eng::Cat("TractorPick", n), s.position, s.yaw,
                                            eng::Color::Hex("#43A047"));
    // Picked, it becomes the driven tractor: tagged as one from the start.
    VehicleParts waiting = BuildTractor(engine, eng::Cat("PickTractor", n), Vec3(0.f, 0.3f, 0.f), 0.f, point);
    // The zero is Level_Play; every pick point here passes it.
    offer(point, waiting, true, 0);
    ++n;
  }
  eng::GameObject* truckPoint = nullptr;
  for (const Spot& s : layout.pickupTruckPickPoints) {
    eng::GameObject* point = BuildPickPoint(engine, pickups, "HiluxPick", s.position, s.yaw, eng::Color::Hex("#1E88E5"));
    VehicleParts truck = BuildPickupTruck(engine, "Hilux", Vec3(0.f, 0.3f, 0.f), 0.f, point);
    offer(point, truck, false, 0);
    // Only the first truck point is kept, as a target for the arrow; it stays null when the layout
    // has none, which is checked before use.
    if (!truckPoint) truckPoint = point;
    // A beacon over the truck: the mission starts here.
    eng::GameObject* beacon = engine.CreateObject("MissionBeacon", particles);
    // The beacon belongs to the Levels_Particles object, not to the pick point, so it is shown and
    // hidden with that group and does not go away with the point.
    Place(beacon, s.position);
    static const eng::MeshPtr column = SharedMesh("beacon_column", [] { return mg::Tube(3.4f, 14.f, 24); });
    AddMesh(beacon, "Column", column, Glow("BeaconGlow", eng::Color(0.3f, 0.7f, 1.f, 0.35f), 1.f))
        ->sharedMaterial->mainTexture = "fade";
  }

  // A mission opens with its objective, its hint and the arrow to its goal
  // (the vehicle rolls on: the mission's clock runs already).
  for (std::size_t i = 0; i < c.lm->Levels.size() && i < layout.levels.size() && i < c.missionGoals.size(); ++i) {
    // Level, layout and goal are matched by index, and the loop stops at the shortest list: with
    // five levels, four layouts and four goals, the fifth level gets no start events.
    auto* events = c.lm->Levels[i]->AddComponent<LevelStartEvents>();
    const LevelLayout& mission = layout.levels[i];
    // An empty objective adds no message at all, whereas the hint and the arrow's goal are sent
    // for every mission.
    if (!mission.objective.empty()) events->onLevelStart.Add(c.gm, "DeliverMsg", eng::Value(mission.objective));
    events->onLevelStart.Add(c.gm, "Set_Hint", eng::Value(mission.hint));
    // The goal object is bound now as the call's argument, so missionGoals must hold the final
    // objects by this point.
    events->onLevelStart.Add(c.gm, "SetDirectionIndicator", eng::Value::Of(c.missionGoals[i]));
  }
  // The missions are driven in the pickup truck: its tag opens a goal's
  // sequence, as the driven tractor's does.
  for (eng::GameObject* goal : c.missionGoals) {
    auto* truckGoal = goal->AddComponent<TriggerEvent>();
    truckGoal->triggerType = TriggerEvent::TriggerType::Hilux;
    // The controller is looked up once, here, so each goal must already carry its LevelController.
    truckGoal->OnTrigger.Add(goal->GetComponent<game::LevelController>(), "TriggerEventSequence");
  }

  // --- The arrow over the driven vehicle -------------------------------------------------------------
  eng::GameObject* arrow = engine.CreateObject("Direction_Indicator");
  AddMesh(arrow, "Arrow", shapes::FlatArrow(), Glow("ArrowGlow", eng::Color::Hex("#FFD54F"), 0.8f));
  // Child 0 is the mesh just added. The bobbing goes on it while DirectionArrow works on the
  // parent, so the two do not write to the same transform.
  arrow->GetChild(0)->AddComponent<Hover>()->amplitude = 0.25f;
  auto* direction = arrow->AddComponent<DirectionArrow>();
  // The possible targets are every mission goal plus the first truck pick point, in that order.
  for (eng::GameObject* goal : c.missionGoals) direction->targets.push_back(goal);
  if (truckPoint) direction->targets.push_back(truckPoint);
  gm.Direction_Indicator = arrow;

  // --- Zones -----------------------------------------------------------------------------------------
  auto popupZone = [&](const char* name, Vec3 at, Vec3 size, eng::GameObject* popup, eng::Color color) {
    eng::GameObject* z = Zone(engine, zones, name, at, size);
    // The sign stands 0.8 m outside the zone's positive x edge: 8.8 m from the centre for the 16 m
    // wide welcome zone, 3.8 m for the pond's 6 m. The ring lies in the middle, 3 cm up so that it
    // does not flicker against the ground.
    Marker(engine, z, "Sign", Vec3(size.x * 0.5f + 0.8f, 0.f, 0.f), color, true);
    Marker(engine, z, "Ring", Vec3(0.f, 0.03f, 0.f), color, false);
    z->AddComponent<game::PopupTrigger>()->popup = popup;
  };
  // The farmyard's welcome: the farmer starts in it, beside the parked tractor.
  popupZone("WelcomeZone", map.farmerSpawn + Vec3(0.f, 0.f, 3.f), {16.f, 3.f, 12.f}, ui.welcomePopup,
            eng::Color::Hex("#43A047"));
  // The centre is 9 m beyond the pond's edge on the negative x side. Being 6 m wide, the zone
  // covers 6 to 12 m from the water and stays clear of it whatever the pond's radius.
  popupZone("PondZone", map.pond + Vec3(-map.pondRadius - 9.f, 0.f, 0.f), {6.f, 3.f, 10.f}, ui.pondPopup,
            eng::Color::Hex("#29B6F6"));

  // Windmill hill: the banner, then fireworks, then quiet again; skippable.
  eng::GameObject* fireworks = engine.CreateObject("Fireworks", zones);
  Place(fireworks, map.windmill + Vec3(0.f, 14.f, 0.f));
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* burst = engine.CreateObject(eng::Cat("Burst", i), fireworks);
    // The bursts stand at x -5, 0 and 5, with the middle one 3 m higher than its neighbours.
    burst->transform().SetLocalPosition(Vec3(static_cast<float>(i - 1) * 5.f, static_cast<float>(i % 2) * 3.f, 0.f));
    auto* ps = burst->AddComponent<eng::ParticleSystem>();
    ps->emissionRate = 70.f;
    ps->startSpeed = 7.f;
    ps->spread = 6.f;
    ps->gravity = -3.f;
    ps->lifetime = 1.4f;
    ps->startSize = 0.5f;
    ps->endSize = 0.2f;
    ps->additive = true;
    const eng::Color col = i == 0 ? eng::Color::Hex("#FFD54F") : (i == 1 ? eng::Color::Hex("#E53935") : eng::Color::Hex("#29B6F6"));
    ps->startColor = col;
    ps->endColor = eng::Color(col.r, col.g, col.b, 0.f);
  }
  // Kept inactive so that nothing is emitted until the sequence's middle event switches the whole
  // group on.
  fireworks->SetActive(false);
  // Only z is taken from the windmill; x is fixed at 0. The zone covers x -6 to 6 and, along z,
  // from 11 m to 1 m short of the windmill.
  eng::GameObject* hill = Zone(engine, zones, "WindmillHill", {0.f, 0.f, map.windmill.z - 6.f}, {12.f, 4.f, 10.f});
  auto* sequence = hill->AddComponent<game::EventDelayScript>();
  sequence->startDelay = 0.5f;
  sequence->midDelay = 2.f;
  sequence->endDelay = 5.f;
  sequence->OnStartEvent.Add(ui.windmillBanner, "SetActive", eng::Value(true));
  sequence->OnMidEvent.Add(fireworks, "SetActive", eng::Value(true));
  // The end event undoes both earlier steps, the banner and the fireworks, so anything added to
  // the start or middle needs its counterpart here.
  sequence->OnEndEvent.Add(ui.windmillBanner, "SetActive", eng::Value(false));
  sequence->OnEndEvent.Add(fireworks, "SetActive", eng::Value(false));
  ui.windmillSkip->onClick.Add(sequence, "SkipEventSequence");

  // Makes a zone with a typed trigger and returns the trigger, so that each caller can add its own
  // handlers; the type states which kind of visitor it is meant for.
  auto typed = [&](const char* name, Vec3 at, Vec3 size, TriggerEvent::TriggerType type) {
    auto* t = Zone(engine, zones, name, at, size)->AddComponent<TriggerEvent>();
    t->triggerType = type;
    return t;
  };
  TriggerEvent* fuel = typed("FuelStation", map.fuelStation, {8.f, 3.f, 10.f}, TriggerEvent::TriggerType::Player);
  fuel->OnTrigger.Add(ui.fuelToast, "SetActive", eng::Value(true));
  // The fuel toast follows presence: shown on entering and hidden on leaving, so both handlers
  // must name the same object.
  fuel->OnExitTrigger.Add(ui.fuelToast, "SetActive", eng::Value(false));
  TriggerEvent* market = typed("MarketGate", map.market + Vec3(0.f, 0.f, -16.f), {14.f, 3.f, 6.f}, TriggerEvent::TriggerType::Hilux);
  market->OnTrigger.Add(ui.marketToast, "SetActive", eng::Value(true));
  TriggerEvent* unload = typed("HayStore", map.hayStore, {16.f, 3.f, 12.f}, TriggerEvent::TriggerType::Trolly);
  unload->OnTrigger.Add(ui.unloadToast, "SetActive", eng::Value(true));
  Marker(engine, unload->gameObject(), "Ring", Vec3(0.f, 0.03f, 0.f), eng::Color::Hex("#FFB300"), false);

  // The cows' feed: push the bucket to the trough.
  eng::GameObject* animals = engine.CreateObject("Animals");
  const Vec3 cows = map.cowPaddock;
  for (int i = 0; i < 4; ++i) {
    // Four cows at x -6, -2, 2 and 6 from the paddock's centre, alternating between z -2 and 3,
    // each turned 40 degrees further than the last.
    BuildAnimal(engine, animals, shapes::Animal::Cow, "cow", cows + Vec3(-6.f + 4.f * static_cast<float>(i), 0.f, (i % 2) * 5.f - 2.f),
                40.f * static_cast<float>(i) + 20.f);
  }
  // Child 0 is a cow only because the cows are built first under this parent; adding another
  // animal ahead of them would give the trough the wrong voice.
  game::AnimalsSounds* firstCow = animals->GetChild(0)->GetComponent<game::AnimalsSounds>();
  eng::GameObject* bucket = engine.CreateObject("FeedBucket");
  bucket->SetTag("Bucket");
  // The bucket starts outside the feeding zone, which covers x 0.4 to 2.4 and z -1.5 to 1.5 from
  // the trough. At (5, 4) it has to be pushed on both axes to count.
  Place(bucket, map.trough + Vec3(5.f, 0.05f, 4.f));
  auto* bucketBody = bucket->AddComponent<eng::Rigidbody>();
  bucketBody->mass = 6.f;
  bucketBody->angularDrag = 2.f;
  auto* bucketBox = bucket->AddComponent<eng::BoxCollider>();
  bucketBox->size = Vec3(0.5f, 0.5f, 0.5f);
  bucketBox->center = Vec3(0.f, 0.25f, 0.f);
  AddMesh(bucket, "Model", shapes::FeedBucket(), shapes::PropMaterial());
  TriggerEvent* feed = typed("Trough", map.trough + Vec3(1.4f, 0.f, 0.f), {2.f, 2.f, 3.f}, TriggerEvent::TriggerType::Bucket);
  feed->OnTrigger.Add(c.gm, "CollectCoins_OpenWorld");
  feed->OnTrigger.Add(ui.fedToast, "SetActive", eng::Value(true));
  // Methods are named by string, so the spelling must match the registered name exactly, capitals
  // included; a mismatch is not something the compiler would report.
  feed->OnTrigger.Add(firstCow, "PlaySOund");

  for (int i = 0; i < 5; ++i) {
    BuildAnimal(engine, animals, shapes::Animal::Sheep, "sheep",
                map.sheepPasture + Vec3(-10.f + 5.f * static_cast<float>(i), 0.f, (i % 2) * 6.f - 3.f), 70.f * static_cast<float>(i));
  }
  for (int i = 0; i < 3; ++i) {
    // Pigs, chickens and the dog stand at fixed world coordinates, unlike the cows and sheep, so
    // moving the farmyard in the map does not move them. The pigs use the cow's clip name.
    BuildAnimal(engine, animals, shapes::Animal::Pig, "cow", Vec3(-54.f + 3.f * static_cast<float>(i), 0.f, 71.f + (i % 2) * 2.f),
                90.f * static_cast<float>(i));
  }
  for (int i = 0; i < 5; ++i) {
    BuildAnimal(engine, animals, shapes::Animal::Chicken, "chicken",
                Vec3(-18.f + 1.6f * static_cast<float>(i), 0.f, 50.f + (i % 3) * 1.2f), 55.f * static_cast<float>(i));
  }
  BuildAnimal(engine, animals, shapes::Animal::Dog, "dog", {-8.f, 0.f, 30.f}, 200.f);

  // --- The farm hand's tractor and its gate -----------------------------------------------------------
  VehicleParts hand = BuildTractor(engine, "FarmHandTractor", map.aiRound.front(), 180.f);
  // This tractor does not go through Equip, so it gets no entry trigger, customization camera or
  // records. Its Tractor tag goes with the field gate's trigger type below.
  hand.root->SetTag("Tractor");
  eng::GameObject* handDriver = engine.CreateObject("Driver", hand.root);
  handDriver->transform().SetLocalPosition(Vec3(0.f, 1.45f, -0.85f));
  AddMesh(handDriver, "Figure", shapes::SeatedDriver(WalkerLook(3)), shapes::PropMaterial());
  auto* ai = hand.root->AddComponent<svc::PathDriver>();
  ai->settings.cruiseKmh = 14.f;
  // The tractor was placed on the first of these same points, so it begins its round where it
  // stands.
  ai->SetPathPoints(map.aiRound);
  hand.root->AddComponent<PathLoop>()->driver = ai;
  TriggerEvent* gate = typed("FieldGate", map.aiFieldGate, {12.f, 3.f, 8.f}, TriggerEvent::TriggerType::Tractor);
  eng::GameObject* boomClosed = engine.CreateObject("GateClosed", gate->gameObject());
  // The boom is fixed 6 m to the side, at the edge of the 12 m wide zone. The open boom uses the
  // same point and is only turned by 75 degrees, so the swap looks like a lift about the post.
  boomClosed->transform().SetLocalPosition(Vec3(-6.f, 1.f, 0.f));
  AddMesh(boomClosed, "Boom", shapes::GateBoom(), shapes::PropMaterial());
  eng::GameObject* boomOpen = engine.CreateObject("GateOpen", gate->gameObject());
  boomOpen->transform().SetLocalPositionAndRotation(Vec3(-6.f, 1.f, 0.f), eng::QuatFromEuler(Vec3(0.f, 0.f, 75.f)));
  AddMesh(boomOpen, "Boom", shapes::GateBoom(), shapes::PropMaterial());
  boomOpen->SetActive(false);
  // The two booms are switched as a pair on entering and back on leaving, so that exactly one is
  // visible at a time; a change to one handler needs the same change in its partner.
  gate->OnTrigger.Add(boomClosed, "SetActive", eng::Value(false));
  gate->OnTrigger.Add(boomOpen, "SetActive", eng::Value(true));
  gate->OnExitTrigger.Add(boomClosed, "SetActive", eng::Value(true));
  gate->OnExitTrigger.Add(boomOpen, "SetActive", eng::Value(false));

  // --- Pedestrians -------------------------------------------------------------------------------------
  eng::GameObject* people = engine.CreateObject("Pedestrians");
  // Counts across all footpaths, not per path, so names, looks and speeds carry on from one path
  // to the next.
  int walker = 0;
  for (std::size_t i = 0; i < map.footpaths.size(); ++i) {
    eng::GameObject* pathObject = engine.CreateObject(eng::Cat("Footpath", i), people);
    auto* path = pathObject->AddComponent<svc::SplinePath>();
    // Points and the closed flag are set before the path's length is asked for below, as the
    // length depends on both.
    path->points = map.footpaths[i];
    path->closed = true;
    // The second footpath gets two walkers and the others one each.
    const int count = i == 1 ? 2 : 1;
    for (int k = 0; k < count; ++k) {
      // Walkers are spread evenly round the loop: with two on a 60 m path they start at 0 and 30
      // m.
      BuildPedestrian(engine, people, walker, path, path->length() * static_cast<float>(k) / static_cast<float>(count),
                      walker % 4 != 3);
      ++walker;
    }
  }

  // --- Loose props along the roads ---------------------------------------------------------------------
  eng::GameObject* loose = engine.CreateObject("LooseProps");
  // World coordinates, independent of the map's landmarks; a road moved in the map needs these
  // moved by hand.
  const std::pair<shapes::Loose, Vec3> props[] = {
      {shapes::Loose::Crate, {6.f, 0.f, -4.f}},      {shapes::Loose::Crate, {6.8f, 0.f, -5.2f}},
      {shapes::Loose::Barrel, {-6.f, 0.f, -6.f}},    {shapes::Loose::Barrel, {-6.6f, 0.f, -7.2f}},
      {shapes::Loose::Cone, {3.f, 0.f, 60.f}},       {shapes::Loose::Cone, {-3.f, 0.f, 64.f}},
      {shapes::Loose::Cone, {3.f, 0.f, 68.f}},       {shapes::Loose::MilkCan, {-7.f, 0.f, 36.f}},
      {shapes::Loose::MilkCan, {-7.6f, 0.f, 36.8f}}, {shapes::Loose::SmallBale, {40.f, 0.f, 6.f}},
      {shapes::Loose::SmallBale, {41.2f, 0.f, 6.4f}}, {shapes::Loose::Crate, {80.f, 0.f, -6.f}},
      {shapes::Loose::Barrel, {120.f, 0.f, 6.f}},    {shapes::Loose::Cone, {-60.f, 0.f, 3.f}},
      {shapes::Loose::Cone, {-64.f, 0.f, -3.f}},     {shapes::Loose::Crate, {-100.f, 0.f, 6.f}},
      {shapes::Loose::SmallBale, {6.f, 0.f, 100.f}}, {shapes::Loose::Barrel, {-6.f, 0.f, 120.f}},
      {shapes::Loose::Crate, {6.f, 0.f, -120.f}},    {shapes::Loose::MilkCan, {-6.f, 0.f, -160.f}},
      {shapes::Loose::Cone, {2.f, 0.f, -200.f}},     {shapes::Loose::SmallBale, {160.f, 0.f, 146.f}},
      {shapes::Loose::Crate, {232.f, 0.f, 20.f}},    {shapes::Loose::Barrel, {-232.f, 0.f, -20.f}},
  };
  // Two in the farmyard: a crate on the lane ahead of the parked tractor and
  // a bale behind where the farmer starts.
  BuildLooseProp(engine, loose, shapes::Loose::Crate, map.parkedTractor + Vec3(8.f, -0.3f, 0.f), 0.f)->SetName("YardCrate");
  // The two yard props get names of their own, setting them apart from the others, which are named
  // only by kind.
  BuildLooseProp(engine, loose, shapes::Loose::SmallBale, map.farmerSpawn + Vec3(0.f, -0.05f, -4.f), 0.f)->SetName("YardBale");
  int k = 0;
  // Each prop is turned 37 degrees further than the one before: 0, 37, 74 and so on, which passes
  // a full turn at the eleventh, so neighbours of the same kind do not line up.
  for (const auto& [kind, at] : props) BuildLooseProp(engine, loose, kind, at, 37.f * static_cast<float>(k++));
  engine.CreateObject("AttachCollisionScript")->AddComponent<game::AttachCollisionScript>();

  // --- Traffic on the highway ----------------------------------------------------------------------------
  eng::GameObject* traffic = engine.CreateObject("Traffic");
  auto* highway = traffic->AddComponent<svc::SplinePath>();
  highway->points = map.highway;
  // An open path: unlike the footpaths it has an end, and the zone below marks it.
  highway->closed = false;
  auto* spawner = engine.CreateObject("TrafficSpawner", traffic)->AddComponent<TrafficSpawner>();
  spawner->road = highway;
  // Centred 3 m before the last point and 6 m long, so along x it covers exactly the last 6 m of
  // the road. It relies on the points running towards positive x.
  typed("TrafficEnd", map.highway.back() + Vec3(-3.f, 0.f, 0.f), {6.f, 4.f, 14.f}, TriggerEvent::TriggerType::Trafic);

  // --- Coins -----------------------------------------------------------------------------------------------
  eng::GameObject* coins = engine.CreateObject("OpenWorldCoins");
  for (const Vec3& p : layout.openWorldCoins) BuildOpenWorldCoin(engine, coins, p);

  // --- On foot at the start ------------------------------------------------------------------------------
  c.rccCam->SetActive(false);
  c.ui->rccCanvasParent->SetActive(false);
  // GameManager keeps its pointer to the arrow, so the hidden object can be shown again later.
  arrow->SetActive(false);
}

}  // namespace content
