#pragma once
// `farmhaul --record FILE`: writes what the run depends on into a replay file
// (replay_format.h) as the run goes: the seed, the start scene, the advert SDK's
// settings and the saved state in the header; then every frame's length, every
// input that reaches the game between frames (eng::InputTap), the driving input
// sources and the UI's screen size whenever they change, every advert outcome
// the SDK stand-in decides, a check of the game's state every 300 frames, and at
// the end the digest of the final state (digest.h).
//
// There is one recording per process; it outlives `app restart`, which attaches
// the new engine to it.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/replay/replay_format.h"
#include "engine/core/input_tap.h"

namespace eng {
class Engine;
}

namespace app::replay {

class Recorder final : public eng::InputTap::Sink {
 public:
  static constexpr int64_t kCheckEvery = 300;  // frames between state checks

  // With --record: starts the recording at the first engine, and attaches each
  // later engine (a relaunch) to it. Without: does nothing.
  static void Attach(eng::Engine& engine, const Options& options);
  // Ends the recording with the digest of `engine`'s state and prints where it
  // went; false (with the reason printed) when the file could not be written.
  // Does nothing, and returns true, without a recording.
  static bool Finish(eng::Engine& engine);
  static Recorder* Active();

  void Frame(double realDt) override;
  void Input(const eng::InputEvent& event) override;

  ~Recorder() override;

 private:
  Recorder() = default;
  void Start(eng::Engine& engine, const Options& options);
  void Reattach(eng::Engine& engine);
  void Hook(eng::Engine& engine);
  // Writes the screen size and driving inputs that changed since they were last written.
  void Sync();

  eng::Engine* engine_ = nullptr;
  ReplayWriter writer_;
  float width_ = 0, height_ = 0;
  std::array<std::optional<Axes>, 8> axes_;
  int64_t frames_ = 0;
  int64_t clock_ = 0;     // the calendar at the start
  double elapsed_ = 0;    // seconds of the recorded frames, across relaunches
};

// The calendar the game reads (the daily rewards' clock): `start` plus the
// seconds of the frames run, so a recording and its replay read the same dates.
void UseRunClock(int64_t start, const double* elapsed);

// Fingerprint of the game data a run reads (level files, advert units).
std::string AssetsFingerprint();

}  // namespace app::replay
