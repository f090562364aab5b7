#pragma once
// Tweening: move and rotate a transform over a duration with an easing
// curve and a completion callback, on scaled or unscaled time. Tweens
// advance once per frame (after the late per-frame calls), from the frame
// after the one that started them, so a tween of d seconds lands d seconds
// after it was started. A tween whose object is destroyed ends without its
// callback.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/engine.h"

namespace eng::tween {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float Evaluate(Ease ease, float t);  // t in [0, 1]

struct TweenHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

struct TweenOptions {
  Ease ease = Ease::Linear;
  bool unscaledTime = false;  // runs while the game is paused
  bool local = false;         // local position / rotation instead of world
  std::function<void()> onComplete;
};

class Tweens : public EngineModule {
 public:
  TweenHandle Move(GameObject* target, Vec3 to, float duration, TweenOptions options = {});
  // Rotation takes the shortest way.
  TweenHandle Rotate(GameObject* target, Quat to, float duration, TweenOptions options = {});
  // Ends every tween of `target`; with `complete` they jump to their end
  // and run their callbacks.
  void Kill(GameObject* target, bool complete = false);
  void Kill(TweenHandle handle);
  bool IsTweening(const GameObject* target) const;
  std::size_t count() const { return tweens_.size(); }

  void FrameUpdate(double realDt) override;

  // The module of the current engine, added on first use.
  static Tweens& Of(Engine& engine);

 private:
  enum class Kind { Move, Rotate };
  struct Tween {
    uint32_t id;
    Kind kind;
    Ref<GameObject> target;
    Vec3 fromPos{0.f}, toPos{0.f};
    Quat fromRot{1, 0, 0, 0}, toRot{1, 0, 0, 0};
    float duration = 0, elapsed = 0;
    uint64_t startFrame = 0;  // the engine's frame count when it was started
    TweenOptions options;
    bool dead = false;
  };
  void Apply(Tween& t, float u);
  TweenHandle Add(Tween t);

  std::vector<Tween> tweens_;
  uint32_t nextId_ = 1;
  bool updating_ = false;
};

}  // namespace eng::tween
