#include "services/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/components/physics_system.h"
#include "services/vehicle/driving_input.h"

namespace svc {
namespace {
std::vector<CarController*>& registry() {
  static std::vector<CarController*> all;
  return all;
}
}  // namespace

const std::vector<CarController*>& CarController::All() { return registry(); }

void CarController::Bind(eng::TypeBuilder<CarController>& t) {
  t.field("canControl", &CarController::canControl)
      .field("throttleInput", &CarController::throttleInput)
      .field("brakeInput", &CarController::brakeInput)
      .field("steerInput", &CarController::steerInput)
      .field("speed", &CarController::speed)
      .field("direction", &CarController::direction)
      .field("currentGear", &CarController::currentGear)
      .field("steerAngle", &CarController::steerAngle)
      .field("engineRPM", &CarController::engineRPM)
      .field("rawEngineRPM", &CarController::rawEngineRPM)
      .field("brakeTorque", &CarController::brakeTorque)
      .field("engineThrottle", &CarController::engineThrottle)
      .op("SetCanControl", &CarController::SetCanControl)
      .op("ResetVehicle", &CarController::ResetVehicle);
}

eng::phys::Vehicle* CarController::vehicle() const {
  eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine());
  return sys && !vehicle_.IsNull() ? sys->world().GetVehicle(vehicle_) : nullptr;
}

const eng::phys::VehicleState* CarController::State() const {
  const eng::phys::Vehicle* v = vehicle();
  return v ? &v->State() : nullptr;
}

void CarController::Create() {
  if (!vehicle_.IsNull()) return;
  body_ = gameObject()->GetComponent<eng::Rigidbody>();
  if (!body_) {
    eng::LogError(eng::Cat("CarController on '", gameObject()->name(), "' needs a Rigidbody on the same object"));
    return;
  }
  eng::PhysicsSystem& sys = eng::PhysicsSystem::Of(engine());
  eng::phys::VehicleDesc desc;
  desc.tuning = tuning;
  const eng::Transform& root = transform();
  for (const WheelSetup& w : wheels) {
    if (!w.wheel) {
      eng::LogWarning(eng::Cat("CarController on '", gameObject()->name(), "': a wheel has no object; left out"));
      continue;
    }
    eng::phys::WheelDesc wd;
    // The wheel object sits where the wheel rests; the suspension top is a
    // rest length above it.
    wd.restLength = 0.3f;
    wd.maxTravel = 0.25f;
    wd.radius = w.radius;
    wd.connection = root.InverseTransformPoint(w.wheel->transform().position()) + eng::Vec3(0, wd.restLength, 0);
    wd.steer = w.steer;
    wd.drive = w.drive;
    wd.frictionSlip = 10.5f;
    // Close to critically damped: the body settles after a bump or a drop
    // onto its spot instead of bouncing on its tyres.
    wd.dampingCompression = 4.5f;
    wd.dampingRelaxation = 6.f;
    desc.wheels.push_back(wd);
    // Wheel index in the physics vehicle, which leaves out wheels without an object.
    const std::size_t index = desc.wheels.size() - 1;
    for (const auto& child : w.wheel->children()) {
      groundEffects_.push_back(GroundEffect{index, child.get(), child->transform().localPosition()});
    }
    for (const eng::Ref<eng::ParticleSystem>& d : w.dust) {
      if (d) dust_.push_back(DustEmitter{index, d, d->emissionRate});
    }
  }
  vehicle_ = sys.world().CreateVehicle(body_->EnsureBody(), desc);
}

void CarController::Awake() { baseTuning_ = tuning; }

void CarController::Start() { Create(); }

void CarController::OnEnable() {
  if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
  if (!vehicle_.IsNull()) ResetVehicle();
}

void CarController::OnDisable() {
  // A disabled controller leaves the vehicle rolling with no inputs.
  if (eng::phys::Vehicle* v = vehicle()) v->SetInputs(eng::phys::VehicleInputs{});
  throttleInput = brakeInput = steerInput = engineThrottle = 0.f;
  for (DustEmitter& d : dust_) {
    if (d.emitter) d.emitter->Stop();
  }
}

void CarController::OnDestroy() {
  registry().erase(std::remove(registry().begin(), registry().end(), this), registry().end());
  if (eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine()); sys && !vehicle_.IsNull() && sys->world().IsValid(vehicle_)) {
    sys->world().DestroyVehicle(vehicle_);
  }
  vehicle_ = {};
}

void CarController::SetCanControl(bool v) {
  canControl = v;
  if (!v) throttleInput = brakeInput = steerInput = 0.f;
}

void CarController::SetTuning(const eng::phys::VehicleTuning& t) {
  tuning = t;
  if (eng::phys::Vehicle* v = vehicle()) v->SetTuning(t);
}

void CarController::ResetVehicle() {
  if (eng::phys::Vehicle* v = vehicle()) v->Reset();
}

