/*
 * Derives the default scene label from the director's running scene at each call.
 */
#include "engine/director/HostGame.h"

#include "engine/director/Director.h"
#include "engine/scene/SceneRoot.h"

namespace engine::host {

std::string HostGame::sceneName() {
    Scene* running = Director::shared().getRunningScene();
    if (!running) return "";
    // Tested before the children, so a transition gets this label whatever it holds.
    if (running->isTransition()) return "Transition";
    const auto& children = running->getChildren();
    if (children.empty()) return running->className();
    return children.front()->className();
}

}  // namespace engine::host
