#pragma once
namespace eng {
class Engine;
}
namespace content {
// A flat test ground with a gentle slope and a few static props, the tractor
// with its trolley hitched, and the follow camera: for vehicle measurements.
void BuildTestGround(eng::Engine& engine);
}  // namespace content