void CarController::SetDriver(eng::Component* driver) {
  CarDriver* seat = dynamic_cast<CarDriver*>(driver);
  if (driver && !seat) {
    eng::LogError(eng::Cat("CarController on '", gameObject()->name(), "': '", driver->gameObject()->name(),
                           "' cannot drive (it is not a car driver)"));
    return;
  }
  driver_ = driver;
  driverSeat_ = seat;
}

void CarController::ReleaseDriver(const eng::Component* driver) {
  if (driver_.get() == driver) SetDriver(nullptr);
}

bool CarController::HasDriver() const { return driver_ && driverSeat_; }

float CarController::SteerLock() const {
  const eng::phys::VehicleState* s = State();
  return s && s->steerLock > 0.f ? s->steerLock : std::max(tuning.maxSteerAngle, 0.f);
}

void CarController::RefreshReadouts(const eng::phys::VehicleState& s) {
  // A kinematic chassis (held for the win, parked) is not simulated: its
  // state is where the last step left it, but it stands still.
  const bool held = body_ && body_->IsKinematic();
  speed = held ? 0.f : s.speedKmh;
  direction = held ? 0 : s.direction;
  currentGear = s.gear;
  steerAngle = glm::degrees(s.steerAngle);
  engineRPM = s.engineRpm;
  rawEngineRPM = s.rawEngineRpm;
  brakeTorque = s.brakeTorque;
}

void CarController::FixedUpdate() {
  eng::phys::Vehicle* v = vehicle();
  if (!v) return;
  // What the step about to run starts from, for add-ons that push the car.
  RefreshReadouts(v->State());
  if (canControl) {
    const DriveAxes in = HasDriver() ? driverSeat_->Drive(*this) : DrivingInput::Combined();
    throttleInput = std::clamp(in.throttle, -1.f, 1.f);
    brakeInput = std::clamp(in.brake, 0.f, 1.f);
    steerInput = std::clamp(in.steer, -1.f, 1.f);
    if (in.handbrake) brakeInput = 1.f;
  }
  eng::phys::VehicleInputs inputs;
  // Throttle below zero drives backwards once the vehicle has (nearly) stopped;
  // while it still rolls forward it brakes first.
  const float forward = v->State().forwardSpeed;
  if (throttleInput < 0.f) {
    if (forward > 0.5f) {
      inputs.brake = std::max(brakeInput, -throttleInput);
    } else {
      inputs.reverse = true;
      inputs.throttle = -throttleInput;
      inputs.brake = brakeInput;
    }
  } else {
    inputs.throttle = throttleInput;
    inputs.brake = brakeInput;
  }
  inputs.steering = steerInput;
  engineThrottle = std::clamp(inputs.throttle, 0.f, 1.f);
  v->SetInputs(inputs);
}

void CarController::LateUpdate() {
  eng::phys::Vehicle* v = vehicle();
  if (!v) return;
  RefreshReadouts(v->State());
  wheelStates_.resize(static_cast<std::size_t>(std::max(0, v->WheelCount())));
  for (std::size_t i = 0; i < wheelStates_.size(); ++i) wheelStates_[i] = v->GetWheel(static_cast<int>(i));
  // Wheel objects follow the simulated wheels (steer and roll) for drawing.
  std::size_t index = 0;
  for (const WheelSetup& w : wheels) {
    if (!w.wheel) continue;
    if (index >= wheelStates_.size()) break;
    const eng::phys::Pose& p = wheelStates_[index++].pose;
    w.wheel->transform().SetPositionAndRotation(p.position, p.rotation);
  }
  PlaceGroundEffects();
}

void CarController::PlaceGroundEffects() {
  const eng::Quat body = transform().rotation();
  for (const GroundEffect& g : groundEffects_) {
    eng::GameObject* go = g.object.get();
    if (!go || g.wheel >= wheelStates_.size()) continue;
    const eng::Vec3 centre = wheelStates_[g.wheel].pose.position;
    go->transform().SetPositionAndRotation(centre + body * g.rest, body);
  }
  // Dust from about a walking pace on, thicker with speed up to a tractor's
  // top speed; a faster truck would bury itself in its own cloud.
  constexpr float kDustFrom = 3.f, kFullDustAt = 25.f, kMostDust = 1.2f;
  const float kmh = speed;
  for (DustEmitter& d : dust_) {
    eng::ParticleSystem* ps = d.emitter.get();
    if (!ps || d.wheel >= wheelStates_.size()) continue;
    const bool rolling = wheelStates_[d.wheel].grounded && kmh > kDustFrom;
    if (rolling) {
      ps->emissionRate = d.rate * std::clamp(kmh / kFullDustAt, 0.2f, kMostDust);
      if (!ps->isPlaying()) ps->Play();
    } else if (ps->isPlaying()) {
      ps->Stop();
    }
  }
}

}  // namespace svc
