// The engine's singletons taken back to their start.
#pragma once

namespace engine {

// Every engine singleton back to its start (EngineReset.cpp lists them all):
// no scenes, actions, timers, touch or back-key handlers, observers, sprite
// frames or textures, the GL view unset, the stored settings closed. None is
// destroyed (engine/README.md, "Lifetimes"). For programs that boot an
// application more than once in one process (tests, benchmarks).
void resetEngine();

}  // namespace engine
