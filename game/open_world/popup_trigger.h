#pragma once
// A zone that shows a popup while the farmer or a driven vehicle is in it,
// stops a vehicle that drives in for 2 s, and hides its two markers (children
// 0 and 1) for 25 s. The zone stops sensing for 10 s after it opens.
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"

namespace game {

class PopupTrigger : public eng::Component {
  FH_COMPONENT(PopupTrigger, eng::Component)
 public:
  eng::Ref<eng::GameObject> popup;
  bool isPlayerInside = false;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  static void Bind(eng::TypeBuilder<PopupTrigger>& t);

 private:
  void OpenPopup();
  void ClosePopup();
  void SetMarkers(bool shown);
  eng::BoxCollider* Zone() const;
  eng::Routine Delay_Popup();
  eng::Routine delayforActiveCards();
  eng::Routine Delay_VehilceMotion();
};

}  // namespace game
