/*
 * Turns the command line into Options, and Options into the engine's configuration. ParseOptions
 * works in two steps: the loop reads argv from left to right and checks each value by itself, then
 * the tests after it check combinations, so the order of the flags does not matter there. The
 * first problem ends it with a message in *error, and fields set until then keep their values.
 * MakeEngineConfig takes the finished Options, settles the data folder, with DefaultDataDir as the
 * fallback, and sets up logging.
 */
#include "app/options.h"

#include "app/runner/numbers.h"

#include <cstdlib>
#include <limits>
#include <string_view>

namespace app {

namespace {
// One day, 24 * 60 * 60. It bounds --seconds, --after and the interval of --screenshot-every. At
// 60 frames a second it comes to 5184000 frames, which a 32-bit count holds.
constexpr double kMaxRunSeconds = 86400;
}  // namespace

const char* Usage() {
  return "usage: farmhaul [--headless | --offscreen] [--script FILE] [--data DIR] [--seed N]\n"
         "                [--scene NAME] [--seconds S] [--screenshot FILE.png --after SECONDS] [--quiet]\n"
         "                [--realtime] [--record FILE | --replay FILE [--screenshot-every S DIR]]\n"
         "  --headless   no window, GL or audio device; fixed frames of 1/60 s as fast as possible\n"
         "  --offscreen  render without a display (for screenshots in CI)\n"
         "  --script     play a scenario script; exit 1 when an expectation fails\n"
         "  --data       folder of the preference store and logs (default: the user's data folder)\n"
         "  --seed       fixes every random choice\n"
         "  --scene      start in this scene instead of the splash\n"
         "  --realtime   headless: keep to 60 frames a second of wall time, as a player's game does\n"
         "  --record     write a replay of this run (window, offscreen or headless; docs/replays.md)\n"
         "  --replay     play a replay headless (prints the digest of its end) or offscreen\n"
         "  --screenshot-every  with --offscreen --replay: a picture every S seconds into DIR\n";
}

// `error` must point to a string, as the failing paths write through it. A flag given twice keeps
// the later value, and --help only sets its field: the rest of the line is still parsed and can
// still fail.
bool ParseOptions(int argc, char** argv, Options& out, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Takes the argument after the current one and moves `i` onto it, so the loop goes on behind
    // the value. The value's form is not looked at: in `--script --quiet`, `--quiet` becomes the
    // script's name.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        *error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--offscreen") {
      out.offscreen = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--quiet") {
      out.quiet = true;
    } else if (a == "--realtime") {
      out.realtime = true;
    } else if (a == "--script") {
      const char* v = value("--script");
      if (!v) return false;
      out.script = v;
    } else if (a == "--data") {
      const char* v = value("--data");
      if (!v) return false;
      out.dataDir = v;
    } else if (a == "--scene") {
      const char* v = value("--scene");
      if (!v) return false;
      out.scene = v;
    } else if (a == "--seed" || a == "--seconds" || a == "--after") {
      // argv[i] is read before the lambda moves `i`, so the message names the flag. `a` still
      // views the flag's text afterwards, and the tests below depend on that.
      const char* v = value(argv[i]);
      if (!v) return false;
      std::string why;
      if (a == "--seed") {
        // The limit is the signed 64-bit maximum, so the cast to uint64_t keeps the value; a
        // negative seed is refused.
        const auto seed = ParseWhole(v, 0, std::numeric_limits<long long>::max(), &why);
        if (!seed) {
          *error = "--seed: " + why;
          return false;
        }
        out.seed = static_cast<uint64_t>(*seed);
      } else {
        // A run or a screenshot delay longer than a day is a typo, and past it the
        // frame count would overflow.
        const auto d = ParseDecimal(v, 0, kMaxRunSeconds, &why);
        if (!d) {
          *error = std::string(a) + ": " + why;
          return false;
        }
        (a == "--seconds" ? out.seconds : out.screenshotAfter) = *d;
      }
    } else if (a == "--record" || a == "--replay") {
      const char* v = value(argv[i]);
      if (!v) return false;
      (a == "--record" ? out.record : out.replay) = v;
    } else if (a == "--screenshot-every") {
      // Two arguments must follow. With only one left, i = 1 and argc = 3, 1 + 2 >= 3 holds and
      // the line is refused.
      if (i + 2 >= argc) {
        *error = "--screenshot-every needs SECONDS and a folder";
        return false;
      }
      std::string why;
      // The lower bound lies above zero, so that screenshotEvery > 0 can mean further down that
      // the flag was given.
      const auto every = ParseDecimal(argv[++i], 0.001, kMaxRunSeconds, &why);
      if (!every) {
        *error = "--screenshot-every: " + why;
        return false;
      }
      out.screenshotEvery = *every;
      out.screenshotDir = argv[++i];
    } else if (a == "--screenshot") {
      const char* v = value("--screenshot");
      if (!v) return false;
      out.screenshot = v;
    } else {
      *error = "unknown option '" + std::string(a) + "'";
      return false;
    }
  }
  if (out.realtime && !out.headless) {
    *error = "--realtime goes with --headless";
    return false;
  }
  if (!out.replay.empty()) {
    if (!out.headless && !out.offscreen) {
      *error = "--replay plays with --headless or --offscreen";
      return false;
    }
    if (!out.script.empty() || !out.record.empty() || !out.scene.empty() || out.realtime) {
      *error = "--replay plays the recording alone: no --script, --record, --scene or --realtime with it";
      return false;
    }
  }
  if (out.screenshotEvery > 0 && (out.replay.empty() || !out.offscreen)) {
    *error = "--screenshot-every goes with --offscreen --replay";
    return false;
  }
  if (out.headless && out.offscreen) {
    *error = "--headless and --offscreen exclude each other";
    return false;
  }
  return true;
}

std::filesystem::path DefaultDataDir() {
  // A variable that is set but empty counts as unset, here and for HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "farmhaul";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "farmhaul";
  }
  return std::filesystem::current_path() / "farmhaul-data";
}

eng::EngineConfig MakeEngineConfig(const Options& opt) {
  eng::EngineConfig cfg;
  cfg.dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
  std::error_code ec;
  // This overload reports failure through `ec` and not by an exception; a folder that already
  // exists is no failure.
  std::filesystem::create_directories(cfg.dataDir, ec);
  // The store still points there: its failing writes tell the player (once, on
  // screen) that progress can't be saved, and the game goes on from memory.
  if (ec) {
    eng::LogError(eng::Cat("Cannot create the data folder ", cfg.dataDir.string(), ": ", ec.message(),
                           "; progress can't be saved"));
  }
  cfg.seed = opt.seed;
  if (opt.quiet) eng::log::SetStderrLevel(eng::LogLevel::Warning);
  if (!ec) eng::log::SetFile((cfg.dataDir / "farmhaul.log").string());
  return cfg;
}

}  // namespace app
