/*
 * Builds the panel through filled and registers it through registerAtPriorityZero, leaving the
 * touch handling to its bases.
 */
#include "LumoMenuPanel.h"

#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"
#include "engine/base/Array.h"

using namespace engine;

LumoMenuPanel* LumoMenuPanel::createWithArray(Array* items) { return filled(new LumoMenuPanel(), items); }

void LumoMenuPanel::registerWithTouchDispatcher() { registerAtPriorityZero(); }
