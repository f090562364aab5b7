#pragma once
// A vehicle pick point in the open world: a trigger volume that writes the
// pick offer into the gameplay controller when the farmer or the driven
// vehicle enters, and withdraws it when they leave.
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "game/vehicle/vehicle_records.h"

namespace game {

class TrackterData : public eng::Component {
  FH_COMPONENT(TrackterData, eng::Component)
 public:
  eng::Ref<eng::GameObject> Trackter;
  eng::Ref<eng::GameObject> Camera_Customization;
  eng::Ref<eng::GameObject> WinCutScene;
  std::vector<OpenWorldTrackterData> openWorldTrackterData;
  bool isEnter = false;
  bool isTractor = false;
  int Level_Play = 0;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  // A pick point put to sleep hears no leave; it forgets who was in it, so
  // whoever is still there when it wakes is served again.
  void OnDisable() override;
  void assignCurrentOpenWorldTrackterData();

  static void Bind(eng::TypeBuilder<TrackterData>& t);

 private:
  eng::Routine delaytoMoveTractor();
  void WriteOffer();
};

}  // namespace game
