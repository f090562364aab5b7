// Fuzz target: replay files, from bytes. The reader must refuse whatever it does
// not take with one short, printable reason; whatever it takes must lie within the
// format's bounds and read back the same once written again. Then, so that the
// fuzzer reaches past the checksum, the same bytes are read without checking the
// end record, and a short replay is played through the headless game (a fresh
// launch, preferences in memory only), where no record may crash the game.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/game_setup.h"
#include "app/options.h"
#include "app/replay/player.h"
#include "app/replay/replay_format.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace {

constexpr int64_t kMaxPlayedFrames = 240;
constexpr int kMaxCommands = 16;
constexpr std::size_t kMaxBytes = 16384;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckReason(const std::string& why) {
  Check(!why.empty() && why.size() < 300);
  for (char c : why) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

void CheckBounds(const app::replay::Replay& r) {
  using app::replay::RecordKind;
  using L = app::replay::ReplayLimits;
  Check(r.frames >= 0 && r.frames <= L::kMaxFrames);
  int64_t frames = 0;
  for (const app::replay::Record& rec : r.records) {
    switch (rec.kind) {
      case RecordKind::Frame:
        Check(std::isfinite(rec.dt) && rec.dt >= 0 && rec.dt <= L::kMaxFrameSeconds);
        Check(rec.count >= 1 && rec.count <= L::kMaxFramesPerRecord);
        frames += rec.count;
        break;
      case RecordKind::Screen: Check(rec.width >= 1 && rec.height >= 1); break;
      case RecordKind::Axes: Check(std::fabs(rec.axes.throttle) <= 1 && rec.axes.brake >= 0 && rec.axes.brake <= 1); break;
      case RecordKind::Input: Check(std::isfinite(rec.input.x) && std::isfinite(rec.input.y)); break;
      case RecordKind::Outcome: Check(std::isfinite(rec.value) && rec.chance >= 0 && rec.chance < app::replay::kChanceCount); break;
      default: break;
    }
  }
  Check(frames <= L::kMaxFrames);
}

// The replay written out again, with an end record that fits it.
std::string Rewrite(const app::replay::Replay& r) {
  using app::replay::Fnv1a;
  std::string body = "FHREPLAY 1\n" + app::replay::EncodeHeader(r.header) + "\n";
  for (const app::replay::Record& rec : r.records) body += app::replay::EncodeRecord(rec) + "\n";
  int64_t frames = 0;
  for (const app::replay::Record& rec : r.records) {
    if (rec.kind == app::replay::RecordKind::Frame) frames += rec.count;
  }
  return body + eng::Cat("E ", frames, " ", app::replay::Hex64(r.digest), " ", app::replay::Hex64(Fnv1a(body))) + "\n";
}

void Play(const app::replay::Replay& replay) {
  app::Options opt;
  opt.headless = true;
  opt.quiet = true;
  opt.seed = replay.header.seed;
  opt.scene = replay.header.scene;
  auto launch = [&opt] {
    eng::EngineConfig config;  // no data folder: nothing touches the disk
    config.seed = opt.seed == 0 ? 1 : opt.seed;
    auto engine = std::make_unique<eng::Engine>(config);
    app::SetUpGame(*engine, opt);
    engine->app().SetUrlLauncher("");
    if (!opt.scene.empty()) engine->scenes().Load(opt.scene);
    return engine;
  };
  eng::ResetProcessState();
  std::unique_ptr<eng::Engine> engine = launch();
  {
    app::replay::PlayHost host;
    host.engine = [&]() -> eng::Engine& { return *engine; };
    host.frame = [&](double dt) { engine->Frame(dt); };
    host.relaunch = [&]() -> eng::Engine& {
      engine.reset();
      eng::ResetProcessState();
      engine = launch();
      return *engine;
    };
    app::replay::Player player(replay, host);
    player.Prepare(*engine);
    player.LoadStart(*engine);
    const app::replay::PlayResult result = player.Play();
    Check(result.frames <= replay.frames);
    Check(result.divergences.size() <= app::replay::Player::kMaxDivergences);
  }
  engine.reset();
  eng::ResetProcessState();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxBytes) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (auto r = app::replay::ParseReplay(bytes, &why)) {
    CheckBounds(*r);
    const std::string again = Rewrite(*r);
    std::string why2;
    auto back = app::replay::ParseReplay(again, &why2);
    Check(back.has_value());
    Check(Rewrite(*back) == again);
  } else {
    CheckReason(why);
  }

  why.clear();
  auto loose = app::replay::ParseReplayUnchecked(bytes, &why);
  if (!loose) {
    CheckReason(why);
    return 0;
  }
  CheckBounds(*loose);
  int64_t frames = 0;
  int commands = 0;
  for (const auto& rec : loose->records) {
    if (rec.kind == app::replay::RecordKind::Frame) frames += rec.count;
    if (rec.kind == app::replay::RecordKind::Input && rec.input.kind == eng::InputKind::Command) ++commands;
  }
  loose->frames = frames;
  if (frames <= kMaxPlayedFrames && commands <= kMaxCommands) Play(*loose);
  return 0;
}
