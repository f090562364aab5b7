/*
 * Turns trigger callbacks on a wheel into dust colours and a water splash. Start looks the
 * emitters up among the wheel's children, and each callback then matches the other collider's tag
 * against a fixed colour table. Enter and exit recolour at once and set the shared flag index_.
 * Stays recolour only while that flag is set, and Stay clears it when the shared counter _Temp
 * reaches the surface's limit.
 */
#include "game/vehicle/wheel_trigger_handler.h"

#include <array>

#include "engine/core/process_state.h"

namespace game {
namespace {

constexpr eng::Color Rgba(int r, int g, int b, int a) {
  return eng::Color(static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f,
                    static_cast<float>(a) / 255.f);
}

constexpr std::array<wheelTriggerHandler::SurfaceColors, 4> kSurfaces{{
    {"_Ground", Rgba(38, 77, 23, 255), Rgba(40, 67, 30, 234)},
    {"_Dirt", Rgba(137, 90, 61, 255), Rgba(111, 65, 37, 234)},
    {"_Mud", Rgba(173, 128, 71, 255), Rgba(173, 128, 71, 234)},
    {"_Road", Rgba(125, 120, 115, 255), Rgba(125, 120, 115, 234)},
}};
constexpr const char* kWater = "Water";
constexpr int kStayLimit = 9;
constexpr int kRoadStayLimit = 5;

// The particle system on child `index` of `parent`, or none.
eng::ParticleSystem* EmitterAt(const eng::GameObject* parent, std::size_t index) {
  // The null test lets Start pass on a missing first child, so a wheel without children ends up
  // with empty emitters.
  if (!parent || parent->childCount() <= index) return nullptr;
  return parent->GetChild(index)->GetComponent<eng::ParticleSystem>();
}

}  // namespace

bool wheelTriggerHandler::index_ = false;
int wheelTriggerHandler::_Temp = 0;
FH_ON_PROCESS_RESET(wheelTriggerHandler) {
  wheelTriggerHandler::index_ = false;
  wheelTriggerHandler::_Temp = 0;
}

void wheelTriggerHandler::Bind(eng::TypeBuilder<wheelTriggerHandler>& t) {
  t.field("dust", &wheelTriggerHandler::dust)
      .field("dust_kinker", &wheelTriggerHandler::dust_kinker)
      .field("water", &wheelTriggerHandler::water);
}

// Exact match on the tag. The pointer leads into the static table, so callers may keep it; null
// means the tag has no colours, as with "Water".
const wheelTriggerHandler::SurfaceColors* wheelTriggerHandler::ColorsFor(std::string_view tag) {
  for (const SurfaceColors& c : kSurfaces) {
    if (tag == c.tag) return &c;
  }
  return nullptr;
}

void wheelTriggerHandler::Start() {
  const eng::GameObject* self = gameObject();
  const eng::GameObject* first = self->childCount() > 0 ? self->GetChild(0) : nullptr;
  dust_kinker = EmitterAt(self, 0);
  dust = EmitterAt(first, 0);
  if (self->childCount() >= 2) water = EmitterAt(self, 1);
  // A wheel built otherwise still counts its stays with the others; it just
  // has nothing to tint.
  if (!dust_kinker || !dust) {
    eng::LogError(eng::Cat("wheelTriggerHandler on '", self->name(), "' finds no ", !dust_kinker ? "near dust" : "dust cloud",
                           " emitter (child [0] and its child [0]); its dust keeps its colours"));
  }
}

void wheelTriggerHandler::Apply(const SurfaceColors& c) {
  if (dust_kinker) dust_kinker->startColor = c.kinker;
  if (dust) dust->startColor = c.dust;
}

void wheelTriggerHandler::Stay(const SurfaceColors& c, int limit) {
  if (!index_) return;
  // With limit 9 and _Temp at 0, the ninth stay still recolours and then closes the gate. The test
  // is >= because limits mix in one counter: after 6 ground stays, a road stay makes 7, past its
  // limit of 5, and ends the round.
  if (++_Temp >= limit) {
    _Temp = 0;
    index_ = false;
  }
  Apply(c);
}

void wheelTriggerHandler::OnTriggerEnter(eng::Collider& other) {
  const std::string& tag = other.gameObject()->tag();
  if (const SurfaceColors* c = ColorsFor(tag)) {
    index_ = true;
    Apply(*c);
  } else if (tag == kWater && water) {
    index_ = true;
    water->gameObject()->SetActive(true);
    eng::LogInfo("Water");
    // The dereference relies on "_Road" having a row in kSurfaces; renaming that row would make
    // this a null pointer.
    Apply(*ColorsFor("_Road"));
  }
}

void wheelTriggerHandler::OnTriggerStay(eng::Collider& other) {
  const std::string& tag = other.gameObject()->tag();
  if (const SurfaceColors* c = ColorsFor(tag)) {
    Stay(*c, tag == "_Road" ? kRoadStayLimit : kStayLimit);
  } else if (tag == kWater && water) {
    if (!water->isPlaying()) water->Play();
    eng::LogInfo("Water");
  }
}

void wheelTriggerHandler::OnTriggerExit(eng::Collider& other) {
  const std::string& tag = other.gameObject()->tag();
  if (const SurfaceColors* c = ColorsFor(tag)) {
    Apply(*c);
    index_ = true;
  } else if (tag == kWater && water) {
    water->gameObject()->SetActive(false);
    water->Stop();
    eng::LogInfo("Water");
  }
}

}  // namespace game
