// The front end's figures beside the floor of the machine, in one command.
//
// Each figure is measured as pairs of runs, the game and its floor program one right
// after the other (the order swapped every other pair), so the load of a shared
// machine falls on both alike; a figure is the median over the pairs, and its ratio
// the median of the pairs' ratios.
//
//   start-up   process start to the first frame with content, offscreen and in a
//              window: `farmhaul` (the splash) against `frontend_floor startup`;
//   exit       SIGTERM (what closing the window sends) to the process gone, same runs;
//   frames     each gameplay scene while the tractor drives, and the splash: the
//              frame with anti-aliasing against the floor's 4x MSAA frame of the same
//              pixel count and draw count (ground + UI quads), against the floor with
//              the game's own anti-aliasing, and both without;
//   memory     peak resident memory after 20 s of driving the busiest level, opened
//              at once and on a player's path (splash, menu, level), offscreen and
//              in a window, against the floor's.
//
// Windowed figures need an X server: with no DISPLAY the bench starts its own Xvfb.
// Prints a table and BENCH lines:  BENCH <figure> game <g> floor <f> ratio <r> <unit>
//
//   frontend_bench [--pairs N] [--frames N] [--only startup,frames,memory]
//                  [--scenes A,B] [--play-seconds S] [--game-aa fxaa|msaa4|none]
//                  [--farmhaul PATH] [--probe PATH] [--floor PATH]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::vector<std::string> Split(std::string_view list) {
  std::vector<std::string> out;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (comma != 0) out.emplace_back(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  return out;
}

// --- Child processes -------------------------------------------------------------

struct Child {
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;  // added to (or replacing in) ours
  // When a line of stderr contains this, the time is taken and the child is sent
  // SIGTERM; the exit time runs from there to the process gone.
  std::string readyMarker;
  double timeoutSeconds = 120;
};

struct Outcome {
  bool ok = false;  // exited with status 0 (or by our SIGTERM after the marker)
  double readyMs = -1, exitMs = -1;
  double maxRssMiB = 0;
  std::string out, err;
  std::string readyLine;
};

std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string_view kv = *e;
    const std::string key(kv.substr(0, kv.find('=')));
    if (!extra.count(key)) out.emplace_back(kv);
  }
  for (const auto& [k, v] : extra) {
    if (!v.empty()) out.push_back(k + "=" + v);
  }
  return out;
}

Outcome Run(const Child& c) {
  Outcome o;
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return o;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&fa, errPipe[1], STDERR_FILENO);
  std::vector<std::string> args = c.argv, envs = Environment(c.env);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const auto t0 = Clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    o.err = "cannot start " + c.argv[0];
    return o;
  }
  std::optional<Clock::time_point> termSent;
  std::string errLine;
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    const int n = poll(fds, 2, 200);
    if (MsSince(t0) > c.timeoutSeconds * 1000 && !termSent) {
      kill(pid, SIGKILL);
      o.err += "\n(timed out)";
      termSent = Clock::now();
    }
    if (n <= 0) continue;
    char buf[4096];
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      const ssize_t r = read(outPipe[0], buf, sizeof buf);
      if (r <= 0) outOpen = false;
      else o.out.append(buf, static_cast<std::size_t>(r));
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t r = read(errPipe[0], buf, sizeof buf);
      if (r <= 0) {
        errOpen = false;
      } else {
        o.err.append(buf, static_cast<std::size_t>(r));
        errLine.append(buf, static_cast<std::size_t>(r));
        std::size_t nl;
        while ((nl = errLine.find('\n')) != std::string::npos) {
          const std::string line = errLine.substr(0, nl);
          errLine.erase(0, nl + 1);
          if (!c.readyMarker.empty() && o.readyMs < 0 && line.find(c.readyMarker) != std::string::npos) {
            o.readyMs = MsSince(t0);
            o.readyLine = line;
            kill(pid, SIGTERM);
            termSent = Clock::now();
          }
        }
      }
    }
  }
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  if (termSent && o.readyMs >= 0) o.exitMs = MsSince(*termSent);
  o.maxRssMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;
  o.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && (c.readyMarker.empty() || o.readyMs >= 0);
  return o;
}

