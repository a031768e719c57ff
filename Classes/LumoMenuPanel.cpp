#include "LumoMenuPanel.h"

#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"

using namespace engine;

LumoMenuPanel* LumoMenuPanel::createWithArray(Array* items) { return filled(new LumoMenuPanel(), items); }

void LumoMenuPanel::registerWithTouchDispatcher() { registerAtPriorityZero(); }
