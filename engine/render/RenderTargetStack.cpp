// The render-target stack shared by the renderers.
#include "engine/render/RenderTargetStack.h"
#include "engine/render/Texture.h"

namespace engine {

bool RenderTargetStack::pop() {
    if (entries_.size() <= 1) return false;
    entries_.pop_back();
    return true;
}

void RenderTargetStack::forget(const Texture* target) {
    for (Entry& e : entries_)
        if (e.target == target) e.target = nullptr;
}

}  // namespace engine
