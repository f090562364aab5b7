#pragma once
// The player's vehicles, built from primitives: the tractor (body, cab,
// four wheels each with two dust emitters, a hitch), the trolley that
// hitches behind it, and the pickup truck of the open world.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/model/render_model.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/follow_camera.h"
#include "services/vehicle/trailer.h"

namespace content {

struct VehicleParts {
  eng::GameObject* root = nullptr;
  svc::CarController* controller = nullptr;
  std::vector<eng::MeshRenderer*> bodyMeshes;  // what the paint editor paints
  std::vector<eng::MeshRenderer*> rimMeshes;
  std::vector<eng::GameObject*> wheels;
  svc::TrailerAttachPoint* hitch = nullptr;
};

struct TrolleyParts {
  eng::GameObject* root = nullptr;
  svc::Trailer* trailer = nullptr;
};

inline constexpr float kTractorMass = 2500.f;
inline constexpr float kTrolleyMass = 600.f;

// The speed-banded boosts (m/s² of velocity change at full throttle): low
// band, middle band, high band, reversing.
struct BoostSetting {
  float low, med, high, reverse;
};
inline constexpr BoostSetting kTractorBoost{0.6f, 0.4f, 0.15f, 0.3f};
inline constexpr BoostSetting kPickupBoost{0.8f, 0.5f, 0.25f, 0.4f};

// Tag "Player". Faces +Z; the origin is on the ground between the axles.
VehicleParts BuildTractor(eng::Engine& engine, const std::string& name, eng::Vec3 position, float yaw,
                          eng::GameObject* parent = nullptr);
// Hitched to `tractor` when given (it is seated behind the hitch).
TrolleyParts BuildTrolley(eng::Engine& engine, const std::string& name, const VehicleParts* tractor);
// White with a red stripe; tag "Hilux".
VehicleParts BuildPickupTruck(eng::Engine& engine, const std::string& name, eng::Vec3 position, float yaw,
                              eng::GameObject* parent = nullptr);

// Each vehicle's driving behaviour and camera framing, chosen when it is
// enabled (RCC_BehaviourChanger), and the mirror of its live values.
struct Framing {
  int behaviour;  // index of the driving scene manager's behaviour
  bool setCamera;
  float height, distance;
};
// The tractors keep the tuned stock behaviour and let the camera's auto-focus
// frame them with what they tow; the pickup truck, low and alone, is framed
// closer and lower.
inline constexpr Framing kTractorFraming{0, false, 5.f, 9.f};
inline constexpr Framing kPickupFraming{0, true, 3.5f, 8.f};
void AddDrivingBehaviour(const VehicleParts& vehicle, svc::FollowCamera* camera, const Framing& framing);

}  // namespace content
