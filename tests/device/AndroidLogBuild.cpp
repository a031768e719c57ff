// The engine's logger compiled as an Android build compiles it.
#define __ANDROID__ 1
#include "engine/base/Log.cpp"
