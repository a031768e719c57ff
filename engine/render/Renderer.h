// Drawing, whole, for the game's older code: the renderer interface, textures,
// the texture cache (and FileUtils, which base has now). Engine code includes
// the piece it uses.
#pragma once

#include "engine/base/FileUtils.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
