/*
 * Registers the script commands that deliver trigger notifications, hold driving inputs for a
 * while and check audio, and gives the runner its lookups into the analytics service. The handlers
 * share one pattern: check the word count, parse the arguments, then act on or compare engine
 * state, with a failed step returned as a Fail that carries its reason. Commands under a two-word
 * name such as "expect volume" find their arguments from words[2] on, the single-word ones from
 * words[1] on. `drive` and `brake` write the axes of the Script input source and step frames
 * themselves; the checks look at the state as it stands and run no frames.
 */
#include "app/runner/game_commands.h"

#include <cmath>
#include <vector>

#include "app/runner/numbers.h"
#include "app/runner/script_runner.h"
#include "engine/audio/components/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/physics/components/physics_system.h"
#include "services/analytics/analytics.h"
#include "services/vehicle/driving_input.h"

namespace app {
namespace {

using eng::Cat;

// Returns null with `error` set in both failing cases: ResolvePath explains a bad path, and the
// missing collider is explained here. `error` must point at a string.
eng::Collider* ColliderOf(ScriptRunner& runner, const std::string& path, std::string* error) {
  eng::GameObject* go = runner.ResolvePath(path, error);
  if (!go) return nullptr;
  eng::Collider* c = go->GetComponent<eng::Collider>();
  if (!c) *error = Cat("'", go->name(), "' has no collider");
  return c;
}

// Shared by `enter` and `leave`, which differ in the phase alone; words[0] puts the right command
// name into the usage text.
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

// The engine parameter stays unused because handlers take ctx.engine when they run. RunText fills
// that in for each line, so the commands keep working after Relaunch has put another engine in
// place.
void AddGameCommands(ScriptRunner& runner, eng::Engine& /*engine*/) {
  runner.AddCommand("enter", [](ScriptContext& ctx) { return Trigger(ctx, eng::phys::ContactPhase::Enter); });
  runner.AddCommand("leave", [](ScriptContext& ctx) { return Trigger(ctx, eng::phys::ContactPhase::Exit); });

  runner.AddCommand("drive", [](ScriptContext& ctx) {
    // Four words are the command and its three arguments; further words are ignored.
    if (ctx.words.size() < 4) return CommandResult::Fail("usage: drive THROTTLE STEER SECONDS");
    std::string error;
    auto throttle = ParseDecimal(ctx.words[1], -1, 1, &error);
    if (!throttle) return CommandResult::Fail(Cat("throttle ", error));
    auto steer = ParseDecimal(ctx.words[2], -1, 1, &error);
    if (!steer) return CommandResult::Fail(Cat("steer ", error));
    // The three arguments are parsed before the shared axes are touched, so a bad one leaves the
    // inputs as they were.
    auto frames = ctx.runner.ParseSecondsAsFrames(ctx.words[3], &error);
    if (!frames) return CommandResult::Fail(Cat("seconds ", error));
    svc::DriveAxes& in = svc::DrivingInput::Of(svc::InputSource::Script);
    in.throttle = static_cast<float>(*throttle);
    in.steer = static_cast<float>(*steer);
    // Set along with the other two axes, so that a brake value left in the source does not act
    // against the throttle.
    in.brake = 0.f;
    // Let go even when the frames end early (a spent frame budget, a closed window).
    struct LetGo {
      // A reference, so that the destructor clears the shared axes and not a copy. StepFrames
      // throws when the frame budget is too small; the destructor then runs on the way to the
      // catch in Execute.
      svc::DriveAxes& in;
      ~LetGo() { in = svc::DriveAxes{}; }
    } letGo{in};
    // The axes are in force for exactly these frames. With 0 seconds no frame runs, and the inputs
    // are released again without having been stepped.
    ctx.runner.StepFrames(*frames);
    return CommandResult::Ok();
  });

  runner.AddCommand("brake", [](ScriptContext& ctx) {
    if (ctx.words.size() < 2) return CommandResult::Fail("usage: brake SECONDS");
    std::string error;
    auto frames = ctx.runner.ParseSecondsAsFrames(ctx.words[1], &error);
    if (!frames) return CommandResult::Fail(Cat("seconds ", error));
    svc::DriveAxes& in = svc::DrivingInput::Of(svc::InputSource::Script);
    in = svc::DriveAxes{};
    // The assignment above has cleared throttle and steer, so the full brake is the one input
    // held.
    in.brake = 1.f;
    struct LetGo {
      svc::DriveAxes& in;
      // Releases the brake on a normal return and on an exception from StepFrames alike.
      ~LetGo() { in = svc::DriveAxes{}; }
    } letGo{in};
    ctx.runner.StepFrames(*frames);
    return CommandResult::Ok();
  });

  // Builds the handler for either check. The inner lambda captures `wantPlaying` by value because
  // it outlives this function: the runner stores it and calls it later.
  const auto audioCheck = [](bool wantPlaying) {
    return [wantPlaying](ScriptContext& ctx) {
      if (ctx.words.size() < 3) return CommandResult::Fail(wantPlaying ? "usage: expect playing PATH" : "usage: expect silent PATH");
      std::string error;
      eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
      if (!go) return CommandResult::Fail(error);
      eng::AudioSource* src = go->GetComponent<eng::AudioSource>();
      if (!src) return CommandResult::Fail(Cat("'", go->name(), "' has no audio player"));
      // The player is in the state that was not asked for, so the message names the state it is
      // in.
      if (src->isPlaying() != wantPlaying) return CommandResult::Fail(src->isPlaying() ? "it is playing" : "it is silent");
      return CommandResult::Ok();
    };
  };
  // The name holds a space because Execute joins the first two words of an `expect` line to look
  // up its handler.
  runner.AddCommand("expect playing", audioCheck(true));
  runner.AddCommand("expect silent", audioCheck(false));

  runner.AddCommand("expect volume", [](ScriptContext& ctx) {
    if (ctx.words.size() < 4) return CommandResult::Fail("usage: expect volume PATH VALUE");
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!go) return CommandResult::Fail(error);
    eng::AudioSource* src = go->GetComponent<eng::AudioSource>();
    if (!src) return CommandResult::Fail(Cat("'", go->name(), "' has no audio player"));
    // Takes the whole float range, unlike the volume condition of `expect soundstart`, which
    // refuses values outside 0 to 1.
    auto v = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[3], &error);
    if (!v) return CommandResult::Fail(error);
    // The tolerance absorbs float rounding: against a volume of 0.5, the value 0.50005 passes and
    // 0.5002 fails.
    if (std::fabs(src->volume - v->AsFloat()) > 1e-4f) return CommandResult::Fail(Cat("its volume is ", src->volume));
    return CommandResult::Ok();
  });

