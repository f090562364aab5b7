#pragma once
// Where what comes from outside the game can be listened to: a recording of a
// run (app/replay) installs a sink here and hears every frame's length and
// every input that reaches the game between frames.
//
// The entry points of outside input (UI pointers and keys, the application's
// focus and pause notifications, the player's taps on an advert, a scenario
// command) open an InputTap::Scope. Only the outermost scope outside a frame
// reaches the sink: what a button's handler does in turn, and everything that
// happens inside Engine::Frame (the game itself, the SDK stand-in's own focus
// changes), follows from the recorded input and is not input itself.
//
//   void UiSystem::PointerDown(Vec2 p, int pointer) {
//     InputTap::Scope tap([&] { return InputEvent::Pointer(InputKind::PointerDown, p.x, p.y, pointer); });
//     ...
//   }
//
// The sink and the nesting are per thread, like the engine that uses them.
#include <string>
#include <utility>

namespace eng {

enum class InputKind {
  PointerDown,
  PointerMove,
  PointerUp,
  PointerCancel,
  CancelAllPointers,
  Scroll,  // x, y: position; a, b: wheel
  SliderStep,  // x, y: a point on the slider; a: +1 up or -1 down a tenth of its range
  Text,    // text: UTF-8
  Backspace,
  Enter,
  ClearFocus,
  Focus,  // flag: gained
  Pause,  // flag: paused
  Quit,
  AdClose,        // the close button of the full-screen advert
  AdReward,       // the rewarded video on screen earned its reward by a script
  AdClick,        // a tap on the full-screen advert
  AdClickView,    // text: the banner or MREC unit tapped
  Command,        // text: a scenario command line
};

struct InputEvent {
  InputKind kind = InputKind::PointerDown;
  float x = 0.f, y = 0.f;
  int pointer = 0;
  float a = 0.f, b = 0.f;
  bool flag = false;
  std::string text;

  static InputEvent Of(InputKind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
  }
  static InputEvent Pointer(InputKind kind, float x, float y, int pointer) {
    InputEvent e = Of(kind);
    e.x = x;
    e.y = y;
    e.pointer = pointer;
    return e;
  }
  static InputEvent Flag(InputKind kind, bool flag) {
    InputEvent e = Of(kind);
    e.flag = flag;
    return e;
  }
  static InputEvent Text(InputKind kind, std::string text) {
    InputEvent e = Of(kind);
    e.text = std::move(text);
    return e;
  }
};

class InputTap {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // At the start of every frame, inside or outside a scope.
    virtual void Frame(double realDt) = 0;
    // Outside input, outermost and between frames.
    virtual void Input(const InputEvent& event) = 0;
  };

  // Null: nothing listens.
  static void SetSink(Sink* sink);
  static Sink* sink();
  // Whether an input entered now would be heard (a sink, no scope or frame open).
  static bool Outermost();

  class Scope {
   public:
    template <class MakeEvent>
    explicit Scope(MakeEvent&& make) {
      if (Outermost()) Hear(make());
      Enter();
    }
    ~Scope() { Leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  // Engine::Frame: tells the sink the frame's length and holds everything
  // inside the frame as not outside input.
  class FrameScope {
   public:
    explicit FrameScope(double realDt);
    ~FrameScope() { Leave(); }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
  };

 private:
  static void Hear(const InputEvent& event);
  static void Enter();
  static void Leave();
};

}  // namespace eng
