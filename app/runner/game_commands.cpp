#include "app/runner/game_commands.h"

#include <cmath>

#include "app/runner/script_runner.h"
#include "engine/audio/components/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/physics/components/physics_system.h"
#include "services/analytics/analytics.h"
#include "services/vehicle/driving_input.h"

namespace app {
namespace {

using eng::Cat;

eng::Collider* ColliderOf(ScriptRunner& runner, const std::string& path, std::string* error) {
  eng::GameObject* go = runner.ResolvePath(path, error);
  if (!go) return nullptr;
  eng::Collider* c = go->GetComponent<eng::Collider>();
  if (!c) *error = Cat("'", go->name(), "' has no collider");
  return c;
}

CommandResult Trigger(ScriptContext& ctx, eng::phys::ContactPhase phase) {
  if (ctx.words.size() < 3) return CommandResult::Fail(Cat("usage: ", ctx.words[0], " TRIGGER OTHER"));
  std::string error;
  eng::Collider* trigger = ColliderOf(ctx.runner, ctx.words[1], &error);
  if (!trigger) return CommandResult::Fail(error);
  eng::Collider* other = ColliderOf(ctx.runner, ctx.words[2], &error);
  if (!other) return CommandResult::Fail(error);
  // A disabled collider or an inactive object hears nothing, as in play.
  eng::PhysicsSystem::Of(ctx.engine).DeliverTrigger(phase, *trigger, *other);
  return CommandResult::Ok();
}

}  // namespace

void AddGameCommands(ScriptRunner& runner, eng::Engine& /*engine*/) {
  runner.AddCommand("enter", [](ScriptContext& ctx) { return Trigger(ctx, eng::phys::ContactPhase::Enter); });
  runner.AddCommand("leave", [](ScriptContext& ctx) { return Trigger(ctx, eng::phys::ContactPhase::Exit); });

  runner.AddCommand("drive", [](ScriptContext& ctx) {
    if (ctx.words.size() < 4) return CommandResult::Fail("usage: drive THROTTLE STEER SECONDS");
    std::string error;
    auto throttle = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[1], &error);
    auto steer = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[2], &error);
    auto seconds = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[3], &error);
    if (!throttle || !steer || !seconds) return CommandResult::Fail(error);
    if (std::fabs(throttle->AsFloat()) > 1.f || std::fabs(steer->AsFloat()) > 1.f || seconds->AsFloat() < 0.f) {
      return CommandResult::Fail("throttle and steer go from -1 to 1, seconds from 0");
    }
    svc::DriveAxes& in = svc::DrivingInput::Of(svc::InputSource::Script);
    in.throttle = throttle->AsFloat();
    in.steer = steer->AsFloat();
    in.brake = 0.f;
    ctx.runner.StepFrames(std::llround(static_cast<double>(seconds->AsFloat()) * 60.0));
    in = svc::DriveAxes{};
    return CommandResult::Ok();
  });

  runner.AddCommand("brake", [](ScriptContext& ctx) {
    if (ctx.words.size() < 2) return CommandResult::Fail("usage: brake SECONDS");
    std::string error;
    auto seconds = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[1], &error);
    if (!seconds || seconds->AsFloat() < 0.f) return CommandResult::Fail(seconds ? "seconds must not be negative" : error);
    svc::DriveAxes& in = svc::DrivingInput::Of(svc::InputSource::Script);
    in = svc::DriveAxes{};
    in.brake = 1.f;
    ctx.runner.StepFrames(std::llround(static_cast<double>(seconds->AsFloat()) * 60.0));
    in = svc::DriveAxes{};
    return CommandResult::Ok();
  });

  const auto audioCheck = [](bool wantPlaying) {
    return [wantPlaying](ScriptContext& ctx) {
      if (ctx.words.size() < 3) return CommandResult::Fail(wantPlaying ? "usage: expect playing PATH" : "usage: expect silent PATH");
      std::string error;
      eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
      if (!go) return CommandResult::Fail(error);
      eng::AudioSource* src = go->GetComponent<eng::AudioSource>();
      if (!src) return CommandResult::Fail(Cat("'", go->name(), "' has no audio player"));
      if (src->isPlaying() != wantPlaying) return CommandResult::Fail(src->isPlaying() ? "it is playing" : "it is silent");
      return CommandResult::Ok();
    };
  };
  runner.AddCommand("expect playing", audioCheck(true));
  runner.AddCommand("expect silent", audioCheck(false));

  runner.AddCommand("expect volume", [](ScriptContext& ctx) {
    if (ctx.words.size() < 4) return CommandResult::Fail("usage: expect volume PATH VALUE");
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!go) return CommandResult::Fail(error);
    eng::AudioSource* src = go->GetComponent<eng::AudioSource>();
    if (!src) return CommandResult::Fail(Cat("'", go->name(), "' has no audio player"));
    auto v = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[3], &error);
    if (!v) return CommandResult::Fail(error);
    if (std::fabs(src->volume - v->AsFloat()) > 1e-4f) return CommandResult::Fail(Cat("its volume is ", src->volume));
    return CommandResult::Ok();
  });

  // How often a clip was started on the silent mixer of headless runs.
  runner.AddCommand("expect soundstarts", [](ScriptContext& ctx) {
    if (ctx.words.size() < 4) return CommandResult::Fail("usage: expect soundstarts N CLIP");
    eng::AudioSystem* sys = eng::AudioSystem::Of(ctx.engine);
    auto* rec = sys ? dynamic_cast<eng::audio::RecordingBackend*>(&sys->backend()) : nullptr;
    if (!rec) return CommandResult::Fail("'expect soundstarts' needs the headless mixer");
    std::string error;
    auto n = ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[2], &error);
    if (!n) return CommandResult::Fail(error);
    int found = 0;
    for (const auto& e : rec->events()) {
      if (e.kind == eng::audio::RecordingBackend::Event::Kind::Start && e.clip == ctx.words[3]) ++found;
    }
    if (found != n->AsInt()) return CommandResult::Fail(Cat("it started ", found, " times"));
    return CommandResult::Ok();
  });

  // How many voices of a clip are heard right now (playing, volume above 0).
  runner.AddCommand("expect audible", [](ScriptContext& ctx) {
    if (ctx.words.size() < 4) return CommandResult::Fail("usage: expect audible N CLIP");
    eng::AudioSystem* sys = eng::AudioSystem::Of(ctx.engine);
    auto* rec = sys ? dynamic_cast<eng::audio::RecordingBackend*>(&sys->backend()) : nullptr;
    if (!rec) return CommandResult::Fail("'expect audible' needs the headless mixer");
    std::string error;
    auto n = ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[2], &error);
    if (!n) return CommandResult::Fail(error);
    const int found = rec->AudibleCount(ctx.words[3]);
    if (found != n->AsInt()) return CommandResult::Fail(Cat(found, " voices are heard"));
    return CommandResult::Ok();
  });

  runner.eventLogged = [](std::string_view name) { return svc::Analytics::Logged(name); };
  runner.eventCount = [](std::string_view name) { return svc::Analytics::Count(name); };
}

}  // namespace app