// Values of "KEY value" pairs on the line of `out` that starts with `prefix`.
std::map<std::string, double> Fields(const std::string& out, const std::string& prefix) {
  std::map<std::string, double> f;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream words(line.substr(prefix.size()));
    std::string key, value;
    while (words >> key >> value) f[key] = std::atof(value.c_str());
  }
  return f;
}

// --- An X server for the windowed figures ------------------------------------------

class Xvfb {
 public:
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The display to use: ours if we had to start one, or none.
  std::string Display() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return d;
    if (started_) return display_;
    started_ = true;
    int fds[2];
    if (pipe(fds) != 0) return "";
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
    if (!fs::exists(args[0])) return "";
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
    return display_;
  }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
  std::string display_;
};

// --- Figures ------------------------------------------------------------------------

struct Figure {
  std::string name, unit;
  std::vector<double> game, floor, ratio;
  std::string note;
};

std::vector<Figure> gFigures;

Figure& FigureNamed(const std::string& name, const std::string& unit) {
  for (Figure& f : gFigures) {
    if (f.name == name) return f;
  }
  gFigures.push_back(Figure{name, unit, {}, {}, {}, {}});
  return gFigures.back();
}

void Add(const std::string& name, const std::string& unit, double game, double floor) {
  Figure& f = FigureNamed(name, unit);
  f.game.push_back(game);
  f.floor.push_back(floor);
  if (floor > 0) f.ratio.push_back(game / floor);
}

struct Config {
  int pairs = 5, frames = 100;
  double playSeconds = 20;
  std::string farmhaul = FARMHAUL_PATH, probe = PROBE_PATH, floorProgram = FLOOR_PATH;
  std::string gameAa = "msaa4";  // what the game draws by default
  std::vector<std::string> only{"startup", "frames", "memory"};
  // "FarmingForest.snow": the forest level in the snow, the most the weathers draw.
  std::vector<std::string> scenes{"FarmingForest", "FarmingForest.snow", "OpenWorldFarmingForest",
                                  "DesertOpenWorldFarmingForest", "MainMenu", "Splash"};
  fs::path temp;
};

bool Wanted(const Config& c, std::string_view what) {
  return std::find(c.only.begin(), c.only.end(), what) != c.only.end();
}

// Runs a pair, game first on even pairs and floor first on odd ones.
void Pair(int index, const std::function<void()>& game, const std::function<void()>& floor) {
  if (index % 2 == 0) {
    game();
    floor();
  } else {
    floor();
    game();
  }
}

void Report(const Outcome& o, const char* what) {
  if (o.ok) return;
  std::fprintf(stderr, "frontend_bench: %s failed\n%s\n", what, o.err.substr(o.err.size() > 2000 ? o.err.size() - 2000 : 0).c_str());
}

// The game and its floor as one pair: both offscreen, or both on the virtual
// display. False when either run failed (its error is printed).
bool RunPair(int index, Child game, Child floor, const std::string& display, const char* gameWhat,
             const char* floorWhat, Outcome& g, Outcome& f) {
  if (display.empty()) {
    game.argv.push_back("--offscreen");
    floor.argv.push_back("--offscreen");
  } else {
    game.env["DISPLAY"] = floor.env["DISPLAY"] = display;
  }
  Pair(index, [&] { g = Run(game); }, [&] { f = Run(floor); });
  Report(g, gameWhat);
  Report(f, floorWhat);
  return g.ok && f.ok;
}

