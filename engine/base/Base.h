// Engine base, whole: every piece of base that the game's older code reaches
// through one include. Engine code includes the piece it uses.
// Nothing here knows about drawing, SDL or any game.
#pragma once

#include "engine/base/Array.h"
#include "engine/base/Format.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/base/Settings.h"
#include "engine/base/String.h"
