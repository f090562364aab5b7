#pragma once
// The on-foot entry trigger every open-world vehicle carries on its first
// child: while the farmer stands in it, the vehicle is on offer and the door
// button shows, so the farmer can climb (back) in.
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "game/vehicle/vehicle_records.h"

namespace game {

class Enter_ExitTractor : public eng::Component {
  FH_COMPONENT(Enter_ExitTractor, eng::Component)
 public:
  eng::Ref<eng::GameObject> Driver;  // the figure in the cab while the vehicle is driven
  eng::Ref<eng::GameObject> Trackter;
  eng::Ref<eng::GameObject> Camera_Customization;
  eng::Ref<eng::GameObject> WinCutScene;
  std::vector<OpenWorldTrackterData> openWorldTrackterData;
  bool isEnter = false;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  // A trigger switched off forgets who stood in it: it hears no leave while
  // it is off, and the farmer it comes back around must be offered again.
  void OnDisable() override;
  void assignCurrentOpenWorldTrackterData();

  // The entry trigger on a vehicle's first child, or null (with a warning)
  // when the vehicle has no children or its first child lacks one.
  static Enter_ExitTractor* Of(eng::GameObject* vehicle);
  static void Bind(eng::TypeBuilder<Enter_ExitTractor>& t);
};

}  // namespace game
