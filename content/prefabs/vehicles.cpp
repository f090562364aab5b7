#include "content/prefabs/vehicles.h"

#include "content/prefabs/assets.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/joint.h"
#include "game/vehicle/custom_controls.h"
#include "game/vehicle/rcc_behaviour_changer.h"
#include "game/vehicle/wheel_trigger_handler.h"

namespace content {
namespace pal = eng::palette;

namespace {

eng::MeshPtr BoxMesh() {
  return SharedMesh("box", [] { return eng::meshgen::Box(glm::vec3(1.f)); });
}
eng::MeshPtr CylinderMesh() {
  return SharedMesh("cylinder", [] { return eng::meshgen::Cylinder(0.5f, 1.f, 14); });
}
eng::MeshPtr WheelMesh(float radius, float width) {
  const std::string key = eng::Cat("wheel_", radius, "_", width);
  return SharedMesh(key, [=] {
    eng::meshgen::WheelOptions w;
    w.radius = radius;
    w.width = width;
    w.rimColor = glm::vec3(1.f);  // white tint: the renderer's colour paints the rim
    return eng::meshgen::Wheel(w);
  });
}

eng::ParticleSystem* Emitter(eng::GameObject* go, const game::wheelTriggerHandler::SurfaceColors& look, bool cloud) {
  auto* ps = go->AddComponent<eng::ParticleSystem>();
  ps->playOnAwake = false;  // the car controller starts it while the wheel rolls
  ps->endAlphaOnly = true;
  ps->endColor = eng::Color(1.f, 1.f, 1.f, 0.f);
  if (cloud) {
    // A soft cloud that drifts up and spreads behind the wheel.
    ps->startColor = look.dust;
    ps->emissionRate = 12.f;
    ps->lifetime = 1.3f;
    ps->startSpeed = 0.9f;
    ps->spread = 1.2f;
    ps->gravity = 0.25f;
    ps->startSize = 0.6f;
    ps->endSize = 1.7f;
  } else {
    // Bits thrown up where the tyre meets the ground.
    ps->startColor = look.kinker;
    ps->emissionRate = 28.f;
    ps->lifetime = 0.55f;
    ps->startSpeed = 1.6f;
    ps->spread = 0.9f;
    ps->gravity = -4.f;
    ps->startSize = 0.14f;
    ps->endSize = 0.3f;
  }
  return ps;
}

eng::GameObject* AddWheel(eng::Engine& engine, VehicleParts& parts, const std::string& name, eng::Vec3 local,
                          float radius, float width, bool steer, bool drive) {
  eng::GameObject* wheel = engine.CreateObject(name, parts.root);
  wheel->transform().SetLocalPosition(local);
  auto* r = wheel->AddComponent<eng::MeshRenderer>();
  r->mesh = WheelMesh(radius, width);
  r->sharedMaterial = SharedMaterial("Rim", ToColor(pal::kRimYellow));
  parts.rimMeshes.push_back(r);
  // Surface effects, in the order the wheel's handler finds them: the near
  // dust at the tyre with the dust cloud as its child, then the splash.
  // The car controller keeps them at the contact patch.
  const auto& road = *game::wheelTriggerHandler::ColorsFor("_Road");
  eng::GameObject* kinker = engine.CreateObject("Dust_Kinker", wheel);
  kinker->transform().SetLocalPosition(eng::Vec3(0.f, -radius + 0.08f, -radius * 0.35f));
  eng::ParticleSystem* nearDust = Emitter(kinker, road, false);
  eng::GameObject* cloud = engine.CreateObject("Dust", kinker);
  cloud->transform().SetLocalPosition(eng::Vec3(0.f, 0.12f, -0.35f));
  eng::ParticleSystem* cloudDust = Emitter(cloud, road, true);
  eng::GameObject* splash = engine.CreateObject("WaterSplash", wheel);
  splash->transform().SetLocalPosition(eng::Vec3(0.f, -radius + 0.05f, -radius * 0.2f));
  auto* spray = splash->AddComponent<eng::ParticleSystem>();
  spray->startColor = eng::Color(1.f, 1.f, 1.f, 0.95f);  // white water over the blue
  spray->endColor = eng::Color(1.f, 1.f, 1.f, 0.f);
  spray->endAlphaOnly = true;
  // Thrown up and out past the body, so it shows from behind.
  spray->emissionRate = 80.f;
  spray->lifetime = 0.9f;
  spray->startSpeed = 5.5f;
  spray->spread = 3.5f;
  spray->gravity = -9.f;
  spray->startSize = 0.3f;
  spray->endSize = 0.6f;
  splash->SetActive(false);
  // What the ground's surface volumes meet: a trigger on a kinematic body of
  // its own that follows the wheel, so the wheel's ray and the body's
  // collisions stay as they were, and only the wheel hears of the volumes (a
  // collider of the vehicle's body would also tell the vehicle, four more
  // entries into every zone it drives into).
  auto* sensorBody = wheel->AddComponent<eng::Rigidbody>();
  sensorBody->isKinematic = true;
  sensorBody->useGravity = false;
  auto* sensor = wheel->AddComponent<eng::SphereCollider>();
  sensor->isTrigger = true;
  sensor->radius = radius * 0.8f;
  wheel->AddComponent<game::wheelTriggerHandler>();
  parts.wheels.push_back(wheel);
  parts.controller->wheels.push_back(svc::WheelSetup{wheel, steer, drive, radius, {nearDust, cloudDust}});
  return wheel;
}

}  // namespace

VehicleParts BuildTractor(eng::Engine& engine, const std::string& name, eng::Vec3 position, float yaw,
                          eng::GameObject* parent) {
  VehicleParts parts;
  parts.root = engine.CreateObject(name, parent);
  parts.root->SetTag("Player");
  parts.root->transform().SetLocalPositionAndRotation(position, eng::QuatFromEuler(eng::Vec3(0.f, yaw, 0.f)));
  auto* rb = parts.root->AddComponent<eng::Rigidbody>();
  rb->mass = kTractorMass;
  rb->drag = 0.05f;
  rb->angularDrag = 0.5f;
  rb->neverSleep = true;
  // One block (a trigger hears one entry per collider) about as wide as the
  // big rear wheels: a tree or a wall meets the body, not a wheel passing
  // through it.
  auto* box = parts.root->AddComponent<eng::BoxCollider>();
  box->size = eng::Vec3(2.2f, 1.0f, 3.5f);
  box->center = eng::Vec3(0.f, 1.05f, 0.05f);
  // Slides along what it scrapes instead of catching on it.
  rb->friction = 0.2f;
  parts.controller = parts.root->AddComponent<svc::CarController>();
  // Pulls away briskly even with the loaded trolley (0-20 km/h in about 2 s).
  parts.controller->tuning.engineTorque = 210.f;
  // Full lock at a crawl turns a 4 m circle: tight, yet the trolley behind
  // follows round it without reaching the hitch's stop.
  parts.controller->tuning.maxSteerAngle = 0.5f;
  // The game's own pull: most help pulling away with the load, a little at
  // speed so the top speed stays a tractor's (docs/driving.md).
  auto* boost = parts.root->AddComponent<game::CustomControls>();
  boost->rb = rb;
  boost->rccCarController = parts.controller;
  boost->forwardAcceleration_Low = kTractorBoost.low;
  boost->forwardAcceleration_Med = kTractorBoost.med;
  boost->forwardAcceleration_High = kTractorBoost.high;
  boost->ReverseAcceleration = kTractorBoost.reverse;

  const eng::MaterialPtr paint = SharedMaterial("TractorBody", ToColor(pal::kTractorBody));
  const eng::MaterialPtr glass = SharedMaterial("CabGlass", ToColor(pal::kCabGlass));
  const eng::MaterialPtr dark = SharedMaterial("Chassis", eng::Color(0.18f, 0.18f, 0.18f, 1.f));
  const eng::MaterialPtr yellow = SharedMaterial("Rim", ToColor(pal::kRimYellow));

  // Paintable body: bonnet, rear fenders, cab frame and roof.
  parts.bodyMeshes.push_back(AddMesh(parts.root, "Bonnet", BoxMesh(), paint, {0.f, 1.15f, 0.9f}, {}, {1.1f, 0.8f, 1.9f}));
  parts.bodyMeshes.push_back(AddMesh(parts.root, "FenderLeft", BoxMesh(), paint, {-0.95f, 1.55f, -0.9f}, {}, {0.55f, 0.12f, 1.5f}));
  parts.bodyMeshes.push_back(AddMesh(parts.root, "FenderRight", BoxMesh(), paint, {0.95f, 1.55f, -0.9f}, {}, {0.55f, 0.12f, 1.5f}));
  parts.bodyMeshes.push_back(AddMesh(parts.root, "CabBase", BoxMesh(), paint, {0.f, 1.25f, -0.8f}, {}, {1.3f, 0.7f, 1.4f}));
  parts.bodyMeshes.push_back(AddMesh(parts.root, "Roof", BoxMesh(), paint, {0.f, 2.75f, -0.8f}, {}, {1.5f, 0.1f, 1.6f}));
  AddMesh(parts.root, "Cab", BoxMesh(), glass, {0.f, 2.1f, -0.8f}, {}, {1.3f, 1.2f, 1.3f});
  AddMesh(parts.root, "Chassis", BoxMesh(), dark, {0.f, 0.75f, 0.2f}, {}, {0.8f, 0.35f, 3.4f});
  AddMesh(parts.root, "Grille", BoxMesh(), dark, {0.f, 1.15f, 1.86f}, {}, {0.9f, 0.6f, 0.05f});
  AddMesh(parts.root, "Exhaust", CylinderMesh(), dark, {0.35f, 1.55f, 1.3f}, {}, {0.12f, 1.3f, 0.12f});
  AddMesh(parts.root, "ExhaustCap", CylinderMesh(), yellow, {0.35f, 2.85f, 1.3f}, {}, {0.16f, 0.06f, 0.16f});

  // Big rear wheels drive; small front wheels steer.
  AddWheel(engine, parts, "WheelFL", {-0.8f, 0.45f, 1.25f}, 0.45f, 0.3f, true, false);
  AddWheel(engine, parts, "WheelFR", {0.8f, 0.45f, 1.25f}, 0.45f, 0.3f, true, false);
  AddWheel(engine, parts, "WheelRL", {-0.95f, 0.75f, -0.9f}, 0.75f, 0.5f, false, true);
  AddWheel(engine, parts, "WheelRR", {0.95f, 0.75f, -0.9f}, 0.75f, 0.5f, false, true);

  eng::GameObject* hitch = engine.CreateObject("Hitch", parts.root);
  hitch->transform().SetLocalPosition(eng::Vec3(0.f, 0.6f, -1.9f));
  parts.hitch = hitch->AddComponent<svc::TrailerAttachPoint>();
  AddMesh(hitch, "HitchBar", BoxMesh(), dark, {0.f, 0.f, 0.15f}, {}, {0.15f, 0.12f, 0.4f});
  return parts;
}

TrolleyParts BuildTrolley(eng::Engine& engine, const std::string& name, const VehicleParts* tractor) {
  TrolleyParts parts;
  parts.root = engine.CreateObject(name);
  parts.root->SetTag("Trolly");
  auto* rb = parts.root->AddComponent<eng::Rigidbody>();
  rb->mass = kTrolleyMass;
  rb->drag = 0.1f;
  rb->angularDrag = 0.5f;
  rb->friction = 0.05f;
  rb->neverSleep = true;
  // The bed and its sides; the wheels below carry it clear of the ground.
  auto* box = parts.root->AddComponent<eng::BoxCollider>();
  box->size = eng::Vec3(2.5f, 0.8f, 2.9f);
  box->center = eng::Vec3(0.f, 1.25f, 0.f);
  auto* joint = parts.root->AddComponent<eng::ConfigurableJoint>();
  joint->anchor = eng::Vec3(0.f, 0.6f, 1.95f);  // the drawbar's tip
  // A ball hitch: the trolley pitches and rolls a little over bumps, and
  // swings behind the tractor, stopping at 55 degrees either way so it never
  // folds into it.
  joint->angularXMotion = eng::JointMotion::Limited;
  joint->angularYMotion = eng::JointMotion::Limited;
  joint->angularZMotion = eng::JointMotion::Limited;
  joint->angularLimitDegrees = 25.f;
  joint->angularYLimitDegrees = 55.f;
  joint->angularZLimitDegrees = 15.f;
  parts.trailer = parts.root->AddComponent<svc::Trailer>();

  const eng::MaterialPtr orange = SharedMaterial("Trolley", ToColor(pal::kTrolley));
  const eng::MaterialPtr wood = SharedMaterial("TrolleyWood", ToColor(pal::kWood), "wood");
  const eng::MaterialPtr dark = SharedMaterial("Chassis", eng::Color(0.18f, 0.18f, 0.18f, 1.f));
  const eng::MaterialPtr straw = SharedMaterial("Straw", ToColor(pal::kStraw), "straw");
  AddMesh(parts.root, "Bed", BoxMesh(), orange, {0.f, 0.95f, 0.f}, {}, {2.0f, 0.2f, 2.9f});
  AddMesh(parts.root, "SideLeft", BoxMesh(), wood, {-0.95f, 1.35f, 0.f}, {}, {0.1f, 0.6f, 2.9f});
  AddMesh(parts.root, "SideRight", BoxMesh(), wood, {0.95f, 1.35f, 0.f}, {}, {0.1f, 0.6f, 2.9f});
  AddMesh(parts.root, "SideFront", BoxMesh(), wood, {0.f, 1.35f, 1.4f}, {}, {2.0f, 0.6f, 0.1f});
  AddMesh(parts.root, "SideBack", BoxMesh(), wood, {0.f, 1.35f, -1.4f}, {}, {2.0f, 0.6f, 0.1f});
  AddMesh(parts.root, "Drawbar", BoxMesh(), dark, {0.f, 0.65f, 1.7f}, {}, {0.15f, 0.12f, 0.6f});
  const eng::MeshPtr bale = SharedMesh("haybale", [] { return eng::meshgen::HayBale(0.45f, 0.9f); });
  AddMesh(parts.root, "Load", bale, straw, {0.f, 1.05f, 0.4f}, {0.f, 90.f, 0.f});
  AddMesh(parts.root, "Load2", bale, straw, {0.f, 1.05f, -0.6f}, {0.f, 90.f, 0.f});
  const eng::MeshPtr wheel = WheelMesh(0.45f, 0.3f);
  const eng::MaterialPtr rim = SharedMaterial("Rim", ToColor(pal::kRimYellow));
  for (auto [wheelName, x] : {std::pair{"WheelLeft", -1.1f}, std::pair{"WheelRight", 1.1f}}) {
    eng::MeshRenderer* r = AddMesh(parts.root, wheelName, wheel, rim, {x, 0.45f, -0.3f});
    parts.trailer->wheels.push_back(svc::WheelSetup{r->gameObject(), false, false, 0.45f, {}});
  }

  if (tractor && tractor->hitch) {
    parts.trailer->attachedTo = tractor->hitch;
    // Seat it behind the hitch now, so the joint starts satisfied.
    const eng::Transform& h = tractor->hitch->transform();
    const eng::Quat rot = tractor->root->transform().rotation();
    parts.root->transform().SetPositionAndRotation(h.position() - rot * joint->anchor + eng::Vec3(0.f, 0.05f, 0.f), rot);
  }
  return parts;
}

VehicleParts BuildPickupTruck(eng::Engine& engine, const std::string& name, eng::Vec3 position, float yaw,
                              eng::GameObject* parent) {
  VehicleParts parts;
  parts.root = engine.CreateObject(name, parent);
  parts.root->SetTag("Hilux");
  parts.root->transform().SetLocalPositionAndRotation(position, eng::QuatFromEuler(eng::Vec3(0.f, yaw, 0.f)));
  auto* rb = parts.root->AddComponent<eng::Rigidbody>();
  rb->mass = 1800.f;
  rb->drag = 0.05f;
  rb->angularDrag = 0.5f;
  rb->neverSleep = true;
  rb->friction = 0.2f;
  auto* box = parts.root->AddComponent<eng::BoxCollider>();
  box->size = eng::Vec3(1.8f, 0.9f, 4.6f);
  box->center = eng::Vec3(0.f, 1.0f, 0.f);
  parts.controller = parts.root->AddComponent<svc::CarController>();
  parts.controller->tuning.topSpeedKmh = 60.f;
  parts.controller->tuning.engineTorque = 280.f;
  // Bands for a road vehicle (28 and 45 km/h), no downforce.
  auto* boost = parts.root->AddComponent<game::OffRoad_RT_CustomControls>();
  boost->rb = rb;
  boost->rccCarController = parts.controller;
  boost->forwardAcceleration_Low = kPickupBoost.low;
  boost->forwardAcceleration_Med = kPickupBoost.med;
  boost->forwardAcceleration_High = kPickupBoost.high;
  boost->ReverseAcceleration = kPickupBoost.reverse;

  const eng::MaterialPtr white = SharedMaterial("PickupBody", eng::Color(0.96f, 0.96f, 0.96f, 1.f));
  const eng::MaterialPtr red = SharedMaterial("PickupStripe", ToColor(pal::kBarnRed));
  const eng::MaterialPtr glass = SharedMaterial("CabGlass", ToColor(pal::kCabGlass));
  parts.bodyMeshes.push_back(AddMesh(parts.root, "Body", BoxMesh(), white, {0.f, 1.0f, 0.f}, {}, {1.9f, 0.7f, 4.7f}));
  parts.bodyMeshes.push_back(AddMesh(parts.root, "CabBody", BoxMesh(), white, {0.f, 1.6f, 0.4f}, {}, {1.8f, 0.6f, 1.9f}));
  AddMesh(parts.root, "Windows", BoxMesh(), glass, {0.f, 1.75f, 0.4f}, {}, {1.82f, 0.4f, 1.7f});
  AddMesh(parts.root, "StripeLeft", BoxMesh(), red, {-0.96f, 1.05f, 0.f}, {}, {0.02f, 0.15f, 4.5f});
  AddMesh(parts.root, "StripeRight", BoxMesh(), red, {0.96f, 1.05f, 0.f}, {}, {0.02f, 0.15f, 4.5f});
  AddWheel(engine, parts, "WheelFL", {-0.85f, 0.42f, 1.45f}, 0.42f, 0.3f, true, false);
  AddWheel(engine, parts, "WheelFR", {0.85f, 0.42f, 1.45f}, 0.42f, 0.3f, true, false);
  AddWheel(engine, parts, "WheelRL", {-0.85f, 0.42f, -1.4f}, 0.42f, 0.3f, false, true);
  AddWheel(engine, parts, "WheelRR", {0.85f, 0.42f, -1.4f}, 0.42f, 0.3f, false, true);
  return parts;
}

void AddDrivingBehaviour(const VehicleParts& v, svc::FollowCamera* cam, const Framing& f) {
  auto* changer = v.root->AddComponent<game::RCC_BehaviourChanger>();
  changer->Type = f.behaviour;
  changer->SetCamera = f.setCamera;
  changer->Height = f.height;
  changer->Distance = f.distance;
  changer->Cam = cam;
  v.root->AddComponent<game::ShowRCCValues>()->RCC_Vehicle = v.controller;
}

}  // namespace content
