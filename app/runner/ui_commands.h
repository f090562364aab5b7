#pragma once
// Scenario commands for the UI widgets, and the text hook of `expect text`.
//
//   press PATH         click the Button at PATH as a tap would (Button.Press:
//                      its onClick calls in order, then code listeners).
//                      Fails when the object has no Button or is not active
//                      in the scene (no tap can reach it); a non-interactable
//                      or disabled button is pressed to no effect and the
//                      command succeeds.
//   tap PATH           a real pointer down and up at the centre of PATH's
//                      laid-out rectangle (1280x720 unless the front end set
//                      the size), through hit-testing: whatever lies on top
//                      there gets it, so a covered button does not click.
//                      Fails when PATH is not laid out (not under an active
//                      canvas, or inactive).
//   slide PATH VALUE   set the Slider at PATH as a drag would: clamped, and
//                      its listeners hear it when the value changes.
//   type PATH TEXT     replace the text of the InputField at PATH as typing
//                      would (cut to its character limit; onValueChanged).
//   submit PATH        submit the InputField at PATH, as Enter would.
// slide, type and submit fail like press (no such widget, not active) and
// do nothing, successfully, on a widget that is not interactable.
//
// `expect text PATH TEXT` reads the Text on the object, else the text of an
// InputField on it; anything else has no text widget.
namespace eng {
class Engine;
}

namespace app {

class ScriptRunner;

void AddUiCommands(ScriptRunner& runner, eng::Engine& engine);

}  // namespace app
