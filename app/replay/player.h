#pragma once
// Plays a replay (replay_format.h) through the same game code: each frame of
// the recording with its length, the inputs between frames in their order, the
// driving inputs and screen size as they were, the scenario commands of a
// scripted run, and the advert SDK's recorded outcomes in place of its own
// draws. The host (headless, offscreen) makes the engines and runs the frames;
// the player decides what goes in between.
//
// It notes where the replay leaves the recording: a state check that differs,
// an advert outcome asked for that the recording does not hold next, a command
// that wants frames the recording does not have. The digest of the end state is
// compared with the recording's.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/replay/digest.h"
#include "app/replay/replay_format.h"

namespace eng {
class Engine;
}

namespace app {
class ScriptRunner;
}

namespace app::replay {

struct PlayHost {
  std::function<eng::Engine&()> engine;     // the engine that runs now
  std::function<void(double dt)> frame;     // one frame of the game (rendered, when the host renders)
  std::function<eng::Engine&()> relaunch;   // `app restart`: the game started again from its data folder
  std::function<void(ScriptRunner&)> addCommands;  // the host's own scenario commands, if any
};

struct PlayResult {
  Digest digest;
  bool matches = false;  // the digest is the recording's
  int64_t frames = 0;
  std::vector<std::string> divergences;  // in the order met; the first few only
};

class Player {
 public:
  static constexpr std::size_t kMaxDivergences = 8;

  Player(const Replay& replay, PlayHost host);
  ~Player();

  // Sets up an engine the host has just made as the recording's was: the SDK
  // settings (the header's, or `sdkSettings`), whether a player was at the
  // window, the recorded outcomes in place of the SDK's own.
  void Prepare(eng::Engine& engine, const std::string& sdkSettings = {});
  // The start scene as the recording's host loaded it (no frame runs).
  bool LoadStart(eng::Engine& engine);
  PlayResult Play();

 private:
  void Note(std::string divergence);
  // Applies records up to the next frame and runs it; false at the end of the records.
  bool NextFrame();
  void Apply(const Record& r);
  void ApplyInput(const eng::InputEvent& e);
  double Outcome(int chance, const std::string& unit, double decided);

  const Replay& replay_;
  PlayHost host_;
  std::vector<const Record*> outcomes_;
  std::size_t nextOutcome_ = 0;
  std::size_t next_ = 0;        // next record
  int64_t framesLeft_ = 0;      // of the frame record being played
  double frameDt_ = 0;
  int64_t frames_ = 0;
  double elapsed_ = 0;  // seconds of the frames played
  int commandDepth_ = 0;
  ScriptRunner* runner_ = nullptr;
  std::vector<std::string> divergences_;
  bool outcomesDiverged_ = false;
  bool checkDiverged_ = false;
};

// Sets up a data folder for a replay: `dir` must be absent or empty (a replay
// never writes over saves), and gets the recording's saved state.
bool PrepareReplayData(const std::filesystem::path& dir, const Header& header, std::string* why);

// What the hosts print at the end of a replay.
void PrintResult(const PlayResult& result, const Replay& replay);

}  // namespace app::replay
