#pragma once
// The replay file: what a run of the game depended on, so that the same game
// code can play it again to the same end. docs/replays.md describes the format;
// in short, text lines:
//
//   FHREPLAY 1                          magic and format version
//   H {"seed":7,"start":"",...}         the header: seed, start scene, settings, saved state
//   z 1280 720                          the UI's screen size from here on
//   d 0 1 0 -0.5 0                      a driving input source's axes from here on
//   f 0.016666666666666666 120          120 frames of that many seconds
//   pd 640 360 0                        an input between frames (pointer down ...)
//   o fill 1 Interstitial_id            an advert outcome the SDK decided
//   S {"mode":"scripted",...}           the SDK settings after an `app restart`
//   k 600 9c2f0e1d77a3b410              a check of the game's state after frame 600
//   E 36000 3f2a9c1b7d0e4a55 0d1e...    the end: frames, digest, checksum of all above
//
// Reading is strict: another magic or version, a truncated file (no end record),
// a checksum that does not match, a line that does not parse or a value out of
// its bounds refuses the whole file with one clear reason.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input_tap.h"

namespace app::replay {

inline constexpr std::string_view kMagic = "FHREPLAY";
inline constexpr int kFormatVersion = 1;

// Bounds a replay must keep to (a damaged or hostile file is refused, never
// allowed to allocate or run without end).
struct ReplayLimits {
  static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;
  static constexpr std::size_t kMaxHeaderBytes = 4 << 20;
  static constexpr double kMaxFrameSeconds = 60;      // one frame's length
  static constexpr int64_t kMaxFramesPerRecord = 10'000'000;
  static constexpr int64_t kMaxFrames = 100'000'000;  // about 19 days at 60 a second
  static constexpr float kMaxCoordinate = 1e6f;       // pointer positions, screen sizes, wheels
  static constexpr int kMaxPointer = 1 << 20;
  static constexpr int kMaxSource = 15;
};

struct Header {
  uint64_t seed = 0;
  std::string startScene;    // what the run loaded first: a name, a build number, or "" (its script loads)
  std::string scene;         // the --scene option: a relaunch loads it again
  std::string host;          // "window", "offscreen" or "headless"
  std::string script;        // the script the run played (its file name), if any
  bool interactive = false;  // a player at the window: adverts wait for the close button
  std::string sdkSettings;   // the advert SDK's settings as the run used them (sdk_settings.h)
  std::string prefs;         // the preference file's text at the start ("" when empty)
  std::string assets;        // fingerprint of the game data the run read
  int64_t clock = 0;         // the calendar (seconds since 1970, UTC) when the run started
};

enum class RecordKind { Frame, Screen, Axes, Input, Outcome, Check, Sdk };

struct Axes {
  int source = 0;
  float throttle = 0.f, brake = 0.f, steer = 0.f;
  bool handbrake = false;
  bool operator==(const Axes&) const = default;
};

struct Record {
  RecordKind kind = RecordKind::Frame;
  double dt = 0;        // Frame: seconds each
  int64_t count = 1;    // Frame: how many
  float width = 0, height = 0;  // Screen
  Axes axes;            // Axes
  eng::InputEvent input;  // Input
  int chance = 0;       // Outcome: svc::ads::MediationSdk::Chance
  double value = 0;     // Outcome
  std::string unit;     // Outcome
  int64_t frame = 0;    // Check: after this many frames
  uint64_t hash = 0;    // Check
  std::string sdk;      // Sdk: the advert SDK's settings for the engine a relaunch makes
};

struct Replay {
  int version = kFormatVersion;
  Header header;
  std::vector<Record> records;
  int64_t frames = 0;   // frames in all (from the end record, checked)
  uint64_t digest = 0;  // the digest of the recorded run's end state
};

// The chances as the file names them ("fill", "latency", "display", "network", "revenue").
const char* ChanceName(int chance);
inline constexpr int kChanceCount = 5;

// Reads a whole replay; nullopt and one reason (naming the line where there is
// one) when the file is refused.
std::optional<Replay> ParseReplay(std::string_view bytes, std::string* why);
// For tools that mend or make replays (the fuzz target): the end record's
// checksum and frame count are not compared, and a missing end record is
// taken as one with a zero digest. Everything else is checked as above.
std::optional<Replay> ParseReplayUnchecked(std::string_view bytes, std::string* why);
std::optional<Replay> ReadReplayFile(const std::filesystem::path& file, std::string* why);

// 64-bit FNV-1a, the checksum and digest hash of the format.
uint64_t Fnv1a(std::string_view bytes, uint64_t hash = 0xcbf29ce484222325ull);
std::string Hex64(uint64_t v);

// Writes a replay as it happens: records are written at once (runs of equal
// frames joined into one line), the end record on Finish. A file without its
// end record is refused as truncated.
class ReplayWriter {
 public:
  ReplayWriter() = default;
  // False, with the reason in `why`, when the file cannot be made.
  bool Open(const std::filesystem::path& file, const Header& header, std::string* why);
  bool isOpen() const { return out_.is_open(); }
  void Add(const Record& record);
  // The end record; closes the file. False when writing failed somewhere.
  bool Finish(uint64_t digest);
  int64_t frames() const { return frames_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void FlushFrames();
  void Line(const std::string& line);

  std::ofstream out_;
  std::filesystem::path file_;
  uint64_t checksum_ = 0;
  int64_t frames_ = 0;
  double runDt_ = 0;
  int64_t runCount_ = 0;
  bool failed_ = false;
};

// One record as its line (without the newline).
std::string EncodeRecord(const Record& record);
std::string EncodeHeader(const Header& header);

}  // namespace app::replay
