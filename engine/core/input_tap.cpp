/*
 * Holds each thread's listener and nesting depth: a scope reports its event only at depth zero,
 * then keeps the depth raised until its destructor, so nested input stays unheard.
 */
#include "engine/core/input_tap.h"

namespace eng {
namespace {

thread_local InputTap::Sink* t_sink = nullptr;
thread_local int t_depth = 0;

}  // namespace

void InputTap::SetSink(Sink* sink) { t_sink = sink; }
InputTap::Sink* InputTap::sink() { return t_sink; }
bool InputTap::Outermost() { return t_sink != nullptr && t_depth == 0; }

void InputTap::Hear(const InputEvent& event) {
  if (t_sink) t_sink->Input(event);
}
void InputTap::Enter() { ++t_depth; }
void InputTap::Leave() { --t_depth; }

InputTap::FrameScope::FrameScope(double realDt) {
  if (t_sink) t_sink->Frame(realDt);
  Enter();
}

}  // namespace eng