void Startup(const Config& c, Xvfb& x) {
  for (const bool windowed : {false, true}) {
    const std::string display = windowed ? x.Display() : "";
    if (windowed && display.empty()) {
      std::printf("(windowed start-up skipped: no display and no Xvfb)\n");
      continue;
    }
    const std::string mode = windowed ? "windowed" : "offscreen";
    std::vector<std::string> lines;
    for (int i = 0; i < c.pairs; ++i) {
      const fs::path data = c.temp / ("startup_" + std::to_string(i));
      fs::remove_all(data);
      Child game{{c.farmhaul, "--data", data.string(), "--seconds", "600"}, {}, "first content frame", 60};
      Child floor{{c.floorProgram, "startup"}, {}, "floor: first content frame", 60};
      Outcome g, f;
      if (!RunPair(i, game, floor, display, "the game's start-up run", "the floor's start-up run", g, f)) continue;
      Add("startup." + mode + ".first_content_frame", "ms", g.readyMs, f.readyMs);
      Add("exit." + mode + ".request_to_gone", "ms", g.exitMs, f.exitMs);
      lines.push_back(g.readyLine);
    }
    if (!lines.empty()) FigureNamed("startup." + mode + ".first_content_frame", "ms").note = lines[lines.size() / 2];
  }
}

void Frames(const Config& c) {
  for (const std::string& scene : c.scenes) {
    const bool splash = scene == "Splash";
    // The floor is given the draw counts of the game's first run; the scenes are
    // seeded, so every run draws alike.
    std::map<std::string, double> stats;
    for (int i = 0; i < c.pairs; ++i) {
      Child probe{{c.probe, "frames", "--scene", scene, "--frames", std::to_string(c.frames), "--aa", c.gameAa + ",none"},
                  {}, "", 300};
      auto stat = [&](const char* k) { return std::to_string(static_cast<long long>(stats.count(k) ? stats.at(k) : 0)); };
      Outcome g, f;
      auto game = [&] {
        g = Run(probe);
        Report(g, ("the game's frames in " + scene).c_str());
        if (g.ok && stats.empty()) stats = Fields(g.out, "PROBE stats ");
      };
      auto floor = [&] {
        if (stats.empty()) return;
        f = Run(Child{{c.floorProgram, "frames", "--offscreen", "--frames", std::to_string(c.frames), "--mesh-draws",
                       stat("mesh_draws"), "--ui-draws", stat("ui_draws"), "--ui-quads", stat("ui_quads"),
                       "--ui-pixels", stat("ui_pixels"), "--aa", "msaa4,none,fxaa"},
                      {}, "", 300});
        Report(f, "the floor's frames");
      };
      if (stats.empty()) {
        game();
        floor();
      } else {
        Pair(i, game, floor);
      }
      if (!g.ok || !f.ok) continue;
      const auto gAa = Fields(g.out, "PROBE " + c.gameAa + " "), gNone = Fields(g.out, "PROBE none ");
      const auto fMsaa = Fields(f.out, "FLOOR msaa4 "), fNone = Fields(f.out, "FLOOR none ");
      const auto fSame = Fields(f.out, "FLOOR " + c.gameAa + " ");
      const std::string base = "frame." + scene + ".";
      if (!splash) {
        Add(base + "aa_vs_floor_msaa4", "ms", gAa.at("frame_ms"), fMsaa.at("frame_ms"));
        Add(base + "aa_vs_floor_same_aa", "ms", gAa.at("frame_ms"), fSame.at("frame_ms"));
      }
      Add(base + "no_aa", "ms", gNone.at("frame_ms"), fNone.at("frame_ms"));
      Add(base + "no_aa_cpu", "ms", gNone.at("cpu_ms"), fNone.at("cpu_ms"));
      const auto mine = Fields(g.out, "PROBE stats ");
      FigureNamed(base + "no_aa", "ms").note =
          "draws " + stat("mesh_draws") + " + " + stat("ui_draws") + " UI, " + stat("ui_quads") + " UI quads over " +
          stat("ui_pixels") + " px, " + stat("triangles") + " triangles, " +
          std::to_string(mine.count("allocations_per_frame") ? mine.at("allocations_per_frame") : -1.0) +
          " allocations a frame";
    }
  }
}

