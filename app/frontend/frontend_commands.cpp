/*
 * Registers the script commands that drive and check the window front end. Key, mouse and pad
 * commands feed SDL with made-up input and then let the session handle its events at once, so the
 * next script line sees the result. Window and graphics commands change the real window or the
 * game's options, and the "expect" commands compare the current state with the script's words and
 * fail with what they found. Handlers check their words before acting and report bad input as a
 * failed result. The pad is the only state kept between commands.
 */
#include "app/frontend/frontend_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL2/SDL.h>

#include "app/frontend/gamepad.h"
#include "app/frontend/graphics_settings.h"
#include "app/frontend/session.h"
#include "app/frontend/window_input.h"
#include "app/frontend/window_state.h"
#include "app/gl/gl_context.h"
#include "app/gl/renderer.h"
#include "app/runner/script_runner.h"
#include "engine/render/model/graphics_options.h"

namespace app::frontend {
namespace {

std::string Lower(std::string s) {
  // The parameter is an unsigned char because tolower is undefined for negative values other than
  // EOF, which a signed char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool EndsWithPng(const std::string& name) {
  // Five characters is the shortest name with something before the extension, as in "a.png". The
  // test also keeps the substr below from starting before the string.
  if (name.size() < 5) return false;
  return Lower(name.substr(name.size() - 4)) == ".png";
}

// Events pushed now are handled now; what they cause (a window resized by going
// fullscreen) comes back as events of its own, handled by the second pass.
void Settle(Session& session) {
  session.HandleEvents();
  session.HandleEvents();
}

// --- key ---------------------------------------------------------------------------

CommandResult KeyCommand(ScriptContext& ctx, Session& session) {
  if (ctx.words.size() < 2 || ctx.words.size() > 3) return CommandResult::Fail("usage: key [alt+|ctrl+|shift+]NAME [down|up|tap]");
  std::string name = ctx.words[1];
  Uint16 mod = KMOD_NONE;
  // Strips one prefix per pass, in any order and any case: "Alt+Shift+Tab" leaves "Tab" with both
  // modifier bits set. The rest of the name keeps its own case for the error message.
  for (;;) {
    const std::string low = Lower(name);
    if (low.rfind("alt+", 0) == 0) mod |= KMOD_LALT, name = name.substr(4);
    else if (low.rfind("ctrl+", 0) == 0) mod |= KMOD_LCTRL, name = name.substr(5);
    else if (low.rfind("shift+", 0) == 0) mod |= KMOD_LSHIFT, name = name.substr(6);
    else break;
  }
  const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
  if (code == SDL_SCANCODE_UNKNOWN) return CommandResult::Fail(eng::Cat("no key called '", name, "'"));
  const std::string how = ctx.words.size() == 3 ? ctx.words[2] : "tap";
  if (how != "down" && how != "up" && how != "tap") return CommandResult::Fail(eng::Cat("'", how, "' is not down, up or tap"));
  // The modifiers travel only inside this event; no separate press of Alt, Ctrl or Shift is sent.
  // Each event is settled before the next, so a tap's press has been handled by the time its
  // release is pushed.
  auto push = [&](bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(session.context().Window());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    Settle(session);
  };
  // A tap passes both tests and so sends a press and a release, while "down" and "up" each pass
  // only one.
  if (how != "up") push(true);
  if (how != "down") push(false);
  return CommandResult::Ok();
}

CommandResult MouseCommand(ScriptContext& ctx, Session& session) {
  if (ctx.words.size() != 4 || (ctx.words[1] != "click" && ctx.words[1] != "move")) {
    return CommandResult::Fail("usage: mouse click|move X Y");
  }
  std::string error;
  const auto x = ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[2], &error);
  // The second number is parsed only if the first one was good, so the error keeps the first
  // failure and testing y alone covers both.
  const auto y = x ? ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[3], &error) : std::nullopt;
  if (!y) return CommandResult::Fail(error);
  const Uint32 window = SDL_GetWindowID(session.context().Window());
  // SDL keeps motion and button data in different union members, so each type fills only its own.
  auto push = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = window;
      e.motion.x = x->AsInt();
      e.motion.y = y->AsInt();
      e.motion.xrel = 20;  // a real move, not a nudge
    } else {
      e.button.windowID = window;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x->AsInt();
      e.button.y = y->AsInt();
    }
    SDL_PushEvent(&e);
    Settle(session);
  };
  // The pointer is moved first, so that the press arrives after the session has handled a move to
  // the same spot.
  push(SDL_MOUSEMOTION);
  if (ctx.words[1] == "click") {
    push(SDL_MOUSEBUTTONDOWN);
    push(SDL_MOUSEBUTTONUP);
  }
  return CommandResult::Ok();
}

