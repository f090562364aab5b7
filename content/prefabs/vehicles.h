#pragma once
// The player's vehicles, built from primitives: the tractor (body, cab,
// four wheels each with two dust emitters, a hitch), the trolley that
// hitches behind it, and the pickup truck of the open world.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/model/render_model.h"
#include "services/vehicle/car_controller.h"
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

// Tag "Player". Faces +Z; the origin is on the ground between the axles.
VehicleParts BuildTractor(eng::Engine& engine, const std::string& name, eng::Vec3 position, float yaw,
                          eng::GameObject* parent = nullptr);
// Hitched to `tractor` when given (it is seated behind the hitch).
TrolleyParts BuildTrolley(eng::Engine& engine, const std::string& name, const VehicleParts* tractor);
// White with a red stripe; tag "Hilux".
VehicleParts BuildPickupTruck(eng::Engine& engine, const std::string& name, eng::Vec3 position, float yaw,
                              eng::GameObject* parent = nullptr);

}  // namespace content