void Memory(const Config& c, Xvfb& x) {
  // The busiest level opened at once, and a player's path to it: the splash, the
  // menu, then the level.
  const fs::path drive = c.temp / "drive.fhs", path = c.temp / "path.fhs";
  {
    std::ofstream s(drive);
    s << "load FarmingForest\nwait 1\ndrive 1 0.1 " << c.playSeconds << "\n";
    std::ofstream p(path);
    p << "load 0\nwait 5\nexpect scene MainMenu\nset pref int SceneValue 0\nload FarmingForest\nwait 1\ndrive 1 0.1 "
      << c.playSeconds << "\n";
  }
  for (const auto& [script, figure] : {std::pair{drive, "peak_after_drive"}, {path, "peak_from_splash"}}) {
    for (const bool windowed : {false, true}) {
      const std::string display = windowed ? x.Display() : "";
      if (windowed && display.empty()) continue;
      const std::string mode = windowed ? "windowed" : "offscreen";
      for (int i = 0; i < c.pairs; ++i) {
        const fs::path data = c.temp / ("memory_" + std::to_string(i));
        fs::remove_all(data);
        Child game{{c.farmhaul, "--quiet", "--data", data.string(), "--script", script.string()}, {}, "", 600};
        Child floor{{c.floorProgram, "frames", "--frames", "120", "--mesh-draws", "30", "--ui-draws", "10", "--ui-quads",
                     "400", "--ui-pixels", "300000", "--aa", c.gameAa},
                    {}, "", 300};
        Outcome g, f;
        if (!RunPair(i, game, floor, display, "the game's drive", "the floor's frames", g, f)) continue;
        Add("memory." + mode + "." + figure, "MiB", g.maxRssMiB, f.maxRssMiB);
      }
    }
  }
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, cc;
  in >> a >> b >> cc;
  return a + " " + b + " " + cc;
}

}  // namespace

int main(int argc, char** argv) {
  Config c;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view a = argv[i];
    const char* v = argv[i + 1];
    if (a == "--pairs") c.pairs = std::max(1, std::atoi(v));
    else if (a == "--frames") c.frames = std::max(10, std::atoi(v));
    else if (a == "--only") c.only = Split(v);
    else if (a == "--scenes") c.scenes = Split(v);
    else if (a == "--play-seconds") c.playSeconds = std::max(1.0, std::atof(v));
    else if (a == "--game-aa") c.gameAa = v;
    else if (a == "--farmhaul") c.farmhaul = v;
    else if (a == "--probe") c.probe = v;
    else if (a == "--floor") c.floorProgram = v;
    else {
      std::fprintf(stderr, "frontend_bench: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  c.temp = fs::temp_directory_path() / ("fh_frontend_bench_" + std::to_string(getpid()));
  fs::create_directories(c.temp);
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("frontend_bench: %d pairs, load average %s, LP_NUM_THREADS=%s\n", c.pairs, LoadAverage().c_str(),
              threads ? threads : "(unset)");
  std::fflush(stdout);
  {
    Xvfb x;
    if (Wanted(c, "startup")) Startup(c, x);
    if (Wanted(c, "frames")) Frames(c);
    if (Wanted(c, "memory")) Memory(c, x);
  }
  std::printf("\n%-52s %10s %10s %7s  (median of pairs)\n", "figure", "game", "floor", "ratio");
  for (const Figure& f : gFigures) {
    std::printf("%-52s %10.2f %10.2f %6.2fx  %s, %zu pairs\n", f.name.c_str(), Median(f.game), Median(f.floor),
                Median(f.ratio), f.unit.c_str(), f.game.size());
    if (!f.note.empty()) std::printf("    %s\n", f.note.c_str());
  }
  for (const Figure& f : gFigures) {
    std::printf("BENCH %s game %.3f floor %.3f ratio %.3f %s\n", f.name.c_str(), Median(f.game), Median(f.floor),
                Median(f.ratio), f.unit.c_str());
  }
  std::printf("load average at the end %s\n", LoadAverage().c_str());
  fs::remove_all(c.temp);
  return 0;
}