// --- pad -----------------------------------------------------------------------------

// The script's stand-in pad: SDL's virtual joystick, mapped as a game controller,
// so its readings reach the game through SDL's controller events like a real pad's.
struct ScriptPad {
  // The index SDL gave at attach time. Indices can shift as other devices come and go, so Detach
  // looks the device up by its instance id instead.
  int deviceIndex = -1;
  SDL_Joystick* joystick = nullptr;
  // Takes the virtual device away with its owner, even if the script never detached it.
  ~ScriptPad() { Detach(); }
  bool attached() const { return joystick != nullptr; }
  // Does nothing without an open joystick, so it can be called twice. The instance id has to be
  // read before closing, because the handle is invalid afterwards, and it then finds the device's
  // present index for the detach.
  void Detach() {
    if (!joystick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }
};

// Attach comes first: detach, axis and button all fail without a pad. Each change is settled
// before the command returns.
CommandResult PadCommand(ScriptContext& ctx, Session& session, ScriptPad& pad) {
  const char* usage = "usage: pad attach|detach / pad axis NAME VALUE / pad button NAME down|up|tap";
  if (ctx.words.size() < 2) return CommandResult::Fail(usage);
  if (!session.gamepads()) {
    return CommandResult::Fail("no gamepad support (it starts after the first frame; see the log)");
  }
  const std::string& what = ctx.words[1];
  if (what == "attach") {
    if (ctx.words.size() != 2) return CommandResult::Fail(usage);
    if (pad.attached()) return CommandResult::Fail("the script's pad is already attached");
    // The device gets as many axes and buttons as SDL's controller enums have, so the enum values
    // found by name below can be used directly as joystick axis and button numbers. It has no
    // hats.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return CommandResult::Fail(eng::Cat("SDL cannot attach a virtual pad: ", SDL_GetError()));
    pad.deviceIndex = index;
    pad.joystick = SDL_JoystickOpen(index);
    if (!pad.joystick) return CommandResult::Fail(eng::Cat("SDL cannot open the virtual pad: ", SDL_GetError()));
    // Gives the session the chance to handle SDL's device events before the script goes on to move
    // an axis.
    Settle(session);
    return CommandResult::Ok();
  }
  if (what == "detach") {
    if (!pad.attached()) return CommandResult::Fail("no pad is attached");
    pad.Detach();
    Settle(session);
    return CommandResult::Ok();
  }
  if (!pad.attached()) return CommandResult::Fail("no pad is attached (pad attach)");
  if (what == "axis") {
    if (ctx.words.size() != 4) return CommandResult::Fail(usage);
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(ctx.words[2].c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return CommandResult::Fail(eng::Cat("no pad axis called '", ctx.words[2], "'"));
    std::string error;
    const auto v = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[3], &error);
    if (!v) return CommandResult::Fail(error);
    // Triggers rest at 0 and go one way, so they take 0 to 1, while sticks take -1 to 1.
    const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    const float x = v->AsFloat();
    if (x < (trigger ? 0.f : -1.f) || x > 1.f) {
      return CommandResult::Fail(eng::Cat(ctx.words[2], " takes ", trigger ? "0" : "-1", " to 1, not ", ctx.words[3]));
    }
    // A trigger's controller reading spans the joystick's whole range, from -32768 up.
    const double raw = trigger ? -32768.0 + static_cast<double>(x) * 65535.0 : static_cast<double>(x) * 32767.0;
    // A trigger at 0 gives -32768, at 0.5 gives -1 after rounding and at 1 gives 32767. A stick at
    // -1 gives -32767, the mirror of its other end. The clamp keeps the value within a Sint16
    // before the cast.
    SDL_JoystickSetVirtualAxis(pad.joystick, axis, static_cast<Sint16>(std::clamp(std::lround(raw), -32768L, 32767L)));
    Settle(session);
    return CommandResult::Ok();
  }
  if (what == "button") {
    if (ctx.words.size() < 3 || ctx.words.size() > 4) return CommandResult::Fail(usage);
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(ctx.words[2].c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) {
      return CommandResult::Fail(eng::Cat("no pad button called '", ctx.words[2], "'"));
    }
    const std::string how = ctx.words.size() == 4 ? ctx.words[3] : "tap";
    if (how != "down" && how != "up" && how != "tap") return CommandResult::Fail(eng::Cat("'", how, "' is not down, up or tap"));
    // Settling after each change lets the session see a tap's press before the release overwrites
    // it.
    auto set = [&](bool down) {
      SDL_JoystickSetVirtualButton(pad.joystick, button, down ? 1 : 0);
      Settle(session);
    };
    if (how != "up") set(true);
    if (how != "down") set(false);
    return CommandResult::Ok();
  }
  return CommandResult::Fail(usage);
}

// --- window --------------------------------------------------------------------------

std::optional<int> WholeNumber(ScriptContext& ctx, const std::string& text, int min, int max, std::string* error) {
  const auto v = ctx.runner.ParseArgument(eng::ValueKind::Int, text, error);
  if (!v) return std::nullopt;
  const int i = v->AsInt();
  if (i < min || i > max) {
    *error = eng::Cat(text, " is outside ", min, " to ", max);
    return std::nullopt;
  }
  return i;
}

CommandResult WindowCommand(ScriptContext& ctx, Session& session) {
  const char* usage = "usage: window size W H / window move X Y / window fullscreen on|off";
  if (ctx.words.size() < 3) return CommandResult::Fail(usage);
  SDL_Window* w = session.context().Window();
  std::string error;
  if (ctx.words[1] == "fullscreen" && ctx.words.size() == 3) {
    if (ctx.words[2] != "on" && ctx.words[2] != "off") return CommandResult::Fail(usage);
    // Goes through the window state and not straight to SDL, so that the remembered state changes
    // too; ExpectWindow fails when the two disagree.
    session.windowState().SetFullscreen(ctx.words[2] == "on");
    Settle(session);
    return CommandResult::Ok();
  }
  if (ctx.words.size() != 4) return CommandResult::Fail(usage);
  if (ctx.words[1] == "size") {
    const auto x = WholeNumber(ctx, ctx.words[2], 1, 16384, &error);
    const auto y = x ? WholeNumber(ctx, ctx.words[3], 1, 16384, &error) : std::nullopt;
    if (!y) return CommandResult::Fail(error);
    SDL_SetWindowSize(w, *x, *y);
  } else if (ctx.words[1] == "move") {
    // Negative positions are allowed, since a display can lie to the left of or above the main
    // one.
    const auto x = WholeNumber(ctx, ctx.words[2], -100000, 100000, &error);
    const auto y = x ? WholeNumber(ctx, ctx.words[3], -100000, 100000, &error) : std::nullopt;
    if (!y) return CommandResult::Fail(error);
    SDL_SetWindowPosition(w, *x, *y);
  } else {
    return CommandResult::Fail(usage);
  }
  Settle(session);
  return CommandResult::Ok();
}

CommandResult ExpectWindow(ScriptContext& ctx, Session& session) {
  const char* usage = "usage: expect window fullscreen|windowed / expect window size|drawable|position X Y";
  SDL_Window* w = session.context().Window();
  if (ctx.words.size() == 3 && (ctx.words[2] == "fullscreen" || ctx.words[2] == "windowed")) {
    // SDL's desktop fullscreen flag includes this bit, so the test covers both kinds of
    // fullscreen.
    const bool fs = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    // Checked before the script's own expectation, so a mismatch between SDL and the remembered
    // state fails whichever word was given.
    if (fs != session.windowState().fullscreen()) return CommandResult::Fail("the window and its remembered state disagree");
    if (fs != (ctx.words[2] == "fullscreen")) return CommandResult::Fail(fs ? "found fullscreen" : "found windowed");
    return CommandResult::Ok();
  }
  if (ctx.words.size() != 5) return CommandResult::Fail(usage);
  std::string error;
  const auto ex = WholeNumber(ctx, ctx.words[3], -100000, 100000, &error);
  const auto ey = ex ? WholeNumber(ctx, ctx.words[4], -100000, 100000, &error) : std::nullopt;
  if (!ey) return CommandResult::Fail(error);
  int x = 0, y = 0;
  // Size is in window units and drawable in pixels, and the two can differ on a high-density
  // display.
  if (ctx.words[2] == "size") SDL_GetWindowSize(w, &x, &y);
  else if (ctx.words[2] == "drawable") SDL_GL_GetDrawableSize(w, &x, &y);
  else if (ctx.words[2] == "position") SDL_GetWindowPosition(w, &x, &y);
  else return CommandResult::Fail(usage);
  if (x != *ex || y != *ey) return CommandResult::Fail(eng::Cat("found ", x, " ", y));
  return CommandResult::Ok();
}

// --- graphics ------------------------------------------------------------------------

CommandResult GraphicsCommand(ScriptContext& ctx, Session& session, bool expect) {
  const char* usage = expect ? "usage: expect graphics aa off|fxaa|2|4 / expect graphics scale N / expect graphics vsync on|off"
                             : "usage: graphics aa off|fxaa|2|4 / graphics scale N / graphics vsync on|off";
  const std::size_t at = expect ? 2 : 1;
  if (ctx.words.size() != at + 2) return CommandResult::Fail(usage);
  eng::GraphicsOptions* options = eng::GraphicsOptions::Find(session.engine());
  if (!options) return CommandResult::Fail("the game has no graphics options");
  const std::string& what = ctx.words[at];
  const std::string& value = ctx.words[at + 1];
  // A copy of the current options, so that changing one field carries the others over unchanged.
  eng::GraphicsQuality q = options->quality();
  if (what == "aa") {
    // Stays at -1 when no accepted spelling matches, which the test below turns into an error.
    int samples = -1;
    if (value == "off" || value == "0") samples = 0;
    else if (value == "fxaa" || value == "FXAA") samples = eng::kFxaa;
    else if (value == "2" || value == "2x") samples = 2;
    else if (value == "4" || value == "4x") samples = 4;
    if (samples < 0) return CommandResult::Fail(eng::Cat("anti-aliasing is off, fxaa, 2 or 4, not '", value, "'"));
    if (expect) {
      if (q.antiAliasing != samples) return CommandResult::Fail(eng::Cat("found ", eng::AntiAliasingName(q.antiAliasing)));
      // The option alone is not enough: the session must hold the same settings too. That
      // comparison is skipped while the session is tuning graphics.
      if (!session.tuningGraphics() && session.graphics() != q) return CommandResult::Fail("the renderer was not given it");
      return CommandResult::Ok();
    }
    q.antiAliasing = samples;
  } else if (what == "scale") {
    std::string error;
    // Setting is held to the allowed range. Expecting takes 0 to 1000, so a wrong value is
    // reported as "found" with the real one and not as out of range.
    const auto pct = WholeNumber(ctx, value, expect ? 0 : eng::kMinResolutionScale, expect ? 1000 : eng::kMaxResolutionScale, &error);
    if (!pct) return CommandResult::Fail(error);
    if (expect) {
      if (q.resolutionScale != *pct) return CommandResult::Fail(eng::Cat("found ", q.resolutionScale));
      // The option is a percentage and the renderer's scale a fraction, so 75 is compared with
      // 0.75. The tolerance absorbs float rounding and is far below a one percent step.
      if (std::abs(session.renderer().ResolutionScale() - static_cast<float>(*pct) / 100.f) > 1e-4f) {
        return CommandResult::Fail(eng::Cat("the renderer draws at ", session.renderer().ResolutionScale()));
      }
      return CommandResult::Ok();
    }
    q.resolutionScale = *pct;
  } else if (what == "vsync") {
    if (value != "on" && value != "off") return CommandResult::Fail(usage);
    if (expect) {
      // Compares the option only; unlike the scale check, it does not ask the renderer.
      if (q.vsync != (value == "on")) return CommandResult::Fail(q.vsync ? "found on" : "found off");
      return CommandResult::Ok();
    }
    q.vsync = value == "on";
  } else {
    return CommandResult::Fail(usage);
  }
  options->Set(q);  // as the settings panel does
  return CommandResult::Ok();
}

// --- input state ---------------------------------------------------------------------

CommandResult ExpectFocus(ScriptContext& ctx, Session& session) {
  if (ctx.words.size() != 3) return CommandResult::Fail("usage: expect focus PATH|none");
  const std::optional<eng::ui::Rect> ring = session.input().FocusRing();
  const eng::ui::Selectable* focused = session.input().focus().focused();
  if (ctx.words[2] == "none") {
    if (ring && focused) return CommandResult::Fail(eng::Cat("found the ring on ", focused->gameObject()->name()));
    return CommandResult::Ok();
  }
  std::string error;
  eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
  if (!go) return CommandResult::Fail(error);
  if (!focused) return CommandResult::Fail("nothing has the focus");
  // Compares the objects themselves, so another one with the same name does not pass.
  if (focused->gameObject() != go) return CommandResult::Fail(eng::Cat("found ", focused->gameObject()->name()));
  if (!ring) return CommandResult::Fail("it has the focus, but the ring does not show");
  return CommandResult::Ok();
}

CommandResult ExpectDriver(ScriptContext& ctx, Session& session) {
  if (ctx.words.size() != 3 || (ctx.words[2] != "keyboard" && ctx.words[2] != "gamepad")) {
    return CommandResult::Fail("usage: expect driver keyboard|gamepad");
  }
  // The device is reduced to gamepad or not, so anything else is reported as keyboard.
  const bool pad = session.input().drivingDevice() == DrivingDevice::Gamepad;
  if (pad != (ctx.words[2] == "gamepad")) return CommandResult::Fail(pad ? "found gamepad" : "found keyboard");
  return CommandResult::Ok();
}

CommandResult ExpectPedals(ScriptContext& ctx, Session& session) {
  if (ctx.words.size() != 3 || (ctx.words[2] != "hidden" && ctx.words[2] != "shown")) {
    return CommandResult::Fail("usage: expect pedals hidden|shown");
  }
  const bool hidden = session.input().onScreenControlsHidden();
  if (hidden != (ctx.words[2] == "hidden")) return CommandResult::Fail(hidden ? "found hidden" : "found shown");
  return CommandResult::Ok();
}

CommandResult ReadoutCommand(ScriptContext& ctx, Session& session) {
  if (ctx.words.size() != 2) return CommandResult::Fail("usage: readout show|hide|log");
  // Logging works while the card is hidden, because the summary reads the recorded medians and
  // ignores visibility.
  FrameReadout& r = session.readout();
  if (ctx.words[1] == "show") r.SetVisible(true);
  else if (ctx.words[1] == "hide") r.SetVisible(false);
  else if (ctx.words[1] == "log") eng::LogInfo(eng::Cat("frame readout: ", r.Summary(), " (", session.frameSize().x, "x",
                                                        session.frameSize().y, ", ", Describe(session.graphics()), ")"));
  else return CommandResult::Fail("usage: readout show|hide|log");
  return CommandResult::Ok();
}

}  // namespace