  // How often a clip was started on the silent mixer of headless runs.
  runner.AddCommand("expect soundstarts", [](ScriptContext& ctx) {
    if (ctx.words.size() < 4) return CommandResult::Fail("usage: expect soundstarts N CLIP");
    eng::AudioSystem* sys = eng::AudioSystem::Of(ctx.engine);
    // The cast gives null for another kind of backend, so a missing audio system and a real mixer
    // end in the same message below.
    auto* rec = sys ? dynamic_cast<eng::audio::RecordingBackend*>(&sys->backend()) : nullptr;
    if (!rec) return CommandResult::Fail("'expect soundstarts' needs the headless mixer");
    std::string error;
    auto n = ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[2], &error);
    if (!n) return CommandResult::Fail(error);
    int found = 0;
    for (const auto& e : rec->events()) {
      // The clip is compared with a single word, so a clip name that contains a blank cannot
      // match.
      if (e.kind == eng::audio::RecordingBackend::Event::Kind::Start && e.clip == ctx.words[3]) ++found;
    }
    // The count must match exactly; N = 0 checks that the clip was not started.
    if (found != n->AsInt()) return CommandResult::Fail(Cat("it started ", found, " times"));
    return CommandResult::Ok();
  });

  // The starts of the players on one object, with the volume and mute in force
  // at each: the latest (or the K-th, from 0; negative counts from the end)
  // meets every condition that follows.
  runner.AddCommand("expect soundstart", [](ScriptContext& ctx) {
    static const char* kUsage =
        "usage: expect soundstart PATH [K] volume V|muted|unmuted|clip NAME|oneshot|play... / "
        "expect soundstart PATH count N";
    if (ctx.words.size() < 4) return CommandResult::Fail(kUsage);
    eng::AudioSystem* sys = eng::AudioSystem::Of(ctx.engine);
    if (!sys) return CommandResult::Fail("this run has no audio system");
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!go) return CommandResult::Fail(error);
    // Holds the starts of this one object in the order of sys->starts(), which is the order that K
    // counts in.
    std::vector<const eng::PlayerStart*> starts;
    for (const eng::PlayerStart& s : sys->starts()) {
      if (s.object == go->id()) starts.push_back(&s);
    }
    std::size_t at = 3;
    if (ctx.words[at] == "count") {
      // The count form takes exactly five words and cannot be combined with the conditions below.
      if (ctx.words.size() != 5) return CommandResult::Fail(kUsage);
      auto n = ParseWhole(ctx.words[4], 0, INT32_MAX, &error);
      if (!n) return CommandResult::Fail(Cat("count ", error));
      if (static_cast<long long>(starts.size()) != *n) {
        return CommandResult::Fail(Cat("its players started ", starts.size(), " sounds"));
      }
      return CommandResult::Ok();
    }
    // Stands for the latest start when no K is written, through the same rule that handles a
    // negative K.
    long long k = -1;
    if (LooksWhole(ctx.words[at])) {
      auto n = ParseWhole(ctx.words[at], -INT32_MAX, INT32_MAX, &error);
      if (!n) return CommandResult::Fail(Cat("start number ", error));
      k = *n;
      ++at;
    }
    // With a K, four words pass the first check but leave no condition: `expect soundstart Car 0`
    // ends here.
    if (at >= ctx.words.size()) return CommandResult::Fail(kUsage);
    const long long count = static_cast<long long>(starts.size());
    // With 3 starts, k = -1 gives index 2 and k = -3 gives 0, while k = -4 gives -1 and k = 3
    // stays 3, both refused below. With no starts the default -1 is refused too.
    const long long index = k < 0 ? count + k : k;
    if (index < 0 || index >= count) {
      return CommandResult::Fail(Cat("its players started ", count, " sounds, no start ", k));
    }
    const eng::PlayerStart& s = *starts[static_cast<std::size_t>(index)];
    const std::string clip = s.clip ? s.clip->name : std::string();
    // Built before the conditions are checked, so that whichever one fails can report the whole
    // start.
    const std::string found = Cat("start ", index, " of ", count, ": clip ", clip, s.oneShot ? " (one-shot)" : " (play)",
                                  ", volume ", s.volume, s.muted ? ", muted" : ", not muted");
    // The conditions are joined by "and": the first one that does not hold ends the command. `at`
    // moves by one word for a flag and by two for volume or clip.
    while (at < ctx.words.size()) {
      const std::string& what = ctx.words[at++];
      if (what == "muted" || what == "unmuted") {
        // For "unmuted" the comparison in brackets is false, so a muted start fails; for "muted"
        // it is the other way round. The next branch treats oneshot and play the same way.
        if (s.muted != (what == "muted")) return CommandResult::Fail(found);
      } else if (what == "oneshot" || what == "play") {
        if (s.oneShot != (what == "oneshot")) return CommandResult::Fail(found);
      } else if ((what == "volume" || what == "clip") && at < ctx.words.size()) {
        // The bounds test above guarantees this word. A closing `volume` or `clip` without a value
        // falls to the last branch and its usage text.
        const std::string& value = ctx.words[at++];
        if (what == "clip") {
          if (clip != value) return CommandResult::Fail(found);
        } else {
          auto v = ParseDecimal(value, 0, 1, &error);
          if (!v) return CommandResult::Fail(Cat("volume ", error));
          if (std::fabs(s.volume - static_cast<float>(*v)) > 1e-4f) return CommandResult::Fail(found);
        }
      } else {
        return CommandResult::Fail(Cat("unknown condition '", what, "'; ", kUsage));
      }
    }
    return CommandResult::Ok();
  });

  // How many voices of a clip are heard right now (playing, volume above 0).
  runner.AddCommand("expect audible", [](ScriptContext& ctx) {
    // N comes before CLIP, as in `expect soundstarts`.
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

  // The runner reaches analytics through these two hooks, so its own code needs no include of that
  // service. They capture nothing and therefore depend on no object's lifetime.
  runner.eventLogged = [](std::string_view name) { return svc::Analytics::Logged(name); };
  runner.eventCount = [](std::string_view name) { return svc::Analytics::Count(name); };
}

}  // namespace app
