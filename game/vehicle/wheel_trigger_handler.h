#pragma once
// On a vehicle's wheel: tints the wheel's dust by the ground it rolls on.
// Ground areas are trigger volumes tagged by surface ("_Ground", "_Dirt",
// "_Mud", "_Road", "Water"); entering, staying in and leaving one recolour
// the wheel's two dust emitters, and water switches its splash on and off.
// Colour updates while staying on a surface are rationed by a counter that
// every wheel of every vehicle shares: any wheel's enter or leave re-arms
// them, and the next 9 stays (5 on a road) of all wheels together recolour.
//
// The wheel object's children: [0] the near dust emitter, whose own first
// child is the dust cloud; [1] the water splash (optional).
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "engine/render/model/render_model.h"

namespace game {

class wheelTriggerHandler : public eng::Component {
  FH_COMPONENT(wheelTriggerHandler, eng::Component)
 public:
  eng::Ref<eng::ParticleSystem> dust;
  eng::Ref<eng::ParticleSystem> dust_kinker;
  eng::Ref<eng::ParticleSystem> water;  // none when the wheel has a single child
  static bool index_;  // stay updates allowed
  static int _Temp;    // stay updates counted since the last re-arm

  // Start colours of the two emitters on each surface.
  struct SurfaceColors {
    const char* tag;
    eng::Color kinker;
    eng::Color dust;
  };
  static const SurfaceColors* ColorsFor(std::string_view tag);

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  static void Bind(eng::TypeBuilder<wheelTriggerHandler>& t);

 private:
  void Apply(const SurfaceColors& c);
  // A stay on a surface whose updates stop after `limit` shared counts.
  void Stay(const SurfaceColors& c, int limit);
};

}  // namespace game
