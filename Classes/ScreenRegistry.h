// Screens by class name, so hosts and tools can open any screen through its
// static scene function ("open CLASS" in a headless script). Each screen file
// registers itself with REGISTER_SCREEN(ClassName).
#pragma once

#include <string>
#include <vector>

namespace engine { class Scene; }

namespace screens {

using SceneFactory = engine::Scene* (*)();

bool registerScreen(const char* className, SceneFactory factory);
// nullptr when no screen of that name exists.
SceneFactory find(const std::string& className);
std::vector<std::string> names();

}  // namespace screens

#define REGISTER_SCREEN(ClassName) \
    static const bool ClassName##_registered = ::screens::registerScreen(#ClassName, &ClassName::scene)
