// Replays: the file format (every record back as it went in; damaged, truncated
// and foreign files refused with their reason) and a recorded drive played again
// in the same process, twice, to the recording's digest.
#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/game_setup.h"
#include "app/options.h"
#include "app/replay/digest.h"
#include "app/replay/player.h"
#include "app/replay/recorder.h"
#include "app/replay/replay_format.h"
#include "app/runner/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/process_state.h"

namespace app::replay {
namespace {

using ::testing::HasSubstr;

// Reads in binary mode, so line ends arrive as they are on disk. A file that cannot be opened
// gives an empty string, not an error.
std::string Bytes(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A fresh, empty directory for one test, deleted with everything in it when the object goes out of
// scope.
class TempDir {
 public:
  TempDir() {
    // The process id in the name keeps test processes running side by side apart; the serial does
    // the same for directories within one process.
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("fh_replay_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    // Process ids are reused, so a run that died before its destructor may have left files under
    // this very name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // With an error code, remove_all reports a failed removal instead of throwing, which in a
    // destructor would end the process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// --- The format ------------------------------------------------------------------

Record Frames(double dt, int64_t n) {
  Record r;
  r.kind = RecordKind::Frame;
  r.dt = dt;
  r.count = n;
  return r;
}
Record InputRec(eng::InputEvent e) {
  Record r;
  r.kind = RecordKind::Input;
  r.input = std::move(e);
  return r;
}

// Writes a complete replay file and returns its bytes. The damage cases search for the seed 99 and
// the host "window" as text in the header, so changing either here means changing them there.
std::string WriteSample(const std::filesystem::path& file, const std::vector<Record>& records, uint64_t digest = 42) {
  ReplayWriter w;
  Header h;
  h.seed = 99;
  h.startScene = "FarmingForest";
  h.scene = "FarmingForest";
  h.host = "window";
  h.interactive = true;
  h.sdkSettings = R"({"mode":"simulated","seed":3})";
  h.prefs = "{\n  \"format\": \"farmhaul-prefs\"\n}\n";
  std::string why;
  EXPECT_TRUE(w.Open(file, h, &why)) << why;
  for (const Record& r : records) w.Add(r);
  EXPECT_TRUE(w.Finish(digest));
  return Bytes(file);
}

// Sends a list of records of many kinds through the writer and the parser and compares them in
// order. The values are picked to be hard to carry as text: fractions without a short decimal
// form, spaces at both ends, a backslash, a tab, line breaks and non-ASCII letters.
TEST(ReplayFormat, RecordsReadBackAsWritten) {
  TempDir dir;
  using K = eng::InputKind;
  Record screen;
  screen.kind = RecordKind::Screen;
  screen.width = 1920;
  screen.height = 1080;
  Record axes;
  axes.kind = RecordKind::Axes;
  axes.axes = {1, 0.75f, 0.f, -0.3333333f, true};
  Record outcome;
  outcome.kind = RecordKind::Outcome;
  outcome.chance = 1;
  outcome.value = 2.3456789012345;
  outcome.unit = " unit with spaces\\and\ta tab ";
  Record check;
  check.kind = RecordKind::Check;
  check.frame = 300;
  // The top bit is set, so the value fits an unsigned 64-bit integer but not a signed one.
  check.hash = 0xfedcba9876543210ull;
  Record sdk;
  sdk.kind = RecordKind::Sdk;
  sdk.sdk = R"({"mode":"scripted"})";
  eng::InputEvent scroll = eng::InputEvent::Pointer(K::Scroll, 10.5f, 20.25f, 0);
  scroll.a = -1.f;
  scroll.b = 3.f;
  eng::InputEvent step = eng::InputEvent::Pointer(K::SliderStep, 728.5f, 528.f, 0);
  step.a = -1.f;
  const std::vector<Record> records = {
      screen,
      axes,
      Frames(1.0 / 60.0, 3),
      InputRec(eng::InputEvent::Pointer(K::PointerDown, 640.5f, 360.f, 2)),
      InputRec(eng::InputEvent::Pointer(K::PointerMove, 641.f, 361.f, 2)),
      InputRec(eng::InputEvent::Pointer(K::PointerUp, 642.f, 362.f, 2)),
      InputRec(eng::InputEvent::Pointer(K::PointerCancel, 0.f, 0.f, 999)),
      InputRec(eng::InputEvent::Of(K::CancelAllPointers)),
      InputRec(scroll),
      InputRec(eng::InputEvent::Text(K::Text, "Asha \xc3\xa9\n")),
      InputRec(eng::InputEvent::Of(K::Backspace)),
      InputRec(eng::InputEvent::Of(K::Enter)),
      InputRec(eng::InputEvent::Of(K::ClearFocus)),
      InputRec(eng::InputEvent::Flag(K::Focus, false)),
      InputRec(eng::InputEvent::Flag(K::Pause, true)),
      InputRec(eng::InputEvent::Of(K::Quit)),
      InputRec(eng::InputEvent::Of(K::AdClose)),
      InputRec(eng::InputEvent::Of(K::AdReward)),
      InputRec(eng::InputEvent::Of(K::AdClick)),
      InputRec(eng::InputEvent::Text(K::AdClickView, "test-banner-1")),
      InputRec(eng::InputEvent::Text(K::Command, "set pref int coin 5 # a note")),
      outcome,
      check,
      sdk,
      InputRec(step),
      Frames(0.016683, 1),
  };
  const std::string bytes = WriteSample(dir.path() / "all.fhr", records, 0x1234);
  std::string why;
  const auto replay = ParseReplay(bytes, &why);
  ASSERT_TRUE(replay) << why;
  EXPECT_EQ(replay->header.seed, 99u);
  EXPECT_EQ(replay->header.startScene, "FarmingForest");
  EXPECT_EQ(replay->header.host, "window");
  EXPECT_TRUE(replay->header.interactive);
  EXPECT_THAT(replay->header.sdkSettings, HasSubstr("\"simulated\""));
  EXPECT_EQ(replay->header.prefs, "{\n  \"format\": \"farmhaul-prefs\"\n}\n");
  EXPECT_EQ(replay->digest, 0x1234u);
  // Counts frames, not frame records: the two records hold 3 and 1.
  EXPECT_EQ(replay->frames, 4);
  // Stops the test on a mismatch, since the loop and the fixed indices below would otherwise read
  // past the end.
  ASSERT_EQ(replay->records.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(EncodeRecord(records[i]));
    // Comparing encoded lines covers every kind without a comparison for each field, but a loss in
    // the encoding itself would show on both sides. The direct checks after the loop are there for
    // that.
    EXPECT_EQ(EncodeRecord(replay->records[i]), EncodeRecord(records[i]));
  }
  // The indices are positions in the list above: 2 is the first frame record, 9 the typed text, 21
  // the outcome. A record inserted before them shifts them.
  EXPECT_EQ(replay->records[2].dt, 1.0 / 60.0) << "frame lengths keep every bit";
  EXPECT_EQ(replay->records[9].input.text, "Asha \xc3\xa9\n");
  EXPECT_EQ(replay->records[21].unit, outcome.unit);
}

// 120 records of one frame each come out as a single line with the count 120. The frame of another
// length starts its own line, where a count of 1 is left out, and the end record carries the
// total, 121.
TEST(ReplayFormat, EqualFramesJoinOneLine) {
  TempDir dir;
  std::vector<Record> records(120, Frames(1.0 / 60.0, 1));
  records.push_back(Frames(0.02, 1));
  const std::string bytes = WriteSample(dir.path() / "run.fhr", records);
  EXPECT_THAT(bytes, HasSubstr("\nf 0.016666666666666666 120\nf 0.02\nE 121 "));
}

// One way to spoil a good file: damage takes the intact bytes and returns the spoilt ones, and
// reason is a part of the message the parser must give.
struct Refusal {
  const char* name;
  std::function<std::string(std::string)> damage;
  const char* reason;
};

TEST(ReplayFormat, DamagedFilesRefusedWithReason) {
  TempDir dir;
  const std::vector<Record> records = {Frames(1.0 / 60.0, 10), InputRec(eng::InputEvent::Flag(eng::InputKind::Focus, 0)),
                                       Frames(1.0 / 60.0, 5)};
  const std::string good = WriteSample(dir.path() / "good.fhr", records);
  // Replaces the first match only. If the text is not found the file stays intact, the parser
  // accepts it and the case fails, so a pattern that no longer fits the format is noticed.
  const auto replace = [](std::string from, std::string to) {
    return [from, to](std::string s) {
      const auto at = s.find(from);
      if (at != std::string::npos) s.replace(at, from.size(), to);
      return s;
    };
  };
  // Most edits also upset the checksum, yet a malformed record must be reported by its own line
  // and reason. Only edits that leave a well-formed record, such as "af 1" or a count of 6 for 5,
  // are expected to end at the checksum. The NUL case gives its length of 5 because the string
  // would otherwise stop at the NUL.
  const std::vector<Refusal> cases = {
      {"empty", [](std::string) { return std::string(); }, "empty"},
      {"another file", [](std::string) { return std::string("{\"prefs\": {}}\n"); }, "not a Farm Haul replay"},
      {"version 2", replace("FHREPLAY 1", "FHREPLAY 2"), "format version 2; this build plays version 1"},
      {"no version", replace("FHREPLAY 1", "FHREPLAY x"), "names no format version"},
      {"cut in a line", [](std::string s) { return s.substr(0, s.find("\naf") + 3); }, "truncated"},
      {"cut after a line", [](std::string s) { return s.substr(0, s.find("\nE ") + 1); }, "truncated"},
      {"only the magic", [](std::string) { return std::string("FHREPLAY 1\n"); }, "truncated"},
      {"a changed frame", replace("f 0.016666666666666666 5", "f 0.016666666666666666 6"), "checksum"},
      {"a changed byte", replace("af 0", "af 1"), "checksum"},
      {"an unknown record", replace("af 0", "zz 0"), "line 4: 'zz' is not a replay record"},
      {"a bad flag", replace("af 0", "af 2"), "line 4: the flag should be 0 or 1"},
      {"a slider step too far", replace("af 0", "ss 10 20 3"), "line 4: the step"},
      // A screenshot writes wherever it is told; no recording holds one, nor an expectation.
      {"a screenshot", replace("af 0", "c screenshot /tmp/elsewhere.png"), "line 4: the command 'screenshot' is not one a recording holds"},
      {"an expectation", replace("af 0", "c  expect file prefs.json"), "the command 'expect' is not one"},
      {"a huge frame", replace("f 0.016666666666666666 10", "f 1e300 10"), "frame length"},
      {"a NaN frame", replace("f 0.016666666666666666 10", "f nan 10"), "frame length"},
      {"a NUL byte", replace("af 0", std::string("af\0 0", 5)), "NUL"},
      {"after the end", [](std::string s) { return s + "f 0.1\n"; }, "more after the end record"},
      {"a bad header", replace("\"seed\":99", "\"seed\":-1"), "seed"},
      {"a deep header", replace("\"host\":\"window\"", "\"host\":[[[[[[[[1]]]]]]]]"), "header"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that a message left by an earlier case cannot satisfy this one.
    std::string why;
    EXPECT_FALSE(ParseReplay(c.damage(good), &why));
    EXPECT_THAT(why, HasSubstr(c.reason));
  }
  std::string why;
  // The undamaged bytes must still parse; otherwise the refusals above would prove nothing about
  // the damage.
  EXPECT_TRUE(ParseReplay(good, &why)) << why;
}

// --- A recorded drive played again -------------------------------------------------

// The headless host as farmhaul runs it: a scenario script, --record.
struct Recording {
  std::filesystem::path file;
  uint64_t digest = 0;
};

// Runs a script in a headless engine with recording on, and returns the file with the digest
// computed here from the live engine. PlayInProcess builds its engine in the same way, so a change
// to the set-up of one usually belongs in the other.
Recording RecordScript(const std::filesystem::path& dir, const std::string& script) {
  Options opt;
  opt.headless = true;
  opt.quiet = true;
  opt.seed = 4242;
  opt.dataDir = dir / "data";
  opt.record = dir / "run.fhr";
  opt.script = dir / "drive.fhs";
  eng::ResetProcessState();
  auto engine = std::make_unique<eng::Engine>(MakeEngineConfig(opt));
  SetUpGame(*engine, opt);
  // The lambdas hold the unique_ptr by reference and dereference it on each call, so they follow
  // it to whichever engine it owns after RelaunchGame. A plain Engine reference kept here could be
  // left dangling.
  ScriptRunner runner(*engine, [&](double dt) {
    engine->Frame(dt);
    // Waiting after each frame keeps the speed of the disk from deciding in which frame a prefs
    // write is done.
    engine->prefs().WaitForWrites();
  });
  runner.SetQuiet(true);
  AddScriptCommands(runner, *engine);
  runner.SetRelaunch([&]() -> eng::Engine& { return RelaunchGame(engine, opt); });
  EXPECT_TRUE(runner.RunText(script, "drive.fhs")) << runner.lastError();
  // The order matters: the quit comes first so that its effects are part of the state, pending
  // writes are then waited for, and the digest is taken while the engine still exists. Only after
  // Finish is the engine destroyed and the process state reset.
  engine->app().NotifyQuit();
  Recording r;
  r.file = opt.record;
  engine->prefs().WaitForWrites();
  r.digest = ComputeDigest(*engine).hash;
  EXPECT_TRUE(Recorder::Finish(*engine));
  engine.reset();
  eng::ResetProcessState();
  return r;
}

// Plays a replay in a new engine, with seed and scene taken from its header. The data directory
// must hold no files, because PrepareReplayData refuses one that does; each call therefore needs a
// directory of its own.
PlayResult PlayInProcess(const Replay& replay, const std::filesystem::path& dataDir) {
  Options opt;
  opt.headless = true;
  opt.quiet = true;
  opt.seed = replay.header.seed;
  opt.scene = replay.header.scene;
  opt.dataDir = dataDir;
  std::string why;
  // Comes before the engine is made, as the engine is configured with this same directory.
  EXPECT_TRUE(PrepareReplayData(dataDir, replay.header, &why)) << why;
  eng::ResetProcessState();
  auto engine = std::make_unique<eng::Engine>(MakeEngineConfig(opt));
  SetUpGame(*engine, opt);
  PlayHost host;
  // A function rather than a reference, since a relaunch in the middle of the replay can change
  // which engine the pointer owns.
  host.engine = [&]() -> eng::Engine& { return *engine; };
  host.frame = [&](double dt) {
    engine->Frame(dt);
    engine->prefs().WaitForWrites();
  };
  host.relaunch = [&]() -> eng::Engine& { return RelaunchGame(engine, opt); };
  Player player(replay, host);
  player.Prepare(*engine);
  EXPECT_TRUE(player.LoadStart(*engine));
  PlayResult result = player.Play();
  engine.reset();
  eng::ResetProcessState();
  return result;
}

// Mixes driving with a pause, a resume and a loss of focus. The 0.4 in the second drive is the
// steering ChangedInputFoundAtCheck looks for between 0.39 and 0.41, so it has to change together
// with that test.
constexpr const char* kDrive = R"(set pref int SceneValue 0
set pref int Tutorial 1
load FarmingForest
wait 0.6
call GameManager.ObjectiveClose
drive 1 0 3
drive 1 0.4 1.5
drive 0.6 -0.3 2
brake 1
call GameManager.Pause
wait 1
call GameManager.Resume
drive 1 0 8
app focus lost
app focus gained
wait 2
)";

// The second play shows whether anything from the first survives the reset between them: both
// start from the same replay, so their digest texts must be equal.
TEST(Replay, DriveReachesDigestTwiceInOneProcess) {
  TempDir dir;
  const Recording rec = RecordScript(dir.path(), kDrive);
  std::string why;
  const auto replay = ReadReplayFile(rec.file, &why);
  ASSERT_TRUE(replay) << why;
  EXPECT_EQ(replay->digest, rec.digest);
  const PlayResult first = PlayInProcess(*replay, dir.path() / "play1");
  const PlayResult second = PlayInProcess(*replay, dir.path() / "play2");
  EXPECT_TRUE(first.matches) << first.digest.text;
  // The message is evaluated only when the check fails, that is, when there is a first divergence
  // to print.
  EXPECT_TRUE(first.divergences.empty()) << first.divergences.front();
  EXPECT_EQ(first.digest.text, second.digest.text);
  EXPECT_EQ(first.frames, replay->frames);
  EXPECT_THAT(first.digest.text, HasSubstr("scene FarmingForest"));
  EXPECT_THAT(first.digest.text, HasSubstr("vehicle Tractor at"));
}

// The restart in the middle of the script goes through the relaunch function while recording and
// again while playing. The scene is loaded a second time after it, and the drive that follows must
// still end at the recorded digest.
TEST(Replay, AppRestartIsReplayed) {
  TempDir dir;
  const Recording rec = RecordScript(dir.path(), R"(set pref int SceneValue 0
set pref int Tutorial 1
load FarmingForest
wait 0.6
call GameManager.ObjectiveClose
drive 1 0 2
wait 1
app restart
load FarmingForest
wait 0.6
call GameManager.ObjectiveClose
drive 1 0.2 2
)");
  std::string why;
  const auto replay = ReadReplayFile(rec.file, &why);
  ASSERT_TRUE(replay) << why;
  const PlayResult played = PlayInProcess(*replay, dir.path() / "play");
  EXPECT_TRUE(played.matches) << played.digest.text;
  EXPECT_TRUE(played.divergences.empty()) << played.divergences.front();
}

// Alters the replay in memory after it has been parsed, so the file's checksum cannot catch the
// change; only the comparison during play can.
TEST(Replay, ChangedInputFoundAtCheck) {
  TempDir dir;
  const Recording rec = RecordScript(dir.path(), kDrive);
  std::string why;
  auto replay = ReadReplayFile(rec.file, &why);
  ASSERT_TRUE(replay) << why;
  // Steer the other way in the second drive (the recorded inputs hold the
  // steering the command set).
  int changed = 0;
  for (Record& r : replay->records) {
    // A range, because 0.4 has no exact float value and an equality test would depend on how it
    // was rounded.
    if (r.kind == RecordKind::Axes && r.axes.steer > 0.39f && r.axes.steer < 0.41f) {
      r.axes.steer = -0.4f;
      ++changed;
    }
  }
  // Without this, a script that no longer steers by 0.4 would leave the replay unchanged and the
  // failure below would point at the player.
  ASSERT_GT(changed, 0);
  const PlayResult played = PlayInProcess(*replay, dir.path() / "play");
  EXPECT_FALSE(played.matches);
  ASSERT_FALSE(played.divergences.empty());
  EXPECT_THAT(played.divergences.front(), HasSubstr("differs from the recording's after frame"));
}

// A directory that already holds a file must be refused, and the file must keep its bytes.
TEST(Replay, SavesNotWrittenOver) {
  TempDir dir;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // directory is examined.
  std::ofstream(dir.path() / "prefs.json") << "{}";
  std::string why;
  EXPECT_FALSE(PrepareReplayData(dir.path(), Header{}, &why));
  EXPECT_THAT(why, HasSubstr("not empty"));
  EXPECT_EQ(Bytes(dir.path() / "prefs.json"), "{}");
}

}  // namespace
}  // namespace app::replay
