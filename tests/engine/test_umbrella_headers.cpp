// The umbrella headers the game's older code includes still bring every piece
// of their module: the game may go on writing one include for a module.
#include <type_traits>

#include "engine/base/Base.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace {

template <class... T>
constexpr bool complete() {
    return ((sizeof(T) > 0) && ...);
}

using namespace engine;

static_assert(complete<Ref, AutoreleasePool, Point, Size, Rect, Color3B, Color4B, AffineTransform, LogEntry, Log,
                       String, Array, NotificationCenter, Settings, Random>());
static_assert(std::is_invocable_r_v<std::string, decltype(formatV), const char*, va_list>);
static_assert(std::is_same_v<SelectorMenu, void (Ref::*)(Ref*)>);
static_assert(complete<Touch, SingleTouchHandler, MultiTouchHandler, TouchDispatcher, BackKeyHandler,
                       BackKeyDispatcher>());
static_assert(complete<Texture, Vertex, Renderer, TextureCache, FileUtils>());
static_assert(complete<Node, Scene, Layer, LayerColor, SpriteFrame, SpriteFrameCache, Sprite, Label, MenuItem,
                       MenuItemImage, Menu, ParticleSystem, RenderTexture, ProgressTimer>());

}  // namespace
