/*
 * Keeps a map from class name to scene function, filled by registrations and read by name.
 */
#include "ScreenRegistry.h"

#include <map>

namespace screens {

namespace {
std::map<std::string, SceneFactory>& registry() {
    // Being local, the map is built on first use, so registrations from other files work in
    // whatever order their statics initialise.
    static std::map<std::string, SceneFactory> screens;  // built during static init
    return screens;
}
}  // namespace

bool registerScreen(const char* className, SceneFactory factory) {
    registry()[className] = factory;
    return true;
}

SceneFactory find(const std::string& className) {
    auto it = registry().find(className);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& [name, factory] : registry()) out.push_back(name);
    return out;
}

}  // namespace screens
