#pragma once
// A pedestrian: walks a path, stops and turns to watch a vehicle that comes
// near (letting its balloon go), walks on 1 s after the vehicle leaves, and
// dies when a vehicle hits it.
#include "engine/audio/components/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "engine/render/model/render_model.h"

namespace game {

class NPC1 : public eng::Component {
  FH_COMPONENT(NPC1, eng::Component)
 public:
  eng::Ref<eng::Animator> Anim;
  bool Alert = false;
  bool Die = false;
  bool BaloonFly = false;
  bool Collided = false;
  eng::Ref<eng::GameObject> PlayerCar;
  eng::Ref<eng::GameObject> AlertObj;
  eng::Ref<eng::GameObject> DeathObj;
  eng::Ref<eng::GameObject> Baloon;
  eng::Ref<eng::AudioSource> ScreamSound;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  static void Bind(eng::TypeBuilder<NPC1>& t);

 private:
  bool Notices(const eng::Collider& other) const;
  void SetAnimBool(const char* name, bool v);
  eng::Routine CallWithDelay();
};

}  // namespace game
