/*
 * Runs tweens from a start pose captured at the call to a given end pose. Move and Rotate fill a
 * record, Add numbers and queues it, and FrameUpdate advances its time and has Apply write the
 * eased pose to the transform. Ending a tween only marks it dead; the records are erased in one
 * place, at the end of FrameUpdate, so indices hold while its loop runs.
 */
#include "engine/tween/tween.h"

#include <algorithm>

namespace eng::tween {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.f - t);
    // The two halves meet at t = 0.5, where both give 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1.f;
      // Overshoots before it settles: t = 0.5 gives u = -0.5 and a result of about 1.09, so the
      // pose passes its end and comes back.
      const float u = t - 1.f;
      return 1.f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

Tweens& Tweens::Of(Engine& engine) {
  if (Tweens* t = engine.GetModule<Tweens>()) return *t;
  return *engine.AddModule(std::make_unique<Tweens>());
}

TweenHandle Tweens::Add(Tween t) {
  t.id = nextId_++;
  // Lets FrameUpdate skip the tween for the rest of this frame.
  if (Engine* engine = Engine::CurrentOrNull()) t.startFrame = engine->clock().frameCount;
  // After the counter wraps, 0 is stepped over, because a handle with id 0 means no tween.
  if (nextId_ == 0) nextId_ = 1;
  const TweenHandle h{t.id};
  tweens_.push_back(std::move(t));
  return h;
}

TweenHandle Tweens::Move(GameObject* target, Vec3 to, float duration, TweenOptions options) {
  if (!target) return {};
  Tween t;
  t.kind = Kind::Move;
  t.target = target;
  // Read in the same space Apply writes to, and before options is moved from below.
  t.fromPos = options.local ? target->transform().localPosition() : target->transform().position();
  t.toPos = to;
  t.duration = duration;
  t.options = std::move(options);
  return Add(std::move(t));
}

TweenHandle Tweens::Rotate(GameObject* target, Quat to, float duration, TweenOptions options) {
  if (!target) return {};
  Tween t;
  t.kind = Kind::Rotate;
  t.target = target;
  t.fromRot = options.local ? target->transform().localRotation() : target->transform().rotation();
  t.toRot = to;
  t.duration = duration;
  t.options = std::move(options);
  return Add(std::move(t));
}

void Tweens::Apply(Tween& t, float u) {
  GameObject* go = t.target.get();
  if (!go) return;
  const float e = Evaluate(t.options.ease, u);
  Transform& tr = go->transform();
  if (t.kind == Kind::Move) {
    const Vec3 p = t.fromPos + (t.toPos - t.fromPos) * e;
    t.options.local ? tr.SetLocalPosition(p) : tr.SetPosition(p);
  } else {
    const Quat q = glm::slerp(t.fromRot, t.toRot, e);  // glm's slerp takes the short way
    t.options.local ? tr.SetLocalRotation(q) : tr.SetRotation(q);
  }
}

void Tweens::Kill(GameObject* target, bool complete) {
  for (Tween& t : tweens_) {
    if (t.dead || t.target.get() != target) continue;
    t.dead = true;
    if (complete) {
      Apply(t, 1.f);
      if (t.options.onComplete) t.options.onComplete();
    }
  }
}

void Tweens::Kill(TweenHandle handle) {
  for (Tween& t : tweens_) {
    if (t.id == handle.id) t.dead = true;
  }
}

bool Tweens::IsTweening(const GameObject* target) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return !t.dead && t.target.get() == target; });
}

void Tweens::FrameUpdate(double realDt) {
  if (tweens_.empty()) return;
  Engine* engine = Engine::CurrentOrNull();
  const float scaled = engine ? engine->clock().deltaTime : static_cast<float>(realDt);
  const uint64_t frame = engine ? engine->clock().frameCount : 0;
  // Frame times summed in floats fall a hair short of a whole duration.
  constexpr float kLanding = 1e-4f;
  // Index loop: callbacks may start new tweens.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i].dead) continue;
    if (!tweens_[i].target) {
      tweens_[i].dead = true;
      continue;
    }
    Tween& t = tweens_[i];
    // Started earlier in this frame: it has had none of this frame's time.
    if (engine && t.startFrame == frame && t.duration > 0) continue;
    t.elapsed += t.options.unscaledTime ? static_cast<float>(realDt) : scaled;
    // The duration test comes first, so a zero duration never reaches the division below. A 1 s
    // tween at 0.99995 s counts as done and is applied at exactly 1.
    const bool done = t.duration <= 0 || t.elapsed >= t.duration - kLanding;
    Apply(t, done ? 1.f : t.elapsed / t.duration);
    if (done) {
      t.dead = true;
      // Moved out before the call: a callback that starts a tween can make tweens_ reallocate,
      // which would leave t dangling and move the function while it runs.
      std::function<void()> cb = std::move(t.options.onComplete);
      if (cb) {
        if (engine) {
          engine->Guarded(nullptr, "tween completion", cb);
        } else {
          cb();
        }
      }
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.dead; }), tweens_.end());
}

}  // namespace eng::tween
