// The render targets a renderer is drawing into, the innermost last, each with
// its own clip. The bottom entry stands for the surface (no target) and is
// never popped, so the current entry always exists. Backends keep one each
// and bind the current entry themselves; nothing here knows SDL or GL.
#pragma once

#include <vector>

namespace engine {

class Texture;

// A rectangle in a target's pixels, origin top left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

class RenderTargetStack {
public:
    struct Entry {
        Texture* target = nullptr;  // nullptr: the surface
        bool hasClip = false;
        PixelRect clip;
    };

    // The surface alone, unclipped: a frame's start.
    void reset() { entries_.assign(1, Entry{}); }
    // A target drawn into from now on, unclipped.
    void push(Texture* target) { entries_.push_back(Entry{target, false, {}}); }
    // The current entry once more: keeps a refused push balanced with its pop.
    void repeat() { entries_.push_back(entries_.back()); }
    // False, and nothing popped, when only the surface is left.
    bool pop();
    Entry& current() { return entries_.back(); }
    const Entry& current() const { return entries_.back(); }
    // A target going away: entries that drew into it draw onto the surface.
    void forget(const Texture* target);

private:
    std::vector<Entry> entries_{Entry{}};
};

}  // namespace engine
