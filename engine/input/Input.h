// Touch input and the back key, whole, for the game's older code. Engine code
// includes the piece it uses.
#pragma once

#include "engine/input/BackKey.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
