/*
 * Replays a recording by walking its records in order with one cursor, next_. Play calls NextFrame
 * until it returns false; NextFrame applies records until one supplies frames, then has the host
 * run one. A scenario command is itself a record, and while it runs the script runner asks for its
 * frames through that same NextFrame, so calls nest and share the cursor. Advert outcomes go
 * another way: the constructor collects them, and the SDK's hook draws them in order through
 * Outcome. Differences are noted while the play goes on, and the digest at the end decides whether
 * the run matches.
 */
#include "app/replay/player.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "app/game_setup.h"
#include "app/replay/recorder.h"
#include "app/runner/numbers.h"
#include "app/runner/script_runner.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "services/ads/mediation_sdk.h"
#include "services/daily_rewards/daily_rewards.h"
#include "services/vehicle/driving_input.h"

namespace app::replay {
namespace {

// A command of the recording asked for frames past its end.
struct OutOfFrames : std::runtime_error {
  OutOfFrames() : std::runtime_error("the recording ends before this command's frames do") {}
};

}  // namespace

Player::Player(const Replay& replay, PlayHost host) : replay_(replay), host_(std::move(host)) {
  for (const Record& r : replay_.records) {
    // These point into replay_.records, so the replay must outlive the player and its records must
    // not change meanwhile.
    if (r.kind == RecordKind::Outcome) outcomes_.push_back(&r);
  }
}

// The clock set by Prepare reads elapsed_ through a pointer, so it has to go before this object
// does.
Player::~Player() { svc::DailyRewards::SetClock({}); }

void Player::Note(std::string divergence) {
  eng::LogWarning("Replay: " + divergence);
  if (divergences_.size() < kMaxDivergences) divergences_.push_back(std::move(divergence));
}

void Player::Prepare(eng::Engine& engine, const std::string& sdkSettings) {
  auto& sdk = svc::ads::MediationSdk::Of(engine);
  // The argument wins over the header; when both are empty the SDK keeps the settings it has.
  const std::string& text = sdkSettings.empty() ? replay_.header.sdkSettings : sdkSettings;
  if (!text.empty()) {
    const svc::ads::SettingsParse p = svc::ads::ParseSdkSettings(text);
    for (const std::string& problem : p.problems) Note("the recorded advert SDK settings: " + problem);
    sdk.Configure(p.settings);
  }
  sdk.SetInteractive(replay_.header.interactive);
  // elapsed_ is not reset for a relaunched engine, so the game's clock runs on across a restart.
  UseRunClock(replay_.header.clock, &elapsed_);
  sdk.SetChanceHook([this](svc::ads::MediationSdk::Chance chance, const std::string& unit, double decided) {
    return Outcome(static_cast<int>(chance), unit, decided);
  });
}

bool Player::LoadStart(eng::Engine& engine) {
  const std::string& start = replay_.header.startScene;
  if (start.empty()) return true;
  std::string error;
  // A whole number is loaded as an index and other text as a scene name; the upper limit keeps the
  // cast to int in range.
  if (LooksWhole(start)) {
    auto n = ParseWhole(start, 0, INT32_MAX, &error);
    return n && engine.scenes().Load(static_cast<int>(*n));
  }
  return engine.scenes().Load(start);
}

// Gives the SDK the recorded value if the next outcome has the same kind and unit. On a mismatch
// the cursor stays: if the recording holds A, then B, and the SDK asks for X, then A, X gets the
// SDK's own value and A still gets the recorded one. Only the first departure is noted.
double Player::Outcome(int chance, const std::string& unit, double decided) {
  if (nextOutcome_ >= outcomes_.size()) {
    if (!outcomesDiverged_) {
      outcomesDiverged_ = true;
      Note(eng::Cat("frame ", frames_, ": the advert SDK decides a ", ChanceName(chance), " for '", unit,
                    "' that the recording does not hold; it decides for itself from here on"));
    }
    return decided;
  }
  const Record& r = *outcomes_[nextOutcome_];
  if (r.chance != chance || r.unit != unit) {
    if (!outcomesDiverged_) {
      outcomesDiverged_ = true;
      Note(eng::Cat("frame ", frames_, ": the advert SDK decides a ", ChanceName(chance), " for '", unit,
                    "' where the recording holds a ", ChanceName(r.chance), " for '", r.unit, "'"));
    }
    return decided;
  }
  ++nextOutcome_;
  return r.value;
}

void Player::ApplyInput(const eng::InputEvent& e) {
  eng::Engine& engine = host_.engine();
  auto& ui = eng::ui::UiSystem::Of(engine);
  using K = eng::InputKind;
  switch (e.kind) {
    case K::PointerDown: ui.PointerDown({e.x, e.y}, e.pointer); break;
    case K::PointerMove: ui.PointerMove({e.x, e.y}, e.pointer); break;
    case K::PointerUp: ui.PointerUp({e.x, e.y}, e.pointer); break;
    case K::PointerCancel: ui.PointerCancel(e.pointer); break;
    case K::CancelAllPointers: ui.CancelAllPointers(); break;
    case K::Scroll: ui.Scroll({e.x, e.y}, {e.a, e.b}); break;
    case K::SliderStep: ui.StepSlider({e.x, e.y}, e.a); break;
    case K::Text: ui.TextInput(e.text); break;
    case K::Backspace: ui.Backspace(); break;
    case K::Enter: ui.Enter(); break;
    case K::ClearFocus: ui.ClearFocus(); break;
    case K::Focus: engine.app().NotifyFocus(e.flag); break;
    case K::Pause: engine.app().NotifyPause(e.flag); break;
    case K::Quit: engine.app().NotifyQuit(); break;
    case K::AdClose: svc::ads::MediationSdk::Of(engine).CloseFullscreen(); break;
    case K::AdReward: svc::ads::MediationSdk::Of(engine).EarnReward(); break;
    case K::AdClick: svc::ads::MediationSdk::Of(engine).ClickFullscreen(); break;
    case K::AdClickView: svc::ads::MediationSdk::Of(engine).ClickView(e.text); break;
    case K::Command: {
      // A command's frames apply the records between them, so a second command can arrive here
      // while the first is still running; it is noted and skipped.
      if (commandDepth_ > 0) {
        Note(eng::Cat("frame ", frames_, ": a command inside another command's frames (", e.text, ")"));
        break;
      }
      ++commandDepth_;
      struct Done {
        int& depth;
        // Lowers the depth even if an exception leaves RunText; otherwise each later command would
        // count as nested.
        ~Done() { --depth; }
      } done{commandDepth_};
      if (!runner_->RunText(e.text, "replay")) {
        eng::LogInfo("Replay: the recorded command '" + e.text + "' failed: " + runner_->lastError());
      }
      break;
    }
  }
}

void Player::Apply(const Record& r) {
  switch (r.kind) {
    case RecordKind::Frame:
      framesLeft_ = r.count;
      frameDt_ = r.dt;
      break;
    case RecordKind::Screen: eng::ui::UiSystem::Of(host_.engine()).SetScreenSize(r.width, r.height); break;
    case RecordKind::Axes:
      if (r.axes.source < static_cast<int>(svc::InputSource::Count)) {
        svc::DriveAxes& in = svc::DrivingInput::Of(static_cast<svc::InputSource>(r.axes.source));
        in.throttle = r.axes.throttle;
        in.brake = r.axes.brake;
        in.steer = r.axes.steer;
        in.handbrake = r.axes.handbrake;
      } else {
        Note(eng::Cat("the recording drives with input source ", r.axes.source, ", which this build does not have"));
      }
      break;
    case RecordKind::Input: ApplyInput(r.input); break;
    case RecordKind::Outcome: break;  // handed to the SDK when it asks
    case RecordKind::Check:
      // After the first difference the digest is no longer computed for checks, and later ones add
      // no note.
      if (!checkDiverged_ && ComputeDigest(host_.engine()).hash != r.hash) {
        checkDiverged_ = true;
        Note(eng::Cat("the game's state differs from the recording's after frame ", r.frame));
      }
      break;
    case RecordKind::Sdk: Prepare(host_.engine(), r.sdk); break;
  }
}

bool Player::NextFrame() {
  // next_ moves before Apply runs, so a command's nested calls go on with the record after it.
  // They can leave frames over: if a command takes 2 of a record's 3, framesLeft_ is 1 when Apply
  // returns, the loop ends and this call plays that one.
  while (framesLeft_ == 0) {
    if (next_ >= replay_.records.size()) return false;
    Apply(replay_.records[next_++]);
  }
  --framesLeft_;
  elapsed_ += frameDt_;  // as the recording counted it: at the frame's start
  host_.frame(frameDt_);
  ++frames_;
  return true;
}

PlayResult Player::Play() {
  // The length the command asks for is ignored; the frame gets the recorded one.
  ScriptRunner runner(host_.engine(), [this](double /*dt*/) {
    // A command's frames are the recording's next frames, with what came between them.
    if (!NextFrame()) throw OutOfFrames();
  });
  runner.SetQuiet(true);
  AddScriptCommands(runner, host_.engine());
  if (host_.addCommands) host_.addCommands(runner);
  runner.SetRelaunch([this]() -> eng::Engine& {
    eng::Engine& fresh = host_.relaunch();
    // The recording notes the SDK settings the new engine read, right after the command.
    if (next_ < replay_.records.size() && replay_.records[next_].kind == RecordKind::Sdk) {
      // Taken here and not left to Apply, so the new engine has its settings before the command
      // goes on with it.
      Prepare(fresh, replay_.records[next_++].sdk);
    } else {
      Prepare(fresh);
    }
    // With a start scene in the header, one recorded frame belongs to the relaunch itself.
    if (!replay_.header.scene.empty() && !NextFrame()) throw OutOfFrames();
    return fresh;
  });
  runner_ = &runner;
  while (NextFrame()) {
  }
  runner_ = nullptr;
  if (frames_ != replay_.frames) Note(eng::Cat("played ", frames_, " frames of the recording's ", replay_.frames));
  if (nextOutcome_ < outcomes_.size()) {
    Note(eng::Cat("the advert SDK used ", nextOutcome_, " of the recording's ", outcomes_.size(), " outcomes"));
  }
  PlayResult result;
  eng::Engine& engine = host_.engine();
  // The recorder's Finish waits in the same way before it takes the digest compared here.
  engine.prefs().WaitForWrites();
  result.digest = ComputeDigest(engine);
  // Divergences alone do not fail a replay: it matches when the two end hashes are equal.
  result.matches = result.digest.hash == replay_.digest;
  result.frames = frames_;
  result.divergences = divergences_;
  return result;
}

bool PrepareReplayData(const std::filesystem::path& dir, const Header& header, std::string* why) {
  std::error_code ec;
  if (std::filesystem::exists(dir, ec)) {
    if (!std::filesystem::is_directory(dir, ec)) {
      *why = dir.string() + " is not a folder";
      return false;
    }
    if (!std::filesystem::is_empty(dir, ec)) {
      *why = dir.string() + " is not empty (a replay starts from the recording's saved state and never writes over saves)";
      return false;
    }
  }
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *why = "cannot make " + dir.string() + ": " + ec.message();
    return false;
  }
  if (!header.prefs.empty()) {
    std::ofstream out(dir / "prefs.json", std::ios::binary | std::ios::trunc);
    out << header.prefs;
    if (!out) {
      *why = "cannot write the recorded saved state into " + dir.string();
      return false;
    }
  }
  return true;
}

void PrintResult(const PlayResult& result, const Replay& replay) {
  // The digest goes to stdout and the verdict to stderr, so they can be redirected apart. The
  // flush puts the digest out first when both go to one place.
  std::fputs(result.digest.text.c_str(), stdout);
  std::printf("digest %s\n", Hex64(result.digest.hash).c_str());
  std::fflush(stdout);
  for (const std::string& d : result.divergences) std::fprintf(stderr, "replay: %s\n", d.c_str());
  if (result.matches) {
    std::fprintf(stderr, "replay of %lld frames: digest %s, the same as the recording's\n",
                 static_cast<long long>(result.frames), Hex64(result.digest.hash).c_str());
  } else {
    std::fprintf(stderr, "replay of %lld frames: digest %s, but the recording ended with %s\n",
                 static_cast<long long>(result.frames), Hex64(result.digest.hash).c_str(), Hex64(replay.digest).c_str());
  }
}

}  // namespace app::replay
