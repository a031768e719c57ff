// Ready-made effects of the Lumo kit: slide in from or out to a window edge, a
// pulse, a shake or a squeeze, built and run on a node in one call.
#pragma once

namespace engine {
class Menu;
class MenuItem;
class Node;
class Sprite;
}  // namespace engine

// int-valued: any number can be passed; values outside 0..10 do nothing.
enum ActionEffects : int {
    EnterFromTop = 0,
    EnterFromBottom = 1,
    EnterFromLeft = 2,
    EnterFromRight = 3,
    ExitToTop = 4,
    ExitToBottom = 5,
    ExitToLeft = 6,
    ExitToRight = 7,
    Pulse = 8,
    Shake = 9,
    Squeeze = 10,
};

class LumoActionEffects {
public:
    // Runs the effect on the node at once. duration and delay in seconds
    // (Shake ignores the duration, Squeeze the delay).
    static void LumoEntryAction(engine::Sprite* sprite, float duration, float delay, ActionEffects effect);
    static void LumoEntryAction(engine::Sprite* sprite, float duration, ActionEffects effect);  // delay 0
    static void LumoEntryAction(engine::Sprite* sprite, ActionEffects effect);  // duration 0, delay 0
    static void LumoEntryAction(engine::MenuItem* item, float duration, float delay, ActionEffects effect);
    static void LumoEntryAction(engine::MenuItem* item, float duration, ActionEffects effect);
    static void LumoEntryAction(engine::MenuItem* item, ActionEffects effect);
    static void LumoEntryAction(engine::Menu* menu, float duration, float delay, ActionEffects effect);
    static void LumoEntryAction(engine::Menu* menu, float duration, ActionEffects effect);
    static void LumoEntryAction(engine::Menu* menu, ActionEffects effect);

private:
    static void run(engine::Node* node, float duration, float delay, ActionEffects effect);
};
