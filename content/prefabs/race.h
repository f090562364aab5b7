#pragma once
// Race pieces: the opponent (a red tractor driven by the AI package), its
// stop zones, and the chequered finish line with its effects.
#include <string>

#include "content/level_data.h"
#include "content/prefabs/vehicles.h"
#include "engine/physics/components/colliders.h"
#include "services/ai/ai_drivers.h"

namespace content {

struct OpponentParts {
  eng::GameObject* root = nullptr;  // tag "AICar"
  svc::CarController* controller = nullptr;
  svc::AiDriver* driver = nullptr;   // waits, disabled, for StartDriving
  eng::SphereCollider* sensor = nullptr;  // the stop sensor ahead of its nose
};

// Its root carries the rigid body, the car controller, the driver (race or
// drift, with its stop controller on the sensor) and the damage component;
// its box collider stays off until it stops.
OpponentParts BuildOpponent(eng::Engine& engine, eng::GameObject* parent, const std::string& name,
                            const OpponentLayout& layout);
// An invisible trigger tagged "StopAi".
eng::GameObject* BuildStopZone(eng::Engine& engine, eng::GameObject* parent, const ZoneLayout& zone);

struct FinishLineParts {
  eng::GameObject* root = nullptr;
  eng::GameObject* particles = nullptr;    // confetti, shown when the player crosses
  eng::GameObject* endCutscene = nullptr;  // a camera on the line, likewise
};
// A chequered strip across the road under a banner on two posts, with the
// finish trigger (TrigerHandler).
FinishLineParts BuildFinishLine(eng::Engine& engine, eng::GameObject* parent, const ZoneLayout& line);

}  // namespace content
