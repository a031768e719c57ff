// The scene graph, whole: every node kind the game's older code reaches
// through one include. Engine code includes the header of the class it uses.
#pragma once

#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
