/*
 * Records a run so that the player can repeat it. Attach builds the one recorder on its first call
 * and ties it to the relaunched engine on later ones; Start fills the header from the engine's
 * state at that moment, and Hook connects the input tap, the reward clock and the SDK's chances.
 * From then on Frame, Input and the chance hook append to the same writer, so the file keeps the
 * order of the calls. Finish takes the hooks off and closes the file with the final digest.
 */
#include "app/replay/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/replay/digest.h"
#include "content/level_data.h"
#include "engine/core/engine.h"
#include "engine/prefs/pref_format.h"
#include "engine/ui/ui_system.h"
#include "services/ads/mediation_sdk.h"
#include "services/daily_rewards/daily_rewards.h"
#include "services/vehicle/driving_input.h"

namespace app::replay {
namespace {

std::unique_ptr<Recorder> g_recorder;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Hashes the name and then the bytes of the JSON files directly in the two folders. A name goes in
// as `levels/x.json` without the root, so the same assets in another place give the same print. A
// folder that cannot be opened adds nothing.
std::string AssetsFingerprint() {
  const std::filesystem::path root = content::AssetsDir();
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const char* dir : {"levels", "ads"}) {
    for (const auto& e : std::filesystem::directory_iterator(root / dir, ec)) {
      if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    }
  }
  // Directory iteration has no set order, and the chained hash depends on the order.
  std::sort(files.begin(), files.end());
  uint64_t h = Fnv1a("");
  for (const auto& f : files) {
    h = Fnv1a(f.parent_path().filename().string() + "/" + f.filename().string() + "\n", h);
    h = Fnv1a(ReadFile(f), h);
  }
  return Hex64(h);
}

Recorder* Recorder::Active() { return g_recorder.get(); }

// Makes the reward clock follow played time and not wall time: with start 1000 and 2.9 s elapsed
// it says 1002. `elapsed` is read at each call, so it must live until the clock is replaced.
void UseRunClock(int64_t start, const double* elapsed) {
  svc::DailyRewards::SetClock([start, elapsed] { return start + static_cast<int64_t>(std::floor(*elapsed)); });
}

Recorder::~Recorder() {
  if (eng::InputTap::sink() == this) eng::InputTap::SetSink(nullptr);
}

void Recorder::Attach(eng::Engine& engine, const Options& options) {
  if (options.record.empty()) return;
  if (!g_recorder) {
    g_recorder.reset(new Recorder());
    g_recorder->Start(engine, options);
  } else {
    g_recorder->Reattach(engine);
  }
}

void Recorder::Start(eng::Engine& engine, const Options& options) {
  Header h;
  h.seed = options.seed;
  h.scene = options.scene;
  // A script without --scene gets no start scene; with neither, it is "0", which the player's
  // LoadStart reads as an index.
  h.startScene = !options.scene.empty() ? options.scene : (options.script.empty() ? "0" : "");
  h.host = options.headless ? "headless" : options.offscreen ? "offscreen" : "window";
  h.script = options.script.empty() ? std::string() : options.script.filename().string();
  auto& sdk = svc::ads::MediationSdk::Of(engine);
  h.interactive = sdk.interactive();
  h.sdkSettings = svc::ads::EncodeSdkSettings(sdk.settings());
  if (engine.prefs().size() > 0) h.prefs = eng::pref_format::Encode(engine.prefs().values());
  h.assets = AssetsFingerprint();
  // The debug hours kept in the preferences are subtracted: 2 of them take 7200 s off the start
  // time.
  clock_ = h.clock = svc::DailyRewards::Now() - static_cast<int64_t>(engine.prefs().GetInt(svc::DailyRewards::kDebugTime, 0)) * 3600;
  std::string why;
  if (!writer_.Open(options.record, h, &why)) {
    eng::LogError(eng::Cat("Recording: ", options.record.string(), " cannot be written (", why, "); nothing is recorded"));
    return;
  }
  eng::LogInfo(eng::Cat("Recording the run into ", options.record.string()));
  Hook(engine);
}

void Recorder::Reattach(eng::Engine& engine) {
  if (!writer_.isOpen()) return;
  // The relaunched game read its SDK settings afresh from the data folder.
  Record r;
  r.kind = RecordKind::Sdk;
  r.sdk = svc::ads::EncodeSdkSettings(svc::ads::MediationSdk::Of(engine).settings());
  // Written before Hook, so it comes ahead of the outcomes that the new engine's hook records; the
  // player looks for it right after the command.
  writer_.Add(r);
  Hook(engine);
}

void Recorder::Hook(eng::Engine& engine) {
  engine_ = &engine;
  UseRunClock(clock_, &elapsed_);
  eng::InputTap::SetSink(this);
  svc::ads::MediationSdk::Of(engine).SetChanceHook(
      [this](svc::ads::MediationSdk::Chance chance, const std::string& unit, double decided) {
        Record r;
        r.kind = RecordKind::Outcome;
        r.chance = static_cast<int>(chance);
        r.value = decided;
        r.unit = unit;
        writer_.Add(r);
        // The SDK's own draw goes back unchanged, so recording does not alter the run.
        return decided;
      });
}

// Writes only what changed since the last call. Frame and Input call it before adding their own
// record, so a new screen size or axis stands in the file ahead of the frame or pointer position
// that depends on it.
void Recorder::Sync() {
  if (!engine_) return;
  const auto& ui = eng::ui::UiSystem::Of(*engine_);
  if (ui.screenWidth() != width_ || ui.screenHeight() != height_) {
    width_ = ui.screenWidth();
    height_ = ui.screenHeight();
    Record r;
    r.kind = RecordKind::Screen;
    r.width = width_;
    r.height = height_;
    writer_.Add(r);
  }
  for (int s = 0; s < static_cast<int>(svc::InputSource::Count) && s < static_cast<int>(axes_.size()); ++s) {
    const svc::DriveAxes& in = svc::DrivingInput::Of(static_cast<svc::InputSource>(s));
    const Axes now{s, in.throttle, in.brake, in.steer, in.handbrake};
    if (axes_[static_cast<std::size_t>(s)] == now) continue;
    axes_[static_cast<std::size_t>(s)] = now;
    Record r;
    r.kind = RecordKind::Axes;
    r.axes = now;
    writer_.Add(r);
  }
}

void Recorder::Frame(double realDt) {
  if (!engine_ || !writer_.isOpen()) return;
  // A background save that lands at another moment than in the replay would
  // change what a relaunch finds on disk: let it finish before each frame.
  engine_->prefs().WaitForWrites();
  Sync();
  // frames_ counts the frames before this one, so the check describes the state they left, and the
  // player meets it after playing as many.
  if (frames_ > 0 && frames_ % kCheckEvery == 0) {
    Record k;
    k.kind = RecordKind::Check;
    k.frame = frames_;
    k.hash = ComputeDigest(*engine_).hash;
    writer_.Add(k);
  }
  Record f;
  f.kind = RecordKind::Frame;
  f.dt = realDt;
  writer_.Add(f);
  ++frames_;
  elapsed_ += realDt;
}

void Recorder::Input(const eng::InputEvent& event) {
  if (!engine_ || !writer_.isOpen()) return;
  Sync();
  Record r;
  r.kind = RecordKind::Input;
  r.input = event;
  writer_.Add(r);
}

bool Recorder::Finish(eng::Engine& engine) {
  if (!g_recorder) return true;
  // Active() gives null from here on, and the recorder dies when this function returns. The sink,
  // the clock and the chance hook refer to it, so they come off first.
  std::unique_ptr<Recorder> rec = std::move(g_recorder);
  eng::InputTap::SetSink(nullptr);
  svc::DailyRewards::SetClock({});
  if (auto* sdk = engine.GetModule<svc::ads::MediationSdk>()) sdk->SetChanceHook({});
  // A recording that never opened its file counts as failed, while a run without a recorder
  // returned true above.
  if (!rec->writer_.isOpen()) return false;
  engine.prefs().WaitForWrites();
  const Digest d = ComputeDigest(engine);
  const int64_t frames = rec->writer_.frames();
  const std::filesystem::path file = rec->writer_.file();
  if (!rec->writer_.Finish(d.hash)) {
    std::fprintf(stderr, "farmhaul: writing the recording %s failed; it is incomplete\n", file.string().c_str());
    return false;
  }
  std::fprintf(stderr, "recorded %lld frames into %s; digest %s\n", static_cast<long long>(frames), file.string().c_str(),
               Hex64(d.hash).c_str());
  return true;
}

}  // namespace app::replay