// The handlers keep a reference to the session, so it has to outlive any use of these commands.
void AddFrontEndCommands(ScriptRunner& runner, Session& session) {
  runner.AddCommand("screenshot", [&session](ScriptContext& ctx) {
    const std::string file = ctx.RestAfter(0);
    if (file.empty()) return CommandResult::Fail("usage: screenshot FILE.png");
    if (!EndsWithPng(file)) return CommandResult::Fail(eng::Cat("'", file, "' does not end in .png"));
    const std::filesystem::path path(file);
    // Catches a folder followed by a bare extension: "shots/.png" is long enough to pass
    // EndsWithPng but has no name of its own.
    if (path.filename() == ".png") return CommandResult::Fail("the screenshot needs a file name");
    // Draws again first, so that the picture includes what earlier script lines changed since the
    // last frame.
    session.Redraw();
    if (!session.SaveScreenshot(path)) return CommandResult::Fail(eng::Cat("cannot save ", path.string(), " (see the log)"));
    return CommandResult::Ok();
  });
  // The window's own input, as a player gives it: recorded as the input it gives the game.
  runner.AddDeviceCommand("key", [&session](ScriptContext& ctx) { return KeyCommand(ctx, session); });
  runner.AddDeviceCommand("mouse", [&session](ScriptContext& ctx) { return MouseCommand(ctx, session); });
  // Shared, so copies of the handler use one pad that stays attached from one command to the next.
  // It is detached when the last copy goes.
  auto pad = std::make_shared<ScriptPad>();
  runner.AddDeviceCommand("pad", [&session, pad](ScriptContext& ctx) { return PadCommand(ctx, session, *pad); });
  runner.AddCommand("window", [&session](ScriptContext& ctx) { return WindowCommand(ctx, session); });
  runner.AddCommand("expect window", [&session](ScriptContext& ctx) { return ExpectWindow(ctx, session); });
  runner.AddCommand("graphics", [&session](ScriptContext& ctx) { return GraphicsCommand(ctx, session, false); });
  runner.AddCommand("expect graphics", [&session](ScriptContext& ctx) { return GraphicsCommand(ctx, session, true); });
  runner.AddCommand("expect focus", [&session](ScriptContext& ctx) { return ExpectFocus(ctx, session); });
  runner.AddCommand("expect driver", [&session](ScriptContext& ctx) { return ExpectDriver(ctx, session); });
  runner.AddCommand("expect pedals", [&session](ScriptContext& ctx) { return ExpectPedals(ctx, session); });
  runner.AddCommand("readout", [&session](ScriptContext& ctx) { return ReadoutCommand(ctx, session); });
}

}  // namespace app::frontend
