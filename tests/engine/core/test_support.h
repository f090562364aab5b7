#pragma once
// Shared pieces of the engine core tests: a component that writes every engine
// callback it receives into a journal (so tests can check the order of the
// lifecycle), hooks to run extra code inside a callback, and an engine fixture
// stepping frames of 1/60 s.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace eng::testing {

struct Journal {
  std::vector<std::string> lines;
  void Add(std::string s) { lines.push_back(std::move(s)); }
  void Clear() { lines.clear(); }
  // The lines without those that end in `suffix` (".FixedUpdate", whose count
  // depends on how frame times add up to physics steps).
  std::vector<std::string> Without(std::string_view suffix) const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
      if (l.size() < suffix.size() || l.compare(l.size() - suffix.size(), suffix.size(), suffix) != 0) out.push_back(l);
    }
    return out;
  }
  std::size_t Count(std::string_view line) const {
    std::size_t n = 0;
    for (const auto& l : lines) n += l == line ? 1 : 0;
    return n;
  }
};

class Recorder : public Component {
  FH_COMPONENT(Recorder, Component)
 public:
  static void Bind(TypeBuilder<Recorder>& t) { t.op("Ping", &Recorder::Ping); }

  Journal* journal = nullptr;
  std::string label = "r";
  int updates = 0;
  int fixedUpdates = 0;
  int lateUpdates = 0;
  // Extra behaviour run inside a callback, after it has been journalled.
  std::function<void(Recorder&)> onAwake, onStart, onUpdate, onFixedUpdate, onLateUpdate, onDestroy;

  void Note(const std::string& what) {
    if (journal) journal->Add(label + "." + what);
  }
  void Ping() { Note("Ping"); }

  void Awake() override {
    Note("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override {
    Note("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    ++updates;
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void FixedUpdate() override {
    ++fixedUpdates;
    Note("FixedUpdate");
    if (onFixedUpdate) onFixedUpdate(*this);
  }
  void LateUpdate() override {
    ++lateUpdates;
    Note("LateUpdate");
    if (onLateUpdate) onLateUpdate(*this);
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationQuit() override { Note("Quit"); }
};

// A component that overrides nothing: it must never be scheduled.
class Inert : public Component {
  FH_COMPONENT(Inert, Component)
};

// Log lines of `level` written since the fixture started that contain `needle`.
inline int LogCount(LogLevel level, std::string_view needle) {
  int n = 0;
  for (const LogLine& line : log::Lines()) {
    if (line.level == level && line.text.find(needle) != std::string::npos) ++n;
  }
  return n;
}

// A fresh directory under the system temp folder, removed again afterwards.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("fh_core_tests_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An engine with quiet stderr, an empty log sink and frames of 1/60 s.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    log::SetStderrLevel(LogLevel::Off);
    log::Clear();
  }
  ~EngineTest() override { log::SetStderrLevel(LogLevel::Info); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  Recorder* AddRecorder(GameObject* go, const std::string& label) {
    auto scope = engine.Build();
    auto* r = go->AddComponent<Recorder>();
    r->journal = &journal;
    r->label = label;
    return r;
  }
  // An object with one recorder on it.
  Recorder* MakeRecorder(const std::string& name, GameObject* parent = nullptr) {
    return AddRecorder(engine.CreateObject(name, parent), name);
  }
  uint64_t frame() const { return engine.clock().frameCount; }

  Journal journal;  // outlives the engine, whose teardown still reports
  Engine engine;
};

}  // namespace eng::testing
